// The platform client's view of the application: the primary player (the front-end player, the
// first local player to join) hears of changed rewards, its profile keeps the platform account
// it belongs to, and a failure of the client is shown to it in the error dialog.

#include "game/app/tGameAppServices.hpp"

#include "game/app/tGameApp.hpp"
#include "game/player/tPlayer.hpp"
#include "game/profile/tUserProfile.hpp"

#include "game/online/Orvia.hpp"
#include "game/player/tPlayerOnline.hpp"

namespace Gav
{
namespace
{
// The primary player's profile; null without a player bound to a user.
tUserProfile* fPrimaryProfile(const tGameApp& app) noexcept
{
    tPlayer* const player = app.fFrontEndPlayer();
    return player != nullptr && player->fUserPtr() != nullptr ? player->fGetUserProfile() : nullptr;
}

class tGameAppOrviaServices final : public Online::tOrviaServices
{
public:
    explicit tGameAppOrviaServices(tGameApp& app) noexcept : mApp(app) {}

    void fRequestPrimaryRewards() override
    {
        if (tPlayer* const player = mApp.fFrontEndPlayer())
        {
            player->fOnline().fRequestRewards();
        }
    }
    // The error dialog has no header of its own: the message says it all. Its kind lies past
    // the error kinds, so that the dialog's answer asks for nothing.
    void fQueueFailureDialog(const char* /*headerKey*/, const char* messageKey, Ekr::u32 /*kind*/) override
    {
        if (tPlayer* const player = mApp.fFrontEndPlayer())
        {
            mApp.fCreateModalDialog(messageKey, true, player->fUserPtr(), tGameApp::cErrorOrviaFailure, false);
        }
    }
    bool fProfileAccountId(std::string& accountId) override
    {
        const tUserProfile* const profile = fPrimaryProfile(mApp);
        if (profile == nullptr)
        {
            return false;
        }
        accountId = profile->mPlatformRewards.fPlatformAccountId().fView();
        return true;
    }
    void fBindProfileAccountId(std::string_view accountId) override
    {
        if (tUserProfile* const profile = fPrimaryProfile(mApp))
        {
            profile->mPlatformRewards.fSetPlatformAccountId(std::string(accountId).c_str());
        }
    }

    const tGameApp& fApp() const noexcept { return mApp; }

private:
    tGameApp& mApp;
};
} // namespace

void fInstallOrviaServices(tGameApp& app)
{
    fInstallAppService<Online::tOrviaServices, tGameAppOrviaServices>(app);
}

void fRemoveOrviaServices(const tGameApp& app)
{
    fRemoveAppService<Online::tOrviaServices, tGameAppOrviaServices>(app);
}

bool tGameApp::fHasNonMatchingOrviaId() const
{
    const tUserProfile* const profile = fPrimaryProfile(*this);
    return profile != nullptr &&
           !Online::fOrviaAccountMatches(profile->mPlatformRewards.fPlatformAccountId().fView());
}
} // namespace Gav

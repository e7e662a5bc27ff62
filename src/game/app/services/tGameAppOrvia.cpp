// The platform client's view of the application: the primary player (the front-end player, the
// first local player to join) hears of changed rewards, its profile keeps the platform account
// it belongs to, and a failure of the client is shown to it in the error dialog.

#include "game/app/tGameApp.hpp"
#include "game/player/tPlayer.hpp"
#include "game/profile/tUserProfile.hpp"
#include "game/player/tPlayer.hpp"

#include "game/online/Orvia.hpp"
#include "game/player/tPlayerOnline.hpp"

namespace Gav
{
namespace
{
tGameApp& fApp(void* context) noexcept
{
    return *static_cast<tGameApp*>(context);
}

// The primary player's profile; null without a player bound to a user.
tUserProfile* fPrimaryProfile(const tGameApp& app) noexcept
{
    tPlayer* const player = app.fFrontEndPlayer();
    return player != nullptr && player->fUserPtr() != nullptr ? player->fGetUserProfile() : nullptr;
}
} // namespace

void tGameApp::fInstallOrviaHooks(bool install)
{
    Online::tOrviaHooks hooks;
    if (install)
    {
        hooks.mContext = this;
        hooks.mRequestPrimaryRewards = [](void* context)
        {
            if (tPlayer* const player = fApp(context).fFrontEndPlayer())
            {
                player->fOnline().fRequestRewards();
            }
        };
        // The error dialog has no header of its own: the message says it all. Its kind lies
        // past the error kinds, so that the dialog's answer asks for nothing.
        hooks.mQueueFailureDialog = [](void* context, const char*, const char* messageKey, Ekr::u32)
        {
            tGameApp& app = fApp(context);
            if (tPlayer* const player = app.fFrontEndPlayer())
            {
                app.fCreateModalDialog(messageKey, true, player->fUserPtr(), cErrorOrviaFailure, false);
            }
        };
        hooks.mProfileAccountId = [](void* context, std::string& accountId)
        {
            const tUserProfile* const profile = fPrimaryProfile(fApp(context));
            if (profile == nullptr)
            {
                return false;
            }
            accountId = profile->mPlatformRewards.mAccountId.fView();
            return true;
        };
        hooks.mBindProfileAccountId = [](void* context, std::string_view accountId)
        {
            if (tUserProfile* const profile = fPrimaryProfile(fApp(context)))
            {
                profile->mPlatformRewards.mAccountId = Ekr::tStringPtr(std::string(accountId).c_str());
            }
        };
    }
    Online::fSetOrviaHooks(hooks);
}

bool tGameApp::fHasNonMatchingOrviaId() const
{
    const tUserProfile* const profile = fPrimaryProfile(*this);
    return profile != nullptr && !Online::fOrviaAccountMatches(profile->mPlatformRewards.mAccountId.fView());
}
} // namespace Gav

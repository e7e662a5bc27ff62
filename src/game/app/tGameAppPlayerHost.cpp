#include "game/app/tGameAppPlayerHost.hpp"

#include "game/app/tGameApp.hpp"
#include "game/player/tPlayerHost.hpp"

#include <memory>

namespace Gav
{
namespace
{
class tGameAppPlayerHost final : public tPlayerHost
{
public:
    explicit tGameAppPlayerHost(tGameApp& app) noexcept : mApp(app) {}

    bool fIsCoOp() const override { return fMode().fIsCoOp(); }
    bool fIsFrontEnd() const override { return fMode().fIsFrontEnd(); }
    bool fIsLocalSplitScreen() const override { return fMode().fIsSplitScreen(); }
    tPlayer* fOtherLocalPlayer(const tPlayer* player) const override
    {
        for (const tPlayerPtr& other : mApp.fPlayers())
        {
            if (other && other.fGetRawPtr() != player && other->fIsLocalUser())
            {
                return other.fGetRawPtr();
            }
        }
        return nullptr;
    }
    tPlayer* fPrimaryPlayer() const override { return mApp.fPlayer(0); }
    tPlayer* fPlayerByUser(const Ekr::tUser* user) const override { return mApp.fGetPlayerByUser(user); }
    void fApplyProfileSettings(Ekr::f32 music, Ekr::f32 sfx, Ekr::f32 brightness,
                               Ekr::u32 listeningMode) const override
    {
        mApp.fSetMusicVolume(music);
        mApp.fSetSfxVolume(sfx);
        mApp.fSetBrightness(brightness);
        mApp.fSetListeningMode(listeningMode);
    }
    Ekr::tSceneGraph* fSceneGraph() const override { return mApp.fSceneGraph(); }
    bool fPostEffectsActive(Ekr::s32 viewport) const override
    {
        return viewport >= 0 && mApp.fPostEffects() &&
               mApp.fPostEffects()->fIsViewportActive(static_cast<Ekr::u32>(viewport));
    }
    const tGameApp& fApp() const noexcept { return mApp; }

private:
    const tGameMode& fMode() const noexcept { return mApp.fCurrentLevelLoadInfo().mGameMode; }

    tGameApp& mApp;
};

// One application at a time is the host.
std::unique_ptr<tGameAppPlayerHost> gHost;
} // namespace

void fInstallPlayerHost(tGameApp& app)
{
    tPlayerHost::fSet(nullptr);
    gHost.reset(new tGameAppPlayerHost(app));
    tPlayerHost::fSet(gHost.get());
}

void fRemovePlayerHost(const tGameApp& app)
{
    if (gHost && &gHost->fApp() == &app)
    {
        tPlayerHost::fSet(nullptr);
        gHost.reset();
    }
}
} // namespace Gav

#include "game/app/tGameAppPlayerHost.hpp"

#include "engine/camera/tFollowPathCameraController.hpp"
#include "engine/scene/world/tPathEntity.hpp"
#include "game/app/tGameApp.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/player/tPlayer.hpp"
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
    // The way-point camera over the level's registered camera path start of that name, flying
    // the player's viewport; it tells the player once when the path has ended.
    Ekr::tCameraController* fMakeCameraPath(tPlayer& player, const Ekr::tStringPtr& name, bool) const override
    {
        tLevelLogic* const level = mApp.fCurrentLevel().fGetRawPtr();
        Ekr::tEntity* const root = mApp.fLevelEntity();
        Ekr::tUser* const user = player.fUserPtr();
        if (level == nullptr || root == nullptr || user == nullptr)
        {
            return nullptr;
        }
        for (Ekr::u32 i = 0; i < level->fPathStartCount(tLevelLogic::cCameraPathStart); ++i)
        {
            Ekr::tPathEntity* const start = level->fPathStart(tLevelLogic::cCameraPathStart, i);
            if (start == nullptr || start->fGetNameStr() != name)
            {
                continue;
            }
            Ekr::tFollowPathCameraPath path;
            Ekr::tFollowPathCameraController::fBuildPath(path, *root, *start);
            level->fPathCameraStarted();
            return new Ekr::tFollowPathCameraController(name, *user, player.fMakeLens(tPlayer::fRTSFovRadians()),
                                                        path, &fOnPathStep, &player);
        }
        return nullptr;
    }
    void fOnCameraPathOver(const Ekr::tStringPtr& name) const override
    {
        if (tLevelLogic* const level = mApp.fCurrentLevel().fGetRawPtr())
        {
            level->fOnPathCameraFinished(name);
        }
    }
    bool fPostEffectsActive(Ekr::s32 viewport) const override
    {
        return viewport >= 0 && mApp.fPostEffects() &&
               mApp.fPostEffects()->fIsViewportActive(static_cast<Ekr::u32>(viewport));
    }
    const tGameApp& fApp() const noexcept { return mApp; }

    static void fOnPathStep(void* player, Ekr::tFollowPathCameraController& controller)
    {
        tPlayer& owner = *static_cast<tPlayer*>(player);
        if (controller.fIsPathFinished() && owner.fCameraPathRunning() && !owner.fCameraPathFinished())
        {
            owner.fOnCameraPathEnded(controller.fName());
        }
    }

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

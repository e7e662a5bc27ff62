// What the game's cameras ask of their player and its level: the player's controller, sounds
// and flags, the current level's camera boxes and the ground under the strategy camera.

#include "game/player/view/tPlayerCameraServices.hpp"

#include "game/camera/tGamePostEffectManager.hpp"
#include "game/controls/tGameController.hpp"
#include "game/hud/base/tHudServices.hpp"
#include "game/hud/elements/tBombDropOverlay.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/level/tTutorialEvent.hpp"
#include "game/player/tInGameMenu.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"

#include "engine/app/tGameAppBase.hpp"
#include "engine/audio/tAudioSource.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/script/tScriptVm.hpp"
#include "engine/scene/world/tSpatialEntity.hpp"
#include "engine/scene/world/tSpatialQueries.hpp"

namespace Gav
{
namespace
{
constexpr Ekr::u32 cActionOverview = 20;
constexpr Ekr::u32 cActionSuperSpeed = 22;
constexpr Ekr::u32 cActionLook = 36;
constexpr Ekr::u32 cActionLeaveKeyboardMouse = 28;
constexpr Ekr::u32 cActionLeaveGamepad = 16;
// The turret camera's aim button: the look action on binding row 2.
constexpr Ekr::u32 cAimRow = 2;
constexpr Ekr::s32 cTutorialOverview = 38;

Ekr::tSceneGraph* fScene() noexcept
{
    const Ekr::tGameAppBase* const app = Ekr::tGameAppBase::fInstance();
    return app != nullptr ? app->fSceneGraph() : nullptr;
}

// The nearest hit among the entities the level tagged as camera ground (and, for the eye, as
// camera blockers: both carry the camera tag); the rest of the scene is skipped.
struct tCameraGroundVisitor
{
    Ekr::f32 mFraction = 2.0f;

    void fVisit(const Ekr::Math::tRayf& segment, Ekr::tSpatialObject& object)
    {
        Ekr::tSpatialEntity* const entity = object.mOwner;
        if (entity == nullptr || entity->fIgnoresRays() ||
            !entity->fHasAnyGameTagInHierarchy(tLevelLogic::cCameraGameTag) ||
            !object.mWorldBox.fTestRay(segment))
        {
            return;
        }
        Ekr::tRayCastHit hit;
        entity->fRayCast(segment, hit);
        if (hit.mFraction >= 0.0f && hit.mFraction <= 1.0f && hit.mFraction < mFraction)
        {
            mFraction = hit.mFraction;
        }
    }
};

// The HUD's overlay element shown with its player's script instance.
class tPlayerDropOverlay final : public tCameraOverlay
{
public:
    // The player's camera stack holds the overlay's camera, so the player outlives it.
    tPlayerDropOverlay(tPlayer& player, Gui::tBombDropOverlayPtr element) noexcept
        : mPlayer(player), mElement(std::move(element))
    {
    }
    void fShow(bool shown) override
    {
        const HSQUIRRELVM vm = Ekr::tScriptVm::fInstance().fVm();
        mPlayer.fPushScriptInstance(vm);
        const Ekr::tScriptObject instance(vm, SQInteger{-1});
        sq_pop(vm, 1);
        mElement->fShow(shown, instance);
    }
    void fSetAngle(Ekr::f32 angle) override { mElement->fSetAngle(angle); }

private:
    tPlayer& mPlayer;
    Gui::tBombDropOverlayPtr mElement;
};
} // namespace

tPlayerCameraServices& tPlayerCameraServices::fInstance() noexcept
{
    static tPlayerCameraServices sServices;
    return sServices;
}

bool tPlayerCameraServices::fScenePaused()
{
    const Ekr::tSceneGraph* const scene = fScene();
    return scene != nullptr && scene->fIsPaused();
}

bool tPlayerCameraServices::fReadInput(tPlayer* player, tRTSCameraInput& input)
{
    if (player == nullptr || !player->fIsLocalUser())
    {
        return false;
    }
    const tGameController& controller = player->fGameController();
    const Ekr::u32 set = tGameController::cProfileCamera;
    // The camera turns and zooms by its first stick and pans by its second. On a gamepad they
    // are the movement and the aim stick. With keyboard and mouse the first stick's y is the
    // mouse wheel, so the first is the aim stick (the mouse's motion, the wheel on y in the
    // camera's set) and the second the movement stick (the movement keys, and the pointer at
    // the screen's edge): a pointer moved over the level to point at a site leaves the camera
    // where it is.
    input.mKeyboardMouse = controller.fIsKeyboardMouse();
    input.mFirst = input.mKeyboardMouse ? controller.fAimStick(set) : controller.fMoveStick(set);
    input.mSecond = input.mKeyboardMouse ? controller.fMoveStick(set) : controller.fAimStick(set);
    input.mToggleOverview = controller.fButtonDown(set, cActionOverview);
    input.mSuperSpeed = controller.fButtonHeld(set, cActionSuperSpeed);
    input.mLook = controller.fButtonHeld(set, cActionLook);
    return true;
}

void tPlayerCameraServices::fPostSound(tPlayer* player, Ekr::u32 event)
{
    if (player != nullptr && player->fAudioSource() != nullptr)
    {
        player->fAudioSource()->fPostEvent(event);
    }
}

void tPlayerCameraServices::fSetAudioParam(tPlayer* player, Ekr::u32 id, Ekr::f32 value)
{
    if (player != nullptr && player->fAudioSource() != nullptr)
    {
        player->fAudioSource()->fSetAudioParam(id, value);
    }
}

Ekr::f32 tPlayerCameraServices::fRTSFieldOfView(tPlayer* player)
{
    // The strategy camera writes this angle into the view's lens every frame, so it carries
    // the same split-screen scale as the lens the player made for the view.
    return player != nullptr ? player->fStrategyFovRadians() : tPlayer::fRTSFovRadians();
}

Ekr::tUser* tPlayerCameraServices::fLocalUser(tPlayer* player)
{
    return player != nullptr && player->fIsLocalUser() ? player->fUserPtr() : nullptr;
}

bool tPlayerCameraServices::fLeavePressed(tPlayer* player)
{
    if (player == nullptr || !player->fIsLocalUser())
    {
        return false;
    }
    const tGameController& controller = player->fGameController();
    return controller.fButtonDown(tGameController::cProfileCamera, controller.fIsKeyboardMouse()
                                                                       ? cActionLeaveKeyboardMouse
                                                                       : cActionLeaveGamepad);
}

Ekr::Math::tVec2f tPlayerCameraServices::fAimStick(tPlayer* player)
{
    if (player == nullptr || !player->fIsLocalUser())
    {
        return Ekr::Math::tVec2f(0.0f, 0.0f);
    }
    return player->fGameController().fAimStick(0);
}

Ekr::Math::tVec2f tPlayerCameraServices::fTurretAimStick(tPlayer* player)
{
    if (player == nullptr || !player->fIsLocalUser())
    {
        return Ekr::Math::tVec2f(0.0f, 0.0f);
    }
    return player->fGameController().fAimStick(cAimRow);
}

bool tPlayerCameraServices::fAimHeld(tPlayer* player)
{
    return player != nullptr && player->fIsLocalUser() && player->fGameController().fButtonHeld(cAimRow, cActionLook);
}

bool tPlayerCameraServices::fQuickSwitching(tPlayer* player)
{
    return player != nullptr && player->fSwitchingByQuickSwitch();
}

void tPlayerCameraServices::fClearQuickSwitching(tPlayer* player)
{
    if (player != nullptr)
    {
        player->fSetSwitchingByQuickSwitch(false);
    }
}

bool tPlayerCameraServices::fLockedInUnit(tPlayer* player)
{
    return player != nullptr && player->fIsLockedIn();
}

void tPlayerCameraServices::fSetRtsCursorMode(tPlayer* player, bool on)
{
    if (player != nullptr)
    {
        player->fGameController().fSetRtsCursorMode(on);
    }
}

bool tPlayerCameraServices::fMutesCameraSounds(tPlayer* player)
{
    return player != nullptr && player->fMutesCameraSounds();
}

bool tPlayerCameraServices::fQuickSwitchDisabled(tPlayer* player)
{
    return player != nullptr && player->fQuickSwitchDisabled();
}

bool tPlayerCameraServices::fControlsUnit(tPlayer* player)
{
    return player != nullptr && player->fCurrentUnitLogic() != nullptr;
}

Ekr::tEntity* tPlayerCameraServices::fCameraBox(tPlayer* player, bool bombDropper)
{
    const tLevelLogic* const level = tLevelLogic::fCurrent();
    if (player == nullptr || level == nullptr || player->fTeam() < 0)
    {
        return nullptr;
    }
    const Ekr::u32 team = static_cast<Ekr::u32>(player->fTeam());
    return bombDropper ? level->fBombDropperBox(team) : level->fCameraBox(team);
}

void tPlayerCameraServices::fOverviewChanged(tPlayer*, bool on)
{
    fPlayerHost().fFireTutorialEvent(tTutorialEvent::fConstruct(cTutorialOverview, on ? 1 : 0));
}

void tPlayerCameraServices::fSetLevelViewer(tPlayer* player, bool on)
{
    if (tLevelLogic* const level = tLevelLogic::fCurrent(); level != nullptr && player != nullptr)
    {
        level->fSetUnitsViewer(on ? player->fUserPtr() : nullptr);
    }
}

bool tPlayerCameraServices::fGroundHeight(const Ekr::Math::tVec3f& point, bool, Ekr::f32& height)
{
    const Ekr::tSceneGraph* const scene = fScene();
    if (scene == nullptr)
    {
        return false;
    }
    Ekr::Math::tRayf ray;
    ray.mOrigin = point + Ekr::Math::tVec3f(0.0f, 50.0f, 0.0f);
    ray.mExtent = Ekr::Math::tVec3f(0.0f, -1000.0f, 0.0f);
    tCameraGroundVisitor visitor;
    for (Ekr::u32 i = 0; i < scene->fSpatialSetCount(); ++i)
    {
        Ekr::fRaySearchSet(*scene, ray, visitor, i);
    }
    if (visitor.mFraction > 1.0f)
    {
        return false;
    }
    height = ray.mOrigin.y + ray.mExtent.y * visitor.mFraction;
    return true;
}

void tPlayerCameraServices::fRunParallel(void* data, Ekr::u32 (*fn)(void*, Ekr::u32), Ekr::u32 count)
{
    Ekr::tSceneGraph* const scene = fScene();
    if (scene == nullptr)
    {
        tCameraServices::fRunParallel(data, fn, count);
        return;
    }
    scene->fWorkers().fRunCallback(Ekr::tLogicThreadCallback{data, fn}, count, false);
}
} // namespace Gav

namespace Gav
{
tCameraOverlayPtr tPlayerCameraServices::fMakeDropOverlay(tPlayer* player, const Ekr::tFilePathPtr& script)
{
    Ekr::tUser* const user = player != nullptr && player->fIsLocalUser() ? player->fUser() : nullptr;
    if (user == nullptr)
    {
        return {};
    }
    Gui::tBombDropOverlayPtr element(new Gui::tBombDropOverlay(Gui::tHudServices::fGet().fScriptFile(script), user,
                                                               tGamePostEffectManager::fInstance()));
    return tCameraOverlayPtr(new tPlayerDropOverlay(*player, std::move(element)));
}

void tPlayerCameraServices::fShowInGameHud(tPlayer* player, bool shown)
{
    tInGameMenu* const hud = player != nullptr ? player->fInGameMenu() : nullptr;
    if (hud == nullptr)
    {
        return;
    }
    if (shown)
    {
        hud->fShowHUD();
    }
    else
    {
        hud->fHideHUD();
    }
}
} // namespace Gav

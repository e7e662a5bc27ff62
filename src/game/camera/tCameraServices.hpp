#pragma once

// What the game's cameras ask of the layers above them: the input of the player a camera
// serves, the player's sounds and flags, the level's camera boxes and the ground the RTS camera
// rides over. The player layer provides them; these answers are the cameras' without it: no
// input (a camera serving no user), no sound, no box and flat ground at height 0.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/math/tVector.hpp"
#include "game/services/tService.hpp"

namespace Ekr
{
class tEntity;
class tUser;
} // namespace Ekr

namespace Gav
{
class tPlayer;

// One tick's input of the RTS camera, from control set 1 of the player's game controller.
struct tRTSCameraInput
{
    // The first stick (rotation on x, zoom on y; with keyboard and mouse, the mouse with its
    // wheel on y) and the second (pan; with keyboard and mouse, the movement keys and the
    // pointer at the screen's edge).
    Ekr::Math::tVec2f mFirst{0.0f, 0.0f};
    Ekr::Math::tVec2f mSecond{0.0f, 0.0f};
    bool mKeyboardMouse = false;
    // Game actions 20 (went down: the overview toggles), 22 (held: super speed) and 36 (held:
    // look mode in keyboard-and-mouse mode).
    bool mToggleOverview = false;
    bool mSuperSpeed = false;
    bool mLook = false;
};

// A HUD overlay a camera shows over its player's view: the bomb-dropper camera's, which shows
// the drop direction it is given.
class tCameraOverlay : public Ekr::tRefCounter
{
public:
    ~tCameraOverlay() override = default;
    virtual void fShow(bool shown) = 0;
    virtual void fSetAngle(Ekr::f32 angle) = 0;
};
using tCameraOverlayPtr = Ekr::tRefCounterPtr<tCameraOverlay>;

class tCameraServices : public tService<tCameraServices>
{
public:
    virtual ~tCameraServices() = default;

    // Whether the scene graph is paused.
    virtual bool fScenePaused() { return false; }
    // This tick's input of the player's controller; false when the camera serves no user (no
    // input is read then).
    virtual bool fReadInput(tPlayer* /*player*/, tRTSCameraInput& /*input*/) { return false; }
    // The controller's RTS-cursor flag.
    virtual void fSetRtsCursorMode(tPlayer* /*player*/, bool /*on*/) {}
    // A sound event on the player's audio source, and the game parameter the eye's speed sets.
    virtual void fPostSound(tPlayer* /*player*/, Ekr::u32 /*event*/) {}
    virtual void fSetAudioParam(tPlayer* /*player*/, Ekr::u32 /*id*/, Ekr::f32 /*value*/) {}
    // The player's strategy field of view in radians (Cameras_Defaults_RTSFOV).
    virtual Ekr::f32 fRTSFieldOfView(tPlayer* /*player*/) { return 60.0f * 0.017453292f; }
    // The player's aim stick (the second stick of its controller); still without input.
    virtual Ekr::Math::tVec2f fAimStick(tPlayer* /*player*/) { return Ekr::Math::tVec2f(0.0f, 0.0f); }
    // The aim stick of the turrets' control set (binding row 2), its y axis already negated when
    // the player inverts that stick; the player holds the aim button (game action 36 of that
    // row).
    virtual Ekr::Math::tVec2f fTurretAimStick(tPlayer* player) { return fAimStick(player); }
    virtual bool fAimHeld(tPlayer* /*player*/) { return false; }
    // The player's states about a turret camera: one that forbids turning the turret towards
    // the camera's heading (a player of another machine: no view of ours to turn it to), the
    // quick-switch state (cleared once a camera switched in at once), and one that lets every
    // turret camera switch in at once.
    virtual bool fForbidsTurretAlign(tPlayer* player) { return fLocalUser(player) == nullptr; }
    virtual bool fQuickSwitching(tPlayer* /*player*/) { return false; }
    virtual void fClearQuickSwitching(tPlayer* /*player*/) {}
    virtual bool fInstantCameraSwitch(tPlayer* /*player*/) { return false; }
    // The player's user when it is a user of this machine, null otherwise.
    virtual Ekr::tUser* fLocalUser(tPlayer* /*player*/) { return nullptr; }
    // The leave request of the player's controller went down this frame: game action 28 of the
    // camera control set in keyboard-and-mouse mode, action 16 of it in gamepad mode.
    virtual bool fLeavePressed(tPlayer* /*player*/) { return false; }
    // The player is locked in the unit it uses; the player is in debug mode (leaves any unit).
    virtual bool fLockedInUnit(tPlayer* /*player*/) { return false; }
    virtual bool fDebugMode(tPlayer* /*player*/) { return false; }
    // The player's camera flags: quick switch disabled, camera sounds muted, controlling a unit.
    virtual bool fQuickSwitchDisabled(tPlayer* /*player*/) { return false; }
    virtual bool fMutesCameraSounds(tPlayer* /*player*/) { return false; }
    virtual bool fControlsUnit(tPlayer* /*player*/) { return false; }
    // The camera box of the player's team (its bomb-dropper box when asked), null for none.
    virtual Ekr::tEntity* fCameraBox(tPlayer* /*player*/, bool /*bombDropper*/) { return nullptr; }
    // The overview was entered or left: the tutorial hears it.
    virtual void fOverviewChanged(tPlayer* /*player*/, bool /*on*/) {}
    // The level's units gain or lose the player's user as viewer.
    virtual void fSetLevelViewer(tPlayer* /*player*/, bool /*on*/) {}
    // The ground under a point: the nearest hit of a ray from 50 above it 1000 down among the
    // level's camera-ground entities (the camera blockers too for the eye) and the scene's
    // collision sets; false on a miss. Called from the run-list workers when the ground rays
    // run as a job: an implementation must only read the world.
    virtual bool fGroundHeight(const Ekr::Math::tVec3f& /*point*/, bool /*eye*/, Ekr::f32& /*height*/)
    {
        return false;
    }
    // The bomb-drop overlay of the script file for the player's user (null without one), and
    // the player's in-game HUD shown again or hidden while it is up.
    virtual tCameraOverlayPtr fMakeDropOverlay(tPlayer* /*player*/, const Ekr::tFilePathPtr& /*script*/)
    {
        return {};
    }
    virtual void fShowInGameHud(tPlayer* /*player*/, bool /*shown*/) {}
    // Runs fn(data, i) for i in 0 .. count - 1 on the run-list workers and waits; here on the
    // calling thread.
    virtual void fRunParallel(void* data, Ekr::u32 (*fn)(void*, Ekr::u32), Ekr::u32 count)
    {
        for (Ekr::u32 i = 0; i < count; ++i)
        {
            fn(data, i);
        }
    }
};
} // namespace Gav

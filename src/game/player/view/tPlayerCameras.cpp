// The player's camera operations: the controllers it pushes on its camera stack, the lens and
// the camera paths of the level.

#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"
#include "game/player/tInGameMenu.hpp"
#include "game/player/view/tPlayerCameraServices.hpp"

#include "game/camera/tCameraPathController.hpp"
#include "game/camera/tFlyToCamera.hpp"
#include "game/camera/tFlyToCameraServices.hpp"
#include "game/camera/tFrontEndCamera.hpp"
#include "game/camera/tShellCamera.hpp"
#include "game/camera/tRTSCamera.hpp"
#include "game/camera/tUseUnitCamera.hpp"

#include "engine/app/tGameAppBase.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/camera/tCameraEntityController.hpp"
#include "engine/scene/world/tRayHitQuery.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/scene/world/tSpatialQueries.hpp"
#include "engine/user/tFreeCamera.hpp"

#include <cmath>
#include <numbers>

namespace Gav
{
namespace
{
// Held in degrees and converted by fRTSFovRadians. fMakeLens then scales the angle, so the default
// gives 60 degrees on a full screen and 60 x 0.8 = 48 in split screen.
Ekr::tDevVarFloat gRtsFov("Cameras_Defaults_RTSFOV", 60.0f, 1.0f, 179.0f);
Ekr::tDevVarFloat gTransitionFov("Cameras_Defaults_TransitionFOV", 85.0f, 1.0f, 179.0f);
Ekr::tDevVarFloat gSplitScreenScale("Cameras_Defaults_SplitScreenScale", 0.8f, 0.01f, 2.0f);
Ekr::tDevVarFloat gNormalScale("Cameras_Defaults_NormalScale", 1.0f, 0.01f, 2.0f);
// When off, fBeginCameraPath starts no flight and reports the path as over at once.
Ekr::tDevVarBool gFlyInEnable("Debug_FlyIn_Enable", true);

constexpr Ekr::f32 cDegreesToRadians = std::numbers::pi_v<Ekr::f32> / 180.0f;

// A zero vector comes back unchanged, which avoids dividing by a zero length.
Ekr::Math::tVec3f fCameraNormalised(const Ekr::Math::tVec3f& v) noexcept
{
    const Ekr::f32 length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 0.0f ? Ekr::Math::tVec3f(v.x / length, v.y / length, v.z / length) : v;
}

// The order of the operands sets the sign: (0, 1, 0) with (0, 0, 1) gives (1, 0, 0), and swapping
// them gives (-1, 0, 0). fLookTransform relies on this for the direction of its x and y axes.
Ekr::Math::tVec3f fCross(const Ekr::Math::tVec3f& a, const Ekr::Math::tVec3f& b) noexcept
{
    return Ekr::Math::tVec3f(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// A pose at the eye looking along the direction, with world up.
Ekr::Math::tMat3f fLookTransform(const Ekr::Math::tVec3f& eye, const Ekr::Math::tVec3f& direction) noexcept
{
    const Ekr::Math::tVec3f z = fCameraNormalised(direction);
    // The direction must not be vertical: parallel to world up, the cross product is zero and
    // leaves no x or y axis.
    const Ekr::Math::tVec3f x = fCameraNormalised(fCross(Ekr::Math::tVec3f(0.0f, 1.0f, 0.0f), z));
    // z and x are already perpendicular unit vectors, so their product has unit length and needs
    // no normalising.
    const Ekr::Math::tVec3f y = fCross(z, x);
    return Ekr::Math::tMat3f(x, y, z, eye);
}

// The nearest hit of the segment among the running application's spatial sets.
bool fSceneRayQuery(const Ekr::Math::tVec3f& origin, const Ekr::Math::tVec3f& delta, Ekr::f32& hit)
{
    const Ekr::tGameAppBase* const app = Ekr::tGameAppBase::fInstance();
    const Ekr::tSceneGraph* const sceneGraph = app != nullptr ? app->fSceneGraph() : nullptr;
    if (sceneGraph == nullptr)
    {
        return false;
    }
    Ekr::Math::tRayf ray;
    ray.mOrigin = origin;
    ray.mExtent = delta;
    Ekr::tRayHitQuery query;
    // One query object goes through every spatial set, so what it holds at the end answers for all
    // of them together.
    for (Ekr::u32 i = 0; i < sceneGraph->fSpatialSetCount(); ++i)
    {
        Ekr::fRaySearchSet(*sceneGraph, ray, query, i);
    }
    // The fraction runs along the extent, from 0 at the origin to 1 at the segment's end: 0.25 of
    // a 40-unit delta is a hit 10 units away. The caller's hit is written only on success.
    if (query.mHitEntity == nullptr || query.mHitFraction < 0.0f || query.mHitFraction > 1.0f)
    {
        return false;
    }
    hit = query.mHitFraction;
    return true;
}

// Fly-to cameras look at the scene's surfaces.
class tSceneRays final : public tFlyToCameraServices
{
public:
    bool fRayQuery(const Ekr::Math::tVec3f& origin, const Ekr::Math::tVec3f& delta, Ekr::f32& hit) override
    {
        return fSceneRayQuery(origin, delta, hit);
    }
};

// The pose of a camera: its eye, looking at its look-at point.
Ekr::Math::tMat3f fCameraTransform(const Ekr::Gfx::tCamera& camera) noexcept
{
    // Only the direction to the look-at point matters, since fLookTransform normalises it. The
    // tripod's own up vector is not carried over, so any roll is lost.
    const Ekr::Gfx::tTripod& tripod = camera.fTripod();
    return fLookTransform(tripod.mEye, tripod.mLookAt - tripod.mEye);
}
} // namespace

// The direction is the negated eye position, so the view faces the world's origin. The distance is
// sqrt(15 x 15 + 120 x 120), about 120.9, which gives a unit direction of about (0, -0.124,
// -0.992).
Ekr::Math::tMat3f tPlayer::fDefaultViewTransform() noexcept
{
    const Ekr::Math::tVec3f eye(0.0f, 15.0f, 120.0f);
    return fLookTransform(eye, Ekr::Math::tVec3f(-eye.x, -eye.y, -eye.z));
}

// The top is the last entry, the one pushed most recently. Callers must handle null, the answer
// for an empty stack.
Ekr::tCameraController* tPlayer::fTopCameraSlot() const noexcept
{
    const tCameraControllerStack& stack = mControl->mCameraStack;
    return stack.fEmpty() ? nullptr : stack[stack.fCount() - 1];
}

void tPlayer::fPushCamera(Ekr::tCameraController* controller)
{
    // Services that are already installed stay in place. The controller was constructed before
    // this body runs, so a caller whose constructor must find the services installs them
    // beforehand.
    tCameraServices::fInstallIfNone(tPlayerCameraServices::fInstance());
    mControl->mCameraStack.fPush(controller);
}

void tPlayer::fSetViewFromTransform(const Ekr::Math::tMat3f& transform)
{
    // A player who is not the local user shows in the seat's viewport, which may be null; the call
    // then changes nothing.
    Ekr::Gfx::tViewport* const viewport = fIsLocalUser() ? fUserPtr()->fViewport() : fSeatViewport();
    if (viewport == nullptr)
    {
        return;
    }
    Ekr::Gfx::tTripod tripod;
    tripod.mEye = transform.fTranslation();
    // The look-at point lies one z axis length ahead of the eye, so a pose keeps its direction but
    // not the distance to what was being looked at.
    tripod.mLookAt = tripod.mEye + transform.fZAxis();
    tripod.mUp = Ekr::Math::tVec3f(0.0f, 1.0f, 0.0f);
    viewport->fSetCamera(Ekr::Gfx::tCamera(fMakeLens(fRTSFovRadians()), tripod));
}

Ekr::Gfx::tLens tPlayer::fMakeLens(Ekr::f32 fieldOfView) const
{
    const Ekr::Math::tRect seat = fComputeViewportRect();
    // The user's viewport decides the aspect. Without a user it comes from the seat's rectangle,
    // and a rectangle without height counts as square rather than dividing by zero.
    const Ekr::f32 aspect = fUserPtr() != nullptr ? fUserPtr()->fViewportAspect()
                            : seat.mBottom > seat.mTop
                                ? (seat.mRight - seat.mLeft) / (seat.mBottom - seat.mTop)
                                : 1.0f;
    const Ekr::f32 scale = fLensScale();
    Ekr::Gfx::tLens lens;
    lens.mKind = Ekr::Gfx::tLens::cPerspective;
    lens.mNear = 0.1f;
    lens.mFar = 2000.0f;
    lens.mFieldOfView = fieldOfView * scale;
    // The extents at the far distance of a vertical field of view.
    lens.mTop = lens.mFar * std::tan(0.5f * lens.mFieldOfView);
    lens.mBottom = -lens.mTop;
    // The width follows from the height: 60 degrees at 16:9 gives a top of 2000 x tan(30 degrees),
    // about 1154.7, and a right of about 2052.8. An aspect of zero or less is treated as 1.
    lens.mRight = lens.mTop * (aspect > 0.0f ? aspect : 1.0f);
    lens.mLeft = -lens.mRight;
    return lens;
}

// The host is asked on each call, so a change of split screen shows in the next lens made, not in
// lenses already built.
Ekr::f32 tPlayer::fLensScale() const
{
    return fPlayerHost().fIsLocalSplitScreen() ? gSplitScreenScale.fValue() : gNormalScale.fValue();
}

// fMakeLens passes its angle to std::tan, so it needs radians: 60 degrees becomes about 1.047.
Ekr::f32 tPlayer::fRTSFovRadians()
{
    return gRtsFov.fValue() * cDegreesToRadians;
}

Ekr::f32 tPlayer::fTransitionFovRadians()
{
    return gTransitionFov.fValue() * cDegreesToRadians;
}

void tPlayer::fPushFreeCamera(const Ekr::Math::tMat3f* start)
{
    Ekr::tUser* const user = fUserPtr();
    if (user == nullptr || user->fViewport() == nullptr)
    {
        return;
    }
    // With cameras on the stack the flight starts where the view is.
    const Ekr::Math::tMat3f from = start != nullptr ? *start
                                   : !mControl->mCameraStack.fEmpty()
                                       ? fCameraTransform(user->fViewport()->fCamera())
                                       : fDefaultViewTransform();
    // The free camera receives only the user, not a pose, so the start has to be in the viewport
    // before the camera is made.
    fSetViewFromTransform(from);
    fPushCamera(new Ekr::tFreeCamera(*user));
}

void tPlayer::fPushRTSCamera(const Ekr::Math::tMat3f* start)
{
    Ekr::tUser* const user = fUserPtr();
    // Tested before the general guard below, which would turn away a bot for having no user.
    if (user == nullptr && mWantsBot != 0)
    {
        // The bot places its turrets through the strategy camera's cursor; the camera shows
        // in the seat's viewport when it has one.
        fSetViewFromTransform(start != nullptr ? *start : fDefaultViewTransform());
        fPushCamera(new tRTSCamera(fSeatViewport(), this, false));
        return;
    }
    if (user == nullptr || user->fViewport() == nullptr)
    {
        return;
    }
    // Unlike the free camera, a local user's strategy camera starts from the viewport's view even
    // when the stack is empty.
    const Ekr::Math::tMat3f from = start != nullptr ? *start
                                   : fIsLocalUser() ? fCameraTransform(user->fViewport()->fCamera())
                                                    : fDefaultViewTransform();
    fSetViewFromTransform(from);
    // The new camera is constructed before fPushCamera's body runs, so leaving the installation to
    // that function would be too late for the constructor.
    tCameraServices::fInstallIfNone(tPlayerCameraServices::fInstance());
    fPushCamera(new tRTSCamera(user->fViewport(), this, false));
}

void tPlayer::fPushFrontEndCamera(const Ekr::Math::tMat3f* start)
{
    Ekr::tUser* const user = fUserPtr();
    if (user == nullptr || user->fViewport() == nullptr)
    {
        return;
    }
    // The view in use is never taken over here: without a start the camera goes to the default
    // view.
    fSetViewFromTransform(start != nullptr ? *start : fDefaultViewTransform());
    fPushCamera(new tFrontEndCamera(user->fViewport(), this, user));
}

// The viewport's view is left as it is before the push, and a null entity leaves the stack
// unchanged.
void tPlayer::fPushCameraEntityController(Ekr::tCameraEntity* camera)
{
    Ekr::tUser* const user = fUserPtr();
    if (camera == nullptr || user == nullptr || user->fViewport() == nullptr)
    {
        return;
    }
    fPushCamera(new Ekr::tCameraEntityController(user->fViewport(), *camera));
}

void tPlayer::fPushTiltShiftCamera()
{
    Ekr::tUser* const user = fUserPtr();
    if (user == nullptr || user->fViewport() == nullptr)
    {
        return;
    }
    tCameraServices::fInstallIfNone(tPlayerCameraServices::fInstance());
    // The same class as the strategy camera, told apart by the last argument; fInStrategyView
    // tests for it through fTiltShift.
    fPushCamera(new tRTSCamera(user->fViewport(), this, true));
}

// Returns null when there is no viewport to show the camera in. A null shells array counts as
// empty whatever count says, so no entry is read through it.
tShellCamera* tPlayer::fPushShellCamera(const Ekr::tLogic* const* shells, Ekr::u32 count,
                                        tShellCameraWeapon* weapon)
{
    Ekr::tUser* const user = fUserPtr();
    if (user == nullptr || user->fViewport() == nullptr)
    {
        return nullptr;
    }
    tShellCamera* const camera = new tShellCamera(
        user->fViewport(), this, shells, shells != nullptr ? count : 0, tShellCameraWeaponPtr(weapon));
    fPushCamera(camera);
    return camera;
}

void tPlayer::fPushFlyToCamera(const Ekr::Math::tMat3f& to, Ekr::f32 duration)
{
    Ekr::tUser* const user = fUserPtr();
    if (user == nullptr || user->fViewport() == nullptr)
    {
        return;
    }
    // The flight looks at the scene's surfaces unless another query was installed.
    static tSceneRays sSceneRays;
    // The query object is static because the installation outlasts this call. It is installed
    // before the flight is constructed.
    tFlyToCameraServices::fInstallIfNone(sSceneRays);
    fPushCamera(new tFlyToCamera(*user, fCameraTransform(user->fViewport()->fCamera()), to, duration));
}

// Only the top controller is asked: a frozen strategy camera covered by another camera answers 0.
Ekr::u8 tPlayer::fRTSCameraInputFrozen() const noexcept
{
    Ekr::tCameraController* const top = fTopCameraSlot();
    const tRTSCamera* const rts = top != nullptr ? top->fCast<tRTSCamera>() : nullptr;
    return rts != nullptr ? rts->mInputFrozen : 0;
}

bool tPlayer::fInStrategyView() const noexcept
{
    Ekr::tCameraController* const top = fTopCameraSlot();
    const tRTSCamera* const rts = top != nullptr ? top->fCast<tRTSCamera>() : nullptr;
    // A bomb dropper and a tilt-shift camera are tRTSCamera objects too, so the cast alone is not
    // enough. Frozen input does not change the answer.
    return rts != nullptr && !rts->fBombDropper() && !rts->fTiltShift();
}

void tPlayer::fReactivateRTSCameras()
{
    // Only the cameras the stack lets drive the view, from the top down to the first that blocks
    // the ones below. One under a blocking controller (a camera flight begun before the level's
    // play) stays off: switched on there it would fight the flight for the view, and the stack
    // would not switch it on again when the flight leaves, so it would miss the view it is handed.
    tCameraControllerStack& stack = mControl->mCameraStack;
    // The index is unsigned, so it is tested before it is decremented: a count of 3 visits 2, 1
    // and 0, and an empty stack is not entered.
    for (Ekr::u32 i = stack.fCount(); i-- > 0;)
    {
        if (tRTSCamera* const rts = stack[i]->fCast<tRTSCamera>())
        {
            rts->fSetActive(true);
        }
        // Tested after the activation, so a strategy camera that itself blocks is still switched
        // on before the walk stops.
        if (stack[i]->fBlocksBelow())
        {
            break;
        }
    }
}

void tPlayer::fBeginCameraPath(const Ekr::tStringPtr& name, bool skippable)
{
    const tPlayerHost& host = fPlayerHost();
    // This comes before the test for a local user, so with flights off the host hears that the
    // path is over for other players too.
    if (!gFlyInEnable)
    {
        host.fOnCameraPathOver(name);
        return;
    }
    if (!fIsLocalUser())
    {
        return;
    }
    // A null result means no flight can be made for this name. It is reported as over before any
    // state changes, so there is nothing to undo.
    const Ekr::tCameraControllerPtr path(host.fMakeCameraPath(*this, name, skippable));
    if (!path)
    {
        host.fOnCameraPathOver(name);
        return;
    }
    // The player holds the path as well as pushing it, so fStopCameraPath can later find that
    // entry in the stack.
    mPathController = path;
    mPathRunning = 1;
    fPushCamera(path.fGetRawPtr());
    // The flight hides the HUD until it ends.
    if (mInGameMenu)
    {
        mInGameMenu->fHideHUD();
    }
    // Paired with the call passing false in fStopCameraPath; the early returns above leave before
    // it.
    fSetDisableTiltShift(true);
    // Only the primary player's path shows the caption.
    if (host.fPrimaryPlayer() == this)
    {
        host.fShowFlyInCaption(skippable);
    }
}

void tPlayer::fTickCameraPath(Ekr::f32 dt)
{
    // A running path waits out a pause of the scene.
    const bool paused = fSceneGraph() != nullptr && fSceneGraph()->fIsPaused();
    // The pause holds back only a running path; with none running, the other cameras still tick
    // while the scene is paused.
    if (mCameraPathEnabled == 0 || (mPathRunning != 0 && paused))
    {
        return;
    }
    // The whole stack ticks, not just the path. The flags are examined afterwards, so an end
    // reported during this tick is handled in the same call.
    mControl->mCameraStack.fTick(dt);
    // Without a running path, a leftover finish mark is dropped here, so the block below acts only
    // on a path that was running.
    if (mPathRunning == 0)
    {
        mPathFinished = 0;
        mPathController.fRelease();
    }
    if (mPathFinished != 0)
    {
        // In versus play the path stays in place while the skip action is held. mPathFinished
        // remains set, so the next tick tries again.
        if (fPlayerHost().fIsVersus() &&
            mGameController->fButtonHeld(tGameController::cProfileUI, cSkipAction))
        {
            return;
        }
        // Looked up before fStopCameraPath changes the stack, so this is a camera above the path
        // and not one uncovered by its removal. If the path itself is on top, the cast gives null
        // and no flags change.
        if (tUseUnitCamera* const top =
                fTopCameraSlot() != nullptr ? fTopCameraSlot()->fCast<tUseUnitCamera>() : nullptr)
        {
            top->mUpdateFlags =
                (top->mUpdateFlags & ~tUseUnitCamera::cFollowFocus) | tUseUnitCamera::cAfterPath;
        }
        fStopCameraPath();
    }
}

void tPlayer::fUnstickPathCameraFromNode()
{
    // Nothing happens without a path, or when the controller is of another type.
    if (tCameraPathController* const path =
            mPathController ? mPathController->fCast<tCameraPathController>() : nullptr)
    {
        path->fUnstickFromNode();
    }
}

void tPlayer::fUnstickFocus()
{
    // Only a negative timer counts as stuck. Setting it to zero makes a second call do nothing.
    if (mControl->mHasCurrentFocus != 0 && mControl->mFocusTimer < 0.0f)
    {
        mControl->mFocusTimer = 0.0f;
        if (tUseUnitCamera* const top =
                fTopCameraSlot() != nullptr ? fTopCameraSlot()->fCast<tUseUnitCamera>() : nullptr)
        {
            top->mUpdateFlags &= ~tUseUnitCamera::cFollowFocus;
        }
    }
}

void tPlayer::fOnCameraPathEnded(const Ekr::tStringPtr& name, bool skipped)
{
    const tPlayerHost& host = fPlayerHost();
    // Only a skippable path has the skip listener that ends it early; versus play skips none.
    if (skipped && !host.fIsVersus() && mAudioSource)
    {
        static const Ekr::tStringPtr cSkipSound("Play_UI_Button_Skip");
        mAudioSource->fPostEventByName(cSkipSound);
    }
    host.fOnCameraPathOver(name);
    // In round-based play the path is not marked finished, so fTickCameraPath does not remove it
    // and it stays until fStopCameraPath is called. Otherwise the mark leaves the removal to that
    // tick, after the stack's own tick has returned.
    if (!host.fIsRoundBased())
    {
        mPathFinished = 1;
    }
    if (mInGameMenu)
    {
        mInGameMenu->fShowHUD();
    }
}

void tPlayer::fToggleFreeCamera(Ekr::u32 debugInputs)
{
    // The test for an empty stack also guarantees the top controller used without a null check
    // below. One matching input bit is enough.
    if (fUserPtr() == nullptr || mControl->mCameraStack.fEmpty() || (debugInputs & cFreeCameraInputs) == 0)
    {
        return;
    }
    if (fTopCameraSlot()->fCast<Ekr::tFreeCamera>() != nullptr)
    {
        fPopCamera();
    }
    else
    {
        // The stack is not empty here, so a null start means the flight begins at the current
        // view.
        fPushFreeCamera(nullptr);
    }
}

void tPlayer::fStopCameraPath()
{
    mPathFinished = 0;
    mPathRunning = 0;
    // The controller must still be held at this point: it shows that there was a path whose
    // caption may need hiding.
    if (mPathController && fPlayerHost().fPrimaryPlayer() == this)
    {
        fPlayerHost().fHideFlyInCaption();
    }
    if (mPathController)
    {
        tCameraControllerStack& stack = mControl->mCameraStack;
        // The path need not be on top, so it is searched for and taken out by index, leaving the
        // cameras above it in the stack.
        for (Ekr::u32 i = stack.fCount(); i-- > 0;)
        {
            if (stack[i] == mPathController.fGetRawPtr())
            {
                stack.fRemoveAt(i);
                break;
            }
        }
        mPathController.fRelease();
    }
    // Runs even when no path was held, so repeated stops depend on the disable count not going
    // below zero.
    fSetDisableTiltShift(false);
}
} // namespace Gav

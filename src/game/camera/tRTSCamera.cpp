/*
 * Drives a strategy camera by moving one stored tripod, mTripod, which fUpdateTripod later hands
 * out. Each tick turns input into pan, rotation and zoom, rebuilds the eye from the look-at point,
 * applies a timed move, pushes the look-at point back into the level's box and samples the ground
 * for the next tick. Three curves map zoom to distance, look-at height and eye height, and
 * switching between the normal view and the overview swaps their keys. Activation either keeps the
 * old placement or adopts the viewport's current view, then ticks once so that the camera is
 * placed immediately.
 */
#include "game/camera/tRTSCamera.hpp"

#include "game/camera/tGamePostEffectManager.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

#include <algorithm>
#include <cmath>

namespace Gav
{
using Ekr::f32;
using Ekr::u32;
using Ekr::Math::tVec2f;
using Ekr::Math::tVec3f;
using Ekr::Math::tVec4f;

namespace
{
// The integrators below cut a longer tick into slices of this length, so their damping factors are
// per 1/60 second. The eye-height rate in fZoomStep is instead per cRtsTick, 1/30 second.
constexpr f32 cRtsStep = 1.0f / 60.0f;
constexpr f32 cRtsTick = 1.0f / 30.0f;
constexpr f32 cDropTurn = 0.09817477f;
const tVec3f cRtsUp(0.0f, 1.0f, 0.0f);

constexpr u32 cSoundNormalKeys = 0x56D9CE3E;
constexpr u32 cSoundOverviewKeys = 0xE1EE9561;
constexpr u32 cEyeSpeedParam = 0x26341EDE;

// The distance and height variables here are read in fSetNormalKeys, so a changed value shows up
// the next time the normal keys are set, not on the next tick.
Ekr::tDevVarFloat gRtsDistance("Cameras_RTSCam_Distance", 80.0f, 0.1f, 1000.0f, 1);
Ekr::tDevVarFloat gRtsDistanceMin("Cameras_RTSCam_DistanceMin", 32.0f, 0.1f, 1000.0f, 1);
Ekr::tDevVarFloat gRtsTiltDistanceMin("Cameras_RTSCam_TiltShiftCam_DistanceMin", 4.5f, 0.1f, 1000.0f, 1);
Ekr::tDevVarFloat gRtsLookAtHeight("Cameras_RTSCam_LookAtHeight", 13.0f, -100.0f, 1000.0f, 1);
Ekr::tDevVarFloat gRtsLookAtHeightMin("Cameras_RTSCam_LookAtHeightMin", 10.0f, -100.0f, 1000.0f, 1);
Ekr::tDevVarFloat gRtsTiltLookAtHeightMin("Cameras_RTSCam_TiltShiftCam_LookAtHeightMin", 1.1f, -100.0f,
                                          1000.0f, 1);
Ekr::tDevVarFloat gRtsEyeHeight("Cameras_RTSCam_EyeHeight", 60.0f, -100.0f, 1000.0f, 1);
Ekr::tDevVarFloat gRtsEyeHeightMin("Cameras_RTSCam_EyeHeightMin", 18.0f, -100.0f, 1000.0f, 1);
Ekr::tDevVarFloat gRtsTiltEyeHeightMin("Cameras_RTSCam_TiltShiftCam_EyeHeightMin", 2.5f, -100.0f, 1000.0f, 1);
// The near leg's end, below the zoom-0 keys: a soldier (1.72 tall) on the ground a few metres
// ahead of the look-at point stands about 55 pixels tall at 720 lines, where the zoom-0
// placement shows him 22 to 37 pixels tall on the dev level's road.
Ekr::tDevVarFloat gRtsDistanceNear("Cameras_RTSCam_DistanceNear", 12.0f, 0.1f, 1000.0f, 1);
Ekr::tDevVarFloat gRtsLookAtHeightNear("Cameras_RTSCam_LookAtHeightNear", 4.0f, -100.0f, 1000.0f, 1);
Ekr::tDevVarFloat gRtsEyeHeightNear("Cameras_RTSCam_EyeHeightNear", 12.0f, -100.0f, 1000.0f, 1);
Ekr::tDevVarFloat gRtsSpeedBumpTime("Cameras_RTSCam_SpeedBumpTime", 0.25f, 0.0f, 1.0f, 2);
Ekr::tDevVarFloat gRtsSpeedBumpScale("Cameras_RTSCam_SpeedBumpScale", 0.0f, 0.0f, 1.0f, 2);
Ekr::tDevVarFloat gRtsSuperSpeedScale("Cameras_RTSCam_SuperSpeedScale", 2.5f, 1.0f, 10.0f, 2);
Ekr::tDevVarFloat gRtsTiltShiftSpeedScale("Cameras_RTSCam_TiltShiftSpeedScale", 0.6f, 0.0f, 10.0f, 2);
Ekr::tDevVarBool gRtsUseDistributedFor("Cameras_RTSCam_UseDistributedFor", false);
Ekr::tDevVarBool gRtsDisableBlocker("Cameras_DisableBlocker", false);
// Registered with the group; nothing reads them.
Ekr::tDevVarFloat gRtsLeftStickScale("Cameras_RTSCam_LeftStickScale", 1.0f, 0.0f, 100.0f, 2);
Ekr::tDevVarFloat gRtsRightStickScale("Cameras_RTSCam_RightStickScale", 1.0f, 0.0f, 100.0f, 2);
Ekr::tDevVarBool gRtsSouthPaw("Cameras_RTSCam_SouthPaw", false);
Ekr::tDevVarFloat gRtsDisplayCaseZoom("Gameplay_DisplayCase_Zoom", 0.0f, 0.0f, 3.4028235e38f, 2);
Ekr::tDevVarFloat gRtsDisplayCaseHeight("Gameplay_DisplayCase_Height", 0.091f, 0.0f, 3.4028235e38f, 2);
Ekr::tDevVarFloat gRtsDisplayCaseZoomShift("Gameplay_DisplayCase_ZoomShift", -17.26f, -30.0f, 10.0f, 2);

const f32 cRtsFourMin[4] = {-100000.0f, -100000.0f, -100000.0f, -100000.0f};
const f32 cRtsFourMax[4] = {100000.0f, 100000.0f, 100000.0f, 100000.0f};
const f32 cTiltNear[4] = {16.0f, 5.0f, 26.0f, 4.0f};
const f32 cTiltFar[4] = {80.0f, 40.0f, 10.0f, 40.0f};
// Serves as the default for both the perspective and the overview variables, which can then be set
// apart from script.
const f32 cCameraDof[4] = {30.0f, 30.0f, 30.0f, 1400.0f};
Ekr::tDevVarVec4 gRtsTiltDofNear("Cameras_RTSCam_TiltShiftCam_DOFNear", cTiltNear, cRtsFourMin, cRtsFourMax,
                                 3);
Ekr::tDevVarVec4 gRtsTiltDofFar("Cameras_RTSCam_TiltShiftCam_DOFFar", cTiltFar, cRtsFourMin, cRtsFourMax, 3);
Ekr::tDevVarVec4 gRtsPerspDof("Renderer_PostEffects_RTSCam_PerspDOF", cCameraDof, cRtsFourMin, cRtsFourMax,
                              3);
Ekr::tDevVarVec4 gRtsOrthoDof("Renderer_PostEffects_RTSCam_OrthoDOF", cCameraDof, cRtsFourMin, cRtsFourMax,
                              3);

void fSetRtsFour(Ekr::tDevVarVec4& variable, f32 x, f32 y, f32 z, f32 w) noexcept
{
    const f32 values[4] = {x, y, z, w};
    variable.fSetFromNumbers(values);
}

// Gives the unit horizontal direction of a vector. A vertical or zero vector has none, so +z
// stands in and callers always get a unit length without dividing by zero.
tVec3f fRtsFlat(const tVec3f& v) noexcept
{
    tVec3f flat(v.x, 0.0f, v.z);
    const f32 length = flat.fLength();
    return length > 1e-6f ? flat / length : tVec3f(0.0f, 0.0f, 1.0f);
}

// The five ground samples of a point: the point, then one unit along +x, -x, +z and -z.
struct tGroundJob
{
    tVec3f mPoints[5];
    bool mEye = false;
    f32 mHeights[5] = {};
};

// Samples one point of the job. It writes just its own slot of mHeights, which lets the five items
// run in parallel; a point with no ground found counts as height 0.
u32 fGroundItem(void* data, u32 index)
{
    tGroundJob& job = *static_cast<tGroundJob*>(data);
    f32 height = 0.0f;
    job.mHeights[index] =
        tCameraServices::fGet().fGroundHeight(job.mPoints[index], job.mEye, height) ? height : 0.0f;
    return 1;
}

// The mean of the five samples, the centre counted twice.
f32 fGroundHeightAt(const tVec3f& point, bool eye)
{
    tGroundJob job;
    job.mEye = eye;
    job.mPoints[0] = point;
    job.mPoints[1] = point + tVec3f(1.0f, 0.0f, 0.0f);
    job.mPoints[2] = point - tVec3f(1.0f, 0.0f, 0.0f);
    job.mPoints[3] = point + tVec3f(0.0f, 0.0f, 1.0f);
    job.mPoints[4] = point - tVec3f(0.0f, 0.0f, 1.0f);
    // The job lives on this stack frame and its heights are read right after, so the five items
    // must be finished when fRunParallel returns.
    if (gRtsUseDistributedFor)
    {
        tCameraServices::fGet().fRunParallel(&job, &fGroundItem, 5);
    }
    else
    {
        for (u32 i = 0; i < 5; ++i)
        {
            fGroundItem(&job, i);
        }
    }
    // The weights add up to 6: a centre of 6 with four neighbours of 3 gives (12 + 12) / 6 = 4.
    // This softens steps in the ground as the camera passes over them.
    return (2.0f * job.mHeights[0] + job.mHeights[1] + job.mHeights[2] + job.mHeights[3] + job.mHeights[4]) /
           6.0f;
}
} // namespace

// Adds the impulse to the velocity and damps it in slices of 1/60 second, then treats the
// remainder in proportion to its length. With damping 0.25 and no impulse, a velocity of 8 over
// 1/30 second goes to 6 and then 4.5. The impulse is cleared at the end, so callers must build it
// anew for each tick; with dt 0 the velocity stays as it was.
template <typename tValue>
void tRTSCamera::fIntegrate(tValue& velocity, tValue& impulse, f32 damping, f32 dt) noexcept
{
    f32 left = dt;
    while (left > cRtsStep)
    {
        velocity = (velocity + impulse / 60.0f) * (1.0f - damping);
        left -= cRtsStep;
    }
    velocity = (velocity + impulse * left) * (1.0f - (left * 60.0f) * damping);
    impulse = tValue(0.0f);
}
// The template body is in this source file, so other translation units can link just to the value
// types instantiated here.
template void tRTSCamera::fIntegrate<f32>(f32&, f32&, f32, f32) noexcept;
template void tRTSCamera::fIntegrate<tVec3f>(tVec3f&, tVec3f&, f32, f32) noexcept;

u32 tRTSCamera::fClassId() noexcept
{
    // The id is made on the first call and stays the same afterwards; fQueryDerived compares
    // against it.
    static const u32 id = fNewClassId();
    return id;
}

// Starts from the viewport's present tripod when there is one. The bomb dropper begins in the
// overview and never toggles out of it, as fTickRTS ignores the toggle for it.
tRTSCamera::tRTSCamera(Ekr::Gfx::tViewport* viewport, tPlayer* player, bool tiltShift, bool bombDropper,
                       const Ekr::tFilePathPtr& overlayScript)
    : tUseUnitCamera(viewport, player), mBombDropper(bombDropper), mTiltShift(tiltShift)
{
    // Goes with fOnTick, which lets the tilt-shift camera carry on while the scene is paused.
    mRunWhilePaused = tiltShift;
    mBlendCurve = 2;
    mBlendRateStart = 0.02f;
    mBlendRateEnd = 0.2f;
    mInputThreshold = 0.5f;
    if (const Ekr::Gfx::tViewport* const view = fViewport())
    {
        mTripod = view->fCamera().fTripod();
    }
    if (bombDropper)
    {
        mOverview = true;
        fSetOverviewKeys();
    }
    else
    {
        fSetNormalKeys();
    }
    // The springs take their start values from the curves at zoom 0, so the keys have to be set
    // before this call.
    fSeedSprings();
    mCursor = tRTSCameraCursorServices::fGet().fMakeCursor(player, *this, !bombDropper && !tiltShift);
    tCameraServices& services = tCameraServices::fGet();
    // An overlay is made just for a bomb dropper with a local user and a script path. The result
    // may still be null, so later uses test it.
    if (bombDropper && !overlayScript.fEmpty() && services.fLocalUser(player) != nullptr)
    {
        mDropOverlay = services.fMakeDropOverlay(player, overlayScript);
        if (mDropOverlay)
        {
            mDropOverlay->fSetAngle(mDropAngle);
        }
    }
}

tRTSCamera::~tRTSCamera()
{
    // Hiding a shown overlay also brings the in-game HUD back, which would otherwise stay hidden
    // after the camera is gone.
    fShowDropOverlay(false);
    if (mCursor.mEntity || mCursor.mLogic)
    {
        tRTSCameraCursorServices::fGet().fRemoveCursor(fPlayer(), mCursor);
    }
}

void tRTSCamera::fMoveToCursor(f32 duration)
{
    if (mCursor.mCursor != nullptr)
    {
        fMoveTo(mCursor.mCursor->fCursorPoint(), duration);
    }
}

void tRTSCamera::fShowDropOverlay(bool shown)
{
    // Only a shown overlay is hidden: hiding takes the top record off the viewport's stack.
    if (!mDropOverlay || shown == mDropOverlayShown)
    {
        return;
    }
    mDropOverlayShown = shown;
    mDropOverlay->fShow(shown);
    // The HUD shows exactly when the overlay does not. A camera without an overlay has returned
    // above and leaves the HUD alone.
    tCameraServices::fGet().fShowInGameHud(fPlayer(), !shown);
}

Ekr::tCameraController* tRTSCamera::fQueryDerived(u32 classId) noexcept
{
    return classId == fClassId() ? this : tUseUnitCamera::fQueryDerived(classId);
}

// Puts both springs at rest on their zoom-0 values. The look-at height starts without the ground's
// height, which fZoomStep adds to the target.
void tRTSCamera::fSeedSprings()
{
    mDistance = tSpring{0.0f, 0.0f, mDistanceCurve.fSample(nullptr, 0.0f).x};
    mLookAtHeight = tSpring{0.0f, 0.0f, mLookAtHeightCurve.fSample(nullptr, 0.0f).x};
    // The eye closes on its target at a rate that climbs from 0.15 to 0.25 over 4 seconds; after 2
    // seconds it is 0.2.
    mEyeRateStart = 0.15f;
    mEyeRateEnd = 0.25f;
    mEyeRampTime = 4.0f;
    mEyeElapsed = 0.0f;
}

// Rebuilds the curves with one key at zoom 0 and one at zoom 1, the value in x. Tilt-shift has
// closer zoom-0 keys and no near leg. Clearing first matters because this runs again whenever the
// overview is left.
void tRTSCamera::fSetNormalKeys()
{
    using tKey = Ekr::Effects::tKeyframeGraph::tKey;
    mDistanceCurve.fClear();
    mLookAtHeightCurve.fClear();
    mEyeHeightCurve.fClear();
    const auto key = [](f32 t, f32 v) { return tKey{t, tVec4f(v, 0.0f, 0.0f, 0.0f)}; };
    mDistanceCurve.fAddKey(key(0.0f, mTiltShift ? gRtsTiltDistanceMin.mValue : gRtsDistanceMin.mValue));
    mDistanceCurve.fAddKey(key(1.0f, gRtsDistance.mValue));
    mLookAtHeightCurve.fAddKey(
        key(0.0f, mTiltShift ? gRtsTiltLookAtHeightMin.mValue : gRtsLookAtHeightMin.mValue));
    mLookAtHeightCurve.fAddKey(key(1.0f, gRtsLookAtHeight.mValue));
    mEyeHeightCurve.fAddKey(key(0.0f, mTiltShift ? gRtsTiltEyeHeightMin.mValue : gRtsEyeHeightMin.mValue));
    mEyeHeightCurve.fAddKey(key(1.0f, gRtsEyeHeight.mValue));
    mHasNearLeg = !mTiltShift && !mBombDropper;
    // The minimum keeps the near leg's end from lying beyond the zoom-0 key, so zooming below 0
    // can't move the camera outwards. With the defaults the distance ends at min(12, 32) = 12.
    mNearestDistance = std::min(gRtsDistanceNear.mValue, mDistanceCurve.fSample(nullptr, 0.0f).x);
    mNearestLookAtHeight = std::min(gRtsLookAtHeightNear.mValue, mLookAtHeightCurve.fSample(nullptr, 0.0f).x);
    mNearestEyeHeight = std::min(gRtsEyeHeightNear.mValue, mEyeHeightCurve.fSample(nullptr, 0.0f).x);
    mFov = tCameraServices::fGet().fRTSFieldOfView(fPlayer());
    Ekr::u32 row = 0;
    if (tGamePostEffectManager* const effects = fPostEffectRow(row))
    {
        fSetOwnDepthOfField(effects->fBase(row).mDof);
    }
    tCameraServices::fGet().fPostSound(fPlayer(), cSoundNormalKeys);
}

// Distance and look-at height have equal keys at both ends, so zoom changes just the eye height,
// from 70 to 325. The near-leg values are left as they were; fLowestZoom keeps them out of use
// while mOverview is set.
void tRTSCamera::fSetOverviewKeys()
{
    using tKey = Ekr::Effects::tKeyframeGraph::tKey;
    mDistanceCurve.fClear();
    mLookAtHeightCurve.fClear();
    mEyeHeightCurve.fClear();
    const auto key = [](f32 t, f32 v) { return tKey{t, tVec4f(v, 0.0f, 0.0f, 0.0f)}; };
    mDistanceCurve.fAddKey(key(0.0f, 35.0f));
    mDistanceCurve.fAddKey(key(1.0f, 35.0f));
    mLookAtHeightCurve.fAddKey(key(0.0f, 0.0f));
    mLookAtHeightCurve.fAddKey(key(1.0f, 0.0f));
    mEyeHeightCurve.fAddKey(key(0.0f, 70.0f));
    mEyeHeightCurve.fAddKey(key(1.0f, 325.0f));
    tCameraServices::fGet().fPostSound(fPlayer(), cSoundOverviewKeys);
}

bool tRTSCamera::fReadInput(tRTSCameraInput& input)
{
    return tCameraServices::fGet().fReadInput(fPlayer(), input);
}

// Both arguments go unused because the tick has already moved mTripod; this hands out a copy with
// the up vector held at +y.
Ekr::Gfx::tTripod tRTSCamera::fUpdateTripod(f32, const Ekr::Gfx::tTripod&)
{
    Ekr::Gfx::tTripod tripod = mTripod;
    tripod.mUp = cRtsUp;
    return tripod;
}

void tRTSCamera::fOnTick(f32 dt)
{
    if (!fIsActive())
    {
        return;
    }
    if (!mTiltShift && tCameraServices::fGet().fScenePaused())
    {
        return;
    }
    fTickRTS(dt);
}

// Runs one full step. Besides fOnTick, fSetActive calls it with a fixed 0.1 second to place the
// camera on activation. Without usable input the step still runs with zero sticks, so glides,
// springs and timed moves go on.
void tRTSCamera::fTickRTS(f32 dt)
{
    tCameraServices& services = tCameraServices::fGet();
    // The lens follows the screen: a player joining a level under way splits it, one leaving
    // makes it whole again.
    mFov = services.fRTSFieldOfView(fPlayer());
    tRTSCameraInput input;
    // fReadInput comes first in the condition, so input is fetched even while it is frozen and
    // then disregarded.
    const bool user = fReadInput(input) && mInputFrozen == 0;
    f32 pan = 0.0f;
    tVec2f first(0.0f, 0.0f);
    f32 firstMagnitude = 0.0f;
    tVec2f second(0.0f, 0.0f);
    bool overviewChanged = false;
    if (user)
    {
        first = input.mFirst;
        firstMagnitude = first.fLength();
        second = input.mSecond;
        const f32 secondMagnitude = second.fLength();
        // The fourth power gives fine control near the stick's centre: half deflection yields
        // 0.0625 of the full pan, full deflection yields 1.
        pan = secondMagnitude * secondMagnitude * secondMagnitude * secondMagnitude;
        // While the bump timer runs, new pan input is scaled, to nothing with the default of 0.
        // Velocity already gained still glides out through fIntegrate.
        if (mSpeedBumpTimer > 0.0f)
        {
            pan *= gRtsSpeedBumpScale.mValue;
        }
        if (input.mSuperSpeed)
        {
            pan *= gRtsSuperSpeedScale.mValue;
        }
        // With keyboard and mouse, holding look trades the cursor for turning: cursor mode goes
        // off, panning stops, and the first stick's x is kept below.
        const bool look = input.mKeyboardMouse && input.mLook;
        if (input.mKeyboardMouse)
        {
            services.fSetRtsCursorMode(fPlayer(), !look);
        }
        if (!fInputEnabled() || look)
        {
            pan = 0.0f;
        }
        // The bomb dropper's x turns the drop angle instead of the camera. This has to come before
        // the next block, which strips x from the stick. The step is per tick and not scaled by
        // dt.
        if (mBombDropper)
        {
            mDropAngle -= first.x * cDropTurn;
            if (mDropOverlay && first.x != 0.0f)
            {
                mDropOverlay->fSetAngle(mDropAngle);
            }
        }
        if (!fInputEnabled() || mBombDropper || (input.mKeyboardMouse && !look))
        {
            // The mouse wheel (the first stick's y in keyboard-and-mouse mode) still zooms.
            first = tVec2f(0.0f, input.mKeyboardMouse ? first.y : 0.0f);
            firstMagnitude = first.fLength();
        }
        if (!mBombDropper && !mTiltShift && input.mToggleOverview)
        {
            mOverview = !mOverview;
            overviewChanged = true;
            if (mOverview)
            {
                // Saved so that leaving the overview restores the former eye height. The other two
                // zooms need no copy, since fZoomStep doesn't change them in the overview.
                mSavedEyeZoom = mEyeZoom;
                // The overview's eye curve has no near leg.
                mEyeZoom = std::max(mEyeZoom, 0.0f);
            }
            else
            {
                mEyeZoom = mSavedEyeZoom;
            }
            services.fOverviewChanged(fPlayer(), mOverview);
            fGiveViewer(mOverview);
            if (mOverview)
            {
                fSetOverviewKeys();
            }
            else
            {
                fSetNormalKeys();
            }
        }
        // A held camera stays exactly where it was, skipping all movement below. The first pan,
        // stick, wheel or overview toggle releases it, and that tick is spent on fReset; movement
        // starts with the next one.
        if (mHoldUntilInput)
        {
            if (pan > 0.0f || firstMagnitude > 0.0f || overviewChanged)
            {
                mHoldUntilInput = false;
                fReset();
            }
            return;
        }
    }
    else
    {
        // With no usable input there is nothing to wait for, so the hold is dropped and the camera
        // follows its normal step.
        mHoldUntilInput = false;
    }
    if (mTiltShift)
    {
        pan *= gRtsTiltShiftSpeedScale.mValue;
    }
    // Kept to measure the eye's speed after fPlace. The timed move and the box push come later and
    // don't count towards the sound parameter.
    const tVec3f eyeBefore = mTripod.mEye;
    // The order matters. Rotation and zoom change the eye, and fPlace then restores the distance
    // along the resulting direction. The box comes after the movements so that it has the last
    // word on the look-at point, and the ground is sampled at the final place for the next tick's
    // fZoomStep.
    fPan(pan, second, dt);
    fRotate(first.x, dt);
    fZoomStep(first, firstMagnitude, user && input.mKeyboardMouse, dt);
    fPlace();
    if (dt > 0.0f)
    {
        services.fSetAudioParam(fPlayer(), cEyeSpeedParam, (mTripod.mEye - eyeBefore).fLength() / dt);
    }
    fTimedMove(dt);
    fClampToBox();
    fFindGround();
    mSpeedBumpTimer -= dt;
    if (fMayTick())
    {
        fTickPlacement(dt);
    }
}

// Pushes the camera along the ground in the view's own directions. The push grows with zoom, from
// 660 at zoom 0 to 2000 at zoom 1; with damping 0.25 per 1/60 second a full stick settles at a
// twentieth of that, 33 and 100 units a second.
void tRTSCamera::fPan(f32 magnitude, const tVec2f& direction, f32 dt)
{
    if (magnitude > 1e-4f)
    {
        const Ekr::Math::tMat3f frame = mTripod.fCameraToWorld();
        const tVec3f x = fRtsFlat(frame.fXAxis());
        const tVec3f z = fRtsFlat(frame.fZAxis());
        tVec3f way = x * -direction.x + z * direction.y;
        const f32 length = way.fLength();
        // Made unit length so that the strength comes from magnitude alone, whatever the stick's
        // own length.
        way = length > 1e-6f ? way / length : tVec3f(0.0f, 0.0f, 0.0f);
        mPanImpulse = mPanImpulse + way * ((0.67f * mZoom + 0.33f) * 2000.0f * magnitude);
        if (mCursor.mCursor != nullptr)
        {
            mCursor.mCursor->fClearHoveredUnit();
        }
    }
    // Runs without input too, which is what lets the camera glide to a stop.
    fIntegrate(mPanVelocity, mPanImpulse, 0.25f, dt);
    fTranslate(mPanVelocity * dt);
}

void tRTSCamera::fRotate(f32 stick, f32 dt)
{
    mRotationImpulse += (0.334f * mZoom + 0.666f) * -30.0f * stick;
    fIntegrate(mRotationVelocity, mRotationImpulse, 0.15f, dt);
    const f32 angle = mRotationVelocity * dt;
    if (angle != 0.0f)
    {
        const tVec3f offset = mTripod.mEye - mTripod.mLookAt;
        const f32 c = std::cos(angle);
        const f32 s = std::sin(angle);
        mTripod.mEye =
            mTripod.mLookAt + tVec3f(offset.x * c + offset.z * s, offset.y, -offset.x * s + offset.z * c);
    }
}

// Moves a value towards its target with full damping: a whole 1/60 second step spends the velocity
// once and leaves none. From rest, a gap of 10 with a stiffness of 30 gives a velocity of 300, and
// one such step moves the value by 5. A shorter tick keeps part of the velocity for the next.
void tRTSCamera::fStepHeightSpring(tSpring& spring, f32 target, f32 dt) const noexcept
{
    spring.mVelocity += (target - spring.mValue) * mHeightStiffness;
    f32 left = dt;
    while (left > cRtsStep)
    {
        spring.mValue += spring.mVelocity / 60.0f;
        spring.mVelocity = (spring.mVelocity + spring.mImpulse / 60.0f) * 0.0f;
        left -= cRtsStep;
    }
    spring.mValue += spring.mVelocity * left;
    spring.mVelocity = (spring.mVelocity + spring.mImpulse * left) * (1.0f - left * 60.0f);
    spring.mImpulse = 0.0f;
}

// Zooms below 0 exist just in the normal view with a near leg; elsewhere the range ends at 0.
f32 tRTSCamera::fLowestZoom() const noexcept
{
    return mHasNearLeg && !mOverview ? cNearestZoom : 0.0f;
}

// Extends a curve below zoom 0 in a straight line that reaches nearest at cNearestZoom. For a
// distance of 32 at zoom 0 and 12 at the near end, halfway gives 22. At zoom 0 both branches
// agree, so there is no jump.
f32 tRTSCamera::fCurveAt(const Ekr::Effects::tKeyframeGraph& curve, f32 nearest, f32 zoom) const
{
    if (zoom >= 0.0f)
    {
        return curve.fSample(nullptr, zoom).x;
    }
    // The zooms keep within the lowest zoom; one left below 0 from before the overview gives the
    // overview's zoom-0 keys.
    const f32 atZero = curve.fSample(nullptr, 0.0f).x;
    return fLowestZoom() < 0.0f ? atZero + (nearest - atZero) * (zoom / cNearestZoom) : atZero;
}

// Changes the zooms, then moves the heights and the distance towards what the curves give for
// them. A positive y lowers the zoom and brings the camera closer; a stick held at 1 for a second
// covers a whole unit of zoom.
void tRTSCamera::fZoomStep(const tVec2f& stick, f32 magnitude, bool wheel, f32 dt)
{
    if (magnitude > 1e-4f)
    {
        // A notch of the wheel is 120 of its delta: taken as a stick's rate over the frame, one
        // notch would sweep the zooms from end to end, past every placement between them.
        const f32 change = wheel ? stick.y / 120.0f * cZoomPerWheelNotch : stick.y * dt;
        const f32 lowest = fLowestZoom();
        // The overview moves only its eye height.
        if (!mOverview)
        {
            mZoom = std::clamp(mZoom - change, lowest, 1.0f);
            mLookAtZoom = std::clamp(mLookAtZoom - change, lowest, 1.0f);
        }
        mEyeZoom = std::clamp(mEyeZoom - change, lowest, 1.0f);
    }
    // These heights were sampled at the end of the previous tick. The eye stands on the higher of
    // the two grounds, so that a rise under either point lifts it: grounds of 3 and 8 with an eye
    // height of 18 give a target of 26.
    const f32 lookAtGround = fGroundOrZero(mGroundUnderLookAt);
    const f32 higherGround = std::max(lookAtGround, fGroundOrZero(mGroundUnderEye));
    fStepHeightSpring(mLookAtHeight,
                      fCurveAt(mLookAtHeightCurve, mNearestLookAtHeight, mLookAtZoom) + lookAtGround, dt);
    fStepHeightSpring(mDistance, fCurveAt(mDistanceCurve, mNearestDistance, mZoom), dt);
    const f32 eyeTarget = fCurveAt(mEyeHeightCurve, mNearestEyeHeight, mEyeZoom) + higherGround;
    const f32 rate =
        mEyeRateStart + (mEyeRateEnd - mEyeRateStart) * std::min(mEyeElapsed / mEyeRampTime, 1.0f);
    // Closes a share of the gap instead of using a spring. At a rate of 0.15, a tick of 1/60
    // second covers 7.5 percent, so a gap of 40 shrinks by 3.
    mTripod.mEye.y += (dt / cRtsTick) * rate * (eyeTarget - mTripod.mEye.y);
    mEyeElapsed += dt;
}

// Sets the eye back at the spring's horizontal distance, keeping the view's direction. The eye's
// height is left alone because fZoomStep has already moved it.
void tRTSCamera::fPlace()
{
    const tVec3f d = fRtsFlat(mTripod.mLookAt - mTripod.mEye);
    mTripod.mEye.x = mTripod.mLookAt.x - d.x * mDistance.mValue;
    mTripod.mEye.z = mTripod.mLookAt.z - d.z * mDistance.mValue;
    mTripod.mLookAt.y = mLookAtHeight.mValue;
    mTripod.mUp = cRtsUp;
}

// Moves the look-at point along the line set by fMoveTo, whose y components hold world z. From x 0
// to 10 over 2 seconds with 1.5 left, t is 0.25 and x becomes 2.5. The position is absolute, so
// panning during the move has no lasting effect on it.
void tRTSCamera::fTimedMove(f32 dt)
{
    if (mMoveRemaining <= 0.0f)
    {
        return;
    }
    mMoveRemaining = std::max(mMoveRemaining - dt, 0.0f);
    const f32 t = mMoveDuration > 0.0f ? 1.0f - mMoveRemaining / mMoveDuration : 1.0f;
    const f32 x = mMoveStart.x + (mMoveGoal.x - mMoveStart.x) * t;
    const f32 z = mMoveStart.y + (mMoveGoal.y - mMoveStart.y) * t;
    fTranslate(tVec3f(x - mTripod.mLookAt.x, 0.0f, z - mTripod.mLookAt.z));
}

void tRTSCamera::fClampToBox()
{
    Ekr::tEntity* const box = tCameraServices::fGet().fCameraBox(fPlayer(), mBombDropper);
    // The planes are kept between ticks and rebuilt when the services name a different box entity,
    // or none.
    if (box != mBox)
    {
        mBox = box;
        const Ekr::Math::tAabbf local = box != nullptr ? box->fCombinedObjectSpaceBox() : Ekr::Math::tAabbf();
        mHasBox = box != nullptr && local.fIsValid();
        if (mHasBox)
        {
            // The box's x and z axes with its centre and half-sizes: a plane facing inwards at
            // each of the four sides.
            const Ekr::Math::tMat3f& m = box->fGetMatrix();
            const tVec3f centre = m.fXformPoint((local.mMin + local.mMax) * 0.5f);
            const tVec3f half = (local.mMax - local.mMin) * 0.5f;
            const tVec3f axes[2] = {m.fXAxis(), m.fZAxis()};
            const f32 halves[2] = {half.x, half.z};
            for (u32 i = 0; i < 2; ++i)
            {
                const f32 scale = axes[i].fLength();
                // An axis scaled to nothing gives a zero normal, and its planes then never push.
                const tVec3f a = scale > 1e-6f ? axes[i] / scale : tVec3f(0.0f, 0.0f, 0.0f);
                const f32 h = halves[i] * scale;
                const f32 c = a.fDot(centre);
                // Each plane's w makes the signed distance positive inside. For an x axis with
                // centre 50 and half-size 20 the offsets are 70 and -30: a look-at x of 75 gives
                // -75 + 70 = -5 and is pushed back to 70.
                mBoxPlanes[2 * i] = tVec4f(-a.x, -a.y, -a.z, c + h);
                mBoxPlanes[2 * i + 1] = tVec4f(a.x, a.y, a.z, h - c);
            }
        }
    }
    if (!mHasBox || gRtsDisableBlocker)
    {
        return;
    }
    // The pushes are added up against the unmoved look-at point, so a point beyond a corner is
    // corrected on both axes at once. The eye moves along but isn't itself tested against the box.
    tVec3f push(0.0f, 0.0f, 0.0f);
    for (const tVec4f& plane : mBoxPlanes)
    {
        const tVec3f n(plane.x, plane.y, plane.z);
        const f32 s = n.fDot(mTripod.mLookAt) + plane.w;
        if (s < 0.0f)
        {
            push = push + n * -s;
        }
    }
    fTranslate(push);
}

void tRTSCamera::fFindGround()
{
    mGroundUnderLookAt = fGroundHeightAt(mTripod.mLookAt, false);
    mGroundUnderEye = fGroundHeightAt(mTripod.mEye, true);
}

// Starts the short slowdown that fTickRTS applies to new pan input; the tilt-shift camera has
// none.
void tRTSCamera::fSpeedBump()
{
    if (!mTiltShift)
    {
        mSpeedBumpTimer = gRtsSpeedBumpTime.mValue;
    }
}

// Moving both points by the same amount keeps the view's direction and distance.
void tRTSCamera::fTranslate(const tVec3f& v)
{
    mTripod.mEye = mTripod.mEye + v;
    mTripod.mLookAt = mTripod.mLookAt + v;
}

// Starts a timed move in x and z; height stays with the springs. A duration of 0 or less jumps at
// once and leaves no time remaining, so fTimedMove then does nothing.
void tRTSCamera::fMoveTo(const tVec3f& goal, f32 duration)
{
    mMoveStart = tVec2f(mTripod.mLookAt.x, mTripod.mLookAt.z);
    mMoveGoal = tVec2f(goal.x, goal.z);
    mMoveDuration = duration;
    mMoveRemaining = duration;
    if (duration <= 0.0f)
    {
        fTranslate(tVec3f(goal.x - mTripod.mLookAt.x, 0.0f, goal.z - mTripod.mLookAt.z));
    }
}

// Puts the camera behind a transform, looking along its z axis, and carries over the present
// horizontal distance and rise. Both are measured before the look-at point is overwritten.
void tRTSCamera::fCentreOn(const Ekr::Math::tMat3f& transform)
{
    const tVec3f flat(mTripod.mLookAt.x - mTripod.mEye.x, 0.0f, mTripod.mLookAt.z - mTripod.mEye.z);
    const f32 distance = flat.fLength();
    const f32 rise = mTripod.mEye.y - mTripod.mLookAt.y;
    const tVec3f forward = transform.fZAxis();
    mTripod.mLookAt = transform.fTranslation();
    mTripod.mEye = mTripod.mLookAt - tVec3f(forward.x, 0.0f, forward.z) * distance;
    mTripod.mEye.y = mTripod.mLookAt.y + rise;
}

// Takes over the view the viewport shows now, so that control passes without a jump. Without a
// viewport the placement stays as it is.
void tRTSCamera::fAdoptView()
{
    const Ekr::Gfx::tViewport* const view = fViewport();
    if (view == nullptr)
    {
        return;
    }
    const Ekr::Gfx::tTripod adopted = view->fCamera().fTripod();
    if ((mReactivateFlags & cAdoptZooms) != 0)
    {
        mTripod = adopted;
        const tVec3f flat(adopted.mLookAt.x - adopted.mEye.x, 0.0f, adopted.mLookAt.z - adopted.mEye.z);
        const f32 lookAtGround = fGroundOrZero(mGroundUnderLookAt);
        const f32 higherGround = std::max(lookAtGround, fGroundOrZero(mGroundUnderEye));
        // Works backwards from the adopted view to the zooms that would produce it. The ground
        // heights are taken off first because fZoomStep adds them: with the default normal keys, a
        // look-at point at 21 over ground at 8 gives 13, which is zoom 1.
        mZoom = mDistanceCurve.fInvert(flat.fLength());
        mLookAtZoom = mLookAtHeightCurve.fInvert(adopted.mLookAt.y - lookAtGround);
        mEyeZoom = mEyeHeightCurve.fInvert(adopted.mEye.y - higherGround);
        // The springs start on the adopted values, so they don't travel there from the old
        // placement.
        mDistance = tSpring{0.0f, 0.0f, flat.fLength()};
        mLookAtHeight = tSpring{0.0f, 0.0f, adopted.mLookAt.y};
        mEyeElapsed = 0.0f;
        return;
    }
    // The adopted view direction at the current distance.
    const tVec3f d = fRtsFlat(adopted.mLookAt - adopted.mEye);
    mTripod.mLookAt = adopted.mLookAt;
    mTripod.mEye = tVec3f(adopted.mLookAt.x - d.x * mDistance.mValue, adopted.mEye.y,
                          adopted.mLookAt.z - d.z * mDistance.mValue);
}

// Switches the camera on or off along with what belongs to it: cursor mode, level viewer, drop
// overlay and sounds. The base class goes first and the cursor is told last.
void tRTSCamera::fSetActive(bool active)
{
    tCameraServices& services = tCameraServices::fGet();
    tUseUnitCamera::fSetActive(active);
    if (active)
    {
        mHoldUntilInput = (mReactivateFlags & cResumeHeld) != 0;
        if (mHoldUntilInput)
        {
            fSkipBlend();
        }
        if ((mReactivateFlags & cKeepPlacement) == 0)
        {
            fAdoptView();
        }
        // The flags hold for one activation. They are cleared after the hold and adoption tests
        // above have read them.
        mReactivateFlags = 0;
        fTickRTS(0.1f);
        if (services.fQuickSwitchDisabled(fPlayer()) && !services.fMutesCameraSounds(fPlayer()))
        {
            services.fPostSound(fPlayer(), cSoundOverviewKeys);
        }
        services.fSetRtsCursorMode(fPlayer(), true);
        // Switching off gave the viewer back, so a camera that was left in the overview has to
        // take it again.
        if (mOverview)
        {
            fGiveViewer(true);
        }
        fShowDropOverlay(true);
    }
    else
    {
        if (services.fControlsUnit(fPlayer()) && !services.fMutesCameraSounds(fPlayer()))
        {
            services.fPostSound(fPlayer(), cSoundNormalKeys);
        }
        services.fSetRtsCursorMode(fPlayer(), false);
        fGiveViewer(false);
        fShowDropOverlay(false);
    }
    if (mCursor.mCursor != nullptr)
    {
        mCursor.mCursor->fSetRtsActive(active);
    }
}

void tRTSCamera::fGiveViewer(bool on)
{
    // Only a viewer this camera gave is taken back: another player's stays.
    if (on != mGaveViewer)
    {
        tCameraServices::fGet().fSetLevelViewer(fPlayer(), on);
        mGaveViewer = on;
    }
}

// Tilt-shift blends its near and far settings by mZoom: with the defaults, zoom 0.5 gives 48 for
// the first number and 18 for the third. The other cameras use fixed values, chosen by whether the
// overview is on.
void tRTSCamera::fDepthOfField(f32 (&out)[4]) const
{
    if (mTiltShift)
    {
        for (u32 i = 0; i < 4; ++i)
        {
            out[i] =
                gRtsTiltDofNear.mValue[i] + (gRtsTiltDofFar.mValue[i] - gRtsTiltDofNear.mValue[i]) * mZoom;
        }
        return;
    }
    const Ekr::tDevVarVec4& dof = mOverview ? gRtsOrthoDof : gRtsPerspDof;
    for (u32 i = 0; i < 4; ++i)
    {
        out[i] = dof.mValue[i];
    }
}

void tRTSCamera::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    // Script gets static functions and no way to construct a camera. They write the shared
    // variables, so a change reaches each camera that reads its depth of field from them, not a
    // single one.
    Ekr::tScriptClass<tRTSCamera, Ekr::tScriptNoConstructor<tRTSCamera>> camera(vm.fVm());
    camera.fStaticFunc(
        "SetDepthOfField",
        +[](f32 x, f32 y, f32 z, f32 w)
        {
            fSetRtsFour(gRtsOrthoDof, x, y, z, w);
            fSetRtsFour(gRtsPerspDof, x, y, z, w);
        });
    camera.fStaticFunc(
        "SetOrthoDepthOfField", +[](f32 x, f32 y, f32 z, f32 w) { fSetRtsFour(gRtsOrthoDof, x, y, z, w); });
    camera.fStaticFunc(
        "SetPerspDepthOfField", +[](f32 x, f32 y, f32 z, f32 w) { fSetRtsFour(gRtsPerspDof, x, y, z, w); });
    vm.fRootTable().fBind("RTSCamera", camera);
}
} // namespace Gav

/*
 * Places, blends and shakes the view of a camera that follows a used unit, and feeds that view's
 * depth of field to the post effects. fSetActive picks the blend state and fReset records where a
 * blend begins; fTickPlacement then runs fBlendIn until the remaining length is small enough, and
 * fUpdateTripod after that. Both paths pass their tripod through fCollideEye and hand the result
 * to the viewport. fOnTick is the lighter path, which leaves the placement alone and only moves
 * the viewport's camera by the shakes. The tuning values are dev vars shared by all cameras of
 * this kind, so changing one affects each of them at once.
 */
#include "game/camera/tUseUnitCamera.hpp"

#include "game/camera/tCameraServices.hpp"
#include "game/camera/tCameraUnitServices.hpp"
#include "game/camera/tGamePostEffectManager.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/math/tRay.hpp"
#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tRayHitQuery.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/scene/world/tSpatialQueries.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

#include <algorithm>
#include <cmath>

namespace Gav
{
using Ekr::f32;
using Ekr::Gfx::tTripod;
using Ekr::Math::tMat3f;
using Ekr::Math::tVec3f;

namespace
{
// The blend rates are given per step of this length, so dt / cTick converts a frame into steps: a
// frame of 1/60 s counts as 0.5, and a rate of 0.02 then closes 1% of the gap.
constexpr f32 cTick = 1.0f / 30.0f;

const Ekr::f32 cUseUnitDofDefault[4] = {30.0f, 30.0f, 30.0f, 1400.0f};
const Ekr::f32 cUseUnitDofMin[4] = {0.0f, 0.0f, 0.0f, 0.0f};
const Ekr::f32 cUseUnitDofMax[4] = {100000.0f, 100000.0f, 100000.0f, 100000.0f};
Ekr::tDevVarVec4 gUseUnitDof("Renderer_PostEffects_UseUnitCam_DOF", cUseUnitDofDefault, cUseUnitDofMin,
                             cUseUnitDofMax, 3);
Ekr::tDevVarFloat gDistFromTerrain("Gameplay_Vehicle_Camera_DistFromTerrain", 1.25f);

constexpr f32 cAdjustRange = 1000.0f;
Ekr::tDevVarBool gScopeReset("Gameplay_WeaponScope_Reset", false);
Ekr::tDevVarBool gScopeUseAdjust("Gameplay_WeaponScope_UseAdjustValues", false);
Ekr::tDevVarFloat gWeaponScopeAdjust[3] = {
    Ekr::tDevVarFloat("Gameplay_WeaponScope_AdjustX", 0.0f, -cAdjustRange, cAdjustRange),
    Ekr::tDevVarFloat("Gameplay_WeaponScope_AdjustY", 0.0f, -cAdjustRange, cAdjustRange),
    Ekr::tDevVarFloat("Gameplay_WeaponScope_AdjustZ", 0.0f, -cAdjustRange, cAdjustRange)};
Ekr::tDevVarFloat gScopeAdjust[3] = {
    Ekr::tDevVarFloat("Gameplay_Scope_AdjustX", -1.0f, -cAdjustRange, cAdjustRange),
    Ekr::tDevVarFloat("Gameplay_Scope_AdjustY", 0.0f, -cAdjustRange, cAdjustRange),
    Ekr::tDevVarFloat("Gameplay_Scope_AdjustZ", -2.0f, -cAdjustRange, cAdjustRange)};
Ekr::tDevVarFloat gSprintBackOffSpeed("Gameplay_Sprint_CameraBackOffSpeed", 1.0f);
Ekr::tDevVarFloat gSprintBackOffDist("Gameplay_Sprint_CameraBackOffDist", -2.5f, -cAdjustRange, cAdjustRange);

// Turns an offset along the frame's axes into a world offset. The frame's translation is left out,
// so callers add the result to a position themselves; (-1, 0, -2) gives minus one X axis minus two
// Z axes.
tVec3f fInFrame(const tMat3f& frame, const tVec3f& offset)
{
    return frame.fXAxis() * offset.x + frame.fYAxis() * offset.y + frame.fZAxis() * offset.z;
}
} // namespace

Ekr::u32 tUseUnitCamera::fClassId() noexcept
{
    // The id is drawn once, on the first call, and stays the same afterwards, which fQueryDerived
    // relies on when it compares ids.
    static const Ekr::u32 id = fNewClassId();
    return id;
}

tUseUnitCamera::tUseUnitCamera(Ekr::Gfx::tViewport* viewport, tPlayer* player, Ekr::tLogic* unit,
                               bool alignUnit)
    : tCameraController(viewport), mAlignUnit(alignUnit), mPlayer(player), mUnit(unit)
{
    if (Ekr::tUser* const user = tCameraServices::fGet().fLocalUser(player))
    {
        fAddUser(user);
    }
    Ekr::u32 row = 0;
    if (tGamePostEffectManager* const effects = fPostEffectRow(row))
    {
        mDof = effects->fBase(row).mDof;
    }
    f32 fov = 0.0f;
    if (unit != nullptr && tCameraUnitServices::fGet().fFieldOfView(*unit, fov))
    {
        mFov = fov;
    }
}

tUseUnitCamera::~tUseUnitCamera() = default;

Ekr::tEntity* tUseUnitCamera::fUnitEntity() const
{
    return mUnit ? mUnit->fOwnerEntity() : nullptr;
}

tTripod tUseUnitCamera::fDefaultTripod(const tMat3f& frame) const
{
    return fDefaultTripod(mUnit.fGetRawPtr(), frame, mDistanceOffset);
}

tTripod tUseUnitCamera::fDefaultTripod(const Ekr::tLogic* unit, const tMat3f& frame, f32 distanceOffset)
{
    tVec3f look(0.0f, 0.0f, 1.0f);
    tVec3f eye(0.0f, 0.0f, 0.0f);
    f32 distance = 1.0f;
    tVec3f unitLook(0.0f);
    tVec3f unitEye(0.0f);
    // The unit's values go into separate variables and are taken over only when the service
    // reports success, so a failed call leaves the defaults above whole: looking along Z from the
    // frame's origin, one unit ahead.
    if (unit != nullptr && tCameraUnitServices::fGet().fCameraView(*unit, unitLook, unitEye))
    {
        look = unitLook;
        eye = unitEye;
        // With look (0, 0, 1) and eye (0, 2, -6) the dot product is -6 and the look-at lies 6
        // ahead of the pivot. An eye offset square to the look gives 0, and the floor of 0.1 then
        // keeps the look-at off the pivot.
        distance = std::max(std::fabs(look.fDot(eye)), 0.1f);
    }
    const tVec3f dir = tVec3f(frame.fXformVector(look)).fNormalizeSafe(tVec3f(0.0f, 0.0f, 1.0f));
    const tVec3f pivot = frame.fXformPoint(eye);
    return tTripod{pivot + dir * distanceOffset, pivot + dir * distance, tVec3f::cYAxis};
}

tTripod tUseUnitCamera::fCollide(const tTripod& tripod, const Ekr::tLogic& unit)
{
    Ekr::tEntity* owner = unit.fOwnerEntity();
    const Ekr::tSceneGraph* scene = owner != nullptr ? owner->fSceneGraph() : nullptr;
    const tVec3f toLook = tripod.mLookAt - tripod.mEye;
    const f32 length = toLook.fLength();
    // Written as a negated comparison so that a NaN length is turned away too. The length is a
    // divisor below.
    if (scene == nullptr || !(length > 1e-6f))
    {
        return tripod;
    }
    const tVec3f reference =
        owner->fGetMatrix().fXformPoint(tCameraUnitServices::fGet().fReferencePoint(unit));
    // The distance to the reference point is measured straight, not projected onto the view. With
    // the eye at the origin, the look-at at (0, 0, 10) and the reference at (0, 3, 4), the
    // distance is 5 and the cast starts at (0, 0, 5).
    const tVec3f start = tripod.mEye + toLook * ((reference - tripod.mEye).fLength() / length);
    Ekr::Math::tRayf ray;
    ray.mOrigin = start;
    // The extent is the whole way from start to eye, not a unit vector, so hit fraction 0 is the
    // start and 1 is the eye. The range test and the hit point below depend on that.
    ray.mExtent = tripod.mEye - start;
    Ekr::tRayHitQuery query;
    query.mIgnore.fPushBack(owner);
    for (Ekr::u32 i = 0; i < scene->fSpatialSetCount(); ++i)
    {
        Ekr::fRaySearchSet(*scene, ray, query, i);
    }
    if (query.mHitEntity == nullptr || query.mHitFraction < 0.0f || query.mHitFraction > 1.0f)
    {
        return tripod;
    }
    const tVec3f hit = start + ray.mExtent * query.mHitFraction;
    const tVec3f back = tripod.mLookAt - hit;
    const f32 room = back.fLength();
    tTripod moved = tripod;
    // The pull is a fixed length, not a share of the room: with 1.25 to pull and a room of 5, the
    // factor on back is 0.25. When the hit lies on the look-at there is no direction to pull in,
    // and the eye stays at the hit. Adding toLook again afterwards shifts the view without turning
    // it.
    moved.mEye = room > 1e-6f ? hit + back * (gDistFromTerrain.mValue / room) : hit;
    moved.mLookAt = moved.mEye + toLook;
    return moved;
}

tMat3f tUseUnitCamera::fCharacterScopeFrame(const tCameraScopeView& scope)
{
    tMat3f frame = scope.mFrame;
    // The offsets are measured along the axes before the pitch is applied, so aiming up or down
    // turns the view about the eye but does not swing the eye around.
    tVec3f at = frame.fTranslation() + fInFrame(frame, tVec3f(gScopeAdjust[0].mValue, gScopeAdjust[1].mValue,
                                                              gScopeAdjust[2].mValue));
    // The adjust values replace the weapon's own offset; the two are not added together.
    if (gScopeUseAdjust)
    {
        at = at + fInFrame(frame, tVec3f(gWeaponScopeAdjust[0].mValue, gWeaponScopeAdjust[1].mValue,
                                         gWeaponScopeAdjust[2].mValue));
    }
    else if (scope.mHasWeaponOffset)
    {
        at = at + fInFrame(frame, scope.mWeaponOffset);
    }
    const f32 quarter = 0.78539816f;
    const f32 pitch = std::clamp(scope.mAimPitch, -1.0f, 1.0f);
    // Pitch -1, 0 and 1 give -pi/8, 0 and pi/8. At pitch 1 the bracket is -pi/4 + pi/2 = pi/4, and
    // half of that is 22.5 degrees.
    const f32 angle = 0.5f * (-quarter + 2.0f * quarter * (pitch + 1.0f) * 0.5f);
    // Forward and up turn by the same angle in the plane of the Y and Z axes, so they stay at
    // right angles and the side axis is unchanged.
    const tVec3f forward = frame.fZAxis() * std::cos(angle) + frame.fYAxis() * std::sin(angle);
    const tVec3f up = frame.fYAxis() * std::cos(angle) - frame.fZAxis() * std::sin(angle);
    frame.fSetOrientation(forward, up);
    frame.fSetTranslation(at);
    return frame;
}

void tUseUnitCamera::fApplyScope(const tMat3f& /*frame*/, tTripod& tripod, f32 dt, bool aiming)
{
    tCameraUnitServices& units = tCameraUnitServices::fGet();
    if (gScopeReset)
    {
        tVec3f offset(0.0f);
        if (mUnit && units.fWeaponScopeOffset(*mUnit, offset))
        {
            gWeaponScopeAdjust[0].mValue = offset.x;
            gWeaponScopeAdjust[1].mValue = offset.y;
            gWeaponScopeAdjust[2].mValue = offset.z;
        }
        // The reset works as a one-shot: the switch is turned off again in the same call, even
        // when there was no unit to copy an offset from.
        const f32 off = 0.0f;
        gScopeReset.fSetFromNumbers(&off);
    }
    f32 target = 0.0f;
    tCameraScopeView scope;
    // When the aim ends, only the target drops to 0. The scope's frame and field of view keep
    // their last values, so the view blends out from where the scope was.
    if (aiming && mUnit && units.fScope(*mUnit, scope))
    {
        mScopeFov = scope.mFov;
        mScopeFrame = scope.mCharacter ? fCharacterScopeFrame(scope) : scope.mFrame;
        target = 1.0f;
    }
    // A ramp time of 0 or less goes straight to the end rate and avoids the division. With the
    // default rates 0 and 1 and a ramp of 1 s, half a second in gives a rate of 0.5, so a step of
    // 1/30 s halves the gap to the target. The elapsed time is advanced after use, so the first
    // step sees the start of the ramp.
    const f32 ramp = mScopeRampTime > 0.0f ? std::min(mScopeElapsed / mScopeRampTime, 1.0f) : 1.0f;
    const f32 rate = mScopeRateStart + (mScopeRateEnd - mScopeRateStart) * ramp;
    mScopeBlend += (dt / cTick) * rate * (target - mScopeBlend);
    mScopeElapsed += dt;

    const f32 sprinting = mUnit && units.fSprinting(*mUnit) ? 1.0f : 0.0f;
    mSprintBlend += (sprinting - mSprintBlend) * gSprintBackOffSpeed.mValue * dt;
    const tVec3f view = (tripod.mLookAt - tripod.mEye).fNormalizeSafe(tVec3f(0.0f, 0.0f, 1.0f));
    // The default distance is negative, which is what makes this a move backwards: at a sprint
    // blend of 0.4 the offset is 0.4 x -2.5 = -1 along the view. Eye and look-at move together, so
    // the direction holds.
    const tVec3f back = view * (mSprintBlend * gSprintBackOffDist.mValue);
    tripod.mEye = tripod.mEye + back;
    tripod.mLookAt = tripod.mLookAt + back;

    const tTripod scoped{mScopeFrame.fTranslation(), mScopeFrame.fTranslation() + mScopeFrame.fZAxis(),
                         mScopeFrame.fYAxis()};
    // The sprint offset is already in the tripod here, so it fades out as the scope takes over the
    // view.
    tripod = tTripod::fBlendAroundEye(tripod, scoped, mScopeBlend);
    f32 unitFov = 1.5707964f;
    // The unit's field of view is asked for afresh because mFov holds last frame's blended result;
    // starting from that would apply the scope's share again every frame.
    if (f32 fov = 0.0f; mUnit && units.fFieldOfView(*mUnit, fov))
    {
        unitFov = fov;
    }
    mFov = unitFov + (mScopeFov - unitFov) * mScopeBlend;
    if (mUnit)
    {
        units.fSetScopeBlend(*mUnit, mScopeBlend);
    }
}

tTripod tUseUnitCamera::fCollideEye(const tTripod& tripod) const
{
    return mUnit ? fCollide(tripod, *mUnit) : tripod;
}

bool tUseUnitCamera::fCheckLeaveUnit(bool force)
{
    tCameraUnitServices& units = tCameraUnitServices::fGet();
    // A forced call returns true here without ending the use, so true tells the caller to stop,
    // not that the unit was left.
    if (!mUnit || units.fCannotLeaveNow(*mUnit))
    {
        return force;
    }
    tCameraServices& players = tCameraServices::fGet();
    const bool mayLeave =
        (!players.fLockedInUnit(mPlayer) && !units.fNoLeave(*mUnit)) || players.fDebugMode(mPlayer);
    // Force bypasses the leave press as well as the permission. Debug mode replaces only the
    // permission; the press is still needed.
    if (!force && !(players.fLeavePressed(mPlayer) && mayLeave))
    {
        return false;
    }
    // The unit may let go of this camera as the use ends.
    const Ekr::tRefCounterPtr<tUseUnitCamera> self(this);
    // A second reference to the unit, because mUnit may be changed while the use ends and the
    // unit's entity is still needed after it. It is declared after self and so released first,
    // while the camera still exists.
    const Ekr::tRefCounterPtr<Ekr::tLogic> unit = mUnit;
    if (units.fEndUse(*unit, mPlayer))
    {
        if (Ekr::tEntity* const entity = unit->fOwnerEntity())
        {
            entity->fHandleLogicEvent(Ekr::tLogicEvent(cLeftUnitEvent));
        }
    }
    return true;
}

// The row is written only on success, so callers must test the returned manager before using it.
tGamePostEffectManager* tUseUnitCamera::fPostEffectRow(Ekr::u32& row) const noexcept
{
    const Ekr::Gfx::tViewport* const viewport = fViewport();
    tGamePostEffectManager* const effects = tGamePostEffectManager::fInstance();
    if (viewport == nullptr || effects == nullptr || viewport->fIndex() < 0 ||
        static_cast<Ekr::u32>(viewport->fIndex()) >= effects->fRowCount())
    {
        return nullptr;
    }
    row = static_cast<Ekr::u32>(viewport->fIndex());
    return effects;
}

bool tUseUnitCamera::fMayTick()
{
    if (!fIsActive() || fViewport() == nullptr || fTickSuspended())
    {
        return false;
    }
    return mRunWhilePaused || !tCameraServices::fGet().fScenePaused();
}

// mDof is refreshed before the manager is looked up, so fOwnDepthOfField stays current even
// without a row. Between a start value of 1 and an own value of 30, progress 0.5 writes 15.5; at
// progress 1 the start value no longer counts.
void tUseUnitCamera::fWriteDepthOfField(f32 progress)
{
    f32 own[4];
    fDepthOfField(own);
    mDof = Ekr::Math::tVec4f(own[0], own[1], own[2], own[3]);
    Ekr::u32 row = 0;
    tGamePostEffectManager* const effects = fPostEffectRow(row);
    if (effects == nullptr)
    {
        return;
    }
    const Ekr::Math::tVec4f dof = mStartDof + (mDof - mStartDof) * progress;
    effects->fSetDepthOfField(row, dof);
    // The "Graphics" log group tells each depth of field the camera gives the row (a blend
    // changes it frame by frame), the first one it writes included.
    const bool same =
        mDofTold && dof.x == mToldDof.x && dof.y == mToldDof.y && dof.z == mToldDof.z && dof.w == mToldDof.w;
    if (!same && Ekr::fLogGroupEnabled(Ekr::LOG_GROUP_GRAPHICS))
    {
        Ekr::fLogPrint(Ekr::LOG_GROUP_GRAPHICS,
                       "Camera: viewport %u's depth of field is %.6f %.6f %.6f %.6f\n",
                       static_cast<unsigned>(row), static_cast<double>(dof.x), static_cast<double>(dof.y),
                       static_cast<double>(dof.z), static_cast<double>(dof.w));
    }
    // Remembered even while the log group is off, so turning the group on reports the next change
    // and not the value already in force.
    mToldDof = dof;
    mDofTold = true;
}

Ekr::tCameraController* tUseUnitCamera::fQueryDerived(Ekr::u32 classId) noexcept
{
    // Unknown ids go up to the base class, so a camera answers to its own id and to those of its
    // bases.
    return classId == fClassId() ? this : tCameraController::fQueryDerived(classId);
}

void tUseUnitCamera::fOnTick(Ekr::f32 dt)
{
    if (!fMayTick())
    {
        return;
    }
    fWriteDepthOfField(1.0f);
    Ekr::Gfx::tViewport* const viewport = fViewport();
    // Once the shakes have ended, a leftover offset still needs one more pass to be undone. That
    // pass leaves the offset at zero, and later ticks then return early without touching the
    // viewport's camera.
    const bool still = mShakeOffset.x == 0.0f && mShakeOffset.y == 0.0f && mShakeOffset.z == 0.0f;
    if (dt <= 0.0f || (fShakeCount() == 0 && still))
    {
        return;
    }
    Ekr::Gfx::tCamera camera;
    camera.fCopy(viewport->fCamera());
    // With the rest at x = 10 and a last offset of 0.2 the viewport shows 10.2. This step goes
    // back to 10; if the shakes then give 9.9, the stored offset is -0.1. Without it the offsets
    // would add up and the camera would drift.
    camera.fTranslate(Ekr::Math::tVec3f(0.0f) - mShakeOffset);
    const Ekr::Math::tVec3f rest = camera.fEye();
    fUpdateShakes(dt, camera);
    mShakeOffset = camera.fEye() - rest;
    viewport->fSetCamera(camera);
}

void tUseUnitCamera::fSetActive(bool active)
{
    if (!active)
    {
        mBlendState = cIdle;
        mInputEnabled = false;
        mPresetFollowing = false;
    }
    else if (mPresetFollowing)
    {
        // The preset is used up by this activation. The state fSkipBlend set is kept, and the
        // tests below, which could start a blend, are not reached.
        mPresetFollowing = false;
    }
    else if (mBlendRateStart < 0.0f)
    {
        mBlendRemaining = 0.0f;
        mBlendState = cSteady;
        mInputEnabled = true;
    }
    else if (mBlendState != cBlendingIn)
    {
        // Activating a camera that is already steady blends in again from the current view, while
        // one still blending in keeps its progress.
        fReset();
    }
    tCameraController::fSetActive(active);
}

void tUseUnitCamera::fReset()
{
    mBlendState = cBlendingIn;
    mBlendRemaining = 0.0f;
    // A negative total marks the length as not yet measured. fBlendIn measures it on its first
    // call, before it looks at the remaining length; otherwise the 0 set above would end the blend
    // at once.
    mBlendTotal = -1.0f;
    mInputEnabled = false;
    mLeaveDownAtStart = tCameraServices::fGet().fLeavePressed(mPlayer);
    if (const Ekr::Gfx::tViewport* viewport = fViewport())
    {
        // A copy, because the viewport's camera is overwritten on each blend frame while the
        // starting view has to stay fixed.
        mCamera.fCopy(viewport->fCamera());
    }
    Ekr::u32 row = 0;
    if (tGamePostEffectManager* const effects = fPostEffectRow(row))
    {
        mStartDof = effects->fCurrentDepthOfField(row);
    }
    const Ekr::tEntity* unit = fUnitEntity();
    tVec3f forward = mAlignUnit        ? mCamera.fTripod().mLookAt - mCamera.fTripod().mEye
                     : unit != nullptr ? unit->fGetMatrix().fZAxis()
                                       : tVec3f(0.0f, 0.0f, 0.0f);
    // Dropping the height keeps only the heading: (3, 2, 4) becomes (3, 0, 4), of length 5, and so
    // (0.6, 0, 0.8). A view straight up or down has no heading left and falls back to the Z axis.
    forward.y = 0.0f;
    const f32 length = forward.fLength();
    forward = length > 1e-6f ? forward / length : tVec3f(0.0f, 0.0f, 1.0f);
    mFrame.fSetOrientation(forward, tVec3f::cYAxis);
    mFrame.fSetTranslation(unit != nullptr ? unit->fGetMatrix().fTranslation() : tVec3f(0.0f, 0.0f, 0.0f));
    if (mUnit)
    {
        tCameraUnitServices::fGet().fFollowedBy(*mUnit, this);
    }
}

tVec3f tUseUnitCamera::fAlignStep(const tVec3f& unitForward, const tMat3f& frame, f32 fraction) noexcept
{
    const f32 length = unitForward.fLength();
    const tVec3f from = length > 1e-6f ? unitForward / length : frame.fZAxis();
    const f32 facing = from.fDot(frame.fZAxis());
    // Moving straight towards an opposite direction would pass through zero and give no heading,
    // so the turn first heads for the side axis. Once the dot product rises above -0.9, the goal
    // is the frame's forward again. The lower bound of -1.1 leaves room for rounding below -1.
    const tVec3f goal = facing >= -1.1f && facing <= -0.9f ? frame.fXAxis() : frame.fZAxis();
    // From (1, 0, 0) towards (0, 0, 1), a fraction of 0.5 gives (0.5, 0, 0.5), about (0.71, 0,
    // 0.71) once normalised.
    const tVec3f moved = from + (goal - from) * std::clamp(fraction, 0.0f, 1.0f);
    const f32 movedLength = moved.fLength();
    return movedLength > 1e-6f ? moved / movedLength : goal;
}

void tUseUnitCamera::fBlendIn(f32 dt, Ekr::Gfx::tCamera& camera)
{
    Ekr::tEntity* unit = fUnitEntity();
    f32 own[4];
    fDepthOfField(own);
    mDof = Ekr::Math::tVec4f(own[0], own[1], own[2], own[3]);
    if (unit != nullptr)
    {
        // Only the position follows the unit. The heading stays as fReset set it, so turning the
        // unit towards the frame does not move the goal.
        mFrame.fSetTranslation(unit->fGetMatrix().fTranslation());
    }
    // The target is worked out anew each frame, so the blend ends at the unit's present place even
    // if it moves meanwhile.
    tTripod target = fBlendTarget(dt, camera.fTripod());
    if (mCollide)
    {
        target = fCollideEye(target);
    }
    if (mBlendTotal < 0.0f)
    {
        f32 length = mBlendDistance > 0.0f ? mBlendDistance : (camera.fEye() - target.mEye).fLength();
        if (length < 0.05f)
        {
            length = 7.0f;
        }
        mBlendRemaining = mBlendTotal = length;
    }
    Ekr::Gfx::tLens lens = mCamera.fLens();
    // The field of view is not blended: the lens has mFov from the first blend frame on.
    lens.fSetPerspectiveAngle(mFov);
    // The remaining length shrinks by a share of itself and would only creep towards zero, so this
    // cutoff ends the blend. mAlignUnit is cleared with it, and a later fReset takes its heading
    // from the unit.
    if (mBlendRemaining <= 0.025f)
    {
        mBlendState = cSteady;
        camera.fSetTripodAndLens(target, lens);
        mAlignUnit = false;
        mInputEnabled = true;
        return;
    }
    const f32 progress = 1.0f - std::clamp(mBlendRemaining / mBlendTotal, 0.0f, 1.0f);
    // With the default threshold of 1 this test cannot pass, and input opens only when the blend
    // ends.
    if (progress > mInputThreshold)
    {
        mInputEnabled = true;
    }
    const tTripod& start = mCamera.fTripod();
    const tTripod blended = mBlendCurve == 1   ? tTripod::fBlendAroundLookAt(start, target, progress)
                            : mBlendCurve == 2 ? tTripod::fBlendLinear(start, target, progress)
                                               : tTripod::fBlendAroundEye(start, target, progress);
    camera.fSetTripodAndLens(blended, lens);
    fWriteDepthOfField(progress);
    // Halfway through a length of 7, the default rates give 0.02 + 0.33 x 0.5 = 0.185, so a step
    // of 1/30 s takes the remaining 3.5 down to about 2.85. The approach speeds up as it nears the
    // target.
    const f32 rate = mBlendRateStart + (mBlendRateEnd - mBlendRateStart) * progress;
    mBlendRemaining += rate * (dt / cTick) * (0.0f - mBlendRemaining);
    if (mAlignUnit && unit != nullptr)
    {
        const tMat3f& at = unit->fGetMatrix();
        tMat3f turned = at;
        // The turn is weighted by the progress, so the unit barely turns at the start and faster
        // later on. The matrix is a copy of the unit's own, which keeps its position.
        turned.fSetOrientation(fAlignStep(at.fZAxis(), mFrame, (dt / cTick) * progress), tVec3f::cYAxis);
        unit->fMoveToXForm(turned);
    }
}

void tUseUnitCamera::fTickPlacement(f32 dt)
{
    Ekr::Gfx::tViewport* const viewport = fViewport();
    if (viewport == nullptr)
    {
        return;
    }
    Ekr::Gfx::tCamera camera;
    camera.fCopy(viewport->fCamera());
    if (mBlendState == cBlendingIn)
    {
        // The unit fires from its first frame in use, so a leave pressed while the view still
        // blends in is taken too, but not the press that was down as the blend began (the one
        // that may have taken the unit over).
        const bool pressed = tCameraServices::fGet().fLeavePressed(mPlayer);
        const bool again = pressed && !mLeaveDownAtStart;
        // This can only go from true to false here. With the button down, down, up, down over four
        // ticks, the first two are ignored, the third clears the flag and the fourth counts as a
        // leave.
        mLeaveDownAtStart = mLeaveDownAtStart && pressed;
        if (again && fCheckLeaveUnit(false))
        {
            return;
        }
        fBlendIn(dt, camera);
    }
    else if (mBlendState == cSteady)
    {
        // Leaving ends the tick before the viewport is written, so the view stays as the last
        // frame left it.
        if (fCheckLeaveUnit(false))
        {
            return;
        }
        Ekr::Gfx::tLens lens = camera.fLens();
        // Set before fUpdateTripod runs, so a field of view changed in there reaches the lens on
        // the next frame.
        lens.fSetPerspectiveAngle(mFov);
        tTripod tripod = fUpdateTripod(dt, camera.fTripod());
        if (mCollide)
        {
            tripod = fCollideEye(tripod);
        }
        camera.fSetTripodAndLens(tripod, lens);
        fWriteDepthOfField(1.0f);
    }
    // The shakes come after the placement and its collision step, so they move the final camera
    // and are not collided themselves.
    fUpdateShakes(dt, camera);
    viewport->fSetCamera(camera);
    // The "Graphics" log group tells each field of view the view takes (a scope zooming in and
    // out changes it frame by frame).
    const f32 fov = camera.fLens().mFieldOfView;
    if (fov != mToldFov && Ekr::fLogGroupEnabled(Ekr::LOG_GROUP_GRAPHICS))
    {
        Ekr::fLogPrint(Ekr::LOG_GROUP_GRAPHICS, "Camera: the view's field of view is %.6f radians\n",
                       static_cast<double>(fov));
    }
    mToldFov = fov;
}

void tUseUnitCamera::fDepthOfField(Ekr::f32 (&out)[4]) const
{
    for (Ekr::u32 i = 0; i < 4; ++i)
    {
        // Read from the dev var on each call, so values set by a script show up with the next
        // depth of field written.
        out[i] = gUseUnitDof.mValue[i];
    }
}

void tUseUnitCamera::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    Ekr::tScriptClass<tUseUnitCamera, Ekr::tScriptNoConstructor<tUseUnitCamera>> camera(vm.fVm());
    // The lambda captures nothing and the plus sign turns it into a plain function pointer. It
    // needs no camera instance, since it sets the shared dev var.
    camera.fStaticFunc(
        "SetDepthOfField",
        +[](f32 x, f32 y, f32 z, f32 w)
        {
            const f32 values[4] = {x, y, z, w};
            gUseUnitDof.fSetFromNumbers(values);
        });
    vm.fRootTable().fBind("UseUnitCamera", camera);
}
} // namespace Gav

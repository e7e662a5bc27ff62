/*
 * Flies a rocket whose motor holds the true position, heading and velocity, while mNextXForm is
 * that transform with the visual roll added. fInitPhysics loads the motor from the shot and
 * measures the distance to the target, so the target must be set before it. Each frame fCoRenderMT
 * turns the motor towards the target, and fStep advances sag, thrust and roll. On the main thread,
 * fMoveST switches guidance modes and fires the proximity fuse. Steering by the player forces
 * straight fire, which switches off both homing and that fuse.
 */
#include "game/projectile/kinds/tRocketLogic.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "game/projectile/kinds/tShellLogic.hpp"
#include "game/unit/tUnitLogic.hpp"

#include <algorithm>
#include <cmath>

namespace Gav
{
using namespace Ekr;

namespace
{
// A distance; fMoveST squares it to compare it with squared distances.
tDevVarFloat gMinDistToDetonate("Gameplay_Weapon_RocketMinDistToDetonate", 15.0f);
tDevVarFloat gExtraSteerRate("Gameplay_Weapon_ShellCam_ExtraRocketSteerRate", 0.0f, -2.0f, 2.0f);
tDevVarBool gPitchInvert("Gameplay_Weapon_ShellCam_RocketPitchInvert", false);
tDevVarFloat gBurstOffset("Gameplay_Weapon_ShellCam_Rocket_BurstOffset", 0.5f);
tDevVarFloat gBurstSpread("Gameplay_Weapon_ShellCam_Rocket_BurstSpread", 2.0f);

constexpr f32 cDegreesToRadians = 0.017453292f;
const Math::tVec3f cUp(0.0f, 1.0f, 0.0f);
} // namespace

void fOrientForward(Math::tMat3f& matrix, const Math::tVec3f& forward)
{
    matrix.fSetOrientation(forward, cUp);
}

// The axis must have length 1, or the result is scaled as well as turned. Turning (0, 0, 1) about
// (0, 1, 0) by 90 degrees gives (1, 0, 0).
Math::tVec3f fRotateAbout(const Math::tVec3f& v, const Math::tVec3f& axis, f32 angle)
{
    // Rodrigues' rotation.
    const f32 c = std::cos(angle);
    const f32 s = std::sin(angle);
    return v * c + axis.fCross(v) * s + axis * (axis.fDot(v) * (1.0f - c));
}

void tRocketMotor::fStep(f32 t) noexcept
{
    // The sign of the delay is the motor's state: above 0 it is waiting, below 0 the thrust runs.
    if (mThrustDelay > 0.0f)
    {
        // A delay that runs out lands below 0, also when it would land on 0 exactly (it would
        // stop there, never starting the thrust).
        mThrustDelay -= t;
        if (mThrustDelay <= 0.0f)
        {
            mThrustDelay = std::min(mThrustDelay, -1e-6f);
        }
    }
    // A delay set to exactly 0 never starts the thrust.
    if (mThrustDelay < 0.0f)
    {
        // A ramp starting at 1 takes two seconds to reach full thrust: after a first step of 0.1
        // it is 0.95, so 5 percent of the thrust acts. The clamp keeps the factor from passing 1.
        mThrustRamp = std::max(mThrustRamp - 0.5f * t, 0.0f);
        mVelocity += mXForm.fZAxis() * ((1.0f - mThrustRamp) * mThrust * t);
    }
    // The position uses the velocity just updated, so thrust already moves the rocket in the same
    // step.
    mXForm.fSetTranslation(mXForm.fTranslation() + mVelocity * t);
}

const tLogicClassToken tRocketLogic::cClassToken{"tRocketLogic"};

void tRocketLogic::fOnDelete()
{
    mTarget.fDetach();
    tProjectileLogic::fOnDelete();
}

void tRocketLogic::fSetTarget(tEntity* entity, const Math::tVec3f& point)
{
    mTarget.fReset(entity);
    mTargetPoint = point;
    // A null entity still counts as guided: the rocket then homes on the fixed point.
    mGuided = true;
}

void tRocketLogic::fInitPhysics()
{
    const tEntity* owner = fOwnerEntity();
    mMotor.mXForm = owner != nullptr ? owner->fGetMatrix() : mNextXForm;
    mMotor.mVelocity = mVelocity;
    mMotor.mThrustDelay = mThrustDelayTimer;
    mMotor.mThrustRamp = mSmoothThrust ? 1.0f : 0.0f;
    if (const tWeaponDesc* desc = mShotData.mDesc.fGetRawPtr())
    {
        mMotor.mThrust = desc->fProjectileAcceleration(mShotData.fOverrides());
        // This replaces a rate given earlier through fSetTurnRate whenever the shot has a
        // description.
        mTurnRate = desc->mTurnRate;
        mSpinRate = desc->mRollRate;
    }
    // The floor of 0.1 keeps the distance above 0 for a rocket that starts on its target.
    mLastTargetDistSq = std::max((mMotor.mXForm.fTranslation() - mTargetPoint).fLengthSquared(), 0.1f);
    mInitialTargetDist = std::sqrt(mLastTargetDistSq);
}

void tRocketLogic::fHome(const Math::tVec3f& aim, f32 dt)
{
    const Math::tVec3f position = mMotor.mXForm.fTranslation();
    const Math::tVec3f desired = Math::tVec3f(aim - position).fNormalizeSafe(Math::tVec3f(0.0f, 0.0f, 1.0f));
    const Math::tVec3f forward = Math::tVec3f(mMotor.mXForm.fZAxis()).fNormalizeSafe(Math::tVec3f(0.0f, 0.0f, 1.0f));
    // Rounding can push the dot product of two unit vectors slightly past 1, where acos would
    // return not-a-number.
    const f32 angle = std::acos(std::clamp(forward.fDot(desired), -1.0f, 1.0f));
    Math::tVec3f axis = forward.fCross(desired);
    // With the aim straight ahead or straight behind, the cross product vanishes and gives no
    // axis. Any perpendicular will do; for forward (0, 0, 1) the x axis is picked and the result
    // is (0, -1, 0).
    if (std::fabs(axis.fLength()) <= 1e-6f)
    {
        // The unit axis along forward's smallest component, crossed with forward.
        const Math::tVec3f a(std::fabs(forward.x), std::fabs(forward.y), std::fabs(forward.z));
        const Math::tVec3f unit = a.x <= a.y && a.x <= a.z ? Math::tVec3f(1.0f, 0.0f, 0.0f)
                                  : a.y <= a.z             ? Math::tVec3f(0.0f, 1.0f, 0.0f)
                                                           : Math::tVec3f(0.0f, 0.0f, 1.0f);
        axis = unit.fCross(forward);
    }
    axis = Math::tVec3f(axis).fNormalizeSafe(Math::tVec3f(0.0f, 1.0f, 0.0f));
    // At 90 degrees per second and a frame of 1/30 the limit is 3 degrees: an aim 40 degrees off
    // is approached by 3, one 2 degrees off is met exactly without overshoot.
    const f32 turn = std::min(angle, mTurnRate * dt * cDegreesToRadians);
    fOrientForward(mMotor.mXForm, fRotateAbout(forward, axis, turn));
    // The velocity turns by the same angle instead of being set along the nose, so the speed and
    // any sideways drift are kept.
    mMotor.mVelocity = fRotateAbout(mMotor.mVelocity, axis, turn);
}

void tRocketLogic::fCoRenderMT(f32 frameTime)
{
    if (mGuided && !mDead)
    {
        switch (mGuidanceMode)
        {
            case cGuidanceStraightFire:
            {
                Math::tVec3f position = mMotor.mXForm.fTranslation();
                position.y += mDropSpeed * frameTime;
                mMotor.mXForm.fSetTranslation(position);
                break;
            }
            case cGuidanceFullLock:
                if (const tEntity* target = mTarget.fGetEntity())
                {
                    mTargetPoint = target->fGetPosition();
                    // A target that has left the scene leaves its last position behind, and lazy
                    // lock goes on homing on that point.
                    if (target->fSceneGraph() == nullptr)
                    {
                        mGuidanceMode = cGuidanceLazyLock;
                    }
                }
                fHome(mTargetPoint + Math::tVec3f(0.0f, mDrop, 0.0f), frameTime);
                break;
            case cGuidanceLazyLock:
                fHome(mTargetPoint + Math::tVec3f(0.0f, mDrop, 0.0f), frameTime);
                break;
            default:
                break;
        }
    }
    const Math::tMat3f& m = mMotor.mXForm;
    // This runs after guidance and before the base class, so a transform spoiled by homing is not
    // passed on. A not-a-number velocity shows up here too, once a step has added it to the
    // position.
    bool broken = false;
    for (u32 column = 0; column < 4; ++column)
    {
        const Math::tVec3f c = m.fColumn(column);
        broken = broken || std::isnan(c.x) || std::isnan(c.y) || std::isnan(c.z);
    }
    if (broken)
    {
        // Broken numbers are reset and the rocket ends instead of flying on with them.
        mMotor.mXForm = Math::tMat3f::cIdentity;
        mMotor.mVelocity = Math::tVec3f(0.0f, 0.0f, 1.0f);
        mDropSpeed = 0.0f;
        mDrop = 0.0f;
        mTargetPoint = Math::tVec3f(0.0f, 2.0f, 0.0f);
        mNextXForm = Math::tMat3f::cIdentity;
        mEndPending = true;
    }
    tProjectileLogic::fCoRenderMT(frameTime);
}

void tRocketLogic::fStep(f32 dt)
{
    const f32 t = dt * mTimeMultiplier;
    if (const tWeaponDesc* desc = mShotData.mDesc.fGetRawPtr())
    {
        // The sag is summed apart from the motor's velocity. With gravity -10 and steps of 0.1 the
        // speed goes to -1 and -2, the drop to -0.1 and -0.3.
        mDropSpeed += desc->fGravity(mShotData.fOverrides()) * t;
        mDrop += mDropSpeed * t;
    }
    mMotor.fStep(t);
    mSpinAngle += mSpinRate * t;
    // The roll goes only into the output transform; in the motor it would build up from step to
    // step.
    mNextXForm = fRollAboutZ(mMotor.mXForm, mSpinAngle);
    fCheckLevelBounds();
}

void tRocketLogic::fMoveST(f32 frameTime)
{
    tProjectileLogic::fMoveST(frameTime);
    if (mGuidanceKickinTimer > 0.0f)
    {
        // A timer that starts at or below 0 never switches the mode, so the default of -1 leaves
        // guidance as it was set.
        mGuidanceKickinTimer -= frameTime;
        if (mGuidanceKickinTimer <= 0.0f)
        {
            mGuidanceMode = mNextGuidanceMode;
        }
    }
    if (mDead || mEndPending || mGuidanceMode == cGuidanceStraightFire)
    {
        return;
    }
    const f32 d2 = (mMotor.mXForm.fTranslation() - mTargetPoint).fLengthSquared();
    const f32 fuse = gMinDistToDetonate.mValue;
    // The fuse needs both a growing distance and a near target. With the default 15 the limit is
    // 225: going from 100 to 121 detonates, going from 400 to 441 does not.
    if (d2 > mLastTargetDistSq && d2 < fuse * fuse)
    {
        fOnHit(nullptr);
        return;
    }
    mLastTargetDistSq = d2;
}

f32 tRocketLogic::fSteer(f32 aimX, f32 moveY, f32 dt)
{
    return fSteer(aimX, 0.0f, moveY, dt);
}

f32 tRocketLogic::fSteer(f32 aimX, f32 aimY, f32 moveY, f32 dt)
{
    mGuidanceMode = cGuidanceStraightFire;
    mInitialTargetDist = 0.0f;
    fUpdateTimeMultiplier(moveY, dt);
    const f32 rate = mShellCamSteerRate + gExtraSteerRate.mValue;
    // Yaw and pitch are rates in radians per second, scaled by dt only where they are applied; the
    // yaw rate is also the return value.
    const f32 yaw = -(aimX * rate);
    f32 pitch = aimY * rate * (gPitchInvert ? -1.0f : 1.0f);
    const Math::tVec3f forward = mMotor.mXForm.fZAxis();
    const f32 c = forward.fDot(cUp);
    // Beyond about 64 degrees up or down, only pitch back towards level is let through. This keeps
    // the heading away from the vertical, where its cross product with up would vanish.
    if ((c > 0.9f && pitch > 0.0f) || (c < -0.9f && pitch < 0.0f))
    {
        pitch = 0.0f;
    }
    const Math::tVec3f side = Math::tVec3f(forward.fCross(cUp)).fNormalizeSafe(Math::tVec3f(1.0f, 0.0f, 0.0f));
    mMotor.mVelocity = fRotateAbout(fRotateAbout(mMotor.mVelocity, side, pitch * dt), cUp, yaw * dt);
    // The nose follows the turned velocity; a rocket almost at rest has no direction to follow and
    // keeps its heading.
    if (mMotor.mVelocity.fLength() >= 1e-6f)
    {
        fOrientForward(mMotor.mXForm, mMotor.mVelocity / mMotor.mVelocity.fLength());
    }
    return yaw;
}

void tRocketLogic::fOnHit(tEntity* entity)
{
    const f32 span = mMaxTimeMultiplier - mUserTimeMultiplier;
    // The fraction is where the time multiplier lies between the user's value and the maximum: 2
    // between 1 and 3 gives 0.5. The span test avoids dividing by almost 0, and the value is
    // stored before the base class handles the hit.
    if (mShotData.fOwnerEntity() != nullptr && mFollowedByCamera && span > 0.01f &&
        mTimeMultiplier > mUserTimeMultiplier)
    {
        mShotData.mShellCamSpeedFraction = (mTimeMultiplier - mUserTimeMultiplier) / span;
    }
    tProjectileLogic::fOnHit(entity);
}

void tRocketLogic::fInheritFrom(tProjectileLogic& other)
{
    // Even a step of 0 seconds rebuilds mNextXForm from the child's shifted motor.
    fInheritFromRocket(other, 0.0f);
}

void tRocketLogic::fInheritFromRocket(tProjectileLogic& parent, f32 dt)
{
    tProjectileLogic::fInheritFrom(parent);
    if (tRocketLogic* rocket = fLogicCast<tRocketLogic>(&parent))
    {
        mMotor = rocket->mMotor;
        mTarget = rocket->mTarget;
        mTargetPoint = rocket->mTargetPoint;
        mGuidanceMode = rocket->mGuidanceMode;
        mNextGuidanceMode = rocket->mNextGuidanceMode;
        mGuidanceKickinTimer = rocket->mGuidanceKickinTimer;
        mThrustDelayTimer = rocket->mThrustDelayTimer;
        mSmoothThrust = rocket->mSmoothThrust;
        mGuided = rocket->mGuided;
        mTurnRate = rocket->mTurnRate;
        mLastTargetDistSq = rocket->mLastTargetDistSq;
        mInitialTargetDist = rocket->mInitialTargetDist;
        mDropSpeed = rocket->mDropSpeed;
        mDrop = rocket->mDrop;
        mShellCamSteerRate = rocket->mShellCamSteerRate;
        Math::tMat3f rotation = mMotor.mXForm;
        // With the translation cleared, the random direction depends on the parent's orientation
        // alone.
        rotation.fSetTranslation(Math::tVec3f(0.0f, 0.0f, 0.0f));
        const Math::tVec3f d = fForwardHalfDirection(tUnitLogic::fRandom(), rotation);
        // Position and velocity are pushed along the same direction, so burst children start apart
        // and keep separating.
        mMotor.mXForm.fSetTranslation(mMotor.mXForm.fTranslation() + d * gBurstOffset.mValue);
        mMotor.mVelocity += d * gBurstSpread.mValue;
        // The step comes last because it works on the copied motor, sag and shot data.
        fStep(dt);
    }
}
} // namespace Gav

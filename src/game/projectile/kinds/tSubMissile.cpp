/*
 * Moves a missile along a staged path, one fStep at a time. Each step integrates position first,
 * then lets the current stage pick a desired direction, turns the heading towards it and rebuilds
 * velocity from heading and flight speed. The stage number only climbs, from -1 to 3, and the
 * stage checks are separate ifs, so a stage entered in one check already steers in the same step.
 * The result is left in mNextXForm.
 */
#include "game/projectile/kinds/tSubMissile.hpp"

#include "engine/math/tRandom.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "game/unit/tUnitLogic.hpp"

#include <cmath>

namespace Gav
{
using namespace Ekr;

const tLogicClassToken tSubMissile::cClassToken{"tSubMissile"};

tSubMissile::tSubMissile()
{
    // Four draws in a fixed order, on the thread that makes the missile (the main thread).
    tRandom& random = tUnitLogic::fRandom();
    const f32 r1 = random.fFloatZeroToOne();
    const f32 r2 = random.fFloatZeroToOne();
    const f32 r3 = random.fFloatZeroToOne();
    const f32 r4 = random.fFloatZeroToOne();
    // For draws between 0 and 1 this is an offset of 350 to 500 to either side, 50 to 100 up and
    // 10 to 50 along z. With r1 = 0.5 and r4 = 0.7, x is -425. It stays relative until stage 1
    // begins.
    mWaypoint = Math::tVec3f((350.0f + 150.0f * r1) * (r4 >= 0.5f ? -1.0f : 1.0f), 50.0f + 50.0f * r3,
                             10.0f + 40.0f * r2);
}

void tSubMissile::fSetTarget(tEntity*, const Math::tVec3f& point)
{
    mTargetPoint = point;
}

void tSubMissile::fOnHit(tEntity* entity)
{
    if (mLaunchTimer > 0.0f)
    {
        // During launch the hit never reaches the shell's handling, so it cannot bounce or burst
        // there.
        fPassHit();
        return;
    }
    tShellLogic::fOnHit(entity);
}

void tSubMissile::fStep(f32 dt)
{
    f32 s = mTimeMultiplier;
    if (mLaunchTimer > 0.0f)
    {
        mLaunchTimer -= dt;
        // With dt 0.1 and a timer of 1.0, the timer drops to 0.9 and the factor is 1.1 times the
        // multiplier.
        s = (2.0f - mLaunchTimer) * mTimeMultiplier;
    }
    else
    {
        mFlightSpeed += mAcceleration * dt;
        mTurnBlend += dt;
    }
    const f32 t = s * dt;
    mPhysics.mVelocity += mPhysics.mGravity * t;
    mPhysics.mPosition += mPhysics.mVelocity * (1.5f * t);
    const tEntity* owner = fOwnerEntity();
    const Math::tMat3f current = owner != nullptr ? owner->fGetMatrix() : mNextXForm;
    // The initial -1 marks a speed not yet taken, so speed and heading are captured once, on the
    // first step, after gravity has acted on the velocity.
    if (mFlightSpeed < 0.0f)
    {
        mFlightSpeed = mPhysics.mVelocity.fLength();
        mDirection = current.fZAxis();
    }
    const Math::tVec3f p = mPhysics.mPosition;
    const Math::tVec3f e = current.fTranslation();
    if (mCurrentStage == -1 && mLaunchTimer < 0.0f)
    {
        mCurrentStage = 0;
        mStageOrigin = e;
    }
    if (mCurrentStage == 0 && (p - mStageOrigin).fLength() > 5.0f)
    {
        mStageOrigin = e;
        // Turns the offset into a world position. This must happen once only, which the move to
        // stage 1 ensures.
        mWaypoint += mStageOrigin;
        mTurnBlend = 0.0f;
        mCurrentStage = 1;
    }
    if (mCurrentStage == 1)
    {
        mDesiredDirection = Math::tVec3f(mWaypoint - p).fNormalizeSafe(mDesiredDirection);
        const f32 dx = p.x - mStageOrigin.x;
        const f32 dz = p.z - mStageOrigin.z;
        if (std::sqrt(dx * dx + dz * dz) > 100.0f)
        {
            mStageOrigin = e;
            mCurrentStage = 2;
            mTurnBlend = 1.0f;
        }
    }
    if (mCurrentStage == 2)
    {
        const f32 dx = mTargetPoint.x - p.x;
        const f32 dz = mTargetPoint.z - p.z;
        mDesiredDirection = Math::tVec3f(Math::tVec3f(dx, -5.0f, dz)).fNormalizeSafe(mDesiredDirection);
        // The 25 is the square of the fixed -5 drop above. Offsets of 60 and 50 give about 78.3,
        // which starts the dive.
        if (std::sqrt(25.0f + dx * dx + dz * dz) < 80.0f)
        {
            mStageOrigin = e;
            mCurrentStage = 3;
            mTurnBlend = 2.0f;
        }
    }
    if (mCurrentStage == 3)
    {
        mTurnBlend += t;
        mDesiredDirection = Math::tVec3f(mTargetPoint - p).fNormalizeSafe(mDesiredDirection);
    }
    // The blend weight is turn rate times step: a rate of 2 and t of 0.05 turn the heading a tenth
    // of the way.
    mDirection = Math::tVec3f(mDirection + (mDesiredDirection - mDirection) * (mTurnBlend * t)).fNormalizeSafe(Math::tVec3f(0.0f, 0.0f, 1.0f));
    mPhysics.mVelocity = mDirection * mFlightSpeed;
    Math::tMat3f next = current;
    next.fSetOrientation(mDirection, current.fYAxis());
    next.fSetTranslation(p);
    mSpinAngle += mSpinRate * t;
    mNextXForm = fRollAboutZ(next, mSpinAngle);
}
} // namespace Gav

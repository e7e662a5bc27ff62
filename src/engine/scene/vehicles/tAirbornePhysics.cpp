/*
 * Flies an aircraft without forces: a step turns the input into bank, pitch and speed, rebuilds
 * the orientation from three angles and moves the body along its nose. The owner sets description
 * and transform first, then an input before each step. The base's mVelocity carries the speed
 * between steps, while heading, pitch and bank live in their own fields and overwrite the rotation
 * each time.
 */
#include "engine/scene/vehicles/tAirbornePhysics.hpp"

#include "engine/math/Math.hpp"
#include "engine/math/tQuaternion.hpp"
#include "engine/math/tRay.hpp"
#include "engine/scene/render/tDebugDraw.hpp"
#include "engine/scene/vehicles/VehicleDevVars.hpp"
#include "engine/scene/world/tEntityQueryFilter.hpp"
#include "engine/scene/world/tLogic.hpp"
#include "engine/scene/world/tSceneGraph.hpp"

#include <cmath>

namespace Ekr::Physics
{
using Math::tQuatf;
using Math::tVec3f;

const tPhysicalClassToken tAirbornePhysics::cClassToken{"AirbornePhysics"};

namespace
{
// A factor applied once a model step, over a step of dt: compounded over its length (itself at
// the model step). A negative factor (no compound of it exists) stays as given.
f32 fFactorOver(f32 factor, f32 dt)
{
    // A factor of 0.9 over 1/30 s becomes 0.9^2 = 0.81. A negative base with a fractional exponent
    // would make std::pow return NaN.
    return factor < 0.f ? factor : std::pow(factor, dt / tAirbornePhysics::cModelStep);
}

// The share of a gap closed over a step of dt by a rule that closes `share` of it once a model
// step: the share itself, to the bit, at the model step; a share beyond 0..1 (an overshooting
// rule) stays as given.
f32 fShareOver(f32 share, f32 dt)
{
    if (dt == tAirbornePhysics::cModelStep || share < 0.f || share > 1.f)
    {
        return share;
    }
    // Compounds the part that remains: a share of 0.2 over 1/30 s gives 1 - 0.8^2 = 0.36.
    return 1.f - std::pow(1.f - share, dt / tAirbornePhysics::cModelStep);
}
} // namespace

// Start and end of the pitch response become equal, so the blend in fStep has no effect until the
// owner sets them apart. Speed, angles and the elapsed response time carry on. The speeds must
// rise from minimum over cruise to maximum, and the bank and pitch limits must not be 0, because
// the step divides by them.
void tAirbornePhysics::fSetDescription(const tAirborneDescription& description)
{
    mDescription = description;
    mBankSpring = mTurnBankSpring = description.mBankSpring;
    mBankDamping = mTurnBankDamping = description.mBankDamping;
    mPitchResponseStart = mPitchResponseEnd = description.mPitchResponse;
}

void tAirbornePhysics::fSetInput(const tAirborneInput& input) noexcept
{
    // During a manoeuvre fStep ramps the roll inside mInput itself, and a fresh input each frame
    // would restart that ramp.
    if (mManoeuvre == 0)
    {
        mInput = input;
    }
}

void tAirbornePhysics::fSetRollManoeuvre(bool on) noexcept
{
    // A bank of exactly 0 rolls to the -1 side. Switching off leaves the ramped input in place
    // until the next fSetInput.
    mManoeuvre = !on ? 0 : (mBank > 0.f ? 1 : -1);
}

void tAirbornePhysics::fSetTransform(const Math::tMat3f& transform) noexcept
{
    tSimpleRigidBody::fSetTransform(transform);
    const tVec3f forward = transform.fZAxis();
    // Heading 0 is +z and a quarter turn is +x. Pitch and bank are not taken from the matrix, so
    // the next step restores the stored ones.
    mHeading = std::atan2(forward.x, forward.z);
}

void tAirbornePhysics::fTeleport(const Math::tMat3f& transform) noexcept
{
    fSetTransform(transform);
    // Assigned directly, since fSetInput would drop it while a manoeuvre runs.
    mInput = tAirborneInput();
    mSpeed = 0.f;
    mPitchAngle = 0.f;
    mBand = 0.f;
    mManoeuvre = 0;
    mEffort = 0.f;
    mBank = 0.f;
    mBankRate = 0.f;
    mSmoothedPitch = 0.f;
}

f32 tAirbornePhysics::fTurnRate() const noexcept
{
    // Amounts to -mTurnRate x mTurnBank / mMaxBank: a positive bank lowers the heading. Nothing
    // clamps it, so a bank beyond the maximum turns faster than mTurnRate.
    return -(mDescription.mTurnRate * Math::fAbs(mTurnBank) / mDescription.mMaxBank) * Math::fSign(mTurnBank);
}

f32 tAirbornePhysics::fSpeedBand() const noexcept
{
    const tAirborneDescription& d = mDescription;
    if (mSpeed > d.mCruiseSpeed)
    {
        return Math::fClamp((mSpeed - d.mCruiseSpeed) / (d.mMaxSpeed - d.mCruiseSpeed), 0.f, 1.f);
    }
    // With minimum 5 and cruise 10, a speed of 7.5 gives -(1 - 0.5) = -0.5, and exactly cruise
    // gives 0.
    return -(1.f - Math::fClamp((mSpeed - d.mMinSpeed) / (d.mCruiseSpeed - d.mMinSpeed), 0.f, 1.f));
}

void tAirbornePhysics::fStep(tLogic& owner, f32 dt)
{
    // Written as a negation so that a NaN step is rejected too.
    if (!(dt > 0.f))
    {
        return;
    }
    const tAirborneDescription& d = mDescription;
    if (mManoeuvre != 0)
    {
        mInput.mThrottle = 1.f;
        mInput.mPitch = 0.8f;
        // At the limit of 3 the target below is 3.3^3, about 36 times the maximum bank, which
        // keeps the aircraft rolling over.
        mInput.mRoll = Math::fClamp(mInput.mRoll + static_cast<f32>(mManoeuvre) * 0.5f * dt, -3.f, 3.f);
        mInput.mSpeedControl = 1;
    }

    // Bank: the shown bank and the turning bank chase the cube of the roll input.
    const f32 roll = mInput.mRoll * 1.1f;
    const bool noRoll = Math::fAbs(roll) <= Math::cEqualityTolerance;
    // The cube softens small inputs: 0.5 asks for 0.55^3 = 0.17 of the maximum bank, 1 for 1.33 of
    // it.
    const f32 target = roll * roll * roll * d.mMaxBank;
    mBankRate += ((target - mBank) * mBankSpring - mBankRate * mBankDamping) * dt;
    mBank += mBankRate * dt;
    // The turning bank is left out of a manoeuvre, otherwise the heading would spin with the roll.
    if (mManoeuvre == 0)
    {
        mTurnBankRate += ((target - mTurnBank) * mTurnBankSpring - mTurnBankRate * mTurnBankDamping) * dt;
        mTurnBank += mTurnBankRate * dt;
    }
    if (noRoll)
    {
        mTurnBank *= fFactorOver(d.mBankReturn, dt);
        // Keeps the spring from gathering speed over several steps while the bank returns to
        // level.
        mTurnBankRate = 0.f;
    }

    // Pitch: a smoothed input whose response blends over the response time.
    const f32 blend = Math::fMin(mResponseElapsed / mResponseTime, 1.f);
    const f32 response = mPitchResponseStart + (mPitchResponseEnd - mPitchResponseStart) * blend;
    // This response counts per 1/30 s, not per model step, and scales linearly: a response of 1
    // closes half the gap in 1/60 s.
    mSmoothedPitch += response * (dt / (1.f / 30.f)) * (mInput.mPitch - mSmoothedPitch);
    mResponseElapsed += dt;
    if (Math::fAbs(mInput.mPitch) <= Math::cEqualityTolerance)
    {
        mSmoothedPitch *= fFactorOver(d.mPitchReturn, dt);
    }

    mHeading += fTurnRate() * dt;
    mPitchAngle = Math::fClamp(mPitchAngle + d.mPitchRate * mSmoothedPitch * dt, -d.mMaxPitch, d.mMaxPitch);

    // Speed: the throttle band, or a stop without speed control.
    const f32 top = mInput.mBoost > 0.f ? d.mMaxSpeed * (1.f + mInput.mBoost) : d.mMaxSpeed;
    f32 wanted = 0.f;
    if (mInput.mSpeedControl != 0)
    {
        // With speeds 5, 10 and 20, throttle 0.5 asks for 7.5 and 1.5 for 15. Boost raises only
        // the upper half.
        wanted = mInput.mThrottle < 1.f ? d.mMinSpeed + (d.mCruiseSpeed - d.mMinSpeed) * mInput.mThrottle
                                        : d.mCruiseSpeed + (top - d.mCruiseSpeed) * (mInput.mThrottle - 1.f);
    }
    // Measured from mVelocity rather than mSpeed, so a velocity set by the owner counts; only its
    // length survives the step.
    const f32 current = mVelocity.fLength();
    // The largest of three fractions, which can exceed 1: stopping from 16 with cruise 10 and top
    // 20 gives 1.6.
    mEffort = Math::fMax(Math::fAbs(wanted - current) / (top - d.mCruiseSpeed),
                         Math::fAbs(mPitchAngle) / d.mMaxPitch, Math::fAbs(mBank) / d.mMaxBank);
    const f32 speedResponse = d.mSpeedResponse + (0.5f - d.mSpeedResponse) * mInput.mBoost;
    mSpeed = current + fShareOver(speedResponse, dt) * (wanted - current);

    // Bank is innermost and heading outermost, so rolling does not move the nose.
    const tQuatf orientation = tQuatf(Math::tAxisAngle<f32>(tVec3f(0.f, 1.f, 0.f), mHeading)) *
                               tQuatf(Math::tAxisAngle<f32>(tVec3f(1.f, 0.f, 0.f), mPitchAngle)) *
                               tQuatf(Math::tAxisAngle<f32>(tVec3f(0.f, 0.f, 1.f), mBank));
    Math::tMat3f transform(orientation, tVec3f(0.f, 0.f, 0.f));
    const tVec3f forward = transform.fZAxis();
    transform.fSetTranslation(fPosition() + forward * (mSpeed * dt));
    // The base version is called because the override would read the heading back from the matrix.
    tSimpleRigidBody::fSetTransform(transform);

    const tVec3f oldVelocity = mVelocity;
    if (mSpeed > 0.1f && d.mProbePoints.fCount() > 0)
    {
        // Runs after the move but before mVelocity is replaced, so the rays start from the new
        // position and look back along the old velocity.
        fProbe(owner, oldVelocity, dt);
    }
    mVelocity = forward * mSpeed;

    const f32 band = fSpeedBand();
    // The sign is dropped here: mBand grows with the distance from cruise speed on either side.
    mBand = band > 0.f ? band * d.mBandHighScale : Math::fAbs(band) * d.mBandLowScale;
}

void tAirbornePhysics::fProbe(tLogic& owner, const tVec3f& oldVelocity, f32 dt)
{
    const tSceneGraph* sceneGraph = owner.fSceneGraph();
    const tVec3f travel = oldVelocity * dt;
    const tVec3f forward = mTransform.fZAxis();
    for (u32 i = 0; i < mDescription.mProbePoints.fCount(); ++i)
    {
        const tVec3f point = mTransform.fXformPoint(mDescription.mProbePoints[i]);
        Math::tRayf ray;
        // The ray covers the last stretch of travel and 2 units ahead of the nose: at speed 10 and
        // 1/30 s it is about 2.33 long.
        ray.mOrigin = point - travel;
        ray.mExtent = travel + forward * 2.f;
        if (sceneGraph != nullptr)
        {
            // A new filter for each point keeps one probe's nearest hit out of the next.
            tEntityQueryFilter filter(owner.fOwnerEntity(), mDescription.mProbeMask, 0);
            filter.fQueryRay(*sceneGraph, ray);
            if (filter.mBestT >= 0.f && filter.mBestT <= 1.f)
            {
                mHit = 1;
            }
        }
        if (VehicleDevVars::gAirborneDrawDebug)
        {
            if (tDebugDraw* geometry = tDebugDraw::fInstance())
            {
                geometry->fAddLine(ray.mOrigin, ray.mOrigin + ray.mExtent * 10.f,
                                   Math::tVec4f(1.f, 0.f, 0.f, 1.f));
            }
        }
    }
}

Math::tVec2f tAirbornePhysics::fSteerTowards(const tVec3f& direction, bool& behind) const noexcept
{
    tVec3f local = mTransform.fInverseXformVector(direction);
    behind = false;
    // A zero direction has no length to normalise by, so it asks for no steering.
    if (Math::fAbs(local.x) <= Math::cEqualityTolerance && Math::fAbs(local.y) <= Math::cEqualityTolerance &&
        Math::fAbs(local.z) <= Math::cEqualityTolerance)
    {
        return Math::tVec2f(0.f, 0.f);
    }
    local.fNormalize();
    f32 side = local.x;
    if (local.z < 0.f)
    {
        behind = true;
        // Without this shift a target straight behind has a side of 0 and would ask for no turn.
        side -= 0.5f;
    }
    // When not turning, the roll input reaches its limit at a side of 1/6. With a positive factor
    // the current turn rate works against the roll and eases it off.
    const f32 roll = Math::fClamp(fTurnRate() * mDescription.mSteerBankFactor - 6.f * side, -1.f, 1.f);
    const f32 pitch = Math::fClamp(mVelocity.y * VehicleDevVars::gAirborneElevDamp.mValue -
                                       local.y * VehicleDevVars::gAirborneElevSpring.mValue,
                                   -1.f, 1.f);
    return Math::tVec2f(roll, pitch);
}
} // namespace Ekr::Physics

#pragma once

// The arcade flight model of aircraft: speed follows a throttle band, the bank follows two
// spring-dampers (the one shown and the one that turns the heading), pitch follows a smoothed
// input, and the aircraft always moves along its nose. Probe rays from points on the airframe
// report when it flies into something. The owning logic sets a description, a transform and an
// input every frame and steps it; the rigid-body integration of the base is not used.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/math/tVector.hpp"
#include "engine/scene/vehicles/tSimpleRigidBody.hpp"

namespace Ekr
{
class tLogic;

namespace Physics
{
struct tAirborneDescription
{
    // Include mask of the probe rays.
    u32 mProbeMask = 0;
    // Bank at full roll input, and the pitch limit (radians).
    f32 mMaxBank = 1.f;
    f32 mMaxPitch = 1.f;
    f32 mBankSpring = 10.f;
    f32 mBankDamping = 5.f;
    f32 mPitchResponse = 1.f;
    // Pitch change per second per unit of smoothed input.
    f32 mPitchRate = 1.f;
    // Factors applied each model step (tAirbornePhysics::cModelStep) to the smoothed pitch and
    // to the turning bank without input.
    f32 mPitchReturn = 1.f;
    // Heading change per second at full bank.
    f32 mTurnRate = 1.f;
    f32 mBankReturn = 1.f;
    // Speeds at throttle 1, 2 and 0.
    f32 mCruiseSpeed = 0.f;
    f32 mMaxSpeed = 0.f;
    f32 mMinSpeed = 0.f;
    // Share of the speed difference closed per model step.
    f32 mSpeedResponse = 0.f;
    // Scales of the speed band above and below cruise speed.
    f32 mBandHighScale = 1.f;
    f32 mBandLowScale = 1.f;
    // Weight of the current turn rate when steering toward a direction.
    f32 mSteerBankFactor = 0.f;
    f32 mUnused = 0.f;
    // Probe points in aircraft space.
    tGrowableArray<Math::tVec3f> mProbePoints;
};

struct tAirborneInput
{
    f32 mRoll = 0.f;
    f32 mPitch = 0.f;
    // 0 .. 2: minimum, cruise and top speed.
    f32 mThrottle = 0.f;
    // When clear the aircraft slows toward a stop.
    u32 mSpeedControl = 0;
    f32 mBoost = 0.f;
};

class tAirbornePhysics : public tSimpleRigidBody
{
public:
    static const tPhysicalClassToken cClassToken;
    // The step the description's per-step rules (speed response, pitch and bank returns) are
    // given for: the game's frame at its top rate. A longer or shorter step compounds them over
    // its length, so that the aircraft flies alike at every frame step.
    static constexpr f32 cModelStep = 1.f / 60.f;

    tPhysical* fQueryDerived(const tPhysicalClassToken& token) noexcept override
    {
        return &token == &cClassToken ? this : tSimpleRigidBody::fQueryDerived(token);
    }

    void fSetDescription(const tAirborneDescription& description);
    // Ignored while a roll manoeuvre runs.
    void fSetInput(const tAirborneInput& input) noexcept;
    // A full roll to the side the aircraft banks toward; off ends it.
    void fSetRollManoeuvre(bool on) noexcept;
    // The crash spiral: the same roll to the side of the direction's sign (+ for 0), the
    // logic's input ignored until a teleport.
    void fStartCrashSpiral(f32 direction) noexcept { mManoeuvre = direction < 0.f ? -1 : 1; }
    void fSetTransform(const Math::tMat3f& transform) noexcept;
    // Moves the aircraft and stops it; the turning bank and the hit flag stay.
    void fTeleport(const Math::tMat3f& transform) noexcept;
    // One flight step; the probes ray-cast the owner's scene graph, ignoring its entity. Nothing
    // happens when dt is not above 0.
    void fStep(tLogic& owner, f32 dt);
    // The roll (x) and pitch (y) input that turn the aircraft toward a world direction; `behind`
    // tells whether the direction lies behind the nose.
    Math::tVec2f fSteerTowards(const Math::tVec3f& direction, bool& behind) const noexcept;
    // Heading change per second of the current turning bank.
    f32 fTurnRate() const noexcept;
    // Above cruise 0..1 toward top speed, below it -1..0 toward the minimum.
    f32 fSpeedBand() const noexcept;

    const tAirborneDescription& fDescription() const noexcept { return mDescription; }
    const tAirborneInput& fInput() const noexcept { return mInput; }
    f32 fSpeed() const noexcept { return mSpeed; }
    // The roll input within -1..1.
    f32 fClampedRoll() const noexcept
    {
        return mInput.mRoll > 1.f ? 1.f : mInput.mRoll < -1.f ? -1.f : mInput.mRoll;
    }

    // 0, or +1 / -1 while a roll manoeuvre runs.
    s32 mManoeuvre = 0;
    // Set by a probe that hits; the owner reads it; cleared only by construction.
    u32 mHit = 0;
    f32 mBank = 0.f;
    f32 mBankRate = 0.f;
    f32 mBankSpring = 10.f;
    f32 mBankDamping = 5.f;
    f32 mTurnBank = 0.f;
    f32 mTurnBankRate = 0.f;
    f32 mTurnBankSpring = 10.f;
    f32 mTurnBankDamping = 5.f;
    f32 mSmoothedPitch = 0.f;
    f32 mPitchResponseStart = 1.f;
    f32 mPitchResponseEnd = 1.f;
    f32 mResponseTime = 1.f;
    f32 mResponseElapsed = 0.f;
    f32 mSpeed = 0.f;
    f32 mHeading = 0.f;
    f32 mPitchAngle = 0.f;
    f32 mBand = 0.f;
    f32 mEffort = 0.f;

private:
    void fProbe(tLogic& owner, const Math::tVec3f& oldVelocity, f32 dt);

    tAirborneDescription mDescription;
    tAirborneInput mInput;
};
} // namespace Physics
} // namespace Ekr

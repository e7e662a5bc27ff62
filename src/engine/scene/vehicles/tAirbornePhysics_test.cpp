#include "engine/scene/vehicles/tAirbornePhysics.hpp"

#include "engine/scene/vehicles/VehicleTestSupport_test.hpp"

#include <gtest/gtest.h>

namespace Ekr::Physics
{
namespace
{
using Math::tMat3f;
using Math::tVec3f;
using VehicleTest::fAt;

using VehicleTest::cFrame;
using VehicleTest::cSolid;

tAirborneDescription fJet()
{
    tAirborneDescription d;
    d.mMaxBank = 1.f;
    d.mMaxPitch = 0.5f;
    d.mCruiseSpeed = 10.f;
    d.mMaxSpeed = 20.f;
    d.mMinSpeed = 5.f;
    d.mSpeedResponse = 0.5f;
    return d;
}

// The jet of the per-step rule tests: a speed response of 0.2 and no bank springs.
tAirborneDescription fRuleJet()
{
    tAirborneDescription d = fJet();
    d.mSpeedResponse = 0.2f;
    d.mBankSpring = 0.f;
    d.mBankDamping = 0.f;
    return d;
}

// A jet of the description at (0, 50, 0), its nose along +z, flying at the velocity with a
// turning bank of 1 and the input.
tAirbornePhysics fFlying(const tAirborneDescription& description, const tVec3f& velocity,
                         const tAirborneInput& input = tAirborneInput())
{
    tAirbornePhysics jet;
    jet.fSetDescription(description);
    jet.fSetTransform(fAt(tVec3f(0.f, 50.f, 0.f)));
    jet.mVelocity = velocity;
    jet.mTurnBank = 1.f;
    jet.fSetInput(input);
    return jet;
}

class Airborne : public VehicleTest::tVehicleScene
{
};
} // namespace

TEST_F(Airborne, RollManoeuvreRampsTheRollInputAndLocksTheInput)
{
    VehicleTest::tOwnerLogic& owner = fOwner(tVec3f(0.f, 50.f, 0.f));
    tAirbornePhysics jet;
    jet.fSetDescription(fJet());
    jet.mBank = 0.1f;
    jet.fSetRollManoeuvre(true);
    EXPECT_EQ(jet.mManoeuvre, 1);
    for (int i = 0; i < 180; ++i)
    {
        tAirborneInput input;
        input.mRoll = -1.f;
        jet.fSetInput(input);
        jet.fStep(owner, cFrame);
    }
    // 0.5 per second for 6 s, then held at 3; the manoeuvre forces cruise throttle and pitch.
    EXPECT_NEAR(jet.fInput().mRoll, 3.f, 1e-3f);
    EXPECT_EQ(jet.fInput().mThrottle, 1.f);
    EXPECT_EQ(jet.fInput().mPitch, 0.8f);
    jet.fStep(owner, cFrame);
    EXPECT_EQ(jet.fInput().mRoll, 3.f);
    jet.fSetRollManoeuvre(false);
    jet.fSetInput(tAirborneInput());
    EXPECT_EQ(jet.fInput().mRoll, 0.f);
}

TEST_F(Airborne, SpeedFollowsTheBandOrFallsToZeroWithoutSpeedControl)
{
    VehicleTest::tOwnerLogic& owner = fOwner(tVec3f(0.f, 50.f, 0.f));
    tAirbornePhysics jet;
    jet.fSetDescription(fJet());
    jet.fTeleport(fAt(tVec3f(0.f, 50.f, 0.f)));
    jet.mVelocity = tVec3f(0.f, 0.f, 16.f);
    // Half the gap per model step toward 0.
    const f32 step = tAirbornePhysics::cModelStep;
    jet.fStep(owner, step);
    EXPECT_FLOAT_EQ(jet.fSpeed(), 8.f);
    jet.fStep(owner, step);
    EXPECT_FLOAT_EQ(jet.fSpeed(), 4.f);
    EXPECT_NEAR(jet.fPosition().z, (8.f + 4.f) * step, 1e-5f);
    // Below cruise, 4 between the minimum 5 and cruise 10 is the bottom of the band.
    EXPECT_FLOAT_EQ(jet.fSpeedBand(), -1.f);
    // Throttle 1.5 with speed control: halfway from cruise to top, 15.
    tAirborneInput input;
    input.mThrottle = 1.5f;
    input.mSpeedControl = 1;
    jet.fSetInput(input);
    for (int i = 0; i < 40; ++i)
    {
        jet.fStep(owner, step);
    }
    EXPECT_NEAR(jet.fSpeed(), 15.f, 1e-4f);
    EXPECT_NEAR(jet.fSpeedBand(), 0.5f, 1e-4f);
    EXPECT_NEAR(jet.mVelocity.z, 15.f, 1e-4f);
}

// The rules applied once a model step of 1/60 s compound over a frame's length: 0.2 s of steps
// of 1/120, 1/60, 1/20 and 1/15 s (24, 12, 4 and 3 of them) is 12 model steps for each. From 16
// without speed control, a speed response of 0.2 leaves 16 x 0.8^12 = 1.0995116; a smoothed
// pitch of 1 without pitch input (and no response toward the input) returns by 0.9 a step to
// 0.9^12 = 0.2824295; a turning bank of 1 without roll (no spring) returns by 0.5 a step to
// 0.5^12 = 1/4096.
TEST_F(Airborne, PerStepRulesCompoundOverTheFramesLength)
{
    VehicleTest::tOwnerLogic& owner = fOwner(tVec3f(0.f, 50.f, 0.f));
    tAirborneDescription d = fRuleJet();
    d.mPitchResponse = 0.f;
    d.mPitchReturn = 0.9f;
    d.mBankReturn = 0.5f;
    for (const u32 steps : {24u, 12u, 4u, 3u})
    {
        SCOPED_TRACE(steps);
        tAirbornePhysics jet = fFlying(d, tVec3f(0.f, 0.f, 16.f));
        jet.mSmoothedPitch = 1.f;
        for (u32 i = 0; i < steps; ++i)
        {
            jet.fStep(owner, 0.2f / static_cast<f32>(steps));
        }
        EXPECT_NEAR(jet.fSpeed(), 1.0995116f, 1e-5f);
        EXPECT_NEAR(jet.mSmoothedPitch, 0.2824295f, 1e-6f);
        EXPECT_NEAR(jet.mTurnBank, 1.f / 4096.f, 1e-8f);
    }
}

// At the model step the rules are the description's to the bit: from rest toward cruise 16 a
// response of 0.2 reaches 0.2 x 16; a boost of 1 makes the response 0.2 + (0.5 - 0.2) x 1 = 0.5,
// halving 16 to 8. Rules with no compound stay as given at any step: a response of 1.5 takes a
// 1/120 s step from rest to 1.5 x 16 = 24, a bank return of -1 turns a turning bank of 1 to -1.
TEST_F(Airborne, AtTheModelStepAndWithoutACompoundTheRulesAreAsGiven)
{
    VehicleTest::tOwnerLogic& owner = fOwner(tVec3f(0.f, 50.f, 0.f));
    tAirborneDescription d = fRuleJet();
    d.mCruiseSpeed = 16.f;
    d.mMaxSpeed = 32.f;
    tAirborneInput cruise;
    cruise.mThrottle = 1.f;
    cruise.mSpeedControl = 1;
    const auto fStepped = [&](const tAirborneDescription& description, const tAirborneInput& input,
                              const tVec3f& velocity, f32 dt)
    {
        tAirbornePhysics jet = fFlying(description, velocity, input);
        jet.fStep(owner, dt);
        return jet;
    };
    EXPECT_EQ(fStepped(d, cruise, tVec3f(0.f, 0.f, 0.f), tAirbornePhysics::cModelStep).fSpeed(), 0.2f * 16.f);
    tAirborneInput boost;
    boost.mBoost = 1.f;
    EXPECT_FLOAT_EQ(fStepped(d, boost, tVec3f(0.f, 0.f, 16.f), tAirbornePhysics::cModelStep).fSpeed(), 8.f);
    tAirborneDescription beyond = d;
    beyond.mSpeedResponse = 1.5f;
    beyond.mBankReturn = -1.f;
    const tAirbornePhysics overshot = fStepped(beyond, cruise, tVec3f(0.f, 0.f, 0.f), 1.f / 120.f);
    EXPECT_FLOAT_EQ(overshot.fSpeed(), 24.f);
    EXPECT_FLOAT_EQ(overshot.mTurnBank, -1.f);
}

TEST_F(Airborne, SteeringTowardADirectionBehindTurnsToOneSide)
{
    tAirbornePhysics jet;
    jet.fSetDescription(fJet());
    bool behind = false;
    // Straight behind: x is 0 - 0.5, so the roll is -6 x -0.5 clamped to 1.
    Math::tVec2f steer = jet.fSteerTowards(tVec3f(0.f, 0.f, -1.f), behind);
    EXPECT_TRUE(behind);
    EXPECT_EQ(steer.x, 1.f);
    EXPECT_EQ(steer.y, 0.f);
    // Ahead and a little up: no roll; the pitch input is -0.6 x 15 clamped.
    steer = jet.fSteerTowards(tVec3f(0.f, 0.6f, 0.8f), behind);
    EXPECT_FALSE(behind);
    EXPECT_NEAR(steer.x, 0.f, 1e-6f);
    EXPECT_EQ(steer.y, -1.f);
    EXPECT_EQ(jet.fSteerTowards(tVec3f(0.f, 0.f, 0.f), behind), Math::tVec2f(0.f, 0.f));
}

TEST_F(Airborne, ProbesFlagAHitAhead)
{
    fBox(tVec3f(-5.f, 45.f, 1.f), tVec3f(5.f, 55.f, 3.f));
    VehicleTest::tOwnerLogic& owner = fOwner(tVec3f(0.f, 50.f, 0.f));
    tAirborneDescription description = fJet();
    description.mProbeMask = cSolid;
    description.mProbePoints.fPushBack(tVec3f(0.f, 0.f, 0.f));
    tAirbornePhysics jet;
    jet.fSetDescription(description);
    jet.fTeleport(fAt(tVec3f(0.f, 50.f, -20.f)));
    jet.mVelocity = tVec3f(0.f, 0.f, 10.f);
    tAirborneInput input;
    input.mThrottle = 1.f;
    input.mSpeedControl = 1;
    jet.fSetInput(input);
    jet.fStep(owner, cFrame);
    EXPECT_EQ(jet.mHit, 0u);
    // The ray reaches 2 ahead of the nose: the first hit comes in the step that ends within 2 of
    // the box (a step is 1/3 long).
    for (int i = 0; i < 200 && jet.mHit == 0; ++i)
    {
        jet.fStep(owner, cFrame);
    }
    EXPECT_EQ(jet.mHit, 1u);
    EXPECT_GE(jet.fPosition().z, -1.001f);
    EXPECT_LT(jet.fPosition().z, -0.66f);
}
} // namespace Ekr::Physics

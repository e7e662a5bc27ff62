/*
 * Flies guided rockets through a small scene and checks turning, the guidance kick-in, the
 * proximity fuse, thrust and manual steering. The fixture launches a rocket that is ready to fly;
 * a test then changes its turn rate or timers, advances time with fFrame and reads the result from
 * the rocket's motor, guidance mode or death flag. The thrust test does without a scene and steps
 * bare motors directly.
 */
#include "game/projectile/ProjectileScene_test.hpp"
#include "game/projectile/kinds/tRocketLogic.hpp"

#include <cmath>

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::Math::tVec3f;

class RocketLogic : public tProjectileScene
{
protected:
    // Builds the rocket's entity facing along its velocity, so the velocity must not be zero: it
    // is divided by its length. Shot data and launch velocity are set before the logic is attached
    // and spawned; the target and fInitPhysics follow the spawn.
    tRocketLogic* fRocket(const tVec3f& at, const tVec3f& velocity, const tVec3f& target, Ekr::s32 mode)
    {
        tRocketLogic* rocket = new tRocketLogic();
        rocket->mGuidanceMode = mode;
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        Ekr::Math::tMat3f placed = Ekr::Math::tMat3f::cIdentity;
        fOrientForward(placed, velocity / velocity.fLength());
        placed.fSetTranslation(at);
        entity->fMoveToXForm(placed);
        rocket->fSetForceFired(true);
        rocket->fSetShotData(tShotData(0));
        rocket->fSetLaunchVelocity(velocity);
        entity->fAcquireLogic(rocket);
        entity->fAttachAndSpawn(&fRoot());
        rocket->fSetTarget(nullptr, target);
        rocket->fInitPhysics();
        fKeep(rocket);
        return rocket;
    }
    static f32 fDegrees(const tVec3f& a, const tVec3f& b)
    {
        // The clamp is needed because rounding can push the cosine of two parallel vectors just
        // past 1, where acos returns NaN. Neither vector may have zero length.
        return std::acos(std::clamp(a.fDot(b) / (a.fLength() * b.fLength()), -1.0f, 1.0f)) * 57.29578f;
    }
};

TEST_F(RocketLogic, NinetyDegreesPerSecondTurnsAtMostOnePointFiveInASixtieth)
{
    // The target lies 90 degrees off the nose, far more than one frame can turn, so the turn rate
    // alone decides the result: 90 / 60 = 1.5 degrees.
    tRocketLogic* rocket = fRocket(tVec3f(0.0f, 0.0f, 0.0f), tVec3f(0.0f, 0.0f, 10.0f), tVec3f(100.0f, 0.0f, 0.0f),
                                   tRocketLogic::cGuidanceLazyLock);
    rocket->fSetTurnRate(90.0f);
    const tVec3f before = rocket->fMotor().mXForm.fZAxis();
    fFrame(1.0f / 60.0f);
    const tVec3f after = rocket->fMotor().mXForm.fZAxis();
    EXPECT_NEAR(fDegrees(before, after), 1.5f, 1e-3f);
    EXPECT_NEAR(fDegrees(rocket->fMotor().mVelocity, after), 0.0f, 1e-2f) << "the velocity turns with it";
}

TEST_F(RocketLogic, TheKickInTimerFliesStraightThenHomes)
{
    tRocketLogic* rocket = fRocket(tVec3f(0.0f, 0.0f, 0.0f), tVec3f(0.0f, 0.0f, 10.0f), tVec3f(500.0f, 0.0f, 0.0f),
                                   tRocketLogic::cGuidanceStraightFire);
    rocket->fSetTurnRate(90.0f);
    rocket->mNextGuidanceMode = tRocketLogic::cGuidanceFullLock;
    rocket->mGuidanceKickinTimer = 2.0f;
    // Seven quarter-second frames make 1.75 s, still short of the 2 s timer. Quarters are exact in
    // binary, so the eighth frame reaches 2 s without rounding.
    for (int frame = 0; frame < 7; ++frame)
    {
        fFrame(0.25f);
    }
    EXPECT_EQ(rocket->mGuidanceMode, tRocketLogic::cGuidanceStraightFire);
    EXPECT_NEAR(fDegrees(rocket->fMotor().mXForm.fZAxis(), tVec3f(0.0f, 0.0f, 1.0f)), 0.0f, 1e-3f)
        << "straight while the timer runs";
    // The eighth frame's move step ends the 2 s; its flight step already homes.
    fFrame(0.25f);
    EXPECT_EQ(rocket->mGuidanceMode, tRocketLogic::cGuidanceFullLock);
    // The target is about 90 degrees to the side, so the turn is cut to 90 * 0.25 = 22.5 degrees
    // rather than ending on the target.
    EXPECT_NEAR(fDegrees(rocket->fMotor().mXForm.fZAxis(), tVec3f(0.0f, 0.0f, 1.0f)), 22.5f, 1e-2f)
        << "a quarter second at 90 degrees per second";
}

TEST_F(RocketLogic, ALazyLockMovingAwayExplodesWithinTheFuseDistance)
{
    // Flying along x past a target at the origin: it starts moving away at its closest point,
    // 10 from the target (inside the fuse of 15) or 20 (outside).
    for (const f32 miss : {10.0f, 20.0f})
    {
        tRocketLogic* rocket = fRocket(tVec3f(-30.0f, 0.0f, miss), tVec3f(60.0f, 0.0f, 0.0f),
                                       tVec3f(0.0f, 0.0f, 0.0f), tRocketLogic::cGuidanceLazyLock);
        // Without any turning the rocket keeps its line, and the closest distance stays exactly
        // the chosen miss.
        rocket->fSetTurnRate(0.0f);
        // Twelve frames of 6 units carry the rocket from x = -30 to x = 42 if nothing stops it; it
        // is level with the target after five, which leaves ample time to notice the growing
        // distance.
        for (int frame = 0; frame < 12; ++frame)
        {
            fFrame(0.1f);
        }
        EXPECT_EQ(rocket->fIsDead(), miss < 15.0f) << miss;
        // Empties the scene so that the rocket of the first round cannot affect the second.
        fRoot().fClearChildren();
        fFrame(0.0f);
    }
}

TEST_F(RocketLogic, SmoothThrustPeaksTwoSecondsAfterItsDelay)
{
    tRocketMotor motor;
    motor.mThrust = 10.0f;
    motor.mThrustDelay = 0.5f;
    motor.mThrustRamp = 1.0f;
    // The delay runs out in this step, whose thrust is a quarter of 10 for 0.5 s.
    motor.fStep(0.5f);
    EXPECT_FLOAT_EQ(motor.mThrustRamp, 0.75f);
    // The ramp counts down from 1 and the thrust share is what it has lost: 1 - 0.75 = 0.25, so
    // the speed is 10 * 0.25 * 0.5 = 1.25.
    EXPECT_FLOAT_EQ(motor.mVelocity.z, 1.25f);
    // Three more half seconds take the ramp through 0.5 and 0.25 to 0.
    for (int i = 0; i < 3; ++i)
    {
        motor.fStep(0.5f);
    }
    EXPECT_FLOAT_EQ(motor.mThrustRamp, 0.0f) << "full thrust 2 s after the delay";
    const f32 before = motor.mVelocity.z;
    motor.fStep(0.5f);
    // At full thrust half a second adds 10 * 0.5 = 5.
    EXPECT_FLOAT_EQ(motor.mVelocity.z - before, 5.0f);
    // A delay of exactly 0 never starts the thrust.
    tRocketMotor idle;
    idle.mThrust = 10.0f;
    idle.fStep(1.0f);
    EXPECT_FLOAT_EQ(idle.mVelocity.z, 0.0f);
}

TEST_F(RocketLogic, SteeringStopsPitchingPastVertical)
{
    tRocketLogic* rocket = fRocket(tVec3f(0.0f, 0.0f, 0.0f), tVec3f(0.0f, 10.0f, 1.0f), tVec3f(0.0f, 0.0f, 0.0f),
                                   tRocketLogic::cGuidanceLazyLock);
    // Forward . up > 0.9: a pitch up changes nothing; steering takes the rocket off guidance.
    const tVec3f before = rocket->fMotor().mVelocity;
    rocket->fSteer(0.0f, 1.0f, 0.0f, 0.1f);
    EXPECT_EQ(rocket->mGuidanceMode, tRocketLogic::cGuidanceStraightFire);
    EXPECT_NEAR((rocket->fMotor().mVelocity - before).fLength(), 0.0f, 1e-5f);
    // The limit works in one direction: from the same steep attitude, the opposite sign of pitch
    // must still change the velocity.
    rocket->fSteer(0.0f, -1.0f, 0.0f, 0.1f);
    EXPECT_GT((rocket->fMotor().mVelocity - before).fLength(), 1e-3f) << "pitching down is allowed";
}
} // namespace
} // namespace Gav

#include "engine/scene/vehicles/tOneWayHinge.hpp"

#include "engine/scene/vehicles/VehicleTestSupport_test.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace Ekr::Physics
{
namespace
{
using Math::tMat3f;
using Math::tVec3f;
using VehicleTest::fAt;
using VehicleTest::fExpectNear;

const tVec3f cZero(0.f, 0.f, 0.f);
} // namespace

TEST(OneWayHinge, SwingsFromTheParentsAccelerationAndRebuildsThePose)
{
    // A door of arm 1 along x hinged about y at the origin.
    tOneWayHinge hinge(tMat3f::cIdentity, fAt(tVec3f(1.f, 0.f, 0.f)));
    EXPECT_FLOAT_EQ(hinge.mArmLength, 1.f);
    // The parent jumps 1 along z in 0.1 s while reporting no velocity: a = (0, 0, 10),
    // arm x a = (0, -10, 0), so the hinge gains 10 x 0.1 = 1 rad/s, moves 0.1 rad and loses the
    // damping 0.1 x 0.1.
    hinge.fStep(tVec3f(0.f, 0.f, 1.f), cZero, cZero, tMat3f::cIdentity, 0.1f);
    EXPECT_NEAR(hinge.mAngle, 0.1f, 1e-6f);
    EXPECT_NEAR(hinge.mAngularVelocity, 0.99f, 1e-5f);
    EXPECT_EQ(hinge.mLastPosition, tVec3f(0.f, 0.f, 1.f));
    const tVec3f tip = hinge.fPose().fTranslation();
    EXPECT_NEAR(tip.x, std::cos(0.1f), 1e-5f);
    EXPECT_NEAR(tip.z, -std::sin(0.1f), 1e-5f);
}

// Gravity pulls the part toward the low side of a tilted parent and leaves it still on a level
// one. The door of arm 1 along x swings about y; the parent is turned a quarter about x (its y
// axis is the world's z, its z axis the world's -y), so the world's gravity (0, -10, 0) reads
// (0, 0, 10) in the parent's axes. At rest (a = 0) the arm feels arm x (-g) = (0, 10, 0) against
// the axis: the hinge gains -10 x 0.1 = -1 rad/s and turns -0.1 rad in a step of 0.1 s, its tip
// toward +z (the parent's axis the gravity points along), and the damping takes 0.1 x 0.1 off the
// speed. The next step's arm is the turned one, (cos 0.1, 0, sin 0.1): it gains
// -10 cos(0.1) x 0.1.
TEST(OneWayHinge, GravitySwingsThePartTowardTheLowSideOfATiltedParent)
{
    const tVec3f gravity(0.f, -10.f, 0.f);
    const tMat3f tilted(tVec3f(1.f, 0.f, 0.f), tVec3f(0.f, 0.f, 1.f), tVec3f(0.f, -1.f, 0.f), cZero);
    tOneWayHinge hinge(tMat3f::cIdentity, fAt(tVec3f(1.f, 0.f, 0.f)));
    hinge.fStep(cZero, cZero, gravity, tilted, 0.1f);
    EXPECT_NEAR(hinge.mAngle, -0.1f, 1e-6f);
    EXPECT_NEAR(hinge.mAngularVelocity, -0.99f, 1e-5f);
    EXPECT_NEAR(hinge.fPose().fTranslation().x, std::cos(0.1f), 1e-5f);
    EXPECT_NEAR(hinge.fPose().fTranslation().z, std::sin(0.1f), 1e-5f);
    hinge.fStep(cZero, cZero, gravity, tilted, 0.1f);
    const double speed = -0.99 - 10.0 * std::cos(0.1) * 0.1;
    EXPECT_NEAR(hinge.mAngle, -0.1 + speed * 0.1, 1e-5);
    EXPECT_NEAR(hinge.mAngularVelocity, speed + 0.01, 1e-4);

    // Level, gravity runs along the hinge's axis: no pull about it.
    tOneWayHinge level(tMat3f::cIdentity, fAt(tVec3f(1.f, 0.f, 0.f)));
    level.fStep(cZero, cZero, gravity, tMat3f::cIdentity, 0.1f);
    EXPECT_EQ(level.mAngle, 0.f);
    EXPECT_EQ(level.mAngularVelocity, 0.f);
}

TEST(OneWayHinge, StopsAtItsLimitAndIgnoresStepsWithoutTime)
{
    tOneWayHinge hinge(tMat3f::cIdentity, fAt(tVec3f(1.f, 0.f, 0.f)));
    hinge.mUpperLimit = 1.f;
    hinge.mAngle = 1.f;
    hinge.fSetAngularVelocity(2.f);
    hinge.fStep(tVec3f(5.f, 0.f, 0.f), cZero, cZero, tMat3f::cIdentity, 0.f);
    EXPECT_EQ(hinge.mAngularVelocity, 2.f);
    EXPECT_EQ(hinge.mLastPosition, cZero);
    hinge.fStep(cZero, cZero, cZero, tMat3f::cIdentity, 1.f / 30.f);
    EXPECT_EQ(hinge.mAngle, 1.f);
    EXPECT_EQ(hinge.mAngularVelocity, 0.f);
}

TEST(OneWayHinge, AutoCloseLatchesNearZeroOnlyAfterTheDelay)
{
    tOneWayHinge hinge(tMat3f::cIdentity, fAt(tVec3f(1.f, 0.f, 0.f)));
    hinge.mDamping = 0.f;
    hinge.mAngle = 0.005f;
    hinge.fStartAutoClose(0.1f);
    for (int i = 0; i < 2; ++i)
    {
        hinge.fStep(cZero, cZero, cZero, tMat3f::cIdentity, 0.05f);
        EXPECT_EQ(hinge.mLatched, 0) << i;
    }
    hinge.fStep(cZero, cZero, cZero, tMat3f::cIdentity, 0.05f);
    EXPECT_EQ(hinge.mLatched, 1);
    EXPECT_EQ(hinge.mAngle, 0.f);
    // Latched, it ignores the parent's jolt but still records where the parent went.
    hinge.fStep(tVec3f(0.f, 0.f, 3.f), cZero, cZero, tMat3f::cIdentity, 0.05f);
    EXPECT_EQ(hinge.mAngle, 0.f);
    EXPECT_EQ(hinge.mLastPosition, tVec3f(0.f, 0.f, 3.f));

    // Outside 0.01 of shut it keeps swinging after the delay.
    tOneWayHinge open(tMat3f::cIdentity, fAt(tVec3f(1.f, 0.f, 0.f)));
    open.mAngle = 0.02f;
    open.fStartAutoClose(0.f);
    open.fStep(cZero, cZero, cZero, tMat3f::cIdentity, 0.05f);
    EXPECT_EQ(open.mLatched, 0);
}
TEST(tApproach, SpeedsUpBrakesAndSettles)
{
    struct tCase
    {
        const char* mName;
        f32 mValue, mVelocity, mAcceleration, mTarget, mDt;
        f32 mValueAfter, mVelocityAfter;
    };
    const tCase cases[] = {
        // From rest: a * dt = 1, well under half the distance of 10.
        {"from rest", 0.f, 0.f, 2.f, 10.f, 0.5f, 0.5f, 1.f},
        // Far from rest but the step would pass half the distance: held to 0.5.
        {"half the distance", 0.f, 0.f, 100.f, 1.f, 1.f, 0.5f, 0.5f},
        // Distance 1 is within v * v / a = 8: braking takes a * dt = 1 off the speed.
        {"braking", 9.f, 4.f, 2.f, 10.f, 0.5f, 10.5f, 3.f},
        // Braking never reverses the velocity: -10 is held to -0.5, so it stops.
        {"braking stops", 0.f, 0.5f, 10.f, 0.01f, 1.f, 0.f, 0.f},
        // On the target still moving: braking against the motion.
        {"on target moving", 3.f, -2.f, 1.f, 3.f, 0.5f, 2.25f, -1.5f},
        // On the target at rest: nothing moves.
        {"on target at rest", 3.f, 0.f, 1.f, 3.f, 0.5f, 3.f, 0.f},
        // Moving away, far off: it speeds up toward the target, from -1 to 0.
        {"moving away", 0.f, -1.f, 2.f, 10.f, 0.5f, 0.f, 0.f},
    };
    for (const tCase& c : cases)
    {
        f32 value = c.mValue;
        f32 velocity = c.mVelocity;
        fApproach(value, velocity, c.mAcceleration, c.mTarget, c.mDt);
        EXPECT_FLOAT_EQ(value, c.mValueAfter) << c.mName;
        EXPECT_FLOAT_EQ(velocity, c.mVelocityAfter) << c.mName;
    }
}
} // namespace Ekr::Physics

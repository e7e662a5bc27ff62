#include "engine/math/Ballistics.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace Ekr
{
namespace
{
using Math::tVec2f;
using Math::tVec3f;

// Height of a projectile launched at `angle` with `speed` when it has flown `distance`.
f32 fHeightAt(f32 angle, f32 speed, f32 distance, f32 gravity)
{
    const f32 time = distance / (speed * std::cos(angle));
    return speed * std::sin(angle) * time + 0.5f * gravity * time * time;
}

TEST(Ballistics, LaunchAngleReachesTheTarget)
{
    f32 low = 0.f, high = 0.f;
    ASSERT_TRUE(fBallisticLaunchAngle(low, 20.f, tVec2f(10.f, 3.f), -9.81f, false));
    ASSERT_TRUE(fBallisticLaunchAngle(high, 20.f, tVec2f(10.f, 3.f), -9.81f, true));
    EXPECT_GT(high, low); // the high arc is the steeper solution
    EXPECT_NEAR(fHeightAt(low, 20.f, 10.f, -9.81f), 3.f, 1e-3f);
    EXPECT_NEAR(fHeightAt(high, 20.f, 10.f, -9.81f), 3.f, 1e-2f);

    // At the edge of reach both arcs are one angle.
    ASSERT_TRUE(fBallisticLaunchAngle(low, 10.f, tVec2f(10.f, 0.f), -10.f, false));
    ASSERT_TRUE(fBallisticLaunchAngle(high, 10.f, tVec2f(10.f, 0.f), -10.f, true));
    EXPECT_EQ(low, high);
    EXPECT_FLOAT_EQ(low, Math::cPi / 4.f);

    // Out of reach: false and the output untouched.
    f32 untouched = 7.f;
    EXPECT_FALSE(fBallisticLaunchAngle(untouched, 10.f, tVec2f(10.1f, 0.f), -10.f, true));
    EXPECT_EQ(untouched, 7.f);
    // A zero speed and a target at the launch point give the angle 0.
    EXPECT_TRUE(fBallisticLaunchAngle(untouched, 0.f, tVec2f(0.f, 0.f), -9.81f, true));
    EXPECT_EQ(untouched, 0.f);

    // The point form measures the distance in the x-z plane.
    f32 to = 0.f;
    ASSERT_TRUE(
        fBallisticLaunchAngleTo(to, 20.f, tVec3f(1.f, 2.f, 3.f), tVec3f(7.f, 5.f, 11.f), -9.81f, false));
    f32 direct = 0.f;
    ASSERT_TRUE(fBallisticLaunchAngle(direct, 20.f, tVec2f(10.f, 3.f), -9.81f, false));
    EXPECT_EQ(to, direct);
}

TEST(Ballistics, LaunchSpeedIsFiniteAndPositiveOrRefused)
{
    f32 speed = 0.f;
    ASSERT_TRUE(fBallisticLaunchSpeed(speed, 45.f, tVec2f(10.f, 0.f), -10.f));
    EXPECT_NEAR(speed, 10.f, 1e-4f);
    ASSERT_TRUE(fBallisticLaunchSpeedTo(speed, 60.f, tVec3f(0.f), tVec3f(6.f, 2.f, 8.f), -9.81f));
    f32 angle = 0.f;
    ASSERT_TRUE(fBallisticLaunchAngle(angle, speed, tVec2f(10.f, 2.f), -9.81f, true));
    EXPECT_NEAR(angle, 60.f * 0.017453292f, 1e-4f);

    struct tCase
    {
        const char* mWhat;
        f32 mDegrees;
        tVec2f mOffset;
        f32 mGravity;
    };
    const tCase refused[] = {
        {"zero distance", 45.f, tVec2f(0.f, 1.f), -9.81f},
        {"zero distance and height", 45.f, tVec2f(0.f, 0.f), -9.81f},
        {"no gravity", 45.f, tVec2f(10.f, 0.f), 0.f},
        {"gravity pulling up", 45.f, tVec2f(10.f, 0.f), 9.81f},
        {"target above the line of the angle", 30.f, tVec2f(10.f, 8.f), -9.81f},
        {"target just above the line of the angle", 45.f, tVec2f(10.f, 10.5f), -9.81f},
        {"180 degrees", 180.f, tVec2f(10.f, 0.f), -9.81f},
        {"-180 degrees", -180.f, tVec2f(10.f, 0.f), -9.81f},
    };
    for (const tCase& c : refused)
    {
        f32 untouched = 3.f;
        EXPECT_FALSE(fBallisticLaunchSpeed(untouched, c.mDegrees, c.mOffset, c.mGravity)) << c.mWhat;
        EXPECT_EQ(untouched, 3.f) << c.mWhat;
    }
    f32 untouched = 3.f;
    EXPECT_FALSE(fBallisticLaunchSpeedTo(untouched, 45.f, tVec3f(1.f), tVec3f(1.f, 5.f, 1.f), -9.81f));
    EXPECT_EQ(untouched, 3.f);
}

TEST(Ballistics, FlightTime)
{
    f32 time = 0.f;
    // Back to launch height: 2 vy / -g.
    ASSERT_TRUE(fBallisticFlightTime(time, Math::cPiOver2, 10.f, 0.f, -10.f));
    EXPECT_FLOAT_EQ(time, 2.f);
    // Landing 15 below: the later root of 5t² - 10t - 15 = 0.
    ASSERT_TRUE(fBallisticFlightTime(time, Math::cPiOver2, 10.f, 15.f, -10.f));
    EXPECT_FLOAT_EQ(time, 3.f);
    // A height above the top of the arc is never reached.
    f32 untouched = 9.f;
    EXPECT_FALSE(fBallisticFlightTime(untouched, Math::cPiOver2, 10.f, -6.f, -10.f));
    EXPECT_EQ(untouched, 9.f);
}
} // namespace
} // namespace Ekr

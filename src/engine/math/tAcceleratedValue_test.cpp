#include "engine/math/tAcceleratedValue.hpp"

#include <gtest/gtest.h>

namespace Ekr::Math
{
TEST(AcceleratedValue, AcceleratesBoundedAndBrakesBeforeTheTarget)
{
    struct tCase
    {
        f32 mValue, mVelocity, mTarget, mDt, mWantValue, mWantVelocity;
    };
    const tCase cases[] = {
        // At rest on the target: stays.
        {1.f, 0.f, 1.f, 0.1f, 1.f, 0.f},
        // Far away: full acceleration 2 x 0.1.
        {0.f, 0.f, 10.f, 0.1f, 0.02f, 0.2f},
        // Close: the change is at most half the gap.
        {0.f, 0.f, 0.01f, 1.f, 0.005f, 0.005f},
        // Stopping distance 1 / 2 reaches the gap 0.1: brakes by 2 x 0.1.
        {0.f, 1.f, 0.1f, 0.1f, 0.08f, 0.8f},
        // Just past the target and still moving on: brakes to a stand, never reversing in the step.
        {0.f, 0.1f, -0.001f, 1.f, 0.f, 0.f},
        // Far past it: turns back with at most half the gap.
        {1.f, 0.1f, 0.f, 1.f, 0.6f, -0.4f},
        // No time: nothing moves.
        {0.f, 1.f, 5.f, 0.f, 0.f, 1.f},
    };
    for (const tCase& c : cases)
    {
        tAcceleratedValue value;
        value.mValue = c.mValue;
        value.mVelocity = c.mVelocity;
        value.fStep(c.mTarget, c.mDt);
        EXPECT_FLOAT_EQ(value.mValue, c.mWantValue) << c.mValue << " -> " << c.mTarget;
        EXPECT_FLOAT_EQ(value.mVelocity, c.mWantVelocity) << c.mValue << " -> " << c.mTarget;
    }
}

TEST(AcceleratedValue, ArrivesWithoutOvershootingFar)
{
    tAcceleratedValue value;
    f32 highest = 0.f;
    for (int i = 0; i < 600; ++i)
    {
        value.fStep(3.f, 1.f / 30.f);
        highest = value.mValue > highest ? value.mValue : highest;
    }
    EXPECT_NEAR(value.mValue, 3.f, 1e-3f);
    EXPECT_NEAR(value.mVelocity, 0.f, 1e-3f);
    EXPECT_LT(highest, 3.05f);
}
} // namespace Ekr::Math

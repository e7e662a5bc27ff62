#include "engine/anim/tracks/tBlendSpring.hpp"

#include <gtest/gtest.h>

namespace Ekr
{
namespace
{
TEST(BlendSpring, ClosesItsShareOfTheGapAsItsRateRamps)
{
    // A rate of 0.25 per thirtieth of a second closes a quarter of the gap in 1/30 s.
    tBlendSpring steady{0.0f, 0.25f, 0.25f, 0.0f, 0.0f};
    steady.fStep(1.0f, 1.0f / 30.0f);
    EXPECT_FLOAT_EQ(steady.mValue, 0.25f);
    steady.fStep(1.0f, 1.0f / 30.0f);
    EXPECT_FLOAT_EQ(steady.mValue, 0.4375f);

    // From 0.5 to 0 over one second: at 0.5 s the rate is 0.25, twice the step halves it again.
    tBlendSpring ramped{0.0f, 0.5f, 0.0f, 1.0f, 0.5f};
    ramped.fStep(2.0f, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(ramped.mValue, 0.25f);
    EXPECT_FLOAT_EQ(ramped.mElapsed, 0.5f + 1.0f / 60.0f);
    ramped.mElapsed = 3.0f;
    const f32 before = ramped.mValue;
    ramped.fStep(2.0f, 1.0f / 30.0f);
    EXPECT_EQ(ramped.mValue, before) << "past the ramp the end rate, 0, holds the value";
}
} // namespace
} // namespace Ekr

#include "engine/input/tGamepadRumble.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace Ekr
{
namespace
{
tRumbleEvent fRumbleTestEvent(f32 strength, f32 hold, f32 fade, f32 balance)
{
    tRumbleEvent event;
    event.mStrength = strength;
    event.mHold = hold;
    event.mFade = fade;
    event.mBalance = balance;
    return event;
}
} // namespace

// Strength 1, hold 0.1 s, fade 0.5 s, stepped at 0.05 s: full for the hold, then a straight fall
// of 0.1 a step (1 / fade × dt), gone at the first step that finds it at or below 0.
TEST(tGamepadRumble, EventHoldsThenFadesAndSplitsByBalance)
{
    tGamepadRumble rumble;
    rumble.fAddEvent(fRumbleTestEvent(1.0f, 0.1f, 0.5f, 0.5f), 1.0f);
    const f32 dt = 0.05f;
    const f32 expected[] = {1.0f, 1.0f, 1.0f, 0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f};
    for (f32 level : expected)
    {
        ASSERT_TRUE(rumble.fUpdate(dt));
        EXPECT_NEAR(rumble.fLeft(), 0.5f * level, 1e-4f);
        EXPECT_NEAR(rumble.fRight(), 0.5f * level, 1e-4f);
    }
    // The hold is used up after two steps (0.1 - 0.05 - 0.05 is not above 0), so the fall
    // starts on the third; after 0.6 s in all the strength has reached 0 (within rounding).
    rumble.fUpdate(dt);
    rumble.fUpdate(dt);
    EXPECT_NEAR(rumble.fLeft(), 0.0f, 1e-4f);
    EXPECT_EQ(rumble.fEventCount(), 0u);
}

TEST(tGamepadRumble, StrongestRequestWinsAndConstantLastsOneUpdate)
{
    tGamepadRumble rumble;
    rumble.fAddEvent(fRumbleTestEvent(0.4f, 1.0f, 1.0f, 0.0f), 1.0f);
    rumble.fAddEvent(fRumbleTestEvent(0.6f, 1.0f, 1.0f, 0.0f), 1.0f);
    rumble.fSetConstant(0.2f);
    rumble.fSetConstant(0.3f);
    rumble.fSetConstant(std::nanf(""));
    rumble.fUpdate(0.01f);
    EXPECT_FLOAT_EQ(rumble.fLeft(), 0.6f);
    EXPECT_FLOAT_EQ(rumble.fRight(), 0.3f);
    rumble.fUpdate(0.01f);
    EXPECT_FLOAT_EQ(rumble.fRight(), 0.0f);
}

TEST(tGamepadRumble, MutedAndPaused)
{
    tGamepadRumble rumble;
    rumble.fSetMuted(true);
    rumble.fAddEvent(fRumbleTestEvent(1.0f, 0.0f, 0.0f, 0.0f), 1.0f);
    // Muted: the event runs its course (fade 0: full once, then gone) but reaches no motor.
    EXPECT_FALSE(rumble.fUpdate(0.1f));
    EXPECT_FALSE(rumble.fUpdate(0.1f));
    EXPECT_EQ(rumble.fEventCount(), 0u);
    // A buzz is felt anyway, for 0.25 s of updates.
    rumble.fBuzz(0.7f);
    EXPECT_TRUE(rumble.fUpdate(0.1f));
    EXPECT_FLOAT_EQ(rumble.fLeft(), 0.7f);
    EXPECT_TRUE(rumble.fUpdate(0.1f));
    EXPECT_TRUE(rumble.fBuzzActive());
    EXPECT_TRUE(rumble.fUpdate(0.1f));
    EXPECT_FALSE(rumble.fBuzzActive());
    EXPECT_FALSE(rumble.fUpdate(0.1f));

    // Paused: nothing is added, events keep their state and the levels stay.
    tGamepadRumble paused;
    paused.fAddEvent(fRumbleTestEvent(1.0f, 0.5f, 1.0f, 1.0f), 1.0f);
    paused.fUpdate(0.1f);
    paused.fSetPaused(true);
    paused.fAddEvent(fRumbleTestEvent(1.0f, 0.5f, 1.0f, 1.0f), 1.0f);
    EXPECT_EQ(paused.fEventCount(), 1u);
    EXPECT_FALSE(paused.fUpdate(10.0f));
    EXPECT_FLOAT_EQ(paused.fRight(), 1.0f);
    paused.fSetPaused(false);
    EXPECT_TRUE(paused.fUpdate(0.1f));
    EXPECT_EQ(paused.fEventCount(), 1u);
}

TEST(tGamepadRumble, NegativeScaleNeverRaisesALevel)
{
    tGamepadRumble rumble;
    rumble.fAddEvent(fRumbleTestEvent(1.0f, 0.0f, 1.0f, 0.5f), -1.0f);
    rumble.fUpdate(0.1f);
    EXPECT_FLOAT_EQ(rumble.fLeft(), 0.0f);
    EXPECT_EQ(rumble.fEventCount(), 0u);
}
} // namespace Ekr

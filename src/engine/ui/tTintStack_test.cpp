/*
 * These tests drive the stack and its modifiers by hand, with levels, weights and time steps
 * picked so that the results can be worked out exactly. They cover how the budget is shared, what
 * counts as a change, and how fades and pulses move.
 */
#include "engine/ui/tTintStack.hpp"

#include <gtest/gtest.h>

namespace Ekr
{
namespace
{
void fExpectTint(const tTintStack& stack, f32 r, f32 g, f32 b, f32 a)
{
    EXPECT_FLOAT_EQ(stack.mTint.x, r);
    EXPECT_FLOAT_EQ(stack.mTint.y, g);
    EXPECT_FLOAT_EQ(stack.mTint.z, b);
    EXPECT_FLOAT_EQ(stack.mTint.w, a);
}

// The two flags are set as if an earlier update had already seen the full level; without them the
// first update would report a change.
tTintModifier fFullModifier(f32 weight, const Math::tVec4f& colour)
{
    tTintModifier modifier;
    modifier.mColour = colour;
    modifier.mWeight = weight;
    modifier.mLevel = 1.0f;
    modifier.mTarget = 1.0f;
    modifier.mWasLit = 1;
    modifier.mWasFull = 1;
    return modifier;
}

TEST(TintStack, TheTopTakesItsShareAndTheRestGetsWhatIsLeft)
{
    tTintStack stack;
    stack.fUpdate(0.016f);
    fExpectTint(stack, 1.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ(stack.mChanging, 0);

    tTintModifier lower = fFullModifier(0.7f, Math::tVec4f(1.0f, 0.0f, 0.0f, 0.0f));
    tTintModifier upper = fFullModifier(0.7f, Math::tVec4f(0.0f, 1.0f, 0.0f, 1.0f));
    tTintModifier below = fFullModifier(0.5f, Math::tVec4f(0.0f, 0.0f, 1.0f, 0.0f));
    stack.mModifiers.fPushBack(&below);
    stack.mModifiers.fPushBack(&lower);
    stack.mModifiers.fPushBack(nullptr);
    stack.mModifiers.fPushBack(&upper);
    stack.fUpdate(0.016f);
    // 0.7 of the top, the remaining 0.3 of the next, nothing of the last.
    fExpectTint(stack, 1.3f, 1.7f, 1.0f, 1.7f);
    EXPECT_EQ(stack.mChanging, 0) << "settled at full level";

    // The hold runs out within this update, so the level drops from 1 to 0.9 at the default rate
    // of 0.1. That is under the 0.95 that counts as full, so a change is reported.
    upper.mHold = 0.01f;
    stack.fUpdate(0.016f);
    EXPECT_EQ(stack.mChanging, 1) << "the top began fading";
    EXPECT_EQ(stack.mWasChanging, 0);
}

TEST(TintModifier, AnExpiredHoldFadesByItsRatePerUpdate)
{
    // Either step outlasts the hold, and the levels are the same for both: 1 x 0.75 = 0.75, then
    // 0.75 x 0.75 = 0.5625.
    for (const f32 dt : {0.5f, 0.02f})
    {
        tTintModifier modifier = fFullModifier(1.0f, Math::tVec4f(1.0f, 1.0f, 1.0f, 1.0f));
        modifier.mHold = 0.01f;
        modifier.mRate = 0.25f;
        EXPECT_TRUE(modifier.fUpdate(dt));
        EXPECT_FLOAT_EQ(modifier.mLevel, 0.75f) << dt;
        EXPECT_TRUE(modifier.fUpdate(dt));
        EXPECT_FLOAT_EQ(modifier.mLevel, 0.5625f) << dt;
    }

    // Dropping to dark reports one last change, then none.
    tTintModifier dim;
    // Halving takes 0.06 to 0.03, below the lit threshold of 0.05.
    dim.mLevel = 0.06f;
    dim.mWasLit = 1;
    dim.mRate = 0.5f;
    EXPECT_TRUE(dim.fUpdate(0.1f));
    EXPECT_FALSE(dim.fUpdate(0.1f));
}

TEST(TintModifier, APulseSwingsOnlyWhileLit)
{
    tPulseTintModifier pulse;
    pulse.mBaseColour = Math::tVec4f(2.0f, 2.0f, 2.0f, 2.0f);
    pulse.mPeriod = 1.0f;
    pulse.mAmplitude = 0.5f;
    pulse.mLevel = 1.0f;
    pulse.mTarget = 1.0f;
    pulse.mWasLit = 1;
    pulse.mWasFull = 1;
    // A quarter period: sin = 1, so f = (1 + 1) x 0.5 x 0.5 = 0.5 of the base 2.
    EXPECT_TRUE(pulse.fUpdate(0.25f));
    EXPECT_FLOAT_EQ(pulse.mColour.x, 1.0f);

    // At level 0 the phase must not advance.
    tPulseTintModifier dark;
    EXPECT_FALSE(dark.fUpdate(0.25f));
    EXPECT_FLOAT_EQ(dark.mPhase, 0.0f);
}
} // namespace
} // namespace Ekr

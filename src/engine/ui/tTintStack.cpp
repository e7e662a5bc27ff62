/*
 * Each modifier eases its level toward its target, and the stack turns level times weight into a
 * share of a budget of 1, walking from the last entry down and adding each share to white. The
 * return values of the modifiers' updates are gathered into mChanging, with the previous result
 * kept in mWasChanging.
 */
#include "engine/ui/tTintStack.hpp"

#include <cmath>
#include <numbers>

namespace Ekr
{
bool tTintModifier::fUpdate(f32 dt)
{
    if (mHold > 0.0f)
    {
        mHold -= dt;
        // The update that uses up the hold already fades; with no hold running, mTarget stays as
        // it was set.
        mTarget = mHold > 0.0f ? 1.0f : 0.0f;
    }
    mLevel += (mTarget - mLevel) * mRate;
    bool changing;
    bool full = false;
    const bool lit = mLevel > 0.05f;
    if (lit)
    {
        full = mLevel > 0.95f;
        // A settled full level stops counting as a change.
        changing = !(full && mWasFull != 0);
    }
    else
    {
        // Going dark is the last change.
        changing = mWasLit != 0;
    }
    mWasLit = lit ? 1 : 0;
    mWasFull = full ? 1 : 0;
    return changing;
}

bool tPulseTintModifier::fUpdate(f32 dt)
{
    bool pulsing = false;
    if (mLevel > 0.05f)
    {
        mPhase += dt / mPeriod;
        const f32 f = (std::sin(mPhase * 2.0f * std::numbers::pi_v<f32>) + 1.0f) * 0.5f * mAmplitude;
        mColour = mBaseColour * f;
        pulsing = true;
    }
    // Kept apart from the return so that a pulsing modifier still fades.
    const bool fading = tTintModifier::fUpdate(dt);
    return pulsing || fading;
}

void tTintStack::fUpdate(f32 dt)
{
    mWasChanging = mChanging;
    mTint = Math::tVec4f(1.0f, 1.0f, 1.0f, 1.0f);
    mChanging = 0;
    f32 budget = 1.0f;
    bool open = true;
    for (u32 i = mModifiers.fCount(); i-- > 0;)
    {
        tTintModifier* modifier = mModifiers[i];
        if (modifier == nullptr)
        {
            continue;
        }
        // Runs before the budget check, so modifiers that get no share still fade and report.
        if (modifier->fUpdate(dt))
        {
            mChanging = 1;
        }
        if (!open)
        {
            continue;
        }
        const f32 w = modifier->mWeight * modifier->mLevel;
        if (budget > w)
        {
            mTint = mTint + modifier->mColour * w;
            budget -= w;
        }
        else
        {
            mTint = mTint + modifier->mColour * budget;
            open = false;
        }
    }
}
} // namespace Ekr

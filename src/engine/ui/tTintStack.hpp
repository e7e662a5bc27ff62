#pragma once

// A model's tint as the sum of a stack of modifiers: flashes that fade in while something holds
// them on and fade out afterwards, and pulses that swing while they are lit. The stack is
// updated once a frame; the topmost modifiers take their weight's share first and the ones below
// share what is left.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/math/tVector.hpp"

namespace Ekr
{
class tTintModifier
{
public:
    virtual ~tTintModifier() = default;
    // Fades the level toward the target; true while the modifier changes.
    virtual bool fUpdate(f32 dt);

    Math::tVec4f mColour{0.0f, 0.0f, 0.0f, 0.0f};
    // The fade level, 0 to 1.
    f32 mLevel = 0.0f;
    // The modifier's share of the tint at full level.
    f32 mWeight = 1.0f;
    // 1 while held on, else 0.
    f32 mTarget = 0.0f;
    // The fraction of the way to the target covered per update (not per second).
    f32 mRate = 0.1f;
    // Seconds the modifier stays held on.
    f32 mHold = 0.0f;
    u8 mWasLit = 0;
    u8 mWasFull = 0;
};

class tPulseTintModifier : public tTintModifier
{
public:
    // While lit, the colour swings between 0 and the amplitude times the base colour.
    bool fUpdate(f32 dt) override;

    f32 mPeriod = 1.0f;
    f32 mPhase = 0.0f;
    Math::tVec4f mBaseColour{1.0f, 1.0f, 1.0f, 1.0f};
    f32 mAmplitude = 1.0f;
};

class tTintStack
{
public:
    // The stack does not own its modifiers; empty entries are skipped.
    tGrowableArray<tTintModifier*> mModifiers;
    Math::tVec4f mTint{1.0f, 1.0f, 1.0f, 1.0f};
    u16 mWasChanging = 0;
    u16 mChanging = 0;

    // Updates every modifier and sums the tint from the top of the stack down.
    void fUpdate(f32 dt);
};
} // namespace Ekr

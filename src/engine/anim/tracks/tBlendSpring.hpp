#pragma once

// A value that follows a target like a spring: each step moves it by a share of what is left,
// the share growing (or shrinking) from a start rate to an end rate over a ramp time. Rates are
// per thirtieth of a second, so a rate of 0.25 closes a quarter of the gap in 1/30 s. Game
// tracks and unit logics smooth their blend weights with it.

#include "engine/base/core/Types.hpp"

#include <algorithm>

namespace Ekr
{
struct tBlendSpring
{
    f32 mValue = 0.0f;
    f32 mStartRate = 0.0f;
    f32 mEndRate = 0.0f;
    f32 mRampTime = 0.0f;
    f32 mElapsed = 0.0f;

    void fStep(f32 target, f32 dt) noexcept
    {
        // A ramp of no length runs at the end rate at once.
        const f32 ramp = mRampTime > 0.0f ? std::min(mElapsed / mRampTime, 1.0f) : 1.0f;
        const f32 rate = mStartRate + (mEndRate - mStartRate) * ramp;
        mValue += (dt / (1.0f / 30.0f)) * rate * (target - mValue);
        mElapsed += dt;
    }
};
} // namespace Ekr

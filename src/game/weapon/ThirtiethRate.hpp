#pragma once

// An approach given as the share of the remaining way that a thirtieth of a second takes (a
// turret's flip, its barrel's pitch, its turn toward its aim: v += rate x (target - v) at 30
// frames a second). A step of s takes what s / (1/30) such thirtieths take one after another, so
// that the approach lasts as long in game time at every frame step; at a thirtieth this is the
// rate itself. A rate of 1 or more arrives within a thirtieth, and so within any step.

#include "engine/base/core/Types.hpp"

#include <algorithm>
#include <cmath>

namespace Gav::ThirtiethRate
{
inline constexpr Ekr::f32 cThirtieth = 0.033333335f;

// The share of the remaining way that a step of s takes, in [0, 1].
inline Ekr::f32 fShareOfStep(Ekr::f32 rate, Ekr::f32 s) noexcept
{
    if (s <= 0.0f || rate <= 0.0f)
    {
        return 0.0f;
    }
    return 1.0f - std::pow(std::max(1.0f - rate, 0.0f), s / cThirtieth);
}
} // namespace Gav::ThirtiethRate

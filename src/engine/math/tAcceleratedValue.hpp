#pragma once

// A value that follows a target with bounded acceleration: it speeds up toward the target and
// brakes in time to stop on it. Turrets, door hinges and dials move with it.

#include "engine/base/core/Types.hpp"

namespace Ekr::Math
{
struct tAcceleratedValue
{
    // One step of dt toward the target; nothing moves when dt is not above 0.
    void fStep(f32 target, f32 dt) noexcept;

    f32 mValue = 0.f;
    f32 mVelocity = 0.f;
    f32 mAcceleration = 2.f;
};
} // namespace Ekr::Math

#pragma once

// The game's effects, advanced once per world frame by the engine tick.

#include "engine/base/core/Types.hpp"

namespace Ekr
{
class tGameEffects
{
public:
    static tGameEffects& fInstance();
    void fTick(f32 time) noexcept { mTickedTime += time; }
    f32 fTickedTime() const noexcept { return mTickedTime; }

private:
    f32 mTickedTime = 0.0f;
};
} // namespace Ekr

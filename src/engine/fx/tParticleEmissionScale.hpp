#pragma once

// The factor by which particle systems scale their emission rates. The game installs the
// function that chooses it (from the number of live particles, say); without one it is 1.

#include "engine/base/core/Types.hpp"

namespace Ekr::Effects
{
class tParticleEmissionScale
{
public:
    using tFunction = f32 (*)();

    // Null takes the function away.
    static void fInstall(tFunction function) noexcept;
    static tFunction fInstalled() noexcept;
    static f32 fCurrent() noexcept;
};
} // namespace Ekr::Effects

#include "engine/fx/EffectRandom.hpp"

#include "engine/math/tRandom.hpp"

#include <cmath>

namespace Ekr::Effects
{
u32 fDrawSeed() noexcept
{
    const f32 r = tRandom::fObjectiveRand().fFloatZeroToOne();
    // r is below 1, so the sum stays below 2^32.
    return static_cast<u32>(std::floor(static_cast<f64>(r) * 4294967296.0 + 0.5));
}
} // namespace Ekr::Effects

#include "engine/fx/EffectRandom.hpp"

#include "engine/math/tRandom.hpp"

namespace Ekr::Effects
{
u32 fDrawSeed() noexcept
{
    return tRandom::fSeedFromDraw(tRandom::fObjectiveRand().fFloatZeroToOne());
}
} // namespace Ekr::Effects

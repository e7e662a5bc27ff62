#include "engine/fx/tParticleEmissionScale.hpp"

#include <atomic>

namespace Ekr::Effects
{
namespace
{
// Emitters on the run-list workers read it while the main thread may install it.
std::atomic<tParticleEmissionScale::tFunction> gFunction{nullptr};
} // namespace

void tParticleEmissionScale::fInstall(tFunction function) noexcept
{
    gFunction.store(function, std::memory_order_release);
}

tParticleEmissionScale::tFunction tParticleEmissionScale::fInstalled() noexcept
{
    return gFunction.load(std::memory_order_acquire);
}

f32 tParticleEmissionScale::fCurrent() noexcept
{
    const tFunction function = fInstalled();
    return function != nullptr ? function() : 1.0f;
}
} // namespace Ekr::Effects

/*
 * Counts the updates that arrive with no pause bit set while a mesh is present, on one instance
 * built at first use.
 */
#include "engine/nav/tNavMeshSystem.hpp"

#include "engine/base/core/tNeverDestroyed.hpp"

namespace Ekr::Pathfinding
{
tNavMeshSystem& tNavMeshSystem::fInstance() noexcept
{
    static tNeverDestroyed<tNavMeshSystem> instance;
    return instance.fGet();
}

void tNavMeshSystem::fUpdate(f32, u16 pauseMask) noexcept
{
    if (pauseMask != 0 || !fHasMesh())
    {
        return;
    }
    ++mUpdateCount;
}
} // namespace Ekr::Pathfinding

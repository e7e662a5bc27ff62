#include "engine/nav/mesh/tNavMeshManager.hpp"

#include "engine/base/core/tNeverDestroyed.hpp"

namespace Ekr::Pathfinding
{
tNavMeshManager& tNavMeshManager::fInstance() noexcept
{
    static tNeverDestroyed<tNavMeshManager> instance;
    return instance.fGet();
}

void tNavMeshManager::fUpdate(f32, u16 pauseMask) noexcept
{
    if (pauseMask != 0 || !fHasMesh())
    {
        return;
    }
    ++mUpdateCount;
}
} // namespace Ekr::Pathfinding

#include "engine/nav/tNavObstacleManager.hpp"

#include "engine/base/core/tNeverDestroyed.hpp"
#include "engine/nav/mesh/tNavMeshManager.hpp"

namespace Ekr
{
tNavObstacleManager& tNavObstacleManager::fInstance() noexcept
{
    static tNeverDestroyed<tNavObstacleManager> instance;
    return instance.fGet();
}

bool tNavObstacleManager::fAddSphere(const tNavObstacleSphere&, u32, u32 (&handles)[cTierCount]) noexcept
{
    mAddCount.fetch_add(1, std::memory_order_relaxed);
    for (u32& handle : handles)
    {
        handle = 0;
    }
    return Pathfinding::tNavMeshManager::fInstance().fHasMesh();
}

bool tNavObstacleManager::fAddObb(const Math::tObbf&, u32, u32 (&handles)[cTierCount]) noexcept
{
    mAddCount.fetch_add(1, std::memory_order_relaxed);
    for (u32& handle : handles)
    {
        handle = 0;
    }
    return Pathfinding::tNavMeshManager::fInstance().fHasMesh();
}

bool tNavObstacleManager::fRemove(u32 (&handles)[cTierCount]) noexcept
{
    mRemoveCount.fetch_add(1, std::memory_order_relaxed);
    for (u32& handle : handles)
    {
        handle = 0;
    }
    return Pathfinding::tNavMeshManager::fInstance().fHasMesh();
}
} // namespace Ekr

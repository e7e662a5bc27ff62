/*
 * Passes obstacle requests on to the navigation-mesh manager and counts them on the way. The
 * caller owns the handle array: an add fills it, and the same array must come back to fRemove. The
 * two counters are the only state kept here.
 */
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

bool tNavObstacleManager::fAddSphere(const tNavObstacleSphere& sphere, u32 flags,
                                     u32 (&handles)[cTierCount]) noexcept
{
    // Counted before the outcome is known, so refused adds count as well. Relaxed order is enough,
    // as no other data is published through the counter.
    mAddCount.fetch_add(1, std::memory_order_relaxed);
    return Pathfinding::tNavMeshManager::fInstance().fAddCylinderObstacle(sphere.mCenter, sphere.mRadius,
                                                                          static_cast<u8>(flags), handles);
}

bool tNavObstacleManager::fAddObb(const Math::tObbf& box, u32 flags, u32 (&handles)[cTierCount]) noexcept
{
    mAddCount.fetch_add(1, std::memory_order_relaxed);
    const Pathfinding::tNavObstacleBox obstacle{box.mCenter,    box.mAxes[0],   box.mAxes[1],  box.mAxes[2],
                                                box.mExtents.x, box.mExtents.y, box.mExtents.z};
    return Pathfinding::tNavMeshManager::fInstance().fAddBoxObstacle(obstacle, static_cast<u8>(flags),
                                                                     handles);
}

bool tNavObstacleManager::fRemove(u32 (&handles)[cTierCount]) noexcept
{
    mRemoveCount.fetch_add(1, std::memory_order_relaxed);
    Pathfinding::tNavMeshManager& manager = Pathfinding::tNavMeshManager::fInstance();
    if (!manager.fHasMesh())
    {
        // The meshes went with their level, and the obstacles with them.
        for (u32& handle : handles)
        {
            // Clearing the array keeps handles of the vanished mesh from being passed to a later
            // one.
            handle = 0;
        }
        return false;
    }
    return manager.fRemoveObstacles(handles);
}
} // namespace Ekr

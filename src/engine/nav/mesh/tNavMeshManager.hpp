#pragma once

// The one owner of run-time navigation: per tier (one per agent size class) a tile cache of
// compressed heightfield layers, the navigation mesh built from it and a query object; the
// crowd that moves every agent; the live agents; and the support objects the tile caches are
// given. The scene graph advances it once per tick; shape entities carve or slow it through
// obstacles; tile sets fill it.

#include "engine/base/core/Types.hpp"
#include "engine/math/tVector.hpp"
#include "engine/nav/mesh/tNavMeshCrowd.hpp"
#include "engine/nav/mesh/tNavMeshSettings.hpp"
#include "engine/nav/mesh/tNavMeshTileCache.hpp"
#include "engine/nav/mesh/tNavMeshTileSupport.hpp"

#include <memory>
#include <vector>

class dtNavMeshQuery;

namespace Ekr
{
class tDebugDraw;
template <typename T>
class tNeverDestroyed;
} // namespace Ekr

namespace Ekr::Pathfinding
{
class tNavMeshAgent;
struct tNavMeshSetHeader;

// An obstacle box: its centre, unit axes and half extents.
struct tNavObstacleBox
{
    Math::tVec3f mPosition;
    Math::tVec3f mAxisX;
    Math::tVec3f mAxisY;
    Math::tVec3f mAxisZ;
    f32 mExtentX;
    f32 mExtentY;
    f32 mExtentZ;
};

class tNavMeshManager
{
public:
    static constexpr s32 cQueryNodes = 2048;
    static constexpr s32 cMaxObstacles = 128;

    static tNavMeshManager& fInstance() noexcept;

    // Frees the tier's objects and makes new ones from the header; false when one of them
    // does not start (the later ones are then left as they were or null).
    bool fCreateTierObjects(u32 tier, const tNavMeshSetHeader& header);
    // Frees every tier and purges the crowd.
    void fFreeTiers() noexcept;

    // Applies pending obstacles and moves the crowd; nothing while no navigation is loaded or
    // while the scene graph is paused.
    void fUpdate(f32 dt, u16 pauseMask);

    bool fHasMesh() const noexcept { return mNavMeshes[0] != nullptr; }
    tNavMeshTileCache* fTileCache(u32 tier) const noexcept
    {
        return tier < cNumNavMeshTiers ? mTileCaches[tier].get() : nullptr;
    }
    dtNavMesh* fNavMesh(u32 tier) const noexcept
    {
        return tier < cNumNavMeshTiers ? mNavMeshes[tier] : nullptr;
    }
    dtNavMeshQuery* fQuery(u32 tier) const noexcept
    {
        return tier < cNumNavMeshTiers ? mQueries[tier] : nullptr;
    }
    tNavMeshCrowd& fCrowd() noexcept { return mCrowd; }
    // Starts the crowd over the loaded tiers with the project's tier sizes.
    bool fInitCrowd();

    // A standing cylinder as tall as the sphere is wide, centred under the sphere; area 0
    // widens it by each tier's agent radius. False at the first tier that refuses it (the
    // tiers before keep theirs) or when nothing is loaded.
    bool fAddCylinderObstacle(const Math::tVec3f& center, f32 radius, u8 area,
                              tNavObstacleRef (&out)[cNumNavMeshTiers]);
    // The box's footprint as an upright prism as tall as the box; area 0 widens the footprint
    // by each tier's agent radius.
    bool fAddBoxObstacle(const tNavObstacleBox& box, u8 area, tNavObstacleRef (&out)[cNumNavMeshTiers]);
    // Removed references become 0; false at the first tier that refuses.
    bool fRemoveObstacles(tNavObstacleRef (&refs)[cNumNavMeshTiers]);
    // Removes every live obstacle whose bounds hold the point.
    bool fRemoveObstaclesAt(const Math::tVec3f& point);

    void fRegisterAgent(tNavMeshAgent* agent);
    void fUnregisterAgent(tNavMeshAgent* agent) noexcept;
    u32 fAgentCount() const noexcept { return static_cast<u32>(mAgents.size()); }

    tNavMeshTileCompressor& fCompressor() noexcept { return mCompressor; }

    // Draws a tier's mesh with its query's closed list, then its live obstacles; nothing for a
    // tier without a mesh.
    void fDebugRenderTier(u32 tier, tDebugDraw& geometry) const;
    // The tier NavMesh_RenderNavMesh names, if any.
    void fDebugRender(tDebugDraw& geometry) const;
    // Where agents draw their crowd proxies when asked to; null draws nothing.
    void fSetDebugGeometry(tDebugDraw* geometry) noexcept { mDebugGeometry = geometry; }
    tDebugDraw* fDebugGeometry() const noexcept { return mDebugGeometry; }

private:
    friend class Ekr::tNeverDestroyed<tNavMeshManager>;
    tNavMeshManager() = default;
    ~tNavMeshManager();

    void fFreeTier(u32 tier) noexcept;

    std::unique_ptr<tNavMeshTileCache> mTileCaches[cNumNavMeshTiers];
    dtNavMesh* mNavMeshes[cNumNavMeshTiers] = {nullptr, nullptr, nullptr};
    dtNavMeshQuery* mQueries[cNumNavMeshTiers] = {nullptr, nullptr, nullptr};
    std::vector<tNavMeshAgent*> mAgents;
    tNavMeshCrowd mCrowd;
    tNavMeshTileProcess mProcess;
    tNavMeshLinearAllocator mAllocator;
    tNavMeshTileCompressor mCompressor;
    tDebugDraw* mDebugGeometry = nullptr;
    // Draw the off-mesh connections and the query's closed list.
    u8 mDebugDrawFlags = 3;
};
} // namespace Ekr::Pathfinding

/*
 * Builds, updates, edits and draws the run-time navigation of every tier. fCreateTierObjects makes
 * a tier's tile cache, mesh and query from a set header, and fInitCrowd then hands the finished
 * meshes to the crowd. Obstacle calls go to the tile cache of each tier in turn and yield one
 * reference per tier; the mesh itself changes later, when fUpdate runs the caches ahead of the
 * crowd. Tier 0 stands for the whole: without its mesh fUpdate does nothing, and without its cache
 * no obstacle is added.
 */
#include "engine/nav/mesh/tNavMeshManager.hpp"

#include "engine/base/core/tNeverDestroyed.hpp"
#include "engine/math/tObb.hpp"
#include "engine/nav/mesh/NavMeshDevVars.hpp"
#include "engine/nav/mesh/tNavMeshDebugDraw.hpp"
#include "engine/nav/mesh/tNavMeshSetHeader.hpp"
#include "engine/scene/render/tDebugDraw.hpp"

#include <recastnavigation/DetourDebugDraw.h>

#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/Recast.h>

#include <algorithm>
#include <cstring>

namespace Ekr::Pathfinding
{
tNavMeshManager& tNavMeshManager::fInstance() noexcept
{
    static tNeverDestroyed<tNavMeshManager> instance;
    return instance.fGet();
}

// Members are destroyed in reverse order of declaration, so mProcess, mAllocator and mCompressor
// would go before the tile caches that were given their addresses. Freeing the tiers here ends the
// caches while those objects still exist.
tNavMeshManager::~tNavMeshManager()
{
    fFreeTiers();
}

// The query refers to the mesh, so it goes first. Nulling the pointers makes a second call
// harmless, since the library's free functions accept null, and lets fHasMesh report the tier 0
// mesh as gone.
void tNavMeshManager::fFreeTier(u32 tier) noexcept
{
    dtFreeNavMeshQuery(mQueries[tier]);
    mQueries[tier] = nullptr;
    dtFreeNavMesh(mNavMeshes[tier]);
    mNavMeshes[tier] = nullptr;
    mTileCaches[tier].reset();
}

void tNavMeshManager::fFreeTiers() noexcept
{
    for (u32 t = 0; t < cNumNavMeshTiers; ++t)
    {
        fFreeTier(t);
    }
    mCrowd.fPurge();
}

bool tNavMeshManager::fCreateTierObjects(u32 tier, const tNavMeshSetHeader& header)
{
    if (tier >= cNumNavMeshTiers)
    {
        return false;
    }
    dtTileCacheParams cacheParams{};
    std::memcpy(cacheParams.orig, header.mOrig, sizeof(cacheParams.orig));
    cacheParams.cs = header.mCellSize;
    cacheParams.ch = header.mCellHeight;
    cacheParams.width = static_cast<int>(header.mTileWidth);
    cacheParams.height = static_cast<int>(header.mTileHeight);
    // Only the three walkable values differ by tier; the origin, cell sizes and limits are common
    // to all tiers.
    cacheParams.walkableHeight = header.mWalkableHeight[tier];
    cacheParams.walkableRadius = header.mWalkableRadius[tier];
    cacheParams.walkableClimb = header.mWalkableClimb[tier];
    cacheParams.maxSimplificationError = header.mMaxSimplificationError;
    cacheParams.maxTiles = header.mMaxTiles;
    cacheParams.maxObstacles = cMaxObstacles;

    dtNavMeshParams meshParams{};
    std::memcpy(meshParams.orig, header.mOrig, sizeof(meshParams.orig));
    // The header counts a tile in cells while the mesh wants world units: 48 cells of 0.25 make a
    // tile 12 wide. Cache and mesh must agree on this and on the origin, or the tiles built from
    // the layers would land in the wrong grid squares.
    meshParams.tileWidth = static_cast<f32>(header.mTileWidth) * header.mCellSize;
    meshParams.tileHeight = static_cast<f32>(header.mTileHeight) * header.mCellSize;
    meshParams.maxTiles = header.mMaxTiles;
    meshParams.maxPolys = header.mMaxPolys;

    mTileCaches[tier].reset();
    mTileCaches[tier] = std::make_unique<tNavMeshTileCache>();
    if (dtStatusFailed(mTileCaches[tier]->fInit(cacheParams, &mAllocator, &mCompressor, &mProcess)))
    {
        mTileCaches[tier].reset();
        return false;
    }
    dtFreeNavMesh(mNavMeshes[tier]);
    mNavMeshes[tier] = dtAllocNavMesh();
    if (mNavMeshes[tier] == nullptr || dtStatusFailed(mNavMeshes[tier]->init(&meshParams)))
    {
        // A mesh that did not start must not stay in the array, because the other methods take a
        // non-null pointer as a usable mesh.
        dtFreeNavMesh(mNavMeshes[tier]);
        mNavMeshes[tier] = nullptr;
        return false;
    }
    dtFreeNavMeshQuery(mQueries[tier]);
    mQueries[tier] = dtAllocNavMeshQuery();
    if (mQueries[tier] == nullptr)
    {
        return false;
    }
    // The node count caps how far one search can spread; a path search that runs out of nodes ends
    // with a partial path. A query that fails here stays in its slot until fFreeTier or the next
    // creation frees it.
    return !dtStatusFailed(mQueries[tier]->init(mNavMeshes[tier], cQueryNodes));
}

// The crowd receives the mesh pointers as they are now, so the tiers have to be created first, and
// the crowd started again if a mesh is replaced.
bool tNavMeshManager::fInitCrowd()
{
    const tNavMeshSettings& settings = fProjectNavMeshSettings();
    tNavMeshCrowdTier tiers[cNumNavMeshTiers];
    for (u32 t = 0; t < cNumNavMeshTiers; ++t)
    {
        tiers[t] = {settings.Tiers[t].MaxAgentRadius, settings.Tiers[t].MaxAgentHeight, mNavMeshes[t]};
    }
    return mCrowd.fInit(tiers);
}

void tNavMeshManager::fUpdate(f32 dt, u16 pauseMask)
{
    if (pauseMask != 0 || !fHasMesh())
    {
        return;
    }
    for (u32 t = 0; t < cNumNavMeshTiers; ++t)
    {
        if (mTileCaches[t] != nullptr && mNavMeshes[t] != nullptr)
        {
            // The caches run before the crowd, so agents step over a mesh that already has this
            // tick's obstacle changes.
            mTileCaches[t]->fUpdate(dt, mNavMeshes[t]);
        }
    }
    mCrowd.fUpdate(dt);
}

bool tNavMeshManager::fAddCylinderObstacle(const Math::tVec3f& center, f32 radius, u8 area,
                                           tNavObstacleRef (&out)[cNumNavMeshTiers])
{
    // Cleared up front so that after a failure a tier that was not reached reads 0, which
    // fRemoveObstacles accepts; the caller can pass the same array there to take back the tiers
    // that succeeded.
    std::fill(std::begin(out), std::end(out), 0u);
    if (mTileCaches[0] == nullptr)
    {
        return false;
    }
    // The base sits one radius below the centre: a sphere of radius 1 at height 1 gives a cylinder
    // from 0 to 2.
    const f32 base[3] = {center.x, center.y - radius, center.z};
    for (u32 t = 0; t < cNumNavMeshTiers; ++t)
    {
        tNavMeshTileCache* cache = mTileCaches[t].get();
        if (cache == nullptr)
        {
            return false;
        }
        // Agents are steered as points on the mesh, so a hole must grow by their radius to keep
        // their bodies out. Other areas stay walkable and keep their true size.
        const f32 widened = area == cNavAreaNull ? radius + cache->fParams().walkableRadius : radius;
        if (dtStatusFailed(cache->fAddCylinderObstacle(base, widened, 2.f * radius, area, &out[t])))
        {
            return false;
        }
    }
    return true;
}

bool tNavMeshManager::fAddBoxObstacle(const tNavObstacleBox& box, u8 area,
                                      tNavObstacleRef (&out)[cNumNavMeshTiers])
{
    std::fill(std::begin(out), std::end(out), 0u);
    if (mTileCaches[0] == nullptr)
    {
        return false;
    }
    // Neighbouring entries differ in one sign, so the corners run round the footprint without
    // crossing. The direction matters too: rcOffsetPoly takes outward from the winding, and the
    // reverse order would shrink the shape.
    static constexpr f32 signs[4][2] = {{1.f, 1.f}, {-1.f, 1.f}, {-1.f, -1.f}, {1.f, -1.f}};
    f32 corners[4 * 3];
    for (u32 i = 0; i < 4; ++i)
    {
        // Corners of the bottom face: centre (12, 0, 12) with half extents of 1 gives (13, -1,
        // 13), (11, -1, 13), (11, -1, 11) and (13, -1, 11).
        const Math::tVec3f corner = box.mPosition + box.mAxisX * (signs[i][0] * box.mExtentX) -
                                    box.mAxisY * box.mExtentY + box.mAxisZ * (signs[i][1] * box.mExtentZ);
        corners[i * 3] = corner.x;
        corners[i * 3 + 1] = corner.y;
        corners[i * 3 + 2] = corner.z;
    }
    // The vertical span is measured along world y, so it equals the box's own when mAxisY points
    // straight up.
    const f32 baseY = box.mPosition.y - box.mExtentY;
    const f32 height = 2.f * box.mExtentY;
    for (u32 t = 0; t < cNumNavMeshTiers; ++t)
    {
        tNavMeshTileCache* cache = mTileCaches[t].get();
        if (cache == nullptr)
        {
            return false;
        }
        dtStatus status;
        if (area == cNavAreaNull)
        {
            // At most 8 points (a bevel pair per corner); the library wants a spare slot.
            f32 widened[9 * 3];
            const int count = rcOffsetPoly(corners, 4, cache->fParams().walkableRadius, widened, 9);
            // rcOffsetPoly returns 0 when its result does not fit; the obstacle then goes in with
            // its plain footprint instead of being lost.
            status = count >= 3 ? cache->fAddConvexObstacle(widened, static_cast<u32>(count), baseY, height,
                                                            area, &out[t])
                                : cache->fAddConvexObstacle(corners, 4, baseY, height, area, &out[t]);
        }
        else
        {
            status = cache->fAddConvexObstacle(corners, 4, baseY, height, area, &out[t]);
        }
        if (dtStatusFailed(status))
        {
            return false;
        }
    }
    return true;
}

bool tNavMeshManager::fRemoveObstacles(tNavObstacleRef (&refs)[cNumNavMeshTiers])
{
    if (mTileCaches[0] == nullptr)
    {
        return false;
    }
    for (u32 t = 0; t < cNumNavMeshTiers; ++t)
    {
        tNavMeshTileCache* cache = mTileCaches[t].get();
        if (cache == nullptr || dtStatusFailed(cache->fRemoveObstacle(refs[t])))
        {
            return false;
        }
        // Zeroed only once the cache has accepted the removal, so a failed call can be repeated:
        // if tier 1 refuses, the array holds 0 for tier 0 and the old references for the rest.
        refs[t] = 0;
    }
    return true;
}

// A tier without a cache is skipped here rather than refused, so the call succeeds when nothing is
// loaded.
bool tNavMeshManager::fRemoveObstaclesAt(const Math::tVec3f& point)
{
    for (u32 t = 0; t < cNumNavMeshTiers; ++t)
    {
        tNavMeshTileCache* cache = mTileCaches[t].get();
        if (cache == nullptr)
        {
            continue;
        }
        // Matches are gathered first and removed afterwards, so the scan does not run over
        // obstacles whose state a removal may be changing. The array has room for as many
        // obstacles as each cache is created with.
        tNavObstacleRef found[cMaxObstacles];
        u32 count = 0;
        for (s32 i = 0; i < cache->fObstacleCount() && count < cMaxObstacles; ++i)
        {
            const tNavMeshObstacle& obstacle = cache->fObstacle(i);
            if (obstacle.mState != tNavObstacleState::cProcessing &&
                obstacle.mState != tNavObstacleState::cProcessed)
            {
                continue;
            }
            f32 min[3];
            f32 max[3];
            obstacle.fBounds(min, max);
            // Both ends are inclusive and the bounds are axis-aligned, so a point in a corner of
            // the bounds of a turned box counts even though it lies outside the box.
            if (point.x >= min[0] && point.x <= max[0] && point.y >= min[1] && point.y <= max[1] &&
                point.z >= min[2] && point.z <= max[2])
            {
                found[count++] = cache->fObstacleRef(i);
            }
        }
        for (u32 i = 0; i < count; ++i)
        {
            if (dtStatusFailed(cache->fRemoveObstacle(found[i])))
            {
                return false;
            }
        }
    }
    return true;
}

void tNavMeshManager::fDebugRenderTier(u32 tier, tDebugDraw& geometry) const
{
    if (tier >= cNumNavMeshTiers || mNavMeshes[tier] == nullptr)
    {
        return;
    }
    tNavMeshDebugDraw draw(geometry);
    if (mQueries[tier] != nullptr)
    {
        duDebugDrawNavMeshWithClosedList(&draw, *mNavMeshes[tier], *mQueries[tier], mDebugDrawFlags);
    }
    else
    {
        duDebugDrawNavMesh(&draw, *mNavMeshes[tier], mDebugDrawFlags);
    }
    const tNavMeshTileCache* cache = mTileCaches[tier].get();
    if (cache == nullptr)
    {
        return;
    }
    for (s32 i = 0; i < cache->fObstacleCount(); ++i)
    {
        const tNavMeshObstacle& obstacle = cache->fObstacle(i);
        // Anything but an empty slot is drawn, so an obstacle shows before fUpdate has applied it
        // to the mesh.
        if (obstacle.mState == tNavObstacleState::cEmpty)
        {
            continue;
        }
        f32 min[3];
        f32 max[3];
        obstacle.fBounds(min, max);
        // An upright shape as wide as the bounds across x and as tall as they are.
        const f32 radius = (max[0] - min[0]) * 0.5f;
        Math::tObbf shape;
        shape.mCenter =
            Math::tVec3f((min[0] + max[0]) * 0.5f, (min[1] + max[1]) * 0.5f, (min[2] + max[2]) * 0.5f);
        shape.mAxes[0] = Math::tVec3f(1.f, 0.f, 0.f);
        shape.mAxes[1] = Math::tVec3f(0.f, 1.f, 0.f);
        shape.mAxes[2] = Math::tVec3f(0.f, 0.f, 1.f);
        shape.mExtents = Math::tVec3f(radius, (max[1] - min[1]) * 0.5f, radius);
        const Math::tVec4f colour = draw.fColour(draw.areaToCol(obstacle.mArea));
        geometry.fAddShapeRenderable(shape, Math::tVec4f(colour.x, colour.y, colour.z, 0.5f));
    }
}

void tNavMeshManager::fDebugRender(tDebugDraw& geometry) const
{
    // The variable is one above the tier, leaving 0 for off: 2 draws tier 1. Values past the last
    // tier are turned away by fDebugRenderTier.
    const u32 tier = NavMeshDevVars::gRenderNavMesh;
    if (tier > 0)
    {
        fDebugRenderTier(tier - 1, geometry);
    }
}

// The list holds bare pointers and does not own the agents. Duplicates are not filtered: an agent
// added twice counts twice and needs two removals.
void tNavMeshManager::fRegisterAgent(tNavMeshAgent* agent)
{
    mAgents.push_back(agent);
}

// An agent that is not in the list is ignored.
void tNavMeshManager::fUnregisterAgent(tNavMeshAgent* agent) noexcept
{
    const auto it = std::find(mAgents.begin(), mAgents.end(), agent);
    if (it != mAgents.end())
    {
        mAgents.erase(it);
    }
}
} // namespace Ekr::Pathfinding

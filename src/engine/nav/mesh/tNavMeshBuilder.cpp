/*
 * Turns level triangles and marked volumes into a navigation mesh for each tier. A build first
 * checks the bounds and flattens the gathered input into arrays with a chunk tree, then takes the
 * tiers in turn: the manager creates the tier's objects, each tile is rasterised into compressed
 * layers for the tile cache, and a second pass makes mesh tiles from that cache. The input arrays
 * are shared by all tiers, so they are cleared only when the build ends or a tier fails. Apart
 * from this, a test agent plans a path between two set points for debug drawing.
 */
#include "engine/nav/mesh/tNavMeshBuilder.hpp"

#include "engine/base/core/NumberConversion.hpp"
#include "engine/nav/mesh/tNavMeshDebugDraw.hpp"
#include "engine/nav/mesh/tNavMeshManager.hpp"
#include "engine/nav/mesh/tNavMeshSetHeader.hpp"

#include <recastnavigation/DebugDraw.h>
#include <recastnavigation/DetourAlloc.h>
#include <recastnavigation/DetourTileCacheBuilder.h>
#include <recastnavigation/RecastDump.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Ekr::Pathfinding
{
namespace
{
// The scratch of one tile rasterisation, freed whatever way it ends.
struct tRasterScratch
{
    rcHeightfield* mSolid = nullptr;
    unsigned char* mTriAreas = nullptr;
    rcCompactHeightfield* mCompact = nullptr;
    rcHeightfieldLayerSet* mLayers = nullptr;

    // The library's free functions accept null, so an early return may leave any of these unset.
    // The triangle areas come from new[] and need delete[]; the others come from the library's own
    // allocators.
    ~tRasterScratch()
    {
        rcFreeHeightfieldLayerSet(mLayers);
        rcFreeCompactHeightfield(mCompact);
        delete[] mTriAreas;
        rcFreeHeightField(mSolid);
    }
};
} // namespace

tNavMeshBuilder::tNavMeshBuilder() = default;
tNavMeshBuilder::~tNavMeshBuilder() = default;

void tNavMeshBuilder::fClearInputGeometry()
{
    mVertices.clear();
    mTriangles.clear();
    mNormals.clear();
    mCarveVolumes.clear();
    mSlowVolumes.clear();
    mChunkyMesh.reset();
    mExtraCarve.clear();
    mExtraSlow.clear();
}

// Replaces the stored input with what the source gathers plus the caller's extras. The extras are
// consumed: triangles are appended and cleared, volumes are swapped out. When the source is null
// or fails, the return comes before that and the caller's lists stay untouched. False also means
// that there were no triangles or that the chunk tree could not be built.
bool tNavMeshBuilder::fGatherInputGeometry(tNavMeshInputSource* source,
                                           std::vector<Math::tTrianglef>& extraTriangles,
                                           std::vector<tNavMeshVolume>& extraCarve,
                                           std::vector<tNavMeshVolume>& extraSlow)
{
    fClearInputGeometry();
    tNavMeshInput input;
    if (source == nullptr || !source->fGather(input))
    {
        return false;
    }
    input.mTriangles.insert(input.mTriangles.end(), extraTriangles.begin(), extraTriangles.end());
    extraTriangles.clear();
    mCarveVolumes = std::move(input.mCarve);
    mSlowVolumes = std::move(input.mSlow);
    // The members were emptied at the top, so the swap hands the caller empty lists back.
    mExtraCarve.swap(extraCarve);
    mExtraSlow.swap(extraSlow);
    if (input.mTriangles.empty())
    {
        return false;
    }
    const size_t count = input.mTriangles.size();
    // Corners are not shared between triangles: each one has nine floats and three indices of its
    // own, so triangle 2 uses vertices 6, 7 and 8.
    mVertices.reserve(count * 9);
    mTriangles.reserve(count * 3);
    mNormals.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        const Math::tTrianglef& t = input.mTriangles[i];
        for (const Math::tVec3f* v : {&t.mA, &t.mB, &t.mC})
        {
            mVertices.push_back(v->x);
            mVertices.push_back(v->y);
            mVertices.push_back(v->z);
        }
        const s32 first = static_cast<s32>(i * 3);
        mTriangles.insert(mTriangles.end(), {first, first + 1, first + 2});
        // The cross product of two successive edges is perpendicular to the triangle, and its
        // direction follows the winding.
        Math::tVec3f normal = (t.mB - t.mA).fCross(t.mC - t.mB);
        const f32 length = normal.fLength();
        // A triangle without area has no direction, and dividing by its length would give NaN or
        // huge values, so it gets the up vector.
        mNormals.push_back(std::fabs(length) <= 1e-5f ? Math::tVec3f(0.f, 1.f, 0.f) : normal / length);
    }
    mChunkyMesh = std::make_unique<tNavMeshChunkyMesh>();
    if (!mChunkyMesh->fBuild(mVertices.data(), mTriangles.data(), static_cast<s32>(count),
                             cTrianglesPerChunk))
    {
        mChunkyMesh.reset();
        return false;
    }
    return true;
}

bool tNavMeshBuilder::fBuild(const Math::tVec3f& boundsMin, const Math::tVec3f& boundsMax,
                             tNavMeshInputSource* source, std::vector<Math::tTrianglef>& extraTriangles,
                             std::vector<tNavMeshVolume>& extraCarve, std::vector<tNavMeshVolume>& extraSlow)
{
    if (mContext.fLogEnabled())
    {
        // Starts the log afresh, so the dump at the end holds the messages of this build alone.
        mContext.resetLog();
    }
    mSettings.mBoundsMin = boundsMin;
    mSettings.mBoundsMax = boundsMax;
    mSettings.fReadFrom(fProjectNavMeshSettings());
    // The bounds come from the level and the cell size from the project: a grid that no int
    // holds, or with more tiles than a tier has slots, is refused before the library sizes it.
    const f64 cellSize = mSettings.mCellSize;
    // Worked out in doubles, so that a tiny cell size gives a large number to compare instead of
    // an integer overflow.
    const f64 across = (static_cast<f64>(boundsMax.x) - boundsMin.x) / cellSize;
    const f64 down = (static_cast<f64>(boundsMax.z) - boundsMin.z) / cellSize;
    // At least 1, because it divides below.
    const f64 side = std::max<u32>(mSettings.mTileSize, 1u);
    // The comparisons are negated so that NaN, which fails every comparison, is refused too. For
    // example, 1000 units at a cell size of 0.25 are 4000 cells; with tiles of 48 cells that is 84
    // a side and 7056 tiles, which passes.
    if (!(cellSize > 0.0) || !(std::fabs(across) < 2e9) || !(std::fabs(down) < 2e9) ||
        std::ceil(std::max(across, 0.0) / side) * std::ceil(std::max(down, 0.0) / side) > 16384.0)
    {
        mContext.log(RC_LOG_ERROR, "fBuild: The bounds give a grid no tier holds.");
        return false;
    }
    // A failed gather leaves no chunk tree: every tile then reports the missing input.
    fGatherInputGeometry(source, extraTriangles, extraCarve, extraSlow);

    const f32 bmin[3] = {boundsMin.x, boundsMin.y, boundsMin.z};
    const f32 bmax[3] = {boundsMax.x, boundsMax.y, boundsMax.z};
    int gridWidth = 0;
    int gridHeight = 0;
    rcCalcGridSize(bmin, bmax, mSettings.mCellSize, &gridWidth, &gridHeight);
    const tNavMeshTileBudget budget = fTileBudget(gridWidth, gridHeight, mSettings.mTileSize);
    mMaxTiles = budget.mMaxTiles;
    mMaxPolys = budget.mMaxPolys;

    // One header describes all tiers: origin, tile size, budget and cell size are common, while
    // height, radius and climb have an entry per tier.
    tNavMeshSetHeader header{};
    header.mMagic = cNavMeshSetMagic;
    header.mVersion = cNavMeshSetVersion;
    std::memcpy(header.mOrig, bmin, sizeof(header.mOrig));
    header.mTileWidth = mSettings.mTileSize;
    header.mTileHeight = mSettings.mTileSize;
    header.mMaxTiles = mMaxTiles;
    header.mMaxPolys = mMaxPolys;
    header.mCellSize = mSettings.mCellSize;
    header.mCellHeight = mSettings.mCellHeight;
    for (u32 t = 0; t < cNumNavMeshTiers; ++t)
    {
        header.mWalkableHeight[t] = mSettings.mAgentHeight[t];
        header.mWalkableRadius[t] = mSettings.mAgentRadius[t];
        header.mWalkableClimb[t] = mSettings.mAgentMaxClimb[t];
    }
    header.mMaxSimplificationError = mSettings.mEdgeMaxError;

    tNavMeshManager& manager = tNavMeshManager::fInstance();
    for (u32 t = 0; t < cNumNavMeshTiers; ++t)
    {
        // This must come before the tier is built, since fBuildTier fetches the mesh and the cache
        // from the manager.
        if (!manager.fCreateTierObjects(t, header))
        {
            mContext.log(RC_LOG_ERROR, "fBuild: Could not create navmesh objects.");
            return false;
        }
        if (!fBuildTier(t))
        {
            fClearInputGeometry();
            mContext.log(RC_LOG_ERROR, "fBuild: Could not build tier.");
            return false;
        }
    }
    fClearInputGeometry();
    mContext.fDumpLog("Build log");
    return true;
}

// Fills the tier's tile cache, then builds mesh tiles from it. It fails only when the tier has no
// mesh or no cache; a tile that yields no layers or is refused by the cache is passed over and the
// rest go on.
bool tNavMeshBuilder::fBuildTier(u32 tier)
{
    tNavMeshManager& manager = tNavMeshManager::fInstance();
    dtNavMesh* mesh = manager.fNavMesh(tier);
    tNavMeshTileCache* cache = manager.fTileCache(tier);
    if (mesh == nullptr || cache == nullptr)
    {
        return false;
    }
    rcConfig config;
    fRecastConfig(mSettings, tier, config);
    // Keeps the divisor below at 1 or more.
    const s32 tileSize = config.tileSize > 0 ? config.tileSize : 1;
    // The level's bounds and cell size may give any count of cells: a tier has at most 2^14
    // tiles across and down.
    const auto fTiles = [tileSize](f32 cells)
    {
        // The sum is done in 64 bits, as a saturated count plus the tile size would overflow 32.
        // The division rounds up: 100 cells in tiles of 48 give (100 + 47) / 48 = 3 tiles.
        const s64 whole = fTruncateSaturated<s32>(cells);
        return static_cast<s32>(std::min<s64>((whole + tileSize - 1) / tileSize, s64(1) << 14));
    };
    // Adding 0.5 before truncation rounds to the nearest cell, as the library's own grid size
    // calculation does.
    const s32 across = fTiles((config.bmax[0] - config.bmin[0]) / config.cs + 0.5f);
    const s32 down = fTiles((config.bmax[2] - config.bmin[2]) / config.cs + 0.5f);
    if (mContext.fTimersEnabled())
    {
        mContext.resetTimers();
        mContext.startTimer(RC_TIMER_TOTAL);
    }
    for (s32 ty = 0; ty < down; ++ty)
    {
        for (s32 tx = 0; tx < across; ++tx)
        {
            tNavMeshTileResult tiles[cMaxLayers];
            const s32 count = fRasterizeTileLayers(tx, ty, config, tiles, cMaxLayers);
            for (s32 i = 0; i < count; ++i)
            {
                // Accepted data is left to the cache; refused data still belongs to this loop and
                // is freed here.
                if (dtStatusFailed(cache->fAddTile(tiles[i].mData, tiles[i].mDataSize, true, nullptr)))
                {
                    dtFree(tiles[i].mData);
                }
            }
        }
    }
    for (s32 ty = 0; ty < down; ++ty)
    {
        for (s32 tx = 0; tx < across; ++tx)
        {
            // Mesh tiles are made from cached layers, so the layers at this position must have
            // been added by the pass above.
            cache->fBuildNavMeshTilesAt(tx, ty, mesh);
        }
    }
    if (mContext.fTimersEnabled())
    {
        // The total is only added up when the timer stops, so it has to stop before its time is
        // read.
        mContext.stopTimer(RC_TIMER_TOTAL);
        duLogBuildTimes(mContext, mContext.getAccumulatedTime(RC_TIMER_TOTAL));
    }
    return true;
}

// Takes one tile from triangles to compressed layers: solid heightfield, filters, compact field,
// erosion, volumes, layers. On success the caller owns the data in the first entries of out, as
// many as the returned count. 0 stands for an empty tile as well as for a failure, and then there
// is nothing to free.
s32 tNavMeshBuilder::fRasterizeTileLayers(s32 tx, s32 ty, const rcConfig& base, tNavMeshTileResult* out,
                                          s32 max)
{
    if (mChunkyMesh == nullptr)
    {
        mContext.log(RC_LOG_ERROR, "fRasterizeTileLayers: Input mesh is not specified.");
        return 0;
    }
    rcConfig config = base;
    const f32 tileWidth = static_cast<f32>(config.tileSize) * config.cs;
    // With 48 cells of 0.25 a tile is 12 units wide, so tile 2 starts 24 units from the level's
    // minimum.
    config.bmin[0] = base.bmin[0] + static_cast<f32>(tx) * tileWidth;
    config.bmin[2] = base.bmin[2] + static_cast<f32>(ty) * tileWidth;
    config.bmax[0] = config.bmin[0] + tileWidth;
    config.bmax[2] = config.bmin[2] + tileWidth;
    // Cells at the edge of a field lack neighbours and would be eroded as if they stood at a wall.
    // The border surrounds the tile with real ground, so walkable areas meet across tile edges.
    const f32 border = static_cast<f32>(config.borderSize) * config.cs;
    config.bmin[0] -= border;
    config.bmin[2] -= border;
    config.bmax[0] += border;
    config.bmax[2] += border;

    tRasterScratch scratch;
    scratch.mSolid = rcAllocHeightfield();
    if (scratch.mSolid == nullptr)
    {
        mContext.log(RC_LOG_ERROR, "buildNavigation: Out of memory 'solid'.");
        return 0;
    }
    // Width and height are taken from the tier's configuration unchanged, so they must already
    // count the border on both sides to match the widened bounds.
    if (!rcCreateHeightfield(&mContext, *scratch.mSolid, config.width, config.height, config.bmin,
                             config.bmax, config.cs, config.ch))
    {
        mContext.log(RC_LOG_ERROR, "buildNavigation: Could not create solid heightfield.");
        return 0;
    }
    const s32 chunkSize = mChunkyMesh->fMaxTrianglesPerChunk();
    // Sized for the largest chunk, so one array serves all chunks in turn.
    scratch.mTriAreas = new (std::nothrow) unsigned char[static_cast<size_t>(chunkSize)];
    if (scratch.mTriAreas == nullptr)
    {
        mContext.log(RC_LOG_ERROR, "buildNavigation: Out of memory 'm_triareas' (%d).", chunkSize);
        return 0;
    }
    const f32 rectMin[2] = {config.bmin[0], config.bmin[2]};
    const f32 rectMax[2] = {config.bmax[0], config.bmax[2]};
    s32 chunks[512];
    const s32 chunkCount = mChunkyMesh->fChunksOverlappingRect(rectMin, rectMax, chunks, 512);
    // No triangles over this tile is an ordinary empty result and is not logged.
    if (chunkCount == 0)
    {
        return 0;
    }
    for (s32 i = 0; i < chunkCount; ++i)
    {
        const tNavMeshChunkyMesh::tNode& node = mChunkyMesh->fNode(chunks[i]);
        const s32* tris = mChunkyMesh->fTriangles(node);
        // The marking below sets only walkable triangles and leaves the others alone, so values
        // from the previous chunk would otherwise carry over.
        std::memset(scratch.mTriAreas, 0, static_cast<size_t>(node.mCount));
        rcMarkWalkableTriangles(&mContext, config.walkableSlopeAngle, mVertices.data(),
                                static_cast<int>(mVertices.size() / 3), tris, node.mCount, scratch.mTriAreas);
        if (!rcRasterizeTriangles(&mContext, mVertices.data(), static_cast<int>(mVertices.size() / 3), tris,
                                  scratch.mTriAreas, node.mCount, *scratch.mSolid, config.walkableClimb))
        {
            return 0;
        }
    }
    // This filter can make spans walkable again, so it runs before the two that take walkability
    // away; run later it would undo part of the ledge filter.
    rcFilterLowHangingWalkableObstacles(&mContext, config.walkableClimb, *scratch.mSolid);
    rcFilterLedgeSpans(&mContext, config.walkableHeight, config.walkableClimb, *scratch.mSolid);
    rcFilterWalkableLowHeightSpans(&mContext, config.walkableHeight, *scratch.mSolid);

    scratch.mCompact = rcAllocCompactHeightfield();
    if (scratch.mCompact == nullptr)
    {
        mContext.log(RC_LOG_ERROR, "buildNavigation: Out of memory 'chf'.");
        return 0;
    }
    if (!rcBuildCompactHeightfield(&mContext, config.walkableHeight, config.walkableClimb, *scratch.mSolid,
                                   *scratch.mCompact))
    {
        mContext.log(RC_LOG_ERROR, "buildNavigation: Could not build compact data.");
        return 0;
    }
    if (!rcErodeWalkableArea(&mContext, config.walkableRadius, *scratch.mCompact))
    {
        mContext.log(RC_LOG_ERROR, "buildNavigation: Could not erode.");
        return 0;
    }
    // Erosion is already done and gives volumes marked after it no margin. Carved outlines are
    // therefore widened by the agent's radius, converted from cells to world units: 2 cells of
    // 0.25 give 0.5.
    const f32 widening = static_cast<f32>(config.walkableRadius) * config.cs;
    for (const tNavMeshVolume& volume : mCarveVolumes)
    {
        fMarkModifierArea(mContext, volume.mTriangles, volume.mBottom, volume.mTop, cNavAreaNull,
                          *scratch.mCompact, widening);
    }
    for (const tNavMeshVolume& volume : mExtraCarve)
    {
        fMarkModifierArea(mContext, volume.mTriangles, volume.mBottom, volume.mTop, cNavAreaNull,
                          *scratch.mCompact, widening);
    }
    // Slow ground stays walkable, so its outline needs no margin for the agent's radius.
    for (const tNavMeshVolume& volume : mSlowVolumes)
    {
        fMarkModifierArea(mContext, volume.mTriangles, volume.mBottom, volume.mTop, cNavAreaSlow,
                          *scratch.mCompact, 0.f);
    }
    for (const tNavMeshVolume& volume : mExtraSlow)
    {
        fMarkModifierArea(mContext, volume.mTriangles, volume.mBottom, volume.mTop, cNavAreaSlow,
                          *scratch.mCompact, 0.f);
    }

    scratch.mLayers = rcAllocHeightfieldLayerSet();
    if (scratch.mLayers == nullptr)
    {
        mContext.log(RC_LOG_ERROR, "buildNavigation: Out of memory 'lset'.");
        return 0;
    }
    // The border has done its work by now; passing its size lets the library leave it out of the
    // layers.
    if (!rcBuildHeightfieldLayers(&mContext, *scratch.mCompact, config.borderSize, config.walkableHeight,
                                  *scratch.mLayers))
    {
        mContext.log(RC_LOG_ERROR, "buildNavigation: Could not build heighfield layers.");
        return 0;
    }
    tNavMeshTileCompressor& compressor = tNavMeshManager::fInstance().fCompressor();
    const s32 count = std::min(std::min(scratch.mLayers->nlayers, cMaxLayers), max);
    for (s32 i = 0; i < count; ++i)
    {
        const rcHeightfieldLayer& layer = scratch.mLayers->layers[i];
        dtTileCacheLayerHeader header{};
        header.magic = DT_TILECACHE_MAGIC;
        header.version = DT_TILECACHE_VERSION;
        header.tx = tx;
        header.ty = ty;
        // Layers stacked over the same tile share tx and ty and are told apart by this index.
        header.tlayer = i;
        std::memcpy(header.bmin, layer.bmin, sizeof(header.bmin));
        std::memcpy(header.bmax, layer.bmax, sizeof(header.bmax));
        // The header holds these sizes in single bytes, so a layer must not exceed 255 cells a
        // side.
        header.width = static_cast<unsigned char>(layer.width);
        header.height = static_cast<unsigned char>(layer.height);
        header.minx = static_cast<unsigned char>(layer.minx);
        header.maxx = static_cast<unsigned char>(layer.maxx);
        header.miny = static_cast<unsigned char>(layer.miny);
        header.maxy = static_cast<unsigned char>(layer.maxy);
        header.hmin = static_cast<unsigned short>(layer.hmin);
        header.hmax = static_cast<unsigned short>(layer.hmax);
        // Cleared first, so that the clean-up below meets a null pointer if this layer got no
        // buffer.
        out[i] = tNavMeshTileResult{};
        if (dtStatusFailed(dtBuildTileCacheLayer(&compressor, &header, layer.heights, layer.areas, layer.cons,
                                                 &out[i].mData, &out[i].mDataSize)))
        {
            // One failed layer gives up the whole tile: with i = 2, entries 0 to 2 are freed and
            // reset, so the caller is left owning nothing.
            for (s32 j = 0; j <= i; ++j)
            {
                dtFree(out[j].mData);
                out[j] = tNavMeshTileResult{};
            }
            return 0;
        }
    }
    return count;
}

void tNavMeshBuilder::fSetTestStart(u32 tier, const Math::tVec3f& point)
{
    mTestTier = tier;
    mTestStart = point;
    mTestStartSet = true;
    fUpdateTestPath();
}

void tNavMeshBuilder::fSetTestGoal(u32 tier, const Math::tVec3f& point)
{
    mTestTier = tier;
    mTestGoal = point;
    mTestGoalSet = true;
    fUpdateTestPath();
}

// Called by both setters. Until both ends are set it does nothing; after that each change of
// either end plans again, on the tier named last.
void tNavMeshBuilder::fUpdateTestPath()
{
    // The tier check also guards the index into the project's tier table.
    if (!mTestStartSet || !mTestGoalSet || mTestTier >= cNumNavMeshTiers)
    {
        return;
    }
    const tNavMeshTier& tier = fProjectNavMeshSettings().Tiers[mTestTier];
    mTestAgent.fSetSize(tier.MaxAgentRadius, tier.MaxAgentHeight, 1.f);
    mTestAgent.fFindPath(mTestStart, mTestGoal, false);
}

void tNavMeshBuilder::fDebugRenderBounds(u32 tier, tDebugDraw& geometry) const
{
    if (tNavMeshManager::fInstance().fNavMesh(tier) == nullptr)
    {
        return;
    }
    tNavMeshDebugDraw draw(geometry);
    const Math::tVec3f& min = mSettings.mBoundsMin;
    const Math::tVec3f& max = mSettings.mBoundsMax;
    duDebugDrawBoxWire(&draw, min.x, min.y, min.z, max.x, max.y, max.z, 0x80ffffffu, 1.f);
    mTestAgent.fDebugRender(geometry);
}

// Marks the spans between bottom and top under the volume's outline. The outline is the convex
// hull of the triangles' corners seen from above, so a concave volume also covers its hollows.
// Triangles whose corners all fall on one line or point mark nothing.
void fMarkModifierArea(rcContext& context, const std::vector<Math::tTrianglef>& triangles, f32 bottom,
                       f32 top, u8 area, rcCompactHeightfield& chf, f32 widening)
{
    struct tPoint
    {
        f32 x;
        f32 z;
    };
    std::vector<tPoint> points;
    points.reserve(triangles.size() * 3);
    for (const Math::tTrianglef& t : triangles)
    {
        points.push_back({t.mA.x, t.mA.z});
        points.push_back({t.mB.x, t.mB.z});
        points.push_back({t.mC.x, t.mC.z});
    }
    if (points.size() < 3)
    {
        return;
    }
    // The hull below needs the points ordered by x, with ties broken by z.
    std::sort(points.begin(), points.end(),
              [](const tPoint& a, const tPoint& b) { return a.x < b.x || (a.x == b.x && a.z < b.z); });
    // Monotone chain: the lower hull left to right, the upper one back.
    std::vector<tPoint> hull(points.size() * 2);
    size_t k = 0;
    // Positive when o, a, b turn from x towards z: (0, 0), (1, 0), (1, 1) gives 1. Zero means they
    // lie on one line.
    const auto turn = [](const tPoint& o, const tPoint& a, const tPoint& b)
    { return (a.x - o.x) * (b.z - o.z) - (a.z - o.z) * (b.x - o.x); };
    for (const tPoint& p : points)
    {
        // Dropping on zero as well removes duplicates and points in the middle of an edge.
        while (k >= 2 && turn(hull[k - 2], hull[k - 1], p) <= 0.f)
        {
            --k;
        }
        hull[k++] = p;
    }
    // The way back may not remove points of the lower hull, so popping needs at least one point
    // beyond it.
    const size_t lower = k + 1;
    // The last point already ends the lower hull, so with four points this visits 2, 1 and 0.
    for (size_t i = points.size() - 1; i-- > 0;)
    {
        while (k >= lower && turn(hull[k - 2], hull[k - 1], points[i]) <= 0.f)
        {
            --k;
        }
        hull[k++] = points[i];
    }
    // The way back ends on the first point again, and this drops the repeat. A square's four
    // corners leave k at 5 and a hull of 4.
    hull.resize(k - 1);
    if (hull.size() < 3)
    {
        return;
    }
    std::vector<f32> verts;
    verts.reserve(hull.size() * 3);
    for (const tPoint& p : hull)
    {
        // The height is 0 because the marking takes its vertical range from bottom and top.
        verts.insert(verts.end(), {p.x, 0.f, p.z});
    }
    if (widening > 0.f)
    {
        // The widened outline has at most twice the hull's points (one bevel pair per corner);
        // the library wants one spare slot beyond them.
        std::vector<f32> widened((hull.size() * 2 + 1) * 3);
        const int count = rcOffsetPoly(verts.data(), static_cast<int>(hull.size()), widening, widened.data(),
                                       static_cast<int>(hull.size() * 2 + 1));
        // If no usable widened outline came out, the plain hull stays in verts and is marked
        // instead.
        if (count >= 3)
        {
            widened.resize(static_cast<size_t>(count) * 3);
            verts.swap(widened);
        }
    }
    rcMarkConvexPolyArea(&context, verts.data(), static_cast<int>(verts.size() / 3), bottom, top, area, chf);
}
} // namespace Ekr::Pathfinding

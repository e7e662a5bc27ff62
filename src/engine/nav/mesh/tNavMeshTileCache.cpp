/*
 * Keeps compressed tile layers and turns them into navigation mesh tiles, with temporary obstacles
 * stamped into the cells on the way. fInit sizes two fixed pools, tiles and obstacles, whose slots
 * are named by references carrying a salt, so a reference to a freed slot is recognised. Layers
 * are checked once when added and found by tile position through a hash table. Adding or removing
 * an obstacle only queues a request; fUpdate finds the layers it touches and rebuilds each from
 * its compressed cells, which stay unmarked, so leaving an obstacle out is enough to remove it.
 */
#include "engine/nav/mesh/tNavMeshTileCache.hpp"

#include "engine/base/core/NumberConversion.hpp"
#include "engine/nav/mesh/NavMeshLayerPolygons.hpp"
#include "engine/nav/mesh/NavMeshLayerRegions.hpp"

#include <recastnavigation/DetourAlloc.h>
#include <recastnavigation/DetourNavMeshBuilder.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace Ekr::Pathfinding
{
namespace
{
// A reference holds the salt in its upper 16 bits and the slot in its lower 16: salt 1 and slot 5
// give 0x10005.
constexpr u32 cSlotBits = 16;
constexpr u32 cSlotMask = (1u << cSlotBits) - 1u;

tNavTileRef fEncode(u32 salt, u32 slot) noexcept
{
    return (salt << cSlotBits) | slot;
}

u32 fNextSalt(u32 salt) noexcept
{
    // Wraps from 65535 to 1 and skips 0, so that a reference to slot 0 cannot become 0, the value
    // for none.
    salt = (salt + 1u) & 0xFFFFu;
    return salt == 0 ? 1u : salt;
}

// The header size the layer writer puts before the compressed bytes.
s32 fHeaderSize() noexcept
{
    // Rounded up to a multiple of four, where the compressed bytes begin.
    return static_cast<s32>((sizeof(dtTileCacheLayerHeader) + 3u) & ~size_t(3u));
}

bool fHeaderIsSound(const dtTileCacheLayerHeader& h) noexcept
{
    // The used range minx to maxx and miny to maxy must lie inside the grid, which also has to be
    // non-empty. NaN and infinite bounds are refused here, before any arithmetic on them.
    return h.magic == DT_TILECACHE_MAGIC && h.version == DT_TILECACHE_VERSION && h.width > 0 &&
           h.height > 0 && h.minx <= h.maxx && h.maxx < h.width && h.miny <= h.maxy && h.maxy < h.height &&
           h.hmin <= h.hmax && h.tlayer >= 0 && h.tlayer < 256 && std::isfinite(h.bmin[0]) &&
           std::isfinite(h.bmin[1]) && std::isfinite(h.bmin[2]) && std::isfinite(h.bmax[0]) &&
           std::isfinite(h.bmax[1]) && std::isfinite(h.bmax[2]);
}

// Whether the layer lies where its tile does: its corner at the tile's place on the tiling and
// its far corner a grid away, within half a cell; heights bottom to top.
bool fBoundsFitTile(const dtTileCacheLayerHeader& h, const dtTileCacheParams& params) noexcept
{
    // Worked in doubles, so that large tile coordinates neither overflow nor lose the half cell.
    // Tile 3 of 32 cells of 0.3 from origin 0 has to start at 28.8, give or take 0.15.
    const f64 cs = params.cs;
    const f64 tolerance = cs * 0.5;
    const f64 x = static_cast<f64>(params.orig[0]) + static_cast<f64>(h.tx) * params.width * cs;
    const f64 z = static_cast<f64>(params.orig[2]) + static_cast<f64>(h.ty) * params.height * cs;
    return std::fabs(h.bmin[0] - x) <= tolerance && std::fabs(h.bmin[2] - z) <= tolerance &&
           std::fabs(static_cast<f64>(h.bmax[0]) - h.bmin[0] - h.width * cs) <= tolerance &&
           std::fabs(static_cast<f64>(h.bmax[2]) - h.bmin[2] - h.height * cs) <= tolerance &&
           h.bmin[1] <= h.bmax[1];
}

} // namespace

void tNavMeshObstacle::fBounds(f32* min, f32* max) const noexcept
{
    // A cylinder stands on mPos, the centre of its base, and reaches mHeight upwards.
    if (!mConvex)
    {
        min[0] = mPos[0] - mRadius;
        min[1] = mPos[1];
        min[2] = mPos[2] - mRadius;
        max[0] = mPos[0] + mRadius;
        max[1] = mPos[1] + mHeight;
        max[2] = mPos[2] + mRadius;
        return;
    }
    // Convex points are stored as x, z pairs, at least three by fAddConvexObstacle. Of mPos only
    // the height counts for them.
    min[0] = max[0] = mPoints[0];
    min[2] = max[2] = mPoints[1];
    for (u32 i = 1; i < mPointCount; ++i)
    {
        min[0] = std::min(min[0], mPoints[i * 2]);
        max[0] = std::max(max[0], mPoints[i * 2]);
        min[2] = std::min(min[2], mPoints[i * 2 + 1]);
        max[2] = std::max(max[2], mPoints[i * 2 + 1]);
    }
    min[1] = mPos[1];
    max[1] = mPos[1] + mHeight;
}

tNavMeshTileCache::~tNavMeshTileCache()
{
    for (tNavMeshCompressedTile& tile : mTiles)
    {
        // Buffers added without freeData stay with the caller. Removed tiles have the flag
        // cleared, so no buffer is freed twice.
        if (tile.mOwnsData)
        {
            dtFree(tile.mData);
        }
    }
}

dtStatus tNavMeshTileCache::fInit(const dtTileCacheParams& params, dtTileCacheAlloc* alloc,
                                  dtTileCacheCompressor* compressor, dtTileCacheMeshProcess* process)
{
    // Slots must fit the 16 bits of a reference, hence at most 65535 of either kind. The negated
    // comparisons refuse NaN cell sizes too.
    if (alloc == nullptr || compressor == nullptr || params.maxTiles <= 0 ||
        params.maxTiles > static_cast<s32>(cSlotMask) || params.maxObstacles < 0 ||
        params.maxObstacles > static_cast<s32>(cSlotMask) || !(params.cs > 0.f) || !(params.ch > 0.f))
    {
        return DT_FAILURE | DT_INVALID_PARAM;
    }
    mParams = params;
    // The three helpers are kept as plain pointers and are not freed by the cache, so they have to
    // outlive it. The mesh process may be null.
    mAlloc = alloc;
    mCompressor = compressor;
    mProcess = process;
    mTiles.assign(static_cast<size_t>(params.maxTiles), tNavMeshCompressedTile{});
    mFreeTiles = -1;
    // Threading the free list from the back makes slot 0 the first one handed out.
    for (s32 i = params.maxTiles - 1; i >= 0; --i)
    {
        mTiles[static_cast<size_t>(i)].mNext = mFreeTiles;
        mFreeTiles = i;
    }
    // The bucket count is a power of two because fHash masks with it: 100 tiles give 32 buckets,
    // fewer than 8 tiles give one.
    u32 buckets = 1;
    while (buckets < static_cast<u32>(params.maxTiles) / 4u)
    {
        buckets <<= 1;
    }
    mBuckets.assign(buckets, -1);
    mObstacles.assign(static_cast<size_t>(params.maxObstacles), tNavMeshObstacle{});
    mFreeObstacles = -1;
    // With no obstacles allowed the list stays at -1 and fNewObstacle reports being out of memory.
    for (s32 i = params.maxObstacles - 1; i >= 0; --i)
    {
        mObstacles[static_cast<size_t>(i)].mNextFree = mFreeObstacles;
        mFreeObstacles = i;
    }
    mRequests.clear();
    return DT_SUCCESS;
}

u32 tNavMeshTileCache::fHash(s32 tx, s32 ty) const noexcept
{
    // The casts make negative tile coordinates wrap in a defined way. The mask is meaningful only
    // once fInit has made the buckets, so callers test for an empty table first.
    const u32 h = static_cast<u32>(tx) * 0x8da6b343u + static_cast<u32>(ty) * 0xd8163841u;
    return h & static_cast<u32>(mBuckets.size() - 1u);
}

tNavTileRef tNavMeshTileCache::fTileRef(s32 slot) const noexcept
{
    // An empty slot gives 0, so callers can walk all slot numbers and skip the zeros.
    if (slot < 0 || slot >= fTileCount() || mTiles[static_cast<size_t>(slot)].mHeader == nullptr)
    {
        return 0;
    }
    return fEncode(mTiles[static_cast<size_t>(slot)].mSalt, static_cast<u32>(slot));
}

s32 tNavMeshTileCache::fSlotOf(tNavTileRef ref) const noexcept
{
    const u32 slot = ref & cSlotMask;
    if (ref == 0 || slot >= mTiles.size())
    {
        return -1;
    }
    const tNavMeshCompressedTile& tile = mTiles[slot];
    // The salt comparison rejects references from before the slot was last freed, even when
    // another tile has moved in since.
    return tile.mHeader != nullptr && tile.mSalt == (ref >> cSlotBits) ? static_cast<s32>(slot) : -1;
}

const tNavMeshCompressedTile* tNavMeshTileCache::fTileByRef(tNavTileRef ref) const noexcept
{
    const s32 slot = fSlotOf(ref);
    return slot < 0 ? nullptr : &mTiles[static_cast<size_t>(slot)];
}

// Returns null for a layer that can be taken, otherwise a text naming the first test it fails. The
// order matters: the length is known before the header is read, and the header is in range before
// its sizes are used to measure the cells.
const char* tNavMeshTileCache::fLayerFault(const u8* data, s32 dataSize) const
{
    if (data == nullptr || dataSize <= fHeaderSize())
    {
        return "shorter than a layer header";
    }
    dtTileCacheLayerHeader header;
    // Copied out, so the check itself asks for no alignment of the data.
    std::memcpy(&header, data, sizeof(header));
    if (header.magic != DT_TILECACHE_MAGIC || header.version != DT_TILECACHE_VERSION)
    {
        return "not a layer of this version";
    }
    if (!fHeaderIsSound(header))
    {
        return "a layer header out of range";
    }
    if (header.width != mParams.width || header.height != mParams.height)
    {
        return "a layer grid other than the tile size";
    }
    if (!fBoundsFitTile(header, mParams))
    {
        return "layer bounds away from the tile's place";
    }
    // The tile builder takes the heights, areas and connections of every cell from what the
    // compressed bytes inflate to, whatever their length: exactly the grid is sound.
    const s32 cells = static_cast<s32>(header.width) * header.height;
    // Three planes of one byte per cell follow each other: heights, areas, connections. A 32 x 32
    // layer has 1024 cells, so the areas start at 1024, the connections at 2048, and 3072 bytes
    // are expected.
    std::vector<u8> grid(static_cast<size_t>(cells) * 3u);
    s32 inflated = 0;
    if (mCompressor == nullptr ||
        dtStatusFailed(mCompressor->decompress(data + fHeaderSize(), dataSize - fHeaderSize(), grid.data(),
                                               cells * 3, &inflated)) ||
        inflated != cells * 3)
    {
        return "layer cells that do not inflate to the grid";
    }
    const u8* areas = grid.data() + cells;
    // Detour keeps a polygon's area in six bits, so ids from 64 up have no place there.
    if (std::any_of(areas, areas + cells, [](u8 area) { return area >= DT_MAX_AREAS; }))
    {
        return "a layer cell of an area id the mesh cannot hold";
    }
    // The region, contour and polygon passes walk the connections: only ones the layer builder
    // writes (both ways, between walkable cells of the grid) lead them where they are sound.
    if (!fLayerConnectionsAreHeld(areas, grid.data() + cells * 2, header.width, header.height))
    {
        return "layer cells connected where the layer builder connects none";
    }
    return nullptr;
}

// Takes a layer into a free slot. Every test comes before the first change, so on failure the
// cache is as it was and the buffer still belongs to the caller. On success with freeData the
// cache releases it through dtFree, so it must come from dtAlloc.
dtStatus tNavMeshTileCache::fAddTile(u8* data, s32 dataSize, bool freeData, tNavTileRef* result)
{
    if (result != nullptr)
    {
        *result = 0;
    }
    if (mTiles.empty() || fLayerFault(data, dataSize) != nullptr)
    {
        return DT_FAILURE | DT_INVALID_PARAM;
    }
    // The tile's header points into the buffer instead of being copied: the buffer must be aligned
    // for it and stay in place for as long as the tile is held.
    const auto* header = reinterpret_cast<const dtTileCacheLayerHeader*>(data);
    tNavTileRef existing[cMaxLayersAt];
    const s32 count = fTilesAt(header->tx, header->ty, existing, static_cast<s32>(cMaxLayersAt));
    for (s32 i = 0; i < count; ++i)
    {
        // A place may hold several layers, but each layer number just once; an old one has to be
        // removed before its replacement is added.
        if (fTileByRef(existing[i])->mHeader->tlayer == header->tlayer)
        {
            return DT_FAILURE | DT_ALREADY_OCCUPIED;
        }
    }
    if (mFreeTiles < 0)
    {
        return DT_FAILURE | DT_OUT_OF_MEMORY;
    }
    const s32 slot = mFreeTiles;
    tNavMeshCompressedTile& tile = mTiles[static_cast<size_t>(slot)];
    // The free link is read before mNext is reused for the bucket chain below.
    mFreeTiles = tile.mNext;
    tile.mHeader = header;
    tile.mData = data;
    tile.mDataSize = dataSize;
    tile.mOwnsData = freeData;
    const u32 bucket = fHash(header->tx, header->ty);
    tile.mNext = mBuckets[bucket];
    mBuckets[bucket] = slot;
    if (result != nullptr)
    {
        *result = fEncode(tile.mSalt, static_cast<u32>(slot));
    }
    return DT_SUCCESS;
}

// Drops the compressed layer and frees its slot. The navigation mesh is not touched: a tile
// already built from the layer stays there.
dtStatus tNavMeshTileCache::fRemoveTile(tNavTileRef ref)
{
    const s32 slot = fSlotOf(ref);
    if (slot < 0)
    {
        return DT_FAILURE | DT_INVALID_PARAM;
    }
    tNavMeshCompressedTile& tile = mTiles[static_cast<size_t>(slot)];
    // The header lies inside the data, so the bucket has to be worked out and the tile unlinked
    // before the buffer is freed.
    const u32 bucket = fHash(tile.mHeader->tx, tile.mHeader->ty);
    // Walking the addresses of the links lets the first tile of a bucket be unlinked in the same
    // way as a later one.
    for (s32* link = &mBuckets[bucket]; *link >= 0; link = &mTiles[static_cast<size_t>(*link)].mNext)
    {
        if (*link == slot)
        {
            *link = tile.mNext;
            break;
        }
    }
    if (tile.mOwnsData)
    {
        dtFree(tile.mData);
    }
    tile.mHeader = nullptr;
    tile.mData = nullptr;
    tile.mDataSize = 0;
    tile.mOwnsData = false;
    // The new salt turns all references handed out for this tile stale.
    tile.mSalt = fNextSalt(tile.mSalt);
    tile.mNext = mFreeTiles;
    mFreeTiles = slot;
    return DT_SUCCESS;
}

s32 tNavMeshTileCache::fTilesAt(s32 tx, s32 ty, tNavTileRef* refs, s32 max) const noexcept
{
    if (mBuckets.empty())
    {
        return 0;
    }
    s32 count = 0;
    // A bucket also holds tiles of other places with the same hash, hence the comparison of both
    // coordinates. Matches beyond max are left out, and the result counts only those written.
    for (s32 slot = mBuckets[fHash(tx, ty)]; slot >= 0; slot = mTiles[static_cast<size_t>(slot)].mNext)
    {
        const tNavMeshCompressedTile& tile = mTiles[static_cast<size_t>(slot)];
        if (tile.mHeader->tx == tx && tile.mHeader->ty == ty && count < max)
        {
            refs[count++] = fEncode(tile.mSalt, static_cast<u32>(slot));
        }
    }
    return count;
}

dtStatus tNavMeshTileCache::fBuildNavMeshTilesAt(s32 tx, s32 ty, dtNavMesh* mesh)
{
    tNavTileRef refs[cMaxLayersAt];
    const s32 count = fTilesAt(tx, ty, refs, static_cast<s32>(cMaxLayersAt));
    for (s32 i = 0; i < count; ++i)
    {
        const dtStatus status = fBuildNavMeshTile(refs[i], mesh);
        // A layer refused as invalid, for instance for its polygons, is passed over so that the
        // others at this place are still built. Any other failure ends the run.
        if (dtStatusFailed(status) && !dtStatusDetail(status, DT_INVALID_PARAM))
        {
            return status;
        }
    }
    return DT_SUCCESS;
}

void tNavMeshTileCache::fMarkObstacles(dtTileCacheLayer& layer, tNavTileRef ref) const noexcept
{
    const f32* orig = layer.header->bmin;
    for (const tNavMeshObstacle& obstacle : mObstacles)
    {
        // Obstacles in removal are skipped as well, which is what brings their ground back when
        // the tile is rebuilt.
        if (obstacle.mState != tNavObstacleState::cProcessing &&
            obstacle.mState != tNavObstacleState::cProcessed)
        {
            continue;
        }
        // Only layers recorded by fFindTouched are marked. Where obstacles overlap, the one later
        // in the pool overwrites the area.
        if (std::find(obstacle.mTouched, obstacle.mTouched + obstacle.mTouchedCount, ref) ==
            obstacle.mTouched + obstacle.mTouchedCount)
        {
            continue;
        }
        if (obstacle.mConvex)
        {
            fMarkConvexArea(layer, orig, mParams.cs, mParams.ch, obstacle.mPoints, obstacle.mPointCount,
                            obstacle.mPos[1], obstacle.mPos[1] + obstacle.mHeight, obstacle.mArea);
        }
        else
        {
            dtMarkCylinderArea(layer, orig, mParams.cs, mParams.ch, obstacle.mPos, obstacle.mRadius,
                               obstacle.mHeight, obstacle.mArea);
        }
    }
}

// Rebuilds one mesh tile from its compressed layer: inflate, mark obstacles, then regions,
// contours and polygons, and at last pack and swap. The old mesh tile is removed only after the
// polygons have passed, so a failure up to there leaves the mesh unchanged.
dtStatus tNavMeshTileCache::fBuildNavMeshTile(tNavTileRef ref, dtNavMesh* mesh)
{
    const s32 slot = fSlotOf(ref);
    if (slot < 0 || mesh == nullptr)
    {
        return DT_FAILURE | DT_INVALID_PARAM;
    }
    const tNavMeshCompressedTile& tile = mTiles[static_cast<size_t>(slot)];
    // Discards the scratch memory of the previous build; nothing allocated from it may be kept
    // between builds.
    mAlloc->reset();
    dtTileCacheLayer* layer = nullptr;
    dtStatus status = dtDecompressTileCacheLayer(mAlloc, mCompressor, tile.mData, tile.mDataSize, &layer);
    if (dtStatusFailed(status) || layer == nullptr)
    {
        return dtStatusFailed(status) ? status : DT_FAILURE;
    }
    // The cells' connections as the layer builder writes them, whatever the file held.
    fHoldLayerConnections(*layer);
    // A stored set's header holds the ratio to the int range; a tier made from settings is held
    // there too.
    const int walkableClimb = fTruncateSaturated<int>(mParams.walkableClimb / mParams.ch);
    // Has to come before the regions are built, since these follow the area ids of the cells.
    fMarkObstacles(*layer, ref);

    dtTileCacheContourSet* contours = nullptr;
    dtTileCachePolyMesh* polys = nullptr;
    // Usable from every stage: Detour's free functions accept the null of a stage that was not
    // reached.
    const auto cleanUp = [&]()
    {
        dtFreeTileCachePolyMesh(mAlloc, polys);
        dtFreeTileCacheContourSet(mAlloc, contours);
        dtFreeTileCacheLayer(mAlloc, layer);
    };
    status = fBuildLayerRegions(*mAlloc, *layer, walkableClimb);
    // Each stage runs only if the one before succeeded, so a single test at the end covers them
    // all.
    if (!dtStatusFailed(status))
    {
        contours = dtAllocTileCacheContourSet(mAlloc);
        status = contours == nullptr ? DT_FAILURE | DT_OUT_OF_MEMORY
                                     : dtBuildTileCacheContours(mAlloc, *layer, walkableClimb,
                                                                mParams.maxSimplificationError, *contours);
    }
    if (!dtStatusFailed(status))
    {
        polys = dtAllocTileCachePolyMesh(mAlloc);
        status = polys == nullptr ? DT_FAILURE | DT_OUT_OF_MEMORY
                                  : fBuildLayerPolyMesh(*mAlloc, *contours, *polys);
    }
    const dtTileCacheLayerHeader& header = *tile.mHeader;
    if (!dtStatusFailed(status) && !fPolygonsAreSound(*polys, header, mesh->getParams()->maxPolys))
    {
        status = DT_FAILURE | DT_INVALID_PARAM;
    }
    if (dtStatusFailed(status))
    {
        cleanUp();
        return status;
    }

    // Detour refuses to add a tile where one already stands, so the old one goes first. A failure
    // after this point leaves the place empty.
    mesh->removeTile(mesh->getTileRefAt(header.tx, header.ty, header.tlayer), nullptr, nullptr);
    // A layer fully covered by unwalkable area has no polygons. dtCreateNavMeshData would refuse
    // it, yet an empty place is the right result here.
    if (polys->npolys == 0)
    {
        cleanUp();
        return DT_SUCCESS;
    }
    dtNavMeshCreateParams params{};
    params.verts = polys->verts;
    params.vertCount = polys->nverts;
    params.polys = polys->polys;
    params.polyAreas = polys->areas;
    params.polyFlags = polys->flags;
    params.polyCount = polys->npolys;
    params.nvp = DT_VERTS_PER_POLYGON;
    params.walkableHeight = mParams.walkableHeight;
    params.walkableRadius = mParams.walkableRadius;
    params.walkableClimb = mParams.walkableClimb;
    params.tileX = header.tx;
    params.tileY = header.ty;
    params.tileLayer = header.tlayer;
    params.cs = mParams.cs;
    params.ch = mParams.ch;
    // Without the tree Detour tests a tile's polygons one by one, which saves building it at every
    // obstacle change.
    params.buildBvTree = false;
    std::memcpy(params.bmin, header.bmin, sizeof(params.bmin));
    std::memcpy(params.bmax, header.bmax, sizeof(params.bmax));
    if (mProcess != nullptr)
    {
        // The hook may still change areas and flags, because the arrays it gets are the ones
        // packed below.
        mProcess->process(&params, polys->areas, polys->flags);
    }
    unsigned char* navData = nullptr;
    int navDataSize = 0;
    const bool created = dtCreateNavMeshData(&params, &navData, &navDataSize);
    // The packed data is a copy, so the scratch meshes can go now, but not sooner: params points
    // into them.
    cleanUp();
    if (!created)
    {
        return DT_FAILURE;
    }
    status = mesh->addTile(navData, navDataSize, DT_TILE_FREE_DATA, 0, nullptr);
    if (dtStatusFailed(status))
    {
        // The mesh owns the data only once addTile has succeeded.
        dtFree(navData);
    }
    return status;
}

tNavObstacleRef tNavMeshTileCache::fObstacleRef(s32 index) const noexcept
{
    if (index < 0 || index >= fObstacleCount())
    {
        return 0;
    }
    // Unlike fTileRef this also gives a reference for an empty slot; fObstacleByRef turns it down
    // by the state.
    return fEncode(mObstacles[static_cast<size_t>(index)].mSalt, static_cast<u32>(index));
}

tNavMeshObstacle* tNavMeshTileCache::fObstacleByRef(tNavObstacleRef ref) noexcept
{
    const u32 index = ref & cSlotMask;
    if (ref == 0 || index >= mObstacles.size())
    {
        return nullptr;
    }
    tNavMeshObstacle& obstacle = mObstacles[index];
    return obstacle.mSalt == (ref >> cSlotBits) && obstacle.mState != tNavObstacleState::cEmpty ? &obstacle
                                                                                                : nullptr;
}

// Claims a slot and queues its add request for both kinds of obstacle. The queue and the pool are
// tested before anything changes, so a failure leaves no half-made obstacle. The caller fills in
// the shape afterwards, which is early enough because requests are read only in fUpdate.
dtStatus tNavMeshTileCache::fNewObstacle(tNavMeshObstacle*& obstacle, tNavObstacleRef* result)
{
    if (mRequests.size() >= cMaxRequests)
    {
        return DT_FAILURE | DT_BUFFER_TOO_SMALL;
    }
    if (mFreeObstacles < 0)
    {
        return DT_FAILURE | DT_OUT_OF_MEMORY;
    }
    const s32 index = mFreeObstacles;
    obstacle = &mObstacles[static_cast<size_t>(index)];
    mFreeObstacles = obstacle->mNextFree;
    // The salt must survive the reset, or references to the slot's earlier obstacles could match
    // again.
    const u32 salt = obstacle->mSalt;
    *obstacle = tNavMeshObstacle{};
    obstacle->mSalt = salt;
    obstacle->mState = tNavObstacleState::cProcessing;
    const tNavObstacleRef ref = fEncode(salt, static_cast<u32>(index));
    mRequests.push_back({true, ref});
    if (result != nullptr)
    {
        *result = ref;
    }
    return DT_SUCCESS;
}

dtStatus tNavMeshTileCache::fAddCylinderObstacle(const f32* basePos, f32 radius, f32 height, u8 area,
                                                 tNavObstacleRef* result)
{
    if (result != nullptr)
    {
        *result = 0;
    }
    tNavMeshObstacle* obstacle = nullptr;
    const dtStatus status = fNewObstacle(obstacle, result);
    if (dtStatusFailed(status))
    {
        return status;
    }
    std::memcpy(obstacle->mPos, basePos, sizeof(obstacle->mPos));
    obstacle->mRadius = radius;
    obstacle->mHeight = height;
    obstacle->mArea = area;
    return status;
}

dtStatus tNavMeshTileCache::fAddConvexObstacle(const f32* points, u32 count, f32 baseY, f32 height, u8 area,
                                               tNavObstacleRef* result)
{
    if (result != nullptr)
    {
        *result = 0;
    }
    // Tested before a slot is claimed; fewer than three points enclose no area, and more than
    // cMaxPoints do not fit the array.
    if (count < 3 || count > tNavMeshObstacle::cMaxPoints)
    {
        return DT_FAILURE | DT_INVALID_PARAM;
    }
    tNavMeshObstacle* obstacle = nullptr;
    const dtStatus status = fNewObstacle(obstacle, result);
    if (dtStatusFailed(status))
    {
        return status;
    }
    obstacle->mConvex = true;
    for (u32 i = 0; i < count; ++i)
    {
        // Drops the height of each point: point 2 is read from elements 6 and 8 and stored in 4
        // and 5.
        obstacle->mPoints[i * 2] = points[i * 3];
        obstacle->mPoints[i * 2 + 1] = points[i * 3 + 2];
    }
    obstacle->mPointCount = count;
    obstacle->mPos[0] = points[0];
    obstacle->mPos[1] = baseY;
    obstacle->mPos[2] = points[2];
    obstacle->mHeight = height;
    obstacle->mArea = area;
    return status;
}

// Only queues the removal; the obstacle keeps its slot and its marks until the next fUpdate.
// Asking twice before then works like asking once, since the slot is released by its state and not
// per request. Reference 0 succeeds without a request.
dtStatus tNavMeshTileCache::fRemoveObstacle(tNavObstacleRef ref)
{
    if (ref == 0)
    {
        return DT_SUCCESS;
    }
    if (mRequests.size() >= cMaxRequests)
    {
        return DT_FAILURE | DT_BUFFER_TOO_SMALL;
    }
    if (fObstacleByRef(ref) == nullptr)
    {
        return DT_FAILURE | DT_INVALID_PARAM;
    }
    mRequests.push_back({false, ref});
    return DT_SUCCESS;
}

void tNavMeshTileCache::fFindTouched(tNavMeshObstacle& obstacle) const noexcept
{
    f32 min[3];
    f32 max[3];
    obstacle.fBounds(min, max);
    const f32 tileWidth = static_cast<f32>(mParams.width) * mParams.cs;
    const f32 tileHeight = static_cast<f32>(mParams.height) * mParams.cs;
    // Obstacle and tiling come from outside: the tile range is saturated to whole numbers, and
    // a range wider than the tile slots is walked over the slots instead of its columns.
    const f32 x0 = std::floor((min[0] - mParams.orig[0]) / tileWidth);
    // Floor keeps positions below the origin in negative columns instead of folding them into
    // column 0. With tiles 9.6 wide, an obstacle from 9 to 11 covers columns 0 and 1.
    const f32 x1 = std::floor((max[0] - mParams.orig[0]) / tileWidth);
    const f32 y0 = std::floor((min[2] - mParams.orig[2]) / tileHeight);
    const f32 y1 = std::floor((max[2] - mParams.orig[2]) / tileHeight);
    obstacle.mTouchedCount = 0;
    // Written as a negation so that NaN bounds touch no tile.
    if (!(x0 <= x1 && y0 <= y1))
    {
        return;
    }
    const s32 tx0 = fTruncateSaturated<s32>(x0);
    const s32 tx1 = fTruncateSaturated<s32>(x1);
    const s32 ty0 = fTruncateSaturated<s32>(y0);
    const s32 ty1 = fTruncateSaturated<s32>(y1);
    const auto touch = [&](tNavTileRef ref)
    {
        const dtTileCacheLayerHeader& header = *fTileByRef(ref)->mHeader;
        // Layers above or below the obstacle keep their ground.
        if (obstacle.mTouchedCount < tNavMeshObstacle::cMaxTouched && header.bmin[1] <= max[1] &&
            header.bmax[1] >= min[1])
        {
            obstacle.mTouched[obstacle.mTouchedCount++] = ref;
        }
    };
    // In doubles, since a saturated range spans up to 2^32 columns, more than an s32 difference
    // can hold.
    const f64 columns = static_cast<f64>(tx1) - tx0 + 1.0;
    const f64 rows = static_cast<f64>(ty1) - ty0 + 1.0;
    // Either way the work is bounded by the number of tile slots, however large the obstacle is.
    if (columns * rows > static_cast<f64>(mTiles.size()))
    {
        for (s32 slot = 0; slot < fTileCount(); ++slot)
        {
            const dtTileCacheLayerHeader* header = mTiles[static_cast<size_t>(slot)].mHeader;
            if (header != nullptr && header->tx >= tx0 && header->tx <= tx1 && header->ty >= ty0 &&
                header->ty <= ty1)
            {
                touch(fTileRef(slot));
            }
        }
        return;
    }
    for (s32 ty = ty0; ty <= ty1; ++ty)
    {
        for (s32 tx = tx0; tx <= tx1; ++tx)
        {
            tNavTileRef refs[cMaxLayersAt];
            const s32 count = fTilesAt(tx, ty, refs, static_cast<s32>(cMaxLayersAt));
            for (s32 i = 0; i < count; ++i)
            {
                touch(refs[i]);
            }
        }
    }
}

// Handles the whole request queue in one call: collect the touched layers, rebuild them, then
// settle the obstacle states. The time step is not used.
dtStatus tNavMeshTileCache::fUpdate(f32, dtNavMesh* mesh, bool* upToDate)
{
    std::vector<tNavTileRef> rebuild;
    const auto queue = [&rebuild](const tNavMeshObstacle& obstacle)
    {
        for (u32 i = 0; i < obstacle.mTouchedCount; ++i)
        {
            // A layer touched by several obstacles is listed once and so rebuilt once, with all of
            // them in it.
            if (std::find(rebuild.begin(), rebuild.end(), obstacle.mTouched[i]) == rebuild.end())
            {
                rebuild.push_back(obstacle.mTouched[i]);
            }
        }
    };
    for (const tRequest& request : mRequests)
    {
        tNavMeshObstacle* obstacle = fObstacleByRef(request.mRef);
        // The obstacle may be gone since the request was queued.
        if (obstacle == nullptr)
        {
            continue;
        }
        if (request.mAdd)
        {
            // The touched list is made here and kept, so that a later removal rebuilds the very
            // layers that were marked.
            fFindTouched(*obstacle);
        }
        else
        {
            obstacle->mState = tNavObstacleState::cRemoving;
        }
        queue(*obstacle);
    }
    mRequests.clear();

    dtStatus result = DT_SUCCESS;
    // Runs before the states change, since fMarkObstacles tells new obstacles from leaving ones by
    // them. A failed layer does not stop the rest; the last failure is returned.
    for (const tNavTileRef ref : rebuild)
    {
        const dtStatus status = fBuildNavMeshTile(ref, mesh);
        if (dtStatusFailed(status))
        {
            result = status;
        }
    }
    for (size_t i = 0; i < mObstacles.size(); ++i)
    {
        tNavMeshObstacle& obstacle = mObstacles[i];
        if (obstacle.mState == tNavObstacleState::cProcessing)
        {
            obstacle.mState = tNavObstacleState::cProcessed;
        }
        else if (obstacle.mState == tNavObstacleState::cRemoving)
        {
            // Released only after the rebuild, which no longer contains it. The new salt makes the
            // old reference stale before the slot is reused.
            obstacle.mState = tNavObstacleState::cEmpty;
            obstacle.mSalt = fNextSalt(obstacle.mSalt);
            obstacle.mNextFree = mFreeObstacles;
            mFreeObstacles = static_cast<s32>(i);
        }
    }
    // Nothing is ever left queued, so this is true even when a rebuild failed; that shows in the
    // result alone.
    if (upToDate != nullptr)
    {
        *upToDate = true;
    }
    return result;
}

// Gives the area to each cell whose centre lies within the outline and whose height lies between
// minY and maxY. The outline is x, z pairs in world units and closes from its last point to its
// first.
void fMarkConvexArea(dtTileCacheLayer& layer, const f32* orig, f32 cs, f32 ch, const f32* outline, u32 count,
                     f32 minY, f32 maxY, u8 area) noexcept
{
    if (count < 3)
    {
        return;
    }
    const s32 w = layer.header->width;
    const s32 h = layer.header->height;
    const f32 ics = 1.f / cs;
    f32 bmin[2] = {outline[0], outline[1]};
    f32 bmax[2] = {outline[0], outline[1]};
    for (u32 i = 1; i < count; ++i)
    {
        bmin[0] = std::min(bmin[0], outline[i * 2]);
        bmax[0] = std::max(bmax[0], outline[i * 2]);
        bmin[1] = std::min(bmin[1], outline[i * 2 + 1]);
        bmax[1] = std::max(bmax[1], outline[i * 2 + 1]);
    }
    // Saturated, then clipped to the grid. An outline wholly beside the grid leaves an empty
    // range, so the loops do not run.
    const s32 minx = std::max(0, fTruncateSaturated<s32>(std::floor((bmin[0] - orig[0]) * ics)));
    const s32 maxx = std::min(w - 1, fTruncateSaturated<s32>(std::floor((bmax[0] - orig[0]) * ics)));
    const s32 minz = std::max(0, fTruncateSaturated<s32>(std::floor((bmin[1] - orig[2]) * ics)));
    const s32 maxz = std::min(h - 1, fTruncateSaturated<s32>(std::floor((bmax[1] - orig[2]) * ics)));
    // Heights are compared in whole cells above the layer's base: with cells of 0.2 and a base of
    // 0, 0.5 to 1.5 covers heights 2 to 7, both included.
    const f32 lowCell = std::floor((minY - orig[1]) / ch);
    const f32 highCell = std::floor((maxY - orig[1]) / ch);
    for (s32 z = minz; z <= maxz; ++z)
    {
        for (s32 x = minx; x <= maxx; ++x)
        {
            const f32 cellHeight = static_cast<f32>(layer.heights[x + z * w]);
            if (cellHeight < lowCell || cellHeight > highCell)
            {
                continue;
            }
            // The cell's centre against the outline, by crossings.
            const f32 px = orig[0] + (static_cast<f32>(x) + 0.5f) * cs;
            const f32 pz = orig[2] + (static_cast<f32>(z) + 0.5f) * cs;
            bool inside = false;
            // j trails i by one and starts at the last point, which supplies the closing edge.
            for (u32 i = 0, j = count - 1; i < count; j = i++)
            {
                const f32 xi = outline[i * 2];
                const f32 zi = outline[i * 2 + 1];
                const f32 xj = outline[j * 2];
                const f32 zj = outline[j * 2 + 1];
                // Counts the edges crossed going towards +x; an odd count means inside. For a
                // square from 0 to 2, the point (1, 1) crosses one side and (-1, 1) crosses two.
                // The first test holds only if zi and zj differ, so the division is never by zero.
                if (((zi > pz) != (zj > pz)) && (px < (xj - xi) * (pz - zi) / (zj - zi) + xi))
                {
                    inside = !inside;
                }
            }
            if (inside)
            {
                layer.areas[x + z * w] = area;
            }
        }
    }
}
} // namespace Ekr::Pathfinding

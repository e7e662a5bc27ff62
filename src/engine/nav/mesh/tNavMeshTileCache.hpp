#pragma once

// One tier's tile cache: the compressed heightfield layers of every tile, and the temporary
// obstacles that re-carve them. Built over the navigation library's layer functions (inflate,
// regions, contours, polygons, the mesh tile writer). An obstacle carries an area id (0 carves,
// another id re-marks the ground under it) and is an upright cylinder or an upright convex
// prism. Adding and removing an obstacle only queues a request; fUpdate applies the requests and
// rebuilds the tiles they touch into the navigation mesh.

#include "engine/base/core/Types.hpp"

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourTileCache.h>
#include <recastnavigation/DetourTileCacheBuilder.h>

#include <vector>

namespace Ekr::Pathfinding
{
using tNavTileRef = u32;
using tNavObstacleRef = u32;

struct tNavMeshCompressedTile
{
    // Both null in a free slot; the header is the first bytes of the data.
    const dtTileCacheLayerHeader* mHeader = nullptr;
    u8* mData = nullptr;
    s32 mDataSize = 0;
    u32 mSalt = 1;
    bool mOwnsData = false;
    s32 mNext = -1;
};

enum class tNavObstacleState : u8
{
    cEmpty,
    cProcessing,
    cProcessed,
    cRemoving,
};

struct tNavMeshObstacle
{
    static constexpr u32 cMaxPoints = 12;
    static constexpr u32 cMaxTouched = 32;

    tNavObstacleState mState = tNavObstacleState::cEmpty;
    bool mConvex = false;
    u8 mArea = 0;
    u32 mSalt = 1;
    // A cylinder: the centre of its base, its radius and height. A prism: its outline (x, z
    // pairs), its base height and height.
    f32 mPos[3] = {0.f, 0.f, 0.f};
    f32 mRadius = 0.f;
    f32 mHeight = 0.f;
    f32 mPoints[cMaxPoints * 2] = {};
    u32 mPointCount = 0;
    // The tiles it covers, and those still to be rebuilt for its last request.
    tNavTileRef mTouched[cMaxTouched] = {};
    u32 mTouchedCount = 0;
    tNavTileRef mPending[cMaxTouched] = {};
    u32 mPendingCount = 0;
    s32 mNextFree = -1;

    void fBounds(f32* min, f32* max) const noexcept;
};

class tNavMeshTileCache
{
public:
    // Requests waiting for the next update; one more fails.
    static constexpr u32 cMaxRequests = 64;
    static constexpr u32 cMaxLayersAt = 32;

    tNavMeshTileCache() = default;
    ~tNavMeshTileCache();
    tNavMeshTileCache(const tNavMeshTileCache&) = delete;
    tNavMeshTileCache& operator=(const tNavMeshTileCache&) = delete;

    // The objects given are kept (not owned) and must outlive the cache.
    dtStatus fInit(const dtTileCacheParams& params, dtTileCacheAlloc* alloc,
                   dtTileCacheCompressor* compressor, dtTileCacheMeshProcess* process);
    const dtTileCacheParams& fParams() const noexcept { return mParams; }

    // Tile slots: MaxTiles of them, by slot index.
    s32 fTileCount() const noexcept { return static_cast<s32>(mTiles.size()); }
    const tNavMeshCompressedTile& fTile(s32 slot) const noexcept { return mTiles[static_cast<size_t>(slot)]; }
    tNavTileRef fTileRef(s32 slot) const noexcept;
    const tNavMeshCompressedTile* fTileByRef(tNavTileRef ref) const noexcept;

    // Why a compressed layer (header first) is not one this cache can build, or null when it
    // is: a size that does not hold the header, a header of another kind or out of range, a
    // grid other than the cache's tile size, bounds away from the tile's place, cells that do
    // not inflate to exactly the grid (heights, areas and connections), or an area id the mesh
    // cannot hold.
    const char* fLayerFault(const u8* data, s32 dataSize) const;
    // Takes a compressed layer (header first). With `freeData` the cache frees it with dtFree
    // when the tile goes. Refused: a layer with a fault (above), a taken place or no free slot.
    dtStatus fAddTile(u8* data, s32 dataSize, bool freeData, tNavTileRef* result);
    dtStatus fRemoveTile(tNavTileRef ref);
    // The references of the layers at a tile position, at most `max`.
    s32 fTilesAt(s32 tx, s32 ty, tNavTileRef* refs, s32 max) const noexcept;
    // Rebuilds the layers at a tile position, or one layer, into the mesh.
    dtStatus fBuildNavMeshTilesAt(s32 tx, s32 ty, dtNavMesh* mesh);
    dtStatus fBuildNavMeshTile(tNavTileRef ref, dtNavMesh* mesh);

    dtStatus fAddCylinderObstacle(const f32* basePos, f32 radius, f32 height, u8 area,
                                  tNavObstacleRef* result);
    // `points` holds x, y, z of each outline point (y unused), convex, at most cMaxPoints.
    dtStatus fAddConvexObstacle(const f32* points, u32 count, f32 baseY, f32 height, u8 area,
                                tNavObstacleRef* result);
    // Reference 0 is nothing to remove and succeeds.
    dtStatus fRemoveObstacle(tNavObstacleRef ref);
    s32 fObstacleCount() const noexcept { return static_cast<s32>(mObstacles.size()); }
    const tNavMeshObstacle& fObstacle(s32 index) const noexcept
    {
        return mObstacles[static_cast<size_t>(index)];
    }
    tNavObstacleRef fObstacleRef(s32 index) const noexcept;
    u32 fPendingRequests() const noexcept { return static_cast<u32>(mRequests.size()); }

    // Applies the queued requests and rebuilds every tile they touch.
    dtStatus fUpdate(f32 dt, dtNavMesh* mesh, bool* upToDate = nullptr);

private:
    struct tRequest
    {
        bool mAdd;
        tNavObstacleRef mRef;
    };

    s32 fSlotOf(tNavTileRef ref) const noexcept;
    tNavMeshObstacle* fObstacleByRef(tNavObstacleRef ref) noexcept;
    dtStatus fNewObstacle(tNavMeshObstacle*& obstacle, tNavObstacleRef* result);
    void fFindTouched(tNavMeshObstacle& obstacle) const noexcept;
    void fMarkObstacles(dtTileCacheLayer& layer, tNavTileRef ref) const noexcept;
    u32 fHash(s32 tx, s32 ty) const noexcept;

    dtTileCacheParams mParams{};
    dtTileCacheAlloc* mAlloc = nullptr;
    dtTileCacheCompressor* mCompressor = nullptr;
    dtTileCacheMeshProcess* mProcess = nullptr;
    std::vector<tNavMeshCompressedTile> mTiles;
    std::vector<s32> mBuckets;
    s32 mFreeTiles = -1;
    std::vector<tNavMeshObstacle> mObstacles;
    s32 mFreeObstacles = -1;
    std::vector<tRequest> mRequests;
};

// Marks the cells of a layer under an upright convex prism with the area id: the outline is x,
// z pairs in world units, the heights world units too.
void fMarkConvexArea(dtTileCacheLayer& layer, const f32* orig, f32 cs, f32 ch, const f32* outline, u32 count,
                     f32 minY, f32 maxY, u8 area) noexcept;
} // namespace Ekr::Pathfinding

#pragma once

// The layer polygon pass held against the navigation library's own (dtBuildTileCachePolyMesh)
// on the same contours: the same status, vertices, polygons with their neighbours and portals,
// and areas; and the layers of a stored set taken through the region and contour passes as a
// tile is built, each compared so.

#include "engine/nav/mesh/NavMeshLayerPolygons.hpp"
#include "engine/nav/mesh/NavMeshLayerRegions.hpp"
#include "engine/nav/mesh/tNavMeshManager.hpp"
#include "engine/nav/mesh/tNavMeshTileCache.hpp"
#include "engine/nav/mesh/tNavMeshTileSet.hpp"
#include "engine/nav/mesh/tNavMeshTileSupport.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace Ekr::Pathfinding
{
// What one pass built.
struct tLayerPolyMesh
{
    dtStatus mStatus = 0;
    std::vector<u16> mVerts;
    std::vector<u16> mPolys;
    std::vector<u8> mAreas;
    bool operator==(const tLayerPolyMesh&) const = default;
};

// The library's pass (way 0) or this one (way 1) on the contours; with the layer's header, this
// one's polygons also pass the soundness checks when it succeeds.
inline tLayerPolyMesh fLayerPolyMesh(dtTileCacheAlloc& alloc, dtTileCacheContourSet& contours, u32 way,
                                     const dtTileCacheLayerHeader* header = nullptr)
{
    tLayerPolyMesh out;
    dtTileCachePolyMesh* mesh = dtAllocTileCachePolyMesh(&alloc);
    out.mStatus = way == 0 ? dtBuildTileCachePolyMesh(&alloc, contours, *mesh)
                           : fBuildLayerPolyMesh(alloc, contours, *mesh);
    if (dtStatusSucceed(out.mStatus))
    {
        out.mVerts.assign(mesh->verts, mesh->verts + mesh->nverts * 3);
        out.mPolys.assign(mesh->polys, mesh->polys + mesh->npolys * DT_VERTS_PER_POLYGON * 2);
        out.mAreas.assign(mesh->areas, mesh->areas + mesh->npolys);
        if (way == 1 && header != nullptr)
        {
            EXPECT_TRUE(fPolygonsAreSound(*mesh, *header, 1000));
        }
    }
    dtFreeTileCachePolyMesh(&alloc, mesh);
    return out;
}

// The polygons of every layer of a stored set, built both ways after the region and contour
// passes of each tier's parameters; returns how many layers were compared.
inline u32 fCompareStoredLayerPolygons(tNavMeshStoredSet& set, const tNavMeshManager& manager)
{
    u32 layers = 0;
    for (u32 tier = 0; tier < cNumNavMeshTiers; ++tier)
    {
        const tNavMeshTileCache* cache = manager.fTileCache(tier);
        if (cache == nullptr)
        {
            continue;
        }
        const dtTileCacheParams& params = cache->fParams();
        for (tNavMeshStoredTile& stored : set.mTiers[tier])
        {
            if (stored.mTileRef == 0)
            {
                continue;
            }
            tNavMeshLinearAllocator allocator;
            tNavMeshTileCompressor compressor;
            dtTileCacheLayer* layer = nullptr;
            EXPECT_TRUE(dtStatusSucceed(dtDecompressTileCacheLayer(
                &allocator, &compressor, stored.mData.data(), stored.mDataSize, &layer)));
            if (layer == nullptr)
            {
                continue;
            }
            const s32 cells = layer->header->width * layer->header->height;
            EXPECT_TRUE(fLayerConnectionsAreHeld(layer->areas, layer->cons, layer->header->width,
                                                 layer->header->height))
                << "the builder's own layer";
            const std::vector<u8> cons(layer->cons, layer->cons + cells);
            fHoldLayerConnections(*layer);
            EXPECT_EQ(std::vector<u8>(layer->cons, layer->cons + cells), cons) << "held as they are";
            const int climb = static_cast<int>(params.walkableClimb / params.ch);
            EXPECT_TRUE(dtStatusSucceed(fBuildLayerRegions(allocator, *layer, climb)));
            dtTileCacheContourSet* contours = dtAllocTileCacheContourSet(&allocator);
            EXPECT_TRUE(dtStatusSucceed(dtBuildTileCacheContours(&allocator, *layer, climb,
                                                                 params.maxSimplificationError, *contours)));
            const tLayerPolyMesh library = fLayerPolyMesh(allocator, *contours, 0);
            const tLayerPolyMesh ours = fLayerPolyMesh(allocator, *contours, 1, layer->header);
            dtFreeTileCacheContourSet(&allocator, contours);
            dtFreeTileCacheLayer(&allocator, layer);
            EXPECT_TRUE(dtStatusSucceed(library.mStatus)) << "tier " << tier << " tile " << stored.mTileRef;
            EXPECT_EQ(ours.mStatus, library.mStatus) << "tier " << tier << " tile " << stored.mTileRef;
            EXPECT_EQ(ours.mVerts, library.mVerts) << "tier " << tier << " tile " << stored.mTileRef;
            EXPECT_EQ(ours.mPolys, library.mPolys) << "tier " << tier << " tile " << stored.mTileRef;
            EXPECT_EQ(ours.mAreas, library.mAreas) << "tier " << tier << " tile " << stored.mTileRef;
            ++layers;
        }
    }
    return layers;
}
} // namespace Ekr::Pathfinding

// The layer polygon pass against Detour's own on the layers the project's builder writes (the
// test level with two pillars and a deck over the ground up a ramp), the polygon checks on what
// it builds and on copies broken one way each, and the connection hold.

#include "engine/nav/mesh/NavMeshLayerPolygons.hpp"

#include "engine/nav/mesh/NavMeshLayerRegions.hpp"
#include "engine/nav/mesh/tNavMeshTestLevel_test.hpp"
#include "engine/nav/mesh/tNavMeshTileSet.hpp"
#include "engine/nav/mesh/tNavMeshTileSupport.hpp"

#include <recastnavigation/DetourNavMesh.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace Ekr::Pathfinding
{
namespace
{
using NavMeshLayerPolygons = NavTestLevel;

// A tile's polygons, both ways, from the same contours.
struct tBothMeshes
{
    std::vector<u16> mVerts[2];
    std::vector<u16> mPolys[2];
    std::vector<u8> mAreas[2];
    dtStatus mStatus[2] = {};
};
} // namespace

TEST_F(NavMeshLayerPolygons, SoundLayersMakeTheLibrarysPolygonsWhichPassTheChecks)
{
    mExtraCarve.push_back(fBoxVolume(11.f, 11.f, 13.f, 13.f, -1.f, 3.f));
    mExtraCarve.push_back(fBoxVolume(3.f, 15.f, 4.f, 19.f, -1.f, 3.f));
    // A ramp up to a deck above the ground, a second layer where they overlap, joined to the
    // first by portals.
    const Math::tVec3f low0(14.f, 0.f, 2.f), low1(14.f, 0.f, 6.f), high0(20.f, 2.5f, 2.f),
        high1(20.f, 2.5f, 6.f);
    mSource.mInput.mTriangles.push_back(Math::tTrianglef(low0, low1, high1));
    mSource.mInput.mTriangles.push_back(Math::tTrianglef(low0, high1, high0));
    fAddQuad(mSource.mInput.mTriangles, 20.f, 2.f, 23.f, 6.f, 2.5f);
    ASSERT_TRUE(fBuild());
    tNavMeshStoredSet set;
    ASSERT_TRUE(fStoreToEntityDef(tNavMeshManager::fInstance(), set));
    const dtTileCacheParams& params = tNavMeshManager::fInstance().fTileCache(0)->fParams();
    u32 tiles = 0;
    for (u32 tier = 0; tier < cNumNavMeshTiers; ++tier)
    {
        for (tNavMeshStoredTile& stored : set.mTiers[tier])
        {
            if (stored.mTileRef == 0)
            {
                continue;
            }
            tNavMeshLinearAllocator allocator;
            tNavMeshTileCompressor compressor;
            dtTileCacheLayer* layer = nullptr;
            ASSERT_TRUE(dtStatusSucceed(dtDecompressTileCacheLayer(
                &allocator, &compressor, stored.mData.data(), stored.mDataSize, &layer)));
            const s32 cells = layer->header->width * layer->header->height;
            EXPECT_TRUE(fLayerConnectionsAreHeld(layer->areas, layer->cons, layer->header->width,
                                                 layer->header->height))
                << "the builder's own layer";
            const std::vector<u8> cons(layer->cons, layer->cons + cells);
            fHoldLayerConnections(*layer);
            EXPECT_EQ(std::vector<u8>(layer->cons, layer->cons + cells), cons) << "held as they are";
            const int climb = static_cast<int>(params.walkableClimb / params.ch);
            ASSERT_TRUE(dtStatusSucceed(fBuildLayerRegions(allocator, *layer, climb)));
            dtTileCacheContourSet* contours = dtAllocTileCacheContourSet(&allocator);
            ASSERT_TRUE(dtStatusSucceed(dtBuildTileCacheContours(&allocator, *layer, climb,
                                                                 params.maxSimplificationError, *contours)));
            tBothMeshes both;
            for (u32 way = 0; way < 2; ++way)
            {
                dtTileCachePolyMesh* mesh = dtAllocTileCachePolyMesh(&allocator);
                both.mStatus[way] = way == 0 ? dtBuildTileCachePolyMesh(&allocator, *contours, *mesh)
                                             : fBuildLayerPolyMesh(allocator, *contours, *mesh);
                both.mVerts[way].assign(mesh->verts, mesh->verts + mesh->nverts * 3);
                both.mPolys[way].assign(mesh->polys, mesh->polys + mesh->npolys * DT_VERTS_PER_POLYGON * 2);
                both.mAreas[way].assign(mesh->areas, mesh->areas + mesh->npolys);
                if (way == 1)
                {
                    EXPECT_TRUE(fPolygonsAreSound(*mesh, *layer->header, 1000));
                }
                dtFreeTileCachePolyMesh(&allocator, mesh);
            }
            dtFreeTileCacheContourSet(&allocator, contours);
            dtFreeTileCacheLayer(&allocator, layer);
            EXPECT_TRUE(dtStatusSucceed(both.mStatus[0]));
            EXPECT_EQ(both.mStatus[1], both.mStatus[0]);
            EXPECT_EQ(both.mVerts[1], both.mVerts[0]);
            EXPECT_EQ(both.mPolys[1], both.mPolys[0]);
            EXPECT_EQ(both.mAreas[1], both.mAreas[0]);
            ++tiles;
        }
    }
    // The nine tiles of each tier, and more layers where the deck lies over the ground.
    EXPECT_GT(tiles, 27u);
}

// Two unit squares side by side, (0,0)-(1,1) and (1,0)-(2,1), wound as the polygon pass winds
// them and each the other's neighbour across x = 1, a portal toward the low x side on the first:
// sound. Each change below breaks one rule.
TEST(NavMeshLayerPolygonChecks, PolygonsTheRayCastCannotWalkAreFound)
{
    const auto check = [](const std::function<void(std::vector<u16>&, std::vector<u16>&)>& change)
    {
        std::vector<u16> verts = {0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 1, 2, 0, 1, 2, 0, 0};
        const u16 n = DT_TILECACHE_NULL_IDX;
        // Corners (x, z): 0 (0,1), 1 (0,0), 2 (1,0), 3 (1,1), 4 (2,1), 5 (2,0).
        std::vector<u16> polys = {0, 3, 2, 1, n, n, n, 1, n, 0x8000, n, n,
                                  3, 4, 5, 2, n, n, n, n, n, 0,      n, n};
        change(verts, polys);
        dtTileCachePolyMesh mesh{};
        mesh.nvp = DT_VERTS_PER_POLYGON;
        mesh.verts = verts.data();
        mesh.nverts = static_cast<int>(verts.size() / 3);
        mesh.polys = polys.data();
        mesh.npolys = static_cast<int>(polys.size() / 12);
        dtTileCacheLayerHeader header{};
        header.width = 32;
        header.height = 32;
        return fPolygonsAreSound(mesh, header, 16);
    };
    EXPECT_TRUE(check([](std::vector<u16>&, std::vector<u16>&) {}));
    const struct
    {
        const char* mWhat;
        std::function<void(std::vector<u16>&, std::vector<u16>&)> mChange;
    } broken[] = {
        {"the second square wound the other way",
         [](std::vector<u16>&, std::vector<u16>& p)
         {
             p = {0, 3, 2, 1, 65535, 65535, 65535, 65535, 1,     0x8000, 65535, 65535,
                  2, 5, 4, 3, 65535, 65535, 65535, 65535, 65535, 0,      65535, 65535};
         }},
        {"two corners at one place", [](std::vector<u16>& v, std::vector<u16>&) { v[12] = 1; }},
        {"a neighbour that does not list the first back",
         [](std::vector<u16>&, std::vector<u16>& p) { p[21] = 65535; }},
        {"a neighbour folded back over the first",
         [](std::vector<u16>& v, std::vector<u16>&)
         {
             v[12] = 0;
             v[15] = 0;
         }},
        {"a portal toward the high x side on the low x edge",
         [](std::vector<u16>&, std::vector<u16>& p) { p[9] = 0x8002; }},
        {"a corner past the grid", [](std::vector<u16>& v, std::vector<u16>&) { v[12] = 33; }},
        {"a corner that is no vertex", [](std::vector<u16>&, std::vector<u16>& p) { p[13] = 6; }},
    };
    for (const auto& b : broken)
    {
        EXPECT_FALSE(check(b.mChange)) << b.mWhat;
    }
}

// Cells connected one way, toward a cell without an area, off the grid, or with a portal mark
// toward a side they connect to are held to what the layer builder writes.
TEST(NavMeshLayerConnections, OnlyConnectionsBothWalkableEndsHoldAreKept)
{
    // A row of three cells (0, 1, 2) and one of three below (3, 4, 5); cell 5 has no area.
    dtTileCacheLayerHeader header{};
    header.width = 3;
    header.height = 2;
    std::vector<u8> heights(6, 0), areas = {1, 1, 1, 1, 1, 0}, regs(6, 0);
    // Directions: 0 toward -x, 1 toward +z, 2 toward +x, 3 toward -z.
    std::vector<u8> cons = {
        0x4 | 0x2 | 0x1, // 0: +x to 1 (returned), +z to 3 (returned), -x off the grid
        0x1 | 0x4 | 0x10 |
            0x2,    // 1: -x to 0, +x to 2 (not returned), a portal toward -x where it connects, +z to 4
        0x2,        // 2: +z to 5 (no area)
        0x8,        // 3: -z to 0
        0x8 | 0x40, // 4: -z to 1, a portal toward +x
        0xf,        // 5: no area
    };
    EXPECT_FALSE(fLayerConnectionsAreHeld(areas.data(), cons.data(), 3, 2));
    dtTileCacheLayer layer{};
    layer.header = &header;
    layer.heights = heights.data();
    layer.areas = areas.data();
    layer.cons = cons.data();
    layer.regs = regs.data();
    fHoldLayerConnections(layer);
    EXPECT_EQ(cons, (std::vector<u8>{0x4 | 0x2, 0x1 | 0x2, 0, 0x8, 0x8 | 0x40, 0}));
    EXPECT_TRUE(fLayerConnectionsAreHeld(areas.data(), cons.data(), 3, 2));
}
} // namespace Ekr::Pathfinding

#include "engine/nav/mesh/tNavMeshBuilder.hpp"

#include "engine/base/debug/tLogCapture.hpp"
#include "engine/nav/mesh/tNavMeshTestLevel_test.hpp"

#include <recastnavigation/Recast.h>

#include <cstring>
#include <limits>
#include <vector>

namespace Ekr::Pathfinding
{
namespace
{
s32 fStoredTiles(u32 tier)
{
    const tNavMeshTileCache* cache = tNavMeshManager::fInstance().fTileCache(tier);
    s32 count = 0;
    for (s32 i = 0; i < cache->fTileCount(); ++i)
    {
        count += cache->fTile(i).mHeader != nullptr ? 1 : 0;
    }
    return count;
}
} // namespace

using NavMeshBuilder = NavTestLevel;

TEST_F(NavMeshBuilder, BuildsEveryTierOverTheGround)
{
    tLogCapture capture;
    ASSERT_TRUE(fBuild());
    EXPECT_NE(capture.fText().find("Build log"), std::string::npos);
    tNavMeshManager& manager = tNavMeshManager::fInstance();
    // 80 x 80 cells in tiles of 32: 3 x 3 tiles, one layer each, 36 layers budgeted: 64 slots.
    EXPECT_EQ(manager.fTileCache(0)->fParams().maxTiles, 64);
    for (u32 t = 0; t < 3; ++t)
    {
        EXPECT_EQ(fStoredTiles(t), 9) << t;
        EXPECT_TRUE(fOnMesh(t, Math::tVec3f(12.f, 0.f, 12.f))) << t;
        EXPECT_EQ(fAreaAt(t, Math::tVec3f(12.f, 0.f, 12.f)), cNavAreaGround) << t;
    }
    // Erosion keeps each tier its own radius from the open edge of the plane.
    EXPECT_TRUE(fOnMesh(0, Math::tVec3f(0.8f, 0.f, 12.f)));
    EXPECT_FALSE(fOnMesh(2, Math::tVec3f(0.8f, 0.f, 12.f)));
    // The input is cleared after the build.
    EXPECT_TRUE(mBuilder.fNormals().empty());
}

TEST_F(NavMeshBuilder, CarveWidensWithTheTierAndSlowDoesNot)
{
    mExtraCarve.push_back(fBoxVolume(4.f, 4.f, 6.f, 6.f, -1.f, 2.f));
    mExtraSlow.push_back(fBoxVolume(14.f, 14.f, 18.f, 18.f, -1.f, 2.f));
    ASSERT_TRUE(fBuild());
    for (u32 t = 0; t < 3; ++t)
    {
        EXPECT_FALSE(fOnMesh(t, Math::tVec3f(5.f, 0.f, 5.f))) << t;
        EXPECT_EQ(fAreaAt(t, Math::tVec3f(16.f, 0.f, 16.f)), cNavAreaSlow) << t;
        EXPECT_EQ(fAreaAt(t, Math::tVec3f(13.f, 0.f, 16.f)), cNavAreaGround) << t;
    }
    // 0.5 beyond the carved box: clear of tier 0's 0.3 widening, inside tier 2's 1.2.
    EXPECT_TRUE(fOnMesh(0, Math::tVec3f(6.5f, 0.f, 5.f)));
    EXPECT_FALSE(fOnMesh(2, Math::tVec3f(6.5f, 0.f, 5.f)));
}

TEST_F(NavMeshBuilder, WithoutGroundEveryTierIsEmptyWithOneMessagePerTile)
{
    mSource.mHasGround = false;
    ASSERT_TRUE(fBuild());
    u32 missing = 0;
    const tNavMeshBuildContext& context = mBuilder.fContext();
    for (u32 i = 0; i < context.fMessageCount(); ++i)
    {
        missing += std::strcmp(context.fMessage(i), "fRasterizeTileLayers: Input mesh is not specified.") == 0
                       ? 1
                       : 0;
    }
    EXPECT_EQ(missing, 27u);
    for (u32 t = 0; t < 3; ++t)
    {
        EXPECT_NE(tNavMeshManager::fInstance().fNavMesh(t), nullptr);
        EXPECT_EQ(fStoredTiles(t), 0) << t;
    }
}

// Bounds from a level may be anything: a grid no int holds, or one with more tiles than a tier
// has slots, is refused with one message before any tier is made.
TEST_F(NavMeshBuilder, BoundsThatNoTierHoldsAreRefused)
{
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    const struct
    {
        const char* mWhat;
        Math::tVec3f mMin;
        Math::tVec3f mMax;
    } cases[] = {
        {"a corner not a number", Math::tVec3f(nan, 0.f, 0.f), Math::tVec3f(24.f, 4.f, 24.f)},
        {"3e38 across", Math::tVec3f(-3e38f, 0.f, 0.f), Math::tVec3f(3e38f, 4.f, 24.f)},
        {"1e9 cells down", Math::tVec3f(0.f, 0.f, 0.f), Math::tVec3f(24.f, 4.f, 3e8f)},
        // 129 by 128 tiles of 32 cells of 0.3.
        {"16512 tiles", Math::tVec3f(0.f, 0.f, 0.f), Math::tVec3f(1238.4f, 4.f, 1228.8f)},
    };
    std::vector<Math::tTrianglef> extra;
    for (const auto& c : cases)
    {
        std::vector<tNavMeshVolume> carve;
        std::vector<tNavMeshVolume> slow;
        tNavMeshManager::fInstance().fFreeTiers();
        EXPECT_FALSE(mBuilder.fBuild(c.mMin, c.mMax, &mSource, extra, carve, slow)) << c.mWhat;
        EXPECT_EQ(tNavMeshManager::fInstance().fTileCache(0), nullptr) << c.mWhat;
        const tNavMeshBuildContext& context = mBuilder.fContext();
        ASSERT_GT(context.fMessageCount(), 0u) << c.mWhat;
        EXPECT_STREQ(context.fMessage(context.fMessageCount() - 1),
                     "fBuild: The bounds give a grid no tier holds.")
            << c.mWhat;
    }
    // The level's own bounds still build.
    EXPECT_TRUE(fBuild());
}

TEST_F(NavMeshBuilder, TilesWithoutGeometryMakeNothing)
{
    ASSERT_TRUE(fBuild());
    rcConfig config;
    tNavMeshBuildSettings settings = mBuilder.fSettings();
    fRecastConfig(settings, 0, config);
    // The build cleared its input: gather again, then ask for a tile far off the plane.
    std::vector<Math::tTrianglef> extra;
    std::vector<tNavMeshVolume> carve, slow;
    ASSERT_TRUE(mBuilder.fGatherInputGeometry(&mSource, extra, carve, slow));
    mBuilder.fContext().resetLog();
    tNavMeshTileResult tiles[32];
    EXPECT_EQ(mBuilder.fRasterizeTileLayers(10, 10, config, tiles, 32), 0);
    EXPECT_EQ(mBuilder.fContext().fMessageCount(), 0u);
    const s32 count = mBuilder.fRasterizeTileLayers(1, 1, config, tiles, 32);
    EXPECT_EQ(count, 1);
    for (s32 i = 0; i < count; ++i)
    {
        dtFree(tiles[i].mData);
    }
    mBuilder.fClearInputGeometry();
}

TEST_F(NavMeshBuilder, DegenerateTrianglesFaceUp)
{
    fAddQuad(mSource.mInput.mTriangles, 2.f, 2.f, 2.f, 2.f, 0.f);
    std::vector<Math::tTrianglef> extra;
    std::vector<tNavMeshVolume> carve, slow;
    ASSERT_TRUE(mBuilder.fGatherInputGeometry(&mSource, extra, carve, slow));
    ASSERT_EQ(mBuilder.fNormals().size(), 4u);
    EXPECT_EQ(mBuilder.fNormals()[3].y, 1.f);
    // The plane's triangles, wound (a, b, c) with b along +z, face up.
    EXPECT_FLOAT_EQ(mBuilder.fNormals()[0].y, 1.f);
    mBuilder.fClearInputGeometry();
}
} // namespace Ekr::Pathfinding

/*
 * Checks the tier choice, the tile budget, the Recast configuration and the standard filter
 * against values worked out by hand. Tier choice reads the shared project settings, so that test
 * installs its own for its scope; the configuration tests pass theirs through fReadFrom and leave
 * the shared ones alone.
 */
#include "engine/nav/mesh/tNavMeshSettings.hpp"

#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/Recast.h>

#include <gtest/gtest.h>

#include <limits>

namespace Ekr::Pathfinding
{
namespace
{
// Installs a copy of the settings for one scope and restores the defaults at its end. Scopes do
// not nest: the inner one's end leaves the defaults, not the outer settings.
struct tScopedNavSettings
{
    explicit tScopedNavSettings(const tNavMeshSettings& settings) : mSettings(settings)
    {
        fSetProjectNavMeshSettings(&mSettings);
    }
    // The body runs before mSettings is destroyed, so the shared pointer is reset while its target
    // still exists.
    ~tScopedNavSettings() { fSetProjectNavMeshSettings(nullptr); }
    tNavMeshSettings mSettings;
};
} // namespace

TEST(NavMeshSettings, AgentsTakeTheSmallestTierAsWideAsThem)
{
    tNavMeshSettings settings;
    settings.Tiers[0].MaxAgentRadius = 0.5f;
    settings.Tiers[1].MaxAgentRadius = 1.0f;
    // Tier 2 is smaller than tier 1: whatever is wider than tier 1 still goes there.
    settings.Tiers[2].MaxAgentRadius = 0.2f;
    const tScopedNavSettings scoped(settings);
    struct tCase
    {
        f32 mRadius;
        u32 mTier;
    };
    // Each limit is tried at its exact value and just above it, which pins the comparison as
    // inclusive.
    const tCase cases[] = {{0.f, 0}, {0.5f, 0}, {0.50001f, 1}, {1.0f, 1}, {1.00001f, 2}, {50.f, 2}};
    for (const tCase& c : cases)
    {
        EXPECT_EQ(fTierForAgent(c.mRadius, 100.f), c.mTier) << c.mRadius;
    }
}

TEST(NavMeshSettings, TileBudgetSharesTwentyTwoBits)
{
    struct tCase
    {
        s32 mWidth;
        s32 mHeight;
        u32 mTileSize;
        u32 mBits;
    };
    // 3 x 3 tiles make 36 layers: 64 slots. 70 x 70 tiles make 19600 layers: capped at 14 bits.
    const tCase cases[] = {
        {64, 64, 64, 2}, {65, 64, 64, 3}, {96, 96, 32, 6}, {70 * 64, 70 * 64, 64, 14}, {0, 0, 64, 0}};
    // One tile makes 4 layers and 2 bits; one cell more in width makes a second tile, 8 layers and
    // 3 bits. An empty grid still gets one slot and all 22 bits for polygons.
    for (const tCase& c : cases)
    {
        const tNavMeshTileBudget budget = fTileBudget(c.mWidth, c.mHeight, c.mTileSize);
        EXPECT_EQ(budget.mTileBits, c.mBits) << c.mWidth;
        EXPECT_EQ(budget.mMaxTiles, 1 << c.mBits) << c.mWidth;
        EXPECT_EQ(budget.mMaxPolys, 1 << (22 - c.mBits)) << c.mWidth;
    }
    EXPECT_EQ(fTileBudget(70 * 64, 70 * 64, 64).mMaxPolys, 256);
}

TEST(NavMeshSettings, RecastConfigurationOfATier)
{
    tNavMeshSettings project;
    project.CellSize = 0.25f;
    project.CellHeight = 0.2f;
    project.RegionMinSize = 8.f;
    project.RegionMergeSize = 20.f;
    project.EdgeMaxLen = 12.f;
    project.DetailSampleDist = 0.89f;
    project.TileSize = 48;
    // In member order: radius, height, climb, slope. The quotients 10.5, 4.5 and 2.4 lie well away
    // from whole numbers, so float error cannot tip the rounding.
    project.Tiers[1] = {0.6f, 2.1f, 0.9f, 40.f};
    tNavMeshBuildSettings settings;
    settings.fReadFrom(project);
    rcConfig config;
    fRecastConfig(settings, 1, config);
    EXPECT_EQ(config.walkableHeight, 11); // ceil(2.1 / 0.2)
    EXPECT_EQ(config.walkableClimb, 4);   // floor(0.9 / 0.2)
    EXPECT_EQ(config.walkableRadius, 3);  // ceil(0.6 / 0.25)
    EXPECT_EQ(config.walkableSlopeAngle, 40.f);
    // 12 / 0.25, as the edge length is given in world units.
    EXPECT_EQ(config.maxEdgeLen, 48);
    EXPECT_EQ(config.minRegionArea, 64);
    EXPECT_EQ(config.mergeRegionArea, 400);
    EXPECT_EQ(config.borderSize, 6);
    // The tile's 48 cells plus a border of 6 on both sides.
    EXPECT_EQ(config.width, 60);
    EXPECT_EQ(config.detailSampleDist, 0.f);
    // Exactly the threshold: the comparison is strict, so this is the first distance that samples,
    // at 0.25 * 0.9.
    settings.mDetailSampleDist = 0.9f;
    fRecastConfig(settings, 1, config);
    EXPECT_FLOAT_EQ(config.detailSampleDist, 0.225f);
}

// The project file may hold any number: cell counts are truncated and held to 0 to 2^15 - 1
// (so that the border, the padded tile and the squares the builder takes of them stay in an
// int), region areas to the int range, and NaN gives 0.
TEST(NavMeshSettings, RecastConfigurationOfSettingsBeyondTheirRange)
{
    tNavMeshSettings project;
    project.CellSize = 0.25f;
    project.CellHeight = 0.2f;
    project.EdgeMaxLen = 1e20f;
    project.RegionMinSize = 1e10f;
    project.RegionMergeSize = std::numeric_limits<f32>::quiet_NaN();
    project.VertsPerPoly = -3e9f;
    project.TileSize = 0xFFFFFFFFu;
    // Radius -5 gives -20 cells, held to 0, so the border below is the bare 3. The height
    // overflows upwards and the NaN climb becomes 0.
    project.Tiers[1] = {-5.f, 1e30f, std::numeric_limits<f32>::quiet_NaN(), 40.f};
    tNavMeshBuildSettings settings;
    settings.fReadFrom(project);
    rcConfig config;
    fRecastConfig(settings, 1, config);
    EXPECT_EQ(config.walkableHeight, 0x7FFF);
    EXPECT_EQ(config.walkableClimb, 0);
    EXPECT_EQ(config.walkableRadius, 0);
    EXPECT_EQ(config.maxEdgeLen, 0x7FFF);
    EXPECT_EQ(config.minRegionArea, std::numeric_limits<int>::max());
    EXPECT_EQ(config.mergeRegionArea, 0);
    EXPECT_EQ(config.maxVertsPerPoly, std::numeric_limits<int>::min());
    EXPECT_EQ(config.tileSize, 0x7FFF);
    EXPECT_EQ(config.borderSize, 3);
    EXPECT_EQ(config.width, 0x7FFF + 6);
}

TEST(NavMeshSettings, StandardFilterCostsAndFlags)
{
    dtQueryFilter filter;
    fSetStandardQueryFilter(filter);
    // Areas 6 and 7 lie past the cost table and must cost 1.
    const f32 costs[] = {0.f, 1.f, 5.f, 10.f, 50.f, 100.f, 1.f, 1.f};
    for (int area = 0; area < 8; ++area)
    {
        EXPECT_EQ(filter.getAreaCost(area), costs[area]) << area;
    }
    EXPECT_EQ(filter.getExcludeFlags(), 0x10);
    EXPECT_EQ(filter.getIncludeFlags(), 0xffff);
}
} // namespace Ekr::Pathfinding

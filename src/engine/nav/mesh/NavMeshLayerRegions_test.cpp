// The layer region pass against Detour's own: the same regions on layers the library takes,
// and a failure where the library would write past a region's 16 neighbours.

#include "engine/nav/mesh/NavMeshLayerRegions.hpp"

#include "engine/nav/mesh/tNavMeshTileSupport.hpp"

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

namespace Ekr::Pathfinding
{
namespace
{
// A layer's grids and the layer over them.
struct tTestLayer
{
    tTestLayer(s32 width, s32 height, std::vector<u8> heights, std::vector<u8> areas)
        : mHeights(std::move(heights)), mAreas(std::move(areas)), mCons(mHeights.size(), 0),
          mRegs(mHeights.size(), 0)
    {
        mHeader.width = static_cast<u8>(width);
        mHeader.height = static_cast<u8>(height);
        mLayer.header = &mHeader;
        mLayer.heights = mHeights.data();
        mLayer.areas = mAreas.data();
        mLayer.cons = mCons.data();
        mLayer.regs = mRegs.data();
    }
    tTestLayer(const tTestLayer&) = delete;

    dtTileCacheLayerHeader mHeader{};
    std::vector<u8> mHeights, mAreas, mCons, mRegs;
    dtTileCacheLayer mLayer{};
};

// The areas of two rows at height 0: every other cell of the first walkable (area 1), all of
// the second. The region of the second row borders each run of the first.
std::vector<u8> fComb(s32 width)
{
    std::vector<u8> areas(static_cast<size_t>(2 * width), 1);
    for (s32 x = 1; x < width; x += 2)
    {
        areas[static_cast<size_t>(x)] = DT_TILECACHE_NULL_AREA;
    }
    return areas;
}
} // namespace

TEST(NavMeshLayerRegions, TheLibrarysRegionsOnEveryLayerItTakes)
{
    std::mt19937 random(17);
    tNavMeshLinearAllocator ours;
    tNavMeshLinearAllocator library;
    u32 compared = 0;
    for (u32 round = 0; round < 400; ++round)
    {
        const bool large = round % 4 == 0;
        const s32 w = 1 + static_cast<s32>(random() % (large ? 255 : 40));
        const s32 h = 1 + static_cast<s32>(random() % (large ? 255 : 40));
        // Few heights, or many: few regions, or many small ones; a fifth of the cells null.
        const u32 spread = round % 3 == 0 ? 2 : round % 3 == 1 ? 8 : 40;
        std::vector<u8> heights(static_cast<size_t>(w * h));
        std::vector<u8> areas(heights.size());
        for (size_t i = 0; i < heights.size(); ++i)
        {
            heights[i] = static_cast<u8>(random() % spread);
            const u32 roll = random() % 10;
            areas[i] = roll < 2 ? DT_TILECACHE_NULL_AREA : roll < 8 ? 1 : 2;
        }
        tTestLayer a(w, h, heights, areas);
        tTestLayer b(w, h, heights, areas);
        const s32 climb = static_cast<s32>(random() % 6);
        ours.reset();
        library.reset();
        const dtStatus status = fBuildLayerRegions(ours, a.mLayer, climb);
        // Only a layer the library can take is handed to it.
        if (dtStatusDetail(status, DT_BUFFER_TOO_SMALL))
        {
            continue;
        }
        ASSERT_TRUE(dtStatusSucceed(status)) << round;
        ASSERT_TRUE(dtStatusSucceed(dtBuildTileCacheRegions(&library, b.mLayer, climb))) << round;
        EXPECT_EQ(a.mLayer.regCount, b.mLayer.regCount) << round;
        EXPECT_EQ(a.mRegs, b.mRegs) << round;
        EXPECT_EQ(ours.fUsed(), library.fUsed()) << "the same scratch memory, round " << round;
        ++compared;
    }
    EXPECT_GT(compared, 200u);
}

// The shape a file can give a layer: every other cell of a row over a full row. Sixteen runs
// are the most a region may border (and the library's regions then); seventeen and more fail
// the layer.
TEST(NavMeshLayerRegions, ARegionBorderingMoreThanSixteenFailsTheLayer)
{
    tNavMeshLinearAllocator ours;
    tNavMeshLinearAllocator library;
    tTestLayer sixteen(32, 2, std::vector<u8>(64, 0), fComb(32));
    tTestLayer copy(32, 2, std::vector<u8>(64, 0), fComb(32));
    ASSERT_TRUE(dtStatusSucceed(fBuildLayerRegions(ours, sixteen.mLayer, 1)));
    ASSERT_TRUE(dtStatusSucceed(dtBuildTileCacheRegions(&library, copy.mLayer, 1)));
    EXPECT_EQ(sixteen.mRegs, copy.mRegs);
    EXPECT_EQ(sixteen.mLayer.regCount, 1) << "the runs join the row below them";
    EXPECT_EQ(copy.mLayer.regCount, 1);
    for (const s32 width : {34, 64, 255})
    {
        ours.reset();
        tTestLayer comb(width, 2, std::vector<u8>(static_cast<size_t>(2 * width), 0), fComb(width));
        const dtStatus status = fBuildLayerRegions(ours, comb.mLayer, 1);
        EXPECT_TRUE(dtStatusFailed(status)) << width;
        EXPECT_TRUE(dtStatusDetail(status, DT_BUFFER_TOO_SMALL)) << width;
    }
}
} // namespace Ekr::Pathfinding

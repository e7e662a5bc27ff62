/*
 * Pins down the tile-cache helpers and the build log by exact sizes, addresses, ids and string
 * lengths. Each test makes the objects it needs, so none leans on another's state. Within a test
 * the order of calls matters, since the allocator's offset and the log's entries carry over from
 * one call to the next until a reset.
 */
#include "engine/nav/mesh/tNavMeshTileSupport.hpp"

#include "engine/nav/mesh/tNavMeshBuildContext.hpp"

#include <recastnavigation/DetourNavMeshBuilder.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Ekr::Pathfinding
{
TEST(NavMeshTileCompressor, RoundTripsAndRefusesWhatDoesNotFit)
{
    tNavMeshTileCompressor compressor;
    std::vector<u8> layer(3000);
    for (size_t i = 0; i < layer.size(); ++i)
    {
        // Runs of seven equal bytes, cycling through 0 to 4, pack well, so the layer fits easily
        // in 3150 bytes.
        layer[i] = static_cast<u8>((i / 7) % 5);
    }
    EXPECT_EQ(compressor.maxCompressedSize(3000), 3150);
    std::vector<u8> packed(static_cast<size_t>(compressor.maxCompressedSize(3000)));
    int packedSize = 0;
    ASSERT_TRUE(dtStatusSucceed(compressor.compress(layer.data(), 3000, packed.data(), 3150, &packedSize)));
    std::vector<u8> back(3000);
    int backSize = 0;
    ASSERT_TRUE(
        dtStatusSucceed(compressor.decompress(packed.data(), packedSize, back.data(), 3000, &backSize)));
    EXPECT_EQ(backSize, 3000);
    EXPECT_EQ(back, layer);

    // Too little room fails instead of claiming success; so do damaged, cut and oversized data.
    EXPECT_TRUE(dtStatusFailed(compressor.compress(layer.data(), 3000, packed.data(), 8, &packedSize)));
    EXPECT_TRUE(
        dtStatusFailed(compressor.decompress(packed.data(), packedSize / 2, back.data(), 3000, &backSize)));
    EXPECT_TRUE(
        dtStatusFailed(compressor.decompress(packed.data(), packedSize, back.data(), 2999, &backSize)));
    std::vector<u8> noise(64, 0xA5);
    EXPECT_TRUE(dtStatusFailed(compressor.decompress(noise.data(), 64, back.data(), 3000, &backSize)));
}

TEST(NavMeshLinearAllocator, HandsOutZeroedBlocksUntilFull)
{
    tNavMeshLinearAllocator allocator;
    auto* first = static_cast<u8*>(allocator.alloc(1000));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first[0], 0);
    first[0] = 7;
    // The first block takes 1008 bytes after rounding, leaving 30992. A request for 31001 rounds
    // to 31008 and fails without moving the offset, so 30000, already a multiple of 16, still
    // fits.
    EXPECT_EQ(allocator.alloc(31001), nullptr);
    EXPECT_NE(allocator.alloc(30000), nullptr);
    allocator.reset();
    auto* again = static_cast<u8*>(allocator.alloc(16));
    EXPECT_EQ(again, first);
    // The 7 written earlier is gone because alloc clears what it hands out; reset itself touches
    // no bytes.
    EXPECT_EQ(again[0], 0);
    EXPECT_EQ(allocator.alloc(32000 - 16 + 1), nullptr);
}

TEST(NavMeshTileProcess, WalkablePolygonsBecomeGroundWithTheWalkFlag)
{
    tNavMeshTileProcess process;
    unsigned char areas[4] = {63, 0, 4, 63};
    unsigned short flags[4] = {0, 0, 0, 0};
    dtNavMeshCreateParams params{};
    params.polyCount = 4;
    process.process(&params, areas, flags);
    // Both 63s become ground and get the flag, 0 stays null and unflagged, and 4 keeps its id but
    // is flagged.
    const unsigned char wantAreas[4] = {1, 0, 4, 1};
    const unsigned short wantFlags[4] = {1, 0, 1, 1};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(areas[i], wantAreas[i]) << i;
        EXPECT_EQ(flags[i], wantFlags[i]) << i;
    }
}

TEST(NavMeshBuildContext, KeepsAThousandMessagesWithinItsPool)
{
    tNavMeshBuildContext context;
    for (int i = 0; i < 1001; ++i)
    {
        context.log(RC_LOG_PROGRESS, "m%d", i);
    }
    // The entry count stops this log, not the pool: m0 to m999 take 5890 bytes with a category and
    // a terminator each, and the pool holds 8000. The message dropped is the newest, m1000.
    EXPECT_EQ(context.fMessageCount(), 1000u);
    EXPECT_STREQ(context.fMessage(999), "m999");
    EXPECT_EQ(context.fCategory(0), 1);

    // Long messages fill the pool; the one that does not fit is cut to what is left.
    context.resetLog();
    const std::string long500(500, 'x');
    for (int i = 0; i < 16; ++i)
    {
        context.log(RC_LOG_ERROR, "%s", long500.c_str());
    }
    ASSERT_EQ(context.fMessageCount(), 16u);
    // 15 entries take 502 bytes each; 470 are left for the last: its category, 468 characters
    // and the terminator.
    EXPECT_EQ(std::string(context.fMessage(15)).size(), 468u);
    context.log(RC_LOG_ERROR, "late");
    EXPECT_EQ(context.fMessageCount(), 16u);
}

TEST(NavMeshBuildContext, TabsExpandToTheNextStop)
{
    struct tCase
    {
        std::string mText;
        std::string mWant;
    };
    // A tab after 30 characters gives 5 spaces, one at the start of the line gives 27, and one
    // after 53 gives none.
    const tCase cases[] = {
        {std::string(30, 'a') + "\tb", std::string(30, 'a') + std::string(5, ' ') + "b"},
        {"\tb", std::string(27, ' ') + "b"},
        {std::string(53, 'a') + "\tb", std::string(53, 'a') + "b"},
    };
    for (const tCase& c : cases)
    {
        EXPECT_EQ(tNavMeshBuildContext::fExpandTabs(c.mText.c_str()), c.mWant);
    }
}
} // namespace Ekr::Pathfinding

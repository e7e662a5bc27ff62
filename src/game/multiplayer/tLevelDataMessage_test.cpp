#include "game/multiplayer/tGameMessages.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace Gav
{
namespace
{
using tBytes = std::vector<Ekr::u8>;

tLevelData fSampleLevel()
{
    tLevelData level;
    level.mModeFlags = 0x45;
    level.mMapIds = {7, -1};
    level.mReserved = 0x01020304u;
    level.mLevelTableIndex = 2;
    level.mLevelRow = 5;
    level.mMedal = 3;
    level.mDecorationBits = 0x02;
    level.mCustomise[0] = 9;
    level.mCustomise[1] = 80;
    level.mCustomise[2] = 1500;
    level.mKeys[0] = Ekr::tStringPtr("RU");
    level.mKeys[2] = Ekr::tStringPtr("wk");
    const Ekr::u8 opaque[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    std::memcpy(level.mDrawn, opaque, sizeof(opaque));
    return level;
}

// Written out by hand from the record's field table: little-endian, no padding.
const tBytes cSampleBlock = {
    0x21, 0, 0, 0,                                   // type 33
    0x45,                                            // mode flags
    2, 0, 0, 0, 7, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, // two map ids
    4, 3, 2, 1, 2, 0, 0, 0, 5, 0, 0, 0, 3, 0, 0, 0, // reserved, table, row, medal
    0x02,                                            // decorations
    9, 0, 0, 0, 80, 0, 0, 0, 0xDC, 0x05, 0, 0,      // customise map, hit points, money
    2, 0, 0, 0, 'R', 'U', 0, 0, 0, 0, 2, 0, 0, 0, 'w', 'k',
    1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12,           // the opaque block
};

TEST(tLevelDataMessage, TravelsByteForByteAndBack)
{
    tLevelDataMessage message;
    message.mLevelData = fSampleLevel();
    const tBytes block = fWriteMessage(message);
    EXPECT_EQ(block, cSampleBlock);

    tLevelDataMessage read;
    ASSERT_TRUE(fReadMessage(read, block.data(), Ekr::u32(block.size())));
    EXPECT_EQ(fWriteMessage(read), cSampleBlock);
    EXPECT_EQ(read.mLevelData.mKeys[1].fView(), "");
    EXPECT_EQ(read.mLevelData.fMapId(1), -1);
}

// A copy cut short, one with a byte too many and one whose map count promises more than the
// block holds are refused whole: the record keeps what it held.
TEST(tLevelDataMessage, ShortLongAndLyingCopiesChangeNothing)
{
    tBytes longer = cSampleBlock;
    longer.push_back(0);
    tBytes lying = cSampleBlock;
    lying[5] = 0xFF;
    lying[8] = 0x7F;
    tBytes shortText = cSampleBlock;
    shortText[47] = 0x40;
    const tBytes cuts[] = {tBytes(cSampleBlock.begin(), cSampleBlock.end() - 1), longer, lying, shortText,
                           tBytes(cSampleBlock.begin(), cSampleBlock.begin() + 5)};
    for (const tBytes& block : cuts)
    {
        tLevelDataMessage read;
        read.mLevelData.mMapIds = {42};
        read.mLevelData.mModeFlags = 0x80;
        EXPECT_FALSE(fReadMessage(read, block.data(), Ekr::u32(block.size()))) << block.size();
        EXPECT_EQ(read.mLevelData.mMapIds, (std::vector<Ekr::s32>{42}));
        EXPECT_EQ(read.mLevelData.mModeFlags, 0x80);
    }
}

// Fixed-seed mutations of the sample and of random blocks: every read ends, and a refused one
// leaves the record as it was.
TEST(tLevelDataMessage, MutatedCopiesFailCleanly)
{
    std::mt19937 random(183);
    for (int round = 0; round < 2000; ++round)
    {
        tBytes block = cSampleBlock;
        if (round % 4 == 3)
        {
            block.assign(5 + random() % 80, 0);
            for (Ekr::u8& byte : block)
            {
                byte = static_cast<Ekr::u8>(random());
            }
            block[0] = 0x21;
            block[1] = block[2] = block[3] = 0;
        }
        const Ekr::u32 flips = 1 + random() % 4;
        for (Ekr::u32 i = 0; i < flips; ++i)
        {
            block[4 + random() % (block.size() - 4)] = static_cast<Ekr::u8>(random());
        }
        block.resize(4 + random() % (block.size() - 3));
        tLevelDataMessage read;
        read.mLevelData.mMapIds = {42};
        if (!fReadMessage(read, block.data(), Ekr::u32(block.size())))
        {
            EXPECT_EQ(read.mLevelData.mMapIds, (std::vector<Ekr::s32>{42})) << round;
        }
        else
        {
            EXPECT_LE(read.mLevelData.mMapIds.size() * 4, block.size()) << round;
        }
    }
}
} // namespace
} // namespace Gav

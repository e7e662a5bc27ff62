/*
 * Checks the block arithmetic and the reads themselves against a real file whose bytes follow from
 * their offsets. A cursor issues its blocks into separate slots, the slots are waited on in issue
 * order, and the joined spans must equal the same cut of the pattern. Failures are provoked at
 * both stages: a read that cannot start fails in fIssue, while one that breaks or comes short
 * fails in fWaitSlot.
 */
#include "engine/base/asyncfiles/tReadCursor.hpp"

#include "engine/base/files/tTempFolder_test.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Ekr
{
namespace
{
// Byte i of the test file: a pattern that differs between neighbouring blocks.
u8 fPatternByte(u64 i)
{
    // i * 7 alone repeats every 256 bytes and would make all 4096-byte stretches alike; i / 4096
    // adds one per stretch, so data from a wrong sector or block shows. Byte 0 is 0, byte 4096 is
    // 1 and byte 65536 is 16.
    return static_cast<u8>((i * 7 + i / 4096) & 0xFF);
}

std::string fPattern(u64 size)
{
    std::string bytes(size, '\0');
    for (u64 i = 0; i < size; ++i)
    {
        bytes[i] = static_cast<char>(fPatternByte(i));
    }
    return bytes;
}

class ReadCursor : public ::testing::Test, public tTempFolder
{
protected:
    void fOpen(u64 size)
    {
        fWriteRaw("blob.bin", fPattern(size));
        ASSERT_TRUE(mFile.fOpen("blob.bin", Platform::tFile::eMode::cRead));
    }
    Platform::tFile mFile;
};
} // namespace

TEST(ReadSlots, BlockSizeIsTheLargestSectorMultipleUpTo64K)
{
    EXPECT_EQ(fReadBlockSize(4096), 65536u);
    // 65536 / 3000 is 21 whole sectors, and 21 * 3000 = 63000.
    EXPECT_EQ(fReadBlockSize(3000), 63000u);
    EXPECT_EQ(fReadBlockSize(512), 65536u);
    EXPECT_EQ(fReadBlockSize(0), 65536u) << "no sector size counts as 4096";
    EXPECT_EQ(fRoundUp64(1, 4096), 4096u);
    EXPECT_EQ(fRoundUp64(8192, 4096), 8192u);
    EXPECT_EQ(fRoundDown64(70000, 65536), 65536u);
    EXPECT_EQ(fRoundDown32(62999, 3000), 60000u);
    tReadSlots slots(3000);
    EXPECT_EQ(slots.fBlockSize(), 63000u);
    EXPECT_EQ(tReadSlots::fSlotCount(), 8u);
}

TEST_F(ReadCursor, BlocksSkipTheStartAndCountOnlyTheRangesBytes)
{
    const u64 size = 3 * 65536 + 100;
    fOpen(size);
    struct tCase
    {
        const char* mName;
        u32 mSector;
        u64 mOffset;
        u64 mCount;
        // Per block: the file offset read, the bytes asked, the skip and the valid bytes.
        std::vector<std::vector<u64>> mBlocks;
    };
    // In the third case the file ends at 196708, so the last read asks for 4096 bytes but can get
    // only 100, which is enough as mValid is 100. In the fourth, the range ends at 126000, exactly
    // one block above 63000, so the read is a full block with 5 bytes skipped.
    const tCase cases[] = {
        {"mid-block start, short block", 4096, 70000, 100, {{65536, 8192, 4464, 100}}},
        {"aligned, full then short last block", 4096, 65536, 65536 + 10,
         {{65536, 65536, 0, 65536}, {131072, 4096, 0, 10}}},
        {"to the end of the file", 4096, 2 * 65536 + 1, 65536 + 99,
         {{131072, 65536, 1, 65535}, {196608, 4096, 0, 100}}},
        {"odd sector size", 3000, 63005, 62995, {{63000, 63000, 5, 62995}}},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        tReadSlots slots(c.mSector);
        tReadCursor cursor(mFile, c.mOffset, c.mCount, slots.fSectorSize(), slots.fBlockSize());
        std::string got;
        for (size_t b = 0; b < c.mBlocks.size(); ++b)
        {
            ASSERT_TRUE(cursor.fHasMore());
            EXPECT_EQ(cursor.fNext(), c.mBlocks[b][0]);
            tReadSlot& slot = slots[static_cast<u32>(b)];
            ASSERT_TRUE(cursor.fIssue(slot));
            EXPECT_EQ(slot.mRequested, c.mBlocks[b][1]);
            EXPECT_EQ(slot.mSkip, c.mBlocks[b][2]);
            EXPECT_EQ(slot.mValid, c.mBlocks[b][3]);
        }
        // Rounding up to sectors may carry the position past the range's end: to 73728 in the
        // first case, where the range ends at 70100.
        EXPECT_FALSE(cursor.fHasMore());
        for (size_t b = 0; b < c.mBlocks.size(); ++b)
        {
            tReadSpan span;
            ASSERT_TRUE(fWaitSlot(slots[static_cast<u32>(b)], span));
            got.append(reinterpret_cast<const char*>(span.mData), span.mLength);
        }
        EXPECT_EQ(got, fPattern(size).substr(c.mOffset, c.mCount));
    }
}

TEST_F(ReadCursor, AFailedOrShortReadFailsTheBlock)
{
    fOpen(65536 + 50);
    tReadSlots slots(4096);
    {
        tReadCursor cursor(mFile, 0, 65536 + 50, 4096, slots.fBlockSize());
        Platform::fInjectFileFailures(Platform::eFileFailure::cRead, 1);
        // The injected failure surfaces in the wait, not here, so the cursor still moves on and
        // the next issue reads the 50 bytes at 65536.
        ASSERT_TRUE(cursor.fIssue(slots[0]));
        tReadSpan span;
        EXPECT_FALSE(fWaitSlot(slots[0], span)) << "the read failed";
        ASSERT_TRUE(cursor.fIssue(slots[1]));
        EXPECT_TRUE(fWaitSlot(slots[1], span));
        EXPECT_EQ(span.mLength, 50u);
    }
    {
        // A range that claims more than the file holds: the last block comes short.
        tReadCursor cursor(mFile, 65536, 100, 4096, slots.fBlockSize());
        // The file has 50 bytes from 65536 on, fewer than the 100 the block counts as valid.
        ASSERT_TRUE(cursor.fIssue(slots[2]));
        tReadSpan span;
        EXPECT_FALSE(fWaitSlot(slots[2], span));
    }
    Platform::tFile closed;
    tReadCursor cursor(closed, 0, 10, 4096, slots.fBlockSize());
    EXPECT_FALSE(cursor.fIssue(slots[3])) << "cannot start";
}

} // namespace Ekr

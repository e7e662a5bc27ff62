/*
 * Runs the counted array and the record queue through real streams and checks what comes out. The
 * first test writes arrays on both sides of the 255 limit, then reads hand-made bytes whose count
 * is good, too large or missing. The second pushes 300 records and reads each send back, so that a
 * lost, repeated or reordered record would show.
 */
#include "game/level/net/tNetSyncArray.hpp"

#include "engine/base/files/tBinaryStream.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace Gav
{
namespace
{
using Ekr::tBinaryStream;
using Ekr::u16;
using Ekr::u8;
using tBytes = std::vector<u8>;

// A two-byte element that starts as 0xbeef.
struct tArrayPair
{
    static constexpr Ekr::u32 cMinWireBytes = 2;
    u16 mValue = 0xbeef;
    template <typename tArchive>
    void fArchive(tArchive& archive)
    {
        archive.fU16(mValue);
    }
};

tBytes fArrayBytes(const tBinaryStream& out)
{
    return tBytes(out.fBuffer().fBegin(), out.fBuffer().fBegin() + out.fBuffer().fCount());
}

TEST(NetSyncArray, CountsAndLimits)
{
    struct tCase
    {
        const char* mName;
        size_t mElements;
        size_t mBytes;
    };
    // One count byte, two bytes an element; 256 elements write nothing at all.
    for (const tCase& c : {tCase{"empty", 0, 1}, tCase{"255", 255, 511}, tCase{"256", 256, 0}})
    {
        std::vector<tArrayPair> array(c.mElements);
        tBinaryStream out;
        tArchiveWriter archive(out);
        fWriteCountedArray(archive, array);
        const tBytes wrote = fArrayBytes(out);
        EXPECT_EQ(wrote.size(), c.mBytes) << c.mName;
        if (!wrote.empty())
        {
            EXPECT_EQ(wrote[0], static_cast<u8>(c.mElements)) << c.mName;
        }
    }

    // Count 3 read into five elements keeps three, read over.
    const u8 three[] = {3, 1, 0, 2, 0, 3, 0};
    // The six bytes after the count are exactly 3 * 2, which passes, as only a need above the
    // bytes left fails. Values are low byte first, so 3, 0 reads as 3.
    std::vector<tArrayPair> five(5);
    tBinaryStream in(three, sizeof(three));
    tArchiveReader reader(in);
    EXPECT_TRUE(fReadCountedArray(reader, five));
    ASSERT_EQ(five.size(), 3u);
    EXPECT_EQ(five[2].mValue, 3);

    // A count the bytes cannot hold fails before the array is sized; a missing count reads 0.
    const u8 lying[] = {200, 1, 0};
    std::vector<tArrayPair> claimed(4);
    // Two bytes are left after the count and 200 * 2 = 400 is more, so the count drops to 0.
    // Shrinking a vector keeps its capacity, hence the 4 below.
    tBinaryStream lie(lying, sizeof(lying));
    tArchiveReader liar(lie);
    EXPECT_FALSE(fReadCountedArray(liar, claimed));
    EXPECT_TRUE(claimed.empty());
    EXPECT_EQ(claimed.capacity(), 4u) << "nothing allocated for the claimed 200";
    std::vector<tArrayPair> none(2);
    tBinaryStream empty(nullptr, 0);
    tArchiveReader nothing(empty);
    EXPECT_FALSE(fReadCountedArray(nothing, none));
    EXPECT_TRUE(none.empty());
}

TEST(NetSyncArray, AQueueSendsAtMost255AndKeepsTheRest)
{
    tNetRecordQueue<tArrayPair> queue;
    // 300 takes two sends, 255 and then 45, and values from 256 on need the high byte too.
    for (u16 i = 0; i < 300; ++i)
    {
        queue.fPush(tArrayPair{i});
    }
    std::vector<tArrayPair> received;
    std::vector<size_t> sizes;
    // The third round finds the queue empty, so fSend returns false and the loop ends with two
    // sizes.
    for (int send = 0; send < 3; ++send)
    {
        tBinaryStream out;
        tArchiveWriter archive(out);
        if (!queue.fSend(archive))
        {
            break;
        }
        const tBytes wrote = fArrayBytes(out);
        tBinaryStream in(wrote.data(), static_cast<Ekr::u32>(wrote.size()));
        tArchiveReader reader(in);
        std::vector<tArrayPair> batch;
        ASSERT_TRUE(fReadCountedArray(reader, batch));
        sizes.push_back(batch.size());
        received.insert(received.end(), batch.begin(), batch.end());
    }
    EXPECT_EQ(sizes, std::vector<size_t>({255, 45}));
    ASSERT_EQ(received.size(), 300u);
    for (u16 i = 0; i < 300; ++i)
    {
        EXPECT_EQ(received[i].mValue, i) << "oldest first";
    }
}
} // namespace
} // namespace Gav

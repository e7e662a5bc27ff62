/*
 * Runs the stream writer and reader on real files in the fixture's folder, through its file
 * manager, and checks the bit packer and the variable-length integers against bytes worked out by
 * hand. A test that writes and reads back closes the writer, explicitly or by leaving its scope,
 * before the reader opens the path, since the last partial window is not in the file until then.
 * Sizes are chosen around the 65536-byte window, where the copy loops change path.
 */
#include "vorn/serial/BufferedStream.hpp"

#include "vorn/files/File.hpp"
#include "vorn/serial/BitPacker.hpp"
#include "vorn/testing/DiskFolder.hpp"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace Vorn
{
namespace
{
using StreamTest = Testing::DiskFolderTest;

TEST_F(StreamTest, WindowsExchangeWhenFullAndLongWritesSplit)
{
    const std::string path = mFolder + "/s.bin";
    // 196708 bytes: three full windows and 100 bytes that only Close sends.
    std::vector<U8> data(3 * BufferedStream::DEFAULT_WINDOW + 100);
    // i * 7 alone repeats every 256 bytes and would make all windows equal. The shifted term adds
    // 128 from one window to the next, so swapped neighbours show.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = U8(i * 7 + (i >> 9));
    {
        BufferedStreamWriter writer(&mManager);
        ASSERT_TRUE(writer.Open(path.c_str(), FILE_WRITE));
        // Open has already exchanged once to prime the window, so counts are compared with this
        // one.
        const U32 primed = writer.GetExchangeCount();
        EXPECT_EQ(writer.Write(data.data(), BufferedStream::DEFAULT_WINDOW), BufferedStream::DEFAULT_WINDOW);
        EXPECT_EQ(writer.GetExchangeCount(), primed + 1) << "an exactly full window is exchanged once";
        EXPECT_EQ(writer.GetAvailable(), BufferedStream::DEFAULT_WINDOW);
        const U32 rest = U32(data.size()) - BufferedStream::DEFAULT_WINDOW;
        // These 131172 bytes do not fit the window, so they take the splitting loop: two
        // exchanges, with 100 bytes left over.
        EXPECT_EQ(writer.Write(data.data() + BufferedStream::DEFAULT_WINDOW, rest), rest);
        EXPECT_TRUE(writer.Close());
    }
    BufferedStreamReader reader(&mManager);
    ASSERT_TRUE(reader.Open(path.c_str()));
    // Ten bytes more than the file holds, so the read has to stop at its end and answer a short
    // count.
    std::vector<U8> back(data.size() + 10);
    EXPECT_EQ(reader.Read(back.data(), U32(back.size())), data.size());
    back.resize(data.size());
    EXPECT_EQ(back, data);
    U8 byte = 1;
    EXPECT_FALSE(reader.ReadByte(byte));
}

// A count read from the file is checked against what is left in it, whether that lies in the window
// or beyond it; skipping passes over bytes across windows and stops at the end.
TEST_F(StreamTest, HoldsCountsTheWholeRestOfTheFileAndSkipStopsAtItsEnd)
{
    const U32 window = BufferedStream::DEFAULT_WINDOW;
    const U64 size = 3 * U64(window) + 100;
    std::string data(size, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = char(i * 13 + (i >> 8));
    const std::string path = WriteBytes("h.bin", data);
    BufferedStreamReader reader(&mManager);
    // Without a file only the window can answer, and it is empty, so a length of 0 is the only one
    // held.
    EXPECT_FALSE(reader.Holds(1)) << "no file";
    EXPECT_TRUE(reader.Holds(0));
    ASSERT_TRUE(reader.Open(path.c_str()));
    U8 first[10];
    ASSERT_EQ(reader.Read(first, 10), 10u);
    // After the 10 bytes read, the skips lead to 10, 65551 (inside the second window), 131072
    // (exactly the end of the second, with nothing left in memory) and the end of the file. The
    // last asks for far more than remains and gets 65636.
    const struct
    {
        U64 skip;
        U64 skipped;
    } steps[] = {
        {0, 0}, {window + 5, window + 5}, {window - 15, window - 15}, {~U64(0), size - 2 * U64(window)}};
    U64 read = 10;
    for (const auto& step : steps)
    {
        EXPECT_EQ(reader.Skip(step.skip), step.skipped);
        read += step.skipped;
        // The exact rest is held and one byte more is not, at each stop; the largest 64-bit length
        // would pass if the check added it to a position and wrapped.
        EXPECT_TRUE(reader.Holds(size - read)) << read;
        EXPECT_FALSE(reader.Holds(size - read + 1)) << read;
        EXPECT_FALSE(reader.Holds(~U64(0))) << read;
    }
    EXPECT_EQ(read, size);
    U8 byte = 0;
    EXPECT_FALSE(reader.ReadByte(byte));
}

TEST_F(StreamTest, FixedWritesTextsAndAFullDevice)
{
    const std::string path = mFolder + "/t.bin";
    {
        // No Close is called: the 17 bytes fit the window and reach the file when the destructor
        // runs at the end of this scope.
        BufferedStreamWriter writer(&mManager);
        ASSERT_TRUE(writer.Open(path.c_str(), FILE_WRITE));
        const U32 word = 0x01020304;
        const U64 wide = 0x1122334455667788ull;
        EXPECT_EQ(writer.WriteByte(9), 1u);
        EXPECT_EQ(writer.Write4(&word), 4u);
        EXPECT_EQ(writer.Write8(&wide), 8u);
        EXPECT_EQ(writer.WriteText("ab"), 2u);
        EXPECT_EQ(writer.WriteTextW(u"c"), 2u);
    }
    BufferedStreamReader reader(&mManager);
    ASSERT_TRUE(reader.Open(path.c_str()));
    U8 bytes[17];
    ASSERT_EQ(reader.Read(bytes, 17), 17u);
    // Write4 and Write8 copy the value as it lies in memory, so these bytes are those of a
    // little-endian machine. The wide "c" takes two bytes, and neither text stores a terminator.
    const U8 expected[17] = {9, 4, 3, 2, 1, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11, 'a', 'b', 'c', 0};
    EXPECT_EQ(std::memcmp(bytes, expected, 17), 0);
    // The reader still holds t.bin here. Open lets go of it before trying the new path, so a
    // failed open leaves no file at all.
    EXPECT_FALSE(reader.Open((mFolder + "/missing").c_str()));
    EXPECT_FALSE(reader.IsOpen());

    BufferedStreamWriter full(&mManager);
    // On Linux this device opens normally and refuses every write for lack of space.
    ASSERT_TRUE(full.Open("/dev/full", FILE_WRITE));
    // Two windows are needed for a short count: the first is taken whole, its exchange fails and
    // the second is refused. A single window would be answered as fully written, with the failure
    // left to Close.
    std::vector<U8> block(BufferedStream::DEFAULT_WINDOW * 2);
    EXPECT_LT(full.Write(block.data(), U32(block.size())), block.size());
    EXPECT_FALSE(full.Close());
    ClearError();
}

TEST_F(StreamTest, VarIntsAndBitPacking)
{
    // The values lie at the edges: 127 is the largest in one byte, 128 the first in two, and the
    // largest 32-bit value needs five, the last holding its top 4 bits (15).
    const struct
    {
        U32 value;
        std::vector<U8> bytes;
    } cases[] = {{0, {0}},
                 {127, {127}},
                 {128, {128, 1}},
                 {300, {0xAC, 0x02}},
                 {4294967295u, {255, 255, 255, 255, 15}}};
    for (const auto& c : cases)
    {
        U8 buffer[5] = {};
        const U32 count = EncodeVarUInt32(buffer, c.value);
        EXPECT_EQ(std::vector<U8>(buffer, buffer + count), c.bytes) << c.value;
    }

    U8 buffer[3] = {};
    BitPacker packer(buffer, 3);
    const U8 values[] = {0x2D, 0x13, 0x3A}; // 101101 010011 111010
    // The 18 bits regroup as 10110101 00111110 10, so two bytes are stored during the writes and
    // Flush pads the last two bits to 10000000.
    for (U8 value : values)
        EXPECT_TRUE(packer.WriteBits(value, 6));
    EXPECT_EQ(packer.Flush(), 2u);
    EXPECT_EQ(packer.GetWrittenBytes(), 3u);
    EXPECT_EQ(packer.GetLastByteBits(), 2u);
    EXPECT_EQ(buffer[0], 0xB5); // 10110101
    EXPECT_EQ(buffer[1], 0x3E); // 00111110
    EXPECT_EQ(buffer[2], 0x80); // 10000000
    packer.BeginRead();
    EXPECT_EQ(packer.BitsLeft(), 18u);
    for (U8 value : values)
    {
        U8 out = 0;
        EXPECT_TRUE(packer.ReadBits(out, 6));
        EXPECT_EQ(out, value);
    }
    // Starts nonzero to show that a refused read clears it.
    U8 out = 7;
    EXPECT_FALSE(packer.ReadBits(out, 1));
    EXPECT_EQ(out, 0);
    EXPECT_EQ(packer.BytesLeft(), 0u);

    U8 small[1] = {0x55};
    BitPacker tight(small, 1);
    // These five bits are only pending, so the buffer keeps 0x55. Three bits of room remain: four
    // are refused, and three complete the byte without a Flush, 0x1F << 3 | 5 = 0xFD.
    EXPECT_TRUE(tight.WriteBits(0x1F, 5));
    EXPECT_FALSE(tight.CanWrite(4));
    EXPECT_FALSE(tight.WriteBits(0x0F, 4));
    EXPECT_EQ(small[0], 0x55) << "a refused write leaves the buffer alone";
    EXPECT_TRUE(tight.WriteBits(0x5, 3));
    EXPECT_EQ(small[0], 0xFD);

    BitPacker empty(small, 1);
    // With no bytes there is no last byte, so its 8 valid bits must not count.
    EXPECT_TRUE(empty.BeginRead(0, 8));
    EXPECT_TRUE(empty.CanRead(0));
    EXPECT_FALSE(empty.CanRead(1));
}

// A last byte said to hold more than 8 valid bits, or data said to run past the buffer, is refused:
// the packer then has nothing to read. The one-byte buffer is a heap block of its own, so a read
// past it shows under the address checker.
TEST_F(StreamTest, BitPackerRefusesDataItsBufferCannotHold)
{
    const std::unique_ptr<U8[]> byte(new U8[1]{0xA5});
    // The accepted sizes fill the one byte wholly or in part. The largest 32-bit size is refused
    // by comparing it with the room, before an end pointer is formed from it.
    const struct
    {
        U32 size;
        U32 lastByteBits;
        bool accepted;
        U32 bits;
    } cases[] = {{1, 8, true, 8},    {1, 3, true, 3},  {1, 9, false, 0},
                 {1, 255, false, 0}, {2, 8, false, 0}, {0xFFFFFFFFu, 8, false, 0}};
    for (const auto& c : cases)
    {
        BitPacker packer(byte.get(), 1);
        EXPECT_EQ(packer.BeginRead(c.size, c.lastByteBits), c.accepted) << c.size << "/" << c.lastByteBits;
        EXPECT_EQ(packer.BitsLeft(), c.bits) << c.size << "/" << c.lastByteBits;
        U8 out = 0;
        U32 taken = 0;
        // Reading bit by bit until refusal counts what can really be taken, apart from what
        // BitsLeft claims.
        while (packer.ReadBits(out, 1))
            ++taken;
        EXPECT_EQ(taken, c.bits) << c.size << "/" << c.lastByteBits;
        EXPECT_EQ(packer.BytesLeft(), 0u);
    }
}
} // namespace
} // namespace Vorn

#include "nimbral/stream/BitStream.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace nimbral
{
namespace
{
using BitStreamTest = Vorn::Testing::LeakChecked;

std::string Bits(const BitStream& stream)
{
    std::string bits;
    for (U32 i = 0; i < stream.GetWritePosition(); ++i)
        bits += (stream.GetData()[i / 8] >> (7 - i % 8)) & 1 ? '1' : '0';
    return bits;
}

TEST_F(BitStreamTest, BitOrderOfWrites)
{
    U8 buffer[8] = {};
    BitStream stream(sizeof(buffer), buffer);
    ASSERT_TRUE(stream.SetWritePosition(6));
    const U8 five = 5;
    ASSERT_TRUE(stream.WriteBits(&five, 3, true));
    EXPECT_EQ(buffer[0], 0x02);
    EXPECT_EQ(buffer[1], 0x80);
    EXPECT_EQ(buffer[2], 0x00);

    const U8 word[] = {0x12, 0x34, 0x56, 0x78};
    U8 aligned[5] = {};
    BitStream first(sizeof(aligned), aligned);
    ASSERT_TRUE(first.WriteBits(word, 32, true));
    EXPECT_EQ(std::memcmp(aligned, word, 4), 0);

    U8 shifted[5] = {0xA0, 0, 0, 0, 0x07};
    BitStream second(sizeof(shifted), shifted);
    second.SetWritePosition(4);
    ASSERT_TRUE(second.WriteBits(word, 32, true));
    const U8 expected[] = {0xA1, 0x23, 0x45, 0x67, 0x87};
    EXPECT_EQ(std::memcmp(shifted, expected, 5), 0);

    // A zero-length write changes nothing; rewriting a header keeps what follows it.
    EXPECT_TRUE(second.WriteBits(word, 0, true));
    EXPECT_EQ(second.GetWritePosition(), 36u);
    second.SetWritePosition(8);
    const U8 header = 0xFF;
    ASSERT_TRUE(second.WriteBits(&header, 8, true));
    const U8 rewritten[] = {0xA1, 0xFF, 0x45, 0x67, 0x87};
    EXPECT_EQ(std::memcmp(shifted, rewritten, 5), 0);
}

// The 16- and 32-bit compressed integers against the general byte form, at every bit offset: the
// same bits, the bits around them kept, read back with more written bits after them and at the
// written end, and refused (stopping where the general form stops) when one bit is missing while
// bytes that are not the stream's lie after its end.
TEST_F(BitStreamTest, CompressedIntegersMatchTheByteFormAtEveryOffset)
{
    const U32 values[] = {0,       1,       15,       16,        255,       256,       0xFFFF,
                          0x10000, 0x12345, 0xFFFFFF, 0x1000000, 0x7654321, 0xFFFFFFFF};
    for (const bool wide : {false, true})
        for (const U32 wideValue : values)
            for (U32 offset = 0; offset < 8; ++offset)
            {
                const U32 value = wide ? wideValue : wideValue & 0xFFFF;
                const U8 bytes[4] = {U8(value >> 24), U8(value >> 16), U8(value >> 8), U8(value)};
                U8 fast[24];
                U8 general[24];
                std::memset(fast, 0xA5, sizeof(fast));
                std::memset(general, 0xA5, sizeof(general));
                BitStream fastWriter(sizeof(fast), fast);
                BitStream generalWriter(sizeof(general), general);
                ASSERT_TRUE(fastWriter.SetWritePosition(offset) && generalWriter.SetWritePosition(offset));
                ASSERT_TRUE(wide ? fastWriter.WriteCompressedU32(value)
                                 : fastWriter.WriteCompressedU16(U16(value)));
                ASSERT_TRUE(wide ? generalWriter.WriteCompressed(bytes, 4, true)
                                 : generalWriter.WriteCompressed(bytes + 2, 2, true));
                const U32 end = generalWriter.GetWritePosition();
                ASSERT_EQ(fastWriter.GetWritePosition(), end) << value << " at " << offset;
                ASSERT_EQ(std::memcmp(fast, general, sizeof(fast)), 0) << value << " at " << offset;

                // Followed by the rest of the buffer as written bits, then ending at its last bit.
                for (const U32 written : {U32(8 * sizeof(fast)), end})
                {
                    BitStream reader(sizeof(fast), written, fast);
                    reader.SetReadPosition(offset);
                    U32 back = 0;
                    U16 narrow = 0;
                    ASSERT_TRUE(wide ? reader.ReadCompressedU32(back) : reader.ReadCompressedU16(narrow));
                    EXPECT_EQ(wide ? back : narrow, value) << value << " at " << offset;
                    EXPECT_EQ(reader.GetReadPosition(), end);
                }
                BitStream cut(sizeof(fast), end - 1, fast);
                BitStream generalCut(sizeof(fast), end - 1, fast);
                cut.SetReadPosition(offset);
                generalCut.SetReadPosition(offset);
                U32 back = 0;
                U16 narrow = 0;
                U8 ignored[4] = {};
                EXPECT_FALSE(wide ? cut.ReadCompressedU32(back) : cut.ReadCompressedU16(narrow))
                    << value << " at " << offset;
                EXPECT_FALSE(generalCut.ReadCompressed(ignored, wide ? 4 : 2, true));
                EXPECT_EQ(cut.GetReadPosition(), generalCut.GetReadPosition()) << value << " at " << offset;
            }
}

// Bit fields of 1 to 32 bits against the same bits written one at a time, at every offset, in
// buffers that end with them or have up to eight bytes more; read back, and refused (reading
// nothing) with one bit missing; a field that does not fit writes nothing.
TEST_F(BitStreamTest, BitFieldsMatchSingleBitsAtEveryOffset)
{
    const U32 value = 0xA5C3961Eu;
    for (U32 bits = 1; bits <= 32; ++bits)
        for (U32 offset = 0; offset < 8; ++offset)
            for (U32 room = 0; room <= 8; ++room)
            {
                const U32 bytes = (offset + bits + 7) / 8 + room;
                // Exactly the stream's bytes, so that a store past them shows under the address
                // checker.
                const std::unique_ptr<U8[]> buffer(new U8[bytes]);
                U8* field = buffer.get();
                U8 single[16];
                std::memset(field, 0x5A, bytes);
                std::memset(single, 0x5A, sizeof(single));
                BitStream fieldWriter(bytes, field);
                BitStream singleWriter(bytes, single);
                ASSERT_TRUE(fieldWriter.SetWritePosition(offset) && singleWriter.SetWritePosition(offset));
                ASSERT_TRUE(fieldWriter.WriteBitField(value, bits)) << bits << " at " << offset;
                for (U32 i = bits; i-- > 0;)
                    ASSERT_TRUE(singleWriter.WriteBit(((value >> i) & 1) != 0));
                ASSERT_EQ(fieldWriter.GetWritePosition(), offset + bits);
                ASSERT_EQ(std::memcmp(field, single, bytes), 0) << bits << " at " << offset;

                const U32 expected = bits == 32 ? value : value & ((1u << bits) - 1);
                for (const U32 written : {8 * bytes, offset + bits})
                {
                    BitStream reader(bytes, written, field);
                    reader.SetReadPosition(offset);
                    U32 back = 0;
                    ASSERT_TRUE(reader.ReadBitField(back, bits));
                    EXPECT_EQ(back, expected) << bits << " at " << offset;
                    EXPECT_EQ(reader.GetReadPosition(), offset + bits);
                }
                BitStream cut(bytes, offset + bits - 1, field);
                cut.SetReadPosition(offset);
                U32 back = 7;
                EXPECT_FALSE(cut.ReadBitField(back, bits)) << bits << " at " << offset;
                EXPECT_EQ(cut.GetReadPosition(), offset);
                EXPECT_EQ(back, 7u);
            }
    U8 full[4] = {};
    BitStream tight(sizeof(full), full);
    ASSERT_TRUE(tight.SetWritePosition(8));
    EXPECT_FALSE(tight.WriteBitField(value, 25)) << "one bit too many";
    EXPECT_EQ(tight.GetWritePosition(), 8u);
    EXPECT_TRUE(tight.WriteBitField(value, 0));
    EXPECT_EQ(tight.GetWritePosition(), 8u);
}

TEST_F(BitStreamTest, CompressedForms)
{
    struct Case
    {
        U32 value;
        const char* bits;
    };
    const Case cases[] = {
        {0, "11110000"},
        {15, "11111111"},
        {16, "111000010000"},
        {300, "1100000000100101100"},
        {65536, "10000000010000000000000000"},
    };
    for (const Case& c : cases)
    {
        BitStream stream(8);
        ASSERT_TRUE(stream.WriteCompressedU32(c.value));
        EXPECT_EQ(Bits(stream), c.bits) << c.value;
        U32 back = 1;
        EXPECT_TRUE(stream.ReadCompressedU32(back));
        EXPECT_EQ(back, c.value);
    }
    BitStream above(8);
    above.WriteCompressedU32(0x01000000);
    EXPECT_EQ(above.GetWritePosition(), 33u);

    const U8 three[] = {7, 8, 9};
    BitStream array(8);
    ASSERT_TRUE(array.WriteByteArray(three, 3));
    EXPECT_EQ(Bits(array).substr(0, 5), "10011");
    EXPECT_EQ(array.GetWritePosition(), 29u);
    U8 back[3] = {};
    U8 count = 0;
    EXPECT_FALSE(BitStream(4, 29, const_cast<U8*>(array.GetData())).ReadByteArray(back, count, 2));
    EXPECT_TRUE(array.ReadByteArray(back, count, 3));
    EXPECT_EQ(std::memcmp(back, three, 3), 0);

    // Signed, four bytes most significant first: a sign flag (1 when the first byte is 0xFF) picks
    // the match byte, 0xFF or 0x00; a value whose first byte is not 0xFF, negative or not, matches
    // 0x00. -1 is the flag and three matching bytes and nibble.
    const struct
    {
        U8 bytes[4];
        const char* bits;
    } signedCases[] = {
        {{0xFF, 0xFF, 0xFF, 0xFF},
         "1"
         "111"
         "1"
         "1111"}, // -1
        {{0xFF, 0xFF, 0xFF, 0xFE},
         "1"
         "111"
         "1"
         "1110"}, // -2
        {{0xFF, 0xFF, 0xFF, 0xF0},
         "1"
         "111"
         "1"
         "0000"}, // -16
        {{0xFF, 0xFF, 0xFF, 0xEF},
         "1"
         "111"
         "0"
         "11101111"}, // -17
        {{0xFF, 0xFF, 0xFF, 0x7F},
         "1"
         "111"
         "0"
         "01111111"}, // -129
        {{0xFF, 0xFF, 0xFE, 0xFF},
         "1"
         "11"
         "0"
         "11111110"
         "11111111"}, // -257
        {{0xFF, 0x12, 0x34, 0x56},
         "1"
         "1"
         "0"
         "00010010"
         "00110100"
         "01010110"}, // -15584170: 0xFF then a byte that is not, 27 bits
        {{0x00, 0x00, 0x00, 0x05},
         "0"
         "111"
         "1"
         "0101"}, // 5
        {{0x00, 0x00, 0x00, 0xF5},
         "0"
         "111"
         "0"
         "11110101"}, // 245
        {{0x80, 0x00, 0x00, 0x00},
         "0"
         "0"
         "10000000"
         "00000000"
         "00000000"
         "00000000"}, // -2^31
        {{0x7F, 0xFF, 0xFF, 0xFF},
         "0"
         "0"
         "01111111"
         "11111111"
         "11111111"
         "11111111"}, // 2^31 - 1
    };
    for (const auto& c : signedCases)
    {
        BitStream stream(8);
        ASSERT_TRUE(stream.WriteCompressed(c.bytes, 4, false));
        EXPECT_EQ(Bits(stream), c.bits);
        U8 read[4] = {0x5A, 0x5A, 0x5A, 0x5A};
        EXPECT_TRUE(stream.ReadCompressed(read, 4, false)) << c.bits;
        EXPECT_EQ(std::memcmp(read, c.bytes, 4), 0) << c.bits;
        EXPECT_EQ(stream.GetReadPosition(), stream.GetWritePosition()) << c.bits;
        // The write needs exactly its own bits free: it fits in as many, not in one fewer.
        const U32 length = U32(std::strlen(c.bits));
        BitStream exact(8);
        ASSERT_TRUE(exact.SetWritePosition(64 - length));
        EXPECT_TRUE(exact.WriteCompressed(c.bytes, 4, false)) << c.bits;
        BitStream tight(8);
        ASSERT_TRUE(tight.SetWritePosition(65 - length));
        EXPECT_FALSE(tight.WriteCompressed(c.bytes, 4, false)) << c.bits;
    }
}

TEST_F(BitStreamTest, WritesThatDoNotFitChangeNothing)
{
    U8 buffer[2] = {0x5A, 0x5A};
    BitStream stream(sizeof(buffer), buffer);
    stream.SetWritePosition(10);
    EXPECT_FALSE(stream.WriteInt32(-3, 6)); // 7 bits wanted, 6 left
    EXPECT_FALSE(stream.WriteCompressedU32(300));
    const U8 bytes[] = {1};
    EXPECT_FALSE(stream.WriteBits(bytes, 7));
    EXPECT_FALSE(stream.WriteString("hello"));
    EXPECT_EQ(stream.GetWritePosition(), 10u);
    EXPECT_EQ(buffer[0], 0x5A);
    EXPECT_EQ(buffer[1], 0x5A);
    EXPECT_TRUE(stream.WriteInt8(-3, 5)); // exactly fits
    EXPECT_EQ(stream.GetWritePosition(), 16u);
    EXPECT_EQ(buffer[1], 0x63); // the kept 01, then sign 1 and 00011
    EXPECT_FALSE(stream.WriteBit(true));
    EXPECT_FALSE(stream.SetWritePosition(17));
    EXPECT_FALSE(stream.SetReadPosition(17));
}

TEST_F(BitStreamTest, ReadsStopAtTheWritePosition)
{
    BitStream stream(16);
    stream.WriteString("hello");
    stream.WriteU16(0xBEEF);
    char text[8] = {'#', '#', '#', '#', '#', '#', '#', '#'};
    EXPECT_FALSE(stream.ReadString(text, 0));
    EXPECT_EQ(text[0], '#');
    EXPECT_TRUE(stream.ReadString(text, 4));
    EXPECT_STREQ(text, "hel");
    EXPECT_TRUE(stream.ReadString(text, 8));
    EXPECT_STREQ(text, "lo");
    U8 peeked[2] = {};
    EXPECT_TRUE(stream.PeekBits(peeked, 8, true, 8));
    EXPECT_EQ(peeked[0], 0xEF);
    EXPECT_FALSE(stream.PeekBits(peeked, 9, true, 8));
    U16 value = 0;
    EXPECT_TRUE(stream.ReadU16(value));
    EXPECT_EQ(value, 0xBEEF);
    bool bit = false;
    EXPECT_FALSE(stream.ReadBit(bit));
    U8 byte = 0;
    EXPECT_FALSE(stream.ReadBits(&byte, 1));
    EXPECT_EQ(stream.GetReadPosition(), stream.GetWritePosition());

    // A cut text leaves no room for its terminator: the read fails, the text stays terminated.
    BitStream cut(2);
    const U8 ab[] = {'a', 'b'};
    cut.WriteBits(ab, 16);
    EXPECT_FALSE(cut.ReadString(text, 8));
    EXPECT_STREQ(text, "ab");

    // A readable length beyond the buffer is cut to the buffer.
    U8 two[2] = {0xAB, 0xCD};
    BitStream received(2, 100, two);
    EXPECT_EQ(received.GetWritePosition(), 16u);
    U8 three[3] = {};
    EXPECT_FALSE(received.ReadBits(three, 17));
}

// A 12-byte receive buffer that holds an 8-byte datagram; the stream's read position is then put past
// the written end, still inside the buffer. Every read must fail there and nothing is unread. The
// buffer is a heap block of exactly 12 bytes, so a read that runs on shows under the address checker.
TEST_F(BitStreamTest, NoReadPassesTheWrittenEndWhereverTheReadPositionIs)
{
    const U8 datagram[12] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0xEE, 0xEE, 0xEE, 0xEE};
    const std::unique_ptr<U8[]> buffer(new U8[12]);
    std::memcpy(buffer.get(), datagram, 12);
    struct Case
    {
        const char* name;
        U32 readPosition;
        U32 writePosition;
    };
    // Read past the written end, and the written end moved back below the read position.
    const Case cases[] = {{"read position past the end", 80, 64}, {"write position rewound", 72, 8}};
    for (const Case& c : cases)
    {
        BitStream stream(12, 64, buffer.get());
        ASSERT_TRUE(stream.SetReadPosition(c.readPosition)) << "within the capacity";
        ASSERT_TRUE(stream.SetWritePosition(c.writePosition));
        EXPECT_EQ(stream.GetUnreadBits(), 0u) << c.name;
        U8 out[16] = {};
        bool bit = false;
        U8 byte = 0;
        U32 word = 0;
        S32 signedValue = 0;
        char text[8];
        EXPECT_FALSE(stream.ReadBits(out, 64)) << c.name;
        EXPECT_FALSE(stream.ReadBits(out, 1)) << c.name;
        EXPECT_FALSE(stream.ReadBit(bit)) << c.name;
        EXPECT_FALSE(stream.ReadU8(byte)) << c.name;
        EXPECT_FALSE(stream.ReadU32(word)) << c.name;
        EXPECT_FALSE(stream.ReadCompressedU32(word)) << c.name;
        EXPECT_FALSE(stream.ReadInt32(signedValue, 20)) << c.name;
        EXPECT_FALSE(stream.ReadString(text, sizeof(text))) << c.name;
        EXPECT_FALSE(stream.PeekBits(out, 1, true, 0)) << c.name;
        EXPECT_EQ(stream.GetReadPosition(), c.readPosition) << c.name;
        EXPECT_TRUE(stream.ReadBits(out, 0)) << "nothing asked, nothing read";
    }
}

// Random seeks of both positions anywhere up to a little beyond the capacity, each followed by
// reads, against a model of the two positions: a read of n bits succeeds exactly when the n bits lie
// before the write position, gives the buffer's bits, and a failed one moves nothing. The buffer is
// exactly the capacity, so a read beyond it shows under the address checker.
TEST_F(BitStreamTest, RandomSeeksNeverReadPastTheWrittenEnd)
{
    std::mt19937 random(4712);
    auto bitAt = [](const U8* data, U64 i) { return (data[i / 8] >> (7 - i % 8)) & 1u; };
    for (int round = 0; round < 400; ++round)
    {
        const U32 size = 1 + U32(random() % 24);
        const U32 capacity = 8 * size;
        const std::unique_ptr<U8[]> buffer(new U8[size]);
        for (U32 i = 0; i < size; ++i)
            buffer[i] = U8(random());
        BitStream stream(size, U32(random() % (capacity + 1)), buffer.get());
        U64 read = 0;
        U64 written = stream.GetWritePosition();
        for (int step = 0; step < 30; ++step)
        {
            const U32 target = U32(random() % (capacity + 17));
            if (random() % 2)
            {
                EXPECT_EQ(stream.SetReadPosition(target), target <= capacity);
                if (target <= capacity)
                    read = target;
            }
            else
            {
                EXPECT_EQ(stream.SetWritePosition(target), target <= capacity);
                if (target <= capacity)
                    written = target;
            }
            ASSERT_EQ(stream.GetUnreadBits(), read < written ? U32(written - read) : 0u);
            const U32 n = 1 + U32(random() % 71);
            U8 out[10] = {};
            switch (random() % 4)
            {
                case 0:
                {
                    const bool fits = read + n <= written;
                    ASSERT_EQ(stream.ReadBits(out, n, true), fits) << read << "+" << n << " of " << written;
                    if (!fits)
                        break;
                    for (U32 i = 0; i < n; ++i)
                    {
                        // Whole bytes in order; the last partial byte right-aligned.
                        const U32 whole = n / 8 * 8;
                        const U32 bit = i < whole ? 7 - i % 8 : n - 1 - i;
                        ASSERT_EQ((out[i / 8] >> bit) & 1u, bitAt(buffer.get(), read + i)) << i;
                    }
                    read += n;
                    break;
                }
                case 1:
                {
                    const U32 offset = U32(random() % 40);
                    ASSERT_EQ(stream.PeekBits(out, n, false, offset), read + offset + n <= written);
                    break;
                }
                case 2:
                {
                    bool bit = false;
                    const bool fits = read < written;
                    ASSERT_EQ(stream.ReadBit(bit), fits);
                    if (fits)
                    {
                        EXPECT_EQ(bit, bitAt(buffer.get(), read++) != 0);
                    }
                    break;
                }
                default:
                {
                    // The compressed form may stop midway; it never passes the written end.
                    U32 value = 0;
                    const bool ok = stream.ReadCompressedU32(value);
                    if (read >= written)
                    {
                        EXPECT_FALSE(ok);
                    }
                    else
                    {
                        ASSERT_LE(stream.GetReadPosition(), written);
                    }
                    read = stream.GetReadPosition();
                    break;
                }
            }
            ASSERT_EQ(stream.GetReadPosition(), read);
        }
    }
}

TEST_F(BitStreamTest, AppendingAStreamCopiesItsBits)
{
    BitStream part(4);
    part.WriteBit(true);
    part.WriteInt16(-300, 12);
    BitStream whole(8);
    whole.WriteBit(false);
    ASSERT_TRUE(whole.WriteBitStream(part));
    EXPECT_EQ(Bits(whole), "0" + Bits(part));
    bool flag = true;
    S16 value = 0;
    EXPECT_TRUE(whole.ReadBit(flag));
    EXPECT_TRUE(whole.ReadBit(flag));
    EXPECT_TRUE(whole.ReadInt16(value, 12));
    EXPECT_EQ(value, -300);
}

// A stream over a dirty buffer: clearing the tail zeroes only the bits after the write position in
// its byte, so the written bytes carry nothing the writes left behind; a byte-aligned end clears
// nothing, and the bytes after the end's byte stay as they were.
TEST_F(BitStreamTest, ClearingTheTailZeroesOnlyTheUnwrittenBitsOfTheLastByte)
{
    // Zeros over 0xFF: the end's byte keeps ones after the field until the tail is cleared.
    for (const U32 zeroBits : {1u, 3u, 7u, 8u, 9u, 12u, 16u})
    {
        U8 buffer[4];
        std::memset(buffer, 0xFF, sizeof(buffer));
        BitStream stream(sizeof(buffer), buffer);
        for (U32 i = 0; i < zeroBits; ++i)
            ASSERT_TRUE(stream.WriteBit(false));
        const U32 lastByte = (zeroBits - 1) / 8;
        stream.ClearUnwrittenTail();
        EXPECT_EQ(buffer[lastByte], 0x00) << zeroBits;
        for (U32 i = lastByte + 1; i < sizeof(buffer); ++i)
            EXPECT_EQ(buffer[i], 0xFF) << zeroBits << " byte " << i;
        EXPECT_EQ(stream.GetWritePosition(), zeroBits);
    }

    // Written ones stay: 1, 0x5A, 1 is 1010 1101 01, then six cleared bits.
    U8 buffer[3] = {0xFF, 0xFF, 0xFF};
    BitStream stream(sizeof(buffer), buffer);
    ASSERT_TRUE(stream.WriteBit(true));
    ASSERT_TRUE(stream.WriteU8(0x5A));
    ASSERT_TRUE(stream.WriteBit(true));
    stream.ClearUnwrittenTail();
    const U8 expected[] = {0xAD, 0x40, 0xFF};
    EXPECT_EQ(std::memcmp(buffer, expected, 3), 0);

    // A write position moved back clears what lay after it in its byte.
    ASSERT_TRUE(stream.SetWritePosition(3));
    stream.ClearUnwrittenTail();
    EXPECT_EQ(buffer[0], 0xA0);

    BitStream empty;
    empty.ClearUnwrittenTail();
}

// Random field sequences at random starting offsets read back equal, and no read passes the
// write position. The buffer is exactly as large as the stream says, so any overrun shows.
TEST_F(BitStreamTest, RandomFieldSequencesReadBackEqual)
{
    std::mt19937 random(20261217);
    for (int round = 0; round < 300; ++round)
    {
        struct Field
        {
            int kind;
            U64 value;
            U32 bits;
            std::string text;
        };
        std::vector<Field> fields;
        const int count = 1 + int(random() % 40);
        for (int i = 0; i < count; ++i)
        {
            Field f{int(random() % 7),
                    (U64(random()) << 32 | random()) >> (random() % 64),
                    1 + U32(random() % 63),
                    {}};
            if (f.kind == 5)
                f.text = std::string(random() % 12, char('a' + random() % 26));
            fields.push_back(f);
        }
        const U32 size = 1 + U32(random() % 400);
        BitStream stream(size);
        const U32 start = U32(random() % 16);
        stream.SetWritePosition(start < size * 8 ? start : 0);
        stream.SetReadPosition(stream.GetWritePosition());
        std::vector<Field> written;
        for (const Field& f : fields)
        {
            bool ok = false;
            U8 bytes[8];
            for (int i = 0; i < 8; ++i)
                bytes[i] = U8(f.value >> (56 - 8 * i));
            const U32 before = stream.GetWritePosition();
            switch (f.kind)
            {
                case 0:
                    ok = stream.WriteBit(f.value & 1);
                    break;
                case 1:
                    ok = stream.WriteBits(bytes, f.bits, true);
                    break;
                case 2:
                    ok = stream.WriteCompressed(bytes, 1 + f.bits % 8, f.bits & 1);
                    break;
                case 3:
                    ok = stream.WriteInt64(S64(U64(f.value) * ((f.bits & 1) ? ~U64(0) : U64(1))), f.bits);
                    break;
                case 4:
                    ok = stream.WriteU64(f.value);
                    break;
                case 5:
                    ok = stream.WriteString(f.text.c_str());
                    break;
                default:
                    ok = stream.WriteInt16(S16(f.value), f.bits % 17);
                    break;
            }
            if (!ok)
            {
                // Failed writes change nothing and end the message.
                EXPECT_EQ(stream.GetWritePosition(), before);
                break;
            }
            written.push_back(f);
        }
        for (const Field& f : written)
        {
            U8 bytes[8];
            for (int i = 0; i < 8; ++i)
                bytes[i] = U8(f.value >> (56 - 8 * i));
            switch (f.kind)
            {
                case 0:
                {
                    bool bit = false;
                    ASSERT_TRUE(stream.ReadBit(bit));
                    EXPECT_EQ(bit, bool(f.value & 1));
                    break;
                }
                case 1:
                {
                    U8 back[8] = {};
                    ASSERT_TRUE(stream.ReadBits(back, f.bits, true));
                    const U32 whole = f.bits / 8;
                    EXPECT_EQ(std::memcmp(back, bytes, whole), 0);
                    if (f.bits % 8)
                    {
                        EXPECT_EQ(back[whole], bytes[whole] & ((1 << (f.bits % 8)) - 1));
                    }
                    break;
                }
                case 2:
                {
                    U8 back[8] = {};
                    const U32 n = 1 + f.bits % 8;
                    ASSERT_TRUE(stream.ReadCompressed(back, n, f.bits & 1));
                    EXPECT_EQ(std::memcmp(back, bytes, n), 0);
                    break;
                }
                case 3:
                {
                    S64 back = 0;
                    ASSERT_TRUE(stream.ReadInt64(back, f.bits));
                    const S64 value = S64(U64(f.value) * ((f.bits & 1) ? ~U64(0) : U64(1)));
                    const U64 magnitude =
                        (value < 0 ? U64(0) - U64(value) : U64(value)) & ((U64(1) << f.bits) - 1);
                    EXPECT_EQ(back, value < 0 ? S64(U64(0) - magnitude) : S64(magnitude));
                    break;
                }
                case 4:
                {
                    U64 back = 0;
                    ASSERT_TRUE(stream.ReadU64(back));
                    EXPECT_EQ(back, f.value);
                    break;
                }
                case 5:
                {
                    char back[16];
                    ASSERT_TRUE(stream.ReadString(back, sizeof(back)));
                    EXPECT_EQ(back, f.text);
                    break;
                }
                default:
                {
                    S16 back = 0;
                    const U32 n = f.bits % 17;
                    ASSERT_TRUE(stream.ReadInt16(back, n));
                    const S16 value = S16(f.value);
                    const U32 magnitude = U32(value < 0 ? -S32(value) : value) & ((1u << n) - 1);
                    EXPECT_EQ(back, value < 0 ? -S32(magnitude) : S32(magnitude));
                    break;
                }
            }
            ASSERT_LE(stream.GetReadPosition(), stream.GetWritePosition());
        }
        EXPECT_EQ(stream.GetReadPosition(), stream.GetWritePosition());
        U8 extra = 0;
        EXPECT_FALSE(stream.ReadBits(&extra, 1));
    }
}
// Fields written anywhere into a buffer of random bytes, against a model that sets one bit at a time
// (most significant bit first, integers big-endian): the buffer must equal the model after every
// write, so no bit outside a field changes, and reads anywhere give the model's bits. Positions reach
// the last bytes of the buffer, which is exactly the stream's size.
TEST_F(BitStreamTest, FieldsAnywhereMatchABitByBitModel)
{
    std::mt19937 random(49);
    for (int round = 0; round < 200; ++round)
    {
        const U32 size = 1 + U32(random() % 40);
        std::unique_ptr<U8[]> buffer(new U8[size]);
        for (U32 i = 0; i < size; ++i)
            buffer[i] = U8(random());
        std::vector<bool> model;
        for (U32 i = 0; i < 8 * size; ++i)
            model.push_back((buffer[i / 8] >> (7 - i % 8)) & 1);
        BitStream stream(size, buffer.get());
        for (int op = 0; op < 30; ++op)
        {
            const U32 position = U32(random() % (8 * size));
            const U64 value = U64(random()) << 32 | random();
            const int kind = int(random() % 5);
            // WriteBits, U16, U32, U64, U8
            const U32 bits = kind == 0 ? U32(random() % 70) : kind == 4 ? 8u : 8u << kind;
            ASSERT_TRUE(stream.SetWritePosition(position));
            if (position + bits > 8 * size)
                continue;
            U8 bytes[9];
            for (int i = 0; i < 8; ++i)
                bytes[i] = U8(value >> (56 - 8 * i));
            bytes[8] = U8(value);
            const bool rightAligned = random() & 1;
            bool ok = false;
            switch (kind)
            {
                case 0:
                    ok = stream.WriteBits(bytes, bits, rightAligned);
                    break;
                case 1:
                    ok = stream.WriteU16(U16(value));
                    break;
                case 2:
                    ok = stream.WriteU32(U32(value));
                    break;
                case 4:
                    ok = stream.WriteU8(U8(value));
                    break;
                default:
                    ok = stream.WriteU64(value);
                    break;
            }
            ASSERT_TRUE(ok);
            for (U32 i = 0; i < bits; ++i)
            {
                bool bit;
                if (kind != 0)
                    bit = (value >> (bits - 1 - i)) & 1;
                else if (i < (bits & ~7u) || !rightAligned)
                    bit = (bytes[i / 8] >> (7 - i % 8)) & 1;
                else // a right-aligned last byte gives its low bits
                    bit = (bytes[i / 8] >> (bits % 8 - 1 - i % 8)) & 1;
                model[position + i] = bit;
            }
            for (U32 i = 0; i < 8 * size; ++i)
                ASSERT_EQ((buffer[i / 8] >> (7 - i % 8)) & 1, int(model[i]))
                    << "round " << round << " bit " << i;
        }
        // Reads of whole fields at every kind of offset, against the model.
        BitStream reader(size, 8 * size, buffer.get());
        for (int op = 0; op < 30; ++op)
        {
            const int kind = int(random() % 4);
            const U32 bits = kind == 3 ? 8u : 16u << kind; // U16, U32, U64, U8
            if (bits > 8 * size)
                continue;
            const U32 position = U32(random() % (8 * size - bits + 1));
            U64 expected = 0;
            for (U32 i = 0; i < bits; ++i)
                expected = expected << 1 | U64(model[position + i]);
            ASSERT_TRUE(reader.SetReadPosition(position));
            U64 got = 0;
            if (kind == 0)
            {
                U16 v = 0;
                ASSERT_TRUE(reader.ReadU16(v));
                got = v;
            }
            else if (kind == 1)
            {
                U32 v = 0;
                ASSERT_TRUE(reader.ReadU32(v));
                got = v;
            }
            else if (kind == 2)
            {
                ASSERT_TRUE(reader.ReadU64(got));
            }
            else
            {
                U8 v = 0;
                ASSERT_TRUE(reader.ReadU8(v));
                got = v;
            }
            EXPECT_EQ(got, expected) << "round " << round << " at " << position;
            EXPECT_EQ(reader.GetReadPosition(), position + bits);
        }
    }
}

TEST_F(BitStreamTest, RunsOfU32FieldsMatchABitByBitModel)
{
    // Runs of 0 to 9 fields at every bit offset, in buffers of random bytes: the run's bits go
    // where the model puts them and every bit around it stays; a run one bit too long for the
    // buffer writes nothing.
    std::mt19937 random(53);
    for (int round = 0; round < 300; ++round)
    {
        const U32 count = U32(random() % 10);
        const U32 position = U32(random() % 24);
        const U32 size = (position + 32 * count + 7) / 8 + U32(random() % 3);
        std::vector<U8> buffer(size + 1);
        for (U8& byte : buffer)
            byte = U8(random());
        const std::vector<U8> before = buffer;
        std::vector<U32> values(count + 1);
        for (U32& value : values)
            value = U32(random());
        std::vector<bool> model;
        for (U32 i = 0; i < 8 * size; ++i)
            model.push_back((buffer[i / 8] >> (7 - i % 8)) & 1);
        for (U32 field = 0; field < count; ++field)
            for (U32 i = 0; i < 32; ++i)
                model[position + 32 * field + i] = (values[field] >> (31 - i)) & 1;

        BitStream stream(size, buffer.data());
        ASSERT_TRUE(stream.SetWritePosition(position));
        ASSERT_TRUE(stream.WriteU32s(values.data(), count));
        EXPECT_EQ(stream.GetWritePosition(), position + 32 * count);
        for (U32 i = 0; i < 8 * size; ++i)
            ASSERT_EQ((buffer[i / 8] >> (7 - i % 8)) & 1, int(model[i])) << "round " << round << " bit " << i;
        EXPECT_EQ(buffer[size], before[size]) << "past the capacity";

        // The same run with one field more where it cannot fit, or one bit past the end.
        const U32 tooLong = 8 * size - 32 * count + 1;
        std::vector<U8> untouched = buffer;
        BitStream full(size, buffer.data());
        if (tooLong <= 8 * size)
        {
            ASSERT_TRUE(full.SetWritePosition(tooLong));
            EXPECT_FALSE(full.WriteU32s(values.data(), count)) << "round " << round;
        }
        ASSERT_TRUE(full.SetWritePosition(position));
        if ((position + 32 * (count + 1) + 7) / 8 > size)
        {
            EXPECT_FALSE(full.WriteU32s(values.data(), count + 1)) << "round " << round;
        }
        EXPECT_EQ(buffer, untouched);
    }
}

TEST_F(BitStreamTest, LongRunsOfBitsMatchABitByBitModel)
{
    // Runs of up to 2100 bits (a message fragment and more) written at every bit offset into
    // buffers of random bytes, then read back from every offset into a destination of exactly
    // the run's bytes: the written bits go where the model puts them, every bit around the run
    // stays, and no read touches a byte past the run's last.
    std::mt19937 random(71);
    for (int round = 0; round < 400; ++round)
    {
        const U32 bits = round < 8 ? U32(round) : U32(random() % 2100);
        const U32 position = U32(random() % 16);
        const U32 size = (position + bits + 7) / 8 + U32(random() % 9);
        const bool rightAligned = random() & 1;
        std::vector<U8> buffer(size + 1);
        for (U8& byte : buffer)
            byte = U8(random());
        // The source holds exactly the run's bytes, in a block of its own.
        const U32 sourceBytes = (bits + 7) / 8;
        std::unique_ptr<U8[]> source(new U8[sourceBytes + 1]);
        for (U32 i = 0; i < sourceBytes; ++i)
            source[i] = U8(random());
        std::vector<bool> model;
        for (U32 i = 0; i < 8 * size; ++i)
            model.push_back((buffer[i / 8] >> (7 - i % 8)) & 1);
        for (U32 i = 0; i < bits; ++i)
        {
            const bool tail = rightAligned && i >= (bits & ~7u);
            model[position + i] =
                tail ? (source[i / 8] >> (bits % 8 - 1 - i % 8)) & 1 : (source[i / 8] >> (7 - i % 8)) & 1;
        }
        const U8 last = buffer[size];
        BitStream stream(size, buffer.data());
        ASSERT_TRUE(stream.SetWritePosition(position));
        ASSERT_TRUE(stream.WriteBits(source.get(), bits, rightAligned));
        for (U32 i = 0; i < 8 * size; ++i)
            ASSERT_EQ((buffer[i / 8] >> (7 - i % 8)) & 1, int(model[i])) << "round " << round << " bit " << i;
        EXPECT_EQ(buffer[size], last) << "past the capacity";

        // Read back from the run's start and from another offset of the written bytes.
        for (const U32 from : {position, U32(random() % (8 * size - bits + 1))})
        {
            BitStream reader(size, 8 * size, buffer.data());
            ASSERT_TRUE(reader.SetReadPosition(from));
            std::vector<U8> back(sourceBytes + 1, 0xA5);
            ASSERT_TRUE(reader.ReadBits(back.data(), bits, rightAligned)) << "round " << round;
            EXPECT_EQ(back[sourceBytes], 0xA5) << "round " << round << ": written past the run";
            for (U32 i = 0; i < bits; ++i)
            {
                const bool tail = rightAligned && i >= (bits & ~7u);
                const int bit =
                    tail ? (back[i / 8] >> (bits % 8 - 1 - i % 8)) & 1 : (back[i / 8] >> (7 - i % 8)) & 1;
                ASSERT_EQ(bit, int(model[from + i])) << "round " << round << " from " << from << " bit " << i;
            }
        }
    }
}

} // namespace
} // namespace nimbral

#include "vorn/base/Hash.hpp"

#include "vorn/testing/LeakChecked.hpp"
#include "vorn/testing/TestAllocators.hpp"

#include <cstring>
#include <random>
#include <zlib.h>

namespace Vorn
{
namespace
{
using HashTest = Testing::LeakChecked;

TEST_F(HashTest, KnownChecksums)
{
    EXPECT_EQ(Hash::ComputeCRC("123456789"), 0xCBF43926u);
    EXPECT_EQ(Hash::ComputeCRC("abc"), 0x352441C2u);
    alignas(4) const WChar wide[] = u"abc";
    EXPECT_EQ(Hash::ComputeCRC(wide), 0xAD957AB0u);
    EXPECT_EQ(Hash::ComputeCRC(""), 0u);
    EXPECT_EQ(Hash::ComputeCRC("", 0x1234u), 0x1234u);
    EXPECT_EQ(Hash::ComputeCRC(reinterpret_cast<const U8*>("x"), 0, 77u), 77u);
    EXPECT_EQ(Hash::CrcTable(0)[1], 0x77073096u);
    EXPECT_EQ(Hash::CrcTable(1)[1], 0x191B3141u);
    // Chaining: 1234 continued with 56789.
    EXPECT_EQ(Hash::ComputeCRC("56789", Hash::ComputeCRC("1234")), 0xCBF43926u);
    // A caller's table: the standard one gives the same CRC.
    EXPECT_EQ(Hash::ComputeCRC(reinterpret_cast<const U8*>("123456789"), 9, Hash::CrcTable(0)), 0xCBF43926u);
}

TEST_F(HashTest, EqualToZlibAtEveryAlignmentAndLength)
{
    std::mt19937 random(1234);
    alignas(16) U8 bytes[300];
    for (U8& b : bytes)
        b = static_cast<U8>(random() | 0x01); // no zero byte, so the text forms see the whole run
    for (U32 offset = 0; offset < 8; ++offset)
    {
        for (U32 length = 0; length < 40; ++length)
        {
            const U32 expected = static_cast<U32>(crc32(0, bytes + offset, length));
            EXPECT_EQ(Hash::ComputeCRC(bytes + offset, length), expected) << offset << "/" << length;
            // The text form over the same bytes, ending exactly at the end of its block.
            char* text = new char[length + 1];
            std::memcpy(text, bytes + offset, length);
            text[length] = 0;
            EXPECT_EQ(Hash::ComputeCRC(text), expected);
            delete[] text;
        }
    }
    const U32 whole = static_cast<U32>(crc32(0, bytes, sizeof(bytes)));
    EXPECT_EQ(Hash::ComputeCRC(bytes + 100, 200, Hash::ComputeCRC(bytes, 100)), whole);
}

TEST_F(HashTest, UnalignedWideStringWarnsAndGivesTheSameValue)
{
    alignas(4) WChar storage[8] = {0, u'a', u'b', u'c', 0};
    const WChar* unaligned = storage + 1;
    Testing::CapturedOutput output;
    EXPECT_EQ(Hash::ComputeCRC(unaligned), 0xAD957AB0u);
    EXPECT_NE(output.Text().find(
                  "[Vorn::Hash] WARNING: ComputeCRC called with unaligned string buffer. Falling back "
                  "to byte array of 6 bytes."),
              std::string::npos);
}

TEST_F(HashTest, BitUtilitiesAndLookup2)
{
    EXPECT_EQ(PopulationCount(0xFFFFFFFFu), 32u);
    EXPECT_EQ(PopulationCount(0), 0u);
    EXPECT_EQ(LowestClearBitOfByte(0x000000FFu), -1);
    EXPECT_EQ(LowestClearBitOfByte(0x000000F7u), 3);
    EXPECT_EQ(LowestClearBitOfByte(0xFFFFFFFFu), -1);
    EXPECT_EQ(HighMask(0xFF, 3), 0xE0);
    EXPECT_EQ(LowMask(0xFF, 3), 0x07);
    // Values from an independent implementation of Bob Jenkins' lookup2.
    EXPECT_EQ(Lookup2(nullptr, 0, 0), 0xBD49D10Du);
    EXPECT_EQ(StringHash("abc"), 0x251E4793u);
    const char* longer = "hello world, lookup2!"; // one full 12-byte round and a 9-byte tail
    EXPECT_EQ(Lookup2(reinterpret_cast<const U8*>(longer), 21, 0), 0x122712CBu);
}
} // namespace
} // namespace Vorn

#include "nimbral/base/BinaryKey.hpp"
#include "nimbral/base/TextUtil.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"

#include "vorn/testing/LeakChecked.hpp"

namespace nimbral
{
namespace
{
using TextUtilTest = Vorn::Testing::LeakChecked;

TEST_F(TextUtilTest, AppendOperatorsPrintNumbersAsNumbers)
{
    Vorn::String s;
    s << "a" << static_cast<const char*>(nullptr) << U8(65) << " " << S8(-5) << " " << U16(65535) << " "
      << S32(-2147483647 - 1) << " " << U64(18446744073709551615ull) << " " << 2.5f << " " << 0.1 << " "
      << Hex{0xBEEF} << " " << Hex{0} << " " << Vorn::String("end");
    EXPECT_STREQ(s.CStr(), "a65 -5 65535 -2147483648 18446744073709551615 2.5 0.1 beef 0 end");
}

TEST_F(TextUtilTest, ConcatAndHexTexts)
{
    char* joined = ConcatTexts("FactoryEntry", "nimbral::DefaultPlayer", nullptr, "!");
    EXPECT_STREQ(joined, "FactoryEntrynimbral::DefaultPlayer!");
    FreeBytes(joined);

    ByteVector bytes;
    EXPECT_STREQ(FormatHexBytes(bytes).CStr(), "");
    bytes.PushBack(0x0A);
    bytes.PushBack(0xFF);
    EXPECT_STREQ(FormatHexBytes(bytes).CStr(), "0AFF");
    bytes.Resize(300, 0x11);
    EXPECT_EQ(FormatHexBytes(bytes).Length(), 510u);
}

TEST_F(TextUtilTest, KeysAreBigEndianAndReadBack)
{
    const ByteVector key = MakeKey(0x01020304u);
    ASSERT_EQ(key.Count(), 4u);
    EXPECT_EQ(key[0], 1);
    EXPECT_EQ(key[3], 4);
    U32 value = 0;
    EXPECT_TRUE(ReadKey32(key, value));
    EXPECT_EQ(value, 0x01020304u);
    U64 wide = 7;
    EXPECT_FALSE(ReadKey64(key, wide));
    EXPECT_EQ(wide, 7u);

    const ByteVector longer = MakeKey(MakeKey(1u, 2u), 3u);
    U32 a = 0, b = 0, c = 0;
    EXPECT_TRUE(ReadKey96(longer, a, b, c));
    EXPECT_EQ(a + b * 10 + c * 100, 321u);

    const ByteVector pair = MakeKey64(0x1122334455667788ull, 9);
    U64 x = 0, y = 0;
    EXPECT_TRUE(ReadKey128(pair, x, y));
    EXPECT_EQ(x, 0x1122334455667788ull);
    EXPECT_EQ(y, 9u);

    ByteVector rest = MakeKey(0xAAu);
    U32 last = 0;
    EXPECT_TRUE(PopKey32(longer, last, rest));
    EXPECT_EQ(last, 3u);
    EXPECT_EQ(rest, MakeKey(1u, 2u));
    ByteVector untouched = MakeKey(0xAAu);
    EXPECT_TRUE(PopKey32(key, last, untouched));
    EXPECT_EQ(untouched, MakeKey(0xAAu));
    EXPECT_FALSE(PopKey64(key, x, untouched));
}

TEST_F(TextUtilTest, BigEndianWritesStopAtTheEnd)
{
    U8 buffer[10] = {};
    U8* position = buffer;
    WriteBigEndian64(buffer, buffer + 10, position, 0x0102030405060708ull);
    WriteBigEndian32(buffer, buffer + 10, position, 0xFFFFFFFF);
    EXPECT_EQ(position, buffer + 8);
    EXPECT_EQ(buffer[0], 1);
    EXPECT_EQ(buffer[7], 8);
    EXPECT_EQ(buffer[8], 0);

    const ByteVector bytes = MakeKey(0xA1B2C3D4u);
    EXPECT_EQ(AppendBytes(buffer, 10, 6, bytes), 10u);
    EXPECT_EQ(buffer[9], 0xD4);
    EXPECT_EQ(AppendBytes(buffer, 10, 7, bytes), 11u);
    EXPECT_EQ(buffer[7], 0xB2);
}

TEST_F(TextUtilTest, BitLengths)
{
    EXPECT_EQ(BitLength32(0), 1u);
    EXPECT_EQ(BitLength32(1), 1u);
    EXPECT_EQ(BitLength32(0x80000000u), 32u);
    EXPECT_EQ(BitLength32(255), 8u);
    EXPECT_EQ(BitLength64(0, 1), 33u);
    EXPECT_EQ(BitLength64(5, 0), 3u);
    EXPECT_FLOAT_EQ(Angle(true, 180.0f).GetRadians(), 3.1415927f);
}
} // namespace
} // namespace nimbral

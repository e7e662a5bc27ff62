#include "nimbral/punch/PunchGuid.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nimbral::punch
{
namespace
{
std::vector<U8> Wire(const PunchGuid& guid)
{
    std::vector<U8> bytes(PunchGuid::WireSize);
    guid.Write(bytes.data());
    return bytes;
}

// Local port 3074, public 203.0.113.5:50000: the text and wire forms worked out by hand (3074 is
// 0C02, 50000 is C350, the address bytes CB 00 71 05 read little-endian are 057100CB).
TEST(PunchGuidTest, TextAndWireFormsOfAClient)
{
    const U8 address[4] = {203, 0, 113, 5};
    const PunchGuid guid(3074, address, 50000);
    EXPECT_STREQ(guid.ToString().CStr(), "0000.0000.0001.0C02-057100CB:C350");
    EXPECT_EQ(Wire(guid),
              (std::vector<U8>{0, 0, 0, 0, 0, 1, 0x0C, 0x02, 0xCB, 0x00, 0x71, 0x05, 0xC3, 0x50}));
    PunchGuid parsed;
    ASSERT_TRUE(parsed.Parse("0000.0000.0001.0C02-057100CB:C350"));
    EXPECT_EQ(Wire(parsed), Wire(guid));
    EXPECT_EQ(parsed.GetLocalPort(), 3074);
    EXPECT_EQ(parsed.GetPublicPort(), 50000);
    EXPECT_TRUE(parsed.IsValid());

    // Lower-case digits read too; the prefix takes no part in equality.
    PunchGuid other;
    ASSERT_TRUE(other.Parse("1234.5678.9abc.0C02-057100cb:C350"));
    EXPECT_EQ(other, guid);
    EXPECT_STREQ(other.ToString().CStr(), "1234.5678.9ABC.0C02-057100CB:C350");
    ASSERT_TRUE(other.Parse("0000.0000.0001.0C03-057100CB:C350"));
    EXPECT_NE(other, guid);

    // All digits 0 parse, but name no target; neither does a GUID before its first login.
    ASSERT_TRUE(other.Parse("0000.0000.0000.0000-00000000:0000"));
    EXPECT_FALSE(other.IsValid());
    EXPECT_FALSE(PunchGuid().IsValid());
    EXPECT_EQ(PunchGuid(), other);
}

TEST(PunchGuidTest, OnlyTheExactTextFormParses)
{
    const U8 address[4] = {203, 0, 113, 5};
    const PunchGuid kept(3074, address, 50000);
    for (const char* text : {"0000.0000.0001.0C02-057100CB:C35", "0000.0000.0001.0C02-057100CB:C3500",
                             "0000.0000.0001.0C02.057100CB:C350", "0000-0000.0001.0C02-057100CB:C350",
                             "0000.0000.0001.0C02-057100CB-C350", "0000.0000.0001.0C0G-057100CB:C350",
                             " 000.0000.0001.0C02-057100CB:C350", "", "0000.0000.0001.0C02-057100CB:C35\n"})
    {
        SCOPED_TRACE(text);
        PunchGuid guid = kept;
        EXPECT_FALSE(PunchGuid::IsText(text));
        EXPECT_FALSE(guid.Parse(text));
        EXPECT_EQ(Wire(guid), Wire(kept));
    }
    EXPECT_FALSE(PunchGuid::IsText(nullptr));
    PunchGuid guid;
    const U8 short_[13] = {};
    EXPECT_FALSE(guid.Read(short_, 13));
    EXPECT_TRUE(guid.Read(Wire(kept).data(), 14));
    EXPECT_EQ(guid, kept);
}

// Maps order by the public half read little-endian (bytes 10 to 13: address bytes 3 and 4 and the
// public port), then by bytes 6 to 9 (the local port and the address's first half).
TEST(PunchGuidTest, OrderingReadsThePublicHalfFirst)
{
    const U8 a[4] = {10, 0, 0, 1};
    const U8 b[4] = {9, 0, 0, 2};
    // Bytes 10 to 13: 00 01 00 01 (value 0x01000100) against 00 02 00 01 (0x01000200).
    EXPECT_TRUE(PunchGuid(9000, a, 1) < PunchGuid(1, b, 1));
    EXPECT_FALSE(PunchGuid(1, b, 1) < PunchGuid(9000, a, 1));
    // Equal public halves: bytes 6 to 9, 00 02 09 00 (0x00090200) against 00 01 0A 00 (0x000A0100).
    const U8 c[4] = {9, 0, 0, 1};
    EXPECT_TRUE(PunchGuid(2, c, 1) < PunchGuid(1, a, 1));
    EXPECT_FALSE(PunchGuid(1, a, 1) < PunchGuid(1, a, 1));
}
} // namespace
} // namespace nimbral::punch

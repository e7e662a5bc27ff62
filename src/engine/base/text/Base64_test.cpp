/*
 * Checks the Base64 encoder and decoder against literal texts and by round trips. Two helpers wrap
 * the pointer, length and output-parameter calls into functions from string to string, so each
 * test compares plain values.
 */
#include "engine/base/text/Base64.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Ekr
{
namespace
{
// Breaks are off by default here, whereas filtering in fDecode is on by default.
std::string fEncode(const std::string& bytes, bool noBreaks = true)
{
    std::string text;
    fBase64Encode(reinterpret_cast<const u8*>(bytes.data()), static_cast<u32>(bytes.size()), text, noBreaks);
    return text;
}

std::string fDecode(const std::string& text, bool noFilter = false)
{
    tGrowableArray<u8> bytes;
    bytes.fPushBack(0xEE); // replaced, not appended to
    fBase64Decode(text.data(), static_cast<u32>(text.size()), bytes, noFilter);
    return std::string(bytes.begin(), bytes.end());
}
} // namespace

TEST(Base64, PaddingFollowsTheLengthOfTheLastGroup)
{
    EXPECT_EQ(fEncode("Man"), "TWFu");
    EXPECT_EQ(fEncode("Ma"), "TWE=");
    EXPECT_EQ(fEncode("M"), "TQ==");
    EXPECT_EQ(fEncode(""), "");
    // The bits 111110 111111 1111, filled up with two zeros, are 62, 63 and 60, which covers both
    // symbols of the alphabet.
    EXPECT_EQ(fEncode("\xFB\xFF"), "+/8=");
    for (const char* text : {"Man", "Ma", "M", "", "\xFB\xFF"})
    {
        EXPECT_EQ(fDecode(fEncode(text)), text);
    }
}

TEST(Base64, LinesBreakAfterTheFirstGroupAndThenEveryNineteenth)
{
    // Sixty bytes make twenty groups, so the second break falls exactly at the end of the text.
    std::string bytes(60, '\0');
    for (u32 i = 0; i < bytes.size(); ++i)
    {
        bytes[i] = static_cast<char>(i * 7);
    }
    const std::string text = fEncode(bytes, false);
    const std::string flat = fEncode(bytes);
    ASSERT_EQ(flat.size(), 80u);
    EXPECT_EQ(text, flat.substr(0, 4) + "\r\n" + flat.substr(4) + "\r\n");
    EXPECT_EQ(fDecode(text), bytes);

    std::string appended = "keep:";
    // The break also follows a padded first group.
    fBase64Encode(reinterpret_cast<const u8*>("M"), 1, appended, false);
    EXPECT_EQ(appended, "keep:TQ==\r\n");
}

TEST(Base64, DecodingFiltersUnlessToldNotTo)
{
    EXPECT_EQ(fDecode("TW\r\nFu TWE="), "ManMa");
    // Unfiltered, the line feed counts as the value 63.
    EXPECT_EQ(fDecode("TWF\n", true), std::string("Ma\x7F", 3));
    // A last group without its padding gives the bytes its characters hold.
    EXPECT_EQ(fDecode("TWFuTWE"), "ManMa");
    EXPECT_EQ(fDecode("TWFuTQ"), "ManM");
    // One leftover character holds six bits, too few for a byte.
    EXPECT_EQ(fDecode("TWFuT"), "Man");
    EXPECT_EQ(fDecode(" \r\n"), "");
}
} // namespace Ekr

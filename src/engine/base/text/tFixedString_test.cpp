#include "engine/base/text/tFixedString.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace Ekr
{
TEST(FixedString, ClippingBuilderKeepsTheStartAndItsTerminator)
{
    tFixedStringN<13> text;
    text.fAppend("abcdefghijklmnopqrst");
    EXPECT_STREQ(text.fCStr(), "abcdefghijkl");
    EXPECT_EQ(text.fCount(), 12u);
    EXPECT_FALSE(text.fPushChar('x'));
    text.fAppendInt(42);
    EXPECT_STREQ(text.fCStr(), "abcdefghijkl");

    tFixedStringN<4> number;
    number.fAppendInt(12345);
    EXPECT_STREQ(number.fCStr(), "123");
}

TEST(FixedString, PushCharNeedsRoomForTheTerminator)
{
    tFixedStringN<3> text;
    EXPECT_TRUE(text.fPushChar('a'));
    EXPECT_TRUE(text.fPushChar('b'));
    EXPECT_FALSE(text.fPushChar('c'));
    text.fTerminate();
    EXPECT_STREQ(text.fCStr(), "ab");
}

TEST(FixedString, GrowingBuilderMovesToTheHeap)
{
    tFixedStringN<13> text(true);
    text.fAppend("abcdefghijklmnopqrst");
    EXPECT_STREQ(text.fCStr(), "abcdefghijklmnopqrst");
    EXPECT_EQ(text.fCapacity(), 64u);
    EXPECT_TRUE(text.fOwnsHeapBlock());
    text.fAppend(std::string(100, 'x'));
    EXPECT_EQ(text.fCount(), 120u);
    EXPECT_EQ(text.fCapacity(), 121u);
}

TEST(FixedString, Integers)
{
    const struct
    {
        tFormatInt mValue;
        const char* mText;
    } cases[] = {
        {tFormatInt(0), "0"},
        {tFormatInt(INT_MIN), "-2147483648"},
        {tFormatInt(255u, 16), "FF"},
        {tFormatInt(5, 2), "101"},
        {tFormatInt(-255, 16), "-FF"},
        {tFormatInt(u64(0xFFFFFFFFFFFFFFFF)), "18446744073709551615"},
        {tFormatInt(s64(INT64_MIN)), "-9223372036854775808"},
    };
    for (const auto& c : cases)
    {
        tFixedStringN<64> text;
        text.fAppendInt(c.mValue);
        EXPECT_STREQ(text.fCStr(), c.mText);
    }
}

TEST(FixedString, FixedPointAndPadding)
{
    const struct
    {
        tFormatFixed mValue;
        const char* mText;
    } fixed[] = {{{2.5f, '.', 1}, "2.5"},     {{0.05f, '.', 2}, "0.05"}, {{-1.5f, '.', 1}, "-1.5"},
                 {{1.05f, ',', 2}, "1,05"},   {{7.6f, '.', 0}, "8.0"},   {{1.0f / 3.0f, '.', 4}, "0.3333"},
                 {{100.0f, '.', 2}, "100.00"}};
    for (const auto& c : fixed)
    {
        tFixedStringN<64> text;
        text.fAppendFixed(c.mValue);
        EXPECT_STREQ(text.fCStr(), c.mText);
    }

    const struct
    {
        tFormatPadded mValue;
        const char* mText;
    } padded[] = {
        {{42u, '_', 6, cAlignRight}, "____42"},
        {{42u, '_', 6, cAlignLeft}, "42____"},
        {{42u, '_', 6, cAlignCentre}, "__42__"},
        {{42u, '_', 1, cAlignRight}, "42"},
        {{7u, '_', 4, cAlignCentre}, "__7_"},
        {{tFormatInt(-7), '0', 4, cAlignRight}, "00-7"},
        {{42u, '_', 6, 9}, "42"},
        {{tFormatFixed{-1.5f, '.', 1}, ' ', 6, cAlignRight}, "  -1.5"},
    };
    for (const auto& c : padded)
    {
        tFixedStringN<64> text;
        text.fAppendPadded(c.mValue);
        EXPECT_STREQ(text.fCStr(), c.mText);
    }

    tFixedStringN<5> clipped;
    clipped.fAppendPadded({42u, '_', 6, cAlignRight});
    EXPECT_STREQ(clipped.fCStr(), "____");
}

TEST(FixedString, FloatsAndWideText)
{
    tFixedStringN<64> narrow;
    narrow.fAppendFloat(1.5f);
    EXPECT_STREQ(narrow.fCStr(), "1.500000");

    tFixedStringN<16, char16_t> wide;
    wide.fAppend(u"ab");
    wide.fAppendNarrow("c\xE9");
    wide.fAppendInt(7);
    EXPECT_EQ(std::u16string(wide.fCStr()), u"abc\xFFE9"
                                            u"7");
}
TEST(FixedString, WideLabelsAndChannelText)
{
    tFixedStringN<128, char16_t> text;
    text.fAppendChannelText(u"Red: ", 0.25f, 63);
    EXPECT_EQ(std::u16string(text.fCStr()), u"Red: 0.250\nRed:   63");

    tFixedStringN<128, char16_t> labels;
    labels.fAppendLabelInt(u"n", -5);
    labels.fAppendLabelFixed(u"f", 12.0f);
    EXPECT_EQ(std::u16string(labels.fCStr()), u"n  -5f12.000");

    // A full truncating builder takes nothing more, padding included.
    tFixedStringN<128, char16_t> full;
    for (int i = 0; i < 200; ++i)
    {
        full.fAppendChar(u'x');
    }
    ASSERT_EQ(full.fCount(), 127u);
    EXPECT_FALSE(full.fPushChar(u'y'));
    full.fAppendLabelInt(u"a", 7);
    EXPECT_EQ(full.fCount(), 127u);
    EXPECT_EQ(full.fCStr()[127], u'\0');
}
} // namespace Ekr

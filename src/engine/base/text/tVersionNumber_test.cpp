/*
 * Checks versions through parsing, the packed form, text and comparison, and that a currency code
 * needs exactly three characters.
 */
#include "engine/base/text/tVersionNumber.hpp"

#include "engine/base/text/tCurrencyCode.hpp"

#include <gtest/gtest.h>

namespace Ekr
{
TEST(VersionNumber, ParsesTwoToFourNumbers)
{
    struct tCase
    {
        const char* mText;
        bool mParsed;
        tVersionNumber mResult;
    };
    // The fifth number in the third case is left unread and does not spoil the result; 99999999999
    // does not fit 32 bits, so nothing is read.
    const tCase cases[] = {
        {"1.4", true, {1, 4}},
        {"2.0.13", true, {2, 0, 13}},
        {" 1. +2.3.4.5", true, {1, 2, 3, 4}},
        {"1.2.-5", true, {}}, // read, but the build makes it invalid
        {"3", false, {}},
        {"a.b", false, {}},
        {"1.-2", false, {}},
        {"99999999999.1", false, {}},
        {nullptr, false, {}},
    };
    for (const tCase& c : cases)
    {
        tVersionNumber result(7, 7, 7, 7);
        EXPECT_EQ(tVersionNumber::fParse(c.mText, result), c.mParsed) << (c.mText ? c.mText : "null");
        EXPECT_EQ(result, c.mResult) << (c.mText ? c.mText : "null");
    }
}

TEST(VersionNumber, TextAndPackedForm)
{
    EXPECT_EQ(tVersionNumber(0u).fToString(), "0.0.0.0");
    EXPECT_EQ(tVersionNumber(0x01020304u), tVersionNumber(1, 2, 3, 4));
    EXPECT_EQ(tVersionNumber(1, 2).fToString(), "1.2");
    EXPECT_EQ(tVersionNumber(1, 2, 3, 4).fToString(), "1.2.3.4");
    tVersionNumber skipped;
    // fSet bypasses the constructor's checks and allows a gap: the absent build is left out of the
    // text.
    skipped.fSet(5, 0, -1, 7);
    EXPECT_EQ(skipped.fToString(), "5.0.7");
    EXPECT_EQ(tVersionNumber().fToString(), "");
    EXPECT_EQ(tVersionNumber(-1, 2), tVersionNumber());
    EXPECT_EQ(tVersionNumber(1, 2, -2), tVersionNumber());
}

TEST(VersionNumber, ComparesComponentByComponent)
{
    // Neither 1.5 nor 2.0 dominates the other, since 1 < 2 but 5 > 0; 2.5 is at least as high in
    // both components.
    const tVersionNumber low(1, 5), high(2, 0), both(2, 5);
    EXPECT_FALSE(tVersionNumber::fIsAtLeast(low, high));
    EXPECT_FALSE(tVersionNumber::fIsAtLeast(high, low));
    EXPECT_TRUE(tVersionNumber::fIsAtLeast(both, low));
    EXPECT_TRUE(tVersionNumber::fIsAtMost(high, both));
    EXPECT_FALSE(tVersionNumber::fIsAtMost(low, high));
    EXPECT_NE(low, high);
}

TEST(CurrencyCode, OnlyThreeCharactersMakeACode)
{
    EXPECT_STREQ(tCurrencyCode("GBP").fCStr(), "GBP");
    EXPECT_TRUE(tCurrencyCode("GBP").fIsValid());
    // Too short, too long, empty and null must all read as the empty text.
    for (const char* text : {"GB", "POUND", "", static_cast<const char*>(nullptr)})
    {
        EXPECT_FALSE(tCurrencyCode(text).fIsValid());
        EXPECT_STREQ(tCurrencyCode(text).fCStr(), "");
    }
    EXPECT_EQ(tCurrencyCode("USD"), tCurrencyCode("USD"));
}
} // namespace Ekr

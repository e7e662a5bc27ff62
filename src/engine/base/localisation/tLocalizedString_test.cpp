/*
 * Checks the text operations and the locale-dependent formatting against literal results. Contents
 * are compared as narrow strings through fText, and counts are compared where null and empty must
 * be told apart. The number tests change the locale of the shared tLocMgr instance, so they run on
 * a fixture that saves it beforehand and puts it back.
 */
#include "engine/base/localisation/tLocalizedString.hpp"

#include "engine/base/localisation/tLocMgr.hpp"

#include <gtest/gtest.h>

namespace Ekr
{
namespace
{
// Null and empty both come out as "", so a match here does not show which of the two a text is.
std::string fText(const tLocalizedString& text)
{
    return text.fToCString();
}

// Sets the manager's locale for one test.
class LocalizedNumbers : public ::testing::Test
{
protected:
    // Runs after a failed expectation too, so the changed locale does not leak into later tests.
    ~LocalizedNumbers() override { tLocMgr::fInstance().mLocale = mSaved; }
    void fUse(s32 locale) { tLocMgr::fInstance().mLocale = locale; }
    // Initialised while the fixture is constructed, before the test body can call fUse.
    const s32 mSaved = tLocMgr::fInstance().mLocale;
};
} // namespace

TEST(LocalizedString, NullEmptyAndCharacters)
{
    const tLocalizedString null;
    EXPECT_EQ(null.fCount(), 0u);
    tLocalizedString empty;
    // Setting from a null pointer gives the empty text, not the null one.
    empty.fSet(nullptr);
    EXPECT_EQ(empty.fCount(), 1u);
    EXPECT_EQ(tLocalizedString::fEmptyString().fCount(), 1u);
    EXPECT_TRUE(null.fCompare(tLocalizedString()));
    EXPECT_FALSE(null.fCompare(empty));

    const tLocalizedString hello = tLocalizedString::fFromCString("Hello");
    EXPECT_EQ(hello.fCount(), 6u);
    EXPECT_EQ(hello[5], 0);
    tLocalizedString part;
    part.fSet(u"Hello", 3);
    EXPECT_EQ(fText(part), "Hel");
    EXPECT_EQ(fText(tLocalizedString::fNullLocString()), "(null) loc string");

    tLocalizedString high;
    // 0xE9 is -23 as a signed byte, and -23 in 16 bits is 0xFFE9.
    high.fSetCString("\xE9");
    EXPECT_EQ(high[0], 0xFFE9); // widened as a signed byte

    EXPECT_FALSE(hello.fIsWhiteSpace(5)); // the terminator
    EXPECT_TRUE(hello.fIsWhiteSpace(6));
    // The line feed is at index 2, behind the carriage return at index 1. The lone carriage return
    // before "d" vanishes without leaving a space.
    tLocalizedString lines = tLocalizedString::fFromCString("a\r\nb\tc\rd");
    EXPECT_TRUE(lines.fIsWhiteSpace(2));
    EXPECT_FALSE(lines.fIsWhiteSpace(1)); // a carriage return is not white space
    lines.fStripNewlines();
    EXPECT_EQ(fText(lines), "a b\tcd");
}

TEST(LocalizedString, Joins)
{
    // Starts null, so the first join takes the copying path.
    tLocalizedString text;
    text.fJoinWithLocString(tLocalizedString::fFromCString("ab"));
    EXPECT_EQ(fText(text), "ab");
    text.fJoinWithLocString(tLocalizedString()).fJoinWithLocString(tLocalizedString::fEmptyString());
    EXPECT_EQ(text.fCount(), 3u);
    text.fJoinWithCString("cd").fJoinWithWString(u"efg", 1);
    EXPECT_EQ(fText(text), "abcde");
    // Source and target are the same object: 5 + 5 characters and the terminator make 11.
    text.fJoinWithLocString(text);
    EXPECT_EQ(fText(text), "abcdeabcde");
    EXPECT_EQ(text.fCount(), 11u);
}

TEST(LocalizedString, TokensAreReplacedWithoutRegardToCase)
{
    tLocalizedString text = tLocalizedString::fFromCString("{n} of {N}");
    text.fReplaceCString("N", 3);
    EXPECT_EQ(fText(text), "3 of 3");

    tLocalizedString other = tLocalizedString::fFromCString("[{value}] {Name}");
    // The f32 overload writes two decimals, and the null value removes its token.
    other.fReplaceCString("value", 2.5f).fReplace("name", tLocalizedString());
    EXPECT_EQ(fText(other), "[2.50] ");
    // The first name never occurred and the second token is already gone, so both calls leave the
    // text alone.
    other.fReplaceCString("absent", "x").fReplaceCString("value", -4);
    EXPECT_EQ(fText(other), "[2.50] ");

    tLocalizedString null;
    // The cast selects the u32 overload; a plain 4 would select the s32 one.
    null.fReplaceCString("n", u32(4));
    EXPECT_TRUE(null.fIsNull());

    // A localisation id with no table loaded gives the empty text.
    tLocalizedString id = tLocalizedString::fFromCString("<{a}>");
    id.fReplaceLocId("a", "SomeId");
    EXPECT_EQ(fText(id), "<>");
}

TEST(LocalizedString, Slices)
{
    const tLocalizedString hello = tLocalizedString::fFromCString("Hello");
    EXPECT_EQ(fText(hello.fSlice(1, 3)), "ell");
    EXPECT_EQ(fText(hello.fSlice(0, 100)), "Hello");
    // For count 6, index 5 is the terminator and gives an empty slice, while index 6 is past the
    // end and gives null.
    EXPECT_EQ(hello.fSlice(5, 9).fCount(), 1u);
    EXPECT_EQ(hello.fSlice(6, 9).fCount(), 0u);
    EXPECT_EQ(hello.fSlice(3, 2).fCount(), 0u);
    EXPECT_EQ(fText(hello.fSlice(-4, 1)), "He");
}

TEST_F(LocalizedNumbers, SeparatorsFollowTheLocale)
{
    struct tCase
    {
        s32 mLocale;
        const char* mInt;
        const char* mFloat;
        const char* mMoney;
    };
    // The value 99 and LOCALE_NO_LOCALE expect the same separators as the United States.
    const tCase cases[] = {
        {LOCALE_UNITED_STATES, "-1,234,567", "1,234.5", "$12,345"},
        {LOCALE_NO_LOCALE, "-1,234,567", "1,234.5", "$12,345"},
        {LOCALE_GERMANY, "-1.234.567", "1.234,5", "$12.345"},
        {LOCALE_FRANCE, "-1 234 567", "1 234,5", "$12 345"},
        {99, "-1,234,567", "1,234.5", "$12,345"},
    };
    for (const tCase& c : cases)
    {
        // Set before formatting, because the separators are looked up during each call.
        fUse(c.mLocale);
        EXPECT_EQ(fText(tLocalizedString::fFromInt64(-1234567)), c.mInt) << c.mLocale;
        EXPECT_EQ(fText(tLocalizedString::fFromFloat(1234.5f)), c.mFloat) << c.mLocale;
        EXPECT_EQ(fText(tLocalizedString::fConstructMoneyString("12345")), c.mMoney) << c.mLocale;
    }
}

TEST_F(LocalizedNumbers, IntegersAndSinglePrecisionFractions)
{
    fUse(LOCALE_UNITED_STATES);
    struct tCase
    {
        f32 mValue;
        const char* mText;
    };
    // The results depend on f32 rounding. 1.15f is stored slightly low and its fraction times 100
    // stays under 15, giving 14; 0.29f is stored low too, but its product rounds to exactly 29.
    const tCase floats[] = {{3.5f, "3.5"},   {3.05f, "3.04"},      {1.15f, "1.14"}, {10.1f, "10.1"},
                            {0.001f, "0"},   {2.25f, "2.25"},      {0.07f, "0.07"}, {2.05f, "2.04"},
                            {0.29f, "0.29"}, {1234.001f, "1,234"}, {-2.5f, "-2.5"}, {3e9f, "3,000,000,000"}};
    for (const tCase& c : floats)
    {
        EXPECT_EQ(fText(tLocalizedString::fFromFloat(c.mValue)), c.mText) << c.mValue;
    }
    EXPECT_EQ(fText(tLocalizedString::fFromInt(0)), "0");
    // 999 and 1000 lie on either side of the first separator.
    EXPECT_EQ(fText(tLocalizedString::fFromInt(999)), "999");
    EXPECT_EQ(fText(tLocalizedString::fFromInt(1000)), "1,000");
    EXPECT_EQ(fText(tLocalizedString::fFromInt(-1000)), "-1,000");
    // The magnitude is one more than the s64 maximum, so this fails if the value is negated as
    // signed.
    EXPECT_EQ(fText(tLocalizedString::fFromInt64(INT64_MIN)), "-9,223,372,036,854,775,808");
    fUse(LOCALE_FRANCE);
    EXPECT_EQ(fText(tLocalizedString::fFromInt(1000)), "1 000");
}

TEST_F(LocalizedNumbers, TimesAndByteSizes)
{
    fUse(LOCALE_GERMANY); // times always use the full stop
    EXPECT_EQ(fText(tLocalizedString::fConstructTimeString(75.5f, false)), "1:15");
    EXPECT_EQ(fText(tLocalizedString::fConstructTimeString(75.5f, true)), "1:15.50");
    EXPECT_EQ(fText(tLocalizedString::fConstructTimeString(5.0f, false)), "0:05");
    EXPECT_EQ(fText(tLocalizedString::fConstructTimeString(59.999f, true)), "0:59.99");
    // The minutes alone take 11 digits here, so the text fills its buffer and is cut at 13
    // characters.
    EXPECT_EQ(fText(tLocalizedString::fConstructTimeString(6e12f, true)).size(), 13u);
    EXPECT_EQ(fText(tLocalizedString::fConstructTimeString(s64(3723))), "01:02:03");
    // Hours are not wrapped into days and may grow past two digits.
    EXPECT_EQ(fText(tLocalizedString::fConstructTimeString(s64(360000))), "100:00:00");
    // One second short of 10000000 hours, so minutes and seconds both stand at 59. The product
    // needs 64 bits.
    EXPECT_EQ(fText(tLocalizedString::fConstructTimeString(s64(3600) * 10000000 - 1)), "9999999:59:59");

    fUse(LOCALE_UNITED_STATES);
    EXPECT_EQ(fText(tLocalizedString::fFromByteSize(500)), "500 B");
    // The largest size still shown in bytes; its digits are grouped like other numbers.
    EXPECT_EQ(fText(tLocalizedString::fFromByteSize(1023)), "1,023 B");
    // 1536 / 1024 is 1.5 and rounds up to 2, whereas 1048576 is exactly 1 MB and stays 1.
    EXPECT_EQ(fText(tLocalizedString::fFromByteSize(1536)), "2 KB");
    EXPECT_EQ(fText(tLocalizedString::fFromByteSize(1048576)), "1 MB");
    EXPECT_EQ(fText(tLocalizedString::fFromByteSize(3000000)), "3 MB");
}
} // namespace Ekr

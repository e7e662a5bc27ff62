/*
 * Pins down what the number-text functions store, how many characters they use, what they write
 * and which bits special floats have. Tables of cases drive the parsers and the float writer; the
 * integer table runs through the narrow and the wide twin. Table loops preset the parse target to
 * 99, which no case expects, so a parser that stores nothing is noticed. The tests share no data
 * except the process-wide C locale, which one of them changes and puts back.
 */
#include "vorn/base/NumberText.hpp"

#include "vorn/base/FormatString.hpp"
#include "vorn/testing/LeakChecked.hpp"

#include <bit>
#include <clocale>
#include <cmath>
#include <string>

namespace Vorn
{
namespace
{
using NumberTextTest = Testing::LeakChecked;

// Widens byte by byte without decoding, so it suits ASCII. The step through unsigned char keeps a
// byte such as 0x80 from being sign-extended to 0xFF80 where char is signed.
std::u16string Wide(const char* text)
{
    std::u16string out;
    for (; *text; ++text)
        out += static_cast<char16_t>(static_cast<unsigned char>(*text));
    return out;
}

TEST_F(NumberTextTest, IntegerParsers)
{
    struct Case
    {
        const char* text;
        S64 value;
        size_t used;
    };
    // Two spaces, the sign and two digits make 5 used characters, and the x stops the parse. A
    // plus sign or a tab does not fit at all: 0 is stored and nothing is used. A lone minus is
    // used up, yet still gives 0.
    const Case s32Cases[] = {
        {"  -42x", -42, 5}, {"+42", 0, 0}, {"12345", 12345, 5}, {"\t7", 0, 0}, {"-", 0, 1}, {"", 0, 0},
    };
    for (const Case& c : s32Cases)
    {
        S32 value = 99;
        const char* end = ParseInt(c.text, value);
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(size_t(end - c.text), c.used) << c.text;
        // The wide twin follows the same rules.
        const std::u16string wide = Wide(c.text);
        S32 wideValue = 99;
        const WChar* wideEnd = ParseInt(wide.c_str(), wideValue);
        EXPECT_EQ(wideValue, c.value) << c.text;
        EXPECT_EQ(size_t(wideEnd - wide.c_str()), c.used) << c.text;
    }

    S8 s8 = 0;
    // 300 - 256 leaves 44.
    ParseInt("300", s8); // wraps in 8 bits
    EXPECT_EQ(s8, 44);
    S64 s64 = 0;
    // The minimum's magnitude is one more than the S64 maximum, so this catches digits gathered as
    // a positive signed value.
    ParseInt("-9223372036854775808", s64);
    EXPECT_EQ(s64, INT64_MIN);
    // The preset 5 shows that a parse which uses nothing still overwrites the result with 0.
    U32 u32 = 5;
    const char* text = " 7";
    EXPECT_EQ(ParseUInt(text, u32), text); // no spaces, no sign
    EXPECT_EQ(u32, 0u);
    U16 u16 = 0;
    // 65537 is 65536 + 1, so 1 remains in 16 bits.
    FromString("65537", u16);
    EXPECT_EQ(u16, 1u);

    // The prefix is optional, the case of x and of the digits is free, and leading spaces are
    // skipped.
    const char* hexTexts[] = {"0x1F", "1f", "  0X1f"};
    for (const char* hex : hexTexts)
    {
        U32 value = 0;
        ParseHex(hex, value);
        EXPECT_EQ(value, 31u) << hex;
    }
    U32 value = 7;
    // A prefix without digits is still used up, and the old 7 becomes 0.
    const char* lone = "0X";
    EXPECT_EQ(ParseHex(lone, value), lone + 2);
    EXPECT_EQ(value, 0u);
    // The prefix alone picks the radix: the digits 10 give 16 with it and 10 without.
    ParseHexOrDec(" 0x10", value);
    EXPECT_EQ(value, 16u);
    ParseHexOrDec(" 10", value);
    EXPECT_EQ(value, 10u);
}

TEST_F(NumberTextTest, FloatParser)
{
    struct Case
    {
        const char* text;
        F32 value;
        size_t used;
    };
    // Digits may be missing before the point, and a lone point counts as 0 with one character
    // used. An exponent out of range gives 0 but its text is still used up, so a caller can go on
    // behind it.
    const Case cases[] = {
        {"1.5e2", 150.0f, 5},  {"-.5", -0.5f, 3},  {".", 0.0f, 1},
        {"  2.25x", 2.25f, 6}, {"1e200", 0.0f, 5}, // exponent above 127
        {"NaN", 0.0f, 0},                          // the special words are case-sensitive
        {"3e", 3.0f, 2},                           // no exponent digits: exponent 0
    };
    for (const Case& c : cases)
    {
        F32 value = 99.0f;
        const char* end = FromString(c.text, value);
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(size_t(end - c.text), c.used) << c.text;
    }
    F32 value;
    FromString("nan", value);
    // Bits are compared because a NaN never equals itself.
    EXPECT_EQ(std::bit_cast<U32>(value), 0x7FFFFFFFu);
    FromString("inf", value);
    EXPECT_EQ(std::bit_cast<U32>(value), 0x7F800000u);
    FromString("+inf", value);
    EXPECT_EQ(std::bit_cast<U32>(value), 0x7F800000u);
    FromString("-inf", value);
    EXPECT_EQ(std::bit_cast<U32>(value), 0xFF800000u);
    F64 wide;
    FromString(u"-inf", wide);
    EXPECT_EQ(std::bit_cast<U64>(wide), 0xFFF0000000000000ull);
    // Widening moves the 23 fraction bits to the top of the 52, so the low 29 bits are zero.
    EXPECT_EQ(std::bit_cast<U64>(NaN32()), 0x7FFFFFFFE0000000ull);
    F64 big;
    FromString("1e200", big);
    EXPECT_GT(big, 0.999e200); // scaled one step at a time: close to, not exactly, 1e200
    EXPECT_LT(big, 1.001e200);
}

TEST_F(NumberTextTest, IntegerWriters)
{
    // Room for the longest text here, 64 binary digits and the terminator.
    char text[80];
    EXPECT_STREQ(IntToString(S8(-128), text, 80, 10), "-128");
    EXPECT_STREQ(IntToString(S32(-2147483647 - 1), text, 80, 10), "-2147483648");
    EXPECT_STREQ(IntToString(S64(INT64_MIN), text, 80, 10), "-9223372036854775808");
    EXPECT_STREQ(IntToString(U8(255), text, 80, 16), "ff");
    EXPECT_STREQ(IntToString(U32(0), text, 80, 10), "0");
    EXPECT_STREQ(IntToString(U64(~0ull), text, 80, 2), std::string(64, '1').c_str());
    // 64 characters at most, the sign included: the highest binary digit of the minimum is dropped.
    EXPECT_STREQ(IntToString(S64(INT64_MIN), text, 80, 2), ("-" + std::string(63, '0')).c_str());
    // Size 4 holds three characters and the terminator; the leading digits are kept.
    EXPECT_STREQ(ToString(U32(12345), text, 4), "123");
    text[0] = 'x';
    // With size 1 nothing is written, not even a terminator.
    ToString(U32(5), text, 1);
    EXPECT_EQ(text[0], 'x');
    EXPECT_STREQ(UIntToText(35, text, 64, 36), "z");
    EXPECT_STREQ(UInt16ToText(0x10001, text, 64, 10), "1");
    EXPECT_STREQ(IntToText(-5, text, 64, 10), "-5");
    EXPECT_STREQ(UInt64ToText(1ull << 40, text, 64, 10), "1099511627776");
    WChar wide[16];
    ToString(S16(-300), wide, 16);
    EXPECT_EQ(std::u16string(wide), u"-300");
}

TEST_F(NumberTextTest, FloatWriters)
{
    struct Case
    {
        F64 value;
        bool single;
        U32 size, digits;
        bool keep;
        const char* text;
    };
    // Zero fraction digits drop the point, while otherwise one zero stays after it even when
    // trailing zeros are cut. Eight digits round 0.123456789 up to 0.12345679. In 6 characters
    // 123.456 does not fit and gives empty text, but a minus sign already written stays.
    const Case cases[] = {
        {2.5, true, 32, 3, false, "2.5"},
        {2.5, true, 32, 3, true, "2.500"},
        {7.0, true, 32, 0, false, "7"},
        {0.0, true, 32, 2, false, "0.0"},
        {1.5, true, 32, 6, false, "1.5"},
        {0.1, true, 32, 6, false, "0.1"},
        {100.0, true, 32, 6, false, "100.0"},
        {-0.25, true, 32, 6, false, "-0.25"},
        {0.123456789, false, 32, 8, false, "0.12345679"},
        {123.456, false, 6, 6, false, ""},
        {-123.456, false, 6, 6, false, "-"},
        {1e65, false, 32, 2, false, "toobig"},
    };
    for (const Case& c : cases)
    {
        char text[40];
        if (c.single)
            FloatToString(static_cast<F32>(c.value), text, c.size, c.digits, c.keep);
        else
            FloatToString(c.value, text, c.size, c.digits, c.keep);
        EXPECT_STREQ(text, c.text) << c.value;
    }
    char text[8] = "xxxxxxx";
    // "nan" and its terminator need 4 characters, so size 3 leaves the buffer untouched.
    FloatToString(std::nan(""), text, 3, 2, false);
    EXPECT_STREQ(text, "xxxxxxx");
    FloatToString(-INFINITY, text, 8, 2, false);
    EXPECT_STREQ(text, "-inf");
    EXPECT_STREQ(ToString(F64(0.123456789), text, 8), "");
}

TEST_F(NumberTextTest, TextDoesNotFollowTheCLocale)
{
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string it returned.
    const std::string saved = previous ? previous : "C";
    // A failed setlocale changes nothing, so the skip has nothing to restore.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no comma-decimal locale (scripts/setup makes de_DE.UTF-8)";
    char check[16];
    std::snprintf(check, sizeof(check), "%.1f", 1.5);
    EXPECT_STREQ(check, "1,5"); // the locale is in force
    char text[32];
    ToString(F64(0.123456789), text, 32);
    EXPECT_STREQ(text, "0.12345679");
    F64 value = 0;
    FromString("2.75", value);
    EXPECT_EQ(value, 2.75);
    // The library's %f cuts trailing zeros, where the C runtime would print six digits.
    FormatString(text, sizeof(text), "%.2f|%f", 1.5, 0.5);
    EXPECT_STREQ(text, "1.50|0.5");
    // EXPECT checks carry on after a failure, so this line is still reached; an ASSERT above it
    // would leave the locale changed for later tests.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST_F(NumberTextTest, Utilities)
{
    EXPECT_EQ(SaturateToS32(3e9), 2147483647);
    EXPECT_EQ(SaturateToS32(-3e9), -2147483647 - 1);
    EXPECT_EQ(SaturateToS32(-2.9), -2);
    EXPECT_EQ(Log2Floor(0), 0u);
    EXPECT_EQ(Log2Floor(1), 0u);
    // 1024 reaches 1 after ten halvings; 1023 goes through 511 and 255 and needs nine.
    EXPECT_EQ(Log2Floor(1024), 10u);
    EXPECT_EQ(Log2Floor(1023), 9u);
    EXPECT_TRUE(NearlyEqual(1.0, 1.05, 0.1));
    EXPECT_FALSE(IsFinite(F32(PositiveInfinity32())));
}
} // namespace
} // namespace Vorn

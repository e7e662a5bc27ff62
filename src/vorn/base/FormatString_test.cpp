/*
 * Pins down the exact text and the returned length of the formatters, for narrow and wide output.
 * Most cases go through a local helper that returns a std::string, while the measuring and cutting
 * cases call the public functions directly to see their return values. The last test covers
 * message output and its mask, which is shared state that has to be put back.
 */
#include "vorn/base/FormatString.hpp"

#include "vorn/base/Output.hpp"
#include "vorn/testing/LeakChecked.hpp"
#include "vorn/testing/TestAllocators.hpp"

#include <cmath>
#include <string>

namespace Vorn
{
namespace
{
using FormatStringTest = Testing::LeakChecked;

// Goes through FormatStringV and drops the returned length. Expected texts must stay below 256
// characters, or they would be cut.
std::string Format(const char* format, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, format);
    FormatStringV(buffer, sizeof(buffer), format, args);
    va_end(args);
    return buffer;
}

TEST_F(FormatStringTest, Conversions)
{
    EXPECT_EQ(Format("%d|%5d|%-5d|%05d|%+d", 42, 42, 42, -42, 7), "42|   42|42   |-0042|+7");
    EXPECT_EQ(Format("%u|%x|%X|%#x|%o", 4000000000u, 255u, 255u, 255u, 8u), "4000000000|ff|FF|0xff|10");
    EXPECT_EQ(Format("%lld|%llu|%I64d", -5ll, 18446744073709551615ull, 9ll), "-5|18446744073709551615|9");
    // The values wrap to the narrow type: 70000 - 65536 = 4464 and 300 - 256 = 44.
    EXPECT_EQ(Format("%hd|%hhu", 70000, 300), "4464|44");
    EXPECT_EQ(Format("%s|%.2s|%6s|%s", "abc", "abc", "abc", static_cast<const char*>(nullptr)),
              "abc|ab|   abc|(null)");
    EXPECT_EQ(Format("%S", u"wide"), "wide");
    // The second conversion prints nothing, as zero with precision 0 has no digits.
    EXPECT_EQ(Format("%.3d|%.0d", 7, 0), "007|");
    EXPECT_EQ(Format("%*d|%-*d|", 4, 1, 3, 2), "   1|2  |");
    // Floats: a precision keeps trailing zeros; without one, 6 digits (8 for long) and zeros dropped.
    EXPECT_EQ(Format("%f|%.2f|%.0f|%lf", 2.5, 2.5, 7.0, 0.123456789), "2.5|2.50|7|0.12345679");
    // Digits are cut after a nudge of a tenth of the last digit, not rounded.
    EXPECT_EQ(Format("%f|%f|%+.1f|%8.3f", -0.25, 100.0, 1.0, 3.14159), "-0.25|100.0|+1.0|   3.141");
    EXPECT_EQ(Format("%f|%f|%f", std::nan(""), INFINITY, -INFINITY), "nan|+inf|-inf");
    EXPECT_EQ(Format("%p", reinterpret_cast<void*>(0x1234)), "0x1234");
    EXPECT_EQ(Format("100%%"), "100%");
}

TEST_F(FormatStringTest, MeasuresAndCuts)
{
    // Five digits, a dash and three letters make 9, counted without a buffer.
    EXPECT_EQ(FormatString(nullptr, 0, "%d-%s", 12345, "abc"), 9);
    char small[5];
    EXPECT_EQ(FormatString(small, sizeof(small), "%d", 1234567), 7);
    EXPECT_STREQ(small, "1234");
    WChar wide[16];
    // In the wide formatter "%S" takes the narrow text.
    EXPECT_EQ(FormatStringW(wide, 16, u"%s=%d %S", u"key", 5, "n"), 7);
    EXPECT_EQ(std::u16string(wide), u"key=5 n");
}

TEST_F(FormatStringTest, MessagesHonourTheMask)
{
    Testing::CapturedOutput output;
    PrintMessage(CATEGORY_WARNING, "[Vorn::Test] WARNING: %d\n", 3);
    EXPECT_EQ(output.Text(), "[Vorn::Test] WARNING: 3\n");
    EXPECT_EQ(GetOutputMask(), OUTPUT_MASK_DEFAULT);
    EXPECT_TRUE(IsOutputEnabled(OUTPUT_WARNING | OUTPUT_ERROR | OUTPUT_CRITICAL));
    SetOutputMask(OUTPUT_MASK_DEFAULT & ~OUTPUT_CRITICAL);
    EXPECT_FALSE(IsOutputEnabled(OUTPUT_CRITICAL));
    // Restores the default mask, which this test itself expects to find at its start.
    SetOutputMask(OUTPUT_MASK_DEFAULT);
}
} // namespace
} // namespace Vorn

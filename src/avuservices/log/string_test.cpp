#include "avuservices/testSupport/libraryScope.hpp"
#include "avuservices/log/string.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace avuservices
{
namespace
{

using testing::AssertRecorder;

TEST(String, CopiesShareTheBlockAndChangesDetachIt)
{
    String a("shared");
    String b(a);
    EXPECT_TRUE(b.sharesTextWith(a));
    String c;
    c = a;
    EXPECT_TRUE(c.sharesTextWith(a));
    c = c; // self-assignment keeps the block
    EXPECT_TRUE(c.sharesTextWith(a));

    c = "x";
    EXPECT_FALSE(c.sharesTextWith(a));
    EXPECT_EQ(a, "shared");
    EXPECT_EQ(c, "x");

    b.append(String("12345"), 2);
    EXPECT_EQ(b, "shared12");
    EXPECT_EQ(a, "shared") << "appending to a shared block leaves the other copy unchanged";
    b.append(String("abc"), 100);
    EXPECT_EQ(b, "shared12abc");
    b.append(String("abc"), 0);
    EXPECT_EQ(b, "shared12abc");
}

TEST(String, ConstructionFromNullAndWithEmbeddedZero)
{
    EXPECT_EQ(String(static_cast<const char*>(nullptr)).getLength(), 0u);
    EXPECT_EQ(String(static_cast<const char16_t*>(nullptr)).getLength(), 0u);
    const String withZero("ab\0cd", 5);
    EXPECT_EQ(withZero.getLength(), 5u);
    EXPECT_STREQ(withZero.getUtf8(), "ab");
    EXPECT_EQ(String(u"\u00e9t\u00e9"), "\xC3\xA9t\xC3\xA9");
}

TEST(String, SearchingAndReplacing)
{
    const String text("one two one");
    EXPECT_EQ(text.find("two"), 4);
    EXPECT_EQ(text.find(""), -1);
    EXPECT_EQ(String("").find("a"), -1);
    EXPECT_EQ(text.find("three"), -1);
    EXPECT_EQ(text.findIgnoreCase("TWO"), 4);
    EXPECT_EQ(text.replaceFirst("one", "1"), "1 two one");
    EXPECT_EQ(text.replaceAll("one", "1"), "1 two 1");
    // Inserted text is not searched again.
    EXPECT_EQ(String("aa").replaceAll("a", "aa"), "aaaa");
    EXPECT_EQ(String("x\ny\n").replaceAll("\n", " "), "x y ");
    EXPECT_EQ(text.left(3), "one");
    EXPECT_EQ(text.left(100), text);
    EXPECT_EQ(text.substringFrom(8), "one");
    EXPECT_EQ(text.substringFrom(11), "");

    String rest("key=value=more");
    EXPECT_EQ(String::split(rest, "="), "key");
    EXPECT_EQ(rest, "value=more");
    EXPECT_EQ(String::split(rest, ";"), "value=more");
    EXPECT_EQ(rest, "");
}

TEST(String, NumbersAndFormatting)
{
    EXPECT_EQ(String("").toInt64(), 0);
    EXPECT_EQ(String("  -42x").toInt64(), -42);
    EXPECT_EQ(String("9000000000").toInt64(), 9000000000LL);
    EXPECT_EQ(String("17").toInt32(), 17);
    EXPECT_EQ(String::formatText("%s-%04d", "a", 7), "a-0007");
}

TEST(String, CaseFoldingOrder)
{
    struct Case
    {
        const char* left;
        const char* right;
        int sign;
    };
    const Case cases[] = {
        {"abc", "ABC", 0}, {"ab", "abd", -1}, {"abd", "ab", 1}, {"ab", "ab\xC3\xA9", 1}, {"A", "b", -1},
    };
    for (const Case& c : cases)
    {
        const int result = String(c.left).compare(String(c.right));
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.left << " vs " << c.right;
    }
    EXPECT_FALSE(String("abc") < String("ABC"));
    EXPECT_FALSE(String("ABC") < String("abc"));
    EXPECT_FALSE(String("abc") == String("ABC"));
    EXPECT_TRUE(String("abc") != "ABC");
}

TEST(String, CaseChangesReportEachNonAsciiByteAndKeepIt)
{
    AssertRecorder asserts;
    EXPECT_EQ(String("stra\xC3\x9F"
                     "e")
                  .toUpper(),
              "STRA\xC3\x9F"
              "E");
    EXPECT_EQ(AssertRecorder::records().size(), 2u);
    EXPECT_EQ(String("MiXeD").toLower(), "mixed");
}

TEST(String, AnsiAndUtf16Forms)
{
    EXPECT_STREQ(String("\xC3\xA9").getAnsi(), "\xE9");
    EXPECT_STREQ(String("\xC4\x80").getAnsi(), "#"); // U+0100
    EXPECT_STREQ(String("a\xE2\x82\xAC").getAnsi(), "a#");
    EXPECT_EQ(std::u16string(String("\xE2\x82\xAC!").getUtf16()), u"\u20ac!");

    char* copy = String("copy").getUtf8Copy();
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "copy");
    String::releaseUtf8Copy(copy);
    EXPECT_EQ(copy, nullptr);

    char16_t* wide = String("\xC3\xA9").getUtf16Copy();
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(getArrayCount(wide), 3u) << "sized from the two UTF-8 bytes";
    EXPECT_EQ(std::u16string(wide), u"\u00e9");
    String::releaseUtf16Copy(wide);

    std::ostringstream stream;
    stream << String("ab\0cd", 5);
    EXPECT_EQ(stream.str(), "ab");
}

} // namespace
} // namespace avuservices

#include "vorn/base/CString.hpp"

#include "vorn/testing/LeakChecked.hpp"

namespace Vorn
{
namespace
{
using CStringTest = Testing::LeakChecked;

TEST_F(CStringTest, CharacterTables)
{
    EXPECT_TRUE(IsAlpha('\xE9'));
    EXPECT_TRUE(IsClass('\xD0', CHAR_UPPER));
    EXPECT_EQ(ToLower('\xD0'), '\xD0'); // flagged upper case, but not mapped
    EXPECT_EQ(ToLower('\xC9'), '\xE9');
    EXPECT_EQ(ToUpper('\xFF'), '\xFF');
    EXPECT_FALSE(IsPrint('\x7F'));
    EXPECT_TRUE(IsPrint('\x91'));
    EXPECT_TRUE(IsClass('\t', CHAR_SPACE));
    EXPECT_EQ(HexDigitValue('g'), 16u);
    EXPECT_EQ(HexDigitValue('F'), 15u);
    // Wide units below 256 map like the narrow tables, whatever the locale.
    EXPECT_EQ(ToLower(WChar(0xC9)), WChar(0xE9));
    EXPECT_EQ(ToUpper(WChar(0xE9)), WChar(0xC9));
    EXPECT_EQ(ToLower(WChar(0xD0)), WChar(0xD0));
    EXPECT_FALSE(IsPlainDigit(WChar(0x130)));
}

TEST_F(CStringTest, Comparisons)
{
    struct Case
    {
        int (*compare)(const char*, const char*);
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {StrCmp<char>, "abc", "abcd", -1},
        {StrCmp<char>, "\xE9", "a", -1}, // bytes from 0x80 sort below ASCII
        {StrCmp<char>, "b", "a", 1},
        {StrICmp<char>, "\xC9T\xC9", "\xE9t\xE9", 0},
        {PathICmp<char>, "C:/Data/File", "c:\\data\\file", 0},
        {PathICmp<char>, "\xC9", "\xE9", -1}, // only ASCII letters fold in paths
        {PathCmp<char>, "a/b", "a\\b", 0},
        {PathCmp<char>, "a/b", "A\\b", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.compare(c.a, c.b), c.expected) << c.a << " " << c.b;
    EXPECT_EQ(StrNCmp("abcX", "abcY", 3), 0);
    EXPECT_EQ(StrNICmp(u"ABx", u"aby", 2), 0);
    EXPECT_EQ(StrCmp(u"\xFFFF", u"a"), 1); // wide characters compare unsigned
    EXPECT_EQ(MemCompare("\x01", "\xFF", 1), -1);
}

TEST_F(CStringTest, BoundedCopyAndAppend)
{
    char buffer[8];
    EXPECT_EQ(StrCopy(buffer, "hello", 4), 3u);
    EXPECT_STREQ(buffer, "hel");
    EXPECT_EQ(StrCopy(buffer, "hello", 1), 0u);
    EXPECT_STREQ(buffer, "");
    buffer[0] = 'x';
    EXPECT_EQ(StrCopy(buffer, "hello", 0), 0u);
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_EQ(StrNCopy(buffer, "hello", 2, 8), 2u);
    EXPECT_STREQ(buffer, "he");
    EXPECT_EQ(StrCat(buffer, "llo world", 8), 5u); // cut: the room that was left
    EXPECT_STREQ(buffer, "hello w");
    EXPECT_EQ(StrCat(buffer, "x", 8), 0u);
    EXPECT_EQ(StrLen("abc", 2), 2u);
    EXPECT_EQ(StrLen<char>(nullptr), 0u);
    WChar wide[4];
    EXPECT_EQ(StrCopy(wide, u"wide", 4), 3u);
    EXPECT_EQ(std::u16string(wide), u"wid");
}

TEST_F(CStringTest, Searches)
{
    const char* text = "aaab";
    EXPECT_EQ(StrStr(text, "aab"), text + 1);
    EXPECT_EQ(StrStr(text, ""), nullptr);
    EXPECT_EQ(StrStr(text, "abc"), nullptr);
    const char* high = "ab\xE9z";
    EXPECT_EQ(StrChr(high, '\xE9'), high + 2);
    EXPECT_EQ(StrChr(high, '\0'), high + 4);
    const WChar* wide = u"abc";
    EXPECT_EQ(StrChr(wide, WChar(0)), nullptr);
    EXPECT_EQ(StrRChr("a/b/c", '/'), static_cast<const char*>("a/b/c") + 3);
    const char* path = "dir/sub\\name.ext";
    EXPECT_STREQ(GetFileName(path), "name.ext");
    EXPECT_STREQ(GetFileName("plain"), "plain");
    char upper[8];
    EXPECT_EQ(StrUpper(upper, "ab\xE9"), 3u);
    EXPECT_STREQ(upper, "AB\xC9");
    EXPECT_TRUE(TextAt("hello", 1, "ell", 3));
}

TEST_F(CStringTest, Wildcards)
{
    struct Case
    {
        const char* pattern;
        const char* text;
        bool caseSensitive;
        bool match;
    };
    const Case cases[] = {
        {"*.TXT", "readme.txt", false, true},
        {"*.TXT", "readme.txt", true, false},
        {"a?c", "abc", false, true},
        {"a*b", "ab", false, true},
        {"a*", "", false, false},
        {"*", "", false, true},
        {"a*b*c", "axxbyyc", false, true},
        {"a*b*c", "axxbyy", false, false},
        {"*ab", "aab", false, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WildcardMatch(c.pattern, c.text, c.caseSensitive), c.match) << c.pattern << " " << c.text;
}
} // namespace
} // namespace Vorn

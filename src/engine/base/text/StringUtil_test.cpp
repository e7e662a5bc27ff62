/*
 * Checks the StringUtil helpers by giving them literal texts and comparing the results with fixed
 * expectations, for narrow and UTF-16 text. Most cases sit on an edge: empty or null input, a
 * length that ends inside a match, the largest value of a type, malformed UTF-8. Where many inputs
 * share one check, a table of rows is run through a loop. The tests share no data, so each can run
 * alone; the last one does its work in a child process because it limits the memory of the whole
 * process.
 */
#include "engine/base/text/StringUtil.hpp"

#include "engine/base/memory/tAddressSpaceLimit_test.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace Ekr
{
using namespace StringUtil;

namespace
{
// Copies the engine's array into a standard vector, so that one EXPECT_EQ checks count, order and
// content together.
template <typename tString>
std::vector<tString> fItems(const tGrowableArray<tString>& array)
{
    return std::vector<tString>(array.begin(), array.end());
}
} // namespace

TEST(StringUtil, ComparisonsFollowTheCLocale)
{
    EXPECT_EQ(fCompareNoCase("Level", "LEVEL"), 0);
    EXPECT_LT(fCompareNoCase("abc", "ABD"), 0);
    EXPECT_GT(fCompareNoCase("b", "A"), 0);
    EXPECT_NE(fCompareNoCase("\xC9", "\xE9"), 0) << "only ASCII letters fold";
    // The limit of 3 stops before X and y, which would differ.
    EXPECT_EQ(fCompareNoCaseN("abcX", "ABCy", 3), 0);
    EXPECT_EQ(fCompareNoCase(u"Level", u"lEVEL"), 0);
    EXPECT_EQ(fCompareN(u"abc", u"abd", 0), 0);
    // The result is the difference of the first two unequal units, not just a sign. A text that
    // ends early counts as 0 there, so "ab" against "abc" gives 0 - 'c'.
    EXPECT_EQ(fCompareN(u"abc", u"abd", 3), u'c' - u'd');
    EXPECT_EQ(fCompareN(u"ab", u"abc", 5), -u'c');
    EXPECT_EQ(fCompareN("abc", "abd", 2), 0);
    EXPECT_EQ(fStrLen(u"four"), 4u);
    // Looking for 0 finds the terminator, as strchr does, while fIsCharInSet below does not count
    // it as a member.
    EXPECT_STREQ(fFindChar("abc", 0), "");
    EXPECT_EQ(fFindChar("abc", 'x'), nullptr);
    EXPECT_STREQ(fFindLastChar("a.b.c", '.'), ".c");
}

TEST(StringUtil, Searching)
{
    const char* text = "the level";
    EXPECT_EQ(fFindNoCase(text, "LEVEL"), text + 4);
    // The length bounds the searched text. The match covers indexes 4 to 8, so 9 characters hold
    // it and 8 cut off its last letter.
    EXPECT_EQ(fFindNoCase(text, "LEVEL", 9), text + 4);
    EXPECT_EQ(fFindNoCase(text, "LEVEL", 8), nullptr);
    // An empty pattern is found at the start of a text, but an empty text gives null even for an
    // empty pattern.
    EXPECT_EQ(fFindNoCase(text, ""), text);
    EXPECT_EQ(fFindNoCase("", ""), nullptr);
    EXPECT_EQ(fFindNoCase(nullptr, "x"), nullptr);
    EXPECT_EQ(fFindNoCase(u"the level", u"LeVeL") - u"the level", 4);
    EXPECT_STREQ(fFindAfter("key=value", "="), "value");
    EXPECT_STREQ(fNextLine("one\ntwo"), "two");
    // Null, not an empty text, says that no further line follows.
    EXPECT_EQ(fNextLine("one"), nullptr);
    EXPECT_EQ(fNextLine(""), nullptr);
    EXPECT_STREQ(fSkipBlanks(" \t x"), "x");
    EXPECT_EQ(fSkipBlanks(""), nullptr);
    EXPECT_STREQ(fFindCharOrEnd("a,b", ','), ",b");
    EXPECT_STREQ(fFindLineEndOrChar("ab\n,c", ','), "\n,c");
    EXPECT_FALSE(fIsCharInSet("abc", 0));
    EXPECT_TRUE(fIsCharInSet(u"abc", u'b'));
    EXPECT_STREQ(fFindLastOfSet("a/b\\c", "/\\"), "\\c");

    tStringArray patterns;
    // An empty pattern list is contained in any text, as no pattern is missing.
    EXPECT_TRUE(fContainsAll("anything", patterns));
    patterns.fPushBack("LEVEL");
    patterns.fPushBack("the");
    EXPECT_TRUE(fContainsAll(text, patterns));
    EXPECT_FALSE(fContainsNone(text, patterns));

    EXPECT_TRUE(fStartsWith("texture.png", ""));
    EXPECT_FALSE(fStartsWith("Tex", "tex"));
    EXPECT_TRUE(fStartsWithNoCase(u"Texture", u"tEX"));
    EXPECT_TRUE(fEndsWithNoCase("a.PNG", ".png"));
    // The suffix is longer than the text here, so a comparison counted back from the end must not
    // start before the text.
    EXPECT_FALSE(fEndsWith("png", ".png"));
    EXPECT_TRUE(fIsDigits("12a", 2));
    EXPECT_FALSE(fIsDigits("12a", 3));
    // The length 5 goes past the two letters; the terminator ends the check without failing it.
    EXPECT_TRUE(fIsAlpha("ab", 5));
    EXPECT_TRUE(fIsAlnum("a1", 0));
}

TEST(StringUtil, ReplaceAndSplit)
{
    std::string text = "{X}+{x}";
    fReplaceAll(text, "{x}", "1");
    EXPECT_EQ(text, "1+1");
    // Replaced text is not searched again: the two pairs become "a" and "a", where a second pass
    // would leave a single "a". The wide case below, whose replacement contains the pattern, would
    // otherwise never end.
    EXPECT_EQ(fReplaceAllCopy("aaaa", "aa", "a"), "aa");
    EXPECT_EQ(fReplaceAllCopy("a-b-c", "-", nullptr), "abc");
    EXPECT_EQ(fReplaceAllCopy(u"Ab", u"a", u"xa"), u"xab");

    // The first two rows differ only in keeping empty pieces: the one between the commas appears,
    // but the delimiter at the end adds none. The "aXbxc" row shows that the delimiter matches in
    // either case, and the last that an empty text has no pieces at all.
    const struct
    {
        const char* mText;
        const char* mDelimiter;
        bool mKeepEmpty;
        bool mTrim;
        std::vector<std::string> mPieces;
    } splits[] = {{"a,,b,", ",", false, false, {"a", "b"}},
                  {"a,,b,", ",", true, false, {"a", "", "b"}},
                  {"a, b,,c", ",", false, true, {"a", "b", "c"}},
                  {"aXbxc", "x", false, false, {"a", "b", "c"}},
                  {"", ",", true, false, {}}};
    for (const auto& s : splits)
    {
        tStringArray pieces;
        fSplit(pieces, s.mText, s.mDelimiter, s.mKeepEmpty, s.mTrim);
        EXPECT_EQ(fItems(pieces), s.mPieces) << s.mText;
    }
    tWideStringArray wide;
    fSplit(wide, u" a ; b ", u";", false, true);
    EXPECT_EQ(fItems(wide), (std::vector<std::u16string>{u"a", u"b"}));

    tStringArray words;
    tStringArray options;
    // Options lose their dash, and a dash alone ends up in neither list.
    fSplitOptions(words, options, "build -fast level1 -v -");
    EXPECT_EQ(fItems(words), (std::vector<std::string>{"build", "level1"}));
    EXPECT_EQ(fItems(options), (std::vector<std::string>{"fast", "v"}));
}

TEST(StringUtil, ChangingTexts)
{
    EXPECT_EQ(fToUpper("aB1"), "AB1");
    EXPECT_EQ(fCapitalize("hELLO"), "Hello");
    EXPECT_EQ(fTrim("  a b \n"), "a b");
    // In fTrim the first flag is for the end and the second for the start. fTrimChars below takes
    // them the other way round: false, true turns "xax" into "xa".
    EXPECT_EQ(fTrim("  a ", false, true), "a ");
    EXPECT_EQ(fTrim(u"\ta\t", true, false), u"\ta");
    EXPECT_EQ(fTrimChars("xxaxbxx", "x", true, true), "axb");
    EXPECT_EQ(fTrimChars("xxx", "x", true, true), "");
    EXPECT_EQ(fTrimChars("xax", "x", false, true), "xa");
    std::string quoted = "\"q\"";
    fStripQuotes(quoted);
    EXPECT_EQ(quoted, "q");
    // One quote cannot both open and close a text, so it stays.
    std::string single = "\"";
    fStripQuotes(single);
    EXPECT_EQ(single, "\"");
    // Every character but the tab becomes a space, so the length and the tab stops are kept.
    EXPECT_EQ(fBlankOut("a\tb c"), " \t   ");
    // Lines count from 1, and the line break belongs to the replaced line, so the new text brings
    // its own.
    EXPECT_EQ(fReplaceLine("one\ntwo\nthree\n", "2\n", 2), "one\n2\nthree\n");
    EXPECT_EQ(fReplaceLine("", "x", 1), "");
    // The mark comes on top of the three characters kept. A text that fits whole, as in the next
    // check, gets no mark.
    EXPECT_EQ(fTruncateFront("abcdef", 3, 0), "(...)def");
    EXPECT_EQ(fTruncateFront("abcdef", 6, 0), "abcdef");
    EXPECT_EQ(fTruncateFront("abcdef", 1, 3), "(...)c");

    char buffer[6];
    char* cursor = buffer;
    // Both calls move the same cursor. The first leaves it at 3; the second has room for "de" and
    // the terminator only, so it stops at 5.
    fAppendBounded(buffer, sizeof(buffer), cursor, "abc");
    fAppendBounded(buffer, sizeof(buffer), cursor, "defg");
    EXPECT_STREQ(buffer, "abcde");
    EXPECT_EQ(cursor, buffer + 5);
    char tail[4];
    // The size includes the terminator, so four bytes keep the last three characters.
    fCopyTail(tail, "abcdef", sizeof(tail));
    EXPECT_STREQ(tail, "def");
    fCopyTail(tail, "ab", sizeof(tail));
    EXPECT_STREQ(tail, "ab");
}

TEST(StringUtil, Numbers)
{
    EXPECT_EQ(fIntToString(s32(-5)), "-5");
    EXPECT_EQ(fIntToString(u64(18446744073709551615ull)), "18446744073709551615");
    EXPECT_EQ(fFloatToString(2.5f, 2), "2.50");
    EXPECT_EQ(fFloatToString(-0.125f, 1), "-0.1");
    EXPECT_EQ(fTextWithInt("Player", 3), "Player3");
    EXPECT_EQ(fAddSeparatorEvery3Digits("100", nullptr, nullptr, ','), "100");
    EXPECT_EQ(fAddSeparatorEvery3Digits("1000", nullptr, nullptr, ','), "1,000");
    // Groups are counted from the right, so the single digit left over stands first.
    EXPECT_EQ(fAddSeparatorEvery3Digits("1234567", "$", " pts", '.'), "$1.234.567 pts");
    EXPECT_EQ(fAddCommas(4294967295u), "4,294,967,295");

    // Rows around the limits of u8: 255 fits and 256 does not. A plus sign is accepted but needs a
    // digit after it, and leading zeros do no harm. "12" with length 3 fails because the
    // terminator is then read as a character of the number.
    const struct
    {
        const char* mText;
        u32 mLength;
        bool mParses;
        u8 mValue;
    } bytes[] = {{"255", 3, true, 255}, {"256", 3, false, 0}, {"-1", 2, false, 0},
                 {"+7", 2, true, 7},    {"12x", 3, false, 0}, {"12", 3, false, 0},
                 {"+", 1, false, 0},    {"", 0, false, 0},    {"007", 3, true, 7}};
    for (const auto& b : bytes)
    {
        // The 99 shows that a failed parse leaves the target untouched.
        u8 value = 99;
        EXPECT_EQ(fParseInt(&value, b.mText, b.mLength), b.mParses) << b.mText;
        EXPECT_EQ(value, b.mParses ? b.mValue : 99) << b.mText;
    }
    s8 small = 0;
    // The lowest value has no positive counterpart in its type, so reading 128 as an s8 and
    // negating it would not do.
    EXPECT_TRUE(fParseInt(&small, "-128", 4));
    EXPECT_EQ(small, -128);
    EXPECT_FALSE(fParseInt(&small, "-129", 4));
    s64 wide = 0;
    EXPECT_TRUE(fParseInt(&wide, "-9223372036854775808", 20));
    EXPECT_EQ(wide, INT64_MIN);
    // Without a target the call only tells whether the text fits: this number is one above the
    // largest u64.
    EXPECT_FALSE(fParseInt<u64>(nullptr, "18446744073709551616", 20));
    EXPECT_TRUE(fParseInt<u32>(nullptr, "4294967295", 10));
}

TEST(StringUtil, WideningAndNarrowing)
{
    // The byte is widened as a signed one: 0xE9 is -23, which becomes 0xFFE9 and not U+00E9.
    // Narrowing keeps the low byte, so U+20AC becomes 0xAC.
    EXPECT_EQ(fToWString("a\xE9"), (std::u16string{u'a', 0xFFE9}));
    EXPECT_EQ(fToWString<tWString>("ab"), tWString(u"ab"));
    EXPECT_EQ(fToString(u"a\u20AC"), "a\xAC");
}

TEST(StringUtil, Utf8Conversions)
{
    // Valid sequences of one to four bytes come first. After them, a sequence that starts well but
    // breaks off gives one U+FFFD, and decoding goes on at the byte that broke it, so "(" and "x"
    // survive. Overlong forms, encoded surrogates and values above U+10FFFF give one U+FFFD for
    // each byte.
    const struct
    {
        const char* mUtf8;
        std::u16string mUtf16;
    } decoding[] = {
        {"", u""},
        {"plain", u"plain"},
        {"\xC3\xA9", u"\u00E9"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {"\xC3\x28", u"\uFFFD("},
        {"\xE2\x82", u"\uFFFD"},
        {"\xE2\x82x", u"\uFFFDx"},
        {"\xC0\xAF", u"\uFFFD\uFFFD"},
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"\x80\xBF", u"\uFFFD\uFFFD"},
        {"\xFF", u"\uFFFD"},
    };
    for (const auto& d : decoding)
    {
        EXPECT_EQ(fUtf8ToWide(d.mUtf8), d.mUtf16) << d.mUtf8;
    }
    EXPECT_EQ(fUtf8ToWide<tWString>("\xF0\x9F\x98\x80"), tWString(u"\U0001F600"));

    const struct
    {
        std::u16string mUtf16;
        const char* mUtf8;
    } encoding[] = {
        {u"", ""},
        {u"a\u00E9\u20AC", "a\xC3\xA9\xE2\x82\xAC"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"},
        {std::u16string(1, char16_t(0xD83D)), "\xEF\xBF\xBD"},
        {std::u16string{char16_t(0xDE00), u'a'}, "\xEF\xBF\xBD"
                                                 "a"},
        {std::u16string{char16_t(0xD83D), u'a'}, "\xEF\xBF\xBD"
                                                 "a"},
    };
    for (const auto& e : encoding)
    {
        EXPECT_EQ(fWideToUtf8(e.mUtf16), e.mUtf8);
    }
}

TEST(StringUtil, FileNames)
{
    EXPECT_TRUE(fHasExtension("pack.tar.gz", "gz"));
    EXPECT_TRUE(fHasExtension("pack.tar.gz", ".tar.gz"));
    EXPECT_TRUE(fHasExtension("pack.tar.GZ", ".gz"));
    // A dot with nothing after it is no extension, and neither is a whole name without a dot.
    EXPECT_FALSE(fHasExtension("pack.", ""));
    EXPECT_FALSE(fHasExtension("pack", "pack"));
    // The dot belongs to the directory, so nothing is stripped.
    EXPECT_EQ(fStripExtension("dir.v2/readme"), "dir.v2/readme");
    EXPECT_EQ(fStripExtension("dir/a.b.txt"), "dir/a.b");
    // Without a dot the whole file name comes back, just as fGetDirectory returns its input when
    // there is no separator.
    EXPECT_EQ(fGetExtension("dir/readme", false), "readme");
    EXPECT_EQ(fGetExtension("dir/a.txt", false), "txt");
    EXPECT_EQ(fGetExtension("dir\\a.txt", true), ".txt");
    EXPECT_EQ(fGetFileName("a/b/c.txt", true), "c");
    EXPECT_EQ(fGetFileName("c.txt", true), "c");
    EXPECT_EQ(fGetFileName("a\\b/c.txt", false), "c.txt");
    EXPECT_EQ(fGetDirectory("a/b/c.txt"), "a/b/");
    EXPECT_EQ(fGetDirectory("c.txt"), "c.txt");
    EXPECT_EQ(fStripTrailingSeparators("a/b\\/"), "a/b");
}

TEST(StringUtil, ATextThatCannotBeMadeIsReportedNotThrown)
{
#if defined(GAV_ADDRESS_SANITIZER) || defined(GAV_THREAD_SANITIZER)
    GTEST_SKIP() << "the sanitizers' allocators ignore the address-space limit";
#else
    // In the child: the address space is limited so that a 2 GB text cannot be made (its bytes
    // are never read), and the box is answered No so that the function returns.
    const auto refuse = []
    {
        fLimitAddressSpaceForDeathTest();
        static const char cSource[] = "x";
        const std::string_view huge(cSource, std::size_t(1) << 31);
        // The second call runs only if the first returned an empty text, so exit code 0 stands for
        // both.
        const bool empty = fToLower(huge).empty() && fConcat(huge, "y").empty();
        // Leave without the exit handlers: static pools made by earlier tests would wait for
        // worker threads that the forked child does not have.
        std::_Exit(empty ? 0 : 1);
    };
    // The pattern needs both messages in this order; (.|\n)* lets other lines stand between them.
    EXPECT_EXIT(refuse(), testing::ExitedWithCode(0),
                "StringUtil::fToLower: std::bad_alloc\n(.|\n)*StringUtil::fConcat: std::bad_alloc");
#endif
}
} // namespace Ekr

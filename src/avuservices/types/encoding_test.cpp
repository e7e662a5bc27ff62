#include "avuservices/testSupport/libraryScope.hpp"
#include "avuservices/types/dateTime.hpp"
#include "avuservices/types/stringConversion.hpp"
#include "avuservices/log/stringEncoding.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace avuservices
{
namespace
{

using testing::AssertRecorder;
using testing::LibraryScope;

std::string bytesOf(const NarrowString& text)
{
    return std::string(text.data(), text.size());
}

std::u16string unitsOf(const WideString& text)
{
    return std::u16string(text.data(), text.size());
}

// Each unit alone: below 0x80 one byte, below 0x800 two (110xxxxx 10xxxxxx), else three
// (1110xxxx 10xxxxxx 10xxxxxx).
std::string encodedUnits(const std::u16string& units)
{
    std::string bytes;
    for (const char16_t unit : units)
    {
        if (unit < 0x80)
            bytes += static_cast<char>(unit);
        else if (unit < 0x800)
        {
            bytes += static_cast<char>(0xC0 | unit >> 6);
            bytes += static_cast<char>(0x80 | (unit & 0x3F));
        }
        else
        {
            bytes += static_cast<char>(0xE0 | unit >> 12);
            bytes += static_cast<char>(0x80 | (unit >> 6 & 0x3F));
            bytes += static_cast<char>(0x80 | (unit & 0x3F));
        }
    }
    return bytes;
}

// The units of a text made only of shortest one- to three-byte forms with continuation bytes
// 10xxxxxx (surrogate units included, as the encoder writes them); false for any other text.
bool wellFormedUnits(const std::string& text, std::u16string& units)
{
    units.clear();
    const auto continuation = [&](size_t at) { return at < text.size() && (text[at] & 0xC0) == 0x80; };
    for (size_t i = 0; i < text.size();)
    {
        const unsigned lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80)
        {
            units += static_cast<char16_t>(lead);
            i += 1;
        }
        else if (lead >= 0xC2 && lead <= 0xDF && continuation(i + 1))
        {
            units += static_cast<char16_t>((lead & 0x1F) << 6 | (text[i + 1] & 0x3F));
            i += 2;
        }
        else if (lead >= 0xE0 && lead <= 0xEF && continuation(i + 1) && continuation(i + 2) &&
                 (lead != 0xE0 || static_cast<unsigned char>(text[i + 1]) >= 0xA0))
        {
            units +=
                static_cast<char16_t>((lead & 0x0F) << 12 | (text[i + 1] & 0x3F) << 6 | (text[i + 2] & 0x3F));
            i += 3;
        }
        else
            return false;
    }
    return true;
}

TEST(Encoding, Utf16ToUtf8EncodesEachUnitAlone)
{
    struct Case
    {
        std::u16string units;
        std::string bytes;
    };
    const Case cases[] = {
        {u"", ""},
        {u"\u00e9", "\xC3\xA9"},
        {u"\u20ac", "\xE2\x82\xAC"},
        {std::u16string{0xD83D, 0xDE00}, "\xED\xA0\xBD\xED\xB8\x80"},
        {std::u16string(1, u'\0'), std::string(1, '\0')},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(bytesOf(convertUtf16ToUtf8(c.units.data(), c.units.size())), c.bytes);
        // And back: every output of the encoder decodes to the same units.
        WideString back;
        EXPECT_TRUE(convertUtf8ToUtf16(c.bytes.data(), c.bytes.size(), back));
        EXPECT_EQ(std::u16string(back.data(), back.size()), c.units);
    }
}

TEST(Encoding, Utf8DecoderStopsAtRefusedLeadBytesWithTheirWarning)
{
    LibraryScope library;
    struct Case
    {
        std::string bytes;
        std::u16string kept;
        const char* warning;
    };
    const Case cases[] = {
        {"\xF0\x9F\x98\x80", u"", "(char will not be UCS2 if we convert) = 0xf0"},
        {"A\x80", u"A", "(Unexplained) = 0x80"},
        {"\xC0\x80", u"", "(not valid UTF-8) = 0xc0"},
        {"\xE0\x80\x80", std::u16string(1, u'\0'), nullptr}, // overlong forms are accepted
        {"ab\xE2\x82", u"ab", nullptr}, // cut short by the end: refused, nothing read past it
    };
    for (const Case& c : cases)
    {
        library.lines().clear();
        WideString out(u"old");
        const bool accepted = convertUtf8ToUtf16(c.bytes.data(), c.bytes.size(), out);
        EXPECT_EQ(std::u16string(out.data(), out.size()), c.kept);
        if (c.warning)
        {
            EXPECT_FALSE(accepted);
            ASSERT_EQ(library.lines().get().size(), 1u);
            EXPECT_NE(library.lines().get()[0].find(c.warning), std::string::npos)
                << library.lines().get()[0];
            EXPECT_EQ(
                library.lines().get()[0].rfind("[AvuServices - Warning| Core]: Unexpected multiple byte", 0),
                0u);
        }
        else
        {
            EXPECT_EQ(accepted, c.bytes.size() == 3);
            EXPECT_TRUE(library.lines().get().empty());
        }
    }
}

TEST(Encoding, Latin1Forms)
{
    EXPECT_EQ(bytesOf(convertLatin1ToUtf8("\xE9\xA0", 2)), "\xC3\xA9\xC2\xA0");
    EXPECT_EQ(bytesOf(convertUtf8ToLatin1("\xC3\xA9\xC4\x80x", 5)), "\xE9#x");
    EXPECT_EQ(bytesOf(convertUtf8ToLatin1("\xE2\x82", 2)), "#") << "a cut sequence gives one replacement";

    const char* cursor = "\xE2\x82\xAC";
    EXPECT_EQ(utf8NextCodePoint(cursor, cursor + 3), 0x20ACu);
    EXPECT_EQ(*cursor, '\xAC');
    EXPECT_EQ(utf8SequenceLength(0x80), 2u);
    EXPECT_EQ(utf8SequenceLength(0xBC), 6u);
    EXPECT_EQ(utf8SequenceLength(0xB8), 5u);
}

TEST(BufferConversion, SizesAndConversionsOverCallerBuffers)
{
    EXPECT_EQ(getNeededUtf8BufferSizeFromLatin1("\xE9"), 3);
    EXPECT_EQ(getNeededUtf8BufferSize(u""), 1);
    EXPECT_EQ(getNeededUtf8BufferSize(std::u16string{0xD83D, 0xDE00}.c_str()), 7);
    EXPECT_EQ(getNeededWideCharBufferSize("\xE2\x82\xAC"), 2);
    EXPECT_EQ(getNeededWideCharBufferSize(""), 1);

    EXPECT_EQ(getWideLength(TextEncodingUtf8, ""), 1);
    EXPECT_EQ(getWideLength(TextEncodingUtf8, "\xC3\xA9"), 2);
    EXPECT_EQ(getWideLength(TextEncodingSystem, "\xC3\xA9"), 3);
    EXPECT_EQ(getNarrowLength(TextEncodingUtf8, u"\u00e9"), 3);
    EXPECT_EQ(getNarrowLength(TextEncodingSystem, u"\u00e9"), 2);

    char narrow[8];
    EXPECT_EQ(unicodeToUtf8(u"\u20ac", narrow, sizeof(narrow)), 4);
    EXPECT_STREQ(narrow, "\xE2\x82\xAC");
    EXPECT_EQ(unicodeToUtf8(u"\u20ac", narrow, 3), 1) << "a character that does not fit is left out";
    EXPECT_STREQ(narrow, "");
    EXPECT_EQ(unicodeToUtf8(u"ab", narrow, 1), 1);

    char16_t wide[8];
    EXPECT_EQ(utf8ToUnicode("\xC3\xA9", wide, 8), 2);
    EXPECT_EQ(wide[0], 0xE9);
    EXPECT_EQ(utf8ToUnicode("abc", wide, 2), 2);
    EXPECT_EQ(std::u16string(wide), u"a");
    EXPECT_EQ(utf8ToUnicode("ab\xF0\x9F\x98\x80", wide, 8), -1);
    EXPECT_EQ(wide[0], 0) << "a failed decode leaves the empty text";
    EXPECT_EQ(utf8ToUnicode("a\xE2", wide, 8), -1) << "cut by the terminator";

    char latin[3];
    latin1ToUtf8("\xE9", latin, 3);
    EXPECT_STREQ(latin, "\xC3\xA9");
    latin1ToUtf8("\xE9", latin, 2);
    EXPECT_STREQ(latin, "");
    latin1ToUtf8("a\xE9", latin, 3);
    EXPECT_STREQ(latin, "a");

    AssertRecorder asserts;
    char small[4];
    EXPECT_NE(copyText("too long", small, sizeof(small)), 0);
    EXPECT_STREQ(small, "");
    EXPECT_EQ(copyText("abc", small, sizeof(small)), 0);
    EXPECT_STREQ(small, "abc");
    EXPECT_EQ(AssertRecorder::records().size(), 1u);
}

TEST(BufferConversion, Utf8ToLatin1AndWideToMultiByte)
{
    LibraryScope library;
    struct Latin1Case
    {
        const char* source;
        int32_t size;
        const char* expected;
        const char* warning; // empty: none
    };
    const Latin1Case latin1Cases[] = {
        {"", 4, "", ""},
        {"\xC3\xA9", 4, "\xE9", ""},
        {"\xC5\x81x", 4, "Ax", ""}, // U+0141 keeps its low eight bits
        {"abc", 3, "ab", ""},
        {"abc", 1, "", ""},
        {"\xE2\x82\xAC", 4, "", "Utf8ToLatin1: Index of bad character 0, char = 0xe2"},
        {"a\xC3\xA9\x80", 8, "", "Utf8ToLatin1: Index of bad character 2, char = 0x80"},
        {"ab\xC3", 8, "", ""}, // cut by the terminator
    };
    for (const Latin1Case& c : latin1Cases)
    {
        library.lines().clear();
        char out[8] = "zzzzzzz";
        utf8ToLatin1(c.source, out, c.size);
        EXPECT_STREQ(out, c.expected) << c.source;
        if (*c.warning)
            EXPECT_TRUE(library.lines().contains(c.warning)) << c.warning;
        else
            EXPECT_TRUE(library.lines().get().empty()) << c.source;
    }
    char zero[4] = "zzz";
    utf8ToLatin1("\xC0\x80", zero, 4);
    EXPECT_EQ(zero[0], 0) << "C0 80 spells the byte 0";

    struct WideCase
    {
        TextEncoding encoding;
        std::u16string source;
        int32_t size;
        int32_t result;
        std::string expected;
    };
    const WideCase wideCases[] = {
        {TextEncodingUtf8, u"\u00e9\u20ac", 16, 6, "\xC3\xA9\xE2\x82\xAC"},
        {TextEncodingUtf8, {0xD83D, 0xDE00}, 16, 5, "\xF0\x9F\x98\x80"},
        {TextEncodingUtf8,
         {0xDE00, u'a'},
         16,
         5,
         "\xEF\xBF\xBD"
         "a"},
        {TextEncodingSystem, u"\u00e9\u20ac", 16, 3, "\xE9#"},
        {TextEncodingSystem, {0xD83D, 0xDE00}, 16, 2, "#"},
        {TextEncodingSystem, u"", 16, 1, ""},
        {TextEncodingUtf8, u"\u20ac", 3, 0, ""}, // does not fit
        {TextEncodingUtf8, u"\u20ac", 4, 4, "\xE2\x82\xAC"},
        {static_cast<TextEncoding>(2), u"a", 16, 0, ""},
    };
    for (const WideCase& c : wideCases)
    {
        char out[16] = "zzzzzzzzzzzzzzz";
        EXPECT_EQ(wideToMultiByte(c.encoding, c.source.c_str(), out, c.size), c.result);
        if (c.result != 0)
        {
            EXPECT_EQ(std::string(out, static_cast<size_t>(c.result)), c.expected + '\0');
        }
    }
    EXPECT_EQ(wideToMultiByte(TextEncodingUtf8, u"\u00e9", nullptr, 0), 3) << "size 0 asks for the room";
}

// Random bytes through every converter and the date reader: nothing may read or write out of bounds
// (the sanitizer build checks), whatever the input. Where the input is well formed its conversions
// come back to it: UTF-8 through UTF-16, any bytes as Latin-1 through UTF-8, random units through
// UTF-8.
TEST(Encoding, RandomBytesAreHandledSafely)
{
    LibraryScope library(LogLevel::Error);
    std::mt19937 random(20261217);
    size_t wellFormed = 0;
    for (int round = 0; round < 2000; ++round)
    {
        const size_t length = random() % 24;
        std::string bytes(length, '\0');
        for (char& byte : bytes)
            byte = static_cast<char>(random() % 256);

        WideString wide;
        const bool decoded = convertUtf8ToUtf16(bytes.data(), bytes.size(), wide);
        const NarrowString back = convertUtf16ToUtf8(wide.data(), wide.size());
        std::u16string expectedUnits;
        if (wellFormedUnits(bytes, expectedUnits))
        {
            ++wellFormed;
            EXPECT_TRUE(decoded) << round;
            EXPECT_EQ(unitsOf(wide), expectedUnits) << round;
            EXPECT_EQ(bytesOf(back), bytes) << round;
        }
        convertUtf8ToLatin1(bytes.data(), bytes.size());
        const NarrowString latin1AsUtf8 = convertLatin1ToUtf8(bytes.data(), bytes.size());
        EXPECT_EQ(bytesOf(convertUtf8ToLatin1(latin1AsUtf8.data(), latin1AsUtf8.size())), bytes) << round;
        const String text(bytes.data(), bytes.size());
        text.getAnsi();
        text.getUtf16();
        DateTimeHelper::parseISO8601(text);

        const std::string terminated(bytes.c_str()); // up to the first zero byte
        char16_t wideBuffer[32];
        char narrowBuffer[96];
        utf8ToUnicode(terminated.c_str(), wideBuffer, 32);
        getNeededWideCharBufferSize(terminated.c_str());
        latin1ToUtf8(terminated.c_str(), narrowBuffer, 5);
        utf8ToLatin1(terminated.c_str(), narrowBuffer, 5);
        std::u16string units;
        for (size_t i = 0; i < length; ++i)
            units.push_back(static_cast<char16_t>(random() % 0xFFFF + 1));
        unicodeToUtf8(units.c_str(), narrowBuffer, static_cast<int32_t>(random() % 96 + 1));
        wideToMultiByte(TextEncodingUtf8, units.c_str(), narrowBuffer, 7);

        const NarrowString unitsAsUtf8 = convertUtf16ToUtf8(units.data(), units.size());
        EXPECT_EQ(bytesOf(unitsAsUtf8), encodedUnits(units)) << round;
        WideString unitsBack;
        EXPECT_TRUE(convertUtf8ToUtf16(unitsAsUtf8.data(), unitsAsUtf8.size(), unitsBack)) << round;
        EXPECT_EQ(unitsOf(unitsBack), units) << round;
    }
    // About one text in twelve is short enough to be all ASCII or otherwise well formed.
    EXPECT_GE(wellFormed, 50u);
}

} // namespace
} // namespace avuservices

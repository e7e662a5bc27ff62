/*
 * Checks the JSON writer by writing small documents, reading the finished text out and comparing
 * it with text built by hand, or by passing it to the engine's reader and comparing the values. A
 * shared helper turns a writer into a string and checks the two-call read-out on the way. The
 * tests cover escaping and UTF-8 repair, containers and their commas, number formats, read-out
 * sizes, and growth over several chunks. Expected texts carry no final comma, because the read-out
 * leaves it out while the writer itself keeps it.
 */
#include "engine/base/json/tJsonReader.hpp"
#include "engine/base/json/tJsonWriter.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace Ekr
{
namespace
{
// Reads the text in two calls: the first, without a buffer, fails but stores the needed size, and
// the second copies. The size counts the terminator, so the buffer has at least one character even
// for an empty writer. Returning a char pointer ends the string at the first zero, which loses
// nothing because the writer turns zero characters into U+FFFD.
std::string fJsonWriterText(const tJsonWriter& writer)
{
    u32 size = 0;
    EXPECT_FALSE(writer.fGetText(nullptr, &size));
    std::vector<char> buffer(size);
    EXPECT_TRUE(writer.fGetText(buffer.data(), &size));
    return buffer.data();
}

TEST(tJsonWriter, StringsAreValidJson)
{
    // The first source gives its length, 6, so that the zero character after "c" belongs to the
    // string. In the fourth, 0x01 and 0x1F have no short escape and take the six-character form
    // with lowercase hex digits, while 0x7F counts as printable and stays.
    const struct
    {
        std::string mSource;
        const char* mJson;
    } cases[] = {
        {std::string("a\"b\\c\0", 6), "\"a\\\"b\\\\c\xEF\xBF\xBD\""},
        {"caf\xC3\xA9", "\"caf\xC3\xA9\""},
        {"line\nfeed\ttab\r\b\f", R"("line\nfeed\ttab\r\b\f")"},
        {"\x01\x1F\x7F", "\"\\u0001\\u001f\x7F\""},
        {"", R"("")"},
    };
    for (const auto& test : cases)
    {
        tJsonWriter writer;
        writer.fString(test.mSource);
        EXPECT_EQ(fJsonWriterText(writer), test.mJson);
    }
    tJsonWriter wide;
    // The second character lies beyond U+FFFF, so it is two UTF-16 units here; the pair must
    // become one four-byte sequence, not two three-byte ones.
    wide.fString(u"\u20AC\U0001F600");
    EXPECT_EQ(fJsonWriterText(wide), "\"\xE2\x82\xAC\xF0\x9F\x98\x80\"");
}

// Each ill-formed part of the UTF-8 becomes one U+FFFD: the longest start of a valid sequence,
// or one byte (the substitution of maximal subparts). Whatever the writer takes, the reader
// reads what it writes, and reading and writing that again changes nothing.
TEST(tJsonWriter, IllFormedUtf8AndZeroCharactersBecomeReplacementCharacters)
{
    const std::string r = "\xEF\xBF\xBD";
    // The number of replacements shows where decoding resumes. E2 82 is a valid start, so both
    // bytes give one U+FFFD; in ED A0 80 the A0 cannot follow ED, so each of the three bytes gives
    // its own. The last case holds a genuine U+FFFD, which decodes to the same code as an error
    // and is written as the same three bytes. The literal with 0xFF is split because a hex escape
    // would otherwise take the "b" as another digit.
    const struct
    {
        const char* mName;
        std::string mSource;
        std::string mWritten;
    } cases[] = {
        {"a byte that starts nothing",
         "a\xFF"
         "b",
         "a" + r + "b"},
        {"a lone continuation byte", "\x80", r},
        {"a cut two-byte sequence", "x\xC3", "x" + r},
        {"a cut three-byte sequence",
         "\xE2\x82"
         "x",
         r + "x"},
        {"a cut four-byte sequence", "\xF0\x9F\x98", r},
        {"an overlong form", "\xC0\xAF", r + r},
        {"an overlong three-byte form", "\xE0\x80\xAF", r + r + r},
        {"a surrogate", "\xED\xA0\x80", r + r + r},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
        {"a zero character", std::string("a\0b", 3), "a" + r + "b"},
        {"well-formed text", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBD",
         "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80" + r},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.mName);
        tJsonWriter writer;
        writer.fBeginArray();
        writer.fString(test.mSource);
        writer.fEndArray();
        const std::string text = fJsonWriterText(writer);
        EXPECT_EQ(text, "[\"" + test.mWritten + "\"]");

        tJsonArray read;
        // A failed read ends the whole test, since the element access below needs exactly one
        // value.
        ASSERT_TRUE(tJsonReader(text).fReadArray(read, 0)) << text;
        ASSERT_EQ(read.fCount(), 1u);
        const std::string* value = read[0].fGet<std::string>();
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(*value, test.mWritten);
        // U+FFFD is itself well-formed, so a second pass has nothing left to replace and must give
        // the same text.
        tJsonWriter again;
        again.fBeginArray();
        again.fString(*value);
        again.fEndArray();
        EXPECT_EQ(fJsonWriterText(again), text);
    }
}

TEST(tJsonWriter, ContainersAndCommas)
{
    tJsonWriter writer;
    writer.fBeginObject();
    writer.fMember("name", "x");
    writer.fMember("n", 2.0);
    writer.fKey("empty");
    writer.fBeginObject();
    // The character before the cursor is the opening brace, not a comma, so closing removes
    // nothing and "{}" results.
    writer.fEndObject();
    writer.fKey("list");
    writer.fBeginArray();
    writer.fBool(true);
    writer.fNull();
    writer.fString(tStringPtr("id"));
    writer.fString(tFilePathPtr("data\\a.txt"));
    writer.fEndArray();
    writer.fMember("none", nullptr);
    writer.fMember("flag", false);
    writer.fMember(u"w\u00e9", u"\u00e9t\u00e9");
    writer.fEndObject();
    EXPECT_EQ(fJsonWriterText(writer),
              "{\"name\":\"x\",\"n\":2,\"empty\":{},\"list\":[true,null,\"id\",\"data\\\\a.txt\"],"
              "\"none\":null,\"flag\":false,\"w\xC3\xA9\":\"\xC3\xA9t\xC3\xA9\"}");
}

TEST(tJsonWriter, NumbersAndCents)
{
    // Whole values up to 2^53 take the integer path: 1e6 gives "1000000", where the shortest
    // double form would be "1e+06". Negative zero is kept off that path because an integer would
    // lose its sign. Past 2^53 the shorter notation wins: 2^54 takes 17 digits in fixed form and
    // more with an exponent, while 1e20 shrinks to "1e+20".
    const struct
    {
        f64 mValue;
        const char* mText;
    } numbers[] = {{3.0, "3"},
                   {0.25, "0.25"},
                   {123456.7, "123456.7"},
                   {-1.5, "-1.5"},
                   {0.1, "0.1"},
                   {1.0 / 3.0, "0.3333333333333333"},
                   {0.30000000000000004, "0.30000000000000004"},
                   {1e-7, "1e-07"},
                   {5e-324, "5e-324"},
                   {1.7976931348623157e308, "1.7976931348623157e+308"},
                   // Whole numbers up to 2^53 as digits, both zeros, and beyond 2^53 the shorter
                   // of the two notations.
                   {1e6, "1000000"},
                   {-1e6, "-1000000"},
                   {1234567.0, "1234567"},
                   {1e10, "10000000000"},
                   {9007199254740992.0, "9007199254740992"},
                   {-9007199254740992.0, "-9007199254740992"},
                   {18014398509481984.0, "18014398509481984"},
                   {1e20, "1e+20"},
                   {0.0, "0"},
                   {-0.0, "-0"}};
    for (const auto& test : numbers)
    {
        tJsonWriter writer;
        writer.fNumber(test.mValue);
        EXPECT_EQ(fJsonWriterText(writer), test.mText);
    }
    // Cents are floor(amount * 100 + 0.5): 0.004 gives floor(0.9), which is 0, and 19.99 gives
    // about 1999.5, whose floor is 1999 even if the product falls slightly below 1999.
    const struct
    {
        f64 mAmount;
        const char* mText;
    } cents[] = {{12.345, "1235"}, {0.004, "0"}, {19.99, "1999"}};
    for (const auto& test : cents)
    {
        tJsonWriter writer;
        writer.fCents(test.mAmount);
        EXPECT_EQ(fJsonWriterText(writer), test.mText);
    }
    // Exact comparison holds because 1999 and 100 are exact doubles and the division rounds to the
    // double nearest 19.99, which is also what the literal means.
    EXPECT_EQ(tJsonWriter::fAmountFromCents(1999.0), 19.99);
    tJsonWriter infinite;
    infinite.fNumber(1.0 / 0.0);
    EXPECT_EQ(fJsonWriterText(infinite), "null");
}

// A number written and read back is the same number: a document of doubles at full precision
// (a fixed-seed spread over every magnitude, with the neighbours of halves, of powers of ten and
// of 2^53, the smallest and largest doubles and both zeros) reads back bit for bit through the
// engine's reader and through the standard library's; each fraction is written in the shortest
// form that does so (the standard library's shortest conversion is the reference).
TEST(tJsonWriter, NumbersReadBackAsTheSameNumber)
{
    // 9007199254740993 is 2^53 + 1, which no double holds; the literal rounds to 2^53.
    std::vector<f64> values = {0.1,
                               0.5,
                               2.5,
                               9.999995,
                               999999.5,
                               1234565.0,
                               0.00009999995,
                               1e15,
                               1e21,
                               1e22,
                               1e-16,
                               1e-300,
                               5e-324,
                               2.2250738585072014e-308,
                               1.7976931348623157e308,
                               9007199254740991.0,
                               9007199254740993.0,
                               -9007199254740992.0,
                               0.30000000000000004,
                               123456.7,
                               -0.0,
                               0.0};
    // Each step adds a short decimal and a negative neighbour of a half. With scale 3 and k
    // 1234565 these are 1234.565 and the double next to -1234.5655 on the side of zero.
    for (u32 scale = 0; scale <= 9; ++scale)
    {
        const f64 divisor = std::pow(10.0, scale);
        for (u32 k = 1234560; k <= 1234580; ++k)
        {
            values.push_back(k / divisor);
            values.push_back(std::nextafter(-(k + 0.5) / divisor, 0.0));
        }
    }
    // A xorshift generator: the fixed start gives the same values on each run, and it must not be
    // zero, as zero would stay zero.
    u64 state = 0x2545F4914F6CDD1Dull;
    for (u32 i = 0; i < 100000; ++i)
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        // The upper 53 bits convert to a double exactly; divided by 2^53 they give a fraction
        // below 1, so the mantissa runs from 1 to just under 10.
        const f64 mantissa = 1.0 + static_cast<f64>(state >> 11) / 9007199254740992.0 * 9.0;
        // The remainder runs from 0 to 600, so the exponent stays within -300 to 300 and the
        // product is finite.
        const s32 exponent = static_cast<s32>(state % 601) - 300;
        values.push_back((state & 1) != 0 ? -mantissa * std::pow(10.0, exponent)
                                          : mantissa * std::pow(10.0, exponent));
    }
    tJsonWriter writer;
    writer.fBeginObject();
    writer.fKey("values");
    writer.fBeginArray();
    for (const f64 value : values)
    {
        writer.fNumber(value);
    }
    writer.fEndArray();
    writer.fEndObject();
    const std::string text = fJsonWriterText(writer);

    tJsonObject document;
    ASSERT_TRUE(tJsonReader(text).fReadObject(document));
    const tJsonArray* read =
        document.fFind("values") != nullptr ? document.fFind("values")->mValue.fGet<tJsonArray>() : nullptr;
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->fCount(), values.size());
    // The key holds no bracket, so the first "[" opens the array. From there each number ends at
    // the next comma or at the closing bracket.
    std::size_t at = text.find('[') + 1;
    u32 differing = 0;
    for (u32 i = 0; i < values.size(); ++i)
    {
        const f64 value = values[i];
        const std::size_t end = text.find_first_of(",]", at);
        ASSERT_NE(end, std::string::npos);
        const std::string written = text.substr(at, end - at);
        at = end + 1;
        f64 parsed = 1.0;
        const auto result = std::from_chars(written.data(), written.data() + written.size(), parsed);
        const f64* engine = (*read)[i].fGet<f64>();
        ASSERT_NE(engine, nullptr) << written;
        // Bits are compared because == would take 0.0 and -0.0 as equal. The end pointer must
        // reach the end of the text, as from_chars also succeeds on a mere numeric prefix.
        const bool same = result.ec == std::errc() && result.ptr == written.data() + written.size() &&
                          std::memcmp(&parsed, &value, sizeof(f64)) == 0 &&
                          std::memcmp(engine, &value, sizeof(f64)) == 0;
        // Whole numbers are left out because the integer path may write more than the shortest
        // form: 1e15 is written as sixteen digits.
        if (std::trunc(value) != value)
        {
            char shortest[32];
            const auto reference = std::to_chars(shortest, shortest + sizeof(shortest), value);
            EXPECT_EQ(written, std::string(shortest, reference.ptr)) << value;
        }
        differing += same ? 0 : 1;
        EXPECT_TRUE(same) << written << " for " << value;
        // Stops at the eleventh difference, so that a general failure does not report every value.
        if (differing > 10)
        {
            FAIL() << "more numbers differ";
        }
    }
}

TEST(tJsonWriter, ReadOutSizes)
{
    tJsonWriter writer;
    writer.fString("ab");
    // Two letters, two quotes and the terminator make 5; the comma after the string is not
    // counted.
    EXPECT_EQ(writer.fTextLength(), 5u);
    char small[4];
    u32 size = sizeof(small);
    EXPECT_FALSE(writer.fGetText(small, &size));
    EXPECT_EQ(size, 5u);
    EXPECT_FALSE(writer.fGetText(small, nullptr));
    // With the string's own comma, three now trail. The writer checks no structure, so the array
    // can be closed without having been opened.
    writer.fComma();
    writer.fComma();
    writer.fEndArray();
    EXPECT_EQ(fJsonWriterText(writer), "\"ab\"]") << "closing removes every trailing comma";

    tJsonWriter wide;
    wide.fMember("k", "\xC3\xA9");
    u32 units = 0;
    EXPECT_FALSE(wide.fGetTextWide(nullptr, &units));
    // Seven UTF-16 units and the terminator; the same text is eight bytes in UTF-8, so the size
    // must be counted after the conversion.
    EXPECT_EQ(units, 8u);
    // The filler makes the last unit differ from zero, so the comparison below also proves that
    // the terminator was written.
    std::u16string text(units, u'x');
    ASSERT_TRUE(wide.fGetTextWide(text.data(), &units));
    EXPECT_EQ(text, std::u16string(u"\"k\":\"\u00e9\"") + u'\0');
}

// A long array of strings of every length from 0 to 599 grows the text many times over; it must
// equal the same text built by hand, and a copy of the writer must give it too.
TEST(tJsonWriter, LongTextsSurviveGrowthAndCopies)
{
    tJsonWriter writer;
    std::string expected = "[";
    writer.fBeginArray();
    for (int length = 0; length < 600; ++length)
    {
        // The letter changes with the length, so a misplaced or repeated piece shows up. Strings
        // ask for six times their length plus two: at length 43 that is 260, more than a first
        // chunk of 256 holds, so chunks can close with room left over.
        const std::string text(static_cast<std::size_t>(length), static_cast<char>('a' + length % 26));
        writer.fString(text);
        expected += "\"" + text + "\",";
    }
    writer.fEndArray();
    expected.back() = ']';
    EXPECT_EQ(fJsonWriterText(writer), expected);
    // The copy gathers the text of all chunks into one, including the final comma that the
    // read-out leaves out.
    const tJsonWriter copy(writer);
    EXPECT_EQ(fJsonWriterText(copy), expected);
}

// Closing removes every trailing comma wherever the text's growth left them: after arrays of
// 0 to 120 nulls and one to three extra commas, whatever the lengths at which the text grew.
TEST(tJsonWriter, TrailingCommasGoWhereverTheTextGrew)
{
    // The critical count is 51: the bracket and 51 times "null," make 1 + 255 = 256 characters,
    // exactly the first chunk. The extra commas then stand alone in a second chunk, which closing
    // must empty and free before it removes the last comma of the first.
    for (int nulls = 0; nulls <= 120; ++nulls)
    {
        for (int commas = 1; commas <= 3; ++commas)
        {
            tJsonWriter writer;
            writer.fBeginArray();
            std::string expected = "[";
            for (int i = 0; i < nulls; ++i)
            {
                writer.fNull();
                expected += i == 0 ? "null" : ",null";
            }
            for (int i = 0; i < commas; ++i)
            {
                writer.fComma();
            }
            writer.fEndArray();
            // Writing on after the close shows that the cursor resumed at the right place and that
            // the bracket's own comma is still there.
            writer.fBool(true);
            expected += "],true";
            ASSERT_EQ(fJsonWriterText(writer), expected) << nulls << " nulls, " << commas << " commas";
            // The length is kept apart from the characters, so it is checked too: dropping a chunk
            // must also correct the length of the closed ones.
            ASSERT_EQ(writer.fTextLength(), expected.size() + 1);
        }
    }
}

TEST(tJsonWriter, RoundTripThroughTheReader)
{
    // The literal is split so that the "e" is not read as a further digit of the hex escape before
    // it.
    const std::string name = "Gr\xC3\xBC\xC3\x9F"
                             "e \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80";
    tJsonWriter writer;
    writer.fBeginObject();
    writer.fMember("name", name);
    writer.fMember("quote", "say \"hi\"\n\\");
    writer.fKey("items");
    writer.fBeginArray();
    for (u32 i = 0; i < 3; ++i)
    {
        writer.fBeginObject();
        writer.fMember("index", static_cast<f64>(i));
        writer.fKey("tags");
        writer.fBeginArray();
        writer.fString(name);
        writer.fBool(i % 2 == 0);
        writer.fEndArray();
        writer.fEndObject();
    }
    writer.fEndArray();
    writer.fKey("nested");
    writer.fBeginObject();
    writer.fKey("deeper");
    writer.fBeginObject();
    writer.fMember("x", -0.5);
    writer.fEndObject();
    writer.fEndObject();
    writer.fEndObject();

    tJsonObject object;
    ASSERT_TRUE(tJsonReader(fJsonWriterText(writer)).fReadObject(object));
    EXPECT_EQ(*object.fFind("name")->mValue.fGet<std::string>(), name);
    EXPECT_EQ(*object.fFind("quote")->mValue.fGet<std::string>(), "say \"hi\"\n\\");
    const tJsonArray& items = *object.fFind("items")->mValue.fGet<tJsonArray>();
    ASSERT_EQ(items.fCount(), 3u);
    for (u32 i = 0; i < 3; ++i)
    {
        tJsonObject& item = *items[i].fGet<tJsonObject>();
        EXPECT_EQ(*item.fFind("index")->mValue.fGet<f64>(), i);
        const tJsonArray& tags = *item.fFind("tags")->mValue.fGet<tJsonArray>();
        EXPECT_EQ(*tags[0].fGet<std::string>(), name);
        // The boolean tag is fetched as a u32 here, 1 for true and 0 for false; items 0 and 2 hold
        // true.
        EXPECT_EQ(*tags[1].fGet<u32>(), i % 2 == 0 ? 1u : 0u);
    }
    tJsonObject& deeper =
        *object.fFind("nested")->mValue.fGet<tJsonObject>()->fFind("deeper")->mValue.fGet<tJsonObject>();
    EXPECT_EQ(*deeper.fFind("x")->mValue.fGet<f64>(), -0.5);
}
} // namespace
} // namespace Ekr

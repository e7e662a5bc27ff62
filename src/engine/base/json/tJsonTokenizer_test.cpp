/*
 * Exercises the lexer directly, then the token cursors and the array reader on top of it, from
 * token kinds up to converted numbers. One helper collects kinds until the lexer stops and judges
 * from its position whether the text was malformed; the other wraps a quoted string in an array
 * and copies out its decoded text. The cursor tests put several cursors on one stream and check
 * that its window of tokens reaches back to the rearmost of them. The text is read in place, so a
 * JSON string built in a test is a local declared before the lexer or cursor that walks it.
 * Expected results are written out, or come from strtod for the decimal fractions.
 */
#include "engine/base/json/tJsonReader.hpp"
#include "engine/base/json/tJsonTokenCursor.hpp"
#include "engine/base/json/tJsonTokenizer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace Ekr
{
namespace
{
// The kinds the lexer gives for a text, and whether it stopped on malformed text.
struct tJsonTokenizerScan
{
    // In text order, holding just the tokens given before the stop: the lexeme that failed leaves
    // no entry.
    std::vector<s32> mKinds;
    bool mMalformed = false;
};

tJsonTokenizerScan fJsonTokenizerScanAll(const std::string& text)
{
    tJsonTokenizer tokenizer(text.data(), static_cast<u32>(text.size()));
    tJsonTokenizerScan scan;
    s32 kind;
    while (tokenizer.fNext(&kind))
    {
        scan.mKinds.push_back(kind);
    }
    // A lexer that stopped short of the end met something it refused. A text that merely runs out
    // counts as ended even with containers open: `{:` gives the brace, passes over the colon and
    // stops at the end, so it is not malformed here.
    scan.mMalformed = !tokenizer.fAtEnd();
    return scan;
}

// The decoded text of the first string value of `[<string>]`; false when it is refused.
bool fJsonTokenizerDecode(const std::string& quoted, std::string& text, u32 capacity = 64)
{
    // The brackets are needed because a string outside any container is refused, as the `"top"`
    // case below shows.
    const std::string json = "[" + quoted + "]";
    tJsonTokenizer tokenizer(json.data(), static_cast<u32>(json.size()));
    s32 kind;
    // The first call takes the bracket, the second the string. A string the scan itself refuses,
    // such as one with a raw control character, ends here; an escape refused only on decoding ends
    // at the copy below.
    if (!tokenizer.fNext(&kind) || !tokenizer.fNext(&kind) || kind != cTokenString)
    {
        return false;
    }
    // Filled with a character other than zero, so that the end of the text read back comes from
    // the terminator fCopyValue writes and not from a cleared buffer.
    std::vector<char> buffer(capacity, 'x');
    if (!tokenizer.fCopyValue(buffer.data(), capacity))
    {
        return false;
    }
    text = buffer.data();
    return true;
}

TEST(tJsonTokenizer, ObjectTokensWithTheNameSeparatorsPassedOver)
{
    const tJsonTokenizerScan scan = fJsonTokenizerScanAll(R"({"a":"b","c":[1,2]})");
    // Eleven tokens for thirteen lexemes, as the two colons give none. A comma's kind depends on
    // the innermost container: cTokenObjectSeparator between members, cTokenValueSeparator between
    // array elements.
    const std::vector<s32> expected = {cTokenBeginObject,     cTokenFieldName,      cTokenString,
                                       cTokenObjectSeparator, cTokenFieldName,      cTokenBeginArray,
                                       cTokenNumber,          cTokenValueSeparator, cTokenNumber,
                                       cTokenEndArray,        cTokenEndObject};
    EXPECT_EQ(scan.mKinds, expected);
    EXPECT_FALSE(scan.mMalformed);
}

// Pins down what the lexer lets through as well as what it refuses. It accepts a member without a
// colon (`{"a"1}`), a name without a value before the closing brace, and a lone minus as a number
// token, while a number may stand at the top level but a string or `true` may not. Readers built
// on it meet these token sequences.
TEST(tJsonTokenizer, StructureAndLexemeRules)
{
    const struct
    {
        const char* mText;
        // The kinds given before the stop. In `{"a":1:2}` the first colon marks the object as past
        // its name's separator, so the second is refused and the list ends with the number. In
        // `{"a":1,,}` the first comma puts the object back before a name, so the second comma is
        // refused.
        std::vector<s32> mKinds;
        // Whether the lexer stopped before the end of the text, which is not the same as whether
        // the text is complete JSON.
        bool mMalformed;
    } cases[] = {
        {R"("top")", {}, true},
        {"12 ", {cTokenNumber}, false},
        {"[null] ", {cTokenBeginArray, cTokenNull, cTokenEndArray}, false},
        {"[1,}", {cTokenBeginArray, cTokenNumber, cTokenValueSeparator}, true},
        {"{]", {cTokenBeginObject}, true},
        {R"({"a"1})", {cTokenBeginObject, cTokenFieldName, cTokenNumber, cTokenEndObject}, false},
        {"[12abc]", {cTokenBeginArray}, true},
        {"[-,1]",
         {cTokenBeginArray, cTokenNumber, cTokenValueSeparator, cTokenNumber, cTokenEndArray},
         false},
        {"[1.]", {cTokenBeginArray}, true},
        {"[1e+]", {cTokenBeginArray}, true},
        {"[-1.5e+3]", {cTokenBeginArray, cTokenNumber, cTokenEndArray}, false},
        {"true", {}, true},
        {"[true]", {cTokenBeginArray, cTokenTrue, cTokenEndArray}, false},
        {"[truex]", {cTokenBeginArray}, true},
        {R"(["a\x"])", {cTokenBeginArray}, true},
        {R"(["open)", {cTokenBeginArray}, true},
        {"{:", {cTokenBeginObject}, false},
        // Nesting under members, and separators where the object does not await them.
        {R"({"a":{"b":1},"c":[{"d":2}]})",
         {cTokenBeginObject, cTokenFieldName, cTokenBeginObject, cTokenFieldName, cTokenNumber,
          cTokenEndObject, cTokenObjectSeparator, cTokenFieldName, cTokenBeginArray, cTokenBeginObject,
          cTokenFieldName, cTokenNumber, cTokenEndObject, cTokenEndArray, cTokenEndObject},
         false},
        {R"({"a":1,"b"})",
         {cTokenBeginObject, cTokenFieldName, cTokenNumber, cTokenObjectSeparator, cTokenFieldName,
          cTokenEndObject},
         false},
        {R"({"a":1:2})", {cTokenBeginObject, cTokenFieldName, cTokenNumber}, true},
        {R"({"a":1,,})", {cTokenBeginObject, cTokenFieldName, cTokenNumber, cTokenObjectSeparator}, true},
        {R"([{"a":1}:])",
         {cTokenBeginArray, cTokenBeginObject, cTokenFieldName, cTokenNumber, cTokenEndObject},
         true},
    };
    for (const auto& test : cases)
    {
        // The text becomes a temporary string that lives for this call only; the result holds
        // kinds and no pointers into it.
        const tJsonTokenizerScan scan = fJsonTokenizerScanAll(test.mText);
        EXPECT_EQ(scan.mKinds, test.mKinds) << test.mText;
        EXPECT_EQ(scan.mMalformed, test.mMalformed) << test.mText;
    }
}

TEST(tJsonTokenizer, MalformedTextStopsForGood)
{
    // The `2` and the bracket after the bad character are well formed, so a lexer that resumed
    // behind the `@` would give them on the second failing call below.
    const std::string text = R"([1 @ 2])";
    tJsonTokenizer tokenizer(text.data(), static_cast<u32>(text.size()));
    s32 kind;
    ASSERT_TRUE(tokenizer.fNext(&kind));
    ASSERT_TRUE(tokenizer.fNext(&kind));
    EXPECT_FALSE(tokenizer.fNext(&kind));
    // The failed scan also clears the number that was current before it.
    EXPECT_EQ(tokenizer.fKind(), cTokenInvalid);
    EXPECT_FALSE(tokenizer.fNext(&kind)) << "no token follows a failed scan";
}

TEST(tJsonTokenizer, EscapesDecodeToUtf8)
{
    const struct
    {
        const char* mQuoted;
        const char* mText;
    } cases[] = {
        {R"("a\"b\\c\/d")", "a\"b\\c/d"},
        {R"("\b\f\n\r\t")", "\b\f\n\r\t"},
        {R"("\u0041\u00e9")", "A\xC3\xA9"},
        {R"("\u0100")", "\xC4\x80"},
        {R"("\u20AC")", "\xE2\x82\xAC"},
        {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
        {R"("\ud83dx")", "\xEF\xBF\xBDx"},
        {R"("\ude00")", "\xEF\xBF\xBD"},
        {R"("plain")", "plain"},
        {R"("")", ""},
    };
    for (const auto& test : cases)
    {
        std::string text;
        // Checked apart from the text, because a refused string leaves `text` empty, which is just
        // what the `""` case expects.
        EXPECT_TRUE(fJsonTokenizerDecode(test.mQuoted, text)) << test.mQuoted;
        EXPECT_EQ(text, test.mText) << test.mQuoted;
    }
    std::string text;
    EXPECT_FALSE(fJsonTokenizerDecode(R"("a\u0000b")", text)) << "a zero character would end the text early";
}

TEST(tJsonTokenizer, RawControlCharactersInStringsAreRefused)
{
    // Before, inside and after the eight-byte steps of the scan.
    const std::string plain = "0123456789abcdefghij";
    // Runs up to and including plain.size(), so the twenty characters give twenty-one places, the
    // last one directly before the closing quote.
    for (std::size_t at = 0; at <= plain.size(); ++at)
    {
        // Both ends of the refused range, 0x00 to 0x1F, are here. The zero reaches the lexer
        // because the string's size is passed along, not measured up to a terminator.
        for (const char control : {'\0', '\x01', '\t', '\n', '\r', '\x1F'})
        {
            std::string text;
            const std::string quoted = "\"" + plain.substr(0, at) + control + plain.substr(at) + "\"";
            EXPECT_FALSE(fJsonTokenizerDecode(quoted, text)) << at << " " << static_cast<int>(control);
        }
        // The space, 0x20, is the lowest character kept. 0xC3 is negative where char is signed, so
        // a signed comparison against 0x20 would wrongly refuse it; standing alone it is also not
        // valid UTF-8, and still comes through unchanged.
        for (const char kept : {' ', '\x7F', '\xC3'})
        {
            std::string text;
            const std::string raw = plain.substr(0, at) + kept + plain.substr(at);
            EXPECT_TRUE(fJsonTokenizerDecode("\"" + raw + "\"", text, 64))
                << at << " " << static_cast<int>(kept);
            EXPECT_EQ(text, raw);
        }
    }
    std::string text;
    EXPECT_TRUE(fJsonTokenizerDecode(R"("\u0001\t\n")", text)) << "escaped, they are taken";
    EXPECT_EQ(text, "\x01\t\n");
}

TEST(tJsonTokenizer, CopyingCutsAtTheCapacityAndAtCharacterBoundaries)
{
    std::string text;
    // A capacity of 4 leaves three characters and the terminator.
    ASSERT_TRUE(fJsonTokenizerDecode(R"("0123456789")", text, 4));
    EXPECT_EQ(text, "012");
    // Two bytes are left for text: `a` takes one and the three-byte character does not fit in the
    // other. The `b` behind it would fit, but the text ends at the first character left out.
    ASSERT_TRUE(fJsonTokenizerDecode(R"("a\u20ACb")", text, 3));
    EXPECT_EQ(text, "a") << "a character that does not fit whole is left out";

    const std::string json = "[12.5]";
    tJsonTokenizer tokenizer(json.data(), static_cast<u32>(json.size()));
    char buffer[8];
    EXPECT_FALSE(tokenizer.fCopyValue(buffer, sizeof(buffer))) << "no token yet";
    tokenizer.fNext();
    EXPECT_FALSE(tokenizer.fCopyValue(buffer, sizeof(buffer))) << "a bracket has no text";
    tokenizer.fNext();
    // With no capacity there is not even room for the terminator, so the copy fails although the
    // token has text.
    EXPECT_FALSE(tokenizer.fCopyValue(buffer, 0));
    // Cutting is a success, so the result alone does not tell a caller that `.5` was lost.
    ASSERT_TRUE(tokenizer.fCopyValue(buffer, 3));
    EXPECT_STREQ(buffer, "12");
}

TEST(tJsonTokenizer, KindNames)
{
    EXPECT_STREQ(tJsonTokenizer::fKindName(cTokenBeginArray), "cTokenBeginArray");
    EXPECT_STREQ(tJsonTokenizer::fKindName(cTokenValueSeparator), "cTokenValueSeparator");
    EXPECT_STREQ(tJsonTokenizer::fKindName(cTokenInvalid), "cTokenInvalid");
    // One past the last kind (cTokenInvalid is 13) and, below, one before the first: a name looked
    // up by kind needs both bounds checked.
    EXPECT_STREQ(tJsonTokenizer::fKindName(14), "cToken?????");
    EXPECT_STREQ(tJsonTokenizer::fKindName(-1), "cToken?????");
}

TEST(tJsonTokenCursor, EmptyTextHasNoToken)
{
    tJsonTokenCursor cursor("", 0);
    EXPECT_FALSE(cursor.fNext());
    // The position before the first token, which a failed first step leaves as it was.
    EXPECT_EQ(cursor.fPosition(), -1);
    tJsonTokenCursor none;
    EXPECT_FALSE(none.fNext());
}

TEST(tJsonTokenCursor, TextWithoutQuotesCutToTheBuffer)
{
    const std::string json = R"(["abc", 7])";
    tJsonTokenCursor cursor(json.data(), static_cast<u32>(json.size()));
    char buffer[8] = "unset";
    EXPECT_FALSE(cursor.fCopyText(buffer, sizeof(buffer))) << "before the first token";
    ASSERT_TRUE(cursor.fNext());
    EXPECT_FALSE(cursor.fCopyText(buffer, sizeof(buffer)));
    // A refused copy leaves the buffer alone, without even an empty text in it.
    EXPECT_STREQ(buffer, "unset");
    s32 kind;
    u32 length;
    const char* start;
    ASSERT_TRUE(cursor.fNext(&kind, &length, &start));
    EXPECT_EQ(kind, cTokenString);
    // The token's bytes include the quotes and have no terminator of their own, hence the length;
    // fCopyText leaves the quotes out.
    EXPECT_EQ(std::string(start, length), "\"abc\"");
    ASSERT_TRUE(cursor.fCopyText(buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, "abc");
    ASSERT_TRUE(cursor.fCopyText(buffer, 3));
    EXPECT_STREQ(buffer, "ab");
}

// Builds an array of `count` strings whose texts need decoding, and the texts themselves.
std::string fJsonCursorEscapedArray(u32 count, std::vector<std::string>& texts)
{
    std::string json = "[";
    for (u32 i = 0; i < count; ++i)
    {
        json += (i != 0 ? "," : "") + std::string("\"n\\u00e9") + std::to_string(i) + "\"";
        texts.push_back("n\xC3\xA9" + std::to_string(i));
    }
    return json + "]";
}

TEST(tJsonTokenCursor, WindowKeepsWhatTheRearmostCursorStillNeeds)
{
    std::vector<std::string> texts;
    const std::string json = fJsonCursorEscapedArray(1000, texts);
    tJsonTokenCursor front(json.data(), static_cast<u32>(json.size()));
    tJsonTokenCursor rear(front);
    // Puts the rear cursor on the opening bracket, so the window has to reach back to the very
    // first token.
    ASSERT_TRUE(rear.fNext());

    // The front cursor runs ahead; every token stays for the rear one.
    u32 strings = 0;
    s32 kind;
    std::string_view text;
    while (front.fNext(&kind))
    {
        if (kind == cTokenString)
        {
            ASSERT_TRUE(front.fText(text));
            EXPECT_EQ(text, texts[strings++]);
        }
    }
    EXPECT_EQ(strings, 1000u);
    // 1000 strings, 999 commas and two brackets, with the bracket under the rear cursor still
    // counted.
    EXPECT_EQ(front.fStream()->fWindowCount(), 2001u);

    // The rear cursor follows and reads the same texts while the window shrinks behind it.
    strings = 0;
    while (rear.fNext(&kind))
    {
        if (kind == cTokenString)
        {
            ASSERT_TRUE(rear.fText(text));
            EXPECT_EQ(text, texts[strings++]);
        }
    }
    EXPECT_EQ(strings, 1000u);
    // Both cursors now stand on the closing bracket, the one token still needed, and it is the
    // first in the window.
    EXPECT_EQ(rear.fStream()->fWindowCount(), 1u);
    EXPECT_EQ(rear.fWindowIndex(), 0);
}

TEST(tJsonTokenCursor, OneCursorReadsThroughASmallWindow)
{
    std::vector<std::string> texts;
    const std::string json = fJsonCursorEscapedArray(5000, texts);
    tJsonTokenCursor cursor(json.data(), static_cast<u32>(json.size()));
    u32 strings = 0;
    u32 largestWindow = 0;
    s32 kind;
    while (cursor.fNext(&kind))
    {
        largestWindow = std::max(largestWindow, cursor.fStream()->fWindowCount());
        std::string_view text;
        // A text that could not be read is not counted, so the total checked after the loop would
        // fall short.
        if (kind == cTokenString && cursor.fText(text))
        {
            EXPECT_EQ(text, texts[strings]);
            ++strings;
        }
    }
    EXPECT_EQ(strings, 5000u);
    // The text has 10001 tokens, so a window that kept tokens no cursor needs would show here at
    // once.
    EXPECT_LE(largestWindow, 2u);

    tJsonTokenCursor copy(cursor);
    // Assigning a cursor to itself must not give up its share in the stream: the count below is
    // still two, `cursor` and `copy`.
    copy = copy;
    EXPECT_EQ(copy.fPosition(), cursor.fPosition());
    EXPECT_EQ(cursor.fStream()->fCursorCount(), 2u);
}

TEST(tJsonTokenCursor, ALoneCursorKeepsItsTokenWhenTheTextEnds)
{
    // Truncated and malformed texts: the cursor stays on its last token, text and all.
    const struct
    {
        const char* mText;
        s32 mLastKind;
        const char* mLastText; // null: no text
    } cases[] = {
        {R"(["n\u00e9", 1)", cTokenNumber, "1"},
        {R"({"k":"a\u00e9")", cTokenString, "a\xC3\xA9"},
        {R"({"k":"a\u00e9)", cTokenFieldName, "k"},
        {"[1,@]", cTokenValueSeparator, nullptr},
        {"[true ", cTokenTrue, "true"},
    };
    for (const auto& test : cases)
    {
        const std::string json = test.mText;
        tJsonTokenCursor cursor(json.data(), static_cast<u32>(json.size()));
        s32 kind = cTokenInvalid;
        s32 last = cTokenInvalid;
        while (cursor.fNext(&kind))
        {
            last = kind;
        }
        const s32 position = cursor.fPosition();
        // Asking again after the end fails again and does not move the cursor.
        EXPECT_FALSE(cursor.fNext()) << test.mText;
        EXPECT_EQ(cursor.fPosition(), position) << test.mText;
        EXPECT_EQ(last, test.mLastKind) << test.mText;
        std::string_view text;
        // Covers both outcomes: a cursor left on a comma, as in `[1,@]`, has no text to give, the
        // others do.
        EXPECT_EQ(cursor.fText(text), test.mLastText != nullptr) << test.mText;
        if (test.mLastText != nullptr)
        {
            EXPECT_EQ(text, test.mLastText) << test.mText;
        }
    }
}

TEST(tJsonTokenCursor, ACopyMadeMidwayKeepsItsTokens)
{
    std::vector<std::string> texts;
    const std::string json = fJsonCursorEscapedArray(50, texts);
    tJsonTokenCursor cursor(json.data(), static_cast<u32>(json.size()));
    std::string_view text;
    // "[", then the first string: the lone cursor walks at the front.
    ASSERT_TRUE(cursor.fNext());
    ASSERT_TRUE(cursor.fNext());
    // An optional, so that the copy can be destroyed in the middle of the test while the original
    // reads on.
    std::optional<tJsonTokenCursor> copy(cursor);
    ASSERT_TRUE(copy->fText(text));
    EXPECT_EQ(text, texts[0]);

    // The original runs ahead; the copy then reads the same tokens.
    std::vector<std::string> ahead;
    for (u32 i = 0; i < 6 && cursor.fNext(); ++i)
    {
        // Stored as a string of its own, so the comparison does not depend on how long the view
        // stays valid once the cursor moves. The dash stands for a token without text, here a
        // comma.
        ahead.push_back(cursor.fText(text) ? std::string(text) : "-");
    }
    std::vector<std::string> behind;
    for (u32 i = 0; i < 6 && copy->fNext(); ++i)
    {
        behind.push_back(copy->fText(text) ? std::string(text) : "-");
    }
    const std::vector<std::string> expected = {"-", texts[1], "-", texts[2], "-", texts[3]};
    EXPECT_EQ(ahead, expected);
    EXPECT_EQ(behind, expected);

    // Alone again, the original reads on to the end.
    copy.reset();
    // The original has already read texts 0 to 3, so the next string must be texts[4], and the
    // final count of 50 includes those four.
    u32 strings = 4;
    s32 kind;
    while (cursor.fNext(&kind))
    {
        if (kind == cTokenString)
        {
            ASSERT_TRUE(cursor.fText(text));
            EXPECT_EQ(text, texts[strings++]);
        }
    }
    EXPECT_EQ(strings, 50u);
    // The step that fails at the end leaves `kind` as the last successful one set it.
    EXPECT_EQ(kind, cTokenEndArray);
}

TEST(tJsonTokenCursor, NumbersConvertAsTheDocumentReadsDo)
{
    // Expected values: the nearest doubles, worked out by hand (2^53 + 1 rounds to the even
    // 2^53; 123456789012345678 lies 2 from the double ...680).
    const std::string json = "[0,-0,7,-12,007,123456789012345,1234567890123456,9007199254740993,"
                             "123456789012345678,1.5,-2.5e3,1e400,\"5\",true]";
    // An empty entry is a token that gives no number: 1e400 is beyond the range of a double, `"5"`
    // is a string though its text is a number, and `true` is a literal. Leading zeros are taken,
    // so 007 gives 7.
    const std::optional<f64> expected[] = {0.0,
                                           -0.0,
                                           7.0,
                                           -12.0,
                                           7.0,
                                           123456789012345.0,
                                           1234567890123456.0,
                                           9007199254740992.0,
                                           123456789012345680.0,
                                           1.5,
                                           -2500.0,
                                           std::nullopt,
                                           std::nullopt,
                                           std::nullopt};
    tJsonTokenCursor cursor(json.data(), static_cast<u32>(json.size()));
    f64 value = 0.0;
    ASSERT_TRUE(cursor.fNext());
    EXPECT_FALSE(cursor.fNumber(value)) << "a bracket";
    for (const std::optional<f64>& number : expected)
    {
        ASSERT_TRUE(cursor.fNext());
        // Set anew for each element, so that a failed conversion can be seen to leave the value
        // untouched.
        value = 99.0;
        EXPECT_EQ(cursor.fNumber(value), number.has_value()) << cursor.fPosition();
        if (number)
        {
            EXPECT_EQ(value, *number) << cursor.fPosition();
            // Zero and minus zero compare equal, so the sign needs a check of its own.
            EXPECT_EQ(std::signbit(value), std::signbit(*number)) << cursor.fPosition();
        }
        else
        {
            EXPECT_EQ(value, 99.0) << "left as it was";
        }
        // Steps over the comma, or onto the closing bracket after the last element.
        cursor.fNext();
    }
}
TEST(tJsonTokenizer, DecimalFractionsConvertToTheNearestDouble)
{
    // Expected values from the C library's strtod, an independent correctly rounded converter.
    // Short forms (up to 15 digits, no exponent), the longest of them, and forms just past
    // them that take the general way.
    const char* const texts[] = {"0.1",
                                 "-0.0",
                                 "0.5",
                                 "3.14159",
                                 "-2048.25",
                                 "0.000000000000001",
                                 "99999999999999.9",
                                 "0.30000000000000004",
                                 "1234567890.123456",
                                 "123456789012345.6",
                                 "00.5",
                                 "7.0"};
    for (const char* text : texts)
    {
        const f64 expected = std::strtod(text, nullptr);
        f64 value = 99.0;
        EXPECT_TRUE(tJsonTokenizer::fNumberValue(text, value)) << text;
        EXPECT_EQ(value, expected) << text;
        EXPECT_EQ(std::signbit(value), std::signbit(expected)) << text;
    }
    // The same texts as tokens: the cursor and the document read take the value the scan
    // gathered, which must be the same.
    std::string json = "[";
    for (const char* text : texts)
    {
        json += text;
        json += ',';
    }
    // Turns the comma after the last text into the closing bracket.
    json.back() = ']';
    tJsonTokenCursor cursor(json.data(), static_cast<u32>(json.size()));
    ASSERT_TRUE(cursor.fNext());
    tJsonArray array;
    ASSERT_TRUE(tJsonReader(json).fReadArray(array, 1));
    // Must stop the test on a mismatch, as the loop below indexes the array by the number of
    // texts.
    ASSERT_EQ(array.fCount(), std::size(texts));
    for (u32 i = 0; i < std::size(texts); ++i)
    {
        const f64 expected = std::strtod(texts[i], nullptr);
        f64 value = 99.0;
        ASSERT_TRUE(cursor.fNext());
        // For a short form such as 3.14159 the scan gathers the digits 314159 and a scale of 5,
        // and fScannedNumber divides 314159 by 1e5. Both are exact doubles, so the one division
        // rounds once and gives the nearest double, as strtod does.
        EXPECT_TRUE(cursor.fNumber(value)) << texts[i];
        EXPECT_EQ(value, expected) << texts[i];
        EXPECT_EQ(std::signbit(value), std::signbit(expected)) << texts[i];
        // Ends the test on null, because the checks after it read through the pointer.
        ASSERT_NE(array[i].fGet<f64>(), nullptr) << texts[i];
        EXPECT_EQ(*array[i].fGet<f64>(), expected) << texts[i];
        EXPECT_EQ(std::signbit(*array[i].fGet<f64>()), std::signbit(expected)) << texts[i];
        cursor.fNext();
    }
    // Not one number: left as it was.
    for (const char* text : {"1.2.3", "-", "1.5x", "--1.5", "1.-5"})
    {
        f64 value = 99.0;
        // The whole text has to be one number: `1.5x` fails although it starts with one, and so
        // does the lone `-` that the lexer passes as a number token.
        EXPECT_FALSE(tJsonTokenizer::fNumberValue(text, value)) << text;
        EXPECT_EQ(value, 99.0) << text;
    }
}

} // namespace
} // namespace Ekr

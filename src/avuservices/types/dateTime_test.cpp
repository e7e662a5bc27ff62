/*
 * Checks calendar values, GUIDs, hexadecimal parsing, error defaults and small text helpers
 * against fixed results. Where input is refused, the tests look at the returned value and often at
 * the log line or assert that goes with it. Those records pile up for the length of a test, so a
 * check that nothing was reported has to stand before the first step that reports something.
 */
#include "avuservices/tasks/asyncResult.hpp"
#include "avuservices/testSupport/libraryScope.hpp"
#include "avuservices/types/dateTime.hpp"
#include "avuservices/types/guid.hpp"
#include "avuservices/types/textRoutines.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <string>

namespace avuservices
{
namespace
{

using testing::AssertRecorder;
using testing::LibraryScope;

TEST(DateTime, Iso8601Text)
{
    EXPECT_EQ(DateTimeHelper::formatISO8601(DateTime(), 0, 0), "0000-00-00T00:00:00");
    // The suffixes are added to the zero text of an invalid value as well.
    EXPECT_EQ(DateTimeHelper::formatISO8601(DateTime(), 1, 1), "0000-00-00T00:00:00.000Z");
    EXPECT_EQ(DateTimeHelper::formatISO8601(DateTime(2026, 12, 17, 9, 5, 3), 1, 1),
              "2026-12-17T09:05:03.000Z");
    // A flag of 2 does not count as set, so no fraction appears.
    EXPECT_EQ(DateTimeHelper::formatISO8601(DateTime(2026, 12, 17, 9, 5, 3), 2, 0), "2026-12-17T09:05:03");

    LibraryScope library;
    const DateTime midnight = DateTimeHelper::parseISO8601("2024-02-29");
    EXPECT_EQ(midnight.date.year, 2024);
    EXPECT_EQ(midnight.date.month, 2);
    EXPECT_EQ(midnight.date.day, 29);
    EXPECT_EQ(midnight.time.hour, 0);
    // A date without a time is complete input and logs nothing. This has to precede the failing
    // parses below.
    EXPECT_TRUE(library.lines().get().empty());

    // What follows the 19th character, here ".123Z", has no effect on the result.
    const DateTime full = DateTimeHelper::parseISO8601("2024-02-29T23:58:07.123Z");
    EXPECT_EQ(full.time.hour, 23);
    EXPECT_EQ(full.time.minute, 58);
    EXPECT_EQ(full.time.second, 7);

    // 16 characters are neither a bare date nor a full time, so no field is read and even the year
    // stays 0.
    const DateTime shortText = DateTimeHelper::parseISO8601("2024-02-29T23:58");
    EXPECT_EQ(shortText.date.year, 0);
    EXPECT_TRUE(library.lines().contains("Invalid Date Text (ISO 8601): 2024-02-29T23:58"));

    // The length is right, so the fields are read and kept, month 13 included, and a different
    // message is logged.
    const DateTime badMonth = DateTimeHelper::parseISO8601("2024-13-01T00:00:00");
    EXPECT_EQ(badMonth.date.month, 13);
    EXPECT_TRUE(library.lines().contains("Invalid Date (ISO 8601): 2024-13-01T00:00:00"));
}

TEST(DateTime, JulianMillisecondsAndOrder)
{
    // The literal is written out instead of using the header's constant, so a wrong edit to that
    // constant cannot hide here.
    EXPECT_EQ(DateTime(1970, 1, 1, 0, 0, 0).toJulianMilliseconds(), 210866760000000ull);
    // One day later, independently: 86,400,000 ms more.
    EXPECT_EQ(DateTime(1970, 1, 2, 0, 0, 0).toJulianMilliseconds(), 210866760000000ull + 86400000ull);
    // 2000-03-01 is 11,017 days after the epoch.
    EXPECT_EQ(DateTime(2000, 3, 1, 0, 0, 1).toJulianMilliseconds(),
              210866760000000ull + 11017ull * 86400000ull + 1000);

    // One second apart, the smallest step a DateTime can hold.
    const DateTime early(2020, 5, 4, 3, 2, 1);
    const DateTime late(2020, 5, 4, 3, 2, 2);
    EXPECT_TRUE(early < late && early <= late && late > early && late >= early);
    EXPECT_FALSE(early < early || early > early);
    EXPECT_TRUE(early <= early && early >= early);

    // Equality is by instant, whatever order the members were set in; dates compare field by field.
    DateTime built;
    built.time = {3, 2, 1};
    built.date = {2020, 5, 4};
    EXPECT_TRUE(built == early);
    EXPECT_FALSE(built != early);
    EXPECT_TRUE(early != late);
    EXPECT_TRUE((Date{2020, 5, 4} == early.date));
    EXPECT_TRUE((Date{2020, 5, 5} != early.date));

    StringStream stream;
    // Date and time are judged separately: month 13 marks the first half, hour 24 the second.
    stream << DateTime(2020, 13, 4, 24, 0, 0);
    EXPECT_EQ(stream.getString(), "2020-13-04 (INVALID DATE) 24:00:00 (INVALID TIME)");
}

TEST(Guid, ValidityAndItsLogLines)
{
    LibraryScope library;
    // An all-zero GUID is refused without a log line, unlike the malformed texts further down.
    EXPECT_FALSE(Guid::isValidText("00000000-0000-0000-0000-000000000000", true));
    EXPECT_TRUE(library.lines().get().empty());
    // Only the length and the hyphens are examined, so letters outside hexadecimal pass.
    EXPECT_TRUE(Guid::isValidText("zzzzzzzz-zzzz-zzzz-zzzz-zzzzzzzzzzzz", true));
    // Has the right 36 characters, but an X at index 8 where a hyphen belongs.
    EXPECT_FALSE(Guid::isValidText("0f1e2d3cX4b5a-6978-8796-a5b4c3d2e1f0", true));
    EXPECT_TRUE(library.lines().contains("GUID hyphens do not comply: 0f1e2d3cX4b5a"));
    EXPECT_FALSE(Guid::isValidText("abcde", true));
    EXPECT_TRUE(library.lines().contains("GUID length does not comply: abcde (expected length is 36 vs 5)"));

    // The all-zero text is dropped on construction, while a valid one keeps its upper case.
    EXPECT_TRUE(SessionId("00000000-0000-0000-0000-000000000000").getText().isEmpty());
    EXPECT_EQ(SessionId("ABCDEF01-2345-6789-ABCD-EF0123456789").getText(),
              "ABCDEF01-2345-6789-ABCD-EF0123456789");

    // The last twelve digits are held as 16-bit words, from a5b4 in data5 to e1f0 in data7.
    const GuidData data = Guid("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0").getData();
    EXPECT_EQ(data.data1, 0x0f1e2d3cu);
    EXPECT_EQ(data.data2, 0x4b5a);
    EXPECT_EQ(data.data5, 0xa5b4);
    EXPECT_EQ(data.data7, 0xe1f0);
}

TEST(Guid, TextAndBinaryFormsKeepOnlyValidGuids)
{
    // GTEST_SKIP returns from the test, so none of the checks below run on such a machine.
    if constexpr (std::endian::native != std::endian::little)
        GTEST_SKIP() << "the expected texts are written for a little-endian machine";
    LibraryScope library;
    struct Case
    {
        uint8_t bytes[16];
        const char* text; // "" when refused
    };
    // In the first case 3c 2d 1e 0f reads as the word 0x0f1e2d3c and 5a 4b as 0x4b5a. The second
    // has a single nonzero word, at bytes 8 and 9, which must land in the fourth group as 0a09.
    const Case cases[] = {
        // Each word in the machine's order: the first four bytes reversed, the later pairs swapped.
        {{0x3c, 0x2d, 0x1e, 0x0f, 0x5a, 0x4b, 0x78, 0x69, 0x96, 0x87, 0xb4, 0xa5, 0xd2, 0xc3, 0xf0, 0xe1},
         "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0x09, 0x0a, 0, 0, 0, 0, 0, 0}, "00000000-0000-0000-0a09-000000000000"},
        {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff},
         "ffffffff-ffff-ffff-ffff-ffffffffffff"},
        {{}, ""}, // the all-zero GUID is refused
    };
    for (const Case& c : cases)
    {
        // Starts from a valid text so that a refused assignment can be seen to clear it, not
        // merely to leave it alone.
        Guid guid(String("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0"));
        EXPECT_EQ(guid.assignBinary(c.bytes), *c.text != 0) << c.text;
        EXPECT_EQ(guid.getText(), c.text);
        EXPECT_EQ(Guid(c.bytes).getText(), c.text);
    }
    // A text: kept when it has the GUID's form (letters beyond hexadecimal included), else emptied.
    Guid guid;
    // Comes first so that the refused text on the next line has something to empty.
    EXPECT_TRUE(guid.assignText("zzzzzzzz-zzzz-zzzz-zzzz-zzzzzzzzzzzz"));
    EXPECT_FALSE(guid.assignText("0f1e2d3c"));
    EXPECT_TRUE(guid.getText().isEmpty());
    // 23 characters: whole groups with hyphens in the right places, but the last group is absent.
    EXPECT_TRUE(Guid(String("0f1e2d3c-4b5a-6978-8796")).getText().isEmpty());
    EXPECT_TRUE(library.lines().contains("GUID length does not comply: 0f1e2d3c-4b5a-6978-8796"));
}

TEST(ValueTypes, TimeEqualityAndDefaultErrorDetails)
{
    const TimeOfDay morning{7, 5, 9};
    EXPECT_TRUE((morning == TimeOfDay{7, 5, 9}));
    EXPECT_TRUE((morning != TimeOfDay{7, 5, 8}));
    EXPECT_TRUE((morning != TimeOfDay{8, 5, 9}));
    StringStream printed;
    // 23:59:59 is the last valid time, so no marker may follow it.
    printed << morning << "|" << TimeOfDay{23, 59, 59};
    EXPECT_EQ(printed.getString(), "07:05:09|23:59:59");

    const ErrorDetails unset;
    // Unset code and line are -1, which keeps them apart from a real 0.
    EXPECT_EQ(unset.code, -1);
    EXPECT_EQ(unset.message, "N/A");
    EXPECT_TRUE(unset.file.isEmpty());
    EXPECT_EQ(unset.line, -1);
}

TEST(Guid, HexadecimalFields)
{
    AssertRecorder asserts;
    EXPECT_EQ(hexToUInt16("FFFF"), 65535);
    // A foreign letter voids the whole number, whereas the hyphen in the next line ends it and
    // keeps the digits before it.
    EXPECT_EQ(hexToUInt16("12G4"), 0);
    EXPECT_EQ(hexToUInt16("1-23"), 1);
    EXPECT_EQ(hexToUInt32("FFFFFFFF"), 4294967295u);
    EXPECT_EQ(hexToUInt32("7fffffff"), 2147483647u);
    EXPECT_EQ(hexToUInt32("0000FFFF"), 65535u);
    // None of the calls so far may assert, not even the one with the foreign letter.
    EXPECT_TRUE(AssertRecorder::records().empty());
    // Five digits are too many for 16 bits even when the value fits: 1 is still returned. This
    // call and the overflowing one together make the two records.
    EXPECT_EQ(hexToUInt16("00001"), 1);
    EXPECT_EQ(hexToUInt16("1FFFF"), 0) << "overflow";
    EXPECT_EQ(AssertRecorder::records().size(), 2u);
}

TEST(TextRoutines, SmallHelpers)
{
    uint32_t state = 0;
    EXPECT_EQ(nextRandom(state), 208597855);
    // The state is passed by reference and advanced by the call; the number returned differs from
    // it.
    EXPECT_EQ(state, 1013904223u);

    EXPECT_TRUE(isUrlUnreserved('~'));
    EXPECT_FALSE(isUrlUnreserved(' '));
    EXPECT_FALSE(isUrlUnreserved('%'));
    // Negative where char is signed, so this guards against treating bytes above 0x7F as letters.
    EXPECT_FALSE(isUrlUnreserved('\xE9'));
    EXPECT_TRUE(isBase64Char('+'));
    EXPECT_FALSE(isBase64Char('='));
    EXPECT_TRUE(isLevelReachable(3, 1));
    EXPECT_FALSE(isLevelReachable(4, 3));
    EXPECT_FALSE(isLevelReachable(2, 0));

    const uint8_t data[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Starts at position 8 of 10, so a request for 5 bytes yields the two that remain, 8 and 9,
    // and the next one yields 0.
    MemoryReader reader{data, 10, 8};
    uint8_t out[5] = {};
    EXPECT_EQ(reader.read(out, 5), 2u);
    EXPECT_EQ(reader.position, 10u);
    EXPECT_EQ(out[1], 9);
    EXPECT_EQ(reader.read(out, 5), 0u);

    List<NarrowString> tokens;
    // With true the empty piece between the colons is dropped, leaving a and b; with false it
    // counts as a third token.
    splitText("a::b", tokens, ":", true);
    EXPECT_EQ(tokens.size(), 2u);
    // Emptied between calls so that each count belongs to one call, whether splitText appends or
    // replaces.
    tokens.clear();
    splitText("a::b", tokens, ":", false);
    EXPECT_EQ(tokens.size(), 3u);
    tokens.clear();
    // An empty text still gives one token when empty pieces are kept.
    splitText("", tokens, ":", false);
    EXPECT_EQ(tokens.size(), 1u);
    NarrowString padded("  x y ");
    // Only the leading blanks go; the trailing one stays.
    EXPECT_EQ(trimLeft(padded), "x y ");

    EXPECT_EQ(formatUnsignedLong(130364ul), "130364");
    // Just the low byte is printed: 0x1AB becomes ab.
    EXPECT_EQ(formatHexByte(0x1AB), "ab");
}

} // namespace
} // namespace avuservices

/*
 * Turns the text form of data tables into the binary table image. The work has two passes: fParse
 * reads the whole source into a list of tTable, and tBuilder then lays those tables out through
 * one ImageWriter, addressing everything by byte offset. Cells stay raw, with their escapes, until
 * the builder knows the column's kind, because list kinds split a cell again at commas or
 * semicolons. Both passes stop at the first fault and return false with a message; a parse fault
 * names its source line, a build fault its table, column and mostly its row.
 */
#include "tablec/TableCompiler.hpp"

#include "engine/resource/tables/tDataTableFile.hpp"
#include "lipwriter/ImageWriter.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>

namespace Ekr::Tools
{
// This text states rules that the code below enforces: the escapes of fBadEscapeColumn and
// fUnescape, the kind names of fKindOf and fGameEnumKind, and the ranges of fFitsIntegerColumn. A
// change to one of those has to be made here as well.
const char* const cTableSourceHelp =
    "The source form (.tab) is UTF-8 text, one line per row:\n"
    "\n"
    "  # a comment (a line whose first non-blank character is '#'); blank lines are skipped\n"
    "  [table Units]                  starts a table named Units; a file holds any number\n"
    "  row | Health:Int | Speed:n     the header: a label for the row-name column, then one\n"
    "                                 Name:Kind cell per column\n"
    "  grunt | 100 | 2.5              a row: its name, then one cell per column\n"
    "\n"
    "Cells are separated by '|' and trimmed of spaces and tabs. A row may stop early; an empty or\n"
    "missing cell is left unfilled (it reads as zero, empty or false). Inside a cell, '\\|', '\\,',\n"
    "'\\;', '\\\\', '\\n', '\\t' and '\\ ' stand for a bar, a comma, a semicolon, a backslash, a line\n"
    "feed, a tab and a blank that is kept at a cell's end; any other backslash is refused (so a\n"
    "Windows path is written with '\\\\' or with '/').\n"
    "\n"
    "Kinds (long name or short name):\n"
    "  String s          an interned string\n"
    "  StringArray s[]   strings separated by ','\n"
    "  UnicodeString u   display text (UTF-16 in the file)\n"
    "  Float n, Int      a number stored as a 32-bit float; an Int cell must read back as itself\n"
    "                    (rounded to a whole number in the 32-bit range)\n"
    "  FloatArray n[]    numbers separated by ','\n"
    "  Double N, BigInt  a number stored as a 64-bit float; a BigInt cell lies within the 64-bit\n"
    "                    integers (-2^63 up to below 2^64)\n"
    "  Filepath f        a path\n"
    "  Vector v          up to four numbers separated by ','; missing ones are 0\n"
    "  Bool b            true/false, yes/no or 1/0\n"
    "  DateTime dt       read back in local time; DateTimeUtc dtu: read back in UTC. The value is\n"
    "                    seconds since 1970-01-01 UTC or 'YYYY-MM-DD[ hh:mm[:ss]]' in UTC\n"
    "  GameEnum(N)       an enumerator's name in the game's enumeration number N\n"
    "  GameEnumArray(N)  enumerator names separated by ','\n"
    "  ForeignKey        a row of a table: 'file, table, row'\n"
    "  ForeignKeyArray   such keys separated by ';'\n"
    "  Json j            a JSON object, stored as its text and parsed when first read (a text\n"
    "                    that is no JSON object reads as an empty value)\n";

namespace
{
using namespace lip;
namespace FixedId = Rtti::FixedId;

// The kind decides how a cell is read and which record a column becomes. Some kinds share a record
// and differ only in checks or a flag: cInt is stored like cFloat, cBigInt like cDouble, and
// cDateTimeUtc like cDateTime.
enum class tKind
{
    cString,
    cStringArray,
    cUnicode,
    cFloat,
    cInt,
    cFloatArray,
    cDouble,
    cBigInt,
    cPath,
    cVector,
    cBool,
    cDateTime,
    cDateTimeUtc,
    cGameEnum,
    cGameEnumArray,
    cForeignKey,
    cForeignKeyArray,
    cJson,
};

struct tColumn
{
    std::string mName;
    // Has no default: fParse sets it through fKindOf or fGameEnumKind before the column joins its
    // table.
    tKind mKind;
    // Written to the image for the two enumeration kinds only; it stays 0 for the others.
    u32 mEnumType = 0;
};

// mRowNames and mCells grow together, one entry each per row. An entry of mCells may be shorter
// than mColumns when the row stops early; fTable supplies the rest as unfilled cells.
struct tTable
{
    std::string mName;
    std::vector<tColumn> mColumns;
    // False until the first line after the [table] line that is neither blank nor a comment; that
    // line is taken as the header and the later ones as rows.
    bool mHaveHeader = false;
    std::vector<std::string> mRowNames;
    // Per row, per column: the raw (still escaped) cell, or nothing when unfilled.
    std::vector<std::vector<std::optional<std::string>>> mCells;
};

// "GameEnum(7)" or "GameEnumArray(7)": the kind and the enumeration's number.
bool fGameEnumKind(std::string_view name, tColumn& column)
{
    for (const auto& [prefix, kind] : {std::pair{std::string_view("GameEnum("), tKind::cGameEnum},
                                       std::pair{std::string_view("GameEnumArray("), tKind::cGameEnumArray}})
    {
        // The opening bracket is part of the prefix, so "GameEnumArray(7)" cannot match the
        // shorter name. The size test asks for at least one character between the brackets:
        // "GameEnum()" has 10 characters, which is not more than 9 + 1.
        if (name.starts_with(prefix) && name.ends_with(")") && name.size() > prefix.size() + 1)
        {
            // strtoul needs a terminated string, which a view does not give. For "GameEnum(7)"
            // this copies 11 - 9 - 1 = 1 character, the "7".
            const std::string number(name.substr(prefix.size(), name.size() - prefix.size() - 1));
            char* end = nullptr;
            const unsigned long value = std::strtoul(number.c_str(), &end, 10);
            // Anything left after the digits refuses the kind, as does a number that would not
            // survive the cast to 32 bits.
            if (*end != 0 || value > 0xFFFFFFFFul)
            {
                return false;
            }
            column.mKind = kind;
            column.mEnumType = static_cast<u32>(value);
            return true;
        }
    }
    return false;
}

std::optional<tKind> fKindOf(std::string_view name)
{
    // Names are matched with their case: "n" is a 32-bit float and "N" a 64-bit one. The
    // enumeration kinds are not listed because they carry a number; fParse tries fGameEnumKind
    // when nothing is found here.
    static const std::map<std::string_view, tKind> cKinds = {
        {"String", tKind::cString},
        {"s", tKind::cString},
        {"StringArray", tKind::cStringArray},
        {"s[]", tKind::cStringArray},
        {"s[...]", tKind::cStringArray},
        {"UnicodeString", tKind::cUnicode},
        {"u", tKind::cUnicode},
        {"Float", tKind::cFloat},
        {"Int", tKind::cInt},
        {"n", tKind::cFloat},
        {"FloatArray", tKind::cFloatArray},
        {"n[]", tKind::cFloatArray},
        {"n[...]", tKind::cFloatArray},
        {"Double", tKind::cDouble},
        {"BigInt", tKind::cBigInt},
        {"N", tKind::cDouble},
        {"Filepath", tKind::cPath},
        {"f", tKind::cPath},
        {"Vector", tKind::cVector},
        {"v", tKind::cVector},
        {"Bool", tKind::cBool},
        {"b", tKind::cBool},
        {"DateTime", tKind::cDateTime},
        {"dt", tKind::cDateTime},
        {"DateTimeUtc", tKind::cDateTimeUtc},
        {"ForeignKey", tKind::cForeignKey},
        {"ForeignKeyArray", tKind::cForeignKeyArray},
        {"dtu", tKind::cDateTimeUtc},
        {"Json", tKind::cJson},
        {"j", tKind::cJson},
    };
    const auto found = cKinds.find(name);
    return found == cKinds.end() ? std::nullopt : std::optional<tKind>(found->second);
}

std::string_view fTrim(std::string_view text)
{
    // An escaped blank at the front begins with its backslash, so this loop stops before it
    // without a special test.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    {
        text.remove_prefix(1);
    }
    // A trailing blank that an escape keeps is not trimmed.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t') &&
           !(text.size() >= 2 && text[text.size() - 2] == '\\'))
    {
        text.remove_suffix(1);
    }
    return text;
}

// Splits at every separator that no backslash escapes; the parts keep their escapes.
std::vector<std::string> fSplit(std::string_view text, char separator)
{
    // There is always a first part, so an empty text gives one empty part rather than none, and
    // "a||b" split at the bar gives three with the middle one empty.
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        // Both characters of an escape are copied together, so the second is never tested as a
        // separator: "a\|b|c" gives "a\|b" and "c". Keeping the backslash lets a part be split
        // again later at another separator.
        if (text[i] == '\\' && i + 1 < text.size())
        {
            parts.back() += text[i];
            parts.back() += text[++i];
        }
        else if (text[i] == separator)
        {
            parts.emplace_back();
        }
        else
        {
            parts.back() += text[i];
        }
    }
    for (std::string& part : parts)
    {
        part = std::string(fTrim(part));
    }
    return parts;
}

// Must run once, and after all splitting: done earlier, an escaped comma would look like a
// separator, and done twice, a backslash that was written doubled would be taken for the start of
// a new escape.
std::string fUnescape(std::string_view text)
{
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '\\' && i + 1 < text.size())
        {
            const char next = text[++i];
            // Characters other than n and t stand for themselves. Unknown escapes do not get this
            // far, since fParse refuses the line through fBadEscapeColumn first.
            result += next == 'n' ? '\n' : next == 't' ? '\t' : next;
        }
        else
        {
            result += text[i];
        }
    }
    return result;
}

bool fNumber(std::string_view text, f64& value)
{
    const std::string copy = fUnescape(text);
    // Without this test an empty text would pass as 0, because strtod then stops at the start,
    // which is also the end.
    if (copy.empty())
    {
        return false;
    }
    char* end = nullptr;
    // strtod sets errno when a number is out of range but does not clear it on success, so an
    // older value would refuse a good number.
    errno = 0;
    value = std::strtod(copy.c_str(), &end);
    // The whole text has to be used up, so "2.5x" is refused. The last test turns away "inf" and
    // "nan", which strtod itself accepts.
    return end == copy.c_str() + copy.size() && errno == 0 && std::isfinite(value);
}

// Accepts just the listed spellings, so "tRUE" is no boolean. The value is left untouched when the
// word is refused.
bool fBool(std::string_view text, bool& value)
{
    const std::string word = fUnescape(text);
    if (word == "true" || word == "yes" || word == "1" || word == "True" || word == "TRUE")
    {
        value = true;
        return true;
    }
    if (word == "false" || word == "no" || word == "0" || word == "False" || word == "FALSE")
    {
        value = false;
        return true;
    }
    return false;
}

bool fDateTime(std::string_view text, u64& value)
{
    const std::string word = fUnescape(text);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char tail = 0;
    const int fields =
        std::sscanf(word.c_str(), "%d-%d-%d %d:%d:%d%c", &year, &month, &day, &hour, &minute, &second, &tail);
    // Three fields are a date, five add hours and minutes, six add seconds. Four would be an hour
    // without minutes and is refused, and seven means that something follows the seconds, as in
    // "2024-05-01 12:30:15Z". A plain count of seconds fills one field and goes on to the number
    // branch.
    if (fields >= 3 && fields != 4 && fields <= 6 && month >= 1 && month <= 12 && day >= 1 && day <= 31)
    {
        std::tm calendar{};
        calendar.tm_year = year - 1900;
        calendar.tm_mon = month - 1;
        calendar.tm_mday = day;
        calendar.tm_hour = hour;
        calendar.tm_min = minute;
        calendar.tm_sec = second;
        // timegm reads the fields as UTC, so the result does not depend on the time zone of the
        // machine that compiles. "1970-01-02" becomes year 70, month 0, day 2 and gives 86400.
        const std::time_t time = timegm(&calendar);
        // The stored time is unsigned, so a date before 1970 has no value to take; timegm's
        // failure result of -1 ends here too.
        if (time < 0)
        {
            return false;
        }
        value = static_cast<u64>(time);
        return true;
    }
    f64 number = 0;
    // A count of seconds has to be whole and not negative: "1.5" and "-1" are both refused.
    if (fNumber(text, number) && number >= 0 && number == std::floor(number))
    {
        value = static_cast<u64>(number);
        return true;
    }
    return false;
}

// Whether an integer column takes the number; when not, `error` says why. An Int cell is read
// rounded to a whole number of 32 bits from its 32-bit float, so the stored float must give
// the number's own rounding; a BigInt cell is read as a 64-bit integer.
bool fFitsIntegerColumn(tKind kind, f64 number, std::string& error)
{
    if (kind == tKind::cInt)
    {
        // Halves go up: 2.5 becomes 3 and -2.5 becomes -2. The range is tested before the cast to
        // 32 bits below, since converting a value outside it is undefined.
        const f64 rounded = std::floor(number + 0.5);
        if (rounded < -2147483648.0 || rounded > 2147483647.0)
        {
            error = "does not fit an Int column (-2147483648 to 2147483647)";
            return false;
        }
        // Catches whole numbers that a 32-bit float cannot hold: 16777217 is stored as 16777216,
        // which no longer equals the number's own rounding.
        if (fRoundCellToInt(static_cast<f32>(number)) != static_cast<s32>(rounded))
        {
            error = "does not fit an Int column: its 32-bit float reads back as " +
                    std::to_string(fRoundCellToInt(static_cast<f32>(number)));
            return false;
        }
    }
    // The range joins those of signed and unsigned 64-bit integers. The upper bound is exclusive
    // because 2^64 is itself a 64-bit float: the text 18446744073709551615 is rounded up to it by
    // fNumber and is therefore refused.
    if (kind == tKind::cBigInt && (number < -9223372036854775808.0 || number >= 18446744073709551616.0))
    {
        error = "does not fit a BigInt column (-2^63 up to below 2^64)";
        return false;
    }
    return true;
}

// UTF-8 to UTF-16; false for malformed input.
bool fUtf16(std::string_view text, std::u16string& units)
{
    // The step is missing from the loop head because each character advances by its own length at
    // the end of the body.
    for (std::size_t i = 0; i < text.size();)
    {
        const auto lead = static_cast<unsigned char>(text[i]);
        u32 code = 0;
        std::size_t length = 0;
        if (lead < 0x80)
        {
            code = lead, length = 1;
        }
        else if ((lead & 0xE0) == 0xC0)
        {
            // The lead byte tells the length and gives the top bits; each following byte adds six
            // more. The bytes C3 A9 give 3, then 3 << 6 | 0x29 = 0xE9.
            code = lead & 0x1Fu, length = 2;
        }
        else if ((lead & 0xF0) == 0xE0)
        {
            code = lead & 0x0Fu, length = 3;
        }
        else if ((lead & 0xF8) == 0xF0)
        {
            code = lead & 0x07u, length = 4;
        }
        else
        {
            // A byte that can only continue a character, or one from 0xF8 up, cannot start one.
            return false;
        }
        // Has to come before the loop, which would otherwise read past the end when the text stops
        // inside a character.
        if (i + length > text.size())
        {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k)
        {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
            {
                return false;
            }
            code = code << 6 | (next & 0x3Fu);
        }
        if (code >= 0x10000)
        {
            // Codes above 0xFFFF take two units, ten bits in each. 0x1F600 less 0x10000 is 0xF600,
            // which gives 0xD83D and 0xDE00.
            code -= 0x10000;
            units += static_cast<char16_t>(0xD800 + (code >> 10));
            units += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        }
        else
        {
            units += static_cast<char16_t>(code);
        }
        i += length;
    }
    return true;
}

// Holds the image being written and the offsets of texts already placed in it. The entries refer
// to this one image, so a builder serves one compilation.
class tBuilder
{
public:
    bool fBuild(const std::vector<tTable>& tables, std::vector<u8>& image, std::string& error)
    {
        // The root record comes first and lies at offset 0: its fields are addressed below by
        // their plain offsetof. That is also why fColumn can use 0 to report failure, as no column
        // can lie there.
        mWriter.fRoot<tDataTableFile>();
        mWriter.fFileHeader(FixedId::tDataTableFile, cDataTableFileVersion);
        // A source without tables is no fault; it gives an image with just the root and its
        // header.
        if (!tables.empty())
        {
            const u32 items = mWriter.fArray<Ptr<tDataTable>>(offsetof(tDataTableFile, mTables),
                                                              static_cast<u32>(tables.size()));
            for (std::size_t t = 0; t < tables.size(); ++t)
            {
                const u32 table = mWriter.fRun<tDataTable>();
                // References in the image take 4 bytes, hence the step of 4 here and in the other
                // loops over pointers and strings.
                mWriter.fPoint(items + static_cast<u32>(4 * t), table);
                if (!fTable(tables[t], table, error))
                {
                    // Each level puts its own name in front, so a fault reads like " table Units:
                    // column Speed: row 0: not a number: x". The output image is not assigned in
                    // that case.
                    error = " table " + tables[t].mName + ": " + error;
                    return false;
                }
            }
        }
        image = mWriter.fFinish();
        return true;
    }

private:
    void fNames(u32 field, const std::vector<std::string>& names)
    {
        if (names.empty())
        {
            return;
        }
        const u32 items = mWriter.fArray<Str>(field, static_cast<u32>(names.size()));
        for (std::size_t i = 0; i < names.size(); ++i)
        {
            mWriter.fSetStr(items + static_cast<u32>(4 * i), names[i]);
        }
    }

    // Cells with equal text share one entry: the first use writes it and later ones get the same
    // offset back. String and GameEnum columns come through here.
    u32 fStringEntry(const std::string& text)
    {
        const auto found = mStringEntries.find(text);
        if (found != mStringEntries.end())
        {
            return found->second;
        }
        const u32 entry = mWriter.fStringEntry(text);
        mStringEntries.emplace(text, entry);
        return entry;
    }

    // Kept apart from fStringEntry because paths are written by a different writer call; the same
    // text used as a string and as a path gets an entry of each sort.
    u32 fPathEntry(const std::string& text)
    {
        const auto found = mPathEntries.find(text);
        if (found != mPathEntries.end())
        {
            return found->second;
        }
        const u32 entry = mWriter.fPathEntry(text);
        mPathEntries.emplace(text, entry);
        return entry;
    }

    template <typename T>
    u32 fValues(u32 column, u32 rows)
    {
        // The column records used with this helper keep their value array 16 bytes in, so a new
        // one has to do so too, or be written by its own offsetof as the boolean column is. With
        // no rows no array is made, and the 0 goes unused because the callers' row loops do not
        // run.
        return rows == 0 ? 0 : mWriter.fArray<T>(column + 16, rows);
    }

    bool fTable(const tTable& source, u32 table, std::string& error)
    {
        mWriter.fSetStr(table + offsetof(tDataTable, mName), source.mName);
        std::vector<std::string> columnNames;
        for (const tColumn& column : source.mColumns)
        {
            columnNames.push_back(column.mName);
        }
        fNames(table + offsetof(tDataTable, mColNames), columnNames);
        fNames(table + offsetof(tDataTable, mRowNames), source.mRowNames);
        // A header with nothing but the row label is allowed; such a table keeps its name and row
        // names and has no cell arrays.
        if (source.mColumns.empty())
        {
            return true;
        }
        const u32 columns = mWriter.fArray<Ptr<tDataTableCellArray>>(
            table + offsetof(tDataTable, mCellArrays), static_cast<u32>(source.mColumns.size()));
        for (std::size_t c = 0; c < source.mColumns.size(); ++c)
        {
            // The source is held by row and the image by column, so the cells are gathered anew
            // for each column. Short rows are padded here, which gives fColumn exactly one entry
            // per row.
            std::vector<std::optional<std::string>> cells;
            for (const auto& row : source.mCells)
            {
                cells.push_back(c < row.size() ? row[c] : std::nullopt);
            }
            const u32 column = fColumn(source.mColumns[c], cells, error);
            if (column == 0)
            {
                error = "column " + source.mColumns[c].mName + ": " + error;
                return false;
            }
            mWriter.fPoint(columns + static_cast<u32>(4 * c), column);
        }
        return true;
    }

    template <typename T>
    u32 fRecord()
    {
        return mWriter.fRecords<T>();
    }

    // The column record, or 0 with the error set.
    u32 fColumn(const tColumn& source, const std::vector<std::optional<std::string>>& cells,
                std::string& error)
    {
        const tKind kind = source.mKind;
        const auto rows = static_cast<u32>(cells.size());
        u32 column = 0;
        switch (kind)
        {
            case tKind::cString:
            case tKind::cPath:
            case tKind::cGameEnum:
            {
                // The three kinds differ only in their record and in where the text is kept: one
                // pointer per row in each case. An enumerator's name is stored as text and is not
                // compared with the enumeration here.
                const bool path = kind == tKind::cPath;
                column = path                       ? fRecord<tDataTableCellArrayFilePathPtr>()
                         : kind == tKind::cGameEnum ? fRecord<tDataTableCellArrayGameEnum>()
                                                    : fRecord<tDataTableCellArrayStringPtr>();
                const u32 values = fValues<Ptr<void>>(column, rows);
                for (u32 r = 0; r < rows; ++r)
                {
                    if (cells[r])
                    {
                        const std::string text = fUnescape(*cells[r]);
                        mWriter.fPoint(values + 4 * r, path ? fPathEntry(text) : fStringEntry(text));
                    }
                }
                break;
            }
            // The text is stored without being parsed, so bad JSON is not reported. The cell is
            // not split again, so its commas need no escape, but a backslash of the JSON itself
            // has to be doubled in the source.
            case tKind::cJson:
            {
                column = fRecord<tDataTableCellArrayJson>();
                const u32 values = fValues<Str>(column, rows);
                for (u32 r = 0; r < rows; ++r)
                {
                    if (cells[r])
                    {
                        mWriter.fSetStr(values + 4 * r, fUnescape(*cells[r]));
                    }
                }
                break;
            }
            case tKind::cStringArray:
            case tKind::cFloatArray:
            case tKind::cGameEnumArray:
            {
                const bool strings = kind != tKind::cFloatArray;
                column = kind == tKind::cStringArray     ? fRecord<tDataTableCellArrayStringPtrArray>()
                         : kind == tKind::cGameEnumArray ? fRecord<tDataTableCellArrayGameEnumArray>()
                                                         : fRecord<tDataTableCellArrayNumericArray>();
                // Array<u32> stands in for the three element types, which each take 4 bytes; the
                // array field itself takes 8 bytes per row.
                const u32 values = fValues<Array<u32>>(column, rows);
                for (u32 r = 0; r < rows; ++r)
                {
                    if (!cells[r])
                    {
                        continue;
                    }
                    // A filled cell gives at least one item. "a,,b" is three strings with an empty
                    // one in the middle, whereas an empty item in a FloatArray is refused as no
                    // number.
                    const std::vector<std::string> items = fSplit(*cells[r], ',');
                    const u32 run = mWriter.fArray<u32>(values + 8 * r, static_cast<u32>(items.size()));
                    for (std::size_t i = 0; i < items.size(); ++i)
                    {
                        f64 number = 0;
                        if (strings)
                        {
                            mWriter.fSetStr(run + static_cast<u32>(4 * i), fUnescape(items[i]));
                        }
                        else if (fNumber(items[i], number))
                        {
                            mWriter.fWrite<f32>(run + static_cast<u32>(4 * i), static_cast<f32>(number));
                        }
                        else
                        {
                            // The row is an index from 0 into the table's rows, not a line of the
                            // source, since the builder no longer knows the lines.
                            error = "row " + std::to_string(r) + ": not a number: " + items[i];
                            return 0;
                        }
                    }
                }
                break;
            }
            case tKind::cUnicode:
            {
                column = fRecord<tDataTableCellArrayUnicodeString>();
                const u32 values = fValues<lip::tLocalizedString>(column, rows);
                for (u32 r = 0; r < rows; ++r)
                {
                    std::u16string units;
                    if (!cells[r])
                    {
                        continue;
                    }
                    if (!fUtf16(fUnescape(*cells[r]), units))
                    {
                        error = "row " + std::to_string(r) + ": not UTF-8";
                        return 0;
                    }
                    // One unit more than the text needs is reserved for its end, and the loop
                    // fills those before it: "ab" takes three. A character written as a pair
                    // counts as two.
                    const u32 run =
                        mWriter.fArray<char16_t>(values + 8 * r, static_cast<u32>(units.size() + 1));
                    for (std::size_t i = 0; i < units.size(); ++i)
                    {
                        mWriter.fWrite<char16_t>(run + static_cast<u32>(2 * i), units[i]);
                    }
                }
                break;
            }
            case tKind::cFloat:
            case tKind::cInt:
            case tKind::cDouble:
            case tKind::cBigInt:
            {
                const bool wide = kind == tKind::cDouble || kind == tKind::cBigInt;
                column = wide ? fRecord<tDataTableCellArrayDoubleNumeric>()
                              : fRecord<tDataTableCellArrayNumeric>();
                // The element size chosen here has to agree with the steps of 8 and 4 bytes used
                // for writing below.
                const u32 values = wide ? fValues<f64>(column, rows) : fValues<f32>(column, rows);
                for (u32 r = 0; r < rows; ++r)
                {
                    f64 number = 0;
                    if (!cells[r])
                    {
                        continue;
                    }
                    if (!fNumber(*cells[r], number))
                    {
                        error = "row " + std::to_string(r) + ": not a number: " + *cells[r];
                        return 0;
                    }
                    // The check needs the number as read, before it is narrowed to 32 bits. It
                    // does not change the number: 2.6 in an Int column passes and is stored as
                    // 2.6, to be rounded on reading.
                    if (std::string why; !fFitsIntegerColumn(kind, number, why))
                    {
                        error = "row " + std::to_string(r) + ": " + *cells[r] + " " + why;
                        return 0;
                    }
                    if (wide)
                    {
                        mWriter.fWrite<f64>(values + 8 * r, number);
                    }
                    else
                    {
                        mWriter.fWrite<f32>(values + 4 * r, static_cast<f32>(number));
                    }
                }
                break;
            }
            case tKind::cVector:
            {
                column = fRecord<tDataTableCellArrayVector4>();
                const u32 values = fValues<Math::tVec4f>(column, rows);
                for (u32 r = 0; r < rows; ++r)
                {
                    if (!cells[r])
                    {
                        continue;
                    }
                    const std::vector<std::string> parts = fSplit(*cells[r], ',');
                    f32 components[4] = {};
                    // Tested before the loop, which would otherwise write past the four
                    // components. Missing ones keep their 0, so "1,2" gives 1, 2, 0, 0, but a gap
                    // as in "1,,3" is refused as no number.
                    if (parts.size() > 4)
                    {
                        error = "row " + std::to_string(r) + ": more than four components";
                        return 0;
                    }
                    for (std::size_t i = 0; i < parts.size(); ++i)
                    {
                        f64 number = 0;
                        if (!fNumber(parts[i], number))
                        {
                            error = "row " + std::to_string(r) + ": not a number: " + parts[i];
                            return 0;
                        }
                        components[i] = static_cast<f32>(number);
                    }
                    mWriter.fWrite(values + 16 * r,
                                   Math::tVec4f(components[0], components[1], components[2], components[3]));
                }
                break;
            }
            case tKind::cForeignKey:
            case tKind::cForeignKeyArray:
            {
                const bool list = kind == tKind::cForeignKeyArray;
                column = list ? fRecord<tDataTableCellArrayForeignKeyArray>()
                              : fRecord<tDataTableCellArrayForeignKey>();
                const u32 values = list ? fValues<Array<u32>>(column, rows)
                                        : fValues<lip::tDataTableForeignKey>(column, rows);
                for (u32 r = 0; r < rows; ++r)
                {
                    if (!cells[r])
                    {
                        continue;
                    }
                    // A single key is handled as a list of one, so the loop below serves both
                    // kinds. A semicolon after the last key of a list adds an empty key, which
                    // then fails the test for three parts.
                    const std::vector<std::string> keys =
                        list ? fSplit(*cells[r], ';') : std::vector<std::string>{*cells[r]};
                    // A list keeps an array field per row and its keys in a run elsewhere; single
                    // keys lie side by side in the value array itself.
                    const u32 run = list ? mWriter.fArray<lip::tDataTableForeignKey>(
                                               values + 8 * r, static_cast<u32>(keys.size()))
                                         : values + static_cast<u32>(sizeof(lip::tDataTableForeignKey)) * r;
                    for (std::size_t k = 0; k < keys.size(); ++k)
                    {
                        // This second split relies on the first having kept the escapes, so a file
                        // name may hold an escaped comma. Whether the named row exists is not
                        // checked.
                        const std::vector<std::string> parts = fSplit(keys[k], ',');
                        if (parts.size() != 3)
                        {
                            error = "row " + std::to_string(r) + ": a key is file, table, row: " + keys[k];
                            return 0;
                        }
                        const u32 key = run + static_cast<u32>(k * sizeof(lip::tDataTableForeignKey));
                        mWriter.fSetPath(key + offsetof(lip::tDataTableForeignKey, TableKey) +
                                             offsetof(lip::tDataTableKey, File),
                                         fUnescape(parts[0]));
                        mWriter.fSetStr(key + offsetof(lip::tDataTableForeignKey, TableKey) +
                                            offsetof(lip::tDataTableKey, TableId),
                                        fUnescape(parts[1]));
                        mWriter.fSetStr(key + offsetof(lip::tDataTableForeignKey, RowKey),
                                        fUnescape(parts[2]));
                    }
                }
                break;
            }
            case tKind::cBool:
            {
                column = fRecord<tDataTableCellArrayBoolean>();
                // Rounds up to whole words: 32 rows take one word and 33 take two.
                std::vector<u32> words((rows + 31) / 32);
                for (u32 r = 0; r < rows; ++r)
                {
                    bool value = false;
                    // An unfilled cell keeps a 0 bit, the same as false; the filled bits written
                    // at the end tell the two apart.
                    if (cells[r] && !fBool(*cells[r], value))
                    {
                        error = "row " + std::to_string(r) + ": not a boolean: " + *cells[r];
                        return 0;
                    }
                    words[r / 32] |= value ? 1u << (r % 32) : 0u;
                }
                // The count is of rows, not of words, because the last word may be partly used.
                mWriter.fWrite<u32>(column + offsetof(tDataTableCellArrayBoolean, mValueCount), rows);
                fBits(column + offsetof(tDataTableCellArrayBoolean, mValues), words);
                break;
            }
            case tKind::cDateTime:
            case tKind::cDateTimeUtc:
            {
                column = fRecord<tDataTableCellArrayDateTime>();
                const u32 values = fValues<u64>(column, rows);
                for (u32 r = 0; r < rows; ++r)
                {
                    u64 time = 0;
                    if (!cells[r])
                    {
                        continue;
                    }
                    if (!fDateTime(*cells[r], time))
                    {
                        error = "row " + std::to_string(r) + ": not a date: " + *cells[r];
                        return 0;
                    }
                    mWriter.fWrite<u64>(values + 8 * r, time);
                }
                // The flag is the one difference between the two date kinds; their cells are read
                // alike, as UTC.
                mWriter.fWrite<u32>(column + offsetof(tDataTableCellArrayDateTime, mFlags),
                                    kind == tKind::cDateTimeUtc ? 1u : 0u);
                break;
            }
        }
        if (kind == tKind::cGameEnum || kind == tKind::cGameEnumArray)
        {
            // Both kinds keep the enumeration's number right after their values.
            mWriter.fWrite<u32>(column + offsetof(tDataTableCellArrayGameEnum, mEnumType), source.mEnumType);
        }
        // One bit per row given a value.
        std::vector<u32> filled((rows + 31) / 32);
        // Row r is bit r % 32 of word r / 32, so row 33 is bit 1 of word 1. A cell written as 0
        // sets its bit and an empty one does not, though both have the value zero.
        for (u32 r = 0; r < rows; ++r)
        {
            filled[r / 32] |= cells[r] ? 1u << (r % 32) : 0u;
        }
        mWriter.fWrite<u32>(column + offsetof(tDataTableCellArray, mFilledCellsCount), rows);
        fBits(column + offsetof(tDataTableCellArray, mFilledCells), filled);
        return column;
    }

    void fBits(u32 field, const std::vector<u32>& words)
    {
        // A table without rows has no words, and its field is then left as it is.
        if (words.empty())
        {
            return;
        }
        const u32 run = mWriter.fArray<u32>(field, static_cast<u32>(words.size()));
        for (std::size_t i = 0; i < words.size(); ++i)
        {
            mWriter.fWrite<u32>(run + static_cast<u32>(4 * i), words[i]);
        }
    }

    ImageWriter mWriter;
    std::map<std::string, u32> mStringEntries;
    std::map<std::string, u32> mPathEntries;
};

// The 1-based column of the first backslash that starts no escape of the source form, or 0.
std::size_t fBadEscapeColumn(std::string_view line)
{
    // Gives the place of the fault rather than a yes or no, so that fParse can name the column:
    // for "a\qb" it is 2.
    for (std::size_t i = 0; i < line.size(); ++i)
    {
        if (line[i] != '\\')
        {
            continue;
        }
        // The end of the line is tested first, since the second test reads the character after the
        // backslash. A tab may be escaped like a blank, which keeps it at a cell's end.
        if (i + 1 == line.size() ||
            std::string_view("|,;\\nt \t").find(line[i + 1]) == std::string_view::npos)
        {
            return i + 1;
        }
        // Steps over the escaped character, so that the second backslash of a pair does not count
        // as the start of another escape.
        ++i;
    }
    return 0;
}

bool fParse(std::string_view source, std::vector<tTable>& tables, std::string& error)
{
    u32 lineNumber = 0;
    while (!source.empty())
    {
        const std::size_t end = source.find('\n');
        std::string_view line = source.substr(0, end);
        // The last line may lack a line feed; the rest of the source is then used up, which ends
        // the loop.
        source.remove_prefix(end == std::string_view::npos ? source.size() : end + 1);
        ++lineNumber;
        // Lines ending in a carriage return and a line feed would otherwise keep the return in
        // their last cell.
        if (!line.empty() && line.back() == '\r')
        {
            line.remove_suffix(1);
        }
        const std::string_view trimmed = fTrim(line);
        // Skipped lines are still counted, and a comment may hold any backslash because it is left
        // before the escape check.
        if (trimmed.empty() || trimmed.front() == '#')
        {
            continue;
        }
        const auto fail = [&](const std::string& message)
        {
            error = std::to_string(lineNumber) + ": " + message;
            return false;
        };
        // Runs on the untrimmed line so that the column counts from the line's true start, and
        // before any splitting, so the later steps meet known escapes only.
        if (const std::size_t column = fBadEscapeColumn(line); column != 0)
        {
            const std::string_view escape = line.substr(column - 1, 2);
            error = std::to_string(lineNumber) + ":" + std::to_string(column) + ": " +
                    (escape.size() < 2 ? std::string("a backslash ends the line")
                                       : "unknown escape " + std::string(escape)) +
                    " (a backslash itself is written \\\\)";
            return false;
        }
        if (trimmed.starts_with("[table ") && trimmed.back() == ']')
        {
            tTable& table = tables.emplace_back();
            // The prefix takes 7 characters and the closing bracket one: "[table Units]" has 13,
            // which leaves 13 - 8 = 5 for the name.
            table.mName = std::string(fTrim(trimmed.substr(7, trimmed.size() - 8)));
            if (table.mName.empty())
            {
                return fail("a table needs a name");
            }
            continue;
        }
        if (tables.empty())
        {
            return fail("rows before the first [table NAME] line");
        }
        tTable& table = tables.back();
        const std::vector<std::string> cells = fSplit(trimmed, '|');
        if (!table.mHaveHeader)
        {
            table.mHaveHeader = true;
            // Starts at 1 because the first cell is just the label of the row-name column and is
            // dropped.
            for (std::size_t i = 1; i < cells.size(); ++i)
            {
                // The last colon divides name and kind, so a column name may itself hold one:
                // "a:b:Int" is the column "a:b" of kind Int.
                const std::size_t colon = cells[i].rfind(':');
                if (colon == std::string::npos)
                {
                    return fail("a column is Name:Kind: " + cells[i]);
                }
                const std::string_view kindText = fTrim(std::string_view(cells[i]).substr(colon + 1));
                tColumn column;
                column.mName = fUnescape(fTrim(std::string_view(cells[i]).substr(0, colon)));
                if (const std::optional<tKind> kind = fKindOf(kindText))
                {
                    column.mKind = *kind;
                }
                else if (!fGameEnumKind(kindText, column))
                {
                    return fail("unknown kind in " + cells[i]);
                }
                if (column.mName.empty())
                {
                    return fail("a column needs a name");
                }
                table.mColumns.push_back(column);
            }
            continue;
        }
        // The extra one is the row's name. Fewer cells are accepted, as the row may stop early.
        if (cells.size() > table.mColumns.size() + 1)
        {
            return fail("more cells than columns");
        }
        const std::string rowName = fUnescape(cells[0]);
        if (rowName.empty())
        {
            return fail("a row needs a name");
        }
        table.mRowNames.push_back(rowName);
        auto& row = table.mCells.emplace_back();
        for (std::size_t i = 1; i < cells.size(); ++i)
        {
            // An empty cell becomes unfilled here, before any kind is looked at, so an empty text
            // cannot be given as a value of its own.
            row.push_back(cells[i].empty() ? std::nullopt : std::optional<std::string>(cells[i]));
        }
    }
    return true;
}
} // namespace

// Nothing is written until the whole source has parsed, and the caller's image is assigned only
// when the build succeeds, so a failure leaves it as it was.
bool fCompileTableSource(std::string_view source, std::vector<u8>& image, std::string& error)
{
    std::vector<tTable> tables;
    if (!fParse(source, tables, error))
    {
        return false;
    }
    tBuilder builder;
    return builder.fBuild(tables, image, error);
}
} // namespace Ekr::Tools

/*
 * Decides whether a line of text may break before a given UTF-16 unit. A sorted table flags the
 * characters that may not start or may not end a line, and a character without a row has no such
 * limit. fMayBreakBefore joins those flags with the tests for spaces, wide characters and hyphens,
 * and treats the straight double quote by its neighbours. Nothing here keeps state, and a decision
 * looks at most two units back and one ahead.
 */
#include "engine/ui/canvas/TextLineBreaks.hpp"

#include <algorithm>
#include <iterator>

namespace Ekr::Gfx::TextLineBreaks
{
namespace
{
// The values are bits, so one row can carry both: U+0027, U+002F and U+FFE0 may neither start nor
// end a line.
enum : u8
{
    cNoStart = 1,
    cNoEnd = 2,
};

struct tRow
{
    char16_t mCode;
    u8 mFlags;
};

// Sorted by code point for the binary search.
constexpr tRow cRows[] = {
    {0x0021, cNoStart}, {0x0024, cNoEnd},
    {0x0025, cNoStart}, {0x0027, cNoStart | cNoEnd},
    {0x0028, cNoEnd},   {0x0029, cNoStart},
    {0x002E, cNoStart}, {0x002F, cNoStart | cNoEnd},
    {0x003A, cNoStart}, {0x003B, cNoStart},
    {0x003F, cNoStart}, {0x005B, cNoEnd},
    {0x005C, cNoEnd},   {0x005D, cNoStart},
    {0x007B, cNoEnd},   {0x007D, cNoStart},
    {0x00A2, cNoStart}, {0x00A3, cNoEnd},
    {0x00A5, cNoEnd},   {0x00A7, cNoEnd},
    {0x00A8, cNoStart}, {0x00A9, cNoStart},
    {0x00AE, cNoStart}, {0x00B0, cNoStart},
    {0x00B7, cNoStart}, {0x02C7, cNoStart},
    {0x02C9, cNoStart}, {0x2013, cNoStart},
    {0x2014, cNoStart}, {0x2015, cNoStart},
    {0x2016, cNoStart}, {0x2018, cNoEnd},
    {0x2019, cNoStart}, {0x201C, cNoEnd},
    {0x201D, cNoStart}, {0x2025, cNoStart},
    {0x2026, cNoStart}, {0x2027, cNoStart},
    {0x2032, cNoStart}, {0x2033, cNoStart},
    {0x2035, cNoEnd},   {0x2103, cNoStart},
    {0x2122, cNoStart}, {0x2236, cNoStart},
    {0x2574, cNoStart}, {0x266F, cNoEnd},
    {0x3001, cNoStart}, {0x3002, cNoStart},
    {0x3003, cNoStart}, {0x3005, cNoStart},
    {0x3008, cNoEnd},   {0x3009, cNoStart},
    {0x300A, cNoEnd},   {0x300B, cNoStart},
    {0x300C, cNoEnd},   {0x300D, cNoStart},
    {0x300E, cNoEnd},   {0x300F, cNoStart},
    {0x3010, cNoEnd},   {0x3011, cNoStart},
    {0x3012, cNoEnd},   {0x3014, cNoEnd},
    {0x3015, cNoStart}, {0x3016, cNoEnd},
    {0x3017, cNoStart}, {0x301D, cNoEnd},
    {0x301E, cNoStart}, {0x301F, cNoStart},
    {0x3041, cNoStart}, {0x3043, cNoStart},
    {0x3045, cNoStart}, {0x3047, cNoStart},
    {0x3049, cNoStart}, {0x3063, cNoStart},
    {0x3083, cNoStart}, {0x3085, cNoStart},
    {0x3087, cNoStart}, {0x308E, cNoStart},
    {0x3099, cNoStart}, {0x309A, cNoStart},
    {0x309B, cNoStart}, {0x309C, cNoStart},
    {0x309D, cNoStart}, {0x309E, cNoStart},
    {0x30A1, cNoStart}, {0x30A3, cNoStart},
    {0x30A5, cNoStart}, {0x30A7, cNoStart},
    {0x30A9, cNoStart}, {0x30C3, cNoStart},
    {0x30E3, cNoStart}, {0x30E5, cNoStart},
    {0x30E7, cNoStart}, {0x30EE, cNoStart},
    {0x30F5, cNoStart}, {0x30F6, cNoStart},
    {0x30FB, cNoStart}, {0x30FC, cNoStart},
    {0x30FD, cNoStart}, {0x30FE, cNoStart},
    {0xFE50, cNoStart}, {0xFE51, cNoStart},
    {0xFE52, cNoStart}, {0xFE54, cNoStart},
    {0xFE55, cNoStart}, {0xFE56, cNoStart},
    {0xFE57, cNoStart}, {0xFE59, cNoEnd},
    {0xFE5A, cNoStart}, {0xFE5B, cNoEnd},
    {0xFE5C, cNoStart}, {0xFE5D, cNoEnd},
    {0xFE5E, cNoStart}, {0xFF01, cNoStart},
    {0xFF02, cNoStart}, {0xFF04, cNoEnd},
    {0xFF05, cNoStart}, {0xFF07, cNoStart},
    {0xFF08, cNoEnd},   {0xFF09, cNoStart},
    {0xFF0C, cNoStart}, {0xFF0E, cNoStart},
    {0xFF1A, cNoStart}, {0xFF1B, cNoStart},
    {0xFF1F, cNoStart}, {0xFF20, cNoEnd},
    {0xFF3B, cNoEnd},   {0xFF3D, cNoStart},
    {0xFF40, cNoStart}, {0xFF5B, cNoEnd},
    {0xFF5C, cNoStart}, {0xFF5D, cNoStart},
    {0xFF5E, cNoStart}, {0xFFE0, cNoStart | cNoEnd},
    {0xFFE1, cNoEnd},   {0xFFE5, cNoEnd},
    {0xFFE6, cNoEnd},
};
// A row lost or added by accident stops the build. The order of the rows is not checked here, and
// fFlags depends on it.
static_assert(std::size(cRows) == 137);

// Finds the first row whose code is not below c and takes its flags only on an exact match. U+0022
// lands on the row of U+0024 and so gives 0; a code above U+FFE6 gives the end, which is tested
// before the row is read.
u8 fFlags(char16_t c) noexcept
{
    const tRow* const end = std::end(cRows);
    const tRow* row = std::lower_bound(std::begin(cRows), end, c,
                                       [](const tRow& r, char16_t code) { return r.mCode < code; });
    return row != end && row->mCode == c ? row->mFlags : 0;
}

// The straight quote has no row because the same character opens and closes; fMayBreakBefore tells
// the two apart by the spaces around it.
constexpr char16_t cQuote = 34;
constexpr char16_t cHyphen = 45;
} // namespace

bool fMayNotStartLine(char16_t c) noexcept
{
    return (fFlags(c) & cNoStart) != 0;
}

bool fMayNotEndLine(char16_t c) noexcept
{
    return (fFlags(c) & cNoEnd) != 0;
}

// Line feed (10) and the no-break space (U+00A0) do not count, so neither offers a break as a
// space does.
bool fIsSpace(char16_t c) noexcept
{
    return c == 9 || c == 13 || c == 32 || c == 0x3000;
}

// U+3000 is both wide and a space. Surrogates lie outside the ranges, so a character stored as a
// pair is not wide here.
bool fIsWide(char16_t c) noexcept
{
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3000 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFDC);
}

bool fMayBreakBefore(const char16_t* text, u32 count, u32 start, u32 p) noexcept
{
    // Refusing p at the line's start keeps a line from being empty, and it makes the read of
    // text[p - 1] valid.
    if (p <= start || p >= count)
    {
        return false;
    }
    const char16_t at = text[p];
    const char16_t before = text[p - 1];
    // After the last character a 0 stands in, which is neither a space nor in the table.
    const char16_t after = p + 1 < count ? text[p + 1] : char16_t(0);
    if (fIsSpace(at) && fMayNotStartLine(after))
    {
        // In "foo !" the break before the space is refused here and the one before "!" below, so
        // the mark stays with its word.
        return false;
    }
    // Just after an opening quote.
    if (p >= start + 2 && fIsSpace(text[p - 2]) && before == cQuote && !fIsSpace(at))
    {
        // Without this, a wide character after the quote would allow a break and leave the quote
        // alone at the line's end.
        return false;
    }
    // A closing quote followed by a space stays with the word before it.
    if (fIsSpace(before) || at != cQuote || !fIsSpace(after))
    {
        // A break needs a reason (a space here, a wide character on either side, or a hyphen
        // before) and no flag against it. In "ab cd" it falls before the space, not before "c".
        return (fIsSpace(at) || fIsWide(at) || fIsWide(before) || before == cHyphen) &&
               !fMayNotStartLine(at) && !fMayNotEndLine(before);
    }
    return false;
}
} // namespace Ekr::Gfx::TextLineBreaks

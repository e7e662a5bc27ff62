#include "vorn/base/CharTables.hpp"

#include <cwctype>
#include <initializer_list>
#include <utility>

namespace Vorn
{
namespace
{
constexpr bool InRanges(int c, std::initializer_list<std::pair<int, int>> ranges)
{
    for (auto [low, high] : ranges)
    {
        if (c >= low && c <= high)
            return true;
    }
    return false;
}

constexpr U8 ClassOf(int c)
{
    U8 flags = 0;
    if (c == '0' || c == '1')
        flags |= CHAR_BINARY;
    if (c >= '0' && c <= '9')
        flags |= CHAR_DIGIT | CHAR_HEX;
    if ((c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))
        flags |= CHAR_HEX;
    const bool lower = InRanges(c, {{97, 122}, {224, 239}, {241, 246}, {248, 253}, {255, 255}});
    const bool upper = InRanges(c, {{65, 90}, {192, 214}, {216, 221}});
    if (InRanges(
            c, {{65, 90}, {97, 122}, {192, 214}, {216, 221}, {224, 239}, {241, 246}, {248, 253}, {255, 255}}))
        flags |= CHAR_ALPHA;
    if (InRanges(c, {{9, 13}, {32, 32}}))
        flags |= CHAR_SPACE;
    if (lower)
        flags |= CHAR_LOWER;
    if (upper)
        flags |= CHAR_UPPER;
    if (InRanges(c, {{32, 126}, {145, 146}, {160, 255}}))
        flags |= CHAR_PRINT;
    return flags;
}

constexpr U8 LowerOf(int c)
{
    if (InRanges(c, {{65, 90}, {192, 207}, {209, 214}, {216, 221}}))
        return static_cast<U8>(c + 32);
    return static_cast<U8>(c);
}

constexpr U8 UpperOf(int c)
{
    if (InRanges(c, {{97, 122}, {224, 239}, {241, 246}, {248, 253}}))
        return static_cast<U8>(c - 32);
    return static_cast<U8>(c);
}

struct Table
{
    U8 entries[256];
};

template <U8 (*Fn)(int)>
constexpr Table MakeTable()
{
    Table table{};
    for (int c = 0; c < 256; ++c)
        table.entries[c] = Fn(c);
    return table;
}

constexpr Table kClassTable = MakeTable<ClassOf>();
constexpr Table kLowerTable = MakeTable<LowerOf>();
constexpr Table kUpperTable = MakeTable<UpperOf>();
} // namespace

const U8 (&CharClassTable)[256] = kClassTable.entries;
const U8 (&LowerCaseTable)[256] = kLowerTable.entries;
const U8 (&UpperCaseTable)[256] = kUpperTable.entries;

WChar ToLower(WChar c) noexcept
{
    if (c < 256)
        return LowerCaseTable[c];
    return static_cast<WChar>(std::towlower(c));
}

WChar ToUpper(WChar c) noexcept
{
    if (c < 256)
        return UpperCaseTable[c];
    return static_cast<WChar>(std::towupper(c));
}
} // namespace Vorn

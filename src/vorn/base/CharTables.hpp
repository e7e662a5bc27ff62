#pragma once

// Character classes and case tables of ISO 8859-1, independent of the C runtime's locale. Wide
// characters below 256 use the same tables; above, the C library's towlower and towupper. The
// tables are constant data of the library, so any thread may read them.

#include "vorn/base/Types.hpp"

namespace Vorn
{
constexpr U8 CHAR_BINARY = 0x01;
constexpr U8 CHAR_DIGIT = 0x02;
constexpr U8 CHAR_HEX = 0x04;
constexpr U8 CHAR_ALPHA = 0x08;
constexpr U8 CHAR_SPACE = 0x10;
constexpr U8 CHAR_LOWER = 0x20;
constexpr U8 CHAR_UPPER = 0x40;
constexpr U8 CHAR_PRINT = 0x80;

extern const U8 (&CharClassTable)[256];
extern const U8 (&LowerCaseTable)[256];
extern const U8 (&UpperCaseTable)[256];

inline bool IsClass(char c, U8 mask) noexcept
{
    return (CharClassTable[static_cast<U8>(c)] & mask) != 0;
}
inline bool IsClass(WChar c, U8 mask) noexcept
{
    return (CharClassTable[static_cast<U8>(c)] & mask) != 0;
}
template <class Char>
inline bool IsAlpha(Char c) noexcept
{
    return IsClass(c, CHAR_ALPHA);
}
template <class Char>
inline bool IsDigit(Char c) noexcept
{
    return IsClass(c, CHAR_DIGIT);
}
template <class Char>
inline bool IsHexDigit(Char c) noexcept
{
    return IsClass(c, CHAR_HEX);
}
template <class Char>
inline bool IsPrint(Char c) noexcept
{
    return IsClass(c, CHAR_PRINT);
}
// The plain digit test: only "0" to "9", in the character's own width.
inline bool IsPlainDigit(char c) noexcept
{
    return static_cast<U8>(c - '0') < 10;
}
inline bool IsPlainDigit(WChar c) noexcept
{
    return static_cast<U16>(c - u'0') < 10;
}

inline char ToLower(char c) noexcept
{
    return static_cast<char>(LowerCaseTable[static_cast<U8>(c)]);
}
inline char ToUpper(char c) noexcept
{
    return static_cast<char>(UpperCaseTable[static_cast<U8>(c)]);
}
WChar ToLower(WChar c) noexcept;
WChar ToUpper(WChar c) noexcept;

// 0-9 for decimal digits, 10-15 for hex letters of either case, 16 for anything else.
template <class Char>
inline U32 HexDigitValue(Char c) noexcept
{
    if (c >= '0' && c <= '9')
        return static_cast<U32>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<U32>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<U32>(c - 'A' + 10);
    return 16;
}

inline char NarrowChar(WChar c) noexcept
{
    return static_cast<char>(c & 0xFF);
}
} // namespace Vorn

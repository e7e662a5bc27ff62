#pragma once

// Number to text and text to number without the C runtime's locale. Parsers stop at the first
// character that does not fit and return the position after what they used; writers never write
// past the given size (in characters, terminator included). Every form has a narrow and a wide
// twin. They work on the caller's buffers alone and keep no state: any thread may call them.

#include "vorn/base/Types.hpp"

namespace Vorn
{
#define VORN_DECLARE_INT_TEXT(T, Char)                                                                       \
    const Char* FromString(const Char* text, T& result) noexcept;                                            \
    Char* IntToString(T value, Char* buffer, U32 size, U8 radix) noexcept;                                   \
    Char* ToString(T value, Char* buffer, U32 size) noexcept;

#define VORN_DECLARE_SIGNED_PARSE(T, Char) const Char* ParseInt(const Char* text, T& result) noexcept;
#define VORN_DECLARE_UNSIGNED_PARSE(T, Char) const Char* ParseUInt(const Char* text, T& result) noexcept;

#define VORN_DECLARE_FLOAT_TEXT(T, Char)                                                                     \
    const Char* ParseFloat(const Char* text, T& result, S32 lowestExponent, S32 highestExponent) noexcept;   \
    const Char* FromString(const Char* text, T& result) noexcept;                                            \
    Char* FloatToString(T value, Char* buffer, U32 size, U32 fractionDigits,                                 \
                        bool keepTrailingZeros) noexcept;                                                    \
    Char* ToString(T value, Char* buffer, U32 size) noexcept;                                                \
    Char* ToString(T value, Char* buffer, U32 size, U32 fractionDigits, bool keepTrailingZeros) noexcept;

#define VORN_DECLARE_ALL_TEXT(Char)                                                                          \
    VORN_DECLARE_INT_TEXT(S8, Char)                                                                          \
    VORN_DECLARE_INT_TEXT(U8, Char)                                                                          \
    VORN_DECLARE_INT_TEXT(S16, Char)                                                                         \
    VORN_DECLARE_INT_TEXT(U16, Char)                                                                         \
    VORN_DECLARE_INT_TEXT(S32, Char)                                                                         \
    VORN_DECLARE_INT_TEXT(U32, Char)                                                                         \
    VORN_DECLARE_INT_TEXT(S64, Char)                                                                         \
    VORN_DECLARE_INT_TEXT(U64, Char)                                                                         \
    VORN_DECLARE_SIGNED_PARSE(S8, Char)                                                                      \
    VORN_DECLARE_SIGNED_PARSE(S16, Char)                                                                     \
    VORN_DECLARE_SIGNED_PARSE(S32, Char)                                                                     \
    VORN_DECLARE_SIGNED_PARSE(S64, Char)                                                                     \
    VORN_DECLARE_UNSIGNED_PARSE(U8, Char)                                                                    \
    VORN_DECLARE_UNSIGNED_PARSE(U16, Char)                                                                   \
    VORN_DECLARE_UNSIGNED_PARSE(U32, Char)                                                                   \
    VORN_DECLARE_UNSIGNED_PARSE(U64, Char)                                                                   \
    VORN_DECLARE_FLOAT_TEXT(F32, Char)                                                                       \
    VORN_DECLARE_FLOAT_TEXT(F64, Char)                                                                       \
    const Char* ParseHex(const Char* text, U32& result) noexcept;                                            \
    const Char* ParseHexOrDec(const Char* text, U32& result) noexcept;

VORN_DECLARE_ALL_TEXT(char)
VORN_DECLARE_ALL_TEXT(WChar)

#undef VORN_DECLARE_ALL_TEXT
#undef VORN_DECLARE_FLOAT_TEXT
#undef VORN_DECLARE_UNSIGNED_PARSE
#undef VORN_DECLARE_SIGNED_PARSE
#undef VORN_DECLARE_INT_TEXT

// Unsigned 32-bit value in the radix (digits 0-9 then a-z), cut to the buffer and terminated. The
// twins take the low 16 bits, a signed value ("-" before a negative one) and a 64-bit value.
char* UIntToText(U32 value, char* buffer, U32 size, U32 radix) noexcept;
char* UInt16ToText(U32 value, char* buffer, U32 size, U32 radix) noexcept;
char* IntToText(S32 value, char* buffer, U32 size, U32 radix) noexcept;
char* UInt64ToText(U64 value, char* buffer, U32 size, U32 radix) noexcept;

// Special float values (as the serializers write them), returned in double precision.
F64 PositiveInfinity32() noexcept;
F64 NegativeInfinity32() noexcept;
F64 NaN32() noexcept;
F64 PositiveInfinity64() noexcept;
F64 NegativeInfinity64() noexcept;
F64 NaN64() noexcept;

bool IsNaN(F32 value) noexcept;
bool IsNaN(F64 value) noexcept;
bool IsFinite(F32 value) noexcept;
bool IsFinite(F64 value) noexcept;

// Saturates at the 32-bit limits, truncates toward zero in between (NaN gives 0).
S32 SaturateToS32(F64 value) noexcept;
// Number of halvings until the value is 1 or less: 0 and 1 give 0.
U32 Log2Floor(U32 value) noexcept;
inline bool NearlyEqual(F64 a, F64 b, F64 tolerance) noexcept
{
    const F64 d = a - b;
    return (d < 0 ? -d : d) <= tolerance;
}
} // namespace Vorn

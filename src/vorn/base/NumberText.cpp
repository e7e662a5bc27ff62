/*
 * Converts integers and floating-point numbers to text and back, for char and WChar, without the C
 * library's formatters or its locale. Templates do the work, and the macros near the end stamp out
 * the named overloads for each number type and character width. Parsers store the value through a
 * reference and return the first character they did not consume, so calls can be chained along a
 * text. Writers are given the buffer size and return a pointer into the buffer, which for floats
 * need not be its start. Apart from constant tables nothing is shared between calls.
 */
#include "vorn/base/NumberText.hpp"
#include "vorn/base/CString.hpp"

#include <bit>
#include <cmath>
#include <limits>
#include <type_traits>

namespace Vorn
{
namespace
{
// 10^0 to 10^64, 10^-1 to 10^-64, then 0: the float writer reads only this table.
struct PowerTable
{
    // Index k holds 10^k up to 64, and index 65 + p holds 10^-(p + 1). The last index, 129, is the
    // 0 that a request for 64 fraction digits picks up.
    F64 entries[130];
};

constexpr PowerTable kPowers = {
    {1e0,   1e1,   1e2,   1e3,   1e4,   1e5,   1e6,   1e7,   1e8,   1e9,   1e10,  1e11,  1e12,  1e13,  1e14,
     1e15,  1e16,  1e17,  1e18,  1e19,  1e20,  1e21,  1e22,  1e23,  1e24,  1e25,  1e26,  1e27,  1e28,  1e29,
     1e30,  1e31,  1e32,  1e33,  1e34,  1e35,  1e36,  1e37,  1e38,  1e39,  1e40,  1e41,  1e42,  1e43,  1e44,
     1e45,  1e46,  1e47,  1e48,  1e49,  1e50,  1e51,  1e52,  1e53,  1e54,  1e55,  1e56,  1e57,  1e58,  1e59,
     1e60,  1e61,  1e62,  1e63,  1e64,  1e-1,  1e-2,  1e-3,  1e-4,  1e-5,  1e-6,  1e-7,  1e-8,  1e-9,  1e-10,
     1e-11, 1e-12, 1e-13, 1e-14, 1e-15, 1e-16, 1e-17, 1e-18, 1e-19, 1e-20, 1e-21, 1e-22, 1e-23, 1e-24, 1e-25,
     1e-26, 1e-27, 1e-28, 1e-29, 1e-30, 1e-31, 1e-32, 1e-33, 1e-34, 1e-35, 1e-36, 1e-37, 1e-38, 1e-39, 1e-40,
     1e-41, 1e-42, 1e-43, 1e-44, 1e-45, 1e-46, 1e-47, 1e-48, 1e-49, 1e-50, 1e-51, 1e-52, 1e-53, 1e-54, 1e-55,
     1e-56, 1e-57, 1e-58, 1e-59, 1e-60, 1e-61, 1e-62, 1e-63, 1e-64, 0.0}};

// Accepts only the ASCII digits, independent of locale.
template <class Char>
bool IsDecimal(Char c)
{
    return c >= '0' && c <= '9';
}

// Skips the space character alone; tabs and line ends stop it.
template <class Char>
const Char* SkipSpaces(const Char* text)
{
    while (*text == ' ')
        ++text;
    return text;
}

// Accumulates in the unsigned type, so that too many digits wrap instead of overflowing: "300"
// read into a U8 gives 300 - 256 = 44. Without any digit the value is 0 and the pointer comes back
// unmoved.
template <class T, class Char>
const Char* ParseDigits(const Char* text, T& value)
{
    using Wide = std::make_unsigned_t<T>;
    Wide result = 0;
    while (IsDecimal(*text))
    {
        result = static_cast<Wide>(result * 10u + static_cast<Wide>(*text - '0'));
        ++text;
    }
    value = static_cast<T>(result);
    return text;
}

// Accepts leading spaces and a minus but no plus, so "+5" gives 0 with the pointer left at the
// sign. A caller that must tell a missing number from a real 0 has to look at the characters
// consumed.
template <class T, class Char>
const Char* ParseIntT(const Char* text, T& result)
{
    using Wide = std::make_unsigned_t<T>;
    result = 0;
    text = SkipSpaces(text);
    bool negative = false;
    if (*text == '-')
    {
        negative = true;
        ++text;
    }
    Wide value = 0;
    text = ParseDigits(text, value);
    if (negative)
        value = static_cast<Wide>(Wide(0) - value);
    result = static_cast<T>(value);
    return text;
}

// Takes neither spaces nor a sign, unlike the signed parser; either one yields 0 and an unmoved
// pointer.
template <class T, class Char>
const Char* ParseUIntT(const Char* text, T& result)
{
    result = 0;
    return ParseDigits(text, result);
}

// The 0x prefix is optional and both letter cases are accepted. There is no limit on the digits,
// so the last eight remain: "123456789" gives 0x23456789.
template <class Char>
const Char* ParseHexT(const Char* text, U32& result)
{
    result = 0;
    text = SkipSpaces(text);
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text += 2;
    U32 value = 0;
    for (;; ++text)
    {
        const Char c = *text;
        U32 digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<U32>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<U32>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<U32>(c - 'A' + 10);
        else
            break;
        value = value * 16u + digit;
    }
    result = value;
    return text;
}

// Chooses the base by the prefix: "0x10" gives 16 and "10" gives 10. Spaces are skipped here
// because the prefix test needs the first real character and the decimal parser does not skip
// them.
template <class Char>
const Char* ParseHexOrDecT(const Char* text, U32& result)
{
    text = SkipSpaces(text);
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        return ParseHexT(text + 2, result);
    return ParseUIntT(text, result);
}

// The index selects NaN, plus infinity or minus infinity, in that order. The values are built from
// their bit patterns at the width of F; an index outside 0 to 2 would read past the array.
template <class F>
F SpecialValue(int which)
{
    if constexpr (sizeof(F) == 4)
    {
        const U32 bits[] = {0x7FFFFFFFu, 0x7F800000u, 0xFF800000u};
        return std::bit_cast<F>(bits[which]);
    }
    else
    {
        const U64 bits[] = {0x7FFFFFFFFFFFFFFFull, 0x7FF0000000000000ull, 0xFFF0000000000000ull};
        return std::bit_cast<F>(bits[which]);
    }
}

// Gathers integer digits, fraction digits and exponent separately and combines them at the end.
// The result is set to 0 first, so every early return leaves a defined value. The repeated steps
// by ten each round, so the last bits can differ from a correctly rounded conversion.
template <class F, class Char>
const Char* ParseFloatT(const Char* text, F& result, S32 lowest, S32 highest)
{
    result = 0;
    text = SkipSpaces(text);
    // The words are tested before the sign is consumed, since two of them include their sign.
    if (Detail::StartsWithAscii(text, "nan"))
    {
        result = SpecialValue<F>(0);
        return text + 3;
    }
    if (Detail::StartsWithAscii(text, "inf"))
    {
        result = SpecialValue<F>(1);
        return text + 3;
    }
    if (Detail::StartsWithAscii(text, "+inf"))
    {
        result = SpecialValue<F>(1);
        return text + 4;
    }
    if (Detail::StartsWithAscii(text, "-inf"))
    {
        result = SpecialValue<F>(2);
        return text + 4;
    }
    bool negative = false;
    if (*text == '+')
        ++text;
    else if (*text == '-')
    {
        negative = true;
        ++text;
    }
    // For "12.34" the integer part becomes 12, the fraction 34 and the digit count 2; the point is
    // put back by dividing later.
    F integer = 0;
    F fraction = 0;
    S32 fractionDigits = 0;
    bool anyDigit = false;
    while (IsDecimal(*text))
    {
        integer = integer * F(10) + F(*text - '0');
        anyDigit = true;
        ++text;
    }
    if (*text == '.')
    {
        ++text;
        while (IsDecimal(*text))
        {
            fraction = fraction * F(10) + F(*text - '0');
            ++fractionDigits;
            anyDigit = true;
            ++text;
        }
    }
    // Without a digit on either side of the point the result stays 0, although a sign or point
    // already read counts as consumed.
    if (!anyDigit)
        return text;
    if (negative)
    {
        // Both parts take the sign, so that the later sum is right: "-1.5" becomes -1 and -5, then
        // -1 + -0.5.
        integer = -integer;
        fraction = -fraction;
    }
    S32 exponent = 0;
    if (*text == 'e' || *text == 'E')
    {
        // The exponent letter is consumed even when no digits follow, in which case the exponent
        // is 0.
        ++text;
        bool negativeExponent = false;
        if (*text == '+')
            ++text;
        else if (*text == '-')
        {
            negativeExponent = true;
            ++text;
        }
        U32 value = 0;
        while (IsDecimal(*text))
        {
            value = value * 10u + static_cast<U32>(*text - '0');
            ++text;
        }
        exponent = static_cast<S32>(negativeExponent ? 0u - value : value);
    }
    // The limits apply to the count of fraction digits as well as to the exponent, and they also
    // bound the loops below. Out of range, the result stays 0 while the pointer still stands after
    // the whole number, so the caller can read on.
    if (fractionDigits < lowest || fractionDigits > highest || exponent < lowest || exponent > highest)
        return text;
    // Moves the fraction behind the point: 34 with two digits becomes 3.4, then 0.34.
    for (S32 i = 0; i < fractionDigits; ++i)
        fraction = fraction / F(10);
    F value = fraction + integer;
    // Applies the exponent one factor of ten at a time: 1.5e2 goes from 1.5 to 15 to 150. An
    // exponent of 0 takes the other branch, whose loop then does not run.
    if (exponent > 0)
    {
        for (S32 i = 0; i < exponent; ++i)
            value = value * F(10);
    }
    else
    {
        for (S32 i = exponent; i < 0; ++i)
            value = value / F(10);
    }
    result = value;
    return text;
}

// Produces the digits from the lowest up in a scratch array, turns them round and copies as many
// as fit. The radix must not be 0, as it divides the magnitude. Digits above 9 use lower-case
// letters.
template <class T, class Char>
Char* IntToStringT(T value, Char* buffer, U32 size, U8 radix)
{
    using Wide = std::make_unsigned_t<T>;
    // A size of 0 or 1 leaves the buffer untouched, without even a terminator, so the caller must
    // not read it afterwards.
    if (size <= 1)
        return buffer;
    Char scratch[66];
    U32 length = 0;
    Wide magnitude = static_cast<Wide>(value);
    if constexpr (std::is_signed_v<T>)
    {
        if (value < 0)
        {
            scratch[length++] = '-';
            // The unsigned difference also holds for the lowest value, where negating in the
            // signed type would not fit: S8 -128 gives 128.
            magnitude = static_cast<Wide>(Wide(0) - magnitude);
        }
    }
    const U32 firstDigit = length;
    const Wide base = radix;
    // Tests at the end, so that 0 still yields one digit.
    do
    {
        const U32 digit = static_cast<U32>(magnitude % base);
        scratch[length++] = static_cast<Char>(digit < 10 ? '0' + digit : 'a' + digit - 10);
        magnitude = static_cast<Wide>(magnitude / base);
    } while (magnitude != 0 && length < 64);
    // Starts after the sign so that it stays in front: -42 is gathered as "-24" and becomes "-42".
    for (U32 low = firstDigit, high = length - 1; low < high; ++low, --high)
    {
        const Char c = scratch[low];
        scratch[low] = scratch[high];
        scratch[high] = c;
    }
    // A short buffer keeps the leading characters: 12345 with size 4 gives "123".
    const U32 copy = length < size ? length : size - 1;
    for (U32 i = 0; i < copy; ++i)
        buffer[i] = scratch[i];
    buffer[copy] = 0;
    return buffer;
}

// Returns the place after the terminator, unlike the number path. EmitFloat recognises the word
// results by the zero just before the returned pointer. The caller must have checked the size.
template <class Char>
Char* WriteWord(Char* buffer, const char* word)
{
    Char* p = buffer;
    while (*word)
        *p++ = static_cast<Char>(*word++);
    *p++ = 0;
    return p;
}

// Writes fixed notation by taking digits off with the power table. For a number it returns the
// first digit, so after a minus the result is buffer + 1 and the sign stands just before it.
// Digits are cut, not rounded, after a small nudge upwards.
template <class F, class Char>
Char* FloatToStringT(F value, Char* buffer, U32 size, U32 digits, bool keepTrailingZeros)
{
    // The size limits here and below count each word with its terminator. If the word does not
    // fit, the buffer is left as it was.
    if (std::isnan(value))
        return size >= 4 ? WriteWord(buffer, "nan") : buffer;
    if (std::isinf(value))
        return size >= 5 ? WriteWord(buffer, value < 0 ? "-inf" : "+inf") : buffer;
    const bool negative = value < 0;
    F m = negative ? -value : value;
    // Values above 10^64 have no matching entry in the table. Single precision cannot reach that
    // far.
    if (static_cast<F64>(m) > kPowers.entries[64])
        return size >= 7 ? WriteWord(buffer, "toobig") : buffer;
    if (size == 0)
        return buffer;
    // The power table holds 10^64 at most (10^38 in single precision): more fraction digits could
    // never be written anyway.
    const U32 limit = sizeof(F) == 4 ? 38 : 64;
    const U32 p = digits < limit ? digits : limit;
    // Adds a tenth of the last digit, so that a value stored slightly too low does not lose a
    // digit when cut. With 2 digits, 0.29 times 100 falls just below 29 in binary; with 0.001
    // added it becomes 29.1 and is cut to 29.
    if (p < 65)
        m = m + static_cast<F>(kPowers.entries[65 + p]);
    // The integer loop uses up m, so the fraction needs this untouched copy.
    const F nudged = m;
    // Counts the integer digits: 42.5 is at least 1 and 10, giving 2, and a value below 1 gives 0.
    // The count must follow the nudge, which can add a digit, as when 9.95 without fraction
    // becomes 10.05. The comparison with the largest F keeps powers that single precision cannot
    // hold from being cast.
    S32 n = 0;
    while (n <= 64 && kPowers.entries[n] <= std::numeric_limits<F>::max() &&
           static_cast<F>(kPowers.entries[n]) <= m)
        ++n;
    // Sets aside the terminator and the point, and for values below 1 also the leading 0 written
    // further down. The point is counted even when no fraction is asked for.
    S64 room = static_cast<S64>(size) - (n == 0 ? 3 : 2);
    Char* pos = buffer;
    if (negative && room > 0)
    {
        *pos++ = '-';
        --room;
    }
    // A number that does not fit is dropped, not shortened. With size 8, 12345.6 and 6 digits, 5 +
    // 6 exceeds the room of 6 and the text is empty; a negative number may leave its minus behind.
    // The returned pointer then stands on the terminator.
    if (static_cast<S64>(n) + static_cast<S64>(p) > room || room <= 0)
    {
        *pos = 0;
        return pos;
    }
    Char* const start = pos;
    F integerSum = 0;
    // Takes digits from the highest power down: 42.5 gives 4 with 2.5 left, then 2. The sum of
    // what was taken is later subtracted to isolate the fraction.
    for (S32 k = n - 1; k >= 0; --k)
    {
        const F power = static_cast<F>(kPowers.entries[k]);
        F d = std::trunc(m / power);
        // Rounding in the division could reach 10, which would print a character that is no digit.
        if (d > F(9))
            d = F(9);
        *pos++ = static_cast<Char>('0' + static_cast<int>(d));
        m = m - d * power;
        integerSum = integerSum + d * power;
    }
    // No digit was taken, so the 0 before the point is written here.
    if (n == 0)
        *pos++ = '0';
    if (p > 0)
    {
        *pos++ = '.';
        // Scales the fraction to an integer of p digits: 3.14159 with 3 digits is nudged to
        // 3.14169, leaves about 141.69, and prints 141.
        F f = (nudged - integerSum) * static_cast<F>(kPowers.entries[p]);
        for (S32 k = static_cast<S32>(p) - 1; k >= 0; --k)
        {
            const F power = static_cast<F>(kPowers.entries[k]);
            F d = std::trunc(f / power);
            if (d > F(9))
                d = F(9);
            // The difference above can come out slightly negative through rounding, and that must
            // not give a character below 0.
            if (d < F(0))
                d = F(0);
            *pos++ = static_cast<Char>('0' + static_cast<int>(d));
            f = f - d * power;
        }
        if (!keepTrailingZeros)
        {
            U32 dropped = 0;
            // The first fraction digit is always kept, so 2.500000 becomes 2.5 but 100.000000
            // becomes 100.0 and still reads as a float.
            while (dropped + 1 < p && pos[-1] == '0')
            {
                --pos;
                ++dropped;
            }
        }
    }
    *pos = 0;
    return start;
}
} // namespace

// Defines the pair of integer writers for one number type and one character width. ToString is the
// fixed radix 10 form.
#define VORN_DEFINE_INT_TEXT(T, Char)                                                                        \
    Char* IntToString(T value, Char* buffer, U32 size, U8 radix) noexcept                                    \
    {                                                                                                        \
        return IntToStringT<T, Char>(value, buffer, size, radix);                                            \
    }                                                                                                        \
    Char* ToString(T value, Char* buffer, U32 size) noexcept                                                 \
    {                                                                                                        \
        return IntToStringT<T, Char>(value, buffer, size, 10);                                               \
    }

// ParseInt and FromString are the same parser under two names; the overload on the result type
// lets generic code call FromString for any number.
#define VORN_DEFINE_SIGNED(T, Char)                                                                          \
    VORN_DEFINE_INT_TEXT(T, Char)                                                                            \
    const Char* ParseInt(const Char* text, T& result) noexcept                                               \
    {                                                                                                        \
        return ParseIntT(text, result);                                                                      \
    }                                                                                                        \
    const Char* FromString(const Char* text, T& result) noexcept                                             \
    {                                                                                                        \
        return ParseIntT(text, result);                                                                      \
    }

// Here FromString inherits the unsigned rules, so leading spaces are not skipped as they are for
// signed types.
#define VORN_DEFINE_UNSIGNED(T, Char)                                                                        \
    VORN_DEFINE_INT_TEXT(T, Char)                                                                            \
    const Char* ParseUInt(const Char* text, T& result) noexcept                                              \
    {                                                                                                        \
        return ParseUIntT(text, result);                                                                     \
    }                                                                                                        \
    const Char* FromString(const Char* text, T& result) noexcept                                             \
    {                                                                                                        \
        return ParseUIntT(text, result);                                                                     \
    }

// Low and High are the limits FromString passes for the type, while ParseFloat leaves them to the
// caller. FloatToString and the long ToString are the same writer.
#define VORN_DEFINE_FLOAT(T, Char, Low, High)                                                                \
    const Char* ParseFloat(const Char* text, T& result, S32 lowestExponent, S32 highestExponent) noexcept    \
    {                                                                                                        \
        return ParseFloatT(text, result, lowestExponent, highestExponent);                                   \
    }                                                                                                        \
    const Char* FromString(const Char* text, T& result) noexcept                                             \
    {                                                                                                        \
        return ParseFloatT(text, result, Low, High);                                                         \
    }                                                                                                        \
    Char* FloatToString(T value, Char* buffer, U32 size, U32 fractionDigits,                                 \
                        bool keepTrailingZeros) noexcept                                                     \
    {                                                                                                        \
        return FloatToStringT(value, buffer, size, fractionDigits, keepTrailingZeros);                       \
    }                                                                                                        \
    Char* ToString(T value, Char* buffer, U32 size, U32 fractionDigits, bool keepTrailingZeros) noexcept     \
    {                                                                                                        \
        return FloatToStringT(value, buffer, size, fractionDigits, keepTrailingZeros);                       \
    }

// Adds to the type-specific sets the short float writers, with 6 digits for F32 and 8 for F64 and
// trailing zeros dropped, and the two hexadecimal parsers.
#define VORN_DEFINE_ALL(Char)                                                                                \
    VORN_DEFINE_SIGNED(S8, Char)                                                                             \
    VORN_DEFINE_SIGNED(S16, Char)                                                                            \
    VORN_DEFINE_SIGNED(S32, Char)                                                                            \
    VORN_DEFINE_SIGNED(S64, Char)                                                                            \
    VORN_DEFINE_UNSIGNED(U8, Char)                                                                           \
    VORN_DEFINE_UNSIGNED(U16, Char)                                                                          \
    VORN_DEFINE_UNSIGNED(U32, Char)                                                                          \
    VORN_DEFINE_UNSIGNED(U64, Char)                                                                          \
    VORN_DEFINE_FLOAT(F32, Char, -126, 127)                                                                  \
    VORN_DEFINE_FLOAT(F64, Char, -1022, 1023)                                                                \
    Char* ToString(F32 value, Char* buffer, U32 size) noexcept                                               \
    {                                                                                                        \
        return FloatToStringT(value, buffer, size, 6, false);                                                \
    }                                                                                                        \
    Char* ToString(F64 value, Char* buffer, U32 size) noexcept                                               \
    {                                                                                                        \
        return FloatToStringT(value, buffer, size, 8, false);                                                \
    }                                                                                                        \
    const Char* ParseHex(const Char* text, U32& result) noexcept                                             \
    {                                                                                                        \
        return ParseHexT(text, result);                                                                      \
    }                                                                                                        \
    const Char* ParseHexOrDec(const Char* text, U32& result) noexcept                                        \
    {                                                                                                        \
        return ParseHexOrDecT(text, result);                                                                 \
    }

// No semicolon follows, because each expansion ends with a complete function body.
VORN_DEFINE_ALL(char)
VORN_DEFINE_ALL(WChar)

char* UIntToText(U32 value, char* buffer, U32 size, U32 radix) noexcept
{
    return IntToStringT<U32, char>(value, buffer, size, static_cast<U8>(radix));
}

char* UInt16ToText(U32 value, char* buffer, U32 size, U32 radix) noexcept
{
    // Only the low 16 bits are written: 65537 comes out as 1.
    return IntToStringT<U16, char>(static_cast<U16>(value), buffer, size, static_cast<U8>(radix));
}

char* IntToText(S32 value, char* buffer, U32 size, U32 radix) noexcept
{
    return IntToStringT<S32, char>(value, buffer, size, static_cast<U8>(radix));
}

char* UInt64ToText(U64 value, char* buffer, U32 size, U32 radix) noexcept
{
    return IntToStringT<U64, char>(value, buffer, size, static_cast<U8>(radix));
}

F64 PositiveInfinity32() noexcept
{
    // Built in single precision and widened on return, which keeps an infinity an infinity.
    return SpecialValue<F32>(1);
}
F64 NegativeInfinity32() noexcept
{
    return SpecialValue<F32>(2);
}
F64 NaN32() noexcept
{
    return SpecialValue<F32>(0);
}
F64 PositiveInfinity64() noexcept
{
    return SpecialValue<F64>(1);
}
F64 NegativeInfinity64() noexcept
{
    return SpecialValue<F64>(2);
}
F64 NaN64() noexcept
{
    return SpecialValue<F64>(0);
}

bool IsNaN(F32 value) noexcept
{
    return std::isnan(value);
}
bool IsNaN(F64 value) noexcept
{
    return std::isnan(value);
}
bool IsFinite(F32 value) noexcept
{
    return std::isfinite(value);
}
bool IsFinite(F64 value) noexcept
{
    return std::isfinite(value);
}

S32 SaturateToS32(F64 value) noexcept
{
    // NaN has to be caught first, because it fails both comparisons below and would reach the
    // cast, where its conversion is undefined.
    if (std::isnan(value))
        return 0;
    if (value > 2147483647.0)
        return 2147483647;
    // The limit is written as a difference because 2147483648 does not fit in an int literal.
    if (value < -2147483648.0)
        return -2147483647 - 1;
    // In range by now, the value is cut towards zero: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<S32>(value);
}

U32 Log2Floor(U32 value) noexcept
{
    U32 count = 0;
    // Counts the halvings down to 1: 10 goes to 5, 2 and 1, giving 3. Both 0 and 1 give 0, so a
    // caller that cares must test for 0 itself.
    while (value > 1)
    {
        value >>= 1;
        ++count;
    }
    return count;
}
} // namespace Vorn

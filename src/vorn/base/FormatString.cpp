/*
 * Formats printf-style text for narrow and wide characters through one set of templates. The
 * public functions hand their argument list to FormatCopy, which runs Format on a private copy.
 * Format walks the format string, fills a Directive for each percent sign, fetches the matching
 * argument and passes it to EmitInteger, EmitFloat or EmitText. The two number emitters build
 * digits and a sign or radix prefix, then call EmitText, which alone deals with padding. Every
 * character ends up in a Sink, which counts it even when the buffer has no room, so the answer is
 * the length of the uncut text.
 */
#include "vorn/base/FormatString.hpp"

#include "vorn/base/NumberText.hpp"

namespace Vorn
{
namespace
{
// Writes into the caller's buffer as far as it reaches and counts everything.
template <class Char>
class Sink
{
public:
    Sink(Char* buffer, U32 size) : mBuffer(buffer), mSize(size) {}

    void Put(Char c)
    {
        // One place stays reserved for the terminator. With size 5 and the text 1234567, indexes 0
        // to 3 receive 1234 and the other three characters are only counted.
        if (mBuffer && mLength + 1 < mSize)
            mBuffer[mLength] = c;
        ++mLength;
    }
    void Repeat(Char c, S64 count)
    {
        // A zero or negative count writes nothing.
        for (S64 i = 0; i < count; ++i)
            Put(c);
    }
    S32 Finish()
    {
        // The terminator goes right after the text, or into the last place when the text was cut.
        // With size 0 even a non-null buffer stays untouched.
        if (mBuffer && mSize > 0)
            mBuffer[mLength < mSize ? mLength : mSize - 1] = 0;
        return static_cast<S32>(mLength);
    }

private:
    Char* mBuffer;
    U32 mSize;
    // 64 bits wide, so that the comparison mLength + 1 < mSize cannot wrap for a size close to the
    // 32-bit maximum.
    U64 mLength = 0;
};

// One parsed conversion between its percent sign and its letter. The number emitters take it by
// value where they need to change a flag for one call.
struct Directive
{
    bool left = false;
    bool plus = false;
    bool space = false;
    bool zero = false;
    bool alternate = false;
    S32 width = 0;
    // A negative precision means none was given. That differs from 0, which suppresses the digits
    // of a zero integer and the fraction of a float.
    S32 precision = -1;
    int longs = 0; // 0 int, -1 short, -2 char, 1 long, 2 long long
};

// Lays out padding, prefix and body for every conversion. The text may have another character
// width than the sink; units are cast one by one and not transcoded. The prefix is kept apart so
// that zero padding can go between sign and digits.
template <class Char, class Text>
void EmitText(Sink<Char>& out, const Directive& directive, const Text* text, S64 length,
              const Char* prefix = nullptr, S64 prefixLength = 0, bool numeric = false)
{
    const S64 total = length + prefixLength;
    const S64 pad = directive.width > total ? directive.width - total : 0;
    // Spaces go before the prefix and zeros after it, so only one of the two blocks runs. For
    // "%05d" and -42 the prefix is "-", the body "42" and pad 5 - 3 = 2, giving -0042. The left
    // flag beats the zero flag, and text that is not numeric is padded with spaces even when the
    // zero flag is set.
    if (!directive.left && !(numeric && directive.zero))
        out.Repeat(' ', pad);
    for (S64 i = 0; i < prefixLength; ++i)
        out.Put(prefix[i]);
    if (!directive.left && numeric && directive.zero)
        out.Repeat('0', pad);
    for (S64 i = 0; i < length; ++i)
        out.Put(static_cast<Char>(text[i]));
    if (directive.left)
        out.Repeat(' ', pad);
}

template <class Text>
S64 TextLength(const Text* text, S32 precision)
{
    S64 length = 0;
    // The precision is tested before the character is read, so a text without terminator may be
    // passed as long as the precision does not reach past its end.
    while ((precision < 0 || length < precision) && text[length])
        ++length;
    return length;
}

// Takes the magnitude and the sign separately, so that the full unsigned 64-bit range and the
// lowest signed value go through the same path.
template <class Char>
void EmitInteger(Sink<Char>& out, Directive directive, U64 magnitude, bool negative, U8 radix, bool upper)
{
    // The longest result is 64 binary digits and a terminator.
    Char digits[80];
    S64 length = 0;
    // Zero with an explicit precision of 0 prints no digits. The array then stays unset, which is
    // harmless because length is 0 and nothing reads it; sign and padding still appear.
    if (!(magnitude == 0 && directive.precision == 0))
    {
        IntToString(magnitude, digits, sizeof(digits) / sizeof(Char), radix);
        while (digits[length])
        {
            // IntToString writes letters in lower case, so "%X" raises them here.
            if (upper && digits[length] >= 'a' && digits[length] <= 'z')
                digits[length] = static_cast<Char>(digits[length] - 'a' + 'A');
            ++length;
        }
    }
    Char prefix[4];
    S64 prefixLength = 0;
    // At most one sign character is placed, with minus before plus before space. The plus and
    // space flags also act on unsigned and pointer values, since those arrive here with negative
    // false.
    if (negative)
        prefix[prefixLength++] = '-';
    else if (directive.plus)
        prefix[prefixLength++] = '+';
    else if (directive.space)
        prefix[prefixLength++] = ' ';
    // Only hexadecimal has a radix prefix, and zero goes without it: "%#x" gives 0xff for 255 but
    // 0 for 0.
    if (directive.alternate && magnitude != 0 && radix == 16)
    {
        prefix[prefixLength++] = '0';
        prefix[prefixLength++] = upper ? 'X' : 'x';
    }
    // A precision gives the least number of digits and turns the zero flag off.
    Char padded[160];
    const Char* body = digits;
    if (directive.precision > length)
    {
        // No more than 79 zeros are added, so with at most 64 digits the body takes 143 of the 160
        // places. For "%.3d" and 7 there are 3 - 1 = 2 zeros, giving 007.
        const S64 zeros = directive.precision - length < 80 ? directive.precision - length : 79;
        for (S64 i = 0; i < zeros; ++i)
            padded[i] = '0';
        for (S64 i = 0; i < length; ++i)
            padded[zeros + i] = digits[i];
        length += zeros;
        body = padded;
    }
    if (directive.precision >= 0)
        directive.zero = false;
    EmitText(out, directive, body, length, prefix, prefixLength, true);
}

// Lets FloatToString write the digits, then takes the minus sign out of the text so that EmitText
// can put zero padding behind it.
template <class Char>
void EmitFloat(Sink<Char>& out, Directive directive, F64 value)
{
    // The writer yields at most 65 integer and 64 fraction digits, plus sign, point and
    // terminator, so 200 places suffice and its too-small-buffer answer does not arise here.
    Char text[200];
    const bool precise = directive.precision >= 0;
    const U32 digits = precise ? static_cast<U32>(directive.precision) : (directive.longs >= 1 ? 8u : 6u);
    const Char* start = FloatToString(value, text, 200, digits, precise);
    // The writer answers the first digit; a sign before it is ours to place.
    Char prefix[1];
    S64 prefixLength = 0;
    // A terminator just before the returned pointer marks the word results, since an ordinary
    // number returns either text itself or the place after a minus. This test must come first: it
    // also keeps the plus and space flags away from words that carry their own sign.
    if (start != text && start[-1] == 0)
        start = text; // nan, +inf, -inf and toobig answer past their terminator
    else if (start > text && text[0] == '-')
        prefix[prefixLength++] = '-';
    else if (value >= 0 && directive.plus)
        prefix[prefixLength++] = '+';
    else if (value >= 0 && directive.space)
        prefix[prefixLength++] = ' ';
    S64 length = 0;
    while (start[length])
        ++length;
    EmitText(out, directive, start, length, prefix, prefixLength, true);
}

// Reads the parts of a conversion in a fixed order: flags, width, precision, length, letter.
// Arguments are fetched in that same order, so a star width comes before a star precision and both
// come before the value.
template <class Char>
S32 Format(Char* buffer, U32 size, const Char* format, va_list args)
{
    Sink<Char> out(buffer, size);
    // A null format gives an empty text and the length 0.
    if (!format)
        return out.Finish();
    for (const Char* p = format; *p; ++p)
    {
        if (*p != '%')
        {
            out.Put(*p);
            continue;
        }
        ++p;
        Directive directive;
        // Flags may come in any order and may repeat. A leading 0 is taken here, so in "%05d" the
        // width loop sees only the 5.
        for (;; ++p)
        {
            if (*p == '-')
                directive.left = true;
            else if (*p == '+')
                directive.plus = true;
            else if (*p == ' ')
                directive.space = true;
            else if (*p == '0')
                directive.zero = true;
            else if (*p == '#')
                directive.alternate = true;
            else
                break;
        }
        if (*p == '*')
        {
            directive.width = va_arg(args, int);
            // A negative star width means left alignment with the absolute value as width.
            if (directive.width < 0)
            {
                directive.left = true;
                directive.width = -directive.width;
            }
            ++p;
        }
        else
        {
            while (*p >= '0' && *p <= '9')
                directive.width = directive.width * 10 + (*p++ - '0');
        }
        if (*p == '.')
        {
            ++p;
            directive.precision = 0;
            if (*p == '*')
            {
                // A negative star precision needs no special handling, because the emitters treat
                // a value below 0 as no precision.
                directive.precision = va_arg(args, int);
                ++p;
            }
            else
            {
                while (*p >= '0' && *p <= '9')
                    directive.precision = directive.precision * 10 + (*p++ - '0');
            }
        }
        // Repeated letters build up: h gives -1 and hh -2, l gives 1 and ll 2. The letters L, z,
        // j, t and q count like l.
        for (;; ++p)
        {
            if (*p == 'h')
                directive.longs = directive.longs == -1 ? -2 : -1;
            else if (*p == 'l' || *p == 'L' || *p == 'z' || *p == 'j' || *p == 't' || *p == 'q')
                directive.longs = directive.longs >= 1 ? 2 : 1;
            else if (p[0] == 'I' && p[1] == '6' && p[2] == '4')
            {
                // Two characters are skipped here, and the loop's own increment takes the third.
                directive.longs = 2;
                p += 2;
            }
            else if (p[0] == 'I' && p[1] == '3' && p[2] == '2')
            {
                directive.longs = 0;
                p += 2;
            }
            else
                break;
        }
        const Char conversion = *p;
        switch (conversion)
        {
            case 'd':
            case 'i':
            {
                S64 value;
                // A single l fetches a long long just as ll does, so the caller must pass a 64-bit
                // value for either.
                if (directive.longs >= 1)
                    value = va_arg(args, long long);
                else
                    value = va_arg(args, int);
                // Arguments shorter than int arrive promoted to int, so h and hh narrow them
                // afterwards: 70000 under "%hd" becomes 70000 - 65536 = 4464.
                if (directive.longs == -1)
                    value = static_cast<short>(value);
                else if (directive.longs == -2)
                    value = static_cast<signed char>(value);
                const bool negative = value < 0;
                // Negating in unsigned arithmetic is defined for the lowest S64 as well, whose
                // magnitude of 2^63 no S64 can hold.
                const U64 magnitude = negative ? U64(0) - static_cast<U64>(value) : static_cast<U64>(value);
                EmitInteger(out, directive, magnitude, negative, 10, false);
                break;
            }
            case 'u':
            case 'x':
            case 'X':
            case 'o':
            case 'b':
            {
                U64 value;
                if (directive.longs >= 1)
                    value = va_arg(args, unsigned long long);
                else
                    value = va_arg(args, unsigned int);
                if (directive.longs == -1)
                    value = static_cast<unsigned short>(value);
                else if (directive.longs == -2)
                    value = static_cast<unsigned char>(value);
                const U8 radix = conversion == 'u' ? 10 : conversion == 'o' ? 8 : conversion == 'b' ? 2 : 16;
                EmitInteger(out, directive, value, false, radix, conversion == 'X');
                break;
            }
            case 'p':
            {
                const U64 value = reinterpret_cast<uintptr_t>(va_arg(args, void*));
                // Pointers print as "%#x" would, so a null pointer comes out as a plain 0.
                directive.alternate = true;
                EmitInteger(out, directive, value, false, 16, false);
                break;
            }
            case 'c':
            {
                const Char c = static_cast<Char>(va_arg(args, int));
                EmitText(out, directive, &c, 1);
                break;
            }
            case 's':
            case 'S':
            {
                // The formatter's own width is "%s"; the other width is "%S".
                const bool own = (conversion == 's');
                static const char kNull[] = "(null)";
                // True when the argument is narrow: "%s" in the narrow formatter or "%S" in the
                // wide one. Length letters play no part, so "%ls" reads the same argument type as
                // "%s".
                if (own == (sizeof(Char) == 1))
                {
                    const char* text = va_arg(args, const char*);
                    if (!text)
                        text = kNull;
                    EmitText(out, directive, text, TextLength(text, directive.precision));
                }
                else
                {
                    const WChar* text = va_arg(args, const WChar*);
                    if (!text)
                        EmitText(out, directive, kNull, TextLength(kNull, directive.precision));
                    else
                        EmitText(out, directive, text, TextLength(text, directive.precision));
                }
                break;
            }
            // All six letters share the fixed notation; e and g produce no exponent. A float
            // argument arrives as double, so only the length letter selects 8 digits over 6.
            case 'f':
            case 'F':
            case 'e':
            case 'E':
            case 'g':
            case 'G':
                EmitFloat(out, directive, va_arg(args, double));
                break;
            case '%':
                out.Put('%');
                break;
            // The format ended inside a conversion. Returning here keeps the loop's increment from
            // stepping past the terminator.
            case 0:
                return out.Finish();
            // No argument is consumed here, so the conversions that follow still read the
            // arguments meant for them.
            default:
                // An unknown conversion is copied as it stands.
                out.Put('%');
                out.Put(conversion);
                break;
        }
    }
    return out.Finish();
}
} // namespace

namespace
{
// Works on a copy because reading arguments may advance the caller's list on platforms where
// va_list is an array type. A caller of the V forms can thus measure with a null buffer and format
// again with the same list.
template <class Char>
S32 FormatCopy(Char* buffer, U32 size, const Char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    const S32 length = Format(buffer, size, format, copy);
    va_end(copy);
    return length;
}
} // namespace

// A result of size or more tells the caller that the text was cut.
S32 FormatStringV(char* buffer, U32 size, const char* format, va_list args) noexcept
{
    return FormatCopy(buffer, size, format, args);
}

S32 FormatStringWV(WChar* buffer, U32 size, const WChar* format, va_list args) noexcept
{
    return FormatCopy(buffer, size, format, args);
}

S32 FormatString(char* buffer, U32 size, const char* format, ...) noexcept
{
    va_list args;
    va_start(args, format);
    const S32 length = FormatCopy(buffer, size, format, args);
    va_end(args);
    return length;
}

S32 FormatStringW(WChar* buffer, U32 size, const WChar* format, ...) noexcept
{
    va_list args;
    va_start(args, format);
    const S32 length = FormatCopy(buffer, size, format, args);
    va_end(args);
    return length;
}
} // namespace Vorn

/*
 * Turns numbers, booleans and floats into text and back, and packs 16-bit characters into
 * printable 6-bit digits. FormatValueText picks the form by type; for a float it reads its own
 * digits back through ValueFromText and adds the exact bit pattern when they do not match, so
 * writing and reading must change together. FloatFromText looks for that pattern before it turns
 * to the digits. EncodeWideText and DecodeWideText mirror each other through a temporary byte
 * buffer and one digit table, and the encoded text is sized with EncodedWideLength.
 */
#include "vorn/serial/ValueText.hpp"

#include "vorn/base/NumberText.hpp"
#include "vorn/memory/Allocation.hpp"
#include "vorn/serial/BitPacker.hpp"

#include <bit>
#include <type_traits>

namespace Vorn
{
namespace
{
template <class Char>
U32 Length(const Char* text)
{
    U32 n = 0;
    while (text[n])
        ++n;
    return n;
}

// Writes the terminator too but answers the length without it, so calls can be chained at buffer +
// length, each overwriting the terminator before it.
template <class Char>
U32 Put(Char* out, const char* word)
{
    U32 n = 0;
    for (; word[n]; ++n)
        out[n] = Char(word[n]);
    out[n] = 0;
    return n;
}

// An F32 of 0.5 survives six fraction digits and stays plain; 1e-7 does not and gets the pattern
// as well. For -0 the suffix is " (BIN=9223372036854775808)", the sign bit alone.
template <class Char, class F>
U32 FormatFloat(F value, Char* buffer)
{
    constexpr bool single = sizeof(F) == 4;
    // Room for the suffix: " (BIN=" + 20 digits + ")" and the terminator.
    constexpr U32 digitsRoom = VALUE_TEXT_SIZE - 28;
    // Keeps the buffer a valid empty string should no digits be written, as Length scans it next.
    buffer[0] = 0;
    FloatToString(value, buffer, digitsRoom, single ? 6 : 8, false);
    U32 length = Length(buffer);
    // The digits must give back the very value along the readers' own path (a 32-bit float is read
    // as a 64-bit one and narrowed): a NaN never does, and -0 reads back as +0.
    F back = 0;
    ValueFromText(buffer, back);
    // Bits are compared rather than values, because -0 == +0 holds and would hide the lost sign.
    if (IsNaN(value) || std::bit_cast<typename std::conditional_t<single, U32, U64>>(back) !=
                            std::bit_cast<typename std::conditional_t<single, U32, U64>>(value))
    {
        length += Put(buffer + length, " (BIN=");
        // An F32 is widened first, which is exact, so one pattern form serves both types and the
        // reader need not know which was written. 21 is the 20 digits a U64 takes at most and the
        // terminator.
        ToString(std::bit_cast<U64>(F64(value)), buffer + length, 21);
        length += Length(buffer + length);
        length += Put(buffer + length, ")");
    }
    return length;
}

// The word must be given in upper case, as only the text is folded. A text that ends early meets
// its terminator, which differs from the word's next character, so nothing beyond it is read.
template <class Char>
bool EqualsNoCase(const Char* text, const char* word)
{
    for (; *word; ++word, ++text)
    {
        Char c = *text;
        if (c >= 'a' && c <= 'z')
            c = Char(c - 'a' + 'A');
        if (c != Char(*word))
            return false;
    }
    // The text must end with the word: "TRUE" followed by anything, even a blank, is no match.
    return *text == 0;
}

// Answers the position just past the marker, where the pattern's digits begin, or null when there
// is none.
template <class Char>
const Char* FindMarker(const Char* text)
{
    for (; *text; ++text)
    {
        const char* marker = "(BIN=";
        U32 i = 0;
        while (marker[i] && text[i] == Char(marker[i]))
            ++i;
        if (!marker[i])
            return text + i;
    }
    return nullptr;
}

// The pattern wins over the digits in front of it: "0.000000 (BIN=4602678819172646912)" gives 0.5.
template <class Char>
void FloatFromText(const Char* text, F64& value)
{
    if (const Char* pattern = FindMarker(text))
    {
        U64 bits = 0;
        ParseUInt(pattern, bits);
        value = std::bit_cast<F64>(bits);
        return;
    }
    ParseFloat(text, value, -1022, 1023);
}

// A digit's position is its value. The order differs from that of standard Base64, so a common
// decoder does not read this text. DigitValue holds the inverse and must be changed along with it.
constexpr char kDigits64[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz+/";

// The letter runs start at 10 and 36, so "A" is 10 and "a" is 36. -1 stands for a character
// outside the table, the terminator included.
template <class Char>
S32 DigitValue(Char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 36;
    return c == '+' ? 62 : c == '/' ? 63 : -1;
}
} // namespace

// Bool has its own branch because the integer branch would otherwise take it. The buffer needs
// VALUE_TEXT_SIZE characters whatever the type, as the room given to the conversions is computed
// from that constant.
template <class Char, class T>
U32 FormatValueText(T value, Char* buffer) noexcept
{
    if constexpr (std::is_same_v<T, bool>)
        return Put(buffer, value ? "TRUE" : "FALSE");
    else if constexpr (std::is_floating_point_v<T>)
        return FormatFloat(value, buffer);
    else
    {
        IntToString(value, buffer, VALUE_TEXT_SIZE, 10);
        return Length(buffer);
    }
}

// The template's body is visible only here, so each kind is instantiated for both character types.
// A kind added to the shared list gets its formatter this way, but its ValueFromText overloads
// must be written by hand in the macro below.
#define VORN_INSTANTIATE_FORMAT(Name, T)                                                                     \
    template U32 FormatValueText<char, T>(T, char*) noexcept;                                                \
    template U32 FormatValueText<WChar, T>(T, WChar*) noexcept;
VORN_SERIALIZER_KINDS(VORN_INSTANTIATE_FORMAT)
#undef VORN_INSTANTIATE_FORMAT

#define VORN_DEFINE_FROM_TEXT(Char)                                                                          \
    void ValueFromText(const Char* text, bool& value) noexcept                                               \
    {                                                                                                        \
        value = EqualsNoCase(text, "TRUE");                                                                  \
    }                                                                                                        \
    void ValueFromText(const Char* text, F64& value) noexcept                                                \
    {                                                                                                        \
        FloatFromText(text, value);                                                                          \
    }                                                                                                        \
    void ValueFromText(const Char* text, F32& value) noexcept                                                \
    {                                                                                                        \
        F64 wide = 0;                                                                                        \
        FloatFromText(text, wide);                                                                           \
        value = F32(wide);                                                                                   \
    }                                                                                                        \
    void ValueFromText(const Char* text, S64& value) noexcept                                                \
    {                                                                                                        \
        ParseInt(text, value);                                                                               \
    }                                                                                                        \
    void ValueFromText(const Char* text, U64& value) noexcept                                                \
    {                                                                                                        \
        ParseUInt(text, value);                                                                              \
    }                                                                                                        \
    void ValueFromText(const Char* text, S32& value) noexcept                                                \
    {                                                                                                        \
        ParseInt(text, value);                                                                               \
    }                                                                                                        \
    void ValueFromText(const Char* text, U32& value) noexcept                                                \
    {                                                                                                        \
        ParseUInt(text, value);                                                                              \
    }                                                                                                        \
    void ValueFromText(const Char* text, S16& value) noexcept                                                \
    {                                                                                                        \
        ParseInt(text, value);                                                                               \
    }                                                                                                        \
    void ValueFromText(const Char* text, U16& value) noexcept                                                \
    {                                                                                                        \
        ParseUInt(text, value);                                                                              \
    }                                                                                                        \
    void ValueFromText(const Char* text, S8& value) noexcept                                                 \
    {                                                                                                        \
        ParseInt(text, value);                                                                               \
    }                                                                                                        \
    void ValueFromText(const Char* text, U8& value) noexcept                                                 \
    {                                                                                                        \
        ParseUInt(text, value);                                                                              \
    }
VORN_DEFINE_FROM_TEXT(char)
VORN_DEFINE_FROM_TEXT(WChar)
#undef VORN_DEFINE_FROM_TEXT

U64 EncodedWideLength(U32 count) noexcept
{
    // Rounds the bits up to whole groups: one character takes 3, two take 6 and three take exactly
    // 8. Widening comes first because count * 16 would overflow 32 bits from 268,435,456
    // characters on.
    return (U64(count) * 16 + 5) / 6;
}

// "A" (0x0041) becomes "044": the groups 000000 and 000100, then the remaining 0001 padded to
// 000100. No terminator is written.
template <class Char>
bool EncodeWideText(const WChar* text, U32 count, Char* out, Allocator* allocator) noexcept
{
    if (count == 0)
        return true;
    // The bit packer counts its buffer in 32 bits.
    const U64 size = U64(count) * 2;
    // A count of 2,147,483,648 or more is refused here, before anything is allocated.
    if (size > ~U32(0))
        return false;
    U8* bytes = Allocate<U8>(KIND_ALLOC, size, allocator);
    if (!bytes)
        return false;
    // The high byte goes first whatever the machine's own byte order, so the text is the same
    // everywhere.
    for (U32 i = 0; i < count; ++i)
    {
        bytes[2 * size_t(i)] = U8(text[i] >> 8);
        bytes[2 * size_t(i) + 1] = U8(text[i]);
    }
    BitPacker packer(bytes, U32(size));
    packer.BeginRead(U32(size), 8);
    U64 n = 0;
    U8 group = 0;
    while (packer.CanRead(6))
    {
        packer.ReadBits(group, 6);
        out[n++] = Char(kDigits64[group]);
    }
    // Whole groups leave 4, 2 or 0 bits over, depending on the count. They move to the top of the
    // last group, where the decoder expects them.
    if (const U32 rest = U32(packer.BitsLeft()))
    {
        packer.ReadBits(group, rest);
        out[n++] = Char(kDigits64[U8(group << (6 - rest))]);
    }
    Free(KIND_FREE, bytes, allocator);
    return true;
}

// Undoes EncodeWideText. Characters are copied out only after all groups have been accepted, so a
// bad digit leaves out untouched; no terminator is added.
template <class Char>
bool DecodeWideText(const Char* encoded, U32 count, WChar* out, Allocator* allocator) noexcept
{
    if (count == 0)
        return true;
    const U64 groups = EncodedWideLength(count);
    // Makes room for the padding bits as well: one character comes as 3 groups, or 18 bits, which
    // need 3 bytes although only the first 2 are used.
    const U64 size = (groups * 6 + 7) / 8;
    if (size > ~U32(0))
        return false;
    U8* bytes = Allocate<U8>(KIND_ALLOC, size, allocator);
    if (!bytes)
        return false;
    BitPacker packer(bytes, U32(size));
    bool ok = true;
    for (U64 i = 0; i < groups && ok; ++i)
    {
        const S32 value = DigitValue(encoded[i]);
        // A failure ends the loop through ok instead of returning, so that the buffer is still
        // freed below.
        ok = value >= 0 && packer.WriteBits(U8(value), 6);
    }
    // Must come before the bytes are read, as the packer may still hold the bits of an unfinished
    // byte.
    packer.Flush();
    for (U32 i = 0; i < count && ok; ++i)
        out[i] = WChar(bytes[2 * size_t(i)] << 8 | bytes[2 * size_t(i) + 1]);
    Free(KIND_FREE, bytes, allocator);
    return ok;
}

// These templates are defined in this file, so both character types must be instantiated here for
// other files to link.
template bool EncodeWideText<char>(const WChar*, U32, char*, Allocator*) noexcept;
template bool EncodeWideText<WChar>(const WChar*, U32, WChar*, Allocator*) noexcept;
template bool DecodeWideText<char>(const char*, U32, WChar*, Allocator*) noexcept;
template bool DecodeWideText<WChar>(const WChar*, U32, WChar*, Allocator*) noexcept;
} // namespace Vorn

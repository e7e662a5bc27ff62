/*
 * Recognizes a byte-order mark by trying a table in order, and converts raw bytes by decoding them
 * to code points that one helper appends in the target's width. Bytes without an encoding skip the
 * decoding and are taken over as they are. The mark is not skipped by the conversion, so a caller
 * starts past the length detected. It then passes the unused tail of each chunk again in front of
 * the next bytes; a character cut off by the end of the file stays unused.
 */
#include "vorn/serial/ByteOrderMark.hpp"

namespace Vorn
{
TextEncoding DetectByteOrderMark(const U8* bytes, U32 length, U32* markLength) noexcept
{
    struct Mark
    {
        U8 bytes[4];
        U32 length;
        TextEncoding encoding;
    };
    // The 32-bit little-endian mark begins with the 16-bit one, so it is tried first.
    static const Mark marks[] = {
        {{0xFF, 0xFE, 0x00, 0x00}, 4, TextEncoding::Utf32LE},
        {{0x00, 0x00, 0xFE, 0xFF}, 4, TextEncoding::Utf32BE},
        {{0xEF, 0xBB, 0xBF, 0x00}, 3, TextEncoding::Utf8},
        {{0xFF, 0xFE, 0x00, 0x00}, 2, TextEncoding::Utf16LE},
        {{0xFE, 0xFF, 0x00, 0x00}, 2, TextEncoding::Utf16BE},
    };
    // FF FE 41 00 fails the first mark at its third byte and matches the 16-bit one with length 2.
    // A file of just FF FE is too short for the 32-bit marks and gives the same answer.
    for (const Mark& mark : marks)
    {
        if (length < mark.length)
            continue;
        U32 i = 0;
        while (i < mark.length && bytes[i] == mark.bytes[i])
            ++i;
        if (i == mark.length)
        {
            if (markLength)
                *markLength = mark.length;
            return mark.encoding;
        }
    }
    if (markLength)
        *markLength = 0;
    return TextEncoding::None;
}

namespace
{
template <class Char>
void AppendCodePoint(U32 code, BasicString<Char>& out)
{
    if constexpr (sizeof(Char) == 1)
    {
        // One byte per character, not UTF-8: code 0xE9 becomes the single byte E9, and 0x20AC
        // becomes "?".
        out.Append(Char(code < 256 ? code : '?'));
    }
    else
    {
        if (code < 0x10000)
            out.Append(Char(code));
        else if (code <= 0x10FFFF)
        {
            // 0x1F600 leaves 0xF600, whose upper bits 0x3D and lower ten bits 0x200 give the pair
            // D83D DE00.
            code -= 0x10000;
            const Char pair[2] = {Char(0xD800 + (code >> 10)), Char(0xDC00 + (code & 0x3FF))};
            out.Append(pair, 2);
        }
        else
            out.Append(Char('?'));
    }
}

template <class Char>
U32 ConvertChunkT(TextEncoding encoding, const U8* bytes, U32 length, BasicString<Char>& out)
{
    U32 used = 0;
    switch (encoding)
    {
        case TextEncoding::None:
            if constexpr (sizeof(Char) == 1)
            {
                out.Append(reinterpret_cast<const Char*>(bytes), length);
                return length;
            }
            else
            {
                // Raw 16-bit units in memory order.
                for (; used + 2 <= length; used += 2)
                    out.Append(Char(bytes[used] | bytes[used + 1] << 8));
                return used;
            }
        case TextEncoding::Utf8:
            while (used < length)
            {
                const U8 lead = bytes[used];
                // A stray continuation byte (0x80 to 0xBF) also gets 0 here; it is told from ASCII
                // further down and becomes one "?".
                U32 extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
                // The last byte needed is at used + extra. E2 82 alone needs index 2 of 2 bytes,
                // so nothing is used and both wait for the next chunk.
                if (used + extra >= length && extra > 0)
                    break;
                // The mask keeps the lead's payload: 5, 4 or 3 bits for 1, 2 or 3 extra bytes. E2
                // 82 AC gives 2, then 0x82, then 0x20AC.
                U32 code = extra == 0 ? lead : lead & (0x3F >> extra);
                for (U32 i = 1; i <= extra; ++i)
                    code = code << 6 | (bytes[used + i] & 0x3F);
                AppendCodePoint(lead >= 0x80 && extra == 0 ? U32('?') : code, out);
                used += extra + 1;
            }
            return used;
        case TextEncoding::Utf16LE:
        case TextEncoding::Utf16BE:
        {
            const bool big = encoding == TextEncoding::Utf16BE;
            auto unit = [&](U32 at)
            { return U32(big ? bytes[at] << 8 | bytes[at + 1] : bytes[at] | bytes[at + 1] << 8); };
            while (used + 2 <= length)
            {
                const U32 first = unit(used);
                if (first >= 0xD800 && first < 0xDC00)
                {
                    // The second half may be in the next chunk, so the first is not used yet.
                    if (used + 4 > length)
                        break;
                    const U32 second = unit(used + 2);
                    // Without a matching second half the first is appended alone, and the unit
                    // after it is decoded afresh on the next turn.
                    if (second >= 0xDC00 && second < 0xE000)
                    {
                        AppendCodePoint(0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00), out);
                        used += 4;
                        continue;
                    }
                }
                AppendCodePoint(first, out);
                used += 2;
            }
            return used;
        }
        case TextEncoding::Utf32LE:
        case TextEncoding::Utf32BE:
            for (; used + 4 <= length; used += 4)
            {
                const U8* b = bytes + used;
                // The top byte is widened before its shift, because as a promoted int a value of
                // 0x80 or more would reach the sign bit.
                const U32 code = encoding == TextEncoding::Utf32BE
                                     ? U32(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3]
                                     : U32(b[3]) << 24 | b[2] << 16 | b[1] << 8 | b[0];
                AppendCodePoint(code, out);
            }
            return used;
    }
    // Reached only for a value outside the enumeration: nothing is appended, but all bytes count
    // as used, so a caller looping over the rest still ends.
    return length;
}
} // namespace

U32 ConvertChunk(TextEncoding encoding, const U8* bytes, U32 length, String& out) noexcept
{
    return ConvertChunkT(encoding, bytes, length, out);
}

U32 ConvertChunk(TextEncoding encoding, const U8* bytes, U32 length, WString& out) noexcept
{
    return ConvertChunkT(encoding, bytes, length, out);
}
} // namespace Vorn

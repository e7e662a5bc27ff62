/*
 * Computes CRC-32 checksums, a 32-bit string hash and a few bit masks and counts. Byte blocks and
 * narrow strings go to zlib, while wide strings and the form with a caller's table step through
 * one byte at a time. Both routes complement the running value on entry and on exit, so the result
 * of one call can be passed as the previous value of the next, whichever route either takes. The
 * built-in tables are constants, and the functions keep no state between calls.
 */
#include "vorn/base/Hash.hpp"

#include "vorn/base/Output.hpp"

#include <cstring>
#include <zlib.h>

namespace Vorn
{
namespace
{
// Entry t[0][i] is the CRC step of the single byte i; t[k][i] is the same step followed by k zero
// bytes.
struct CrcTables
{
    U32 t[4][256];
};

constexpr CrcTables MakeCrcTables()
{
    CrcTables tables{};
    for (U32 i = 0; i < 256; ++i)
    {
        U32 c = i;
        // Handles one bit per round, lowest bit first, as the reflected polynomial requires. After
        // eight rounds the entry covers a whole byte.
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        tables.t[0][i] = c;
    }
    for (int k = 1; k < 4; ++k)
    {
        for (U32 i = 0; i < 256; ++i)
        {
            const U32 previous = tables.t[k - 1][i];
            // Pushes the entry of the table before through one more zero byte, so table 0 must be
            // complete before this loop starts.
            tables.t[k][i] = (previous >> 8) ^ tables.t[0][previous & 0xFF];
        }
    }
    return tables;
}

constexpr CrcTables kCrc = MakeCrcTables();

// Works on the complemented running value. Callers invert it before the first byte and after the
// last.
inline U32 ByteStep(U32 crc, U8 byte)
{
    return (crc >> 8) ^ kCrc.t[0][(crc ^ byte) & 0xFF];
}

// zlib's crc32 is this same CRC (complemented in and out, so that a previous value continues it),
// computed several bytes a step; it takes the whole block, whatever its alignment.
U32 BlockCrc(const U8* p, size_t length, U32 previous)
{
    // crc32_z takes its length as size_t, whereas crc32 takes a uInt, which would cut the length
    // of very large blocks.
    return static_cast<U32>(crc32_z(previous, p, length));
}
} // namespace

namespace Hash
{
// The pointer refers to 256 constant entries that live as long as the program; an index above 3
// gives null.
const U32* CrcTable(U32 index) noexcept
{
    return index < 4 ? kCrc.t[index] : nullptr;
}

U32 ComputeCRC(const U8* bytes, size_t length, U32 previous) noexcept
{
    // zlib answers its start value 0 for a null buffer, which would lose the checksum so far.
    // Returning the previous value treats null as an empty block.
    if (!bytes)
        return previous;
    return BlockCrc(bytes, length, previous);
}

// The string forms measure first and then checksum the block, so that no word is read past the
// terminator (the block may end right after it).
U32 ComputeCRC(const char* text, U32 previous) noexcept
{
    if (!text)
        return previous;
    return BlockCrc(reinterpret_cast<const U8*>(text), std::strlen(text), previous);
}

U32 ComputeCRC(const WChar* text, U32 previous) noexcept
{
    if (!text)
        return previous;
    size_t length = 0;
    while (text[length])
        ++length;
    // Alignment affects only this message. The loop below reads whole characters and gives the
    // same checksum at any address WChar allows.
    if ((reinterpret_cast<uintptr_t>(text) & 3) != 0 && IsOutputEnabled(OUTPUT_WARNING))
        PrintMessage(
            CATEGORY_WARNING,
            "[Vorn::Hash] WARNING: ComputeCRC called with unaligned string buffer. Falling back to byte "
            "array of %d bytes.\n  Please align buffer or use ComputeCRC<>(const U8*, ...) for better "
            "performances.\n",
            static_cast<int>(length * 2));
    U32 crc = ~previous;
    for (size_t i = 0; i < length; ++i)
    {
        // Splitting each character by value fixes the byte order as low then high, whatever the
        // byte order of the machine.
        crc = ByteStep(crc, static_cast<U8>(text[i] & 0xFF));
        crc = ByteStep(crc, static_cast<U8>(text[i] >> 8));
    }
    return ~crc;
}

// The table must hold 256 entries for a reflected polynomial, because the value shifts right and
// is indexed by its low byte. A length of 0 returns the previous value, as the two complements
// cancel.
U32 ComputeCRC(const U8* bytes, size_t length, const U32* table, U32 previous) noexcept
{
    U32 crc = ~previous;
    for (size_t i = 0; i < length; ++i)
        crc = (crc >> 8) ^ table[(crc ^ bytes[i]) & 0xFF];
    return ~crc;
}
} // namespace Hash

// Consumes 12 bytes a round into three words, then folds in the length and the remaining 0 to 11
// bytes. With length 0 the pointer is not read and may be null.
U32 Lookup2(const U8* k, U32 length, U32 initial) noexcept
{
    // Each step changes one word using the other two. The order and the shift counts determine the
    // result, so any change here alters every hash already stored or compared.
    auto mix = [](U32& a, U32& b, U32& c)
    {
        a -= b;
        a -= c;
        a ^= (c >> 13);
        b -= c;
        b -= a;
        b ^= (a << 8);
        c -= a;
        c -= b;
        c ^= (b >> 13);
        a -= b;
        a -= c;
        a ^= (c >> 12);
        b -= c;
        b -= a;
        b ^= (a << 16);
        c -= a;
        c -= b;
        c ^= (b >> 5);
        a -= b;
        a -= c;
        a ^= (c >> 3);
        b -= c;
        b -= a;
        b ^= (a << 10);
        c -= a;
        c -= b;
        c ^= (b >> 15);
    };
    U32 a = 0x9E3779B9u;
    U32 b = 0x9E3779B9u;
    U32 c = initial;
    U32 len = length;
    while (len >= 12)
    {
        // Words are put together from single bytes, so neither the alignment of the input nor the
        // machine's byte order affects the hash.
        a += U32(k[0]) + (U32(k[1]) << 8) + (U32(k[2]) << 16) + (U32(k[3]) << 24);
        b += U32(k[4]) + (U32(k[5]) << 8) + (U32(k[6]) << 16) + (U32(k[7]) << 24);
        c += U32(k[8]) + (U32(k[9]) << 8) + (U32(k[10]) << 16) + (U32(k[11]) << 24);
        mix(a, b, c);
        k += 12;
        len -= 12;
    }
    // The total length goes into c, and the tail bytes for c start at bit 8, which leaves its
    // lowest byte to the length alone.
    c += length;
    // Enters at the number of bytes left and falls through to 1. A 21-byte input has one full
    // round and enters at case 9.
    switch (len)
    {
        case 11:
            c += U32(k[10]) << 24;
            [[fallthrough]];
        case 10:
            c += U32(k[9]) << 16;
            [[fallthrough]];
        case 9:
            c += U32(k[8]) << 8;
            [[fallthrough]];
        case 8:
            b += U32(k[7]) << 24;
            [[fallthrough]];
        case 7:
            b += U32(k[6]) << 16;
            [[fallthrough]];
        case 6:
            b += U32(k[5]) << 8;
            [[fallthrough]];
        case 5:
            b += k[4];
            [[fallthrough]];
        case 4:
            a += U32(k[3]) << 24;
            [[fallthrough]];
        case 3:
            a += U32(k[2]) << 16;
            [[fallthrough]];
        case 2:
            a += U32(k[1]) << 8;
            [[fallthrough]];
        case 1:
            a += k[0];
            break;
        default:
            break;
    }
    mix(a, b, c);
    return c;
}

// The text must not be null, since strlen reads it at once.
U32 StringHash(const char* text) noexcept
{
    return Lookup2(reinterpret_cast<const U8*>(text), static_cast<U32>(std::strlen(text)), 0);
}

U32 PopulationCount(U32 value) noexcept
{
    U32 count = 0;
    // Each round clears the lowest set bit, so the loop runs once per set bit: 12 becomes 8, then
    // 0, and the count is 2.
    for (; value; value &= value - 1)
        ++count;
    return count;
}

S32 LowestClearBitOfByte(U32 word) noexcept
{
    if (word == 0xFFFFFFFFu)
        return -1;
    S32 index = 0;
    // Shifts out the trailing ones. For 0xF7 three ones leave before a zero is met, giving 3; for
    // 0xFF the index reaches 8 and the answer is -1.
    while (word & 1)
    {
        word >>= 1;
        ++index;
    }
    return index >= 8 ? -1 : index;
}

U8 HighMask(U8 value, U32 k) noexcept
{
    if (k == 0 || k > 8)
        return 0;
    // For k = 3 the mask is 0xFF00 >> 3 = 0x1FE0, and its low byte 0xE0 selects the three highest
    // bits.
    return static_cast<U8>(value & (0xFF00u >> k));
}

U8 LowMask(U8 value, U32 k) noexcept
{
    if (k == 0 || k > 8)
        return 0;
    // For k = 3 the mask is 8 - 1 = 7.
    return static_cast<U8>(value & ((1u << k) - 1));
}
} // namespace Vorn

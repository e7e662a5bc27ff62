/*
 * Hashes a byte range four bytes at a time and reduces the result to a table index; the chained
 * form adds the reduced hash to the running value and hashes that sum again.
 */
#include "engine/base/containers/MurmurHash2.hpp"

namespace Ekr
{
namespace
{
constexpr u32 cMultiplier = 0x5BD1E995;
constexpr u32 cShift = 24;
constexpr u32 cModSeed = 5381;
} // namespace

u32 fMurmurHash2(const void* bytes, u32 length, u32 seed) noexcept
{
    const auto* data = static_cast<const u8*>(bytes);
    u32 hash = seed ^ length;
    u32 remaining = length;
    while (remaining >= 4)
    {
        // Assembling the word from single bytes needs no alignment and gives the same hash on
        // either byte order.
        u32 block = u32(data[0]) | (u32(data[1]) << 8) | (u32(data[2]) << 16) | (u32(data[3]) << 24);
        block *= cMultiplier;
        block ^= block >> cShift;
        block *= cMultiplier;
        hash = (hash * cMultiplier) ^ block;
        data += 4;
        remaining -= 4;
    }
    // A tail of three bytes falls through all the cases, folding in bytes 2, 1 and 0 before the
    // one multiply.
    switch (remaining)
    {
        case 3:
            hash ^= u32(data[2]) << 16;
            [[fallthrough]];
        case 2:
            hash ^= u32(data[1]) << 8;
            [[fallthrough]];
        case 1:
            hash ^= data[0];
            hash *= cMultiplier;
            break;
        default:
            break;
    }
    hash ^= hash >> 13;
    hash *= cMultiplier;
    hash ^= hash >> 15;
    return hash;
}

// The table size must not be zero; the result lies between 0 and tableSize - 1.
u32 fMurmurHash2Mod(const void* bytes, u32 length, u32 tableSize) noexcept
{
    return fMurmurHash2(bytes, length, cModSeed) % tableSize;
}

u32 fMurmurHash2Combine(u32 running, const void* bytes, u32 length, u32 tableSize) noexcept
{
    const u32 sum = running + fMurmurHash2Mod(bytes, length, tableSize);
    const u8 own[4] = {u8(sum), u8(sum >> 8), u8(sum >> 16), u8(sum >> 24)};
    return fMurmurHash2Mod(own, sizeof(own), tableSize);
}
} // namespace Ekr

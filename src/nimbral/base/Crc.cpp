/*
 * Hashes names and byte ranges. The plain 32-bit sums go to Vorn's hash code, the case-blind one
 * runs its own loop over Vorn's table, and the 64-bit ones share a table built here on first use.
 * The 64-bit sum is not complemented, so a result can be passed back in as the running value, and
 * a text fed byte by byte gives the same sum as one call over its characters.
 */
#include "nimbral/base/Crc.hpp"

#include "vorn/base/CharTables.hpp"
#include "vorn/base/Hash.hpp"

namespace nimbral
{
using Vorn::U32;
using Vorn::U64;
using Vorn::U8;

namespace
{
struct Crc64Table
{
    U64 entries[256];
    Crc64Table() noexcept
    {
        for (U32 i = 0; i < 256; ++i)
        {
            // Entry i is i after eight shift steps: 1 becomes 0xD800000000000000 in the first and
            // 0x01B0000000000000 after the other seven.
            U64 value = i;
            for (int bit = 0; bit < 8; ++bit)
                value = (value & 1) ? (value >> 1) ^ 0xD800000000000000ull : value >> 1;
            entries[i] = value;
        }
    }
};

const Crc64Table& Table64() noexcept
{
    static const Crc64Table table;
    return table;
}
} // namespace

U32 ComputeNameCrc(const char* text) noexcept
{
    return text ? Vorn::Hash::ComputeCRC(text) : 0;
}

U32 ComputeNameCrcNoCase(const char* text) noexcept
{
    if (!text)
        return 0;
    const U32* table = Vorn::Hash::CrcTable(0);
    // Empty text gives 0, as null does: the loop leaves all ones and the complement clears them.
    U32 crc = ~U32(0);
    for (const char* p = text; *p; ++p)
        crc = table[(crc ^ U8(Vorn::ToLower(*p))) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

U32 ComputeCrc(const void* bytes, size_t length) noexcept
{
    return Vorn::Hash::ComputeCRC(static_cast<const U8*>(bytes), length);
}

U32 UpdateCrc(U32 running, const void* bytes, size_t length) noexcept
{
    return Vorn::Hash::ComputeCRC(static_cast<const U8*>(bytes), length, running);
}

U64 UpdateCrc64(U64 running, const void* bytes, size_t length) noexcept
{
    const U64* table = Table64().entries;
    const U8* p = static_cast<const U8*>(bytes);
    for (size_t i = 0; i < length; ++i)
        running = table[(running ^ p[i]) & 0xFF] ^ (running >> 8);
    return running;
}

U64 ComputeCrc64(const void* bytes, size_t length) noexcept
{
    return UpdateCrc64(0, bytes, length);
}

U64 ComputeCrc64OfText(const char* text) noexcept
{
    U64 crc = 0;
    for (const char* p = text; p && *p; ++p)
        crc = UpdateCrc64(crc, p, 1);
    return crc;
}

Version GetVersion() noexcept
{
    return {1, 6, "$Change: 137926 $"};
}
} // namespace nimbral

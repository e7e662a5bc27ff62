/*
 * Turns a byte array into a sealed one that is one byte longer, and back. Sealing inserts a XOR
 * check byte a quarter of the way in, then scrambles everything with the key. Unsealing repeats
 * the scrambling, which undoes it, and takes the check byte out again.
 */
#include "engine/base/files/ProfileSeal.hpp"

#include <algorithm>
#include <cstring>

namespace Ekr
{
u8 fXorFold(const u8* bytes, u32 length, u8 seed) noexcept
{
    u8 fold = seed;
    for (u32 i = 0; i < length; ++i)
    {
        fold ^= bytes[i];
    }
    return fold;
}

// The chain must be the sealed bytes, output when sealing and input when unsealing, so that both
// directions get the same masks.
void fScramble(const u8* input, u32 count, u8* output, const u8* chain, s32& keyIndex) noexcept
{
    keyIndex = 0;
    const u32 keyLength = static_cast<u32>(cProfileSealKey.size());
    u32 position = 0;
    while (position < count)
    {
        // A short chunk looks back by its own length: with a key of 8 and 11 bytes, the second
        // chunk uses chain[8 - 3].
        const u32 block = std::min(keyLength, count - position);
        // The first two chunks use the key alone; a later chunk takes the chain byte one chunk
        // length back, which for a short last chunk lies inside the chunk before it.
        const u8 chained = position > block ? chain[position - block] : 0;
        for (u32 i = 0; i < block; ++i)
        {
            const u8 mask = static_cast<u8>(static_cast<u8>(cProfileSealKey[i]) ^ chained);
            output[position + i] = static_cast<u8>(input[position + i] ^ mask);
        }
        position += block;
    }
}

void fSealProfile(const tGrowableArray<u8>& input, tGrowableArray<u8>& output)
{
    const u32 count = input.fCount();
    const u8* bytes = input.fBegin();
    const u8 check = fXorFold(bytes, count, 0);
    const u32 quarter = count >> 2;

    tGrowableArray<u8> built;
    built.fSetCount(count + 1, 0);
    if (quarter > 0)
    {
        std::memcpy(built.fBegin(), bytes, quarter);
    }
    // For 01 02 04 the check is 07 and the quarter 0, giving 07 01 02 04.
    built[quarter] = check;
    if (count > quarter)
    {
        std::memcpy(built.fBegin() + quarter + 1, bytes + quarter, count - quarter);
    }

    output.fSetCount(count + 1, 0);
    s32 keyIndex = 0;
    fScramble(built.fBegin(), count + 1, output.fBegin(), output.fBegin(), keyIndex);
}

// Needs two different arrays, since the output is emptied before the input is read.
void fUnsealProfile(const tGrowableArray<u8>& input, tGrowableArray<u8>& output)
{
    output.fSetCount(0);
    const u32 count = input.fCount();
    if (count == 0)
    {
        return;
    }
    tGrowableArray<u8> plain;
    plain.fSetCount(count, 0);
    s32 keyIndex = 0;
    fScramble(input.fBegin(), count, plain.fBegin(), input.fBegin(), keyIndex);

    const u32 length = count - 1;
    const u32 quarter = length >> 2;
    const u8 check = plain[quarter];
    output.fSetCount(length, 0);
    if (quarter > 0)
    {
        std::memcpy(output.fBegin(), plain.fBegin(), quarter);
    }
    if (length > quarter)
    {
        std::memcpy(output.fBegin() + quarter, plain.fBegin() + quarter + 1, length - quarter);
    }
    // Intact bytes cancel the check: 07 ^ 01 ^ 02 ^ 04 = 0.
    if (length > 0 && fXorFold(output.fBegin(), length, check) != 0)
    {
        output.fSetCount(0);
    }
}
} // namespace Ekr

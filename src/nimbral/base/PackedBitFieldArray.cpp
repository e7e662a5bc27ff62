/*
 * Packs fixed-width elements into 32-bit words by computing each element's bit position, then its
 * word and shift. Set and Get share this arithmetic, and both handle an element split over two
 * words.
 */
#include "nimbral/base/PackedBitFieldArray.hpp"

#include "nimbral/memory/AllocatorAccess.hpp"

namespace nimbral
{
namespace
{
U32 LowMask(U32 bits) noexcept
{
    // Shifting a 32-bit value by 32 is undefined, so full width is handled apart.
    return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
}
} // namespace

PackedBitFieldArray::PackedBitFieldArray(U32 width, U32 count) noexcept
    : mWidth(width == 0 || width > 32 ? 32 : width), mCount(count), mWords(GetAllocator())
{
    const U64 bits = U64(mWidth) * count;
    // Rounds up to whole words: 16 elements of 5 bits are 80 bits, so 3 words. On failure a count
    // of 0 makes Get answer 0.
    if (!mWords.Resize(U32((bits + 31) / 32), 0))
        mCount = 0;
}

bool PackedBitFieldArray::Set(U32 first, U32 value, U32 count) noexcept
{
    // Summed in 64 bits so a large first plus count can't wrap past the check.
    if (U64(first) + count > mCount)
        return false;
    const U32 mask = LowMask(mWidth);
    value &= mask;
    for (U32 index = first; index < first + count; ++index)
    {
        const U64 position = U64(index) * mWidth;
        const U32 word = U32(position / 32);
        const U32 shift = U32(position % 32);
        mWords[word] = (mWords[word] & ~(mask << shift)) | (value << shift);
        // The high bits of an element that straddles the word go to the low bits of the next.
        if (32 - shift < mWidth)
        {
            const U32 rest = mWidth - (32 - shift);
            mWords[word + 1] = (mWords[word + 1] & ~LowMask(rest)) | (value >> (32 - shift));
        }
    }
    return true;
}

U32 PackedBitFieldArray::Get(U32 index) const noexcept
{
    if (index >= mCount)
        return 0;
    const U64 position = U64(index) * mWidth;
    const U32 word = U32(position / 32);
    const U32 shift = U32(position % 32);
    U32 value = mWords[word] >> shift;
    // Never true at shift 0, so the shift below stays under 32.
    if (32 - shift < mWidth)
        value |= mWords[word + 1] << (32 - shift);
    return value & LowMask(mWidth);
}
} // namespace nimbral

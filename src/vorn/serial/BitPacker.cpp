/*
 * Gathers bits in one pending byte and stores it once full; Flush stores a partial one, padded
 * with zero low bits. Writing and reading share one position, so the order is the writes, Flush,
 * BeginRead, which returns to the start and sets where the data ends, then ReadBits.
 */
#include "vorn/serial/BitPacker.hpp"

namespace Vorn
{
bool BitPacker::WriteBits(U8 value, U32 n) noexcept
{
    if (n == 0 || n > 8 || RoomBits() < n)
        return false;
    const U32 pending = mPendingBits;
    if (pending == 0)
    {
        mPending = value;
        mPendingBits = n;
        if (n == 8)
            Flush();
    }
    else if (n < 8 - pending)
    {
        mPending = U8((mPending << n) | value);
        mPendingBits += n;
    }
    else
    {
        // With 6 bits pending and 6 more of 0x13 (010011), carried is 4: the top two bits complete
        // the byte and the low four, 0011, start the next.
        const U32 carried = n + pending - 8;
        mPending = U8((mPending << (8 - pending)) | (value >> carried));
        mPendingBits = 8;
        Flush();
        mPending = U8(value & ((1u << carried) - 1));
        mPendingBits = carried;
    }
    return true;
}

U32 BitPacker::Flush() noexcept
{
    const U32 pending = mPendingBits;
    // Bits that ended on a byte boundary were already stored by WriteBits, which left
    // mLastByteBits at 8.
    if (pending == 0)
        return 0;
    *mPosition++ = U8(mPending << (8 - pending));
    mLastByteBits = pending;
    mPending = 0;
    mPendingBits = 0;
    return pending;
}

bool BitPacker::BeginRead(U32 size, U32 lastByteBits) noexcept
{
    mPosition = mStart;
    mTakenBits = 0;
    if (lastByteBits > 8 || size > U64(mEnd - mStart))
    {
        mDataEnd = nullptr;
        return false;
    }
    mDataEnd = mStart + size;
    mLastByteBits = lastByteBits;
    return true;
}

U64 BitPacker::BitsLeft() const noexcept
{
    if (!mDataEnd || mPosition >= mDataEnd)
        return 0;
    // Three bytes, the last with 2 valid bits, give 24 + 2 - 8 = 18 bits.
    return U64(mDataEnd - mPosition) * 8 + mLastByteBits - 8 - mTakenBits;
}

bool BitPacker::ReadBits(U8& out, U32 n) noexcept
{
    if (n > 8 || BitsLeft() < n)
    {
        out = 0;
        return false;
    }
    U32 value = 0;
    for (U32 i = 0; i < n; ++i)
    {
        value = (value << 1) | ((*mPosition >> (7 - mTakenBits)) & 1u);
        if (++mTakenBits == 8)
        {
            ++mPosition;
            mTakenBits = 0;
        }
    }
    out = U8(value);
    return true;
}

U32 EncodeVarUInt32(U8* buffer, U32 value) noexcept
{
    U32 count = 0;
    while (value >= 0x80)
    {
        // 300 stores 0xAC (its low 7 bits and bit 7), then 300 >> 7 = 2 as the last byte.
        buffer[count++] = U8(value | 0x80);
        value >>= 7;
    }
    buffer[count++] = U8(value);
    return count;
}
} // namespace Vorn

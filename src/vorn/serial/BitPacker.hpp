#pragma once

// Packs values of 1 to 8 bits into a byte buffer the caller owns and keeps alive, high bit first,
// and reads them back; and the 7-bit variable-length form of 32-bit values. A packer is one
// thread's at a time and allocates nothing.

#include "vorn/base/Types.hpp"

namespace Vorn
{
// Packs values of 1 to 8 bits into a byte buffer, high bit first, and reads them back.
class BitPacker
{
public:
    BitPacker(U8* buffer, U32 capacity) noexcept : mStart(buffer), mEnd(buffer + capacity), mPosition(buffer)
    {
    }

    // Appends the low n bits of value (which has no higher bits set); false, writing nothing,
    // when fewer than n bits of room remain.
    bool WriteBits(U8 value, U32 n) noexcept;
    bool CanWrite(U32 n) const noexcept { return RoomBits() >= n; }
    // Stores the pending bits at the top of a byte; answers how many were pending.
    U32 Flush() noexcept;
    U32 GetWrittenBytes() const noexcept { return U32(mPosition - mStart); }
    U32 GetLastByteBits() const noexcept { return mLastByteBits; }

    // Reads back what was written (flush first), or data of the given size whose last byte holds
    // lastByteBits valid bits. False, leaving nothing to read, when the size runs past the buffer
    // or the last byte is said to hold more than 8 bits.
    bool BeginRead() noexcept { return BeginRead(GetWrittenBytes(), mLastByteBits); }
    bool BeginRead(U32 size, U32 lastByteBits) noexcept;
    // Takes the next n bits into the low bits of out; 0 and false when fewer are left.
    bool ReadBits(U8& out, U32 n) noexcept;
    // Bit counts are 64-bit: a buffer of 512 MB or more holds more bits than 32 bits count.
    U64 BitsLeft() const noexcept;
    U32 BytesLeft() const noexcept { return BitsLeft() == 0 ? 0 : U32(mDataEnd - mPosition); }
    bool CanRead(U32 n) const noexcept { return BitsLeft() >= n; }

private:
    U64 RoomBits() const noexcept { return U64(mEnd - mPosition) * 8 - mPendingBits; }

    U8* mStart;
    U8* mEnd;
    U8* mPosition;
    U8* mDataEnd = nullptr;
    U8 mPending = 0;
    U32 mPendingBits = 0;
    U32 mTakenBits = 0;
    U32 mLastByteBits = 8;
};

// Writes the value 7 bits a byte, lowest first, bit 7 set on every byte but the last; answers the
// byte count (1 to 5).
U32 EncodeVarUInt32(U8* buffer, U32 value) noexcept;
} // namespace Vorn

#pragma once

// A ring of units between the capture or network side and the voice thread, each operation under
// the ring's lock, and the rings of encoded frames and samples. A ring owns its units.

#include "nimbral/base/Types.hpp"

#include <cstring>
#include <mutex>

namespace nimbral::sonvel::voice
{
// A ring of Capacity units between the capture (or network) side and the voice thread. The
// free-running read and write counts tell full from empty; the positions inside the ring are kept
// on their own, so that they stay continuous when the counts wrap at 2^32 (a count taken mod
// Capacity would jump there). Every operation holds the ring's lock for its whole copy.
template <class T, U32 Capacity>
class VoiceRing
{
public:
    static constexpr U32 CAPACITY = Capacity;

    // Units accepted: as many as fit; 0, counted as refused, when the ring is full.
    U32 Write(const T* source, U32 count) noexcept
    {
        if (count == 0)
            return 0;
        std::lock_guard lock(mLock);
        const U32 free = mReadCount + Capacity - mWriteCount;
        if (free == 0)
        {
            ++mRefusedWrites;
            return 0;
        }
        const U32 n = count < free ? count : free;
        WriteLocked(source, n);
        return n;
    }

    // Units taken out, at most count.
    U32 Read(T* destination, U32 count) noexcept
    {
        std::lock_guard lock(mLock);
        const U32 filled = mWriteCount - mReadCount;
        const U32 n = count < filled ? count : filled;
        const U32 first = Capacity - mReadPos < n ? Capacity - mReadPos : n;
        std::memcpy(destination, mData + mReadPos, first * sizeof(T));
        std::memcpy(destination + first, mData, (n - first) * sizeof(T));
        mReadPos = (mReadPos + n) % Capacity;
        mReadCount += n;
        return n;
    }

    // Writes head and then body as one record when both fit; otherwise empties the ring and
    // writes nothing (a writer that must never leave half a record behind).
    bool WriteWholeOrClear(const T* head, U32 headCount, const T* body, U32 bodyCount) noexcept
    {
        std::lock_guard lock(mLock);
        const U32 free = mReadCount + Capacity - mWriteCount;
        if (U64(headCount) + bodyCount > free)
        {
            ClearLocked();
            return false;
        }
        WriteLocked(head, headCount);
        WriteLocked(body, bodyCount);
        return true;
    }

    // Drops up to count units from the front; the number dropped.
    U32 Skip(U32 count) noexcept
    {
        std::lock_guard lock(mLock);
        const U32 filled = mWriteCount - mReadCount;
        const U32 n = count < filled ? count : filled;
        mReadPos = (mReadPos + n) % Capacity;
        mReadCount += n;
        return n;
    }

    // The unit at the front, left in place; false when the ring is empty.
    bool Peek(T& unit) const noexcept
    {
        std::lock_guard lock(mLock);
        if (mWriteCount == mReadCount)
            return false;
        unit = mData[mReadPos];
        return true;
    }

    void Clear() noexcept
    {
        std::lock_guard lock(mLock);
        ClearLocked();
    }

    U32 GetFill() const noexcept
    {
        std::lock_guard lock(mLock);
        return mWriteCount - mReadCount;
    }
    U32 GetRefusedWrites() const noexcept
    {
        std::lock_guard lock(mLock);
        return mRefusedWrites;
    }
    U32 GetTotalWritten() const noexcept
    {
        std::lock_guard lock(mLock);
        return mTotalWritten;
    }
    // Tests start the counts just short of their wrap.
    void SetCountsForTest(U32 count) noexcept
    {
        std::lock_guard lock(mLock);
        mReadCount = mWriteCount = count;
    }

private:
    void WriteLocked(const T* source, U32 n) noexcept
    {
        const U32 first = Capacity - mWritePos < n ? Capacity - mWritePos : n;
        if (first != 0)
            std::memcpy(mData + mWritePos, source, first * sizeof(T));
        if (n != first)
            std::memcpy(mData, source + first, (n - first) * sizeof(T));
        mWritePos = (mWritePos + n) % Capacity;
        mWriteCount += n;
        mTotalWritten += n;
    }
    void ClearLocked() noexcept
    {
        mReadCount = mWriteCount = 0;
        mReadPos = mWritePos = 0;
    }

    mutable std::mutex mLock;
    U32 mReadCount = 0;
    U32 mWriteCount = 0;
    U32 mReadPos = 0;
    U32 mWritePos = 0;
    T mData[Capacity] = {};
    U32 mTotalWritten = 0;
    U32 mRefusedWrites = 0;
};

// Encoded frames waiting to be sent: 20 frames of a length byte and 20 data bytes.
using VoiceByteRing = VoiceRing<U8, 420>;
using FrameQueue = VoiceByteRing;
// Captured 16-bit samples after resampling.
using VoiceSampleRing = VoiceRing<S16, 4800>;
} // namespace nimbral::sonvel::voice

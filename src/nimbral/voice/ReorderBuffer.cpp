/*
 * Puts voice frames back into sequence in a ring of slots: Put fills them, Get and Skip empty
 * them, and the expected id advances together with the read index so that both sides agree on
 * positions. A slot whose length is 0 stands for a frame that has not arrived, which is why
 * reading one empties it.
 */
#include "nimbral/voice/ReorderBuffer.hpp"

#include <cstring>

namespace nimbral::sonvel::voice
{
U32 ReorderBuffer::Put(U8 sequenceId, const U8* data, U32 length) noexcept
{
    if (length == 0 || length > MAX_FRAME || data == nullptr)
        return 0;
    std::lock_guard lock(mLock);
    // With everything still at zero, as after Reset, the arriving frame sets the expected id, so a
    // stream may begin at any id.
    if (mExpectedId == 0 && mReadIndex == 0 && mWriteIndex == 0)
        mExpectedId = sequenceId;
    // The count is taken before this frame is stored: with frames arriving in order, the sixth one
    // starts playout.
    if (!mStarted && mWriteIndex - mReadIndex > 4)
        mStarted = true;
    // The cast to 8 bits carries the distance over the id's wrap: expected 250 and id 3 give 9,
    // while a late id 249 gives 255 and is refused.
    const U32 distance = U8(sequenceId - mExpectedId);
    if (distance >= REFUSED_DISTANCE)
        return 0;
    // The indices run on past 2^32: compared by their difference, a position past the wrap is
    // still ahead of the write index.
    const U32 position = mReadIndex + distance;
    // A frame that fills a gap, or a duplicate, lies before the end: it writes its slot and leaves
    // the write index alone.
    if (S32(position - mWriteIndex) >= 0)
        mWriteIndex = position + 1;
    Slot& slot = mSlots[position % SLOT_COUNT];
    slot.sequenceId = sequenceId;
    slot.length = U8(length);
    std::memcpy(slot.data, data, length);
    return length;
}

U32 ReorderBuffer::Get(U8* destination, U32 length) noexcept
{
    if (length == 0 || destination == nullptr)
        return 0;
    std::lock_guard lock(mLock);
    if (mReadIndex == mWriteIndex || !mStarted)
        return 0;
    Slot& slot = mSlots[mReadIndex % SLOT_COUNT];
    ++mReadIndex;
    mExpectedId = U8(mExpectedId + 1);
    U32 delivered = length;
    if (slot.length > 0)
    {
        // A destination shorter than the frame loses the rest, because the slot is emptied right
        // after.
        delivered = length < slot.length ? length : slot.length;
        std::memcpy(destination, slot.data, delivered);
        slot.sequenceId = 0;
        slot.length = 0;
    }
    else
    {
        std::memset(destination, 0, length);
    }
    if (mReadIndex == mWriteIndex)
        mStarted = false;
    return delivered;
}

void ReorderBuffer::Skip() noexcept
{
    std::lock_guard lock(mLock);
    if (mReadIndex == mWriteIndex)
        return;
    // The skipped slot is emptied too: left filled, it would be played as the frame of the same
    // slot 64 ids later should that one never arrive.
    Slot& slot = mSlots[mReadIndex % SLOT_COUNT];
    slot.sequenceId = 0;
    slot.length = 0;
    ++mReadIndex;
    mExpectedId = U8(mExpectedId + 1);
}

void ReorderBuffer::Reset() noexcept
{
    std::lock_guard lock(mLock);
    mReadIndex = mWriteIndex = 0;
    mExpectedId = 0;
    mStarted = false;
    for (Slot& slot : mSlots)
    {
        slot.sequenceId = 0;
        slot.length = 0;
    }
}

U32 ReorderBuffer::GetAvailable() const noexcept
{
    std::lock_guard lock(mLock);
    return mStarted ? mWriteIndex - mReadIndex : 0;
}

U32 ReorderBuffer::GetReadIndex() const noexcept
{
    std::lock_guard lock(mLock);
    return mReadIndex;
}

U32 ReorderBuffer::GetWriteIndex() const noexcept
{
    std::lock_guard lock(mLock);
    return mWriteIndex;
}

U8 ReorderBuffer::GetExpectedId() const noexcept
{
    std::lock_guard lock(mLock);
    return mExpectedId;
}

bool ReorderBuffer::IsStarted() const noexcept
{
    std::lock_guard lock(mLock);
    return mStarted;
}

void ReorderBuffer::SetIndicesForTest(U32 index, U8 expectedId) noexcept
{
    std::lock_guard lock(mLock);
    mReadIndex = mWriteIndex = index;
    mExpectedId = expectedId;
}
} // namespace nimbral::sonvel::voice

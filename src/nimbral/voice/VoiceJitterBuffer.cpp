/*
 * Frames go in by sequence number and come out in order, one slot per call, with the read index
 * and the base sequence moving together so that a missing frame costs only its own turn.
 */
#include "nimbral/voice/VoiceJitterBuffer.hpp"

#include <cstring>

namespace nimbral::sonvel::voice
{
U32 VoiceJitterBuffer::Put(U8 sequence, const U8* data, U32 length) noexcept
{
    if (length == 0 || length > MAX_FRAME)
        return 0;
    std::lock_guard lock(mLock);
    if (mBaseSequence == 0 && mReadIndex == 0 && mEndIndex == 0)
        mBaseSequence = sequence;
    // Tested before this frame is filed: with frames 10 to 14 in, the end index is 5, so it is the
    // sixth call that starts playing.
    if (!mStarted && mEndIndex - mReadIndex > 4)
        mStarted = true;
    // The 8-bit subtraction wraps: with base 250, sequence 3 lies 9 ahead, while 249 gives 255 and
    // is refused.
    const U32 offset = U8(sequence - U8(mBaseSequence));
    if (offset > MAX_AHEAD)
        return 0;
    const U32 index = mReadIndex + offset;
    if (index >= mEndIndex)
        mEndIndex = index + 1;
    Slot& slot = mSlots[index % SLOT_COUNT];
    slot.sequence = sequence;
    slot.length = U8(length);
    std::memcpy(slot.data, data, length);
    return length;
}

U32 VoiceJitterBuffer::Take(U8* destination) noexcept
{
    std::lock_guard lock(mLock);
    if (!mStarted || mReadIndex == mEndIndex)
        return 0;
    Slot& slot = mSlots[mReadIndex % SLOT_COUNT];
    U32 length = 0;
    if (slot.length != 0 && slot.sequence == U8(mBaseSequence))
    {
        length = slot.length;
        std::memcpy(destination, slot.data, length);
    }
    // A zero length marks the slot empty for its next use, 64 indices on.
    slot.length = 0;
    ++mReadIndex;
    mBaseSequence = U8(mBaseSequence + 1);
    return length;
}

U32 VoiceJitterBuffer::GetReadIndex() const noexcept
{
    std::lock_guard lock(mLock);
    return mReadIndex;
}

U32 VoiceJitterBuffer::GetEndIndex() const noexcept
{
    std::lock_guard lock(mLock);
    return mEndIndex;
}

U32 VoiceJitterBuffer::GetBaseSequence() const noexcept
{
    std::lock_guard lock(mLock);
    return mBaseSequence;
}

bool VoiceJitterBuffer::IsStarted() const noexcept
{
    std::lock_guard lock(mLock);
    return mStarted;
}
} // namespace nimbral::sonvel::voice

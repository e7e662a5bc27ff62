#pragma once

// Received encoded voice frames put back into order before playing. It owns its frames; every
// operation takes the buffer's lock, so a filling and a draining thread may share it.

#include "nimbral/base/Types.hpp"

#include <mutex>

namespace nimbral::sonvel::voice
{
// Received encoded frames ordered by their 8-bit sequence number: the slot of a frame is the read
// index plus its distance forward from the base sequence. Playing starts once more than 4 frames
// lie between the read and end indices.
class VoiceJitterBuffer
{
public:
    static constexpr U32 SLOT_COUNT = 64;
    static constexpr U32 MAX_FRAME = 20;
    // The farthest a frame may lie ahead of the base sequence.
    static constexpr U32 MAX_AHEAD = 62;

    // The length stored; 0 for an empty or oversized frame, or one too far ahead (a sequence
    // behind the base counts as far ahead).
    U32 Put(U8 sequence, const U8* data, U32 length) noexcept;
    // The next frame to play into destination (up to 20 bytes): its length, 0 while not started or
    // when the slot holds no frame of the expected sequence. The read index moves on either way
    // once started.
    U32 Take(U8* destination) noexcept;

    U32 GetReadIndex() const noexcept;
    U32 GetEndIndex() const noexcept;
    U32 GetBaseSequence() const noexcept;
    bool IsStarted() const noexcept;

private:
    struct Slot
    {
        U8 sequence;
        U8 length;
        U8 data[MAX_FRAME];
    };

    mutable std::mutex mLock;
    Slot mSlots[SLOT_COUNT] = {};
    U32 mReadIndex = 0;
    U32 mEndIndex = 0;
    U32 mBaseSequence = 0;
    bool mStarted = false;
};
} // namespace nimbral::sonvel::voice

#pragma once

// Received encoded voice frames put back into order before they are decoded. Every operation takes
// the buffer's lock, so a filling and a draining thread may share it; nothing is allocated.

#include "nimbral/base/Types.hpp"

#include <mutex>

namespace nimbral::sonvel::voice
{
// Received encoded frames ordered by their 8-bit sequence id: a frame's slot is the read index
// plus its distance forward from the expected id. Playout starts once a frame arrives while more
// than four are buffered, and stops again when the last buffered frame has been read.
class ReorderBuffer
{
public:
    static constexpr U32 SLOT_COUNT = 64;
    static constexpr U32 MAX_FRAME = 20;
    // A frame this far ahead of the expected id, or farther, is refused; one behind it wraps to at
    // least this distance.
    static constexpr U32 REFUSED_DISTANCE = 63;

    // The length stored, or 0 for an empty, oversized or refused frame.
    U32 Put(U8 sequenceId, const U8* data, U32 length) noexcept;
    // Delivers the frame at the read position into destination: min(length, frame) bytes, or
    // length zero bytes for a frame that never arrived; 0 while not playing. The read position
    // moves on either way.
    U32 Get(U8* destination, U32 length) noexcept;
    // Drops the frame at the read position.
    void Skip() noexcept;
    void Reset() noexcept;

    // Frames buffered while playing; 0 while waiting.
    U32 GetAvailable() const noexcept;
    U32 GetReadIndex() const noexcept;
    U32 GetWriteIndex() const noexcept;
    U8 GetExpectedId() const noexcept;
    bool IsStarted() const noexcept;
    // Tests start the indices just short of their wrap.
    void SetIndicesForTest(U32 index, U8 expectedId) noexcept;

private:
    struct Slot
    {
        U8 sequenceId;
        U8 length;
        U8 data[MAX_FRAME];
    };
    static_assert(sizeof(Slot) == 22);

    mutable std::mutex mLock;
    Slot mSlots[SLOT_COUNT] = {};
    U32 mReadIndex = 0;
    U32 mWriteIndex = 0;
    U8 mExpectedId = 0;
    bool mStarted = false;
};
} // namespace nimbral::sonvel::voice

#pragma once

// The file reader's streaming of one byte range: a cursor walks the range in blocks aligned to
// the block size B, and up to eight blocks are in flight at once, each in its own read slot.
// B is the largest multiple of the disk's sector size S not above 64 KB; a block shorter than B
// (the last one) is read rounded up to whole sectors. The first block is read from the block
// boundary below the range, and its slot skips the bytes before the range.

#include "engine/base/core/Types.hpp"
#include "platform/file/OverlappedRead.hpp"

#include <memory>

namespace Ekr
{
constexpr u64 fRoundUp64(u64 value, u64 multiple) noexcept
{
    return (value + multiple - 1) / multiple * multiple;
}
constexpr u64 fRoundDown64(u64 value, u64 multiple) noexcept
{
    return value / multiple * multiple;
}
constexpr u32 fRoundDown32(u32 value, u32 multiple) noexcept
{
    return multiple * (value / multiple);
}

// The block size for a sector size; a disk that reports no sector size counts as 4096.
constexpr u32 fReadBlockSize(u32 sectorSize) noexcept
{
    return fRoundDown32(0x10000, sectorSize == 0 ? 4096 : sectorSize);
}

struct tReadSlot
{
    Platform::tOverlappedRead mOverlapped;
    // B bytes, made with the slot and kept over every reuse.
    u8* mBuffer = nullptr;
    // Bytes at the start of the buffer that lie before the range.
    u64 mSkip = 0;
    // Bytes of the range in this block.
    u32 mValid = 0;
    // Bytes asked of the file for this block.
    u32 mRequested = 0;
};

struct tReadSpan
{
    const u8* mData = nullptr;
    u32 mLength = 0;
};

// The eight slots of one reader thread with their buffers.
class tReadSlots
{
public:
    static constexpr u32 fSlotCount() noexcept { return 8; }

    explicit tReadSlots(u32 sectorSize);
    tReadSlots(const tReadSlots&) = delete;
    tReadSlots& operator=(const tReadSlots&) = delete;

    u32 fSectorSize() const noexcept { return mSectorSize; }
    u32 fBlockSize() const noexcept { return mBlockSize; }
    tReadSlot& operator[](u32 index) noexcept { return mSlots[index]; }

private:
    u32 mSectorSize;
    u32 mBlockSize;
    std::unique_ptr<u8[]> mBuffers;
    tReadSlot mSlots[8];
};

class tReadCursor
{
public:
    tReadCursor(const Platform::tFile& file, u64 offset, u64 count, u32 sectorSize, u32 blockSize) noexcept;

    bool fHasMore() const noexcept { return mNext < mEnd; }
    // Starts the read of the next block into the slot; false when it cannot start.
    bool fIssue(tReadSlot& slot);

    u64 fStart() const noexcept { return mStart; }
    u64 fEnd() const noexcept { return mEnd; }
    u64 fNext() const noexcept { return mNext; }

private:
    const Platform::tFile* mFile;
    u64 mStart;
    u64 mEnd;
    u64 mNext;
    u32 mSectorSize;
    u32 mBlockSize;
};

// Waits for the slot's read. False when it failed or brought fewer bytes than the block holds
// of the range; otherwise the span is the range's bytes in the buffer.
bool fWaitSlot(tReadSlot& slot, tReadSpan& span) noexcept;
} // namespace Ekr

/*
 * Cuts a byte range into block-aligned reads and gives back just the range's own bytes of each
 * block. The caller issues blocks in file order while fHasMore() holds, each into a slot with no
 * read pending, and waits on the slots in that same order to get the bytes in sequence.
 */
#include "engine/base/asyncfiles/tReadCursor.hpp"

namespace Ekr
{
tReadSlots::tReadSlots(u32 sectorSize)
    : mSectorSize(sectorSize == 0 ? 4096 : sectorSize), mBlockSize(fReadBlockSize(sectorSize)),
      mBuffers(new u8[static_cast<std::size_t>(mBlockSize) * fSlotCount()])
{
    for (u32 i = 0; i < fSlotCount(); ++i)
    {
        mSlots[i].mBuffer = mBuffers.get() + static_cast<std::size_t>(i) * mBlockSize;
    }
}

tReadCursor::tReadCursor(const Platform::tFile& file, u64 offset, u64 count, u32 sectorSize,
                         u32 blockSize) noexcept
    : mFile(&file), mStart(offset), mEnd(offset + count), mNext(fRoundDown64(offset, blockSize)),
      mSectorSize(sectorSize == 0 ? 4096 : sectorSize), mBlockSize(blockSize)
{
}

bool tReadCursor::fIssue(tReadSlot& slot)
{
    if (slot.mOverlapped.fIsPending())
    {
        return false;
    }
    slot.mSkip = mStart > mNext ? mStart % mBlockSize : 0;
    // Needs fHasMore(): with mNext past mEnd this difference would wrap.
    const u64 rest = mEnd - mNext;
    u64 bytes = mBlockSize;
    u64 interest = mBlockSize;
    if (rest < mBlockSize)
    {
        // 100 bytes at 70000 with 4096-byte sectors: rest is 70100 - 65536 = 4564, so 8192 are
        // asked, 4464 skipped and 100 valid.
        bytes = fRoundUp64(rest, mSectorSize);
        interest = rest;
    }
    slot.mValid = static_cast<u32>(interest - slot.mSkip);
    slot.mRequested = static_cast<u32>(bytes);
    if (!slot.mOverlapped.fStart(*mFile, slot.mBuffer, static_cast<std::size_t>(bytes), mNext))
    {
        return false;
    }
    // Not reached when the start fails, so the same block can be issued again.
    mNext += bytes;
    return true;
}

bool fWaitSlot(tReadSlot& slot, tReadSpan& span) noexcept
{
    const s64 got = slot.mOverlapped.fWait();
    span = tReadSpan{slot.mBuffer + slot.mSkip, slot.mValid};
    // The read must reach the end of the range's bytes in the block; past that the file may end.
    return got >= 0 && static_cast<u64>(got) >= slot.mSkip + slot.mValid;
}
} // namespace Ekr

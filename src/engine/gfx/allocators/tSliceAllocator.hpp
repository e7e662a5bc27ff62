#pragma once

// A GPU buffer that hands out ranges of itself (slices) to small geometry that changes often:
// a free list of ranges, counted slices that keep the allocator alive, and the ranges the CPU
// wrote since the last upload, sent once per frame. The vertex and index allocators are this
// template over their buffer; every allocator of a kind is listed in a process-wide registry
// that the screen walks at the start and at the end of each frame.
//
// Allocation, freeing, merging and the frame walks run on the main thread; recording a write
// and sending the recorded ranges take a lock, so several threads may fill their slices at once,
// also while geometry written once sends its ranges outside the frame walk. Slices are counted plainly, on one thread.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/tRefCounter.hpp"

#include <mutex>

namespace Ekr::Gfx
{
// Until the first UI movie exists no recorded range is sent (the program only ever turns
// the switch on; tests set it either way).
void fEnablePendingUploads(u32 ignored = 1) noexcept;
bool fPendingUploadsEnabled() noexcept;
void fSetPendingUploadsEnabled(bool enabled) noexcept;

// A range of elements [mFirst, mFirst + mCount).
struct tSliceRange
{
    u32 mFirst = 0;
    u32 mCount = 0;
    bool operator==(const tSliceRange&) const noexcept = default;
};

template <typename tBase, typename tSelf>
class tSliceAllocator : public tRefCounter, public tBase
{
public:
    // A range held by a user; empty (count 0) when nothing could be had.
    struct tSlice
    {
        tRefCounterPtr<tSelf> mAllocator;
        u32 mFirst = 0;
        u32 mCount = 0;
        // The allocation the range was taken from: a slice from before fReleaseSlices is
        // only emptied when freed.
        u32 mGeneration = 0;
    };

    tSliceAllocator(const tSliceAllocator&) = delete;
    tSliceAllocator& operator=(const tSliceAllocator&) = delete;

    // A range of `count` elements: the first exact fit, else the smallest larger range among
    // the first ten larger ones, split; an empty slice when nothing fits.
    tSlice fAllocSlice(u32 count);
    // Gives the range back (merged at the frame's end); the slice stays, empty, with this
    // allocator.
    void fFreeSlice(tSlice& slice);
    // Frees the slice, then takes a range of `count` (none for 0).
    void fReallocSlice(tSlice& slice, u32 count);
    // Lets go of the free list and of the buffer; slices still held keep their references
    // and become empty when freed.
    void fReleaseSlices();
    // Notes a range the CPU wrote, for the next upload; count 0 notes nothing.
    void fRecordWrite(u32 count, u32 first);
    // Sends every noted range in order (repeats included) and forgets them.
    void fSendPendingWrites();
    // Sends the noted ranges once pending uploads are enabled.
    void fBeginFrame();
    // Merges the free list and locks the buffer again.
    void fEndFrame();
    // Sorts the free list by first element and joins ranges that touch.
    void fMergeFreeRanges();

    u32 fBytesInUse() const noexcept { return mBytesInUse; }
    const tGrowableArray<tSliceRange>& fFreeRanges() const noexcept { return mFreeRanges; }
    const tGrowableArray<tSliceRange>& fPendingWrites() const noexcept { return mPendingWrites; }
    bool fFreeRangesDirty() const noexcept { return mFreeRangesDirty != 0; }

    // The allocators of this kind, in the order they were made.
    static tGrowableArray<tSliceAllocator*>& fRegistry();
    static void fBeginFrameAll();
    static void fEndFrameAll();

protected:
    tSliceAllocator();
    ~tSliceAllocator() override;
    // After the buffer was allocated: one free range of everything, the buffer locked.
    void fStartFreeList();

private:
    u32 fElementCount() const noexcept { return this->mElementCount; }
    u32 fElementSize() const noexcept { return this->mElementSize; }

    tGrowableArray<tSliceRange> mFreeRanges;
    tGrowableArray<tSliceRange> mPendingWrites;
    u32 mBytesInUse = 0;
    u32 mFreeRangesDirty = 0;
    u32 mGeneration = 1;
    std::mutex mPendingLock;
};
} // namespace Ekr::Gfx

/*
 * Hands out element ranges of one GPU buffer from a free list and queues the ranges the CPU wrote
 * until they are uploaded. Allocating a buffer first drops the old one with its lists, then starts
 * a free list with a single range. Slices are cut from that list and come back to it unmerged; the
 * end of the frame joins neighbours and locks the buffer again. Writes go into the CPU copy and
 * are noted under a lock, and the start of the next frame sends them if the process-wide switch is
 * on.
 */
#include "engine/gfx/allocators/tSliceAllocator.hpp"

#include "engine/gfx/allocators/tGeometryBufferVRamAllocator.hpp"
#include "engine/gfx/allocators/tIndexBufferVRamAllocator.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace Ekr::Gfx
{
namespace
{
// One switch for both the vertex and the index kind. Only fBeginFrame asks it; a direct call to
// fUnlockAll or fSendPendingWrites sends whatever its value.
std::atomic<bool> gPendingUploadsEnabled{false};

// The search looks at this many ranges larger than the request before it settles.
constexpr u32 cMaxCandidates = 10;
} // namespace

// The argument has no effect: passing 0 turns uploads on as well.
void fEnablePendingUploads(u32 ignored) noexcept
{
    (void)ignored;
    gPendingUploadsEnabled.store(true);
}

bool fPendingUploadsEnabled() noexcept
{
    return gPendingUploadsEnabled.load();
}

void fSetPendingUploadsEnabled(bool enabled) noexcept
{
    gPendingUploadsEnabled.store(enabled);
}

// The static belongs to the instantiation, so vertex and index allocators have separate lists and
// need separate frame walks.
template <typename tBase, typename tSelf>
tGrowableArray<tSliceAllocator<tBase, tSelf>*>& tSliceAllocator<tBase, tSelf>::fRegistry()
{
    // Never destroyed: allocators may go while the process ends.
    static auto* const registry = new tGrowableArray<tSliceAllocator*>();
    return *registry;
}

template <typename tBase, typename tSelf>
tSliceAllocator<tBase, tSelf>::tSliceAllocator()
{
    fRegistry().fPushBack(this);
}

template <typename tBase, typename tSelf>
tSliceAllocator<tBase, tSelf>::~tSliceAllocator()
{
    tGrowableArray<tSliceAllocator*>& registry = fRegistry();
    if (tSliceAllocator** found = registry.fFind(this))
    {
        registry.fErase(static_cast<u32>(found - registry.fBegin()));
    }
}

// Must run after the base class has allocated, because it reads the new element count. With a
// count of 0 the list holds one range of 0 elements, which no request can take: requests for 0
// return before the search.
template <typename tBase, typename tSelf>
void tSliceAllocator<tBase, tSelf>::fStartFreeList()
{
    this->fLock();
    mFreeRanges.fSetCount(0);
    mFreeRanges.fPushBack(tSliceRange{0, fElementCount()});
}

template <typename tBase, typename tSelf>
void tSliceAllocator<tBase, tSelf>::fReleaseSlices()
{
    // Held for the call: a slice released on the way must not take the allocator with it.
    tRefCounterPtr<tSelf> keep(static_cast<tSelf*>(this));
    mFreeRanges.fSetCount(0);
    mPendingWrites.fSetCount(0);
    mBytesInUse = 0;
    mFreeRangesDirty = 0;
    // This makes every slice handed out so far stale. Without it, an old slice {0, 40} freed after
    // a new allocation would enter the new free list and overlap ranges already in it.
    ++mGeneration;
    this->fDeallocate();
}

// The slice carries the allocator and the generation even when it is empty, so success is told by
// mCount and not by mAllocator.
template <typename tBase, typename tSelf>
typename tSliceAllocator<tBase, tSelf>::tSlice tSliceAllocator<tBase, tSelf>::fAllocSlice(u32 count)
{
    tSlice slice;
    slice.mAllocator = static_cast<tSelf*>(this);
    slice.mGeneration = mGeneration;
    if (count == 0)
    {
        return slice;
    }
    s32 best = -1;
    u32 candidates = 0;
    for (u32 i = 0; i < mFreeRanges.fCount(); ++i)
    {
        const tSliceRange range = mFreeRanges[i];
        // An exact fit ends the search at once, even when a larger candidate was found earlier,
        // because it leaves no remainder behind.
        if (range.mCount == count)
        {
            slice.mFirst = range.mFirst;
            slice.mCount = count;
            mFreeRanges.fErase(i);
            mFreeRangesDirty = 1;
            mBytesInUse += count * fElementSize();
            return slice;
        }
        if (range.mCount > count)
        {
            // The first of equal candidates wins.
            if (best < 0 || range.mCount < mFreeRanges[static_cast<u32>(best)].mCount)
            {
                best = static_cast<s32>(i);
            }
            // Only larger ranges count towards the limit, so any number of smaller ones may be
            // passed. The limit bounds the search at a price: an exact fit behind the tenth larger
            // range is not found.
            if (++candidates == cMaxCandidates)
            {
                break;
            }
        }
    }
    if (best < 0)
    {
        return slice;
    }
    // The request is cut from the front and the rest stays in its place in the list. A request for
    // 20 from {80, 30} yields {80, 20} and leaves {100, 10}. The range was strictly larger than
    // the request, so the rest is never empty.
    tSliceRange& split = mFreeRanges[static_cast<u32>(best)];
    slice.mFirst = split.mFirst;
    slice.mCount = count;
    split.mFirst += count;
    split.mCount -= count;
    mFreeRangesDirty = 1;
    mBytesInUse += count * fElementSize();
    return slice;
}

// Only the slice passed in is emptied. A copy of it still names the range, so just one of the
// copies may be freed, or the range would be listed twice.
template <typename tBase, typename tSelf>
void tSliceAllocator<tBase, tSelf>::fFreeSlice(tSlice& slice)
{
    if (fElementCount() == 0 || slice.mGeneration != mGeneration || slice.mAllocator.fGetRawPtr() != this)
    {
        // The buffer the range came from is gone: the slice is only emptied.
        slice.mAllocator.fRelease();
        // The release above may have dropped the last reference to this allocator, so from here on
        // only the slice is touched and no member.
        slice.mFirst = 0;
        slice.mCount = 0;
        return;
    }
    mBytesInUse -= slice.mCount * fElementSize();
    if (slice.mCount != 0)
    {
        mFreeRanges.fPushBack(tSliceRange{slice.mFirst, slice.mCount});
        mFreeRangesDirty = 1;
    }
    slice.mFirst = 0;
    slice.mCount = 0;
}

// The contents are not carried over, and the old range is free before the new one is sought. It is
// not yet merged, though: with {0, 30} given back beside a free {30, 20}, a request for 40 gets an
// empty slice until the frame has ended.
template <typename tBase, typename tSelf>
void tSliceAllocator<tBase, tSelf>::fReallocSlice(tSlice& slice, u32 count)
{
    fFreeSlice(slice);
    if (count != 0)
    {
        slice = fAllocSlice(count);
    }
    else
    {
        slice.mAllocator = static_cast<tSelf*>(this);
        slice.mGeneration = mGeneration;
    }
}

// The count comes first here, while tSliceRange starts with the first element.
template <typename tBase, typename tSelf>
void tSliceAllocator<tBase, tSelf>::fRecordWrite(u32 count, u32 first)
{
    if (count == 0)
    {
        return;
    }
    std::lock_guard<std::mutex> lock(mPendingLock);
    mPendingWrites.fPushBack(tSliceRange{first, count});
}

template <typename tBase, typename tSelf>
void tSliceAllocator<tBase, tSelf>::fSendPendingWrites()
{
    // Geometry set up outside the frame walk sends its own writes while other threads may
    // record theirs.
    std::lock_guard<std::mutex> lock(mPendingLock);
    for (const tSliceRange& range : mPendingWrites)
    {
        static_cast<tSelf*>(this)->fBaseUnlock(range.mFirst, range.mCount);
    }
    mPendingWrites.fSetCount(0);
}

template <typename tBase, typename tSelf>
void tSliceAllocator<tBase, tSelf>::fBeginFrame()
{
    // While the switch is off the noted ranges stay queued, and the first walk after it is turned
    // on sends them all.
    if (fPendingUploadsEnabled())
    {
        static_cast<tSelf*>(this)->fUnlockAll();
    }
}

template <typename tBase, typename tSelf>
void tSliceAllocator<tBase, tSelf>::fEndFrame()
{
    fMergeFreeRanges();
    this->fLock();
}

template <typename tBase, typename tSelf>
void tSliceAllocator<tBase, tSelf>::fMergeFreeRanges()
{
    if (mFreeRangesDirty == 0)
    {
        return;
    }
    mFreeRangesDirty = 0;
    if (mFreeRanges.fCount() < 2)
    {
        return;
    }
    // Sorting puts ranges that touch next to each other, so one pass is enough. The list is
    // compacted in place, `kept` being the last joined range: {30, 70} and {0, 30} become {0, 30}
    // and {30, 70}, then {0, 100}.
    std::sort(mFreeRanges.begin(), mFreeRanges.end(),
              [](const tSliceRange& a, const tSliceRange& b) { return a.mFirst < b.mFirst; });
    u32 kept = 0;
    for (u32 i = 1; i < mFreeRanges.fCount(); ++i)
    {
        tSliceRange& last = mFreeRanges[kept];
        const tSliceRange next = mFreeRanges[i];
        if (last.mFirst + last.mCount == next.mFirst)
        {
            last.mCount += next.mCount;
        }
        else
        {
            mFreeRanges[++kept] = next;
        }
    }
    mFreeRanges.fSetCount(kept + 1);
}

template <typename tBase, typename tSelf>
void tSliceAllocator<tBase, tSelf>::fBeginFrameAll()
{
    // The loop runs over the registry itself, so no allocator of this kind may be made or
    // destroyed during the walk.
    for (tSliceAllocator* allocator : fRegistry())
    {
        allocator->fBeginFrame();
    }
}

template <typename tBase, typename tSelf>
void tSliceAllocator<tBase, tSelf>::fEndFrameAll()
{
    for (tSliceAllocator* allocator : fRegistry())
    {
        allocator->fEndFrame();
    }
}

// The member bodies are in this source file only, so each kind has to be instantiated here; a
// further kind needs its own line.
template class tSliceAllocator<tGeometryBufferVRam, tGeometryBufferVRamAllocator>;
template class tSliceAllocator<tIndexBufferVRam, tIndexBufferVRamAllocator>;

// The two kinds ------------------------------------------------------------------------------------

namespace
{
// Copies `count` elements into the CPU copy at `first`, never past its end; the range copied.
u32 fCopyIntoLock(u8* lock, u32 elements, u32 size, const void* source, u32 count, u32 first) noexcept
{
    if (lock == nullptr || first >= elements)
    {
        return 0;
    }
    // The check above keeps the subtraction from wrapping below zero. With 100 elements, 5 offered
    // at 97 are cut to 3.
    const u32 copied = std::min(count, elements - first);
    std::memcpy(lock + first * size, source, copied * size);
    return copied;
}
} // namespace

// The order matters: the old buffer and its slices go first, and the free list is started last,
// from the new element count.
bool tGeometryBufferVRamAllocator::fAllocate(tDevice& device, const tVertexFormat& format, u32 vertexCount,
                                             u32 flags)
{
    fReleaseSlices();
    const bool made = tGeometryBufferVRam::fAllocate(device, format, vertexCount, flags);
    fStartFreeList();
    return made;
}

// `first` counts from the start of the buffer, not of a slice. The result is true when at least
// one vertex was copied, also when the copy was cut short.
bool tGeometryBufferVRamAllocator::fCopyVertices(const void* source, u32 count, u32 first)
{
    if (count == 0)
    {
        return false;
    }
    fRecordWrite(count, first);
    return fCopyIntoLock(mPermaLockAddress, mElementCount, mElementSize, source, count, first) != 0;
}

// With the default count of 0 nothing is noted, so a caller who writes through the address has to
// pass how many vertices it writes, and finish before they are sent.
u8* tGeometryBufferVRamAllocator::fGetVertex(u32 index, u32 count)
{
    fRecordWrite(count, index);
    return tGeometryBufferVRam::fGetVertex(index, count);
}

bool tIndexBufferVRamAllocator::fAllocate(tDevice& device, const tIndexFormat& format, u32 indexCount,
                                          u32 primitiveCount, u32 flags)
{
    fReleaseSlices();
    const bool made = tIndexBufferVRam::fAllocate(device, format, indexCount, primitiveCount, flags, 0);
    fStartFreeList();
    return made;
}

bool tIndexBufferVRamAllocator::fCopyIndices(const void* source, u32 count, u32 first)
{
    if (count == 0)
    {
        return false;
    }
    fRecordWrite(count, first);
    return fCopyIntoLock(mPermaLockAddress, mElementCount, mElementSize, source, count, first) != 0;
}

// Notes the range under the same rule as fGetVertex: a count of 0 is for looking only.
u8* tIndexBufferVRamAllocator::fGetIndex(u32 first, u32 count)
{
    fRecordWrite(count, first);
    return tIndexBufferVRam::fGetIndex(first, count);
}

// Reaches the vertex allocators only; the index allocators have their own pair of walks below.
void fBeginFrameAllAllocators()
{
    tGeometryBufferVRamAllocator::fBeginFrameAll();
}

void fEndFrameAllAllocators()
{
    tGeometryBufferVRamAllocator::fEndFrameAll();
}

void fBeginFrameAllIndexAllocators()
{
    tIndexBufferVRamAllocator::fBeginFrameAll();
}

void fEndFrameAllIndexAllocators()
{
    tIndexBufferVRamAllocator::fEndFrameAll();
}
} // namespace Ekr::Gfx

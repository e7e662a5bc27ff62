#pragma once

// The heap for large and long-lived memory. It takes big regions (sub-heaps) from a raw
// allocator and carves blocks of any size out of them. Each block is a chunk: an in-band
// header of one header unit followed by the caller's bytes, so blocks are aligned to the
// header unit (32 bytes). Free chunks of a sub-heap form one doubly linked list; a request
// takes the best-fitting free chunk and splits off the rest, and a freed chunk merges at
// once with its free neighbours. At most 16 sub-heaps; empty ones beyond a configured number
// are given back when blocks are freed.

#include "engine/base/core/Types.hpp"
#include "engine/base/threads/tCriticalSection.hpp"
#include "engine/base/alloc/tHeap.hpp"

namespace Ekr
{
class tMemoryDump;

struct tChunkyHeapConfig
{
    // Bytes asked of the raw allocator for a sub-heap; also the largest request accepted.
    u32 mSubHeapSize;
    // The sub-heap count at which adding one more is reported as out of memory (the
    // sub-heap is still added).
    u32 mBudgetSubHeaps;
    // Sub-heaps created by the constructor.
    u32 mInitialSubHeaps;
    // The requested header unit; rounded up to a multiple of 32.
    u32 mHeaderSize;
    // How many empty sub-heaps survive a free; 16 or more never gives one back.
    u16 mKeepEmptySubHeaps;
};

// The in-band header of a chunk. Links are byte offsets from the sub-heap's base, -1 for none.
struct tChunkHeader
{
    static constexpr u16 cTag = 0xABCD;

    u16 mTag;
    u16 mIsAllocated;
    // Payload bytes after the header unit; a multiple of the unit.
    u32 mSize;
    s32 mPrevChunk;
    s32 mNextChunk;
    s32 mPrevFree;
    s32 mNextFree;
    // Reserved for the allocation stamp; no stamps are recorded, so it stays null.
    tAllocStamp* mStamp;
};

// One region and its bookkeeping. Four sentinels never change: a free chunk of size 0 first
// (the head of the free list), an allocated one second, an allocated one second to last and a
// free one last (the tail of the free list).
struct tChunkySubHeap
{
    static constexpr u32 cSentinelChunks = 2;

    // Lays the region out; false when it is too small to hold the sentinels.
    bool fInit(void* base, u32 size, u32 headerSize) noexcept;
    // A block whose address is a multiple of the alignment (a power of two that the header
    // unit divides; up to the unit means no more than the unit). The gap in front of it stays a
    // free chunk. Null when no free chunk has the room, or for an alignment it cannot keep.
    void* fAlloc(u32 size, u32 alignment = 0) noexcept;
    // The bytes given back (the payload plus one header unit), 0 when the block is not in the
    // region.
    u32 fFree(void* block) noexcept;
    bool fContains(const void* block) const noexcept;
    u32 fGetAllocSize(const void* block) const noexcept;
    tAllocStamp* fGetAllocStamp(const void* block) const noexcept;
    u32 fGetLargestFreeChunk() const noexcept;
    bool fIsEmpty() const noexcept { return mAllocatedChunks == cSentinelChunks; }

    // Checks every chunk (tag, flags, size, links both ways, the counters); reports each bad
    // chunk. True when all is well.
    bool fValidate() const noexcept;
    // The report of a chunk that failed a check, given while `failed` is set; clears it.
    static void fValidateChunk(s32& failed, const tChunkHeader* header) noexcept;

    tChunkHeader* fHeader(s32 offset) const noexcept
    {
        return reinterpret_cast<tChunkHeader*>(mBase + offset);
    }
    s32 fOffset(const tChunkHeader* header) const noexcept
    {
        return static_cast<s32>(reinterpret_cast<const u8*>(header) - mBase);
    }

    u8* mBase;
    u32 mSize;
    u32 mHeaderSize;
    u32 mFreeBytes;
    u32 mFirstHeader;
    u32 mFreeChunks;
    u32 mAllocatedChunks;

private:
    // The bytes an aligned block would leave free between the chunk's header and its own.
    u32 fGapBefore(const tChunkHeader* chunk, u32 alignment) const noexcept;
    void fUnlinkFree(tChunkHeader* chunk) noexcept;
    void fReplaceInFreeList(tChunkHeader* old, tChunkHeader* replacement) noexcept;
    void fAbsorbNext(tChunkHeader* chunk) noexcept;
};

class tChunkyHeap : public tHeap
{
public:
    static constexpr u32 cMaxSubHeaps = 16;

    tChunkyHeap(tHeap* rawAllocator, const tChunkyHeapConfig& config, const char* name) noexcept;
    // Gives every region back to the raw allocator. The memory providers are never destroyed,
    // so their regions stay to the end of the process; a heap made for a while returns what it
    // took rather than leaking a hundred megabytes a time.
    ~tChunkyHeap() override;

    void* fRealloc(void* block, u32 size, const tAllocStamp& stamp) override;
    u32 fGetAllocSize(void* block) override;

    // fAlloc of a block whose address is a multiple of the alignment (tChunkySubHeap::fAlloc),
    // growing and reporting as fAlloc does.
    void* fAllocAligned(u32 size, u32 alignment, const tAllocStamp& stamp);
    // Frees a block; returns the bytes given back, 0 when no sub-heap holds it.
    u32 fRelease(void* block);
    // Adds one sub-heap; false when none could be added.
    bool fAddSubHeap(const tAllocStamp& stamp);
    // The stamp slot of a block's header (null: no stamps are recorded).
    tAllocStamp* fGetAllocStamp(void* block);

    u32 fGetFreeSize();
    u32 fGetTotalSize();
    u32 fGetUsedSize();
    u32 fGetLargestFreeChunk();

    // " Name: ..., SubHeaps: ..., Size: ..., Free: ..., Largest Chunk: ...MB".
    void fLogSummary() override;
    // The heading "tChunkyHeap Name: ... SubHeaps: ..., Largest Chunk: ...MB" when asked; with a
    // dump, one heap record (kind 1) with a page per sub-heap, each listing its live blocks.
    void fLogStats(const tHeapLogOptions& options) override;

    u32 fSubHeapCount() const noexcept { return mSubHeapCount; }
    const tChunkySubHeap& fSubHeap(u32 index) const noexcept { return mSubHeaps[index]; }
    const tChunkyHeapConfig& fConfig() const noexcept { return mConfig; }

protected:
    void* fDoAlloc(u32 size, const tAllocStamp& stamp) override;
    void fDoFree(void* block) override { fRelease(block); }

private:
    struct tFigures
    {
        u32 mSubHeaps;
        u32 mTotal;
        u32 mFree;
        u32 mLargest;
    };
    // Read together under the lock.
    tFigures fFigures();
    void fFillDump(tMemoryDump& dump);
    tChunkySubHeap* fOwner(const void* block) noexcept;
    template <typename tSum>
    u32 fSumOverSubHeaps(tSum&& term);

    // Re-entrant: a reallocation allocates, frees and measures under it, and running out
    // reports through hooks while it is held.
    tCriticalSection mLock;
    tChunkyHeapConfig mConfig;
    tChunkySubHeap mSubHeaps[cMaxSubHeaps] = {};
    u32 mSubHeapCount = 0;
    tHeap* mRawAllocator;
};
} // namespace Ekr

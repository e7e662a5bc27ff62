#include "engine/base/memory/tChunkyHeap.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/base/memory/tMemoryDump.hpp"
#include "engine/base/threads/tScopedLock.hpp"
#include "platform/debug/Debugger.hpp"

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Ekr
{
namespace
{
constexpr u32 cUnitAlignment = 32;
std::atomic<s32> gValidationPass{0};

u32 fRoundUp(u64 value, u32 unit) noexcept
{
    return static_cast<u32>((value + unit - 1) / unit * unit);
}

void fWriteHeader(tChunkHeader* header, u16 allocated, u32 size, s32 prevChunk, s32 nextChunk, s32 prevFree,
                  s32 nextFree) noexcept
{
    *header = {tChunkHeader::cTag, allocated, size, prevChunk, nextChunk, prevFree, nextFree, nullptr};
}
} // namespace

// ---- tChunkySubHeap ----

bool tChunkySubHeap::fInit(void* base, u32 size, u32 headerSize) noexcept
{
    const u32 d = std::max(fRoundUp(headerSize, cUnitAlignment), cUnitAlignment);
    const auto address = reinterpret_cast<std::uintptr_t>(base);
    const u32 s = static_cast<u32>((address + d - 1) / d * d - address);
    if (size < s || (size - s) / d < 6)
    {
        return false;
    }
    const u32 usable = (size - s) / d * d;
    mBase = static_cast<u8*>(base);
    mSize = size;
    mHeaderSize = d;
    mFirstHeader = s;
    const s32 o = static_cast<s32>(s);
    const s32 u = static_cast<s32>(usable);
    const s32 di = static_cast<s32>(d);
    fWriteHeader(fHeader(o), 0, 0, -1, o + di, -1, o + 2 * di);
    fWriteHeader(fHeader(o + di), 1, 0, o, o + 2 * di, -1, -1);
    fWriteHeader(fHeader(o + 2 * di), 0, usable - 5 * d, o + di, o + u - 2 * di, o, o + u - di);
    fWriteHeader(fHeader(o + u - 2 * di), 1, 0, o + 2 * di, o + u - di, -1, -1);
    fWriteHeader(fHeader(o + u - di), 0, 0, o + u - 2 * di, -1, o + 2 * di, -1);
    mFreeBytes = usable - 5 * d;
    mFreeChunks = 3;
    mAllocatedChunks = 2;
    return true;
}

void tChunkySubHeap::fUnlinkFree(tChunkHeader* chunk) noexcept
{
    fHeader(chunk->mPrevFree)->mNextFree = chunk->mNextFree;
    fHeader(chunk->mNextFree)->mPrevFree = chunk->mPrevFree;
}

void tChunkySubHeap::fReplaceInFreeList(tChunkHeader* old, tChunkHeader* replacement) noexcept
{
    const s32 offset = fOffset(replacement);
    replacement->mPrevFree = old->mPrevFree;
    replacement->mNextFree = old->mNextFree;
    fHeader(old->mPrevFree)->mNextFree = offset;
    fHeader(old->mNextFree)->mPrevFree = offset;
}

void tChunkySubHeap::fAbsorbNext(tChunkHeader* chunk) noexcept
{
    const tChunkHeader* next = fHeader(chunk->mNextChunk);
    chunk->mSize += next->mSize + mHeaderSize;
    chunk->mNextChunk = next->mNextChunk;
    fHeader(chunk->mNextChunk)->mPrevChunk = fOffset(chunk);
    mFreeBytes += mHeaderSize;
    --mFreeChunks;
}

u32 tChunkySubHeap::fGapBefore(const tChunkHeader* chunk, u32 alignment) const noexcept
{
    const auto payload = reinterpret_cast<std::uintptr_t>(chunk) + mHeaderSize;
    if (alignment <= mHeaderSize)
    {
        return 0;
    }
    auto gap = static_cast<u32>(((payload + alignment - 1) & ~std::uintptr_t(alignment - 1)) - payload);
    // A gap shorter than a header cannot hold the free chunk left in front.
    if (gap != 0 && gap < mHeaderSize)
    {
        gap += alignment;
    }
    return gap;
}

void* tChunkySubHeap::fAlloc(u32 size, u32 alignment) noexcept
{
    const u32 d = mHeaderSize;
    // Headers lie on multiples of the unit, so only a power of two that the unit divides keeps
    // the chunk in front whole.
    if (alignment > d && ((alignment & (alignment - 1)) != 0 || alignment % d != 0))
    {
        return nullptr;
    }
    // A request of 0 bytes takes one unit, so that no free chunk of size 0 is ever handed out.
    const u32 r = std::max(fRoundUp(size, d), d);
    const tChunkHeader* head = fHeader(static_cast<s32>(mFirstHeader));
    if (head->mNextFree == -1)
    {
        return nullptr;
    }
    // Best fit over the free list, counting the gap an aligned block leaves in front; an exact
    // fit ends the walk, and among equal sizes the chunk nearest the head wins.
    tChunkHeader* chosen = nullptr;
    u32 chosenGap = 0;
    for (s32 offset = head->mNextFree; offset != static_cast<s32>(mFirstHeader);)
    {
        tChunkHeader* chunk = fHeader(offset);
        const u32 gap = fGapBefore(chunk, alignment);
        const u64 fit = u64(gap) + r;
        if (chunk->mSize == fit)
        {
            chosen = chunk;
            chosenGap = gap;
            break;
        }
        if (chunk->mSize > fit && (chosen == nullptr || chunk->mSize < chosen->mSize))
        {
            chosen = chunk;
            chosenGap = gap;
        }
        if (chunk->mNextFree == -1)
        {
            break;
        }
        offset = chunk->mNextFree;
    }
    if (chosen == nullptr)
    {
        return nullptr;
    }
    if (chosenGap != 0)
    {
        // The front of the chunk stays free where it is; the block's chunk follows it and joins
        // the free list behind it until it is carved below.
        const s32 frontOffset = fOffset(chosen);
        const s32 offset = frontOffset + static_cast<s32>(chosenGap);
        tChunkHeader* chunk = fHeader(offset);
        fWriteHeader(chunk, 0, chosen->mSize - chosenGap, frontOffset, chosen->mNextChunk, frontOffset,
                     chosen->mNextFree);
        fHeader(chosen->mNextChunk)->mPrevChunk = offset;
        fHeader(chosen->mNextFree)->mPrevFree = offset;
        chosen->mNextChunk = offset;
        chosen->mNextFree = offset;
        chosen->mSize = chosenGap - d;
        mFreeBytes -= d;
        ++mFreeChunks;
        chosen = chunk;
    }
    if (chosen->mSize == r)
    {
        fUnlinkFree(chosen);
        --mFreeChunks;
    }
    else
    {
        const s32 offset = fOffset(chosen);
        const s32 restOffset = offset + static_cast<s32>(d + r);
        tChunkHeader* rest = fHeader(restOffset);
        fWriteHeader(rest, 0, chosen->mSize - r - d, offset, chosen->mNextChunk, -1, -1);
        fHeader(chosen->mNextChunk)->mPrevChunk = restOffset;
        chosen->mNextChunk = restOffset;
        fReplaceInFreeList(chosen, rest);
        chosen->mSize = r;
        mFreeBytes -= d;
    }
    chosen->mPrevFree = -1;
    chosen->mNextFree = -1;
    chosen->mIsAllocated = 1;
    mFreeBytes -= r;
    ++mAllocatedChunks;
    return reinterpret_cast<u8*>(chosen) + d;
}

u32 tChunkySubHeap::fFree(void* block) noexcept
{
    if (!fContains(block))
    {
        return 0;
    }
    const u32 d = mHeaderSize;
    tChunkHeader* chunk = reinterpret_cast<tChunkHeader*>(static_cast<u8*>(block) - d);
    const u32 released = chunk->mSize + d;
    mFreeBytes += chunk->mSize;
    --mAllocatedChunks;
    ++mFreeChunks;

    tChunkHeader* prev = fHeader(chunk->mPrevChunk);
    tChunkHeader* next = fHeader(chunk->mNextChunk);
    bool isFree = false;
    if (prev->mIsAllocated == 0)
    {
        fAbsorbNext(prev);
        chunk = prev;
        isFree = true;
    }
    if (next->mIsAllocated == 0)
    {
        if (isFree)
        {
            fUnlinkFree(next);
        }
        else
        {
            fReplaceInFreeList(next, chunk);
            chunk->mIsAllocated = 0;
            isFree = true;
        }
        fAbsorbNext(chunk);
    }
    if (!isFree)
    {
        tChunkHeader* head = fHeader(static_cast<s32>(mFirstHeader));
        chunk->mPrevFree = static_cast<s32>(mFirstHeader);
        chunk->mNextFree = head->mNextFree;
        fHeader(head->mNextFree)->mPrevFree = fOffset(chunk);
        head->mNextFree = fOffset(chunk);
        chunk->mIsAllocated = 0;
    }
    return released;
}

bool tChunkySubHeap::fContains(const void* block) const noexcept
{
    const auto* address = static_cast<const u8*>(block);
    return address >= mBase && address < mBase + mSize;
}

u32 tChunkySubHeap::fGetAllocSize(const void* block) const noexcept
{
    return reinterpret_cast<const tChunkHeader*>(static_cast<const u8*>(block) - mHeaderSize)->mSize;
}

tAllocStamp* tChunkySubHeap::fGetAllocStamp(const void* block) const noexcept
{
    return reinterpret_cast<const tChunkHeader*>(static_cast<const u8*>(block) - mHeaderSize)->mStamp;
}

u32 tChunkySubHeap::fGetLargestFreeChunk() const noexcept
{
    u32 largest = 0;
    for (s32 offset = fHeader(static_cast<s32>(mFirstHeader))->mNextFree; offset != -1;)
    {
        const tChunkHeader* chunk = fHeader(offset);
        largest = std::max(largest, chunk->mSize);
        offset = chunk->mNextFree;
    }
    return largest;
}

bool tChunkySubHeap::fValidate() const noexcept
{
    gValidationPass.fetch_add(1);
    bool valid = true;
    u32 freeBytes = 0;
    u32 freeChunks = 0;
    u32 allocatedChunks = 0;
    u64 tiled = 0;
    for (s32 offset = static_cast<s32>(mFirstHeader); offset != -1;)
    {
        const tChunkHeader* chunk = fHeader(offset);
        bool chunkValid = chunk->mTag == tChunkHeader::cTag && chunk->mIsAllocated <= 1 &&
                          chunk->mSize % mHeaderSize == 0 &&
                          (chunk->mNextChunk == -1 || fHeader(chunk->mNextChunk)->mPrevChunk == offset) &&
                          (chunk->mPrevChunk == -1 || fHeader(chunk->mPrevChunk)->mNextChunk == offset);
        if (chunk->mIsAllocated == 0)
        {
            chunkValid = chunkValid &&
                         (chunk->mNextFree == -1 || fHeader(chunk->mNextFree)->mPrevFree == offset) &&
                         (chunk->mPrevFree == -1 || fHeader(chunk->mPrevFree)->mNextFree == offset);
            freeBytes += chunk->mSize;
            ++freeChunks;
        }
        else
        {
            ++allocatedChunks;
        }
        if (!chunkValid)
        {
            s32 failed = 1;
            fValidateChunk(failed, chunk);
            valid = false;
            break;
        }
        tiled += mHeaderSize + chunk->mSize;
        offset = chunk->mNextChunk;
    }
    return valid && freeBytes == mFreeBytes && freeChunks == mFreeChunks &&
           allocatedChunks == mAllocatedChunks && tiled == (mSize - mFirstHeader) / mHeaderSize * mHeaderSize;
}

void tChunkySubHeap::fValidateChunk(s32& failed, const tChunkHeader* header) noexcept
{
    if (failed != 0)
    {
        const char* file = header != nullptr && header->mStamp != nullptr && header->mStamp->mFile != nullptr
                               ? header->mStamp->mFile
                               : "<null header>";
        fLogRaw(LOG_GROUP_MEMORY,
                "(WARNING) tChunkySubHeap::fValidateChunk(): The header at address 0x%016" PRIXPTR
                " (%s) has failed validation! (during validation #%d?)\n",
                reinterpret_cast<std::uintptr_t>(header), file, gValidationPass.load());
        failed = 0;
    }
    if (Platform::fIsDebuggerPresent())
    {
        Platform::fDebugBreak();
    }
}

// ---- tChunkyHeap ----

tChunkyHeap::tChunkyHeap(tHeap* rawAllocator, const tChunkyHeapConfig& config, const char* name) noexcept
    : tHeap(name), mConfig(config), mRawAllocator(rawAllocator)
{
    for (u32 i = 0; i < mConfig.mInitialSubHeaps; ++i)
    {
        fAddSubHeap(tAllocStamp::fNoContext());
    }
}

tChunkyHeap::~tChunkyHeap()
{
    for (u32 i = 0; i < mSubHeapCount; ++i)
    {
        mRawAllocator->fFree(mSubHeaps[i].mBase);
    }
}

bool tChunkyHeap::fAddSubHeap(const tAllocStamp& stamp)
{
    tScopedLock lock(mLock);
    if (mSubHeapCount == cMaxSubHeaps)
    {
        return false;
    }
    if (mSubHeapCount == mConfig.mBudgetSubHeaps)
    {
        fReportOutOfMemory(stamp);
    }
    // Asks for the whole size first, then one eighth less each time; never below what the
    // caller's stamp says it needs.
    const tAllocStamp regionStamp("", "src/engine/base/tChunkyHeap.cpp", __LINE__, "", 0);
    void* region = nullptr;
    u32 size = 0;
    for (u32 eighths = 8; eighths >= 1 && region == nullptr; --eighths)
    {
        size = static_cast<u32>(u64(mConfig.mSubHeapSize) * eighths / 8);
        if (size < stamp.mSize)
        {
            break;
        }
        region = mRawAllocator->fAlloc(size, regionStamp);
    }
    if (region == nullptr)
    {
        fReportOutOfMemory(stamp);
        return false;
    }
    tChunkySubHeap& subHeap = mSubHeaps[mSubHeapCount];
    if (!subHeap.fInit(region, size, mConfig.mHeaderSize))
    {
        subHeap = {};
        mRawAllocator->fFree(region);
        return false;
    }
    ++mSubHeapCount;
    return true;
}

void* tChunkyHeap::fDoAlloc(u32 size, const tAllocStamp& stamp)
{
    return fAllocAligned(size, 0, stamp);
}

void* tChunkyHeap::fAllocAligned(u32 size, u32 alignment, const tAllocStamp& stamp)
{
    // An alignment no sub-heap can keep is refused before a region is added for it.
    const u32 unit = std::max(fRoundUp(mConfig.mHeaderSize, cUnitAlignment), cUnitAlignment);
    if (size > mConfig.mSubHeapSize ||
        (alignment > unit && ((alignment & (alignment - 1)) != 0 || alignment % unit != 0)))
    {
        return nullptr;
    }
    tScopedLock lock(mLock);
    for (u32 i = 0; i < mSubHeapCount; ++i)
    {
        if (void* block = mSubHeaps[i].fAlloc(size, alignment))
        {
            return block;
        }
    }
    if (mSubHeapCount == cMaxSubHeaps)
    {
        fReportOutOfMemory(stamp);
        return nullptr;
    }
    return fAddSubHeap(stamp) ? mSubHeaps[mSubHeapCount - 1].fAlloc(size, alignment) : nullptr;
}

u32 tChunkyHeap::fRelease(void* block)
{
    tScopedLock lock(mLock);
    const bool keepsAll = mConfig.mKeepEmptySubHeaps >= cMaxSubHeaps;
    u32 released = 0;
    u32 empties[cMaxSubHeaps];
    u32 emptyCount = 0;
    for (u32 i = 0; i < mSubHeapCount; ++i)
    {
        if (released == 0)
        {
            released = mSubHeaps[i].fFree(block);
            if (released != 0 && keepsAll)
            {
                break;
            }
        }
        if (!keepsAll && mSubHeaps[i].fIsEmpty())
        {
            empties[emptyCount++] = i;
        }
    }
    // The first empty sub-heaps in array order survive; the others go back, the last record in
    // use taking the place of each one given back.
    for (u32 j = emptyCount; j-- > mConfig.mKeepEmptySubHeaps;)
    {
        const u32 index = empties[j];
        mRawAllocator->fFree(mSubHeaps[index].mBase);
        mSubHeaps[index] = mSubHeaps[mSubHeapCount - 1];
        mSubHeaps[mSubHeapCount - 1] = {};
        --mSubHeapCount;
    }
    return released;
}

void* tChunkyHeap::fRealloc(void* block, u32 size, const tAllocStamp& stamp)
{
    if (size > mConfig.mSubHeapSize)
    {
        return nullptr;
    }
    tScopedLock lock(mLock);
    const u32 copyLength = block != nullptr ? std::min(fGetAllocSize(block), size) : 0;
    void* moved = fAlloc(size, stamp);
    if (moved != nullptr && block != nullptr)
    {
        std::memcpy(moved, block, copyLength);
        fFree(block);
    }
    return moved;
}

tChunkySubHeap* tChunkyHeap::fOwner(const void* block) noexcept
{
    for (u32 i = 0; i < mSubHeapCount; ++i)
    {
        if (mSubHeaps[i].fContains(block))
        {
            return &mSubHeaps[i];
        }
    }
    return nullptr;
}

u32 tChunkyHeap::fGetAllocSize(void* block)
{
    tScopedLock lock(mLock);
    const tChunkySubHeap* owner = fOwner(block);
    return owner != nullptr ? owner->fGetAllocSize(block) : 0;
}

tAllocStamp* tChunkyHeap::fGetAllocStamp(void* block)
{
    tScopedLock lock(mLock);
    const tChunkySubHeap* owner = fOwner(block);
    return owner != nullptr ? owner->fGetAllocStamp(block) : nullptr;
}

template <typename tTerm>
u32 tChunkyHeap::fSumOverSubHeaps(tTerm&& term)
{
    tScopedLock lock(mLock);
    u32 sum = 0;
    for (u32 i = 0; i < mSubHeapCount; ++i)
    {
        sum += term(mSubHeaps[i]);
    }
    return sum;
}

u32 tChunkyHeap::fGetFreeSize()
{
    return fSumOverSubHeaps([](const tChunkySubHeap& subHeap) { return subHeap.mFreeBytes; });
}

u32 tChunkyHeap::fGetTotalSize()
{
    return fSumOverSubHeaps([](const tChunkySubHeap& subHeap) { return subHeap.mSize; });
}

u32 tChunkyHeap::fGetUsedSize()
{
    return fSumOverSubHeaps([](const tChunkySubHeap& subHeap) { return subHeap.mSize - subHeap.mFreeBytes; });
}

u32 tChunkyHeap::fGetLargestFreeChunk()
{
    tScopedLock lock(mLock);
    u32 largest = 0;
    for (u32 i = 0; i < mSubHeapCount; ++i)
    {
        largest = std::max(largest, mSubHeaps[i].fGetLargestFreeChunk());
    }
    return largest;
}

tChunkyHeap::tFigures tChunkyHeap::fFigures()
{
    tScopedLock lock(mLock);
    return {mSubHeapCount, fGetTotalSize(), fGetFreeSize(), fGetLargestFreeChunk()};
}

// The reports read the figures under the lock and log after it, so that no log sink runs while
// the heap is held.
void tChunkyHeap::fLogSummary()
{
    const tFigures figures = fFigures();
    fLogRaw(LOG_GROUP_MEMORY, " Name: %s, SubHeaps: %d, Size: %.2f, Free: %.2f, Largest Chunk: %.2fMB\n",
            mName, static_cast<s32>(figures.mSubHeaps), static_cast<f64>(fBytesToMB(figures.mTotal)),
            static_cast<f64>(fBytesToMB(figures.mFree)), static_cast<f64>(fBytesToMB(figures.mLargest)));
}

void tChunkyHeap::fLogStats(const tHeapLogOptions& options)
{
    if (options.mWithHeading != 0)
    {
        const tFigures figures = fFigures();
        fLogRaw(LOG_GROUP_MEMORY, "tChunkyHeap Name: %s SubHeaps: %d, Largest Chunk: %.2fMB\n", mName,
                static_cast<s32>(figures.mSubHeaps), static_cast<f64>(fBytesToMB(figures.mLargest)));
    }
    if (options.mDump != nullptr)
    {
        fFillDump(*options.mDump);
    }
}

void tChunkyHeap::fFillDump(tMemoryDump& dump)
{
    // The sub-heaps and their live blocks are copied under the lock into room reserved before
    // it, so that nothing allocates while the heap is walked (the dump's own memory may come
    // from this very heap); the records are built from the copy afterwards.
    struct tLiveBlock
    {
        u32 mSubHeap;
        u64 mAddress;
        u32 mSize;
    };
    u32 live = 0;
    {
        tScopedLock lock(mLock);
        for (u32 i = 0; i < mSubHeapCount; ++i)
        {
            live += mSubHeaps[i].mAllocatedChunks - tChunkySubHeap::cSentinelChunks;
        }
    }
    std::vector<tLiveBlock> blocks;
    // Room too for blocks that other threads allocate meanwhile; any beyond it are left out.
    blocks.reserve(live + 256);
    tChunkySubHeap subHeaps[cMaxSubHeaps] = {};
    u32 subHeapCount = 0;
    {
        tScopedLock lock(mLock);
        subHeapCount = mSubHeapCount;
        for (u32 i = 0; i < subHeapCount; ++i)
        {
            const tChunkySubHeap& sub = mSubHeaps[i];
            subHeaps[i] = sub;
            for (s32 offset = static_cast<s32>(sub.mFirstHeader);
                 offset != -1 && blocks.size() < blocks.capacity();)
            {
                const tChunkHeader* chunk = sub.fHeader(offset);
                // The sentinels are allocated chunks of size 0.
                if (chunk->mIsAllocated != 0 && chunk->mSize != 0)
                {
                    blocks.push_back(
                        {i, reinterpret_cast<std::uintptr_t>(chunk) + sub.mHeaderSize, chunk->mSize});
                }
                offset = chunk->mNextChunk;
            }
        }
    }

    u64 total = 0;
    u64 used = 0;
    for (u32 i = 0; i < subHeapCount; ++i)
    {
        total += subHeaps[i].mSize;
        used += subHeaps[i].mSize - subHeaps[i].mFreeBytes;
    }
    tHeapDump* heap = dump.mHeaps.fPushBack(
        tHeapDump(mName, tHeapDump::cKindChunky, static_cast<u32>(total),
                  total != 0 ? static_cast<f32>(used) / static_cast<f32>(total) : 0.0f, dump));
    if (heap == nullptr)
    {
        return;
    }
    heap->mPages.fReserve(subHeapCount);
    const tAllocStamp noStamp("", "", 0, "", 0);
    std::size_t next = 0;
    for (u32 i = 0; i < subHeapCount; ++i)
    {
        const tChunkySubHeap& sub = subHeaps[i];
        const f32 pageUsed = sub.mSize != 0
                                 ? static_cast<f32>(sub.mSize - sub.mFreeBytes) / static_cast<f32>(sub.mSize)
                                 : 0.0f;
        tPageDump* page =
            heap->mPages.fEmplaceBack(sub.mSize, pageUsed, 0.0f, reinterpret_cast<std::uintptr_t>(sub.mBase));
        if (page == nullptr)
        {
            return;
        }
        const std::size_t first = next;
        while (next < blocks.size() && blocks[next].mSubHeap == i)
        {
            ++next;
        }
        page->mAllocs.fReserve(static_cast<u32>(next - first));
        for (std::size_t b = first; b < next; ++b)
        {
            tAllocDump* alloc = page->mAllocs.fEmplaceBack(noStamp, blocks[b].mAddress, dump);
            if (alloc != nullptr)
            {
                alloc->mSize = blocks[b].mSize;
            }
        }
    }
}
} // namespace Ekr

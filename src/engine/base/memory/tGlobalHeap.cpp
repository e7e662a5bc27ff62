#include "engine/base/memory/tGlobalHeap.hpp"

#include "engine/base/memory/Allocators.hpp"
#include "engine/base/memory/tMallocHeap.hpp"
#include "engine/base/text/tFixedString.hpp"
#include "engine/base/core/tNeverDestroyed.hpp"
#include "engine/base/threads/tScopedLock.hpp"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <utility>
#include <mutex>

namespace Ekr
{
struct tGlobalHeap::tMagazine
{
    tMagazine* mNext;
    u32 mCount;
    u32 mCapacity;
    void* mSlots[1];
};

struct tGlobalHeap::tThreadCache
{
    struct tBin
    {
        // Slots are handed out from the loaded magazine and freed into it; the spare one is
        // swapped in when the loaded one runs empty or full. Only the owning thread touches
        // them.
        tMagazine* mLoaded;
        tMagazine* mSpare;
        // Slots in both, written by the owning thread only and read by the usage figures.
        std::atomic<u32> mCount;
    };

    // Null once the heap is gone; changed under the cache lock.
    tGlobalHeap* mHeap;
    u64 mSerial;
    tThreadCache* mNextInThread;
    tThreadCache* mNextInHeap;
    tBin mBins[cPoolCount];
};

namespace
{
using tThreadCache = tGlobalHeap::tThreadCache;
using tMagazine = tGlobalHeap::tMagazine;

std::atomic<u64> gNextSerial{1};

// Guards every heap's list of caches and the caches' heap pointers. Never destroyed: threads
// end during exit too.
std::mutex& fCacheLock() noexcept
{
    static tNeverDestroyed<std::mutex> lock;
    return lock.fGet();
}

// The calling thread's caches, the one used last first.
thread_local tThreadCache* tCaches = nullptr;
// Set once the thread's caches have been given back: the thread is ending, and what it still
// allocates or frees goes to the pools directly.
thread_local bool tCachesClosed = false;

// Slots per magazine: about 64 KiB of them, at least 8 and at most 128. A thread that takes
// and gives back a few hundred mid-sized blocks at a time then keeps them in its two magazines
// instead of trading magazines with the depot under the pool's lock on every run.
u32 fCapacityOf(u32 objectSize) noexcept
{
    return std::clamp<u32>(65536 / objectSize, 8, 128);
}

// Magazines come from the C runtime: the heap cannot serve itself while it makes one.
tMagazine* fNewMagazine(u32 capacity) noexcept
{
    auto* magazine =
        static_cast<tMagazine*>(std::malloc(offsetof(tMagazine, mSlots) + capacity * sizeof(void*)));
    if (magazine != nullptr)
    {
        magazine->mNext = nullptr;
        magazine->mCount = 0;
        magazine->mCapacity = capacity;
    }
    return magazine;
}

void fFreeMagazines(tMagazine* magazine) noexcept
{
    while (magazine != nullptr)
    {
        std::free(std::exchange(magazine, magazine->mNext));
    }
}

void fAddCount(tThreadCache::tBin& bin, s32 change) noexcept
{
    bin.mCount.store(bin.mCount.load(std::memory_order_relaxed) + change, std::memory_order_relaxed);
}

void fFreeCache(tThreadCache* cache) noexcept
{
    for (tThreadCache::tBin& bin : cache->mBins)
    {
        std::free(bin.mLoaded);
        std::free(bin.mSpare);
    }
    std::free(cache);
}

// Unlinks the caches whose heap is gone from the calling thread's list and frees them. Runs
// under the cache lock.
void fDropOrphans() noexcept
{
    for (tThreadCache** link = &tCaches; *link != nullptr;)
    {
        tThreadCache* cache = *link;
        if (cache->mHeap == nullptr)
        {
            *link = cache->mNextInThread;
            fFreeCache(cache);
        }
        else
        {
            link = &cache->mNextInThread;
        }
    }
}

// Gives the ending thread's caches back.
struct tCacheCloser
{
    bool mArmed = false;

    ~tCacheCloser() { tGlobalHeap::fCloseThreadCaches(); }
};
thread_local tCacheCloser tCloser;
} // namespace

tGlobalHeap::tGlobalHeap(const char* name, tHeap* fallback) noexcept
    : tPoolBasedHeap(name, fallback), mSerial(gNextSerial.fetch_add(1, std::memory_order_relaxed))
{
    for (u32 i = 0; i < cPoolCount; ++i)
    {
        fPoolAt(i).fSetGuard(&mDepots[i].mLock);
    }
}

tGlobalHeap::~tGlobalHeap()
{
    {
        std::lock_guard<std::mutex> lock(fCacheLock());
        // Each thread frees its own cache once it finds it orphaned, or when it ends.
        for (tThreadCache* cache = mCaches; cache != nullptr; cache = cache->mNextInHeap)
        {
            cache->mHeap = nullptr;
        }
        mCaches = nullptr;
        fDropOrphans();
    }
    for (u32 i = 0; i < cPoolCount; ++i)
    {
        fPoolAt(i).fSetGuard(nullptr);
        fFreeMagazines(mDepots[i].mFull);
        fFreeMagazines(mDepots[i].mEmpty);
    }
}

tGlobalHeap::tThreadCache* tGlobalHeap::fCache() noexcept
{
    tThreadCache* cache = tCaches;
    return cache != nullptr && cache->mSerial == mSerial ? cache : fMakeCache();
}

tGlobalHeap::tThreadCache* tGlobalHeap::fMakeCache() noexcept
{
    if (tCachesClosed)
    {
        return nullptr;
    }
    for (tThreadCache** link = &tCaches; *link != nullptr; link = &(*link)->mNextInThread)
    {
        tThreadCache* cache = *link;
        if (cache->mSerial == mSerial)
        {
            *link = cache->mNextInThread;
            cache->mNextInThread = tCaches;
            tCaches = cache;
            return cache;
        }
    }
    auto* cache = static_cast<tThreadCache*>(std::calloc(1, sizeof(tThreadCache)));
    if (cache == nullptr)
    {
        return nullptr;
    }
    cache->mSerial = mSerial;
    bool made = true;
    for (u32 i = 0; i < cPoolCount; ++i)
    {
        const u32 capacity = fCapacityOf(fPool(i).fObjectSize());
        cache->mBins[i].mLoaded = fNewMagazine(capacity);
        cache->mBins[i].mSpare = fNewMagazine(capacity);
        made = made && cache->mBins[i].mLoaded != nullptr && cache->mBins[i].mSpare != nullptr;
    }
    if (!made)
    {
        fFreeCache(cache);
        return nullptr;
    }
    tCloser.mArmed = true;
    std::lock_guard<std::mutex> lock(fCacheLock());
    fDropOrphans();
    cache->mHeap = this;
    cache->mNextInHeap = mCaches;
    mCaches = cache;
    cache->mNextInThread = tCaches;
    tCaches = cache;
    return cache;
}

bool tGlobalHeap::fReload(tThreadCache& cache, u32 pool) noexcept
{
    tThreadCache::tBin& bin = cache.mBins[pool];
    if (bin.mSpare->mCount != 0)
    {
        std::swap(bin.mLoaded, bin.mSpare);
        return true;
    }
    tDepot& depot = mDepots[pool];
    tScopedLock lock(depot.mLock);
    if (tMagazine* full = depot.mFull)
    {
        depot.mFull = full->mNext;
        depot.mFullSlots -= full->mCount;
        bin.mLoaded->mNext = depot.mEmpty;
        depot.mEmpty = bin.mLoaded;
        bin.mLoaded = full;
        fAddCount(bin, static_cast<s32>(full->mCount));
        return true;
    }
    tMagazine& loaded = *bin.mLoaded;
    tObjectPool& objects = fPoolAt(pool);
    while (loaded.mCount < loaded.mCapacity)
    {
        void* slot = objects.fAlloc();
        if (slot == nullptr)
        {
            break;
        }
        loaded.mSlots[loaded.mCount++] = slot;
    }
    fAddCount(bin, static_cast<s32>(loaded.mCount));
    return loaded.mCount != 0;
}

void tGlobalHeap::fUnload(tThreadCache& cache, u32 pool) noexcept
{
    tThreadCache::tBin& bin = cache.mBins[pool];
    if (bin.mSpare->mCount < bin.mSpare->mCapacity)
    {
        std::swap(bin.mLoaded, bin.mSpare);
        return;
    }
    tDepot& depot = mDepots[pool];
    tScopedLock lock(depot.mLock);
    tMagazine* empty = depot.mEmpty;
    if (empty != nullptr)
    {
        depot.mEmpty = empty->mNext;
    }
    else if ((empty = fNewMagazine(bin.mSpare->mCapacity)) == nullptr)
    {
        // No room for another magazine: the spare's slots go back into the pool.
        tObjectPool& objects = fPoolAt(pool);
        fAddCount(bin, -static_cast<s32>(bin.mSpare->mCount));
        while (bin.mSpare->mCount != 0)
        {
            objects.fFree(bin.mSpare->mSlots[--bin.mSpare->mCount]);
        }
        std::swap(bin.mLoaded, bin.mSpare);
        return;
    }
    tMagazine* full = bin.mSpare;
    full->mNext = depot.mFull;
    depot.mFull = full;
    depot.mFullSlots += full->mCount;
    fAddCount(bin, -static_cast<s32>(full->mCount));
    bin.mSpare = bin.mLoaded;
    bin.mLoaded = empty;
}

void tGlobalHeap::fGiveBack(tThreadCache& cache) noexcept
{
    for (u32 i = 0; i < cPoolCount; ++i)
    {
        tThreadCache::tBin& bin = cache.mBins[i];
        tScopedLock lock(mDepots[i].mLock);
        tObjectPool& objects = fPoolAt(i);
        for (tMagazine* magazine : {bin.mLoaded, bin.mSpare})
        {
            while (magazine->mCount != 0)
            {
                objects.fFree(magazine->mSlots[--magazine->mCount]);
            }
        }
        bin.mCount.store(0, std::memory_order_relaxed);
    }
}

void* tGlobalHeap::fAllocLocked(u32 pool) noexcept
{
    tScopedLock lock(mDepots[pool].mLock);
    return fPoolAt(pool).fAlloc();
}

void tGlobalHeap::fFreeLocked(u32 pool, void* block) noexcept
{
    tScopedLock lock(mDepots[pool].mLock);
    fPoolAt(pool).fFree(block);
}

void* tGlobalHeap::fAlloc(u32 size, const tAllocStamp& stamp)
{
    if (size > cLargestPooledSize)
    {
        tScopedLock lock(mFallbackLock);
        return fFallback()->fAlloc(size, stamp);
    }
    const u32 pool = fPoolForSize(size);
    tThreadCache* cache = fCache();
    if (cache == nullptr)
    {
        return fAllocLocked(pool);
    }
    tThreadCache::tBin& bin = cache->mBins[pool];
    if (bin.mLoaded->mCount == 0 && !fReload(*cache, pool))
    {
        return nullptr;
    }
    fAddCount(bin, -1);
    return bin.mLoaded->mSlots[--bin.mLoaded->mCount];
}

void* tGlobalHeap::fRealloc(void* block, u32 size, const tAllocStamp& stamp)
{
    return tPoolBasedHeap::fRealloc(block, size, stamp);
}

void tGlobalHeap::fFree(void* block)
{
    if (block == nullptr)
    {
        return;
    }
    const s32 pool = fOwningPool(block);
    if (pool == tPoolPageMap::cNoPool)
    {
        tScopedLock lock(mFallbackLock);
        fFallback()->fFree(block);
        return;
    }
    tThreadCache* cache = fCache();
    if (cache == nullptr)
    {
        fFreeLocked(static_cast<u32>(pool), block);
        return;
    }
    tThreadCache::tBin& bin = cache->mBins[pool];
    if (bin.mLoaded->mCount == bin.mLoaded->mCapacity)
    {
        fUnload(*cache, static_cast<u32>(pool));
    }
    fAddCount(bin, 1);
    bin.mLoaded->mSlots[bin.mLoaded->mCount++] = block;
}

u32 tGlobalHeap::fGetAllocSize(void* block)
{
    const s32 pool = fOwningPool(block);
    if (pool != tPoolPageMap::cNoPool)
    {
        return fPool(static_cast<u32>(pool)).fObjectSize();
    }
    tScopedLock lock(mFallbackLock);
    return fFallback()->fGetAllocSize(block);
}

void tGlobalHeap::fReleaseThreadCache() noexcept
{
    for (tThreadCache* cache = tCaches; cache != nullptr; cache = cache->mNextInThread)
    {
        if (cache->mSerial == mSerial)
        {
            fGiveBack(*cache);
            return;
        }
    }
}

void tGlobalHeap::fCloseThreadCaches() noexcept
{
    std::lock_guard<std::mutex> lock(fCacheLock());
    while (tThreadCache* cache = tCaches)
    {
        tCaches = cache->mNextInThread;
        if (tGlobalHeap* heap = cache->mHeap)
        {
            heap->fGiveBack(*cache);
            tThreadCache** link = &heap->mCaches;
            while (*link != cache)
            {
                link = &(*link)->mNextInHeap;
            }
            *link = cache->mNextInHeap;
        }
        fFreeCache(cache);
    }
    tCachesClosed = true;
}

s32 tGlobalHeap::fLiveCount(u32 pool) const noexcept
{
    std::lock_guard<std::mutex> lock(fCacheLock());
    s64 cached = 0;
    for (const tThreadCache* cache = mCaches; cache != nullptr; cache = cache->mNextInHeap)
    {
        cached += cache->mBins[pool].mCount.load(std::memory_order_relaxed);
    }
    tScopedLock poolLock(mDepots[pool].mLock);
    return static_cast<s32>(fPool(pool).fLiveCount() - cached - mDepots[pool].mFullSlots);
}

void tGlobalHeap::fDumpUsage(tFixedString& text)
{
    u64 totalBytes = 0;
    u64 totalWaste = 0;
    for (u32 i = 0; i < cPoolCount; ++i)
    {
        const tObjectPool& pool = fPool(i);
        const s32 live = fLiveCount(i);
        u32 pages;
        {
            tScopedLock lock(mDepots[i].mLock);
            pages = pool.fPageCount();
        }
        const u64 slots = u64(pages) * pool.fObjectsPerPage();
        const u64 waste = pool.fObjectSize() * (slots - static_cast<u64>(live));
        text.fAppend("Pool[");
        text.fAppendPadded({pool.fObjectSize(), '_', 4, cAlignRight});
        text.fAppend(", ");
        text.fAppendPadded({pool.fObjectsPerPage(), '_', 4, cAlignRight});
        text.fAppend("] pages: ");
        text.fAppendPadded({pages, '_', 4, cAlignRight});
        text.fAppend(" objs: ");
        text.fAppendPadded({tFormatInt(live), '_', 8, cAlignRight});
        text.fAppend("  waste: ");
        text.fAppendInt(waste);
        text.fAppend(" bytes\n");
        totalBytes += pool.fObjectSize() * slots;
        totalWaste += waste;
    }
    text.fAppend("Total pool usage: ");
    fAppendMegabytes(text, totalBytes);
    text.fAppend("MB\nTotal pool waste: ");
    fAppendMegabytes(text, totalWaste);
    text.fAppend("MB\n");
}

// ---- The global heap behind tHeap ----
//
// Declared with the heap interface, which every allocating layer includes; built here, above the
// heaps it is made of.

namespace
{
std::atomic<tHeap*> gGlobalHeap{nullptr};

tHeap* fBuildGlobalHeap() noexcept
{
    // The heaps are built once, in this order, and never destroyed: blocks of the global heap
    // are still freed while the process exits.
    Allocators::fInitDebugMemory();
    static tNeverDestroyed<tMallocHeap> fallback("tHeap::fInstance Large Alloc Fallback (tMallocHeap)");
    static tNeverDestroyed<tGlobalHeap> globalHeap("tGlobalHeap", &fallback.fGet());
    gGlobalHeap.store(&globalHeap.fGet(), std::memory_order_release);
    // The named allocators live in the global heap, which is now ready.
    Allocators::fInit();
    return &globalHeap.fGet();
}
} // namespace

tHeap* tHeap::fInstance() noexcept
{
    if (tHeap* heap = gGlobalHeap.load(std::memory_order_acquire))
    {
        return heap;
    }
    static tHeap* const heap = fBuildGlobalHeap();
    return heap;
}

bool tHeap::fInstanceExists() noexcept
{
    return gGlobalHeap.load(std::memory_order_acquire) != nullptr;
}

void fAppendMegabytes(tFixedString& text, u64 bytes) noexcept
{
    text.fAppendFixed({fBytesToMB(bytes), '.', 2});
}
} // namespace Ekr

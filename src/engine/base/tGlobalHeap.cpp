#include "engine/base/tGlobalHeap.hpp"

#include "engine/base/tFixedString.hpp"
#include "engine/base/tNeverDestroyed.hpp"
#include "engine/base/tScopedLock.hpp"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>

namespace Ekr
{
struct tGlobalHeap::tThreadCache
{
    struct tBin
    {
        // Free slots, each one's first word linking the next; only the owning thread touches
        // them.
        void* mHead;
        // Written by the owning thread only, read by the usage figures.
        std::atomic<u32> mCount;
        // Slots moved at once between the bin and its pool.
        u32 mBatch;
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

std::atomic<u64> gNextSerial{1};

// Guards every heap's list of caches, the caches' heap pointers, and the bins while they are
// counted or emptied for another thread. Never destroyed: threads end during exit too.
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

// Slots moved per batch: about 16 KiB of them, at least 8 and at most 128.
u32 fBatchOf(u32 objectSize) noexcept
{
    return std::clamp<u32>(16384 / objectSize, 8, 128);
}

void* fPop(tThreadCache::tBin& bin) noexcept
{
    void* slot = bin.mHead;
    bin.mHead = *static_cast<void**>(slot);
    bin.mCount.store(bin.mCount.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
    return slot;
}

void fPush(tThreadCache::tBin& bin, void* slot) noexcept
{
    *static_cast<void**>(slot) = bin.mHead;
    bin.mHead = slot;
    bin.mCount.store(bin.mCount.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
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
            std::free(cache);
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
        fPoolAt(i).fSetGuard(&mPoolLocks[i].mLock);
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
    // The cache comes from the C runtime: this heap cannot serve itself while it makes one.
    auto* cache = static_cast<tThreadCache*>(std::calloc(1, sizeof(tThreadCache)));
    if (cache == nullptr)
    {
        return nullptr;
    }
    cache->mSerial = mSerial;
    for (u32 i = 0; i < cPoolCount; ++i)
    {
        cache->mBins[i].mBatch = fBatchOf(fPool(i).fObjectSize());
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

void tGlobalHeap::fRefill(tThreadCache& cache, u32 pool) noexcept
{
    tThreadCache::tBin& bin = cache.mBins[pool];
    tScopedLock lock(mPoolLocks[pool].mLock);
    tObjectPool& objects = fPoolAt(pool);
    for (u32 i = 0; i < bin.mBatch; ++i)
    {
        void* slot = objects.fAlloc();
        if (slot == nullptr)
        {
            break;
        }
        fPush(bin, slot);
    }
}

void tGlobalHeap::fDrain(tThreadCache& cache, u32 pool, u32 keep) noexcept
{
    tThreadCache::tBin& bin = cache.mBins[pool];
    tScopedLock lock(mPoolLocks[pool].mLock);
    tObjectPool& objects = fPoolAt(pool);
    while (bin.mCount.load(std::memory_order_relaxed) > keep)
    {
        objects.fFree(fPop(bin));
    }
}

void* tGlobalHeap::fAllocLocked(u32 pool) noexcept
{
    tScopedLock lock(mPoolLocks[pool].mLock);
    return fPoolAt(pool).fAlloc();
}

void tGlobalHeap::fFreeLocked(u32 pool, void* block) noexcept
{
    tScopedLock lock(mPoolLocks[pool].mLock);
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
    if (bin.mHead == nullptr)
    {
        fRefill(*cache, pool);
        if (bin.mHead == nullptr)
        {
            return nullptr;
        }
    }
    return fPop(bin);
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
    fPush(bin, block);
    if (bin.mCount.load(std::memory_order_relaxed) > 2 * bin.mBatch)
    {
        fDrain(*cache, static_cast<u32>(pool), bin.mBatch);
    }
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

void tGlobalHeap::fGiveBack(tThreadCache& cache) noexcept
{
    for (u32 i = 0; i < cPoolCount; ++i)
    {
        fDrain(cache, i, 0);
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
        std::free(cache);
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
    tScopedLock poolLock(mPoolLocks[pool].mLock);
    return static_cast<s32>(fPool(pool).fLiveCount() - cached);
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
            tScopedLock lock(mPoolLocks[i].mLock);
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
} // namespace Ekr

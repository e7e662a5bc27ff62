#include "engine/base/memory/tGlobalHeap.hpp"

#include "engine/base/core/ProcessorPause.hpp"
#include "engine/base/memory/Allocators.hpp"
#include "engine/base/memory/tMallocHeap.hpp"
#include "engine/base/text/tFixedString.hpp"
#include "engine/base/core/tNeverDestroyed.hpp"
#include "engine/base/threads/tScopedLock.hpp"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <mutex>

namespace Ekr
{
struct tHeapThreadCache::tMagazine
{
    tMagazine* mNext;
    u32 mCount;
    u32 mCapacity;
    // Always null: the word below the slots, where a bin's pop finds its magazine empty.
    void* mNoSlot;
    void* mSlots[1];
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

// Set once the thread's caches have been given back: the thread is ending, and what it still
// allocates or frees goes to the pools directly.
thread_local bool tCachesClosed = false;

// Slots per magazine: about 128 KiB of them, at least 8 and at most 256. A thread that takes
// and gives back a few hundred mid-sized blocks at a time then keeps them in its two magazines
// instead of trading magazines with the depot under the pool's lock on every run: with 64 KiB
// a run of 300 blocks of 512 bytes traded twice per run, and threads running alike queued on
// the depot's lock.
u32 fCapacityOf(u32 objectSize) noexcept
{
    return std::clamp<u32>(131072 / objectSize, 8, 256);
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
        magazine->mNoSlot = nullptr;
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

using tBin = tThreadCache::tBin;

// Holds a depot's lock across a magazine trade. The trades are a few stores long, so a thread
// that finds the lock held spins a while before it sleeps: threads that free and allocate in
// step otherwise queue on the lock and pay a sleep and a wake per trade.
class tTradeLock
{
public:
    explicit tTradeLock(tCriticalSection& section) noexcept : mSection(section)
    {
        for (u32 tries = 0; tries < cSpins; ++tries)
        {
            if (section.fTryEnter())
            {
                return;
            }
            fPauseProcessor();
        }
        section.fEnter();
    }
    ~tTradeLock() { mSection.fLeave(); }
    tTradeLock(const tTradeLock&) = delete;
    tTradeLock& operator=(const tTradeLock&) = delete;

private:
    static constexpr u32 cSpins = 100;
    tCriticalSection& mSection;
};

u32 fLoadedCount(const tBin& bin) noexcept
{
    return static_cast<u32>(bin.mTop.load(std::memory_order_relaxed) -
                            bin.mBase.load(std::memory_order_relaxed));
}

// Brings the loaded magazine's count up to date before it leaves the bin.
void fSettle(tBin& bin) noexcept
{
    bin.mLoaded->mCount = fLoadedCount(bin);
}

void fLoad(tBin& bin, tMagazine* magazine) noexcept
{
    bin.mLoaded = magazine;
    void** const base = magazine->mSlots;
    bin.mBase.store(base, std::memory_order_relaxed);
    bin.mTop.store(base + magazine->mCount, std::memory_order_relaxed);
    bin.mLimit = base + magazine->mCapacity;
}

void fSetSpare(tBin& bin, tMagazine* magazine) noexcept
{
    bin.mSpare = magazine;
    bin.mSpareCount.store(magazine->mCount, std::memory_order_relaxed);
}

// The loaded magazine becomes the spare and the spare the loaded one.
void fSwap(tBin& bin) noexcept
{
    fSettle(bin);
    tMagazine* const loaded = bin.mLoaded;
    fLoad(bin, bin.mSpare);
    fSetSpare(bin, loaded);
}

// Slots cached in the bin, read from any thread. While its owner is trading magazines the
// pointers may belong to different ones: the loaded count is then taken as 0.
u32 fCachedCount(const tBin& bin, u32 capacity) noexcept
{
    void** const top = bin.mTop.load(std::memory_order_relaxed);
    void** const base = bin.mBase.load(std::memory_order_relaxed);
    const u32 loaded = top >= base && top <= base + capacity ? static_cast<u32>(top - base) : 0;
    return loaded + bin.mSpareCount.load(std::memory_order_relaxed);
}

void fFreeCache(tThreadCache* cache) noexcept
{
    for (tBin& bin : cache->mBins)
    {
        std::free(bin.mLoaded);
        std::free(bin.mSpare);
    }
    std::free(cache);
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
            cache->mHeap.store(nullptr, std::memory_order_relaxed);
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

void tGlobalHeap::fDropOrphans() noexcept
{
    for (tThreadCache** link = &tsCaches; *link != &sNoCache;)
    {
        tThreadCache* cache = *link;
        if (cache->mHeap.load(std::memory_order_relaxed) == nullptr)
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

tGlobalHeap::tThreadCache* tGlobalHeap::fMakeCache() noexcept
{
    if (tCachesClosed)
    {
        return nullptr;
    }
    for (tThreadCache** link = &tsCaches; *link != &sNoCache; link = &(*link)->mNextInThread)
    {
        tThreadCache* cache = *link;
        if (cache->mSerial == mSerial)
        {
            *link = cache->mNextInThread;
            cache->mNextInThread = tsCaches;
            tsCaches = cache;
            return cache;
        }
    }
    // On a line of its own, so that each bin takes one line.
    auto* cache = static_cast<tThreadCache*>(std::aligned_alloc(alignof(tThreadCache), sizeof(tThreadCache)));
    if (cache == nullptr)
    {
        return nullptr;
    }
    std::memset(static_cast<void*>(cache), 0, sizeof(tThreadCache));
    cache->mSerial = mSerial;
    cache->mPageMap = &fPageMap();
    bool made = true;
    for (u32 i = 0; i < cPoolCount; ++i)
    {
        const u32 capacity = fCapacityOf(fPool(i).fObjectSize());
        tBin& bin = cache->mBins[i];
        tMagazine* const loaded = fNewMagazine(capacity);
        tMagazine* const spare = fNewMagazine(capacity);
        bin.mLoaded = loaded;
        bin.mSpare = spare;
        if (loaded == nullptr || spare == nullptr)
        {
            made = false;
            continue;
        }
        fLoad(bin, loaded);
        fSetSpare(bin, spare);
    }
    if (!made)
    {
        fFreeCache(cache);
        return nullptr;
    }
    tCloser.mArmed = true;
    std::lock_guard<std::mutex> lock(fCacheLock());
    fDropOrphans();
    cache->mHeap.store(this, std::memory_order_relaxed);
    cache->mNextInHeap = mCaches;
    mCaches = cache;
    cache->mNextInThread = tsCaches;
    tsCaches = cache;
    return cache;
}

bool tGlobalHeap::fReload(tThreadCache& cache, u32 pool) noexcept
{
    // The loaded magazine is empty.
    tBin& bin = cache.mBins[pool];
    if (bin.mSpare->mCount != 0)
    {
        fSwap(bin);
        return true;
    }
    tDepot& depot = mDepots[pool];
    tTradeLock lock(depot.mLock);
    fSettle(bin);
    if (tMagazine* full = depot.mFull)
    {
        depot.mFull = full->mNext;
        depot.mFullSlots -= full->mCount;
        bin.mLoaded->mNext = depot.mEmpty;
        depot.mEmpty = bin.mLoaded;
        fLoad(bin, full);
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
    fLoad(bin, &loaded);
    return loaded.mCount != 0;
}

void tGlobalHeap::fUnload(tThreadCache& cache, u32 pool) noexcept
{
    // The loaded magazine is full.
    tBin& bin = cache.mBins[pool];
    if (bin.mSpare->mCount < bin.mSpare->mCapacity)
    {
        fSwap(bin);
        return;
    }
    tDepot& depot = mDepots[pool];
    tTradeLock lock(depot.mLock);
    tMagazine* empty = depot.mEmpty;
    if (empty != nullptr)
    {
        depot.mEmpty = empty->mNext;
    }
    else if ((empty = fNewMagazine(bin.mSpare->mCapacity)) == nullptr)
    {
        // No room for another magazine: the spare's slots go back into the pool.
        tObjectPool& objects = fPoolAt(pool);
        while (bin.mSpare->mCount != 0)
        {
            objects.fFree(bin.mSpare->mSlots[--bin.mSpare->mCount]);
        }
        fSwap(bin);
        return;
    }
    tMagazine* full = bin.mSpare;
    full->mNext = depot.mFull;
    depot.mFull = full;
    depot.mFullSlots += full->mCount;
    fSettle(bin);
    fSetSpare(bin, bin.mLoaded);
    fLoad(bin, empty);
}

void tGlobalHeap::fGiveBack(tThreadCache& cache) noexcept
{
    for (u32 i = 0; i < cPoolCount; ++i)
    {
        tBin& bin = cache.mBins[i];
        tScopedLock lock(mDepots[i].mLock);
        tObjectPool& objects = fPoolAt(i);
        fSettle(bin);
        for (tMagazine* magazine : {bin.mLoaded, bin.mSpare})
        {
            while (magazine->mCount != 0)
            {
                objects.fFree(magazine->mSlots[--magazine->mCount]);
            }
        }
        fLoad(bin, bin.mLoaded);
        fSetSpare(bin, bin.mSpare);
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

void* tGlobalHeap::fAllocLarge(u32 size, const tAllocStamp& stamp) noexcept
{
    tScopedLock lock(mFallbackLock);
    return fFallback()->fAlloc(size, stamp);
}

void tGlobalHeap::fFreeLarge(void* block) noexcept
{
    if (block == nullptr)
    {
        return;
    }
    tScopedLock lock(mFallbackLock);
    fFallback()->fFree(block);
}

void* tGlobalHeap::fAllocUncached(u32 pool) noexcept
{
    tThreadCache* cache = fMakeCache();
    return cache != nullptr ? fAllocPooled(pool) : fAllocLocked(pool);
}

void tGlobalHeap::fFreeUncached(u32 pool, void* block) noexcept
{
    if (fMakeCache() != nullptr)
    {
        fFreeDirect(block);
    }
    else
    {
        fFreeLocked(pool, block);
    }
}

void* tGlobalHeap::fAllocEmpty(tThreadCache& cache, u32 pool) noexcept
{
    if (!fReload(cache, pool))
    {
        return nullptr;
    }
    tBin& bin = cache.mBins[pool];
    void** const top = bin.mTop.load(std::memory_order_relaxed) - 1;
    bin.mTop.store(top, std::memory_order_relaxed);
    return *top;
}

void tGlobalHeap::fFreeFull(tThreadCache& cache, u32 pool, void* block) noexcept
{
    fUnload(cache, pool);
    tBin& bin = cache.mBins[pool];
    void** const top = bin.mTop.load(std::memory_order_relaxed);
    *top = block;
    bin.mTop.store(top + 1, std::memory_order_relaxed);
}

void* tGlobalHeap::fDoAlloc(u32 size, const tAllocStamp& stamp)
{
    if (size > cLargestPooledSize)
    {
        return fAllocLarge(size, stamp);
    }
    return fAllocPooled(fPoolForSize(size));
}

void* tGlobalHeap::fRealloc(void* block, u32 size, const tAllocStamp& stamp)
{
    return tPoolBasedHeap::fRealloc(block, size, stamp);
}

void tGlobalHeap::fDoFree(void* block)
{
    fFreeDirect(block);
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
    for (tThreadCache* cache = tsCaches; cache != &sNoCache; cache = cache->mNextInThread)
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
    while (tsCaches != &sNoCache)
    {
        tThreadCache* const cache = tsCaches;
        tsCaches = cache->mNextInThread;
        if (auto* heap = static_cast<tGlobalHeap*>(cache->mHeap.load(std::memory_order_relaxed)))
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
    const u32 capacity = fCapacityOf(fPool(pool).fObjectSize());
    for (const tThreadCache* cache = mCaches; cache != nullptr; cache = cache->mNextInHeap)
    {
        cached += fCachedCount(cache->mBins[pool], capacity);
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

tGlobalHeap& tGlobalHeap::fBuildGlobal() noexcept
{
    // The heaps are built once, in this order, and never destroyed: blocks of the global heap
    // are still freed while the process exits.
    static tGlobalHeap* const built = []
    {
        Allocators::fInitDebugMemory();
        static tNeverDestroyed<tMallocHeap> fallback("tHeap::fInstance Large Alloc Fallback (tMallocHeap)");
        static tNeverDestroyed<tGlobalHeap> globalHeap("tGlobalHeap", &fallback.fGet());
        sGlobal.store(&globalHeap.fGet(), std::memory_order_release);
        sInstance.store(&globalHeap.fGet(), std::memory_order_release);
        // The named allocators live in the global heap, which is now ready.
        Allocators::fInit();
        return &globalHeap.fGet();
    }();
    return *built;
}

tHeap* tHeap::fBuildInstance() noexcept
{
    return &tGlobalHeap::fGlobal();
}

void fAppendMegabytes(tFixedString& text, u64 bytes) noexcept
{
    text.fAppendFixed({fBytesToMB(bytes), '.', 2});
}
} // namespace Ekr

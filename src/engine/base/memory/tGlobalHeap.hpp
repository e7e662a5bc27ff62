#pragma once

// The engine's global heap: the pool-based heap made safe for every thread. Each pool has a
// lock of its own, and each thread keeps a few free slots of every pool in a cache of its own,
// so that most allocations and frees take no lock at all. A cache holds two magazines per
// pool, small stacks of slot addresses; full magazines are traded whole with a depot beside
// each pool, so slots pass between threads without their memory being read. A block may be
// freed by any thread; its slot joins that thread's cache. A thread that ends gives its cached
// slots back to the pools.
//
// Blocks above the largest pool go to the fallback heap under a lock of their own.

#include "engine/base/threads/tCriticalSection.hpp"
#include "engine/base/memory/tPoolBasedHeap.hpp"

#include <atomic>

namespace Ekr
{
class tGlobalHeap final : public tPoolBasedHeap
{
public:
    using tThreadCache = tHeapThreadCache;
    using tMagazine = tHeapThreadCache::tMagazine;

    tGlobalHeap(const char* name, tHeap* fallback) noexcept;
    // Only heaps made for a while (tests) are destroyed; no thread may use the heap then.
    ~tGlobalHeap() override;

    // The process's global heap (tHeap::fInstance) as itself, built on first use.
    static tGlobalHeap& fGlobal() noexcept
    {
        tGlobalHeap* heap = sGlobal.load(std::memory_order_acquire);
        return heap != nullptr ? *heap : fBuildGlobal();
    }

    // The allocation operators' entry: fAlloc and fFree without the test of which heap is
    // asked. A block from the calling thread's cache takes no lock and no call.
    void* fAllocDirect(u32 size) noexcept
    {
        if (size > cLargestPooledSize) [[unlikely]]
        {
            return fAllocLarge(size, tAllocStamp::fNoContext());
        }
        return fAllocPooled(fPoolForSize(size));
    }
    void fFreeDirect(void* block) noexcept
    {
        // Null is in no page and goes the fallback's way, which ignores it.
        const u32 tag = fPageMap().fTag(block);
        if (tag == 0) [[unlikely]]
        {
            fFreeLarge(block);
            return;
        }
        const u32 pool = tag - 1;
        tThreadCache* cache = tsCaches;
        if (cache->mHeap.load(std::memory_order_relaxed) != this) [[unlikely]]
        {
            fFreeUncached(pool, block);
            return;
        }
        if (!cache->mBins[pool].fPush(block)) [[unlikely]]
        {
            fFreeFull(*cache, pool, block);
        }
    }

    void* fRealloc(void* block, u32 size, const tAllocStamp& stamp) override;
    u32 fGetAllocSize(void* block) override;
    // One line per pool (size, objects per page, pages, objects in use, waste), then the
    // totals in megabytes. The figures are exact whenever no allocation is in flight.
    void fDumpUsage(tFixedString& text) override;

    // Blocks of the pool handed out and not yet freed, wherever they were freed; slots waiting
    // in threads' caches are not in use. Exact whenever no allocation is in flight.
    s32 fLiveCount(u32 pool) const noexcept;
    // Gives the calling thread's cached slots of this heap back to the pools.
    void fReleaseThreadCache() noexcept;
    // Gives back and frees every cache of the calling thread, for all heaps; later requests
    // of the thread go to the pools directly. Runs by itself when a thread ends.
    static void fCloseThreadCaches() noexcept;

private:
    friend class tHeap;

    void* fDoAlloc(u32 size, const tAllocStamp& stamp) override;
    // Null is ignored without taking a lock.
    void fDoFree(void* block) override;

    // The lock of a pool and the full and empty magazines waiting beside it.
    struct alignas(64) tDepot
    {
        // A pool's guard (tObjectPool::fSetGuard): another pool short of memory only tries it.
        mutable tCriticalSection mLock;
        tMagazine* mFull = nullptr;
        tMagazine* mEmpty = nullptr;
        // Slots in the full magazines.
        u32 mFullSlots = 0;
    };

    static tGlobalHeap& fBuildGlobal() noexcept;

    void* fAllocPooled(u32 pool) noexcept
    {
        tThreadCache* cache = tsCaches;
        if (cache->mHeap.load(std::memory_order_relaxed) != this) [[unlikely]]
        {
            return fAllocUncached(pool);
        }
        void* block;
        if (cache->mBins[pool].fPop(block)) [[likely]]
        {
            return block;
        }
        return fAllocEmpty(*cache, pool);
    }

    // The ways out of the fast paths: a block above the pools, a thread whose cache for this
    // heap is not in front (or that has none), a bin run empty or full. Never inlined: the
    // fast paths then save no registers and leave by a tail call.
    [[gnu::noinline]] void* fAllocLarge(u32 size, const tAllocStamp& stamp) noexcept;
    [[gnu::noinline]] void fFreeLarge(void* block) noexcept;
    [[gnu::noinline]] void* fAllocUncached(u32 pool) noexcept;
    [[gnu::noinline]] void fFreeUncached(u32 pool, void* block) noexcept;
    [[gnu::noinline]] void* fAllocEmpty(tThreadCache& cache, u32 pool) noexcept;
    [[gnu::noinline]] void fFreeFull(tThreadCache& cache, u32 pool, void* block) noexcept;

    tThreadCache* fMakeCache() noexcept;
    // Unlinks the calling thread's caches whose heap is gone and frees them; under the cache
    // lock.
    static void fDropOrphans() noexcept;
    // A bin whose magazines are both empty (fReload) or both full (fUnload) trades with the
    // pool's depot, or failing that with the pool itself.
    bool fReload(tThreadCache& cache, u32 pool) noexcept;
    void fUnload(tThreadCache& cache, u32 pool) noexcept;
    // Every slot of the cache back into its pool.
    void fGiveBack(tThreadCache& cache) noexcept;
    void* fAllocLocked(u32 pool) noexcept;
    void fFreeLocked(u32 pool, void* block) noexcept;

    // The process's global heap once built.
    static inline std::atomic<tGlobalHeap*> sGlobal{nullptr};

    // Tells a heap made at a recycled address from the one before it.
    const u64 mSerial;
    tDepot mDepots[cPoolCount];
    tCriticalSection mFallbackLock;
    // The caches of every thread for this heap, under the process-wide cache lock.
    tThreadCache* mCaches = nullptr;
};
} // namespace Ekr

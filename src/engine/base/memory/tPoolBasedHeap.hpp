#pragma once

// A heap that serves every block of up to 2048 bytes from twelve fixed-size object pools and
// hands larger requests to a fallback heap. Blocks carry no header: the owning pool is found
// from the block's address through a map of the pools' pages, which any thread may read. The
// pages start on the map's granules and cover whole ones, so a granule names one pool.

#include "engine/base/alloc/PoolSizes.hpp"
#include "engine/base/alloc/tHeap.hpp"
#include "engine/base/memory/tObjectPool.hpp"
#include "engine/base/alloc/tPoolPageMap.hpp"

namespace Ekr
{
class tPoolBasedHeap : public tHeap, private tObjectPool::tPageObserver
{
public:
    static constexpr u32 cPoolCount = PoolSizes::cPoolCount;
    static constexpr u32 cLargestPooledSize = PoolSizes::cLargestPooledSize;

    // The pools take their initial page counts from the memory settings and their pages from
    // the main memory provider.
    tPoolBasedHeap(const char* name, tHeap* fallback) noexcept;
    ~tPoolBasedHeap() override;

    // Blocks are never reallocated: always null.
    void* fRealloc(void* block, u32 size, const tAllocStamp& stamp) override;
    u32 fGetAllocSize(void* block) override;
    void fLogStats(const tHeapLogOptions& options) override;

    const tObjectPool& fPool(u32 index) const noexcept { return mPools[index]; }

protected:
    void* fDoAlloc(u32 size, const tAllocStamp& stamp) override;
    void fDoFree(void* block) override;

    // The pool that serves a request of at most cLargestPooledSize bytes.
    static u32 fPoolForSize(u32 size) noexcept { return PoolSizes::fPoolForSize(size); }
    // The index of the pool whose pages hold the block, or tPoolPageMap::cNoPool; takes no lock.
    s32 fOwningPool(const void* block) const noexcept { return mPageMap.fFind(block); }
    const tPoolPageMap& fPageMap() const noexcept { return mPageMap; }
    tObjectPool& fPoolAt(u32 index) noexcept { return mPools[index]; }
    tHeap* fFallback() const noexcept { return mFallback; }

private:
    bool fOnPageAdded(const tObjectPool& pool, void* page, u32 bytes) override;
    void fOnPageRemoved(const tObjectPool& pool, void* page) override;

    tPoolPageMap mPageMap;
    tObjectPool mPools[cPoolCount];
    tHeap* mFallback;
};
} // namespace Ekr

#pragma once

// A heap that serves every block of up to 2048 bytes from twelve fixed-size object pools and
// hands larger requests to a fallback heap. Blocks carry no header: the owning pool is found
// from the block's address through a map of the pools' pages, which any thread may read.

#include "engine/base/alloc/tHeap.hpp"
#include "engine/base/memory/tObjectPool.hpp"
#include "engine/base/memory/tPoolPageMap.hpp"

#include <array>

namespace Ekr
{
namespace PoolSizes
{
inline constexpr u32 cPoolCount = 12;
inline constexpr u32 cObjectSizes[cPoolCount] = {8, 16, 32, 64, 128, 256, 512, 1024, 1280, 1536, 1792, 2048};
inline constexpr u32 cSizeStep = 8;
// The serving pool of each size, in steps of 8 bytes: the first pool at least as large.
inline constexpr auto cPoolOfStep = []
{
    std::array<u8, cObjectSizes[cPoolCount - 1] / cSizeStep + 1> table{};
    u32 pool = 0;
    for (u32 step = 0; step < table.size(); ++step)
    {
        while (cObjectSizes[pool] < step * cSizeStep)
        {
            ++pool;
        }
        table[step] = static_cast<u8>(pool);
    }
    return table;
}();
} // namespace PoolSizes

class tPoolBasedHeap : public tHeap, private tObjectPool::tPageObserver
{
public:
    static constexpr u32 cPoolCount = PoolSizes::cPoolCount;
    static constexpr u32 cLargestPooledSize = PoolSizes::cObjectSizes[cPoolCount - 1];

    // The pools take their initial page counts from the memory settings and their pages from
    // the main memory provider.
    tPoolBasedHeap(const char* name, tHeap* fallback) noexcept;
    ~tPoolBasedHeap() override;

    void* fAlloc(u32 size, const tAllocStamp& stamp) override;
    // Blocks are never reallocated: always null.
    void* fRealloc(void* block, u32 size, const tAllocStamp& stamp) override;
    void fFree(void* block) override;
    u32 fGetAllocSize(void* block) override;
    void fLogStats(const tHeapLogOptions& options) override;

    const tObjectPool& fPool(u32 index) const noexcept { return mPools[index]; }

protected:
    // The pool that serves a request of at most cLargestPooledSize bytes.
    static u32 fPoolForSize(u32 size) noexcept
    {
        return PoolSizes::cPoolOfStep[(size + PoolSizes::cSizeStep - 1) / PoolSizes::cSizeStep];
    }
    // The index of the pool whose pages hold the block, or tPoolPageMap::cNoPool; takes no lock.
    s32 fOwningPool(const void* block) const noexcept { return mPageMap.fFind(block); }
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

#pragma once

// A heap that serves every block of up to 2048 bytes from twelve fixed-size object pools and
// hands larger requests to a fallback heap. Blocks carry no header: the owning pool is found
// from the block's address through a sorted index of the pools' pages.

#include "engine/base/memory/tHeap.hpp"
#include "engine/base/memory/tObjectPool.hpp"

#include <cstdint>

namespace Ekr
{
class tPoolBasedHeap : public tHeap, private tObjectPool::tPageObserver
{
public:
    static constexpr u32 cPoolCount = 12;
    static constexpr u32 cLargestPooledSize = 2048;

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

private:
    struct tPageRange
    {
        std::uintptr_t mStart;
        std::uintptr_t mEnd;
        u32 mPool;
    };

    bool fOnPageAdded(const tObjectPool& pool, void* page, u32 bytes) override;
    void fOnPageRemoved(const tObjectPool& pool, void* page) override;
    // The pool whose pages hold the block, or null.
    tObjectPool* fOwningPool(const void* block) noexcept;
    // The index of the first page starting above the address.
    u32 fUpperBound(std::uintptr_t address) const noexcept;

    tObjectPool mPools[cPoolCount];
    tHeap* mFallback;
    // The pools' pages, sorted by address; its storage comes from the fallback heap.
    tPageRange* mPages = nullptr;
    u32 mPageCount = 0;
    u32 mPageCapacity = 0;
};
} // namespace Ekr

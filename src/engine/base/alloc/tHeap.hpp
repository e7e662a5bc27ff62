#pragma once

// The heap interface every engine heap implements, and the global heap behind it. Block
// sizes are 32-bit: a request that does not fit in 32 bits never reaches a heap.
//
// Allocation and freeing are the interface's own inline functions over each heap's fDoAlloc
// and fDoFree. A block of the global heap that waits in the calling thread's cache is handed
// out or taken back by them directly, without a call: callers holding a tHeap are as quick as
// the allocation operators.

#include "engine/base/core/Types.hpp"
#include "engine/base/alloc/tAllocStamp.hpp"
#include "engine/base/alloc/tHeapThreadCache.hpp"
#include "engine/base/alloc/tPoolPageMap.hpp"

#include <atomic>
#include <cstddef>

namespace Ekr
{
template <typename tChar>
class tFixedStringOf;
using tFixedString = tFixedStringOf<char>;
class tMemoryDump;

struct tHeapLogOptions
{
    // Non-zero: the report begins with the heap's heading line.
    u32 mWithHeading = 0;
    // A memory dump to fill, or null.
    tMemoryDump* mDump = nullptr;
};

class tHeap
{
public:
    explicit tHeap(const char* name) noexcept : mName(name) {}
    virtual ~tHeap() = default;
    tHeap(const tHeap&) = delete;
    tHeap& operator=(const tHeap&) = delete;

    // Heap objects themselves live in the global heap. A failed allocation gives a null
    // object, never an exception.
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block) noexcept;

    // The global heap, built on first use together with the named allocators (built with the
    // heaps, in memory/tGlobalHeap.cpp). Once built it costs a load, no call.
    static tHeap* fInstance() noexcept
    {
        tHeap* heap = sInstance.load(std::memory_order_acquire);
        return heap != nullptr ? heap : fBuildInstance();
    }
    static bool fInstanceExists() noexcept { return sInstance.load(std::memory_order_acquire) != nullptr; }

    // The block, or null when the heap cannot serve the request.
    void* fAlloc(u32 size, const tAllocStamp& stamp)
    {
        // The cache in front of the thread's list names the heap it caches, so only the global
        // heap (and only the one whose cache was used last) is served here.
        if (size <= PoolSizes::cLargestPooledSize)
        {
            tHeapThreadCache* const cache = tsCaches;
            if (cache->mHeap.load(std::memory_order_relaxed) == this)
            {
                void* block;
                if (cache->mBins[PoolSizes::fPoolForSize(size)].fPop(block))
                {
                    return block;
                }
            }
        }
        return fDoAlloc(size, stamp);
    }
    virtual void* fRealloc(void* block, u32 size, const tAllocStamp& stamp) = 0;
    // Gives a block back to the heap that made it.
    void fFree(void* block)
    {
        tHeapThreadCache* const cache = tsCaches;
        if (cache->mHeap.load(std::memory_order_relaxed) == this)
        {
            // The granule's byte: the pool + 1, 0 for a block of no pool.
            const u32 tag = cache->mPageMap->fTag(block);
            if (tag != 0 && cache->mBins[tag - 1].fPush(block))
            {
                return;
            }
        }
        fDoFree(block);
    }
    // The usable size of a block, 0 where the heap cannot tell.
    virtual u32 fGetAllocSize(void* block) = 0;
    virtual void fMaintain() {}
    virtual void fLogStats(const tHeapLogOptions& options) { (void)options; }
    virtual void fLogSummary();
    // Appends a usage text.
    virtual void fDumpUsage(tFixedString& text) { (void)text; }

    // The report of a heap that cannot serve a request: the heap's name, the stamp, the
    // application's memory summary and the heap's own statistics. It does not end the program.
    void fReportOutOfMemory(const tAllocStamp& stamp);

    // The application's memory summary, run by every out-of-memory report; none until the
    // application installs one.
    using tMemorySummaryHook = void (*)();
    static void fSetMemorySummaryHook(tMemorySummaryHook hook) noexcept;

    const char* fName() const noexcept { return mName; }

protected:
    // What fAlloc and fFree do in every heap; the global heap's versions also serve what its
    // thread caches could not.
    virtual void* fDoAlloc(u32 size, const tAllocStamp& stamp) = 0;
    virtual void fDoFree(void* block) = 0;

    // The global heap once built; set by the global heap as it is built.
    static inline constinit std::atomic<tHeap*> sInstance{nullptr};
    // Ends every thread's list of caches, so that the inline paths find a cache without
    // testing for none: its heap is null, which is no heap's address. Never written.
    static inline constinit tHeapThreadCache sNoCache{};
    // The calling thread's caches of global heaps, the one used last first, ended by sNoCache.
    static inline constinit thread_local tHeapThreadCache* tsCaches = &sNoCache;

    const char* mName;

private:
    static tHeap* fBuildInstance() noexcept;
};

// Bytes as megabytes (bytes times 2^-20).
inline f32 fBytesToMB(u64 bytes) noexcept
{
    return static_cast<f32>(bytes) * (1.0f / 1048576.0f);
}

// Megabytes of a byte count in fixed-point notation with two decimals, as the usage reports
// write them (defined with the heaps that write them, in memory/tGlobalHeap.cpp).
void fAppendMegabytes(tFixedString& text, u64 bytes) noexcept;
} // namespace Ekr

#pragma once

// The heap interface every engine heap implements, and the global heap behind it. Block
// sizes are 32-bit: a request that does not fit in 32 bits never reaches a heap.

#include "engine/base/core/Types.hpp"
#include "engine/base/alloc/tAllocStamp.hpp"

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

    virtual void* fAlloc(u32 size, const tAllocStamp& stamp) = 0;
    virtual void* fRealloc(void* block, u32 size, const tAllocStamp& stamp) = 0;
    virtual void fFree(void* block) = 0;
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
    // The global heap once built; set by the global heap as it is built.
    static inline constinit std::atomic<tHeap*> sInstance{nullptr};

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

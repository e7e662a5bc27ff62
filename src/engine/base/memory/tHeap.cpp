/*
 * Gives the engine one process-wide heap, built by the first call of fInstance and reached
 * afterwards through an atomic pointer. The class's own operator new and delete use that instance
 * too, so creating a heap object can be what builds it. A second atomic holds an optional hook,
 * which the out-of-memory report calls between logging the stamp and logging the statistics.
 */
#include "engine/base/memory/tHeap.hpp"

#include "engine/base/memory/Allocators.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/base/text/tFixedString.hpp"
#include "engine/base/memory/tGlobalHeap.hpp"
#include "engine/base/memory/tMallocHeap.hpp"
#include "engine/base/core/tNeverDestroyed.hpp"

#include <atomic>

namespace Ekr
{
namespace
{
std::atomic<tHeap*> gGlobalHeap{nullptr};
std::atomic<tHeap::tMemorySummaryHook> gMemorySummaryHook{nullptr};

tHeap* fBuildGlobalHeap() noexcept
{
    // The heaps are built once, in this order, and never destroyed: blocks of the global heap
    // are still freed while the process exits.
    Allocators::fInitDebugMemory();
    static tNeverDestroyed<tMallocHeap> fallback("tHeap::fInstance Large Alloc Fallback (tMallocHeap)");
    static tNeverDestroyed<tGlobalHeap> globalHeap("tGlobalHeap", &fallback.fGet());
    // Published before Allocators::fInit runs, so a call of fInstance from there returns early and
    // does not re-enter the static initialiser still running.
    gGlobalHeap.store(&globalHeap.fGet(), std::memory_order_release);
    // The named allocators live in the global heap, which is now ready.
    Allocators::fInit();
    return &globalHeap.fGet();
}
} // namespace

void* tHeap::operator new(std::size_t size) noexcept
{
    // Without the check the cast would wrap: a request of 0x100000010 bytes would get a block of
    // 16. As the operator is noexcept, null makes the new expression yield null without running
    // the constructor.
    return size <= 0xFFFFFFFFu ? fInstance()->fAlloc(static_cast<u32>(size), tAllocStamp::fNoContext())
                               : nullptr;
}

void tHeap::operator delete(void* block) noexcept
{
    fInstance()->fFree(block);
}

tHeap* tHeap::fInstance() noexcept
{
    if (tHeap* heap = gGlobalHeap.load(std::memory_order_acquire))
    {
        return heap;
    }
    // One thread runs this initialiser while others wait, so two first calls cannot build two
    // heaps.
    static tHeap* const heap = fBuildGlobalHeap();
    return heap;
}

bool tHeap::fInstanceExists() noexcept
{
    return gGlobalHeap.load(std::memory_order_acquire) != nullptr;
}

void tHeap::fLogSummary()
{
    fLogRaw(LOG_GROUP_NONE, "No logging for heap: %s\n", mName);
}

void tHeap::fReportOutOfMemory(const tAllocStamp& stamp)
{
    fLogRaw(LOG_GROUP_MEMORY, " Out of memory in heap '%s'. The application is now beyond memory budgets.\n",
            mName);
    stamp.fLog(LOG_GROUP_MEMORY, "  ");
    if (const tMemorySummaryHook hook = gMemorySummaryHook.load(std::memory_order_acquire))
    {
        hook();
    }
    fLogStats({1, nullptr});
}

void tHeap::fSetMemorySummaryHook(tMemorySummaryHook hook) noexcept
{
    gMemorySummaryHook.store(hook, std::memory_order_release);
}

void fAppendMegabytes(tFixedString& text, u64 bytes) noexcept
{
    text.fAppendFixed({fBytesToMB(bytes), '.', 2});
}
} // namespace Ekr

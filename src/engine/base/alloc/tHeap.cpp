/*
 * Supplies what heaps share by default: heap objects placed in the global heap, a plain summary
 * line and the out-of-memory report with its process-wide hook.
 */
#include "engine/base/alloc/tHeap.hpp"

#include "engine/base/debug/Log.hpp"

#include <atomic>

namespace Ekr
{
namespace
{
std::atomic<tHeap::tMemorySummaryHook> gMemorySummaryHook{nullptr};
} // namespace

void* tHeap::operator new(std::size_t size) noexcept
{
    // Checked before the cast, which would turn a request for 0x100000010 bytes into one for 16.
    return size <= 0xFFFFFFFFu ? fInstance()->fAlloc(static_cast<u32>(size), tAllocStamp::fNoContext())
                               : nullptr;
}

void tHeap::operator delete(void* block) noexcept
{
    fInstance()->fFree(block);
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
    // Loaded once, so the pointer tested is the one called even if another thread clears the hook
    // meanwhile.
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
} // namespace Ekr

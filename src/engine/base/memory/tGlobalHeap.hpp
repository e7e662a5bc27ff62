#pragma once

// The engine's global heap: the pool-based heap behind one critical section, so that any
// thread may allocate from it.

#include "engine/base/threads/tCriticalSection.hpp"
#include "engine/base/memory/tPoolBasedHeap.hpp"

namespace Ekr
{
class tGlobalHeap : public tPoolBasedHeap
{
public:
    tGlobalHeap(const char* name, tHeap* fallback) noexcept : tPoolBasedHeap(name, fallback) {}

    void* fAlloc(u32 size, const tAllocStamp& stamp) override;
    void* fRealloc(void* block, u32 size, const tAllocStamp& stamp) override;
    // Null is ignored without taking the lock.
    void fFree(void* block) override;
    u32 fGetAllocSize(void* block) override;
    // One line per pool (size, objects per page, pages, objects in use, waste), then the
    // totals in megabytes. Takes no lock.
    void fDumpUsage(tFixedString& text) override;

private:
    tCriticalSection mLock;
};
} // namespace Ekr

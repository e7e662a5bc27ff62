#include "engine/base/memory/tGlobalHeap.hpp"

#include "engine/base/text/tFixedString.hpp"
#include "engine/base/threads/tScopedLock.hpp"

namespace Ekr
{
void* tGlobalHeap::fAlloc(u32 size, const tAllocStamp& stamp)
{
    tScopedLock lock(mLock);
    return tPoolBasedHeap::fAlloc(size, stamp);
}

void* tGlobalHeap::fRealloc(void* block, u32 size, const tAllocStamp& stamp)
{
    tScopedLock lock(mLock);
    return tPoolBasedHeap::fRealloc(block, size, stamp);
}

void tGlobalHeap::fFree(void* block)
{
    if (block == nullptr)
    {
        return;
    }
    tScopedLock lock(mLock);
    tPoolBasedHeap::fFree(block);
}

u32 tGlobalHeap::fGetAllocSize(void* block)
{
    tScopedLock lock(mLock);
    return tPoolBasedHeap::fGetAllocSize(block);
}

void tGlobalHeap::fDumpUsage(tFixedString& text)
{
    u64 totalBytes = 0;
    u64 totalWaste = 0;
    for (u32 i = 0; i < cPoolCount; ++i)
    {
        const tObjectPool& pool = fPool(i);
        const u64 slots = u64(pool.fPageCount()) * pool.fObjectsPerPage();
        const u64 waste = pool.fObjectSize() * (slots - static_cast<u64>(pool.fLiveCount()));
        text.fAppend("Pool[");
        text.fAppendPadded({pool.fObjectSize(), '_', 4, cAlignRight});
        text.fAppend(", ");
        text.fAppendPadded({pool.fObjectsPerPage(), '_', 4, cAlignRight});
        text.fAppend("] pages: ");
        text.fAppendPadded({pool.fPageCount(), '_', 4, cAlignRight});
        text.fAppend(" objs: ");
        text.fAppendPadded({tFormatInt(pool.fLiveCount()), '_', 8, cAlignRight});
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
} // namespace Ekr

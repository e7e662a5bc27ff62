/*
 * The size of a request picks the pool on the way in, and the address of the block picks it on the
 * way out. In between stands the page map: the pools report each page through the observer calls,
 * and frees and size queries look the address up there. The map therefore has to learn of a page
 * before a block from it is released, which is why the constructor sets the observer ahead of
 * fInit.
 */
#include "engine/base/memory/tPoolBasedHeap.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/base/memory/tMemorySettings.hpp"

namespace Ekr
{
namespace
{
struct tPoolSpec
{
    const char* mName;
    u32 mObjectsPerPage;
    u32 tMemorySettings::*mPages;
};

// The rows must stand in the order of PoolSizes::cObjectSizes, since the constructor reads both
// with the same index. The object count also sets the page length: 8 bytes times 8192 is 65536,
// exactly one granule, and the map refuses a shorter page.
constexpr tPoolSpec cPools[tPoolBasedHeap::cPoolCount] = {
    {"8-Byte Global Pool", 8192, &tMemorySettings::mPages8},
    {"16-Byte Global Pool", 8192, &tMemorySettings::mPages16},
    {"32-Byte Global Pool", 8192, &tMemorySettings::mPages32},
    {"64-Byte Global Pool", 8192, &tMemorySettings::mPages64},
    {"128-Byte Global Pool", 2048, &tMemorySettings::mPages128},
    {"256-Byte Global Pool", 2048, &tMemorySettings::mPages256},
    {"512-Byte Global Pool", 2048, &tMemorySettings::mPages512},
    {"1024-Byte Global Pool", 2048, &tMemorySettings::mPages1024},
    {"1280-Byte Global Pool", 256, &tMemorySettings::mPages1280},
    {"1536-Byte Global Pool", 256, &tMemorySettings::mPages1536},
    {"1792-Byte Global Pool", 256, &tMemorySettings::mPages1792},
    {"2048-Byte Global Pool", 256, &tMemorySettings::mPages2048},
};
} // namespace

tPoolBasedHeap::tPoolBasedHeap(const char* name, tHeap* fallback) noexcept : tHeap(name), mFallback(fallback)
{
    const tMemorySettings& settings = fGetMemorySettings();
    for (u32 i = 0; i < cPoolCount; ++i)
    {
        mPools[i].fSetPageObserver(this);
        // Pages on granules of the page map, each granule then in one page: a block's pool is
        // one byte of the map.
        mPools[i].fSetPageAlignment(tPoolPageMap::cGranuleBytes);
        mPools[i].fInit(PoolSizes::cObjectSizes[i], cPools[i].mObjectsPerPage, settings.*cPools[i].mPages,
                        cPools[i].mName, nullptr);
    }
}

tPoolBasedHeap::~tPoolBasedHeap()
{
    // The pools give their pages back after this body has run, when the map is gone.
    for (tObjectPool& pool : mPools)
    {
        pool.fSetPageObserver(nullptr);
    }
}

void* tPoolBasedHeap::fDoAlloc(u32 size, const tAllocStamp& stamp)
{
    if (size > cLargestPooledSize)
    {
        return mFallback->fAlloc(size, stamp);
    }
    return mPools[fPoolForSize(size)].fAlloc();
}

void* tPoolBasedHeap::fRealloc(void* block, u32 size, const tAllocStamp& stamp)
{
    (void)block;
    (void)size;
    (void)stamp;
    // Null leaves the old block as it was, still owned by the caller.
    return nullptr;
}

void tPoolBasedHeap::fDoFree(void* block)
{
    const s32 pool = fOwningPool(block);
    if (pool != tPoolPageMap::cNoPool)
    {
        mPools[pool].fFree(block);
    }
    else
    {
        mFallback->fFree(block);
    }
}

u32 tPoolBasedHeap::fGetAllocSize(void* block)
{
    const s32 pool = fOwningPool(block);
    // A pooled block reports its slot, not the request: 20 bytes served from a 32-byte slot answer
    // 32.
    return pool != tPoolPageMap::cNoPool ? mPools[pool].fObjectSize() : mFallback->fGetAllocSize(block);
}

void tPoolBasedHeap::fLogStats(const tHeapLogOptions& options)
{
    if (options.mWithHeading != 0)
    {
        fLogRaw(LOG_GROUP_MEMORY, "tPoolBasedHeap Name: %s \n", mName);
    }
}

bool tPoolBasedHeap::fOnPageAdded(const tObjectPool& pool, void* page, u32 bytes)
{
    // The index is the pool's place in mPools, so the reference must be to an element of that
    // array, never to a copy.
    return mPageMap.fAdd(page, bytes, static_cast<u32>(&pool - mPools));
}

void tPoolBasedHeap::fOnPageRemoved(const tObjectPool& pool, void* page)
{
    mPageMap.fRemove(page, pool.fPageBytes());
}
} // namespace Ekr

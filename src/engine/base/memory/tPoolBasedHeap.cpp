#include "engine/base/memory/tPoolBasedHeap.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/base/memory/tMemorySettings.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace Ekr
{
namespace
{
struct tPoolSpec
{
    const char* mName;
    u32 mObjectSize;
    u32 mObjectsPerPage;
    u32 tMemorySettings::*mPages;
};

constexpr tPoolSpec cPools[tPoolBasedHeap::cPoolCount] = {
    {"8-Byte Global Pool", 8, 8192, &tMemorySettings::mPages8},
    {"16-Byte Global Pool", 16, 8192, &tMemorySettings::mPages16},
    {"32-Byte Global Pool", 32, 8192, &tMemorySettings::mPages32},
    {"64-Byte Global Pool", 64, 8192, &tMemorySettings::mPages64},
    {"128-Byte Global Pool", 128, 2048, &tMemorySettings::mPages128},
    {"256-Byte Global Pool", 256, 2048, &tMemorySettings::mPages256},
    {"512-Byte Global Pool", 512, 2048, &tMemorySettings::mPages512},
    {"1024-Byte Global Pool", 1024, 2048, &tMemorySettings::mPages1024},
    {"1280-Byte Global Pool", 1280, 256, &tMemorySettings::mPages1280},
    {"1536-Byte Global Pool", 1536, 256, &tMemorySettings::mPages1536},
    {"1792-Byte Global Pool", 1792, 256, &tMemorySettings::mPages1792},
    {"2048-Byte Global Pool", 2048, 256, &tMemorySettings::mPages2048},
};

// The serving pool of each size, in steps of 8 bytes: the first pool at least as large.
constexpr u32 cSizeStep = 8;
constexpr auto cPoolOfSize = []
{
    std::array<u8, tPoolBasedHeap::cLargestPooledSize / cSizeStep + 1> table{};
    u32 pool = 0;
    for (u32 step = 0; step < table.size(); ++step)
    {
        while (cPools[pool].mObjectSize < step * cSizeStep)
        {
            ++pool;
        }
        table[step] = static_cast<u8>(pool);
    }
    return table;
}();
} // namespace

tPoolBasedHeap::tPoolBasedHeap(const char* name, tHeap* fallback) noexcept : tHeap(name), mFallback(fallback)
{
    const tMemorySettings& settings = fGetMemorySettings();
    for (u32 i = 0; i < cPoolCount; ++i)
    {
        mPools[i].fSetPageObserver(this);
        mPools[i].fInit(cPools[i].mObjectSize, cPools[i].mObjectsPerPage, settings.*cPools[i].mPages,
                        cPools[i].mName, nullptr);
    }
}

tPoolBasedHeap::~tPoolBasedHeap()
{
    // The pools give their pages back after this body has run: the index goes now.
    for (tObjectPool& pool : mPools)
    {
        pool.fSetPageObserver(nullptr);
    }
    mFallback->fFree(mPages);
}

void* tPoolBasedHeap::fAlloc(u32 size, const tAllocStamp& stamp)
{
    if (size > cLargestPooledSize)
    {
        return mFallback->fAlloc(size, stamp);
    }
    return mPools[cPoolOfSize[(size + cSizeStep - 1) / cSizeStep]].fAlloc();
}

void* tPoolBasedHeap::fRealloc(void* block, u32 size, const tAllocStamp& stamp)
{
    (void)block;
    (void)size;
    (void)stamp;
    return nullptr;
}

void tPoolBasedHeap::fFree(void* block)
{
    if (tObjectPool* pool = fOwningPool(block))
    {
        pool->fFree(block);
    }
    else
    {
        mFallback->fFree(block);
    }
}

u32 tPoolBasedHeap::fGetAllocSize(void* block)
{
    const tObjectPool* pool = fOwningPool(block);
    return pool != nullptr ? pool->fObjectSize() : mFallback->fGetAllocSize(block);
}

void tPoolBasedHeap::fLogStats(const tHeapLogOptions& options)
{
    if (options.mWithHeading != 0)
    {
        fLogRaw(LOG_GROUP_MEMORY, "tPoolBasedHeap Name: %s \n", mName);
    }
}

u32 tPoolBasedHeap::fUpperBound(std::uintptr_t address) const noexcept
{
    const tPageRange* found =
        std::upper_bound(mPages, mPages + mPageCount, address,
                         [](std::uintptr_t value, const tPageRange& page) { return value < page.mStart; });
    return static_cast<u32>(found - mPages);
}

tObjectPool* tPoolBasedHeap::fOwningPool(const void* block) noexcept
{
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    const u32 above = fUpperBound(address);
    if (above == 0 || address >= mPages[above - 1].mEnd)
    {
        return nullptr;
    }
    return &mPools[mPages[above - 1].mPool];
}

bool tPoolBasedHeap::fOnPageAdded(const tObjectPool& pool, void* page, u32 bytes)
{
    if (mPageCount == mPageCapacity)
    {
        const u32 capacity = std::max<u32>(mPageCapacity * 2, 256);
        auto* grown = static_cast<tPageRange*>(mFallback->fAlloc(
            capacity * sizeof(tPageRange),
            tAllocStamp("tPageRange", "src/engine/base/tPoolBasedHeap.cpp", __LINE__, "Pool page index", 0)));
        if (grown == nullptr)
        {
            return false;
        }
        if (mPages != nullptr)
        {
            std::memcpy(grown, mPages, mPageCount * sizeof(tPageRange));
        }
        mFallback->fFree(mPages);
        mPages = grown;
        mPageCapacity = capacity;
    }
    const auto start = reinterpret_cast<std::uintptr_t>(page);
    const u32 at = fUpperBound(start);
    std::memmove(mPages + at + 1, mPages + at, (mPageCount - at) * sizeof(tPageRange));
    mPages[at] = {start, start + bytes, static_cast<u32>(&pool - mPools)};
    ++mPageCount;
    return true;
}

void tPoolBasedHeap::fOnPageRemoved(const tObjectPool& pool, void* page)
{
    (void)pool;
    const auto start = reinterpret_cast<std::uintptr_t>(page);
    const u32 above = fUpperBound(start);
    if (above != 0 && mPages[above - 1].mStart == start)
    {
        std::memmove(mPages + above - 1, mPages + above, (mPageCount - above) * sizeof(tPageRange));
        --mPageCount;
    }
}
} // namespace Ekr

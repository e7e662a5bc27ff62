#include "engine/base/memory/tObjectPool.hpp"

#include "engine/base/alloc/tAllocStamp.hpp"
#include "engine/base/alloc/tHeap.hpp"
#include "engine/base/memory/tMemoryProviders.hpp"

#include "engine/base/core/tNeverDestroyed.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace Ekr
{
namespace
{
// A free slot's first bytes link the next free slot. Slots are only as aligned as their size
// allows (a 12-byte slot is 4-byte aligned), so the link is copied, never read as a pointer.
void* fNextFree(const void* slot) noexcept
{
    void* next;
    std::memcpy(&next, slot, sizeof(next));
    return next;
}
void fSetNextFree(void* slot, void* next) noexcept
{
    std::memcpy(slot, &next, sizeof(next));
}

// Every heap's blocks are aligned at least this far; a page heap whose block is not is given
// no alignment of its pages.
constexpr u32 cHeapAlignment = 16;
constexpr u32 cCacheLine = 64;

// The head of the process-wide pool list; new pools are linked at the head.
tObjectPool* gPools = nullptr;

// Guards the list and every pool's guard pointer. Pools are made during static initialisation
// and destroyed during exit, so the lock is never destroyed.
std::mutex& fPoolListLock() noexcept
{
    static tNeverDestroyed<std::mutex> lock;
    return lock.fGet();
}
} // namespace

tObjectPool::tObjectPool() noexcept
{
    std::lock_guard<std::mutex> lock(fPoolListLock());
    mNextPool = gPools;
    if (gPools != nullptr)
    {
        gPools->mPrevLink = &mNextPool;
    }
    mPrevLink = &gPools;
    gPools = this;
}

tObjectPool::tObjectPool(u32 objectSize, u32 objectsPerPage, u32 initialPages, const char* name,
                         tHeap* pageHeap) noexcept
    : tObjectPool()
{
    fInit(objectSize, objectsPerPage, initialPages, name, pageHeap);
}

tObjectPool::~tObjectPool()
{
    fFreeAllPages();
    std::lock_guard<std::mutex> lock(fPoolListLock());
    *mPrevLink = mNextPool;
    if (mNextPool != nullptr)
    {
        mNextPool->mPrevLink = mPrevLink;
    }
}

void tObjectPool::fInit(u32 objectSize, u32 objectsPerPage, u32 initialPages, const char* name,
                        tHeap* pageHeap) noexcept
{
    fFreeAllPages();
    mName = name;
    mPageHeap = pageHeap;
    mObjectSize = std::max(objectSize, cMinObjectSize);
    mObjectsPerPage = objectsPerPage;
    for (u32 i = 0; i < initialPages; ++i)
    {
        fAllocPage();
    }
}

u32 tObjectPool::fPageAlignment() const noexcept
{
    // The largest power of two that divides the slot size, up to a cache line: then no slot
    // of a line's size or a multiple of it straddles a line it need not.
    const u32 alignment = mObjectSize & (0u - mObjectSize);
    return std::max(std::min(alignment, cCacheLine), mPageAlignment);
}

u32 tObjectPool::fPageSlack() const noexcept
{
    const u32 alignment = fPageAlignment();
    return alignment > cHeapAlignment ? alignment - cHeapAlignment : 0;
}

tHeap* tObjectPool::fPageHeap() const noexcept
{
    return mPageHeap != nullptr ? mPageHeap : &tMainMemoryProvider::fInstance();
}

bool tObjectPool::fAllocPage() noexcept
{
    const u32 bytes = fPageBytes();
    if (bytes == 0)
    {
        return false;
    }
    tHeap* heap = fPageHeap();
    const tAllocStamp headerStamp("Page Header", mName, 0, "", 0);
    auto* header = static_cast<tPageHeader*>(heap->fAlloc(sizeof(tPageHeader), headerStamp));
    if (header == nullptr)
    {
        fFreeUnusedPools(this);
        header = static_cast<tPageHeader*>(heap->fAlloc(sizeof(tPageHeader), headerStamp));
    }
    if (header == nullptr)
    {
        return false;
    }
    const tAllocStamp pageStamp("Page", mName, 0, nullptr, bytes);
    void* block;
    void* memory;
    if (mPageHeap == nullptr)
    {
        // The provider carves the page where it is aligned and keeps the gap in front.
        block = tMainMemoryProvider::fInstance().fAllocAligned(bytes, fPageAlignment(), pageStamp);
        memory = block;
    }
    else
    {
        block = heap->fAlloc(bytes + fPageSlack(), pageStamp);
        memory = block;
        if (const auto at = reinterpret_cast<std::uintptr_t>(block); at % cHeapAlignment == 0)
        {
            const std::uintptr_t alignment = fPageAlignment();
            memory = reinterpret_cast<void*>((at + alignment - 1) & ~(alignment - 1));
        }
    }
    const bool accepted =
        block != nullptr && (mObserver == nullptr || mObserver->fOnPageAdded(*this, memory, bytes));
    if (!accepted)
    {
        if (block != nullptr)
        {
            heap->fFree(block);
        }
        heap->fFree(header);
        return false;
    }
    header->mMemory = memory;
    header->mBlock = block;
    header->mNext = mPages;
    mPages = header;

    // The new page is handed out next. What was fresh before stays free: a page never touched
    // joins the untouched ones behind it, the rest of a page in use goes to the free list.
    if (mFreshPage != nullptr && mFreshCursor == mFreshPage->mMemory)
    {
        mUntouchedPages = mFreshPage;
    }
    else
    {
        while (mFreshCursor < mFreshEnd)
        {
            mFreshEnd -= mObjectSize;
            fSetNextFree(mFreshEnd, mFreeList);
            mFreeList = mFreshEnd;
        }
    }
    mFreshPage = header;
    mFreshCursor = static_cast<u8*>(memory);
    mFreshEnd = mFreshCursor + bytes;
    return true;
}

void* tObjectPool::fAlloc() noexcept
{
    if (mFreeList == nullptr && mFreshCursor == mFreshEnd)
    {
        if (mUntouchedPages != nullptr)
        {
            mFreshPage = mUntouchedPages;
            mUntouchedPages = mUntouchedPages->mNext;
            mFreshCursor = static_cast<u8*>(mFreshPage->mMemory);
            mFreshEnd = mFreshCursor + fPageBytes();
        }
        else if (!fAllocPage())
        {
            return nullptr;
        }
    }
    void* slot;
    if (mFreeList != nullptr)
    {
        slot = mFreeList;
        mFreeList = fNextFree(slot);
    }
    else
    {
        slot = mFreshCursor;
        mFreshCursor += mObjectSize;
    }
    ++mLiveCount;
    return slot;
}

void tObjectPool::fFree(void* slot) noexcept
{
    --mLiveCount;
    fSetNextFree(slot, mFreeList);
    mFreeList = slot;
}

void tObjectPool::fFreeAllPages() noexcept
{
    if (mPages != nullptr)
    {
        tHeap* heap = fPageHeap();
        while (mPages != nullptr)
        {
            tPageHeader* page = mPages;
            mPages = page->mNext;
            if (mObserver != nullptr)
            {
                mObserver->fOnPageRemoved(*this, page->mMemory);
            }
            heap->fFree(page->mBlock);
            heap->fFree(page);
        }
    }
    mFreeList = nullptr;
    mFreshCursor = nullptr;
    mFreshEnd = nullptr;
    mFreshPage = nullptr;
    mUntouchedPages = nullptr;
    mLiveCount = 0;
}

bool tObjectPool::fFreeIfUnused() noexcept
{
    if (mPages == nullptr || mLiveCount != 0)
    {
        return false;
    }
    fFreeAllPages();
    return true;
}

void tObjectPool::fFreeUnusedPools(const tObjectPool* caller) noexcept
{
    // Guards are only tried: the caller may hold its own pool's guard, and another thread
    // short of memory may hold another's and be waiting for this list.
    std::lock_guard<std::mutex> lock(fPoolListLock());
    for (tObjectPool* pool = gPools; pool != nullptr; pool = pool->mNextPool)
    {
        if (pool != caller && pool->mGuard != nullptr && pool->mGuard->fTryEnter())
        {
            pool->fFreeIfUnused();
            pool->mGuard->fLeave();
        }
    }
}

void tObjectPool::fSetGuard(tCriticalSection* guard) noexcept
{
    std::lock_guard<std::mutex> lock(fPoolListLock());
    mGuard = guard;
}

bool tObjectPool::fIsUntouched(const void* slot) const noexcept
{
    const auto* address = static_cast<const u8*>(slot);
    if (address >= mFreshCursor && address < mFreshEnd)
    {
        return true;
    }
    for (const tPageHeader* page = mUntouchedPages; page != nullptr; page = page->mNext)
    {
        const auto* start = static_cast<const u8*>(page->mMemory);
        if (address >= start && address < start + fPageBytes())
        {
            return true;
        }
    }
    return false;
}

bool tObjectPool::fIsOnFreeList(const void* slot) const noexcept
{
    for (const void* free = mFreeList; free != nullptr; free = fNextFree(free))
    {
        if (free == slot)
        {
            return true;
        }
    }
    return fIsUntouched(slot);
}

u32 tObjectPool::fPageCount() const noexcept
{
    u32 count = 0;
    for (const tPageHeader* page = mPages; page != nullptr; page = page->mNext)
    {
        ++count;
    }
    return count;
}
} // namespace Ekr

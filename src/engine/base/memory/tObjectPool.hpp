#pragma once

// Fixed-size slots for classes that are created and destroyed in large numbers, handed out
// from pages that the pool takes from a heap (the main memory provider unless it is given
// another). Freed slots wait on a free list and are reused first; whole pages go back only
// when no slot of the pool is in use. Every pool is linked into one process-wide list, so
// that a page allocation that fails can first release the unused pages of other pools. The
// list has a lock of its own; a pool is changed from another pool's failure only under the
// lock its owner guards it with (its guard), and a pool without one is left alone.
//
// Slots are handed out in address order within a fresh page. The pages are threaded into the
// free list only as they are used, so that a pool that uses little touches little memory.

#include "engine/base/core/Types.hpp"
#include "engine/base/threads/tCriticalSection.hpp"

namespace Ekr
{
class tHeap;

class tObjectPool
{
public:
    struct tPageHeader
    {
        // The page's first slot.
        void* mMemory;
        tPageHeader* mNext;
        // The block of the page heap that holds the page: mMemory or a little before it.
        void* mBlock;
    };

    // Told of every page the pool gains and loses.
    class tPageObserver
    {
    public:
        // False refuses the page: the pool gives it back and goes without.
        virtual bool fOnPageAdded(const tObjectPool& pool, void* page, u32 bytes) = 0;
        virtual void fOnPageRemoved(const tObjectPool& pool, void* page) = 0;

    protected:
        ~tPageObserver() = default;
    };

    // Slots hold at least a free-list link.
    static constexpr u32 cMinObjectSize = sizeof(void*);

    // An empty pool, linked into the list; `fInit` gives it its sizes.
    tObjectPool() noexcept;
    // A null page heap means the main memory provider. The initial pages are added at once.
    tObjectPool(u32 objectSize, u32 objectsPerPage, u32 initialPages, const char* name,
                tHeap* pageHeap) noexcept;
    ~tObjectPool();
    tObjectPool(const tObjectPool&) = delete;
    tObjectPool& operator=(const tObjectPool&) = delete;

    // Frees every page, takes the new sizes and adds the initial pages.
    void fInit(u32 objectSize, u32 objectsPerPage, u32 initialPages, const char* name,
               tHeap* pageHeap) noexcept;

    // A free, uninitialised slot, adding a page first when none is free; null only when no
    // page could be added.
    void* fAlloc() noexcept;
    // Returns a slot of this pool; it becomes the next one handed out.
    void fFree(void* slot) noexcept;

    void fFreeAllPages() noexcept;
    // Frees every page when the pool has pages and no slot in use.
    bool fFreeIfUnused() noexcept;
    // `fFreeIfUnused` on every other pool of the process whose guard is free; pools without a
    // guard, or whose guard another thread holds, are passed over.
    static void fFreeUnusedPools(const tObjectPool* caller = nullptr) noexcept;
    // The lock under which the pool's owner changes it, or null for a pool that one thread
    // owns. Cleared before the lock goes.
    void fSetGuard(tCriticalSection* guard) noexcept;

    bool fIsOnFreeList(const void* slot) const noexcept;
    u32 fPageCount() const noexcept;
    u32 fPageBytes() const noexcept { return mObjectSize * mObjectsPerPage; }
    u32 fObjectSize() const noexcept { return mObjectSize; }
    u32 fObjectsPerPage() const noexcept { return mObjectsPerPage; }
    s32 fLiveCount() const noexcept { return mLiveCount; }
    const char* fName() const noexcept { return mName; }
    const tPageHeader* fFirstPage() const noexcept { return mPages; }

    void fSetPageObserver(tPageObserver* observer) noexcept { mObserver = observer; }
    // Pages added from now on start at a multiple of the alignment (a power of two). The main
    // memory provider carves such pages itself; another page heap is asked for the alignment's
    // worth more.
    void fSetPageAlignment(u32 alignment) noexcept { mPageAlignment = alignment; }

private:
    bool fAllocPage() noexcept;
    // What a page asks of a page heap other than the main memory provider beyond its slots, so
    // that its first slot can start at fPageAlignment.
    u32 fPageSlack() const noexcept;
    u32 fPageAlignment() const noexcept;
    tHeap* fPageHeap() const noexcept;
    bool fIsUntouched(const void* slot) const noexcept;

    tObjectPool* mNextPool = nullptr;
    tObjectPool** mPrevLink = nullptr;
    const char* mName = "";
    tHeap* mPageHeap = nullptr;
    u32 mObjectSize = cMinObjectSize;
    u32 mObjectsPerPage = 0;
    tPageHeader* mPages = nullptr;
    // Slots given back, most recent first; each one's first word links the next.
    void* mFreeList = nullptr;
    // The part of the newest page in use that was never handed out.
    u8* mFreshCursor = nullptr;
    u8* mFreshEnd = nullptr;
    tPageHeader* mFreshPage = nullptr;
    // Older pages that were never touched, handed out after the fresh part.
    tPageHeader* mUntouchedPages = nullptr;
    s32 mLiveCount = 0;
    tPageObserver* mObserver = nullptr;
    tCriticalSection* mGuard = nullptr;
    u32 mPageAlignment = 0;
};
} // namespace Ekr

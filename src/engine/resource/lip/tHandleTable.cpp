/*
 * Maps 32-bit handles to objects through a two-level array of entries. fAdd takes an entry from
 * the free list or the next unused index and publishes its handle last; fFind accepts an entry
 * only while it holds exactly the handle asked for; fDestroy withdraws the handle, returns the
 * entry to the free list and then runs the destroy function. Changes are made under one mutex, and
 * lookups rely on acquire and release ordering instead.
 */
#include "engine/resource/lip/tHandleTable.hpp"

#include "engine/base/alloc/tHeap.hpp"
#include "engine/base/core/tNeverDestroyed.hpp"

#include <atomic>
#include <mutex>

namespace Ekr
{
namespace
{
// The atomic fields are those fFind reads without the lock; the plain ones may be touched only
// with the lock held.
struct tEntry
{
    // The handle that names the entry while it is live, 0 while it is free.
    std::atomic<u32> mHandle{0};
    std::atomic<void*> mObject{nullptr};
    std::atomic<const void*> mType{nullptr};
    tHandleTable::tDestroy mDestroy = nullptr;
    // The generation the next handle of this entry takes.
    u32 mGeneration = 1;
    u32 mNextFree = 0;
};

struct tHandleTableState
{
    // Nothing under it comes back to the table (a destructor runs outside it).
    std::mutex mLock;
    std::atomic<tEntry*> mSegments[tHandleTable::cSegmentCount] = {};
    // Index 0 is never used, so that no handle is 0.
    u32 mNextIndex = 1;
    // 0 means an empty list, which works because index 0 is never handed out.
    u32 mFreeList = 0;
    std::atomic<u32> mLive{0};
};

tHandleTableState& fHandleTableState() noexcept
{
    static tNeverDestroyed<tHandleTableState> sState;
    return sState.fGet();
}

tEntry* fEntry(const tHandleTableState& state, u32 index) noexcept
{
    // Index 2500 gives segment 2 and slot 452. The acquire pairs with the release store in fAdd,
    // so a segment seen here has its entries constructed. The result is null where no segment has
    // been allocated yet.
    tEntry* segment = state.mSegments[index >> tHandleTable::cSegmentBits].load(std::memory_order_acquire);
    return segment != nullptr ? &segment[index & (tHandleTable::cSegmentSize - 1)] : nullptr;
}
} // namespace

tHandleTable& tHandleTable::fInstance() noexcept
{
    static tHandleTable sTable;
    return sTable;
}

u32 tHandleTable::fAdd(void* object, const void* type, tDestroy destroy) noexcept
{
    tHandleTableState& state = fHandleTableState();
    std::lock_guard lock(state.mLock);
    u32 index = state.mFreeList;
    tEntry* entry = nullptr;
    if (index != 0)
    {
        entry = fEntry(state, index);
        state.mFreeList = entry->mNextFree;
    }
    else
    {
        if (state.mNextIndex > cIndexMask)
        {
            return 0;
        }
        index = state.mNextIndex;
        std::atomic<tEntry*>& slot = state.mSegments[index >> cSegmentBits];
        if (slot.load(std::memory_order_relaxed) == nullptr)
        {
            // Segments live as long as the process.
            void* block = tHeap::fInstance()->fAlloc(static_cast<u32>(sizeof(tEntry) * cSegmentSize),
                                                     tAllocStamp::fNoContext());
            if (block == nullptr)
            {
                // mNextIndex has not moved yet, so a later call tries the same index again.
                return 0;
            }
            tEntry* segment = static_cast<tEntry*>(block);
            for (u32 i = 0; i < cSegmentSize; ++i)
            {
                ::new (&segment[i]) tEntry();
            }
            slot.store(segment, std::memory_order_release);
        }
        ++state.mNextIndex;
        entry = fEntry(state, index);
    }
    // Generation 3 and index 5 give 0x00300005: twelve bits of generation above twenty of index.
    const u32 handle = (entry->mGeneration << cIndexBits) | index;
    entry->mObject.store(object, std::memory_order_relaxed);
    entry->mType.store(type, std::memory_order_relaxed);
    entry->mDestroy = destroy;
    // Must come after the object and type stores: a reader that sees this handle through its
    // acquire load then also sees those two.
    entry->mHandle.store(handle, std::memory_order_release);
    // Written under the lock only: no locked increment.
    state.mLive.store(state.mLive.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    return handle;
}

// Takes no reference: the caller must make sure that nobody destroys the object while the pointer
// is in use.
void* tHandleTable::fFind(u32 handle, const void* type) const noexcept
{
    const tHandleTableState& state = fHandleTableState();
    const tEntry* entry = handle != 0 ? fEntry(state, handle & cIndexMask) : nullptr;
    if (entry == nullptr || entry->mHandle.load(std::memory_order_acquire) != handle ||
        entry->mType.load(std::memory_order_relaxed) != type)
    {
        return nullptr;
    }
    return entry->mObject.load(std::memory_order_relaxed);
}

bool tHandleTable::fDestroy(u32 handle) noexcept
{
    tHandleTableState& state = fHandleTableState();
    void* object = nullptr;
    tDestroy destroy = nullptr;
    {
        std::lock_guard lock(state.mLock);
        tEntry* entry = handle != 0 ? fEntry(state, handle & cIndexMask) : nullptr;
        if (entry == nullptr || entry->mHandle.load(std::memory_order_relaxed) != handle)
        {
            return false;
        }
        // From here on the old handle matches nothing, so of two threads destroying the same
        // handle one gets false and the destroy function runs once.
        entry->mHandle.store(0, std::memory_order_release);
        object = entry->mObject.exchange(nullptr, std::memory_order_relaxed);
        destroy = entry->mDestroy;
        entry->mDestroy = nullptr;
        // Runs from 1 to 4095 and then back to 1, so it stays within its twelve bits and is never
        // 0.
        entry->mGeneration = entry->mGeneration == cGenerationMask ? 1 : entry->mGeneration + 1;
        entry->mNextFree = state.mFreeList;
        state.mFreeList = handle & cIndexMask;
        state.mLive.store(state.mLive.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
    }
    // Outside the lock: a destructor may release handles of its own.
    if (destroy != nullptr)
    {
        destroy(object);
    }
    return true;
}

u32 tHandleTable::fLiveCount() const noexcept
{
    // A snapshot: other threads may add or destroy entries before the caller uses it.
    return fHandleTableState().mLive.load(std::memory_order_relaxed);
}
} // namespace Ekr

#pragma once

// A thread's cache of one heap's pool slots: per pool, two magazines (small stacks of slot
// addresses) from which the thread hands out and takes back blocks without a lock. The global
// heap makes the caches and trades their magazines (memory/tGlobalHeap); the heap interface's
// inline paths pop and push the loaded magazines' tops, and nothing else.

#include "engine/base/alloc/PoolSizes.hpp"
#include "engine/base/core/Types.hpp"

#include <atomic>

namespace Ekr
{
class tHeap;
class tPoolPageMap;

struct tHeapThreadCache
{
    struct tMagazine;
    struct tBin
    {
        // The loaded magazine's slots run from mBase to mLimit, the cached ones below mTop
        // (never null: a null word sits below mBase):
        // blocks are handed out and freed there without reading the magazine itself, whose
        // count is brought up to date only when it leaves the bin. The spare one is swapped in
        // when the loaded one runs empty or full. Only the owning thread writes them; the usage
        // figures read mTop, mBase and mSpareCount from other threads.
        std::atomic<void**> mTop;
        std::atomic<void**> mBase;
        void** mLimit;
        tMagazine* mLoaded;
        tMagazine* mSpare;
        std::atomic<u32> mSpareCount;
        // A bin to a cache line: its index is a shift, and no two bins share a line.
        u8 mPadding[20];

        // Takes the slot cached last; false, with nothing changed, when the loaded magazine
        // is empty. A magazine's slots sit above a null word, so the slot below the top is
        // read at once and tells an empty magazine: the base is not needed here.
        bool fPop(void*& slot) noexcept
        {
            void** const top = mTop.load(std::memory_order_relaxed);
            void* const cached = top[-1];
            if (cached == nullptr) [[unlikely]]
            {
                return false;
            }
            mTop.store(top - 1, std::memory_order_relaxed);
            // No prefetch of the block the next request gets: a pool's blocks fall on few sets
            // of the first-level cache (most pool sizes are powers of two), where an early
            // fetch pushes out lines still in use; the heap bench ran faster without it.
            slot = cached;
            return true;
        }

        // Caches a slot; false, with nothing changed, when the loaded magazine is full.
        bool fPush(void* slot) noexcept
        {
            void** const top = mTop.load(std::memory_order_relaxed);
            if (top == mLimit) [[unlikely]]
            {
                return false;
            }
            *top = slot;
            mTop.store(top + 1, std::memory_order_relaxed);
            return true;
        }
    };

    u64 mSerial;
    // Null once the heap is gone; changed under the owner's cache lock. The fast paths tell
    // their cache by it: a heap made at the address of one gone finds the old cache's null.
    std::atomic<tHeap*> mHeap;
    // The heap's map of its pool pages, which tells the pool of a block coming back.
    const tPoolPageMap* mPageMap;
    tHeapThreadCache* mNextInThread;
    tHeapThreadCache* mNextInHeap;
    alignas(64) tBin mBins[PoolSizes::cPoolCount];
};
static_assert(sizeof(tHeapThreadCache::tBin) == 64);
} // namespace Ekr

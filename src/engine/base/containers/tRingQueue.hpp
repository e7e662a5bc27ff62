#pragma once

// A fixed ring for one producer thread and one consumer thread, without a lock: it holds at
// most capacity - 1 items. The producer writes the item before it publishes the write index;
// the consumer takes the item and clears its slot before it publishes the read index.

#include "engine/base/core/Types.hpp"
#include "engine/base/containers/tDynamicArray.hpp"

#include <atomic>

namespace Ekr
{
template <typename T>
class tRingQueue
{
public:
    explicit tRingQueue(u32 capacity) { mSlots.fResize(capacity < 2 ? 2 : capacity); }
    tRingQueue(const tRingQueue&) = delete;
    tRingQueue& operator=(const tRingQueue&) = delete;

    // False when the ring is full (or its slots could not be had).
    bool fPush(const T& item) noexcept
    {
        const u32 capacity = mSlots.fCount();
        if (capacity == 0)
        {
            return false;
        }
        const u32 write = mWrite.load(std::memory_order_relaxed);
        const u32 next = (write + 1) % capacity;
        if (next == mRead.load(std::memory_order_acquire))
        {
            return false;
        }
        mSlots[write] = item;
        mWrite.store(next, std::memory_order_release);
        return true;
    }

    // False when the ring is empty.
    bool fPop(T& item) noexcept
    {
        const u32 read = mRead.load(std::memory_order_relaxed);
        if (read == mWrite.load(std::memory_order_acquire))
        {
            return false;
        }
        item = mSlots[read];
        mSlots[read] = T();
        mRead.store((read + 1) % mSlots.fCount(), std::memory_order_release);
        return true;
    }

    bool fIsEmpty() const noexcept
    {
        return mRead.load(std::memory_order_acquire) == mWrite.load(std::memory_order_acquire);
    }
    u32 fCapacity() const noexcept { return mSlots.fCount(); }

private:
    tDynamicArray<T> mSlots;
    std::atomic<u32> mWrite{0};
    std::atomic<u32> mRead{0};
};
} // namespace Ekr

#pragma once

// A growable ring of items for one owner: pushed at the back, popped at either end. A push
// into a full ring drops the oldest item; `fReserve` grows the ring first when it must not.

#include "engine/base/core/Types.hpp"
#include "engine/base/containers/tDynamicArray.hpp"

#include <algorithm>

namespace Ekr
{
template <typename T>
class tRingBuffer
{
public:
    explicit tRingBuffer(u32 capacity = 0) { mSlots.fResize(capacity); }

    void fPushBack(const T& item) noexcept
    {
        if (mSlots.fCount() == 0)
        {
            return;
        }
        if (mCount == mSlots.fCount())
        {
            T dropped;
            fPopFront(dropped);
        }
        mSlots[mWrite] = item;
        mWrite = (mWrite + 1) % mSlots.fCount();
        ++mCount;
    }

    bool fPopFront(T& item) noexcept
    {
        if (mCount == 0)
        {
            return false;
        }
        item = mSlots[mRead];
        mRead = (mRead + 1) % mSlots.fCount();
        --mCount;
        return true;
    }

    bool fPopBack(T& item) noexcept
    {
        if (mCount == 0)
        {
            return false;
        }
        mWrite = (mWrite + mSlots.fCount() - 1) % mSlots.fCount();
        item = mSlots[mWrite];
        --mCount;
        return true;
    }

    // The position of the first item equal to the value, counted from the oldest; -1 when none.
    s32 fFind(const T& value) const noexcept
    {
        for (u32 i = 0; i < mCount; ++i)
        {
            if (mSlots[(mRead + i) % mSlots.fCount()] == value)
            {
                return static_cast<s32>(i);
            }
        }
        return -1;
    }

    // Removes the first item equal to the value; the newest item takes its slot.
    bool fRemove(const T& value) noexcept
    {
        const s32 position = fFind(value);
        if (position < 0)
        {
            return false;
        }
        T newest;
        fPopBack(newest);
        if (static_cast<u32>(position) < mCount)
        {
            mSlots[(mRead + static_cast<u32>(position)) % mSlots.fCount()] = newest;
        }
        return true;
    }

    // Room for `count` more items: a full ring grows to twice what it will hold.
    void fReserve(u32 count)
    {
        if (mCount + count > mSlots.fCount())
        {
            fRebuild(2 * (mCount + count), mCount);
        }
    }

    // Exactly `capacity` slots, keeping the newest items in order.
    void fSetCapacity(u32 capacity) { fRebuild(capacity, std::min(mCount, capacity)); }

    // The item at a position counted from the oldest.
    const T& operator[](u32 position) const noexcept { return mSlots[(mRead + position) % mSlots.fCount()]; }
    u32 fCount() const noexcept { return mCount; }
    u32 fCapacity() const noexcept { return mSlots.fCount(); }

private:
    // Copies the newest `kept` items, oldest first, to a ring of `capacity` slots.
    void fRebuild(u32 capacity, u32 kept)
    {
        tDynamicArray<T> slots;
        slots.fResize(capacity);
        for (u32 i = 0; i < kept; ++i)
        {
            slots[i] = (*this)[mCount - kept + i];
        }
        mSlots = std::move(slots);
        mRead = 0;
        mCount = kept;
        mWrite = capacity == 0 ? 0 : kept % capacity;
    }

    tDynamicArray<T> mSlots;
    u32 mWrite = 0;
    u32 mRead = 0;
    u32 mCount = 0;
};
} // namespace Ekr

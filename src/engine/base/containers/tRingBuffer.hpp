#pragma once

// A growable ring of items for one owner: pushed at the back, popped at either end. A push
// into a full ring drops the oldest item; `fReserve` grows the ring first when it must not.
//
// Slots are value-initialised when the storage is made (zero for numbers and pointers, null
// for counted pointers), and a slot that loses its item is set back to that value, so a ring
// of counted pointers holds exactly one reference per item: a pop hands the reference out, a
// dropped or discarded item releases it, and so does freeing the storage.

#include "engine/base/core/Types.hpp"
#include "engine/base/containers/tDynamicArray.hpp"

#include <algorithm>
#include <utility>

namespace Ekr
{
template <typename T>
class tRingBuffer
{
public:
    explicit tRingBuffer(u32 capacity = 0) { mSlots.fResize(capacity); }

    // Stores the item after the newest, dropping the oldest first when the ring is full; the
    // slot written, or null for a ring without slots (nothing is stored then).
    T* fPushBack(const T& item) noexcept
    {
        if (mSlots.fCount() == 0)
        {
            return nullptr;
        }
        if (fIsFull())
        {
            fPopFront();
        }
        T* const slot = &mSlots[mWrite];
        *slot = item;
        mWrite = fNextIndex(mWrite);
        ++mCount;
        return slot;
    }

    // As `fPushBack`, but a full ring refuses the item and keeps its oldest.
    bool fTryPushBack(const T& item) noexcept
    {
        if (fIsFull())
        {
            return false;
        }
        fPushBack(item);
        return true;
    }

    // Moves the oldest item out; false (the item untouched) when the ring is empty.
    bool fPopFront(T& item) noexcept
    {
        if (mCount == 0)
        {
            return false;
        }
        item = std::move(mSlots[mRead]);
        mSlots[mRead] = T();
        mRead = fNextIndex(mRead);
        --mCount;
        return true;
    }

    // Discards the oldest item, when there is one.
    void fPopFront() noexcept
    {
        T dropped{};
        fPopFront(dropped);
    }

    // As `fPopFront`, but an empty ring empties the item too.
    bool fTryPopFront(T& item) noexcept
    {
        if (mCount == 0)
        {
            item = T();
            return false;
        }
        return fPopFront(item);
    }

    bool fPopBack(T& item) noexcept
    {
        if (mCount == 0)
        {
            return false;
        }
        mWrite = (mWrite + mSlots.fCount() - 1) % mSlots.fCount();
        item = std::move(mSlots[mWrite]);
        mSlots[mWrite] = T();
        --mCount;
        return true;
    }

    // The position of the first item equal to the value, counted from the oldest; -1 when none.
    s32 fFind(const T& value) const noexcept
    {
        for (u32 i = 0; i < mCount; ++i)
        {
            if (mSlots[fIndex(mRead + i)] == value)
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
        T newest{};
        fPopBack(newest);
        if (static_cast<u32>(position) < mCount)
        {
            mSlots[fIndex(mRead + static_cast<u32>(position))] = std::move(newest);
        }
        return true;
    }

    // Room for `count` more items: a ring that would overflow grows to twice what it will hold.
    void fReserve(u32 count)
    {
        if (mCount + count > mSlots.fCount())
        {
            fRebuild(2 * (mCount + count), mCount);
        }
    }

    // Exactly `capacity` slots, keeping the newest items in order (the others are released).
    void fSetCapacity(u32 capacity)
    {
        if (capacity != mSlots.fCount())
        {
            fRebuild(capacity, std::min(mCount, capacity));
        }
    }

    // The slots of the oldest item, of the newest and of the item at a position counted from
    // the oldest; only for a ring holding such an item.
    T& fFront() noexcept { return mSlots[mRead]; }
    const T& fFront() const noexcept { return mSlots[mRead]; }
    T& fBack() noexcept { return mSlots[fIndex(mRead + mCount - 1)]; }
    const T& fBack() const noexcept { return mSlots[fIndex(mRead + mCount - 1)]; }
    T& fAt(u32 position) noexcept { return mSlots[fIndex(mRead + position)]; }
    const T& fAt(u32 position) const noexcept { return mSlots[fIndex(mRead + position)]; }
    const T& operator[](u32 position) const noexcept { return fAt(position); }

    u32 fCount() const noexcept { return mCount; }
    u32 fCapacity() const noexcept { return mSlots.fCount(); }
    bool fIsEmpty() const noexcept { return mCount == 0; }
    bool fIsFull() const noexcept { return mCount >= mSlots.fCount(); }

    // Exchanges everything with another ring.
    void fSwap(tRingBuffer& other) noexcept
    {
        std::swap(mSlots, other.mSlots);
        std::swap(mWrite, other.mWrite);
        std::swap(mRead, other.mRead);
        std::swap(mCount, other.mCount);
    }

    // Stores the value into `count` consecutive slots; each slot lets go of what it held.
    static void fFill(T* slots, u32 count, const T& value) { std::fill_n(slots, count, value); }

private:
    u32 fNextIndex(u32 index) const noexcept { return (index + 1) % mSlots.fCount(); }
    u32 fIndex(u32 index) const noexcept { return index % mSlots.fCount(); }

    // Copies the newest `kept` items, oldest first, to a ring of `capacity` slots; the old
    // slots are freed with what they still hold. A ring whose new slots cannot be had stays
    // as it was.
    void fRebuild(u32 capacity, u32 kept)
    {
        tDynamicArray<T> slots;
        if (!slots.fResize(capacity))
        {
            return;
        }
        for (u32 i = 0; i < kept; ++i)
        {
            slots[i] = fAt(mCount - kept + i);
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

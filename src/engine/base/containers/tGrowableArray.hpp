#pragma once

// The engine's general-purpose contiguous array. Its storage comes from the global heap and
// grows by half of its capacity; there is no minimum, so the first allocation holds exactly
// the count wanted. No lock and no bounds check on element access. Inserting elements that
// live inside the same array is the fatal error "fInsert exploded".

#include "engine/base/debug/FatalError.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/alloc/tHeap.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace Ekr
{
template <typename T>
class tGrowableArray
{
public:
    tGrowableArray() noexcept
    {
        // Makes sure the global heap exists before the first element does.
        tHeap::fInstance();
    }

    // The copy holds exactly the other array's count.
    tGrowableArray(const tGrowableArray& other) : tGrowableArray()
    {
        if (fReserve(other.mCount))
        {
            std::uninitialized_copy_n(other.mItems, other.mCount, mItems);
            mCount = other.mCount;
        }
    }

    // Keeps the block unless the other array holds more elements than it.
    tGrowableArray& operator=(const tGrowableArray& other)
    {
        if (this != &other)
        {
            fSetCount(0);
            fInsert(mCount, other.mItems, other.mItems + other.mCount);
        }
        return *this;
    }

    ~tGrowableArray() { fDeleteArray(); }

    // Exchanges the two arrays' blocks, counts and capacities.
    void fSwap(tGrowableArray& other) noexcept
    {
        std::swap(mItems, other.mItems);
        std::swap(mCount, other.mCount);
        std::swap(mCapacity, other.mCapacity);
    }

    // Destroys every element and gives the block back.
    void fDeleteArray() noexcept
    {
        std::destroy_n(mItems, mCount);
        tHeap::fInstance()->fFree(mItems);
        mItems = nullptr;
        mCount = 0;
        mCapacity = 0;
    }

    // Room for at least `count` elements by the growth rule; never shrinks. False when the
    // heap gave no block (the array is then unchanged).
    bool fReserve(u32 count)
    {
        const s32 shortfall = static_cast<s32>(count - mCapacity);
        if (shortfall <= 0)
        {
            return true;
        }
        return fSetCapacity(mCapacity + std::max(static_cast<u32>(shortfall), mCapacity >> 1));
    }

    // Exactly `capacity` elements; a capacity below the count destroys the surplus elements.
    bool fSetCapacity(u32 capacity)
    {
        if (capacity == mCapacity)
        {
            return true;
        }
        if (capacity < mCount)
        {
            std::destroy(mItems + capacity, mItems + mCount);
            mCount = capacity;
        }
        const u64 bytes = u64(capacity) * sizeof(T);
        const tAllocStamp stamp("", "src/engine/base/tGrowableArray.hpp", __LINE__, "", 0);
        T* block = bytes <= 0xFFFFFFFFu
                       ? static_cast<T*>(tHeap::fInstance()->fAlloc(static_cast<u32>(bytes), stamp))
                       : nullptr;
        if (block == nullptr && capacity != 0)
        {
            return false;
        }
        fRelocate(mItems, block, mCount);
        tHeap::fInstance()->fFree(mItems);
        mItems = block;
        mCapacity = capacity;
        return true;
    }

    bool fGrowCapacity(u32 count) { return fSetCapacity(mCapacity + count); }

    // Destroys elements down to `count`, or appends default-made ones up to it; shrinking makes
    // no element (a frame that empties a list of heavy records pays for none).
    void fSetCount(u32 count)
    {
        if (count <= mCount)
        {
            std::destroy(mItems + count, mItems + mCount);
            mCount = count;
            return;
        }
        fSetCount(count, T());
    }

    // Destroys elements down to `count`, or appends copies of `value` up to it.
    void fSetCount(u32 count, const T& value)
    {
        if (count < mCount)
        {
            std::destroy(mItems + count, mItems + mCount);
        }
        else if (count > mCount)
        {
            if (count > mCapacity)
            {
                if (fHolds(&value))
                {
                    const T fill(value);
                    fSetCount(count, fill);
                    return;
                }
                if (!fReserve(count))
                {
                    return;
                }
            }
            std::uninitialized_fill(mItems + mCount, mItems + count, value);
        }
        mCount = count;
    }

    // Adds `delta` elements (removes them when negative), the sum taken in 32 bits.
    void fGrowCount(s32 delta) { fSetCount(mCount + static_cast<u32>(delta)); }
    void fGrowCount(s32 delta, const T& value) { fSetCount(mCount + static_cast<u32>(delta), value); }

    // Appends a copy of the value; its address, or null when the heap gave no block.
    T* fPushBack(const T& value)
    {
        return fInsert(mCount, &value, &value + 1) == 1 ? mItems + mCount - 1 : nullptr;
    }

    // Appends an element made in place from the arguments, which must not refer into the
    // array; null (the array unchanged) when it cannot grow.
    template <typename... tArgs>
    T* fEmplaceBack(tArgs&&... args)
    {
        if (mCount == mCapacity && !fReserve(mCount + 1))
        {
            return nullptr;
        }
        T* slot = ::new (static_cast<void*>(mItems + mCount)) T(std::forward<tArgs>(args)...);
        ++mCount;
        return slot;
    }

    // Inserts a copy at `index` (equal to the count appends); returns 1.
    u32 fInsert(u32 index, const T& value) { return fInsert(index, &value, &value + 1); }

    // Inserts copies of [first, last) at `index`, keeping their order; returns how many.
    u32 fInsert(u32 index, const T* first, const T* last)
    {
        const u32 count = static_cast<u32>(last - first);
        if (last > mItems && first < mItems + mCount)
        {
            fFatalError("fInsert exploded");
        }
        if (count == 0)
        {
            return 0;
        }
        if (mCount + count > mCapacity && last > mItems && first < mItems + mCapacity)
        {
            // The source would be freed by the growth: insert from a copy of it.
            const tGrowableArray source(first, count);
            return source.mCount == count ? fInsert(index, source.mItems, source.mItems + count) : 0;
        }
        if (!fReserve(mCount + count))
        {
            return 0;
        }
        fRelocate(mItems + index, mItems + index + count, mCount - index);
        std::uninitialized_copy(first, last, mItems + index);
        mCount += count;
        return count;
    }

    // Removes `count` elements at `index`, keeping the order of the rest and the block.
    void fEraseOrdered(u32 index, u32 count = 1)
    {
        std::destroy_n(mItems + index, count);
        fRelocate(mItems + index + count, mItems + index, mCount - index - count);
        mCount -= count;
    }

    // Removes the first element equal to the value; 1 when one was removed.
    u32 fFindAndErase(const T& value)
    {
        T* found = fFind(value);
        if (found == nullptr)
        {
            return 0;
        }
        fEraseOrdered(static_cast<u32>(found - mItems));
        return 1;
    }

    // Removes one element without keeping order: the last element takes its slot.
    void fErase(u32 index)
    {
        std::destroy_at(mItems + index);
        if (index != mCount - 1)
        {
            fRelocate(mItems + mCount - 1, mItems + index, 1);
        }
        --mCount;
    }

    // The first element equal to the value, or null.
    T* fFind(const T& value) const
    {
        T* found = std::find(mItems, mItems + mCount, value);
        return found != mItems + mCount ? found : nullptr;
    }

    T& operator[](u32 index) noexcept { return mItems[index]; }
    const T& operator[](u32 index) const noexcept { return mItems[index]; }
    T& fFront() noexcept { return mItems[0]; }
    T& fBack() noexcept { return mItems[mCount - 1]; }
    T* fBegin() const noexcept { return mItems; }
    T* fEnd() const noexcept { return mItems + mCount; }
    T* begin() const noexcept { return mItems; }
    T* end() const noexcept { return mItems + mCount; }
    u32 fCount() const noexcept { return mCount; }
    u32 fCapacity() const noexcept { return mCapacity; }

private:
    // A copy of a run, holding exactly its elements.
    tGrowableArray(const T* first, u32 count) : tGrowableArray()
    {
        if (fReserve(count))
        {
            std::uninitialized_copy_n(first, count, mItems);
            mCount = count;
        }
    }

    bool fHolds(const T* element) const noexcept { return element >= mItems && element < mItems + mCapacity; }

    // Moves `count` constructed elements to a destination whose slots hold no element, each
    // old one destroyed once it is moved. Overlapping runs are handled in either direction.
    static void fRelocate(T* from, T* to, u32 count) noexcept
    {
        if (count == 0 || from == to)
        {
            return;
        }
        if constexpr (std::is_trivially_copyable_v<T>)
        {
            std::memmove(static_cast<void*>(to), static_cast<const void*>(from), count * sizeof(T));
        }
        else if (to > from)
        {
            for (u32 i = count; i-- > 0;)
            {
                new (to + i) T(std::move_if_noexcept(from[i]));
                std::destroy_at(from + i);
            }
        }
        else
        {
            for (u32 i = 0; i < count; ++i)
            {
                new (to + i) T(std::move_if_noexcept(from[i]));
                std::destroy_at(from + i);
            }
        }
    }

    u32 mCount = 0;
    T* mItems = nullptr;
    u32 mCapacity = 0;
};
} // namespace Ekr

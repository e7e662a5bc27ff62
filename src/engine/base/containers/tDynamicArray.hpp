#pragma once

// The counted array of run-time objects: a block of exactly `fCount` elements from the global
// heap, with no spare capacity. Every change allocates the new block first and copies into
// it, so elements of the array itself may be inserted or assigned.

#include "engine/base/core/Types.hpp"
#include "engine/base/alloc/tHeap.hpp"

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

namespace Ekr
{
template <typename T>
class tDynamicArray
{
public:
    tDynamicArray() noexcept = default;
    tDynamicArray(const T* items, u32 count) { fAssign(items, count); }
    tDynamicArray(const tDynamicArray& other) { fAssign(other.mItems, other.mCount); }
    tDynamicArray(tDynamicArray&& other) noexcept
        : mItems(std::exchange(other.mItems, nullptr)), mCount(std::exchange(other.mCount, 0))
    {
    }
    ~tDynamicArray() { fDeleteArray(); }

    tDynamicArray& operator=(const tDynamicArray& other)
    {
        if (this != &other)
        {
            fAssign(other.mItems, other.mCount);
        }
        return *this;
    }
    tDynamicArray& operator=(tDynamicArray&& other) noexcept
    {
        if (this != &other)
        {
            fDeleteArray();
            mItems = std::exchange(other.mItems, nullptr);
            mCount = std::exchange(other.mCount, 0);
        }
        return *this;
    }

    // Destroys the elements and frees the block; the array is empty afterwards.
    void fDeleteArray() noexcept
    {
        if (mItems != nullptr)
        {
            std::destroy_n(mItems, mCount);
            tHeap::fInstance()->fFree(mItems);
        }
        mItems = nullptr;
        mCount = 0;
    }

    // Inserts copies of `count` elements at `index`; false when no block could be had.
    bool fInsert(u32 index, const T* items, u32 count)
    {
        T* block = fAllocate(mCount + count);
        if (block == nullptr && mCount + count != 0)
        {
            return false;
        }
        std::uninitialized_copy_n(mItems, index, block);
        std::uninitialized_copy_n(items, count, block + index);
        std::uninitialized_copy_n(mItems + index, mCount - index, block + index + count);
        fReplace(block, mCount + count);
        return true;
    }
    bool fPushBack(const T& item) { return fInsert(mCount, &item, 1); }

    // Keeps the first min(count, new count) elements; new ones are value-initialised.
    bool fResize(u32 count)
    {
        T* block = fAllocate(count);
        if (block == nullptr && count != 0)
        {
            return false;
        }
        const u32 kept = std::min(count, mCount);
        std::uninitialized_copy_n(mItems, kept, block);
        std::uninitialized_value_construct_n(block + kept, count - kept);
        fReplace(block, count);
        return true;
    }

    // Replaces the elements with copies of `count` others.
    bool fAssign(const T* items, u32 count)
    {
        T* block = fAllocate(count);
        if (block == nullptr && count != 0)
        {
            return false;
        }
        std::uninitialized_copy_n(items, count, block);
        fReplace(block, count);
        return true;
    }

    T& operator[](u32 index) noexcept { return mItems[index]; }
    const T& operator[](u32 index) const noexcept { return mItems[index]; }
    u32 fCount() const noexcept { return mCount; }
    T* begin() const noexcept { return mItems; }
    T* end() const noexcept { return mItems + mCount; }

private:
    static T* fAllocate(u32 count) noexcept
    {
        const u64 bytes = u64(count) * sizeof(T);
        if (count == 0 || bytes > 0xFFFFFFFFu)
        {
            return nullptr;
        }
        const tAllocStamp stamp("", "src/engine/base/tDynamicArray.hpp", __LINE__, "",
                                static_cast<u32>(bytes));
        return static_cast<T*>(tHeap::fInstance()->fAlloc(static_cast<u32>(bytes), stamp));
    }

    void fReplace(T* block, u32 count) noexcept
    {
        fDeleteArray();
        mItems = block;
        mCount = count;
    }

    T* mItems = nullptr;
    u32 mCount = 0;
};
} // namespace Ekr

#pragma once

// A growable first-in first-out ring of elements. It owns its storage, from its allocator (not
// owned) through the memory manager, and the elements in it. Not locked: one thread at a time uses
// a ring.

#include "vorn/memory/Allocation.hpp"

#include <new>
#include <type_traits>
#include <utility>

namespace Vorn
{
// A growable first-in first-out ring: head (oldest) and tail (next write) indexes over storage
// from its allocator, one slot always kept free, so size = tail - head (plus the capacity when the
// tail has wrapped). A push that would fill the ring first grows it to 3/2 of (size + Slack)
// elements (never less than size + 2), keeping the elements in order from the oldest. A failed
// growth leaves the ring unchanged.
template <class T, U32 Slack>
class Ring
{
public:
    Ring() noexcept = default;
    explicit Ring(Allocator* allocator, bool ownsMemory = true) noexcept : mHandle(allocator, ownsMemory) {}
    Ring(const Ring&) = delete;
    Ring& operator=(const Ring&) = delete;
    ~Ring() { Clear(); }

    U32 Count() const noexcept { return mTail >= mHead ? mTail - mHead : mTail + mCapacity - mHead; }
    bool IsEmpty() const noexcept { return mHead == mTail; }
    U32 Capacity() const noexcept { return mCapacity; }

    bool PushBack(const T& value) noexcept
    {
        if (Count() + 1 >= mCapacity)
        {
            // The value may lie in our own storage, which growth frees: copy it out first.
            T copy(value);
            if (!Grow())
                return false;
            new (mData + mTail) T(std::move(copy));
        }
        else
            new (mData + mTail) T(value);
        mTail = mTail + 1 == mCapacity ? 0 : mTail + 1;
        return true;
    }

    // Drops the oldest element; nothing when empty.
    void PopFront() noexcept
    {
        if (IsEmpty())
            return;
        mData[mHead].~T();
        mHead = mHead + 1 == mCapacity ? 0 : mHead + 1;
    }

    T& Front() noexcept { return mData[mHead]; }
    T& Back() noexcept { return mData[mTail == 0 ? mCapacity - 1 : mTail - 1]; }
    // The element at a position counted from the oldest.
    T& operator[](U32 i) noexcept { return mData[(mHead + i) % mCapacity]; }
    const T& operator[](U32 i) const noexcept { return mData[(mHead + i) % mCapacity]; }

    // Destroys the elements and frees the storage.
    void Clear() noexcept
    {
        while (!IsEmpty())
            PopFront();
        if (mData)
            mHandle.Deallocate(mData);
        mData = nullptr;
        mCapacity = mHead = mTail = 0;
    }

private:
    bool Grow() noexcept
    {
        const U32 size = Count();
        U64 capacity = (U64(size) + Slack) * 3 / 2;
        if (capacity < U64(size) + 2)
            capacity = U64(size) + 2;
        if (capacity > 0xFFFFFFFFu)
            return false;
        T* fresh = mHandle.template Allocate<T>(static_cast<size_t>(capacity));
        if (!fresh)
            return false;
        for (U32 i = 0; i < size; ++i)
        {
            T& element = (*this)[i];
            new (fresh + i) T(std::move(element));
            element.~T();
        }
        if (mData)
            mHandle.Deallocate(mData);
        mData = fresh;
        mCapacity = static_cast<U32>(capacity);
        mHead = 0;
        mTail = size;
        return true;
    }

    AllocatorHandle mHandle;
    U32 mCapacity = 0;
    U32 mHead = 0;
    U32 mTail = 0;
    T* mData = nullptr;
};

// Grows to 3/2 of (size + 2) when it holds capacity - 1 elements.
template <class T>
using CircularBuffer = Ring<T, 2>;
// Grows to 3/2 of (size + 1) when a push would fill it.
template <class T>
using CircularVector = Ring<T, 1>;
// The first-in first-out queue of the voice code: the same ring.
template <class T>
using CircularQueue = Ring<T, 1>;
} // namespace Vorn

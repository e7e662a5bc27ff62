#pragma once

// The growable contiguous array of the library. It owns its storage, taken from its allocator (not
// owned) through the memory manager, and the elements in it. Not locked: one thread at a time uses
// a vector (its owner's, or the holder of the owner's lock), and pointers into it hold until it
// grows or shrinks.

#include "vorn/memory/Allocation.hpp"

#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace Vorn
{
// The growable contiguous array of the library. Its storage comes from its allocator through the
// memory manager; growth takes half again as much room (exact for Resize and exact reserves), and
// one internal step both reallocates and opens the gap of an insertion, so every element moves at
// most once per growth. Nothing is bounds-checked. A failed allocation leaves the vector as it was:
// the operation answers false (or the end position).
template <class T>
class Vector
{
public:
    using Iterator = T*;
    using ConstIterator = const T*;

    Vector() noexcept = default;
    explicit Vector(Allocator* allocator, bool ownsMemory = true) noexcept : mHandle(allocator, ownsMemory) {}
    Vector(const Vector& other) noexcept : mHandle(other.mHandle) { Assign(other); }
    Vector(Vector&& other) noexcept
        : mHandle(other.mHandle), mCapacity(std::exchange(other.mCapacity, 0)),
          mCount(std::exchange(other.mCount, 0)), mData(std::exchange(other.mData, nullptr))
    {
    }
    ~Vector() { FreeStorage(); }

    Vector& operator=(const Vector& other) noexcept
    {
        Assign(other);
        return *this;
    }
    Vector& operator=(Vector&& other) noexcept
    {
        if (this != &other)
        {
            FreeStorage();
            mHandle = other.mHandle;
            mCapacity = std::exchange(other.mCapacity, 0);
            mCount = std::exchange(other.mCount, 0);
            mData = std::exchange(other.mData, nullptr);
        }
        return *this;
    }

    // Copies the source's elements; takes the source's capacity when it must reallocate. The
    // allocator and flag stay.
    bool Assign(const Vector& source) noexcept
    {
        if (&source == this)
            return true;
        if (mCapacity < source.mCount)
        {
            T* fresh = mHandle.template Allocate<T>(source.mCapacity);
            if (!fresh)
                return false;
            for (U32 i = 0; i < source.mCount; ++i)
                new (fresh + i) T(source.mData[i]);
            DestroyRange(0, mCount);
            Release(mData);
            mData = fresh;
            mCapacity = source.mCapacity;
        }
        else
        {
            DestroyRange(0, mCount);
            for (U32 i = 0; i < source.mCount; ++i)
                new (mData + i) T(source.mData[i]);
        }
        mCount = source.mCount;
        return true;
    }

    // Half again the capacity, or the wanted count when that is more.
    U32 GrowCapacity(U32 wanted) const noexcept
    {
        const U64 grown = U64(mCapacity) + mCapacity / 2;
        return grown < wanted ? wanted : (grown > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<U32>(grown));
    }

    // The growth step: room for newCount elements with a gap of newCount - count elements opened at
    // the insert position. The caller constructs the gap and sets the count.
    bool Reserve(U32 newCount, U32 insertAt, bool exact) noexcept
    {
        if (mCapacity >= newCount && insertAt == mCount)
            return true;
        const U32 capacity = exact ? newCount : GrowCapacity(newCount);
        T* fresh = mData;
        if (mCapacity < newCount)
        {
            fresh = mHandle.template Allocate<T>(capacity);
            if (!fresh && capacity)
                return false;
        }
        if (fresh && mData)
        {
            if (fresh != mData)
                Relocate(fresh, mData, insertAt);
            if (insertAt != mCount)
            {
                const U32 shift = newCount - mCount;
                for (U32 i = mCount; i > insertAt; --i)
                    Relocate(fresh + i - 1 + shift, mData + i - 1, 1);
            }
            if (fresh != mData)
                Release(mData);
        }
        if (mCapacity < newCount)
            mCapacity = capacity;
        mData = fresh;
        return true;
    }
    bool Reserve(U32 newCount, bool exact = false) noexcept { return Reserve(newCount, mCount, exact); }

    bool Resize(U32 n) noexcept
    {
        return ResizeWith(n, [](T* at) { new (at) T(); });
    }
    bool Resize(U32 n, const T& value) noexcept
    {
        T copy(value);
        return ResizeWith(n, [&copy](T* at) { new (at) T(copy); });
    }

    bool PushBack(const T& value) noexcept
    {
        if (mCount >= mCapacity)
        {
            // The value may lie in our own storage, which growth frees: copy it out first.
            T copy(value);
            if (!Reserve(mCount + 1, mCount, false))
                return false;
            new (mData + mCount) T(std::move(copy));
        }
        else
            new (mData + mCount) T(value);
        ++mCount;
        return true;
    }
    bool PushBack(T&& value) noexcept
    {
        if (mCount >= mCapacity)
        {
            T moved(std::move(value));
            if (!Reserve(mCount + 1, mCount, false))
            {
                value = std::move(moved);
                return false;
            }
            new (mData + mCount) T(std::move(moved));
        }
        else
            new (mData + mCount) T(std::move(value));
        ++mCount;
        return true;
    }

    // Inserts one copy before the position; answers the new element, or the end when growth failed.
    Iterator Insert(ConstIterator position, const T& value) noexcept
    {
        const U32 at = static_cast<U32>(position - mData);
        T copy(value);
        if (!Reserve(mCount + 1, at, false))
            return End();
        new (mData + at) T(std::move(copy));
        ++mCount;
        return mData + at;
    }

    // Inserts n copies; answers the last inserted element, or the end for n = 0 or a failed growth.
    Iterator Insert(ConstIterator position, U32 n, const T& value) noexcept
    {
        if (n == 0)
            return End();
        const U32 at = static_cast<U32>(position - mData);
        T copy(value);
        if (!Reserve(mCount + n, at, false))
            return End();
        for (U32 i = 0; i < n; ++i)
            new (mData + at + i) T(copy);
        mCount += n;
        return mData + at + n - 1;
    }

    // Removes [first, last) keeping the order of the rest; answers the element after the removed ones.
    Iterator Erase(ConstIterator first, ConstIterator last) noexcept
    {
        const U32 at = static_cast<U32>(first - mData);
        const U32 n = static_cast<U32>(last - first);
        if (n == 0)
            return mData + at;
        DestroyRange(at, at + n);
        Relocate(mData + at, mData + at + n, mCount - at - n);
        mCount -= n;
        return mData + at;
    }
    Iterator Erase(ConstIterator position) noexcept { return Erase(position, position + 1); }
    void EraseAt(U32 index) noexcept { Erase(mData + index); }

    bool PopBack() noexcept
    {
        if (mCount == 0)
            return false;
        --mCount;
        mData[mCount].~T();
        return true;
    }

    // Destroys the elements, keeping the storage.
    void Clear() noexcept
    {
        DestroyRange(0, mCount);
        mCount = 0;
    }

    // Destroys the elements and releases the storage.
    void FreeStorage() noexcept
    {
        Clear();
        Release(mData);
        mData = nullptr;
        mCapacity = 0;
    }

    // Exchanges storage, capacity and count; the two vectors must share an allocator.
    void Swap(Vector& other) noexcept
    {
        std::swap(mData, other.mData);
        std::swap(mCapacity, other.mCapacity);
        std::swap(mCount, other.mCount);
    }

    T& operator[](U32 i) noexcept { return mData[i]; }
    const T& operator[](U32 i) const noexcept { return mData[i]; }
    T& Back() noexcept { return mData[mCount - 1]; }
    const T& Back() const noexcept { return mData[mCount - 1]; }
    T* Data() noexcept { return mData; }
    const T* Data() const noexcept { return mData; }
    Iterator Begin() noexcept { return mData; }
    Iterator End() noexcept { return mData + mCount; }
    ConstIterator Begin() const noexcept { return mData; }
    ConstIterator End() const noexcept { return mData + mCount; }
    Iterator begin() noexcept { return Begin(); }
    Iterator end() noexcept { return End(); }
    ConstIterator begin() const noexcept { return Begin(); }
    ConstIterator end() const noexcept { return End(); }
    U32 Count() const noexcept { return mCount; }
    U32 Capacity() const noexcept { return mCapacity; }
    bool IsEmpty() const noexcept { return mCount == 0; }
    Allocator* GetAllocator() const noexcept { return mHandle.allocator; }

    // Binary search in a vector of pointers to records whose first field is an unsigned 32-bit key,
    // kept in ascending key order; the end position when the key is absent.
    template <class U = T>
    requires std::is_pointer_v<U> Iterator FindSorted(U32 key)
    noexcept
    {
        U32 low = 0;
        U32 high = mCount;
        while (low < high)
        {
            const U32 mid = (low + high) / 2;
            U32 midKey;
            std::memcpy(&midKey, mData[mid], sizeof(midKey));
            if (midKey == key)
                return mData + mid;
            if (key < midKey)
                high = mid;
            else
                low = mid + 1;
        }
        return End();
    }

private:
    // Moves n elements to raw storage at destination, leaving the sources destroyed.
    static void Relocate(T* destination, T* source, U32 n) noexcept
    {
        if (n == 0 || destination == source)
            return;
        if constexpr (std::is_trivially_copyable_v<T>)
            std::memmove(static_cast<void*>(destination), static_cast<const void*>(source),
                         size_t(n) * sizeof(T));
        else if (destination < source)
        {
            for (U32 i = 0; i < n; ++i)
            {
                new (destination + i) T(std::move(source[i]));
                source[i].~T();
            }
        }
        else
        {
            for (U32 i = n; i > 0; --i)
            {
                new (destination + i - 1) T(std::move(source[i - 1]));
                source[i - 1].~T();
            }
        }
    }

    void DestroyRange(U32 first, U32 last) noexcept
    {
        if constexpr (!std::is_trivially_destructible_v<T>)
        {
            for (U32 i = first; i < last; ++i)
                mData[i].~T();
        }
    }

    void Release(T* storage) noexcept
    {
        if (storage)
            mHandle.Deallocate(storage);
    }

    template <class Make>
    bool ResizeWith(U32 n, Make make) noexcept
    {
        if (n == 0)
        {
            FreeStorage();
            return true;
        }
        if (n == mCount)
            return true;
        if (n > mCount)
        {
            if (!Reserve(n, mCount, true))
                return false;
            for (U32 i = mCount; i < n; ++i)
                make(mData + i);
        }
        else
            DestroyRange(n, mCount);
        mCount = n;
        return true;
    }

    AllocatorHandle mHandle;
    U32 mCapacity = 0;
    U32 mCount = 0;
    T* mData = nullptr;
};

// Same count and equal elements; two empty vectors are equal.
template <class T>
bool operator==(const Vector<T>& a, const Vector<T>& b) noexcept
{
    if (a.Count() != b.Count())
        return false;
    for (U32 i = 0; i < a.Count(); ++i)
    {
        if (!(a[i] == b[i]))
            return false;
    }
    return true;
}

template <class T>
bool operator!=(const Vector<T>& a, const Vector<T>& b) noexcept
{
    return !(a == b);
}

// Lexicographic over the shorter length; when that part is equal, the shorter vector is less.
template <class T>
bool operator<(const Vector<T>& a, const Vector<T>& b) noexcept
{
    const U32 common = a.Count() < b.Count() ? a.Count() : b.Count();
    for (U32 i = 0; i < common; ++i)
    {
        if (a[i] < b[i])
            return true;
        if (b[i] < a[i])
            return false;
    }
    return a.Count() < b.Count();
}
} // namespace Vorn

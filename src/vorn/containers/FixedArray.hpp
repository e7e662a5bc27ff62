#pragma once

// Containers of a fixed capacity kept inside the object: a counted array, a two-dimensional table
// and a bit set. They never allocate and own only their inline elements. Not locked: one thread at
// a time uses each (its owner's, or the holder of the owner's lock).

#include "vorn/base/Types.hpp"

#include <cstring>
#include <type_traits>

namespace Vorn
{
// Up to N elements kept inline with a count; never allocates. Elements are plain records or inner
// fixed arrays, so nothing needs a destructor and copies move only the used part.
template <class T, U32 N>
class FixedArray
{
public:
    using Iterator = T*;
    using ConstIterator = const T*;

    FixedArray() noexcept : mElements(), mCount(0) {}
    FixedArray(const FixedArray& other) noexcept : mElements(), mCount(0) { Assign(other); }
    FixedArray& operator=(const FixedArray& other) noexcept
    {
        Assign(other);
        return *this;
    }
    ~FixedArray() { mCount = 0; }

    // Copies the source's used elements; nothing when the source is this array.
    void Assign(const FixedArray& source) noexcept
    {
        if (&source == this)
            return;
        mCount = 0;
        for (U32 i = 0; i < source.mCount; ++i)
            mElements[i] = source.mElements[i];
        mCount = source.mCount;
    }

    // False when full, the array unchanged.
    bool PushBack(const T& value) noexcept
    {
        if (mCount >= N)
            return false;
        if (&value != &mElements[mCount])
            mElements[mCount] = value;
        ++mCount;
        return true;
    }
    bool PushBack() noexcept
    {
        if (mCount >= N)
            return false;
        mElements[mCount] = T();
        ++mCount;
        return true;
    }

    // Removes count - newCount elements at first by moving the later ones down, ascending; answers
    // how many were removed. The caller then sets the count.
    U32 Erase(U32 newCount, U32 first) noexcept
    {
        if (newCount >= mCount)
            return 0;
        const U32 removed = mCount - newCount;
        for (U32 from = first + removed, to = first; from < mCount; ++from, ++to)
            mElements[to] = mElements[from];
        return removed;
    }

    void Clear() noexcept
    {
        if constexpr (requires(T & t) { t.Clear(); })
            for (T& element : mElements)
                element.Clear();
        mCount = 0;
    }

    void SetCount(U32 count) noexcept { mCount = count; }
    static constexpr U32 Capacity() noexcept { return N; }
    U32 Count() const noexcept { return mCount; }
    bool IsEmpty() const noexcept { return mCount == 0; }
    T& operator[](U32 i) noexcept { return mElements[i]; }
    const T& operator[](U32 i) const noexcept { return mElements[i]; }
    T* At(U32 i) noexcept { return mElements + i; }
    Iterator Begin() noexcept { return mElements; }
    Iterator End() noexcept { return mElements + mCount; }
    ConstIterator Begin() const noexcept { return mElements; }
    ConstIterator End() const noexcept { return mElements + mCount; }
    Iterator begin() noexcept { return Begin(); }
    Iterator end() noexcept { return End(); }
    ConstIterator begin() const noexcept { return Begin(); }
    ConstIterator end() const noexcept { return End(); }

private:
    T mElements[N];
    U32 mCount;
};

// A table of Columns x Rows inline elements stored row after row. No bounds checks.
template <class T, U32 Columns, U32 Rows>
class Array2D
{
public:
    T& At(U32 x, U32 y) noexcept { return mElements[y * Columns + x]; }
    const T& At(U32 x, U32 y) const noexcept { return mElements[y * Columns + x]; }
    T& At(U32 i) noexcept { return mElements[i]; }
    T* Data() noexcept { return mElements; }

private:
    T mElements[Columns * Rows] = {};
};

// Flags kept in 32-bit words: bit b is bit b % 32 of word b / 32. Bit numbers are not checked.
template <U32 Words>
class BitSet
{
public:
    U32 Set(U32 bit) noexcept
    {
        mWords[bit >> 5] |= 1u << (bit & 31);
        return bit;
    }
    U32 Reset(U32 bit) noexcept
    {
        mWords[bit >> 5] &= ~(1u << (bit & 31));
        return bit;
    }
    bool Test(U32 bit) const noexcept { return (mWords[bit >> 5] >> (bit & 31)) & 1u; }
    void Clear() noexcept
    {
        for (U32& word : mWords)
            word = 0;
    }
    // Clears the two words of 64-bit word index; answers the index.
    U32 ClearWord64(U32 index) noexcept
    {
        mWords[2 * index] = 0;
        mWords[2 * index + 1] = 0;
        return index;
    }
    U32 GetWord(U32 index) const noexcept { return mWords[index]; }

private:
    U32 mWords[Words] = {};
};
} // namespace Vorn

#pragma once

// Introspective sort over ranges [first, last) with a less-than function, and the steps it is made
// of. Not stable. Recursion follows only right parts and is bounded by the depth limit. It sorts
// the caller's range in place and allocates nothing; the caller keeps the range to this thread
// meanwhile.

#include "vorn/base/Types.hpp"

#include <cmath>
#include <utility>

namespace Vorn
{
template <class T, class LessFn>
const T& MedianOfThree(const T& a, const T& b, const T& c, LessFn less)
{
    if (less(a, b))
    {
        if (less(b, c))
            return b;
        return less(a, c) ? c : a;
    }
    if (less(a, c))
        return a;
    return less(b, c) ? c : b;
}

template <class T, class LessFn>
void InsertionSort(T* first, T* last, LessFn less)
{
    if (first == last)
        return;
    for (T* i = first + 1; i < last; ++i)
    {
        T value = std::move(*i);
        if (less(value, *first))
        {
            for (T* j = i; j > first; --j)
                *j = std::move(*(j - 1));
            *first = std::move(value);
        }
        else
        {
            T* j = i;
            while (less(value, *(j - 1)))
            {
                *j = std::move(*(j - 1));
                --j;
            }
            *j = std::move(value);
        }
    }
}

// Moves the value up from the hole while its parent is less, not above the top index.
template <class T, class LessFn>
void PushHeap(T* base, S64 hole, S64 top, T value, LessFn less)
{
    S64 parent = (hole - 1) / 2;
    while (hole > top && less(base[parent], value))
    {
        base[hole] = std::move(base[parent]);
        hole = parent;
        parent = (hole - 1) / 2;
    }
    base[hole] = std::move(value);
}

template <class T, class LessFn>
void AdjustHeap(T* base, S64 hole, S64 count, T value, LessFn less)
{
    const S64 top = hole;
    S64 child = 2 * hole + 2;
    while (child < count)
    {
        if (less(base[child], base[child - 1]))
            --child;
        base[hole] = std::move(base[child]);
        hole = child;
        child = 2 * child + 2;
    }
    if (child == count)
    {
        base[hole] = std::move(base[child - 1]);
        hole = child - 1;
    }
    PushHeap(base, hole, top, std::move(value), less);
}

template <class T, class LessFn>
void MakeHeap(T* first, T* last, LessFn less)
{
    const S64 count = last - first;
    if (count < 2)
        return;
    for (S64 parent = count / 2 - 1; parent >= 0; --parent)
    {
        T value = std::move(first[parent]);
        AdjustHeap(first, parent, count, std::move(value), less);
    }
}

template <class T, class LessFn>
void SortHeap(T* first, T* last, LessFn less)
{
    while (last - first > 1)
    {
        --last;
        T value = std::move(*last);
        *last = std::move(*first);
        AdjustHeap(first, S64(0), S64(last - first), std::move(value), less);
    }
}

// Splits around the pivot value: answers the first element of the right part.
template <class T, class LessFn>
T* Partition(T* first, T* last, const T& pivot, LessFn less)
{
    for (;;)
    {
        while (less(*first, pivot))
            ++first;
        --last;
        while (less(pivot, *last))
            --last;
        if (!(first < last))
            return first;
        std::swap(*first, *last);
        ++first;
    }
}

namespace Detail
{
template <class T, class LessFn>
void IntroLoop(T* first, T* last, S32 depth, LessFn less)
{
    while (last - first > 16)
    {
        if (depth == 0)
        {
            MakeHeap(first, last, less);
            SortHeap(first, last, less);
            return;
        }
        const T pivot = MedianOfThree(*first, first[(last - first) / 2], *(last - 1), less);
        T* split = Partition(first, last, pivot, less);
        --depth;
        IntroLoop(split, last, depth, less);
        last = split;
    }
}
} // namespace Detail

template <class T, class LessFn>
void Sort(T* first, T* last, LessFn less)
{
    const S64 count = last - first;
    if (count < 2)
        return;
    const S32 depth = static_cast<S32>(std::log(static_cast<float>(count)) / std::log(2.0f) * 2.0f);
    Detail::IntroLoop(first, last, depth, less);
    if (count <= 16)
    {
        InsertionSort(first, last, less);
        return;
    }
    InsertionSort(first, first + 16, less);
    // Unguarded: the first 16 elements hold a minimum for every later element to stop at.
    for (T* i = first + 16; i < last; ++i)
    {
        T value = std::move(*i);
        T* j = i;
        while (less(value, *(j - 1)))
        {
            *j = std::move(*(j - 1));
            --j;
        }
        *j = std::move(value);
    }
}
} // namespace Vorn

#pragma once

// The small function objects and element operations the containers and algorithms share: ordering
// and equality, minimum and maximum, swaps, construction in place and a two-argument delegate. They
// hold no state of their own (a delegate only its function pointer); any thread may use them.

#include "vorn/base/Types.hpp"

#include <new>
#include <utility>

namespace Vorn
{
template <class T>
struct Less
{
    bool operator()(const T& a, const T& b) const noexcept { return a < b; }
};

template <class T>
struct Equal
{
    bool operator()(const T& a, const T& b) const noexcept { return a == b; }
};

struct HashModulo
{
    U32 operator()(U32 key, U32 n) const noexcept { return key % n; }
};

// a when a < b, else b: ties answer the second argument.
template <class T>
const T& Min(const T& a, const T& b) noexcept
{
    return a < b ? a : b;
}
// a when b < a, else b: ties answer the second argument.
template <class T>
const T& Max(const T& a, const T& b) noexcept
{
    return b < a ? a : b;
}

template <class T>
void Swap(T& a, T& b) noexcept
{
    T t(std::move(a));
    a = std::move(b);
    b = std::move(t);
}

inline bool InRange(U32 value, U32 low, U32 high) noexcept
{
    return low <= value && value <= high;
}

// Copy-constructs an element in place; nothing for a null destination.
template <class T>
T* Construct(T* destination, const T& source) noexcept
{
    if (!destination)
        return nullptr;
    return new (destination) T(source);
}

template <class T>
void Destroy(T* element) noexcept
{
    element->~T();
}

// Copies [first, last) so that it ends at destinationEnd, last element first; answers the new start.
template <class T>
T* CopyBackward(const T* first, const T* last, T* destinationEnd) noexcept
{
    while (last != first)
        *--destinationEnd = *--last;
    return destinationEnd;
}

// A function pointer called with two arguments.
template <class R, class A, class B>
class Delegate
{
public:
    using Function = R (*)(A, B);
    explicit Delegate(Function function = nullptr) noexcept : mFunction(function) {}
    R operator()(A a, B b) const { return mFunction(a, b); }
    explicit operator bool() const noexcept { return mFunction != nullptr; }

private:
    Function mFunction;
};
} // namespace Vorn

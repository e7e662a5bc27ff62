#pragma once

// Two or three values side by side, as map entries and keyed records hold them. Plain values that
// own what their members own.

namespace Vorn
{
// Two values side by side: map entries and keyed records.
template <class A, class B>
struct Pair
{
    A first{};
    B second{};

    Pair() = default;
    Pair(const A& a, const B& b) : first(a), second(b) {}
};

template <class A, class B, class C>
struct Triple
{
    A first{};
    B second{};
    C third{};
};
} // namespace Vorn

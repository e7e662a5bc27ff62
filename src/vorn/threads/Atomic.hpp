#pragma once

// Atomic counters in the forms the library names (increment, reference count, compare-exchange),
// callable from any thread, and run-time type numbers handed out in the order of first use, asked
// from one thread only.

#include "vorn/base/Types.hpp"

#include <atomic>

namespace Vorn
{
// Adds 1 and answers the value before.
inline S32 AtomicIncrement(std::atomic<S32>& value) noexcept
{
    return value.fetch_add(1, std::memory_order_acq_rel);
}

// Adds 1 to a reference count and answers the new count.
inline S32 AtomicAddRef(std::atomic<S32>& count) noexcept
{
    return count.fetch_add(1, std::memory_order_acq_rel) + 1;
}

// Stores desired when the value equals expected; answers the value found.
inline S32 AtomicCompareExchange(std::atomic<S32>& value, S32 expected, S32 desired) noexcept
{
    value.compare_exchange_strong(expected, desired, std::memory_order_acq_rel);
    return expected;
}

// Run-time type numbers in the order of first use; asked from one thread only.
U32 NextTypeNumber() noexcept;

template <class T>
U32 TypeNumberOf() noexcept
{
    static const U32 number = NextTypeNumber();
    return number;
}
} // namespace Vorn

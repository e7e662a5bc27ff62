#pragma once

// Which allocator owns an address: the process-wide table of the address ranges that allocators
// with memory of their own register, so that a release without an owner finds its allocator. It
// holds the ranges only (neither the allocators nor their memory) and takes a re-entrant spin lock
// around every look-up and change, so any thread may use it.

#include "vorn/base/RecursiveSpinLock.hpp"
#include "vorn/base/Types.hpp"

namespace Vorn
{
class Allocator;

// Which allocator owns an address: a sorted table of the address ranges that allocators with memory
// of their own register. An address outside every range belongs to the default allocator (the C
// library's heap has no range of its own).
class AllocatorRegistry
{
public:
    static constexpr U32 MAX_RANGES = 256;

    static AllocatorRegistry& Get() noexcept;

    // False when the table is full or the range is empty or overlaps one already registered.
    bool RegisterRange(const void* begin, size_t size, Allocator* allocator) noexcept;
    bool UnregisterRange(const void* begin) noexcept;
    Allocator* Find(const void* address) const noexcept;

private:
    struct Range
    {
        uintptr_t begin;
        uintptr_t end;
        Allocator* allocator;
    };

    // Index of the first range whose end lies above the address.
    U32 FirstEndingAbove(uintptr_t address) const noexcept;

    Range mRanges[MAX_RANGES];
    U32 mCount = 0;
    mutable RecursiveSpinLock mLock;
};
} // namespace Vorn

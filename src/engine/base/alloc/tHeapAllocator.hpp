#pragma once

// The standard-library allocator over the global heap, for containers that must draw from the
// engine's heaps. Heap sizes are 32-bit, so no request may exceed 0xFFFFFFFF bytes; one that
// would, or that the heap refuses, throws the standard bad-allocation exception.

#include "engine/base/core/Types.hpp"
#include "engine/base/alloc/tHeap.hpp"

#include <cstddef>
#include <new>

namespace Ekr
{
template <typename T>
class tHeapAllocator
{
public:
    using value_type = T;

    tHeapAllocator() noexcept = default;
    template <typename U>
    tHeapAllocator(const tHeapAllocator<U>&) noexcept
    {
    }

    static constexpr std::size_t max_size() noexcept { return 0xFFFFFFFFu / sizeof(T); }

    T* allocate(std::size_t count)
    {
        if (count == 0)
        {
            return nullptr;
        }
        if (count > max_size())
        {
            throw std::bad_alloc();
        }
        void* block =
            tHeap::fInstance()->fAlloc(static_cast<u32>(count * sizeof(T)), tAllocStamp::fNoContext());
        if (block == nullptr)
        {
            throw std::bad_alloc();
        }
        return static_cast<T*>(block);
    }

    void deallocate(T* block, std::size_t count) noexcept
    {
        (void)count;
        tHeap::fInstance()->fFree(block);
    }

    template <typename U>
    bool operator==(const tHeapAllocator<U>&) const noexcept
    {
        return true;
    }
};
} // namespace Ekr

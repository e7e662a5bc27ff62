#pragma once

// The allocator of every standard container the library keeps: each request goes to the platform
// layer in the container category, so that a host hook sees all container memory in one place.
// A failed allocation is fatal: the standard containers cannot take null storage.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace avuservices
{

// Out of line so that every request carries this allocator's own source position.
void* containerAllocate(size_t bytes, size_t alignment) noexcept;
void containerFree(void* block) noexcept;

template <class T>
class ContainerAllocator
{
public:
    using value_type = T;

    ContainerAllocator() noexcept = default;
    template <class U>
    ContainerAllocator(const ContainerAllocator<U>&) noexcept
    {
    }

    T* allocate(size_t count)
    {
        if (count == 0)
            return nullptr;
        if (count > max_size())
            std::abort();
        constexpr size_t fundamental = alignof(std::max_align_t);
        void* block =
            containerAllocate(count * sizeof(T), alignof(T) > fundamental ? alignof(T) : fundamental);
        if (!block)
            std::abort();
        return static_cast<T*>(block);
    }

    void deallocate(T* block, size_t) noexcept { containerFree(block); }

    size_t max_size() const noexcept { return SIZE_MAX / sizeof(T); }

    template <class U>
    struct rebind
    {
        using other = ContainerAllocator<U>;
    };

    // Any two allocators are interchangeable.
    template <class U>
    bool operator==(const ContainerAllocator<U>&) const noexcept
    {
        return true;
    }
};

} // namespace avuservices

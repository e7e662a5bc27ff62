#pragma once

// The library's two allocator slots. Every object and buffer of the library comes from the first;
// the application may replace either before the library's threads start.
//
// The slots hold allocators the application owns (Vorn's default until it sets its own); it
// replaces them before the library's threads start, after which any thread may allocate and free.

#include "vorn/memory/Allocation.hpp"

namespace nimbral
{
// The first slot's allocator; an empty slot is set to the base library's default allocator first.
Vorn::Allocator* GetAllocator() noexcept;
Vorn::Allocator* GetSecondAllocator() noexcept;
void SetAllocator(Vorn::Allocator* allocator) noexcept;
void SetSecondAllocator(Vorn::Allocator* allocator) noexcept;

// Raw blocks (kind 1) and single objects (kind 2) from the library's allocator.
inline void* AllocateBytes(size_t size) noexcept
{
    return size ? Vorn::MemoryManager::Current().Allocate(Vorn::KIND_ALLOC, size, GetAllocator(), {})
                : nullptr;
}
inline void FreeBytes(void* block) noexcept
{
    if (block)
        Vorn::Free(Vorn::KIND_FREE, block, GetAllocator());
}
template <class T, class... Args>
T* NewObject(Args&&... args) noexcept
{
    return Vorn::New<T>(GetAllocator(), std::forward<Args>(args)...);
}
template <class T>
void DeleteObject(T* object) noexcept
{
    if (object)
        Vorn::Delete(object, GetAllocator());
}
// Deletes through a base that may lie anywhere in the object (a second base class): the block
// starts at the most derived object. T has a virtual destructor.
template <class T>
void DeleteThroughBase(T* object) noexcept
{
    if (!object)
        return;
    void* block = dynamic_cast<void*>(object);
    object->~T();
    Vorn::MemoryManager::Current().Free(Vorn::KIND_DELETE, block, GetAllocator(), 0, nullptr);
}
} // namespace nimbral

#pragma once

// The Flash player stand-in's memory: every block it keeps comes from the allocator the program
// gave at start-up. A refused block throws std::bad_alloc inside the player only; each operation
// that allocates catches it and fails.

#include <cstddef>
#include <limits>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace Platform::Flash
{
void* fFlashAllocate(std::size_t size);
void fFlashFree(void* pointer) noexcept;

template <typename T>
struct tFlashAllocator
{
    using value_type = T;
    tFlashAllocator() noexcept = default;
    template <typename U>
    tFlashAllocator(const tFlashAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t count)
    {
        if (count > std::numeric_limits<std::size_t>::max() / sizeof(T))
        {
            throw std::bad_alloc();
        }
        return static_cast<T*>(fFlashAllocate(count * sizeof(T)));
    }
    void deallocate(T* pointer, std::size_t) noexcept { fFlashFree(pointer); }
    template <typename U>
    bool operator==(const tFlashAllocator<U>&) const noexcept
    {
        return true;
    }
};

template <typename T>
using tFlashVector = std::vector<T, tFlashAllocator<T>>;
using tFlashString = std::basic_string<char, std::char_traits<char>, tFlashAllocator<char>>;
using tFlashWide = std::basic_string<char16_t, std::char_traits<char16_t>, tFlashAllocator<char16_t>>;

template <typename T, typename... tArgs>
T* fFlashNew(tArgs&&... args)
{
    void* const block = fFlashAllocate(sizeof(T));
    try
    {
        return new (block) T(std::forward<tArgs>(args)...);
    }
    catch (...)
    {
        fFlashFree(block);
        throw;
    }
}

template <typename T>
void fFlashDelete(T* object) noexcept
{
    if (object != nullptr)
    {
        object->~T();
        fFlashFree(object);
    }
}
} // namespace Platform::Flash

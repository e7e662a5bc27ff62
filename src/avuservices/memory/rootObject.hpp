#pragma once

// Base of every heap object of the library: memory comes from and goes back to the platform
// allocator with a category and the allocating source position. Allocation never throws: a failed
// allocation yields null and the new-expression skips the constructor.

#include "avuservices/platform/eal.hpp"

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

namespace avuservices
{

// The 32-bit original aligned every block to 4 bytes; here every block gets the fundamental
// alignment so that any member type is placed correctly.
constexpr size_t kDefaultAlignment = alignof(std::max_align_t);

class RootObject
{
public:
    static void* operator new(size_t size) noexcept;
    static void* operator new(size_t size, const char* file, int line) noexcept;
    static void* operator new(size_t, void* place) noexcept { return place; }
    static void operator delete(void* block) noexcept;
    static void operator delete(void* block, const char* file, int line) noexcept;
    static void operator delete(void*, void*) noexcept {}

    static void* operator new[](size_t size) noexcept;
    static void* operator new[](size_t size, const char* file, int line) noexcept;
    static void operator delete[](void* block) noexcept;
    static void operator delete[](void* block, const char* file, int line) noexcept;
};

// Creates a library object with the creating source position: `AVU_NEW Foo(args)`; null on failure.
#define AVU_NEW new (__FILE__, __LINE__)

// Allocation of one block with an explicit category (raw records, buffers).
inline void* allocateTagged(size_t size, size_t alignment, uint32_t category, const char* file,
                            int line) noexcept
{
    return ealAllocAlignedTagged(size, alignment, 0, kModuleWord, category, "", file, line, 0);
}

// Counted arrays: a header in front of the elements holds the element count and the header size,
// so that the release finds the start of the block. The header is 16 bytes (or the alignment when
// that is larger); elements are value-initialised.
constexpr size_t kArrayHeaderSize = 16;

template <class T>
T* allocateArray(size_t count, size_t alignment, const char* file, int line) noexcept
{
    if (count == 0 || count > (SIZE_MAX - 64) / sizeof(T))
        return nullptr;
    if (alignment < alignof(T))
        alignment = alignof(T);
    const size_t header = alignment > kArrayHeaderSize ? alignment : kArrayHeaderSize;
    auto* block = static_cast<unsigned char*>(ealAllocAlignedTagged(
        header + count * sizeof(T), alignment, 0, kModuleWord, ArrayAllocate, "", file, line, 0));
    if (!block)
        return nullptr;
    unsigned char* array = block + header;
    reinterpret_cast<size_t*>(array)[-2] = count;
    reinterpret_cast<size_t*>(array)[-1] = header;
    T* elements = reinterpret_cast<T*>(array);
    for (size_t i = 0; i < count; ++i)
        new (elements + i) T();
    return elements;
}

template <class T>
size_t getArrayCount(const T* array) noexcept
{
    return array ? reinterpret_cast<const size_t*>(array)[-2] : 0;
}

template <class T>
void deleteArray(T*& array, const char* file, int line) noexcept
{
    if (!array)
        return;
    const size_t count = reinterpret_cast<size_t*>(array)[-2];
    const size_t header = reinterpret_cast<size_t*>(array)[-1];
    for (size_t i = 0; i < count; ++i)
        array[i].~T();
    ealFree(reinterpret_cast<unsigned char*>(array) - header, ArrayFree, file, line);
    array = nullptr;
}

// Destroys a library object and frees it with the caller's position; the pointer becomes null.
template <class T>
void deleteObject(T*& object, const char* file, int line) noexcept
{
    if (!object)
        return;
    void* block = nullptr;
    if constexpr (std::is_polymorphic_v<T>)
        block = dynamic_cast<void*>(object);
    else
        block = object;
    object->~T();
    ealFree(block, ObjectFree, file, line);
    object = nullptr;
}

#define AVU_DELETE(pointer) ::avuservices::deleteObject(pointer, __FILE__, __LINE__)

} // namespace avuservices

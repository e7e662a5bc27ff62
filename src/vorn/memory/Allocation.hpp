#pragma once

// The allocation templates every container and object of the library uses: nothing calls the C
// library's heap directly; every block passes the memory manager with its kind, and is released
// with the kind that matches. Also the allocator handle every container starts with, an owning
// pointer and a slot allocator over a buffer its owner provides. The templates keep no state: any
// thread may allocate through them, as the manager and allocators behind them may be called from
// any thread; the caller owns what it allocates and frees it through the same allocator.

#include "vorn/memory/Allocator.hpp"
#include "vorn/memory/MemoryManager.hpp"

#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace Vorn
{
// The first two fields of every container: the allocator that serves it and whether releases go to
// that allocator (set) or to the allocator that owns the block's address (clear).
struct AllocatorHandle
{
    Allocator* allocator = GetDefaultAllocator();
    bool ownsMemory = true;

    AllocatorHandle() noexcept = default;
    explicit AllocatorHandle(Allocator* a, bool owns = true) noexcept
        : allocator(a ? a : GetDefaultAllocator()), ownsMemory(owns)
    {
    }

    Allocator* SetAllocator(Allocator* a) noexcept
    {
        allocator = a ? a : GetDefaultAllocator();
        return a;
    }

    // Room for n elements of T (kind 1); null for 0 and on failure.
    template <class T>
    T* Allocate(size_t n) const noexcept
    {
        if (n == 0)
            return nullptr;
        return static_cast<T*>(MemoryManager::Current().Allocate(KIND_ALLOC, n * sizeof(T), allocator, {}));
    }
    void* AllocateBytes(size_t bytes) const noexcept
    {
        return MemoryManager::AllocateFromOwner({allocator, ownsMemory}, bytes);
    }
    void Deallocate(void* block) const noexcept
    {
        MemoryManager::FreeFromOwner({allocator, ownsMemory}, block);
    }
};

// n elements of T plus header bytes; null for 0 elements.
template <class T>
T* Allocate(U32 kind, size_t count, Allocator* allocator, const AllocationInfo& info = {},
            size_t headerBytes = 0) noexcept
{
    if (count == 0)
        return nullptr;
    return static_cast<T*>(
        MemoryManager::Current().Allocate(kind, count * sizeof(T) + headerBytes, allocator, info));
}

// Alignments up to 8 are served by Allocate: every allocator returns blocks aligned to 8.
inline void* AllocateAligned(U32 kind, size_t size, size_t alignment, Allocator* allocator,
                             const AllocationInfo& info = {}) noexcept
{
    if (alignment <= 8)
        return MemoryManager::Current().Allocate(kind, size, allocator, info);
    return MemoryManager::Current().AllocateAligned(kind, size, alignment, allocator, info);
}

inline void Free(U32 kind, void* block, Allocator* allocator, U32 line = 0,
                 const char* file = nullptr) noexcept
{
    MemoryManager::Current().Free(kind, block, allocator, line, file);
}

inline void* Reallocate(void* block, size_t size, Allocator* allocator) noexcept
{
    return MemoryManager::Current().Reallocate(block, size, allocator, nullptr, 0);
}

// The form that finds the allocator from the block's address.
inline void* Reallocate(void* block, size_t size) noexcept
{
    return Reallocate(block, size, MemoryManager::GetAllocatorForAddress(block));
}

// One object of kind 2, constructed in place; null when the allocation fails.
template <class T, class... Args>
T* New(Allocator* allocator, Args&&... args) noexcept
{
    void* block =
        MemoryManager::Current().Allocate(KIND_NEW, sizeof(T), allocator ? allocator : GetDefaultAllocator(),
                                          AllocationInfo{nullptr, nullptr, nullptr, 0, nullptr});
    if (!block)
        return nullptr;
    return new (block) T(std::forward<Args>(args)...);
}

// Destroys the object and releases it with kind 5; nothing for null.
template <class T>
void Delete(T* object, Allocator* allocator, U32 line = 0, const char* file = nullptr) noexcept
{
    if (!object)
        return;
    object->~T();
    MemoryManager::Current().Free(KIND_DELETE, const_cast<std::remove_cv_t<T>*>(object),
                                  allocator ? allocator : GetDefaultAllocator(), line, file);
}

// An array of kind 3: a count header of 8 bytes, then the elements, each value-initialised. Null
// for 0 elements or when the allocation fails.
template <class T>
T* NewArray(size_t count, Allocator* allocator) noexcept
{
    static_assert(alignof(T) <= 8, "the count header keeps elements aligned to 8 at most");
    if (count == 0)
        return nullptr;
    void* block = MemoryManager::Current().Allocate(KIND_NEW_ARRAY, 8 + count * sizeof(T),
                                                    allocator ? allocator : GetDefaultAllocator(), {});
    if (!block)
        return nullptr;
    *static_cast<U64*>(block) = count;
    T* elements = reinterpret_cast<T*>(static_cast<U8*>(block) + 8);
    for (size_t i = 0; i < count; ++i)
        new (elements + i) T();
    return elements;
}

// Destroys the elements, last first, and releases the block (from its header) with kind 6.
template <class T>
void DeleteArray(T* elements, Allocator* allocator) noexcept
{
    if (!elements)
        return;
    U8* block = reinterpret_cast<U8*>(const_cast<std::remove_cv_t<T>*>(elements)) - 8;
    const U64 count = *reinterpret_cast<const U64*>(block);
    for (U64 i = count; i > 0; --i)
        elements[i - 1].~T();
    MemoryManager::Current().Free(KIND_DELETE_ARRAY, block, allocator ? allocator : GetDefaultAllocator(), 0,
                                  nullptr);
}

// Holds one object made with New, or null; deletes it through the given allocator.
template <class T>
class OwningPointer
{
public:
    explicit OwningPointer(T* object = nullptr, Allocator* allocator = nullptr) noexcept
        : mObject(object), mAllocator(allocator ? allocator : GetDefaultAllocator())
    {
    }
    ~OwningPointer() { Delete(mObject, mAllocator); }
    OwningPointer(const OwningPointer&) = delete;
    OwningPointer& operator=(const OwningPointer&) = delete;

    T* Get() const noexcept { return mObject; }
    T* operator->() const noexcept { return mObject; }
    T* Release() noexcept { return std::exchange(mObject, nullptr); }
    void Reset(T* object = nullptr) noexcept
    {
        Delete(mObject, mAllocator);
        mObject = object;
    }

private:
    T* mObject;
    Allocator* mAllocator;
};

inline void* MemCopy(void* destination, const void* source, size_t n) noexcept
{
    return n ? std::memcpy(destination, source, n) : destination;
}
inline void* MemMove(void* destination, const void* source, size_t n) noexcept
{
    return n ? std::memmove(destination, source, n) : destination;
}
inline void* MemZero(void* buffer, size_t n) noexcept
{
    return n ? std::memset(buffer, 0, n) : buffer;
}

template <class T>
constexpr size_t AlignOf() noexcept
{
    return alignof(T);
}
constexpr uintptr_t AlignDown(uintptr_t value, uintptr_t alignment) noexcept
{
    return value & (0 - alignment);
}
constexpr uintptr_t AlignUp(uintptr_t value, uintptr_t alignment) noexcept
{
    return (value + alignment - 1) & (0 - alignment);
}

// Hands out 24-byte slots from a buffer its owner sized; it never frees. Null without a buffer, for
// a request above 24 bytes, or once the buffer is used up.
class FixedBufferAllocator
{
public:
    static constexpr size_t SLOT_SIZE = 24;

    FixedBufferAllocator() noexcept = default;
    FixedBufferAllocator(void* buffer, size_t size) noexcept : mBuffer(static_cast<U8*>(buffer)), mSize(size)
    {
    }

    void* Allocate(size_t n) noexcept
    {
        if (!mBuffer || n > SLOT_SIZE || mSize - mOffset < SLOT_SIZE || mOffset > mSize)
            return nullptr;
        void* slot = mBuffer + mOffset;
        mOffset += SLOT_SIZE;
        return slot;
    }

private:
    U8* mBuffer = nullptr;
    size_t mSize = 0;
    size_t mOffset = 0;
};

// The containers' assert hook: reports a failed condition in the critical class; never stops.
void ContainerAssert(bool condition, const char* text) noexcept;

// The text a memory report prints for a tag or file pointer: "<NULL>", the text itself when it is
// readable memory, else "<Bad Pointer>".
const char* SafePointerText(const char* pointer) noexcept;
} // namespace Vorn

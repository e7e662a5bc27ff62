#pragma once

// The process-wide table of side objects: run-time state of a load-in-place record that does
// not fit in place (a growable array, an observer, a hash table, a pointer into the heap)
// lives in a native object whose four-byte handle the record holds. A handle names a table
// entry and the generation of that entry, so a stale handle finds nothing. Looking a handle
// up takes no lock and works from any thread; adding and destroying take the table's lock.
// The table grows by segments that never move and is never destroyed.

#include "engine/base/core/Types.hpp"

#include <new>
#include <utility>

namespace Ekr
{
class tHandleTable
{
public:
    using tDestroy = void (*)(void* object);

    static constexpr u32 cIndexBits = 20;
    static constexpr u32 cIndexMask = (1u << cIndexBits) - 1;
    static constexpr u32 cGenerationMask = 0xFFFu;
    static constexpr u32 cSegmentBits = 10;
    static constexpr u32 cSegmentSize = 1u << cSegmentBits;
    static constexpr u32 cSegmentCount = (cIndexMask + 1) / cSegmentSize;

    static tHandleTable& fInstance() noexcept;

    // Adds an object of the given type, destroyed later through `destroy`; returns its handle,
    // or 0 when the table is full (the object is then not taken).
    u32 fAdd(void* object, const void* type, tDestroy destroy) noexcept;
    // The object of a live handle of that type, or null (0, stale, or another type).
    void* fFind(u32 handle, const void* type) const noexcept;
    // Destroys the object and frees its handle; false for 0 or a stale handle.
    bool fDestroy(u32 handle) noexcept;
    u32 fLiveCount() const noexcept;

    // A key per native type, to tell handles of one type from another.
    template <typename T>
    static const void* fTypeKey() noexcept
    {
        static const char sKey = 0;
        return &sKey;
    }

    // A new T on the heap, added to the table; 0 when it cannot be made.
    template <typename T, typename... tArgs>
    u32 fCreate(tArgs&&... args) noexcept
    {
        T* object = new (std::nothrow) T(std::forward<tArgs>(args)...);
        if (object == nullptr)
        {
            return 0;
        }
        const u32 handle = fAdd(object, fTypeKey<T>(), [](void* doomed) { delete static_cast<T*>(doomed); });
        if (handle == 0)
        {
            delete object;
        }
        return handle;
    }

    template <typename T>
    T* fGet(u32 handle) const noexcept
    {
        return static_cast<T*>(fFind(handle, fTypeKey<T>()));
    }

    tHandleTable(const tHandleTable&) = delete;
    tHandleTable& operator=(const tHandleTable&) = delete;

private:
    tHandleTable() noexcept = default;
};
} // namespace Ekr

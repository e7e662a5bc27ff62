#pragma once

// Gives a class allocation from an object pool of its own: derive from
// tPooledObject<tClass, objects per page, pages made at first use> and name the pool in
// `static constexpr const char* cPoolName`. The pool is built on first use and never destroyed.
// A derived class of another size that brings no pool of its own is allocated from the heap,
// so that no object ever outgrows its slot.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tNeverDestroyed.hpp"
#include "engine/base/memory/tObjectPool.hpp"

#include <cstddef>
#include <new>

namespace Ekr
{
template <typename tClass, u32 cObjectsPerPage, u32 cInitialPages>
class tPooledObject
{
public:
    static void* operator new(std::size_t size) noexcept
    {
        if (size != sizeof(tClass))
        {
            return ::operator new(size, std::nothrow);
        }
        return fPool().fAlloc();
    }

    static void operator delete(void* object, std::size_t size) noexcept
    {
        if (object == nullptr)
        {
            return;
        }
        if (size != sizeof(tClass))
        {
            ::operator delete(object);
            return;
        }
        fPool().fFree(object);
    }

    static tObjectPool& fPool() noexcept
    {
        static tNeverDestroyed<tObjectPool> pool(static_cast<u32>(sizeof(tClass)), cObjectsPerPage,
                                                 cInitialPages, tClass::cPoolName, nullptr);
        return pool.fGet();
    }
};
} // namespace Ekr

#pragma once

// Gives a class allocation from an object pool of its own: derive from
// tPooledObject<tClass, objects per page, pages made at first use> and name the pool in
// `static constexpr const char* cPoolName`. The pool is built on first use and never destroyed.
// A derived class of another size that brings no pool of its own is allocated from the heap,
// so that no object ever outgrows its slot.
//
// A pool serves one thread at a time unless `cLocked` is set: then every allocation and release
// happens under a critical section of the class's own (made on first use, never destroyed),
// which is also the pool's guard, so objects may be made and released on any thread.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tNeverDestroyed.hpp"
#include "engine/base/memory/tObjectPool.hpp"
#include "engine/base/threads/tCriticalSection.hpp"
#include "engine/base/threads/tScopedLock.hpp"

#include <cstddef>
#include <new>

namespace Ekr
{
template <typename tClass, u32 cObjectsPerPage, u32 cInitialPages, bool cLocked = false>
class tPooledObject
{
public:
    static void* operator new(std::size_t size) noexcept
    {
        if (size != sizeof(tClass))
        {
            return ::operator new(size, std::nothrow);
        }
        if constexpr (cLocked)
        {
            tObjectPool& pool = fPool();
            tScopedLock lock(fPoolLock());
            return pool.fAlloc();
        }
        else
        {
            return fPool().fAlloc();
        }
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
        if constexpr (cLocked)
        {
            tObjectPool& pool = fPool();
            tScopedLock lock(fPoolLock());
            pool.fFree(object);
        }
        else
        {
            fPool().fFree(object);
        }
    }

    static tObjectPool& fPool() noexcept
    {
        static tObjectPool& pool = fMakePool();
        return pool;
    }

private:
    // The lock of a locked pool; a critical section because the pool hands it to other pools as
    // its guard, which they only try.
    static tCriticalSection& fPoolLock() noexcept
    {
        static tNeverDestroyed<tCriticalSection> lock;
        return lock.fGet();
    }

    static tObjectPool& fMakePool() noexcept
    {
        static tNeverDestroyed<tObjectPool> pool(static_cast<u32>(sizeof(tClass)), cObjectsPerPage,
                                                 cInitialPages, tClass::cPoolName, nullptr);
        if constexpr (cLocked)
        {
            pool.fGet().fSetGuard(&fPoolLock());
        }
        return pool.fGet();
    }
};
} // namespace Ekr

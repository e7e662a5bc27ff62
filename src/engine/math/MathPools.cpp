// The object pools behind vectors of three components and 3x4 matrices made on their own.

#include "engine/base/memory/tObjectPool.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/math/tVector.hpp"

#include <new>

namespace Ekr::Math
{
namespace
{
constexpr u32 cObjectsPerPage = 256;

// One pool per type, made on first use and kept for the life of the process, so that nothing
// freed during exit reaches a pool that is gone.
template <class T>
tObjectPool& fPoolOf(const char* name) noexcept
{
    static tObjectPool* pool = new tObjectPool(sizeof(T), cObjectsPerPage, 1, name, nullptr);
    return *pool;
}

template <class T>
void* fTake(std::size_t size)
{
    if (size != sizeof(T))
    {
        // A type derived from T with members of its own does not fit a slot.
        return ::operator new(size);
    }
    void* slot = T::fPool().fAlloc();
    if (slot == nullptr)
    {
        throw std::bad_alloc();
    }
    return slot;
}

template <class T>
void fGive(void* object, std::size_t size) noexcept
{
    if (object == nullptr)
    {
        return;
    }
    if (size != sizeof(T))
    {
        ::operator delete(object);
        return;
    }
    T::fPool().fFree(object);
}
} // namespace

template <class t>
tObjectPool& tVector3<t>::fPool() noexcept
{
    return fPoolOf<tVector3<t>>("FAST_VEC_TYPE");
}
template <class t>
void* tVector3<t>::operator new(std::size_t size)
{
    return fTake<tVector3<t>>(size);
}
template <class t>
void tVector3<t>::operator delete(void* vector, std::size_t size) noexcept
{
    fGive<tVector3<t>>(vector, size);
}

template <class t>
tObjectPool& tMatrix3<t>::fPool() noexcept
{
    return fPoolOf<tMatrix3<t>>("tMatrix3");
}
template <class t>
void* tMatrix3<t>::operator new(std::size_t size)
{
    return fTake<tMatrix3<t>>(size);
}
template <class t>
void tMatrix3<t>::operator delete(void* matrix, std::size_t size) noexcept
{
    fGive<tMatrix3<t>>(matrix, size);
}

template struct tVector3<f32>;
template struct tVector3<f64>;
template struct tVector3<s32>;
template struct tVector3<u32>;
// tMatrix3 itself is instantiated beside its other members; only its pool members live here.
template tObjectPool& tMatrix3<f32>::fPool() noexcept;
template void* tMatrix3<f32>::operator new(std::size_t);
template void tMatrix3<f32>::operator delete(void*, std::size_t) noexcept;
template tObjectPool& tMatrix3<f64>::fPool() noexcept;
template void* tMatrix3<f64>::operator new(std::size_t);
template void tMatrix3<f64>::operator delete(void*, std::size_t) noexcept;
} // namespace Ekr::Math

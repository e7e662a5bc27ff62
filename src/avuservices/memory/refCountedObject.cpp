#include "avuservices/memory/refCountedObject.hpp"

#include <cstdlib>

namespace avuservices
{

void fatalInternalError() noexcept
{
    std::abort();
}

RefCountedObject::~RefCountedObject()
{
    if (m_refCount.load(std::memory_order_acquire) != 0)
        fatalInternalError();
}

void RefCountedObject::destroy() noexcept
{
    deleteRefCountedObject(this, __FILE__, 42);
}

void deleteRefCountedObject(RefCountedObject* object, const char* file, int line) noexcept
{
    if (!object)
        return;
    // The block starts at the most-derived object, which need not be this base.
    void* block = dynamic_cast<void*>(object);
    object->~RefCountedObject();
    ealFree(block, ObjectFree, file, line);
}

} // namespace avuservices

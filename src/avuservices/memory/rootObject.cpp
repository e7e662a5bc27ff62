#include "avuservices/memory/rootObject.hpp"

namespace avuservices
{

void* RootObject::operator new(size_t size) noexcept
{
    return ealAllocAlignedTagged(size, kDefaultAlignment, 0, kModuleWord, ObjectAllocate, "", __FILE__, 13,
                                 0);
}

void* RootObject::operator new(size_t size, const char* file, int line) noexcept
{
    return ealAllocAlignedTagged(size, kDefaultAlignment, 0, kModuleWord, ObjectAllocate, "", file, line, 0);
}

void RootObject::operator delete(void* block) noexcept
{
    ealFree(block, ObjectFree, __FILE__, 31);
}

void RootObject::operator delete(void* block, const char* file, int line) noexcept
{
    ealFree(block, ObjectFree, file, line);
}

void* RootObject::operator new[](size_t size) noexcept
{
    return ealAllocAlignedTagged(size, kDefaultAlignment, 0, kModuleWord, ArrayAllocate, "", __FILE__, 17, 0);
}

void* RootObject::operator new[](size_t size, const char* file, int line) noexcept
{
    return ealAllocAlignedTagged(size, kDefaultAlignment, 0, kModuleWord, ArrayAllocate, "", file, line, 0);
}

void RootObject::operator delete[](void* block) noexcept
{
    ealFree(block, ArrayFree, __FILE__, 35);
}

void RootObject::operator delete[](void* block, const char* file, int line) noexcept
{
    ealFree(block, ArrayFree, file, line);
}

} // namespace avuservices

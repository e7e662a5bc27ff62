#include "avuservices/memory/containerAllocator.hpp"

#include "avuservices/platform/eal.hpp"

namespace avuservices
{

// The positions a host hook sees for every container request.
constexpr int kAllocateLine = 51;
constexpr int kFreeLine = 58;

void* containerAllocate(size_t bytes, size_t alignment) noexcept
{
    return ealAllocAlignedTagged(bytes, alignment, 0, kModuleWord, ContainerAllocate, "", __FILE__,
                                 kAllocateLine, 0);
}

void containerFree(void* block) noexcept
{
    ealFree(block, ContainerFree, __FILE__, kFreeLine);
}

} // namespace avuservices

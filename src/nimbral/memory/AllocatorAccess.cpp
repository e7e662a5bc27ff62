#include "nimbral/memory/AllocatorAccess.hpp"

namespace nimbral
{
namespace
{
Vorn::Allocator* gFirst = nullptr;
Vorn::Allocator* gSecond = nullptr;
} // namespace

Vorn::Allocator* GetAllocator() noexcept
{
    if (!gFirst)
        gFirst = Vorn::GetDefaultAllocator();
    return gFirst;
}

Vorn::Allocator* GetSecondAllocator() noexcept
{
    if (!gSecond)
        gSecond = Vorn::GetDefaultAllocator();
    return gSecond;
}

void SetAllocator(Vorn::Allocator* allocator) noexcept
{
    gFirst = allocator;
}

void SetSecondAllocator(Vorn::Allocator* allocator) noexcept
{
    gSecond = allocator;
}
} // namespace nimbral

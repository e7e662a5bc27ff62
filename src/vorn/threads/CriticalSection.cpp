/*
 * Creates the section through the given or default allocator and keeps that allocator, so the
 * destructor frees through the same one.
 */
#include "vorn/threads/CriticalSection.hpp"

#include "vorn/memory/Allocation.hpp"

namespace Vorn
{
OwnedCriticalSection::OwnedCriticalSection(Allocator* allocator) noexcept
    : mAllocator(allocator ? allocator : GetDefaultAllocator()), mSection(New<CriticalSection>(mAllocator))
{
}

OwnedCriticalSection::~OwnedCriticalSection()
{
    Delete(mSection, mAllocator);
}
} // namespace Vorn

// The program's replacement of the global allocation operators: every standard string and
// container, and every new-expression, draws from the engine's global heap. Linked only into
// the programs that ask for it.
//
// Heap sizes are 32-bit, so a request above 0xFFFFFFFF bytes fails instead of being cut. The
// throwing forms throw the standard bad-allocation exception on failure and never return null;
// the non-throwing forms return null. Over-aligned requests stay with the C++ runtime, whose
// aligned forms pair with each other.

#include "engine/base/memory/tGlobalHeap.hpp"

#include <new>

namespace
{
void* fAllocate(std::size_t size) noexcept
{
    if (size > 0xFFFFFFFFu)
    {
        return nullptr;
    }
    return Ekr::tGlobalHeap::fGlobal().fAllocDirect(static_cast<Ekr::u32>(size));
}

void* fAllocateOrThrow(std::size_t size)
{
    void* block = fAllocate(size);
    if (block == nullptr)
    {
        throw std::bad_alloc();
    }
    return block;
}

void fDeallocate(void* block) noexcept
{
    Ekr::tGlobalHeap::fGlobal().fFreeDirect(block);
}
} // namespace

void* operator new(std::size_t size)
{
    return fAllocateOrThrow(size);
}

void* operator new[](std::size_t size)
{
    return fAllocateOrThrow(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return fAllocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return fAllocate(size);
}

void operator delete(void* block) noexcept
{
    fDeallocate(block);
}

void operator delete[](void* block) noexcept
{
    fDeallocate(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    fDeallocate(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    fDeallocate(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept
{
    fDeallocate(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    fDeallocate(block);
}

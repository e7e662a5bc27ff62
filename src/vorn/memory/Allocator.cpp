#include "vorn/memory/Allocator.hpp"

#include "vorn/platform/Memory.hpp"
#include "vorn/platform/SystemInfo.hpp"

#include <cstdlib>
#include <cstring>
#include <new>

namespace Vorn
{
void* DefaultAllocator::Allocate(size_t size) noexcept
{
    return std::malloc(size ? size : 1);
}

void* DefaultAllocator::AllocateAligned(size_t size, size_t alignment) noexcept
{
    if (alignment <= 8)
        return Allocate(size);
    void* block = nullptr;
    if (posix_memalign(&block, alignment, size ? size : 1) != 0)
        return nullptr;
    return block;
}

void* DefaultAllocator::Reallocate(void* block, size_t size) noexcept
{
    return std::realloc(block, size ? size : 1);
}

void* DefaultAllocator::ReallocateAligned(void* block, size_t size, size_t alignment) noexcept
{
    if (alignment <= 8)
        return Reallocate(block, size);
    void* fresh = AllocateAligned(size, alignment);
    if (!fresh)
        return nullptr;
    if (block)
    {
        const size_t old = Platform::HeapBlockSize(block);
        std::memcpy(fresh, block, old < size ? old : size);
        std::free(block);
    }
    return fresh;
}

void DefaultAllocator::Free(void* block) noexcept
{
    std::free(block);
}

size_t DefaultAllocator::GetGranularity() const noexcept
{
    static const size_t pageSize = Platform::PageSize();
    return pageSize;
}

size_t DefaultAllocator::GetBlockSize(const void* block, size_t& overhead) const noexcept
{
    overhead = 0;
    if (!block)
        return 0;
    overhead = sizeof(size_t);
    return Platform::HeapBlockSize(const_cast<void*>(block)) + overhead;
}

void DefaultAllocator::MaintainOnce(uintptr_t) noexcept
{
    Platform::TrimHeap();
}

void DefaultAllocator::Maintain() noexcept
{
    MaintainOnce(0);
    MaintainOnce(0);
}

void DefaultAllocator::SetReleaseLimits(bool enabled) noexcept
{
    // The limits are kept as figures of this allocator; the C library's own heap tuning is left as
    // the process has it.
    if (enabled)
        mReleaseLimit = mPadLimit = STORED_LIMIT;
    else
        mReleaseLimit = ~size_t(0);
}
} // namespace Vorn

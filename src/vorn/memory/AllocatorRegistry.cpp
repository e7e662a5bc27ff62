#include "vorn/memory/AllocatorRegistry.hpp"

#include "vorn/memory/Allocator.hpp"

#include <new>

namespace Vorn
{
AllocatorRegistry& AllocatorRegistry::Get() noexcept
{
    alignas(AllocatorRegistry) static unsigned char storage[sizeof(AllocatorRegistry)];
    static AllocatorRegistry* instance = new (storage) AllocatorRegistry();
    return *instance;
}

U32 AllocatorRegistry::FirstEndingAbove(uintptr_t address) const noexcept
{
    U32 low = 0;
    U32 high = mCount;
    while (low < high)
    {
        const U32 mid = (low + high) / 2;
        if (mRanges[mid].end <= address)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

bool AllocatorRegistry::RegisterRange(const void* begin, size_t size, Allocator* allocator) noexcept
{
    const uintptr_t first = reinterpret_cast<uintptr_t>(begin);
    if (size == 0 || !allocator || first + size < first)
        return false;
    RecursiveSpinLock::Scope lock(mLock);
    if (mCount == MAX_RANGES)
        return false;
    const U32 at = FirstEndingAbove(first);
    if (at < mCount && mRanges[at].begin < first + size)
        return false;
    for (U32 i = mCount; i > at; --i)
        mRanges[i] = mRanges[i - 1];
    mRanges[at] = {first, first + size, allocator};
    ++mCount;
    return true;
}

bool AllocatorRegistry::UnregisterRange(const void* begin) noexcept
{
    const uintptr_t first = reinterpret_cast<uintptr_t>(begin);
    RecursiveSpinLock::Scope lock(mLock);
    const U32 at = FirstEndingAbove(first);
    if (at == mCount || mRanges[at].begin != first)
        return false;
    for (U32 i = at + 1; i < mCount; ++i)
        mRanges[i - 1] = mRanges[i];
    --mCount;
    return true;
}

Allocator* AllocatorRegistry::Find(const void* address) const noexcept
{
    const uintptr_t value = reinterpret_cast<uintptr_t>(address);
    RecursiveSpinLock::Scope lock(mLock);
    const U32 at = FirstEndingAbove(value);
    if (at < mCount && mRanges[at].begin <= value)
        return mRanges[at].allocator;
    return GetDefaultAllocator();
}
} // namespace Vorn

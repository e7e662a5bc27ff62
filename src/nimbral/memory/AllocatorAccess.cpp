#include "nimbral/memory/AllocatorAccess.hpp"

#include <atomic>

namespace nimbral
{
namespace
{
// Read by every thread that allocates: the first use may come from two threads at once (two
// engines' game threads creating their cores).
std::atomic<Vorn::Allocator*> gFirst{nullptr};
std::atomic<Vorn::Allocator*> gSecond{nullptr};

Vorn::Allocator* SetOnFirstUse(std::atomic<Vorn::Allocator*>& held) noexcept
{
    Vorn::Allocator* allocator = held.load(std::memory_order_acquire);
    if (allocator)
        return allocator;
    Vorn::Allocator* expected = nullptr;
    allocator = Vorn::GetDefaultAllocator();
    if (!held.compare_exchange_strong(expected, allocator, std::memory_order_acq_rel))
        return expected;
    return allocator;
}
} // namespace

Vorn::Allocator* GetAllocator() noexcept
{
    return SetOnFirstUse(gFirst);
}

Vorn::Allocator* GetSecondAllocator() noexcept
{
    return SetOnFirstUse(gSecond);
}

void SetAllocator(Vorn::Allocator* allocator) noexcept
{
    gFirst.store(allocator, std::memory_order_release);
}

void SetSecondAllocator(Vorn::Allocator* allocator) noexcept
{
    gSecond.store(allocator, std::memory_order_release);
}
} // namespace nimbral

/*
 * Takes the lock by swapping the caller's token into the owner word, where 0 means free. The depth
 * needs no atomic, as only the owner touches it.
 */
#include "vorn/base/RecursiveSpinLock.hpp"

#include "vorn/platform/Threads.hpp"

namespace Vorn
{
namespace
{
// A non-zero number per thread: the address of a thread-local byte.
U64 CurrentThreadToken() noexcept
{
    static thread_local char token;
    return reinterpret_cast<uintptr_t>(&token);
}
} // namespace

bool RecursiveSpinLock::TryLock() noexcept
{
    const U64 self = CurrentThreadToken();
    // Relaxed is enough: only this thread stores its own token, so a match means it already holds
    // the lock.
    if (mOwner.load(std::memory_order_relaxed) == self)
    {
        ++mDepth;
        return true;
    }
    U64 expected = 0;
    if (mOwner.compare_exchange_strong(expected, self, std::memory_order_acquire, std::memory_order_relaxed))
    {
        mDepth = 1;
        return true;
    }
    return false;
}

void RecursiveSpinLock::Lock() noexcept
{
    while (!TryLock())
    {
        // Waits with plain loads, and tries the costlier exchange again only once the word reads
        // 0.
        while (mOwner.load(std::memory_order_relaxed) != 0)
            Platform::YieldProcessor();
    }
}

void RecursiveSpinLock::Unlock() noexcept
{
    if (--mDepth == 0)
        mOwner.store(0, std::memory_order_release);
}
} // namespace Vorn

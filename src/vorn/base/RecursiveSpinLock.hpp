#pragma once

// A re-entrant spin lock for the short sections the library shares between threads: the message
// outputs, the random generators, thread states, pools and registries. It is no more than its owner
// word and nesting depth; only the thread that locked it unlocks it. Not for waits of any length:
// other threads spin (yielding) while it is held.

#include "vorn/base/Types.hpp"

#include <atomic>

namespace Vorn
{
// A re-entrant spin lock: the owning thread only counts its nested locks; other threads spin on a
// compare-exchange of the lock word, yielding between attempts. The owner's last unlock frees it.
class RecursiveSpinLock
{
public:
    RecursiveSpinLock() noexcept = default;
    RecursiveSpinLock(const RecursiveSpinLock&) = delete;
    RecursiveSpinLock& operator=(const RecursiveSpinLock&) = delete;

    void Lock() noexcept;
    // True when the lock was free or already held by the calling thread.
    bool TryLock() noexcept;
    void Unlock() noexcept;

    class Scope
    {
    public:
        explicit Scope(RecursiveSpinLock& lock) noexcept : mLock(lock) { mLock.Lock(); }
        ~Scope() { mLock.Unlock(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        RecursiveSpinLock& mLock;
    };

private:
    std::atomic<U64> mOwner{0};
    U32 mDepth = 0;
};
} // namespace Vorn

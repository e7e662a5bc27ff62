#pragma once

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

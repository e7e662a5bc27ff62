#pragma once

// A critical section that exists only while locking is enabled, and its scoped hold. It owns its
// section; any thread may lock it while it exists, and locking a disabled one does nothing.

#include "nimbral/memory/AllocatorAccess.hpp"
#include "vorn/threads/CriticalSection.hpp"

namespace nimbral
{
// A critical section that exists only while locking is enabled.
class OptionalLock
{
public:
    explicit OptionalLock(bool enabled = true) noexcept { SetEnabled(enabled); }
    ~OptionalLock() { SetEnabled(false); }
    OptionalLock(const OptionalLock&) = delete;
    OptionalLock& operator=(const OptionalLock&) = delete;

    void SetEnabled(bool enabled) noexcept
    {
        if (enabled && !mSection)
            mSection = NewObject<Vorn::CriticalSection>();
        else if (!enabled && mSection)
        {
            DeleteObject(mSection);
            mSection = nullptr;
        }
    }
    bool IsEnabled() const noexcept { return mSection != nullptr; }
    void Lock() noexcept
    {
        if (mSection)
            mSection->Lock();
    }
    void Unlock() noexcept
    {
        if (mSection)
            mSection->Unlock();
    }
    // True without a section.
    bool TryLock() noexcept { return !mSection || mSection->TryLock(); }

private:
    Vorn::CriticalSection* mSection = nullptr;
};

// Holds an optional lock for the scope.
class OptionalLockScope
{
public:
    explicit OptionalLockScope(OptionalLock& lock) noexcept : mLock(lock) { mLock.Lock(); }
    ~OptionalLockScope() { mLock.Unlock(); }
    OptionalLockScope(const OptionalLockScope&) = delete;
    OptionalLockScope& operator=(const OptionalLockScope&) = delete;

private:
    OptionalLock& mLock;
};
} // namespace nimbral

#pragma once

// The recursive locks of Vorn: a critical section over the system's recursive mutex, one allocated
// apart through the memory manager and owned by its holder, one that costs nothing until its owner
// enables it, and scoped holds of them. Any thread may lock a section; the thread that locked it
// unlocks it.

#include "vorn/base/Types.hpp"
#include "vorn/platform/Threads.hpp"

namespace Vorn
{
class Allocator;

// A recursive lock for data shared between Vorn threads.
class CriticalSection
{
public:
    CriticalSection() noexcept = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Lock() noexcept { mMutex.Lock(); }
    void Unlock() noexcept { mMutex.Unlock(); }
    // True when the section was entered without waiting.
    bool TryLock() noexcept { return mMutex.TryLock(); }

private:
    Platform::RecursiveMutex mMutex;
};

// A critical section allocated apart from its owner through the memory manager, and deleted and
// freed with it. Without memory it holds none, and locking it does nothing.
class OwnedCriticalSection
{
public:
    explicit OwnedCriticalSection(Allocator* allocator = nullptr) noexcept;
    ~OwnedCriticalSection();
    OwnedCriticalSection(const OwnedCriticalSection&) = delete;
    OwnedCriticalSection& operator=(const OwnedCriticalSection&) = delete;

    CriticalSection* Get() const noexcept { return mSection; }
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
    bool TryLock() noexcept { return mSection && mSection->TryLock(); }

private:
    Allocator* mAllocator;
    CriticalSection* mSection;
};

// A lock that costs nothing until its owner enables it. The first Enter after enabling makes it
// active for good; an Enter that did not lock is matched by a Leave that does not unlock, because
// both read the same active flag. Enable it while one thread still owns the object.
class SwitchableCriticalSection
{
public:
    SwitchableCriticalSection() noexcept = default;
    SwitchableCriticalSection(const SwitchableCriticalSection&) = delete;
    SwitchableCriticalSection& operator=(const SwitchableCriticalSection&) = delete;

    void Enter() noexcept
    {
        if (!mActive)
            mActive = mEnabled;
        if (mActive)
            mSection.Lock();
    }
    void Leave() noexcept
    {
        if (mActive)
            mSection.Unlock();
    }
    void SetEnabled(bool enabled) noexcept { mEnabled = enabled; }
    bool IsEnabled() const noexcept { return mEnabled; }
    bool IsActive() const noexcept { return mActive; }
    CriticalSection& Section() noexcept { return mSection; }

private:
    CriticalSection mSection;
    bool mActive = false;
    bool mEnabled = false;
};

// Holds a section for the lifetime of the scope; a null section is ignored.
class ScopedLock
{
public:
    explicit ScopedLock(CriticalSection* section) noexcept : mSection(section)
    {
        if (mSection)
            mSection->Lock();
    }
    ~ScopedLock()
    {
        if (mSection)
            mSection->Unlock();
    }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    CriticalSection* mSection;
};

class ScopedSwitchableLock
{
public:
    explicit ScopedSwitchableLock(SwitchableCriticalSection* section) noexcept : mSection(section)
    {
        if (mSection)
            mSection->Enter();
    }
    ~ScopedSwitchableLock()
    {
        if (mSection && mSection->IsActive())
            mSection->Section().Unlock();
    }
    ScopedSwitchableLock(const ScopedSwitchableLock&) = delete;
    ScopedSwitchableLock& operator=(const ScopedSwitchableLock&) = delete;

private:
    SwitchableCriticalSection* mSection;
};
} // namespace Vorn

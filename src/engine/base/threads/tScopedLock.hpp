#pragma once

// Holds a critical section for the lifetime of a local object.

#include "engine/base/core/Types.hpp"
#include "engine/base/threads/tCriticalSection.hpp"

namespace Ekr
{
class tScopedLock
{
public:
    // Enters the section, blocking until it is free.
    explicit tScopedLock(tCriticalSection& section) noexcept : mSection(&section), mLocked(1)
    {
        section.fEnter();
    }

    // Tries the section again and again, without sleeping, until it is entered or more than
    // `timeoutSeconds` have passed. The caller tests `fLocked` before touching the guarded
    // data.
    tScopedLock(tCriticalSection& section, f32 timeoutSeconds) noexcept;

    ~tScopedLock()
    {
        if (mLocked != 0)
        {
            mSection->fLeave();
        }
    }

    tScopedLock(const tScopedLock&) = delete;
    tScopedLock& operator=(const tScopedLock&) = delete;

    bool fLocked() const noexcept { return mLocked != 0; }

private:
    tCriticalSection* mSection;
    u32 mLocked;
};
} // namespace Ekr

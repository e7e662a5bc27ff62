/*
 * Enters a section by polling it up to a time limit.
 */
#include "engine/base/threads/tScopedLock.hpp"

#include "engine/base/core/Time.hpp"

namespace Ekr
{
tScopedLock::tScopedLock(tCriticalSection& section, f32 timeoutSeconds) noexcept
    : mSection(&section), mLocked(0)
{
    const Time::tStamp start = Time::fGetStamp();
    // The first try precedes the time check, so a limit of 0 still gets one.
    mLocked = section.fTryEnter() ? 1 : 0;
    while (mLocked == 0 && timeoutSeconds >= Time::fStampDeltaSeconds(start, Time::fGetStamp()))
    {
        mLocked = section.fTryEnter() ? 1 : 0;
    }
}
} // namespace Ekr

/*
 * Tracks one platform operation as a small state machine in which a poll moves at most one step,
 * so finishing takes a later poll than completion. Arming and resetting both force the idle state,
 * but only arming sets the stamp that lets a deadline count.
 */
#include "engine/app/steam/tPlatformOpTimer.hpp"

namespace Ekr
{
tPlatformOpTimer::tPlatformOpTimer(u32 value, u32 deadlineLow, u32 deadlineHigh) noexcept
    : mValue(value), mDeadlineLow(deadlineLow), mDeadlineHigh(deadlineHigh)
{
}

bool tPlatformOpTimer::fArm(u32 stamp) noexcept
{
    mState = cIdle;
    mStartStamp = stamp;
    return fIsIdle();
}

void tPlatformOpTimer::fStart(tPlatformOpSubject* object, u32 handle)
{
    // A refused object leaves the record as it was, including an operation already started.
    if (object == nullptr || !object->fIsReadyForPlatformOp())
    {
        return;
    }
    mObject = object;
    mStartStamp = 0;
    mState = cStarted;
    mHandle = handle;
}

void tPlatformOpTimer::fPoll() noexcept
{
    if (mState == cStarted)
    {
        if (fPlatformCompleted(mHandle))
        {
            mState = cFinishing;
        }
    }
    else if (mState == cFinishing)
    {
        if (fPlatformFinish(mHandle))
        {
            mState = cIdle;
        }
    }
}

void tPlatformOpTimer::fReset(u32 value, u32 deadlineLow, u32 deadlineHigh) noexcept
{
    if (mState == cFinishing)
    {
        fPlatformFinish(mHandle);
    }
    mState = cIdle;
    mStartStamp = 0;
    mValue = value;
    mDeadlineLow = deadlineLow;
    mDeadlineHigh = deadlineHigh;
}

bool tPlatformOpTimer::fDeadlinePassed(u32 deadlineLow, u32 deadlineHigh) const noexcept
{
    if (mStartStamp == 0)
    {
        return false;
    }
    // The high word is widened before the shift, because shifting a 32-bit value by 32 is
    // undefined. Words 0 (low) and 1 (high) give 4294967296.
    const u64 deadline = (static_cast<u64>(deadlineHigh) << 32) | deadlineLow;
    return fPlatformClock() >= deadline;
}

bool tPlatformOpTimer::fIsIdle() const noexcept
{
    return !fDeadlinePassed(mDeadlineLow, mDeadlineHigh) || mState == cIdle;
}
} // namespace Ekr

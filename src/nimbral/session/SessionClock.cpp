/*
 * Turns system time, in milliseconds or counter cycles, into session time by adding an offset.
 * SetTime sets where the offset should go, and both readers share it and move it through Step.
 */
#include "nimbral/session/SessionClock.hpp"

namespace nimbral::sonvel::session
{
void SessionClock::Step(U32 nowMs) noexcept
{
    if (nowMs - mLastAdjustment <= 30)
        return;
    if (mTargetOffset > mOffset)
        ++mOffset;
    else if (mTargetOffset < mOffset)
        --mOffset;
    mLastAdjustment = nowMs;
}

U32 SessionClock::GetTimeInMs(U32 nowMs) noexcept
{
    if (!mValid)
        return mLastTime;
    // With mLastTime 1000 and a new sum of 990 the signed distance is 10, so 1000 is returned
    // again and no step is taken.
    if (mHanded && S32(mLastTime - (nowMs + U32(mOffset))) >= 0)
        return mLastTime;
    Step(nowMs);
    mLastTime = nowMs + U32(mOffset);
    mHanded = true;
    return mLastTime;
}

U64 SessionClock::GetTimeInCycles(U64 nowCycles, double frequency) noexcept
{
    if (!mValid)
        return mLastCycles;
    const S64 offsetCycles = S64(double(mOffset) * frequency * 0.001);
    // The detour through U64 keeps the low 32 bits; a double too large for U32 has no defined
    // direct conversion.
    const U32 nowMs = U32(U64(double(nowCycles) * (1.0 / frequency) * 1000.0));
    Step(nowMs);
    const U64 candidate = nowCycles + U64(offsetCycles);
    if (candidate > mLastCycles)
        mLastCycles = candidate;
    return mLastCycles;
}

void SessionClock::SetTime(U32 systemMs, U32 sessionMs) noexcept
{
    mTargetOffset = S32(sessionMs - systemMs);
    if (!mValid)
    {
        mOffset = mTargetOffset;
        mValid = true;
    }
}

void SessionClock::ResetClock() noexcept
{
    *this = SessionClock(mSessionRefId);
}
} // namespace nimbral::sonvel::session

#pragma once

// One session's clock, which moves its offset toward each new value and never runs back. A plain
// value its session time manager keeps, on that manager's thread.

#include "nimbral/base/Types.hpp"

namespace nimbral::sonvel::session
{
// One session's clock: session time = system time + offset. A new value only moves the target
// offset (the first one also the offset); each read at least 31 ms after the last step moves the
// offset one millisecond toward the target, and no read ever returns less than the read before.
// All comparisons of times are signed distances, so that the clock runs on across the wrap of
// the 32-bit millisecond counts.
class SessionClock
{
public:
    explicit SessionClock(U32 sessionRefId = 0xFFFFFFFF) noexcept : mSessionRefId(sessionRefId) {}
    virtual ~SessionClock() = default;

    U32 GetTimeInMs(U32 nowMs) noexcept;
    // The same in cycles of a counter running at frequency cycles per second.
    U64 GetTimeInCycles(U64 nowCycles, double frequency) noexcept;
    void SetTime(U32 systemMs, U32 sessionMs) noexcept;
    // Back to unset; the session reference id stays.
    void ResetClock() noexcept;

    bool IsValid() const noexcept { return mValid; }
    S32 GetOffset() const noexcept { return mOffset; }
    S32 GetTargetOffset() const noexcept { return mTargetOffset; }
    U32 GetSessionRefId() const noexcept { return mSessionRefId; }

private:
    void Step(U32 nowMs) noexcept;

    S32 mOffset = 0;
    S32 mTargetOffset = 0;
    U32 mLastAdjustment = 0;
    U32 mLastTime = 0;
    U64 mLastCycles = 0;
    U32 mSessionRefId;
    bool mValid = false;
    // Set once a time has been handed out since the first set.
    bool mHanded = false;
};
} // namespace nimbral::sonvel::session

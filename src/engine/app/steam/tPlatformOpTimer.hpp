#pragma once

// The small record the player keeps around a timed platform operation: the state of the
// operation (idle, started, finishing), its handle, the object it works for, the request's
// value with a 64-bit deadline in two words, and the stamp it was armed with (0: none). Polling
// moves a started operation on once the platform reports it complete, and a finishing one back
// to idle once the platform has finished it. On this platform the clock reads 0, an operation
// never reports itself complete, and finishing succeeds at once. Main thread only.

#include "engine/base/core/Types.hpp"
#include "engine/base/core/tRefCounter.hpp"

namespace Ekr
{
// What an operation works for: it may start only once the object is ready.
class tPlatformOpSubject : public tRefCounter
{
public:
    virtual bool fIsReadyForPlatformOp() const = 0;
};

class tPlatformOpTimer
{
public:
    enum : u32
    {
        cIdle = 0,
        cStarted = 1,
        cFinishing = 2
    };

    tPlatformOpTimer(u32 value, u32 deadlineLow, u32 deadlineHigh) noexcept;

    // Idle again with the stamp; whether it counts as idle.
    bool fArm(u32 stamp) noexcept;
    // Starts the operation of the handle for a ready object (the stamp cleared); nothing for one
    // that is not ready.
    void fStart(tPlatformOpSubject* object, u32 handle);
    void fPoll() noexcept;
    // Finishes a finishing operation and starts over idle with the request's words.
    void fReset(u32 value, u32 deadlineLow, u32 deadlineHigh) noexcept;
    // False without a stamp; else whether the platform's clock has reached the deadline.
    bool fDeadlinePassed(u32 deadlineLow, u32 deadlineHigh) const noexcept;
    // The request's deadline has not passed, or nothing runs.
    bool fIsIdle() const noexcept;

    u32 fState() const noexcept { return mState; }
    u32 fHandle() const noexcept { return mHandle; }
    tPlatformOpSubject* fObject() const noexcept { return mObject.fGetRawPtr(); }
    u32 fValue() const noexcept { return mValue; }
    u32 fStamp() const noexcept { return mStartStamp; }

    // The platform's clock, completion query and finish call.
    static u64 fPlatformClock() noexcept { return 0; }
    static bool fPlatformCompleted(u32) noexcept { return false; }
    static bool fPlatformFinish(u32) noexcept { return true; }

private:
    u32 mState = cIdle;
    u32 mHandle = 0;
    tRefCounterPtr<tPlatformOpSubject> mObject;
    u32 mValue;
    u32 mDeadlineLow;
    u32 mDeadlineHigh;
    u32 mStartStamp = 0;
};
} // namespace Ekr

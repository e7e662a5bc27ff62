#pragma once

// The voice thread's 20 ms grid: one pass per grid point, catching up without sleeping when late,
// and re-aligning to the grid after more than 500 ms of delay instead of running the missed
// passes. The grid reads an injected clock so that its timing can be driven in tests.

#include "nimbral/base/Timer.hpp"
#include "nimbral/base/Types.hpp"

#include "vorn/threads/Event.hpp"
#include "vorn/threads/Thread.hpp"

namespace nimbral
{
class LogContext;
}

namespace nimbral::sonvel::voice
{
class VoicePassTimer
{
public:
    static constexpr U32 PERIOD = 20;
    static constexpr U32 SKIP_AFTER = 500;

    explicit VoicePassTimer(LogContext* log) noexcept : mLog(log) {}

    // The first grid point after now.
    void Start(U32 now) noexcept;
    // After a pass that ended at now: reports a recovery noted at the previous pass, then answers
    // how long to wait for the next grid point, or -1 when the pass is late and the next one runs
    // at once. Either way the grid point moves on by one period.
    S32 AfterPass(U32 now) noexcept;
    U32 GetNext() const noexcept { return mNext; }

private:
    LogContext* mLog;
    U32 mNext = 0;
    U32 mMissed = 0;
    U32 mLastLateness = 0;
    U32 mToReport = 0;
};

// The thread that runs the voice engine's passes. Its name is cut to what the system keeps.
class VoiceThread : public Vorn::Thread
{
public:
    // One pass of the engine, and the work done when the thread ends.
    class Passes
    {
    public:
        virtual ~Passes() = default;
        virtual void RunPass() noexcept = 0;
        virtual void OnThreadEnd() noexcept = 0;
    };

    VoiceThread(LogContext* log, const MillisecondClock& clock, Passes& passes) noexcept;
    ~VoiceThread() override;

    // Starts the thread with the engine's priority and affinity mask and a 32 KiB stack.
    bool StartPasses(S32 priority, U64 affinityMask) noexcept;
    // Signals the stop, waits for the thread to end and makes it ready to start again.
    void Stop() noexcept;
    // Ends the current wait at once: the next pass runs now.
    void Wake() noexcept { mWake.Set(); }
    bool IsRunning() const noexcept { return mRunning; }

protected:
    void Run() override;

private:
    LogContext* mLog;
    const MillisecondClock& mClock;
    Passes& mPasses;
    Vorn::Event mStop{false, true};
    Vorn::Event mWake{false, true};
    bool mRunning = false;
};
} // namespace nimbral::sonvel::voice

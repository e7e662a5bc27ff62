#pragma once

// The base of every long-lived engine worker: a named thread that sleeps on its wake word and
// runs one pass of work (`fProcess`) each time it is woken, until it is told to
// stop. Producers queue their work first and wake the thread second; wakes that arrive during
// a pass collapse into one more pass, so a pass takes everything queued when it starts.
//
// The thread runs the hooks of the most-derived object, so the most-derived constructor starts
// it last (`fStartThread`) and the most-derived destructor stops it first (`fStopThread`),
// before anything its passes use is released.

#include "engine/base/core/Types.hpp"
#include "engine/base/threads/tEvent.hpp"
#include "engine/base/threads/tThread.hpp"

#include <atomic>

namespace Ekr
{
class tEventThread
{
public:
    virtual ~tEventThread();
    tEventThread(const tEventThread&) = delete;
    tEventThread& operator=(const tEventThread&) = delete;

    // Only the first wake after a pass starts does anything, and it calls into the operating
    // system only when the thread sleeps: later ones find a pass still to come that will see
    // their work.
    void fWake() noexcept;
    void fSetAffinity(s32 affinityMask) noexcept { mThread.fSetAffinity(affinityMask); }
    // Whether the thread was started and has not been stopped.
    bool fIsRunning() const noexcept { return mRunning.load(std::memory_order_acquire) != 0; }
    // Whether the thread sleeps until the next wake: no pass runs and none is asked for.
    bool fIsSleeping() const noexcept { return mWakeWord.load(std::memory_order_acquire) == cSleeping; }
    // Whether the thread's next wait looks at its wake word before it sleeps.
    bool fSpinsBeforeSleeping() const noexcept
    {
        return mWakeSpinMicroseconds != 0 && mSpinMisses.load(std::memory_order_relaxed) < cSpinMissesToSleep;
    }
    const tThread& fThread() const noexcept { return mThread; }

protected:
    tEventThread(const char* name, s32 affinityMask) noexcept;

    // Starts the thread; a thread that cannot be made is logged and the object never runs.
    bool fStartThread() noexcept;
    // Lets the current pass finish, runs the exit hook on the thread and waits for its end.
    void fStopThread() noexcept;

    // Between passes the thread first looks at its wake word for this long before it sleeps
    // (0, the default: it sleeps at once). Set before `fStartThread`. The look pays only while
    // work comes in bursts: after two looks in a row that no wake ended, the thread sleeps at
    // once, until a wake comes during a pass or within that time of its sleep.
    void fSetWakeSpin(u32 microseconds) noexcept { mWakeSpinMicroseconds = microseconds; }

    virtual void fOnThreadStart() {}
    virtual void fProcess() = 0;
    virtual void fOnThreadExit() {}

private:
    static u32 fThreadProcedure(void* argument);
    // Sleeps until a wake asks for a pass (at once when one already did), then clears the ask.
    void fWaitForWake() noexcept;

    std::atomic<u32> mRunning{0};
    // cIdle while a pass runs or is about to, cWakePending once a wake asked for another pass,
    // cSleeping while the thread waits on it.
    static constexpr u32 cIdle = 0;
    static constexpr u32 cWakePending = 1;
    static constexpr u32 cSleeping = 2;
    std::atomic<u32> mWakeWord{cIdle};
    u32 mWakeSpinMicroseconds = 0;
    // Looks in a row that ran out without a wake (written by the thread only).
    static constexpr u32 cSpinMissesToSleep = 2;
    std::atomic<u32> mSpinMisses{0};
    tThread mThread;
    tEvent mExitEvent;
    const char* mName;
    s32 mAffinityMask;
};
} // namespace Ekr

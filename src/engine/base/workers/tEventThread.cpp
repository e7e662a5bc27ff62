#include "engine/base/workers/tEventThread.hpp"

#include "engine/base/debug/Log.hpp"
#include "engine/base/workers/tSpinWait.hpp"
#include "platform/thread/Event.hpp"

#include <chrono>

namespace Ekr
{
tEventThread::tEventThread(const char* name, s32 affinityMask) noexcept
    : mName(name), mAffinityMask(affinityMask)
{
    mExitEvent.fCreate(false, false);
}

tEventThread::~tEventThread()
{
    fStopThread();
    mExitEvent.fClose();
}

bool tEventThread::fStartThread() noexcept
{
    mRunning.store(1, std::memory_order_release);
    if (!mExitEvent.fIsCreated() || !mThread.fStart(&fThreadProcedure, mName, this, mAffinityMask))
    {
        mRunning.store(0, std::memory_order_release);
        fLogRaw(LOG_GROUP_NONE, "The thread \"%s\" could not be started\n", mName);
        return false;
    }
    return true;
}

void tEventThread::fStopThread() noexcept
{
    mRunning.store(0, std::memory_order_release);
    if (mThread.fIsRunning())
    {
        fWake();
        mExitEvent.fWait();
    }
    mThread.fDestroy();
}

void tEventThread::fWake() noexcept
{
    if (mWakeWord.exchange(cWakePending, std::memory_order_acq_rel) == cSleeping)
    {
        Platform::fWakeWord(mWakeWord, false);
    }
}

void tEventThread::fWaitForWake() noexcept
{
    const bool spins = fSpinsBeforeSleeping();
    if (spins)
    {
        // A wake that comes while the thread spins finds it not sleeping and calls nothing.
        tSpinWait spin(mWakeSpinMicroseconds);
        while (mWakeWord.load(std::memory_order_relaxed) == cIdle && spin.fSpin())
        {
        }
        // Counted before the thread is seen asleep; a wake that comes now clears it again.
        mSpinMisses.fetch_add(1, std::memory_order_relaxed);
    }
    u32 state = cIdle;
    if (mWakeWord.compare_exchange_strong(state, cSleeping, std::memory_order_acq_rel))
    {
        const bool timed = !spins && mWakeSpinMicroseconds != 0;
        const auto slept = timed ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point();
        while (mWakeWord.load(std::memory_order_acquire) == cSleeping)
        {
            Platform::fWaitOnWord(mWakeWord, cSleeping);
        }
        // Woken as soon as a look would have seen it: work comes in bursts again.
        if (timed &&
            std::chrono::steady_clock::now() - slept < std::chrono::microseconds(mWakeSpinMicroseconds))
        {
            mSpinMisses.store(0, std::memory_order_relaxed);
        }
    }
    else
    {
        // Asked for during the pass or the look.
        mSpinMisses.store(0, std::memory_order_relaxed);
    }
    // Cleared before the pass looks at any work: a wake from here on asks for one more pass.
    mWakeWord.exchange(cIdle, std::memory_order_acq_rel);
}

u32 tEventThread::fThreadProcedure(void* argument)
{
    auto* self = static_cast<tEventThread*>(argument);
    self->fOnThreadStart();
    while (self->mRunning.load(std::memory_order_acquire) == 1)
    {
        self->fWaitForWake();
        if (self->mRunning.load(std::memory_order_acquire) == 0)
        {
            break;
        }
        self->fProcess();
    }
    self->fOnThreadExit();
    self->mExitEvent.fSignal();
    return fThreadExit(0);
}
} // namespace Ekr

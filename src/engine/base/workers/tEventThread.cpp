#include "engine/base/workers/tEventThread.hpp"

#include "engine/base/debug/Log.hpp"

namespace Ekr
{
tEventThread::tEventThread(const char* name, s32 affinityMask) noexcept
    : mName(name), mAffinityMask(affinityMask)
{
    mExitEvent.fCreate(false, false);
    mWakeEvent.fCreate(false, false);
}

tEventThread::~tEventThread()
{
    fStopThread();
    mExitEvent.fClose();
    mWakeEvent.fClose();
}

bool tEventThread::fStartThread() noexcept
{
    mRunning.store(1, std::memory_order_release);
    if (!mExitEvent.fIsCreated() || !mWakeEvent.fIsCreated() ||
        !mThread.fStart(&fThreadProcedure, mName, this, mAffinityMask))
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
        mWakeEvent.fSignal();
        mExitEvent.fWait();
    }
    mThread.fDestroy();
}

u32 tEventThread::fThreadProcedure(void* argument)
{
    auto* self = static_cast<tEventThread*>(argument);
    self->fOnThreadStart();
    while (self->mRunning.load(std::memory_order_acquire) == 1)
    {
        self->mWakeEvent.fWait();
        if (self->mRunning.load(std::memory_order_acquire) == 0)
        {
            break;
        }
        // Cleared before the pass looks at any work: a wake from here on sets the event again
        // and so asks for one more pass.
        self->mWakePending.exchange(0, std::memory_order_acq_rel);
        self->fProcess();
    }
    self->fOnThreadExit();
    self->mExitEvent.fSignal();
    return fThreadExit(0);
}
} // namespace Ekr

/*
 * Runs a subclass's body on a system thread and tracks it with one state and two events. Start
 * launches Entry, which registers the thread, signals the start, runs the body unless a stop came
 * first, then signals the end. Where both locks are needed, the control lock is taken before the
 * state lock. The registry redirects the library's error code to a thread-local slot for as long
 * as it exists.
 */
#include "vorn/threads/Thread.hpp"

#include "vorn/base/Output.hpp"
#include "vorn/system/CoreSystem.hpp"
#include "vorn/system/Error.hpp"
#include "vorn/system/Time.hpp"
#include "vorn/threads/TlsSlotManager.hpp"

namespace Vorn
{
Thread::~Thread()
{
    if (mStopOnDestroy)
    {
        RequestStop();
        WaitUntilFinished(-1);
    }
    // A started thread is always joined, so that it never outlives its object.
    if (mStarted)
        mNative.Join();
    mStarted = false;
    mState = THREAD_STOPPED;
}

void Thread::SetStartParameters(S32 priority, U32 stackSize, U64 affinityMask) noexcept
{
    mPriority = priority;
    if (stackSize != 0)
        mStackSize = stackSize;
    mAffinity = affinityMask;
}

bool Thread::Start() noexcept
{
    RecursiveSpinLock::Scope control(mControlLock);
    {
        RecursiveSpinLock::Scope state(mStateLock);
        if (mState != THREAD_STOPPED)
        {
            if (IsOutputEnabled(OUTPUT_ERROR))
                PrintMessage(
                    CATEGORY_ERROR,
                    "[Vorn::Thread] ERROR: Start called for a thread already running or initializing.\n");
            return false;
        }
    }
    // An ended thread reports stopped before it signals its end. Joining it before the events are
    // reset keeps that late signal from marking the new run as finished.
    if (mStarted)
    {
        mNative.Join();
        mStarted = false;
    }
    mStartedEvent.Reset();
    mFinishedEvent.Reset();
    {
        // Set before the system thread exists, since RequestStop ignores a stopped thread and a
        // later write could overwrite the state set by Entry.
        RecursiveSpinLock::Scope state(mStateLock);
        mState = THREAD_SUSPENDED;
    }
    const int result = mNative.Start(&Thread::Entry, this, mStackSize, mAffinity);
    if (result != 0)
    {
        RecursiveSpinLock::Scope state(mStateLock);
        mState = THREAD_STOPPED;
        SetError(MapSystemError(result));
        return false;
    }
    mStarted = true;
    return true;
}

bool Thread::Pause() noexcept
{
    RecursiveSpinLock::Scope control(mControlLock);
    RecursiveSpinLock::Scope state(mStateLock);
    if (mState != THREAD_RUNNING)
        return false;
    mState = THREAD_SUSPENDED;
    return true;
}

bool Thread::Resume() noexcept
{
    RecursiveSpinLock::Scope control(mControlLock);
    RecursiveSpinLock::Scope state(mStateLock);
    if (mState != THREAD_SUSPENDED)
        return false;
    mState = THREAD_RUNNING;
    return true;
}

U64 Thread::GetDefaultAffinityMask() const noexcept
{
    const U32 processors = GetSystemInfo().processorCount;
    // Four processors give (1 << 4) - 1 = 15. Shifting a 64-bit value by 64 is undefined, hence
    // the separate case.
    return processors >= 64 ? ~U64(0) : (U64(1) << processors) - 1;
}

bool Thread::SetAffinityMask(U64 mask) noexcept
{
    RecursiveSpinLock::Scope control(mControlLock);
    if (mask == mAffinity)
        return true;
    if ((mask & GetDefaultAffinityMask()) == 0)
        return false;
    mAffinity = mask;
    // A thread that is not running takes the mask when it starts.
    if (!mStarted || GetState() == THREAD_STOPPED)
        return false;
    // The thread stays joinable until it is joined, which needs the control lock held here.
    int error = 0;
    if (mNative.SetAffinity(mask, error))
        return true;
    if (error != 0)
        SetError(MapSystemError(error));
    return false;
}

bool Thread::WaitUntilStarted(S32 milliseconds) noexcept
{
    return mStartedEvent.Wait(milliseconds);
}

bool Thread::WaitUntilFinished(S32 milliseconds) noexcept
{
    if (!mStarted)
        return true;
    if (!mFinishedEvent.Wait(milliseconds))
        return false;
    // Runs on the waiting thread, once for each wait that succeeds. The system thread stays
    // unjoined until the next Start or the destructor.
    OnStop(-1);
    return true;
}

bool Thread::SetName(const char* name, U32* copied) noexcept
{
    // Stops at 63 to leave room for the terminator in the 64 characters; a null name clears the
    // stored one.
    U32 length = 0;
    if (name)
        while (length < 63 && name[length])
        {
            mName[length] = name[length];
            ++length;
        }
    mName[length] = 0;
    if (copied)
        *copied = length;
    return !name || name[length] == 0;
}

S32 Thread::GetState() noexcept
{
    RecursiveSpinLock::Scope state(mStateLock);
    return mState;
}

void Thread::RequestStop() noexcept
{
    RecursiveSpinLock::Scope state(mStateLock);
    // A stopped thread stays stopped, otherwise the next Start would be refused.
    if (mState != THREAD_STOPPED)
        mState = THREAD_STOP_REQUESTED;
}

void Thread::ApplyName() noexcept
{
    if (!mName[0])
        return;
    Platform::NameCurrentThread(mName);
}

void* Thread::Entry(void* argument)
{
    Thread* thread = static_cast<Thread*>(argument);
    thread->ApplyName();
    ThreadRegistry* registry = CoreSystem::GetThreadRegistry();
    if (!CoreSystem::IsLive(registry))
        registry = nullptr;
    if (registry)
        registry->Register(thread);
    thread->mStartedEvent.Set();
    bool run = false;
    {
        // Test and change share one hold of the lock, so a stop requested meanwhile cannot be
        // overwritten by the running state.
        RecursiveSpinLock::Scope state(thread->mStateLock);
        if (thread->mState != THREAD_STOP_REQUESTED)
        {
            thread->mState = THREAD_RUNNING;
            run = true;
        }
    }
    if (run)
        thread->Run();
    {
        RecursiveSpinLock::Scope state(thread->mStateLock);
        thread->mState = THREAD_STOPPED;
    }
    if (registry)
        registry->Unregister();
    // Signalled after the state change, so a released waiter finds the thread stopped and may
    // start it again.
    thread->mFinishedEvent.Set();
    return nullptr;
}

namespace
{
// The accessor is a plain function without a context argument, so it finds the registry's slot
// here; -1 means there is none.
std::atomic<S32> sErrorSlot{-1};
}

ThreadRegistry::ThreadRegistry(TlsSlotManager& slots) noexcept
    : mSlots(slots), mThreadSlot(slots.Take()), mErrorSlot(slots.Take()), mPreviousAccessor(nullptr)
{
    if (IsValid())
    {
        sErrorSlot.store(mErrorSlot);
        mPreviousAccessor = SetErrorAccessor(&PerThreadErrorAccessor);
    }
}

ThreadRegistry::~ThreadRegistry()
{
    if (IsValid())
    {
        SetErrorAccessor(mPreviousAccessor);
        sErrorSlot.store(-1);
    }
    mSlots.Free(mThreadSlot);
    mSlots.Free(mErrorSlot);
}

void ThreadRegistry::PerThreadErrorAccessor(U32 mode, U32* value)
{
    // The code is kept in the pointer value itself, so nothing is allocated, and a null slot reads
    // as 0.
    const S32 slot = sErrorSlot.load();
    if (mode == 1)
        *value = U32(uintptr_t(TlsSlotManager::GetValue(slot)));
    else
        TlsSlotManager::SetValue(slot, reinterpret_cast<void*>(uintptr_t(*value)));
}

void ThreadRegistry::Register(Thread* thread) noexcept
{
    TlsSlotManager::SetValue(mThreadSlot, thread);
}

void ThreadRegistry::Unregister() noexcept
{
    TlsSlotManager::SetValue(mThreadSlot, nullptr);
}

Thread* ThreadRegistry::GetCurrentThread() const noexcept
{
    return static_cast<Thread*>(TlsSlotManager::GetValue(mThreadSlot));
}
} // namespace Vorn

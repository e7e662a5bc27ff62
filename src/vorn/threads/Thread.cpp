#include "vorn/threads/Thread.hpp"

#include "vorn/base/Output.hpp"
#include "vorn/system/CoreSystem.hpp"
#include "vorn/system/Error.hpp"
#include "vorn/system/Time.hpp"
#include "vorn/threads/TlsSlotManager.hpp"

#include <sched.h>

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
        pthread_join(mHandle, nullptr);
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

namespace
{
// The processors of the mask that the calling thread may use; all of those when the mask names
// none of them (no affinity). False when they cannot be read.
bool ProcessorsOf(U64 mask, cpu_set_t& wanted) noexcept
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0)
        return false;
    CPU_ZERO(&wanted);
    for (int cpu = 0; cpu < 64; ++cpu)
        if ((mask >> cpu) & 1u && CPU_ISSET(cpu, &allowed))
            CPU_SET(cpu, &wanted);
    if (CPU_COUNT(&wanted) == 0)
        wanted = allowed;
    return true;
}
} // namespace

bool Thread::ApplyAffinity(pthread_attr_t* attributes) const noexcept
{
    if (mAffinity == AFFINITY_NOT_SET)
        return true;
    cpu_set_t wanted;
    return ProcessorsOf(mAffinity, wanted) &&
           pthread_attr_setaffinity_np(attributes, sizeof(wanted), &wanted) == 0;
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
    if (mStarted)
    {
        pthread_join(mHandle, nullptr);
        mStarted = false;
    }
    mStartedEvent.Reset();
    mFinishedEvent.Reset();
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    if (mStackSize != 0)
        pthread_attr_setstacksize(&attributes,
                                  mStackSize < PTHREAD_STACK_MIN ? PTHREAD_STACK_MIN : mStackSize);
    ApplyAffinity(&attributes);
    {
        RecursiveSpinLock::Scope state(mStateLock);
        mState = THREAD_SUSPENDED;
    }
    const int result = pthread_create(&mHandle, &attributes, &Thread::Entry, this);
    pthread_attr_destroy(&attributes);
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
    cpu_set_t wanted;
    if (!ProcessorsOf(mask, wanted))
        return false;
    // The handle stays valid until the thread is joined, which needs the control lock held here.
    const int result = pthread_setaffinity_np(mHandle, sizeof(wanted), &wanted);
    if (result != 0)
        SetError(MapSystemError(result));
    return result == 0;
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
    OnStop(-1);
    return true;
}

bool Thread::SetName(const char* name, U32* copied) noexcept
{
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
    if (mState != THREAD_STOPPED)
        mState = THREAD_STOP_REQUESTED;
}

void Thread::ApplyName() noexcept
{
    if (!mName[0])
        return;
    // The system keeps at most 15 characters of a thread's name.
    char shortName[16];
    U32 i = 0;
    for (; i < 15 && mName[i]; ++i)
        shortName[i] = mName[i];
    shortName[i] = 0;
    pthread_setname_np(pthread_self(), shortName);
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
    thread->mFinishedEvent.Set();
    return nullptr;
}

namespace
{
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

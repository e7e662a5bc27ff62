#pragma once

// Thread objects and the registry of the threads that run Vorn code. A thread object owns its
// system thread, which a subclass's Run body drives; Start, Pause, Resume and the affinity calls
// come from the owner's threads under the object's control lock, and the object joins its thread
// before it starts another or goes away. The registry, built by the start-up, gives each running
// thread its object and its current error code through two thread-local slots.

#include "vorn/base/RecursiveSpinLock.hpp"
#include "vorn/base/Types.hpp"
#include "vorn/platform/Threads.hpp"
#include "vorn/threads/Event.hpp"

#include <atomic>

namespace Vorn
{
class TlsSlotManager;

// A thread object: a subclass supplies Run. The thread starts only after its state and affinity are
// set; its body is expected to poll GetState and return when it sees THREAD_STOP_REQUESTED.
class Thread
{
public:
    enum State : S32
    {
        THREAD_STOPPED = 0,
        THREAD_RUNNING = 2,
        THREAD_SUSPENDED = 3,
        THREAD_STOP_REQUESTED = 4,
    };
    static constexpr U64 AFFINITY_NOT_SET = Platform::NativeThread::NO_AFFINITY;

    Thread() noexcept = default;
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Priority, stack size (0 keeps the default) and affinity mask, applied at the next Start.
    void SetStartParameters(S32 priority, U32 stackSize, U64 affinityMask) noexcept;
    // Fails unless the thread is stopped.
    virtual bool Start() noexcept;
    // Pause and resume only move the state between running and suspended; the body decides
    // what a suspended state means to it.
    virtual bool Pause() noexcept;
    virtual bool Resume() noexcept;

    // The lowest n bits, n the number of processors.
    virtual U64 GetDefaultAffinityMask() const noexcept;
    // Keeps the mask unless it names no processor of the default mask. A running thread takes it at
    // once, as the processors of the mask the caller may use (all of those when it names none of
    // them), and the answer is whether that worked; otherwise false, and the mask applies at the
    // next Start.
    bool SetAffinityMask(U64 mask) noexcept;
    U64 GetAffinityMask() const noexcept { return mAffinity; }

    virtual bool WaitUntilStarted(S32 milliseconds) noexcept;
    virtual bool WaitUntilFinished(S32 milliseconds) noexcept;

    // Copies at most 63 characters; answers whether the whole name fit.
    bool SetName(const char* name, U32* copied = nullptr) noexcept;
    const char* GetName() const noexcept { return mName; }

    S32 GetState() noexcept;
    // Moves a started thread to THREAD_STOP_REQUESTED.
    void RequestStop() noexcept;
    bool IsStarted() const noexcept { return mStarted; }

protected:
    virtual void Run() = 0;
    // Called after the body has finished (with -1); false by default.
    virtual bool OnStop(S32) noexcept { return false; }
    // Names the running thread for debuggers; the entry routine calls it first.
    virtual void ApplyName() noexcept;
    // A subclass whose object owns a running body asks for a stop and a wait on destruction.
    void SetStopOnDestroy(bool stop) noexcept { mStopOnDestroy = stop; }

private:
    static void* Entry(void* argument);

    RecursiveSpinLock mStateLock;
    RecursiveSpinLock mControlLock;
    Event mStartedEvent{false, true};
    Event mFinishedEvent{false, true};
    Platform::NativeThread mNative;
    bool mStarted = false;
    S32 mState = THREAD_STOPPED;
    S32 mPriority = 0;
    U64 mAffinity = AFFINITY_NOT_SET;
    U32 mStackSize = 0;
    bool mStopOnDestroy = false;
    char mName[64] = {};
};

// Registers the threads that run Vorn code: each running thread finds its own thread object, and
// its current error code, in two thread-local slots.
class ThreadRegistry
{
public:
    // Takes two slots and installs the per-thread error code.
    explicit ThreadRegistry(TlsSlotManager& slots) noexcept;
    // Restores the previous error accessor and frees both slots.
    ~ThreadRegistry();
    ThreadRegistry(const ThreadRegistry&) = delete;
    ThreadRegistry& operator=(const ThreadRegistry&) = delete;

    void Register(Thread* thread) noexcept;
    void Unregister() noexcept;
    // The calling thread's object, null for a thread Vorn did not start.
    Thread* GetCurrentThread() const noexcept;
    bool IsValid() const noexcept { return mThreadSlot >= 0 && mErrorSlot >= 0; }

private:
    static void PerThreadErrorAccessor(U32 mode, U32* value);

    TlsSlotManager& mSlots;
    S32 mThreadSlot;
    S32 mErrorSlot;
    void (*mPreviousAccessor)(U32, U32*);
};
} // namespace Vorn

#pragma once

// What the core's two halves share: the pools every log statement and packet borrows from, and the
// common base of the halves (an actor tree on one thread, the log context of everything that runs
// there, the entry to the event dispatchers). Each half runs on its own thread; the main half owns
// the shared services.

#include "nimbral/actors/Actor.hpp"
#include "nimbral/base/Timer.hpp"
#include "nimbral/core/CoreSettings.hpp"
#include "nimbral/core/PoolActor.hpp"
#include "nimbral/events/EventDispatcher.hpp"

#include <atomic>

namespace nimbral
{
class LoggerActor;

// What both halves share: the pools every log statement and packet borrows from, and the actors
// that keep them open while the main half is initialised.
struct CoreServices
{
    PoolHolder pools;
    PoolActor bufferPool{pools.GetBuffers()};
    PoolActor linePool{pools.GetLines()};
};

// The common base of the core's two halves: an actor tree named "Nimbral Core" on one thread, the
// log context of everything that runs there, and the entry to the event dispatchers.
class CoreImpl : public ParentActor, public LogContext
{
public:
    CoreImpl(U32 threadIndex, const Timer& clock) noexcept;
    ~CoreImpl() override = default;

    Logger* GetLogger() noexcept override;
    LogOutput* GetLogOutput() noexcept override { return mSettings.logOutput; }
    PoolHolder* GetLinePool() noexcept override { return mServices ? &mServices->pools : nullptr; }
    U32 GetThreadIndex() noexcept override { return mThreadIndex; }
    U32 GetUpdateCount() noexcept override { return mUpdateCount.load(std::memory_order_relaxed); }
    U32 GetClockMilliseconds() noexcept override { return mClock.GetElapsedMilliseconds(); }

    // Holds the network half still while the caller touches its state.
    virtual void Lock() noexcept = 0;
    virtual void Unlock() noexcept = 0;
    virtual bool TryLock() noexcept = 0;

    // Registers with this half's own thread and writes the id into the handler.
    EResult AddHandler(Handler* handler, const char* file = nullptr, S32 line = 0) noexcept;
    EResult AddHandler(S32* idOut, Handler* handler, U32 threadIndex, U32 tag, const char* file = nullptr,
                       S32 line = 0) noexcept;
    // A double reference to an existing id, on that id's thread.
    EResult AddHandlerReference(S32* idOut, S32 existing, U32 tag, const char* file = nullptr,
                                S32 line = 0) noexcept;
    // Ok, and the handler's id becomes -1, when it was registered.
    EResult RemoveHandler(Handler* handler) noexcept;
    EResult RemoveHandler(S32 id) noexcept;
    // The handler behind the id on either thread's table; null for a removed or stale id.
    Handler* FindHandler(S32 id) const noexcept;
    // Delivers at once to a handler of this thread, else queues.
    EResult Invoke(Event* event, S32 target) noexcept;
    // Hands a copy of the event, keeping its requester and cookie, to the target, so that the
    // target's answer goes where the original's would have.
    EResult InvokeCopy(const Event& event, S32 target) noexcept;
    EResult TrySync(LogContext* sender, Event* event, S32 target, S32 mode) noexcept;
    // The main thread's dispatcher, delivering at once when the sender is on the main thread.
    EResult TrySync(LogContext* sender, Event* event, S32 target) noexcept;
    EResult CallHandler(LogContext* sender, const CallRecord& record, void* data, S32 target) noexcept;
    EResult SetEntryLocksEnabled(U32 threadIndex, bool enabled) noexcept;

    void AddProductStep() noexcept { mProductSteps.fetch_add(1, std::memory_order_acq_rel); }
    // Never below 0.
    void RemoveProductStep() noexcept;
    S32 GetProductSteps() const noexcept { return mProductSteps.load(std::memory_order_acquire); }

    EventDispatcher* GetEventDispatcher() const noexcept { return mDispatcher; }
    CoreServices* GetServices() const noexcept { return mServices; }
    const CoreConfig& GetSettings() const noexcept { return mSettings; }
    const Timer& GetClock() const noexcept { return mClock; }
    bool IsLockHeld() const noexcept { return mLockHeld; }

protected:
    // Counts the pass; Failed without an initialised dispatcher.
    EResult OnUpdate(U32 flags) noexcept override;
    bool HasDispatcher() const noexcept { return mDispatcher && mDispatcher->IsInitialised(); }
    DispatcherByThread* OwnDispatcher() const noexcept
    {
        return HasDispatcher() ? mDispatcher->GetDispatcher(mThreadIndex) : nullptr;
    }

    U32 mThreadIndex;
    bool mLockHeld = false;
    CoreConfig mSettings;
    Timer mClock;
    std::atomic<U32> mUpdateCount{0};
    EventDispatcher* mDispatcher = nullptr;
    CoreServices* mServices = nullptr;
    LoggerActor* mLoggerActor = nullptr;
    std::atomic<S32> mProductSteps{0};
};
} // namespace nimbral

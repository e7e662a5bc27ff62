#pragma once

// The per-thread event dispatcher: one thread's handler table and event queue. Any thread may
// register, look up and post without a lock (the table grows in segments that never move, the queue
// is multi-producer, single-consumer); only the owning thread delivers. The dispatcher owns the
// events queued in it until they are delivered, never its handlers.

#include "nimbral/actors/Actor.hpp"
#include "nimbral/events/Handler.hpp"
#include "nimbral/memory/LockFreePool.hpp"

#include <atomic>
#include <cstdint>

namespace nimbral
{
class EventDispatcher;

// What the network thread's dispatcher calls when an event arrives in its empty queue.
class WakeUpTarget
{
public:
    virtual ~WakeUpTarget() = default;
    virtual EResult Wake() noexcept = 0;
};

// The handler table and the event queue of one thread. Any thread may register, look up and post;
// only the owning thread delivers. The slot table grows in segments that never move, so a reader
// on another thread never sees storage freed under it; the queue is a linked multi-producer,
// single-consumer queue that needs only single-word atomics.
class DispatcherByThread
{
public:
    static constexpr U32 MAX_SLOTS = 65536;
    static constexpr U32 FOLLOW_LIMIT = 1024;

    DispatcherByThread(EventDispatcher* owner, U32 threadIndex, U32 sizeExponent) noexcept;
    ~DispatcherByThread();
    DispatcherByThread(const DispatcherByThread&) = delete;
    DispatcherByThread& operator=(const DispatcherByThread&) = delete;

    // Registers a handler, or with doubleRef set a reference to another id (value holds the id).
    EResult AddHandler(S32* idOut, std::uintptr_t value, bool doubleRef, U32 tag, LogContext* core) noexcept;
    EResult RemoveHandler(S32 id, LogContext* core) noexcept;
    // The handler behind the id, following double references; null for a stale or removed id.
    Handler* FindHandler(S32 id) noexcept;
    // Mode 0 always queues; mode 1 delivers at once when the sender runs on this thread.
    EResult Invoke(LogContext* sender, Event* event, S32 target, S32 mode) noexcept;
    EResult CallHandler(LogContext* sender, const CallRecord& record, void* data, S32 target) noexcept;
    // Delivers the events queued when it starts; later ones wait for the next call.
    EResult Dispatch(LogContext* core) noexcept;
    EResult ClearAllHandlerSoftReference(S32 target, LogContext* core) noexcept;
    // Deletes queued events undelivered and reports handlers still registered.
    void Teardown(LogContext* core) noexcept;

    void SetEntryLocksEnabled(bool enabled) noexcept
    {
        mEntryLocks.store(enabled, std::memory_order_relaxed);
    }
    bool AreEntryLocksEnabled() const noexcept { return mEntryLocks.load(std::memory_order_relaxed); }
    void SetWakeUp(WakeUpTarget* target) noexcept { mWakeUp.store(target, std::memory_order_release); }
    U32 GetThreadIndex() const noexcept { return mThreadIndex; }
    U32 GetCapacity() const noexcept { return mCapacity.load(std::memory_order_acquire); }
    U32 GetHandlerCount() const noexcept { return mCount.load(std::memory_order_relaxed); }
    S32 GetQueuedCount() const noexcept { return mQueued.load(std::memory_order_acquire); }

private:
    struct Slot
    {
        std::atomic<U32> entryLock{0};
        std::atomic<U32> currentId{0};
        std::atomic<std::uintptr_t> value{0};
    };
    struct Record
    {
        std::atomic<Record*> next{nullptr};
        Event* event = nullptr;
        S32 target = -1;
    };
    static constexpr U32 MAX_SEGMENTS = 17;

    Slot* SlotAt(U32 index) const noexcept;
    bool MakeSegment(U32 base, U32 count) noexcept;
    void Grow(U32 previousCount) noexcept;
    void LockEntry(Slot& slot) noexcept;
    void UnlockEntry(Slot& slot) noexcept;
    // One handler call and the result rule shared by at-once and queued delivery.
    EResult Deliver(LogContext* sender, Event* event, S32 target) noexcept;
    void PostResult(LogContext* sender, const EResult& result, S32 replyTo, U64 cookie) noexcept;
    void TraceTrySync(LogContext* sender, const Event& event, const char* what, bool withQueue) noexcept;

    void Push(Record* record) noexcept;
    Record* Pop() noexcept;
    Record* TakeRecord() noexcept;

    EventDispatcher* mOwner;
    U32 mThreadIndex;
    U32 mInitialSize;
    std::atomic<Slot*> mSegments[MAX_SEGMENTS] = {};
    std::atomic<U32> mCapacity{0};
    std::atomic<U32> mVectorLock{0};
    std::atomic<U32> mIndexLock{0};
    U32 mNextIndex = 0;
    std::atomic<U32> mCount{0};
    std::atomic<bool> mEntryLocks{true};
    std::atomic<WakeUpTarget*> mWakeUp{nullptr};

    std::atomic<S32> mQueued{0};
    LockFreePool mRecordPool;
    Record mStub;
    std::atomic<Record*> mTail{&mStub};
    Record* mHead = &mStub; // consumer only
};

// The initialisation parameter of the event dispatcher actor: each thread's table starts with
// 2 to this power slots.
class EventDispatcherInitParams : public ActorParam
{
public:
    NIMBRAL_DYNAMIC_TYPE(EventDispatcherInitParams, "nimbral::EventDispatcherInitParams", ActorParam)
    explicit EventDispatcherInitParams(U32 exponent = 14) noexcept : sizeExponent(exponent) {}
    U32 sizeExponent;
};

// The actor that owns the dispatchers of the main thread (0) and the network thread (1).
class EventDispatcher : public PlainActor
{
public:
    using TeardownCallback = void (*)(EventDispatcher& dispatcher, void* userData);

    EventDispatcher() noexcept = default;
    ~EventDispatcher() override;

    DispatcherByThread* GetDispatcher(U32 threadIndex) const noexcept
    {
        return threadIndex < 2 ? mDispatchers[threadIndex] : nullptr;
    }
    // Routed by the target's thread bits.
    EResult Invoke(LogContext* sender, Event* event, S32 target, S32 mode) noexcept;
    EResult AddHandler(S32* idOut, Handler* handler, U32 threadIndex, U32 tag, LogContext* core) noexcept;
    // A double reference to an existing id, registered with that id's thread.
    EResult AddHandlerReference(S32* idOut, S32 existing, U32 tag, LogContext* core) noexcept;
    EResult RemoveHandler(S32 id, LogContext* core) noexcept;
    Handler* FindHandler(S32 id) const noexcept;
    EResult SetWakeUp(U32 threadIndex, WakeUpTarget* target) noexcept;
    // Runs at teardown, before the dispatchers are freed; without one the dispatchers tear down alone.
    void SetTeardownCallback(TeardownCallback callback, void* userData) noexcept
    {
        mTeardownCallback = callback;
        mTeardownUserData = userData;
    }
    // Tears both dispatchers down (reporting through the context) and frees them.
    void FreeDispatchers(LogContext* core) noexcept;

protected:
    EResult OnInit(ActorParam* params, ActorResult*) noexcept override;
    EResult OnTeardown() noexcept override;

private:
    DispatcherByThread* mDispatchers[2] = {nullptr, nullptr};
    TeardownCallback mTeardownCallback = nullptr;
    void* mTeardownUserData = nullptr;
};
} // namespace nimbral

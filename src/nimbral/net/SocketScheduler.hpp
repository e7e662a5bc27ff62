#pragma once

// The network thread's readiness wait over every registered socket, the listener interface it
// tells, and the wake-up event that cuts the wait short. The scheduler holds pointers to sockets,
// listeners and the wake-up event that it does not own and is used by the network thread alone;
// any thread may wake it.

#include "nimbral/actors/Actor.hpp"
#include "nimbral/events/EventDispatcher.hpp"
#include "nimbral/net/Socket.hpp"
#include "nimbral/platform/SocketWait.hpp"
#include "nimbral/platform/WakeEvent.hpp"
#include "vorn/containers/Map.hpp"

#include <atomic>
#include <vector>

namespace nimbral
{
// What a socket's owner is told when the scheduler finds the socket ready.
class SocketListener
{
public:
    virtual ~SocketListener() = default;
    virtual EResult OnException(Socket& socket) noexcept = 0;
    virtual EResult OnRead(Socket& socket) noexcept = 0;
    virtual EResult OnWrite(Socket& socket) noexcept = 0;
    // False for a socket registered only to end the network thread's wait, whose owner reads it
    // in its own update: an update without a wait does not ask the system about it.
    virtual bool TakesReadiness() const noexcept { return true; }
    // How long, in milliseconds, until the owner's update can read the socket: while above 0 the
    // socket is left out of the wait, which then lasts no longer. A datagram that waits for a
    // paced update would otherwise end every wait at once until that update.
    virtual U32 GetReadDelayMs() const noexcept { return 0; }
};

// What cuts the network thread's wait short: a thread that queues an event into the network
// thread's empty queue asks it to wake. The event is signalled only while the scheduler waits; a
// request made while it runs makes its next wait end at once. Nothing is sent anywhere.
class WakeUpEvent : public WakeUpTarget
{
public:
    WakeUpEvent() noexcept = default;

    // OpenFailure when the system gives no event.
    EResult Open() noexcept;
    // Call once no thread can wake it any more.
    EResult Close() noexcept;
    bool IsOpen() const noexcept { return mEvent.IsOpen(); }
    // Any thread. Always Ok.
    EResult Wake() noexcept override;
    // How many times a wake had to signal the event (the scheduler was waiting).
    U32 GetSignalCount() const noexcept { return mSignals.load(std::memory_order_relaxed); }
    // Whether the scheduler is inside its wait.
    bool IsWaiting() const noexcept { return mWaiting.load(std::memory_order_seq_cst); }

    // The scheduler's side, around its wait on GetHandle with its sockets: false from BeginWait
    // when a wake came since the last wait (the wait then takes no time); Drain once the handle
    // was found readable.
    int GetHandle() const noexcept { return mEvent.GetHandle(); }
    bool BeginWait() noexcept;
    void EndWait() noexcept;
    void Drain() noexcept { mEvent.Drain(); }

private:
    platform::WakeEvent mEvent;
    // A wake and the wait's start each write their flag, then read the other's: either the waker
    // sees the wait and signals, or the wait sees the request and does not wait.
    std::atomic<bool> mWaiting{false};
    std::atomic<bool> mRequested{false};
    std::atomic<bool> mSignalled{false};
    std::atomic<U32> mSignals{0};
};

// The network thread's readiness wait: every update waits up to the wait time on the registered
// sockets (but those whose owners cannot read them yet) with one poll and then tells each listener
// what its socket is ready for. Used only by the thread that runs the network half's update; there
// is no lock.
class SocketScheduler : public PlainActor
{
public:
    explicit SocketScheduler(LogContext* owner = nullptr) noexcept : mOwner(owner) {}
    ~SocketScheduler() override;

    // A handle already registered keeps its first listener. Always Ok.
    EResult AddSocket(Socket* socket, SocketListener* listener) noexcept;
    // Remove a socket before closing it: its handle names the registration. Always Ok.
    EResult RemoveSocket(Socket* socket) noexcept;
    void SetWaitTime(U32 milliseconds) noexcept { mWaitMilliseconds = milliseconds; }
    U32 GetWaitTime() const noexcept { return mWaitMilliseconds; }
    U32 GetSocketCount() const noexcept { return mRegistrations.Count(); }
    // How many times the scheduler has asked the system to wait.
    U32 GetWaitCount() const noexcept { return mWaitCount; }
    void SetOwner(LogContext* owner) noexcept { mOwner = owner; }
    // The event whose wake ends a wait early (null: each wait runs its time).
    void SetWakeUp(WakeUpEvent* wake) noexcept { mWakeUp = wake; }

protected:
    // One wait-and-notify pass; the flags are not used.
    EResult OnUpdate(U32 flags) noexcept override;
    EResult OnShutdown() noexcept override;

private:
    struct Registration
    {
        Socket* socket;
        SocketListener* listener;
    };
    struct Ready
    {
        int handle;
        bool read;
        bool exception;
    };
    template <class Build>
    void Log(S32 level, Build build) const noexcept;
    void Notify(const Ready& ready, bool exception) noexcept;

    LogContext* mOwner;
    WakeUpEvent* mWakeUp = nullptr;
    Vorn::Map<int, Registration> mRegistrations;
    platform::SocketWaitSet mWorkspace;
    std::vector<Ready> mReady;
    U32 mWaitMilliseconds = 0;
    U32 mWaitCount = 0;
};
} // namespace nimbral

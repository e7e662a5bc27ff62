#pragma once

// The network thread's readiness wait over every registered socket, the listener interface it
// tells, and the loopback wake-up socket that cuts the wait short. The scheduler holds pointers to
// sockets and listeners it does not own and is used by the network thread alone; any thread may
// wake it.

#include "nimbral/actors/Actor.hpp"
#include "nimbral/events/EventDispatcher.hpp"
#include "nimbral/net/Socket.hpp"
#include "nimbral/platform/SocketWait.hpp"
#include "vorn/containers/Map.hpp"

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
};

// The network thread's readiness wait: every update waits up to the wait time on all registered
// sockets with one poll and then tells each listener what its socket is ready for. Used only by
// the thread that runs the network half's update; there is no lock.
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
    Vorn::Map<int, Registration> mRegistrations;
    platform::SocketWaitSet mWorkspace;
    std::vector<Ready> mReady;
    U32 mWaitMilliseconds = 0;
    U32 mWaitCount = 0;
};

// The loopback datagram socket that cuts the network thread's wait short: a thread that queues an
// event into the network thread's empty queue sends it one byte.
class WakeUpSocket : public WakeUpTarget, public SocketListener
{
public:
    explicit WakeUpSocket(LogContext* owner = nullptr) noexcept : mSocket(owner, Socket::UDP) {}

    // Opens, makes non-blocking and binds 127.0.0.1 at the port (0 for any).
    EResult Open(bool detachStatistics, U16 port) noexcept;
    EResult Close() noexcept;
    // Sends the wake-up byte to itself; a failed send is ignored.
    EResult Wake() noexcept override;
    // Drains what arrived: one read, repeated only while a read fills the whole buffer.
    EResult OnRead(Socket& socket) noexcept override;
    EResult OnException(Socket&) noexcept override { return EResult::Ok; }
    EResult OnWrite(Socket&) noexcept override { return EResult::Ok; }
    Socket& GetSocket() noexcept { return mSocket; }

private:
    static constexpr S32 DRAIN_BUFFER = 1500;
    Socket mSocket;
};
} // namespace nimbral

#pragma once

// What the punch client's network side needs of the thread it runs on: log, clock, timers, socket
// scheduler, event delivery and a random source. An interface the host's owner implements and keeps
// alive while the client runs.

#include "nimbral/events/Handler.hpp"

namespace nimbral
{
class LogContext;
class SocketInterceptor;
class SocketScheduler;
class TimerActor;
} // namespace nimbral

namespace nimbral::punch
{
// What the punch client's network side needs of the thread it runs on: the log, the clock, the
// timers, the socket scheduler, the event delivery and a random source. The product's network half
// gives the core's; tests give their own with an injected clock.
class PunchHost
{
public:
    virtual ~PunchHost() = default;
    virtual LogContext* GetLogContext() noexcept = 0;
    virtual U32 GetClockMilliseconds() noexcept = 0;
    virtual TimerActor* GetTimers() noexcept = 0;
    virtual SocketScheduler* GetSocketScheduler() noexcept = 0;
    // Hands a copy of the event to the handler; the reference -1 answers "Invalid handler reference id".
    virtual EResult Deliver(const Event& event, S32 refId) noexcept = 0;
    virtual EResult AddHandler(Handler& handler) noexcept = 0;
    virtual EResult RemoveHandler(Handler& handler) noexcept = 0;
    virtual U32 NextRandom() noexcept = 0;
    // Attached to the sockets the punch client opens (null: plain sockets).
    virtual SocketInterceptor* GetSocketObserver() noexcept { return nullptr; }
};
} // namespace nimbral::punch

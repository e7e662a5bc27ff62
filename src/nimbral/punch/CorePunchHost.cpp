/*
 * Forwards what the punch state machines need to the network half of a core, so that they depend
 * on the host interface alone.
 */
#include "nimbral/punch/CorePunchHost.hpp"

#include "nimbral/core/CoreImplNetwork.hpp"

namespace nimbral::punch
{
LogContext* CorePunchHost::GetLogContext() noexcept
{
    return &mCore;
}

U32 CorePunchHost::GetClockMilliseconds() noexcept
{
    return mCore.GetClockMilliseconds();
}

TimerActor* CorePunchHost::GetTimers() noexcept
{
    return mCore.GetTimerActor();
}

SocketScheduler* CorePunchHost::GetSocketScheduler() noexcept
{
    return mCore.GetSocketScheduler();
}

EResult CorePunchHost::Deliver(const Event& event, S32 refId) noexcept
{
    // A reference of -1 means no receiver and fails here; ReportSuccess relies on this, as it
    // calls without a test of its own.
    if (refId == -1)
        return EResult::InvalidHandlerReferenceId;
    return mCore.InvokeCopy(event, refId);
}

EResult CorePunchHost::AddHandler(Handler& handler) noexcept
{
    return mCore.AddHandler(&handler, __FILE__, __LINE__);
}

EResult CorePunchHost::RemoveHandler(Handler& handler) noexcept
{
    return mCore.RemoveHandler(&handler);
}
} // namespace nimbral::punch

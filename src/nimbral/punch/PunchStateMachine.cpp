#include "nimbral/punch/PunchStateMachine.hpp"

namespace nimbral::punch
{
PunchStateMachine::PunchStateMachine(PunchHost& host, const char* name, LogChannelIndex channel) noexcept
    : StateMachine(host.GetLogContext(), name, LogChannel(channel)), mHost(host), mChannel(channel)
{
}

void PunchStateMachine::StartTimer(const U32& timer, U32 milliseconds) noexcept
{
    // A duration of 0 would fire on every update; the shortest one-shot wait is 1 ms.
    if (TimerActor* timers = mHost.GetTimers())
        timers->SetTimer(this, &timer, milliseconds ? milliseconds : 1);
}

void PunchStateMachine::StopTimer(const U32& timer) noexcept
{
    if (TimerActor* timers = mHost.GetTimers())
        timers->KillTimer(this, &timer);
}
} // namespace nimbral::punch

#pragma once

// The common ground of the punch client's protocol machines: a state machine on the host's log with
// named one-shot timers. A machine owns its timers (killed when it goes) and runs on the network
// thread.

#include "nimbral/core/StateMachine.hpp"
#include "nimbral/core/TimerActor.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/log/Logger.hpp"
#include "nimbral/punch/PunchHost.hpp"

// An event of a machine's family that adds no field: "nimbral::punch::<family>::<name>".
#define NIMBRAL_PUNCH_MACHINE_EVENT(Family, Name, Base)                                                      \
    class Name : public Base                                                                                 \
    {                                                                                                        \
    public:                                                                                                  \
        NIMBRAL_DYNAMIC_TYPE(Name, "nimbral::punch::" Family "::" #Name, Base)                               \
        Event* Clone() const noexcept override { return CloneAs(*this); }                                    \
    };

namespace nimbral::punch
{
// The common ground of the punch client's three protocol machines: a table-driven StateMachine on
// the host's log, actions that are member functions, and named one-shot timers whose expiry the
// machine turns into events. Destroying a machine kills its pending timers (TimerClient).
class PunchStateMachine : public StateMachine, public TimerClient
{
public:
    PunchStateMachine(PunchHost& host, const char* name, LogChannelIndex channel) noexcept;

    // The timer's name id has expired.
    virtual void OnTimerExhausted(U32 timer) noexcept = 0;
    void OnTimer(const U32* idLocation) noexcept override { OnTimerExhausted(*idLocation); }

protected:
    // A transition action bound to a member function of the machine.
    template <class Machine>
    class MemberAction : public StateAction
    {
    public:
        using Function = EResult (Machine::*)(Event&);
        MemberAction(Machine& machine, Function function) noexcept : mMachine(machine), mFunction(function) {}
        EResult Execute(Event& event) noexcept override { return (mMachine.*mFunction)(event); }
        StateAction* Clone() const noexcept override { return NewObject<MemberAction>(mMachine, mFunction); }

    private:
        Machine& mMachine;
        Function mFunction;
    };
    template <class Machine, class EventType>
    void Add(const NameId& from, EResult (Machine::*action)(Event&), const NameId& to) noexcept
    {
        AddTransition(from, EventType::GetStaticType(),
                      MemberAction<Machine>(static_cast<Machine&>(*this), action), to);
    }

    // The timer is named by the id at the location, which must live as long as the machine.
    void StartTimer(const U32& timer, U32 milliseconds) noexcept;
    void StopTimer(const U32& timer) noexcept;
    bool IsIn(const NameId& state) const noexcept { return GetCurrentStateId() == state.GetId(); }

    template <class Build>
    void Log(S32 level, Build build) const noexcept
    {
        WriteLogLine(mHost.GetLogContext(), LogChannel(mChannel), level, build);
    }

    PunchHost& mHost;
    LogChannelIndex mChannel;
};
} // namespace nimbral::punch

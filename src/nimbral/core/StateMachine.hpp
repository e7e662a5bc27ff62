#pragma once

// A table-driven state machine over name-id states, with transitions keyed by the incoming event's
// type. It owns its table, not the actions it calls; used by one thread, without a lock.

#include "nimbral/events/Event.hpp"
#include "vorn/containers/Map.hpp"
#include "vorn/text/String.hpp"

namespace nimbral
{
class LogContext;

// What a transition runs with the event that triggered it.
class StateAction
{
public:
    virtual ~StateAction() = default;
    virtual EResult Execute(Event& event) noexcept = 0;
    virtual StateAction* Clone() const noexcept = 0;
};

// A table-driven state machine: states are name ids, transitions are keyed by the run-time type of
// the incoming event, and a transition whose action succeeds moves the machine to its target.
// Changes are traced at level 4 on the owner's channel. Used by one thread; no lock.
class StateMachine
{
public:
    static constexpr U32 NO_STATE = 0xFFFFFFFFu;

    StateMachine(LogContext* context, const char* name, const NameId& channel) noexcept;
    virtual ~StateMachine();
    StateMachine(const StateMachine&) = delete;
    StateMachine& operator=(const StateMachine&) = delete;

    // A state that exists already is kept as it is.
    void AddState(const NameId& state) noexcept;
    // The first transition for a state and event type stays; the action is copied.
    void AddTransition(const NameId& state, const DynamicType& eventType, const StateAction& action,
                       const NameId& target) noexcept;
    // Only when there is no current state yet.
    void SetInitialState(const NameId& state) noexcept;
    // NO_STATE leaves the machine without a state; an unknown id changes nothing.
    void ChangeState(U32 stateId) noexcept;
    void ChangeState(const NameId& state) noexcept { ChangeState(state.GetId()); }
    void ProcessEvent(Event& event) noexcept;

    // NO_STATE when there is none.
    U32 GetCurrentStateId() const noexcept;
    const char* GetCurrentStateName() const noexcept;

protected:
    virtual void OnEnterState(U32) noexcept {}
    virtual void OnLeaveState(U32) noexcept {}
    virtual void OnUnhandledEvent(U32, Event&) noexcept {}

private:
    struct Transition
    {
        StateAction* action;
        NameId target;
    };
    struct State
    {
        NameId id;
        Vorn::Map<U32, Transition> transitions;
    };
    template <class Build>
    void Trace(Build build) noexcept;

    LogContext* mContext;
    NameId mChannel;
    Vorn::String mName;
    Vorn::Map<U32, State*> mStates;
    State* mCurrent = nullptr;
};
} // namespace nimbral

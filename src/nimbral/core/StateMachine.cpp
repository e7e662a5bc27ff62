#include "nimbral/core/StateMachine.hpp"

#include "nimbral/base/TextUtil.hpp"
#include "nimbral/log/Logger.hpp"

namespace nimbral
{
StateMachine::StateMachine(LogContext* context, const char* name, const NameId& channel) noexcept
    : mContext(context), mChannel(channel), mName(name ? name : "")
{
}

StateMachine::~StateMachine()
{
    for (auto& state : mStates)
    {
        for (auto& transition : state.second->transitions)
            DeleteObject(transition.second.action);
        DeleteObject(state.second);
    }
}

template <class Build>
void StateMachine::Trace(Build build) noexcept
{
    WriteLogLine(mContext, mChannel, LOG_TRACE,
                 [&](Vorn::String& line)
                 {
                     line << "StateMachine " << mName;
                     build(line);
                 });
}

void StateMachine::AddState(const NameId& state) noexcept
{
    if (mStates.Contains(state.GetId()))
        return;
    State* record = NewObject<State>();
    if (!record)
        return;
    record->id = state;
    if (!mStates.Insert(state.GetId(), record).second)
        DeleteObject(record);
}

void StateMachine::AddTransition(const NameId& state, const DynamicType& eventType, const StateAction& action,
                                 const NameId& target) noexcept
{
    auto found = mStates.Find(state.GetId());
    if (found == mStates.End() || eventType.GetDepth() == 0)
        return;
    const U32 typeId = eventType.GetEntry(eventType.GetDepth() - 1).GetId();
    if (found->second->transitions.Contains(typeId))
        return;
    StateAction* copy = action.Clone();
    if (copy && !found->second->transitions.Insert(typeId, Transition{copy, target}).second)
        DeleteObject(copy);
}

void StateMachine::SetInitialState(const NameId& state) noexcept
{
    if (!mCurrent)
        ChangeState(state.GetId());
}

void StateMachine::ChangeState(U32 stateId) noexcept
{
    if (mCurrent && mCurrent->id.GetId() == stateId)
        return;
    if (stateId == NO_STATE)
    {
        mCurrent = nullptr;
        return;
    }
    auto found = mStates.Find(stateId);
    if (found == mStates.End())
        return;
    State* next = found->second;
    Trace(
        [&](Vorn::String& line)
        {
            line << " change from State(" << (mCurrent ? mCurrent->id.GetText() : "InvalidID")
                 << ") to State(" << next->id.GetText() << ").";
        });
    mCurrent = next;
}

void StateMachine::ProcessEvent(Event& event) noexcept
{
    if (!mCurrent)
        return;
    const DynamicType& type = event.GetType();
    const U32 typeId = type.GetDepth() ? type.GetEntry(type.GetDepth() - 1).GetId() : 0;
    auto found = mCurrent->transitions.Find(typeId);
    if (found == mCurrent->transitions.End())
    {
        OnUnhandledEvent(typeId, event);
        return;
    }
    const Transition& transition = found->second;
    Trace(
        [&](Vorn::String& line)
        {
            line << " process event(" << type.GetName() << ") from State(" << mCurrent->id.GetText()
                 << ") to State(" << transition.target.GetText() << ").";
        });
    const NameId target = transition.target;
    const EResult result = transition.action->Execute(event);
    // The action may have changed the state: compare with the state the machine is in now.
    if (result.HasSucceeded() && mCurrent && mCurrent->id.GetId() != target.GetId())
    {
        OnLeaveState(mCurrent->id.GetId());
        OnEnterState(target.GetId());
        ChangeState(target.GetId());
    }
}

U32 StateMachine::GetCurrentStateId() const noexcept
{
    return mCurrent ? mCurrent->id.GetId() : NO_STATE;
}

const char* StateMachine::GetCurrentStateName() const noexcept
{
    return mCurrent ? mCurrent->id.GetText() : nullptr;
}
} // namespace nimbral

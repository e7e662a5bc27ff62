#include "nimbral/objects/CAgentCommand.hpp"

#include "nimbral/log/LogChannels.hpp"
#include "nimbral/log/Logger.hpp"
#include "nimbral/objects/AgentMemento.hpp"
#include "nimbral/objects/SerializationRecords.hpp"
#include "nimbral/stream/BitStream.hpp"

namespace nimbral::sonvel
{
namespace
{
AgentMemento* AsMemento(Agent& agent) noexcept
{
    return IsA<AgentMemento>(agent) ? static_cast<AgentMemento*>(&agent) : nullptr;
}

void TraceExecute(LogContext* engine, const char* name, U32 index) noexcept
{
    WriteLogLine(engine, LogChannel(LOG_NETOBJECTSERIALIZE), LOG_INFO,
                 [&](Vorn::String& line) { line << name << "::Execute (ProtocolIndex " << index << ")"; });
}
} // namespace

EResult CAddSessionPeer::Visit(LogContext* engine, U32, Agent& agent) noexcept
{
    agent.OnSessionPeerDiscovered(engine, mSessionRefId, mPeer, mRecordArg, mConnection);
    return EResult::Ok;
}

EResult CRemoveSessionPeer::Visit(LogContext* engine, U32, Agent& agent) noexcept
{
    agent.OnSessionPeerRemoved(engine, mSessionRefId, mPeer);
    return EResult::Ok;
}

EResult CUpdate::Visit(LogContext* engine, U32, Agent& agent) noexcept
{
    agent.Update(engine);
    return EResult::Ok;
}

EResult CSynchronize::Visit(LogContext* engine, U32 index, Agent& agent) noexcept
{
    TraceExecute(engine, "CSynchronize", index);
    AgentMemento* memento = AsMemento(agent);
    if (!memento || mRole != 0)
    {
        agent.Synchronize(engine, mObjectRefId);
        return EResult::Ok;
    }
    const bool pull = memento->GetEntry() && memento->GetEntry()->kind == AgentMemento::KIND_PULL;
    if (!memento->IsFirstSamplingDone() || pull || memento->IsForceSynchronize())
        agent.Synchronize(engine, mObjectRefId);
    return EResult::Ok;
}

EResult CIsSerializationNeeded::Visit(LogContext* engine, U32 index, Agent& agent) noexcept
{
    if (agent.IsSerializationNeeded(engine, mPeer))
    {
        anyNeeded = true;
        neededMask |= 1u << (index % 32);
    }
    return EResult::Ok;
}

EResult CIsSerializationPeriodValid::Visit(LogContext* engine, U32 index, Agent& agent) noexcept
{
    const U32 bit = 1u << (index % 32);
    if (!(mCandidates & bit))
        return EResult::Ok;
    if (agent.IsSerializationPeriodValid(engine, mPeer, nullptr, 1.0f, mPriority, mPriorityApplies, mForce))
        validMask |= bit;
    else
        allValid = false;
    return EResult::Ok;
}

EResult CSerialize::Visit(LogContext* engine, U32 index, Agent& agent) noexcept
{
    TraceExecute(engine, "CSerialize", index);
    const U32 bit = 1u << (index % 32);
    if (!(mMask & bit))
        return EResult::Ok;
    const U32 start = mStream.GetWritePosition();
    agent.NetSerialize(engine, &mRecord, mPeer, mStream);
    if (mStream.GetWritePosition() == start)
        return EResult::Ok;
    if (mStream.GetWritePosition() > mRecord.bitLimit)
        mStream.SetWritePosition(start);
    else
        writtenMask |= bit;
    return EResult::Ok;
}

EResult CDeserialize::Visit(LogContext* engine, U32 index, Agent& agent) noexcept
{
    if (!(mMask & (1u << (index % 32))))
        return EResult::Ok;
    return agent.NetDeserialize(engine, &mRecord, mPeer, mStream);
}

EResult CActivationMemento::Visit(LogContext* engine, U32 index, Agent& agent) noexcept
{
    AgentMemento* memento = AsMemento(agent);
    if (!memento)
        return EResult::Ok;
    const U32 bit = 1u << (index % 32);
    if (mRole == 0)
    {
        memento->ActivateMemento(engine, mActivate);
        if (mActivate)
            activatedMask |= bit;
        else
            deactivatedMask |= bit;
    }
    else
        memento->ActivateMemento(engine, (deactivatedMask & bit) == 0);
    return EResult::Ok;
}

EResult CForceSynchronizeMemento::Visit(LogContext* engine, U32, Agent& agent) noexcept
{
    if (AgentMemento* memento = AsMemento(agent))
        memento->SynchronizeMemento(engine);
    return EResult::Ok;
}

EResult CSetRefreshRate::Visit(LogContext* engine, U32, Agent& agent) noexcept
{
    AgentMemento* memento = AsMemento(agent);
    if (memento && mRole == 0)
        memento->SetRefreshRate(engine, mPeer, mMinimum, mMaximum, mThird);
    return EResult::Ok;
}
} // namespace nimbral::sonvel

/*
 * Builds, walks and tears down the agents of one object: a message agent held as a member in slot
 * 0, and one heap-allocated memento agent per protocol entry from slot 1 on. Visits and lookups
 * rely on that layout to tell the two kinds apart without a type check. Teardown reuses the
 * visiting code with a visitor that destroys what it visits.
 */
#include "nimbral/objects/AgentSet.hpp"

#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/objects/AgentMemento.hpp"

namespace nimbral::sonvel
{
namespace
{
// Releases and destroys the memento agents it visits.
class ReleasingAgentVisitor : public AgentVisitor
{
public:
    // Releases before deleting, and leaves a dangling pointer in the set's slot, so the caller
    // must clear the list afterwards.
    EResult Visit(LogContext* engine, U32, Agent& agent) noexcept override
    {
        agent.Release(engine);
        DeleteObject(&agent);
        return EResult::Ok;
    }
};
} // namespace

AgentSet::~AgentSet()
{
    ReleaseAgents(nullptr);
}

EResult AgentSet::CreateAgents(LogContext* engine, const ObjectTypeRecord& type) noexcept
{
    // A second creation fails until ReleaseAgents has reset the flag.
    if (mCreated)
        return EResult::Failed;
    mEmpty = 0;
    mUnicast[0] = mUnicast[1] = type.hasUnicast ? 1 : 0;
    // One slot more than the mementos, for the message agent.
    mAgents.Reserve(type.mementos.Count() + 1);
    mMessageAgent.Initialize(engine);
    mAgents.PushBack(&mMessageAgent);
    mMessageAgent.SetProtocolTables(&type.broadcastAndUnicast, &type.messages);
    for (const ProtocolEntry& entry : type.mementos)
    {
        // A set that cannot be made whole is taken back, so that a later creation starts clean.
        auto* agent = NewObject<AgentMemento>(mOwner, entry.mementoParameters);
        if (!agent)
        {
            ReleaseAgents(engine);
            return EResult::Failed;
        }
        agent->Initialize(engine);
        // A memento type that cannot be made leaves the agent without members, logged.
        agent->InitializeFromEntry(engine, entry);
        mAgents.PushBack(agent);
        // The bit is the agent's slot modulo 32: the first memento sits in slot 1 and sets bit 1,
        // while slot 33 would share that bit.
        mMementoMask |= 1u << ((mAgents.Count() - 1) % 32);
    }
    mCreated = 1;
    return EResult::Ok;
}

EResult AgentSet::VisitAgents(LogContext* engine, U32 selection, AgentVisitor& visitor,
                              bool continueOnFailure) noexcept
{
    const bool message = (selection & (SELECT_ALL | SELECT_MESSAGE)) != 0;
    const bool mementos = (selection & (SELECT_ALL | SELECT_MEMENTOS)) != 0;
    if (!message && !mementos)
        return EResult::Ok;
    bool failed = false;
    // A releasing visit destroys agents: walk a fixed count over the slots as they were.
    const U32 count = mAgents.Count();
    for (U32 index = 0; index < count; ++index)
    {
        // Slot 0 answers to the message selection, every later slot to the memento selection.
        if (index == 0 ? !message : !mementos)
            continue;
        if (visitor.Visit(engine, index, *mAgents[index]).GetCode() < 0)
        {
            // Without continueOnFailure the first failure ends the walk and later agents aren't
            // visited; with it all selected agents are visited and the failure is reported at the
            // end.
            if (!continueOnFailure)
                return EResult::Failed;
            failed = true;
        }
    }
    return failed ? EResult(EResult::Failed) : EResult(EResult::Ok);
}

EResult AgentSet::VisitMementoAgent(LogContext* engine, U32 entryId, AgentVisitor& visitor) noexcept
{
    // Starts at 1 because the cast below would be wrong for the message agent. Agents without an
    // entry are passed over, and an id that matches none gives Ok.
    for (U32 index = 1; index < mAgents.Count(); ++index)
    {
        const auto* agent = static_cast<const AgentMemento*>(mAgents[index]);
        if (agent->GetEntry() && agent->GetEntry()->entryId.GetId() == entryId)
            return visitor.Visit(engine, index, *mAgents[index]);
    }
    return EResult::Ok;
}

void AgentSet::ReleaseAgents(LogContext* engine) noexcept
{
    // Only the memento agents are deleted; the message agent is a member and is merely released.
    if (mAgents.Count() > 1)
    {
        ReleasingAgentVisitor releasing;
        VisitAgents(engine, SELECT_MEMENTOS, releasing, true);
    }
    mAgents.Clear();
    mEmpty = 1;
    if (mCreated)
        mMessageAgent.Release(engine);
    mMementoMask = 0;
    mCreated = 0;
}

EResult ReadMementoAgentVisitor::Visit(LogContext* engine, U32, Agent& agent) noexcept
{
    if (!IsA<AgentMemento>(agent))
        return EResult::Ok;
    return static_cast<AgentMemento&>(agent).ReportMemento(engine, mObjectRefId, mForce);
}
} // namespace nimbral::sonvel

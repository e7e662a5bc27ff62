#pragma once

// The agents of one net object and the visitors that walk them. The set owns its agents. Network
// thread only.

#include "nimbral/objects/AgentMessage.hpp"

#include "vorn/containers/Vector.hpp"

namespace nimbral::sonvel
{
class AgentMemento;

// What visits the agents of one object, one at a time.
class AgentVisitor
{
public:
    virtual ~AgentVisitor() = default;
    virtual EResult Visit(LogContext* engine, U32 index, Agent& agent) noexcept = 0;
};

// The agents of one net object: the message agent at index 0 and one memento agent per memento
// entry of the object's type after it.
class AgentSet
{
public:
    // Selection bits of VisitAgents.
    static constexpr U32 SELECT_ALL = 1;
    static constexpr U32 SELECT_MESSAGE = 2;
    static constexpr U32 SELECT_MEMENTOS = 4;

    explicit AgentSet(NetObject& owner) noexcept : mMessageAgent(owner), mOwner(owner) {}
    ~AgentSet();
    AgentSet(const AgentSet&) = delete;
    AgentSet& operator=(const AgentSet&) = delete;

    // Failed when the agents exist already; a memento agent that cannot be made fails the whole.
    EResult CreateAgents(LogContext* engine, const ObjectTypeRecord& type) noexcept;
    // Visits the selected agents in index order; a failed visit is Failed, at once unless
    // continuing was asked.
    EResult VisitAgents(LogContext* engine, U32 selection, AgentVisitor& visitor,
                        bool continueOnFailure) noexcept;
    // The memento agent of the entry; Ok without a visit when the object has none.
    EResult VisitMementoAgent(LogContext* engine, U32 entryId, AgentVisitor& visitor) noexcept;
    void ReleaseAgents(LogContext* engine) noexcept;

    U32 GetAgentCount() const noexcept { return mAgents.Count(); }
    Agent* GetAgent(U32 index) const noexcept { return index < mAgents.Count() ? mAgents[index] : nullptr; }
    AgentMessage& GetMessageAgent() noexcept { return mMessageAgent; }
    const AgentMessage& GetMessageAgent() const noexcept { return mMessageAgent; }
    U32 GetMementoMask() const noexcept { return mMementoMask; }
    bool IsCreated() const noexcept { return mCreated != 0; }
    bool IsEmpty() const noexcept { return mEmpty != 0; }
    bool HasUnicast() const noexcept { return mUnicast[0] != 0; }

private:
    Vorn::Vector<Agent*> mAgents;
    U32 mMementoMask = 0;
    AgentMessage mMessageAgent;
    U8 mCreated = 0;
    NetObject& mOwner;
    U8 mUnicast[2] = {0, 0};
    U8 mEmpty = 1;
};

// Asks every memento agent it visits to report its memento to the application.
class ReadMementoAgentVisitor : public AgentVisitor
{
public:
    ReadMementoAgentVisitor(S32 objectRefId, bool force) noexcept : mObjectRefId(objectRefId), mForce(force)
    {
    }
    EResult Visit(LogContext* engine, U32 index, Agent& agent) noexcept override;

private:
    S32 mObjectRefId;
    bool mForce;
};
} // namespace nimbral::sonvel

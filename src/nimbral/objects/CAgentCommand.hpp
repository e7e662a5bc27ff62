#pragma once

// The commands a net object hands its agent list, each run once per selected agent. Short-lived
// values the object builds and runs on the network thread.

#include "nimbral/objects/AgentSet.hpp"

namespace nimbral
{
class BitStream;
}

namespace nimbral::sonvel
{
struct ReceiveRecord;
struct SerializeRecord;
class TransmissionWindow;

// The commands a net object hands its agent list: each runs once per selected agent, and the
// masks they fill have bit i for the agent at index i.
using CAgentCommand = AgentVisitor;

class CAddSessionPeer : public CAgentCommand
{
public:
    CAddSessionPeer(U32 sessionRefId, U32 peer, TransmissionWindow* connection, U32 recordArg) noexcept
        : mSessionRefId(sessionRefId), mPeer(peer), mConnection(connection), mRecordArg(recordArg)
    {
    }
    EResult Visit(LogContext* engine, U32 index, Agent& agent) noexcept override;

private:
    U32 mSessionRefId, mPeer;
    TransmissionWindow* mConnection;
    U32 mRecordArg;
};

class CRemoveSessionPeer : public CAgentCommand
{
public:
    CRemoveSessionPeer(U32 sessionRefId, U32 peer) noexcept : mSessionRefId(sessionRefId), mPeer(peer) {}
    EResult Visit(LogContext* engine, U32 index, Agent& agent) noexcept override;

private:
    U32 mSessionRefId, mPeer;
};

class CUpdate : public CAgentCommand
{
public:
    EResult Visit(LogContext* engine, U32 index, Agent& agent) noexcept override;
};

// Replica: delivery; master: sampling, for "PullMemento" entries at every pass and for
// "PushMemento" entries first and when asked.
class CSynchronize : public CAgentCommand
{
public:
    CSynchronize(S32 objectRefId, U32 role) noexcept : mObjectRefId(objectRefId), mRole(role) {}
    EResult Visit(LogContext* engine, U32 index, Agent& agent) noexcept override;

private:
    S32 mObjectRefId;
    U32 mRole;
};

class CIsSerializationNeeded : public CAgentCommand
{
public:
    explicit CIsSerializationNeeded(U32 peer) noexcept : mPeer(peer) {}
    EResult Visit(LogContext* engine, U32 index, Agent& agent) noexcept override;
    bool anyNeeded = false;
    U32 neededMask = 0;

private:
    U32 mPeer;
};

class CIsSerializationPeriodValid : public CAgentCommand
{
public:
    CIsSerializationPeriodValid(U32 peer, U32 candidates, F32 priority, bool priorityApplies,
                                bool force) noexcept
        : mPeer(peer), mCandidates(candidates), mPriority(priority), mPriorityApplies(priorityApplies),
          mForce(force)
    {
    }
    EResult Visit(LogContext* engine, U32 index, Agent& agent) noexcept override;
    bool allValid = true;
    U32 validMask = 0;

private:
    U32 mPeer, mCandidates;
    F32 mPriority;
    bool mPriorityApplies, mForce;
};

// Writes the agents of the mask; an agent that crossed the record's limit is rewound and left out.
class CSerialize : public CAgentCommand
{
public:
    CSerialize(U32 peer, SerializeRecord& record, BitStream& stream, U32 mask) noexcept
        : mPeer(peer), mRecord(record), mStream(stream), mMask(mask)
    {
    }
    EResult Visit(LogContext* engine, U32 index, Agent& agent) noexcept override;
    U32 writtenMask = 0;

private:
    U32 mPeer;
    SerializeRecord& mRecord;
    BitStream& mStream;
    U32 mMask;
};

class CDeserialize : public CAgentCommand
{
public:
    CDeserialize(U32 peer, ReceiveRecord& record, BitStream& stream, U32 mask) noexcept
        : mPeer(peer), mRecord(record), mStream(stream), mMask(mask)
    {
    }
    EResult Visit(LogContext* engine, U32 index, Agent& agent) noexcept override;

private:
    U32 mPeer;
    ReceiveRecord& mRecord;
    BitStream& mStream;
    U32 mMask;
};

// Master: one entry switched, reported in the two masks; replica: every memento agent follows the
// received deactivated mask.
class CActivationMemento : public CAgentCommand
{
public:
    CActivationMemento(U32 role, bool activate, U32 deactivatedMask = 0) noexcept
        : deactivatedMask(deactivatedMask), mRole(role), mActivate(activate)
    {
    }
    EResult Visit(LogContext* engine, U32 index, Agent& agent) noexcept override;
    U32 deactivatedMask;
    U32 activatedMask = 0;

private:
    U32 mRole;
    bool mActivate;
};

class CForceSynchronizeMemento : public CAgentCommand
{
public:
    EResult Visit(LogContext* engine, U32 index, Agent& agent) noexcept override;
};

class CSetRefreshRate : public CAgentCommand
{
public:
    CSetRefreshRate(S32 peer, U32 role, U32 minimum, U32 maximum, U32 third) noexcept
        : mPeer(peer), mRole(role), mMinimum(minimum), mMaximum(maximum), mThird(third)
    {
    }
    EResult Visit(LogContext* engine, U32 index, Agent& agent) noexcept override;

private:
    S32 mPeer;
    U32 mRole, mMinimum, mMaximum, mThird;
};
} // namespace nimbral::sonvel

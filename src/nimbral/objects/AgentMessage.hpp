#pragma once

#include "nimbral/objects/Agent.hpp"
#include "nimbral/sonvel/ObjectTypeRegistry_Common.hpp"

namespace nimbral::sonvel
{
// The agent of an object's application messages. It knows the entries of its object type; until the
// replication agents carry traffic it queues nothing.
class AgentMessage : public Agent
{
public:
    NIMBRAL_DYNAMIC_TYPE(AgentMessage, "nimbral::sonvel::AgentMessage", Agent)
    using Agent::Agent;

    void Bind(const ProtocolEntries* broadcastAndUnicast, const ProtocolEntries* messages) noexcept
    {
        mBroadcastAndUnicast = broadcastAndUnicast;
        mMessages = messages;
    }
    const ProtocolEntries* GetMessageEntries() const noexcept { return mMessages; }
    const ProtocolEntries* GetBroadcastAndUnicastEntries() const noexcept { return mBroadcastAndUnicast; }
    U32 GetQueuedCount() const noexcept { return 0; }

    // Nothing is queued yet, so nothing is sent and no block is read.
    bool IsSerializationNeeded(LogContext*, U32) noexcept override { return false; }
    bool IsSerializationPeriodValid(LogContext*, U32, const U8*, F32, F32, bool, bool) noexcept override
    {
        return true;
    }
    void NetSerialize(LogContext*, void*, U32, BitStream&) noexcept override {}
    EResult NetDeserialize(LogContext*, void*, U32, BitStream&) noexcept override { return EResult::Failed; }
    EResult OnThresholdRaise(LogContext* engine, U32 peer) noexcept override;
    EResult OnThresholdClear(LogContext* engine, U32 peer) noexcept override;

protected:
    CTransmissionHistory* CreatePeerRecord(LogContext* engine, U32 recordArg) noexcept override;

private:
    const ProtocolEntries* mBroadcastAndUnicast = nullptr;
    const ProtocolEntries* mMessages = nullptr;
};
} // namespace nimbral::sonvel

#include "nimbral/objects/AgentMessage.hpp"

#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/objects/NetObject.hpp"
#include "nimbral/packer/CTransmissionHistoryMessage.hpp"

namespace nimbral::sonvel
{
EResult AgentMessage::OnThresholdRaise(LogContext* engine, U32 peer) noexcept
{
    return GetOwner().GetObserverPort().OnMessageTransmissionThresholdRaise(engine, peer);
}

EResult AgentMessage::OnThresholdClear(LogContext* engine, U32 peer) noexcept
{
    return GetOwner().GetObserverPort().OnMessageTransmissionThresholdClear(engine, peer);
}

CTransmissionHistory* AgentMessage::CreatePeerRecord(LogContext* engine, U32 recordArg) noexcept
{
    // The record argument is the lowest creation stamp the peer's queue takes.
    return NewObject<CTransmissionHistoryMessage>(engine, recordArg, nullptr);
}
} // namespace nimbral::sonvel

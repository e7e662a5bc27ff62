#include "nimbral/objects/AgentMemento.hpp"

#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/objects/NetObject.hpp"
#include "nimbral/packer/CTransmissionHistoryTouchedBits.hpp"

namespace nimbral::sonvel
{
EResult AgentMemento::OnThresholdRaise(LogContext* engine, U32 peer) noexcept
{
    return GetOwner().GetObserverPort().OnMementoTransmissionThresholdRaise(
        engine, peer, mEntry ? mEntry->entryId.GetId() : 0);
}

EResult AgentMemento::OnThresholdClear(LogContext* engine, U32 peer) noexcept
{
    return GetOwner().GetObserverPort().OnMementoTransmissionThresholdClear(
        engine, peer, mEntry ? mEntry->entryId.GetId() : 0);
}

CTransmissionHistory* AgentMemento::CreatePeerRecord(LogContext* engine, U32) noexcept
{
    return NewObject<CTransmissionHistoryTouchedBits>(engine, false, nullptr,
                                                      GetOwner().GetGuid().ToString());
}
} // namespace nimbral::sonvel

#include "nimbral/sonvel/events/QosEvents.hpp"

#include "nimbral/sonvel/engine/Engine.hpp"
#include "nimbral/sonvel/engine/EngineAccess.hpp"

namespace nimbral::sonvel
{
EResult PingTargetList::Add(const PeerDescriptor& peer, U64 secureKey) noexcept
{
    auto* copy = NewObject<PeerDescriptor>();
    if (!copy)
        return EResult::Failed;
    copy->AssignFrom(peer);
    if (!mPeers.PushBack(copy))
    {
        DeleteObject(copy);
        return EResult::Failed;
    }
    if (!mKeys.PushBack(secureKey))
    {
        mPeers.PopBack();
        DeleteObject(copy);
        return EResult::Failed;
    }
    return EResult::Ok;
}

EResult PingTargetList::Get(U32 index, PeerDescriptor& peer, U64& secureKey) const noexcept
{
    if (index >= mPeers.Count())
        return EResult::Failed;
    peer.AssignFrom(*mPeers[index]);
    secureKey = mKeys[index];
    return EResult::Ok;
}

void PingTargetList::Clear() noexcept
{
    for (PeerDescriptor* peer : mPeers)
        DeleteObject(peer);
    mPeers.Clear();
    mKeys.Clear();
}

void PingTargetList::CopyFrom(const PingTargetList& other) noexcept
{
    for (U32 i = 0; i < other.Count(); ++i)
        if (Add(*other.mPeers[i], other.mKeys[i]).HasFailed())
            return;
}
} // namespace nimbral::sonvel

namespace nimbral::sonvel::QOS::inEvent
{
namespace
{
using EngineAccess::PostInitialised;
constexpr EngineAccess::Reach ANY = EngineAccess::Reach::AnyEngine;
} // namespace

EResult PostPing(const PeerDescriptor& peer, U64 secureKey, U32 timeoutMs, S32 resultHandlerRefId,
                 U64 userValue) noexcept
{
    return PostInitialised<Ping>(ANY, resultHandlerRefId, userValue, peer, secureKey, timeoutMs);
}

EResult PostPingMultiple(const PingTargetList& targets, U32 timeoutMs, S32 resultHandlerRefId,
                         U64 userValue) noexcept
{
    return PostInitialised<PingMultiple>(ANY, resultHandlerRefId, userValue, targets, timeoutMs);
}

EResult PostSetQOSHandler(S32 handlerRefId, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostInitialised<SetQOSHandler>(ANY, resultHandlerRefId, userValue, handlerRefId);
}

EResult PostSetPingReplyUserData(const DataContainer* data, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostInitialised<SetPingReplyUserData>(ANY, resultHandlerRefId, userValue, data);
}
} // namespace nimbral::sonvel::QOS::inEvent

#include "nimbral/sonvel/QosEvents.hpp"

#include "nimbral/sonvel/Engine.hpp"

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
EResult PostPing(const PeerDescriptor& peer, U64 secureKey, U32 timeoutMs, S32 resultHandlerRefId,
                 U64 userValue) noexcept
{
    Ping request;
    request.peer.AssignFrom(peer);
    request.secureKey = secureKey;
    request.timeoutMs = timeoutMs;
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}

EResult PostPingMultiple(const PingTargetList& targets, U32 timeoutMs, S32 resultHandlerRefId,
                         U64 userValue) noexcept
{
    PingMultiple request;
    request.targets = targets;
    request.timeoutMs = timeoutMs;
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}

EResult PostSetQOSHandler(S32 handlerRefId, S32 resultHandlerRefId, U64 userValue) noexcept
{
    SetQOSHandler request;
    request.handlerRefId = handlerRefId;
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}

EResult PostSetPingReplyUserData(const DataContainer* data, S32 resultHandlerRefId, U64 userValue) noexcept
{
    SetPingReplyUserData request;
    if (data && !request.userData.SetCopy(*data))
        return EResult::Failed;
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}
} // namespace nimbral::sonvel::QOS::inEvent

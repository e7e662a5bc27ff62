#include "nimbral/sonvel/SessionEvents.hpp"

#include "nimbral/sonvel/Engine.hpp"
#include "nimbral/sonvel/EngineAccess.hpp"

namespace nimbral::sonvel
{
namespace
{
using EngineAccess::PostToStartedEngine;

template <class T>
EResult PostSessionRequest(S32 sessionRefId, const Vorn::String& reason, const NameId& reasonId, S32 host,
                           S32 replyTo, U32 tag, U32 userData) noexcept
{
    T request;
    request.sessionRefId = sessionRefId;
    request.reason = reason;
    request.reasonId = reasonId;
    request.host = host;
    return PostToStartedEngine(request, replyTo, tag, userData);
}

template <class T>
EResult PostPlayerData(const Vorn::Vector<U8>& playerId, const DataContainer& player, S32 replyTo, U32 tag,
                       U32 userData) noexcept
{
    T request;
    request.playerId = playerId;
    if (!request.data.SetCopy(player))
        return EResult::Failed;
    return PostToStartedEngine(request, replyTo, tag, userData);
}

template <class T>
EResult PostTicketAnswer(const SessionKey& sessionKey, S32 replyTo, U32 tag, U32 userData) noexcept
{
    T request;
    request.sessionKey = sessionKey;
    return PostToStartedEngine(request, replyTo, tag, userData);
}

template <class T>
EResult PostFollowHostAnswer(S32 a, const PeerDescriptor& peer, S32 b, S32 replyTo, U32 tag,
                             U32 userData) noexcept
{
    T request;
    request.a = a;
    request.peerDescriptor = peer;
    request.b = b;
    return PostToStartedEngine(request, replyTo, tag, userData);
}
} // namespace

namespace session::inEvent
{
EResult PostSetSessionHandler(S32 sessionRefId, S32 handlerRefId, S32 replyTo, U32 tag, U32 userData) noexcept
{
    SetSessionHandler request;
    request.sessionRefId = sessionRefId;
    request.handlerRefId = handlerRefId;
    return PostToStartedEngine(request, replyTo, tag, userData);
}

EResult PostCreate(const SessionDescriptor& descriptor, S32 sessionHandlerRefId, S32 hostId, S32 replyTo,
                   U32 tag, U32 userData) noexcept
{
    Create request;
    request.descriptor = descriptor;
    request.sessionHandlerRefId = sessionHandlerRefId;
    request.hostId = hostId;
    return PostToStartedEngine(request, replyTo, tag, userData);
}

EResult PostLeave(S32 sessionRefId, const Vorn::String& reason, const OwnedDataContainer& data, S32 replyTo,
                  U32 tag, U32 userData) noexcept
{
    return PostLeave(sessionRefId, reason, NameId(), data, replyTo, tag, userData);
}

EResult PostLeave(S32 sessionRefId, const Vorn::String& reason, const NameId& reasonId,
                  const OwnedDataContainer& data, S32 replyTo, U32 tag, U32 userData) noexcept
{
    Leave request;
    request.sessionRefId = sessionRefId;
    request.reason = reason;
    request.reasonId = reasonId;
    request.data = data;
    return PostToStartedEngine(request, replyTo, tag, userData);
}

EResult PostSecede(S32 sessionRefId, const Vorn::String& reason, S32 replyTo, U32 tag, U32 userData) noexcept
{
    return PostSecede(sessionRefId, reason, NameId(), replyTo, tag, userData);
}

EResult PostSecede(S32 sessionRefId, const Vorn::String& reason, const NameId& reasonId, S32 replyTo, U32 tag,
                   U32 userData) noexcept
{
    return PostSessionRequest<Secede>(sessionRefId, reason, reasonId, -1, replyTo, tag, userData);
}

EResult PostDissolve(S32 sessionRefId, const Vorn::String& reason, S32 replyTo, U32 tag,
                     U32 userData) noexcept
{
    return PostDissolve(sessionRefId, reason, NameId(), replyTo, tag, userData);
}

EResult PostDissolve(S32 sessionRefId, const Vorn::String& reason, const NameId& reasonId, S32 replyTo,
                     U32 tag, U32 userData) noexcept
{
    return PostSessionRequest<Dissolve>(sessionRefId, reason, reasonId, -1, replyTo, tag, userData);
}

EResult PostTransferHost(S32 sessionRefId, S32 newHost, const Vorn::String& reason, S32 replyTo, U32 tag,
                         U32 userData) noexcept
{
    return PostTransferHost(sessionRefId, newHost, true, reason, NameId(), replyTo, tag, userData);
}

EResult PostTransferHost(S32 sessionRefId, S32 newHost, bool exclusive, const Vorn::String& reason,
                         const NameId& reasonId, S32 replyTo, U32 tag, U32 userData) noexcept
{
    TransferHost request;
    request.sessionRefId = sessionRefId;
    request.host = newHost;
    request.exclusive = exclusive;
    request.reason = reason;
    request.reasonId = reasonId;
    return PostToStartedEngine(request, replyTo, tag, userData);
}

EResult PostAcceptHostCandidacy(S32 sessionRefId, S32 replyTo, U32 tag, U32 userData) noexcept
{
    return PostSessionRequest<AcceptHostCandidacy>(sessionRefId, Vorn::String(), NameId(), -1, replyTo, tag,
                                                   userData);
}

EResult PostHostElectAcknowledge(S32 sessionRefId, S32 host, S32 replyTo, U32 tag, U32 userData) noexcept
{
    return PostSessionRequest<HostElectAcknowledge>(sessionRefId, Vorn::String(), NameId(), host, replyTo,
                                                    tag, userData);
}

EResult PostRestart(S32 sessionRefId, S32 replyTo, U32 tag, U32 userData) noexcept
{
    return PostSessionRequest<Restart>(sessionRefId, Vorn::String(), NameId(), -1, replyTo, tag, userData);
}

EResult PostRefuseHostCandidacy(S32 sessionRefId, S32 replyTo, U32 tag, U32 userData) noexcept
{
    return PostSessionRequest<RefuseHostCandidacy>(sessionRefId, Vorn::String(), NameId(), -1, replyTo, tag,
                                                   userData);
}

EResult PostSetHostCandidacySessionPeerIdVector(S32 sessionRefId, const Vorn::Vector<S32>& peerIds,
                                                S32 replyTo, U32 tag, U32 userData) noexcept
{
    SetHostCandidacySessionPeerIdVector request;
    request.sessionRefId = sessionRefId;
    request.peerIds = peerIds;
    return PostToStartedEngine(request, replyTo, tag, userData);
}
} // namespace session::inEvent

namespace player::inEvent
{
EResult PostRequestJoin(const IpAddress& target, const SessionKey& sessionKey, U32 playerCount,
                        U32 attachmentFlags, S32 replyTo, U32 tag, U32 userData) noexcept
{
    RequestJoin request;
    request.target = target;
    request.sessionKey = sessionKey;
    request.playerCount = playerCount;
    request.attachmentFlags = attachmentFlags;
    return PostToStartedEngine(request, replyTo, tag, userData);
}

EResult PostAcceptTicket(const SessionKey& sessionKey, S32 replyTo, U32 tag, U32 userData) noexcept
{
    return PostTicketAnswer<AcceptTicket>(sessionKey, replyTo, tag, userData);
}

EResult PostRefuseTicket(const SessionKey& sessionKey, S32 replyTo, U32 tag, U32 userData) noexcept
{
    return PostTicketAnswer<RefuseTicket>(sessionKey, replyTo, tag, userData);
}

EResult PostAcceptFollowHost(S32 a, const PeerDescriptor& peer, S32 b, S32 replyTo, U32 tag,
                             U32 userData) noexcept
{
    return PostFollowHostAnswer<AcceptFollowHost>(a, peer, b, replyTo, tag, userData);
}

EResult PostRefuseFollowHost(S32 a, const PeerDescriptor& peer, S32 b, S32 replyTo, U32 tag,
                             U32 userData) noexcept
{
    return PostFollowHostAnswer<RefuseFollowHost>(a, peer, b, replyTo, tag, userData);
}

EResult PostRequestAddPlayer(const Vorn::Vector<U8>& playerId, const DataContainer& player, S32 replyTo,
                             U32 tag, U32 userData) noexcept
{
    return PostPlayerData<RequestAddPlayer>(playerId, player, replyTo, tag, userData);
}

EResult PostUpdatePlayer(const Vorn::Vector<U8>& playerId, const DataContainer& player, S32 replyTo, U32 tag,
                         U32 userData) noexcept
{
    return PostPlayerData<UpdatePlayer>(playerId, player, replyTo, tag, userData);
}

EResult PostRemovePlayer(const Vorn::Vector<U8>& playerId, S32 replyTo, U32 tag, U32 userData) noexcept
{
    RemovePlayer request;
    request.playerId = playerId;
    return PostToStartedEngine(request, replyTo, tag, userData);
}

EResult PostAcceptJoinRequest(S32 sessionRefId, S32 requestId, S32 handlerRefId, S32 replyTo, U32 tag,
                              U32 userData) noexcept
{
    AcceptJoinRequest request;
    request.sessionRefId = sessionRefId;
    request.requestId = requestId;
    request.handlerRefId = handlerRefId;
    return PostToStartedEngine(request, replyTo, tag, userData);
}

EResult PostAcceptAddPlayerRequest(S32 sessionRefId, const Vorn::Vector<U8>& playerId, S32 requestId,
                                   S32 replyTo, U32 tag, U32 userData) noexcept
{
    AcceptAddPlayerRequest request;
    request.sessionRefId = sessionRefId;
    request.playerId = playerId;
    request.requestId = requestId;
    return PostToStartedEngine(request, replyTo, tag, userData);
}

EResult PostRefuseJoinRequest(S32 sessionRefId, S32 requestId, const Vorn::String& reason,
                              const NameId& reasonId, S32 replyTo, U32 tag, U32 userData) noexcept
{
    RefuseJoinRequest request;
    request.sessionRefId = sessionRefId;
    request.requestId = requestId;
    request.reason = reason;
    request.reasonId = reasonId;
    return PostToStartedEngine(request, replyTo, tag, userData);
}

EResult PostRefuseAddPlayerRequest(S32 sessionRefId, const Vorn::Vector<U8>& playerId,
                                   const Vorn::String& reason, const NameId& reasonId, S32 replyTo, U32 tag,
                                   U32 userData) noexcept
{
    RefuseAddPlayerRequest request;
    request.sessionRefId = sessionRefId;
    request.playerId = playerId;
    request.reason = reason;
    request.reasonId = reasonId;
    return PostToStartedEngine(request, replyTo, tag, userData);
}

EResult PostRequestJoinSessionRefId(S32 sourceSessionRefId, S32 targetSessionRefId,
                                    const DataContainer* joinAttachment, bool confirm,
                                    S32 sessionHandlerRefId, S32 replyTo, U32 tag, U32 userData) noexcept
{
    RequestJoinSessionRefId request;
    request.sourceSessionRefId = sourceSessionRefId;
    request.targetSessionRefId = targetSessionRefId;
    if (joinAttachment && !request.joinAttachment.SetCopy(*joinAttachment))
        return EResult::Failed;
    request.confirm = confirm;
    request.sessionHandlerRefId = sessionHandlerRefId;
    return PostToStartedEngine(request, replyTo, tag, userData);
}
} // namespace player::inEvent

namespace lan::inEvent
{
EResult PostDiscoverSession(S32 replyTo, U32 tag, U32 userData, U32 requestId) noexcept
{
    DiscoverSession request;
    request.requestId = requestId;
    return SonvelPostEvent(request, replyTo, tag, userData);
}

EResult PostSetDiscoveryHandler(S32 handlerRefId, S32 replyTo, U32 tag, U32 userData) noexcept
{
    SetDiscoveryHandler request;
    request.handlerRefId = handlerRefId;
    return SonvelPostEvent(request, replyTo, tag, userData);
}
} // namespace lan::inEvent
namespace session::resultEvent
{
::nimbral::Event* SessionAnswer::KeepByResult(::nimbral::Event* copy) noexcept
{
    if (!copy)
        return nullptr;
    auto& answer = static_cast<SessionAnswer&>(*copy);
    if (answer.GetResult().GetCode() == EResult::Ok)
        return copy;
    answer.descriptor.Reset();
    answer.localPeerDescriptor = PeerDescriptor();
    answer.hostPeerDescriptor = PeerDescriptor();
    answer.info.Reset();
    return copy;
}

::nimbral::Event* RequestJoin::Clone() const noexcept
{
    ::nimbral::Event* copy = KeepByResult(CloneAs(*this));
    if (copy && GetResult().GetCode() == EResult::Ok)
    {
        auto& join = static_cast<RequestJoin&>(*copy);
        join.targetHostPeerDescriptor = PeerDescriptor();
        join.targetSessionId.Clear();
        join.reason = Vorn::String();
        join.reasonId = NameId();
    }
    return copy;
}
} // namespace session::resultEvent

namespace session::outEvent
{
bool IsNotification(const nimbral::Event& event) noexcept
{
    static const DynamicType* const kinds[] = {
        &JoinRequest::GetStaticType(),
        &PeerDiscovered::GetStaticType(),
        &PeerConnected::GetStaticType(),
        &PeerGone::GetStaticType(),
        &Leave::GetStaticType(),
        &HostMigrationStart::GetStaticType(),
        &HostMigrationEnd::GetStaticType(),
        &HostElected::GetStaticType(),
        &SessionDescriptorUpdate::GetStaticType(),
        &JoinRequestMissingPlayers::GetStaticType(),
        &PlayerJoined::GetStaticType(),
        &PlayerLeft::GetStaticType(),
        &AddPlayerRequest::GetStaticType(),
        &PlayerUpdate::GetStaticType(),
        &FollowHost::GetStaticType(),
        &TicketReceived::GetStaticType(),
        &PeerStreamOpen::GetStaticType(),
        &AddPlayerRequestDenied::GetStaticType(),
        &NetworkInactivityCleared::GetStaticType(),
        &NetworkInactivityRaised::GetStaticType(),
        &PeerInactivityCleared::GetStaticType(),
        &PeerInactivityRaised::GetStaticType(),
    };
    for (const DynamicType* kind : kinds)
        if (event.GetType().Contains(*kind))
            return true;
    return false;
}
} // namespace session::outEvent
namespace session::inEvent
{
const SessionRequest* AsSessionRequest(const nimbral::Event& event) noexcept
{
    static const DynamicType* const kinds[] = {
        &Leave::GetStaticType(),
        &Secede::GetStaticType(),
        &Dissolve::GetStaticType(),
        &TransferHost::GetStaticType(),
        &AcceptHostCandidacy::GetStaticType(),
        &RefuseHostCandidacy::GetStaticType(),
        &HostElectAcknowledge::GetStaticType(),
        &Restart::GetStaticType(),
        &SetHostCandidacySessionPeerIdVector::GetStaticType(),
    };
    for (const DynamicType* kind : kinds)
        if (event.GetType().Contains(*kind))
            return static_cast<const SessionRequest*>(&event);
    return nullptr;
}
} // namespace session::inEvent
} // namespace nimbral::sonvel

#include "nimbral/sonvel/SessionEvents.hpp"

#include "nimbral/sonvel/Engine.hpp"
#include "nimbral/sonvel/EngineAccess.hpp"

namespace nimbral::sonvel
{
namespace
{
using EngineAccess::PostToStartedEngine;
using EngineAccess::TextOrEmpty;

template <class T>
EResult PostReasonRequest(S32 sessionRefId, const char* reason, const NameId& reasonId,
                          S32 resultHandlerRefId, U64 userValue) noexcept
{
    T request;
    request.sessionRefId = sessionRefId;
    request.reason = TextOrEmpty(reason);
    request.reasonId = reasonId;
    return PostToStartedEngine(request, resultHandlerRefId, userValue);
}

template <class T>
EResult PostSessionOnly(S32 sessionRefId, S32 resultHandlerRefId, U64 userValue) noexcept
{
    T request;
    request.sessionRefId = sessionRefId;
    return PostToStartedEngine(request, resultHandlerRefId, userValue);
}

// The players' requests come in two forms: one for a started engine, one for any engine.
using EnginePost = EResult (*)(Event& request, S32 resultHandlerRefId, U64 userValue) noexcept;

template <class T>
EResult PostPlayerData(EnginePost post, const DataContainer& player, S32 resultHandlerRefId,
                       U64 userValue) noexcept
{
    T request;
    if (!request.data.SetCopy(player))
        return EResult::Failed;
    return post(request, resultHandlerRefId, userValue);
}

EResult PostPlayerId(EnginePost post, const Vorn::Vector<U8>& playerId, S32 resultHandlerRefId,
                     U64 userValue) noexcept
{
    player::inEvent::RemovePlayer request;
    request.playerId = playerId;
    return post(request, resultHandlerRefId, userValue);
}

template <class T>
EResult PostTicketAnswer(S32 sessionRefId, const SessionTicket& ticket, S32 resultHandlerRefId,
                         U64 userValue) noexcept
{
    T request;
    request.sessionRefId = sessionRefId;
    request.ticket = ticket;
    return PostToStartedEngine(request, resultHandlerRefId, userValue);
}

template <class T>
EResult PostFollowHostAnswer(S32 followId, const PeerDescriptor& host, S32 sessionHandlerRefId,
                             S32 resultHandlerRefId, U64 userValue) noexcept
{
    T request;
    request.followId = followId;
    request.hostPeerDescriptor = host;
    request.sessionHandlerRefId = sessionHandlerRefId;
    return PostToStartedEngine(request, resultHandlerRefId, userValue);
}
} // namespace

namespace session::inEvent
{
EResult PostSetSessionHandler(S32 sessionRefId, S32 handlerRefId, S32 resultHandlerRefId,
                              U64 userValue) noexcept
{
    SetSessionHandler request;
    request.sessionRefId = sessionRefId;
    request.handlerRefId = handlerRefId;
    return PostToStartedEngine(request, resultHandlerRefId, userValue);
}

EResult PostCreate(const SessionDescriptor& descriptor, S32 sessionHandlerRefId, S32 hostId,
                   S32 resultHandlerRefId, U64 userValue) noexcept
{
    Create request;
    request.descriptor = descriptor;
    request.sessionHandlerRefId = sessionHandlerRefId;
    request.hostId = hostId;
    return PostToStartedEngine(request, resultHandlerRefId, userValue);
}

EResult PostLeave(S32 sessionRefId, const char* reason, const NameId& reasonId, S32 resultHandlerRefId,
                  U64 userValue) noexcept
{
    return PostReasonRequest<Leave>(sessionRefId, reason, reasonId, resultHandlerRefId, userValue);
}

EResult PostSecede(S32 sessionRefId, const char* reason, const NameId& reasonId, S32 resultHandlerRefId,
                   U64 userValue) noexcept
{
    return PostReasonRequest<Secede>(sessionRefId, reason, reasonId, resultHandlerRefId, userValue);
}

EResult PostDissolve(S32 sessionRefId, const char* reason, const NameId& reasonId, S32 resultHandlerRefId,
                     U64 userValue) noexcept
{
    return PostReasonRequest<Dissolve>(sessionRefId, reason, reasonId, resultHandlerRefId, userValue);
}

EResult PostTransferHost(S32 sessionRefId, S32 newHost, bool exclusive, const char* reason,
                         const NameId& reasonId, S32 resultHandlerRefId, U64 userValue) noexcept
{
    TransferHost request;
    request.sessionRefId = sessionRefId;
    request.host = newHost;
    request.exclusive = exclusive;
    request.reason = TextOrEmpty(reason);
    request.reasonId = reasonId;
    return PostToStartedEngine(request, resultHandlerRefId, userValue);
}

EResult PostAcceptHostCandidacy(S32 sessionRefId, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostSessionOnly<AcceptHostCandidacy>(sessionRefId, resultHandlerRefId, userValue);
}

EResult PostHostElectAcknowledge(S32 sessionRefId, const DataContainer* descriptor, S32 resultHandlerRefId,
                                 U64 userValue) noexcept
{
    HostElectAcknowledge request;
    request.sessionRefId = sessionRefId;
    if (descriptor && !request.descriptor.SetCopy(*descriptor))
        return EResult::Failed;
    return PostToStartedEngine(request, resultHandlerRefId, userValue);
}

EResult PostRestart(S32 sessionRefId, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostSessionOnly<Restart>(sessionRefId, resultHandlerRefId, userValue);
}

EResult PostRefuseHostCandidacy(S32 sessionRefId, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostSessionOnly<RefuseHostCandidacy>(sessionRefId, resultHandlerRefId, userValue);
}

EResult PostSetHostCandidacySessionPeerIdVector(S32 sessionRefId, const Vorn::Vector<S32>& peerIds,
                                                S32 resultHandlerRefId, U64 userValue) noexcept
{
    SetHostCandidacySessionPeerIdVector request;
    request.sessionRefId = sessionRefId;
    request.peerIds = peerIds;
    return PostToStartedEngine(request, resultHandlerRefId, userValue);
}
} // namespace session::inEvent

namespace player::inEvent
{
EResult PostRequestJoin(S32 sourceSessionRefId, const PeerDescriptor& targetPeer,
                        const SessionKey& sessionKey, U64 secureKey, const DataContainer* userData,
                        bool confirm, S32 sessionHandlerRefId, S32 resultHandlerRefId, U64 userValue) noexcept
{
    RequestJoin request;
    request.sourceSessionRefId = sourceSessionRefId;
    request.targetPeer = targetPeer;
    request.sessionKey = sessionKey;
    request.targetSecureKey = secureKey;
    if (userData && !request.userData.SetCopy(*userData))
        return EResult::Failed;
    request.confirm = confirm;
    request.sessionHandlerRefId = sessionHandlerRefId;
    return PostToStartedEngine(request, resultHandlerRefId, userValue);
}

EResult PostRequestJoinByAddress(const IpAddress& target, const SessionKey& sessionKey, U32 playerCount,
                                 U32 attachmentFlags, S32 resultHandlerRefId, U64 userValue) noexcept
{
    RequestJoin request;
    request.target = target;
    request.sessionKey = sessionKey;
    request.playerCount = playerCount;
    request.attachmentFlags = attachmentFlags;
    return PostToStartedEngine(request, resultHandlerRefId, userValue);
}

EResult PostAcceptTicket(S32 sessionRefId, const SessionTicket& ticket, S32 resultHandlerRefId,
                         U64 userValue) noexcept
{
    return PostTicketAnswer<AcceptTicket>(sessionRefId, ticket, resultHandlerRefId, userValue);
}

EResult PostRefuseTicket(S32 sessionRefId, const SessionTicket& ticket, S32 resultHandlerRefId,
                         U64 userValue) noexcept
{
    return PostTicketAnswer<RefuseTicket>(sessionRefId, ticket, resultHandlerRefId, userValue);
}

EResult PostAcceptFollowHost(S32 followId, const PeerDescriptor& host, S32 sessionHandlerRefId,
                             S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostFollowHostAnswer<AcceptFollowHost>(followId, host, sessionHandlerRefId, resultHandlerRefId,
                                                  userValue);
}

EResult PostRefuseFollowHost(S32 followId, const PeerDescriptor& host, S32 sessionHandlerRefId,
                             S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostFollowHostAnswer<RefuseFollowHost>(followId, host, sessionHandlerRefId, resultHandlerRefId,
                                                  userValue);
}

EResult PostRequestAddPlayer(const DataContainer& player, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostPlayerData<RequestAddPlayer>(PostToStartedEngine, player, resultHandlerRefId, userValue);
}

EResult PostUpdatePlayer(const DataContainer& player, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostPlayerData<UpdatePlayer>(PostToStartedEngine, player, resultHandlerRefId, userValue);
}

EResult PostRemovePlayer(const Vorn::Vector<U8>& playerId, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostPlayerId(PostToStartedEngine, playerId, resultHandlerRefId, userValue);
}

EResult PostRequestAddPlayerEarly(const DataContainer& player, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostPlayerData<RequestAddPlayer>(SonvelPostEvent, player, resultHandlerRefId, userValue);
}

EResult PostUpdatePlayerEarly(const DataContainer& player, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostPlayerData<UpdatePlayer>(SonvelPostEvent, player, resultHandlerRefId, userValue);
}

EResult PostRemovePlayerEarly(const Vorn::Vector<U8>& playerId, S32 resultHandlerRefId,
                              U64 userValue) noexcept
{
    return PostPlayerId(SonvelPostEvent, playerId, resultHandlerRefId, userValue);
}

EResult PostAcceptJoinRequest(S32 sessionRefId, const PeerDescriptor& requester, S32 requestId,
                              S32 resultHandlerRefId, U64 userValue) noexcept
{
    AcceptJoinRequest request;
    request.sessionRefId = sessionRefId;
    request.requester = requester;
    request.requestId = requestId;
    return PostToStartedEngine(request, resultHandlerRefId, userValue);
}

EResult PostAcceptAddPlayerRequest(const Vorn::Vector<U8>& playerId, S32 sessionRefId, S32 resultHandlerRefId,
                                   U64 userValue) noexcept
{
    AcceptAddPlayerRequest request;
    request.playerId = playerId;
    request.sessionRefId = sessionRefId;
    return PostToStartedEngine(request, resultHandlerRefId, userValue);
}

EResult PostRefuseJoinRequest(S32 sessionRefId, const PeerDescriptor& requester, S32 requestId,
                              const char* reason, const NameId& reasonId, S32 resultHandlerRefId,
                              U64 userValue) noexcept
{
    RefuseJoinRequest request;
    request.sessionRefId = sessionRefId;
    request.requester = requester;
    request.requestId = requestId;
    request.reason = TextOrEmpty(reason);
    request.reasonId = reasonId;
    return PostToStartedEngine(request, resultHandlerRefId, userValue);
}

EResult PostRefuseAddPlayerRequest(const Vorn::Vector<U8>& playerId, S32 sessionRefId, const char* reason,
                                   const NameId& reasonId, S32 resultHandlerRefId, U64 userValue) noexcept
{
    RefuseAddPlayerRequest request;
    request.playerId = playerId;
    request.sessionRefId = sessionRefId;
    request.reason = TextOrEmpty(reason);
    request.reasonId = reasonId;
    return PostToStartedEngine(request, resultHandlerRefId, userValue);
}

EResult PostRequestJoinSessionRefId(S32 sourceSessionRefId, S32 targetSessionRefId,
                                    const DataContainer* joinAttachment, bool confirm,
                                    S32 sessionHandlerRefId, S32 resultHandlerRefId, U64 userValue) noexcept
{
    RequestJoinSessionRefId request;
    request.sourceSessionRefId = sourceSessionRefId;
    request.targetSessionRefId = targetSessionRefId;
    if (joinAttachment && !request.joinAttachment.SetCopy(*joinAttachment))
        return EResult::Failed;
    request.confirm = confirm;
    request.sessionHandlerRefId = sessionHandlerRefId;
    return PostToStartedEngine(request, resultHandlerRefId, userValue);
}
} // namespace player::inEvent

namespace lan::inEvent
{
EResult RequestLanDiscovery(U32 requestId, S32 resultHandlerRefId, U64 userValue) noexcept
{
    DiscoverSession request;
    request.requestId = requestId;
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}

EResult SetLanDiscoveryHandler(S32 handlerRefId, S32 resultHandlerRefId, U64 userValue) noexcept
{
    SetDiscoveryHandler request;
    request.handlerRefId = handlerRefId;
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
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
} // namespace nimbral::sonvel

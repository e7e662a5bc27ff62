#include "nimbral/sonvel/SessionEvents.hpp"

#include "nimbral/sonvel/Engine.hpp"
#include "nimbral/sonvel/EngineAccess.hpp"

namespace nimbral::sonvel
{
namespace
{
using EngineAccess::PostToStartedEngine;

template <class T>
EResult PostReasonRequest(S32 sessionRefId, const Vorn::String& reason, const NameId& reasonId, S32 replyTo,
                          U32 tag, U32 userData) noexcept
{
    T request;
    request.sessionRefId = sessionRefId;
    request.reason = reason;
    request.reasonId = reasonId;
    return PostToStartedEngine(request, replyTo, tag, userData);
}

template <class T>
EResult PostSessionOnly(S32 sessionRefId, S32 replyTo, U32 tag, U32 userData) noexcept
{
    T request;
    request.sessionRefId = sessionRefId;
    return PostToStartedEngine(request, replyTo, tag, userData);
}

template <class T>
EResult PostPlayerData(const DataContainer& player, S32 replyTo, U32 tag, U32 userData) noexcept
{
    T request;
    if (!request.data.SetCopy(player))
        return EResult::Failed;
    return PostToStartedEngine(request, replyTo, tag, userData);
}

template <class T>
EResult PostTicketAnswer(S32 sessionRefId, const SessionTicket& ticket, S32 replyTo, U32 tag,
                         U32 userData) noexcept
{
    T request;
    request.sessionRefId = sessionRefId;
    request.ticket = ticket;
    return PostToStartedEngine(request, replyTo, tag, userData);
}

template <class T>
EResult PostFollowHostAnswer(S32 followId, const PeerDescriptor& host, S32 sessionHandlerRefId, S32 replyTo,
                             U32 tag, U32 userData) noexcept
{
    T request;
    request.followId = followId;
    request.hostPeerDescriptor = host;
    request.sessionHandlerRefId = sessionHandlerRefId;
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

EResult PostLeave(S32 sessionRefId, const Vorn::String& reason, S32 replyTo, U32 tag, U32 userData) noexcept
{
    return PostLeave(sessionRefId, reason, NameId(), replyTo, tag, userData);
}

EResult PostLeave(S32 sessionRefId, const Vorn::String& reason, const NameId& reasonId, S32 replyTo, U32 tag,
                  U32 userData) noexcept
{
    return PostReasonRequest<Leave>(sessionRefId, reason, reasonId, replyTo, tag, userData);
}

EResult PostSecede(S32 sessionRefId, const Vorn::String& reason, S32 replyTo, U32 tag, U32 userData) noexcept
{
    return PostSecede(sessionRefId, reason, NameId(), replyTo, tag, userData);
}

EResult PostSecede(S32 sessionRefId, const Vorn::String& reason, const NameId& reasonId, S32 replyTo, U32 tag,
                   U32 userData) noexcept
{
    return PostReasonRequest<Secede>(sessionRefId, reason, reasonId, replyTo, tag, userData);
}

EResult PostDissolve(S32 sessionRefId, const Vorn::String& reason, S32 replyTo, U32 tag,
                     U32 userData) noexcept
{
    return PostDissolve(sessionRefId, reason, NameId(), replyTo, tag, userData);
}

EResult PostDissolve(S32 sessionRefId, const Vorn::String& reason, const NameId& reasonId, S32 replyTo,
                     U32 tag, U32 userData) noexcept
{
    return PostReasonRequest<Dissolve>(sessionRefId, reason, reasonId, replyTo, tag, userData);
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
    return PostSessionOnly<AcceptHostCandidacy>(sessionRefId, replyTo, tag, userData);
}

EResult PostHostElectAcknowledge(S32 sessionRefId, const DataContainer* descriptor, S32 replyTo, U32 tag,
                                 U32 userData) noexcept
{
    HostElectAcknowledge request;
    request.sessionRefId = sessionRefId;
    if (descriptor && !request.descriptor.SetCopy(*descriptor))
        return EResult::Failed;
    return PostToStartedEngine(request, replyTo, tag, userData);
}

EResult PostRestart(S32 sessionRefId, S32 replyTo, U32 tag, U32 userData) noexcept
{
    return PostSessionOnly<Restart>(sessionRefId, replyTo, tag, userData);
}

EResult PostRefuseHostCandidacy(S32 sessionRefId, S32 replyTo, U32 tag, U32 userData) noexcept
{
    return PostSessionOnly<RefuseHostCandidacy>(sessionRefId, replyTo, tag, userData);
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

EResult PostAcceptTicket(S32 sessionRefId, const SessionTicket& ticket, S32 replyTo, U32 tag,
                         U32 userData) noexcept
{
    return PostTicketAnswer<AcceptTicket>(sessionRefId, ticket, replyTo, tag, userData);
}

EResult PostRefuseTicket(S32 sessionRefId, const SessionTicket& ticket, S32 replyTo, U32 tag,
                         U32 userData) noexcept
{
    return PostTicketAnswer<RefuseTicket>(sessionRefId, ticket, replyTo, tag, userData);
}

EResult PostAcceptFollowHost(S32 followId, const PeerDescriptor& host, S32 sessionHandlerRefId, S32 replyTo,
                             U32 tag, U32 userData) noexcept
{
    return PostFollowHostAnswer<AcceptFollowHost>(followId, host, sessionHandlerRefId, replyTo, tag, userData);
}

EResult PostRefuseFollowHost(S32 followId, const PeerDescriptor& host, S32 sessionHandlerRefId, S32 replyTo,
                             U32 tag, U32 userData) noexcept
{
    return PostFollowHostAnswer<RefuseFollowHost>(followId, host, sessionHandlerRefId, replyTo, tag, userData);
}

EResult PostRequestAddPlayer(const DataContainer& player, S32 replyTo, U32 tag, U32 userData) noexcept
{
    return PostPlayerData<RequestAddPlayer>(player, replyTo, tag, userData);
}

EResult PostUpdatePlayer(const DataContainer& player, S32 replyTo, U32 tag, U32 userData) noexcept
{
    return PostPlayerData<UpdatePlayer>(player, replyTo, tag, userData);
}

EResult PostRemovePlayer(const Vorn::Vector<U8>& playerId, S32 replyTo, U32 tag, U32 userData) noexcept
{
    RemovePlayer request;
    request.playerId = playerId;
    return PostToStartedEngine(request, replyTo, tag, userData);
}

EResult PostAcceptJoinRequest(S32 sessionRefId, const PeerDescriptor& requester, S32 requestId, S32 replyTo,
                              U32 tag, U32 userData) noexcept
{
    AcceptJoinRequest request;
    request.sessionRefId = sessionRefId;
    request.requester = requester;
    request.requestId = requestId;
    return PostToStartedEngine(request, replyTo, tag, userData);
}

EResult PostAcceptAddPlayerRequest(const Vorn::Vector<U8>& playerId, S32 sessionRefId, S32 replyTo, U32 tag,
                                   U32 userData) noexcept
{
    AcceptAddPlayerRequest request;
    request.playerId = playerId;
    request.sessionRefId = sessionRefId;
    return PostToStartedEngine(request, replyTo, tag, userData);
}

EResult PostRefuseJoinRequest(S32 sessionRefId, const PeerDescriptor& requester, S32 requestId,
                              const Vorn::String& reason, const NameId& reasonId, S32 replyTo, U32 tag,
                              U32 userData) noexcept
{
    RefuseJoinRequest request;
    request.sessionRefId = sessionRefId;
    request.requester = requester;
    request.requestId = requestId;
    request.reason = reason;
    request.reasonId = reasonId;
    return PostToStartedEngine(request, replyTo, tag, userData);
}

EResult PostRefuseAddPlayerRequest(const Vorn::Vector<U8>& playerId, S32 sessionRefId,
                                   const Vorn::String& reason, const NameId& reasonId, S32 replyTo, U32 tag,
                                   U32 userData) noexcept
{
    RefuseAddPlayerRequest request;
    request.playerId = playerId;
    request.sessionRefId = sessionRefId;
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
} // namespace nimbral::sonvel

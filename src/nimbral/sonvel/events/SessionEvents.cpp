#include "nimbral/sonvel/events/SessionEvents.hpp"

#include "nimbral/sonvel/engine/Engine.hpp"
#include "nimbral/sonvel/engine/EngineAccess.hpp"

namespace nimbral::sonvel
{
namespace
{
using EngineAccess::PostInitialised;
using EngineAccess::PostToStartedEngine;
using EngineAccess::Reach;
constexpr Reach STARTED = Reach::StartedEngine;
} // namespace

namespace session::inEvent
{
EResult PostSetSessionHandler(S32 sessionRefId, S32 handlerRefId, S32 resultHandlerRefId,
                              U64 userValue) noexcept
{
    return PostInitialised<SetSessionHandler>(STARTED, resultHandlerRefId, userValue, &sessionRefId,
                                              handlerRefId);
}

EResult PostCreate(const SessionDescriptor& descriptor, S32 sessionHandlerRefId, S32 hostId,
                   S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostInitialised<Create>(STARTED, resultHandlerRefId, userValue, descriptor, sessionHandlerRefId,
                                   hostId);
}

EResult PostLeave(S32 sessionRefId, const char* reason, const NameId& reasonId, S32 resultHandlerRefId,
                  U64 userValue) noexcept
{
    return PostInitialised<Leave>(STARTED, resultHandlerRefId, userValue, &sessionRefId, reason, &reasonId);
}

EResult PostSecede(S32 sessionRefId, const char* reason, const NameId& reasonId, S32 resultHandlerRefId,
                   U64 userValue) noexcept
{
    return PostInitialised<Secede>(STARTED, resultHandlerRefId, userValue, &sessionRefId, reason, &reasonId);
}

EResult PostDissolve(S32 sessionRefId, const char* reason, const NameId& reasonId, S32 resultHandlerRefId,
                     U64 userValue) noexcept
{
    return PostInitialised<Dissolve>(STARTED, resultHandlerRefId, userValue, &sessionRefId, reason,
                                     &reasonId);
}

EResult PostTransferHost(S32 sessionRefId, S32 newHost, bool exclusive, const char* reason,
                         const NameId& reasonId, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostInitialised<TransferHost>(STARTED, resultHandlerRefId, userValue, &sessionRefId, &newHost,
                                         exclusive, reason, &reasonId);
}

EResult PostAcceptHostCandidacy(S32 sessionRefId, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostInitialised<AcceptHostCandidacy>(STARTED, resultHandlerRefId, userValue, sessionRefId);
}

EResult PostHostElectAcknowledge(S32 sessionRefId, const DataContainer* descriptor, S32 resultHandlerRefId,
                                 U64 userValue) noexcept
{
    return PostInitialised<HostElectAcknowledge>(STARTED, resultHandlerRefId, userValue, sessionRefId,
                                                 descriptor);
}

EResult PostRestart(S32 sessionRefId, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostInitialised<Restart>(STARTED, resultHandlerRefId, userValue, sessionRefId);
}

EResult PostRefuseHostCandidacy(S32 sessionRefId, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostInitialised<RefuseHostCandidacy>(STARTED, resultHandlerRefId, userValue, sessionRefId);
}

EResult PostSetHostCandidacySessionPeerIdVector(S32 sessionRefId, const Vorn::Vector<S32>& peerIds,
                                                S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostInitialised<SetHostCandidacySessionPeerIdVector>(STARTED, resultHandlerRefId, userValue,
                                                                sessionRefId, peerIds);
}
} // namespace session::inEvent

namespace player::inEvent
{
EResult PostRequestJoin(S32 sourceSessionRefId, const PeerDescriptor& targetPeer,
                        const SessionKey& sessionKey, U64 secureKey, const DataContainer* userData,
                        bool confirm, S32 sessionHandlerRefId, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostInitialised<RequestJoin>(STARTED, resultHandlerRefId, userValue, sourceSessionRefId,
                                        targetPeer, sessionKey, secureKey, userData, confirm,
                                        sessionHandlerRefId);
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
    return PostInitialised<AcceptTicket>(STARTED, resultHandlerRefId, userValue, &sessionRefId, ticket);
}

EResult PostRefuseTicket(S32 sessionRefId, const SessionTicket& ticket, S32 resultHandlerRefId,
                         U64 userValue) noexcept
{
    return PostInitialised<RefuseTicket>(STARTED, resultHandlerRefId, userValue, &sessionRefId, ticket);
}

EResult PostAcceptFollowHost(S32 followId, const PeerDescriptor& host, S32 sessionHandlerRefId,
                             S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostInitialised<AcceptFollowHost>(STARTED, resultHandlerRefId, userValue, followId, host,
                                             sessionHandlerRefId);
}

EResult PostRefuseFollowHost(S32 followId, const PeerDescriptor& host, S32 sessionHandlerRefId,
                             S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostInitialised<RefuseFollowHost>(STARTED, resultHandlerRefId, userValue, followId, host,
                                             sessionHandlerRefId);
}

// The players' requests come in two forms: one for a started engine, one for any engine.
EResult PostRequestAddPlayer(const DataContainer& player, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostInitialised<RequestAddPlayer>(STARTED, resultHandlerRefId, userValue, &player);
}

EResult PostUpdatePlayer(const DataContainer& player, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostInitialised<UpdatePlayer>(STARTED, resultHandlerRefId, userValue, &player);
}

EResult PostRemovePlayer(const Vorn::Vector<U8>& playerId, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostInitialised<RemovePlayer>(STARTED, resultHandlerRefId, userValue, playerId);
}

EResult PostRequestAddPlayerEarly(const DataContainer& player, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostInitialised<RequestAddPlayer>(Reach::AnyEngine, resultHandlerRefId, userValue, &player);
}

EResult PostUpdatePlayerEarly(const DataContainer& player, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostInitialised<UpdatePlayer>(Reach::AnyEngine, resultHandlerRefId, userValue, &player);
}

EResult PostRemovePlayerEarly(const Vorn::Vector<U8>& playerId, S32 resultHandlerRefId,
                              U64 userValue) noexcept
{
    return PostInitialised<RemovePlayer>(Reach::AnyEngine, resultHandlerRefId, userValue, playerId);
}

EResult PostAcceptJoinRequest(S32 sessionRefId, const PeerDescriptor& requester, S32 requestId,
                              S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostInitialised<AcceptJoinRequest>(STARTED, resultHandlerRefId, userValue, sessionRefId, requester,
                                              requestId);
}

EResult PostAcceptAddPlayerRequest(const Vorn::Vector<U8>& playerId, S32 sessionRefId, S32 resultHandlerRefId,
                                   U64 userValue) noexcept
{
    return PostInitialised<AcceptAddPlayerRequest>(STARTED, resultHandlerRefId, userValue, playerId,
                                                   &sessionRefId);
}

EResult PostRefuseJoinRequest(S32 sessionRefId, const PeerDescriptor& requester, S32 requestId,
                              const char* reason, const NameId& reasonId, S32 resultHandlerRefId,
                              U64 userValue) noexcept
{
    return PostInitialised<RefuseJoinRequest>(STARTED, resultHandlerRefId, userValue, sessionRefId, requester,
                                              requestId, reason, &reasonId);
}

EResult PostRefuseAddPlayerRequest(const Vorn::Vector<U8>& playerId, S32 sessionRefId, const char* reason,
                                   const NameId& reasonId, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostInitialised<RefuseAddPlayerRequest>(STARTED, resultHandlerRefId, userValue, playerId,
                                                   &sessionRefId, reason, &reasonId);
}

EResult PostRequestJoinSessionRefId(S32 sourceSessionRefId, S32 targetSessionRefId,
                                    const DataContainer* joinAttachment, bool confirm,
                                    S32 sessionHandlerRefId, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostInitialised<RequestJoinSessionRefId>(STARTED, resultHandlerRefId, userValue,
                                                    sourceSessionRefId, targetSessionRefId, joinAttachment,
                                                    confirm, sessionHandlerRefId);
}
} // namespace player::inEvent

namespace lan::inEvent
{
EResult RequestLanDiscovery(U32 requestId, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostInitialised<DiscoverSession>(Reach::AnyEngine, resultHandlerRefId, userValue, requestId);
}

EResult SetLanDiscoveryHandler(S32 handlerRefId, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostInitialised<SetDiscoveryHandler>(Reach::AnyEngine, resultHandlerRefId, userValue,
                                                handlerRefId);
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

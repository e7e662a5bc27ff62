#include "nimbral/session/Session.hpp"

#include "nimbral/base/TextUtil.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/protocol/AddressMember.hpp"
#include "nimbral/protocol/SessionHostMigrationMessages.hpp"
#include "nimbral/protocol/SessionJoinMessages.hpp"
#include "nimbral/protocol/SessionPeerMessages.hpp"
#include "nimbral/protocol/SessionTicketMessages.hpp"
#include "nimbral/session/SessionManager_Network.hpp"
#include "nimbral/sonvel/events/SessionProtocolEvents.hpp"

#include <algorithm>

namespace nimbral::sonvel::session
{
LogContext* Session::GetLogContext() const noexcept
{
    return mManager.GetLogContext();
}

void AppendSessionId(Vorn::String& line, const ByteVectorMember& sessionId, const char* label) noexcept
{
    line << "(" << label << " ";
    // Two digits a byte, so that the text names one id only.
    for (U32 i = 0; i < sessionId.GetCount(); ++i)
        line << (sessionId.GetData()[i] < 16 ? "0" : "") << Hex{sessionId.GetData()[i]};
    line << ")";
}

Session::Session(SessionManager& manager, U32 sessionRefId, const SessionDescriptor& source,
                 U32 poolSize) noexcept
    : peerIds(poolSize), ticketRequestIds(poolSize), mManager(manager)
{
    // The notices and answers carry copies of the descriptor made through a base reference.
    OwnedDataContainer::FileClass<SessionDescriptor>();
    descriptor = source;
    info.sessionRefId = sessionRefId;
    info.sessionId = KeyOf(descriptor.sessionId);
    keys.PushBack(descriptor.secureKey.Get().value.Get());
    const SessionManager::Observers& observers = manager.GetObservers();
    observerHandlerId = observers.observer;
    lanManagerHandlerId = observers.lanManager;
    chatterManagerHandlerId = observers.chatterManager;
    playerManagerHandlerId = observers.playerManager;
}

void Session::PostSessionInfo() noexcept
{
    auto* event = NewObject<internal::inEvent::SetSessionInfo>();
    if (!event)
        return;
    event->sessionRefId = S32(info.sessionRefId);
    event->info.SetSessionRefId(S32(info.sessionRefId));
    event->info.SetHostPeerId(GetHostPeerId());
    event->info.SetLocalPeerId(info.localPeerId);
    event->info.SetDescriptorFlag(S32(descriptor.meshFlag.Get()));
    event->info.sessionId = KeyOf(descriptor.sessionId);
    mManager.Post(mManager.GetMainHandlerId(), event, 1);
}

EResult Session::OnCreate(U32 sessionTimeMs, S32 requester, U64 cookie) noexcept
{
    Trace([&](Vorn::String& line) { line << "(SRefId " << info.sessionRefId << ") Session create."; });
    sessionState = SessionState_InSession;
    info.localPeerId = 0;
    info.hostPeerId = 0;
    peerIds.Remove(0);
    migrationHostPeerId = -1;
    SessionPeer* local = AddSessionPeer(0, mManager.GetLocalPeer());
    if (local)
    {
        local->joinTime = 0;
        local->peerSessionRefId = S32(info.sessionRefId);
        local->sessionStatus = ESessionStatus_Connected;
        if (PeerInfo* record = AttachPeerInfo(*local, LocalConnectionId))
        {
            record->flags &= U8(~PeerInfo::PEER_GONE);
            record->connectionStatus = EConnectionStatus_Connected;
        }
    }
    hostDescriptor = mManager.GetLocalPeer();
    mManager.SetSessionTime(info.sessionRefId, sessionTimeMs);
    PostSessionInfo();
    if (S32(info.sessionRefId) == mManager.GetHomeSessionRefId())
    {
        Trace([&](Vorn::String& line)
              { line << "Home session created. (SessionRefId " << info.sessionRefId << ")"; });
        // The home session reports nothing else; its creation counts as reported.
        createdNotified = true;
        if (playerManagerHandlerId != -1)
            if (auto* event = NewObject<internal::inEvent::SessionCreated>())
            {
                FillSessionCreated(*event);
                mManager.Post(playerManagerHandlerId, event, 1);
            }
    }
    else
        NotifyCreateSuccess(requester, cookie);
    return EResult(EResult::OkAsync);
}

EResult Session::OnRequestJoin(const SessionTicket& ticket, S32 requester, U64 cookie) noexcept
{
    static const NameId unknown("UNKNOWN");
    if (sessionState == SessionState_Leaving || migrating)
    {
        Trace(
            [&](Vorn::String& line) {
                line << "(SRefId " << info.sessionRefId
                     << ") Ignored RequestJoin. Leaving or host migraation.";
            });
        NotifyRequestJoinFailed(ticket.peerDescriptor.Get(), ticket.sessionId,
                                "Session::OnRequestJoin on leave or host migration", unknown, requester,
                                cookie);
        return EResult(EResult::OkAsync);
    }
    pendingResultHandlerId = requester;
    pendingResultCookie = cookie;
    if (ticket.peerDescriptor.Get().IsSamePeer(mManager.GetLocalPeer()))
    {
        Trace([&](Vorn::String& line)
              { line << "(SRefId " << info.sessionRefId << ") Received RequestJoin for ourself. Ignored."; });
        NotifyRequestJoinFailed(ticket.peerDescriptor.Get(), ticket.sessionId,
                                "Session::OnRequestJoin received RequestJoin for ourself", unknown, requester,
                                cookie);
        return EResult(EResult::OkAsync);
    }
    Trace(
        [&](Vorn::String& line)
        {
            line << "(SRefId " << info.sessionRefId << ") Joining session ";
            AppendSessionId(line, ticket.sessionId);
            line << "(PeerDescriptorId " << ticket.peerDescriptor.Get().ToString() << ")";
        });
    sessionState = SessionState_Joining;
    joinTicket = ticket;
    hostDescriptor = ticket.peerDescriptor.Get();
    RenewJoinDeadline();
    const CopyableContainer<PeerDescriptor> host = hostDescriptor;
    ReachPeer(host, ticket.secureKey.Get().value.Get(), -1);
    return EResult(EResult::OkAsync);
}

EResult Session::OnSetSessionHandler(S32 handlerId, S32 requester, U64 cookie) noexcept
{
    handlerRefId = handlerId;
    mManager.NotifyResult(S32(info.sessionRefId), EResult(EResult::Ok), requester, cookie);
    return EResult(EResult::OkAsync);
}

EResult Session::OnChangeSessionDescriptor(const SessionDescriptor& next, S32 requester, U64 cookie) noexcept
{
    EResult result(EResult::Failed);
    if (sessionState != SessionState_InSession || migrating)
    {
        Trace(
            [&](Vorn::String& line)
            {
                line << "(SRefId " << info.sessionRefId << ") Ignored OnChangeSessionDescriptor "
                     << (migrating && sessionState == SessionState_InSession ? "while in migration "
                                                                             : "while not in session ");
                AppendSessionId(line, next.sessionId);
            });
    }
    else
    {
        Trace([&](Vorn::String& line)
              { line << "(SRefId " << info.sessionRefId << ") OnChangeSessionDescriptor"; });
        const EResult updated = UpdateSessionDescriptor(next);
        if (updated.HasFailed())
            return updated;
        if (IsLocalHost())
            BroadcastChangeSessionDescriptorMessage(next);
        result = EResult(EResult::Ok);
    }
    mManager.NotifyResult(S32(info.sessionRefId), result, requester, cookie);
    return EResult(EResult::OkAsync);
}

EResult Session::UpdateSessionDescriptor(const SessionDescriptor& next) noexcept
{
    Trace(
        [&](Vorn::String& line)
        {
            line << "(SRefId " << info.sessionRefId << ") UpdateSessionDescriptor ";
            AppendSessionId(line, next.sessionId);
        });
    const U64 key = next.secureKey.Get().value.Get();
    if (key != descriptor.secureKey.Get().value.Get())
    {
        const SessionPeer* host = FindSessionPeer(GetHostPeerId());
        mManager.GetLink().SetRoutingConnection(info.sessionRefId,
                                                host ? host->GetConnectionId() : InvalidConnectionId);
        keys.PushBack(key);
    }
    info.sessionId = KeyOf(next.sessionId);
    // The mesh flag stays the local one.
    const U32 mesh = descriptor.meshFlag.Get();
    descriptor.AssignFrom(next);
    if (descriptor.meshFlag.Get() != mesh)
        descriptor.meshFlag.Set(mesh);
    PostSessionInfo();
    NotifyInternalSessionDescriptorUpdate(descriptor);
    return EResult(EResult::OkAsync);
}

EResult Session::OnReceiveChangeSessionDescriptor(const PeerDescriptor& sender,
                                                  const SessionDescriptor& next) noexcept
{
    Trace(
        [&](Vorn::String& line)
        {
            line << "[[M_IN ]] (SRefId " << info.sessionRefId << ") session::ChangeSessionDescriptor "
                 << sender.ToString();
        });
    const char* ignored = nullptr;
    if (!TakesHostMessage(sender))
        ignored = "Ignored ChangeSessionDescriptor message ";
    else if (migrating)
        ignored = "Ignored ChangeSessionDescriptor message while in migration ";
    Trace(
        [&](Vorn::String& line)
        {
            line << "(SRefId " << info.sessionRefId << ") "
                 << (ignored ? ignored : "Received ChangeSessionDescriptor message ")
                 << "(SourcePeerDescriptorId " << sender.ToString() << ")";
        });
    if (ignored)
        return EResult(EResult::Ok);
    const EResult updated = UpdateSessionDescriptor(next);
    if (updated.HasFailed())
        return updated;
    NotifySessionDescriptorUpdate(next);
    return EResult(EResult::Ok);
}

EResult Session::EnterInSessionState(SessionPeer& local) noexcept
{
    sessionState = SessionState_InSession;
    for (const auto& entry : peers)
    {
        SessionPeer* peer = entry.second;
        if (peer == &local)
            continue;
        if (peer->sessionStatus == ESessionStatus_Connected)
        {
            NotifyPeerDiscovered(*peer);
            SendPeerConnectedMessage(peer->GetConnectionId(), peer->peerSessionRefId, local);
            NotifyPeerConnected(*peer);
        }
        else if (peer->sessionStatus == ESessionStatus_Joining)
            NotifyPeerDiscovered(*peer);
    }
    local.sessionStatus = ESessionStatus_Connected;
    Trace(
        [&](Vorn::String& line) {
            line << "(SRefId " << info.sessionRefId
                 << ") CheckSessionJoinStatus - Session is in InSessionState";
        });
    return EResult(EResult::Ok);
}

Session::~Session()
{
    RemoveTicketRequests();
    DestroyPeers(nullptr);
    DeleteObject(sessionTable);
}

template <class Request>
Request* Session::AddTicketRequest(Vorn::Vector<Request*>& list, const PeerDescriptor& peer) noexcept
{
    if (FindTicketRequest(list, peer))
        return nullptr;
    auto* request = NewObject<Request>(peer);
    if (!request)
        return nullptr;
    // No record without an id of its own: ids tell the requests apart.
    U32 id = 0;
    if (ticketRequestIds.Take(id).HasFailed())
    {
        DeleteObject(request);
        return nullptr;
    }
    request->id = id;
    list.PushBack(request);
    return request;
}

IncomingTicketRequest* Session::AddIncomingTicketRequest(const PeerDescriptor& peer) noexcept
{
    return AddTicketRequest(incomingTicketRequests, peer);
}

OutgoingTicketRequest* Session::AddOutgoingTicketRequest(const PeerDescriptor& peer) noexcept
{
    return AddTicketRequest(outgoingTicketRequests, peer);
}

void Session::RemoveTicketRequests() noexcept
{
    while (!incomingTicketRequests.IsEmpty())
        DropIncomingTicketRequest(incomingTicketRequests[0]);
    while (!outgoingTicketRequests.IsEmpty())
        DropOutgoingTicketRequest(outgoingTicketRequests[0]);
}

U64 Session::RequesterKey(const TicketRequest& request) const noexcept
{
    const SessionPeer* requester = FindSessionPeer(request.peer);
    if (requester && requester->peerInfo)
        return requester->peerInfo->secureKey.value.Get();
    return descriptor.secureKey.Get().value.Get();
}

EResult Session::SendTicketRefusal(const IncomingTicketRequest& request, const char* reasonText,
                                   const NameId& reasonId) noexcept
{
    if (!request.local)
    {
        SessionRefuseTicketRequestMessage refuse;
        refuse.sessionRefId.Set(U32(request.peerSessionRefId));
        refuse.reason.Set(reasonText ? reasonText : "");
        refuse.reasonId.Set(reasonId);
        return mManager.GetLink().SendSessionMessage(request.peer, RequesterKey(request), info.sessionRefId,
                                                     refuse);
    }
    Trace(
        [&](Vorn::String& line)
        {
            line << "(SRefId " << info.sessionRefId
                 << ") Sending ReceiveRefuseTicketRequest (PeerSessionRefId " << request.peerSessionRefId
                 << ")";
        });
    if (auto* event = NewObject<internal::inEvent::ReceiveRefuseTicketRequest>())
    {
        event->peer = request.peer;
        event->text = Vorn::String(reasonText ? reasonText : "");
        event->value = S32(reasonId.GetId());
        event->sessionRefId = request.peerSessionRefId;
        mManager.PostNetworkEvent(event);
    }
    return EResult(EResult::Ok);
}

void Session::SendTicketClose(const IncomingTicketRequest& request) noexcept
{
    if (!request.local)
    {
        SessionCloseTicketRequestMessage close;
        close.sessionRefId.Set(U32(request.peerSessionRefId));
        close.sessionId.Set(descriptor.sessionId.GetData(), descriptor.sessionId.GetCount());
        mManager.GetLink().SendSessionMessage(request.peer, RequesterKey(request), info.sessionRefId, close);
        return;
    }
    Trace(
        [&](Vorn::String& line)
        {
            line << "(SRefId " << info.sessionRefId
                 << ") Sending ReceiveCloseTicketRequest (PeerSessionRefId " << request.peerSessionRefId
                 << ")";
        });
    if (auto* event = NewObject<internal::inEvent::ReceiveCloseTicketRequest>())
    {
        event->peer = request.peer;
        for (U32 i = 0; i < descriptor.sessionId.GetCount(); ++i)
            event->sessionId.PushBack(descriptor.sessionId.GetData()[i]);
        event->sessionRefId = request.peerSessionRefId;
        mManager.PostNetworkEvent(event);
    }
}

void Session::AnswerTicketRequest(IncomingTicketRequest& request, const char* reasonText,
                                  const NameId& reasonId) noexcept
{
    if (request.state == TicketRequest_Received)
        SendTicketRefusal(request, reasonText, reasonId);
    if (request.state == TicketRequest_New || request.state == TicketRequest_Finished)
        return;
    SendTicketClose(request);
}

SessionPeer* Session::AddSessionPeer(S32 peerId, const PeerDescriptor& peer) noexcept
{
    if (SessionPeer* present = FindSessionPeer(peerId))
        return present;
    auto* record = NewObject<SessionPeer>(peerId, peer);
    if (!record)
        return nullptr;
    peers.Insert(peerId, record);
    mManager.ExtendPeerDeathrow(peer, descriptor.secureKey.Get());
    return record;
}

PeerInfo* Session::AttachPeerInfo(SessionPeer& peer, U16 connectionId) noexcept
{
    if (!peer.peerInfo)
        peer.peerInfo = static_cast<SessionManager_Network&>(mManager).AddPeer(
            connectionId, peer.peerDescriptor, descriptor.secureKey.Get());
    return peer.peerInfo;
}

void Session::RemoveSessionPeer(S32 peerId, const char* reason) noexcept
{
    auto found = peers.Find(peerId);
    if (found == peers.end())
        return;
    SessionPeer* peer = found->second;
    peers.Erase(found);
    if (peer->peerInfo)
    {
        if (reason)
            Trace(
                [&](Vorn::String& line)
                {
                    line << "(SRefId " << info.sessionRefId << ") Removing peer (PeerId " << peerId
                         << ")(Reason " << reason << ")";
                });
        mManager.DropPeer(peer->peerInfo->connectionId, peer->peerInfo->peerDescriptor,
                          peer->peerInfo->secureKey);
    }
    DeleteObject(peer);
}

void Session::DestroyPeers(const char* reason) noexcept
{
    while (!peers.IsEmpty())
        RemoveSessionPeer(peers.begin()->first, reason);
}

void Session::ExitSession(const char* reasonText, const NameId& reasonId) noexcept
{
    const bool ignored = exited;
    Trace(
        [&](Vorn::String& line)
        {
            line << "(SRefId " << info.sessionRefId << ") "
                 << (ignored ? "Ignored exit session" : "Exit session") << " (Reason " << reasonText
                 << ")(ReasonId " << reasonId.GetId() << ")";
        });
    if (ignored)
        return;
    exited = true;
    sessionState = SessionState_Leaving;
    exitReason = Vorn::String(reasonText ? reasonText : "");
    exitReasonId = reasonId;
    TerminatePeerConnections();
}

EResult Session::OnReceiveMessage(const PeerDescriptor& source, U64 secureKey,
                                  DataContainer& message) noexcept
{
    if (IsA<SessionPeerConnectedMessage>(message))
        return OnReceivePeerConnectedMessage(source,
                                             static_cast<const SessionPeerConnectedMessage&>(message));
    if (IsA<SessionPeerGoneMessage>(message))
        return OnReceivePeerGoneMessage(source, static_cast<const SessionPeerGoneMessage&>(message));
    if (IsA<SessionPeerUnreachableMessage>(message))
        return OnReceivePeerUnreachableMessage(source,
                                               static_cast<const SessionPeerUnreachableMessage&>(message));
    if (IsA<SessionReachPeerMessage>(message))
        return OnReceiveReachPeerMessage(source);
    if (IsA<SessionLocalTopologyMessage>(message))
        return OnReceiveLocalTopologyMessage(source,
                                             static_cast<const SessionLocalTopologyMessage&>(message));
    if (IsA<SessionLeaveMessage>(message))
        return OnReceiveLeaveMessage(source, static_cast<const SessionLeaveMessage&>(message));
    if (IsA<SessionDissolveMessage>(message))
        return OnReceiveDissolveMessage(source, static_cast<const SessionDissolveMessage&>(message));
    if (IsA<SessionJoinRequestMessage>(message))
        return OnReceiveJoinRequestMessage(source, secureKey,
                                           static_cast<const SessionJoinRequestMessage&>(message));
    if (IsA<SessionJoinAcceptMessage>(message))
        return OnReceiveJoinAcceptMessage(source, static_cast<const SessionJoinAcceptMessage&>(message));
    if (IsA<SessionJoinRefuseMessage>(message))
        return OnReceiveJoinRefuseMessage(source, static_cast<const SessionJoinRefuseMessage&>(message));
    if (IsA<SessionReadyMessage>(message))
        return OnReceiveReadyMessage(source);
    if (IsA<SessionConnectedMessage>(message))
        return OnReceiveConnectedMessage(source);
    if (IsA<SessionTicketRequestMessage>(message))
        return OnReceiveTicketRequestMessage(source, secureKey,
                                             static_cast<const SessionTicketRequestMessage&>(message));
    if (IsA<SessionAcceptTicketRequestMessage>(message))
        return OnReceiveAcceptTicketRequestMessage(
            source, static_cast<const SessionAcceptTicketRequestMessage&>(message));
    if (IsA<SessionRefuseTicketRequestMessage>(message))
        return OnReceiveRefuseTicketRequestMessage(
            source, static_cast<const SessionRefuseTicketRequestMessage&>(message));
    if (IsA<SessionCloseTicketRequestMessage>(message))
        return OnReceiveCloseTicketRequestMessage(
            source, static_cast<const SessionCloseTicketRequestMessage&>(message));
    if (IsA<SessionDistributeTicketMessage>(message))
        return OnReceiveDistributeTicketMessage(source,
                                                static_cast<const SessionDistributeTicketMessage&>(message));
    if (IsA<SessionRemoveTicketMessage>(message))
        return OnReceiveRemoveTicketMessage(source, secureKey,
                                            static_cast<const SessionRemoveTicketMessage&>(message));
    if (IsA<SessionTableMessage>(message))
        return OnReceiveSessionTableMessage(source, static_cast<const SessionTableMessage&>(message));
    if (IsA<SessionPeerJoiningMessage>(message))
        return OnReceivePeerJoiningMessage(source, static_cast<const SessionPeerJoiningMessage&>(message));
    if (IsA<SessionHostTransferMessage>(message))
        return OnReceiveHostTransferMessage(source, static_cast<const SessionHostTransferMessage&>(message));
    if (IsA<SessionReJoinRequestMessage>(message))
        return OnReceiveReJoinRequestMessage(source, static_cast<const SessionReJoinRequestMessage&>(message));
    if (IsA<SessionReJoinDelayMessage>(message))
        return OnReceiveReJoinDelayMessage(source);
    if (IsA<SessionHostElectedMessage>(message))
        return OnReceiveSessionHostElectedMessage(source, static_cast<const SessionHostElectedMessage&>(message));
    if (IsA<SessionWaitingRestartMessage>(message))
        return OnReceiveWaitingRestartMessage(source);
    if (IsA<SessionPeerStreamOpenMessage>(message))
        return OnReceivePeerStreamOpenMessage(source);
    if (IsA<SessionExitHostMigrationMessage>(message))
        return OnReceiveExitHostMigrationMessage(source);
    // The classes without a handler are only traced.
    Trace(
        [&](Vorn::String& line)
        {
            line << "(SRefId " << info.sessionRefId << ") Received " << message.GetType().GetName()
                 << " (SourcePeerDescriptorId " << source.ToString() << ")";
        });
    return EResult(EResult::Ok);
}

void Session::TerminatePeerConnections() noexcept
{
    Trace([&](Vorn::String& line)
          { line << "(SRefId " << info.sessionRefId << ") Terminating peer connections."; });
    for (const auto& entry : peers)
        if (entry.first != info.localPeerId)
            entry.second->sessionStatus = ESessionStatus_Disconnected;
}

EResult Session::Leave(const char* reasonText, const NameId& reasonId) noexcept
{
    if (leaving)
        return EResult(EResult::Ok);
    Trace([&](Vorn::String& line)
          { line << "(SRefId " << info.sessionRefId << ") About to leave session."; });
    sessionState = SessionState_Leaving;
    if (IsLocalHost())
    {
        while (!incomingTicketRequests.IsEmpty())
        {
            IncomingTicketRequest* request = incomingTicketRequests[0];
            AnswerTicketRequest(*request, reasonText, reasonId);
            DropIncomingTicketRequest(request);
        }
    }
    NotifyInternalLeave(reasonText, reasonId);
    return EResult(EResult::Ok);
}

void Session::Shutdown() noexcept
{
    sessionState = SessionState_Leaving;
    if (PeerInfo* host = hostConnectionPeer)
    {
        hostConnectionPeer = nullptr;
        Trace(
            [&](Vorn::String& line)
            {
                line << "(SRefId " << info.sessionRefId << ") Dropping peer (SourcePeerDescriptorId "
                     << host->peerDescriptor.ToString() << ") " << host->secureKey << " (ConnectionId "
                     << host->connectionId << ")";
            });
        mManager.DropPeer(host->connectionId, host->peerDescriptor, host->secureKey);
    }
    DestroyPeers("Shutdown");
    RemoveTicketRequests();
    if (sessionTable)
        sessionTable->Clear();
    keys.Clear();
}

S32 Session::GetHostPeerSessionRefId() const noexcept
{
    const SessionPeer* host = FindSessionPeer(GetHostPeerId());
    return host ? host->peerSessionRefId : -1;
}

SessionPeer* Session::FindSessionPeer(S32 peerId) const noexcept
{
    auto found = peers.Find(peerId);
    return found != peers.end() ? found->second : nullptr;
}

SessionPeer* Session::FindSessionPeer(const PeerDescriptor& peer) const noexcept
{
    for (const auto& entry : peers)
        if (entry.second->peerDescriptor.IsSamePeer(peer))
            return entry.second;
    return nullptr;
}

SessionPeer* Session::FindSessionPeerByConnectionId(U16 connectionId) const noexcept
{
    for (const auto& entry : peers)
        if (entry.second->GetConnectionId() == connectionId)
            return entry.second;
    return nullptr;
}

bool Session::IsHostPeerId(S32 peerId) const noexcept
{
    return peerId != -1 && peerId == GetHostPeerId();
}

bool Session::IsHostDescriptor(const PeerDescriptor& peer) const noexcept
{
    return AddressMember::IsSameAddress(peer.address.Get(), GetHostPeerDescriptor().address.Get());
}

bool Session::IsPeerConnected(const PeerDescriptor& peer) const noexcept
{
    if (const SessionPeer* known = FindSessionPeer(peer))
        return known->IsConnectionUp();
    return IsHostDescriptor(peer) && hostReached;
}

bool Session::IsPeerIdConnected(S32 peerId) const noexcept
{
    const SessionPeer* peer = FindSessionPeer(peerId);
    return peer && peer->IsConnectionUp();
}

bool Session::IsConnectionIdConnected(U16 connectionId) const noexcept
{
    const SessionPeer* peer = FindSessionPeerByConnectionId(connectionId);
    return peer && peer->IsConnectionUp();
}

bool Session::IsCurrentSession() const noexcept
{
    return mManager.GetCurrentSessionRefId() == S32(info.sessionRefId);
}

bool Session::IsAllPeerDiscoveredReply() const noexcept
{
    for (const auto& entry : peers)
    {
        const SessionPeer& peer = *entry.second;
        if (peer.peerId == info.localPeerId || peer.sessionStatus != ESessionStatus_Connected ||
            peer.IsDiscoveredReply())
            continue;
        Trace(
            [&](Vorn::String& line)
            {
                line << "IsAllPeerDiscoveredReply failed.(SRefId " << info.sessionRefId << ")(PeerId "
                     << peer.peerId << ")(DiscoveredReply False)(SessionStatus "
                     << peer.GetSessionStatusName() << ")";
            });
        return false;
    }
    return true;
}

bool Session::IsAllPeerWaitingRestart() const noexcept
{
    for (const auto& entry : peers)
    {
        const SessionPeer& peer = *entry.second;
        if (peer.peerId == info.localPeerId || peer.sessionStatus != ESessionStatus_Connected ||
            peer.IsWaitingRestart())
            continue;
        Trace(
            [&](Vorn::String& line)
            {
                line << "IsAllPeerWaitingRestart failed.(SRefId " << info.sessionRefId << ")(PeerId "
                     << peer.peerId << ")(WaitingRestart False)(SessionStatus " << peer.GetSessionStatusName()
                     << ")";
            });
        return false;
    }
    return true;
}

bool Session::IsAllPeerMigrated() const noexcept
{
    for (const auto& entry : peers)
    {
        const SessionPeer& peer = *entry.second;
        if (peer.sessionStatus == ESessionStatus_Connected ||
            peer.sessionStatus == ESessionStatus_Disconnected)
            continue;
        Trace(
            [&](Vorn::String& line) {
                line << "IsAllPeerMigrated - failed (SRefId " << info.sessionRefId << ")(PeerId "
                     << peer.peerId << ")";
            });
        return false;
    }
    return true;
}

bool Session::IsAllPeerDisconnected() const noexcept
{
    for (const auto& entry : peers)
        if (entry.first != info.localPeerId && entry.second->IsConnectionUp())
            return false;
    return true;
}

bool Session::IsAllPeerInactive() const noexcept
{
    for (const auto& entry : peers)
        if (entry.first != info.localPeerId && !entry.second->IsInactive())
            return false;
    return true;
}

namespace
{
void KeepConnected(Vorn::Vector<SessionPeer*>& list) noexcept
{
    U32 kept = 0;
    for (U32 i = 0; i < list.Count(); ++i)
        if (list[i]->sessionStatus == ESessionStatus_Connected)
            list[kept++] = list[i];
    list.Resize(kept);
}

// Negative when a goes first, positive when b does, 0 when the key does not decide.
template <class T>
int SmallerFirst(T a, T b) noexcept
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

bool Before(const SessionPeer& a, const SessionPeer& b, U32 kind) noexcept
{
    int order = SmallerFirst(a.hostOrder, b.hostOrder);
    if (order == 0 && (kind == 3 || kind == 4))
        order = SmallerFirst(U32(b.peerDescriptor.natType.Get()), U32(a.peerDescriptor.natType.Get()));
    if (order == 0 && (kind == 2 || kind == 4))
        order = SmallerFirst(b.links.Count(), a.links.Count());
    if (order == 0)
        order = SmallerFirst(a.joinTime, b.joinTime);
    return order < 0;
}
} // namespace

void Session::BuildHostCandidates(Vorn::Vector<SessionPeer*>& out, S32 preferred, S32 deferred,
                                  bool exclusive) const noexcept
{
    out.Clear();
    if (exclusive)
    {
        for (S32 id : {preferred, deferred})
            if (SessionPeer* peer = id != -1 ? FindSessionPeer(id) : nullptr)
                out.PushBack(peer);
    }
    else
    {
        for (const auto& entry : peers)
            out.PushBack(entry.second);
    }
    for (SessionPeer* peer : out)
        peer->hostOrder = peer->peerId == preferred && preferred != -1 ? 0
                          : peer->peerId == deferred && deferred != -1 ? 2
                                                                       : 1;
    KeepConnected(out);
}

void Session::BuildHostCandidates(Vorn::Vector<SessionPeer*>& out, const S32* ids, U32 count) const noexcept
{
    out.Clear();
    for (U32 i = 0; i < count; ++i)
        if (SessionPeer* peer = ids[i] != -1 ? FindSessionPeer(ids[i]) : nullptr)
        {
            peer->hostOrder = 1;
            out.PushBack(peer);
        }
    KeepConnected(out);
}

void Session::OrderHostCandidates(Vorn::Vector<SessionPeer*>& candidates, U32 kind, U32 maxCount) noexcept
{
    U32 kept = 0;
    for (U32 i = 0; i < candidates.Count(); ++i)
        if (candidates[i]->IsConnectionUp())
            candidates[kept++] = candidates[i];
    candidates.Resize(kept);
    std::stable_sort(candidates.begin(), candidates.end(),
                     [kind](const SessionPeer* a, const SessionPeer* b) { return Before(*a, *b, kind); });
    if (candidates.Count() > maxCount)
        candidates.Resize(maxCount);
}

void Session::LogHostCandidateOrder(const Vorn::Vector<SessionPeer*>& candidates) const noexcept
{
    for (U32 i = 0; i < candidates.Count(); ++i)
        WriteLogLine(mManager.GetLogContext(), LogChannel(LOG_HOSTMIGRATION), LOG_INFO,
                     [&](Vorn::String& line) {
                         line << "Temp host " << candidates[i]->peerDescriptor.address.Get().ToString()
                              << " order is " << i;
                     });
}

Vorn::String Session::FormatProtocolTrace(S32 actorPeerId, S32 kind, S32 objectPeerId, const char* text,
                                          const PeerDescriptor* counterpart) const noexcept
{
    static const char* const verbs[] = {"sends", "receives", "detects",    "receives and ignores",
                                        "adds",  "throws",   "broadcasts", "ignores to send",
                                        "sets"};
    static const char* const directions[] = {"to",   "from", "from", "from", "from",
                                             "from", "to",   "to",   "from"};
    const bool known = kind >= 0 && kind <= 8;
    const S32 host = GetHostPeerId();
    auto role = [host](S32 id) { return id == host ? "Host" : "Peer"; };
    auto address = [](const SessionPeer& peer) { return peer.peerDescriptor.address.Get().ToString(); };

    Vorn::String line;
    line << role(actorPeerId) << " ";
    if (const SessionPeer* actor = FindSessionPeer(actorPeerId))
        line << address(*actor);
    line << " " << (known ? verbs[kind] : "") << " '";
    if (objectPeerId != -1)
    {
        line << role(objectPeerId);
        if (const SessionPeer* object = FindSessionPeer(objectPeerId))
            line << " " << address(*object);
        else
            line << " having id " << objectPeerId;
        line << " ";
    }
    line << text << "'";
    if (counterpart)
    {
        line << " " << (known ? directions[kind] : "");
        if (const SessionPeer* other = FindSessionPeer(*counterpart))
            line << " " << role(other->peerId);
        else
            line << " Peer";
        line << " " << counterpart->address.Get().ToString();
    }
    return line;
}
} // namespace nimbral::sonvel::session

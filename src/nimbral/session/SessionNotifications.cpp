// The session's reports: each builds a new event for every receiver and hands it to the manager's
// dispatcher; the session changes its own flags and state before it posts, since a receiver on
// this thread may run before the post returns.
#include "nimbral/session/Session.hpp"

#include "nimbral/log/LogChannels.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/session/SessionManager.hpp"
#include "nimbral/sonvel/events/SessionProtocolEvents.hpp"

namespace nimbral::sonvel::session
{
void Session::TraceReceiver(const char* text) const noexcept
{
    WriteLogLine(mManager.GetLogContext(), LogChannel(LOG_SESSION), LOG_TRACE,
                 [&](Vorn::String& line) { line << "(SRefId " << info.sessionRefId << ") " << text; });
}

template <class T, class... Payload>
T* Session::MakeNotification(const Payload&... payload) const noexcept
{
    T* event = NewObject<T>();
    if (event)
        event->Init(GetLogContext(), S32(info.sessionRefId), payload...);
    return event;
}

template <class T, class... Payload>
T* Session::MakePeerNotification(S32 peerId, const PeerDescriptor& peer,
                                 const Payload&... payload) const noexcept
{
    return MakeNotification<T>(peerId, peer, payload..., GetPostedInfo());
}

SessionInfo Session::GetPostedInfo() const noexcept
{
    SessionInfo posted = info;
    posted.SetHostPeerId(GetHostPeerId());
    return posted;
}

SessionInfo Session::GetAnswerInfo() const noexcept
{
    // The summary's own fields one by one, with the descriptor's mesh flag.
    SessionInfo summary;
    summary.SetSessionRefId(S32(info.sessionRefId));
    summary.SetHostPeerId(GetHostPeerId());
    summary.SetLocalPeerId(info.localPeerId);
    summary.SetDescriptorFlag(S32(descriptor.meshFlag.Get()));
    summary.sessionId = KeyOf(descriptor.sessionId);
    return summary;
}

const PeerDescriptor& Session::GetLocalPeerDescriptor(const PeerDescriptor& none) const noexcept
{
    const SessionPeer* local = FindSessionPeer(info.localPeerId);
    return local ? static_cast<const PeerDescriptor&>(local->peerDescriptor) : none;
}

void Session::InitSessionAnswer(resultEvent::SessionAnswer& answer, const EResult& result,
                                U64 cookie) const noexcept
{
    const PeerDescriptor none;
    answer.Init(GetLogContext(), result, cookie, S32(info.sessionRefId), &descriptor,
                GetLocalPeerDescriptor(none), GetHostPeerDescriptor(), GetAnswerInfo());
}

void Session::FillSessionCreated(internal::inEvent::SessionCreated& event) const noexcept
{
    const PeerDescriptor none;
    event.Init(GetLogContext(), S32(info.sessionRefId), descriptor, GetLocalPeerDescriptor(none),
               GetHostPeerDescriptor(), GetAnswerInfo());
}

void Session::NotifyCreateSuccess(S32 requester, U64 cookie) noexcept
{
    Trace([&](Vorn::String& line) { line << "(SRefId " << info.sessionRefId << ") Notify CreateSuccess."; });
    if (createdNotified)
    {
        Trace([&](Vorn::String& line)
              { line << "(SRefId " << info.sessionRefId << ") Peer already notified CreatedSuccess "; });
        return;
    }
    Trace([&](Vorn::String& line)
          { line << "(SRefId " << info.sessionRefId << ") Peer notify CreatedSuccess "; });
    createdNotified = true;
    auto created = [&]() noexcept
    {
        auto* event = NewObject<internal::inEvent::SessionCreated>();
        if (event)
            FillSessionCreated(*event);
        return event;
    };
    TraceReceiver("Notify CreateSuccess - Observer.");
    mManager.Post(observerHandlerId, created(), 1);
    if (chatterManagerHandlerId != -1)
    {
        TraceReceiver("Notify CreateSuccess - ChatterManager.");
        mManager.Post(chatterManagerHandlerId, created(), 1);
    }
    if (lanManagerHandlerId != -1)
    {
        TraceReceiver("Notify CreateSuccess - LanManager.");
        mManager.Post(lanManagerHandlerId, created(), 1);
    }
    TraceOut(
        [&](Vorn::String& line)
        {
            line << "resultEvent::Create ";
            AppendSessionId(line, descriptor.sessionId, "SessionGUID");
            line << "(HostPeerDescriptor " << GetHostPeerDescriptor().ToString() << ")(HostPeerId "
                 << GetHostPeerId() << ")(LocalPeerId " << info.localPeerId << ")";
        });
    if (auto* result = NewObject<resultEvent::Create>())
    {
        InitSessionAnswer(*result, EResult(EResult::Ok), cookie);
        mManager.PostToMain(requester, result);
    }
    if (playerManagerHandlerId != -1)
    {
        TraceReceiver("Notify CreateSuccess - PlayerManager.");
        mManager.Post(playerManagerHandlerId, created(), 1);
    }
}

void Session::NotifySessionCreated() noexcept
{
    Trace([&](Vorn::String& line) { line << "(SRefId " << info.sessionRefId << ") Notify Session Created"; });
    const SessionPeer* local = FindSessionPeer(info.localPeerId);
    const U64 joinTime = local ? local->joinTime : 0;
    if (createdNotified)
    {
        Trace(
            [&](Vorn::String& line)
            {
                line << "(SRefId " << info.sessionRefId
                     << ") Peer already notify SessionCreated (JoinTimeInCycles " << joinTime << ")";
            });
        return;
    }
    Trace(
        [&](Vorn::String& line)
        {
            line << "(SRefId " << info.sessionRefId << ") Notify SessionCreated (JoinTimeInCycles "
                 << joinTime << ")";
        });
    createdNotified = true;
    const struct
    {
        S32 handler;
        bool always;
        const char* line;
    } receivers[] = {{observerHandlerId, true, "Notify Session Created - Observer"},
                     {chatterManagerHandlerId, false, "Notify Session Created - ChatterManager"},
                     {lanManagerHandlerId, false, "Notify Session Created - LanManager"}};
    for (const auto& receiver : receivers)
    {
        if (!receiver.always && receiver.handler == -1)
            continue;
        TraceReceiver(receiver.line);
        if (auto* event = NewObject<internal::inEvent::SessionCreated>())
        {
            FillSessionCreated(*event);
            mManager.Post(receiver.handler, event, 1);
        }
    }
}

void Session::NotifyDeleted(S32 requester, U64 cookie) noexcept
{
    Trace([&](Vorn::String& line) { line << "(SRefId " << info.sessionRefId << ") Notify Deleted."; });
    if (deletedNotified)
        return;
    deletedNotified = true;
    auto deleted = [&]() noexcept
    {
        auto* event = NewObject<internal::inEvent::SessionDeleted>();
        if (event)
            event->Init(GetLogContext(), S32(info.sessionRefId));
        return event;
    };
    TraceReceiver("Notify Deleted - Observer.");
    mManager.Post(observerHandlerId, deleted(), 1);
    if (chatterManagerHandlerId != -1)
    {
        TraceReceiver("Notify Deleted - ChatterManager.");
        mManager.Post(chatterManagerHandlerId, deleted(), 1);
    }
    if (lanManagerHandlerId != -1)
    {
        TraceReceiver("Notify Deleted - LanManager.");
        mManager.Post(lanManagerHandlerId, deleted(), 1);
    }
    if (requester != -1)
    {
        TraceReceiver("Notify Deleted - ResultHandler.");
        mManager.NotifyResult(S32(info.sessionRefId), EResult(EResult::Ok), requester, cookie);
    }
    if (playerManagerHandlerId != -1)
    {
        TraceReceiver("Notify Deleted - PlayerManager.");
        mManager.Post(playerManagerHandlerId, deleted(), 1);
    }
}

void Session::NotifyLeave(const char* reasonText, const NameId& reasonId) noexcept
{
    Trace([&](Vorn::String& line) { line << "(SRefId " << info.sessionRefId << ") Notify Leave."; });
    if (leaveNotified)
        return;
    leaveNotified = true;
    sessionState = SessionState_Leaving;
    TraceOut([](Vorn::String& line) { line << "outEvent::Leave"; });
    if (auto* event = MakeNotification<outEvent::Leave>(reasonText, reasonId))
        mManager.PostToMain(handlerRefId, event);
}

void Session::NotifyInternalLeave(const char* reasonText, const NameId& reasonId) noexcept
{
    Trace([&](Vorn::String& line) { line << "(SRefId " << info.sessionRefId << ") Notify internal leave."; });
    if (leaving)
    {
        Trace([&](Vorn::String& line)
              { line << "(SRefId " << info.sessionRefId << ") Already notify internal leave."; });
        return;
    }
    leaving = true;
    const struct
    {
        S32 handler;
        bool always;
        const char* line;
    } receivers[] = {{lanManagerHandlerId, false, "Notify internal leave - LanManager."},
                     {chatterManagerHandlerId, false, "Notify internal leave - ChatterManager."},
                     {playerManagerHandlerId, false, "Notify internal leave - PlayerManager."},
                     {observerHandlerId, true, "Notify internal leave - Observer."}};
    for (const auto& receiver : receivers)
    {
        if (!receiver.always && receiver.handler == -1)
            continue;
        TraceReceiver(receiver.line);
        if (auto* event = NewObject<internal::outEvent::Leave>())
        {
            event->Init(GetLogContext(), S32(info.sessionRefId), reasonText, reasonId);
            mManager.Post(receiver.handler, event, 1);
        }
    }
    mManager.NotifyInternalLeave(*this, reasonText, reasonId);
}

void Session::NotifyHostElected(S32 newHostPeerId, S32 previousHostPeerId,
                                const SessionDescriptor* next) noexcept
{
    Trace([&](Vorn::String& line) { line << "(SRefId " << info.sessionRefId << ") Notify HostElected."; });
    auto elected = [&]() noexcept
    {
        return MakeNotification<outEvent::HostElected>(newHostPeerId, previousHostPeerId,
                                                       GetHostPeerDescriptor(),
                                                       static_cast<const DataContainer*>(next));
    };
    mManager.Post(observerHandlerId, elected(), 1);
    TraceOut(
        [&](Vorn::String& line)
        {
            line << "outEvent::HostElected (PeerDescriptor " << GetHostPeerDescriptor().ToString()
                 << ")(PeerId " << GetHostPeerId() << ")";
        });
    mManager.PostToMain(handlerRefId, elected());
}

void Session::NotifyHostMigrationStart(const char* reasonText, const NameId& reasonId) noexcept
{
    const char* text = reasonText ? reasonText : "";
    Trace(
        [&](Vorn::String& line)
        {
            line << "(SRefId " << info.sessionRefId << ") Notify HostMigrationStart. (Reason " << text
                 << ")(ReasonId " << reasonId.GetId() << ")";
        });
    auto started = [&]() noexcept { return MakeNotification<outEvent::HostMigrationStart>(text, reasonId); };
    TraceReceiver("Notify HostMigrationStart - Observer.");
    mManager.Post(observerHandlerId, started(), 1);
    if (lanManagerHandlerId != -1)
    {
        TraceReceiver("Notify HostMigrationStart - LanManager.");
        mManager.Post(lanManagerHandlerId, started(), 1);
    }
    TraceOut(
        [&](Vorn::String& line) {
            line << "outEvent::HostMigrationStart (Reason " << text << ")(ReasonId " << reasonId.GetId()
                 << ")";
        });
    mManager.PostToMain(handlerRefId, started());
}

void Session::NotifyHostMigrationEnd(S32 previousHostPeerId) noexcept
{
    Trace([&](Vorn::String& line)
          { line << "(SRefId " << info.sessionRefId << ") Notify HostMigrationEnd."; });
    auto ended = [&]() noexcept
    {
        return MakeNotification<outEvent::HostMigrationEnd>(GetHostPeerId(), previousHostPeerId,
                                                            GetHostPeerDescriptor());
    };
    TraceReceiver("Notify HostMigrationEnd - Observer.");
    mManager.Post(observerHandlerId, ended(), 1);
    if (lanManagerHandlerId != -1)
    {
        TraceReceiver("Notify HostMigrationEnd - LanManager.");
        mManager.Post(lanManagerHandlerId, ended(), 1);
    }
    TraceReceiver("Notify HostMigrationEnd - PlayerManager.");
    mManager.NotifyObservers(ended());
    TraceOut(
        [&](Vorn::String& line)
        {
            line << "outEvent::HostMigrationEnd (PeerDescriptor " << GetHostPeerDescriptor().ToString()
                 << ")(PeerId " << GetHostPeerId() << ")";
        });
    mManager.PostToMain(handlerRefId, ended());
}

void Session::NotifyHostMigrationTerminated() noexcept
{
    TraceOut(
        [&](Vorn::String& line)
        {
            line << "outEvent::HostMigrationEnd (PeerDescriptor " << GetHostPeerDescriptor().ToString()
                 << ")(PeerId -1)";
        });
    if (auto* ended =
            MakeNotification<outEvent::HostMigrationEnd>(-1, info.hostPeerId, GetHostPeerDescriptor()))
        mManager.PostToMain(handlerRefId, ended);
}

void Session::NotifyInternalSessionDescriptorUpdate(const SessionDescriptor& next) noexcept
{
    Trace(
        [&](Vorn::String& line)
        {
            line << "(SRefId " << info.sessionRefId << ") Notify InternalSessionDescriptorUpdate ";
            AppendSessionId(line, next.sessionId);
            line << ".";
        });
    auto updated = [&]() noexcept
    { return MakeNotification<outEvent::SessionDescriptorUpdate>(static_cast<const DataContainer*>(&next)); };
    TraceReceiver("Notify ChangeSessionDescriptor - Observer.");
    mManager.Post(observerHandlerId, updated(), 1);
    if (chatterManagerHandlerId != -1)
    {
        TraceReceiver("Notify ChangeSessionDescriptor - ChatterManager.");
        mManager.Post(chatterManagerHandlerId, updated(), 1);
    }
    if (lanManagerHandlerId != -1)
    {
        TraceReceiver("Notify ChangeSessionDescriptor - LanManager.");
        mManager.Post(lanManagerHandlerId, updated(), 1);
    }
    TraceReceiver("Notify ChangeSessionDescriptor - PlayerManager.");
    mManager.NotifyObservers(updated());
}

void Session::NotifySessionDescriptorUpdate(const SessionDescriptor& next) noexcept
{
    Trace(
        [&](Vorn::String& line)
        {
            line << "(SRefId " << info.sessionRefId << ") Notify SessionDescriptorUpdate ";
            AppendSessionId(line, next.sessionId);
            line << ".";
        });
    TraceOut(
        [&](Vorn::String& line)
        {
            line << "outEvent::SessionDescriptorUpdate ";
            AppendSessionId(line, next.sessionId, "SessionGUID");
        });
    if (auto* event =
            MakeNotification<outEvent::SessionDescriptorUpdate>(static_cast<const DataContainer*>(&next)))
        mManager.PostToMain(handlerRefId, event);
}

void Session::NotifyPeerDiscovered(SessionPeer& peer) noexcept
{
    Trace(
        [&](Vorn::String& line) {
            line << "(SRefId " << info.sessionRefId << ") Notify PeerDiscovered (PeerId " << peer.peerId
                 << ")";
        });
    if (sessionState == SessionState_InSession && !peer.discoveredReported)
    {
        peer.discoveredReported = true;
        TraceOut(
            [&](Vorn::String& line)
            {
                line << "outEvent::PeerDiscovered (PeerDescriptor " << peer.peerDescriptor.ToString()
                     << ")(PeerId " << peer.peerId << ")";
            });
        if (auto* event = MakePeerNotification<outEvent::PeerDiscovered>(peer.peerId, peer.peerDescriptor))
            mManager.PostToMain(handlerRefId, event);
    }
    if (migrating)
    {
        // During a migration the session answers the discovery itself.
        Trace(
            [&](Vorn::String& line)
            {
                line << "(SRefId " << info.sessionRefId << ") Notify PeerDiscovered <HostMigration> (PeerId "
                     << peer.peerId << ")";
            });
        if (auto* reply = NewObject<inEvent::PeerDiscoveredReply>())
        {
            reply->sessionRefId = S32(info.sessionRefId);
            reply->peerId = peer.peerId;
            mManager.PostNetworkEvent(reply);
        }
        return;
    }
    if (peer.discoveredNotified)
        return;
    peer.discoveredNotified = true;
    TraceReceiver("Notify PeerDiscovered - Observer");
    if (auto* event = NewObject<internal::inEvent::PeerDiscovered>())
    {
        // The summary is the one the peer notice carries; the session has nothing for the vector.
        event->Init(GetLogContext(), S32(info.sessionRefId), peer.peerId, peer.peerSessionRefId,
                    peer.peerDescriptor, descriptor.secureKey.Get(), GetPostedInfo(), Vorn::Vector<U8>());
        mManager.Post(observerHandlerId, event, 1);
    }
}

void Session::NotifyPeerConnected(SessionPeer& peer) noexcept
{
    Trace(
        [&](Vorn::String& line) {
            line << "(SRefId " << info.sessionRefId << ") Notify PeerConnected (PeerId " << peer.peerId
                 << ")";
        });
    if (peer.connectedNotified)
        return;
    peer.connectedNotified = true;
    // The session carries neither the flag nor the value.
    auto connected = [&]() noexcept {
        return MakePeerNotification<outEvent::PeerConnected>(peer.peerId, peer.peerDescriptor, false, S32(0));
    };
    TraceReceiver("Notify PeerConnected - Observer");
    mManager.Post(observerHandlerId, connected(), 1);
    peer.joinRequestNotified = true;
    TraceOut(
        [&](Vorn::String& line)
        {
            line << "outEvent::PeerConnected (PeerDescriptor " << peer.peerDescriptor.ToString()
                 << ")(PeerId " << peer.peerId << ")";
        });
    mManager.PostToMain(handlerRefId, connected());
    TraceReceiver("Notify PeerConnected - PlayerManager");
    mManager.Post(playerManagerHandlerId, connected(), 1);
}

void Session::NotifyPeerGone(S32 peerId, const PeerDescriptor& gone, const char* reasonText,
                             const NameId& reasonId) noexcept
{
    const char* text = reasonText ? reasonText : "";
    Trace(
        [&](Vorn::String& line)
        {
            line << "(SRefId " << info.sessionRefId << ") Notify PeerGone (PeerId " << peerId << ")(Reason "
                 << text << ")(ReasonId " << reasonId.GetId() << ")";
        });
    // Only a peer of the session's table can have been reported.
    SessionPeer* peer = FindSessionPeer(peerId);
    if (!peer)
        return;
    const bool wasConnected = peer->connectedNotified;
    const SessionKey guid = KeyOf(gone.peerGuid);
    auto goneEvent = [&]() noexcept
    { return MakePeerNotification<outEvent::PeerGone>(peerId, gone, wasConnected, text, reasonId, guid); };
    if (peer->joinRequestNotified)
    {
        TraceOut(
            [&](Vorn::String& line) {
                line << "outEvent::PeerGone (PeerDescriptor " << gone.ToString() << ")(PeerId " << peerId
                     << ")";
            });
        mManager.PostToMain(handlerRefId, goneEvent());
    }
    peer->joinRequestNotified = false;
    if (peer->discoveredNotified || peer->connectedNotified)
    {
        peer->connectedNotified = false;
        // The observers hear of it once: a second report finds both flags clear.
        peer->discoveredNotified = false;
        TraceReceiver("Notify PeerGone - Observer.");
        mManager.Post(observerHandlerId, goneEvent(), 1);
        if (playerManagerHandlerId != -1)
        {
            TraceReceiver("Notify PeerGone - PlayerManager.");
            mManager.Post(playerManagerHandlerId, goneEvent(), 1);
        }
    }
}

void Session::NotifyPeerStreamOpen(SessionPeer& peer) noexcept
{
    Trace(
        [&](Vorn::String& line) {
            line << "(SRefId " << info.sessionRefId << ") Notify PeerStreamOpen (PeerId " << peer.peerId
                 << ")";
        });
    if (peer.streamOpenNotified)
        return;
    peer.streamOpenNotified = true;
    auto opened = [&]() noexcept { return MakeNotification<outEvent::PeerStreamOpen>(peer.peerId); };
    TraceReceiver("Notify PeerStreamOpen - Observer");
    mManager.Post(observerHandlerId, opened(), 1);
    TraceReceiver("Notify PeerStreamOpen - PlayerManager.");
    mManager.Post(playerManagerHandlerId, opened(), 1);
    TraceOut(
        [&](Vorn::String& line)
        {
            line << "outEvent::PeerStreamOpen (PeerDescriptor " << peer.peerDescriptor.ToString()
                 << ")(PeerId " << peer.peerId << ")";
        });
    mManager.PostToMain(handlerRefId, opened());
}
void Session::NotifyJoinRequest(const ByteVectorMember& sessionId,
                                const internal::outEvent::JoinPlayerRecord* slots, U32 count,
                                const DataContainer* attachment,
                                const DataContainer* requestAttachment) noexcept
{
    Trace([&](Vorn::String& line) { line << "(SRefId " << info.sessionRefId << ") Notify JoinRequest."; });
    for (U32 i = 0; i < count; ++i)
        if (SessionPeer* peer = FindSessionPeer(slots[i].peerId))
            peer->joinRequestNotified = true;
    TraceReceiver("Notify JoinRequest - Client.");
    if (auto* event = NewObject<internal::outEvent::JoinRequestInternal>())
    {
        event->Setup(nullptr, S32(info.sessionRefId), KeyOf(sessionId), slots, count, attachment);
        if (requestAttachment)
            event->requestAttachment.SetCopy(*requestAttachment);
        mManager.Post(playerManagerHandlerId, event, 1);
    }
}

void Session::NotifyJoinRequestMissingPlayers(const DataContainer* attachment,
                                              const Vorn::Vector<OwnedDataContainer>& missing) noexcept
{
    Trace([&](Vorn::String& line)
          { line << "(SRefId " << info.sessionRefId << ") Notify JoinRequestMissingPlayers."; });
    TraceReceiver("Notify JoinRequestMissingPlayers - Client.");
    if (auto* event = NewObject<internal::outEvent::JoinRequestMissingPlayersInternal>())
    {
        event->sessionRefId = S32(info.sessionRefId);
        if (attachment)
            event->attachment.SetCopy(*attachment);
        for (const OwnedDataContainer& player : missing)
            event->missingPlayers.PushBack(player);
        mManager.Post(playerManagerHandlerId, event, 1);
    }
}

void Session::NotifyTicketRequest(const ByteVectorMember& sessionId, const PeerDescriptor& requester,
                                  S32 groupSize, const DataContainer* attachment) noexcept
{
    Trace([&](Vorn::String& line) { line << "(SRefId " << info.sessionRefId << ") Notify TicketRequest."; });
    TraceReceiver("Notify TicketRequest - Client.");
    if (auto* event = NewObject<internal::outEvent::TicketRequest>())
    {
        event->sessionRefId = S32(info.sessionRefId);
        event->sessionId = KeyOf(sessionId);
        event->requester = requester;
        event->value = groupSize;
        if (attachment)
            event->attachment.SetCopy(*attachment);
        mManager.Post(playerManagerHandlerId, event, 1);
    }
}

void Session::NotifyRemoveTicket(const ByteVectorMember& sessionId, const PeerDescriptor& requester,
                                 S32 groupSize) noexcept
{
    Trace([&](Vorn::String& line) { line << "(SRefId " << info.sessionRefId << ") Notify RemoveTicket."; });
    TraceReceiver("Notify RemoveTicket - Client.");
    if (auto* event = NewObject<internal::outEvent::RemoveTicket>())
    {
        event->sessionRefId = S32(info.sessionRefId);
        event->sessionId = KeyOf(sessionId);
        event->peer = requester;
        event->value = groupSize;
        mManager.Post(playerManagerHandlerId, event, 1);
    }
}

void Session::NotifyRequestTicketClose(const PeerDescriptor& host, const ByteVectorMember& sessionId) noexcept
{
    Trace([&](Vorn::String& line)
          { line << "(SRefId " << info.sessionRefId << ") Notify RequestTicketClose."; });
    TraceReceiver("Notify RequestTicketClose - Client.");
    if (auto* event = NewObject<internal::outEvent::TicketRequestClose>())
    {
        event->sessionRefId = S32(info.sessionRefId);
        event->sessionId = KeyOf(sessionId);
        event->peer = host;
        mManager.Post(playerManagerHandlerId, event, 1);
    }
}

void Session::NotifyTicketReceived(const SessionTicket& ticket) noexcept
{
    Trace([&](Vorn::String& line) { line << "(SRefId " << info.sessionRefId << ") Notify TicketReceived."; });
    TraceReceiver("Notify TicketReceived - Client.");
    if (auto* event = NewObject<internal::outEvent::TicketReceived>())
    {
        event->sessionRefId = S32(info.sessionRefId);
        event->ticket = ticket;
        mManager.Post(playerManagerHandlerId, event, 1);
    }
}

void Session::NotifyRequestTicketSuccess(const PeerDescriptor& host, const ByteVectorMember& sessionId,
                                         const SessionTicket& ticket, S32 requester, U64 cookie) noexcept
{
    Trace([&](Vorn::String& line)
          { line << "(SRefId " << info.sessionRefId << ") Notify RequestTicketSuccess."; });
    TraceReceiver("Notify RequestTicketSuccess - Client.");
    if (auto* result = NewObject<internal::resultEvent::RequestTicket>(EResult(EResult::Ok), cookie))
    {
        result->sessionRefId = S32(info.sessionRefId);
        result->request.sessionId = KeyOf(sessionId);
        result->request.peer = host;
        result->request.ticket = ticket;
        mManager.Post(requester, result, 0);
    }
}

void Session::NotifyRequestJoinFailed(const PeerDescriptor& host, const ByteVectorMember& sessionId,
                                      const char* reasonText, const NameId& reasonId, S32 requester,
                                      U64 cookie) noexcept
{
    TraceOut(
        [&](Vorn::String& line)
        {
            line << "ResultEvent::RequestJoin Failed (PeerDescriptor " << host.ToString() << ")";
            AppendSessionId(line, sessionId);
            line << "(Cookie " << cookie << ")(ReasonId " << reasonId.GetId() << ")(Reason " << reasonText
                 << ")";
        });
    if (requester == -1)
        return;
    if (auto* result = NewObject<resultEvent::RequestJoin>())
    {
        result->Init(GetLogContext(), EResult(EResult::Failed), cookie, S32(info.sessionRefId), nullptr,
                     PeerDescriptor(), PeerDescriptor(), SessionInfo(), host, KeyOf(sessionId), reasonText,
                     reasonId);
        mManager.Post(requester, result, 1);
    }
}

void Session::NotifyRequestJoinSuccess(S32 requester, U64 cookie) noexcept
{
    const SessionPeer* local = FindSessionPeer(info.localPeerId);
    const U64 joinTime = local ? local->joinTime : 0;
    if (joinResultNotified)
    {
        Trace(
            [&](Vorn::String& line)
            {
                line << "(SRefId " << info.sessionRefId
                     << ") Peer already notify RequestJoinSuccess (JoinTimeInCycles " << joinTime << ")";
            });
        return;
    }
    Trace(
        [&](Vorn::String& line)
        {
            line << "(SRefId " << info.sessionRefId << ") Notify RequestJoinSuccess (JoinTimeInCycles "
                 << joinTime << ")";
        });
    joinResultNotified = true;
    if (requester == -1)
        return;
    if (auto* result = NewObject<resultEvent::RequestJoin>())
    {
        InitSessionAnswer(*result, EResult(EResult::Ok), cookie);
        mManager.Post(requester, result, 1);
    }
}
} // namespace nimbral::sonvel::session

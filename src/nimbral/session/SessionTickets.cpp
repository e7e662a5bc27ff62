// Tickets between the hosts of two sessions: the requesting host asks, the destination host's game
// accepts, the ticket comes back, and the destination closes the request once its group is in.
#include "nimbral/base/TextUtil.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/protocol/SessionTicketMessages.hpp"
#include "nimbral/session/Session.hpp"
#include "nimbral/session/SessionManager_Network.hpp"

#include <algorithm>

namespace nimbral::sonvel::session
{
namespace
{
// Takes the first match out of the list without deleting the request. It returns right after
// Erase, since the elements behind have moved up, and does nothing if the request is not in the
// list.
template <class Request>
void Unlink(Vorn::Vector<Request*>& list, Request* request) noexcept
{
    for (U32 i = 0; i < list.Count(); ++i)
        if (list[i] == request)
        {
            list.Erase(list.begin() + i);
            return;
        }
}
} // namespace

// Reports a failed ticket request to the game. The target is named in one of two ways: by
// targetSessionRefId, or, when that is -1, by the destination's host and session id. The cookie
// goes back unchanged so that the caller can match the answer to its call.
void Session::NotifyRequestTicketFailed(const PeerDescriptor& host, const ByteVectorMember& sessionId,
                                        const EResult& result, const char* reasonText, const NameId& reasonId,
                                        S32 requester, U64 cookie, S32 targetSessionRefId) noexcept
{
    TraceOut(
        [&](Vorn::String& line)
        {
            line << "ResultEvent::RequestTicket Failed ";
            if (targetSessionRefId != -1)
                line << "(SessionRefId " << targetSessionRefId << ")";
            else
            {
                line << "(PeerDescriptor " << host.ToString() << ")";
                AppendSessionId(line, sessionId);
            }
            line << "(Cookie " << cookie << ")(ReasonId " << reasonId.GetId() << ")(Reason " << reasonText
                 << ")";
        });
    // A requester of -1 stands for nobody to answer: the failure is traced, but no event is
    // posted.
    if (requester == -1)
        return;
    if (auto* failed = NewObject<internal::resultEvent::RequestTicket>(result, cookie))
    {
        failed->sessionRefId = S32(info.sessionRefId);
        if (targetSessionRefId != -1)
            failed->request.secondValue = targetSessionRefId;
        else
        {
            failed->request.sessionId = KeyOf(sessionId);
            failed->request.peer = host;
        }
        failed->request.text = Vorn::String(reasonText ? reasonText : "");
        failed->request.value = S32(reasonId.GetId());
        failed->reason = failed->request.text;
        failed->reasonId = reasonId;
        mManager.Post(requester, failed, 1);
    }
}

// Ends an outgoing request: out of the list, its id given back, its connection released, then
// deleted. The pointer is dead afterwards, so whatever still needs the request's fields must be
// done before. In a loop by index the next request has moved into the same place.
void Session::DropOutgoingTicketRequest(OutgoingTicketRequest* request) noexcept
{
    Unlink(outgoingTicketRequests, request);
    ticketRequestIds.Return(request->id);
    if (request->peerInfo)
        DropConnection(request->peerInfo, request->peer);
    DeleteObject(request);
}

// The destination's counterpart of DropOutgoingTicketRequest, with the same order and the same
// dead pointer afterwards. Both kinds of request draw their ids from the same ticketRequestIds.
void Session::DropIncomingTicketRequest(IncomingTicketRequest* request) noexcept
{
    Unlink(incomingTicketRequests, request);
    ticketRequestIds.Return(request->id);
    if (request->peerInfo)
        DropConnection(request->peerInfo, request->peer);
    DeleteObject(request);
}

// Tells the game of the failure and then of the close, and drops the request last, because both
// notifications read the peer and session id out of it. The caller must not touch the request
// after this.
void Session::FailOutgoingTicketRequest(OutgoingTicketRequest* request, const EResult& result,
                                        const char* reasonText, const NameId& reasonId) noexcept
{
    NotifyRequestTicketFailed(request->peer, request->ticket.sessionId, result, reasonText, reasonId,
                              request->requester, request->cookie);
    NotifyRequestTicketClose(request->peer, request->ticket.sessionId);
    DropOutgoingTicketRequest(request);
}

// Starts a ticket request to another session's host. It checks that this session may ask, files
// the request, picks the peers that would move, and then either posts an event to a session on
// this same peer or connects to the remote host. The return value is OkAsync in every case;
// failures reach the game through NotifyRequestTicketFailed.
EResult Session::OnRequestTicket(const PeerDescriptor& host, const SessionKey& sessionId, U64 secureKey,
                                 S32 requester, U64 cookie, const DataContainer* attachment) noexcept
{
    ByteVectorMember target{nullptr};
    target.Set(sessionId.Data(), sessionId.Count());
    static const NameId unknown("UNKNOWN");
    // For failures before a request is filed. Once it is in the list, FailOutgoingTicketRequest
    // must be used instead, or the request would stay behind.
    const auto fail = [&](const char* reasonId)
    {
        NotifyRequestTicketFailed(host, target, EResult(EResult::Failed), "", NameId(reasonId), requester,
                                  cookie);
        return EResult(EResult::OkAsync);
    };
    if (sessionState == SessionState_Leaving || migrating)
    {
        Trace(
            [&](Vorn::String& line) {
                line << "(SRefId " << info.sessionRefId
                     << ") Ignored request ticket. Leaving or host migraation.";
            });
        return fail("UNKNOWN");
    }
    if (!IsLocalHost())
    {
        Trace([&](Vorn::String& line)
              { line << "(SRefId " << info.sessionRefId << ") Only the host can request a ticket."; });
        return fail("UNKNOWN");
    }
    // The lookup goes by host alone, so a second request to the same host is turned down even if
    // it names another session. A finished request counts too for as long as it is filed.
    if (FindTicketRequest(outgoingTicketRequests, host))
    {
        Trace(
            [&](Vorn::String& line)
            {
                line << "(SRefId " << info.sessionRefId << ") Requesting ticket - ticket already exist. ";
                AppendSessionId(line, target);
                line << " (PeerDescriptorId " << host.ToString() << ")";
            });
        return fail("TICKET_PENDING");
    }
    OutgoingTicketRequest* request = AddOutgoingTicketRequest(host);
    if (!request)
        return fail("REFUSED");
    Trace(
        [&](Vorn::String& line)
        {
            line << "(SRefId " << info.sessionRefId << ") Requesting ticket ";
            AppendSessionId(line, target);
            line << "(PeerDescriptorId " << host.ToString() << ")";
        });
    request->requester = requester;
    request->cookie = cookie;
    if (attachment)
        request->attachment.SetCopy(*attachment);
    // Sent means that the request waits for the connection to the destination; it turns Pending
    // once the request message or event is on its way. OnTicketPeerConnected acts on Sent only,
    // the accept and refuse handlers on Pending only.
    request->state = TicketRequest_Sent;
    request->ticket.sessionId.Set(sessionId.Data(), sessionId.Count());
    request->secureKey = secureKey;
    request->expiryMs = mManager.Now() + mManager.GetJoinTimeout();
    // The destination is hosted here too when its host is this session's.
    request->local = host.IsSamePeer(GetHostPeerDescriptor());
    // Found only if this peer knows the destination session itself. If it does not, the reference
    // is -1 and the check for peers already in that session is left out.
    const Session* destinationSession = mManager.FindSession(target);
    request->destinationSessionRefId = destinationSession ? S32(destinationSession->GetSessionRefId()) : -1;
    // Collects the group: peers that are connected, are in this session, do not host the
    // destination and are not known to be in it already. Of four connected peers, with one hosting
    // the destination and one already there, two are left and groupSize is 2. DistributeTicket
    // later gives the ticket to these members only.
    for (const auto& entry : peers)
    {
        const SessionPeer& peer = *entry.second;
        const auto skip = [&](const char* text)
        {
            Trace(
                [&](Vorn::String& line) {
                    line << "(SRefId " << info.sessionRefId << ") " << text << " (PeerId " << peer.peerId
                         << ")";
                });
        };
        if (!peer.IsConnectionUp())
        {
            skip("Peer not connected.");
            continue;
        }
        if (peer.sessionStatus != ESessionStatus_Connected)
        {
            skip("Peer not in session.");
            continue;
        }
        if (peer.peerDescriptor.IsSamePeer(host))
        {
            skip("Peer is host of destination session.");
            continue;
        }
        if (destinationSession && destinationSession->FindSessionPeer(peer.peerDescriptor))
        {
            skip("Peer already in session");
            continue;
        }
        request->members.PushBack(peer.peerId);
        ++request->groupSize;
    }
    if (request->groupSize == 0)
    {
        Trace(
            [&](Vorn::String& line)
            {
                line << "(SRefId " << info.sessionRefId << ") Invalid group size for joining. (SessionRefId "
                     << info.sessionRefId << ")";
            });
        // The request is already filed here, so it has to be dropped as well as reported.
        FailOutgoingTicketRequest(request, EResult(EResult::InvalidTicketGroup), "", unknown);
        return EResult(EResult::OkAsync);
    }
    // On the same peer there is no connection to wait for, so the request skips Sent and is
    // Pending at once. The event carries what the network message would: this session's reference
    // in value, for the answer, and the group size in secondValue.
    if (request->local)
    {
        Trace(
            [&](Vorn::String& line)
            {
                line << "(SRefId " << info.sessionRefId << ") Sending ReceiveTicketRequest ";
                AppendSessionId(line, target);
            });
        request->state = TicketRequest_Pending;
        if (auto* event = NewObject<internal::inEvent::ReceiveTicketRequest>())
        {
            event->sessionId = sessionId;
            event->peer = host;
            event->value = S32(info.sessionRefId);
            event->secondValue = S32(request->groupSize);
            event->attachment = request->attachment;
            mManager.PostNetworkEvent(event);
        }
        return EResult(EResult::OkAsync);
    }
    CopyableContainer<PeerDescriptor> destination;
    destination = host;
    // The test is for the exact code Ok, not for HasFailed. Any other code is handled like a lost
    // connection to the destination, and the request is not touched after that.
    if (ReachPeer(destination, secureKey, -1).GetCode() != EResult::Ok)
        OnPeerDisconnected(destination, NameId("CONNECTION_FAILED"), "Unreachable", false);
    return EResult(EResult::OkAsync);
}

// Requests a ticket for a session that this peer knows by its reference. It reads the host,
// session id and secure key from that session and passes them to the other overload, so failures
// found there name the host and session id, while those found here name targetSessionRefId.
EResult Session::OnRequestTicket(S32 targetSessionRefId, S32 requester, U64 cookie,
                                 const DataContainer* attachment) noexcept
{
    const auto fail = [&]
    {
        // The empty peer and this session's own id only fill the parameters: they are not reported
        // as long as targetSessionRefId is not -1.
        NotifyRequestTicketFailed(PeerDescriptor(), descriptor.sessionId, EResult(EResult::Failed), "",
                                  NameId("UNKNOWN"), requester, cookie, targetSessionRefId);
        return EResult(EResult::OkAsync);
    };
    if (sessionState == SessionState_Leaving || migrating)
    {
        Trace(
            [&](Vorn::String& line) {
                line << "(SRefId " << info.sessionRefId
                     << ") Ignored request ticket. Leaving or host migraation.";
            });
        return fail();
    }
    if (!IsLocalHost())
    {
        Trace([&](Vorn::String& line)
              { line << "(SRefId " << info.sessionRefId << ") Only the host can request a ticket."; });
        return fail();
    }
    const Session* target = mManager.FindSession(targetSessionRefId);
    if (!target)
        return fail();
    const SessionDescriptor& destination = target->GetSessionDescriptor();
    SessionKey sessionId;
    // Copied byte by byte, since the descriptor holds the id as a byte member and the other
    // overload takes a SessionKey.
    for (U32 i = 0; i < destination.sessionId.GetCount(); ++i)
        sessionId.PushBack(destination.sessionId.GetData()[i]);
    return OnRequestTicket(target->GetHostPeerDescriptor(), sessionId,
                           destination.secureKey.Get().value.Get(), requester, cookie, attachment);
}

// Carries a request on once the connection to its destination has been tried. True means that the
// connection belonged to a ticket request and was dealt with, also when that request failed; false
// means that no request in state Sent waits for this peer.
bool Session::OnTicketPeerConnected(U16 connectionId, const PeerDescriptor& peer, PeerInfo& record) noexcept
{
    OutgoingTicketRequest* request = FindTicketRequest(outgoingTicketRequests, peer);
    if (!request || request->state != TicketRequest_Sent)
        return false;
    // The request holds one record, which is released when it is dropped. A different record held
    // so far must be released before it is overwritten, as nothing would point to it afterwards.
    if (request->peerInfo && request->peerInfo != &record)
        DropConnection(request->peerInfo, peer);
    else if (request->peerInfo == &record)
        mManager.DropPeer(connectionId, record.peerDescriptor, record.secureKey);
    // Set before the connection is checked, so that a failure right below releases this record
    // together with the request.
    request->peerInfo = &record;
    if (!record.IsConnected())
    {
        static const NameId gone("HOST_GONE");
        FailOutgoingTicketRequest(request, EResult(EResult::Failed), "Host disconnected", gone);
        return true;
    }
    SessionTicketRequestMessage message;
    message.sessionId.Set(request->ticket.sessionId.GetData(), request->ticket.sessionId.GetCount());
    message.groupSize.Set(request->groupSize);
    // This session's own reference, which the destination puts into its accept, refuse and close
    // messages to address them.
    message.peerSessionRefId.Set(info.sessionRefId);
    if (request->attachment.Get())
        message.requestAttachment.Set(request->attachment.Get());
    Trace(
        [&](Vorn::String& line)
        {
            line << "[[M_OUT]] (SRefId " << info.sessionRefId << ") session::RequestTicket (ConnectionId "
                 << connectionId << ")(PeerDescriptorId " << peer.ToString() << ")";
            AppendSessionId(line, request->ticket.sessionId, "SessionGUID");
        });
    SendMessage(connectionId, message);
    // The deadline starts again, so connecting and waiting for the answer each get a full join
    // timeout. Pending must be set here, or the answer would be ignored when it arrives.
    request->expiryMs = mManager.Now() + mManager.GetJoinTimeout();
    request->state = TicketRequest_Pending;
    return true;
}

// Fails the request to this peer whatever its state, so an accepted request ends here too when the
// connection goes. False means that the peer had no ticket request.
bool Session::OnTicketPeerDisconnected(const PeerDescriptor& peer, const NameId& reasonId,
                                       const char* reasonText) noexcept
{
    OutgoingTicketRequest* request = FindTicketRequest(outgoingTicketRequests, peer);
    if (!request)
        return false;
    FailOutgoingTicketRequest(request, EResult(EResult::Failed), reasonText, reasonId);
    return true;
}

// Only unpacks the message. The work is in OnReceiveTicketRequest, which also serves a requesting
// session hosted on this same peer.
EResult Session::OnReceiveTicketRequestMessage(const PeerDescriptor& sender, U64 secureKey,
                                               const SessionTicketRequestMessage& message) noexcept
{
    return OnReceiveTicketRequest(sender, secureKey, S32(message.peerSessionRefId.Get()),
                                  message.groupSize.Get(), message.requestAttachment.Get());
}

// Files a request from another session's host and passes it to the game, which answers later
// through OnAcceptTicketRequest or OnRefuseTicketRequest. A request that cannot be filed is
// refused at once with a reason id.
EResult Session::OnReceiveTicketRequest(const PeerDescriptor& sender, U64 secureKey,
                                        S32 requesterSessionRefId, U32 groupSize,
                                        const DataContainer* attachment) noexcept
{
    // The requester is this peer when it hosts the requesting session too.
    const bool local = sender.IsSamePeer(GetHostPeerDescriptor());
    const auto refuse = [&](const char* text, const char* reasonId)
    {
        // A stand-alone request that is never put in the list, so a refusal needs no free id and
        // leaves nothing to drop. It holds no connection either, which is why the remote case
        // sends over the link by sender and key.
        IncomingTicketRequest answered(sender);
        answered.local = local;
        answered.peerSessionRefId = requesterSessionRefId;
        if (local)
            SendTicketRefusal(answered, text, NameId(reasonId));
        else
        {
            SessionRefuseTicketRequestMessage refusal;
            refusal.sessionRefId.Set(U32(requesterSessionRefId));
            refusal.reason.Set(text);
            refusal.reasonId.Set(NameId(reasonId));
            mManager.GetLink().SendSessionMessage(sender, secureKey, info.sessionRefId, refusal);
        }
        return EResult(EResult::OkAsync);
    };
    // A session that is not the host stays silent, while a host that is leaving or migrating does
    // answer, with LEAVING.
    if (!IsLocalHost())
    {
        TraceAbout("Ignored TicketRequest message", -1, sender);
        return EResult(EResult::OkAsync);
    }
    if (sessionState == SessionState_Leaving || migrating)
    {
        Trace(
            [&](Vorn::String& line) {
                line << "(SRefId " << info.sessionRefId
                     << ") Refuse ticket request. Leaving or host migraation.";
            });
        return refuse("Leaving", "LEAVING");
    }
    Trace(
        [&](Vorn::String& line)
        {
            line << "(SRefId " << info.sessionRefId << ") Received TicketRequest message (PeerDescriptorId "
                 << sender.ToString() << ")(SessionRefId " << requesterSessionRefId << ")";
        });
    // One request for each requesting host at a time; the one already filed is left as it is.
    if (FindTicketRequest(incomingTicketRequests, sender))
    {
        TraceAbout("Pending TicketRequest", -1, sender);
        return refuse("", "TICKET_PENDING");
    }
    IncomingTicketRequest* request = AddIncomingTicketRequest(sender);
    // Every request id is in use: nothing is filed.
    if (!request)
        return refuse("", "REFUSED");
    // A received request has no deadline yet. UpdateTickets lets only accepted ones expire, so
    // until then it waits for the game's answer.
    request->state = TicketRequest_Received;
    request->groupSize = groupSize;
    request->peerSessionRefId = requesterSessionRefId;
    request->local = local;
    if (attachment)
        request->attachment.SetCopy(*attachment);
    NotifyTicketRequest(descriptor.sessionId, sender, S32(request->groupSize), request->attachment.Get());
    // The connection to a requesting host elsewhere is held while its request lives.
    const U16 connectionId =
        local ? InvalidConnectionId : mManager.GetLink().FindConnectionId(sender, secureKey);
    // With a requester on this same peer, or when no connection is found, peerInfo stays unset and
    // there is nothing to release when the request is dropped.
    if (connectionId != InvalidConnectionId)
    {
        SecureKey key;
        key.value.Set(secureKey);
        request->peerInfo = static_cast<SessionManager_Network&>(mManager).AddPeer(connectionId, sender, key);
    }
    return EResult(EResult::OkAsync);
}

// The shared first step of accepting and refusing. It has three outcomes: the request with Ok;
// null with Ok when the session is leaving or migrating, where the call is merely ignored; and
// null with Failed when this peer is not the host or has no such request. Callers report result to
// the game in each case.
IncomingTicketRequest* Session::FindAnsweredTicketRequest(const PeerDescriptor& requester, const char* answer,
                                                          const char* answering, EResult& result) noexcept
{
    IncomingTicketRequest* request = FindTicketRequest(incomingTicketRequests, requester);
    result = EResult(EResult::Ok);
    if (sessionState == SessionState_Leaving || migrating)
    {
        Trace(
            [&](Vorn::String& line)
            {
                line << "(SRefId " << info.sessionRefId << ") Ignored " << answer
                     << " ticket request. Leaving or host migraation.";
            });
        return nullptr;
    }
    if (!IsLocalHost() || !request)
    {
        result = EResult(EResult::Failed);
        return nullptr;
    }
    Trace(
        [&](Vorn::String& line)
        {
            line << "(SRefId " << info.sessionRefId << ") " << answering
                 << " ticket request (PeerDescriptorId " << requester.ToString() << ")";
        });
    return request;
}

// The game's yes to a request. It fills a ticket for this session, starts the request's deadline
// and sends the ticket back, by event on the same peer or else over the link. The outcome goes to
// resultHandler, also when there was no request to accept.
EResult Session::OnAcceptTicketRequest(const PeerDescriptor& requester, S32 resultHandler, U64 cookie,
                                       const DataContainer* acceptAttachment) noexcept
{
    EResult result(EResult::Ok);
    if (IncomingTicketRequest* request = FindAnsweredTicketRequest(requester, "accept", "Accepting", result))
    {
        SessionAcceptTicketRequestMessage accepted;
        SessionTicket& ticket = accepted.ticket.Get();
        ticket.sessionId.Set(descriptor.sessionId.GetData(), descriptor.sessionId.GetCount());
        ticket.peerDescriptor.Set(GetHostPeerDescriptor());
        ticket.secondId.Set(info.sessionRefId);
        ticket.secureKey.Set(descriptor.secureKey.Get());
        // The request's id travels in the ticket as firstId, next to this session's own reference
        // in secondId.
        ticket.firstId.Set(request->id);
        // From here on UpdateTickets watches the request: if the deadline passes while it is still
        // accepted, it is answered and dropped.
        request->expiryMs = mManager.Now() + mManager.GetTicketTimeout();
        request->state = TicketRequest_Accepted;
        // Emptied first, so that an accept without an attachment does not keep one from before.
        request->acceptAttachment = OwnedDataContainer();
        if (acceptAttachment)
            request->acceptAttachment.SetCopy(*acceptAttachment);
        accepted.sessionRefId.Set(U32(request->peerSessionRefId));
        if (request->local)
        {
            Trace(
                [&](Vorn::String& line)
                {
                    line << "(SRefId " << info.sessionRefId
                         << ") Sending ReceiveAcceptTicketRequest (PeerSessionRefId "
                         << request->peerSessionRefId << ")";
                });
            if (auto* event = NewObject<internal::inEvent::ReceiveAcceptTicketRequest>())
            {
                event->sessionRefId = request->peerSessionRefId;
                event->peer = request->peer;
                event->ticket = ticket;
                mManager.PostNetworkEvent(event);
            }
        }
        else if (mManager.GetLink()
                     .SendSessionMessage(requester, RequesterKey(*request), info.sessionRefId, accepted)
                     .HasFailed())
        {
            // The requester cannot be reached, so keeping the accepted request would only hold its
            // id until the timeout.
            result = EResult(EResult::Failed);
            DropIncomingTicketRequest(request);
        }
    }
    mManager.NotifyResult(S32(info.sessionRefId), result, resultHandler, cookie);
    return EResult(EResult::OkAsync);
}

EResult
Session::OnReceiveAcceptTicketRequestMessage(const PeerDescriptor& sender,
                                             const SessionAcceptTicketRequestMessage& message) noexcept
{
    return OnReceiveAcceptTicketRequest(sender, message.ticket.Get());
}

// Takes the ticket in on the requesting side. It counts only while the request is Pending, so an
// accept that comes a second time, or after the request was timed out or removed, changes nothing.
EResult Session::OnReceiveAcceptTicketRequest(const PeerDescriptor& sender,
                                              const SessionTicket& ticket) noexcept
{
    if (!IsLocalHost())
    {
        TraceAbout("Ignored AcceptTicketRequest message", -1, sender);
        return EResult(EResult::OkAsync);
    }
    TraceAbout("Received AcceptTicketRequest message", -1, sender);
    OutgoingTicketRequest* request = FindTicketRequest(outgoingTicketRequests, sender);
    if (!request)
    {
        TraceAbout("No pending TicketRequest", -1, sender);
        return EResult(EResult::OkAsync);
    }
    if (request->state != TicketRequest_Pending)
        return EResult(EResult::OkAsync);
    if (sessionState == SessionState_Leaving)
    {
        // A leaving session tells the game nothing and finishes the request, so that later answers
        // find it no longer Pending.
        request->state = TicketRequest_Finished;
        return EResult(EResult::OkAsync);
    }
    // Until now the request's ticket held just the session id; from here it is the destination's
    // full ticket, which DistributeTicket hands out.
    request->ticket = ticket;
    request->state = TicketRequest_Accepted;
    // Passing this deadline does not end the request: UpdateTickets ends only Sent and Pending
    // ones and sets a new deadline for the rest.
    request->expiryMs = mManager.Now() + 2 * mManager.GetTicketTimeout();
    // The requester's own copy; the copies handed to the group's other members are not.
    CopyableContainer<SessionTicket> own = request->ticket;
    own.flag.Set(true);
    NotifyRequestTicketSuccess(sender, request->ticket.sessionId, own, request->requester, request->cookie);
    return EResult(EResult::OkAsync);
}

EResult
Session::OnReceiveRefuseTicketRequestMessage(const PeerDescriptor& sender,
                                             const SessionRefuseTicketRequestMessage& message) noexcept
{
    // The named copy keeps the text behind CStr alive until the call returns.
    const Vorn::String reason = message.reason.Get();
    return OnReceiveRefuseTicketRequest(sender, reason.CStr(), message.reasonId.Get());
}

// Reports the refusal and marks the request finished, but leaves it filed. Dropping it is the task
// of OnReceiveCloseTicketRequest, so the game hears of the refusal and of the close as two
// separate steps.
EResult Session::OnReceiveRefuseTicketRequest(const PeerDescriptor& sender, const char* reasonText,
                                              const NameId& reasonId) noexcept
{
    if (!IsLocalHost())
    {
        TraceAbout("Ignored RefuseTicketRequest message", -1, sender);
        return EResult(EResult::OkAsync);
    }
    TraceAbout("Received RefuseTicketRequest message", -1, sender);
    OutgoingTicketRequest* request = FindTicketRequest(outgoingTicketRequests, sender);
    if (!request)
        TraceAbout("No pending TicketRequest", -1, sender);
    else if (request->state == TicketRequest_Pending)
    {
        // While leaving, the refusal is not passed on to the game, though the request is finished
        // all the same.
        if (sessionState != SessionState_Leaving)
            NotifyRequestTicketFailed(sender, request->ticket.sessionId, EResult(EResult::Failed), reasonText,
                                      reasonId, request->requester, request->cookie);
        request->state = TicketRequest_Finished;
    }
    return EResult(EResult::OkAsync);
}

EResult Session::OnReceiveCloseTicketRequestMessage(const PeerDescriptor& sender,
                                                    const SessionCloseTicketRequestMessage&) noexcept
{
    return OnReceiveCloseTicketRequest(sender);
}

// The destination is done with the request, so it goes, whatever its state. This is the normal end
// of a request that was distributed or removed.
EResult Session::OnReceiveCloseTicketRequest(const PeerDescriptor& sender) noexcept
{
    if (!IsLocalHost())
    {
        TraceAbout("Ignored CloseTicketRequest", -1, sender);
        return EResult(EResult::OkAsync);
    }
    TraceAbout("Received CloseTicketRequest", -1, sender);
    OutgoingTicketRequest* request = FindTicketRequest(outgoingTicketRequests, sender);
    if (!request)
    {
        TraceAbout("No pending TicketRequest", -1, sender);
        return EResult(EResult::OkAsync);
    }
    // The notification reads the session id out of the request, so it has to come before the drop.
    if (sessionState != SessionState_Leaving)
        NotifyRequestTicketClose(sender, request->ticket.sessionId);
    DropOutgoingTicketRequest(request);
    return EResult(EResult::OkAsync);
}

// Unpacks the message for OnReceiveRemoveTicket, which also serves a requester on this same peer.
EResult Session::OnReceiveRemoveTicketMessage(const PeerDescriptor& sender, U64 secureKey,
                                              const SessionRemoveTicketMessage& message) noexcept
{
    return OnReceiveRemoveTicket(sender, secureKey, S32(message.peerSessionRefId.Get()));
}

// The requester gives its ticket back. The close is sent before the request is looked up, because
// the requester keeps its own side filed until a close arrives, even when this side has long
// dropped its request.
EResult Session::OnReceiveRemoveTicket(const PeerDescriptor& sender, U64 secureKey,
                                       S32 requesterSessionRefId) noexcept
{
    if (!IsLocalHost())
    {
        TraceAbout("Ignored RemoveTicket message", -1, sender);
        return EResult(EResult::OkAsync);
    }
    TraceAbout("Received RemoveTicket message", -1, sender);
    // Always closed, filed or not.
    if (sender.IsSamePeer(GetHostPeerDescriptor()))
    {
        // A stand-alone request with just the fields that address the answer, as there may be no
        // filed one to use.
        IncomingTicketRequest answered(sender);
        answered.local = true;
        answered.peerSessionRefId = requesterSessionRefId;
        SendTicketClose(answered);
    }
    else
    {
        SessionCloseTicketRequestMessage close;
        close.sessionRefId.Set(U32(requesterSessionRefId));
        close.sessionId.Set(descriptor.sessionId.GetData(), descriptor.sessionId.GetCount());
        mManager.GetLink().SendSessionMessage(sender, secureKey, info.sessionRefId, close);
    }
    IncomingTicketRequest* request = FindTicketRequest(incomingTicketRequests, sender);
    if (!request)
    {
        TraceAbout("No pending TicketRequest", -1, sender);
        return EResult(EResult::OkAsync);
    }
    // The game is told before the drop, since the group size is read from the request. A leaving
    // session drops it without telling.
    if (sessionState != SessionState_Leaving)
        NotifyRemoveTicket(descriptor.sessionId, sender, S32(request->groupSize));
    DropIncomingTicketRequest(request);
    return EResult(EResult::OkAsync);
}

// The game's no to a request. With close set, the requester is also told to drop its side and the
// request goes here too; without it, the request stays filed after the refusal.
EResult Session::OnRefuseTicketRequest(const PeerDescriptor& requester, const char* reasonText,
                                       const NameId& reasonId, bool close, S32 resultHandler,
                                       U64 cookie) noexcept
{
    EResult result(EResult::Ok);
    if (IncomingTicketRequest* request = FindAnsweredTicketRequest(requester, "refuse", "Refusing", result))
    {
        // Without a connection to the requester the request cannot be answered: it goes.
        if (SendTicketRefusal(*request, reasonText, reasonId).HasFailed())
        {
            result = EResult(EResult::Failed);
            DropIncomingTicketRequest(request);
        }
        else if (close)
        {
            // The close must follow the refusal: it makes the requester drop its request, and a
            // refusal coming after that would find none and never reach the game there.
            SendTicketClose(*request);
            DropIncomingTicketRequest(request);
        }
    }
    // Reported even when nothing was refused: Ok if the session is leaving or migrating, Failed if
    // there was no request or it could not be answered.
    mManager.NotifyResult(S32(info.sessionRefId), result, resultHandler, cookie);
    return EResult(EResult::OkAsync);
}

// Hands the accepted ticket to the group that the request named. Unlike most handlers here, it
// returns its outcome directly, and OnDistributeTicket passes that on to the game. Only the host
// may distribute, and only once for each request, since the state has to be Accepted and leaves it
// here.
EResult Session::DistributeTicket(const SessionTicket& ticket) noexcept
{
    const PeerDescriptor& host = ticket.peerDescriptor.Get();
    const auto line = [&](const char* text)
    {
        Trace(
            [&](Vorn::String& out)
            {
                out << "(SRefId " << info.sessionRefId << ") " << text << " ";
                AppendSessionId(out, ticket.sessionId);
                out << "(PeerDescriptorId " << host.ToString() << ")";
            });
    };
    if (sessionState == SessionState_Leaving || migrating)
    {
        Trace(
            [&](Vorn::String& out) {
                out << "(SRefId " << info.sessionRefId
                    << ") Ignored distribute ticket. Leaving or host migraation.";
            });
        return EResult(EResult::Failed);
    }
    if (!IsLocalHost())
    {
        line("Ignored DistributeTicket");
        return EResult(EResult::Failed);
    }
    // Of the caller's ticket, only the destination host is used to find the request; the session
    // id in it serves the trace.
    OutgoingTicketRequest* request = FindTicketRequest(outgoingTicketRequests, host);
    if (!request)
    {
        line("DistributeTicket - Ticket does not exist.");
        return EResult(EResult::Failed);
    }
    line("DistributeTicket");
    if (request->state != TicketRequest_Accepted)
    {
        Trace(
            [&](Vorn::String& out)
            {
                out << "(SRefId " << info.sessionRefId
                    << ") DistributeTicket. Ticket request had not been accepted. (RequestId " << request->id
                    << ")";
            });
        return EResult(EResult::Failed);
    }
    request->state = TicketRequest_Distributed;
    // The ticket the destination sent, not the caller's copy: only the group the request named
    // gets it, and only the local peer's copy is its own.
    for (const auto& entry : peers)
    {
        const SessionPeer& peer = *entry.second;
        // The members were fixed when the ticket was requested, but they must still be connected
        // and in the session now. With members 1, 2 and 3, where 2 has left and 4 has joined
        // since, only 1 and 3 get the ticket.
        if (!peer.IsConnectionUp() || peer.sessionStatus != ESessionStatus_Connected ||
            std::find(request->members.begin(), request->members.end(), peer.peerId) ==
                request->members.end())
            continue;
        CopyableContainer<SessionTicket> copy = request->ticket;
        copy.flag.Set(peer.peerId == info.localPeerId);
        if (peer.peerId == info.localPeerId)
        {
            // The local peer needs no message; its copy goes straight to the game, with the flag
            // set.
            NotifyTicketReceived(copy);
            continue;
        }
        SessionDistributeTicketMessage message;
        message.sessionRefId.Set(U32(peer.peerSessionRefId));
        message.ticket.Set(copy);
        Trace(
            [&](Vorn::String& out)
            {
                out << "[[M_OUT]] (SRefId " << info.sessionRefId
                    << ") session::DistributeTicket (ConnectionId " << peer.GetConnectionId()
                    << ")(PeerDescriptorId " << peer.peerDescriptor.ToString() << ")(SessionRefId "
                    << peer.peerSessionRefId << ")";
            });
        SendMessage(peer.GetConnectionId(), message);
    }
    // The request now waits for the destination's close.
    request->state = TicketRequest_Finished;
    return EResult(EResult::Ok);
}

// Runs DistributeTicket and sends its outcome to resultHandler with the caller's cookie; the
// return value itself says nothing about success.
EResult Session::OnDistributeTicket(const SessionTicket& ticket, S32 resultHandler, U64 cookie) noexcept
{
    mManager.NotifyResult(S32(info.sessionRefId), DistributeTicket(ticket), resultHandler, cookie);
    return EResult(EResult::OkAsync);
}

// A member's side of the distribution: passes the ticket from its own host on to the game. Tickets
// from another sender, or arriving while leaving, are dropped with Ok.
EResult Session::OnReceiveDistributeTicketMessage(const PeerDescriptor& sender,
                                                  const SessionDistributeTicketMessage& message) noexcept
{
    if (sessionState == SessionState_Leaving || !IsHostDescriptor(sender))
    {
        TraceAbout("Ignored DistributeTicketMessage message", -1, sender);
        return EResult(EResult::Ok);
    }
    TraceAbout("Received Ticket message", -1, sender);
    const SessionTicket& ticket = message.ticket.Get();
    // The ticket leads to a session hosted by this very peer, so there is nothing for it to join.
    if (ticket.peerDescriptor.Get().IsSamePeer(mManager.GetLocalPeer()))
    {
        Trace(
            [&](Vorn::String& line)
            { line << "(SRefId " << info.sessionRefId << ") Received SessionTicket for ourself. Ignored."; });
        return EResult(EResult::Ok);
    }
    // A member's copy is never its host's own.
    CopyableContainer<SessionTicket> copy;
    copy = ticket;
    copy.flag.Set(false);
    NotifyTicketReceived(copy);
    return EResult(EResult::Ok);
}

// Asks the destination to forget a request, by event when it is on this same peer and by message
// otherwise. The request itself is not changed: the caller sets its state or drops it afterwards.
// A failed send is only traced.
void Session::SendRemoveTicket(const OutgoingTicketRequest& request) noexcept
{
    if (request.local)
    {
        Trace(
            [&](Vorn::String& line)
            {
                line << "(SRefId " << info.sessionRefId << ") Sending ReceiveRemoveTicket (PeerSessionRefId "
                     << request.destinationSessionRefId << ")";
            });
        if (auto* event = NewObject<internal::inEvent::ReceiveRemoveTicket>())
        {
            // The event is addressed with the reference recorded when the ticket was requested,
            // and value carries this session's own, so that the close finds its way back.
            event->sessionRefId = request.destinationSessionRefId;
            event->peer = GetHostPeerDescriptor();
            event->value = S32(info.sessionRefId);
            mManager.PostNetworkEvent(event);
        }
        return;
    }
    SessionRemoveTicketMessage remove;
    // The session id has been in the ticket since the request was made, so this also works for a
    // request that was never accepted.
    remove.sessionId.Set(request.ticket.sessionId.GetData(), request.ticket.sessionId.GetCount());
    remove.peerSessionRefId.Set(info.sessionRefId);
    if (mManager.GetLink()
            .SendSessionMessage(request.peer, request.secureKey, info.sessionRefId, remove)
            .HasFailed())
        Trace(
            [&](Vorn::String& line)
            {
                line << "(SRefId " << info.sessionRefId
                     << ") Sending ReceiveRemoveTicket - Connection not found (PeerSessionRefId "
                     << request.ticket.secondId.Get() << ")";
            });
}

// Gives up a request at the game's wish. The session id parameter has no name and is not used,
// because a host has one request at most. On a peer that is not the host the call is ignored and
// still reported as Ok.
EResult Session::OnRemoveTicket(const PeerDescriptor& host, const SessionKey&, S32 resultHandler,
                                U64 cookie) noexcept
{
    EResult result(EResult::Ok);
    if (!IsLocalHost())
        Trace([&](Vorn::String& line)
              { line << "(SRefId " << info.sessionRefId << ") Ignored RemoveTicket."; });
    else
    {
        Trace([&](Vorn::String& line)
              { line << "(SRefId " << info.sessionRefId << ") Remove TicketRequest."; });
        OutgoingTicketRequest* request = FindTicketRequest(outgoingTicketRequests, host);
        // A finished request was already distributed, refused or removed, so there is nothing left
        // to give up.
        if (!request || request->state == TicketRequest_Finished)
            result = EResult(EResult::Failed);
        else
        {
            SendRemoveTicket(*request);
            // The destination answers with a close; until then the request is kept, re-armed.
            request->state = TicketRequest_Finished;
            request->expiryMs = mManager.Now() + 2 * mManager.GetTicketTimeout();
        }
    }
    mManager.NotifyResult(S32(info.sessionRefId), result, resultHandler, cookie);
    return EResult(EResult::OkAsync);
}

// Ends requests whose time has run out, on the host only. Outgoing ones end while they are
// unanswered, incoming ones once they have been accepted and the group did not turn up in time.
void Session::UpdateTickets(U32 now) noexcept
{
    if (!IsLocalHost())
        return;
    static const NameId timedOut("SESSION_JOIN_TIMED_OUT");
    // No step in the loop header: a drop moves the next request into place i, so i grows only when
    // the current request stays.
    for (U32 i = 0; i < outgoingTicketRequests.Count();)
    {
        OutgoingTicketRequest* request = outgoingTicketRequests[i];
        // Passed once now is beyond the deadline, on the wrapping clock.
        if (S32(now - request->expiryMs) <= 0)
        {
            ++i;
            continue;
        }
        if (request->state == TicketRequest_Sent || request->state == TicketRequest_Pending)
        {
            Trace(
                [&](Vorn::String& line)
                {
                    line << "(SRefId " << info.sessionRefId
                         << ") RequestTicket timeout. (TicketRequest Id: " << request->id
                         << ")(SENT or PENDING). Removing.";
                });
            static const NameId unknown("UNKNOWN");
            // A destination on this same peer is reported by its session reference and with
            // UNKNOWN, a remote one by host and session id and with SESSION_JOIN_TIMED_OUT.
            if (request->local)
                NotifyRequestTicketFailed(request->peer, request->ticket.sessionId, EResult(EResult::Failed),
                                          "", unknown, request->requester, request->cookie,
                                          request->destinationSessionRefId);
            else
                NotifyRequestTicketFailed(request->peer, request->ticket.sessionId, EResult(EResult::Failed),
                                          "", timedOut, request->requester, request->cookie);
            // The destination forgets the request too.
            SendRemoveTicket(*request);
            DropOutgoingTicketRequest(request);
            continue;
        }
        // Accepted, distributed and finished requests do not end here. They get a new deadline and
        // stay until a close or a lost connection removes them.
        request->expiryMs = now + mManager.GetTicketTimeout();
        ++i;
    }
    for (U32 i = 0; i < incomingTicketRequests.Count();)
    {
        IncomingTicketRequest* request = incomingTicketRequests[i];
        // A request that the game has not answered yet is passed over, however old it is.
        if (request->state != TicketRequest_Accepted || S32(now - request->expiryMs) <= 0)
        {
            ++i;
            continue;
        }
        Trace(
            [&](Vorn::String& line)
            {
                line << "(SRefId " << info.sessionRefId
                     << ") Accepted ticket timeout. (TicketRequest Id: " << request->id << ")";
            });
        // If nobody from the group has joined, the ticket counts as given back and the game hears
        // of its removal; otherwise it hears of the join of those who came.
        if (request->joinedPeerIds.IsEmpty())
            NotifyRemoveTicket(descriptor.sessionId, request->peer, S32(request->groupSize));
        else
            NotifyJoinRequestFor(*request, nullptr);
        // Part of the group came: the game hears which of the ticket's players are in.
        if (!request->joinedPeerIds.IsEmpty() && request->joinedPeerIds.Count() < request->groupSize)
            NotifyJoinRequestMissingPlayers(request->attachment.Get(), request->joinAttachments);
        // The requester is answered while the request still exists, as the answer is made from it;
        // the reason stays empty.
        AnswerTicketRequest(*request, "", NameId());
        DropIncomingTicketRequest(request);
    }
}
} // namespace nimbral::sonvel::session

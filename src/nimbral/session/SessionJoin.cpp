// Joining a session: the joiner's request, the host's checks, acceptance and refusal, readiness and
// the announcement of a joining peer to the members.
#include "nimbral/base/TextUtil.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/protocol/ProtocolClasses.hpp"
#include "nimbral/session/Session.hpp"
#include "nimbral/session/SessionManager_Network.hpp"

namespace nimbral::sonvel::session
{
namespace
{
const NameId& ReasonId(const char* name) noexcept
{
    // The few reason ids of the join, each made once.
    static const NameId refused("REFUSED");
    static const NameId invalidTicket("INVALID_TICKET");
    static const NameId versionMismatch("VERSION_MISMATCH");
    static const NameId leaving("LEAVING");
    switch (name[0])
    {
        case 'R':
            return refused;
        case 'I':
            return invalidTicket;
        case 'V':
            return versionMismatch;
        default:
            return leaving;
    }
}
} // namespace

// Reports a whole ticket request at once, with one record for each joined peer that can still be
// found. A peer that has gone since it joined is skipped, so the record count can be lower than
// the number of ids in the request.
void Session::NotifyJoinRequestFor(const IncomingTicketRequest& request,
                                   const DataContainer* attachment) noexcept
{
    Vorn::Vector<internal::outEvent::JoinPlayerRecord> slots;
    for (S32 id : request.joinedPeerIds)
        if (const SessionPeer* joined = FindSessionPeer(id))
        {
            internal::outEvent::JoinPlayerRecord slot;
            slot.peerId = id;
            slot.value = joined->peerSessionRefId;
            slot.peer = joined->peerDescriptor;
            slots.PushBack(slot);
        }
    // Two attachments go out: the one handed in by the caller, which comes from the join message
    // that completed the request, and the one stored with the ticket request itself. The records
    // live in a local vector, so their address holds only for the length of this call.
    NotifyJoinRequest(descriptor.sessionId, slots.Data(), slots.Count(), attachment,
                      request.attachment.Get());
}

void Session::RenewJoinDeadline() noexcept
{
    // The deadline is counted afresh from now, not added to the old one. With a time-out of 10000
    // ms, a renewal at 4000 gives 14000, whatever was left before. The handlers below call this
    // when the join makes progress.
    joinDeadline = mManager.Now() + mManager.GetJoinTimeout();
}

// Carries what OnReceiveJoinRequestMessage needs to judge the joiner: the ticket, with its session
// id and key, and the protocol checksum. The joiner's own session reference id goes along because
// the host stores it and puts it as the target into its acceptance or refusal.
EResult Session::SendJoinRequestMessage(U16 connectionId) noexcept
{
    SessionJoinRequestMessage message;
    message.sessionId.Set(joinTicket.sessionId.GetData(), joinTicket.sessionId.GetCount());
    message.ticket.Set(joinTicket);
    message.peerSessionRefId.Set(info.sessionRefId);
    message.protocolCrc.Set(ComputeProtocolCrc());
    // The attachment is optional. Without one the field is left as it is, and the host tests it
    // for null before copying.
    if (joinAttachment.Get())
        message.joinAttachment.Set(joinAttachment.Get());
    Trace(
        [&](Vorn::String& line)
        {
            line << "[[M_OUT]] (SRefId " << info.sessionRefId << ") session::JoinRequest (ConnectionId "
                 << connectionId << ")(PeerDescriptorId " << GetHostPeerDescriptor().ToString() << ")";
            AppendSessionId(line, joinTicket.sessionId, "SessionGUID");
        });
    return SendMessage(connectionId, message);
}

// Tells the joiner everything it needs to build its side of the session: the descriptor, its own
// peer id and join time, and the host's ids, join time and peer descriptor.
// OnReceiveJoinAcceptMessage reads these to make its first two peer records.
EResult Session::SendJoinAcceptMessage(U16 connectionId, S32 targetSessionRefId, S32 peerId,
                                       U64 joinTime) noexcept
{
    Trace(
        [&](Vorn::String& line)
        {
            line << "[[M_OUT]] (SRefId " << info.sessionRefId << ") session::JoinAccept (ConnectionId "
                 << connectionId << ")(SessionRefId " << targetSessionRefId << ")(PeerId " << peerId << ")";
        });
    const SessionPeer* host = FindSessionPeer(GetHostPeerId());
    SessionJoinAcceptMessage message;
    message.sessionRefId.Set(U32(targetSessionRefId));
    message.sessionDescriptor.Set(&descriptor);
    message.hostPeerId.Set(U32(GetHostPeerId()));
    message.peerId.Set(U32(peerId));
    message.joinTime.Set(joinTime);
    // If the host has no peer record here, -1 travels as 0xFFFFFFFF and becomes -1 again when the
    // receiver casts it back to S32. The join time is then sent as 0.
    message.hostSessionRefId.Set(U32(host ? host->peerSessionRefId : -1));
    message.hostJoinTime.Set(host ? host->joinTime : 0);
    message.hostPeerDescriptor.Set(GetHostPeerDescriptor());
    return SendMessage(connectionId, message);
}

EResult Session::SendJoinRefuseMessage(U16 connectionId, S32 targetSessionRefId, const char* reasonText,
                                       const NameId& reasonId) noexcept
{
    Trace(
        [&](Vorn::String& line)
        {
            line << "[[M_OUT]] (SRefId " << info.sessionRefId << ") session::JoinRefuse (ConnectionId "
                 << connectionId << ")(SessionRefId " << targetSessionRefId << ")";
        });
    SessionJoinRefuseMessage message;
    message.sessionRefId.Set(U32(targetSessionRefId));
    // OnRefuseJoinRequest passes its caller's text through unchecked, so a null pointer is turned
    // into an empty text here.
    message.reason.Set(reasonText ? reasonText : "");
    message.reasonId.Set(reasonId);
    return SendMessage(connectionId, message);
}

// The message names only the receiver's session reference id. Who is ready follows from the
// connection's sender, since OnReceiveReadyMessage looks the peer up by its descriptor.
EResult Session::SendReadyMessage(U16 connectionId, S32 targetSessionRefId) noexcept
{
    Trace(
        [&](Vorn::String& line)
        {
            line << "[[M_OUT]] (SRefId " << info.sessionRefId << ") session::Ready (ConnectionId "
                 << connectionId << ")(SessionRefId " << targetSessionRefId << ")";
        });
    SessionReadyMessage message;
    message.sessionRefId.Set(U32(targetSessionRefId));
    return SendMessage(connectionId, message);
}

// The host's first step of a join. The checks run before a peer id is taken, so a refused joiner
// leaves no record behind. An admitted peer gets the status JoinRequest and waits for
// OnAcceptJoinRequest or OnRefuseJoinRequest. On the host its status then goes from JoinAccept to
// Joining when its Ready message arrives, and to Connected with its Connected message.
EResult Session::OnReceiveJoinRequestMessage(const PeerDescriptor& sender, U64 secureKey,
                                             const SessionJoinRequestMessage& message) noexcept
{
    Trace(
        [&](Vorn::String& line)
        {
            line << "[[M_IN ]] (SRefId " << info.sessionRefId << ") session::JoinRequest (PeerDescriptorId "
                 << sender.ToString() << ")";
        });
    const U16 connectionId = mManager.GetLink().FindConnectionId(sender, secureKey);
    const S32 joinerSessionRefId = S32(message.peerSessionRefId.Get());
    // A refusal that was sent counts as a message handled, so the result is Ok. The caller sees a
    // failure only when the refusal itself could not be sent.
    const auto refuse = [&](const char* text, const NameId& reasonId)
    {
        const EResult sent = SendJoinRefuseMessage(connectionId, joinerSessionRefId, text, reasonId);
        return sent.HasFailed() ? sent : EResult(EResult::Ok);
    };
    // Joins are taken only by a settled host: while a migration runs or the session is being left,
    // even the host turns the joiner away, and a peer that is not the host does so at any time.
    if (sessionState == SessionState_Leaving || migrating || !IsLocalHost())
    {
        Trace(
            [&](Vorn::String& line)
            {
                line << "(SRefId " << info.sessionRefId
                     << ") Ignored JoinTicketRequest message (SourcePeerDescriptorId " << sender.ToString()
                     << ")";
            });
        return refuse("", ReasonId("REFUSED"));
    }
    // Peers of another protocol are told at once rather than left to their join time-out.
    if (message.protocolCrc.Get() != ComputeProtocolCrc())
    {
        Trace(
            [&](Vorn::String& line)
            {
                line << "(SRefId " << info.sessionRefId
                     << ") Ignored JoinTicketRequest message - CRC mismatch (probably different protocol) "
                        "with peer "
                     << sender.ToString() << ")";
            });
        return refuse("", ReasonId("VERSION_MISMATCH"));
    }
    const SessionTicket& ticket = message.ticket.Get();
    const U32 requestId = ticket.firstId.Get();
    Trace(
        [&](Vorn::String& line)
        {
            line << "(SRefId " << info.sessionRefId << ") Received JoinRequest message (ConnectionId "
                 << connectionId << ") PeerDescriptorId " << sender.ToString() << ")(RequestId " << requestId
                 << ")";
        });
    // This holds when Count() has come down to zero. With a size of 32 and a count of 0 the test
    // is 32 >= 32 and the joiner is refused; with a count of 1 it is 31 >= 32 and the join goes
    // on.
    if (peerIds.Size() - peerIds.Count() >= peerIds.Size())
        return refuse("Maximum number of peers reached.", ReasonId("REFUSED"));
    // The ticket must be one this host accepted, for this session under its key.
    IncomingTicketRequest* request = FindTicketRequest(incomingTicketRequests, requestId);
    // The lengths are compared first because std::equal is given only one end: it reads as many
    // elements from the descriptor's id as the ticket's id has, and would run past the end of a
    // shorter one.
    const bool sameSession =
        ticket.sessionId.GetCount() == descriptor.sessionId.GetCount() &&
        std::equal(ticket.sessionId.GetData(), ticket.sessionId.GetData() + ticket.sessionId.GetCount(),
                   descriptor.sessionId.GetData());
    // The null test must come first, as an unknown request id gives no request to read the state
    // from. A request that is known but not in the accepted state is refused in the same way as a
    // wrong session or key.
    if (!request || request->state != TicketRequest_Accepted || !sameSession ||
        ticket.secureKey.Get().value.Get() != descriptor.secureKey.Get().value.Get())
        return refuse("Invalid ticket.", ReasonId("INVALID_TICKET"));
    U32 peerId = 0;
    if (peerIds.Take(peerId).HasFailed())
        return refuse("Maximum number of peers reached.", ReasonId("REFUSED"));
    SessionPeer* peer = AddSessionPeer(S32(peerId), sender);
    if (!peer)
    {
        // The id was already taken from the pool, so it has to go back when no record could be
        // made for it; otherwise each such failure would cost the session one place.
        peerIds.Return(peerId);
        return EResult(EResult::Failed);
    }
    // AddSessionPeer may already have found connection data for this peer. Only when it has none
    // is a new entry made, under the key the message came in with. The entry is tested again below
    // because it can still be null.
    if (!peer->peerInfo)
    {
        SecureKey key;
        key.value.Set(secureKey);
        peer->peerInfo = static_cast<SessionManager_Network&>(mManager).AddPeer(connectionId, sender, key);
    }
    if (peer->peerInfo)
    {
        peer->peerInfo->connectionStatus = EConnectionStatus_Connected;
        peer->peerInfo->connectionId = connectionId;
    }
    // This join time is provisional. OnAcceptJoinRequest replaces it with one that is later than
    // the last it gave out, unless the session is migrating by then.
    peer->joinTime = mManager.GetSessionTimeMs(info.sessionRefId);
    peer->sessionStatus = ESessionStatus_JoinRequest;
    peer->peerSessionRefId = joinerSessionRefId;
    request->joinedPeerIds.PushBack(S32(peerId));
    // Every admitted peer adds one entry to both lists, an empty one if it sent no attachment, so
    // that the same index means the same peer in joinedPeerIds and joinAttachments. The content is
    // copied because the message still owns the original.
    OwnedDataContainer attachment;
    if (message.joinAttachment.Get())
        attachment.SetCopy(*message.joinAttachment.Get());
    request->joinAttachments.PushBack(attachment);
    ++request->joinCount;
    // The request is reported when the group is full or its time is up. For a group of 3 the third
    // join completes it; a first join at 5000 with an expiry of 4990 does so too, since the signed
    // distance is 10. The expiry is looked at here only when a peer joins.
    if (request->joinCount >= request->groupSize || S32(mManager.Now() - request->expiryMs) >= 0)
    {
        NotifyJoinRequestFor(*request, message.joinAttachment.Get());
        // The requesting host hears that its request is done.
        AnswerTicketRequest(*request, "", NameId());
        // Dropping comes last because both calls above still read the request. The pointer must
        // not be used after this.
        DropIncomingTicketRequest(request);
    }
    return EResult(EResult::Ok);
}

// Carries out the decision to let a waiting peer in. The outcome is reported through NotifyResult
// with the requester and cookie, and OkAsync is returned even when that outcome is Failed. A
// failed send is different: its error is returned at once and NotifyResult is not reached.
EResult Session::OnAcceptJoinRequest(S32 peerId, S32 requester, U64 cookie) noexcept
{
    EResult result(EResult::Ok);
    // On a peer that is not the host the lookup is skipped, so both a wrong caller and an unknown
    // peer id end in the same Failed result.
    SessionPeer* peer = IsLocalHost() ? FindSessionPeer(peerId) : nullptr;
    if (!peer)
        result = EResult(EResult::Failed);
    else
    {
        U64 now = mManager.GetSessionTimeMs(info.sessionRefId);
        // Join times given out here must rise strictly, so that no two accepted peers share one.
        // If lastJoinTime is 500 and the clock also reads 500, the peer gets 501; another accepted
        // at the same reading gets 502.
        if (now <= lastJoinTime)
        {
            Trace(
                [&](Vorn::String& line)
                {
                    line << "(SRefId " << info.sessionRefId << ") Accept peer join. Join time error. (PeerId "
                         << peerId << ")(Time in cycles " << now << ")(Last Time in cycles " << lastJoinTime
                         << ")";
                });
            now = lastJoinTime + 1;
        }
        lastJoinTime = now;
        if (sessionState == SessionState_Leaving)
        {
            Trace(
                [&](Vorn::String& line)
                {
                    line << "(SRefId " << info.sessionRefId << ") Accept peer join failed. Leaving. (PeerId "
                         << peerId << ")(Time in cycles " << now << ")";
                });
            if (peer->IsConnectionUp())
            {
                const EResult sent = SendJoinRefuseMessage(peer->GetConnectionId(), peer->peerSessionRefId,
                                                           "Leaving", ReasonId("LEAVING"));
                if (sent.HasFailed())
                    return sent;
            }
            result = EResult(EResult::Failed);
        }
        else
        {
            peer->sessionStatus = ESessionStatus_JoinAccept;
            // During a migration the peer is rejoining, so it keeps the join time it had and its
            // place in the order of joining. The acceptance below sends that kept time, not the
            // new one.
            if (!migrating)
                peer->joinTime = now;
            Trace(
                [&](Vorn::String& line)
                {
                    line << "(SRefId " << info.sessionRefId << ") Accept peer "
                         << (migrating ? "rejoin (PeerId " : "join (PeerId ") << peerId << ")(Time in cycles "
                         << peer->joinTime << ")";
                });
            // The table is brought up to date after the status and join time have changed and
            // before it is sent to the joiner below.
            if (descriptor.meshFlag.Get() == 1)
                UpdateSessionTable();
            if (peer->IsConnectionUp())
            {
                const PeerDescriptor& joiner = peer->peerDescriptor;
                Narrate(Trace_Sends, peerId, "join accept", &joiner);
                const EResult sent = SendJoinAcceptMessage(peer->GetConnectionId(), peer->peerSessionRefId,
                                                           peerId, peer->joinTime);
                if (sent.HasFailed())
                    return sent;
                // The table follows the acceptance because the joiner takes its descriptor, its
                // peer id and the host's identity from the acceptance.
                Narrate(Trace_Sends, peerId, "session table", &joiner);
                SendSessionTableMessage(peer->GetConnectionId(), peer->peerSessionRefId);
            }
        }
    }
    mManager.NotifyResult(S32(info.sessionRefId), result, requester, cookie);
    return EResult(EResult::OkAsync);
}

EResult Session::OnRefuseJoinRequest(S32 peerId, const char* reasonText, const NameId& reasonId,
                                     S32 requester, U64 cookie) noexcept
{
    // Failed stands unless this peer is the host and the id is known. As with an acceptance, the
    // outcome goes to NotifyResult, while a refusal that cannot be sent returns its error early
    // and leaves the peer and its id in place.
    EResult result(EResult::Failed);
    if (IsLocalHost())
    {
        Trace([&](Vorn::String& line)
              { line << "(SRefId " << info.sessionRefId << ") Refuse peer join (PeerId " << peerId << ")"; });
        if (SessionPeer* peer = FindSessionPeer(peerId))
        {
            if (peer->IsConnectionUp())
            {
                // The refusal has to go out before the removal, since the connection and the
                // target reference id are read from the peer's record.
                const EResult sent = SendJoinRefuseMessage(peer->GetConnectionId(), peer->peerSessionRefId,
                                                           reasonText, reasonId);
                if (sent.HasFailed())
                    return sent;
            }
            peerIds.Return(U32(peerId));
            RemovePeer(peerId, true);
            result = EResult(EResult::Ok);
        }
    }
    mManager.NotifyResult(S32(info.sessionRefId), result, requester, cookie);
    return EResult(EResult::OkAsync);
}

// The joiner's side of an acceptance, in two forms. In a migration it merely confirms the rejoin
// to a new host. In a first join it takes over the session's descriptor and ids and creates the
// host's and its own record. Either way the session stays in the joining state here and the join
// deadline starts again.
EResult Session::OnReceiveJoinAcceptMessage(const PeerDescriptor& sender,
                                            const SessionJoinAcceptMessage& message) noexcept
{
    Trace(
        [&](Vorn::String& line)
        {
            line << "[[M_IN ]] (SRefId " << info.sessionRefId << ") session::JoinAccept (PeerDescriptorId "
                 << sender.ToString() << ")";
        });
    // A repeated or late acceptance, which arrives when the session is no longer joining, is
    // dropped with Ok, so it cannot overwrite ids already in use.
    if (!TakesHostMessage(sender) || sessionState != SessionState_Joining)
    {
        Trace(
            [&](Vorn::String& line)
            {
                line << "(SRefId " << info.sessionRefId
                     << ") Ignored JoinAccept message (SourcePeerDescriptorId " << sender.ToString() << ")";
            });
        return EResult(EResult::Ok);
    }
    // During a migration the acceptance answers a rejoin: the peers are known already.
    if (migrating)
    {
        mManager.GetLink().SetRoutingConnection(info.sessionRefId, migrationHostConnectionId);
        Narrate(Trace_Receives, GetHostPeerId(), "join accept", &sender);
        if (SessionPeer* local = FindSessionPeer(info.localPeerId))
        {
            local->sessionStatus = ESessionStatus_JoinAccept;
            if (local->peerInfo)
                local->peerInfo->connectionStatus = EConnectionStatus_Connected;
        }
        // The rejoin was answered, so its own deadline and attempt count are cleared, and the
        // ordinary join deadline takes over for the rest.
        rejoinDeadline = 0;
        rejoinAttempts = 0;
        RenewJoinDeadline();
        return EResult(EResult::Ok);
    }
    const DataContainer* offered = message.sessionDescriptor.Get();
    // The descriptor arrives as a general container, so its type has to be checked before the
    // static_cast further down. A missing or different one ends the join as a version mismatch.
    if (!offered || !IsA<SessionDescriptor>(*offered))
    {
        FailJoin("Session::OnReceiveJoinAcceptMessage failed to setup the session descriptor",
                 ReasonId("VERSION_MISMATCH"));
        return EResult(EResult::Ok);
    }
    const U64 key = joinTicket.secureKey.Get().value.Get();
    // The connection is looked up under the ticket's key before anything is stored, so a failure
    // here leaves the descriptor and the ids as they were.
    const U16 connectionId = mManager.GetLink().FindConnectionId(sender, key);
    if (connectionId == InvalidConnectionId)
        return EResult(EResult::Failed);
    // The descriptor must be assigned first, because the session key a few lines down is worked
    // out from its session id.
    descriptor.AssignFrom(static_cast<const SessionDescriptor&>(*offered));
    info.hostPeerId = S32(message.hostPeerId.Get());
    info.localPeerId = S32(message.peerId.Get());
    info.sessionId = KeyOf(descriptor.sessionId);
    hostDescriptor = message.hostPeerDescriptor.Get();
    hostConnectionId = connectionId;
    mManager.GetLink().SetRoutingConnection(info.sessionRefId, connectionId);
    if (SessionPeer* host = AddSessionPeer(info.hostPeerId, hostDescriptor))
    {
        // The host chose this id. Taking it out of the local pool keeps a later Take on this peer
        // from giving it to someone else; the same is done for the local id below.
        peerIds.Remove(U32(info.hostPeerId));
        host->joinTime = message.hostJoinTime.Get();
        host->sessionStatus = ESessionStatus_Connected;
        host->peerSessionRefId = S32(message.hostSessionRefId.Get());
        if (!host->peerInfo)
            host->peerInfo = AttachPeerInfo(*host, connectionId);
        if (host->peerInfo)
        {
            host->peerInfo->connectionStatus = EConnectionStatus_Connected;
            host->peerInfo->connectionId = connectionId;
        }
    }
    if (SessionPeer* local = AddSessionPeer(info.localPeerId, mManager.GetLocalPeer()))
    {
        peerIds.Remove(U32(info.localPeerId));
        local->joinTime = message.joinTime.Get();
        // The host counts as connected at once, but the local peer stops at JoinAccept, as the
        // rest of the join is still to come.
        local->sessionStatus = ESessionStatus_JoinAccept;
        local->peerSessionRefId = S32(info.sessionRefId);
        if (PeerInfo* record = AttachPeerInfo(*local, LocalConnectionId))
            record->connectionStatus = EConnectionStatus_Connected;
    }
    joinAttachment.Reset();
    mManager.FollowSessionTime(info.sessionRefId);
    RenewJoinDeadline();
    PostSessionInfo();
    return EResult(EResult::Ok);
}

// A refusal has two meanings. In a first join it ends the attempt with the host's reason. In a
// migration it means that the candidate asked does not take this peer, and the search for a host
// goes on without it.
EResult Session::OnReceiveJoinRefuseMessage(const PeerDescriptor& sender,
                                            const SessionJoinRefuseMessage& message) noexcept
{
    const bool ignored = !TakesHostMessage(sender);
    Trace(
        [&](Vorn::String& line)
        {
            line << "(SRefId " << info.sessionRefId << ") "
                 << (ignored ? "Ignored JoinRefuse message" : "Received JoinRefuse message")
                 << " (SourcePeerDescriptorId " << sender.ToString() << ")(Reason " << message.reason.Get()
                 << ")(ReasonId " << message.reasonId.Get().GetId() << ")";
        });
    if (!ignored && !migrating && sessionState == SessionState_Joining)
    {
        // The named copy keeps the characters behind CStr() alive until FailJoin returns.
        const Vorn::String reason = message.reason.Get();
        FailJoin(reason.CStr(), message.reasonId.Get());
    }
    const SessionPeer* local = FindSessionPeer(info.localPeerId);
    // A peer already connected to the new host has no rejoin open, so a late refusal must not
    // start another election. A missing local record is treated as not connected.
    if (!ignored && migrating && (!local || local->sessionStatus != ESessionStatus_Connected))
    {
        // A refused rejoin: the next candidate is elected.
        const SessionPeer* refuser = FindSessionPeer(sender);
        if (refuser && IsHostCandidate(refuser->peerId))
        {
            static const NameId invalid("INVALID");
            // The refuser is removed before the migration starts again, so that the new election
            // does not choose it once more.
            RemoveHostCandidate(refuser->peerId);
            OnHostMigrationStart(-1, exclusiveMigration, electImmediately, false, "", invalid);
        }
        else
            Trace(
                [&](Vorn::String& line)
                {
                    line << "(SRefId " << info.sessionRefId << ") Peer is not a potential host. (PeerDescriptorId "
                         << sender.ToString() << ").";
                });
    }
    return EResult(EResult::Ok);
}

// Used on both sides. The host hears from a joiner that it is ready and moves it on to Joining;
// any other peer takes the message only from the host and uses it to check whether its own join is
// complete.
EResult Session::OnReceiveReadyMessage(const PeerDescriptor& sender) noexcept
{
    const bool host = IsLocalHost();
    const bool ignored =
        sessionState == SessionState_Leaving || (!host && !GetHostPeerDescriptor().IsSamePeer(sender));
    Trace(
        [&](Vorn::String& line)
        {
            line << "(SRefId " << info.sessionRefId << ") "
                 << (ignored ? "Ignored Ready message" : "Received Ready message")
                 << " (SourcePeerDescriptorId " << sender.ToString() << ")";
        });
    if (ignored)
        return EResult(EResult::Ok);
    SessionPeer* peer = FindSessionPeer(sender);
    if (!peer)
        return EResult(EResult::Failed);
    // The flag is set before the status is looked at, so it is recorded even when the message
    // leads to nothing further.
    peer->flags2 |= SessionPeer::RECV_READY_MESSAGE;
    if (host)
    {
        // Only a peer in JoinAccept moves on. A second Ready finds it in Joining and stops here,
        // so the discovery and the broadcast are not repeated.
        if (peer->sessionStatus != ESessionStatus_JoinAccept)
        {
            Trace(
                [&](Vorn::String& line)
                {
                    line << "(SRefId " << info.sessionRefId
                         << ") Peer is non-joining peer. (SourcePeerDescriptorId " << sender.ToString()
                         << ")";
                });
            return EResult(EResult::Ok);
        }
        peer->sessionStatus = ESessionStatus_Joining;
        NotifyPeerDiscovered(*peer);
        if (descriptor.meshFlag.Get() == 1)
        {
            Narrate(Trace_Broadcasts, peer->peerId, "peer joining", nullptr);
            BroadcastPeerJoiningMessage(*peer);
        }
        return EResult(EResult::Ok);
    }
    // The host's readiness matters only while this peer is still joining; afterwards the flag
    // alone is kept.
    if (peer->peerId == GetHostPeerId() && sessionState == SessionState_Joining)
        CheckSessionJoinStatus();
    return EResult(EResult::Ok);
}

EResult Session::OnReceivePeerJoiningMessage(const PeerDescriptor& sender,
                                             const SessionPeerJoiningMessage& message) noexcept
{
    const S32 peerId = S32(message.joiningPeerId.Get());
    const bool ignored = !TakesHostMessage(sender);
    Trace(
        [&](Vorn::String& line)
        {
            line << "(SRefId " << info.sessionRefId << ") "
                 << (ignored ? "Ignored PeerJoining message " : "Received PeerJoining message ") << "(PeerId "
                 << peerId << ")(SourcePeerDescriptorId " << sender.ToString() << ")(SessionRefId "
                 << message.joiningPeerSessionRefId.Get() << ")(JoinTimeInCycles "
                 << message.joinTimeInCycles.Get() << ")";
        });
    if (ignored)
        return EResult(EResult::Ok);
    // The lookup goes by descriptor, not by the id in the message. A peer that is already known
    // keeps its id, join time and reference id, and at most its status changes.
    SessionPeer* peer = FindSessionPeer(message.joiningPeerDescriptor.Get());
    if (peer)
    {
        // An announcement that comes late must not set back a peer that is already connected or
        // waiting for its connection.
        if (peer->sessionStatus != ESessionStatus_Connected &&
            peer->sessionStatus != ESessionStatus_WaitForPeerConnect)
            peer->sessionStatus = ESessionStatus_Joining;
    }
    else
    {
        // A PeerId already taken by another peer is a lie: the record stays the other peer's.
        if (FindSessionPeer(peerId))
            return EResult(EResult::Failed);
        peer = AddSessionPeer(peerId, message.joiningPeerDescriptor.Get());
        if (!peer)
            return EResult(EResult::Failed);
        peerIds.Remove(U32(peerId));
        peer->joinTime = message.joinTimeInCycles.Get();
        peer->peerSessionRefId = S32(message.joiningPeerSessionRefId.Get());
        peer->sessionStatus = ESessionStatus_Joining;
    }
    Narrate(Trace_Receives, peer->peerId, "peer joining", &sender);
    // While the local join is still running the new peer is recorded but not yet reported as
    // discovered. The announcement counts as progress, so the join deadline is renewed instead.
    if (sessionState == SessionState_Joining)
    {
        Trace(
            [&](Vorn::String& line)
            {
                line << "(SRefId " << info.sessionRefId
                     << ") PeerReach pending on peer after own connection. (PeerId " << peerId
                     << ") (SourcePeerDescriptorId " << sender.ToString() << ") (SessionRefId "
                     << peer->peerSessionRefId << ")";
            });
        RenewJoinDeadline();
    }
    else
        NotifyPeerDiscovered(*peer);
    return EResult(EResult::Ok);
}

// The last step of a join on the host: the joiner reports that it is connected. Other peers ignore
// this message, as does a host that is leaving.
EResult Session::OnReceiveConnectedMessage(const PeerDescriptor& sender) noexcept
{
    const bool ignored = sessionState == SessionState_Leaving || !IsLocalHost();
    Trace(
        [&](Vorn::String& line)
        {
            line << "(SRefId " << info.sessionRefId << ") "
                 << (ignored ? "Ignored Connected message" : "Received Connected message")
                 << " (SourcePeerDescriptorId " << sender.ToString() << ")";
        });
    if (ignored)
        return EResult(EResult::Ok);
    SessionPeer* peer = FindSessionPeer(sender);
    if (!peer)
        return EResult(EResult::Failed);
    // Only Joining leads to Connected, so a repeated message, or one sent before Ready, is dropped
    // with Ok and announces nothing.
    if (peer->sessionStatus != ESessionStatus_Joining)
        return EResult(EResult::Ok);
    peer->sessionStatus = ESessionStatus_Connected;
    // The status is Connected from here on in either case, but the news goes out here only if the
    // discovery has already been answered. With meshFlag 1 it is broadcast; otherwise just the
    // joiner itself is told.
    if (peer->IsDiscoveredReply())
    {
        if (descriptor.meshFlag.Get() == 1)
            BroadcastPeerConnectedMessage(*peer);
        else
            SendPeerConnectedMessage(peer->GetConnectionId(), peer->peerSessionRefId, *peer);
        NotifyPeerConnected(*peer);
    }
    return EResult(EResult::Ok);
}
} // namespace nimbral::sonvel::session

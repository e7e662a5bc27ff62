// The session's mesh: the links between its peers, the topology messages peers exchange, the
// broadcasts, the answer to a lost peer and the host's kick.
#include "nimbral/base/TextUtil.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/protocol/SessionHostMigrationMessages.hpp"
#include "nimbral/session/Session.hpp"
#include "nimbral/session/SessionManager_Network.hpp"
#include "nimbral/sonvel/events/SessionEvents.hpp"

namespace nimbral::sonvel::session
{
namespace
{
// Maps a status to one bit of a 32-bit mask, so a set of statuses fits in one U32: status 3 gives
// 8. The shift is defined just for 0 to 31, which is why Broadcast checks the range of a peer's
// status before it calls this.
constexpr U32 StatusBit(S32 status) noexcept
{
    return 1u << U32(status);
}
// The masks say which session statuses a broadcast reaches. A peer whose status bit is not in the
// mask is passed over even when its connection is up.
constexpr U32 CONNECTED_ONLY = StatusBit(ESessionStatus_Connected);
constexpr U32 JOINING_OR_CONNECTED = StatusBit(ESessionStatus_JoinAccept) |
                                     StatusBit(ESessionStatus_Joining) | StatusBit(ESessionStatus_Connected);
// Leaving and dissolving also concern peers that are in the middle of a host migration, so this
// mask is wider than the one used for PeerGone and PeerJoining.
constexpr U32 FAREWELL = JOINING_OR_CONNECTED | StatusBit(ESessionStatus_HostMigration);

// The id is built on the first call and lives until the program ends, so callers may keep the
// reference.
const NameId& ConnectionFailed() noexcept
{
    static const NameId id("CONNECTION_FAILED");
    return id;
}
} // namespace

// Links one way only. The result is true just when the link is new: an unknown from gives false,
// and so does a link that is already there. Whether to names a held peer is not checked here, so
// callers that care look it up first, as UpdatePeerLinks does.
bool Session::AddLink(S32 from, S32 to) noexcept
{
    SessionPeer* peer = FindSessionPeer(from);
    return peer && peer->links.Insert(to).second;
}

// Links both ways, and returns true only if both directions were new. A false result does not mean
// that nothing changed, because one direction may have been added and is not taken back.
bool Session::AddSymmetricLink(S32 a, S32 b) noexcept
{
    // Both calls are made before their results are combined. Written as one && expression, a false
    // first result would skip the second direction.
    const bool there = AddLink(a, b);
    const bool back = AddLink(b, a);
    return there && back;
}

// Applies a link bitmap reported for peerId. Links from the other peers to peerId are removed
// first, so on their side only the ones named in the words come back. With no words the method
// does nothing but that removal.
void Session::UpdatePeerLinks(S32 peerId, const Vorn::Vector<U32>& words) noexcept
{
    for (const auto& entry : peers)
        if (entry.first != peerId)
            entry.second->RemoveLink(peerId);
    for (U32 word = 0; word < words.Count(); ++word)
        for (U32 bit = 0; bit < 32; ++bit)
        {
            // Bits count from the top of each word: bit 0 is 0x80000000. In word 1 a set
            // 0x10000000 is bit 3 and stands for peer 1 * 32 + 3 = 35.
            if ((words[word] & (0x80000000u >> bit)) == 0)
                continue;
            const S32 other = S32(word * 32 + bit);
            // Only peers the session holds are linked.
            if (!FindSessionPeer(other))
                continue;
            // The mesh is kept symmetric, so one peer's report sets the link on both sides. A link
            // that exists already is left as it is, and the false result does not matter here.
            AddLink(peerId, other);
            AddLink(other, peerId);
        }
}

// Writes to the host migration log channel, apart from the ordinary session traces, with the local
// peer as the one who acts. The counterpart is the other party of a message, and callers pass null
// when there is none.
void Session::Narrate(S32 kind, S32 objectPeerId, const char* text,
                      const PeerDescriptor* counterpart) const noexcept
{
    WriteLogLine(mManager.GetLogContext(), LogChannel(LOG_HOSTMIGRATION), LOG_INFO,
                 [&](Vorn::String& line)
                 { line << FormatProtocolTrace(info.localPeerId, kind, objectPeerId, text, counterpart); });
}

// Gives a connection record back to the manager. A null record is allowed, as RemovePeer may hold
// a peer that never got a connection: the connection id is then InvalidConnectionId, and the given
// descriptor and the session's own key stand in for those of the record.
void Session::DropConnection(const PeerInfo* record, const PeerDescriptor& peer) noexcept
{
    const U16 connectionId = record ? record->connectionId : InvalidConnectionId;
    Trace(
        [&](Vorn::String& line)
        {
            line << "(SRefId " << info.sessionRefId << ") Dropping peer (SourcePeerDescriptorId "
                 << peer.ToString() << ") (ConnectionId " << connectionId << ")";
        });
    // When there is a record, its descriptor and key are used and not the ones the caller passed.
    // The casts bring both arms of each conditional to the same type.
    mManager.DropPeer(connectionId,
                      record ? static_cast<const PeerDescriptor&>(record->peerDescriptor) : peer,
                      record ? static_cast<const SecureKey&>(record->secureKey) : descriptor.secureKey.Get());
}

void Session::TraceAbout(const char* text, S32 peerId, const PeerDescriptor& sender) const noexcept
{
    Trace(
        [&](Vorn::String& out)
        {
            out << "(SRefId " << info.sessionRefId << ") " << text << " (PeerId " << peerId
                << ") (SourcePeerDescriptorId " << sender.ToString() << ")";
        });
}

// Single way out for the session messages built in these methods. The link gets this session's own
// reference id, while the receiver's id has to be in the message already, put there by the caller.
// The error is logged here and returned, so callers that ignore the result still leave a trace of
// it.
EResult Session::SendMessage(U16 connectionId, DataContainer& message) noexcept
{
    const EResult sent =
        mManager.GetLink().SendSessionMessageOnConnection(connectionId, info.sessionRefId, message);
    // Session messages are reliable: one that does not leave is lost, and said so.
    if (sent.HasFailed())
        WriteLogLine(GetLogContext(), LogChannel(LOG_SESSION), LOG_WARNING,
                     [&](Vorn::String& line)
                     {
                         line << "(SRefId " << info.sessionRefId << ") Failed to send "
                              << message.GetType().GetName() << " (ConnectionId " << connectionId
                              << ")(Error " << sent.GetErrorName() << ")";
                     });
    return sent;
}

namespace
{
// "[[M_OUT]] (SRefId <n>) session::<what> (ConnectionId <n>)" and what the caller adds.
template <class Build>
void TraceSent(LogContext* log, U32 sessionRefId, const char* what, U16 connectionId, Build build) noexcept
{
    WriteLogLine(log, LogChannel(LOG_SESSION), LOG_INFO,
                 [&](Vorn::String& line)
                 {
                     line << "[[M_OUT]] (SRefId " << sessionRefId << ") session::" << what
                          << " (ConnectionId " << connectionId << ")";
                     build(line);
                 });
}
} // namespace

// Tells one peer that another member is connected. targetSessionRefId is the receiver's reference
// id for the session, not the local one, and peer is the subject of the message, not its receiver.
EResult Session::SendPeerConnectedMessage(U16 connectionId, S32 targetSessionRefId,
                                          const SessionPeer& peer) noexcept
{
    TraceSent(mManager.GetLogContext(), info.sessionRefId, "PeerConnected", connectionId,
              [&](Vorn::String& line)
              {
                  line << "(PeerDescriptorId " << peer.peerDescriptor.ToString() << ")(SessionRefId "
                       << targetSessionRefId << ")(Connected PeerId " << peer.peerId << ")";
              });
    SessionPeerConnectedMessage message;
    message.sessionRefId.Set(U32(targetSessionRefId));
    message.connectedPeerDescriptor.Set(peer.peerDescriptor);
    message.connectedPeerId.Set(U32(peer.peerId));
    // The sender's view of the host goes along so that the receiver can discard a message sent
    // under another host. With no host the id is -1, which travels as 4294967295 and becomes -1
    // again when the receiver casts it to S32.
    message.hostPeerId.Set(U32(GetHostPeerId()));
    return SendMessage(connectionId, message);
}

// Tells one peer that gone has left. The receiver may be the gone peer itself, which is how a kick
// is delivered. With relay set, a receiver that still holds the gone peer as connected passes the
// notice on to it; see OnReceivePeerGoneMessage.
EResult Session::SendPeerGoneMessage(U16 connectionId, S32 targetSessionRefId, const SessionPeer& gone,
                                     const char* reasonText, const NameId& reasonId, bool relay) noexcept
{
    TraceSent(mManager.GetLogContext(), info.sessionRefId, "PeerGone", connectionId,
              [&](Vorn::String& line)
              {
                  line << "(PeerDescriptorId " << gone.peerDescriptor.ToString() << ")(SessionRefId "
                       << targetSessionRefId << ")(LeftPeerId " << gone.peerId << ")";
              });
    SessionPeerGoneMessage message;
    message.sessionRefId.Set(U32(targetSessionRefId));
    message.leftPeerId.Set(U32(gone.peerId));
    message.hostPeerId.Set(U32(GetHostPeerId()));
    // A null reason is allowed and is sent as empty text.
    message.reason.Set(reasonText ? reasonText : "");
    message.reasonId.Set(reasonId);
    message.notifyGonePeer.Set(relay);
    return SendMessage(connectionId, message);
}

// Reports to the host that the local peer has lost another member. Unlike PeerGone it carries no
// host id: the receiver acts on it only if it is the host itself.
EResult Session::SendPeerUnreachableMessage(U16 connectionId, S32 targetSessionRefId, const SessionPeer& peer,
                                            const char* reasonText, const NameId& reasonId) noexcept
{
    TraceSent(mManager.GetLogContext(), info.sessionRefId, "PeerUnreachable", connectionId,
              [&](Vorn::String& line)
              {
                  line << "(SessionRefId " << targetSessionRefId << ")(PeerDescriptorId "
                       << peer.peerDescriptor.ToString() << ")(Unreachable PeerId " << peer.peerId << ")";
              });
    SessionPeerUnreachableMessage message;
    message.sessionRefId.Set(U32(targetSessionRefId));
    message.unreachablePeerId.Set(U32(peer.peerId));
    message.reason.Set(reasonText ? reasonText : "");
    message.reasonId.Set(reasonId);
    return SendMessage(connectionId, message);
}

// Carries nothing about the sender. The receiver works out who it is from the connection's
// descriptor, so this has to go out on the very connection that the receiver is to adopt.
EResult Session::SendReachPeerMessage(U16 connectionId, S32 targetSessionRefId) noexcept
{
    TraceSent(mManager.GetLogContext(), info.sessionRefId, "ReachPeer", connectionId,
              [&](Vorn::String& line) { line << "(SessionRefId " << targetSessionRefId << ")"; });
    SessionReachPeerMessage message;
    message.sessionRefId.Set(U32(targetSessionRefId));
    return SendMessage(connectionId, message);
}

EResult Session::SendLocalTopologyMessage(U16 connectionId, const SessionPeer& local) noexcept
{
    TraceSent(mManager.GetLogContext(), info.sessionRefId, "LocalTopology", connectionId,
              [&](Vorn::String& line)
              {
                  line << "(PeerDescriptorId " << local.peerDescriptor.ToString() << ")(Local PeerId "
                       << local.peerId << ")";
              });
    // The links stay empty: a peer reports only who it is.
    SessionLocalTopologyMessage message;
    message.localPeerDescriptor.Set(local.peerDescriptor);
    message.localPeerId.Set(U32(local.peerId));
    return SendMessage(connectionId, message);
}

// Introduces a joining peer to another member. The joiner's own session reference id is included
// because messages sent straight to the joiner must be addressed with it.
EResult Session::SendPeerJoiningMessage(U16 connectionId, S32 targetSessionRefId,
                                        const SessionPeer& joining) noexcept
{
    TraceSent(mManager.GetLogContext(), info.sessionRefId, "PeerJoining", connectionId,
              [&](Vorn::String& line)
              {
                  line << "(PeerDescriptorId " << joining.peerDescriptor.ToString() << ")(SessionRefId "
                       << targetSessionRefId << ")(Joining PeerId " << joining.peerId
                       << ")(Joining PeerSessionRefId " << joining.peerSessionRefId << ").";
              });
    SessionPeerJoiningMessage message;
    message.sessionRefId.Set(U32(targetSessionRefId));
    message.joiningPeerDescriptor.Set(joining.peerDescriptor);
    message.joiningPeerId.Set(U32(joining.peerId));
    message.joiningPeerSessionRefId.Set(U32(joining.peerSessionRefId));
    // Join times are what OnReceivePeerUnreachableMessage compares when two peers cannot reach
    // each other.
    message.joinTimeInCycles.Set(joining.joinTime);
    return SendMessage(connectionId, message);
}

EResult Session::SendPeerStreamOpenMessage(U16 connectionId, S32 targetSessionRefId) noexcept
{
    TraceSent(mManager.GetLogContext(), info.sessionRefId, "PeerStreamOpen", connectionId,
              [&](Vorn::String& line) { line << "(SessionRefId " << targetSessionRefId << ")"; });
    SessionPeerStreamOpenMessage message;
    message.sessionRefId.Set(U32(targetSessionRefId));
    return SendMessage(connectionId, message);
}

// Calls send for each remote peer whose connection is up and whose status is in the mask. A
// subjectPeerId of -1 excludes nobody besides the local peer. send runs inside the loop over
// peers, so it must not add or remove members. skipLines affects logging only.
template <class Send>
void Session::Broadcast(const char* what, U32 statuses, S32 subjectPeerId, bool skipLines, Send send) noexcept
{
    Trace([&](Vorn::String& line)
          { line << "(SRefId " << info.sessionRefId << ") Broadcast " << what << " message."; });
    for (const auto& entry : peers)
    {
        SessionPeer& peer = *entry.second;
        // The local peer is held in the same map and has no use for its own broadcast. The subject
        // is left out because a message about a peer is mostly of no use to that peer, or reaches
        // it separately.
        if (entry.first == info.localPeerId || (subjectPeerId != -1 && entry.first == subjectPeerId))
            continue;
        // The range is tested first because shifting by a negative amount or by 32 and more is
        // undefined. A status outside 0 to 31 fits no mask.
        const bool statusFits = peer.sessionStatus >= 0 && peer.sessionStatus < 32 &&
                                (statuses & StatusBit(peer.sessionStatus)) != 0;
        if (!peer.IsConnectionUp() || !statusFits)
        {
            if (skipLines)
                Trace(
                    [&](Vorn::String& line)
                    {
                        line << "(SRefId " << info.sessionRefId << ") Skipped peer from broadcast (PeerId "
                             << peer.peerId << ")(ConnectionStatus " << peer.GetConnectionStatusName()
                             << ")(SessionStatus " << peer.GetSessionStatusName() << ").";
                        // A peer can be skipped for its status alone. peerInfo is read only when
                        // the connection is up, since a peer without a connection may have none.
                        if (peer.IsConnectionUp())
                            line << "(ConnectionId " << peer.GetConnectionId() << ")(PeerDescriptorId "
                                 << peer.peerInfo->peerDescriptor.ToString() << ")";
                    });
            continue;
        }
        send(peer);
    }
}

namespace
{
// Sends the message to each peer the broadcast reaches, addressed to that peer's reference id.
template <class Message>
auto SendToEach(Session& session, Message& message) noexcept
{
    // Both captures are references, so the session and the message must outlive the returned
    // callable. The broadcasts meet this by keeping the message on their own stack until Broadcast
    // returns.
    return [&session, &message](SessionPeer& peer)
    {
        // One message object serves all receivers. Each peer knows the session by its own
        // reference id, so the id has to be overwritten before each send.
        message.sessionRefId.Set(U32(peer.peerSessionRefId));
        session.SendMessage(peer.GetConnectionId(), message);
    };
}
} // namespace

// Ok means only that the broadcast ran, here and in the other Broadcast methods that follow. A
// send that fails for one peer is logged by SendMessage and does not stop the rest.
EResult Session::BroadcastChangeSessionDescriptorMessage(const SessionDescriptor& next) noexcept
{
    SessionChangeSessionDescriptorMessage message;
    message.sessionDescriptor.Set(&next);
    Broadcast("ChangeSessionDescriptor", CONNECTED_ONLY, -1, false, SendToEach(*this, message));
    return EResult(EResult::Ok);
}

// Reaches joining and migrating peers as well as connected ones. Receivers act on it only when
// they accept the sender as host.
EResult Session::BroadcastDissolveMessage(const char* reasonText, const NameId& reasonId) noexcept
{
    SessionDissolveMessage message;
    message.reason.Set(reasonText ? reasonText : "");
    message.reasonId.Set(reasonId);
    Broadcast("Dissolve", FAREWELL, -1, false, SendToEach(*this, message));
    return EResult(EResult::Ok);
}

// Each receiver takes this as the loss of the sender and removes it through OnPeerDisconnected.
EResult Session::BroadcastLeaveMessage(const char* reasonText, const NameId& reasonId) noexcept
{
    SessionLeaveMessage message;
    message.reason.Set(reasonText ? reasonText : "");
    message.reasonId.Set(reasonId);
    Broadcast("Leave", FAREWELL, -1, false, SendToEach(*this, message));
    return EResult(EResult::Ok);
}

// No subject is excluded, so a newly connected peer that is already in Connected status hears
// about itself too. On its side the message then updates its own entry without a connected
// notification.
EResult Session::BroadcastPeerConnectedMessage(const SessionPeer& connected) noexcept
{
    Broadcast("PeerConnected", CONNECTED_ONLY, -1, true,
              [&](SessionPeer& peer)
              { SendPeerConnectedMessage(peer.GetConnectionId(), peer.peerSessionRefId, connected); });
    return EResult(EResult::Ok);
}

// The gone peer is left out, so a caller that wants it to know must send to it directly
// beforehand, as OnKick does. relay asks the receivers to pass the notice on to it.
EResult Session::BroadcastPeerGoneMessage(const SessionPeer& gone, const char* reasonText,
                                          const NameId& reasonId, bool relay) noexcept
{
    Narrate(Trace_Broadcasts, gone.peerId, "is gone", nullptr);
    Broadcast("PeerGone", JOINING_OR_CONNECTED, gone.peerId, false,
              [&](SessionPeer& peer) {
                  SendPeerGoneMessage(peer.GetConnectionId(), peer.peerSessionRefId, gone, reasonText,
                                      reasonId, relay);
              });
    return EResult(EResult::Ok);
}

// Peers that are still joining are told as well, since they need to know about others that join at
// the same time. The joiner itself is left out.
EResult Session::BroadcastPeerJoiningMessage(const SessionPeer& joining) noexcept
{
    Broadcast("PeerJoining", JOINING_OR_CONNECTED, joining.peerId, true,
              [&](SessionPeer& peer)
              { SendPeerJoiningMessage(peer.GetConnectionId(), peer.peerSessionRefId, joining); });
    return EResult(EResult::Ok);
}

EResult Session::BroadcastPeerStreamOpenMessage() noexcept
{
    Broadcast("PeerStreamOpen", CONNECTED_ONLY, -1, false,
              [&](SessionPeer& peer)
              { SendPeerStreamOpenMessage(peer.GetConnectionId(), peer.peerSessionRefId); });
    return EResult(EResult::Ok);
}

EResult Session::BroadcastExitHostMigrationMessage() noexcept
{
    SessionExitHostMigrationMessage message;
    Broadcast("ExitHostMigration", CONNECTED_ONLY, -1, false, SendToEach(*this, message));
    return EResult(EResult::Ok);
}

EResult Session::BroadcastHostTransferMessage(S32 transferPeerId, bool exclusive, const char* reasonText,
                                              const NameId& reasonId) noexcept
{
    SessionHostTransferMessage message;
    message.transferPeerId.Set(U32(transferPeerId));
    message.exclusive.Set(exclusive);
    message.reason.Set(reasonText ? reasonText : "");
    message.reasonId.Set(reasonId);
    Broadcast("HostTransfer", CONNECTED_ONLY, -1, false, SendToEach(*this, message));
    return EResult(EResult::Ok);
}

EResult Session::BroadcastSessionHostElectedMessage(const SessionDescriptor& elected) noexcept
{
    SessionHostElectedMessage message;
    message.sessionDescriptor.Set(&elected);
    Broadcast("SessionHostElected", CONNECTED_ONLY, -1, false, SendToEach(*this, message));
    return EResult(EResult::Ok);
}

// The member is looked up by its descriptor; the peer id in the message serves the log lines only.
// An unknown member is a failure, while a message under another host is ignored with Ok.
EResult Session::OnReceivePeerConnectedMessage(const PeerDescriptor& sender,
                                               const SessionPeerConnectedMessage& message) noexcept
{
    const S32 peerId = S32(message.connectedPeerId.Get());
    const auto line = [&](const char* text) { TraceAbout(text, peerId, sender); };
    if (sessionState == SessionState_Leaving)
    {
        line("Ignored PeerConnected message");
        return EResult(EResult::Ok);
    }
    line("Received PeerConnected message");
    SessionPeer* peer = FindSessionPeer(message.connectedPeerDescriptor.Get());
    if (!peer)
    {
        line("Received PeerConnected message : Peer not found!");
        return EResult(EResult::Failed);
    }
    const S32 host = S32(message.hostPeerId.Get());
    // The two sides disagree on the host, as can happen around a migration. With host 2 in the
    // message and host 5 here, nothing is changed.
    if (host != GetHostPeerId())
    {
        Trace(
            [&](Vorn::String& out)
            {
                out << "(SRefId " << info.sessionRefId
                    << ") Ignored PeerConnected message. Host mismatch. (PeerId " << peerId
                    << ")(SourceHostPeerId " << host << ")(SourcePeerDescriptorId " << sender.ToString()
                    << ")(LocalHostPeerId " << GetHostPeerId() << ")";
            });
        return EResult(EResult::Ok);
    }
    // OnPeerConnected reads this flag when a connection arrives for a member in Joining status,
    // and sends the connected notification then.
    peer->connectedAnnounced = true;
    peer->sessionStatus = ESessionStatus_Connected;
    // The local peer is not announced to itself, and a remote one is announced here only if its
    // discovery has been answered.
    if (peer->peerId != info.localPeerId && peer->IsDiscoveredReply())
        NotifyPeerConnected(*peer);
    return EResult(EResult::Ok);
}

// Handles a notice that a member has left, in three stages: decide whether to believe it, treat it
// as a kick if it names the local peer, and otherwise pass it on if asked and remove the member.
// Ignored notices and unknown peers still return Ok.
EResult Session::OnReceivePeerGoneMessage(const PeerDescriptor& sender,
                                          const SessionPeerGoneMessage& message) noexcept
{
    const S32 peerId = S32(message.leftPeerId.Get());
    const S32 host = S32(message.hostPeerId.Get());
    const Vorn::String reason = message.reason.Get();
    const NameId reasonId = message.reasonId.Get();
    const auto line = [&](const char* text, bool hosts)
    {
        Trace(
            [&](Vorn::String& out)
            {
                out << "(SRefId " << info.sessionRefId << ") " << text << " (PeerId " << peerId << ")";
                if (hosts)
                    out << "(SourceHostPeerId " << host << ")";
                out << " (SourcePeerDescriptorId " << sender.ToString() << ")";
            });
    };
    if (sessionState == SessionState_Leaving)
    {
        line("Ignored PeerGone message", false);
        Narrate(Trace_ReceivesAndIgnores, peerId, "is gone", &sender);
        return EResult(EResult::Ok);
    }
    line("Received PeerGone message", false);
    Narrate(Trace_Receives, peerId, "is gone", &sender);
    SessionPeer* peer = FindSessionPeer(peerId);
    if (!peer)
        return EResult(EResult::Ok);
    // Who may say a peer is gone: the host; the gone peer of itself; and, to a peer that is not the
    // host, whoever relays its own gone notice. The host is gone only by its own word.
    const bool local = peerId == info.localPeerId;
    if (!TakesHostMessage(sender) && !peer->peerDescriptor.IsSamePeer(sender) && !(local && !IsLocalHost()))
    {
        line("Ignored PeerGone message. Not from the host.", true);
        return EResult(EResult::Ok);
    }
    // Checked before anything is marked, so a notice sent under another host leaves the member
    // untouched. If neither side has a host, both ids are -1 and the notice passes.
    if (host != GetHostPeerId())
    {
        Trace(
            [&](Vorn::String& out)
            {
                out << "(SRefId " << info.sessionRefId
                    << ") Ignored PeerGone message. Host mismatch. (PeerId " << peerId
                    << ")(SourceHostPeerId " << host << ")(SourcePeerDescriptorId " << sender.ToString()
                    << ")(LocalHostPeerId " << GetHostPeerId() << ")";
            });
        return EResult(EResult::Ok);
    }
    // Has to be set before OnPeerDisconnected runs below. That method reports a lost member to the
    // host as unreachable unless its departure was announced.
    peer->goneAnnounced = true;
    if (peerId == info.localPeerId)
    {
        // The same kick can arrive more than once, from the host and again through members that
        // relay it. Only the first one may start a migration or leave the session.
        if (kicked)
        {
            line("Ignored PeerGone message. Already kicked.", true);
            return EResult(EResult::Ok);
        }
        kicked = true;
        // The other peers accept this because the sender is the gone peer itself. relay is false,
        // so they do not send the notice back here.
        BroadcastPeerGoneMessage(*peer, reason.CStr(), reasonId, false);
        const auto reasonLine = [&](const char* text)
        {
            Trace(
                [&](Vorn::String& out)
                {
                    out << "(SRefId " << info.sessionRefId << ") " << text << "(Reason " << reason
                        << ")(ReasonId " << reasonId.GetId() << ")";
                });
        };
        // Taken for a session already entered, and also for one that is joining again as part of a
        // migration. Only a first join goes to the branches that report a failed join.
        if (sessionState != SessionState_Joining || migrating)
        {
            // A peer that is separating already has its own way out, so the kick changes nothing
            // further.
            if (seceding)
                reasonLine("Kicked. Ignored. Separating.");
            else if (descriptor.migrateOnKick.Get())
            {
                reasonLine("Kicked. Migrating session.");
                OnHostMigrationStart(info.localPeerId, true, true, true, reason.CStr(), reasonId);
            }
            else
            {
                reasonLine("Kicked. Leaving session.");
                Narrate(Trace_Sets, info.localPeerId, "leaves the session.", nullptr);
                NotifyLeave(reason.CStr(), reasonId);
            }
        }
        else if (joinResultNotified)
        {
            // The join request has had its answer, so the session can only be left; answering
            // through FailJoin would report a second result.
            reasonLine("Join failed. Kicked. Leaving session.");
            NotifyLeave(reason.CStr(), reasonId);
        }
        else
        {
            // The join request is still waiting, and FailJoin gives it its answer before the
            // session is closed.
            reasonLine("Join failed. Kicked. Exit session.");
            FailJoin(reason.CStr(), reasonId);
        }
        return EResult(EResult::Ok);
    }
    // Must come before the disconnection below, which may drop the connection and delete the peer.
    // The gone peer accepts this relayed notice about itself as long as it is not the host.
    if (message.notifyGonePeer.Get() && peer->sessionStatus == ESessionStatus_Connected)
    {
        Narrate(Trace_Sends, peerId, "is gone", &static_cast<const PeerDescriptor&>(peer->peerDescriptor));
        SendPeerGoneMessage(peer->GetConnectionId(), peer->peerSessionRefId, *peer, reason.CStr(), reasonId,
                            true);
    }
    // While a migration has no acknowledged host election, the removal is put off: the member
    // stays in peers and only the reason is stored.
    if (!migrating || hostElectAcknowledged)
    {
        // A copy, because OnPeerDisconnected may delete the peer and the descriptor held inside
        // it.
        const CopyableContainer<PeerDescriptor> gone = peer->peerDescriptor;
        return OnPeerDisconnected(gone, reasonId, reason.CStr(), true);
    }
    peer->pendingGoneReason = reason;
    peer->pendingGoneReasonId = reasonId;
    return EResult(EResult::Ok);
}

// The host settles a report that two members cannot reach each other. If the reporter joined at
// 100 and the accused at 250, the accused goes. In the opposite case this report does nothing, and
// neither does one with equal times. A report about the host itself is dropped as well.
EResult Session::OnReceivePeerUnreachableMessage(const PeerDescriptor& sender,
                                                 const SessionPeerUnreachableMessage& message) noexcept
{
    const S32 peerId = S32(message.unreachablePeerId.Get());
    const auto line = [&](const char* text) { TraceAbout(text, peerId, sender); };
    if (sessionState == SessionState_Leaving || !IsLocalHost())
    {
        line("Ignored PeerUnreachable message");
        return EResult(EResult::Ok);
    }
    line("Received PeerUnreachable message");
    Narrate(Trace_Receives, peerId, "is unreachable", &sender);
    SessionPeer* accused = FindSessionPeer(peerId);
    const SessionPeer* reporter = FindSessionPeer(sender);
    // Of two peers that cannot reach each other, the one that joined later goes.
    if (!accused || !reporter || peerId == info.localPeerId || !(reporter->joinTime < accused->joinTime))
        return EResult(EResult::Ok);
    static const char* const UNREACHABLE = "Unreachable";
    // Sent while the connection still exists, since RemovePeer below gives it up.
    if (accused->IsConnectionUp())
        SendPeerGoneMessage(accused->GetConnectionId(), accused->peerSessionRefId, *accused, UNREACHABLE,
                            ConnectionFailed(), true);
    // Set even during a migration, where the member is kept in the map and only its status tells
    // that it is out.
    accused->sessionStatus = ESessionStatus_Disconnected;
    if (!migrating)
    {
        // The other members are told only when the mesh flag is 1. They are asked to relay, so the
        // accused can hear of it through them if the direct notice did not get there.
        if (descriptor.meshFlag.Get() == 1)
            BroadcastPeerGoneMessage(*accused, UNREACHABLE, ConnectionFailed(), true);
        // The order matters: the notification reads the descriptor inside the peer, and RemovePeer
        // deletes the peer. accused must not be used after that.
        NotifyPeerGone(peerId, accused->peerDescriptor, UNREACHABLE, ConnectionFailed());
        peerIds.Return(U32(peerId));
        RemovePeer(peerId, true);
    }
    return EResult(EResult::Ok);
}

// The peer at the other end wants to use a connection that exists already, so no new one will be
// announced. This finds that connection, takes a record for it and continues as if the sender had
// just been discovered. No connection or no record is a failure.
EResult Session::OnReceiveReachPeerMessage(const PeerDescriptor& sender) noexcept
{
    const auto line = [&](const char* text)
    {
        Trace(
            [&](Vorn::String& out)
            {
                out << "(SRefId " << info.sessionRefId << ") " << text << " (SourcePeerDescriptorId "
                    << sender.ToString() << ")";
            });
    };
    if (sessionState == SessionState_Leaving)
    {
        line("Ignored ReachPeer message");
        return EResult(EResult::Ok);
    }
    line("Received ReachPeer message");
    const SessionPeer* member = FindSessionPeer(sender);
    // The sender may not be a member yet; it is then narrated as peer -1.
    Narrate(Trace_Receives, member ? member->peerId : -1, "reach peer", &sender);
    // The sender reached this peer over a connection it already had: count that connection as
    // the sender's, under the key this session knows the sender by.
    const U64 key = member && member->peerInfo ? member->peerInfo->secureKey.value.Get()
                                               : descriptor.secureKey.Get().value.Get();
    const U16 connectionId = mManager.GetLink().FindConnectionId(sender, key);
    if (connectionId == InvalidConnectionId)
        return EResult(EResult::Failed);
    SecureKey secureKey;
    secureKey.value.Set(key);
    // AddPeer belongs to the network manager. The cast is unchecked, so mManager has to be a
    // SessionManager_Network here.
    PeerInfo* record =
        static_cast<SessionManager_Network&>(mManager).AddPeer(connectionId, sender, secureKey);
    if (!record)
        return EResult(EResult::Failed);
    // From here the record belongs to the connection handling, which either keeps it or drops it.
    OnPeerDiscovered(connectionId, sender, *record);
    return EResult(EResult::Ok);
}

// Takes in the links a peer reports, but only until the local peer is connected; later reports
// fail and change nothing. The descriptor in the message must belong to a known member, while the
// links are stored under the peer id it names.
EResult Session::OnReceiveLocalTopologyMessage(const PeerDescriptor& sender,
                                               const SessionLocalTopologyMessage& message) noexcept
{
    const S32 peerId = S32(message.localPeerId.Get());
    const auto line = [&](const char* text) { TraceAbout(text, peerId, sender); };
    if (sessionState == SessionState_Leaving)
    {
        line("Ignored TableLocalTopology message");
        return EResult(EResult::Ok);
    }
    line("Received TableLocalTopology message");
    if (!FindSessionPeer(message.localPeerDescriptor.Get()))
    {
        line("Received TableLocalTopology message : Peer not found!");
        return EResult(EResult::Failed);
    }
    const SessionPeer* local = FindSessionPeer(info.localPeerId);
    if (local && local->sessionStatus == ESessionStatus_Connected)
    {
        line("Received TableLocalTopology message : Peer already connected !");
        return EResult(EResult::Failed);
    }
    Vorn::Vector<U32> words;
    // The message fields are unpacked into plain words for UpdatePeerLinks. A report without links
    // gives an empty list, which only removes the other peers' links to that peer.
    for (U32 i = 0; i < message.peerIds.GetCount(); ++i)
        words.PushBack(message.peerIds[i].Get());
    UpdatePeerLinks(peerId, words);
    return CheckSessionJoinStatus();
}

EResult Session::OnReceiveLeaveMessage(const PeerDescriptor& sender,
                                       const SessionLeaveMessage& message) noexcept
{
    Trace(
        [&](Vorn::String& line)
        {
            line << "[[M_IN ]] (SRefId " << info.sessionRefId << ") session::Leave (PeerDescriptorId "
                 << sender.ToString() << ")";
        });
    Trace(
        [&](Vorn::String& line)
        {
            line << "(SRefId " << info.sessionRefId << ") Received Leave message (SourcePeerDescriptorId "
                 << sender.ToString() << ")";
        });
    // Held in a local so that the text behind CStr() stays valid through the whole disconnection.
    const Vorn::String reason = message.reason.Get();
    // No check on the sender is needed at this point: a peer can only take itself out this way,
    // and one that is not a member is merely logged. If the sender is the host, this leads to a
    // migration or a failed join.
    return OnPeerDisconnected(sender, message.reasonId.Get(), reason.CStr(), true);
}

EResult Session::OnReceiveDissolveMessage(const PeerDescriptor& sender,
                                          const SessionDissolveMessage& message) noexcept
{
    Trace(
        [&](Vorn::String& line)
        {
            line << "[[M_IN ]] (SRefId " << info.sessionRefId << ") session::Dissolve (PeerDescriptorId "
                 << sender.ToString() << ")";
        });
    // Only the host may end the session for everyone. A message from another sender is logged as
    // ignored and still answered with Ok.
    const bool ignored = !TakesHostMessage(sender);
    Trace(
        [&](Vorn::String& line)
        {
            line << "(SRefId " << info.sessionRefId << ") "
                 << (ignored ? "Ignored Dissolve message" : "Received Dissolve message")
                 << " (SourcePeerDescriptorId " << sender.ToString() << ")";
        });
    if (!ignored)
    {
        const Vorn::String reason = message.reason.Get();
        NotifyLeave(reason.CStr(), message.reasonId.Get());
    }
    return EResult(EResult::Ok);
}

// Ends a join that has had no result yet. Callers must check joinResultNotified first, because
// this always sends a failure to the pending handler.
void Session::FailJoin(const char* reasonText, const NameId& reasonId) noexcept
{
    NotifyRequestJoinFailed(joinTicket.peerDescriptor.Get(), joinTicket.sessionId, reasonText, reasonId,
                            pendingResultHandlerId, pendingResultCookie);
    // -1 and all bits set mean that no request is waiting. They are set before ExitSession so that
    // the answered request is not found there again.
    pendingResultHandlerId = -1;
    pendingResultCookie = ~0ull;
    ExitSession(reasonText, reasonId);
}

// Common end of each way to lose a peer: a leave message, a gone notice, a closed connection or a
// failed attempt to reach it. A lost host means a failed join or a migration, a local host kicks
// the peer, and any other member tells the host. remove says whether a member that is not the host
// deletes the peer now or keeps it as disconnected.
EResult Session::OnPeerDisconnected(const PeerDescriptor& lost, const NameId& reasonId,
                                    const char* reasonText, bool remove) noexcept
{
    // Runs before the member lookup, because a peer known from a join ticket need not be a member.
    OnTicketPeerDisconnected(lost, reasonId, reasonText);
    SessionPeer* peer = FindSessionPeer(lost);
    if (!peer)
    {
        Trace(
            [&](Vorn::String& line)
            {
                line << "(SRefId " << info.sessionRefId << ") Unknown peer disconnected (PeerDescriptorId "
                     << lost.ToString() << ") (Reason " << reasonText << ") (ReasonId " << reasonId.GetId()
                     << ")";
            });
        return EResult(EResult::Ok);
    }
    const S32 peerId = peer->peerId;
    Trace(
        [&](Vorn::String& line)
        {
            line << "(SRefId " << info.sessionRefId << ") Peer disconnected (PeerId " << peerId
                 << ") (Reason " << reasonText << ") (ReasonId " << reasonId.GetId() << ")";
        });
    Narrate(Trace_Sets, peerId, "as disconected", nullptr);
    // Set before the early return, so the status is right even when the session is leaving or the
    // peer is already marked as removed.
    peer->sessionStatus = ESessionStatus_Disconnected;
    if (sessionState == SessionState_Leaving || peer->removed)
        return EResult(EResult::Ok);
    // With no host elected GetHostPeerId gives -1, so a peer that has no id yet must not be taken
    // for the host.
    if (peerId != -1 && peerId == GetHostPeerId())
    {
        // Without a host a first join cannot go on. A session that is joining as part of a
        // migration is not meant here and goes to the branches below.
        if (sessionState == SessionState_Joining && !migrating)
        {
            if (joinResultNotified)
            {
                Trace(
                    [&](Vorn::String& line)
                    {
                        line << "(SRefId " << info.sessionRefId
                             << ") Join failed. Host left. Leaving session.(Reason " << reasonText
                             << ")(ReasonId " << reasonId.GetId() << ")";
                    });
                NotifyLeave(reasonText, reasonId);
            }
            else
                FailJoin(reasonText, reasonId);
        }
        else if (seceding)
            Trace(
                [&](Vorn::String& line)
                {
                    line << "(SRefId " << info.sessionRefId
                         << ") Host disconnected - Ignored. Secede.(PeerId " << peerId << ")";
                });
        else
        {
            Trace(
                [&](Vorn::String& line)
                {
                    line << "(SRefId " << info.sessionRefId
                         << ") Host disconnected - Starting host migration. (PeerId " << peerId << ")";
                });
            // Neither a first join nor a separation is under way, so the members have to find a
            // new host.
            StartHostMigration(false, false, reasonText, reasonId);
        }
        return EResult(EResult::Ok);
    }
    if (!IsLocalHost())
    {
        // There is nobody to report to while the host is still being elected. The removal below
        // still takes place if it was asked for.
        if (GetHostPeerId() == -1)
            Trace(
                [&](Vorn::String& line)
                {
                    line << "(SRefId " << info.sessionRefId
                         << ") Peer disconnected. Host not elected in HM. Ignored.(PeerId " << peerId
                         << ")(Reason " << reasonText << ")(ReasonId " << reasonId.GetId() << ")(Del "
                         << (remove ? "True" : "False") << ")";
                });
        else if (const SessionPeer* host = FindSessionPeer(GetHostPeerId());
                 host && host->IsConnectionUp() && !peer->goneAnnounced)
        {
            // Reached only if the host is connected and the loss was not announced. The host then
            // decides which of the two peers goes and answers with a PeerGone message.
            Narrate(Trace_Sends, peerId, "is unreachable",
                    &static_cast<const PeerDescriptor&>(host->peerDescriptor));
            SendPeerUnreachableMessage(GetHostConnectionId(), host->peerSessionRefId, *peer, "",
                                       ConnectionFailed());
        }
        // When only the connection was lost, remove is false and the peer stays in the map as
        // Disconnected. A later PeerGone from the host comes back here with remove set.
        if (remove)
        {
            NotifyPeerGone(peerId, peer->peerDescriptor, reasonText, reasonId);
            // A peer without an id has nothing to give back; U32(-1) would return 4294967295 as an
            // id.
            if (peerId != -1)
                peerIds.Return(U32(peerId));
            RemovePeer(peerId, true);
        }
    }
    else if (!migrating || hostElected)
        OnKick(peerId, reasonText, reasonId, -1, ~0ull);
    // The lost peer may have been the one the join was waiting for, so the conditions are checked
    // again. The peer object may be deleted by now and must not be used here.
    if (sessionState == SessionState_Joining)
        CheckSessionJoinStatus();
    return EResult(EResult::Ok);
}

// Takes a peer out of the map; an unknown id does nothing. With drop the connection is given up
// and the object deleted, so pointers to the peer are dead after the call. Without it the object
// lives on, and the caller needs its own pointer to it.
void Session::RemovePeer(S32 peerId, bool drop) noexcept
{
    auto found = peers.Find(peerId);
    if (found == peers.end())
        return;
    SessionPeer* peer = found->second;
    // Erased first, so a lookup made while the connection is being dropped no longer finds the
    // peer.
    peers.Erase(found);
    if (!drop)
        return;
    // OnPeerDisconnected stops early for a peer marked this way.
    peer->removed = true;
    DropConnection(peer->peerInfo, peer->peerDescriptor);
    peer->peerInfo = nullptr;
    DeleteObject(peer);
}

// Removes a member on behalf of the host. The return value is OkAsync in every case; the real
// outcome goes to NotifyResult with the requester and cookie. OnPeerDisconnected uses this as well
// and passes -1 and all bits set, as it has no request to answer.
EResult Session::OnKick(S32 peerId, const char* reasonText, const NameId& reasonId, S32 requester,
                        U64 cookie) noexcept
{
    EResult result(EResult::Ok);
    SessionPeer* peer = nullptr;
    if (sessionState == SessionState_Leaving)
    {
        Trace(
            [&](Vorn::String& line) {
                line << "(SRefId " << info.sessionRefId << ") Ignored Kicking peer. Leaving. (PeerId "
                     << peerId << ")";
            });
        result = EResult(EResult::LeavingOrMigrating);
    }
    else if (!IsLocalHost())
        result = EResult(EResult::PeerIsNotHost);
    else if (peerId == info.localPeerId)
        result = EResult(EResult::NeighboursOnly);
    else
    {
        Trace([&](Vorn::String& line)
              { line << "(SRefId " << info.sessionRefId << ") Kicking peer. (PeerId " << peerId << ")"; });
        peer = FindSessionPeer(peerId);
        if (!peer)
            result = EResult(EResult::Failed);
    }
    // The peer is set only if the session is not leaving, the local peer is the host, the target
    // is someone else and the target is known.
    if (peer)
    {
        // A missing connection only means that the peer cannot be told. It is still removed, and
        // the result stays Ok.
        if (!peer->IsConnectionUp())
            Trace(
                [&](Vorn::String& line) {
                    line << "(SRefId " << info.sessionRefId << ") Kicked peer is not connected. (PeerId "
                         << peerId << ")";
                });
        else
            SendPeerGoneMessage(peer->GetConnectionId(), peer->peerSessionRefId, *peer, reasonText, reasonId,
                                false);
        // Until the migration has its host, the peer is only marked. Telling the others and
        // freeing the id wait, and the object stays in the map.
        if (migrating && !hostElected)
            peer->sessionStatus = ESessionStatus_Disconnected;
        else
        {
            // The broadcast and the notification both read the peer, so RemovePeer has to come
            // last.
            BroadcastPeerGoneMessage(*peer, reasonText, reasonId, false);
            NotifyPeerGone(peerId, peer->peerDescriptor, reasonText, reasonId);
            peer->sessionStatus = ESessionStatus_Disconnected;
            peerIds.Return(U32(peerId));
            RemovePeer(peerId, true);
        }
    }
    // Reached on refusals too, so a requester gets exactly one result for each call.
    mManager.NotifyResult(S32(info.sessionRefId), result, requester, cookie);
    return EResult(EResult::OkAsync);
}

// Completes the join once all conditions hold, and otherwise returns Ok and leaves the session
// joining. It is meant to be called again after each event that may fulfil a condition, such as a
// topology report, a discovery reply or a lost peer. Outside the joining state it does nothing, so
// extra calls do no harm.
EResult Session::CheckSessionJoinStatus() noexcept
{
    const auto line = [&](const char* text)
    { Trace([&](Vorn::String& out) { out << "(SRefId " << info.sessionRefId << ") " << text; }); };
    line("CheckSessionJoinStatus.");
    if (sessionState != SessionState_Joining)
    {
        Trace(
            [&](Vorn::String& out)
            {
                out << "(SRefId " << info.sessionRefId
                    << ") CheckSessionJoinStatus - Session is not in join state (SessionState."
                    << sessionState << ")";
            });
        return EResult(EResult::Ok);
    }
    if (!IsAllPeerDiscoveredReply())
    {
        line("CheckSessionJoinStatus - IsAllPeerDiscoveredReply failed.");
        return EResult(EResult::Ok);
    }
    const SessionPeer* host = FindSessionPeer(GetHostPeerId());
    // The host must have said that it is ready. It does so with the ready message it sends from
    // OnPeerDiscoveredReply.
    if (!host || (host->flags2 & SessionPeer::RECV_READY_MESSAGE) == 0)
    {
        Trace(
            [&](Vorn::String& out)
            {
                out << "(SRefId " << info.sessionRefId
                    << ") CheckSessionJoinStatus - host->GetRecvReadyMessage failed "
                    << "(HostId " << GetHostPeerId() << ")";
            });
        return EResult(EResult::Ok);
    }
    // One member that is still expected to connect holds up the join. With peer 0 Connected, peer
    // 1 in WaitForPeerConnect and the local peer 2, the join waits until peer 1 is Connected or
    // Disconnected.
    for (const auto& entry : peers)
        if (entry.first != info.localPeerId &&
            entry.second->sessionStatus == ESessionStatus_WaitForPeerConnect)
        {
            Trace(
                [&](Vorn::String& out)
                {
                    out << "(SRefId " << info.sessionRefId << ") CheckPeerSessionStatus (PeerId "
                        << entry.first << ")(SessionStatus " << S32(ESessionStatus_WaitForPeerConnect) << ")";
                });
            line("CheckSessionJoinStatus - CheckPeerSessionStatus failed.");
            return EResult(EResult::Ok);
        }
    SessionPeer* local = FindSessionPeer(info.localPeerId);
    if (!local)
        return EResult(EResult::Ok);
    // In a migration the session passes through the joining state again without a join request, so
    // there is no result to send.
    if (!migrating)
    {
        NotifyRequestJoinSuccess(pendingResultHandlerId, pendingResultCookie);
        // Cleared so that the same request is not answered a second time.
        pendingResultHandlerId = -1;
        pendingResultCookie = ~0ull;
    }
    EnterInSessionState(*local);
    return EResult(EResult::Ok);
}

// Entry for a connection opened by the other side, or taken over after its ReachPeer message.
// OnPeerReached is the counterpart for one that this side sought. The difference counts in
// OnPeerConnected, where a joining peer accepts its host only over a connection it opened itself.
void Session::OnPeerDiscovered(U16 connectionId, const PeerDescriptor& peer, PeerInfo& record) noexcept
{
    Trace(
        [&](Vorn::String& line)
        {
            line << "(SRefId " << info.sessionRefId << ") OnPeerDiscovered (ConnectionId " << connectionId
                 << ") (PeerDescriptorId " << peer.ToString() << ").";
        });
    if (IsHostDescriptor(peer))
        hostReached = true;
    OnPeerConnected(connectionId, peer, record, true);
}

void Session::OnPeerReached(U16 connectionId, const PeerDescriptor& peer, PeerInfo& record) noexcept
{
    Trace(
        [&](Vorn::String& line)
        {
            line << "(SRefId " << info.sessionRefId << ") OnPeerReached (ConnectionId " << connectionId
                 << ") (PeerDescriptorId " << peer.ToString() << ").";
        });
    if (IsHostDescriptor(peer))
        hostReached = true;
    OnPeerConnected(connectionId, peer, record, false);
}

// Decides what a new connection is for, in a fixed order: the host during a join, a peer from a
// ticket, then a member according to its status. The record comes in already counted, so each path
// here has to keep it or drop it; a path that does neither would leave the connection held.
void Session::OnPeerConnected(U16 connectionId, const PeerDescriptor& peer, PeerInfo& record,
                              bool discovered) noexcept
{
    if (sessionState == SessionState_Leaving)
    {
        DropConnection(&record, peer);
        return;
    }
    Trace(
        [&](Vorn::String& line)
        {
            line << "(SRefId " << info.sessionRefId << ") OnPeerConnected (PeerDescriptorId "
                 << peer.ToString() << ")";
        });
    if (sessionState == SessionState_Joining && IsHostDescriptor(peer))
    {
        // The joiner talks to its host only over the connection it opened itself.
        if (discovered)
        {
            DropConnection(&record, peer);
            return;
        }
        // An earlier connection to the host is given up before its pointer is overwritten, since
        // nothing else here refers to it.
        if (hostConnectionPeer)
            DropConnection(hostConnectionPeer, peer);
        // Stored before the join request goes out, so the host connection is in place when the
        // answer comes.
        hostConnectionPeer = &record;
        hostConnectionId = connectionId;
        SendJoinRequestMessage(connectionId);
        RenewJoinDeadline();
        return;
    }
    // Ticket peers are looked at before the members, because they need not be in the map and would
    // be dropped as unknown just below.
    if (OnTicketPeerConnected(connectionId, peer, record))
        return;
    SessionPeer* member = FindSessionPeer(peer);
    if (!member)
    {
        DropConnection(&record, peer);
        Trace(
            [&](Vorn::String& line)
            {
                line << "(SRefId " << info.sessionRefId << ") OnPeerConnected WARN - Using ConnectionId "
                     << connectionId << " to drop peer (PeerDescriptorId " << peer.ToString() << ")";
            });
        return;
    }
    // The session holds the record once.
    const auto attach = [&]
    {
        // The member holds this very record, so it has now been counted twice. Dropping it once
        // gives back the extra count and leaves the connection in use.
        if (member->peerInfo == &record)
            mManager.DropPeer(connectionId, record.peerDescriptor, record.secureKey);
        else
        {
            // The member moves to the new record, and the old one must be dropped before the
            // pointer to it is lost.
            if (member->peerInfo)
                DropConnection(member->peerInfo, member->peerDescriptor);
            member->peerInfo = &record;
        }
    };
    // This member was expected to connect to the local peer. The record is attached before
    // NotifyPeerDiscovered so that the connection is already there, and the status changes last.
    if (member->sessionStatus == ESessionStatus_WaitForPeerConnect)
    {
        Trace(
            [&](Vorn::String& line) {
                line << "(SRefId " << info.sessionRefId << ") Connected from (PeerId " << member->peerId
                     << ")";
            });
        attach();
        NotifyPeerDiscovered(*member);
        member->sessionStatus = ESessionStatus_Connected;
    }
    else if (member->sessionStatus == ESessionStatus_Joining)
    {
        // Here the local peer was the one trying to reach the member.
        Trace(
            [&](Vorn::String& line)
            {
                line << "(SRefId " << info.sessionRefId << ") Connected to (PeerId " << member->peerId
                     << ") (ConnectionId " << connectionId << ")";
            });
        attach();
        member->sessionStatus = ESessionStatus_Connected;
        // If the PeerConnected message came before the connection, its notification is made up for
        // now.
        if (member->connectedAnnounced)
            NotifyPeerConnected(*member);
    }
    else
    {
        Trace(
            [&](Vorn::String& line)
            {
                line << "(SRefId " << info.sessionRefId << ") Unknown connection with peer (PeerDescriptorId "
                     << peer.ToString() << (discovered ? "(Discovered))" : "(Reached))");
            });
        // The member is waiting for no connection, for example because it is Connected already, so
        // this one is surplus and its existing record stays attached.
        DropConnection(&record, peer);
    }
    RenewJoinDeadline();
}

// A connection has closed. The peer is only marked as disconnected here and not removed, because a
// lost connection does not prove that the peer has left the session.
void Session::OnPeerGone(U16 connectionId, const PeerDescriptor& peer, const NameId& reasonId,
                         const char* reasonText) noexcept
{
    Trace(
        [&](Vorn::String& line) {
            line << "(SRefId " << info.sessionRefId << ") OnPeerGone (ConnectionId " << connectionId << ").";
        });
    // The connection id is tried first; the descriptor is used for a peer whose record no longer
    // carries that connection.
    SessionPeer* member = FindSessionPeerByConnectionId(connectionId);
    if (!member)
        member = FindSessionPeer(peer);
    if (member)
        member->sessionStatus = ESessionStatus_Disconnected;
    // Compared before OnPeerDisconnected, which may start a migration and with it change who the
    // host is.
    if (connectionId == GetHostConnectionId())
        hostReached = false;
    OnPeerDisconnected(peer, reasonId, reasonText, false);
}

// An attempt to reach a peer has failed. There is no usable connection id, so the member and the
// host are recognised by descriptor alone. As in OnPeerGone, hostReached is cleared before the
// loss is handled.
void Session::OnPeerUnreachable(U16, const PeerDescriptor& peer) noexcept
{
    Trace(
        [&](Vorn::String& line)
        {
            line << "(SRefId " << info.sessionRefId << ") OnPeerUnreachable (PeerDescriptorId "
                 << peer.ToString() << ").";
        });
    if (SessionPeer* member = FindSessionPeer(peer))
        member->sessionStatus = ESessionStatus_Disconnected;
    if (IsHostDescriptor(peer))
        hostReached = false;
    OnPeerDisconnected(peer, ConnectionFailed(), "Unreachable", false);
}

// Only marks the member; an inactive peer stays connected and keeps its status. An unknown
// connection id is ignored.
void Session::OnPeerInactivityRaised(U16 connectionId) noexcept
{
    if (SessionPeer* member = FindSessionPeerByConnectionId(connectionId))
        member->flags2 |= SessionPeer::INACTIVE;
}

void Session::OnPeerInactivityCleared(U16 connectionId) noexcept
{
    if (SessionPeer* member = FindSessionPeerByConnectionId(connectionId))
        member->flags2 &= U8(~SessionPeer::INACTIVE);
}

// The answer to a peer's discovery has come in. For a joining peer the host sends its ready
// message and any other member opens a connection to the joiner. For a peer in another status the
// answer may be what the local join was waiting for, so that is checked.
EResult Session::OnPeerDiscoveredReply(S32 peerId) noexcept
{
    SessionPeer* peer = FindSessionPeer(peerId);
    if (sessionState == SessionState_Leaving || !peer)
        return EResult(EResult::Ok);
    Trace([&](Vorn::String& line)
          { line << "(SRefId " << info.sessionRefId << ") PeerDiscoveredReply (PeerId " << peerId << ")."; });
    peer->flags1 |= SessionPeer::DISCOVERED_REPLY;
    if (peer->sessionStatus == ESessionStatus_Joining)
    {
        if (IsLocalHost())
        {
            SendReadyMessage(peer->GetConnectionId(), peer->peerSessionRefId);
            return EResult(EResult::Ok);
        }
        // Must be cleared before the attempt, or OnPeerDisconnected would return early and a
        // failure would not be reported to the host.
        peer->removed = false;
        Narrate(Trace_Sends, peerId, "reach peer", &static_cast<const PeerDescriptor&>(peer->peerDescriptor));
        // Copied because both ReachPeer and OnPeerDisconnected may end in deleting the peer. The
        // peer pointer is not used after this point.
        const CopyableContainer<PeerDescriptor> target = peer->peerDescriptor;
        if (ReachPeer(target, descriptor.secureKey.Get().value.Get(), peer->peerSessionRefId).GetCode() !=
            EResult::Ok)
            OnPeerDisconnected(target, ConnectionFailed(), "Unreachable", false);
        return EResult(EResult::Ok);
    }
    RenewJoinDeadline();
    return CheckSessionJoinStatus();
}

// Connects to a peer, using a connection that is already there if possible. In that case the peer
// is handled as reached before this returns, so callers must be ready for OnPeerReached to run
// inside the call. Otherwise the link is asked to open one and its result is returned.
EResult Session::ReachPeer(const PeerDescriptor& peer, U64 secureKey, S32 targetSessionRefId) noexcept
{
    SecureKey key;
    key.value.Set(secureKey);
    const U16 connectionId = mManager.GetLink().FindConnectionId(peer, secureKey);
    PeerInfo* record = connectionId != InvalidConnectionId
                           ? static_cast<SessionManager_Network&>(mManager).AddPeer(connectionId, peer, key)
                           : nullptr;
    if (record && record->IsConnected())
    {
        Trace(
            [&](Vorn::String& line)
            {
                line << "(SRefId " << info.sessionRefId << ") Already reached peer (SourcePeerDescriptorId "
                     << peer.ToString() << ")";
            });
        // The other side sees no new connection when an old one is used again, so this message has
        // to tell it. It goes first, because OnPeerReached may drop the record. A target of -1
        // means that there is no session on the other side to address.
        if (targetSessionRefId != -1)
            SendReachPeerMessage(record->connectionId, targetSessionRefId);
        OnPeerReached(record->connectionId, peer, *record);
        return EResult(EResult::Ok);
    }
    // The record exists but is not connected. What AddPeer took is given back before a new attempt
    // is made.
    if (record)
        mManager.DropPeer(connectionId, peer, key);
    Trace(
        [&](Vorn::String& line)
        {
            line << "(SRefId " << info.sessionRefId << ") Trying to reach peer (SourcePeerDescriptorId "
                 << peer.ToString() << ")";
        });
    const EResult reached = mManager.GetLink().ReachPeer(peer, secureKey, info.sessionRefId, false);
    if (reached.HasFailed())
        Trace(
            [&](Vorn::String& line)
            {
                line << "(SRefId " << info.sessionRefId << ") Failed to reach peer (Error "
                     << reached.GetErrorName() << ") (SourcePeerDescriptorId " << peer.ToString() << ")";
            });
    return reached;
}
} // namespace nimbral::sonvel::session

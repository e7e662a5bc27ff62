// The session table: built and sent by the host, collected and applied by a joiner.
#include "nimbral/base/TextUtil.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/session/Session.hpp"
#include "nimbral/session/SessionManager.hpp"

namespace nimbral::sonvel::session
{
// Creates the table on first use from the default ObjectFactory and keeps it in sessionTable. The
// result is null while there is no default factory or when no object could be made, so callers
// check it. A later call then tries again, because sessionTable is still null.
SessionTableParts* Session::GetSessionTable() noexcept
{
    if (!sessionTable)
        if (ObjectFactory* factory = ObjectFactory::GetDefault())
            sessionTable = NewObject<SessionTableParts>(*factory);
    return sessionTable;
}

// Rebuilds the table from the full peers map. Each call raises the version by one, even if no peer
// has changed, and a receiver that gets parts of the higher version throws away the parts it held.
void Session::UpdateSessionTable() noexcept
{
    SessionTableParts* table = GetSessionTable();
    if (!table)
        return;
    table->Build(peers);
    Trace(
        [&](Vorn::String& line)
        {
            // GetVersion answers NO_VERSION (0xFFFFFFFF) when Build listed no peer and so made no
            // part; the cast to S32 prints that as -1.
            line << "(SRefId " << info.sessionRefId << ") Updated session table (Version "
                 << S32(table->GetVersion()) << ")";
        });
}

// With a mesh this sends the parts as they were last built, so UpdateSessionTable must have run
// before for the receiver to see the current peers. Without a mesh it builds a small table for
// this receiver first. The answer is Ok even when there is no table or a part could not be sent: a
// failed send is only traced.
EResult Session::SendSessionTableMessage(U16 connectionId, S32 targetSessionRefId) noexcept
{
    SessionTableParts* table = GetSessionTable();
    if (!table)
        return EResult(EResult::Ok);
    SessionPeer* receiver = FindSessionPeerByConnectionId(connectionId);
    Trace(
        [&](Vorn::String& line)
        {
            line << "[[M_OUT]] (SRefId " << info.sessionRefId << ") session::SessionTable (ConnectionId "
                 << connectionId << ")(PeerDescriptorId "
                 << (receiver ? receiver->peerDescriptor.ToString() : Vorn::String()) << ")(SessionRefId "
                 << targetSessionRefId << ")(Version " << S32(table->GetVersion()) << ")";
        });
    if (descriptor.meshFlag.Get() == 0)
    {
        // Without a mesh the receiver learns of the host and of itself only.
        if (!receiver)
            return EResult(EResult::Ok);
        SessionPeerMap pair;
        if (SessionPeer* host = FindSessionPeer(GetHostPeerId()))
            pair.Insert(host->peerId, host);
        pair.Insert(receiver->peerId, receiver);
        // Build replaces the parts of the one table the session shares, so afterwards it holds
        // this pair and no longer the full peer list, and its version has gone up by one.
        table->Build(pair);
    }
    // The parts stay owned by the table and are used again for the next receiver, so the target's
    // session reference is written into each one right before it is sent. A part that fails does
    // not stop the ones after it.
    for (SessionTableMessage* part : table->GetParts())
    {
        part->sessionRefId.Set(U32(targetSessionRefId));
        if (SendMessage(connectionId, *part).HasFailed())
            Trace(
                [&](Vorn::String& line)
                {
                    line << "(SRefId " << info.sessionRefId << ") Failed to send session table version "
                         << part->version.Get() << " part " << part->part.Get() + 1 << "/"
                         << part->partCount.Get() << " to (PeerDescriptorId "
                         << (receiver ? receiver->peerDescriptor.ToString() : Vorn::String()) << ")";
                });
    }
    return EResult(EResult::Ok);
}

// Collects the host's parts until the table is complete, then applies it to the peer list and
// starts waiting for the session time. Messages from a sender other than the host, or during
// leaving, are traced and dropped, still with Ok.
EResult Session::OnReceiveSessionTableMessage(const PeerDescriptor& sender,
                                              const SessionTableMessage& message) noexcept
{
    Trace(
        [&](Vorn::String& line)
        {
            line << "[[M_IN ]] (SRefId " << info.sessionRefId << ") session::SessionTable (PeerDescriptorId "
                 << sender.ToString() << ")";
        });
    const bool ignored = sessionState == SessionState_Leaving || !GetHostPeerDescriptor().IsSamePeer(sender);
    Trace(
        [&](Vorn::String& line)
        {
            line << "(SRefId " << info.sessionRefId << ") "
                 << (ignored ? "Ignore SessionTable message (Version "
                             : "Received SessionTable message (Version ")
                 << message.version.Get() << ") (Part " << message.part.Get() + 1 << "/"
                 << message.partCount.Get() << ")";
        });
    // An ignored message is turned into a null table, so it takes the early return below: it
    // neither creates a table nor renews the join deadline.
    SessionTableParts* table = ignored ? nullptr : GetSessionTable();
    if (!table)
        return EResult(EResult::Ok);
    table->AddPart(message);
    if (table->IsComplete())
    {
        Trace(
            [&](Vorn::String& line)
            {
                line << "(SRefId " << info.sessionRefId << ") Completed session table (Version "
                     << table->GetVersion() << ")";
            });
        Narrate(Trace_Receives, -1, "session table", &sender);
        // The peer list is updated before the event is posted, because OnSynchronizeSessionTime
        // looks the host up among the peers and walks the whole list.
        UpdatePeerList();
        if (auto* synchronize = NewObject<internal::inEvent::SynchronizeSessionTime>())
        {
            synchronize->sessionRefId = S32(info.sessionRefId);
            mManager.PostNetworkEvent(synchronize);
        }
    }
    RenewJoinDeadline();
    return EResult(EResult::Ok);
}

// Merges the complete table into peers. Listed peers are added or set back to waiting; peers that
// the table does not list are left alone, not removed. An incomplete table yields no entries.
void Session::UpdatePeerList() noexcept
{
    Trace([&](Vorn::String& line) { line << "(SRefId " << info.sessionRefId << ") Updating peer list."; });
    SessionTableParts* table = GetSessionTable();
    if (!table)
        return;
    // In PeerId order.
    Vorn::Map<S32, const SessionTableEntry*> entries;
    // The map holds pointers into the table's parts, so the table must not be built, added to or
    // cleared until the loop below is done.
    table->ForEachEntry([&](const SessionTableEntry& entry)
                        { entries.Insert(S32(entry.peerId.Get()), &entry); });
    for (const auto& listed : entries)
    {
        const SessionTableEntry& entry = *listed.second;
        SessionPeer* peer = FindSessionPeer(listed.first);
        if (peer)
            Trace(
                [&](Vorn::String& line)
                {
                    line << "(SRefId " << info.sessionRefId << ") SessionTable existing peer (PeerId "
                         << listed.first << ")(SessionRefId " << peer->peerSessionRefId
                         << ")(JoinTimeInCycles " << peer->joinTime << ")";
                });
        else
        {
            peer = AddSessionPeer(listed.first, entry.peerDescriptor.Get());
            if (!peer)
                continue;
            // Only a new peer takes its join time and session reference from the entry; a peer
            // already known keeps the values it has.
            peer->joinTime = entry.joinTime.Get();
            peer->peerSessionRefId = S32(entry.peerSessionRefId.Get());
            peerIds.Remove(U32(listed.first));
            Trace(
                [&](Vorn::String& line)
                {
                    line << "(SRefId " << info.sessionRefId << ") SessionTable new peer (PeerId "
                         << listed.first << ")(SessionRefId " << peer->peerSessionRefId
                         << ")(JoinTimeInCycles " << peer->joinTime << ")";
                });
        }
        // This also hits the host's own entry, which is why the host is set back to connected
        // after the loop and not before it.
        peer->sessionStatus = ESessionStatus_WaitForPeerConnect;
    }
    if (SessionPeer* host = FindSessionPeer(GetHostPeerId()))
    {
        host->sessionStatus = ESessionStatus_Connected;
        if (host->peerInfo)
            host->peerInfo->connectionStatus = EConnectionStatus_Connected;
    }
}

// Waits for the session time without blocking: while it is not synchronized, the handler posts its
// own event again and returns. Once it is, the host gets the ready message and the peers already
// connected are announced.
EResult Session::OnSynchronizeSessionTime() noexcept
{
    if (sessionState == SessionState_Leaving)
        return EResult(EResult::OkAsync);
    Trace([&](Vorn::String& line)
          { line << "(SRefId " << info.sessionRefId << ") Synchronize session time."; });
    // A migrating session does not wait for the time here, and further down it does not report the
    // session as created either.
    if (!migrating && !mManager.IsSessionTimeSynchronized(info.sessionRefId))
    {
        if (auto* again = NewObject<internal::inEvent::SynchronizeSessionTime>())
        {
            again->sessionRefId = S32(info.sessionRefId);
            mManager.PostNetworkEvent(again);
        }
        // Renewed on each round, so the wait for the clock does not use up the time allowed for
        // the join.
        RenewJoinDeadline();
        return EResult(EResult::OkAsync);
    }
    Trace([&](Vorn::String& line)
          { line << "(SRefId " << info.sessionRefId << ") Session time is synchronized."; });
    SessionPeer* host = FindSessionPeer(GetHostPeerId());
    if (!host || !host->IsConnectionUp())
        return EResult(EResult::OkAsync);
    if (!migrating)
        NotifySessionCreated();
    SendReadyMessage(host->GetConnectionId(), host->peerSessionRefId);
    for (const auto& entry : peers)
    {
        SessionPeer& peer = *entry.second;
        if (entry.first == info.localPeerId)
            continue;
        const char* text = &peer == host                                    ? "Host already connected"
                           : peer.sessionStatus == ESessionStatus_Connected ? "Peer already connected"
                                                                            : "Peer waiting for connection";
        Trace(
            [&](Vorn::String& line)
            {
                line << "(SRefId " << info.sessionRefId << ") " << text << " (PeerId " << entry.first
                     << ")(Peer SessionRefId " << peer.peerSessionRefId << ")";
            });
        // Peers still waiting for their connection are only traced. After UpdatePeerList that is
        // each listed peer but the host, unless its status has changed since.
        if (&peer == host || peer.sessionStatus == ESessionStatus_Connected)
            NotifyPeerDiscovered(peer);
    }
    RenewJoinDeadline();
    return EResult(EResult::OkAsync);
}
} // namespace nimbral::sonvel::session

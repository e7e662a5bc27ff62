// Host migration: its start, the candidates and the election, the rejoin of the clients, the
// declaration and acknowledgement of the elected host, the restart hand-shake, the end, the host
// transfer and the migration's part of the session update.
#include "nimbral/base/TextUtil.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/packer/StreamPacker_Network.hpp"
#include "nimbral/session/KeepIf.hpp"
#include "nimbral/session/Session.hpp"
#include "nimbral/session/SessionManager.hpp"

#include <cstring>

namespace nimbral::sonvel::session
{
namespace
{
const char* TrueFalse(bool value) noexcept
{
    return value ? "True" : "False";
}

// Maps a reason's name to a NameId built once, on the first call; any name other than the first
// two gives INVALID. The reference stays good for the life of the program, so callers may keep it
// across calls.
const NameId& Reason(const char* name) noexcept
{
    static const NameId refused("REFUSED");
    static const NameId failed("MIGRATION_FAILED");
    static const NameId invalid("INVALID");
    if (std::strcmp(name, "REFUSED") == 0)
        return refused;
    if (std::strcmp(name, "MIGRATION_FAILED") == 0)
        return failed;
    return invalid;
}

// "(SRefId <n>) " and the text, with what the caller adds.
template <class Build>
void SessionLine(LogContext* log, U32 sessionRefId, Build build) noexcept
{
    WriteLogLine(log, LogChannel(LOG_SESSION), LOG_INFO,
                 [&](Vorn::String& line)
                 {
                     line << "(SRefId " << sessionRefId << ") ";
                     build(line);
                 });
}

// The deadline is a point on the millisecond clock and the timeout a length: at time 5000 with a
// timeout of 10000 the line shows deadline 15000, system time 5000 and timeout 10000.
void AppendTimeouts(Vorn::String& line, U32 deadline, U32 now, U32 timeout) noexcept
{
    line << "(m_sessionHostMigrationTimeoutInMs " << deadline << ")(SystemTime " << now
         << "(SessionHostMigrationTimeout" << timeout << ").";
}
} // namespace

// The list holds peer ids, not pointers, so an id can still be found here after its peer has left
// the session; ElectMigrationHost weeds such ids out.
bool Session::IsHostCandidate(S32 peerId) const noexcept
{
    for (S32 candidate : hostCandidates)
        if (candidate == peerId)
            return true;
    return false;
}

// Drops every entry with this id and does nothing when there is none, so callers need not check
// first. The elected host is not changed by it; a new election has to follow for that.
void Session::RemoveHostCandidate(S32 peerId) noexcept
{
    KeepIf(hostCandidates, [peerId](S32 candidate) { return candidate != peerId; });
}

namespace
{
// Replaces the whole list, so an empty peer list leaves no candidates. Ids are kept because peers
// can be removed between two steps of a migration, which would leave pointers dangling.
void KeepIds(Vorn::Vector<S32>& ids, const Vorn::Vector<SessionPeer*>& peers) noexcept
{
    ids.Clear();
    for (const SessionPeer* peer : peers)
        ids.PushBack(peer->peerId);
}
} // namespace

// Runs in two stages. The first call of a migration only opens it, lists the candidates and waits
// for the game's candidacy answer. A later call, made by that answer or by a restart, elects the
// host and then either takes the host's role or sends a rejoin request to the elected peer. Failed
// is returned only when the elected remote peer has no connection.
EResult Session::OnHostMigrationStart(S32 transfer, bool exclusive, bool electNow, bool rebuild,
                                      const char* reasonText, const NameId& reasonId) noexcept
{
    LogContext* log = mManager.GetLogContext();
    const char* reason = reasonText ? reasonText : "";
    if (sessionState == SessionState_Leaving)
        return EResult(EResult::OkAsync);
    // Without host migration the loss of the host is the end of the session here, so it is left
    // with the caller's reason and no migration state is touched.
    if (!descriptor.hostMigrationEnabled.Get())
    {
        SessionLine(log, info.sessionRefId,
                    [&](Vorn::String& line) {
                        line << "Host migration disabled. Exiting session (Reason " << reason << ")(ReasonId "
                             << reasonId.GetId() << ")";
                    });
        NotifyLeave(reason, reasonId);
        return EResult(EResult::OkAsync);
    }
    // Every round starts without an elected host. Had the flags of an earlier round stayed set,
    // OnRestart would accept a restart for a host the game has not yet acknowledged, and the
    // time-out in UpdateHostMigration would stay off.
    hostElected = false;
    waitingRestart = false;
    hostElectAcknowledged = false;
    const U32 now = mManager.Now();
    const U32 timeout = mManager.GetHostMigrationTimeout();
    const auto startLine = [&](const char* text)
    {
        SessionLine(log, info.sessionRefId,
                    [&](Vorn::String& line)
                    {
                        line << text << "(Exclusive " << TrueFalse(exclusive) << ")(TransferPeerId " << transfer
                             << ")(Reason " << reason << ")(ReasonId " << reasonId.GetId() << ")";
                    });
    };
    // Filled by BuildHostCandidates for this call only; what outlives the call is the list of ids
    // taken from it.
    Vorn::Vector<SessionPeer*> built;
    if (!migrating)
    {
        Narrate(Trace_Detects, -1, "starts host migration", nullptr);
        migrating = true;
        exclusiveMigration = exclusive;
        electImmediately = electNow;
        // Cleared only when a migration opens. A restart within the same migration keeps the
        // answer already given and goes straight on to an election instead of asking the game
        // again.
        hostCandidacyAnswered = false;
        candidatesAsGiven = false;
        startLine("HostMigration - HostMigrationStart");
        // Stays on through every restart; OnHostMigrationEnd turns it off when the session goes on
        // with a host.
        SetStreamMigrationMode(true);
        transferPeerId = transfer;
        // The session host is still the previous host: the migration host starts out as it.
        migrationHostPeerId = info.hostPeerId;
        migrationHostDescriptor = hostDescriptor;
        migrationHostConnectionId = hostConnectionId;
        NotifyHostMigrationStart(reason, reasonId);
        BuildHostCandidates(built, transfer, info.hostPeerId, exclusive);
        KeepIds(hostCandidates, built);
        // This first deadline covers the wait for the candidacy answer. The sum may wrap past 32
        // bits, which is harmless because UpdateHostMigration compares by signed difference.
        migrationDeadline = now + timeout;
        SessionLine(log, info.sessionRefId,
                    [&](Vorn::String& line)
                    {
                        line << "OnHostMigrationStart(1) timeouts ";
                        AppendTimeouts(line, migrationDeadline, now, timeout);
                    });
        return EResult(EResult::OkAsync);
    }
    // A rebuild makes the list anew from this call's arguments. It passes the current migration
    // host where the first call passed the session host, since the session host is not replaced
    // before the migration ends. Without a rebuild the stored list is used as it stands, including
    // any removals made since.
    if (rebuild)
    {
        startLine("HostMigration - HostMigrationStart - Restart");
        exclusiveMigration = exclusive;
        electImmediately = electNow;
        transferPeerId = transfer;
        BuildHostCandidates(built, transfer, migrationHostPeerId, exclusive);
        KeepIds(hostCandidates, built);
    }
    Narrate(Trace_Detects, -1, "starts host migration (Accept Session Host Candidacy or Restart)", nullptr);
    // No election before the local game has said whether it stands as host. The deadline set by
    // the first call is left running, so a game that never answers cannot hold the migration here
    // while time-outs are on.
    if (!hostCandidacyAnswered)
    {
        SessionLine(log, info.sessionRefId, [](Vorn::String& line)
                    { line << "OnHostMigrationStart. Pending. Waiting for HostCandidacy from client."; });
        return EResult(EResult::OkAsync);
    }
    if (sessionTable)
        sessionTable->Clear();
    SessionPeer* elected = ElectMigrationHost();
    // -1 means that nobody was elected; OnHostMigrationEnd reads it as a failed migration.
    migrationHostPeerId = elected ? elected->peerId : -1;
    sessionState = SessionState_Idle;
    if (!elected)
    {
        // The end is only posted, so the session has to last until the event arrives; left idle,
        // it would count as finished for the manager's update. With the migration host at -1,
        // OnHostMigrationEnd then leaves the session with HOST_GONE.
        sessionState = SessionState_InSession;
        SessionLine(log, info.sessionRefId, [](Vorn::String& line)
                    { line << "Host migration failed. No candidates remains. Exiting session."; });
        Narrate(Trace_Detects, -1, "host migration failure. No candidates remains. Exits session.", nullptr);
        if (auto* end = NewObject<internal::inEvent::HostMigrationEnd>())
        {
            end->sessionRefId = S32(info.sessionRefId);
            mManager.PostNetworkEvent(end);
        }
        return EResult(EResult::OkAsync);
    }
    const CopyableContainer<PeerDescriptor> electedPeer = elected->peerDescriptor;
    Narrate(Trace_Sets, elected->peerId, "as NEW host", &static_cast<const PeerDescriptor&>(electedPeer));
    migrationHostDescriptor = electedPeer;
    // The elected peer's own reference id for this session, which messages sent to it must carry,
    // as reference ids differ from peer to peer.
    migrationHostSessionRefId = elected->peerSessionRefId;
    const bool local = elected->peerId == info.localPeerId;
    if (local)
    {
        // The local peer is now the host and no longer reaches the session through another peer's
        // connection, so the group that routed it goes.
        mManager.GetLink().RemoveRoutingGroup(info.sessionRefId);
        migrationHostConnectionId = LocalConnectionId;
    }
    else
    {
        const U16 connectionId = elected->IsConnectionUp() ? elected->GetConnectionId() : InvalidConnectionId;
        if (connectionId == InvalidConnectionId)
            return EResult(EResult::Failed);
        migrationHostConnectionId = connectionId;
        // From here the session's routing goes through the new host's connection instead of the
        // previous host's.
        mManager.GetLink().SetRoutingConnection(info.sessionRefId, connectionId);
    }
    // Counts resends, not the request sent below. With a rejoin timeout of 1000 ms the first
    // request goes out at once and up to twelve more follow, one after each expiry; the expiry
    // after those, some 13 seconds in, gives the host up. The migration deadline may fall earlier
    // and end the wait first.
    rejoinAttempts = 12;
    migrationDeadline = now + timeout;
    SessionLine(log, info.sessionRefId,
                [&](Vorn::String& line)
                {
                    line << "OnHostMigrationStart(2) as " << (local ? "host" : "client") << ". timeouts ";
                    AppendTimeouts(line, migrationDeadline, now, timeout);
                    // The migration host's id stands before the system time.
                    line << "(Migration Host PeerId " << migrationHostPeerId << ")";
                });
    if (local)
    {
        // The election has just put every connected peer, this one included, into the
        // HostMigration status. The host has nobody to rejoin, so it counts as connected at once.
        elected->sessionStatus = ESessionStatus_Connected;
        sessionState = SessionState_InSession;
        // Zero switches the rejoin timer off in UpdateHostMigration.
        rejoinDeadline = 0;
        // Declares the host without waiting for the other peers to rejoin. The flag is used up
        // here, so a restart that passes it on later does not skip the wait again.
        if (electImmediately)
        {
            electImmediately = false;
            if (auto* declared = NewObject<internal::inEvent::HostElected>())
            {
                declared->sessionRefId = S32(info.sessionRefId);
                mManager.PostNetworkEvent(declared);
            }
        }
        return EResult(EResult::OkAsync);
    }
    sessionState = SessionState_Joining;
    if (elected->IsConnectionUp())
    {
        Narrate(Trace_Sends, elected->peerId, "rejoin", &static_cast<const PeerDescriptor&>(electedPeer));
        SendReJoinRequestMessage(migrationHostConnectionId, elected->peerSessionRefId);
    }
    // If neither an acceptance nor a delay arrives by then, UpdateHostMigration sends the request
    // again.
    rejoinDeadline = now + mManager.GetRejoinTimeout();
    return EResult(EResult::OkAsync);
}

// Turns the candidate ids into peers, orders and shortens them, stores the result back as the new
// list and resets every peer of the session for the new round. The first candidate left is the
// elected host; null when none is left.
SessionPeer* Session::ElectMigrationHost() noexcept
{
    Vorn::Vector<SessionPeer*> candidates;
    // An id whose peer has left the session since the list was made is dropped here without a
    // word.
    for (S32 id : hostCandidates)
        if (SessionPeer* peer = FindSessionPeer(id))
            candidates.PushBack(peer);
    // Ranked: priority, the more open NAT, the earlier join; given: as the game listed them.
    const U32 maxCount = descriptor.maxHostCandidates.Get();
    // A list from the game keeps its members and is only filtered and cut. With five ids given,
    // one of them without a connection, and a maximum of three, four pass the filter and three
    // remain.
    if (candidatesAsGiven)
    {
        KeepIf(candidates, [](const SessionPeer* candidate) { return candidate->IsConnectionUp(); });
        if (candidates.Count() > maxCount)
            candidates.Resize(maxCount);
    }
    else
        OrderHostCandidates(candidates, 3, maxCount);
    LogHostCandidateOrder(candidates);
    // The stored list must match what was elected from: a peer cut off by the maximum no longer
    // counts as a candidate, so it refuses rejoin requests where a candidate would ask for a
    // delay.
    KeepIds(hostCandidates, candidates);
    for (const auto& entry : peers)
    {
        SessionPeer& peer = *entry.second;
        // Peers that were in the session, or already in an earlier round of this migration, must
        // rejoin; all others, such as one halfway through a join, become Disconnected. The new
        // host refuses a rejoin from a Disconnected peer.
        peer.sessionStatus = peer.sessionStatus == ESessionStatus_Connected ||
                                     peer.sessionStatus == ESessionStatus_HostMigration
                                 ? ESessionStatus_HostMigration
                                 : ESessionStatus_Disconnected;
        // Marks from an earlier round must not count in this one: a stale restart mark could end
        // the migration before that peer is ready, and a stale open stream would be reported for a
        // host that has changed.
        peer.flags2 &= U8(~(SessionPeer::WAITING_RESTART | SessionPeer::RECV_READY_MESSAGE));
        peer.streamOpen = false;
        peer.streamOpenNotified = false;
    }
    return candidates.IsEmpty() ? nullptr : candidates[0];
}

namespace
{
// The values index the three text tables of AnswerHostCandidacy, so the order here and there must
// stay the same.
enum ECandidacyAnswer
{
    Candidacy_Accept,
    Candidacy_Refuse,
    Candidacy_List,
};
} // namespace

EResult Session::OnAcceptHostCandidacy(S32 requester, U64 cookie) noexcept
{
    return AnswerHostCandidacy(Candidacy_Accept, nullptr, 0, requester, cookie);
}

EResult Session::OnRefuseHostCandidacy(S32 requester, U64 cookie) noexcept
{
    return AnswerHostCandidacy(Candidacy_Refuse, nullptr, 0, requester, cookie);
}

EResult Session::OnSetHostCandidacySessionPeerIdVector(const S32* peerIds, U32 count, S32 requester,
                                                       U64 cookie) noexcept
{
    return AnswerHostCandidacy(Candidacy_List, peerIds, count, requester, cookie);
}

// The common path of accept, refuse and list. Only the first answer of a migration has an effect;
// a second one, or one outside a migration, is logged and dropped. The requester is told Ok in
// every case, so Ok does not mean that the answer was taken.
EResult Session::AnswerHostCandidacy(S32 answer, const S32* peerIds, U32 count, S32 requester,
                                     U64 cookie) noexcept
{
    static const char* const ignoredTwice[] = {"Host candidacy accept ignored.", "Host candidacy refused ignored.",
                                               "Host candidacy SetHostCandidacySessionPeerIdVector ignored."};
    static const char* const taken[] = {"Host candidacy accepted.", "Host candidacy refused.",
                                        "Host candidacy SetHostCandidacySessionPeerIdVector accepted."};
    static const char* const outside[] = {
        "Host candidacy accept ignored. Not in host migration.",
        "Host candidacy refuse ignored. Not in host migration.",
        "Host candidacy SetHostCandidacySessionPeerIdVector ignored. Not in host migration."};
    const char* text = nullptr;
    const bool inMigration = sessionState != SessionState_Leaving && migrating;
    if (!inMigration)
        text = outside[answer];
    else if (hostCandidacyAnswered)
        text = ignoredTwice[answer];
    else
        text = taken[answer];
    SessionLine(mManager.GetLogContext(), info.sessionRefId, [&](Vorn::String& line) { line << text; });
    if (inMigration && !hostCandidacyAnswered)
    {
        // Has to be set before the call of OnHostMigrationStart below, which would otherwise
        // return at its wait for this very answer.
        hostCandidacyAnswered = true;
        // Makes the election keep the game's choice instead of ranking the candidates.
        candidatesAsGiven = answer == Candidacy_List;
        // Refusing takes only the local peer off the list; the others can still be elected, and
        // with none left the migration ends without a host.
        if (answer == Candidacy_Refuse)
            RemoveHostCandidate(info.localPeerId);
        // The game's list replaces the one built when the migration opened. An empty list is
        // accepted and leads to an election without a winner.
        if (answer == Candidacy_List)
        {
            Vorn::Vector<SessionPeer*> listed;
            BuildHostCandidates(listed, peerIds, count);
            KeepIds(hostCandidates, listed);
        }
        mManager.NotifyResult(S32(info.sessionRefId), EResult(EResult::Ok), requester, cookie);
        // Rebuild is false so that the list just changed survives; a rebuild would bring a
        // refusing local peer or unlisted peers back into play. Since migrating and the answer are
        // both set, this call goes on to the election.
        OnHostMigrationStart(answer == Candidacy_List ? -1 : transferPeerId, exclusiveMigration,
                             electImmediately, false, "", Reason("INVALID"));
        return EResult(EResult::OkAsync);
    }
    mManager.NotifyResult(S32(info.sessionRefId), EResult(EResult::Ok), requester, cookie);
    return EResult(EResult::OkAsync);
}

// Makes the migration host the session's host, reports the streams and the end to the game,
// settles a pending transfer and, on the host, sends the others out of the migration. It can be
// called directly as well as posted; a second end finds migrating cleared and is ignored.
EResult Session::OnHostMigrationEnd() noexcept
{
    LogContext* log = mManager.GetLogContext();
    if (sessionState == SessionState_Leaving || !migrating)
    {
        SessionLine(log, info.sessionRefId, [](Vorn::String& line) { line << "Ignored OnHostMigrationEnd."; });
        return EResult(EResult::OkAsync);
    }
    SessionLine(log, info.sessionRefId, [](Vorn::String& line) { line << "HostMigration - HostMigrationEnd."; });
    Narrate(Trace_Detects, -1, "ends host migration.", nullptr);
    // Kept because the next line overwrites it and the report of the end needs the old host.
    const S32 previousHost = info.hostPeerId;
    info.hostPeerId = migrationHostPeerId;
    // The lookup is skipped for -1, and a host that is no longer among the peers leaves the old
    // descriptor in place.
    if (SessionPeer* host = migrationHostPeerId != -1 ? FindSessionPeer(migrationHostPeerId) : nullptr)
        hostDescriptor = host->peerDescriptor;
    hostConnectionId = migrationHostConnectionId;
    PostSessionInfo();
    for (const auto& entry : peers)
    {
        SessionPeer& peer = *entry.second;
        // Catches connected peers whose stream opening was never reported in this round, for
        // instance because their message did not arrive, so the game hears of them before it hears
        // that the migration has ended.
        if (peer.sessionStatus != ESessionStatus_Connected || entry.first == info.localPeerId ||
            peer.streamOpenNotified)
            continue;
        SessionLine(log, info.sessionRefId,
                    [&](Vorn::String& line)
                    { line << "Session::OnHostMigrationEnd - Force a StreamOpen for peer " << entry.first; });
        peer.streamOpen = true;
        NotifyPeerStreamOpen(peer);
    }
    NotifyHostMigrationEnd(previousHost);
    // A host transfer or a separation is answered only here, as its outcome is the outcome of the
    // migration: Ok with a new host, Failed without one.
    if (hostTransferPending || seceding)
    {
        mManager.NotifyResult(S32(info.sessionRefId),
                              EResult(migrationHostPeerId != -1 ? EResult::Ok : EResult::Failed),
                              pendingResultHandlerId, pendingResultCookie);
        // The stored requester is cleared once answered, so that a later migration does not answer
        // it again.
        pendingResultHandlerId = -1;
        pendingResultCookie = ~0ull;
        hostTransferPending = false;
        seceding = false;
    }
    exclusiveMigration = false;
    transferPeerId = -1;
    // Without a host the session cannot go on; it is left, and the stream packer is not taken out
    // of migration mode.
    if (migrationHostPeerId == -1)
    {
        static const NameId hostGone("HOST_GONE");
        NotifyLeave("Host migration failed.", hostGone);
    }
    else
    {
        if (IsLocalHost())
        {
            // This is what ends the migration on the clients: after asking for the restart they
            // wait for this message.
            BroadcastExitHostMigrationMessage();
            // The ids are gathered first because RemovePeer changes the map being walked. These
            // peers did not make it into the new session in time.
            Vorn::Vector<S32> missing;
            for (const auto& entry : peers)
                if (entry.first != info.localPeerId && entry.second->sessionStatus != ESessionStatus_Connected)
                    missing.PushBack(entry.first);
            for (S32 peerId : missing)
            {
                RemoveHostCandidate(peerId);
                // The id goes back to the pool, so a later peer may get it. That is why it was
                // taken off the candidate list first: an id left there could come to mean another
                // peer.
                peerIds.Return(U32(peerId));
                RemovePeer(peerId, true);
            }
        }
        SetStreamMigrationMode(false);
    }
    migrating = false;
    hostTransferPending = false;
    kicked = false;
    return EResult(EResult::OkAsync);
}

void Session::SetStreamMigrationMode(bool on) noexcept
{
    // Does nothing when the manager has no stream packer.
    if (StreamPacker_Network* packer = mManager.GetStreamPacker())
        packer->SetSessionMigrationMode(info.sessionRefId, on);
}

// Marks the host as elected and reports it to the game, on the host itself as well as on the
// clients. The migration then waits for the game's acknowledgement and its restart.
EResult Session::OnHostElected(const SessionDescriptor* elected) noexcept
{
    LogContext* log = mManager.GetLogContext();
    if (sessionState == SessionState_Leaving || !migrating)
    {
        SessionLine(log, info.sessionRefId, [](Vorn::String& line) { line << "Ignored OnHostElected."; });
        return EResult(EResult::OkAsync);
    }
    SessionLine(log, info.sessionRefId, [&](Vorn::String& line)
                { line << "Host migration - Host elected.(PeerId " << migrationHostPeerId << ")"; });
    Narrate(Trace_Detects, migrationHostPeerId, "ends host migration.", nullptr);
    hostElected = true;
    // Taken again from the peer, whose descriptor may have changed since the election.
    if (SessionPeer* host = migrationHostPeerId != -1 ? FindSessionPeer(migrationHostPeerId) : nullptr)
        migrationHostDescriptor = host->peerDescriptor;
    // Tells the other peers that the local stream is open; each holds that back until its own game
    // has acknowledged the host.
    BroadcastPeerStreamOpenMessage();
    const SessionDescriptor& own = descriptor;
    // The host reports its own descriptor; a client reports the one the host sent, which is null
    // when the message carried none.
    NotifyHostElected(migrationHostPeerId, info.hostPeerId, IsLocalHost() ? &own : elected);
    return EResult(EResult::OkAsync);
}

// The game's answer to the elected host. On the host it announces the host with the possibly new
// descriptor and drops the peers that did not rejoin; on a client it releases the stream openings
// and departures held back during the migration. Outside a migration or while still joining it is
// answered Failed and changes nothing.
EResult Session::OnHostElectedAcknowledge(const SessionDescriptor* next, S32 requester, U64 cookie) noexcept
{
    LogContext* log = mManager.GetLogContext();
    const auto answer = [&](EResult::Code code)
    {
        mManager.NotifyResult(S32(info.sessionRefId), EResult(code), requester, cookie);
        return EResult(EResult::OkAsync);
    };
    if (!migrating)
        return answer(EResult::Failed);
    if (sessionState != SessionState_InSession)
    {
        SessionLine(log, info.sessionRefId,
                    [](Vorn::String& line) { line << "Ignored HostElectedAcknowledge while not in session."; });
        return answer(EResult::Failed);
    }
    // From here on a PeerStreamOpen message is reported as it arrives; those that came earlier are
    // reported further down.
    hostElectAcknowledged = true;
    if (next)
    {
        SessionLine(log, info.sessionRefId,
                    [&](Vorn::String& line)
                    {
                        line << "OnHostElectedAcknowledge - SessionDescriptor update.";
                        AppendSessionId(line, descriptor.sessionId, "Old SessionId");
                        AppendSessionId(line, next->sessionId, "New SessionId");
                    });
        // The requester hears of a failed update rather than nothing.
        const EResult updated = UpdateSessionDescriptor(*next);
        if (updated.HasFailed())
        {
            mManager.NotifyResult(S32(info.sessionRefId), updated, requester, cookie);
            return updated;
        }
    }
    else
        SessionLine(log, info.sessionRefId,
                    [&](Vorn::String& line)
                    {
                        line << "OnHostElectedAcknowledge.";
                        AppendSessionId(line, descriptor.sessionId);
                    });
    // Given with every departure reported by the host below.
    const NameId& failed = Reason("MIGRATION_FAILED");
    // The descriptor has been updated by now, so the announcement carries the new one.
    if (IsLocalHost())
    {
        Vorn::Vector<S32> missing;
        for (const auto& entry : peers)
            if (entry.first != info.localPeerId && entry.second->sessionStatus != ESessionStatus_Connected)
                missing.PushBack(entry.first);
        // While separating from the others the host sends them nothing: neither the announcement
        // nor the departures, which are then reported only locally.
        if (!seceding)
        {
            const SessionDescriptor& own = descriptor;
            BroadcastSessionHostElectedMessage(own);
            if (SessionPeer* local = FindSessionPeer(info.localPeerId);
                local && local->sessionStatus == ESessionStatus_Connected && local->streamOpen)
                NotifyPeerStreamOpen(*local);
        }
        // All departures are announced before any peer is removed, since the messages and reports
        // still read the peer's descriptor, connection and reference id.
        for (S32 peerId : missing)
        {
            SessionPeer* peer = FindSessionPeer(peerId);
            if (!peer)
                continue;
            if (!seceding)
            {
                // The missing peer is told directly as well, if it can still be reached, so that
                // it does not go on trying to rejoin.
                if (peer->IsConnectionUp())
                    SendPeerGoneMessage(peer->GetConnectionId(), peer->peerSessionRefId, *peer,
                                        "Migration Failed.", failed, false);
                BroadcastPeerGoneMessage(*peer, "Migration Failed.", failed, false);
            }
            NotifyPeerGone(peerId, peer->peerDescriptor, "", failed);
            RemoveHostCandidate(peerId);
        }
        // A pass of its own, after all the announcements. Each id is returned to the pool together
        // with the removal of its peer.
        for (S32 peerId : missing)
        {
            peerIds.Return(U32(peerId));
            RemovePeer(peerId, true);
        }
    }
    else
    {
        // Gathered first and handled after the walk, because handling a disconnection may remove
        // peers from the map.
        Vorn::Vector<S32> gone;
        for (const auto& entry : peers)
        {
            SessionPeer& peer = *entry.second;
            if (entry.first == info.localPeerId)
                continue;
            // A departure announced during the migration was held back until the game knew its new
            // host. Such a peer gets no report of an open stream, even if it was connected.
            if (peer.goneAnnounced)
                gone.PushBack(entry.first);
            else if (peer.sessionStatus == ESessionStatus_Connected && peer.streamOpen)
                NotifyPeerStreamOpen(peer);
        }
        for (S32 peerId : gone)
            if (SessionPeer* peer = FindSessionPeer(peerId))
            {
                // Copies, because the disconnection is given the descriptor and the reason by
                // reference and may destroy the peer that holds them.
                const CopyableContainer<PeerDescriptor> lost = peer->peerDescriptor;
                const Vorn::String reason = peer->pendingGoneReason;
                const NameId reasonId = peer->pendingGoneReasonId;
                OnPeerDisconnected(lost, reasonId, reason.CStr(), true);
            }
    }
    return answer(EResult::Ok);
}

// The game is ready to go on. A client tells the host and stays in the migration until the host's
// ExitHostMigration message; the host ends the migration once every peer waits as well. Refused
// until the host has been both elected and acknowledged.
EResult Session::OnRestart(S32 requester, U64 cookie) noexcept
{
    LogContext* log = mManager.GetLogContext();
    const auto refuse = [&](const char* text)
    {
        SessionLine(log, info.sessionRefId, [&](Vorn::String& line) { line << text; });
        mManager.NotifyResult(S32(info.sessionRefId), EResult(EResult::Failed), requester, cookie);
        return EResult(EResult::OkAsync);
    };
    if (sessionState != SessionState_InSession)
        return refuse("Ignored Restart while not in session.");
    if (!migrating || !hostElected || !hostElectAcknowledged)
        return refuse("Ignored Restart while not in migration, host not elected, host not acknowledged.");
    SessionLine(log, info.sessionRefId, [](Vorn::String& line) { line << "OnRestart."; });
    // Set before the check below. On the host, the local request and the peers' messages can come
    // in any order, and whichever is last ends the migration: here or in
    // OnReceiveWaitingRestartMessage.
    waitingRestart = true;
    mManager.NotifyResult(S32(info.sessionRefId), EResult(EResult::Ok), requester, cookie);
    if (!IsLocalHost())
    {
        // With the host no longer among the peers nobody would ever send the exit message, so the
        // client ends the migration by itself.
        if (SessionPeer* host = FindSessionPeer(GetHostPeerId()))
            SendWaitingRestartMessage(host->GetConnectionId(), host->peerSessionRefId);
        else
            OnHostMigrationEnd();
    }
    else if (IsAllPeerWaitingRestart())
        OnHostMigrationEnd();
    return EResult(EResult::OkAsync);
}

// Hands the host's role to the given peer, or to an elected one for -1, by starting a migration on
// every peer. Any failed check answers the requester at once; otherwise the answer comes from
// OnHostMigrationEnd.
EResult Session::OnTransferHost(S32 transfer, bool exclusive, const char* reasonText, const NameId& reasonId,
                                S32 requester, U64 cookie) noexcept
{
    const auto answer = [&](EResult::Code code)
    {
        mManager.NotifyResult(S32(info.sessionRefId), EResult(code), requester, cookie);
        return EResult(EResult::OkAsync);
    };
    if (sessionState != SessionState_InSession || migrating)
        return answer(EResult::Failed);
    LogContext* log = mManager.GetLogContext();
    const char* reason = reasonText ? reasonText : "";
    SessionLine(log, info.sessionRefId,
                [&](Vorn::String& line)
                {
                    line << "Transfer Host (PeerId " << transfer << ")(Reason " << reason << ")(ReasonId "
                         << reasonId.GetId() << ")";
                });
    if (info.localPeerId == -1 || !IsLocalHost())
        return answer(EResult::Failed);
    if (!descriptor.hostMigrationEnabled.Get())
    {
        SessionLine(log, info.sessionRefId,
                    [](Vorn::String& line) { line << "Host migration disabled. Dissolving session."; });
        return answer(EResult::HostMigrationDisabled);
    }
    if (descriptor.meshFlag.Get() == 0)
        return answer(EResult::InvalidMigrationTopology);
    if (transfer == info.localPeerId)
        return answer(EResult::Failed);
    // A named target must be fully in the session and reachable now, or the migration would start
    // towards a peer that cannot take over.
    if (transfer != -1)
    {
        const SessionPeer* target = FindSessionPeer(transfer);
        if (!target || !target->IsConnectionUp() || target->sessionStatus != ESessionStatus_Connected)
            return answer(EResult::Failed);
    }
    // Stored before the migration starts, for OnHostMigrationEnd to answer. This is the only
    // result the requester gets on this path.
    pendingResultHandlerId = requester;
    pendingResultCookie = cookie;
    hostTransferPending = true;
    // The other peers start their migration from this message with the same target, exclusivity
    // and reason.
    BroadcastHostTransferMessage(transfer, exclusive, reason, reasonId);
    // A migration is neither disabled nor running at this point, so this call opens one and then
    // waits for the candidacy answer.
    OnHostMigrationStart(transfer, exclusive, false, false, reason, reasonId);
    return EResult(EResult::OkAsync);
}

// The other side of OnTransferHost. The host itself, and a peer that does not take host messages
// from the sender, ignore it with Ok; Failed means that the message applied but could not be
// followed.
EResult Session::OnReceiveHostTransferMessage(const PeerDescriptor& sender,
                                              const SessionHostTransferMessage& message) noexcept
{
    LogContext* log = mManager.GetLogContext();
    Trace(
        [&](Vorn::String& line)
        {
            line << "[[M_IN ]] (SRefId " << info.sessionRefId << ") session::HostTransfer (PeerDescriptorId "
                 << sender.ToString() << ")";
        });
    // Held here because the migration start gets a plain character pointer into it.
    const Vorn::String reason = message.reason.Get();
    const auto described = [&](const char* text)
    {
        SessionLine(log, info.sessionRefId,
                    [&](Vorn::String& line)
                    {
                        line << text << " (PeerDescriptorId " << sender.ToString() << ")(Exclusive "
                             << TrueFalse(message.exclusive.Get()) << ")(Reason " << reason << ")(ReasonId "
                             << message.reasonId.Get().GetId() << ")";
                    });
    };
    if (IsLocalHost() || !TakesHostMessage(sender))
    {
        described("Ignored HostTransfer message");
        return EResult(EResult::Ok);
    }
    described("Received HostTransfer message");
    const S32 transfer = S32(message.transferPeerId.Get());
    if (descriptor.meshFlag.Get() == 0 || !FindSessionPeer(sender))
        return EResult(EResult::Failed);
    if (transfer != -1)
    {
        // Either a connected status or a working connection is enough here, whereas the host asks
        // for both: the local view of the target can lag behind the host's.
        const SessionPeer* target = FindSessionPeer(transfer);
        if (!target || (target->sessionStatus != ESessionStatus_Connected && !target->IsConnectionUp()))
            return EResult(EResult::Failed);
    }
    OnHostMigrationStart(transfer, message.exclusive.Get(), false, false, reason.CStr(), message.reasonId.Get());
    return EResult(EResult::Ok);
}

template <class Message>
EResult Session::SendMigrationMessage(const char* what, U16 connectionId, S32 targetSessionRefId,
                                      Message& message) noexcept
{
    // Looked up for the trace only; an unknown receiver shows an empty descriptor and the message
    // is sent all the same.
    const SessionPeer* receiver = FindSessionPeerByConnectionId(connectionId);
    Trace(
        [&](Vorn::String& line)
        {
            line << "[[M_OUT]] (SRefId " << info.sessionRefId << ") session::" << what << " (ConnectionId "
                 << connectionId << ")(PeerDescriptorId "
                 << (receiver ? receiver->peerDescriptor.ToString() : Vorn::String()) << ")(SessionRefId "
                 << targetSessionRefId << ")";
        });
    // The id under which the receiver knows the session, not the local one: it is how the receiver
    // finds the session the message is for.
    message.sessionRefId.Set(U32(targetSessionRefId));
    return SendMessage(connectionId, message);
}

EResult Session::SendReJoinRequestMessage(U16 connectionId, S32 targetSessionRefId) noexcept
{
    SessionReJoinRequestMessage message;
    // The sender's own reference id for the session, next to the receiver's id set by
    // SendMigrationMessage.
    message.peerSessionRefId.Set(info.sessionRefId);
    return SendMigrationMessage("ReJoinRequest", connectionId, targetSessionRefId, message);
}

EResult Session::SendReJoinDelayMessage(U16 connectionId, S32 targetSessionRefId) noexcept
{
    SessionReJoinDelayMessage message;
    return SendMigrationMessage("ReJoinDelay", connectionId, targetSessionRefId, message);
}

EResult Session::SendHostElectedMessage(U16 connectionId, S32 targetSessionRefId,
                                        const SessionDescriptor* elected) noexcept
{
    SessionHostElectedMessage message;
    // Without a descriptor the field stays unset, and the receiver reports the elected host
    // without one.
    if (elected)
        message.sessionDescriptor.Set(elected);
    return SendMigrationMessage("HostElected", connectionId, targetSessionRefId, message);
}

EResult Session::SendWaitingRestartMessage(U16 connectionId, S32 targetSessionRefId) noexcept
{
    SessionWaitingRestartMessage message;
    return SendMigrationMessage("session::WaitingRestart", connectionId, targetSessionRefId, message);
}

EResult Session::SendExitHostMigrationMessage(U16 connectionId, S32 targetSessionRefId) noexcept
{
    SessionExitHostMigrationMessage message;
    return SendMigrationMessage("ExitHostMigration", connectionId, targetSessionRefId, message);
}

void Session::TraceReceived(const char* what, const PeerDescriptor& sender) const noexcept
{
    Trace(
        [&](Vorn::String& line)
        {
            line << "[[M_IN ]] (SRefId " << info.sessionRefId << ") session::" << what << " (PeerDescriptorId "
                 << sender.ToString() << ")";
        });
}

// The sender is not yet ready to act as host but may become it, so the local peer goes on waiting:
// both deadlines start again. Ignored outside a migration and while leaving or separating.
EResult Session::OnReceiveReJoinDelayMessage(const PeerDescriptor& sender) noexcept
{
    TraceReceived("ReJoinDelay", sender);
    LogContext* log = mManager.GetLogContext();
    const auto about = [&](const char* text, const char* end)
    {
        SessionLine(log, info.sessionRefId, [&](Vorn::String& line)
                    { line << text << " (PeerDescriptorId " << sender.ToString() << ")" << end; });
    };
    if (sessionState == SessionState_Leaving || !migrating || seceding)
    {
        about("Ignored ReJoinDelay message", "");
        return EResult(EResult::Ok);
    }
    about("Received ReJoinDelay message", "");
    const SessionPeer* peer = FindSessionPeer(sender);
    // Any candidate may ask for a delay, not just the elected host. A peer off the list can no
    // longer become host, so waiting for it would be pointless.
    if (!peer || !IsHostCandidate(peer->peerId))
    {
        about("Peer is not a potential host", ".");
        return EResult(EResult::Ok);
    }
    // Once the local peer has rejoined, a late delay must not start the rejoin timer again.
    const SessionPeer* local = FindSessionPeer(info.localPeerId);
    if (!local || local->sessionStatus != ESessionStatus_Connected)
    {
        // A delay costs no attempt.
        const U32 now = mManager.Now();
        rejoinDeadline = now + mManager.GetRejoinTimeout();
        migrationDeadline = now + mManager.GetHostMigrationTimeout();
        SessionLine(log, info.sessionRefId,
                    [&](Vorn::String& line)
                    {
                        line << "OnReceiveReJoinDelayMessage timeouts ";
                        AppendTimeouts(line, migrationDeadline, now, mManager.GetHostMigrationTimeout());
                    });
    }
    return EResult(EResult::Ok);
}

// Another peer takes the local one for the new host. The real host accepts it; a peer that is not
// ready yet, or that could still become host, asks for a delay; the rest refuse.
EResult Session::OnReceiveReJoinRequestMessage(const PeerDescriptor& sender,
                                               const SessionReJoinRequestMessage&) noexcept
{
    TraceReceived("RejoinRequest", sender);
    LogContext* log = mManager.GetLogContext();
    const U32 now = mManager.Now();
    // Moved before any of the checks, so even a request that is ignored, delayed or refused below
    // gives the migration its full time again.
    migrationDeadline = now + mManager.GetHostMigrationTimeout();
    SessionLine(log, info.sessionRefId,
                [&](Vorn::String& line)
                {
                    line << "OnReceiveReJoinRequestMessage timeouts ";
                    AppendTimeouts(line, migrationDeadline, now, mManager.GetHostMigrationTimeout());
                });
    const auto about = [&](const char* text)
    {
        SessionLine(log, info.sessionRefId,
                    [&](Vorn::String& line) { line << text << " (PeerDescriptorId " << sender.ToString() << ")"; });
    };
    SessionPeer* peer = FindSessionPeer(sender);
    if (!peer)
    {
        about("Ignored ReJoinRequest message - Peer not found.");
        return EResult(EResult::Ok);
    }
    // A request resent while the acceptance was under way; accepting it twice would start the join
    // over.
    if (peer->sessionStatus == ESessionStatus_JoinAccept)
    {
        about("Ignored ReJoinRequest message - Peer already accepted.");
        return EResult(EResult::Ok);
    }
    // Without a working connection neither a refusal nor a delay can be sent; both then return Ok,
    // and the peer's own timer takes care of the rest.
    const bool usable = peer->IsConnectionUp();
    const U16 connectionId = peer->GetConnectionId();
    const auto refuse = [&](const char* text, const NameId& reasonId)
    {
        if (!usable)
            return EResult(EResult::Ok);
        const EResult sent = SendJoinRefuseMessage(connectionId, peer->peerSessionRefId, text, reasonId);
        return sent.HasFailed() ? sent : EResult(EResult::Ok);
    };
    const auto delay = [&]
    {
        if (usable)
            SendReJoinDelayMessage(connectionId, peer->peerSessionRefId);
        return EResult(EResult::Ok);
    };
    if (sessionState == SessionState_Leaving || seceding)
    {
        about("Refused ReJoinRequest message - Leaving or separating.");
        return refuse("", Reason("REFUSED"));
    }
    about("Received ReJoinRequest message");
    // The sender noticed the loss of the host first. A refusal would cost it a candidate that may
    // soon be the host, so it is asked to wait.
    if (!migrating)
    {
        about("ReJoinRequest - Not in host migration. Delay.");
        return delay();
    }
    // The local game may still refuse to be host, so nothing can be promised yet.
    if (!hostCandidacyAnswered)
    {
        about("ReJoinRequest - Host candidacy not received. Delay.");
        return delay();
    }
    if (IsLocalHost())
    {
        about("Received ReJoinRequest message");
        // Disconnected by the election means that the peer was not a full member when the
        // migration began, so it has no place to come back to.
        if (peer->sessionStatus == ESessionStatus_Disconnected)
            return refuse("Migration Failed", Reason("MIGRATION_FAILED"));
        // The rejoin goes on as an ordinary join that is accepted at once. With -1 as requester no
        // handler is told of the result.
        peer->sessionStatus = ESessionStatus_JoinRequest;
        OnAcceptJoinRequest(peer->peerId, -1, ~0ull);
        return EResult(EResult::Ok);
    }
    about("RejoinRequest - Not host. Delay.");
    const Vorn::String localId = mManager.GetLocalPeer().ToString();
    // A candidate behind the elected host may still take over if that one fails. With candidates 4
    // and 2 and peer 4 elected, peer 2 asks for a delay, while peer 7, not on the list, refuses.
    if (IsHostCandidate(info.localPeerId))
    {
        SessionLine(log, info.sessionRefId, [](Vorn::String& line)
                    { line << "Local peer is in the host migration list, sending ReJoin delay"; });
        if (usable)
            SessionLine(log, info.sessionRefId, [&](Vorn::String& line)
                        { line << "Peer " << localId << " sends rejoin delay to " << sender.ToString(); });
        return delay();
    }
    SessionLine(log, info.sessionRefId, [](Vorn::String& line)
                { line << "Local peer is not in the host migration list, sending ReJoin refuse"; });
    SessionLine(log, info.sessionRefId, [&](Vorn::String& line)
                { line << "Peer " << localId << " sends rejoin refuse to " << sender.ToString(); });
    return refuse("", Reason("REFUSED"));
}

// The host's declaration, sent when its game has acknowledged the election. It counts only when it
// comes from the peer taken as host here and while a migration runs.
EResult Session::OnReceiveSessionHostElectedMessage(const PeerDescriptor& sender,
                                                    const SessionHostElectedMessage& message) noexcept
{
    TraceReceived("SessionHostElected", sender);
    LogContext* log = mManager.GetLogContext();
    const auto about = [&](const char* text)
    {
        SessionLine(log, info.sessionRefId, [&](Vorn::String& line)
                    { line << text << " (SourcePeerDescriptorId " << sender.ToString() << ")"; });
    };
    if (sessionState == SessionState_Leaving || !GetHostPeerDescriptor().IsSamePeer(sender) || IsLocalHost())
    {
        about("Ignored SessionHostElected message");
        return EResult(EResult::Ok);
    }
    if (!migrating)
    {
        about("Received SessionHostElected message : Not in host migration. Ignored.");
        return EResult(EResult::Ok);
    }
    about("Received SessionHostElected message");
    const DataContainer* carried = message.sessionDescriptor.Get();
    // The field can carry any data container, so the type is checked before the cast; another type
    // is treated like no descriptor.
    const SessionDescriptor* elected =
        carried && IsA<SessionDescriptor>(*carried) ? static_cast<const SessionDescriptor*>(carried) : nullptr;
    // The elected host's descriptor becomes the session's here too.
    if (elected)
        UpdateSessionDescriptor(*elected);
    return OnHostElected(elected);
}

// Only the migration host acts on this. It marks the sender as waiting and ends the migration if
// that was the last one missing; ignored messages return Ok too.
EResult Session::OnReceiveWaitingRestartMessage(const PeerDescriptor& sender) noexcept
{
    TraceReceived("WaitingRestart", sender);
    LogContext* log = mManager.GetLogContext();
    const auto about = [&](const char* text)
    {
        SessionLine(log, info.sessionRefId, [&](Vorn::String& line)
                    { line << text << "(SourcePeerDescriptorId " << sender.ToString() << ")"; });
    };
    SessionPeer* peer = FindSessionPeer(sender);
    if (!migrating)
        about("Received WaitingRestart message : Not in host migration. Ignored.");
    else if (info.localPeerId == -1 || info.localPeerId != migrationHostPeerId)
        about("Received WaitingRestart message : Not host. Ignored.");
    else if (!peer)
        about("Received WaitingRestart message : Peer not found. Ignored.");
    else
    {
        SessionLine(log, info.sessionRefId,
                    [&](Vorn::String& line)
                    {
                        line << "Received WaitingRestart message (SourcePeerDescriptorId " << sender.ToString()
                             << ")(PeerId " << peer->peerId << ")";
                    });
        peer->flags2 |= SessionPeer::WAITING_RESTART;
        // The host's own game must have asked for the restart as well; until then the marks are
        // only collected, and OnRestart makes the same check later.
        if (waitingRestart && IsAllPeerWaitingRestart())
            OnHostMigrationEnd();
    }
    return EResult(EResult::Ok);
}

// A peer says that its stream is open. While leaving the message is ignored with Ok; outside a
// migration or from an unknown peer it returns Failed.
EResult Session::OnReceivePeerStreamOpenMessage(const PeerDescriptor& sender) noexcept
{
    TraceReceived("PeerStreamOpen", sender);
    LogContext* log = mManager.GetLogContext();
    const auto about = [&](const char* text)
    {
        SessionLine(log, info.sessionRefId, [&](Vorn::String& line)
                    { line << text << "(SourcePeerDescriptorId " << sender.ToString() << ")"; });
    };
    if (sessionState == SessionState_Leaving)
    {
        about("Ignored PeerStreamOpen message ");
        return EResult(EResult::Ok);
    }
    if (!migrating)
    {
        about("Received PeerStreamOpen message : Not in host migration. Ignored.");
        return EResult(EResult::Failed);
    }
    SessionPeer* peer = FindSessionPeer(sender);
    if (!peer)
    {
        about("Received PeerStreamOpen message : Peer not found. Ignored.");
        return EResult(EResult::Failed);
    }
    SessionLine(log, info.sessionRefId,
                [&](Vorn::String& line)
                {
                    line << "Received PeerStreamOpen message (SourcePeerDescriptorId " << sender.ToString()
                         << ")(PeerId " << peer->peerId << ")";
                });
    // Remembered in any case. Before the local acknowledgement the game does not yet know the new
    // host, so the report waits for OnHostElectedAcknowledge.
    peer->streamOpen = true;
    if (hostElectAcknowledged)
        NotifyPeerStreamOpen(*peer);
    return EResult(EResult::Ok);
}

// The host's word that all peers are ready, which ends the migration on a client. The sender has
// to be both on the candidate list and the elected host; a message from an earlier host is logged
// and dropped.
EResult Session::OnReceiveExitHostMigrationMessage(const PeerDescriptor& sender) noexcept
{
    TraceReceived("ExitHostMigration", sender);
    LogContext* log = mManager.GetLogContext();
    const auto about = [&](const char* text)
    {
        SessionLine(log, info.sessionRefId,
                    [&](Vorn::String& line) { line << text << " (PeerDescriptorId " << sender.ToString() << ")"; });
    };
    if (sessionState == SessionState_Leaving || !migrating || seceding)
    {
        about("Ignored ExitHostMigration message");
        return EResult(EResult::Ok);
    }
    about("Received ExitHostMigration message");
    const SessionPeer* peer = FindSessionPeer(sender);
    if (!peer || !IsHostCandidate(peer->peerId))
        about("Peer is not in the migration host list.");
    else if (peer->peerId != migrationHostPeerId)
        about("Peer is not a migration host.");
    else
        OnHostMigrationEnd();
    return EResult(EResult::Ok);
}

// Drives a running migration: declares the host when all have rejoined, ends it when all wait for
// the restart, resends the rejoin and handles the deadlines. Apart from the rejoin request it acts
// through posted events. False is returned only when time-outs are on and no migration runs.
bool Session::UpdateHostMigration(U32 now, bool timeoutsEnabled) noexcept
{
    LogContext* log = mManager.GetLogContext();
    const Vorn::String localId = mManager.GetLocalPeer().ToString();
    const auto post = [&](Event* event)
    {
        // Null when the event could not be made; that step is then left out. The cast is
        // unchecked, so only events derived from inEvent::Event may be passed.
        if (event)
        {
            static_cast<inEvent::Event*>(event)->sessionRefId = S32(info.sessionRefId);
            mManager.PostNetworkEvent(event);
        }
    };
    const auto restart = [&]
    {
        auto* start = NewObject<internal::inEvent::HostMigrationStart>();
        if (start)
        {
            // A restart keeps the exclusivity and the immediate election of the running migration.
            start->firstFlag = exclusiveMigration;
            start->secondFlag = electImmediately;
            start->value = S32(Reason("INVALID").GetId());
        }
        post(start);
    };
    // -1 stands both for an unknown local id and for no elected host, so without the first test
    // the two would match.
    const bool localIsMigrationHost = info.localPeerId != -1 && info.localPeerId == migrationHostPeerId;
    if (migrating && hostCandidacyAnswered && localIsMigrationHost && IsAllPeerMigrated())
    {
        if (!hostElected)
        {
            // Set here already and not just by the event's handler, so that the next update does
            // not post the event again while it is queued.
            hostElected = true;
            SessionLine(log, info.sessionRefId, [&](Vorn::String& line)
                        { line << "Peer " << localId << " detects all peers migrated. Enter client stage."; });
            post(NewObject<internal::inEvent::HostElected>());
        }
        else if (waitingRestart && IsAllPeerWaitingRestart())
            post(NewObject<internal::inEvent::HostMigrationEnd>());
    }
    // The signed difference holds across the clock's wrap: with a deadline of 0xFFFFFFF0 and a
    // time of 0x10 it is 32, so it has passed, while at 0xFFFFFFE0 it is -16 and has not. A
    // deadline of 0 means that no rejoin is awaited.
    if (!IsLocalHost() && rejoinDeadline != 0 && S32(now - rejoinDeadline) > 0)
    {
        if (rejoinAttempts > 0)
        {
            SessionLine(log, info.sessionRefId,
                        [](Vorn::String& line) { line << "Rejoin timeout - resending ReJoinRequest."; });
            const SessionPeer* host = FindSessionPeer(GetHostPeerId());
            const U16 connectionId = GetHostConnectionId();
            if (host && host->IsConnectionUp())
            {
                SessionLine(log, info.sessionRefId,
                            [&](Vorn::String& line)
                            {
                                line << "Peer " << localId << " sends rejoin to " << host->peerDescriptor.ToString()
                                     << " having " << rejoinAttempts << " attempts.";
                            });
                SendReJoinRequestMessage(connectionId, host->peerSessionRefId);
            }
            // An attempt counts even when the host had no connection and nothing was sent;
            // otherwise an unreachable host would never be given up.
            --rejoinAttempts;
            rejoinDeadline = now + mManager.GetRejoinTimeout();
        }
        else
        {
            SessionLine(log, info.sessionRefId,
                        [](Vorn::String& line) { line << "Rejoin attempts expired - restarting."; });
            SessionLine(log, info.sessionRefId,
                        [&](Vorn::String& line) { line << "Peer " << localId << " no rejoin attempts left."; });
            // The host has to leave the list before the restart, so that the stored candidates no
            // longer name it.
            RemoveHostCandidate(GetHostPeerId());
            restart();
        }
    }
    // With time-outs off the steps above still run, the rejoin attempts included; only the
    // migration deadline below is ignored.
    if (!timeoutsEnabled)
        return true;
    if (!migrating)
        return false;
    // At the exact deadline there is still time. Once a host is elected the deadline no longer
    // applies, and the migration waits for the game's acknowledgement and restart.
    if (S32(now - migrationDeadline) <= 0 || hostElected)
        return true;
    if (!hostCandidacyAnswered)
    {
        SessionLine(log, info.sessionRefId, [](Vorn::String& line) { line << "Host candidacy timeout."; });
        SessionLine(log, info.sessionRefId,
                    [&](Vorn::String& line) { line << "Host " << localId << " detects host candidacy timeout."; });
        // Silence counts as a refusal: the local peer is not made host without its game's consent,
        // and the election can go on among the others.
        if (auto* refuse = NewObject<inEvent::RefuseHostCandidacy>())
        {
            refuse->sessionRefId = S32(info.sessionRefId);
            mManager.PostNetworkEvent(refuse);
        }
    }
    else if (localIsMigrationHost)
    {
        // The host does not wait any longer for the stragglers and goes on with the peers it has.
        // Those still not connected are dropped when its game acknowledges the election.
        if (!IsAllPeerMigrated())
        {
            hostElected = true;
            SessionLine(log, info.sessionRefId,
                        [](Vorn::String& line) { line << "Host migration timeout - Host elected."; });
            SessionLine(log, info.sessionRefId,
                        [&](Vorn::String& line)
                        { line << "Host " << localId << " detects host migration timeout ! Ends host selected."; });
            post(NewObject<internal::inEvent::HostElected>());
        }
    }
    else
    {
        SessionLine(log, info.sessionRefId,
                    [](Vorn::String& line) { line << "Host migration timeout - restarting."; });
        SessionLine(log, info.sessionRefId,
                    [&](Vorn::String& line)
                    { line << "Peer " << localId << " detects host migration timeout ! Restarts host migration."; });
        // The elected host did not complete the migration in time. With candidates 4, 2 and 7 and
        // peer 4 elected, the list is left with 2 and 7 before the restart is posted.
        RemoveHostCandidate(migrationHostPeerId);
        restart();
    }
    return true;
}
} // namespace nimbral::sonvel::session

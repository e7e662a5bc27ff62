#include "nimbral/protocol/ProtocolClasses.hpp"
#include "nimbral/session/SessionManager_Network.hpp"
#include "nimbral/sonvel/events/SessionProtocolEvents.hpp"
#include "nimbral/testing/CapturingLogContext.hpp"
#include "nimbral/testing/PeerManagerHost.hpp"
#include "nimbral/testing/ProtocolFactory.hpp"
#include "nimbral/testing/RecordingSessionManager.hpp"
#include "nimbral/testing/StreamPackerRig.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nimbral::sonvel::session
{
namespace
{
using Peer = CopyableContainer<PeerDescriptor>;

Peer MakePeer(U16 port, U8 guid)
{
    Peer peer;
    IpAddress ip;
    ip.SetAddressText("127.0.0.3", port);
    peer.address.Set(ip);
    peer.peerGuid.Set(&guid, 1);
    return peer;
}

// Sessions of one manager with the game's handler 50 and requesters 60. Peer n is at port
// 4000 + n, connection 10 + n, and knows the session as 20 + n; the local peer's record is up on
// the local connection.
class MigrationTest : public ::testing::Test
{
protected:
    void SetUp() override { log.mLogger.SetGlobalLevel(3); }

    SessionPeer* Place(Session* session, S32 peerId, S32 status, U64 joinTime, U8 nat = 0)
    {
        SessionPeer* peer = session->AddSessionPeer(peerId, MakePeer(U16(4000 + peerId), U8(peerId)));
        EXPECT_NE(peer, nullptr);
        peer->sessionStatus = status;
        peer->peerSessionRefId = 20 + peerId;
        peer->joinTime = joinTime;
        peer->peerDescriptor.natType.Set(nat);
        peer->peerInfo = manager.AddPeer(U16(10 + peerId), peer->peerDescriptor, key);
        peer->peerInfo->connectionStatus =
            status == ESessionStatus_Disconnected ? EConnectionStatus_Disconnected : EConnectionStatus_Connected;
        return peer;
    }
    // A session in which the local peer has the PeerId given, host the host PeerId (local when
    // equal), joined at 5; the host is Connected unless gone.
    Session* Make(S32 localPeerId, S32 hostPeerId, bool hostGone = false)
    {
        SessionDescriptor descriptor;
        const U8 id = U8(++made);
        descriptor.sessionId.Set(&id, 1);
        Session* session = manager.CreateSession(-1, descriptor);
        EXPECT_NE(session, nullptr);
        session->info.localPeerId = localPeerId;
        session->info.hostPeerId = hostPeerId;
        session->sessionState = SessionState_InSession;
        session->handlerRefId = 50;
        SessionPeer* local = session->AddSessionPeer(localPeerId, manager.GetLocalPeer());
        local->sessionStatus = ESessionStatus_Connected;
        local->joinTime = 5;
        local->peerInfo = manager.AddPeer(LocalConnectionId, local->peerDescriptor, key);
        local->peerInfo->connectionStatus = EConnectionStatus_Connected;
        local->peerSessionRefId = S32(session->GetSessionRefId());
        if (hostPeerId != localPeerId)
        {
            Place(session, hostPeerId, hostGone ? ESessionStatus_Disconnected : ESessionStatus_Connected, 0);
            session->hostDescriptor = MakePeer(U16(4000 + hostPeerId), U8(hostPeerId));
            session->hostConnectionId = U16(10 + hostPeerId);
        }
        return session;
    }
    bool Logged(const std::string& text) const { return log.Contains(text); }
    size_t CountLogged(const std::string& text) const { return log.Count(text); }
    static NameId Invalid() { return NameId("INVALID"); }

    Testing::CapturingLogContext log;
    Testing::ManualClock clock;
    Testing::ProtocolFactory protocol;
    Testing::RecordingSessionLink link;
    Testing::RecordingSessionManager manager{&log, clock, link};
    SecureKey key;
    int made = 0;
};

// Every row: a client session (local PeerId 1, joined at 5, NAT "Unknown"; the host PeerId 0,
// joined at 0) with peers 2 and 3 loses its host or migrates on its word; the game accepts its
// candidacy and the election picks the peer the ordering puts first: priority (the transfer
// target 0, others 1, the previous host 2), then the more open NAT (0 "Unknown" to 3 "Open"),
// then the earlier join. -1: nobody is left.
TEST_F(MigrationTest, ElectionPicksTheSamePeerFromTheOrdering)
{
    struct Row
    {
        const char* what;
        bool hostGone;
        bool exclusive;
        S32 transfer;
        U8 nat2, nat3;
        U64 joined2, joined3;
        U32 maxCandidates;
        // A peer whose connection goes down after the list was built (-1: none).
        S32 lostBeforeElection;
        S32 elected;
        U32 candidatesLeft;
    };
    const Row rows[] = {
        {"exclusive without a target, host gone", true, true, -1, 0, 0, 10, 20, 0xFFFFFFFF, -1, -1, 0},
        {"equal NAT: the earliest joiner", true, false, -1, 0, 0, 10, 20, 0xFFFFFFFF, -1, 1, 3},
        {"Open beats Strict though it joined later", true, false, -1, 1, 3, 1, 20, 0xFFFFFFFF, -1, 3, 3},
        {"the transfer target first", false, false, 2, 0, 3, 30, 1, 0xFFFFFFFF, -1, 2, 4},
        {"the previous host last", false, false, -1, 0, 0, 30, 40, 0xFFFFFFFF, -1, 1, 4},
        {"a maximum of 1 keeps the best", false, false, -1, 0, 0, 30, 40, 1, -1, 1, 1},
        {"a maximum of 0 fails", false, false, -1, 0, 0, 30, 40, 0, -1, -1, 0},
        {"exclusive: the target and the previous host", false, true, 3, 3, 0, 1, 40, 0xFFFFFFFF, -1, 3, 2},
        {"a candidate no longer connected is skipped", true, false, -1, 0, 0, 1, 20, 0xFFFFFFFF, 2, 1, 2},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        Session* session = Make(1, 0, row.hostGone);
        Place(session, 2, ESessionStatus_Connected, row.joined2, row.nat2);
        Place(session, 3, ESessionStatus_Connected, row.joined3, row.nat3);
        session->descriptor.maxHostCandidates.Set(row.maxCandidates);
        EXPECT_EQ(session->OnHostMigrationStart(row.transfer, row.exclusive, false, false, "lost", Invalid())
                      .GetCode(),
                  EResult::OkAsync);
        EXPECT_TRUE(session->migrating);
        EXPECT_EQ(manager.CountPosts("main 50 outEvent::HostMigrationStart"), 1u);
        if (row.lostBeforeElection != -1)
            session->FindSessionPeer(row.lostBeforeElection)->peerInfo->connectionStatus =
                EConnectionStatus_Disconnected;
        manager.Clear();
        session->OnAcceptHostCandidacy(60, 1);
        EXPECT_EQ(manager.LastResult(60), EResult::Ok);
        EXPECT_EQ(session->migrationHostPeerId, row.elected);
        EXPECT_EQ(session->hostCandidates.Count(), row.candidatesLeft);
        if (row.elected == -1)
        {
            EXPECT_EQ(session->sessionState, SessionState_InSession);
            EXPECT_EQ(manager.CountPosts("self internal::inEvent::HostMigrationEnd"), 1u);
        }
        else if (row.elected == 1)
            EXPECT_EQ(session->sessionState, SessionState_InSession);
        else
        {
            // A client rejoins the new host at once.
            EXPECT_EQ(session->sessionState, SessionState_Joining);
            EXPECT_EQ(link.routed.back(), "SessionReJoinRequestMessage " + std::to_string(10 + row.elected) + ">" +
                                              std::to_string(20 + row.elected));
        }
        manager.DestroySession(S32(session->GetSessionRefId()));
        manager.Clear();
    }
}

// A failed election ends the migration: the game hears the end (no host), then the leave with
// HOST_GONE.
TEST_F(MigrationTest, FailedMigrationEndsAndLeavesWithHostGone)
{
    Session* session = Make(1, 0, true);
    session->OnHostMigrationStart(-1, true, false, false, "lost", Invalid());
    session->OnRefuseHostCandidacy(60, 1);
    EXPECT_EQ(session->migrationHostPeerId, -1);
    manager.Clear();
    session->OnHostMigrationEnd();
    std::vector<std::string> game;
    std::vector<const Event*> gameEvents;
    for (size_t i = 0; i < manager.posts.size(); ++i)
        if (manager.posts[i].rfind("main 50 ", 0) == 0)
        {
            game.push_back(manager.posts[i]);
            gameEvents.push_back(manager.events[i]);
        }
    ASSERT_EQ(game, (std::vector<std::string>{"main 50 outEvent::HostMigrationEnd", "main 50 outEvent::Leave"}));
    EXPECT_EQ(static_cast<const outEvent::HostMigrationEnd&>(*gameEvents[0]).hostPeerId, -1);
    EXPECT_STREQ(static_cast<const outEvent::Leave&>(*gameEvents[1]).reason.CStr(), "Host migration failed.");
    EXPECT_FALSE(session->migrating);
    EXPECT_EQ(session->sessionState, SessionState_Leaving);
}

// The stream packer's record of a session is in migration mode from the start of its host
// migration to a successful end; a session the packer keeps no record of changes nothing.
TEST_F(MigrationTest, TheStreamPackerIsInMigrationModeWhileTheHostMigrates)
{
    Testing::StreamPackerRig rig;
    rig.Start();
    StreamPacker_Network& packer = rig.network;
    manager.SetStreamPacker(&packer);
    Session* session = Make(0, 0);
    Place(session, 1, ESessionStatus_Connected, 10);
    const S32 refId = S32(session->GetSessionRefId());
    ASSERT_EQ(rig.CreateSession(refId).GetCode(), EResult::Ok);
    Session* unrecorded = Make(0, 0);
    const S32 unrecordedId = S32(unrecorded->GetSessionRefId());

    session->OnHostMigrationStart(0, false, false, false, "", Invalid());
    unrecorded->OnHostMigrationStart(0, false, false, false, "", Invalid());
    EXPECT_TRUE(packer.GetSessionMigrationMode(refId));
    EXPECT_FALSE(packer.GetSessionMigrationMode(unrecordedId));
    session->OnAcceptHostCandidacy(60, 1);
    ASSERT_EQ(session->migrationHostPeerId, 0);
    EXPECT_TRUE(packer.GetSessionMigrationMode(refId)) << "still migrating";
    session->OnHostMigrationEnd();
    EXPECT_FALSE(session->migrating);
    EXPECT_FALSE(packer.GetSessionMigrationMode(refId));

    session->OnHostMigrationStart(0, false, false, false, "", Invalid());
    EXPECT_TRUE(packer.GetSessionMigrationMode(refId));
    packer.OnSessionLeave(refId);
    EXPECT_FALSE(packer.GetSessionMigrationMode(refId)) << "the record went with the session";
    EXPECT_EQ(packer.SetSessionMigrationMode(refId, true).GetCode(), EResult::Ok);
    EXPECT_FALSE(packer.GetSessionMigrationMode(refId));
    manager.SetStreamPacker(nullptr);
}

// The candidacy is answered once; answers outside a migration are ignored; each answer gives the
// requester Ok.
TEST_F(MigrationTest, CandidacyIsAnsweredOnce)
{
    Session* session = Make(1, 0, true);
    Place(session, 2, ESessionStatus_Connected, 10);
    session->OnAcceptHostCandidacy(60, 1);
    EXPECT_TRUE(Logged("Host candidacy accept ignored. Not in host migration."));
    session->OnHostMigrationStart(-1, false, false, false, "lost", Invalid());
    // A second start while the answer is pending changes nothing.
    session->OnHostMigrationStart(-1, false, false, false, "lost", Invalid());
    EXPECT_TRUE(Logged("OnHostMigrationStart. Pending. Waiting for HostCandidacy from client."));
    EXPECT_EQ(manager.CountPosts("main 50 outEvent::HostMigrationStart"), 1u);
    session->OnAcceptHostCandidacy(60, 2);
    EXPECT_EQ(session->migrationHostPeerId, 1);
    session->OnAcceptHostCandidacy(60, 3);
    session->OnRefuseHostCandidacy(60, 4);
    EXPECT_EQ(CountLogged("Host candidacy accept ignored."), 2u);
    EXPECT_TRUE(Logged("Host candidacy refused ignored."));
    EXPECT_EQ(session->migrationHostPeerId, 1);
    EXPECT_EQ(manager.CountPosts("60 ResultEvent"), 4u);
    EXPECT_EQ(manager.LastResult(60), EResult::Ok);
}

// The game's own list is taken as given, unknown and -1 entries skipped: peer 3 first though peer 2
// joined earlier; the same list on every peer elects the same host.
TEST_F(MigrationTest, CandidatesGivenByTheGameKeepTheirOrder)
{
    Session* session = Make(1, 0, true);
    Place(session, 2, ESessionStatus_Connected, 1);
    Place(session, 3, ESessionStatus_Connected, 2);
    session->OnHostMigrationStart(-1, false, false, false, "lost", Invalid());
    const S32 listed[] = {-1, 9, 3, 2};
    session->OnSetHostCandidacySessionPeerIdVector(listed, 4, 60, 1);
    EXPECT_TRUE(Logged("Host candidacy SetHostCandidacySessionPeerIdVector accepted."));
    EXPECT_EQ(manager.LastResult(60), EResult::Ok);
    EXPECT_EQ(session->migrationHostPeerId, 3);
    EXPECT_EQ(session->hostCandidates.Count(), 2u);
}

// The new host (local PeerId 0, the transfer target) declares the election once both peers are
// back, acknowledges it and ends the migration when it and both peers wait for the restart:
// at once when it restarts last, on the last WaitingRestart when it restarts first.
TEST_F(MigrationTest, NewHostEndsTheMigrationWhenEveryoneRestarted)
{
    for (const bool hostFirst : {false, true})
    {
        SCOPED_TRACE(hostFirst ? "host restarts first" : "host restarts last");
        Session* session = Make(0, 0);
        Place(session, 1, ESessionStatus_Connected, 10);
        Place(session, 2, ESessionStatus_Connected, 20);
        session->OnHostMigrationStart(0, false, false, false, "", Invalid());
        session->OnAcceptHostCandidacy(60, 1);
        ASSERT_EQ(session->migrationHostPeerId, 0);
        EXPECT_EQ(session->FindSessionPeer(1)->sessionStatus, ESessionStatus_HostMigration);
        // Restart before the election's acknowledgement is refused.
        session->OnRestart(60, 2);
        EXPECT_EQ(manager.LastResult(60), EResult::Failed);
        // Not yet everyone back: the update waits.
        session->Update(true);
        EXPECT_FALSE(session->hostElected);
        session->FindSessionPeer(1)->sessionStatus = ESessionStatus_Connected;
        session->FindSessionPeer(2)->sessionStatus = ESessionStatus_Connected;
        manager.Clear();
        session->Update(true);
        EXPECT_TRUE(session->hostElected);
        EXPECT_EQ(manager.posts, (std::vector<std::string>{"self internal::inEvent::HostElected"}));
        session->OnHostElected(nullptr);
        EXPECT_EQ(manager.CountPosts("main 50 outEvent::HostElected"), 1u);
        link.routed.clear();
        session->OnHostElectedAcknowledge(nullptr, 60, 3);
        EXPECT_EQ(manager.LastResult(60), EResult::Ok);
        EXPECT_EQ(link.routed, (std::vector<std::string>{"SessionHostElectedMessage 11>21",
                                                         "SessionHostElectedMessage 12>22"}));
        const Peer one = MakePeer(4001, 1);
        const Peer two = MakePeer(4002, 2);
        if (hostFirst)
        {
            session->OnRestart(60, 4);
            session->OnReceiveWaitingRestartMessage(one);
            EXPECT_TRUE(session->migrating);
            session->OnReceiveWaitingRestartMessage(two);
        }
        else
        {
            session->OnReceiveWaitingRestartMessage(one);
            session->OnReceiveWaitingRestartMessage(two);
            EXPECT_TRUE(session->migrating);
            session->OnRestart(60, 4);
        }
        EXPECT_FALSE(session->migrating);
        EXPECT_EQ(manager.CountPosts("main 50 outEvent::HostMigrationEnd"), 1u);
        EXPECT_EQ(link.routed.back(), "SessionExitHostMigrationMessage 12>22");
        manager.DestroySession(S32(session->GetSessionRefId()));
        manager.Clear();
        link.routed.clear();
    }
}

// A client waiting for peer 2 to host: a ReJoinRequest from peer 3 is delayed while the local peer
// is a candidate itself, refused (REFUSED) once it refused its candidacy; outside a migration it is
// delayed too.
TEST_F(MigrationTest, RejoinRequestToAPeerThatIsNotTheHost)
{
    const SessionReJoinRequestMessage request;
    const Peer three = MakePeer(4003, 3);
    for (const bool refused : {false, true})
    {
        Session* session = Make(1, 0, true);
        Place(session, 2, ESessionStatus_Connected, 1);
        Place(session, 3, ESessionStatus_Connected, 20);
        session->OnHostMigrationStart(-1, false, false, false, "lost", Invalid());
        if (refused)
            session->OnRefuseHostCandidacy(60, 1);
        else
            session->OnAcceptHostCandidacy(60, 1);
        ASSERT_EQ(session->migrationHostPeerId, 2);
        EXPECT_EQ(session->IsHostCandidate(1), !refused);
        link.routed.clear();
        session->OnReceiveReJoinRequestMessage(three, request);
        EXPECT_EQ(link.routed, (std::vector<std::string>{refused ? "SessionJoinRefuseMessage 13>23 '' REFUSED"
                                                                 : "SessionReJoinDelayMessage 13>23"}));
        manager.DestroySession(S32(session->GetSessionRefId()));
    }
    Session* calm = Make(1, 0);
    Place(calm, 3, ESessionStatus_Connected, 20);
    link.routed.clear();
    calm->OnReceiveReJoinRequestMessage(three, request);
    EXPECT_TRUE(Logged("ReJoinRequest - Not in host migration. Delay."));
    EXPECT_EQ(link.routed, (std::vector<std::string>{"SessionReJoinDelayMessage 13>23"}));
}

// The host's game hands the role on. Refused at once: to itself, with migration disabled
// (-999952, and the session stays), without a mesh (-999951), during a migration; to -1 it is
// accepted, every peer is told, and the requester is answered Ok when the migration ends with a
// host. The host ignores a HostTransfer message.
TEST_F(MigrationTest, HostTransfer)
{
    struct Row
    {
        const char* what;
        S32 transfer;
        bool migrationEnabled;
        U32 mesh;
        bool migrating;
        S32 result;
    };
    const Row refusals[] = {
        {"to itself", 0, true, 1, false, EResult::Failed},
        {"migration disabled", -1, false, 1, false, EResult::HostMigrationDisabled},
        {"no mesh", -1, true, 0, false, EResult::InvalidMigrationTopology},
        {"during a migration", -1, true, 1, true, EResult::Failed},
        {"to an unknown peer", 7, true, 1, false, EResult::Failed},
    };
    for (const Row& row : refusals)
    {
        SCOPED_TRACE(row.what);
        Session* session = Make(0, 0);
        Place(session, 1, ESessionStatus_Connected, 10);
        session->descriptor.hostMigrationEnabled.Set(row.migrationEnabled);
        session->descriptor.meshFlag.Set(row.mesh);
        session->migrating = row.migrating;
        link.routed.clear();
        EXPECT_EQ(session->OnTransferHost(row.transfer, false, "handover", Invalid(), 60, 1).GetCode(),
                  EResult::OkAsync);
        EXPECT_EQ(manager.LastResult(60), row.result);
        EXPECT_TRUE(link.routed.empty());
        EXPECT_EQ(session->sessionState, SessionState_InSession);
        EXPECT_FALSE(session->hostTransferPending);
        session->migrating = false;
        manager.DestroySession(S32(session->GetSessionRefId()));
        manager.Clear();
    }
    EXPECT_TRUE(Logged("Host migration disabled. Dissolving session."));

    Session* session = Make(0, 0);
    Place(session, 1, ESessionStatus_Connected, 10);
    SessionHostTransferMessage message;
    message.transferPeerId.Set(0xFFFFFFFF);
    session->OnReceiveHostTransferMessage(MakePeer(4001, 1), message);
    EXPECT_TRUE(Logged("Ignored HostTransfer message (PeerDescriptorId "));
    EXPECT_FALSE(session->migrating);

    link.routed.clear();
    EXPECT_EQ(session->OnTransferHost(-1, false, "handover", Invalid(), 60, 9).GetCode(), EResult::OkAsync);
    EXPECT_EQ(manager.LastResult(60), 0);
    EXPECT_EQ(link.routed, (std::vector<std::string>{"SessionHostTransferMessage 11>21"}));
    EXPECT_TRUE(session->migrating);
    session->OnAcceptHostCandidacy(61, 1);
    // The previous host ranks last: peer 1 hosts, the local peer rejoins it.
    EXPECT_EQ(session->migrationHostPeerId, 1);
    EXPECT_EQ(link.routed.back(), "SessionReJoinRequestMessage 11>21");
    session->OnHostMigrationEnd();
    EXPECT_EQ(manager.LastResult(60), EResult::Ok);
    EXPECT_FALSE(session->hostTransferPending);
    EXPECT_EQ(session->info.hostPeerId, 1);
}
} // namespace
} // namespace nimbral::sonvel::session

namespace nimbral::sonvel::session
{
namespace
{
// The migration's deadlines on the manager's clock (rejoin every 2000 ms, migration 20000 ms):
// a client whose elected host never answers resends its request until its attempts are gone and
// then elects the next candidate; a game that never answers about its candidacy has it refused at
// the deadline, not at the deadline itself; with time-outs off only the rejoin retries run. From
// three starts of the clock: far from its wrap, with the candidacy deadline past the wrap, and with
// the first rejoin deadline past it.
class MigrationDeadlineTest : public MigrationTest, public ::testing::WithParamInterface<U32>
{
};

INSTANTIATE_TEST_SUITE_P(Starts, MigrationDeadlineTest, ::testing::Values(1000u, 0xFFFFF000u, 0xFFFFADF7u));

TEST_P(MigrationDeadlineTest, RejoinRetriesAndMigrationDeadlines)
{
    const U32 start = GetParam();
    clock.now = start;
    Session* session = Make(1, 0, true);
    Place(session, 2, ESessionStatus_Connected, 1);
    Place(session, 3, ESessionStatus_Connected, 2);
    session->OnHostMigrationStart(-1, false, false, false, "lost", Invalid());
    // The candidacy deadline: not passed right after the start, nor when equal to now.
    for (const U32 elapsed : {1u, 20000u})
    {
        clock.now = start + elapsed;
        manager.Clear();
        session->Update(true);
        EXPECT_TRUE(manager.posts.empty()) << elapsed;
    }
    clock.now = start + 20001;
    session->Update(true);
    EXPECT_EQ(manager.posts, (std::vector<std::string>{"self inEvent::RefuseHostCandidacy"}));
    EXPECT_TRUE(Logged("Host candidacy timeout."));
    link.routed.clear();
    session->OnRefuseHostCandidacy(-1, 0);
    ASSERT_EQ(session->migrationHostPeerId, 2);
    EXPECT_EQ(session->rejoinAttempts, 12);
    // One request at the election, none again before its 2000 ms have passed, then one every
    // 2000 ms while attempts remain.
    EXPECT_EQ(link.routed.size(), 1u);
    session->Update(false);
    EXPECT_EQ(link.routed.size(), 1u);
    link.routed.clear();
    for (int retry = 0; retry < 12; ++retry)
    {
        clock.now += 2001;
        session->Update(false);
    }
    EXPECT_EQ(link.routed.size(), 12u);
    EXPECT_EQ(session->rejoinAttempts, 0);
    manager.Clear();
    clock.now += 2001;
    session->Update(false);
    EXPECT_TRUE(Logged("Rejoin attempts expired - restarting."));
    EXPECT_FALSE(session->IsHostCandidate(2));
    EXPECT_EQ(manager.posts, (std::vector<std::string>{"self internal::inEvent::HostMigrationStart"}));
    // The re-election picks the next candidate, peer 3.
    session->OnHostMigrationStart(-1, false, false, false, "", Invalid());
    EXPECT_EQ(session->migrationHostPeerId, 3);
    // A client past its migration deadline re-elects too.
    manager.Clear();
    clock.now += 20001;
    session->Update(true);
    EXPECT_TRUE(Logged("Host migration timeout - restarting."));
    EXPECT_FALSE(session->IsHostCandidate(3));
    EXPECT_EQ(manager.CountPosts("self internal::inEvent::HostMigrationStart"), 1u);
}
} // namespace
} // namespace nimbral::sonvel::session

#include "nimbral/protocol/ProtocolClasses.hpp"
#include "nimbral/session/PlayerManager_Main.hpp"
#include "nimbral/session/SessionManager_Main.hpp"
#include "nimbral/session/SessionManager_Network.hpp"
#include "nimbral/session/SessionTableParts.hpp"
#include "nimbral/session/SessionTimeManager_Network.hpp"
#include "nimbral/sonvel/descriptors/DefaultPlayer.hpp"
#include "nimbral/sonvel/engine/Engine.hpp"
#include "nimbral/sonvel/events/SessionProtocolEvents.hpp"
#include "nimbral/testing/CapturingLogContext.hpp"
#include "nimbral/testing/PeerManagerHost.hpp"
#include "nimbral/testing/ProtocolFactory.hpp"
#include "nimbral/testing/RecordingSessionManager.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace nimbral::sonvel::session
{
namespace
{
using Testing::ManualClock;

class RecordingLink : public SessionPeerLink
{
public:
    // The receiver's reference id a message carries ("-" for those addressed by session id).
    static std::string Receiver(DataContainer& message)
    {
        if (!IsA<SessionRefIdBaseMessage>(message))
            return "-";
        return std::to_string(static_cast<SessionRefIdBaseMessage&>(message).sessionRefId.Get());
    }
    EResult DropPeer(U16 connectionId) noexcept override
    {
        dropped.push_back(connectionId);
        return EResult(EResult::Ok);
    }
    EResult DropPeer(const PeerDescriptor&, U64) noexcept override
    {
        ++droppedByPeer;
        return EResult(EResult::Ok);
    }
    EResult SendSessionMessage(const PeerDescriptor& peer, U64 secureKey, U32 sessionRefId,
                               DataContainer& message) noexcept override
    {
        const std::string name = message.GetType().GetName();
        sent.push_back(name.substr(name.rfind(':') + 1) + " to " +
                       std::to_string(peer.address.Get().GetPort()) + " key " + std::to_string(secureKey) +
                       " session " + std::to_string(sessionRefId) + " receiver " + Receiver(message));
        return EResult(EResult::Ok);
    }
    EResult SendSessionMessageOnConnection(U16 connectionId, U32 sessionRefId,
                                           DataContainer& message) noexcept override
    {
        const std::string name = message.GetType().GetName();
        sent.push_back(name.substr(name.rfind(':') + 1) + " on " + std::to_string(connectionId) +
                       " session " + std::to_string(sessionRefId));
        std::string line =
            name.substr(name.rfind(':') + 1) + " " + std::to_string(connectionId) + ">" + Receiver(message);
        if (IsA<SessionJoinRefuseMessage>(message))
        {
            const auto& refuse = static_cast<const SessionJoinRefuseMessage&>(message);
            const char* reasonId = refuse.reasonId.Get().GetText();
            line += std::string(" '") + refuse.reason.Get().CStr() + "' " + (reasonId ? reasonId : "");
        }
        if (IsA<SessionJoinRequestMessage>(message) &&
            static_cast<const SessionJoinRequestMessage&>(message).joinAttachment.Get())
            line += " with attachment";
        routed.push_back(line);
        return EResult(EResult::Ok);
    }
    EResult ReachPeer(const PeerDescriptor& peer, U64, U32, bool) noexcept override
    {
        reached.push_back(peer.address.Get().GetPort());
        return EResult(EResult::Ok);
    }
    U16 FindConnectionId(const PeerDescriptor&, U64) const noexcept override { return connection; }
    std::vector<U16> dropped;
    int droppedByPeer = 0;
    std::vector<std::string> sent;
    // "<class> <connection id>><receiver's reference id>" for each message sent on a connection (a
    // join refusal adds its reason and reason id, a join request " with attachment" when it has one).
    std::vector<std::string> routed;
    // The ports of the peers asked to be reached, and the connection every peer is found on.
    std::vector<U16> reached;
    U16 connection = InvalidConnectionId;
};

using Peer = CopyableContainer<PeerDescriptor>;

Peer MakePeer(const char* address, U16 port, U8 guid, U8 nat = 0)
{
    Peer peer;
    IpAddress ip;
    ip.SetAddressText(address, port);
    peer.address.Set(ip);
    peer.peerGuid.Set(&guid, 1);
    peer.natType.Set(nat);
    return peer;
}

SessionDescriptor MakeDescriptor(U8 id, U64 key)
{
    SessionDescriptor descriptor;
    descriptor.sessionId.Set(&id, 1);
    descriptor.secureKey.Get().value.Set(key);
    return descriptor;
}

class SessionTest : public ::testing::Test
{
protected:
    void SetUp() override { log.mLogger.SetGlobalLevel(3); }

    Testing::CapturingLogContext log;
    ManualClock clock;
    RecordingLink link;
    SessionManager_Network manager{&log, clock, link};
    SecureKey key;
    Peer peer = MakePeer("127.0.0.3", 3074, 7);

    bool Logged(const std::string& text) const
    {
        for (const auto& line : log.mLines)
            if (line.text.find(text) != std::string::npos)
                return true;
        return false;
    }
};

// One record shared by two sessions, the death row, coming back in time and expiring, from a
// given start time (the clock wraps in the second case).
void RunDeathRow(SessionTest& test, SessionManager_Network& manager, ManualClock& clock, RecordingLink& link,
                 const PeerDescriptor& peer, const SecureKey& key, U32 start)
{
    clock.now = start;
    PeerInfo* first = manager.AddPeer(12, peer, key);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(manager.AddPeer(12, peer, key), first);
    EXPECT_EQ(first->refCount, 2);

    EXPECT_EQ(manager.DropPeer(12, peer, key).GetCode(), EResult::Ok);
    EXPECT_EQ(first->refCount, 1);
    EXPECT_TRUE(manager.GetLivePeers().Contains(first));
    EXPECT_EQ(manager.DropPeer(12, peer, key).GetCode(), EResult::Ok);
    EXPECT_TRUE(manager.GetDeathRow().Contains(first));
    EXPECT_FALSE(manager.GetLivePeers().Contains(first));
    // A second drop of a record on the death row fails and keeps its expiry.
    const U32 expiry = first->deathRowExpiry;
    EXPECT_EQ(expiry, start + 5000);
    EXPECT_EQ(manager.DropPeer(12, peer, key).GetCode(), EResult::Failed);
    EXPECT_EQ(first->deathRowExpiry, expiry);
    // Swept within the grace period it stays, also while its expiry lies past the clock's wrap
    // and now does not (from 0xFFFFF000 the expiry is 0x388).
    for (const U32 elapsed : {0u, 1u, 4000u})
    {
        clock.now = start + elapsed;
        manager.UpdateDeathRow();
        EXPECT_TRUE(manager.GetDeathRow().Contains(first)) << "swept " << elapsed << " ms after the drop";
        EXPECT_TRUE(link.dropped.empty());
    }

    // Taken back before expiry: the same record, live, one hold, its connection untouched.
    clock.now = start + 4000;
    EXPECT_EQ(manager.AddPeer(12, peer, key), first);
    EXPECT_EQ(first->refCount, 1);
    manager.UpdateDeathRow();
    EXPECT_TRUE(link.dropped.empty());

    // Dropped again: still there at the expiry itself, gone at the first sweep after.
    EXPECT_EQ(manager.DropPeer(12, peer, key).GetCode(), EResult::Ok);
    clock.now = start + 4000 + 5000;
    manager.UpdateDeathRow();
    EXPECT_EQ(manager.GetDeathRow().count, 1u);
    EXPECT_TRUE(link.dropped.empty());
    clock.now += 1;
    manager.UpdateDeathRow();
    manager.UpdateDeathRow();
    EXPECT_EQ(manager.GetDeathRow().count, 0u);
    EXPECT_EQ(link.dropped, std::vector<U16>{12});
    (void)test;
}

TEST_F(SessionTest, DeathRowKeepsARecordForItsGracePeriod)
{
    RunDeathRow(*this, manager, clock, link, peer, key, 1000);
}

TEST_F(SessionTest, DeathRowExpiryIsSafeAcrossTheClockWrap)
{
    RunDeathRow(*this, manager, clock, link, peer, key, 0xFFFFF000u);
}

TEST_F(SessionTest, GoneAndLocalPeersAreNeverDroppedAtThePeerManager)
{
    PeerInfo* local = manager.AddPeer(LocalConnectionId, MakePeer("127.0.0.2", 3074, 1), key);
    PeerInfo* gone = manager.AddPeer(5, peer, key);
    gone->flags |= PeerInfo::PEER_GONE;
    manager.DropPeer(LocalConnectionId, local->peerDescriptor, key);
    manager.DropPeer(5, peer, key);
    clock.now = 7000;
    manager.UpdateDeathRow();
    EXPECT_EQ(manager.GetDeathRow().count, 0u);
    EXPECT_TRUE(link.dropped.empty());
}

TEST_F(SessionTest, DropByPeerAndUnknownPeersAndExtension)
{
    PeerInfo* record = manager.AddPeer(9, peer, key);
    // InvalidConnectionId finds the record by peer and key.
    EXPECT_EQ(manager.DropPeer(InvalidConnectionId, peer, key).GetCode(), EResult::Ok);
    EXPECT_TRUE(manager.GetDeathRow().Contains(record));
    // An unknown peer goes straight to the peer manager.
    manager.DropPeer(InvalidConnectionId, MakePeer("127.0.0.9", 1, 9), key);
    manager.DropPeer(77, peer, key);
    EXPECT_EQ(link.droppedByPeer, 1);
    EXPECT_EQ(link.dropped, std::vector<U16>{77});
    EXPECT_TRUE(Logged("SessionManager::DropPeer - Unknown Peer! "));

    clock.now = 3000;
    EXPECT_EQ(manager.ExtendPeerDeathrow(peer, key).GetCode(), EResult::Ok);
    EXPECT_EQ(record->deathRowExpiry, 8000u);
    EXPECT_EQ(manager.ExtendPeerDeathrow(MakePeer("127.0.0.9", 1, 9), key).GetCode(), EResult::Ok);
    // The key is part of the identity; log lines never show it.
    SecureKey other;
    other.value.Set(0x1234);
    manager.ExtendPeerDeathrow(peer, other);
    EXPECT_EQ(record->deathRowExpiry, 8000u);
    EXPECT_TRUE(Logged("(SecureKey ***)"));
}

TEST(IdPoolTest, HandsOutTheLongestFreeIdFirst)
{
    IdPool pool(3);
    U32 ids[3] = {};
    for (U32& id : ids)
        ASSERT_FALSE(pool.Take(id).HasFailed());
    EXPECT_EQ(ids[0], 0u);
    EXPECT_EQ(ids[1], 1u);
    EXPECT_EQ(ids[2], 2u);
    U32 id = 99;
    EXPECT_EQ(pool.Take(id).GetCode(), EResult::Failed);
    EXPECT_EQ(id, 99u);
    EXPECT_FALSE(pool.Return(1).HasFailed());
    EXPECT_FALSE(pool.Return(0).HasFailed());
    EXPECT_EQ(pool.Return(0).GetCode(), EResult::Failed);
    EXPECT_EQ(pool.Count(), 2u);
    EXPECT_EQ(pool.Size(), 3u);
    pool.Take(id);
    EXPECT_EQ(id, 1u);
    pool.Take(id);
    EXPECT_EQ(id, 0u);
}

TEST_F(SessionTest, ExitKeepsTheFirstReasonAndShutdownReleasesPeers)
{
    Session* session = manager.CreateSession(-1, MakeDescriptor(1, 0));
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->GetSessionRefId(), 0u);
    session->info.localPeerId = 0;
    SessionPeer* local = session->AddSessionPeer(0, MakePeer("127.0.0.2", 3074, 1));
    SessionPeer* remote = session->AddSessionPeer(1, peer);
    session->AttachPeerInfo(*local, LocalConnectionId);
    session->AttachPeerInfo(*remote, 4);
    local->sessionStatus = remote->sessionStatus = ESessionStatus_Connected;

    session->ExitSession("Connection timeout", NameId("CONNECTION_TIMED_OUT"));
    session->ExitSession("Other", NameId("OTHER"));
    EXPECT_STREQ(session->exitReason.CStr(), "Connection timeout");
    EXPECT_EQ(session->exitReasonId, NameId("CONNECTION_TIMED_OUT"));
    EXPECT_EQ(session->sessionState, SessionState_Leaving);
    EXPECT_EQ(local->sessionStatus, ESessionStatus_Connected);
    EXPECT_EQ(remote->sessionStatus, ESessionStatus_Disconnected);
    EXPECT_TRUE(Logged("Ignored exit session (Reason Other)"));

    EXPECT_EQ(manager.DestroySession(0).GetCode(), EResult::Ok);
    EXPECT_EQ(manager.GetLivePeers().count, 0u);
    EXPECT_EQ(manager.GetDeathRow().count, 2u);
    EXPECT_EQ(manager.CreateSession(-1, MakeDescriptor(2, 0))->GetSessionRefId(), 1u);
}

// Keeps the internal events and counts the internal leaves.
class TicketManager : public SessionManager_Network
{
public:
    using SessionManager_Network::SessionManager_Network;
    ~TicketManager() override
    {
        for (Event* event : events)
            Event::Destroy(event);
    }
    void PostNetworkEvent(Event* event) noexcept override { events.push_back(event); }
    void NotifyInternalLeave(Session&, const char*, const NameId&) noexcept override { ++leaves; }
    std::vector<Event*> events;
    int leaves = 0;
};

// A leaving host answers its ticket requests front to back: a waiting one is refused and closed,
// an accepted or distributed one only closed, a new or finished one neither; a remote requester
// is reached under its own record's key when it is a peer of the session, else the session's; a
// local one hears through internal events. A member's leave answers nothing; shutdown removes the
// requests and gives their ids back.
TEST_F(SessionTest, LeavingHostAnswersItsTicketRequests)
{
    TicketManager tickets(&log, clock, link);
    Session* session = tickets.CreateSession(-1, MakeDescriptor(9, 500));
    ASSERT_NE(session, nullptr);
    session->info.localPeerId = session->info.hostPeerId = 0;
    SessionPeer* member = session->AddSessionPeer(1, MakePeer("127.0.0.3", 4001, 1));
    SecureKey memberKey;
    memberKey.value.Set(77);
    member->peerInfo = tickets.AddPeer(4, member->peerDescriptor, memberKey);

    const struct
    {
        U16 port;
        S32 state;
        bool local;
    } requests[] = {{4000, TicketRequest_New, false},         {4001, TicketRequest_Received, false},
                    {4002, TicketRequest_Accepted, false},    {4003, TicketRequest_Finished, false},
                    {4004, TicketRequest_Distributed, false}, {4005, TicketRequest_Received, true}};
    for (const auto& entry : requests)
    {
        IncomingTicketRequest* request =
            session->AddIncomingTicketRequest(MakePeer("127.0.0.3", entry.port, 1));
        ASSERT_NE(request, nullptr);
        request->state = entry.state;
        request->local = entry.local;
        request->peerSessionRefId = entry.port - 3990;
    }
    EXPECT_EQ(session->AddIncomingTicketRequest(MakePeer("127.0.0.3", 4000, 1)), nullptr);
    EXPECT_EQ(session->incomingTicketRequests[5]->id, 5u);
    ASSERT_NE(session->AddOutgoingTicketRequest(MakePeer("127.0.0.3", 4000, 1)), nullptr);
    EXPECT_EQ(session->ticketRequestIds.Count(), 32u - 7u);

    EXPECT_EQ(session->Leave("Leaving", NameId("USER_LEFT")).GetCode(), EResult::Ok);
    const std::vector<std::string> expected = {
        "SessionRefuseTicketRequestMessage to 4001 key 77 session 0 receiver 11",
        "SessionCloseTicketRequestMessage to 4001 key 77 session 0 receiver 11",
        "SessionCloseTicketRequestMessage to 4002 key 500 session 0 receiver 12",
        "SessionCloseTicketRequestMessage to 4004 key 500 session 0 receiver 14"};
    EXPECT_EQ(link.sent, expected);
    ASSERT_EQ(tickets.events.size(), 2u);
    const auto& refused =
        static_cast<const internal::inEvent::ReceiveRefuseTicketRequest&>(*tickets.events[0]);
    ASSERT_TRUE(IsA<internal::inEvent::ReceiveRefuseTicketRequest>(refused));
    EXPECT_STREQ(refused.text.CStr(), "Leaving");
    EXPECT_EQ(refused.sessionRefId, 15);
    EXPECT_TRUE(refused.peer.IsSamePeer(MakePeer("127.0.0.3", 4005, 1)));
    EXPECT_TRUE(IsA<internal::inEvent::ReceiveCloseTicketRequest>(*tickets.events[1]));
    EXPECT_TRUE(Logged("(SRefId 0) Sending ReceiveRefuseTicketRequest (PeerSessionRefId 15)"));
    EXPECT_TRUE(Logged("(SRefId 0) Sending ReceiveCloseTicketRequest (PeerSessionRefId 15)"));
    EXPECT_TRUE(session->incomingTicketRequests.IsEmpty());
    EXPECT_EQ(session->sessionState, SessionState_Leaving);
    EXPECT_EQ(tickets.leaves, 1);
    session->Leave("Again", NameId("USER_LEFT"));
    EXPECT_EQ(tickets.leaves, 1);

    // A member's leave leaves its requests to the shutdown.
    Session* joined = tickets.CreateSession(-1, MakeDescriptor(10, 600));
    joined->info.localPeerId = 1;
    joined->info.hostPeerId = 0;
    joined->AddIncomingTicketRequest(MakePeer("127.0.0.3", 4001, 1))->state = TicketRequest_Received;
    link.sent.clear();
    joined->Leave("Leaving", NameId("USER_LEFT"));
    EXPECT_TRUE(link.sent.empty());
    EXPECT_EQ(joined->incomingTicketRequests.Count(), 1u);
    EXPECT_EQ(joined->keys.Count(), 1u);
    joined->Shutdown();
    EXPECT_TRUE(joined->incomingTicketRequests.IsEmpty());
    EXPECT_TRUE(joined->keys.IsEmpty());
    EXPECT_EQ(joined->ticketRequestIds.Count(), 32u);
    EXPECT_TRUE(link.sent.empty());
}

// The session manager's event entry: nothing is taken before the engine half has started; then a
// creation makes a session in session, a handler is set on an existing session only, the game's
// ticket requests reach an existing session only, and other kinds are not implemented.
TEST_F(SessionTest, EventEntryOfTheNetworkHalf)
{
    struct Owner : EngineHalf
    {
        bool started = false;
        bool IsStarted() const noexcept override { return started; }
    } owner;
    manager.AttachCore(nullptr, &owner);
    inEvent::Create create;
    EXPECT_EQ(manager.OnEvent(create).GetCode(), EResult::Ok);
    EXPECT_TRUE(manager.GetSessions().IsEmpty());
    owner.started = true;
    EXPECT_EQ(manager.OnEvent(create).GetCode(), EResult::OkAsync);
    Session* created = manager.FindSession(0);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->sessionState, SessionState_InSession);
    // Only a creation that asks for it becomes the home session.
    EXPECT_EQ(manager.GetHomeSessionRefId(), -1);
    inEvent::Create home;
    home.homeSession = true;
    EXPECT_EQ(manager.OnEvent(home).GetCode(), EResult::OkAsync);
    EXPECT_EQ(manager.GetHomeSessionRefId(), 1);

    inEvent::SetSessionHandler handler;
    handler.sessionRefId = 0;
    handler.handlerRefId = 42;
    EXPECT_EQ(manager.OnEvent(handler).GetCode(), EResult::OkAsync);
    EXPECT_EQ(created->handlerRefId, 42);
    handler.sessionRefId = 3;
    EXPECT_EQ(manager.OnEvent(handler).GetCode(), EResult::Failed);
    EXPECT_TRUE(
        Logged("SessionManager_Network::OnSetSessionHandler - Session does not exist. (SessionRefId 3)."));

    // The game's ticket requests reach the session they name (answered later), or fail.
    inEvent::RefuseTicketRequest refuse;
    inEvent::DistributeTicket distribute;
    inEvent::RemoveTicket remove;
    for (inEvent::Event* request : std::initializer_list<inEvent::Event*>{&refuse, &distribute, &remove})
    {
        SCOPED_TRACE(request->GetType().GetName());
        request->sessionRefId = 0;
        EXPECT_EQ(manager.OnEvent(*request).GetCode(), EResult::OkAsync);
        request->sessionRefId = 3;
        EXPECT_EQ(manager.OnEvent(*request).GetCode(), EResult::Failed);
    }

    internal::inEvent::SessionDeleted other;
    EXPECT_EQ(manager.OnEvent(other).GetCode(), EResult::NotImplemented);
    EXPECT_TRUE(Logged("SessionManager_Network::NetInvoke - Unknown Event."));
}

// A session back in the idle state has finished: the update removes it and its clock, and its
// reference id is handed out again only after every id ahead of it in the pool.
TEST_F(SessionTest, UpdateRemovesFinishedSessions)
{
    SessionTimeManager_Network times(&log, clock);
    manager.SetTimeManager(&times);
    for (int i = 0; i < 3; ++i)
        manager.CreateSession(-1, MakeDescriptor(U8(i), 0))->sessionState = SessionState_InSession;
    times.AddSessionTime(1, true);
    manager.FindSession(1)->sessionState = SessionState_Idle;
    manager.Update();
    EXPECT_EQ(manager.FindSession(1), nullptr);
    EXPECT_NE(manager.FindSession(0), nullptr);
    EXPECT_NE(manager.FindSession(2), nullptr);
    EXPECT_EQ(times.GetSessionTime(1), nullptr);
    EXPECT_TRUE(Logged("SessionManager_Network::Update - Removing session data (SessionRefId 1)"));
    EXPECT_EQ(manager.CreateSession(-1, MakeDescriptor(9, 0))->GetSessionRefId(), 3u);
}

TEST(SessionPeerTest, StatusNames)
{
    SessionPeer peer(1, PeerDescriptor());
    const std::pair<S32, const char*> sessions[] = {{0, "ESessionStatus_JoinRequest"},
                                                    {3, "ESessionStatus_Connected"},
                                                    {7, "ESessionStatus_Unknown"},
                                                    {8, "Invalid session status"},
                                                    {-1, "Invalid session status"}};
    for (const auto& [status, name] : sessions)
    {
        peer.sessionStatus = status;
        EXPECT_STREQ(peer.GetSessionStatusName().CStr(), name);
    }
    EXPECT_STREQ(peer.GetConnectionStatusName().CStr(), "No peer info");
    PeerInfo info(PeerDescriptor(), SecureKey(), 3);
    peer.peerInfo = &info;
    const std::pair<S32, const char*> connections[] = {{0, "EConnectionStatus_Connected"},
                                                       {2, "EConnectionStatus_Unknown"},
                                                       {3, "Invalid connection status"}};
    for (const auto& [status, name] : connections)
    {
        info.connectionStatus = status;
        EXPECT_STREQ(peer.GetConnectionStatusName().CStr(), name);
    }
}

TEST_F(SessionTest, HostCandidateOrderings)
{
    Session* session = manager.CreateSession(5, MakeDescriptor(1, 0));
    // id: host order, NAT type, links, join time.
    struct Row
    {
        S32 id;
        U32 order;
        U8 nat;
        U32 links;
        U64 joined;
    };
    const Row rows[] = {
        {1, 1, 1, 0, 50}, {2, 1, 3, 1, 40}, {3, 1, 3, 2, 60}, {4, 0, 0, 0, 90}, {5, 1, 1, 2, 30}};
    for (const Row& row : rows)
    {
        SessionPeer* p =
            session->AddSessionPeer(row.id, MakePeer("127.0.0.4", U16(100 + row.id), U8(row.id), row.nat));
        session->AttachPeerInfo(*p, U16(row.id))->connectionStatus = EConnectionStatus_Connected;
        p->sessionStatus = ESessionStatus_Connected;
        p->hostOrder = row.order;
        p->joinTime = row.joined;
        for (U32 i = 0; i < row.links; ++i)
            p->links.Insert(S32(10 + i));
    }
    const std::pair<U32, std::vector<S32>> expected[] = {
        {1, {4, 5, 2, 1, 3}}, {2, {4, 5, 3, 2, 1}}, {3, {4, 2, 3, 5, 1}}, {4, {4, 3, 2, 5, 1}}};
    for (const auto& [kind, order] : expected)
    {
        Vorn::Vector<SessionPeer*> candidates;
        for (const auto& entry : session->GetPeers())
            candidates.PushBack(entry.second);
        Session::OrderHostCandidates(candidates, kind, 10);
        std::vector<S32> got;
        for (SessionPeer* p : candidates)
            got.push_back(p->peerId);
        EXPECT_EQ(got, order) << "kind " << kind;
    }
    // A candidate whose connection is down is dropped; the list is cut to the count.
    session->FindSessionPeer(4)->peerInfo->connectionStatus = EConnectionStatus_Disconnected;
    Vorn::Vector<SessionPeer*> candidates;
    session->BuildHostCandidates(candidates, 3, 1, false);
    Session::OrderHostCandidates(candidates, 1, 2);
    ASSERT_EQ(candidates.Count(), 2u);
    EXPECT_EQ(candidates[0]->peerId, 3);
    EXPECT_EQ(candidates[1]->peerId, 5);
    session->BuildHostCandidates(candidates, 3, 1, true);
    ASSERT_EQ(candidates.Count(), 2u);
    EXPECT_EQ(candidates[1]->hostOrder, 2u);
}

TEST_F(SessionTest, LookupsAndPredicates)
{
    Session* high = manager.CreateSession(9, MakeDescriptor(4, 0));
    Session* low = manager.CreateSession(2, MakeDescriptor(4, 0));
    ASSERT_TRUE(high && low);
    EXPECT_EQ(manager.FindSession(low->GetSessionId()), low);
    EXPECT_EQ(manager.FindSession(S32(50)), nullptr);
    EXPECT_TRUE(Logged("Could not find session (SessionRefId 50)."));
    EXPECT_EQ(manager.CreateSession(9, MakeDescriptor(5, 0)), nullptr);

    // No host known: the all-ones id is never the host.
    EXPECT_FALSE(low->IsHostPeerId(-1));
    low->info.hostPeerId = 1;
    low->migrationHostPeerId = 2;
    EXPECT_TRUE(low->IsHostPeerId(1));
    low->migrating = true;
    EXPECT_FALSE(low->IsHostPeerId(1));
    EXPECT_TRUE(low->IsHostPeerId(2));

    SessionPeer a(1, peer), b(2, peer);
    a.joinTime = b.joinTime = 77;
    EXPECT_FALSE(Session::JoinedBefore(a, b));
    EXPECT_FALSE(Session::JoinedBefore(b, a));

    // A descriptor with the same address and GUID but other texts is the same peer.
    SessionPeer* known = low->AddSessionPeer(3, peer);
    Peer same = peer;
    same.natDescription.Set("open");
    EXPECT_EQ(low->FindSessionPeer(same), known);
    EXPECT_FALSE(low->IsPeerConnected(same));
    low->AttachPeerInfo(*known, 21)->connectionStatus = EConnectionStatus_Connected;
    EXPECT_TRUE(low->IsPeerConnected(same));
    EXPECT_TRUE(low->IsConnectionIdConnected(21));
    EXPECT_FALSE(low->IsAllPeerDisconnected());

    known->sessionStatus = ESessionStatus_Joining;
    EXPECT_FALSE(low->IsAllPeerMigrated());
    known->sessionStatus = ESessionStatus_Connected;
    EXPECT_TRUE(low->IsAllPeerMigrated());
    EXPECT_FALSE(low->IsAllPeerDiscoveredReply());
    EXPECT_TRUE(Logged("IsAllPeerDiscoveredReply failed."));
    known->flags1 |= SessionPeer::DISCOVERED_REPLY;
    EXPECT_TRUE(low->IsAllPeerDiscoveredReply());
}

TEST_F(SessionTest, MainThreadCopiesOfTheSummaries)
{
    Session* session = manager.CreateSession(4, MakeDescriptor(9, 0));
    session->info.hostPeerId = 3;
    SessionManager_Main main;
    main.SetSessionInfo(session->info);
    SessionInfo copy;
    ASSERT_TRUE(main.GetSessionInfo(copy, 4));
    EXPECT_EQ(copy.hostPeerId, 3);
    EXPECT_EQ(copy.sessionId.Count(), 1u);
    EXPECT_FALSE(main.GetSessionInfo(copy, 5));
    EXPECT_EQ(main.Clear().GetCode(), EResult::Ok);
    EXPECT_FALSE(main.GetSessionInfo(copy, 4));
}

TEST_F(SessionTest, ProtocolTrace)
{
    Session* session = manager.CreateSession(0, MakeDescriptor(1, 0));
    session->info.hostPeerId = 1;
    session->AddSessionPeer(1, MakePeer("127.0.0.2", 3074, 1));
    session->AddSessionPeer(2, MakePeer("127.0.0.3", 3075, 2));
    EXPECT_STREQ(session->FormatProtocolTrace(1, Trace_Broadcasts, -1, "SessionTable", nullptr).CStr(),
                 "Host 127.0.0.2:3074 broadcasts 'SessionTable'");
    const Peer other = MakePeer("127.0.0.3", 3075, 2);
    EXPECT_STREQ(session->FormatProtocolTrace(2, Trace_Receives, 8, "Kick", &other).CStr(),
                 "Peer 127.0.0.3:3075 receives 'Peer having id 8 Kick' from Peer 127.0.0.3:3075");
}
} // namespace
} // namespace nimbral::sonvel::session

namespace nimbral::sonvel::session
{
namespace
{
TEST(SessionTablePartsTest, CompleteWhenTheFirstPartsCountHasArrived)
{
    ObjectFactory factory;
    ASSERT_FALSE(RegisterDefaultFactoryEntry<SessionTableMessage>(factory).HasFailed());
    SessionTableParts parts(factory);
    EXPECT_FALSE(parts.IsComplete());
    EXPECT_EQ(parts.GetVersion(), SessionTableParts::NO_VERSION);
    // Parts 2, 0 and 1 of version 7, each naming three parts.
    for (U32 index : {2u, 0u, 1u})
    {
        auto* part =
            static_cast<SessionTableMessage*>(factory.Create(GetFactoryTypeId<SessionTableMessage>()));
        ASSERT_NE(part, nullptr);
        part->version.Set(7);
        part->part.Set(index);
        part->partCount.Set(3);
        part->entries[0].Get().peerId.Set(10 * index);
        part->entries[1].Get().peerId.Set(10 * index + 1);
        int visited = 0;
        parts.ForEachEntry([&](const SessionTableEntry&) { ++visited; });
        EXPECT_EQ(visited, 0);
        parts.Add(part);
    }
    EXPECT_TRUE(parts.IsComplete());
    EXPECT_EQ(parts.GetVersion(), 7u);
    std::vector<U32> ids;
    parts.ForEachEntry([&](const SessionTableEntry& entry) { ids.push_back(entry.peerId.Get()); });
    EXPECT_EQ(ids, (std::vector<U32>{20, 21, 0, 1, 10, 11}));
    parts.Clear();
    EXPECT_FALSE(parts.IsComplete());
}
// Keeps what the sessions post as "<handler> <class>" lines ("main" marks the main thread's
// dispatcher, "self" the manager's own handler) with the events themselves.
class PostingManager : public Testing::RecordingSessionManager
{
public:
    using RecordingSessionManager::RecordingSessionManager;
    template <class T>
    const T& Last() const
    {
        EXPECT_TRUE(!events.empty() && IsA<T>(*events.back()));
        return static_cast<const T&>(*events.back());
    }
};

// Observer 10, no LAN manager, chatter manager 30, player manager 40, main half 70; the game's
// handler is 50 and requesters are 60.
class NotificationTest : public SessionTest
{
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        SessionManager::Observers observers;
        observers.observer = 10;
        observers.chatterManager = 30;
        observers.playerManager = 40;
        posting.SetObservers(observers);
        posting.SetMainHandlerId(70);
    }
    // A session this peer created, with the game's handler set and the posts of its creation
    // forgotten.
    Session* Created(S32 sessionRefId, U8 id = 5, U64 key = 0)
    {
        Session* session = posting.CreateSession(sessionRefId, MakeDescriptor(id, key));
        EXPECT_NE(session, nullptr);
        session->OnCreate(0, -1, 0);
        session->handlerRefId = 50;
        posting.Clear();
        return session;
    }
    using Posts = std::vector<std::string>;
    // Containers held by type (descriptors in messages, table parts) are made by the protocol's
    // factory, which outlives the sessions.
    Testing::ProtocolFactory protocol;
    PostingManager posting{&log, clock, link};
};

// The creator's side: the local peer becomes host with PeerId 0, the main half gets the summary,
// the receivers hear of the creation in their order and the requester gets its result; a later
// SessionCreated reports nothing (one flag for both). The home session tells only the player
// manager.
TEST_F(NotificationTest, CreationIsReportedOnceAndTheHomeSessionTellsOnlyThePlayerManager)
{
    Session* session = posting.CreateSession(-1, MakeDescriptor(5, 0));
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->OnCreate(1234, 60, 0x77).GetCode(), EResult::OkAsync);
    EXPECT_EQ(posting.posts,
              (Posts{"70 internal::inEvent::SetSessionInfo", "10 internal::inEvent::SessionCreated",
                     "30 internal::inEvent::SessionCreated", "main 60 resultEvent::Create",
                     "40 internal::inEvent::SessionCreated"}));
    // Each SessionCreated carries what the creation's answer carries: a copy of the descriptor,
    // the local peer as host, the summary of the session 0 (id byte 5, mesh flag 1).
    for (const size_t at : {size_t(1), size_t(2), size_t(4)})
    {
        const auto& created = static_cast<const internal::inEvent::SessionCreated&>(*posting.events[at]);
        EXPECT_EQ(created.sessionRefId, 0) << at;
        ASSERT_NE(created.GetSessionDescriptor(), nullptr) << at;
        EXPECT_NE(created.descriptor.Get(), &session->descriptor) << at;
        EXPECT_EQ(created.GetSessionDescriptor()->sessionId.GetCount(), 1u) << at;
        EXPECT_TRUE(created.hostPeerDescriptor.IsSamePeer(created.localPeerDescriptor)) << at;
        EXPECT_EQ(created.info.sessionRefId, 0u) << at;
        EXPECT_EQ(created.info.hostPeerId, 0) << at;
        EXPECT_EQ(created.info.localPeerId, 0) << at;
        EXPECT_EQ(created.info.descriptorFlag, 1) << at;
        ASSERT_EQ(created.info.sessionId.Count(), 1u) << at;
        EXPECT_EQ(created.info.sessionId[0], 5) << at;
        EXPECT_TRUE(created.info.secondId.IsEmpty()) << at;
    }
    const auto& summary = static_cast<const internal::inEvent::SetSessionInfo&>(*posting.events[0]);
    EXPECT_EQ(summary.sessionRefId, 0);
    EXPECT_EQ(summary.info.sessionRefId, 0u);
    EXPECT_EQ(summary.info.hostPeerId, 0);
    EXPECT_EQ(summary.info.localPeerId, 0);
    EXPECT_EQ(summary.info.descriptorFlag, 1);
    EXPECT_TRUE(summary.info.IsHost());
    const auto& result = static_cast<const resultEvent::Create&>(*posting.events[3]);
    EXPECT_EQ(result.GetResult().GetCode(), EResult::Ok);
    EXPECT_EQ(result.GetCookie(), 0x77u);
    EXPECT_EQ(result.sessionRefId, 0);
    // The answer's summary: the session 0 (id byte 5) hosted by the local peer 0, mesh flag 1; the
    // descriptor a copy, the host the local peer.
    EXPECT_EQ(result.info.sessionRefId, 0u);
    EXPECT_EQ(result.info.hostPeerId, 0);
    EXPECT_EQ(result.info.localPeerId, 0);
    EXPECT_EQ(result.info.descriptorFlag, 1);
    ASSERT_EQ(result.info.sessionId.Count(), 1u);
    EXPECT_EQ(result.info.sessionId[0], 5);
    ASSERT_TRUE(result.descriptor.Get() && IsA<SessionDescriptor>(*result.descriptor.Get()));
    EXPECT_NE(result.descriptor.Get(), &session->descriptor);
    EXPECT_TRUE(result.hostPeerDescriptor.IsSamePeer(result.localPeerDescriptor));
    EXPECT_EQ(session->sessionState, SessionState_InSession);
    EXPECT_TRUE(session->IsLocalHost());
    SessionPeer* local = session->FindSessionPeer(0);
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->sessionStatus, ESessionStatus_Connected);
    EXPECT_EQ(local->GetConnectionId(), LocalConnectionId);
    EXPECT_EQ(session->peerIds.Count(), 31u);

    posting.Clear();
    session->NotifySessionCreated();
    EXPECT_TRUE(posting.posts.empty());

    posting.SetHomeSessionRefId(1);
    Session* home = posting.CreateSession(1, MakeDescriptor(6, 0));
    ASSERT_NE(home, nullptr);
    home->OnCreate(0, 60, 1);
    EXPECT_EQ(posting.posts,
              (Posts{"70 internal::inEvent::SetSessionInfo", "40 internal::inEvent::SessionCreated"}));
    EXPECT_TRUE(Logged("Home session created. (SessionRefId 1)"));
}

// Peer reports: PeerConnected gives one set of events however often it is asked for; a peer only
// discovered (the observer told, the game not) leaves without the game hearing of it; a second
// PeerGone reaches nobody; during a migration the session answers a discovery itself.
TEST_F(NotificationTest, PeerReportsReachOnlyReceiversThatHeardOfThePeer)
{
    Session* session = Created(-1);
    SessionPeer* connected = session->AddSessionPeer(1, MakePeer("127.0.0.3", 4001, 1));
    SessionPeer* discovered = session->AddSessionPeer(2, MakePeer("127.0.0.4", 4002, 2));
    SessionPeer* late = session->AddSessionPeer(3, MakePeer("127.0.0.5", 4003, 3));
    ASSERT_TRUE(connected && discovered && late);

    // Each peer notice names the peer by id and descriptor, and carries the session's summary: the
    // created session 0 (id byte 5) is hosted by its only peer, 0, which is the local one; the
    // summary's own word stays -1.
    const auto names = [&](size_t index, S32 peerId, const char* address)
    {
        const auto& notice = static_cast<const outEvent::PeerRecordNotice&>(*posting.events.at(index));
        EXPECT_EQ(notice.peerId, peerId);
        EXPECT_STREQ(notice.peerDescriptor.address.Get().ToString().CStr(), address);
    };
    const auto summarised = [&](const SessionInfo& info)
    {
        EXPECT_EQ(info.sessionRefId, 0u);
        EXPECT_EQ(info.hostPeerId, 0);
        EXPECT_EQ(info.localPeerId, 0);
        EXPECT_EQ(info.descriptorFlag, -1);
        ASSERT_EQ(info.sessionId.Count(), 1u);
        EXPECT_EQ(info.sessionId[0], 5);
        EXPECT_TRUE(info.IsHost());
    };
    session->NotifyPeerConnected(*connected);
    session->NotifyPeerConnected(*connected);
    EXPECT_EQ(posting.posts, (Posts{"10 outEvent::PeerConnected", "main 50 outEvent::PeerConnected",
                                    "40 outEvent::PeerConnected"}));
    names(1, 1, "127.0.0.3:4001");
    const auto& connectedNotice = static_cast<const outEvent::PeerConnected&>(*posting.events[1]);
    summarised(connectedNotice.info);
    EXPECT_FALSE(connectedNotice.flag);
    EXPECT_EQ(connectedNotice.value, 0);
    posting.Clear();

    session->NotifyPeerDiscovered(*discovered);
    EXPECT_EQ(posting.posts,
              (Posts{"main 50 outEvent::PeerDiscovered", "10 internal::inEvent::PeerDiscovered"}));
    names(0, 2, "127.0.0.4:4002");
    summarised(static_cast<const outEvent::PeerDiscovered&>(*posting.events[0]).info);
    // The stream packer's notice: the peer as the notice names it, the session's key, the same
    // summary and nothing in the vector.
    const auto& internalNotice = static_cast<const internal::inEvent::PeerDiscovered&>(*posting.events[1]);
    EXPECT_EQ(internalNotice.peerId, 2);
    EXPECT_TRUE(internalNotice.peerDescriptor.IsSamePeer(discovered->peerDescriptor));
    EXPECT_EQ(internalNotice.secureKey.value.Get(), session->descriptor.secureKey.Get().value.Get());
    summarised(internalNotice.info);
    EXPECT_TRUE(internalNotice.data.IsEmpty());
    posting.Clear();
    session->NotifyPeerGone(2, discovered->peerDescriptor, "Lost", NameId("DROP"));
    EXPECT_EQ(posting.posts, (Posts{"10 outEvent::PeerGone", "40 outEvent::PeerGone"}));
    posting.Clear();
    session->NotifyPeerGone(2, discovered->peerDescriptor, "Lost", NameId("DROP"));
    EXPECT_TRUE(posting.posts.empty());

    session->NotifyPeerGone(1, connected->peerDescriptor, "Lost", NameId("DROP"));
    EXPECT_EQ(posting.posts,
              (Posts{"main 50 outEvent::PeerGone", "10 outEvent::PeerGone", "40 outEvent::PeerGone"}));
    // The game learns that the peer had been reported connected, why it went and its GUID (1).
    const auto& goneNotice = static_cast<const outEvent::PeerGone&>(*posting.events[0]);
    EXPECT_TRUE(goneNotice.connected);
    EXPECT_STREQ(goneNotice.reason.CStr(), "Lost");
    EXPECT_EQ(goneNotice.reasonId, NameId("DROP"));
    EXPECT_STREQ(goneNotice.reasonId.GetText(), "DROP");
    ASSERT_EQ(goneNotice.peerGuid.Count(), 1u);
    EXPECT_EQ(goneNotice.peerGuid[0], 1);
    summarised(goneNotice.info);
    names(0, 1, "127.0.0.3:4001");
    posting.Clear();

    session->migrating = true;
    session->NotifyPeerDiscovered(*late);
    EXPECT_EQ(posting.posts,
              (Posts{"main 50 outEvent::PeerDiscovered", "self inEvent::PeerDiscoveredReply"}));
    EXPECT_FALSE(late->discoveredNotified);
}

// The join and ticket reports go to the player manager (the ticket's success to its requester); a
// join request makes the peers it names known to the game, which then hears of their departure
// while the observers, never told of them, do not.
TEST_F(NotificationTest, JoinAndTicketReportsGoToThePlayerManager)
{
    Session* session = Created(-1);
    SessionPeer* joiner = session->AddSessionPeer(4, MakePeer("127.0.0.6", 4004, 4));
    ASSERT_NE(joiner, nullptr);
    internal::outEvent::JoinPlayerRecord slot;
    slot.peerId = 4;
    session->NotifyJoinRequest(session->GetSessionId(), &slot, 1, nullptr);
    SessionTicket ticket;
    session->NotifyTicketReceived(ticket);
    session->NotifyRequestTicketSuccess(joiner->peerDescriptor, session->GetSessionId(), ticket, 60, 9);
    EXPECT_EQ(posting.posts,
              (Posts{"40 internal::outEvent::JoinRequestInternal", "40 internal::outEvent::TicketReceived",
                     "60 internal::resultEvent::RequestTicket"}));
    EXPECT_EQ(posting.Last<internal::resultEvent::RequestTicket>().GetCookie(), 9u);
    EXPECT_TRUE(joiner->joinRequestNotified);
    posting.Clear();
    session->NotifyPeerGone(4, joiner->peerDescriptor, "Timeout", NameId("SESSION_JOIN_TIMED_OUT"));
    EXPECT_EQ(posting.posts, (Posts{"main 50 outEvent::PeerGone"}));
}

// The game's Leave sets the leaving state even while joining and is given once; the internal leave
// reaches the set receivers and the observer once; Deleted tells the observers without a
// requester, once.
TEST_F(NotificationTest, LeaveAndDeletedAreGivenOnce)
{
    Session* session = Created(-1);
    session->sessionState = SessionState_Joining;
    session->NotifyLeave("Kicked", NameId("KICKED"));
    session->NotifyLeave("Kicked", NameId("KICKED"));
    EXPECT_EQ(session->sessionState, SessionState_Leaving);
    EXPECT_EQ(posting.posts, (Posts{"main 50 outEvent::Leave"}));
    posting.Clear();

    session->NotifyInternalLeave("Bye", NameId("LEAVING"));
    session->NotifyInternalLeave("Bye", NameId("LEAVING"));
    EXPECT_EQ(posting.posts, (Posts{"30 internal::outEvent::Leave", "40 internal::outEvent::Leave",
                                    "10 internal::outEvent::Leave"}));
    EXPECT_TRUE(Logged("Already notify internal leave."));
    posting.Clear();

    session->NotifyDeleted(-1, 0);
    session->NotifyDeleted(-1, 0);
    EXPECT_EQ(posting.posts,
              (Posts{"10 internal::inEvent::SessionDeleted", "30 internal::inEvent::SessionDeleted",
                     "40 internal::inEvent::SessionDeleted"}));
}

// Descriptor changes: a change of the game's fields keeps the key list, a new key adds one entry,
// the local mesh flag stays; a host sends the change to its connected peers, a client changes only
// its own; outside the in-session state or during a migration the requester gets Failed and
// nothing changes.
TEST_F(NotificationTest, DescriptorChanges)
{
    Session* host = Created(-1, 5, 100);
    SessionPeer* member = host->AddSessionPeer(1, MakePeer("127.0.0.3", 4001, 1));
    ASSERT_NE(member, nullptr);
    member->sessionStatus = ESessionStatus_Connected;
    member->peerSessionRefId = 9;
    member->peerInfo = posting.AddPeer(4, member->peerDescriptor, key);
    member->peerInfo->connectionStatus = EConnectionStatus_Connected;

    SessionDescriptor next = MakeDescriptor(5, 100);
    const U8 data = 42;
    next.applicationData.Set(&data, 1);
    next.meshFlag.Set(0);
    EXPECT_EQ(host->OnChangeSessionDescriptor(next, 60, 3).GetCode(), EResult::OkAsync);
    EXPECT_EQ(host->keys.Count(), 1u);
    EXPECT_EQ(host->GetSessionDescriptor().applicationData.GetCount(), 1u);
    EXPECT_EQ(host->GetSessionDescriptor().meshFlag.Get(), 1u);
    EXPECT_EQ(link.sent, (std::vector<std::string>{"SessionChangeSessionDescriptorMessage on 4 session 0"}));
    EXPECT_EQ(posting.Last<ResultEvent>().GetResult().GetCode(), EResult::Ok);
    EXPECT_NE(std::find(posting.posts.begin(), posting.posts.end(), "10 outEvent::SessionDescriptorUpdate"),
              posting.posts.end());

    next.secureKey.Get().value.Set(200);
    host->OnChangeSessionDescriptor(next, 60, 3);
    EXPECT_EQ(host->keys.Count(), 2u);

    link.sent.clear();
    Session* client = Created(-1, 6, 100);
    client->info.localPeerId = 1;
    host->migrating = false;
    client->OnChangeSessionDescriptor(next, 60, 3);
    EXPECT_EQ(posting.Last<ResultEvent>().GetResult().GetCode(), EResult::Ok);
    EXPECT_TRUE(link.sent.empty());

    host->migrating = true;
    const U32 keys = host->keys.Count();
    next.secureKey.Get().value.Set(300);
    posting.Clear();
    host->OnChangeSessionDescriptor(next, 60, 3);
    EXPECT_EQ(posting.posts, (Posts{"60 ResultEvent"}));
    EXPECT_EQ(posting.Last<ResultEvent>().GetResult().GetCode(), EResult::Failed);
    EXPECT_EQ(host->keys.Count(), keys);
    EXPECT_TRUE(Logged("Ignored OnChangeSessionDescriptor while in migration"));
    host->migrating = false;
    host->sessionState = SessionState_Joining;
    host->OnChangeSessionDescriptor(next, 60, 3);
    EXPECT_EQ(posting.Last<ResultEvent>().GetResult().GetCode(), EResult::Failed);
    EXPECT_TRUE(Logged("Ignored OnChangeSessionDescriptor while not in session"));
}

// The manager's creations: a full pool of reference ids answers Create and RequestJoin Failed; a
// join takes the next free id whatever the request names and waits in the joining state, and its
// request to the host, once reached, carries the game's attachment; a ticket request for a missing
// session gets a failed ticket result with reason id UNKNOWN.
TEST_F(NotificationTest, CreationsFromTheEventEntry)
{
    for (U32 i = 0; i < SessionManager::SESSION_REF_COUNT; ++i)
        ASSERT_NE(posting.CreateSession(-1, MakeDescriptor(U8(i), 0)), nullptr);
    inEvent::Create create;
    create.SetReplyTo(60);
    create.SetCookie(8);
    EXPECT_EQ(posting.OnEvent(create).GetCode(), EResult::OkAsync);
    EXPECT_EQ(posting.posts, (Posts{"60 resultEvent::Create"}));
    EXPECT_EQ(posting.Last<resultEvent::Create>().GetResult().GetCode(), EResult::Failed);
    EXPECT_EQ(posting.Last<resultEvent::Create>().GetCookie(), 8u);

    inEvent::RequestJoin join;
    join.SetReplyTo(60);
    join.sessionRefId = 99;
    const U8 target = 0xAB;
    join.ticket.sessionId.Set(&target, 1);
    join.ticket.peerDescriptor.Set(MakePeer("127.0.0.9", 5000, 9));
    EXPECT_EQ(posting.OnEvent(join).GetCode(), EResult::OkAsync);
    EXPECT_EQ(posting.Last<resultEvent::RequestJoin>().GetResult().GetCode(), EResult::Failed);
    EXPECT_TRUE(Logged("SessionManager_Network::OnRequestJoin - Session create failed. (SessionRefId -1)."));

    ASSERT_EQ(posting.DestroySession(5).GetCode(), EResult::Ok);
    posting.Clear();
    join.attachment.Set(SessionJoinAttachment());
    EXPECT_EQ(posting.OnEvent(join).GetCode(), EResult::OkAsync);
    Session* joining = posting.FindSession(5);
    ASSERT_NE(joining, nullptr);
    EXPECT_EQ(joining->sessionState, SessionState_Joining);
    EXPECT_EQ(joining->GetSessionId().GetCount(), 1u);
    EXPECT_EQ(joining->pendingResultHandlerId, 60);
    EXPECT_TRUE(posting.posts.empty());
    const Peer hostPeer = MakePeer("127.0.0.9", 5000, 9);
    PeerInfo* host = posting.AddPeer(31, hostPeer, key);
    host->connectionStatus = EConnectionStatus_Connected;
    link.routed.clear();
    joining->OnPeerReached(31, hostPeer, *host);
    EXPECT_EQ(link.routed, (std::vector<std::string>{"SessionJoinRequestMessage 31>- with attachment"}));

    inEvent::RequestTicketSessionRefId ticket;
    ticket.SetReplyTo(60);
    ticket.sessionRefId = 200;
    ticket.targetSessionRefId = 3;
    EXPECT_EQ(posting.OnEvent(ticket).GetCode(), EResult::OkAsync);
    const auto& refused = posting.Last<internal::resultEvent::RequestTicket>();
    EXPECT_EQ(refused.GetResult().GetCode(), EResult::Failed);
    EXPECT_EQ(refused.request.value, S32(NameId("UNKNOWN").GetId()));
    EXPECT_STREQ(refused.request.text.CStr(), "");
    EXPECT_TRUE(
        Logged("SessionManager_Network::OnRequestTicket - Session does not exist. (SessionRefId 200)."));
}

// The main half's entry: until its engine half has started only summaries are taken; a second
// summary for a session overwrites the first; removing an unknown one answers Ok; an unknown kind
// is not implemented; a request with no network half to go to is not forwarded.
TEST_F(SessionTest, MainHalfEntryTakesSummariesAndForwardsRequests)
{
    struct Owner : EngineHalf
    {
        bool started = false;
        bool IsStarted() const noexcept override { return started; }
    } owner;
    SessionManager_Main main;
    main.Attach(nullptr, -1, &owner);
    internal::inEvent::SetSessionInfo summary;
    summary.sessionRefId = 2;
    summary.info.hostPeerId = 4;
    EXPECT_EQ(main.NetInvoke(summary).GetCode(), EResult::Ok);
    inEvent::Kick kick;
    kick.sessionRefId = 2;
    EXPECT_EQ(main.NetInvoke(kick).GetCode(), EResult::Ok);
    EXPECT_FALSE(Logged("session::Kick"));

    owner.started = true;
    summary.info.hostPeerId = 6;
    main.NetInvoke(summary);
    SessionInfo copy;
    ASSERT_TRUE(main.GetSessionInfo(copy, 2));
    EXPECT_EQ(copy.hostPeerId, 6);
    internal::inEvent::RemoveSessionInfo removal;
    removal.sessionRefId = 3;
    EXPECT_EQ(main.NetInvoke(removal).GetCode(), EResult::Ok);
    EXPECT_TRUE(main.GetSessionInfo(copy, 2));
    internal::inEvent::SessionDeleted other;
    EXPECT_EQ(main.NetInvoke(other).GetCode(), EResult::NotImplemented);
    EXPECT_EQ(main.NetInvoke(kick).GetCode(), EResult::Failed);
    removal.sessionRefId = 2;
    main.NetInvoke(removal);
    EXPECT_FALSE(main.GetSessionInfo(copy, 2));
}

// The player manager's main half: until its engine half has started every event is answered Ok
// and dropped; then player requests are traced and forwarded (Failed with no core to forward
// through) and other kinds are not implemented.
TEST_F(SessionTest, PlayerManagerMainHalfEntry)
{
    struct Owner : EngineHalf
    {
        bool started = false;
        bool IsStarted() const noexcept override { return started; }
    } owner;
    player::PlayerManager_Main main;
    main.Attach(nullptr, -1, &owner);
    player::inEvent::AcceptTicket accept;
    inEvent::Kick kick;
    EXPECT_EQ(main.NetInvoke(accept).GetCode(), EResult::Ok);
    EXPECT_EQ(main.NetInvoke(kick).GetCode(), EResult::Ok);
    owner.started = true;
    EXPECT_EQ(main.NetInvoke(accept).GetCode(), EResult::Failed);
    EXPECT_EQ(main.NetInvoke(kick).GetCode(), EResult::NotImplemented);
    // The join by reference id is a request type of its own, forwarded like the join.
    player::inEvent::RequestJoinSessionRefId move;
    EXPECT_EQ(main.NetInvoke(move).GetCode(), EResult::Failed);
}

// Summaries are read on one thread while the entry writes them on another: every record read is
// whole (its host and local ids were written together).
TEST(SessionManagerMainTest, SummariesReadWhileWritten)
{
    SessionManager_Main main;
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::thread reader(
        [&]
        {
            SessionInfo copy;
            while (!done.load(std::memory_order_acquire))
                if (main.GetSessionInfo(copy, 1) && copy.hostPeerId != copy.localPeerId)
                    torn.fetch_add(1);
        });
    for (S32 i = 0; i < 20000; ++i)
    {
        SessionInfo info;
        info.sessionRefId = 1;
        info.hostPeerId = info.localPeerId = i;
        info.sessionId.Resize(16, U8(0xAB));
        main.SetSessionInfo(info);
        if (i % 7 == 0)
            main.RemoveSessionInfo(1);
    }
    done.store(true, std::memory_order_release);
    reader.join();
    EXPECT_EQ(torn.load(), 0);
}

// A session with peers placed by hand: each peer PeerId n has the descriptor 127.0.0.3:4000+n,
// reference id 20+n for the session and, unless told otherwise, a connection 10+n that is up.
class TopologyTest : public NotificationTest
{
protected:
    SessionPeer* Place(Session* session, S32 peerId, S32 status, U64 joinTime = 0, bool connected = true,
                       bool withConnection = true)
    {
        SessionPeer* peer =
            session->AddSessionPeer(peerId, MakePeer("127.0.0.3", U16(4000 + peerId), U8(peerId)));
        EXPECT_NE(peer, nullptr);
        peer->sessionStatus = status;
        peer->peerSessionRefId = 20 + peerId;
        peer->joinTime = joinTime;
        if (withConnection)
        {
            peer->peerInfo = posting.AddPeer(U16(10 + peerId), peer->peerDescriptor, key);
            peer->peerInfo->connectionStatus =
                connected ? EConnectionStatus_Connected : EConnectionStatus_Disconnected;
        }
        return peer;
    }
    // A client's session: local PeerId 1, the host PeerId 0 connected on 10.
    Session* Client()
    {
        Session* session = Created(-1, 6, 0);
        session->RemovePeer(0, true);
        session->info.localPeerId = 1;
        session->info.hostPeerId = 0;
        SessionPeer* local = Place(session, 1, ESessionStatus_Connected, 5, true, false);
        local->peerDescriptor = posting.GetLocalPeer();
        Place(session, 0, ESessionStatus_Connected, 0);
        session->hostDescriptor = MakePeer("127.0.0.3", 4000, 0);
        session->hostConnectionId = 10;
        return session;
    }
    static std::vector<S32> Links(const SessionPeer* peer)
    {
        std::vector<S32> ids;
        for (S32 id : peer->links)
            ids.push_back(id);
        return ids;
    }
    static Vorn::Vector<U32> Words(std::initializer_list<U32> words)
    {
        Vorn::Vector<U32> out;
        for (U32 word : words)
            out.PushBack(word);
        return out;
    }
    using Routes = std::vector<std::string>;
};

// Reported link sets are bitmaps, word 0's top bit PeerId 0: 0x80000000 links 0, word 1 = 1
// links 63. A report takes the reporter out of every other peer's links first and links only
// peers the session holds; its own earlier links stay. AddSymmetricLink completes a one-way link
// and answers false.
TEST_F(TopologyTest, ReportedLinksFoldIntoThePeerRecords)
{
    Session* session = Created(-1);
    for (S32 id : {1, 2, 63})
        Place(session, id, ESessionStatus_Connected);
    session->UpdatePeerLinks(1, Words({0x80000000u}));
    EXPECT_EQ(Links(session->FindSessionPeer(1)), (std::vector<S32>{0}));
    EXPECT_EQ(Links(session->FindSessionPeer(0)), (std::vector<S32>{1}));
    // Word 0 bit 29 names PeerId 2; bit 27 names PeerId 4, which the session does not hold.
    session->UpdatePeerLinks(1, Words({0x20000000u | 0x08000000u, 1u}));
    EXPECT_EQ(Links(session->FindSessionPeer(1)), (std::vector<S32>{0, 2, 63}));
    EXPECT_TRUE(Links(session->FindSessionPeer(0)).empty());
    EXPECT_EQ(Links(session->FindSessionPeer(2)), (std::vector<S32>{1}));
    EXPECT_EQ(Links(session->FindSessionPeer(63)), (std::vector<S32>{1}));
    session->UpdatePeerLinks(1, Words({}));
    EXPECT_TRUE(Links(session->FindSessionPeer(2)).empty());
    EXPECT_TRUE(Links(session->FindSessionPeer(63)).empty());

    EXPECT_TRUE(session->AddLink(2, 63));
    EXPECT_FALSE(session->AddSymmetricLink(2, 63));
    EXPECT_EQ(Links(session->FindSessionPeer(63)), (std::vector<S32>{2}));
    EXPECT_FALSE(session->AddLink(5, 2));
}

// Who each broadcast reaches: peers 1 to 7 hold the statuses 0 to 6 with their connections up,
// peer 8 is connected in the session but its connection is down. The messages about one peer
// skip that peer (here peer 3, status Joining).
TEST_F(TopologyTest, BroadcastRecipientsByStatus)
{
    Session* session = Created(-1);
    for (S32 status = 0; status <= 6; ++status)
        Place(session, status + 1, status);
    Place(session, 8, ESessionStatus_Connected, 0, false);
    const SessionPeer& joining = *session->FindSessionPeer(3);
    const NameId reason("KICKED");
    const struct
    {
        const char* name;
        std::function<void()> run;
        Routes expected;
    } cases[] = {
        {"PeerConnected",
         [&] { session->BroadcastPeerConnectedMessage(joining); },
         {"SessionPeerConnectedMessage 14>24"}},
        {"PeerGone",
         [&] { session->BroadcastPeerGoneMessage(joining, "r", reason, false); },
         {"SessionPeerGoneMessage 12>22", "SessionPeerGoneMessage 14>24"}},
        {"PeerJoining",
         [&] { session->BroadcastPeerJoiningMessage(joining); },
         {"SessionPeerJoiningMessage 12>22", "SessionPeerJoiningMessage 14>24"}},
        {"Leave",
         [&] { session->BroadcastLeaveMessage("r", reason); },
         {"SessionLeaveMessage 12>22", "SessionLeaveMessage 13>23", "SessionLeaveMessage 14>24",
          "SessionLeaveMessage 17>27"}},
        {"Dissolve",
         [&] { session->BroadcastDissolveMessage("r", reason); },
         {"SessionDissolveMessage 12>22", "SessionDissolveMessage 13>23", "SessionDissolveMessage 14>24",
          "SessionDissolveMessage 17>27"}},
        {"PeerStreamOpen",
         [&] { session->BroadcastPeerStreamOpenMessage(); },
         {"SessionPeerStreamOpenMessage 14>24"}},
        {"ChangeSessionDescriptor",
         [&] { session->BroadcastChangeSessionDescriptorMessage(session->GetSessionDescriptor()); },
         {"SessionChangeSessionDescriptorMessage 14>24"}},
        {"ExitHostMigration",
         [&] { session->BroadcastExitHostMigrationMessage(); },
         {"SessionExitHostMigrationMessage 14>24"}},
        {"HostTransfer",
         [&] { session->BroadcastHostTransferMessage(3, true, "r", reason); },
         {"SessionHostTransferMessage 14>24"}},
        {"SessionHostElected",
         [&] { session->BroadcastSessionHostElectedMessage(session->GetSessionDescriptor()); },
         {"SessionHostElectedMessage 14>24"}},
    };
    for (const auto& entry : cases)
    {
        link.routed.clear();
        entry.run();
        EXPECT_EQ(link.routed, entry.expected) << entry.name;
    }
    EXPECT_TRUE(Logged("(SRefId 0) Skipped peer from broadcast (PeerId 8)(ConnectionStatus "
                       "EConnectionStatus_Disconnected)(SessionStatus ESessionStatus_Connected)."));
    EXPECT_TRUE(
        Logged("(SRefId 0) Skipped peer from broadcast (PeerId 7)(ConnectionStatus "
               "EConnectionStatus_Connected)(SessionStatus ESessionStatus_HostMigration).(ConnectionId 17)"));
}

// The host settles an unreachable report: from the peer that joined later (or at the same time)
// it changes nothing; from the older one the accused is told with relay, the other members are
// told (mesh flag 1), the game hears PeerGone and the accused's record goes. A client ignores
// such reports.
TEST_F(TopologyTest, UnreachableReportRemovesTheYoungerPeerOnly)
{
    Session* host = Created(-1);
    Place(host, 1, ESessionStatus_Connected, 10);
    Place(host, 2, ESessionStatus_Connected, 20);
    Place(host, 3, ESessionStatus_Connected, 20);
    SessionPeerUnreachableMessage report;
    report.unreachablePeerId.Set(1);
    EXPECT_EQ(
        host->OnReceivePeerUnreachableMessage(host->FindSessionPeer(2)->peerDescriptor, report).GetCode(),
        EResult::Ok);
    report.unreachablePeerId.Set(2);
    host->OnReceivePeerUnreachableMessage(host->FindSessionPeer(3)->peerDescriptor, report);
    EXPECT_TRUE(link.routed.empty());
    EXPECT_EQ(host->GetPeers().Count(), 4u);

    host->FindSessionPeer(2)->discoveredNotified = true;
    host->OnReceivePeerUnreachableMessage(host->FindSessionPeer(1)->peerDescriptor, report);
    EXPECT_EQ(link.routed, (Routes{"SessionPeerGoneMessage 12>22", "SessionPeerGoneMessage 11>21",
                                   "SessionPeerGoneMessage 13>23"}));
    EXPECT_EQ(host->FindSessionPeer(2), nullptr);
    EXPECT_EQ(posting.posts, (Posts{"10 outEvent::PeerGone", "40 outEvent::PeerGone"}));
    EXPECT_EQ(link.dropped.size() + U32(posting.GetDeathRow().count), 1u);

    Session* client = Client();
    link.routed.clear();
    Place(client, 2, ESessionStatus_Connected, 20);
    report.unreachablePeerId.Set(2);
    client->OnReceivePeerUnreachableMessage(client->FindSessionPeer(0)->peerDescriptor, report);
    EXPECT_NE(client->FindSessionPeer(2), nullptr);
    EXPECT_TRUE(Logged("(SRefId 1) Ignored PeerUnreachable message (PeerId 2)"));
}

// A client told it is gone: it tells the others (relay off) and leaves; a second notice only logs
// "Already kicked." and sends nothing. Notices naming another host are ignored, and so is a
// PeerConnected naming another host; with the right host the peer becomes Connected.
TEST_F(TopologyTest, PeerGoneAndPeerConnectedMessagesOnAClient)
{
    Session* client = Client();
    Place(client, 2, ESessionStatus_Joining, 20);
    const PeerDescriptor& host = client->FindSessionPeer(0)->peerDescriptor;

    SessionPeerConnectedMessage connected;
    connected.connectedPeerDescriptor.Set(client->FindSessionPeer(2)->peerDescriptor);
    connected.connectedPeerId.Set(2);
    connected.hostPeerId.Set(3);
    EXPECT_EQ(client->OnReceivePeerConnectedMessage(host, connected).GetCode(), EResult::Ok);
    EXPECT_EQ(client->FindSessionPeer(2)->sessionStatus, ESessionStatus_Joining);
    EXPECT_TRUE(Logged("Ignored PeerConnected message. Host mismatch. (PeerId 2)(SourceHostPeerId 3)"));
    connected.hostPeerId.Set(0);
    client->OnReceivePeerConnectedMessage(host, connected);
    EXPECT_EQ(client->FindSessionPeer(2)->sessionStatus, ESessionStatus_Connected);
    EXPECT_TRUE(client->FindSessionPeer(2)->connectedAnnounced);
    connected.connectedPeerDescriptor.Set(MakePeer("127.0.0.9", 1, 9));
    EXPECT_EQ(client->OnReceivePeerConnectedMessage(host, connected).GetCode(), EResult::Failed);

    SessionPeerGoneMessage gone;
    gone.leftPeerId.Set(1);
    gone.hostPeerId.Set(5);
    gone.reason.Set("Kicked");
    gone.reasonId.Set(NameId("KICKED"));
    client->OnReceivePeerGoneMessage(host, gone);
    EXPECT_FALSE(client->kicked);
    EXPECT_TRUE(Logged("Ignored PeerGone message. Host mismatch. (PeerId 1)(SourceHostPeerId 5)"));
    gone.hostPeerId.Set(0);
    posting.Clear();
    link.routed.clear();
    client->OnReceivePeerGoneMessage(host, gone);
    EXPECT_TRUE(client->kicked);
    EXPECT_EQ(link.routed, (Routes{"SessionPeerGoneMessage 10>20", "SessionPeerGoneMessage 12>22"}));
    EXPECT_EQ(posting.posts, (Posts{"main 50 outEvent::Leave"}));
    EXPECT_TRUE(Logged(") Kicked. Leaving session.(Reason Kicked)"));

    // Leaving now: the second notice is logged as ignored; in session it is "Already kicked.".
    client->sessionState = SessionState_InSession;
    link.routed.clear();
    posting.Clear();
    client->OnReceivePeerGoneMessage(host, gone);
    EXPECT_TRUE(Logged("Ignored PeerGone message. Already kicked. (PeerId 1)(SourceHostPeerId 0)"));
    EXPECT_TRUE(link.routed.empty());
    EXPECT_TRUE(posting.posts.empty());
}

// Who a client takes a PeerGone from: the host; a member about itself; any member about the client
// itself (a relay of its own notice). A member's word about another member changes nothing.
TEST_F(TopologyTest, PeerGoneOnAClientCountsOnlyFromTheHostTheGonePeerOrARelay)
{
    const struct
    {
        S32 sender;
        S32 left;
        bool taken;
    } cases[] = {{0, 3, true}, {2, 3, false}, {3, 3, true}, {2, 1, true}};
    for (const auto& row : cases)
    {
        SCOPED_TRACE(testing::Message() << row.sender << " says " << row.left);
        Session* client = Client();
        Place(client, 2, ESessionStatus_Connected, 20);
        Place(client, 3, ESessionStatus_Connected, 30);
        CopyableContainer<PeerDescriptor> sender;
        sender = client->FindSessionPeer(row.sender)->peerDescriptor;
        SessionPeerGoneMessage gone;
        gone.leftPeerId.Set(U32(row.left));
        gone.hostPeerId.Set(0);
        client->OnReceivePeerGoneMessage(sender, gone);
        const bool taken = row.left == 1 ? client->kicked : client->FindSessionPeer(row.left) == nullptr;
        EXPECT_EQ(taken, row.taken);
        EXPECT_EQ(Logged("Ignored PeerGone message. Not from the host."), !row.taken);
        EXPECT_NE(client->FindSessionPeer(2), nullptr);
        log.mLines.clear();
    }
}

// A PeerGone about another member: relayed to it once when asked (and it is connected), then the
// member is removed and the game told; without relay nothing is passed on.
TEST_F(TopologyTest, PeerGoneAboutAnotherMemberIsRelayedOnlyWhenAsked)
{
    Session* client = Client();
    SessionPeer* other = Place(client, 2, ESessionStatus_Connected, 20);
    other->joinRequestNotified = true;
    const PeerDescriptor& host = client->FindSessionPeer(0)->peerDescriptor;
    SessionPeerGoneMessage gone;
    gone.leftPeerId.Set(2);
    gone.hostPeerId.Set(0);
    gone.notifyGonePeer.Set(true);
    client->OnReceivePeerGoneMessage(host, gone);
    EXPECT_EQ(link.routed, (Routes{"SessionPeerGoneMessage 12>22"}));
    EXPECT_EQ(client->FindSessionPeer(2), nullptr);
    EXPECT_EQ(posting.posts, (Posts{"main 50 outEvent::PeerGone"}));

    Place(client, 3, ESessionStatus_Connected, 30);
    link.routed.clear();
    gone.leftPeerId.Set(3);
    gone.notifyGonePeer.Set(false);
    client->OnReceivePeerGoneMessage(host, gone);
    EXPECT_TRUE(link.routed.empty());
    EXPECT_EQ(client->FindSessionPeer(3), nullptr);
}

// The host's kick: refused while leaving, on a client, for oneself and for an unknown peer; a peer
// whose connection is down is told nothing but still leaves every other peer's table.
// A member that reached this peer over a connection that was already up says so with a ReachPeer
// message: without a connection to the sender nothing changes (Failed); with one, a member waiting
// for it is taken in as discovered; a sender the session does not hold is dropped; a leaving
// session ignores the message.
TEST_F(TopologyTest, ReachPeerMessageCountsAConnectionThatWasUp)
{
    Session* client = Client();
    client->sessionState = SessionState_InSession;
    SessionPeer* waiting = Place(client, 2, ESessionStatus_WaitForPeerConnect, 20, true, false);
    const PeerDescriptor& sender = waiting->peerDescriptor;

    link.connection = InvalidConnectionId;
    EXPECT_EQ(client->OnReceiveReachPeerMessage(sender).GetCode(), EResult::Failed);
    EXPECT_EQ(waiting->sessionStatus, ESessionStatus_WaitForPeerConnect);
    EXPECT_TRUE(posting.posts.empty());

    link.connection = 12;
    EXPECT_EQ(client->OnReceiveReachPeerMessage(sender).GetCode(), EResult::Ok);
    EXPECT_EQ(waiting->sessionStatus, ESessionStatus_Connected);
    ASSERT_NE(waiting->peerInfo, nullptr);
    EXPECT_EQ(waiting->GetConnectionId(), 12);
    EXPECT_EQ(posting.posts,
              (Posts{"main 50 outEvent::PeerDiscovered", "10 internal::inEvent::PeerDiscovered"}));

    posting.Clear();
    link.connection = 13;
    const Peer stranger = MakePeer("127.0.0.9", 9, 9);
    EXPECT_EQ(client->OnReceiveReachPeerMessage(stranger).GetCode(), EResult::Ok);
    EXPECT_TRUE(Logged("OnPeerConnected WARN - Using ConnectionId 13 to drop peer"));
    EXPECT_TRUE(posting.posts.empty());

    client->sessionState = SessionState_Leaving;
    EXPECT_EQ(client->OnReceiveReachPeerMessage(sender).GetCode(), EResult::Ok);
    EXPECT_TRUE(Logged("Ignored ReachPeer message (SourcePeerDescriptorId "));
}

TEST_F(TopologyTest, KickResultsAndAPeerWithoutConnection)
{
    Session* host = Created(-1);
    Place(host, 1, ESessionStatus_Connected, 10, false);
    Place(host, 2, ESessionStatus_Connected, 20);
    const NameId reason("KICKED");
    const auto kick = [&](Session* session, S32 peerId)
    {
        posting.Clear();
        EXPECT_EQ(session->OnKick(peerId, "Bye", reason, 60, 8).GetCode(), EResult::OkAsync);
        return posting.Last<ResultEvent>().GetResult().GetCode();
    };
    EXPECT_EQ(kick(host, 0), EResult::NeighboursOnly);
    EXPECT_EQ(kick(host, 7), EResult::Failed);
    EXPECT_EQ(kick(host, 1), EResult::Ok);
    EXPECT_EQ(link.routed, (Routes{"SessionPeerGoneMessage 12>22"}));
    EXPECT_EQ(host->FindSessionPeer(1), nullptr);
    EXPECT_TRUE(Logged("(SRefId 0) Kicked peer is not connected. (PeerId 1)"));
    EXPECT_EQ(kick(Client(), 0), EResult::PeerIsNotHost);
    host->sessionState = SessionState_Leaving;
    EXPECT_EQ(kick(host, 2), EResult::LeavingOrMigrating);
}

// A Dissolve message counts only from the host: the game is told the session was left.
TEST_F(TopologyTest, DissolveMessageFromTheHostOnly)
{
    Session* client = Client();
    Place(client, 2, ESessionStatus_Connected, 20);
    SessionDissolveMessage dissolve;
    dissolve.reason.Set("Over");
    client->OnReceiveDissolveMessage(client->FindSessionPeer(2)->peerDescriptor, dissolve);
    EXPECT_TRUE(posting.posts.empty());
    EXPECT_TRUE(Logged("Ignored Dissolve message (SourcePeerDescriptorId "));
    client->OnReceiveDissolveMessage(client->FindSessionPeer(0)->peerDescriptor, dissolve);
    EXPECT_EQ(posting.posts, (Posts{"main 50 outEvent::Leave"}));
    EXPECT_EQ(client->sessionState, SessionState_Leaving);
}

// The host's checks of a join request, in their order: a client or a leaving host refuses with no
// text; another protocol checksum is refused at once with VERSION_MISMATCH; a full session is
// refused; the ticket must be one the host accepted, for this session and under its key. The joiner
// comes on connection 30 and knows the session as 9.
class JoinTest : public TopologyTest
{
protected:
    void SetUp() override
    {
        TopologyTest::SetUp();
        link.connection = 30;
    }

    // The host's session 5 under key 100, with an accepted ticket request 3 for a group.
    Session* Host(U32 groupSize = 1)
    {
        Session* host = Created(-1, 5, 100);
        IncomingTicketRequest* request = host->AddIncomingTicketRequest(MakePeer("127.0.0.7", 7000, 70));
        EXPECT_NE(request, nullptr);
        request->id = 3;
        request->state = TicketRequest_Accepted;
        request->groupSize = groupSize;
        request->expiryMs = clock.now + 60000;
        return host;
    }
    // A join request with the ticket of that request id, session id and key.
    struct Request : SessionJoinRequestMessage
    {
        explicit Request(U32 requestId = 3, U8 id = 5, U64 key = 100, U32 crcDelta = 0)
        {
            sessionId.Set(&id, 1);
            peerSessionRefId.Set(9);
            protocolCrc.Set(ComputeProtocolCrc() + crcDelta);
            SessionTicket granted;
            granted.sessionId.Set(&id, 1);
            granted.firstId.Set(requestId);
            granted.secureKey.Get().value.Set(key);
            ticket.Set(granted);
        }
    };
};

TEST_F(JoinTest, HostChecksEachJoinRequest)
{
    const Peer joiner = MakePeer("127.0.0.8", 8000, 8);
    const std::string invalid = "SessionJoinRefuseMessage 30>9 'Invalid ticket.' INVALID_TICKET";
    const struct
    {
        const char* name;
        U32 requestId;
        U8 sessionId;
        U64 key;
        U32 crcDelta;
        std::string answer;
    } cases[] = {
        {"other protocol", 3, 5, 100, 1, "SessionJoinRefuseMessage 30>9 '' VERSION_MISMATCH"},
        {"unknown ticket request", 6, 5, 100, 0, invalid},
        {"ticket request not accepted", 4, 5, 100, 0, invalid},
        {"other session", 3, 6, 100, 0, invalid},
        {"other key", 3, 5, 101, 0, invalid},
    };
    for (const auto& entry : cases)
    {
        Session* host = Host();
        IncomingTicketRequest* pending = host->AddIncomingTicketRequest(MakePeer("127.0.0.6", 6000, 60));
        pending->id = 4;
        pending->state = TicketRequest_Received;
        link.routed.clear();
        const Request request(entry.requestId, entry.sessionId, entry.key, entry.crcDelta);
        EXPECT_EQ(host->OnReceiveJoinRequestMessage(joiner, 100, request).GetCode(), EResult::Ok)
            << entry.name;
        EXPECT_EQ(link.routed, Routes{entry.answer}) << entry.name;
        EXPECT_EQ(host->GetPeers().Count(), 1u) << entry.name;
    }

    Session* full = Host();
    for (U32 id = 0; full->peerIds.Take(id).HasSucceeded();)
    {
    }
    link.routed.clear();
    full->OnReceiveJoinRequestMessage(joiner, 100, Request());
    EXPECT_EQ(link.routed,
              Routes{"SessionJoinRefuseMessage 30>9 'Maximum number of peers reached.' REFUSED"});

    Session* client = Client();
    link.routed.clear();
    client->OnReceiveJoinRequestMessage(joiner, 100, Request());
    EXPECT_EQ(link.routed, Routes{"SessionJoinRefuseMessage 30>9 '' REFUSED"});

    // Admitted: the joiner is a peer in status JoinRequest under the next free id, on its
    // connection, and the game hears of the request (a group of one).
    Session* host = Host();
    link.routed.clear();
    posting.Clear();
    host->OnReceiveJoinRequestMessage(joiner, 100, Request());
    EXPECT_TRUE(link.routed.empty());
    const SessionPeer* admitted = host->FindSessionPeer(joiner);
    ASSERT_NE(admitted, nullptr);
    EXPECT_EQ(admitted->sessionStatus, ESessionStatus_JoinRequest);
    EXPECT_EQ(admitted->peerSessionRefId, 9);
    EXPECT_EQ(admitted->GetConnectionId(), 30);
    EXPECT_EQ(posting.posts, (Posts{"40 internal::outEvent::JoinRequestInternal"}));
    EXPECT_EQ(Session::FindTicketRequest(host->incomingTicketRequests, 3u), nullptr);
}

// A ticket for three peers: the game hears of the group once, when the third joins, or when a
// peer joins once the request's 60 s have run out (now not below the expiry), also where the
// expiry lies past the clock's wrap and now does not.
TEST_F(JoinTest, GroupTicketNotifiesAtItsLastPeerOrAtItsExpiry)
{
    for (const U32 start : {1000u, 0xFFFFF000u})
    {
        clock.now = start;
        Session* host = Host(3);
        for (U8 n = 1; n <= 3; ++n)
        {
            posting.Clear();
            host->OnReceiveJoinRequestMessage(MakePeer("127.0.0.8", U16(8000 + n), n), 100, Request());
            EXPECT_EQ(posting.posts.size(), n == 3 ? 1u : 0u) << start << " " << int(n);
        }
        EXPECT_EQ(host->GetPeers().Count(), 4u);

        // A group of four whose third peer comes at the expiry.
        clock.now = start;
        Session* late = Host(4);
        const U32 joinedAt[] = {start, start + 59999, start + 60000};
        for (U8 n = 1; n <= 3; ++n)
        {
            clock.now = joinedAt[n - 1];
            posting.Clear();
            late->OnReceiveJoinRequestMessage(MakePeer("127.0.0.8", U16(8100 + n), n), 100, Request());
            EXPECT_EQ(posting.posts.size(), n == 3 ? 1u : 0u) << start << " " << int(n);
        }
    }
}

// The game's answer: an accepted peer gets JoinAccept with a join time above the last one given
// (two accepts at one clock reading still differ); a refused one gets JoinRefuse and its id returns.
TEST_F(JoinTest, AcceptAndRefuse)
{
    Session* host = Host(2);
    const Peer first = MakePeer("127.0.0.8", 8001, 1);
    const Peer second = MakePeer("127.0.0.8", 8002, 2);
    host->OnReceiveJoinRequestMessage(first, 100, Request());
    host->OnReceiveJoinRequestMessage(second, 100, Request());
    SessionPeer* one = host->FindSessionPeer(first);
    SessionPeer* two = host->FindSessionPeer(second);
    ASSERT_TRUE(one && two);
    link.routed.clear();
    posting.Clear();
    EXPECT_EQ(host->OnAcceptJoinRequest(one->peerId, 60, 1).GetCode(), EResult::OkAsync);
    EXPECT_EQ(host->OnAcceptJoinRequest(two->peerId, 60, 2).GetCode(), EResult::OkAsync);
    EXPECT_EQ(one->sessionStatus, ESessionStatus_JoinAccept);
    EXPECT_GT(two->joinTime, one->joinTime);
    // Each acceptance sends the table as it then is: the host and the first joiner (one part), then
    // the host and both joiners (two parts).
    EXPECT_EQ(link.routed, (Routes{"SessionJoinAcceptMessage 30>9", "SessionTableMessage 30>9",
                                   "SessionJoinAcceptMessage 30>9", "SessionTableMessage 30>9",
                                   "SessionTableMessage 30>9"}));
    EXPECT_EQ(posting.Last<ResultEvent>().GetResult().GetCode(), EResult::Ok);

    const S32 refusedId = two->peerId;
    const U32 free = host->peerIds.Count();
    link.routed.clear();
    host->OnRefuseJoinRequest(refusedId, "No room", NameId("REFUSED"), 60, 3);
    EXPECT_EQ(link.routed, Routes{"SessionJoinRefuseMessage 30>9 'No room' REFUSED"});
    EXPECT_EQ(host->FindSessionPeer(refusedId), nullptr);
    EXPECT_EQ(host->peerIds.Count(), free + 1);
    posting.Clear();
    host->OnAcceptJoinRequest(refusedId, 60, 4);
    EXPECT_EQ(posting.Last<ResultEvent>().GetResult().GetCode(), EResult::Failed);
}

// The game's refusal through the manager's entry: its reason and the reason's id go with it.
TEST_F(JoinTest, RefusalThroughTheEntryCarriesTheGamesReason)
{
    Session* host = Host(1);
    const Peer joiner = MakePeer("127.0.0.8", 8001, 1);
    host->OnReceiveJoinRequestMessage(joiner, 100, Request());
    const SessionPeer* peer = host->FindSessionPeer(joiner);
    ASSERT_NE(peer, nullptr);
    inEvent::RefuseJoinRequest refuse;
    refuse.sessionRefId = S32(host->GetSessionRefId());
    refuse.peerId = peer->peerId;
    refuse.reason = "Full";
    refuse.reasonId = NameId("FULL");
    link.routed.clear();
    EXPECT_EQ(posting.OnEvent(refuse).GetCode(), EResult::OkAsync);
    EXPECT_EQ(link.routed, Routes{"SessionJoinRefuseMessage 30>9 'Full' FULL"});
}

// The joiner: it reaches the host and waits; the host's acceptance enters the host (Connected) and
// itself (JoinAccept) with the ids and join times the host gave; a refusal from anyone but the host
// is ignored, the host's fails the join with its reason and ends the session.
TEST_F(JoinTest, JoinerTakesTheAcceptanceOrTheRefusal)
{
    const Peer host = MakePeer("127.0.0.7", 7000, 70);
    SessionTicket ticket;
    const U8 id = 5;
    ticket.sessionId.Set(&id, 1);
    ticket.peerDescriptor.Set(host);
    ticket.secureKey.Get().value.Set(100);
    const auto joining = [&]
    {
        Session* session = posting.CreateSession(-1, SessionDescriptor());
        EXPECT_EQ(session->OnRequestJoin(ticket, 60, 11).GetCode(), EResult::OkAsync);
        return session;
    };
    Session* session = joining();
    EXPECT_EQ(session->sessionState, SessionState_Joining);
    EXPECT_EQ(link.reached, std::vector<U16>{7000});

    SessionJoinAcceptMessage accept;
    accept.sessionRefId.Set(session->GetSessionRefId());
    SessionDescriptor offered = MakeDescriptor(5, 100);
    accept.sessionDescriptor.Set(&offered);
    accept.hostPeerId.Set(0);
    accept.peerId.Set(4);
    accept.hostSessionRefId.Set(2);
    accept.hostJoinTime.Set(1);
    accept.joinTime.Set(40);
    accept.hostPeerDescriptor.Set(host);
    EXPECT_EQ(session->OnReceiveJoinAcceptMessage(host, accept).GetCode(), EResult::Ok);
    EXPECT_EQ(session->GetLocalPeerId(), 4);
    ASSERT_NE(session->FindSessionPeer(0), nullptr);
    EXPECT_EQ(session->FindSessionPeer(0)->sessionStatus, ESessionStatus_Connected);
    EXPECT_EQ(session->FindSessionPeer(0)->peerSessionRefId, 2);
    ASSERT_NE(session->FindSessionPeer(4), nullptr);
    EXPECT_EQ(session->FindSessionPeer(4)->sessionStatus, ESessionStatus_JoinAccept);
    EXPECT_EQ(session->FindSessionPeer(4)->joinTime, 40u);
    EXPECT_EQ(session->sessionState, SessionState_Joining);

    Session* refused = joining();
    SessionJoinRefuseMessage refuse;
    refuse.reason.Set("Maximum number of peers reached.");
    refuse.reasonId.Set(NameId("REFUSED"));
    posting.Clear();
    refused->OnReceiveJoinRefuseMessage(MakePeer("127.0.0.9", 9000, 90), refuse);
    EXPECT_EQ(refused->sessionState, SessionState_Joining);
    refused->OnReceiveJoinRefuseMessage(host, refuse);
    EXPECT_EQ(refused->sessionState, SessionState_Leaving);
    const auto& result = posting.Last<resultEvent::RequestJoin>();
    EXPECT_EQ(result.GetResult().GetCode(), EResult::Failed);
    EXPECT_EQ(result.GetCookie(), 11u);
    EXPECT_STREQ(result.reason.CStr(), "Maximum number of peers reached.");
    EXPECT_EQ(result.reasonId.GetId(), NameId("REFUSED").GetId());
    EXPECT_EQ(refused->pendingResultHandlerId, -1);
}

// The join deadline, on the manager's clock: equal to now it has not passed, a millisecond later
// it has (also where the clock wraps); the join then fails once with CONNECTION_TIMED_OUT. With
// time-outs off nothing fires. A left session closes at its next update and the leave's requester
// gets its result there.
TEST_F(JoinTest, JoinDeadlineAndTheClosingOfALeftSession)
{
    const Peer host = MakePeer("127.0.0.7", 7000, 70);
    SessionTicket ticket;
    ticket.peerDescriptor.Set(host);
    for (const U32 start : {1000u, 0xFFFFF000u})
    {
        clock.now = start;
        Session* session = posting.CreateSession(-1, SessionDescriptor());
        session->OnRequestJoin(ticket, 60, 1);
        const U32 deadline = start + 15000;
        EXPECT_EQ(session->joinDeadline, deadline);
        posting.Clear();
        // Right after the request (from 0xFFFFF000 the deadline already lies past the wrap).
        clock.now = start + 1;
        session->Update(true);
        EXPECT_EQ(session->sessionState, SessionState_Joining) << start;
        clock.now = deadline + 5;
        session->Update(false);
        EXPECT_EQ(session->sessionState, SessionState_Joining);
        clock.now = deadline;
        session->Update(true);
        EXPECT_EQ(session->sessionState, SessionState_Joining) << start;
        EXPECT_TRUE(posting.posts.empty());
        clock.now = deadline + 1;
        session->Update(true);
        EXPECT_EQ(session->sessionState, SessionState_Leaving) << start;
        ASSERT_EQ(posting.posts.size(), 1u);
        EXPECT_EQ(posting.Last<resultEvent::RequestJoin>().reasonId.GetId(),
                  NameId("CONNECTION_TIMED_OUT").GetId());
        session->Update(true);
        EXPECT_EQ(session->sessionState, SessionState_Idle);
        posting.DestroySession(S32(session->GetSessionRefId()));
    }

    Session* left = Created(-1);
    left->createdNotified = true;
    left->OnLeave("Bye", NameId(), 60, 21);
    left->OnLeaveReply("Bye", NameId());
    EXPECT_EQ(left->sessionState, SessionState_Leaving);
    posting.Clear();
    left->Update(true);
    EXPECT_EQ(left->sessionState, SessionState_Idle);
    const auto answer = std::find(posting.posts.begin(), posting.posts.end(), "60 ResultEvent");
    ASSERT_NE(answer, posting.posts.end());
    EXPECT_EQ(posting.events[size_t(answer - posting.posts.begin())]->GetCookie(), 21u);
}

// Leaving: a second Leave only answers Ok with "Already leaving."; the stream side's reply tells
// the members (joining, connected and migrating ones) once. A client's Dissolve is refused and sends
// nothing; the host's tells every member before it leaves.
TEST_F(TopologyTest, LeaveAndDissolve)
{
    Session* host = Created(-1);
    Place(host, 1, ESessionStatus_Connected);
    Place(host, 2, ESessionStatus_Joining);
    EXPECT_EQ(host->OnLeave("Bye", NameId(), 60, 1).GetCode(), EResult::OkAsync);
    posting.Clear();
    EXPECT_EQ(host->OnLeave("Bye", NameId(), 60, 2).GetCode(), EResult::OkAsync);
    EXPECT_EQ(posting.posts, (Posts{"60 ResultEvent"}));
    EXPECT_TRUE(Logged("Session::OnLeave - Already leaving.(ResultCookie 2)."));
    EXPECT_TRUE(link.routed.empty());
    host->OnLeaveReply("Bye", NameId());
    EXPECT_EQ(link.routed, (Routes{"SessionLeaveMessage 11>21", "SessionLeaveMessage 12>22"}));

    Session* client = Client();
    link.routed.clear();
    EXPECT_EQ(client->OnDissolve("Over", NameId(), 60, 3).GetCode(), EResult::Failed);
    EXPECT_TRUE(link.routed.empty());
    EXPECT_EQ(client->sessionState, SessionState_InSession);

    Session* dissolving = Created(-1);
    Place(dissolving, 1, ESessionStatus_Connected);
    link.routed.clear();
    EXPECT_EQ(dissolving->OnDissolve("Over", NameId(), 60, 4).GetCode(), EResult::OkAsync);
    EXPECT_EQ(link.routed, (Routes{"SessionDissolveMessage 11>21"}));
    EXPECT_EQ(dissolving->sessionState, SessionState_Leaving);
}

// Seceding: the members hear the local peer leave, and the migration towards itself is queued; a
// second Secede, or one while leaving, answers -999993 and changes nothing. A Leave while the
// secede runs fails the secede (-1000000) and goes on; during a migration the game also hears it
// end without a host (-1), the previous host named.
TEST_F(TopologyTest, SecedeAndLeavingDuringAMigration)
{
    Session* client = Client();
    Place(client, 2, ESessionStatus_Connected);
    posting.Clear();
    link.routed.clear();
    EXPECT_EQ(client->OnSecede("Apart", NameId(), 60, 1).GetCode(), EResult::OkAsync);
    EXPECT_EQ(link.routed, (Routes{"SessionLeaveMessage 10>20", "SessionLeaveMessage 12>22"}));
    // The migration starts at once: the observer and the game hear it.
    EXPECT_EQ(posting.posts,
              (Posts{"10 outEvent::HostMigrationStart", "main 50 outEvent::HostMigrationStart"}));
    EXPECT_TRUE(client->seceding);
    posting.Clear();
    link.routed.clear();
    client->OnSecede("Apart", NameId(), 60, 2);
    EXPECT_EQ(posting.posts, (Posts{"60 ResultEvent"}));
    EXPECT_EQ(posting.Last<ResultEvent>().GetResult().GetCode(), EResult::LeavingOrMigrating);
    EXPECT_EQ(posting.Last<ResultEvent>().GetCookie(), 2u);
    EXPECT_TRUE(link.routed.empty());

    client->migrating = true;
    posting.Clear();
    client->OnLeave("Bye", NameId(), 60, 3);
    ASSERT_GE(posting.posts.size(), 2u);
    EXPECT_EQ(posting.posts[0], "main 50 outEvent::HostMigrationEnd");
    const auto& ended = static_cast<const outEvent::HostMigrationEnd&>(*posting.events[0]);
    EXPECT_EQ(ended.hostPeerId, -1);
    EXPECT_EQ(ended.previousHostPeerId, 0);
    EXPECT_EQ(posting.posts[1], "60 ResultEvent");
    const auto& failed = static_cast<const ResultEvent&>(*posting.events[1]);
    EXPECT_EQ(failed.GetResult().GetCode(), EResult::Failed);
    EXPECT_EQ(failed.GetCookie(), 1u);
    EXPECT_FALSE(client->seceding);
    EXPECT_EQ(client->sessionState, SessionState_Leaving);
    posting.Clear();
    client->OnSecede("Apart", NameId(), 60, 4);
    EXPECT_EQ(posting.Last<ResultEvent>().GetResult().GetCode(), EResult::LeavingOrMigrating);
}

// Tickets, both hosts in one manager (the requester R's session 6 alone with its host, the
// destination D's session 5 under key 100, D's host at 127.0.0.7:7000), on the manager's clock.
// Where D's session is made here too, R asks for session 9 of that host: a session of this
// process with the destination's id would be one R's host is already in.
class TicketTest : public JoinTest
{
protected:
    const Peer destination = MakePeer("127.0.0.7", 7000, 70);
    const Peer requesterHost = MakePeer("127.0.0.8", 8000, 80);
    static SessionKey Id(U8 id)
    {
        SessionKey key;
        key.PushBack(id);
        return key;
    }
    template <class T>
    std::vector<const T*> Results() const
    {
        std::vector<const T*> found;
        for (const Event* event : posting.events)
            if (IsA<T>(*event))
                found.push_back(static_cast<const T*>(event));
        return found;
    }
    // D's session 5 (key 100) receives R's host's ticket request (R knows it as 6).
    Session* DestinationWithRequest(SessionTicketRequestMessage& request)
    {
        Session* d = Created(-1, 5, 100);
        const U8 id = 5;
        request.sessionId.Set(&id, 1);
        request.peerSessionRefId.Set(6);
        d->OnReceiveTicketRequestMessage(requesterHost, 0, request);
        return d;
    }
};

// R's side: the host alone forms a group of one and reaches D; a second request to D fails at once
// with TICKET_PENDING and leaves the first alone; once the connection is up the request goes out
// and, never answered, fails after the join time-out with SESSION_JOIN_TIMED_OUT while D is sent a
// RemoveTicket. A client may not ask. From a start of the clock (the time-out lies past the wrap
// from the second).
class TicketTimeOutTest : public TicketTest, public ::testing::WithParamInterface<U32>
{
};

INSTANTIATE_TEST_SUITE_P(Starts, TicketTimeOutTest, ::testing::Values(1000u, 0xFFFFF000u));

TEST_P(TicketTimeOutTest, RequestPendingAndTimeOut)
{
    clock.now = GetParam();
    Session* r = Created(-1, 6, 0);
    EXPECT_EQ(r->OnRequestTicket(destination, Id(5), 100, 60, 1).GetCode(), EResult::OkAsync);
    ASSERT_EQ(r->outgoingTicketRequests.Count(), 1u);
    EXPECT_EQ(r->outgoingTicketRequests[0]->groupSize, 1u);
    EXPECT_EQ(link.reached, std::vector<U16>{7000});
    posting.Clear();
    r->OnRequestTicket(destination, Id(5), 100, 60, 2);
    const auto failed = Results<internal::resultEvent::RequestTicket>();
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0]->GetResult().GetCode(), EResult::Failed);
    EXPECT_EQ(failed[0]->GetCookie(), 2u);
    EXPECT_EQ(failed[0]->reasonId.GetId(), NameId("TICKET_PENDING").GetId());
    EXPECT_EQ(r->outgoingTicketRequests.Count(), 1u);

    PeerInfo* record = posting.AddPeer(30, destination, key);
    record->connectionStatus = EConnectionStatus_Connected;
    link.routed.clear();
    r->OnPeerReached(30, destination, *record);
    // Addressed by the destination's session id: the receiver column means nothing here.
    ASSERT_EQ(link.routed.size(), 1u);
    EXPECT_EQ(link.routed[0].rfind("SessionTicketRequestMessage 30>", 0), 0u);
    EXPECT_EQ(r->outgoingTicketRequests[0]->state, TicketRequest_Pending);

    posting.Clear();
    link.sent.clear();
    const U32 deadline = clock.now + 15000;
    r->Update(true);
    EXPECT_EQ(r->outgoingTicketRequests.Count(), 1u);
    clock.now = deadline;
    r->Update(true);
    EXPECT_EQ(r->outgoingTicketRequests.Count(), 1u);
    clock.now = deadline + 1;
    r->Update(true);
    EXPECT_TRUE(r->outgoingTicketRequests.IsEmpty());
    const auto timedOut = Results<internal::resultEvent::RequestTicket>();
    ASSERT_EQ(timedOut.size(), 1u);
    EXPECT_EQ(timedOut[0]->reasonId.GetId(), NameId("SESSION_JOIN_TIMED_OUT").GetId());
    ASSERT_EQ(link.sent.size(), 1u);
    EXPECT_EQ(link.sent[0].rfind("SessionRemoveTicketMessage to 7000 key 100 ", 0), 0u);

    posting.Clear();
    Client()->OnRequestTicket(destination, Id(5), 100, 60, 3);
    EXPECT_EQ(Results<internal::resultEvent::RequestTicket>().at(0)->reasonId.GetId(),
              NameId("UNKNOWN").GetId());
}

// D's side: a request is filed and the game told; a second from the same host is refused with
// TICKET_PENDING; with every request id in use a request is refused with REFUSED and nothing is
// filed. The game's acceptance sends the ticket (this session, its key, D's host, the request id);
// back on R only the requester's own copy is marked as such.
TEST_F(TicketTest, DestinationFilesAcceptsAndTheOwnCopy)
{
    Session* d = Created(-1, 5, 100);
    SessionTicketRequestMessage request;
    const U8 id = 5;
    request.sessionId.Set(&id, 1);
    request.peerSessionRefId.Set(6);
    request.groupSize.Set(2);
    posting.Clear();
    d->OnReceiveTicketRequestMessage(requesterHost, 0, request);
    ASSERT_EQ(d->incomingTicketRequests.Count(), 1u);
    EXPECT_EQ(d->incomingTicketRequests[0]->groupSize, 2u);
    EXPECT_EQ(posting.posts, (Posts{"40 internal::outEvent::TicketRequest"}));
    link.sent.clear();
    d->OnReceiveTicketRequestMessage(requesterHost, 0, request);
    EXPECT_EQ(link.sent, (std::vector<std::string>{
                             "SessionRefuseTicketRequestMessage to 8000 key 0 session 0 receiver 6"}));
    EXPECT_EQ(d->incomingTicketRequests.Count(), 1u);

    Session* full = Created(-1, 7, 100);
    for (U32 taken = 0; full->ticketRequestIds.Take(taken).HasSucceeded();)
    {
    }
    link.sent.clear();
    full->OnReceiveTicketRequestMessage(requesterHost, 0, request);
    EXPECT_TRUE(full->incomingTicketRequests.IsEmpty());
    ASSERT_EQ(link.sent.size(), 1u);
    EXPECT_EQ(link.sent[0].rfind("SessionRefuseTicketRequestMessage", 0), 0u);

    const U32 requestId = d->incomingTicketRequests[0]->id;
    posting.Clear();
    link.sent.clear();
    EXPECT_EQ(d->OnAcceptTicketRequest(requesterHost, 60, 4).GetCode(), EResult::OkAsync);
    EXPECT_EQ(posting.Last<ResultEvent>().GetResult().GetCode(), EResult::Ok);
    EXPECT_EQ(d->incomingTicketRequests[0]->state, TicketRequest_Accepted);
    EXPECT_EQ(link.sent, (std::vector<std::string>{
                             "SessionAcceptTicketRequestMessage to 8000 key 100 session 0 receiver 6"}));

    // R takes the ticket D sent.
    Session* r = Created(-1, 6, 0);
    r->OnRequestTicket(destination, Id(9), 100, 60, 5);
    PeerInfo* record = posting.AddPeer(30, destination, key);
    record->connectionStatus = EConnectionStatus_Connected;
    r->OnPeerReached(30, destination, *record);
    SessionAcceptTicketRequestMessage accepted;
    SessionTicket& ticket = accepted.ticket.Get();
    ticket.sessionId.Set(&id, 1);
    ticket.peerDescriptor.Set(destination);
    ticket.firstId.Set(requestId);
    ticket.secureKey.Get().value.Set(100);
    posting.Clear();
    r->OnReceiveAcceptTicketRequestMessage(destination, accepted);
    const auto success = Results<internal::resultEvent::RequestTicket>();
    ASSERT_EQ(success.size(), 1u);
    EXPECT_EQ(success[0]->GetResult().GetCode(), EResult::Ok);
    EXPECT_TRUE(success[0]->request.ticket.flag.Get());
    EXPECT_EQ(success[0]->request.ticket.firstId.Get(), requestId);
    EXPECT_FALSE(r->outgoingTicketRequests[0]->ticket.flag.Get());
    EXPECT_EQ(r->outgoingTicketRequests[0]->state, TicketRequest_Accepted);
}

// What the game gives with its requests reaches the session through the manager's entry: the
// data of an acceptance is kept with the accepted request, a leave's reason id goes on with the
// session's leave notice.
TEST_F(TicketTest, GameDataAndReasonIdsReachTheSession)
{
    SessionTicketRequestMessage request;
    Session* d = DestinationWithRequest(request);
    ASSERT_EQ(d->incomingTicketRequests.Count(), 1u);

    OwnedDataContainer::FileClass<DefaultPlayer>();
    DefaultPlayer ada;
    ada.name.Set("Ada");
    inEvent::AcceptTicketRequest accept;
    accept.sessionRefId = S32(d->GetSessionRefId());
    accept.requester = requesterHost;
    ASSERT_TRUE(accept.data.SetCopy(ada));
    accept.SetReplyTo(60);
    posting.Clear();
    EXPECT_EQ(posting.OnEvent(accept).GetCode(), EResult::OkAsync);
    EXPECT_EQ(posting.Last<ResultEvent>().GetResult().GetCode(), EResult::Ok);
    const DataContainer* kept = d->incomingTicketRequests[0]->acceptAttachment.Get();
    ASSERT_NE(kept, nullptr);
    ASSERT_TRUE(IsA<DefaultPlayer>(*kept));
    EXPECT_TRUE(static_cast<const DefaultPlayer*>(kept)->name.Get() == "Ada");

    inEvent::Leave leave;
    leave.sessionRefId = S32(d->GetSessionRefId());
    leave.reason = "Quit";
    leave.reasonId = NameId("QUIT");
    posting.Clear();
    EXPECT_EQ(posting.OnEvent(leave).GetCode(), EResult::OkAsync);
    const auto notices = Results<internal::outEvent::Leave>();
    ASSERT_FALSE(notices.empty());
    EXPECT_STREQ(notices[0]->reason.CStr(), "Quit");
    EXPECT_EQ(notices[0]->reasonId, NameId("QUIT"));
}

// D's game refuses: without close the requester hears the refusal and the request stays filed (the
// game may still accept it); with close it also hears the close and the request goes, and with it
// the hold on the requester's connection; an unknown
// requester gives Failed; a leaving session ignores the refusal (Ok, nothing sent).
// R's game withdraws its request: D is sent RemoveTicket, the request waits for D's close, and a
// second withdrawal fails; a client's withdrawal is ignored.
TEST_F(TicketTest, GameRefusesOrWithdrawsARequest)
{
    SessionTicketRequestMessage request;
    Session* d = DestinationWithRequest(request);
    // The requester's connection is held while its request lives.
    ASSERT_EQ(d->incomingTicketRequests.Count(), 1u);
    ASSERT_NE(d->incomingTicketRequests[0]->peerInfo, nullptr);
    const PeerInfo* held = d->incomingTicketRequests[0]->peerInfo;
    EXPECT_TRUE(posting.GetLivePeers().Contains(held));
    const NameId full("FULL");
    const struct
    {
        const char* name;
        const Peer& requester;
        bool close;
        EResult::Code result;
        std::vector<std::string> sent;
        U32 filed;
    } rows[] = {
        {"refuse",
         requesterHost,
         false,
         EResult::Ok,
         {"SessionRefuseTicketRequestMessage to 8000 key 100 session 0 receiver 6"},
         1},
        {"unknown requester", destination, false, EResult::Failed, {}, 1},
        {"refuse and close",
         requesterHost,
         true,
         EResult::Ok,
         {"SessionRefuseTicketRequestMessage to 8000 key 100 session 0 receiver 6",
          "SessionCloseTicketRequestMessage to 8000 key 100 session 0 receiver 6"},
         0},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        posting.Clear();
        link.sent.clear();
        EXPECT_EQ(d->OnRefuseTicketRequest(row.requester, "No room", full, row.close, 60, 7).GetCode(),
                  EResult::OkAsync);
        EXPECT_EQ(posting.Last<ResultEvent>().GetResult().GetCode(), row.result);
        EXPECT_EQ(link.sent, row.sent);
        EXPECT_EQ(d->incomingTicketRequests.Count(), row.filed);
    }
    EXPECT_TRUE(posting.GetDeathRow().Contains(held));
    d->OnReceiveTicketRequestMessage(requesterHost, 0, request);
    d->sessionState = SessionState_Leaving;
    link.sent.clear();
    posting.Clear();
    d->OnRefuseTicketRequest(requesterHost, "", full, true, 60, 8);
    EXPECT_EQ(posting.Last<ResultEvent>().GetResult().GetCode(), EResult::Ok);
    EXPECT_TRUE(link.sent.empty());
    EXPECT_EQ(d->incomingTicketRequests.Count(), 1u);

    Session* r = Created(-1, 6, 0);
    r->OnRequestTicket(destination, Id(9), 100, 60, 1);
    link.sent.clear();
    posting.Clear();
    EXPECT_EQ(r->OnRemoveTicket(destination, Id(9), 60, 2).GetCode(), EResult::OkAsync);
    EXPECT_EQ(posting.Last<ResultEvent>().GetResult().GetCode(), EResult::Ok);
    EXPECT_EQ(link.sent,
              (std::vector<std::string>{"SessionRemoveTicketMessage to 7000 key 100 session 1 receiver -"}));
    ASSERT_EQ(r->outgoingTicketRequests.Count(), 1u);
    EXPECT_EQ(r->outgoingTicketRequests[0]->state, TicketRequest_Finished);
    r->OnRemoveTicket(destination, Id(9), 60, 3);
    EXPECT_EQ(posting.Last<ResultEvent>().GetResult().GetCode(), EResult::Failed);
    Session* client = Client();
    link.sent.clear();
    client->OnRemoveTicket(destination, Id(5), 60, 4);
    EXPECT_EQ(posting.Last<ResultEvent>().GetResult().GetCode(), EResult::Ok);
    EXPECT_TRUE(link.sent.empty());
    EXPECT_TRUE(Logged("Ignored RemoveTicket."));
}

// R's group is the host (0) and member 1, both connected when it asked; member 2's connection was
// down and member 3 came later. Before D's acceptance nothing is handed out (Failed); after it, the
// host's game hears of its own copy and member 1 alone gets the ticket in a message, not marked as
// its own; a second distribution fails. On a member, only the host's DistributeTicket counts, and a
// ticket for the member's own session is ignored.
TEST_F(TicketTest, AcceptedTicketGoesToTheGroupOnce)
{
    Session* r = Created(-1, 6, 0);
    Place(r, 1, ESessionStatus_Connected);
    Place(r, 2, ESessionStatus_Connected, 0, false);
    r->OnRequestTicket(destination, Id(5), 100, 60, 1);
    ASSERT_EQ(r->outgoingTicketRequests.Count(), 1u);
    EXPECT_EQ(r->outgoingTicketRequests[0]->groupSize, 2u);
    Place(r, 3, ESessionStatus_Connected);
    SessionTicket ticket;
    const U8 id = 5;
    ticket.sessionId.Set(&id, 1);
    ticket.peerDescriptor.Set(destination);
    ticket.firstId.Set(4);
    posting.Clear();
    r->OnDistributeTicket(ticket, 60, 2);
    EXPECT_EQ(posting.Last<ResultEvent>().GetResult().GetCode(), EResult::Failed);

    PeerInfo* record = posting.AddPeer(30, destination, key);
    record->connectionStatus = EConnectionStatus_Connected;
    r->OnPeerReached(30, destination, *record);
    SessionAcceptTicketRequestMessage accepted;
    accepted.ticket.Set(ticket);
    r->OnReceiveAcceptTicketRequestMessage(destination, accepted);
    posting.Clear();
    link.routed.clear();
    r->OnDistributeTicket(ticket, 60, 3);
    EXPECT_EQ(posting.posts, (Posts{"40 internal::outEvent::TicketReceived", "60 ResultEvent"}));
    EXPECT_TRUE(static_cast<const internal::outEvent::TicketReceived&>(*posting.events[0]).ticket.flag.Get());
    EXPECT_EQ(posting.Last<ResultEvent>().GetResult().GetCode(), EResult::Ok);
    EXPECT_EQ(link.routed, (Routes{"SessionDistributeTicketMessage 11>21"}));
    EXPECT_EQ(r->outgoingTicketRequests[0]->state, TicketRequest_Finished);
    r->OnDistributeTicket(ticket, 60, 4);
    EXPECT_EQ(posting.Last<ResultEvent>().GetResult().GetCode(), EResult::Failed);

    Session* member = Client();
    Place(member, 2, ESessionStatus_Connected);
    SessionDistributeTicketMessage handed;
    ticket.flag.Set(true);
    handed.ticket.Set(ticket);
    const PeerDescriptor& host = member->FindSessionPeer(0)->peerDescriptor;
    posting.Clear();
    member->OnReceiveDistributeTicketMessage(member->FindSessionPeer(2)->peerDescriptor, handed);
    EXPECT_TRUE(posting.posts.empty());
    member->OnReceiveDistributeTicketMessage(host, handed);
    ASSERT_EQ(posting.posts, (Posts{"40 internal::outEvent::TicketReceived"}));
    EXPECT_FALSE(
        static_cast<const internal::outEvent::TicketReceived&>(*posting.events[0]).ticket.flag.Get());
    posting.Clear();
    ticket.peerDescriptor.Set(posting.GetLocalPeer());
    handed.ticket.Set(ticket);
    member->OnReceiveDistributeTicketMessage(host, handed);
    EXPECT_TRUE(posting.posts.empty());
    EXPECT_TRUE(Logged("Received SessionTicket for ourself. Ignored."));
}

// Both sessions hosted here: R (session 6, with member 1) asks by D's reference id, and the steps
// cross as events posted to the manager, never as messages. A member already in D is left out of
// the group; an unknown reference id fails with UNKNOWN. D's game hears the request, accepts, R
// gets its own copy; the member gets the ticket from R; D's ticket runs out with nobody in, and
// its close ends R's request.
TEST_F(TicketTest, TicketBetweenTwoSessionsOfThisProcess)
{
    // Hands the events the sessions posted to their manager back to it, as its thread would.
    const auto deliver = [&]
    {
        for (size_t i = 0; i < posting.posts.size();)
        {
            if (posting.posts[i].rfind("self ", 0) != 0)
            {
                ++i;
                continue;
            }
            Event* event = posting.events[i];
            posting.posts.erase(posting.posts.begin() + long(i));
            posting.events.erase(posting.events.begin() + long(i));
            posting.OnEvent(*event);
            Event::Destroy(event);
        }
    };
    Session* d = Created(-1, 5, 100);
    Session* r = Created(-1, 6, 0);
    Place(r, 1, ESessionStatus_Connected);
    SessionPeer* already = Place(d, 1, ESessionStatus_Connected);
    posting.Clear();
    r->OnRequestTicket(S32(d->GetSessionRefId()), 60, 1);
    EXPECT_EQ(Results<internal::resultEvent::RequestTicket>().at(0)->GetResult().GetCode(),
              EResult::InvalidTicketGroup);
    d->RemovePeer(already->peerId, true);
    posting.Clear();
    r->OnRequestTicket(42, 60, 2);
    const auto unknown = Results<internal::resultEvent::RequestTicket>();
    ASSERT_EQ(unknown.size(), 1u);
    EXPECT_EQ(unknown[0]->reasonId.GetId(), NameId("UNKNOWN").GetId());
    EXPECT_EQ(unknown[0]->request.secondValue, 42);

    posting.Clear();
    link.sent.clear();
    link.routed.clear();
    // The game's attachment goes with the request to the destination's game.
    OwnedDataContainer::FileClass<DefaultPlayer>();
    DefaultPlayer ada;
    ada.name.Set("Ada");
    r->OnRequestTicket(S32(d->GetSessionRefId()), 60, 3, &ada);
    ASSERT_EQ(r->outgoingTicketRequests.Count(), 1u);
    ASSERT_EQ(r->outgoingTicketRequests[0]->members.Count(), 1u);
    EXPECT_EQ(r->outgoingTicketRequests[0]->members[0], 1);
    EXPECT_EQ(posting.posts, (Posts{"self internal::inEvent::ReceiveTicketRequest"}));
    deliver();
    EXPECT_EQ(posting.posts, (Posts{"40 internal::outEvent::TicketRequest"}));
    ASSERT_EQ(posting.events.size(), 1u);
    const DataContainer* carried =
        static_cast<const internal::outEvent::TicketRequest&>(*posting.events[0]).attachment.Get();
    ASSERT_NE(carried, nullptr);
    ASSERT_TRUE(IsA<DefaultPlayer>(*carried));
    EXPECT_TRUE(static_cast<const DefaultPlayer*>(carried)->name.Get() == "Ada");
    ASSERT_EQ(d->incomingTicketRequests.Count(), 1u);
    EXPECT_TRUE(d->incomingTicketRequests[0]->local);

    posting.Clear();
    d->OnAcceptTicketRequest(posting.GetLocalPeer(), 60, 4);
    deliver();
    const auto accepted = Results<internal::resultEvent::RequestTicket>();
    ASSERT_EQ(accepted.size(), 1u);
    EXPECT_EQ(accepted[0]->GetResult().GetCode(), EResult::Ok);
    EXPECT_TRUE(accepted[0]->request.ticket.flag.Get());
    EXPECT_EQ(accepted[0]->request.ticket.secondId.Get(), d->GetSessionRefId());
    r->OnDistributeTicket(accepted[0]->request.ticket, 60, 5);
    EXPECT_EQ(link.routed, (Routes{"SessionDistributeTicketMessage 11>21"}));

    posting.Clear();
    link.sent.clear();
    clock.now += 7001;
    d->Update(true);
    EXPECT_TRUE(d->incomingTicketRequests.IsEmpty());
    deliver();
    EXPECT_TRUE(r->outgoingTicketRequests.IsEmpty());
    EXPECT_EQ(posting.posts,
              (Posts{"40 internal::outEvent::RemoveTicket", "40 internal::outEvent::TicketRequestClose"}));
    EXPECT_TRUE(link.sent.empty());
}

// D's accepted ticket for two whose time runs out with one peer in: the game hears the join request
// for that one and which of the ticket's players came (their join attachments), and R is closed.
// Its time runs out once now is beyond the expiry (60 s after the acceptance), also where the
// expiry lies past the clock's wrap.
TEST_F(JoinTest, AcceptedTicketTimesOutWithPartOfItsGroup)
{
    // As the engine's factory does for each class it registers.
    OwnedDataContainer::FileClass<SessionJoinAttachment>();
    for (const U32 start : {1000u, 0xFFFFF000u})
    {
        clock.now = start;
        Session* host = Host(2);
        Request request;
        SessionJoinAttachment attachment;
        request.joinAttachment.Set(&attachment);
        host->OnReceiveJoinRequestMessage(MakePeer("127.0.0.8", 8001, 1), 100, request);
        posting.Clear();
        link.sent.clear();
        for (const U32 elapsed : {1u, 60000u})
        {
            clock.now = start + elapsed;
            host->Update(true);
            EXPECT_TRUE(posting.posts.empty()) << start << " + " << elapsed;
            EXPECT_EQ(host->incomingTicketRequests.Count(), 1u) << start << " + " << elapsed;
        }
        clock.now = start + 60001;
        host->Update(true);
        EXPECT_EQ(posting.posts, (Posts{"40 internal::outEvent::JoinRequestInternal",
                                        "40 internal::outEvent::JoinRequestMissingPlayersInternal"}));
        const auto& missing =
            static_cast<const internal::outEvent::JoinRequestMissingPlayersInternal&>(*posting.events.back());
        ASSERT_EQ(missing.missingPlayers.Count(), 1u);
        ASSERT_NE(missing.missingPlayers[0].Get(), nullptr);
        EXPECT_TRUE(IsA<SessionJoinAttachment>(*missing.missingPlayers[0].Get()));
        ASSERT_EQ(link.sent.size(), 1u);
        EXPECT_EQ(link.sent[0].rfind("SessionCloseTicketRequestMessage to 7000 ", 0), 0u);
        EXPECT_TRUE(host->incomingTicketRequests.IsEmpty());
    }
}

// The table in parts of two: 1 to 5 listed peers give 1; 2; 2+1; 2+2; 2+2+1 entries. Peers in
// other statuses are left out, and with none listed the version still grows and no part is made.
TEST_F(JoinTest, SessionTableIsCutIntoPartsOfTwo)
{
    Session* host = Created(-1, 5, 100);
    const std::vector<std::vector<U32>> expected = {{1}, {2}, {2, 1}, {2, 2}, {2, 2, 1}};
    host->FindSessionPeer(0)->sessionStatus = ESessionStatus_WaitForPeerConnect;
    SessionTableParts* table = host->GetSessionTable();
    ASSERT_NE(table, nullptr);
    host->UpdateSessionTable();
    EXPECT_TRUE(table->GetParts().IsEmpty());
    EXPECT_EQ(table->GetBuiltVersion(), 1u);
    EXPECT_TRUE(Logged("Updated session table (Version -1)"));
    Place(host, 9, ESessionStatus_Disconnected);
    const S32 statuses[] = {ESessionStatus_Connected, ESessionStatus_JoinAccept, ESessionStatus_Joining,
                            ESessionStatus_Connected, ESessionStatus_Connected};
    for (U32 listed = 1; listed <= 5; ++listed)
    {
        Place(host, S32(listed), statuses[listed - 1]);
        host->UpdateSessionTable();
        std::vector<U32> sizes;
        std::vector<U32> ids;
        for (const SessionTableMessage* part : table->GetParts())
        {
            sizes.push_back(part->entries.GetCount());
            EXPECT_EQ(part->partCount.Get(), expected[listed - 1].size());
            EXPECT_EQ(part->version.Get(), listed + 1);
        }
        table->ForEachEntry([&](const SessionTableEntry& entry) { ids.push_back(entry.peerId.Get()); });
        EXPECT_EQ(sizes, expected[listed - 1]) << listed;
        EXPECT_EQ(ids.size(), listed);
        EXPECT_EQ(std::count(ids.begin(), ids.end(), 9u), 0);
    }
}

// A joiner collects its host's parts in any order; a newer version replaces what it holds and a
// late part of the older one is refused. The complete table enters every listed peer to wait for
// it, the host Connected, and asks for the session clock.
TEST_F(JoinTest, JoinerCollectsAndAppliesTheTable)
{
    Session* host = Created(-1, 5, 100);
    for (S32 id = 1; id <= 4; ++id)
        Place(host, id, ESessionStatus_Connected, U64(10 * id));
    host->UpdateSessionTable();
    host->UpdateSessionTable();
    // The host and four peers: three parts, version 2.
    const auto& parts = host->GetSessionTable()->GetParts();
    ASSERT_EQ(parts.Count(), 3u);

    Session* joiner = Client();
    joiner->sessionState = SessionState_Joining;
    SessionTableParts* table = joiner->GetSessionTable();
    SessionTableMessage older;
    older.AssignFrom(*parts[0]);
    older.version.Set(1);
    EXPECT_TRUE(table->AddPart(older));
    const PeerDescriptor& from = joiner->FindSessionPeer(0)->peerDescriptor;
    posting.Clear();
    joiner->OnReceiveSessionTableMessage(from, *parts[1]);
    EXPECT_EQ(table->Count(), 1u);
    EXPECT_FALSE(table->AddPart(older));
    joiner->OnReceiveSessionTableMessage(MakePeer("127.0.0.9", 9, 9), *parts[0]);
    EXPECT_FALSE(table->IsComplete());
    joiner->OnReceiveSessionTableMessage(from, *parts[2]);
    EXPECT_FALSE(table->IsComplete());
    EXPECT_TRUE(posting.posts.empty());
    joiner->OnReceiveSessionTableMessage(from, *parts[0]);
    EXPECT_TRUE(table->IsComplete());
    EXPECT_EQ(table->GetVersion(), 2u);
    EXPECT_EQ(posting.posts, (Posts{"self internal::inEvent::SynchronizeSessionTime"}));
    for (S32 id = 2; id <= 4; ++id)
    {
        ASSERT_NE(joiner->FindSessionPeer(id), nullptr) << id;
        EXPECT_EQ(joiner->FindSessionPeer(id)->sessionStatus, ESessionStatus_WaitForPeerConnect);
        EXPECT_EQ(joiner->FindSessionPeer(id)->joinTime, U64(10 * id));
        EXPECT_EQ(joiner->FindSessionPeer(id)->peerSessionRefId, 20 + id);
    }
    EXPECT_EQ(joiner->FindSessionPeer(0)->sessionStatus, ESessionStatus_Connected);
}

// Once the joiner's clock follows the host's (no clock manager here: at once), it reports its
// creation, tells the host it is ready and reports the peers it already knows; a peer still
// waiting for its connection is only logged. A leaving session ignores the step.
TEST_F(JoinTest, ClockSynchronisedJoinerTellsTheHostItIsReady)
{
    Session* joiner = Client();
    joiner->sessionState = SessionState_Joining;
    Place(joiner, 2, ESessionStatus_Connected, 20);
    Place(joiner, 3, ESessionStatus_WaitForPeerConnect, 30);
    link.routed.clear();
    posting.Clear();
    EXPECT_EQ(joiner->OnSynchronizeSessionTime().GetCode(), EResult::OkAsync);
    EXPECT_EQ(link.routed, Routes{"SessionReadyMessage 10>20"});
    EXPECT_TRUE(joiner->createdNotified);
    EXPECT_TRUE(joiner->FindSessionPeer(0)->discoveredNotified);
    EXPECT_TRUE(joiner->FindSessionPeer(2)->discoveredNotified);
    EXPECT_FALSE(joiner->FindSessionPeer(3)->discoveredNotified);
    EXPECT_TRUE(Logged("Peer waiting for connection (PeerId 3)(Peer SessionRefId 23)"));

    joiner->sessionState = SessionState_Leaving;
    link.routed.clear();
    joiner->OnSynchronizeSessionTime();
    EXPECT_TRUE(link.routed.empty());
}
} // namespace
} // namespace nimbral::sonvel::session

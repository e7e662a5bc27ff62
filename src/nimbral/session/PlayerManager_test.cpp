#include "nimbral/protocol/PlayerAttachments.hpp"
#include "nimbral/protocol/PlayerDescriptor.hpp"
#include "nimbral/protocol/PlayerMessages.hpp"
#include "nimbral/session/PlayerManager_Network.hpp"
#include "nimbral/sonvel/events/SessionProtocolEvents.hpp"
#include "nimbral/testing/CapturingLogContext.hpp"
#include "nimbral/testing/PeerManagerHost.hpp"
#include "nimbral/testing/ProtocolFactory.hpp"
#include "nimbral/testing/RecordingSessionManager.hpp"
#include "nimbral/data/ObjectFactory.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/transport/Packets.hpp"

#include "vorn/system/Random.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nimbral::sonvel::player
{
namespace
{
using namespace nimbral::sonvel::session;
using Peer = CopyableContainer<PeerDescriptor>;
using Lines = std::vector<std::string>;

Vorn::Vector<U8> Guid(U8 value)
{
    Vorn::Vector<U8> guid;
    guid.PushBack(0xA0);
    guid.PushBack(value);
    return guid;
}

CopyableContainer<PlayerDescriptor> Player(U8 value)
{
    CopyableContainer<PlayerDescriptor> player;
    const Vorn::Vector<U8> guid = Guid(value);
    player.guid.Set(guid.Data(), guid.Count());
    return player;
}

// The player manager over sessions of one manager: the home session 0 and, where a test makes
// them, session 1 that the local peer hosts (its game's handler 51) and session 2 whose host is
// peer 0 on connection 10 (the local peer is PeerId 1, the game's handler 52). Peer n of session 2
// is on connection 10 + n. The requester is 60.
class PlayerManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        log.mLogger.SetGlobalLevel(3);
        manager.SetHomeSessionRefId(0);
        Make(0, 0, 0, 50);
        players.Attach(&manager, &protocol.factory, nullptr);
        players.OnSessionCreated(0);
    }
    void TearDown() override { players.Detach(); }

    Session* Make(S32 sessionRefId, S32 localPeerId, S32 hostPeerId, S32 handler)
    {
        SessionDescriptor descriptor;
        const U8 id = U8(0x30 + sessionRefId);
        descriptor.sessionId.Set(&id, 1);
        Session* session = manager.CreateSession(sessionRefId, descriptor);
        EXPECT_NE(session, nullptr);
        session->info.localPeerId = localPeerId;
        session->info.hostPeerId = hostPeerId;
        session->sessionState = SessionState_InSession;
        session->handlerRefId = handler;
        session->AddSessionPeer(localPeerId, manager.GetLocalPeer())->sessionStatus = ESessionStatus_Connected;
        return session;
    }
    SessionPeer* Place(Session* session, S32 peerId)
    {
        Peer peer;
        IpAddress ip;
        ip.SetAddressText("127.0.0.3", U16(4000 + peerId));
        peer.address.Set(ip);
        SessionPeer* placed = session->AddSessionPeer(peerId, peer);
        placed->sessionStatus = ESessionStatus_Connected;
        placed->peerInfo = manager.AddPeer(U16(10 + peerId), placed->peerDescriptor, key);
        placed->peerInfo->connectionStatus = EConnectionStatus_Connected;
        return placed;
    }
    void Hosted()
    {
        Make(1, 0, 0, 51);
        players.OnSessionCreated(1);
    }
    Session* Joined()
    {
        Session* session = Make(2, 1, 0, 52);
        Place(session, 0);
        session->hostConnectionId = 10;
        players.OnSessionCreated(2);
        return session;
    }
    // The game's posts (to the sessions' handlers and the requester), in order.
    Lines GamePosts() const
    {
        Lines out;
        for (const std::string& post : manager.posts)
            if (post.rfind("main 5", 0) == 0 || post.rfind("60 ", 0) == 0)
                out.push_back(post);
        return out;
    }
    // The last notice posted so, as the record of its class.
    template <class Notice>
    const Notice& LastNotice(const std::string& post) const
    {
        for (size_t i = manager.posts.size(); i-- > 0;)
            if (manager.posts[i] == post && IsA<Notice>(*manager.events[i]))
                return static_cast<const Notice&>(*manager.events[i]);
        ADD_FAILURE() << "not posted: " << post;
        static const Notice none;
        return none;
    }
    const session::resultEvent::AddPlayer& LastAddResult() const
    {
        for (size_t i = manager.events.size(); i-- > 0;)
            if (IsA<session::resultEvent::AddPlayer>(*manager.events[i]))
                return static_cast<const session::resultEvent::AddPlayer&>(*manager.events[i]);
        ADD_FAILURE() << "no AddPlayer result";
        static const session::resultEvent::AddPlayer none;
        return none;
    }
    // A message of the class for session 2 from the peer on the connection.
    template <class Message>
    void Receive(U16 connectionId, U8 player, U8 sessionId = 0x32)
    {
        Message message;
        message.sessionId.Set(&sessionId, 1);
        const CopyableContainer<PlayerDescriptor> descriptor = Player(player);
        if constexpr (requires { message.player; })
            message.player.Set(&descriptor);
        else
            message.playerGuid.Set(descriptor.guid.GetData(), descriptor.guid.GetCount());
        players.OnPlayerMessage(connectionId, message);
    }
    bool Logged(const std::string& text) const { return log.Contains(text); }

    Testing::CapturingLogContext log;
    Testing::ManualClock clock;
    Testing::ProtocolFactory protocol;
    Testing::RecordingSessionLink link;
    Testing::RecordingSessionManager manager{&log, clock, link};
    PlayerManager_Network players{nullptr};
    SecureKey key;
};

// In the home session alone the player is admitted within the request: Ok_Async, then the Ok
// result with the descriptor and PlayerJoined for the home session; nothing is queued, nothing
// sent. The same GUID again fails.
TEST_F(PlayerManagerTest, HomeSessionAloneAdmitsAtOnce)
{
    EXPECT_EQ(players.OnRequestAddPlayer(Player(1), 60, 7).GetCode(), EResult::OkAsync);
    EXPECT_EQ(GamePosts(), (Lines{"60 resultEvent::AddPlayer", "main 50 outEvent::PlayerJoined"}));
    EXPECT_EQ(LastAddResult().GetResult().GetCode(), EResult::Ok);
    EXPECT_EQ(LastAddResult().GetCookie(), 7u);
    EXPECT_TRUE(players.IsLocalPlayer(Guid(1)));
    EXPECT_EQ(LastNotice<session::outEvent::PlayerJoined>("main 50 outEvent::PlayerJoined").peerId, 0);
    EXPECT_EQ(players.GetQueuedCount(), 0u);
    players.Update();
    EXPECT_TRUE(link.players.empty());

    manager.Clear();
    EXPECT_EQ(players.OnRequestAddPlayer(Player(1), 60, 8).GetCode(), EResult::Failed);
    EXPECT_TRUE(Logged("Player: OnRequestAddPlayer Player Already exists(GUID A001)."));
    EXPECT_TRUE(GamePosts().empty());
}

// With a second session the local peer hosts, its game is asked; the player waits until the game
// accepts, then joins both sessions.
TEST_F(PlayerManagerTest, HostedSessionAsksItsGameFirst)
{
    Hosted();
    players.OnRequestAddPlayer(Player(1), 60, 1);
    EXPECT_EQ(GamePosts(), (Lines{"main 51 outEvent::AddPlayerRequest"}));
    EXPECT_FALSE(players.IsLocalPlayer(Guid(1)));
    manager.Clear();
    players.OnAcceptAddPlayerRequest(Guid(1), 1);
    EXPECT_TRUE(players.IsLocalPlayer(Guid(1)));
    EXPECT_EQ(GamePosts(), (Lines{"60 resultEvent::AddPlayer", "main 50 outEvent::PlayerJoined",
                                  "main 51 outEvent::PlayerJoined"}));
}

// One refusal among three sessions: the requester gets Failed with the refusal's reason; the local
// game of the hosted session hears the request denied when session 2's host refused, and session
// 2's host gets AddPlayerRequestDenied when the local game refused.
TEST_F(PlayerManagerTest, OneRefusalWithdrawsTheRequestEverywhere)
{
    Hosted();
    Joined();
    for (const bool remoteRefuses : {true, false})
    {
        SCOPED_TRACE(remoteRefuses ? "session 2's host refuses" : "the local game refuses");
        const U8 value = remoteRefuses ? 1 : 2;
        manager.Clear();
        link.players.clear();
        players.OnRequestAddPlayer(Player(value), 60, value);
        players.Update();
        EXPECT_EQ(link.players, (Lines{"AddPlayerRequestMessage 10 session 2"}));
        manager.Clear();
        if (remoteRefuses)
        {
            AddPlayerRequestRefuseMessage refuse;
            const U8 id = 0x32;
            refuse.sessionId.Set(&id, 1);
            refuse.playerGuid.Set(Guid(value).Data(), 2);
            refuse.reason.Set("full");
            refuse.reasonId.Set(NameId("REFUSED"));
            players.OnPlayerMessage(10, refuse);
        }
        else
            players.OnRefuseAddPlayerRequest(Guid(value), 1, "full", NameId("REFUSED"));
        EXPECT_EQ(LastAddResult().GetResult().GetCode(), EResult::Failed);
        EXPECT_STREQ(LastAddResult().reason.CStr(), "full");
        EXPECT_EQ(LastAddResult().GetCookie(), U64(value));
        EXPECT_FALSE(players.IsLocalPlayer(Guid(value)));
        link.players.clear();
        players.Update();
        if (remoteRefuses)
        {
            EXPECT_EQ(GamePosts(), (Lines{"60 resultEvent::AddPlayer", "main 51 outEvent::AddPlayerRequestDenied"}));
            EXPECT_TRUE(link.players.empty());
        }
        else
        {
            EXPECT_EQ(GamePosts(), (Lines{"60 resultEvent::AddPlayer"}));
            EXPECT_EQ(link.players, (Lines{"AddPlayerRequestDeniedMessage 10 session 2"}));
        }
        // The refused player can be asked for again.
        EXPECT_EQ(players.OnRequestAddPlayer(Player(value), 60, 9).GetCode(), EResult::OkAsync);
        players.Update();
    }
}

// A peer that connects later hears of every local player, one packet each, in order; a remote
// player's PlayerJoined is reported with its peer, its PlayerLeft comes when the peer goes; an
// update before the player joined there is discarded, one of an unknown player ignored.
TEST_F(PlayerManagerTest, PeersHearOfPlayersAndTheirDepartures)
{
    for (U8 value : {1, 2, 3})
        players.OnRequestAddPlayer(Player(value), 60, value);
    Session* session = Joined();
    // The local players join a session made after them at once, without a message.
    EXPECT_EQ(manager.CountPosts("main 52 outEvent::PlayerJoined"), 3u);
    EXPECT_EQ(players.GetQueuedCount(), 0u);
    Place(session, 2);
    players.OnPeerConnected(2, 2);
    players.Update();
    EXPECT_EQ(link.players, (Lines{"PlayerJoinedMessage 12 session 2", "PlayerJoinedMessage 12 session 2",
                                   "PlayerJoinedMessage 12 session 2"}));
    EXPECT_TRUE(Logged("PlayerManager_Network::OnUpdate - Send PlayerJoined message. (ConnectionId 12)"));
    EXPECT_EQ(players.GetQueuedCount(), 0u);

    manager.Clear();
    Receive<PlayerUpdateMessage>(12, 9);
    EXPECT_TRUE(manager.posts.empty());
    Receive<PlayerJoinedMessage>(99, 9);
    // From a connection that is no peer of the session: known, but not reported.
    EXPECT_TRUE(players.IsRemotePlayer(Guid(9)));
    EXPECT_TRUE(manager.posts.empty());
    Receive<PlayerUpdateMessage>(12, 9);
    EXPECT_TRUE(Logged("Player: Received PlayerUpdate message discarded, PlayerJoined not received"));
    EXPECT_TRUE(manager.posts.empty());
    Receive<PlayerJoinedMessage>(12, 9);
    EXPECT_EQ(GamePosts(), (Lines{"main 52 outEvent::PlayerJoined"}));
    EXPECT_EQ(LastNotice<session::outEvent::PlayerJoined>("main 52 outEvent::PlayerJoined").peerId, 2);
    Receive<PlayerUpdateMessage>(12, 9);
    EXPECT_EQ(manager.CountPosts("main 52 outEvent::PlayerUpdate"), 1u);
    manager.Clear();
    players.OnPeerGone(2, 2);
    EXPECT_EQ(GamePosts(), (Lines{"main 52 outEvent::PlayerLeft"}));
    EXPECT_TRUE(LastNotice<session::outEvent::PlayerLeft>("main 52 outEvent::PlayerLeft").playerId ==
                Guid(9));
}

// A remote host's acceptance completes the admission; a local player is then announced to every
// connected peer and removed with PlayerLeft to them. An AddPlayerRequest reaches only a host's
// game, and its acceptance goes back to the requesting peer.
TEST_F(PlayerManagerTest, HandshakeWithARemoteHostAndAsHost)
{
    Session* session = Joined();
    Place(session, 2);
    players.OnRequestAddPlayer(Player(1), 60, 1);
    EXPECT_FALSE(players.IsLocalPlayer(Guid(1)));
    players.Update();
    link.players.clear();
    Receive<AddPlayerRequestAcceptMessage>(10, 1);
    EXPECT_TRUE(players.IsLocalPlayer(Guid(1)));
    players.Update();
    EXPECT_EQ(link.players, (Lines{"PlayerJoinedMessage 10 session 2", "PlayerJoinedMessage 12 session 2"}));
    link.players.clear();
    EXPECT_EQ(players.OnRemovePlayer(Guid(1)).GetCode(), EResult::Ok);
    EXPECT_EQ(players.OnRemovePlayer(Guid(1)).GetCode(), EResult::Failed);
    players.Update();
    EXPECT_EQ(link.players, (Lines{"PlayerLeftMessage 10 session 2", "PlayerLeftMessage 12 session 2"}));

    // Not the host of session 2: a request is no concern of this peer.
    manager.Clear();
    Receive<AddPlayerRequestMessage>(12, 5);
    EXPECT_TRUE(manager.posts.empty());
    session->info.hostPeerId = 1;
    Receive<AddPlayerRequestMessage>(12, 5);
    EXPECT_EQ(GamePosts(), (Lines{"main 52 outEvent::AddPlayerRequest"}));
    link.players.clear();
    players.OnAcceptAddPlayerRequest(Guid(5), 2);
    players.Update();
    EXPECT_EQ(link.players, (Lines{"AddPlayerRequestAcceptMessage 12 session 2"}));
}

// Messages that lie: for a session this peer is not in, without a player, a PlayerLeft naming a
// local player, an acceptance nobody asked for. None changes the players or reaches the game.
TEST_F(PlayerManagerTest, ForgedMessagesChangeNothing)
{
    Session* session = Joined();
    Place(session, 2);
    players.OnRequestAddPlayer(Player(1), 60, 1);
    Receive<AddPlayerRequestAcceptMessage>(10, 1);
    ASSERT_TRUE(players.IsLocalPlayer(Guid(1)));
    manager.Clear();
    Receive<PlayerJoinedMessage>(12, 7, 0x77);
    PlayerJoinedMessage bare;
    const U8 id = 0x32;
    bare.sessionId.Set(&id, 1);
    players.OnPlayerMessage(12, bare);
    Receive<PlayerLeftMessage>(12, 1);
    Receive<AddPlayerRequestAcceptMessage>(12, 8);
    Receive<AddPlayerRequestRefuseMessage>(12, 1);
    Receive<AddPlayerRequestDeniedMessage>(10, 3);
    EXPECT_TRUE(players.IsLocalPlayer(Guid(1)));
    EXPECT_FALSE(players.IsRemotePlayer(Guid(7)));
    EXPECT_FALSE(players.IsLocalPlayer(Guid(8)));
    EXPECT_TRUE(GamePosts().empty());
}
// Player packets from a connected peer, whole, cut at every length and filled with noise (fixed
// seed): the cut and noisy ones are refused, none crashes or leaks, and only the whole one
// reaches the game. A packet from a sender without a connection is not dispatched.
TEST_F(PlayerManagerTest, CutAndNoisyPlayerPacketsAreRefused)
{
    Session* session = Joined();
    Place(session, 2);
    PlayerJoinedMessage joined;
    const U8 id = 0x32;
    joined.sessionId.Set(&id, 1);
    const CopyableContainer<PlayerDescriptor> player = Player(4);
    joined.player.Set(&player);
    BitStream whole(256);
    ASSERT_EQ(SerializeObject(joined, whole).GetCode(), EResult::Ok);
    const U32 bits = whole.GetWritePosition();
    const auto deliver = [&](const U8* bytes, U32 count, U32 lengthBits)
    {
        auto* packet = NewObject<sonvel::PeerPacket>();
        auto* buffer = NewObject<sonvel::PacketBuffer>();
        packet->AttachBuffer(buffer);
        std::copy(bytes, bytes + count, packet->stream.GetData());
        packet->stream.SetWritePosition(lengthBits);
        const EResult result = players.OnPacket(packet);
        packet->AttachBuffer(nullptr);
        DeleteObject(buffer);
        DeleteObject(packet);
        return result;
    };
    link.connection = 12;
    Vorn::Random random(41);
    for (U32 cut = 0; cut < bits; cut += 3)
        deliver(whole.GetData(), (cut + 7) / 8, cut);
    std::vector<U8> noise(64);
    for (int round = 0; round < 100; ++round)
    {
        for (U8& byte : noise)
            byte = U8(random.Next());
        deliver(noise.data(), U32(noise.size()), U32(8 * (1 + random.Next() % noise.size())));
    }
    EXPECT_EQ(manager.CountPosts("main 52 outEvent::PlayerJoined"), 0u);
    link.connection = session::InvalidConnectionId;
    EXPECT_EQ(deliver(whole.GetData(), (bits + 7) / 8, bits).GetCode(), EResult::Ok);
    EXPECT_EQ(manager.CountPosts("main 52 outEvent::PlayerJoined"), 0u);
    link.connection = 12;
    EXPECT_EQ(deliver(whole.GetData(), (bits + 7) / 8, bits).GetCode(), EResult::Ok);
    EXPECT_EQ(manager.CountPosts("main 52 outEvent::PlayerJoined"), 1u);
}
// The host of session 2 hands its group a ticket to session 44 that it hosts at 127.0.0.4:5000.
// A peer at 127.0.0.<n>:5000.
CopyableContainer<PeerDescriptor> MakePeer(U8 n)
{
    CopyableContainer<PeerDescriptor> peer;
    IpAddress ip;
    ip.SetAddressText(("127.0.0." + std::to_string(n)).c_str(), 5000);
    peer.address.Set(ip);
    return peer;
}

CopyableContainer<SessionTicket> FollowTicket(U8 sessionId = 0x44)
{
    CopyableContainer<SessionTicket> ticket;
    ticket.sessionId.Set(&sessionId, 1);
    IpAddress ip;
    ip.SetAddressText("127.0.0.4", 5000);
    PeerDescriptor host;
    host.address.Set(ip);
    ticket.peerDescriptor.Set(host);
    SecureKey key;
    key.value.Set(0x5151);
    ticket.secureKey.Set(key);
    return ticket;
}

// A follower's game is asked with FollowHost, whose first word names the kept ticket (a newer
// ticket of the same host replaces it); accepting joins the ticket's session with every local
// player in the join attachment, the event's handler hearing that session and the requester the
// outcome. A refused ticket is forgotten and a later acceptance of it does nothing; a ticket in a
// session the manager does not know is refused.
TEST_F(PlayerManagerTest, FollowerAsksItsGameAndJoinsTheTicketsSessionWithItsPlayers)
{
    ASSERT_EQ(players.OnRequestAddPlayer(Player(1), 60, 7).GetCode(), EResult::OkAsync);
    Joined();
    manager.Clear();
    internal::outEvent::TicketReceived received;
    received.sessionRefId = 2;
    received.ticket = FollowTicket();
    EXPECT_EQ(players.OnEvent(received).GetCode(), EResult::Ok);
    EXPECT_EQ(players.OnEvent(received).GetCode(), EResult::Ok);
    EXPECT_EQ(GamePosts(), (Lines{"main 52 outEvent::FollowHost", "main 52 outEvent::FollowHost"}));
    EXPECT_EQ(players.GetFollowHostCount(), 1u);
    // The notice carries the ticket's host, key and session id; the game answers by its follow id.
    const auto& follow = LastNotice<session::outEvent::FollowHost>("main 52 outEvent::FollowHost");
    EXPECT_EQ(follow.followId, 1);
    EXPECT_EQ(follow.sessionRefId, 2);
    ASSERT_EQ(follow.sessionId.Count(), 1u);
    EXPECT_EQ(follow.sessionId[0], 0x44);
    EXPECT_EQ(follow.secureKey, 0x5151u);
    EXPECT_TRUE(follow.hostPeerDescriptor.IsSamePeer(FollowTicket().peerDescriptor.Get()));
    EXPECT_TRUE(Logged("Player: OnTicketReceived - Notify FollowHost (SessionRefId 2)"));

    // The first notice's word no longer names a ticket.
    inEvent::AcceptFollowHost stale;
    stale.followId = 0;
    EXPECT_EQ(players.OnEvent(stale).GetCode(), EResult::Ok);
    EXPECT_EQ(players.GetFollowHostCount(), 1u);

    inEvent::AcceptFollowHost accept;
    accept.followId = 1;
    accept.hostPeerDescriptor = FollowTicket().peerDescriptor.Get();
    accept.sessionHandlerRefId = 61;
    accept.SetReplyTo(60);
    accept.SetCookie(9);
    players.OnEvent(accept);
    EXPECT_EQ(players.GetFollowHostCount(), 0u);
    const U8 targetId = 0x44;
    ByteVectorMember target{nullptr};
    target.Set(&targetId, 1);
    Session* joining = manager.FindSession(target);
    ASSERT_NE(joining, nullptr);
    EXPECT_EQ(joining->handlerRefId, 61);
    const DataContainer* attachment = joining->joinAttachment.Get();
    ASSERT_TRUE(attachment && IsA<PlayerJoinAttachment>(*attachment));
    const auto& carried = static_cast<const PlayerJoinAttachment&>(*attachment);
    ASSERT_EQ(carried.players.GetCount(), 1u);
    const DataContainer* player = carried.players[0].Get();
    ASSERT_TRUE(player && IsA<PlayerDescriptor>(*player));
    const auto& guid = static_cast<const PlayerDescriptor&>(*player).guid;
    ASSERT_EQ(guid.GetCount(), 2u);
    EXPECT_EQ(guid.GetData()[1], 1);

    // Refused: forgotten, and accepting it afterwards joins nothing.
    received.ticket = FollowTicket(0x45);
    EXPECT_EQ(players.OnEvent(received).GetCode(), EResult::Ok);
    inEvent::RefuseFollowHost refuse;
    refuse.followId = LastNotice<session::outEvent::FollowHost>("main 52 outEvent::FollowHost").followId;
    EXPECT_EQ(players.OnEvent(refuse).GetCode(), EResult::Ok);
    EXPECT_EQ(players.GetFollowHostCount(), 0u);
    accept.followId = refuse.followId;
    EXPECT_EQ(players.OnEvent(accept).GetCode(), EResult::Ok);
    const U8 refusedId = 0x45;
    target.Set(&refusedId, 1);
    EXPECT_EQ(manager.FindSession(target), nullptr);

    // An answer naming no follow id finds its record by the host to follow.
    received.ticket = FollowTicket(0x46);
    EXPECT_EQ(players.OnEvent(received).GetCode(), EResult::Ok);
    EXPECT_EQ(players.GetFollowHostCount(), 1u);
    inEvent::RefuseFollowHost byHost;
    byHost.hostPeerDescriptor = MakePeer(0x99);
    EXPECT_EQ(players.OnEvent(byHost).GetCode(), EResult::Ok);
    EXPECT_EQ(players.GetFollowHostCount(), 1u);
    byHost.hostPeerDescriptor = FollowTicket(0x46).peerDescriptor.Get();
    EXPECT_EQ(players.OnEvent(byHost).GetCode(), EResult::Ok);
    EXPECT_EQ(players.GetFollowHostCount(), 0u);

    manager.Clear();
    received.sessionRefId = 9;
    EXPECT_EQ(players.OnEvent(received).GetCode(), EResult::Failed);
    EXPECT_TRUE(GamePosts().empty());
    EXPECT_EQ(players.GetFollowHostCount(), 0u);
}

// A group's ticket request to a hosted session reaches the game as a JoinRequest; the game's
// answer finds the request by its id or, naming none, by the requesting peer, and answers it once.
TEST_F(PlayerManagerTest, JoinRequestAnswersFindTheRequestByItsIdOrItsPeer)
{
    Hosted();
    const auto ask = [&](U8 peer)
    {
        internal::outEvent::TicketRequest request;
        request.sessionRefId = 1;
        request.requester = MakePeer(peer);
        request.attachment.Set(PlayerTicketAttachment());
        EXPECT_EQ(players.OnEvent(request).GetCode(), EResult::Ok);
        return LastNotice<session::outEvent::JoinRequest>("main 51 outEvent::JoinRequest").requestId;
    };
    const S32 first = ask(0x21);
    const S32 second = ask(0x22);
    EXPECT_NE(first, second);

    inEvent::RefuseJoinRequest refuse;
    refuse.sessionRefId = 1;
    refuse.requester = MakePeer(0x23);
    EXPECT_EQ(players.OnEvent(refuse).GetCode(), EResult::Failed);
    refuse.requester = MakePeer(0x22);
    EXPECT_NE(players.OnEvent(refuse).GetCode(), EResult::Failed);
    EXPECT_EQ(players.OnEvent(refuse).GetCode(), EResult::Failed);

    inEvent::AcceptJoinRequest accept;
    accept.sessionRefId = 1;
    accept.requester = MakePeer(0x22);
    accept.requestId = first;
    EXPECT_NE(players.OnEvent(accept).GetCode(), EResult::Failed);
    EXPECT_EQ(players.OnEvent(accept).GetCode(), EResult::Failed);
}

// The host of session 1 moves its group to session 44 of 127.0.0.4:5000. With the confirm flag its
// game sees the returning ticket first; refusing it ends the move for the requester with "Discard
// join request.". Without the flag the ticket is used at once. A failed ticket request reaches
// the requester with its reason; an unknown host's ticket result is dropped.
TEST_F(PlayerManagerTest, TheGroupsHostJoinsAtOnceOrAfterItsGameConfirms)
{
    Hosted();
    const CopyableContainer<SessionTicket> ticket = FollowTicket();
    inEvent::RequestJoin move;
    move.sourceSessionRefId = 1;
    move.targetPeer = ticket.peerDescriptor.Get();
    move.sessionKey.PushBack(0x44);
    move.sessionHandlerRefId = 61;
    move.confirm = true;
    move.SetReplyTo(60);
    move.SetCookie(5);
    players.OnEvent(move);
    EXPECT_EQ(players.GetPendingJoinCount(), 1u);
    EXPECT_TRUE(Logged("Player: OnRequestJoin (Source SessionRefId 1, Destination SessionId44, HostPeerDescriptor "));
    manager.Clear();
    internal::outEvent::TicketReceived received;
    received.sessionRefId = 1;
    received.ticket = ticket;
    EXPECT_EQ(players.OnEvent(received).GetCode(), EResult::Ok);
    EXPECT_EQ(GamePosts(), (Lines{"main 51 outEvent::TicketReceived"}));
    const U8 targetId = 0x44;
    ByteVectorMember target{nullptr};
    target.Set(&targetId, 1);
    EXPECT_EQ(manager.FindSession(target), nullptr);

    inEvent::RefuseTicket refuse;
    refuse.sessionRefId = 1;
    refuse.ticket = ticket;
    refuse.SetReplyTo(62);
    EXPECT_EQ(players.OnEvent(refuse).GetCode(), EResult::Ok);
    EXPECT_EQ(manager.posts, (Lines{"main 51 outEvent::TicketReceived", "main 62 ResultEvent",
                                    "main 60 resultEvent::RequestJoin"}));
    const auto& discarded = static_cast<const session::resultEvent::RequestJoin&>(*manager.events.back());
    EXPECT_EQ(discarded.GetResult().GetCode(), EResult::Failed);
    EXPECT_EQ(discarded.GetCookie(), 5u);
    EXPECT_STREQ(discarded.reason.CStr(), "Discard join request.");
    EXPECT_EQ(players.GetPendingJoinCount(), 0u);
    // Nothing is pending any more: a second answer fails.
    EXPECT_EQ(players.OnEvent(refuse).GetCode(), EResult::Failed);

    move.confirm = false;
    players.OnEvent(move);
    manager.Clear();
    EXPECT_EQ(players.OnEvent(received).GetCode(), EResult::OkAsync);
    EXPECT_TRUE(GamePosts().empty());
    Session* joining = manager.FindSession(target);
    ASSERT_NE(joining, nullptr);
    EXPECT_EQ(joining->handlerRefId, 61);
    EXPECT_EQ(players.GetPendingJoinCount(), 0u);

    players.OnEvent(move);
    manager.Clear();
    internal::resultEvent::RequestTicket failed(EResult(EResult::Failed), 0);
    failed.sessionRefId = 1;
    failed.request.peer = FollowTicket(0x46).peerDescriptor.Get();
    failed.reason = Vorn::String("Host disconnected");
    EXPECT_EQ(players.OnEvent(failed).GetCode(), EResult::Ok);
    EXPECT_EQ(players.GetPendingJoinCount(), 0u);
    EXPECT_EQ(manager.posts, (Lines{"main 60 resultEvent::RequestJoin"}));
    EXPECT_STREQ(static_cast<const session::resultEvent::RequestJoin&>(*manager.events.back()).reason.CStr(),
                 "Host disconnected");
    IpAddress stranger;
    stranger.SetAddressText("127.0.0.9", 5000);
    failed.request.peer.address.Set(stranger);
    EXPECT_EQ(players.OnEvent(failed).GetCode(), EResult::Ok);
    EXPECT_EQ(manager.posts.size(), 1u);
}

// The host's game hears which of the ticket's players no joined peer brought (players 3 and 4
// expected, player 3 came), also when every one came.
TEST_F(PlayerManagerTest, MissingPlayersAreThoseNoJoinedPeerBrought)
{
    Hosted();
    manager.Clear();
    const CopyableContainer<PlayerDescriptor> three = Player(3);
    const CopyableContainer<PlayerDescriptor> four = Player(4);
    PlayerTicketAttachment expected;
    ASSERT_TRUE(expected.players.Resize(2));
    expected.players[0].Set(&three);
    expected.players[1].Set(&four);
    PlayerJoinAttachment brought;
    ASSERT_TRUE(brought.players.Resize(1));
    brought.players[0].Set(&three);
    internal::outEvent::JoinRequestMissingPlayersInternal missing;
    missing.sessionRefId = 1;
    missing.attachment.Set(expected);
    OwnedDataContainer joined;
    joined.Set(brought);
    missing.missingPlayers.PushBack(joined);
    EXPECT_EQ(players.OnEvent(missing).GetCode(), EResult::Ok);
    const auto& told = LastNotice<session::outEvent::JoinRequestMissingPlayers>(
        "main 51 outEvent::JoinRequestMissingPlayers");
    ASSERT_EQ(told.players.Count(), 1u);
    const DataContainer* missed = told.players[0].Get();
    ASSERT_TRUE(missed && IsA<PlayerDescriptor>(*missed));
    EXPECT_EQ(static_cast<const PlayerDescriptor*>(missed)->guid.GetData()[1], 4);

    brought.players.Resize(2);
    brought.players[1].Set(&four);
    missing.missingPlayers[0].Set(brought);
    EXPECT_EQ(players.OnEvent(missing).GetCode(), EResult::Ok);
    EXPECT_EQ(GamePosts(), (Lines{"main 51 outEvent::JoinRequestMissingPlayers",
                                  "main 51 outEvent::JoinRequestMissingPlayers"}));
    EXPECT_EQ(LastNotice<session::outEvent::JoinRequestMissingPlayers>(
                  "main 51 outEvent::JoinRequestMissingPlayers")
                  .players.Count(),
              0u);
}

// A move into a session this peer knows by its reference id asks that session's host for a ticket
// to its session id (an unknown reference id fails, nothing pending). This peer is already a
// connected member of that session: the returning ticket still goes to the group, and the
// requester gets Ok at once with the session's fields, nothing left pending.
TEST_F(PlayerManagerTest, MoveIntoAKnownSessionThisPeerIsAlreadyIn)
{
    Hosted();
    Session* target = Joined();
    target->hostDescriptor = target->FindSessionPeer(0)->peerDescriptor;
    manager.Clear();
    inEvent::RequestJoinSessionRefId move;
    move.sourceSessionRefId = 1;
    move.targetSessionRefId = 7;
    move.SetReplyTo(60);
    move.SetCookie(5);
    EXPECT_EQ(players.OnEvent(move).GetCode(), EResult::Failed);
    EXPECT_TRUE(Logged("Player: OnRequestJoin (Source SessionRefId 1, Destination SessionRefId 7)."));
    EXPECT_EQ(players.GetPendingJoinCount(), 0u);
    move.targetSessionRefId = 2;
    players.OnEvent(move);
    EXPECT_TRUE(Logged("Player: OnRequestJoin (Source SessionRefId 1, Destination SessionId32, "
                       "HostPeerDescriptor 127.0.0.3:4000"));
    EXPECT_EQ(players.GetPendingJoinCount(), 1u);

    internal::resultEvent::RequestTicket got(EResult(EResult::Ok), 0);
    got.sessionRefId = 1;
    got.request.peer = target->hostDescriptor;
    const U8 targetId = 0x32;
    got.request.ticket.sessionId.Set(&targetId, 1);
    got.request.ticket.peerDescriptor.Set(target->hostDescriptor);
    manager.Clear();
    EXPECT_EQ(players.OnEvent(got).GetCode(), EResult::Ok);
    EXPECT_TRUE(Logged("Player: OnRequestTicketResult Local Peer already in TargetSession"));
    EXPECT_EQ(players.GetPendingJoinCount(), 0u);
    ASSERT_EQ(manager.CountPosts("main 60 resultEvent::RequestJoin"), 1u);
    size_t at = 0;
    while (manager.posts[at] != "main 60 resultEvent::RequestJoin")
        ++at;
    const auto& done = static_cast<const session::resultEvent::RequestJoin&>(*manager.events[at]);
    EXPECT_EQ(done.GetResult().GetCode(), EResult::Ok);
    EXPECT_EQ(done.GetCookie(), 5u);
    EXPECT_EQ(done.sessionRefId, 2);
    EXPECT_EQ(done.info.localPeerId, 1);
    EXPECT_EQ(done.info.hostPeerId, 0);
    EXPECT_EQ(done.info.sessionRefId, 2u);
}
} // namespace
} // namespace nimbral::sonvel::player

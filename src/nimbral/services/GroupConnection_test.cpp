#include "nimbral/services/GroupConnection.hpp"

#include "nimbral/protocol/GroupMessages.hpp"
#include "nimbral/services/GroupConnectionEvents.hpp"
#include "nimbral/services/PeerConnection.hpp"
#include "nimbral/sonvel/events/GroupEvents.hpp"
#include "nimbral/testing/CapturingLogContext.hpp"
#include "nimbral/testing/GroupTestDoubles.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace nimbral::sonvel
{
namespace
{
namespace events = group::ConnectionEvents;
using GroupTesting::LevelAttachment;
using GroupTesting::NamedPlayer;
using GroupTesting::RecordingGroupOwner;
using GroupTesting::RecordingPeerConnection;

// What one test uses, made after the leak check starts and gone before it ends.
struct Scope
{
    Scope()
    {
        log.mLogger.SetGlobalLevel(3);
        ObjectFactory::SetCurrent(&factory);
        RegisterDefaultFactoryEntry<LevelAttachment>(factory);
        RegisterDefaultFactoryEntry<PlayerDescriptor>(factory);
        RegisterDefaultFactoryEntry<NamedPlayer>(factory);
    }
    ~Scope()
    {
        ObjectFactory::SetCurrent(nullptr);
        factory.Clear();
    }
    Testing::CapturingLogContext log;
    ObjectFactory factory;
    RecordingGroupOwner owner{&log};
    RecordingPeerConnection peer{&log};
};

class GroupConnectionTest : public Vorn::Testing::LeakChecked
{
protected:
    void SetUp() override
    {
        // The process-wide tables (copy functions, interned names) fill once, before the check.
        GroupTesting::FileGroupTestClasses();
        for (const char* name : {"Initial", "Reaching", "Connected", "Disconnected", "WaitingForAccept",
                                 "WaitingForResponse", "WaitingForConnection", "INVALID", "REFUSED", "KICKED",
                                 "GROUP_FULL", "group"})
            NameId interned(name);
        {
            Scope warm;
            GroupConnection connection(warm.owner, warm.peer);
            ASSERT_NO_FATAL_FAILURE(Receive(connection));
        }
        LeakChecked::SetUp();
        scope = std::make_unique<Scope>();
    }
    void TearDown() override
    {
        scope.reset();
        LeakChecked::TearDown();
    }
    // An incoming request from the remote group 9, with a level attachment, as join request 5.
    static void Receive(GroupConnection& connection)
    {
        events::ReceivedRequest request;
        for (U8 b : {0x0C, 0x0D})
            request.guid.PushBack(b);
        request.senderSessionRefId = 9;
        request.joinRequestId = 5;
        LevelAttachment attachment;
        attachment.level.Set(12);
        ASSERT_TRUE(request.SetJoinAttachment(&attachment));
        connection.ProcessEvent(request);
    }

    std::unique_ptr<Scope> scope;
};

// The accepting side: the request reaches the join-request handler with its attachment, GUID and
// id; a disconnect while the answer is awaited does nothing; accepting sends an empty reason,
// "INVALID", the local GUID and both groups' ids; a repeated answer is ignored; the connection
// notice sends PeerConnected; a disconnect then sends the drop with the reason; a late Gone stays.
TEST_F(GroupConnectionTest, AcceptingSideFromRequestToDrop)
{
    GroupConnection connection(scope->owner, scope->peer);
    ASSERT_NO_FATAL_FAILURE(Receive(connection));
    EXPECT_TRUE(connection.IsState("WaitingForResponse"));
    const auto* asked = scope->owner.Last<group::outEvent::AddPeerRequest>(40);
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->requestId, 5);
    EXPECT_EQ(asked->sessionRefId, -1);
    ASSERT_EQ(asked->peerKey.Count(), 2u);
    EXPECT_EQ(asked->peerKey[0], 0x0C);
    ASSERT_NE(asked->attachment.Get(), nullptr);
    ASSERT_TRUE(IsA<LevelAttachment>(*asked->attachment.Get()));
    EXPECT_EQ(static_cast<const LevelAttachment*>(asked->attachment.Get())->level.Get(), 12u);

    events::DisconnectPeer early;
    connection.ProcessEvent(early);
    EXPECT_TRUE(connection.IsState("WaitingForResponse"));
    EXPECT_TRUE(scope->peer.sent.empty());

    events::ResponseAccepted accept;
    accept.sessionRefId = 3;
    accept.sessionPeerId = 2;
    connection.ProcessEvent(accept);
    EXPECT_TRUE(connection.IsState("WaitingForConnection"));
    const auto* response = scope->peer.Last<group::ResponseMessage>();
    ASSERT_NE(response, nullptr);
    EXPECT_TRUE(response->accepted.Get());
    EXPECT_EQ(response->reason.Get().Length(), 0u);
    EXPECT_EQ(response->reasonId.Get().GetId(), NameId("INVALID").GetId());
    ASSERT_EQ(response->guid.GetCount(), 2u);
    EXPECT_EQ(response->guid.GetData()[0], 0xA1);
    EXPECT_EQ(response->senderSessionRefId.Get(), 3u);
    EXPECT_EQ(response->destSessionRefId.Get(), 9u);
    EXPECT_EQ(connection.GetSessionPeerId(), 2u);
    connection.ProcessEvent(accept);
    EXPECT_EQ(scope->peer.sent.size(), 1u);

    events::PeerConnected connected;
    connection.ProcessEvent(connected);
    EXPECT_TRUE(connection.IsState("Connected"));
    ASSERT_NE(scope->peer.Last<group::PeerConnectedMessage>(), nullptr);
    EXPECT_EQ(scope->peer.Last<group::PeerConnectedMessage>()->destSessionRefId.Get(), 9u);
    connection.ProcessEvent(connected);
    EXPECT_EQ(scope->peer.sent.size(), 2u);

    events::DisconnectPeer drop;
    drop.reason = "bye";
    drop.reasonId = NameId("KICKED");
    connection.ProcessEvent(drop);
    EXPECT_TRUE(connection.IsState("Disconnected"));
    const auto* dropped = scope->peer.Last<group::DropMessage>();
    ASSERT_NE(dropped, nullptr);
    EXPECT_TRUE(dropped->reason.Get() == "bye");
    EXPECT_EQ(dropped->reasonId.Get().GetId(), NameId("KICKED").GetId());
    EXPECT_EQ(dropped->destSessionRefId.Get(), 9u);

    events::Gone gone;
    connection.ProcessEvent(gone);
    EXPECT_TRUE(connection.IsState("Disconnected"));
    EXPECT_TRUE(scope->log.Contains("GroupConnection::ActionIgnore ConnectionId(2)"));
    EXPECT_TRUE(scope->log.Contains("GroupConnection::NotifyJoinRequest  ConnectionId(65535)"));
}

// Refusing sends the application's reason and id, ends "Disconnected" with "REFUSED".
TEST_F(GroupConnectionTest, RefusalSendsTheReasonAndEndsRefused)
{
    GroupConnection connection(scope->owner, scope->peer);
    ASSERT_NO_FATAL_FAILURE(Receive(connection));
    events::ResponseRefused refuse;
    refuse.reason = "full";
    refuse.reasonId = NameId("GROUP_FULL");
    connection.ProcessEvent(refuse);
    EXPECT_TRUE(connection.IsState("Disconnected"));
    const auto* response = scope->peer.Last<group::ResponseMessage>();
    ASSERT_NE(response, nullptr);
    EXPECT_FALSE(response->accepted.Get());
    EXPECT_TRUE(response->reason.Get() == "full");
    EXPECT_EQ(response->reasonId.Get().GetId(), NameId("GROUP_FULL").GetId());
    EXPECT_EQ(connection.GetReasonId().GetId(), NameId("REFUSED").GetId());
}

// The requesting side: the request carries the local GUID, the group's id and a copy of the
// attachment's own class; a refusal reaches the result handler as Failed with the remote reason;
// an acceptance (another link) as Ok with the local member's id and the scope->peer.
TEST_F(GroupConnectionTest, RequestingSideHearsTheAnswer)
{
    LevelAttachment attachment;
    attachment.level.Set(4);
    for (const bool accepted : {false, true})
    {
        SCOPED_TRACE(accepted);
        GroupConnection connection(scope->owner, scope->peer);
        events::SendRequest request;
        request.guid = scope->owner.guid;
        request.senderSessionRefId = 3;
        request.resultHandler = 77;
        request.sessionPeerId = 4;
        ASSERT_TRUE(request.SetJoinAttachment(&attachment));
        connection.ProcessEvent(request);
        EXPECT_TRUE(connection.IsState("WaitingForAccept"));
        const auto* sent = scope->peer.Last<group::RequestMessage>();
        ASSERT_NE(sent, nullptr);
        EXPECT_EQ(sent->senderSessionRefId.Get(), 3u);
        EXPECT_EQ(sent->guid.GetCount(), 2u);
        ASSERT_NE(sent->GetJoinAttachment(), nullptr);
        ASSERT_TRUE(IsA<LevelAttachment>(*sent->GetJoinAttachment()));
        EXPECT_EQ(static_cast<const LevelAttachment*>(sent->GetJoinAttachment())->level.Get(), 4u);
        if (accepted)
        {
            events::RequestAccepted answer;
            answer.senderSessionRefId = 8;
            connection.ProcessEvent(answer);
            EXPECT_TRUE(connection.IsState("WaitingForConnection"));
            EXPECT_EQ(connection.GetDestSessionRefId(), 8u);
            const auto* result = scope->owner.Last<group::resultEvent::RequestAddPeer>(77);
            ASSERT_NE(result, nullptr);
            EXPECT_EQ(result->GetResult().GetCode(), EResult::Ok);
            EXPECT_EQ(result->sessionRefId, 3);
            EXPECT_EQ(result->localPeerId, 1);
        }
        else
        {
            events::RequestRefused answer;
            answer.reason = "no";
            answer.reasonId = NameId("REFUSED");
            connection.ProcessEvent(answer);
            EXPECT_TRUE(connection.IsState("Disconnected"));
            const auto* result = scope->owner.Last<group::resultEvent::RequestAddPeer>(77);
            ASSERT_NE(result, nullptr);
            EXPECT_EQ(result->GetResult().GetCode(), EResult::Failed);
            EXPECT_TRUE(result->reason == "no");
            EXPECT_EQ(result->reasonId.GetId(), NameId("REFUSED").GetId());
        }
    }
    // Without an attachment the request holds none.
    GroupConnection bare(scope->owner, scope->peer);
    events::SendRequest plain;
    bare.ProcessEvent(plain);
    ASSERT_NE(scope->peer.Last<group::RequestMessage>(), nullptr);
    EXPECT_EQ(scope->peer.Last<group::RequestMessage>()->joinAttachment.Get(), nullptr);
    // A class outside the attachments is not kept.
    PlayerDescriptor notAnAttachment;
    EXPECT_FALSE(plain.SetJoinAttachment(&notAnAttachment));
    EXPECT_EQ(plain.joinAttachment.Get(), nullptr);
}

// The remote member's players: a removal takes the first copy of a GUID only; an update every copy.
TEST_F(GroupConnectionTest, PlayersThroughTheRemoteMember)
{
    GroupConnection connection(scope->owner, scope->peer);
    NamedPlayer player;
    const U8 guid[] = {5};
    player.guid.Set(guid, 1);
    player.name.Set("first");
    connection.AddPlayer(player);
    connection.AddPlayer(player);
    player.name.Set("second");
    connection.UpdatePlayer(player);
    ASSERT_EQ(connection.GetPlayers().Count(), 2u);
    for (const PlayerDescriptor* kept : connection.GetPlayers())
    {
        ASSERT_TRUE(IsA<NamedPlayer>(*kept));
        EXPECT_TRUE(static_cast<const NamedPlayer*>(kept)->name.Get() == "second");
    }
    connection.RemovePlayer(guid, 1);
    EXPECT_EQ(connection.GetPlayers().Count(), 1u);
    connection.SendPlayerLeave(player);
    const auto* left = scope->peer.Last<group::PlayerLeftMessage>();
    ASSERT_NE(left, nullptr);
    ASSERT_EQ(left->playerGuid.GetCount(), 1u);
    EXPECT_EQ(left->playerGuid.GetData()[0], 5);
    connection.SendPlayerJoined(player);
    ASSERT_NE(scope->peer.Last<group::PlayerJoinedMessage>(), nullptr);
    ASSERT_NE(scope->peer.Last<group::PlayerJoinedMessage>()->GetPlayer(), nullptr);
    const PlayerDescriptor* sent = scope->peer.Last<group::PlayerJoinedMessage>()->GetPlayer();
    ASSERT_TRUE(IsA<NamedPlayer>(*sent));
    EXPECT_TRUE(static_cast<const NamedPlayer*>(sent)->name.Get() == "second");
}

// The scope->peer connection: a drop while reaching is ignored; the reached id comes from Reached; of two
// group connections only the last one's going drops the scope->peer, once; Gone afterwards writes nothing.
TEST_F(GroupConnectionTest, PeerConnectionReachesAndDropsOnce)
{
    PeerConnection link(&scope->log, nullptr);
    events::Reach reach;
    reach.peerDescriptor.address.Set(IpAddress("127.0.0.4", 5000));
    reach.secureKey.value.Set(0x77);
    link.ProcessEvent(reach);
    EXPECT_TRUE(link.IsState("Reaching"));
    EXPECT_EQ(link.GetConnectionId(), PeerConnection::NO_CONNECTION);
    EXPECT_EQ(link.GetSecureKey().value.Get(), 0x77u);
    events::DropPeer early;
    link.ProcessEvent(early);
    EXPECT_TRUE(link.IsState("Reaching"));
    events::Reached reached;
    reached.connectionId = 7;
    link.ProcessEvent(reached);
    EXPECT_TRUE(link.IsState("Connected"));
    EXPECT_EQ(link.GetConnectionId(), 7);
    {
        auto first = std::make_unique<GroupConnection>(scope->owner, link);
        auto second = std::make_unique<GroupConnection>(scope->owner, link);
        EXPECT_EQ(link.GetGroupConnectionCount(), 2u);
        first.reset();
        EXPECT_TRUE(link.IsState("Connected"));
        second.reset();
    }
    EXPECT_TRUE(link.IsState("Disconnected"));
    EXPECT_EQ(scope->log.Count("PeerConnection::ActionDropPeer ConnectionId(7)"), 1u);
    const size_t lines = scope->log.Count("PeerConnection::");
    events::Gone gone;
    link.ProcessEvent(gone);
    EXPECT_TRUE(link.IsState("Disconnected"));
    EXPECT_EQ(scope->log.Count("PeerConnection::"), lines);

    PeerConnection incoming(&scope->log, nullptr);
    events::Discovered discovered;
    discovered.connectionId = 9;
    incoming.ProcessEvent(discovered);
    EXPECT_TRUE(incoming.IsState("Connected"));
    EXPECT_EQ(incoming.GetConnectionId(), 9);
    // Without a peer manager the message cannot go: its senders ignore the answer, the log says it.
    EXPECT_FALSE(incoming.SendMessage(discovered.peerDescriptor));
    EXPECT_EQ(scope->log.Count("SendMessage - nimbral::sonvel::PeerDescriptor dropped: no packet to the peer "
                               "(ConnectionId 9)"),
              1u);
}
} // namespace
} // namespace nimbral::sonvel

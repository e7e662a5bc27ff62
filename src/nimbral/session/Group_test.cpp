#include "nimbral/session/Group.hpp"

#include "nimbral/services/GroupConnectionEvents.hpp"
#include "nimbral/sonvel/events/SessionProtocolEvents.hpp"
#include "nimbral/testing/CapturingLogContext.hpp"
#include "nimbral/testing/GroupTestDoubles.hpp"

#include "vorn/startup/StartUp.hpp"
#include "vorn/testing/LeakChecked.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace nimbral::sonvel
{
namespace
{
namespace events = group::ConnectionEvents;
using GroupTesting::NamedPlayer;
using GroupTesting::RecordingGroupOwner;
using GroupTesting::RecordingPeerConnection;

constexpr S32 GROUP_HANDLER = 20;
constexpr S32 PACKER = 21;
constexpr S32 LAN = 22;

struct GroupScope
{
    GroupScope()
    {
        log.mLogger.SetGlobalLevel(3);
        ObjectFactory::SetCurrent(&factory);
        RegisterDefaultFactoryEntry<PlayerDescriptor>(factory);
        RegisterDefaultFactoryEntry<NamedPlayer>(factory);
        descriptor.name.Set("arena");
        descriptor.secondFlag.Set(false);
    }
    ~GroupScope()
    {
        group.reset();
        peers.clear();
        ObjectFactory::SetCurrent(nullptr);
        factory.Clear();
    }
    void Make(S32 lan = -1)
    {
        Group::Listeners listeners;
        listeners.group = GROUP_HANDLER;
        listeners.streamPacker = PACKER;
        listeners.lan = lan;
        PeerDescriptor local;
        local.address.Set(IpAddress("127.0.0.2", 3000));
        group = std::make_unique<Group>(owner, descriptor, 5, listeners, local);
    }
    // A connected peer connection with the id.
    RecordingPeerConnection& Peer(U16 connectionId)
    {
        peers.push_back(std::make_unique<RecordingPeerConnection>(&log));
        events::Discovered discovered;
        discovered.connectionId = connectionId;
        peers.back()->ProcessEvent(discovered);
        return *peers.back();
    }

    Testing::CapturingLogContext log;
    ObjectFactory factory;
    RecordingGroupOwner owner{&log};
    GroupDescriptor descriptor;
    std::vector<std::unique_ptr<RecordingPeerConnection>> peers;
    std::unique_ptr<Group> group;
};

class GroupTest : public Vorn::Testing::LeakChecked
{
protected:
    void SetUp() override
    {
        GroupTesting::FileGroupTestClasses();
        {
            GroupScope warm;
            warm.Make(LAN);
            warm.group->RequestAddPeer(warm.Peer(1), nullptr, 1);
            warm.group->RemoveConnection(*warm.peers[0]);
        }
        LeakChecked::SetUp();
        scope = std::make_unique<GroupScope>();
    }
    void TearDown() override
    {
        scope.reset();
        LeakChecked::TearDown();
    }
    std::unique_ptr<GroupScope> scope;
};

// The group's session descriptor and its announcement: SessionCreated to the stream packer only
// without LAN and voice chat, to the LAN manager as well with it, each with the local peer as host.
TEST_F(GroupTest, CreationAnnouncesTheGroupAsASession)
{
    scope->Make();
    EXPECT_EQ(scope->owner.All<session::internal::inEvent::SessionCreated>(PACKER).size(), 1u);
    EXPECT_EQ(scope->owner.events.size(), 1u);
    const SessionDescriptor& session = scope->group->GetSessionDescriptor();
    EXPECT_TRUE(session.name.Get() == "arena");
    EXPECT_EQ(session.sessionId.GetCount(), 4u);
    EXPECT_EQ(session.meshFlag.Get(), 0u);
    EXPECT_TRUE(session.lanDiscoverable.Get());
    EXPECT_FALSE(session.hostMigrationEnabled.Get());
    const auto* created = scope->owner.All<session::internal::inEvent::SessionCreated>(PACKER)[0];
    EXPECT_EQ(created->sessionRefId, 5);
    EXPECT_EQ(created->info.hostPeerId, 0);
    EXPECT_EQ(created->info.localPeerId, 0);
    EXPECT_TRUE(created->info.IsHost());
    EXPECT_EQ(S32(created->info.sessionRefId), 5);
    EXPECT_EQ(created->info.sessionId.Count(), 4u);
    ASSERT_NE(created->GetSessionDescriptor(), nullptr);
    EXPECT_NE(created->GetSessionDescriptor(), &session);
    EXPECT_TRUE(created->GetSessionDescriptor()->name.Get() == "arena");
    EXPECT_TRUE(created->hostPeerDescriptor.IsSamePeer(created->localPeerDescriptor));

    GroupScope second;
    second.Make(LAN);
    EXPECT_EQ(second.owner.All<session::internal::inEvent::SessionCreated>(LAN).size(), 1u);
    EXPECT_EQ(second.owner.All<session::internal::inEvent::SessionCreated>(PACKER).size(), 1u);
}

// A group made after the base library's start-up has ended finds its random service torn down
// (the service pointer is then not null): it is made as without the service.
TEST_F(GroupTest, AGroupMadeAfterTheBaseLibraryEndedIsMadeWithoutItsRandomService)
{
    {
        Vorn::StartUp vorn;
    }
    scope->Make();
    EXPECT_EQ(scope->owner.All<session::internal::inEvent::SessionCreated>(PACKER).size(), 1u);
    EXPECT_EQ(scope->group->GetSessionDescriptor().sessionId.GetCount(), 4u);
}

// Member ids 1, 2, ... first in, first out; a released id comes back after the other free ones;
// a 32nd member is refused. A member released before it was announced gives the group handler a
// PeerGone but the stream packer none. DisconnectAll without members sends nothing.
TEST_F(GroupTest, MemberIdsAndRelease)
{
    scope->Make();
    EXPECT_EQ(scope->group->DisconnectAll("none", NameId("X")).GetCode(), EResult::Ok);
    for (U16 i = 1; i <= 3; ++i)
        ASSERT_TRUE(scope->group->RequestAddPeer(scope->Peer(i), nullptr, 30));
    for (U32 id = 1; id <= 3; ++id)
        ASSERT_NE(scope->group->FindMember(id), nullptr) << id;
    EXPECT_TRUE(scope->group->RemoveConnection(*scope->peers[0]));
    EXPECT_EQ(scope->group->FindMember(1), nullptr);
    EXPECT_EQ(scope->owner.All<group::outEvent::PeerGone>(GROUP_HANDLER).size(), 1u);
    EXPECT_TRUE(scope->owner.All<session::outEvent::PeerGone>(PACKER).empty());
    EXPECT_FALSE(scope->group->RemoveConnection(*scope->peers[0]));
    ASSERT_TRUE(scope->group->RequestAddPeer(scope->Peer(4), nullptr, 30));
    EXPECT_NE(scope->group->FindMember(4), nullptr);
    EXPECT_EQ(scope->group->FindMember(1), nullptr);
    for (U16 i = 5; i <= 32; ++i)
        ASSERT_TRUE(scope->group->RequestAddPeer(scope->Peer(i), nullptr, 30)) << i;
    EXPECT_EQ(scope->group->GetMemberCount(), 31u);
    EXPECT_NE(scope->group->FindMember(1), nullptr);
    EXPECT_FALSE(scope->group->RequestAddPeer(scope->Peer(40), nullptr, 30));
    EXPECT_EQ(scope->group->GetMemberCount(), 31u);
}

// The accepting side's road: the member is answered and announced (group and session
// PeerDiscovered), the application's reply sends PeerConnected, the remote's PeerConnected
// announces the connection and sends the local players; the member's players leave after its
// PeerGone, in the order they joined; a PlayerLeft from a stranger still reaches the handler.
TEST_F(GroupTest, AcceptedMemberFromRequestToLeave)
{
    scope->Make();
    RecordingPeerConnection& peer = scope->Peer(7);
    auto* connection = NewObject<GroupConnection>(scope->owner, peer);
    events::ReceivedRequest request;
    request.senderSessionRefId = 9;
    request.joinRequestId = 1;
    connection->ProcessEvent(request);
    ASSERT_TRUE(scope->group->AddGroupConnection(connection));
    ASSERT_NE(peer.Last<group::ResponseMessage>(), nullptr);
    EXPECT_EQ(peer.Last<group::ResponseMessage>()->senderSessionRefId.Get(), 5u);
    ASSERT_EQ(scope->owner.All<group::outEvent::PeerDiscovered>(GROUP_HANDLER).size(), 1u);
    EXPECT_EQ(scope->owner.All<group::outEvent::PeerDiscovered>(GROUP_HANDLER)[0]->peerId, 1);
    ASSERT_EQ(scope->owner.All<session::internal::inEvent::PeerDiscovered>(PACKER).size(), 1u);
    EXPECT_EQ(scope->owner.All<session::internal::inEvent::PeerDiscovered>(PACKER)[0]->remoteSessionRefId, 9);

    scope->group->OnPeerDiscoveredReply(1);
    ASSERT_NE(peer.Last<group::PeerConnectedMessage>(), nullptr);
    EXPECT_EQ(peer.Last<group::PeerConnectedMessage>()->destSessionRefId.Get(), 9u);
    NamedPlayer local;
    const U8 localGuid[] = {0x10};
    local.guid.Set(localGuid, 1);
    scope->owner.localPlayers.push_back(&local);
    group::PeerConnectedMessage connected;
    scope->group->OnMessage(7, connected);
    EXPECT_EQ(scope->owner.All<group::outEvent::PeerConnected>(GROUP_HANDLER).size(), 1u);
    EXPECT_EQ(scope->owner.All<session::outEvent::PeerConnected>(PACKER).size(), 1u);
    ASSERT_NE(peer.Last<group::PlayerJoinedMessage>(), nullptr);

    for (U8 b : {0x21, 0x22})
    {
        NamedPlayer remote;
        remote.guid.Set(&b, 1);
        group::PlayerJoinedMessage joined;
        joined.player.Set(&remote);
        scope->group->OnMessage(7, joined);
    }
    EXPECT_EQ(scope->owner.All<group::outEvent::PlayerJoined>(GROUP_HANDLER).size(), 2u);
    group::PlayerLeftMessage stranger;
    const U8 strangerGuid[] = {0x99};
    stranger.playerGuid.Set(strangerGuid, 1);
    scope->group->OnMessage(55, stranger);
    EXPECT_EQ(scope->owner.All<group::outEvent::PlayerLeft>(GROUP_HANDLER).size(), 1u);

    group::DropMessage drop;
    drop.reason.Set("bye");
    drop.reasonId.Set(NameId("LEFT"));
    scope->group->OnMessage(7, drop);
    EXPECT_TRUE(connection->IsState("Disconnected"));
    scope->owner.Clear();
    scope->group->Update();
    EXPECT_EQ(scope->group->GetMemberCount(), 0u);
    // PeerGone (session, then group), then one PlayerLeft per player in join order.
    std::vector<std::string> order;
    std::vector<U8> left;
    for (const auto& posted : scope->owner.events)
    {
        order.push_back(posted.second->GetType().GetName());
        if (IsA<group::outEvent::PlayerLeft>(*posted.second))
            left.push_back(static_cast<const group::outEvent::PlayerLeft&>(*posted.second).playerGuid[0]);
        if (IsA<group::outEvent::PeerGone>(*posted.second))
        {
            const auto& gone = static_cast<const group::outEvent::PeerGone&>(*posted.second);
            EXPECT_TRUE(gone.reason == "bye");
            EXPECT_EQ(gone.reasonId.GetId(), NameId("LEFT").GetId());
        }
        Event::Destroy(posted.second);
    }
    scope->owner.events.clear();
    EXPECT_EQ(order, (std::vector<std::string>{"nimbral::sonvel::session::outEvent::PeerGone",
                                               "nimbral::sonvel::group::outEvent::PeerGone",
                                               "nimbral::sonvel::group::outEvent::PlayerLeft",
                                               "nimbral::sonvel::group::outEvent::PlayerLeft"}));
    EXPECT_EQ(left, (std::vector<U8>{0x21, 0x22}));
    EXPECT_TRUE(peer.IsState("Disconnected"));
}
} // namespace
} // namespace nimbral::sonvel

#include "nimbral/sonvel/events/PeerChannel.hpp"
#include "nimbral/testing/StreamPackerRig.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <gtest/gtest.h>

namespace nimbral::sonvel
{
namespace
{
using Testing::StreamPackerRig;
using Kind = StreamElementKind;

class StreamPackerMainTest : public Vorn::Testing::LeakChecked
{
protected:
    void SetUp() override
    {
        LeakChecked::SetUp();
        rig = std::make_unique<StreamPackerRig>();
        rig->Start();
    }
    void TearDown() override
    {
        rig.reset();
        LeakChecked::TearDown();
    }
    // The session peer ids of the list, in order.
    std::vector<S32> ListOrder() const
    {
        std::vector<S32> order;
        for (const PeerStream* stream = rig->common.GetHead(); stream; stream = stream->next)
            order.push_back(stream->sessionPeerId);
        return order;
    }
    std::unique_ptr<StreamPackerRig> rig;
};

TEST_F(StreamPackerMainTest, APeersStreamsFollowItsSessions)
{
    ASSERT_EQ(rig->CreateSession(0).GetCode(), EResult::Ok);
    ASSERT_EQ(rig->CreateSession(1, 0).GetCode(), EResult::Ok);
    EXPECT_TRUE((rig->factory.meshFlags[{U32(Kind::MainObject), 0}]));
    EXPECT_FALSE((rig->factory.meshFlags[{U32(Kind::MainObject), 1}]));
    rig->AddPeer(0, 2, 0);
    rig->AddPeer(1, 7, 1);
    rig->AddPeer(0, 3, 2);
    // One session's streams stay together, whatever came between.
    EXPECT_EQ(ListOrder(), (std::vector<S32>{2, 3, 7}));
    EXPECT_EQ(rig->common.GetPeerStreamCount(), 3u);
    EXPECT_EQ(rig->common.GetRegulator().GetPeerCount(), 3u);
    EXPECT_EQ(rig->main.Count<session::inEvent::PeerDiscoveredReply>(), 3u);
    EXPECT_EQ(rig->main.GetSessionStep(), 3u);

    // The local peer gets no stream but still reaches the network half and is answered.
    rig->AddPeer(0, rig->localPeerId, 3, 3, false);
    EXPECT_EQ(rig->common.GetPeerStreamCount(), 3u);
    EXPECT_EQ(rig->main.Count<session::inEvent::PeerDiscoveredReply>(), 4u);

    // A leave removes every stream of the session at once and answers with the leave's reason (its
    // id's hash as the value; the leave has no second value).
    EXPECT_EQ(rig->Leave(0).GetCode(), EResult::Ok);
    EXPECT_EQ(ListOrder(), (std::vector<S32>{7}));
    EXPECT_EQ(rig->common.GetSessionCount(), 1u);
    EXPECT_EQ(rig->common.GetFreePeerStreamCount(), 2u);
    EXPECT_EQ(rig->common.GetRegulator().GetPeerCount(), 1u);
    EXPECT_EQ(rig->Owner(Kind::MainPeerChannel, 0), nullptr);
    EXPECT_EQ(rig->Owner(Kind::NetworkObject, 0), nullptr);
    const auto* reply = static_cast<const session::internal::inEvent::LeaveReply*>(rig->main.posted.back());
    ASSERT_TRUE(IsA<session::internal::inEvent::LeaveReply>(*reply));
    EXPECT_EQ(reply->sessionRefId, 0);
    EXPECT_STREQ(reply->text.CStr(), "bye");
    EXPECT_EQ(reply->value, 4);
    EXPECT_EQ(reply->secondValue, 0);
    // The records are used again.
    rig->AddPeer(1, 8, 4);
    EXPECT_EQ(rig->common.GetFreePeerStreamCount(), 1u);
    EXPECT_EQ(ListOrder(), (std::vector<S32>{7, 8}));
    // Deleted sessions change nothing (the leave removed them).
    session::internal::inEvent::SessionDeleted deleted;
    deleted.Init(nullptr, 1);
    EXPECT_EQ(rig->main.NetInvoke(deleted).GetCode(), EResult::Ok);
    EXPECT_EQ(rig->common.GetSessionCount(), 1u);
}

TEST_F(StreamPackerMainTest, AGonePeersOwnersAreToldAndItsRecordIsFreed)
{
    rig->factory.serves[U32(Kind::Voice)] = true;
    rig->CreateSession(0);
    rig->AddPeer(0, 2, 0);
    rig->AddPeer(0, 3, 1);
    rig->network.Run();
    // The next pass would start at peer 2; it goes, so the cursor moves on.
    ASSERT_EQ(rig->network.GetCursor(), rig->Stream(0, 2));
    rig->Notify<session::outEvent::PeerGone>(0, 2);
    EXPECT_EQ(rig->network.GetCursor(), rig->Stream(0, 3));
    EXPECT_EQ(ListOrder(), (std::vector<S32>{3}));
    for (Kind kind : {Kind::MainPeerChannel, Kind::MainObject, Kind::Voice})
        EXPECT_EQ(rig->Owner(kind, 0)->trace.back(), "gone 2");
    EXPECT_EQ(rig->common.GetRegulator().GetPeerCount(), 1u);
    // The gone stream's slots were handed back to the peer manager.
    EXPECT_EQ(rig->port.slotsReleased, 64);
    // Unknown peers change nothing.
    EXPECT_EQ(rig->Notify<session::outEvent::PeerGone>(0, 9).GetCode(), EResult::Ok);
    EXPECT_EQ(rig->Notify<session::outEvent::PeerConnected>(0, 9).GetCode(), EResult::Ok);
    // The host election reaches the object element only.
    rig->Notify<session::outEvent::HostElected>(0, -1, 3);
    EXPECT_EQ(rig->Owner(Kind::MainObject, 0)->trace.back(), "host 3");
    EXPECT_NE(rig->Owner(Kind::MainPeerChannel, 0)->trace.back(), "host 3");
    EXPECT_TRUE(rig->Logged("StreamPacker_Main::OnSessionHostElected (SessionRefId 0) (HostPeerId 3)"));
}

TEST_F(StreamPackerMainTest, RequestsAndMistakesAnswerAsTheyShould)
{
    peerChannel::inEvent::SendPeerUnicast send;
    send.sessionRefId = 0;
    EXPECT_EQ(rig->main.NetInvoke(send).GetCode(), EResult::ModuleOnlyInSession);
    EXPECT_EQ(rig->network.NetInvoke(send).GetCode(), EResult::ModuleOnlyInSession);
    // A discovered peer of a session without elements: Failed, no stream, no reply.
    rig->factory.serves[U32(Kind::MainObject)] = false;
    rig->CreateSession(0);
    EXPECT_EQ(rig->AddPeer(0, 2, 0, 3, false).GetCode(), EResult::Failed);
    EXPECT_EQ(rig->common.GetPeerStreamCount(), 0u);
    EXPECT_EQ(rig->main.Count<session::inEvent::PeerDiscoveredReply>(), 0u);
    EXPECT_EQ(rig->Notify<session::outEvent::SessionDescriptorUpdate>(0, -1).GetCode(), EResult::Failed);

    // With a session, requests reach its element; another session's has none.
    EXPECT_EQ(rig->main.NetInvoke(send).GetCode(), EResult::Ok);
    EXPECT_EQ(rig->Owner(Kind::MainPeerChannel, 0)->events, 1);
    send.sessionRefId = 5;
    EXPECT_EQ(rig->main.NetInvoke(send).GetCode(), EResult::Failed);
    EXPECT_TRUE(rig->Logged("StreamPacker_Main::NetInvoke - netEvent.IsA<peerChannel::inEvent::Event> "));
    session::outEvent::PlayerJoined other;
    EXPECT_EQ(rig->main.NetInvoke(other).GetCode(), EResult::NotImplemented);
    EXPECT_TRUE(rig->Logged("StreamPacker_Main::NetInvoke - Not Implemented (Event "
                            "nimbral::sonvel::session::outEvent::PlayerJoined)"));
    EXPECT_EQ(rig->network.NetInvoke(other).GetCode(), EResult::NotImplemented);
}

TEST_F(StreamPackerMainTest, OpeningAMissingPeerLogsOnlyWhenAnotherSessionFollows)
{
    rig->CreateSession(0);
    rig->CreateSession(1);
    rig->AddPeer(0, 2, 0);
    rig->AddPeer(1, 7, 1);
    rig->Notify<session::outEvent::PeerStreamOpen>(1, 9);
    EXPECT_FALSE(rig->Logged("Peer not found"));
    rig->Notify<session::outEvent::PeerStreamOpen>(0, 9);
    EXPECT_TRUE(rig->Logged(
        "StreamPacker_Main::OnSessionPeerStreamOpen - Peer not found (SessionRefId 0)(PeerId 9)"));
}

// A session's creation tells its objects the local peer and its persistent id: a joiner's session
// never reports its own peer as discovered, so this is where a joiner learns them.
TEST_F(StreamPackerMainTest, ASessionsCreationTellsItsObjectsTheLocalPeer)
{
    struct Case
    {
        S32 localPeer;
        std::vector<U8> guid;
    };
    const Case cases[] = {{2, {0x43}}, {0, {0x07, 0x08}}, {-1, {}}};
    S32 session = 0;
    for (const Case& c : cases)
    {
        PeerDescriptor local;
        if (!c.guid.empty())
            local.peerGuid.Set(c.guid.data(), U32(c.guid.size()));
        ASSERT_EQ(rig->CreateSession(session, 1, c.localPeer, local).GetCode(), EResult::Ok);
        const Testing::TestOwner* objects = rig->Owner(Kind::MainObject, session);
        ASSERT_NE(objects, nullptr);
        EXPECT_EQ(objects->localPeer, c.localPeer) << session;
        EXPECT_EQ(objects->localGuid, c.guid) << session;
        ++session;
    }
}

// The halves refuse events until their owner has started.
TEST_F(StreamPackerMainTest, NothingIsHandledBeforeTheOwnerStarted)
{
    struct Stopped : ModuleOwner
    {
        bool IsModuleStarted() const noexcept override { return false; }
    } stopped;
    rig->main.SetOwner(&stopped);
    rig->network.SetOwner(&stopped);
    EXPECT_EQ(rig->CreateSession(0).GetCode(), EResult::Failed);
    peerChannel::inEvent::SendPeerUnicast send;
    EXPECT_EQ(rig->network.NetInvoke(send).GetCode(), EResult::Failed);
    EXPECT_EQ(rig->common.GetSessionCount(), 0u);
}
} // namespace
} // namespace nimbral::sonvel

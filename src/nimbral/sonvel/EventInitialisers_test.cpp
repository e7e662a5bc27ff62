// The events' initialisers: each sets the header (the core, the result handler and the user value:
// -1 and 0 where its parameters carry none) and the payload from its parameters; a null text
// becomes an empty string, a container a copy of its own class, none when the class was never filed.
#include "nimbral/log/Logger.hpp"
#include "nimbral/sonvel/DefaultPlayer.hpp"
#include "nimbral/sonvel/ObjectEvents.hpp"
#include "nimbral/sonvel/PeerChannel.hpp"
#include "nimbral/sonvel/QosEvents.hpp"
#include "nimbral/sonvel/SessionEvents.hpp"
#include "nimbral/sonvel/SessionProtocolEvents.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace nimbral::sonvel
{
namespace
{
class EventInitialisersTest : public Vorn::Testing::LeakChecked
{
};

// Stands for the engine core an initialiser records; nothing reads through it.
class FakeCore : public LogContext
{
public:
    Logger* GetLogger() noexcept override { return nullptr; }
    LogOutput* GetLogOutput() noexcept override { return nullptr; }
    PoolHolder* GetLinePool() noexcept override { return nullptr; }
    U32 GetThreadIndex() noexcept override { return 0; }
    U32 GetUpdateCount() noexcept override { return 0; }
    U32 GetClockMilliseconds() noexcept override { return 0; }
};

// A data class no factory made and nothing filed: no copy of it can be made.
class UnfiledData : public DataContainerOf<UnfiledData>
{
public:
    NIMBRAL_DYNAMIC_TYPE(UnfiledData, "nimbral::sonvel::EventInitialisersTest::UnfiledData", DataContainer)
    auto Members() noexcept { return std::tie(value); }
    UInt32Member value{this};
};

CopyableContainer<DefaultPlayer> MakePlayer(U8 guid, const char* name)
{
    OwnedDataContainer::FileClass<DefaultPlayer>();
    CopyableContainer<DefaultPlayer> player;
    player.guid.Set(&guid, 1);
    player.name.Set(name);
    return player;
}

CopyableContainer<PeerDescriptor> MakePeer(U8 guid)
{
    CopyableContainer<PeerDescriptor> peer;
    peer.peerGuid.Set(&guid, 1);
    return peer;
}

const char* NameOf(const DataContainer* player)
{
    return player && IsA<DefaultPlayer>(*player)
               ? static_cast<const DefaultPlayer*>(player)->name.Get().CStr()
               : nullptr;
}

// Each row initialises a fresh event whose header was set to other values first and checks what
// its class's initialiser gives: the routing, then the payload (by hand from the parameters).
TEST_F(EventInitialisersTest, EachInitialiserSetsTheHeaderAndThePayload)
{
    FakeCore core;
    const Vorn::Vector<U8> guid = []
    {
        Vorn::Vector<U8> bytes;
        bytes.PushBack(0x22);
        return bytes;
    }();
    session::SessionInfo summary;
    summary.SetSessionRefId(1);
    summary.SetHostPeerId(0);
    summary.SetLocalPeerId(3);
    const NameId drop("DROP");
    const S32 session = 6;
    struct Row
    {
        const char* name;
        S32 replyTo;
        U64 cookie;
        // Builds, initialises and checks the payload; the header is checked after.
        std::function<Event*()> make;
    };
    const Row rows[] = {
        {"outEvent::Leave, null text", -1, 0,
         [&]() -> Event*
         {
             auto* e = NewObject<session::outEvent::Leave>();
             e->SetReplyTo(5), e->SetCookie(9);
             e->Init(&core, 4, nullptr, drop);
             EXPECT_EQ(e->sessionRefId, 4);
             EXPECT_STREQ(e->reason.CStr(), "");
             EXPECT_EQ(e->reasonId, drop);
             return e;
         }},
        {"outEvent::PeerGone", -1, 0,
         [&]() -> Event*
         {
             auto* e = NewObject<session::outEvent::PeerGone>();
             e->SetReplyTo(5), e->SetCookie(9);
             e->Init(&core, 1, 2, MakePeer(0x22), false, "Lost", drop, guid, summary);
             EXPECT_EQ(e->sessionRefId, 1);
             EXPECT_EQ(e->peerId, 2);
             EXPECT_TRUE(e->peerDescriptor.IsSamePeer(MakePeer(0x22)));
             EXPECT_FALSE(e->connected);
             EXPECT_STREQ(e->reason.CStr(), "Lost");
             EXPECT_EQ(e->reasonId, drop);
             EXPECT_EQ(e->peerGuid.Count(), 1u);
             EXPECT_EQ(e->info.localPeerId, 3);
             EXPECT_EQ(e->info.hostPeerId, 0);
             return e;
         }},
        {"outEvent::HostMigrationEnd", -1, 0,
         [&]() -> Event*
         {
             auto* e = NewObject<session::outEvent::HostMigrationEnd>();
             e->SetReplyTo(5), e->SetCookie(9);
             e->Init(&core, 2, -1, 0, MakePeer(0x4B));
             EXPECT_EQ(e->hostPeerId, -1);
             EXPECT_EQ(e->previousHostPeerId, 0);
             EXPECT_TRUE(e->hostPeerDescriptor.IsSamePeer(MakePeer(0x4B)));
             return e;
         }},
        {"inEvent::TransferHost, nothing through the pointers", 7, 0x55,
         [&]() -> Event*
         {
             auto* e = NewObject<session::inEvent::TransferHost>();
             e->Init(&core, &session, nullptr, false, nullptr, nullptr, 7, 0x55);
             EXPECT_EQ(e->sessionRefId, 6);
             EXPECT_EQ(e->host, -1);
             EXPECT_FALSE(e->exclusive);
             EXPECT_STREQ(e->reason.CStr(), "");
             EXPECT_EQ(e->reasonId, NameId());
             return e;
         }},
        {"inEvent::Kick", 3, 1,
         [&]() -> Event*
         {
             auto* e = NewObject<session::inEvent::Kick>();
             const S32 peer = 2;
             e->Init(&core, &session, &peer, "cheat", &drop, 3, 1);
             EXPECT_EQ(e->sessionRefId, 6);
             EXPECT_EQ(e->peerId, 2);
             EXPECT_STREQ(e->reason.CStr(), "cheat");
             EXPECT_EQ(e->reasonId, drop);
             return e;
         }},
        {"player::inEvent::RefuseAddPlayerRequest, no session", 3, 8,
         [&]() -> Event*
         {
             auto* e = NewObject<player::inEvent::RefuseAddPlayerRequest>();
             e->Init(&core, guid, nullptr, "full", &drop, 3, 8);
             EXPECT_EQ(e->sessionRefId, -1);
             EXPECT_EQ(e->playerId.Count(), 1u);
             EXPECT_STREQ(e->reason.CStr(), "full");
             return e;
         }},
        {"resultEvent::AddPlayer, Failed", -1, 0x77,
         [&]() -> Event*
         {
             auto* e = NewObject<session::resultEvent::AddPlayer>();
             e->SetReplyTo(5);
             e->Init(&core, EResult(EResult::Failed), 0x77, nullptr, drop, nullptr);
             EXPECT_EQ(e->GetResult().GetCode(), EResult::Failed);
             EXPECT_STREQ(e->reason.CStr(), "");
             EXPECT_TRUE(e->player.IsEmpty());
             return e;
         }},
        {"resultEvent::RequestJoin, failed join", -1, 0x78,
         [&]() -> Event*
         {
             auto* e = NewObject<session::resultEvent::RequestJoin>();
             const PeerDescriptor none;
             e->Init(&core, EResult(EResult::Failed), 0x78, 6, nullptr, none, none, session::SessionInfo(),
                     MakePeer(0x31), guid, "no room", drop);
             EXPECT_EQ(e->sessionRefId, 6);
             EXPECT_TRUE(e->descriptor.IsEmpty());
             EXPECT_TRUE(e->targetHostPeerDescriptor.IsSamePeer(MakePeer(0x31)));
             EXPECT_EQ(e->targetSessionId.Count(), 1u);
             EXPECT_STREQ(e->reason.CStr(), "no room");
             return e;
         }},
        {"object::inEvent::SendMasterUnicast", 4, 6,
         [&]() -> Event*
         {
             auto* e = NewObject<object::inEvent::SendMasterUnicast>();
             e->Init(&core, 5, 2, &drop, nullptr, 1, 4, 6);
             EXPECT_EQ(e->objectRefId, 5);
             EXPECT_EQ(e->peer, 2);
             EXPECT_EQ(e->entryId, drop);
             EXPECT_TRUE(e->container.IsEmpty());
             EXPECT_EQ(e->sessionStep, 0);
             EXPECT_EQ(e->option, 1);
             return e;
         }},
        {"object::inEvent::SetRefreshRate, every peer", 4, 6,
         [&]() -> Event*
         {
             auto* e = NewObject<object::inEvent::SetRefreshRate>();
             e->Init(&core, 5, nullptr, &drop, 50, 200, 300, 4, 6);
             EXPECT_EQ(e->peer, -1);
             EXPECT_EQ(e->rates[0], 50);
             EXPECT_EQ(e->rates[2], 300);
             return e;
         }},
        {"object::outEvent::ReplicaGone", -1, 0,
         [&]() -> Event*
         {
             auto* e = NewObject<object::outEvent::ReplicaGone>();
             e->SetReplyTo(5), e->SetCookie(9);
             e->Init(&core, 5, 3);
             EXPECT_EQ(e->objectRefId, 5);
             EXPECT_EQ(e->peer, 3);
             return e;
         }},
        {"peerChannel::outEvent::PeerUnicast", -1, 0,
         [&]() -> Event*
         {
             auto* e = NewObject<peerChannel::outEvent::PeerUnicast>();
             e->SetReplyTo(5), e->SetCookie(9);
             e->Init(&core, 1, 2, NameId::FromId(10), NameId::FromId(11), 1500, {10, 11}, nullptr);
             EXPECT_EQ(e->sessionRefId, 1);
             EXPECT_EQ(e->peer, 2);
             EXPECT_EQ(e->channelTypeId.GetId(), 10u);
             EXPECT_EQ(e->protocolEntryId.GetId(), 11u);
             EXPECT_EQ(e->sessionTime, 1500u);
             EXPECT_EQ(e->identifier.second, 11u);
             return e;
         }},
        {"peerChannel::inEvent::SendPeerBroadcastExclude", 2, 3,
         [&]() -> Event*
         {
             auto* e = NewObject<peerChannel::inEvent::SendPeerBroadcastExclude>();
             const NameId channel = NameId::FromId(10), entry = NameId::FromId(11);
             e->Init(&core, &session, 4, &channel, &entry, nullptr, 2, 3);
             EXPECT_EQ(e->sessionRefId, 6);
             EXPECT_EQ(e->peer, 4);
             EXPECT_EQ(e->identifier.first, 10u);
             EXPECT_EQ(e->identifier.second, 11u);
             return e;
         }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Event* event = row.make();
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(event->GetSender(), &core);
        EXPECT_EQ(event->GetReplyTo(), row.replyTo);
        EXPECT_EQ(event->GetCookie(), row.cookie);
        Event::Destroy(event);
    }
}

// A container parameter becomes a new container of the source's exact class, independent of the
// source; one of a class never filed leaves the field empty, and in a list the entry at its place.
TEST_F(EventInitialisersTest, ContainerFieldsGetCopiesOfTheirOwnClass)
{
    FakeCore core;
    CopyableContainer<DefaultPlayer> first = MakePlayer(1, "first");
    CopyableContainer<DefaultPlayer> second = MakePlayer(2, "second");
    UnfiledData unfiled;
    unfiled.value.Set(7);

    session::outEvent::PlayerJoined joined;
    joined.Init(&core, 3, 2, &first);
    ASSERT_FALSE(joined.data.IsEmpty());
    EXPECT_NE(joined.data.Get(), static_cast<const DataContainer*>(&first));
    EXPECT_EQ(GetMostDerivedTypeId(*joined.data.Get()), GetMostDerivedTypeId(first));
    first.name.Set("changed");
    EXPECT_STREQ(NameOf(joined.data.Get()), "first");

    session::outEvent::PlayerUpdate update;
    update.data.SetCopyOf(&second);
    update.Init(&core, 3, &unfiled);
    EXPECT_TRUE(update.data.IsEmpty());

    const DataContainer* players[] = {&second, &unfiled, &first};
    session::outEvent::JoinRequest join;
    join.Init(&core, 3, &unfiled, Vorn::Vector<U8>(), players, 3, MakePeer(7), 4);
    EXPECT_TRUE(join.joinAttachment.IsEmpty());
    ASSERT_EQ(join.players.Count(), 3u);
    EXPECT_STREQ(NameOf(join.players[0].Get()), "second");
    EXPECT_TRUE(join.players[1].IsEmpty());
    EXPECT_STREQ(NameOf(join.players[2].Get()), "changed");
    EXPECT_NE(join.players[2].Get(), static_cast<const DataContainer*>(&first));
    EXPECT_EQ(join.requestId, 4);

    session::outEvent::JoinRequestMissingPlayers missing;
    missing.Init(&core, 3, players + 1, 1);
    ASSERT_EQ(missing.players.Count(), 1u);
    EXPECT_TRUE(missing.players[0].IsEmpty());

    // A request's container follows the same rule.
    session::inEvent::HostElectAcknowledge acknowledge;
    acknowledge.Init(&core, 3, &unfiled, -1, 0);
    EXPECT_TRUE(acknowledge.descriptor.IsEmpty());
    player::inEvent::UpdatePlayer updatePlayer;
    updatePlayer.Init(&core, &second, -1, 0);
    EXPECT_STREQ(NameOf(updatePlayer.data.Get()), "second");
}

// The ping reply's initialiser: the result handler stays -1, the cookie is the ping's, the first
// `count` session ids are copied (at most 32) and the rest are empty, the data goes into the holder
// as a copy of its own class.
TEST_F(EventInitialisersTest, PingReplyTakesTheFirstCountSessionIdsAndTheData)
{
    FakeCore core;
    ByteVector ids[40];
    for (U8 i = 0; i < 40; ++i)
        ids[i].PushBack(U8(i + 1));
    CopyableContainer<DefaultPlayer> data = MakePlayer(1, "pong");
    CopyableContainer<PeerDescriptor> peer = MakePeer(0x33);

    QOS::outEvent::PingReply reply;
    reply.Init(&core, peer, 12, 3, ids, &data, 0x99);
    EXPECT_EQ(reply.GetSender(), &core);
    EXPECT_EQ(reply.GetReplyTo(), -1);
    EXPECT_EQ(reply.GetCookie(), 0x99u);
    EXPECT_TRUE(reply.peer.IsSamePeer(peer));
    EXPECT_EQ(reply.roundTripTime, 12);
    EXPECT_EQ(reply.sessionCount, 3u);
    ASSERT_EQ(reply.sessionIds[2].Count(), 1u);
    EXPECT_EQ(reply.sessionIds[2][0], 3);
    EXPECT_EQ(reply.sessionIds[3].Count(), 0u);
    EXPECT_NE(reply.userData.Get(), static_cast<const DataContainer*>(&data));
    EXPECT_STREQ(NameOf(reply.userData.Get()), "pong");

    // Again with more ids than the record holds, and no data: 32 kept, the holder emptied.
    reply.Init(&core, peer, QOS::outEvent::PingReply::TIMED_OUT, 40, ids, nullptr, 0);
    EXPECT_EQ(reply.sessionCount, 32u);
    ASSERT_EQ(reply.sessionIds[31].Count(), 1u);
    EXPECT_EQ(reply.sessionIds[31][0], 32);
    EXPECT_TRUE(reply.userData.IsEmpty());

    // Fewer ids than the last reply held: the places past the count are empty again.
    reply.Init(&core, peer, 5, 1, ids, nullptr, 0);
    EXPECT_EQ(reply.sessionIds[1].Count(), 0u);
    EXPECT_EQ(reply.sessionIds[31].Count(), 0u);
}
} // namespace
} // namespace nimbral::sonvel

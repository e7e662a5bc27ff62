// Groups between engines of one process in group mode, each on its own loopback address: members
// ask each other to join, the receiving game accepts or refuses, local players reach every member
// and a member that goes is reported once. Forged group packets reach a running engine through a
// real connection.
#include "nimbral/product/ProductSonvelImpl_Main.hpp"

#include "nimbral/core/Core.hpp"
#include "nimbral/protocol/GroupMessages.hpp"
#include "nimbral/protocol/PlayerDescriptor.hpp"
#include "nimbral/sonvel/engine/EngineAccess.hpp"
#include "nimbral/sonvel/events/GroupEvents.hpp"
#include "nimbral/sonvel/events/SessionEvents.hpp"
#include "nimbral/stream/BitStream.hpp"
#include "nimbral/testing/EngineSlots.hpp"
#include "nimbral/testing/StreamPackerRig.hpp"
#include "nimbral/transport/Packets.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
#include <map>
#include <set>
#include <memory>
#include <random>
#include <thread>
#include <tuple>
#include <vector>

namespace nimbral::sonvel
{
namespace
{
using Notification = group::outEvent::Notification;

// One engine of the process in group mode, in its own engine slot; its game's handler keeps
// every event that reaches it.
struct GroupEngine : Testing::SlotEngine
{
    U8 guid = 0;
    // Quiet stream elements, so that the stream side answers the groups as in a game.
    Testing::TestOwnerFactory elements;

    GroupManager_Network& Groups() { return *product->GetNetwork().GetGroupManager(); }
    PeerManager_Network& Peers() { return product->GetNetwork().GetPeerManager(); }
    template <class T>
    std::vector<const T*> All() const
    {
        std::vector<const T*> found;
        for (const Event* event : answers.events)
            if (IsA<T>(*event))
                found.push_back(static_cast<const T*>(event));
        return found;
    }
    EResult Post(Event& event) { return (Select(), GetEngineInstance()->Post(event, answers.GetRefId(), 0)); }
};

class GroupModeTest : public Vorn::Testing::LeakChecked, public Testing::EngineSlots<GroupEngine>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(AttachEngineThreadBinding().HasSucceeded());
        ProductSonvelImpl_Main::UseAsEngineHalf();
    }
    void TearDown() override
    {
        StopAll();
        SetEngineHalfFactory(nullptr);
        SetCurrentEngineInstance(0);
        DetachEngineThreadBinding();
    }

    GroupEngine* Start(const char* address, U8 guid, U32 reachingTimeoutMs = 5000)
    {
        CoreSettings settings;
        settings.useNetworkThread = 0;
        GroupEngine* raw = Open(settings);
        if (!raw)
            return nullptr;
        raw->guid = guid;
        engine::SEngineParamInit init;
        init.groupMode = true;
        if (SonvelInitEngine(init, -1, 0).HasFailed())
            return nullptr;
        engine::SEngineParamStartUp parameters = Testing::PeerManagerHost::Parameters(address, guid);
        parameters.regulatorEnabled = false;
        parameters.peerReachingTimeoutMs = reachingTimeoutMs;
        DefaultApplicationDescriptor application;
        application.applicationId.Set(0x0102030405060708ull);
        ProductSonvelImplMainStartupParams record;
        record.engineParameters = parameters;
        record.applicationDescriptor.Set(application);
        raw->product->Configure(&record, &raw->elements);
        if (SonvelStartEngine(parameters, application, raw->answers.GetRefId(), 1).HasFailed() ||
            !Started(*raw))
            return nullptr;
        group::inEvent::SetAddPeerRequestHandler handler;
        handler.handlerRefId = raw->answers.GetRefId();
        raw->Post(handler);
        PumpUntil([&] { return raw->Count<ResultEvent>() == 1; });
        raw->answers.Clear();
        return raw;
    }
    // The group's reference id from the create result; -1 when it failed.
    S32 Create(GroupEngine& engine, const char* name)
    {
        engine.answers.Clear();
        group::inEvent::Create create;
        create.descriptor.name.Set(name);
        create.groupHandlerRefId = engine.answers.GetRefId();
        engine.Post(create);
        // The group's own answer, or the plain one of a refusal.
        const auto answered = [&]() -> const ResultEvent*
        {
            for (const ResultEvent* result : engine.All<ResultEvent>())
                if (IsA<group::resultEvent::Create>(*result) || result->GetResult().HasFailed())
                    return result;
            return nullptr;
        };
        if (!PumpUntil([&] { return answered() != nullptr; }) ||
            !IsA<group::resultEvent::Create>(*answered()))
            return -1;
        return static_cast<const group::resultEvent::Create*>(answered())->sessionRefId;
    }
    void AddPlayer(GroupEngine& engine, U8 second)
    {
        PlayerDescriptor player;
        const U8 guid[2] = {engine.guid, second};
        player.guid.Set(guid, 2);
        player::inEvent::RequestAddPlayer add;
        add.data.Set(player);
        engine.Post(add);
    }
    // The requester's group asks the other engine's peer to join it.
    void RequestAddPeer(GroupEngine& requester, S32 groupRefId, GroupEngine& target)
    {
        group::inEvent::RequestAddPeer request;
        request.sessionRefId = groupRefId;
        request.peerDescriptor = target.Peers().GetLocalPeerDescriptor();
        GroupJoinAttachment attachment;
        request.joinAttachment.Set(attachment);
        requester.Post(request);
    }
    // Engines A (127.0.0.2) and B (.3) and their groups "arena" (0 for a group whose create failed;
    // no group and a null engine for one that did not start).
    std::tuple<GroupEngine*, GroupEngine*, S32, S32> StartPair()
    {
        GroupEngine* a = Start("127.0.0.2", 0x0A);
        GroupEngine* b = Start("127.0.0.3", 0x0B);
        if (!a || !b)
            return {a, b, 0, 0};
        return {a, b, Create(*a, "arena"), Create(*b, "arena")};
    }
    // The join request that reached the engine last; -1 when none did.
    S32 WaitForJoinRequest(GroupEngine& engine, size_t count)
    {
        if (!PumpUntil([&] { return engine.Count<group::outEvent::AddPeerRequest>() >= count; }))
            return -1;
        return engine.All<group::outEvent::AddPeerRequest>().back()->requestId;
    }
    void Answer(GroupEngine& engine, S32 groupRefId, S32 requestId, bool accept, const char* reason = "")
    {
        if (accept)
        {
            group::inEvent::AcceptAddPeerRequest answer;
            answer.sessionRefId = groupRefId;
            answer.requestId = requestId;
            engine.Post(answer);
        }
        else
        {
            group::inEvent::RefuseAddPeerRequest answer;
            answer.requestId = requestId;
            answer.reason = reason;
            answer.reasonId = NameId("REFUSED");
            engine.Post(answer);
        }
    }
    // The players the engine's game heard of through members, as (peer id, second GUID byte).
    static std::vector<std::pair<S32, U8>> Joined(const GroupEngine& engine)
    {
        std::vector<std::pair<S32, U8>> joined;
        for (const Notification* event : engine.All<group::outEvent::PlayerJoined>())
        {
            const auto* player = static_cast<const PlayerDescriptor*>(event->player.Get());
            if (player && player->guid.GetCount() == 2)
                joined.push_back({event->peerId, player->guid.GetData()[1]});
        }
        return joined;
    }
};

// A creates a group holding one local player and hears that player once, at peer id 0, after the
// create result. B asks A in: A's game gets join request 1 and accepts; both report the other as
// discovered and connected, under member id 1, and each hears the other's player from member 1.
// C asks next (join request 2) and is refused: its requester hears Failed with A's reason, and A's
// group is left as it was.
TEST_F(GroupModeTest, MembersAskEachOtherInAndTheGameAcceptsOrRefuses)
{
    GroupEngine* a = Start("127.0.0.2", 0x0A);
    GroupEngine* b = Start("127.0.0.3", 0x0B);
    GroupEngine* c = Start("127.0.0.4", 0x0C);
    ASSERT_TRUE(a && b && c);
    AddPlayer(*a, 1);
    AddPlayer(*b, 2);
    PumpUntil([&]
              { return a->Groups().GetLocalPlayerCount() == 1 && b->Groups().GetLocalPlayerCount() == 1; });
    const S32 groupA = Create(*a, "arena");
    ASSERT_EQ(groupA, 1);
    PumpUntil([&] { return a->Count<group::outEvent::PlayerJoined>() == 1; });
    // The create result comes before the player.
    const auto order = [&]
    {
        std::vector<bool> created;
        for (const Event* event : a->answers.events)
            if (IsA<group::resultEvent::Create>(*event) || IsA<group::outEvent::PlayerJoined>(*event))
                created.push_back(IsA<group::resultEvent::Create>(*event));
        return created;
    }();
    EXPECT_EQ(order, (std::vector<bool>{true, false}));
    const Vorn::Vector<U8>& localGuid = a->All<group::resultEvent::Create>()[0]->localGuid;
    ASSERT_EQ(localGuid.Count(), 1u);
    EXPECT_EQ(localGuid[0], 0x0A);
    EXPECT_EQ(Joined(*a), (std::vector<std::pair<S32, U8>>{{0, 1}}));
    a->answers.Clear();

    const S32 groupB = Create(*b, "arena");
    ASSERT_EQ(groupB, 1);
    b->answers.Clear();
    RequestAddPeer(*b, groupB, *a);
    const S32 first = WaitForJoinRequest(*a, 1);
    EXPECT_EQ(first, 1);
    Answer(*a, groupA, first, true);
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            return a->Count<group::outEvent::PeerConnected>() == 1 &&
                   b->Count<group::outEvent::PeerConnected>() == 1 && Joined(*a).size() == 1 &&
                   Joined(*b).size() == 1;
        }));
    const auto added = b->All<group::resultEvent::RequestAddPeer>();
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0]->GetResult().GetCode(), EResult::Ok);
    for (GroupEngine* side : {a, b})
    {
        ASSERT_EQ(side->Count<group::outEvent::PeerDiscovered>(), 1u);
        EXPECT_EQ(side->All<group::outEvent::PeerDiscovered>()[0]->peerId, 1);
        ASSERT_EQ(side->Count<group::outEvent::PeerConnected>(), 1u);
        EXPECT_EQ(side->All<group::outEvent::PeerConnected>()[0]->peerId, 1);
    }
    EXPECT_EQ(Joined(*a), (std::vector<std::pair<S32, U8>>{{1, 2}}));
    EXPECT_EQ(Joined(*b), (std::vector<std::pair<S32, U8>>{{1, 1}}));
    EXPECT_EQ(a->Groups().FindGroup(U32(groupA))->GetMemberCount(), 1u);

    const S32 groupC = Create(*c, "arena");
    c->answers.Clear();
    RequestAddPeer(*c, groupC, *a);
    const S32 second = WaitForJoinRequest(*a, 2);
    EXPECT_EQ(second, 2);
    Answer(*a, groupA, second, false, "Closed");
    ASSERT_TRUE(PumpUntil([&] { return c->Count<group::resultEvent::RequestAddPeer>() == 1; }));
    const auto* refused = c->All<group::resultEvent::RequestAddPeer>()[0];
    EXPECT_EQ(refused->GetResult().GetCode(), EResult::Failed);
    EXPECT_EQ(refused->reason, Vorn::String("Closed"));
    EXPECT_EQ(refused->reasonId, NameId("REFUSED"));
    PumpFor(50);
    EXPECT_EQ(a->Groups().FindGroup(U32(groupA))->GetMemberCount(), 1u);
    EXPECT_EQ(a->Groups().GetJoinRequestCount(), 0u);
    EXPECT_EQ(c->Count<group::outEvent::PeerDiscovered>(), 0u);
}

// Join request ids are 16 bits wide: after 65535 the next request takes 0, and the game's answer
// under that id reaches it.
TEST_F(GroupModeTest, JoinRequestIdsWrapAfter65535)
{
    // Variables, not structured bindings, which the lambdas below capture (clang 14 cannot).
    GroupEngine* a = nullptr;
    GroupEngine* b = nullptr;
    S32 groupA = 0;
    S32 groupB = 0;
    std::tie(a, b, groupA, groupB) = StartPair();
    ASSERT_TRUE(a && b && groupA > 0 && groupB > 0);
    a->Groups().SetLastJoinRequestIdForTest(65534);
    for (const S32 expected : {65535, 0})
    {
        SCOPED_TRACE(expected);
        b->answers.Clear();
        RequestAddPeer(*b, groupB, *a);
        const S32 id = WaitForJoinRequest(*a, expected == 0 ? 2 : 1);
        EXPECT_EQ(id, expected);
        Answer(*a, groupA, id, false, "Closed");
        ASSERT_TRUE(PumpUntil([&] { return b->Count<group::resultEvent::RequestAddPeer>() == 1; }));
        const auto* refused = b->All<group::resultEvent::RequestAddPeer>()[0];
        EXPECT_EQ(refused->GetResult().GetCode(), EResult::Failed);
        EXPECT_EQ(refused->reason, Vorn::String("Closed"));
    }
    EXPECT_TRUE(PumpUntil([&] { return a->Groups().GetJoinRequestCount() == 0; }));
}

// A asks in B and C, and B asks in C, so that each pair is joined once. A player each engine
// added before reaches the two others; one A adds later reaches them too. When C deletes its
// group, A and B each hear once that C's member went, before C's player left.
TEST_F(GroupModeTest, PlayersReachEveryMemberAndAGoneMemberIsReportedOnce)
{
    GroupEngine* a = Start("127.0.0.2", 0x0A);
    GroupEngine* b = Start("127.0.0.3", 0x0B);
    GroupEngine* c = Start("127.0.0.4", 0x0C);
    ASSERT_TRUE(a && b && c);
    std::map<GroupEngine*, S32> groups;
    for (GroupEngine* engine : {a, b, c})
    {
        AddPlayer(*engine, 1);
        groups[engine] = Create(*engine, "mesh");
        ASSERT_EQ(groups[engine], 1);
    }
    size_t requests = 0;
    const auto join = [&](GroupEngine& asker, GroupEngine& target)
    {
        RequestAddPeer(asker, groups[&asker], target);
        const S32 id = WaitForJoinRequest(target, target.Count<group::outEvent::AddPeerRequest>() + 1);
        ASSERT_GT(id, 0);
        Answer(target, groups[&target], id, true);
        ++requests;
        ASSERT_TRUE(PumpUntil([&] { return asker.Count<group::resultEvent::RequestAddPeer>() == 1; }));
    };
    a->answers.Clear();
    b->answers.Clear();
    c->answers.Clear();
    join(*a, *b);
    join(*a, *c);
    join(*b, *c);
    const auto connected = [&](GroupEngine& engine)
    { return engine.Count<group::outEvent::PeerConnected>(); };
    ASSERT_TRUE(PumpUntil([&] { return connected(*a) == 2 && connected(*b) == 2 && connected(*c) == 2; }));
    AddPlayer(*a, 2);
    // Each engine hears the first player of both others, and A's second one reaches B and C.
    ASSERT_TRUE(PumpUntil(
        [&] { return Joined(*a).size() == 2 && Joined(*b).size() == 3 && Joined(*c).size() == 3; }));
    for (GroupEngine* engine : {a, b, c})
    {
        std::multiset<std::pair<U8, U8>> players;
        for (const Notification* event : engine->All<group::outEvent::PlayerJoined>())
        {
            const auto* player = static_cast<const PlayerDescriptor*>(event->player.Get());
            players.insert({player->guid.GetData()[0], player->guid.GetData()[1]});
            EXPECT_GE(event->peerId, 1);
        }
        std::multiset<std::pair<U8, U8>> expected;
        for (GroupEngine* other : {a, b, c})
            if (other != engine)
                expected.insert({other->guid, 1});
        if (engine != a)
            expected.insert({a->guid, 2});
        EXPECT_EQ(players, expected) << int(engine->guid);
    }

    a->answers.Clear();
    b->answers.Clear();
    group::inEvent::Delete remove;
    remove.sessionRefId = groups[c];
    remove.reason = "Quit";
    c->Post(remove);
    const auto left = [&](GroupEngine& engine)
    {
        std::vector<bool> gone;
        for (const Event* event : engine.answers.events)
            if (IsA<group::outEvent::PeerGone>(*event) || IsA<group::outEvent::PlayerLeft>(*event))
                gone.push_back(IsA<group::outEvent::PeerGone>(*event));
        return gone;
    };
    ASSERT_TRUE(PumpUntil([&] { return left(*a).size() == 2 && left(*b).size() == 2; }));
    PumpFor(100);
    for (GroupEngine* engine : {a, b})
    {
        EXPECT_EQ(left(*engine), (std::vector<bool>{true, false})) << int(engine->guid);
        const auto* player = engine->All<group::outEvent::PlayerLeft>()[0];
        ASSERT_EQ(player->playerGuid.Count(), 2u);
        EXPECT_EQ(player->playerGuid[0], c->guid);
        EXPECT_EQ(engine->Groups().FindGroup(1)->GetMemberCount(), 1u);
    }
    EXPECT_EQ(c->Groups().GetGroupCount(), 0u);
    EXPECT_GT(Create(*c, "again"), 0);
}

// Reference ids run from 1 to 127; with none left a create fails, and a deleted group's id serves
// the next create. A create whose descriptor has no name is refused.
TEST_F(GroupModeTest, ReferenceIdsAreRecycledAndACreateNeedsADescriptor)
{
    GroupEngine* a = Start("127.0.0.2", 0x0A);
    ASSERT_TRUE(a);
    for (S32 id = 1; id <= 127; ++id)
        ASSERT_EQ(Create(*a, "many"), id);
    EXPECT_EQ(Create(*a, "many"), -1);
    group::inEvent::Delete remove;
    remove.sessionRefId = 5;
    a->Post(remove);
    ASSERT_TRUE(PumpUntil([&] { return a->Groups().GetGroupCount() == 126; }));
    EXPECT_EQ(Create(*a, "many"), 5);
    remove.sessionRefId = 9;
    a->Post(remove);
    ASSERT_TRUE(PumpUntil([&] { return a->Groups().GetGroupCount() == 126; }));
    a->answers.Clear();
    group::inEvent::Create unnamed;
    unnamed.groupHandlerRefId = a->answers.GetRefId();
    a->Post(unnamed);
    ASSERT_TRUE(PumpUntil(
        [&]
        { return a->Count<ResultEvent>() != 0 && a->All<ResultEvent>().back()->GetResult().HasFailed(); }));
    EXPECT_EQ(a->Count<group::resultEvent::Create>(), 0u);
    EXPECT_EQ(a->Groups().GetGroupCount(), 126u);
}

// Two requests for one peer that nobody answers share one reach; each gets its own Failed answer
// with "Peer Unreachable" once the reach times out, and the peer connection goes. A request for a
// peer without an address fails at once.
TEST_F(GroupModeTest, AnUnreachablePeerFailsEveryWaitingRequestOnce)
{
    GroupEngine* a = Start("127.0.0.2", 0x0A, 300);
    ASSERT_TRUE(a);
    const S32 first = Create(*a, "one");
    const S32 second = Create(*a, "two");
    a->answers.Clear();
    PeerDescriptor nobody;
    nobody.address.Set(IpAddress("127.0.0.5", 9));
    const U8 guid[1] = {0x0E};
    nobody.peerGuid.Set(guid, 1);
    for (const S32 group : {first, second})
    {
        group::inEvent::RequestAddPeer request;
        request.sessionRefId = group;
        request.peerDescriptor = nobody;
        a->Post(request);
    }
    // A request without an address is refused at once.
    group::inEvent::RequestAddPeer nowhere;
    nowhere.sessionRefId = first;
    a->Post(nowhere);
    const auto refused = [&]
    {
        size_t count = 0;
        for (const ResultEvent* result : a->All<ResultEvent>())
            count += result->GetResult().GetCode() == EResult::Failed;
        return count;
    };
    ASSERT_TRUE(PumpUntil([&] { return a->Groups().GetPendingRequestCount() == 2 && refused() == 1; }));
    EXPECT_EQ(a->Groups().GetPeerConnectionCount(), 1u);
    ASSERT_TRUE(PumpUntil([&] { return a->Count<group::resultEvent::RequestAddPeer>() == 2; }));
    PumpFor(50);
    const auto failed = a->All<group::resultEvent::RequestAddPeer>();
    ASSERT_EQ(failed.size(), 2u);
    for (size_t i = 0; i < failed.size(); ++i)
    {
        EXPECT_EQ(failed[i]->GetResult().GetCode(), EResult::Failed);
        EXPECT_EQ(failed[i]->sessionRefId, i == 0 ? first : second);
        EXPECT_EQ(failed[i]->reason, Vorn::String("Peer Unreachable"));
        EXPECT_EQ(failed[i]->reasonId, NameId("CONNECTION_TIMED_OUT"));
    }
    EXPECT_EQ(a->Groups().GetPeerConnectionCount(), 0u);
    EXPECT_EQ(a->Groups().GetPendingRequestCount(), 0u);
}

// A member sends forged group packets over its real connection (fixed seed): random bytes, and
// well-formed messages that name no group, carry no player or come from a link that is no member.
// The receiving engine drops them all, keeps its group and member, and still serves the member.
TEST_F(GroupModeTest, ForgedGroupPacketsAreDropped)
{
    // Variables, not structured bindings, which the lambdas below capture (clang 14 cannot).
    GroupEngine* a = nullptr;
    GroupEngine* b = nullptr;
    S32 groupA = 0;
    S32 groupB = 0;
    std::tie(a, b, groupA, groupB) = StartPair();
    ASSERT_TRUE(a && b && groupA > 0 && groupB > 0);
    RequestAddPeer(*b, groupB, *a);
    const S32 id = WaitForJoinRequest(*a, 1);
    Answer(*a, groupA, id, true);
    ASSERT_TRUE(PumpUntil([&] { return a->Count<group::outEvent::PeerConnected>() == 1; }));
    a->answers.Clear();
    const U16 connection = b->Peers().GetConnectionId(a->Peers().GetLocalPeerDescriptor(), 0);
    ASSERT_NE(connection, PeerManager_Network::NO_CONNECTION);
    const auto send = [&](auto write)
    {
        b->Select();
        PeerPacket* packet = nullptr;
        ASSERT_TRUE(b->Peers().GetPacket(EPacketType_SessionMessage, connection,
                                         PeerManager_Network::NO_GROUP, packet));
        ASSERT_TRUE(write(packet->stream));
        ASSERT_TRUE(b->Peers().SendPacket(nullptr, packet, PeerManager_Network::NO_GROUP).HasSucceeded());
        PumpFor(3);
    };
    std::mt19937 random(108);
    for (int i = 0; i < 200; ++i)
    {
        std::vector<U8> bytes(1 + random() % 48);
        for (U8& byte : bytes)
            byte = U8(random());
        // Half of them start with a real message's type id.
        if (i % 2 == 0 && bytes.size() >= 4)
        {
            const U32 type = group::PlayerJoinedMessage::GetStaticType()
                                 .GetEntry(group::PlayerJoinedMessage::GetStaticType().GetDepth() - 1)
                                 .GetId();
            for (int k = 0; k < 4; ++k)
                bytes[k] = U8(type >> (24 - 8 * k));
        }
        send([&](BitStream& stream) { return stream.WriteBits(bytes.data(), U32(bytes.size() * 8)); });
    }
    group::PlayerJoinedMessage empty;
    empty.destSessionRefId.Set(U32(groupA));
    group::ResponseMessage nowhere;
    nowhere.accepted.Set(true);
    nowhere.destSessionRefId.Set(99);
    group::DropMessage drop;
    drop.destSessionRefId.Set(77);
    group::PeerConnectedMessage connected;
    connected.destSessionRefId.Set(55);
    for (DataContainer* message : std::initializer_list<DataContainer*>{&empty, &nowhere, &drop, &connected})
        send([&](BitStream& stream) { return SerializeObject(*message, stream).HasSucceeded(); });
    PumpFor(100);
    EXPECT_EQ(a->Count<group::outEvent::PlayerJoined>(), 0u);
    EXPECT_EQ(a->Count<group::outEvent::PeerGone>(), 0u);
    EXPECT_EQ(a->Groups().GetGroupCount(), 1u);
    EXPECT_EQ(a->Groups().FindGroup(U32(groupA))->GetMemberCount(), 1u);
    // The member is still served.
    AddPlayer(*b, 7);
    ASSERT_TRUE(PumpUntil([&] { return Joined(*a).size() == 1; }));
    EXPECT_EQ(Joined(*a), (std::vector<std::pair<S32, U8>>{{1, 7}}));
}
} // namespace
} // namespace nimbral::sonvel

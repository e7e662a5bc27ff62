/*
 * Exercises the object table, an object's routes and agents, and the descriptor class check
 * against small hand-built inputs. The fixture owns the net objects that Make creates, while each
 * table is a local of a test body and works on references to them, so the tables go first and the
 * objects in TearDown. Local ids start at 1 and 0 stands for no id, which is how the tests see
 * that a refused insert gave none. Some tests compare captured log text, so rewording those
 * messages breaks them.
 */
#include "nimbral/objects/NetObject.hpp"
#include "nimbral/objects/ObjectManager_Common.hpp"

#include "nimbral/objects/AgentMemento.hpp"
#include "nimbral/testing/CapturingLogContext.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace nimbral::sonvel
{
namespace
{
constexpr U32 PEERS = 4;
constexpr U32 LOCAL = 0;

class ObjectTableTest : public Vorn::Testing::LeakChecked
{
protected:
    void TearDown() override
    {
        objects.clear();
        LeakChecked::TearDown();
    }

    // A master on the local peer with a one-byte GUID.
    NetObject& Make(U8 guid)
    {
        ObjectDescriptor descriptor;
        descriptor.SetGuid(&guid, 1);
        // Held by unique_ptr, so the returned reference stays valid when a later Make grows the
        // vector.
        objects.push_back(std::make_unique<NetObject>(
            descriptor, ObjectPeerRoles(SessionPeerId(0), SessionPeerId(LOCAL), SessionPeerId(LOCAL)),
            PEERS));
        return *objects.back();
    }

    ObjectManager_Common Table(U16 maxId)
    {
        ObjectManager_Common::Parameters parameters;
        parameters.maxPeers = PEERS;
        parameters.maxObjectNetId = maxId;
        return ObjectManager_Common(parameters, LOCAL);
    }

    std::vector<std::unique_ptr<NetObject>> objects;
};
} // namespace

TEST_F(ObjectTableTest, IdsGoRoundRobinAndAFullTableFails)
{
    ObjectManager_Common::Parameters parameters;
    parameters.maxPeers = PEERS;
    parameters.maxObjectNetId = 3;
    {
        ObjectManager_Common table(parameters, LOCAL);
        for (U8 i = 1; i <= 3; ++i)
            ASSERT_EQ(table.InsertNetObject(nullptr, Make(i)).GetCode(), EResult::Ok);
        // All three ids are taken, so no candidate is free; the counter stays at 3 and the refused
        // object keeps id 0.
        EXPECT_EQ(table.InsertNetObject(nullptr, Make(4)).GetCode(), EResult::Failed);
        EXPECT_EQ(table.GetLastObjectNetId(), 3u);
        EXPECT_EQ(table.GetObjectCount(), 3u);
        EXPECT_EQ(objects.back()->GetNetId(LOCAL), 0u);
    }
    {
        // Counter at 3, ids 1 and 2 taken: candidates 1, 2, then 3 is free.
        ObjectManager_Common table(parameters, LOCAL);
        ASSERT_EQ(table.InsertNetObject(nullptr, Make(10)).GetCode(), EResult::Ok);
        ASSERT_EQ(table.InsertNetObject(nullptr, Make(11)).GetCode(), EResult::Ok);
        table.SetLastObjectNetId(3);
        NetObject& third = Make(12);
        ASSERT_EQ(table.InsertNetObject(nullptr, third).GetCode(), EResult::Ok);
        EXPECT_EQ(third.GetNetId(LOCAL), 3u);
    }
    {
        ObjectManager_Common table(parameters, LOCAL);
        ASSERT_EQ(table.InsertNetObject(nullptr, Make(20)).GetCode(), EResult::Ok);
        // From 3 the counter wraps to 1, which object 20 holds, and the next candidate, 2, is
        // free.
        table.SetLastObjectNetId(3);
        NetObject& second = Make(21);
        ASSERT_EQ(table.InsertNetObject(nullptr, second).GetCode(), EResult::Ok);
        EXPECT_EQ(second.GetNetId(LOCAL), 2u);
    }
    // A freed id waits for the counter to come round.
    parameters.maxObjectNetId = 6;
    ObjectManager_Common table(parameters, LOCAL);
    for (U8 i = 30; i < 35; ++i)
        ASSERT_EQ(table.InsertNetObject(nullptr, Make(i)).GetCode(), EResult::Ok);
    // Ids 1 to 5 are given and the counter stands at 5. Freeing 5 does not move it back, so the
    // next insert gets 6; the one after wraps, passes 1 to 4 as taken and lands on 5.
    ASSERT_EQ(table.RemovePeerNetId(nullptr, LOCAL, 5).GetCode(), EResult::Ok);
    NetObject& sixth = Make(35);
    ASSERT_EQ(table.InsertNetObject(nullptr, sixth).GetCode(), EResult::Ok);
    EXPECT_EQ(sixth.GetNetId(LOCAL), 6u);
    NetObject& seventh = Make(36);
    ASSERT_EQ(table.InsertNetObject(nullptr, seventh).GetCode(), EResult::Ok);
    EXPECT_EQ(seventh.GetNetId(LOCAL), 5u);
    EXPECT_EQ(table.FindByNetId(LOCAL, 5), &seventh);
}

TEST_F(ObjectTableTest, DuplicateGuidsAndPeerIdsLeaveTheTablesAlone)
{
    ObjectManager_Common table = Table(100);
    NetObject& first = Make(7);
    ASSERT_EQ(table.InsertNetObject(nullptr, first).GetCode(), EResult::Ok);
    // The same GUID bytes in another object: the insert must fail without leaving an id behind, so
    // twin stays at 0 and the count at 1.
    NetObject& twin = Make(7);
    EXPECT_EQ(table.InsertNetObject(nullptr, twin).GetCode(), EResult::Failed);
    EXPECT_EQ(twin.GetNetId(LOCAL), 0u);
    EXPECT_EQ(table.GetNetIdCount(LOCAL), 1u);
    const U8 seven = 7;
    EXPECT_EQ(table.FindByGuid(ObjectGUID(&seven, 1)), &first);

    // A remote peer's id goes from the object too; the local id stays with the object.
    ASSERT_EQ(table.InsertPeerNetId(2, 40, first).GetCode(), EResult::Ok);
    EXPECT_EQ(table.RemovePeerNetId(nullptr, 2, 41).GetCode(), EResult::Failed);
    ASSERT_EQ(table.RemovePeerNetId(nullptr, 2, 40).GetCode(), EResult::Ok);
    EXPECT_EQ(first.GetNetId(2), 0u);
    ASSERT_EQ(table.RemovePeerNetId(nullptr, LOCAL, 1).GetCode(), EResult::Ok);
    EXPECT_EQ(first.GetNetId(LOCAL), 1u);
    EXPECT_EQ(table.FindByNetId(LOCAL, 1), nullptr);
    // The GUID index is separate from the id tables: its entry is still there after both ids were
    // removed, and a second removal finds none.
    EXPECT_TRUE(table.RemoveFromGuidIndex(first));
    EXPECT_FALSE(table.RemoveFromGuidIndex(first));
}

TEST_F(ObjectTableTest, InsertionLogsOnTheNetObjectChannel)
{
    Testing::CapturingLogContext log;
    log.mLogger.SetGlobalLevel(4);
    ObjectManager_Common table = Table(100);
    ASSERT_EQ(table.InsertNetObject(&log, Make(1)).GetCode(), EResult::Ok);
    ASSERT_EQ(log.mLines.size(), 2u);
    EXPECT_EQ(log.mLines[0].channel, "netobject");
    // With position 0, rfind can match only at the start, so this tests a prefix and leaves the
    // rest of the line open.
    EXPECT_EQ(log.mLines[0].text.rfind("ObjectManager_Common::InsertNetObject -- \"\".01. ", 0), 0u);
    EXPECT_EQ(log.mLines[1].text, "*ObjectNetId : Inserting peer 0 ObjectNetId 1");
}

TEST_F(ObjectTableTest, RoutesFollowTheModeAndRecordTransmissions)
{
    Testing::CapturingLogContext log;
    log.mLogger.SetGlobalLevel(4);
    NetObject& object = Make(1);
    ObjectUtility& routes = object.GetRoutes();
    // Peer 3 is in range but has no route, so one line is logged. Peer 4, equal to PEERS, is out
    // of range and gives false without a line.
    EXPECT_FALSE(routes.GetPeerLinkState(&log, 3));
    ASSERT_EQ(log.mLines.size(), 1u);
    EXPECT_EQ(log.mLines[0].channel, "NetObjectUtility");
    EXPECT_EQ(log.mLines[0].text.rfind("ObjectUtility::GetPeerLinkState - Route 3not available -- ", 0), 0u);
    EXPECT_FALSE(routes.GetPeerLinkState(&log, PEERS));
    EXPECT_EQ(log.mLines.size(), 1u);

    object.AddRoute(2, 100);
    object.AddRoute(3, 100);
    EXPECT_EQ(routes.GetRoute(2)->pending, 1u);
    EXPECT_EQ(routes.GetRouteSequence(3), 2u);
    routes.RecordRouteTransmission(&log, 2);
    EXPECT_EQ(routes.GetRoute(2)->pending, 0u);
    EXPECT_EQ(log.mLines.back().text,
              "ObjectUtility::RecordRouteTransmission - Last record:100 New record:0");
    // Flagging alone does nothing once the transmission is recorded; only after MarkRoutesChanged
    // does the same call set pending to 1 again.
    routes.FlagRoute(2);
    EXPECT_EQ(routes.GetRoute(2)->pending, 0u);
    routes.MarkRoutesChanged();
    routes.FlagRoute(2);
    EXPECT_EQ(routes.GetRoute(2)->pending, 1u);
    object.SetRouteWord(3, 77);
    EXPECT_EQ(routes.GetRouteWord(3), 77u);
    object.RemoveRoute(3);
    EXPECT_EQ(routes.GetRouteWord(3), 0u);
    EXPECT_EQ(routes.GetRouteSequence(9), 0u);

    struct Case
    {
        const NameId& mode;
        S32 peer;
        bool manual;
        bool allowed[PEERS];
    };
    // The allowed columns are indexed by peer, and column 0, the local peer, is false throughout.
    // Peer 2 is the one left out in the exclude row and the sole target in the unique row; the
    // other rows name no peer and pass -1. Manual mode follows the manual argument.
    const Case cases[] = {
        {ReplicationMode::EverySessionPeerMode(), -1, false, {false, true, true, true}},
        {ReplicationMode::ExcludeSessionPeerMode(), 2, false, {false, true, false, true}},
        {ReplicationMode::UniqueSessionPeerMode(), 2, false, {false, false, true, false}},
        {ReplicationMode::ManualMode(), -1, false, {false, false, false, false}},
        {ReplicationMode::ManualMode(), -1, true, {false, true, true, true}},
        {ReplicationMode::SimulationCameraMode(), -1, true, {false, true, true, true}},
    };
    for (const Case& c : cases)
    {
        object.replicationMode.mode = c.mode;
        object.replicationMode.peer = c.peer;
        for (U32 peer = 0; peer < PEERS; ++peer)
            EXPECT_EQ(object.IsRouteAllowed(peer, c.manual), c.allowed[peer])
                << c.mode.GetText() << " " << peer;
    }
    // A replica routes only to its master.
    ObjectDescriptor descriptor;
    // The second role is the master's peer, 1, the one route allowed even with manual set to true.
    NetObject replica(descriptor, ObjectPeerRoles(SessionPeerId(0), SessionPeerId(1), SessionPeerId(2)),
                      PEERS);
    EXPECT_EQ(replica.GetRole(), NetObject::ROLE_REPLICA);
    for (U32 peer = 0; peer < PEERS; ++peer)
        EXPECT_EQ(replica.IsRouteAllowed(peer, true), peer == 1) << peer;
}

namespace
{
// Records the index before deciding the result, so a failing agent is in the list too. The default
// failAt of 99 lies beyond the agent indexes used here, so no visit fails unless a test lowers it.
class CountingVisitor : public AgentVisitor
{
public:
    EResult Visit(LogContext*, U32 index, Agent&) noexcept override
    {
        visited.push_back(index);
        return index == failAt ? EResult(EResult::Failed) : EResult(EResult::Ok);
    }
    std::vector<U32> visited;
    U32 failAt = 99;
};
} // namespace

TEST_F(ObjectTableTest, AgentsOfATypeWithThreeMementos)
{
    ObjectTypeRecord type;
    type.hasUnicast = true;
    for (const char* name : {"Memento.A", "Memento.B", "Memento.C"})
    {
        ProtocolEntry entry;
        entry.entryId = NameId(name);
        entry.mementoParameters[0] = 5;
        type.mementos.PushBack(entry);
    }
    NetObject& object = Make(1);
    AgentSet& agents = object.GetAgents();
    EXPECT_TRUE(agents.IsEmpty());
    ASSERT_EQ(object.Build(nullptr, type).GetCode(), EResult::Ok);
    // Agent 0 is the unicast message agent and the mementos follow at 1 to 3, so the memento mask
    // is 2 + 4 + 8 = 14.
    EXPECT_EQ(agents.GetAgentCount(), 4u);
    EXPECT_EQ(agents.GetMementoMask(), 14u);
    EXPECT_TRUE(agents.HasUnicast());
    EXPECT_TRUE(IsA<AgentMessage>(*agents.GetAgent(0)));
    EXPECT_TRUE(IsA<AgentMemento>(*agents.GetAgent(3)));
    // A set that already holds agents refuses another Build; after ReleaseAgents below, the same
    // type builds again.
    EXPECT_EQ(object.Build(nullptr, type).GetCode(), EResult::Failed);
    EXPECT_EQ(agents.GetAgentCount(), 4u);

    struct Selection
    {
        U32 bits;
        std::vector<U32> visited;
    };
    // Bit value 1 selects all four agents, 2 the message agent and 4 the mementos. With 0 or 8 no
    // agent is visited and the result is still Ok.
    for (const Selection& s : {Selection{1, {0, 1, 2, 3}}, Selection{2, {0}}, Selection{4, {1, 2, 3}},
                               Selection{0, {}}, Selection{8, {}}})
    {
        CountingVisitor visitor;
        EXPECT_EQ(agents.VisitAgents(nullptr, s.bits, visitor, false).GetCode(), EResult::Ok);
        EXPECT_EQ(visitor.visited, s.visited) << s.bits;
    }
    // The last argument tells whether to go on after a failure. With true, agents 2 and 3 are
    // still visited and the result is Failed all the same; with false the walk ends at agent 1.
    CountingVisitor going;
    going.failAt = 1;
    EXPECT_EQ(agents.VisitAgents(nullptr, 4, going, true).GetCode(), EResult::Failed);
    EXPECT_EQ(going.visited, (std::vector<U32>{1, 2, 3}));
    CountingVisitor stopping;
    stopping.failAt = 1;
    EXPECT_EQ(agents.VisitAgents(nullptr, 4, stopping, false).GetCode(), EResult::Failed);
    EXPECT_EQ(stopping.visited, (std::vector<U32>{1}));

    CountingVisitor one;
    EXPECT_EQ(agents.VisitMementoAgent(nullptr, NameId("Memento.B").GetId(), one).GetCode(), EResult::Ok);
    EXPECT_EQ(one.visited, (std::vector<U32>{2}));
    // A name that matches no memento is not an error: the result is Ok and no agent is visited.
    CountingVisitor none;
    EXPECT_EQ(agents.VisitMementoAgent(nullptr, NameId("Memento.X").GetId(), none).GetCode(), EResult::Ok);
    EXPECT_TRUE(none.visited.empty());
    ReadMementoAgentVisitor read(5, true);
    EXPECT_EQ(agents.VisitAgents(nullptr, 1, read, false).GetCode(), EResult::Ok);

    agents.ReleaseAgents(nullptr);
    EXPECT_TRUE(agents.IsEmpty());
    EXPECT_EQ(agents.GetAgentCount(), 0u);
    EXPECT_EQ(object.Build(nullptr, type).GetCode(), EResult::Ok);
    EXPECT_EQ(agents.GetAgentCount(), 4u);
}
} // namespace nimbral::sonvel

namespace nimbral::sonvel
{
namespace
{
// The name given to the macro is the one the test registers for its object type; the check relies
// on the two being equal.
class CannonDescriptor : public DataContainerOf<CannonDescriptor, ObjectDescriptor>
{
public:
    NIMBRAL_DYNAMIC_TYPE(CannonDescriptor, "test::CannonDescriptor", ObjectDescriptor)
};
} // namespace

// A peer's descriptor must be of its type's registered class.
TEST_F(ObjectTableTest, PeerDescriptorsMustBeTheirTypesClass)
{
    ObjectTypeRegistry_Common registry;
    const NameId cannon("Tower.Cannon");
    ASSERT_EQ(registry.AddObjectType(cannon, NameId("test::CannonDescriptor"), 0).GetCode(), EResult::Ok);
    CannonDescriptor right;
    right.SetObjectType(cannon);
    EXPECT_EQ(ObjectManager_Common::CheckDescriptorClass(registry, right).GetCode(), EResult::Ok);
    // Names the same object type but is only the base class, so it is refused.
    ObjectDescriptor plain;
    plain.SetObjectType(cannon);
    EXPECT_EQ(ObjectManager_Common::CheckDescriptorClass(registry, plain).GetCode(), EResult::Failed);
    // The class is unchanged, but this type was never registered, so the check fails on the type
    // alone.
    right.SetObjectType(NameId("Tower.Unknown"));
    EXPECT_EQ(ObjectManager_Common::CheckDescriptorClass(registry, right).GetCode(), EResult::Failed);
    ObjectManager_Common table = Table(10);
    EXPECT_EQ(table.GetGroupObservers().GetCount(), 0u);
}
} // namespace nimbral::sonvel

/*
 * Takes one replicated object through creation, route, relevance, migration, destruction and
 * serialisation steps in memory, and compares posted events, log text, route states and answer
 * codes with what is expected. A shared fixture builds a master on peer 0 and hands it services
 * whose poster records events as text. The last test wires its object to a manager instead and
 * follows a queued broadcast into a bit stream. Lifetimes matter: the object borrows its services
 * and observer, so it is released before whichever of them belongs to the test or fixture.
 */
#include "nimbral/objects/NetObject.hpp"

#include "nimbral/objects/ObjectGroupObservers.hpp"
#include "nimbral/objects/ObjectManager_Common.hpp"
#include "nimbral/objects/ObjectOutgoingMessage.hpp"
#include "nimbral/objects/SerializationRecords.hpp"
#include "nimbral/packer/TransmissionSlot.hpp"
#include "nimbral/stream/BitStream.hpp"
#include "nimbral/objects/ObjectObserverImplementation.hpp"
#include "nimbral/sonvel/descriptors/SimulationObjectDescriptor.hpp"
#include "nimbral/sonvel/events/ObjectEvents.hpp"
#include "nimbral/testing/CapturingLogContext.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace nimbral::sonvel::net_object_test
{
namespace
{
// Sizes the per-peer tables, so peer ids run from 0 to 3; the migration test's new host, 3, is the
// last of them.
constexpr U32 PEERS = 4;

// Keeps each event as its type name, a space and the target, such as
// "nimbral::sonvel::object::outEvent::ReplicaGone 11". The text is copied during the call, so
// nothing refers to the event afterwards, and the vector keeps the posting order that the tests
// compare.
class NamePoster : public ObjectEventPoster
{
public:
    EResult PostEvent(Event& event, S32 target) noexcept override
    {
        seen.push_back(std::string(event.GetType().GetName()) + " " + std::to_string(target));
        return EResult::Ok;
    }
    std::vector<std::string> seen;
};

class NetObjectTest : public Vorn::Testing::LeakChecked
{
protected:
    void SetUp() override
    {
        LeakChecked::SetUp();
        log = std::make_unique<Testing::CapturingLogContext>();
        // Several tests look for log text, so the level is opened to trace to let messages of low
        // severity through as well.
        log->mLogger.SetGlobalLevel(LOG_TRACE);
        services.poster = &poster;
        // Has to match the class of the descriptor that Master() passes, or
        // InitializeFromDescriptor answers Failed.
        type.descriptorTypeId = NameId("nimbral::sonvel::ObjectDescriptor");
    }
    void TearDown() override
    {
        // The object goes first, while the log, services and observer it was given still exist;
        // both resets come before the base class's teardown.
        object.reset();
        log.reset();
        LeakChecked::TearDown();
    }
    // A master on peer 0, live and published, with linked routes to the peers given.
    NetObject& Master(std::initializer_list<U32> routes)
    {
        ObjectDescriptor descriptor;
        // One byte is enough for an id, and it is what the log checks look for as "GUID 21" and
        // "NetObject 21".
        const U8 guid = 0x21;
        descriptor.SetGuid(&guid, 1);
        const SessionPeerId local(0);
        // The local peer fills every role, so it holds the master and the object takes the master
        // role.
        object = std::make_unique<NetObject>(descriptor, ObjectPeerRoles(local, local, local), PEERS);
        object->SetServices(&services);
        object->objectRefId = 6;
        object->published = 1;
        // Handler 11 is the target that shows up at the end of each recorded event; the version is
        // 1.2 and no agent is deactivated.
        EXPECT_EQ(object->InitializeFromDescriptor(log.get(), descriptor, &type, 11, 1, 2, 0).GetCode(), EResult::Ok);
        object->SetState(NetObject::INITIALIZED);
        object->AttachObserver(log.get(), &observer);
        for (U32 peer : routes)
        {
            object->AddRoute(peer, 0);
            // The AddRoute overload used here takes no link, so the peer's link state is set by
            // hand. The state comes first and the peer second.
            object->GetRoutes().SetPeerLinkState(1, peer);
        }
        return *object;
    }
    U32 Decide(U32 peer)
    {
        // 99 lies outside the answer codes 0 to 3, so a call that left the code untouched could
        // not pass for a decision.
        U32 mask = 0, code = 99;
        EXPECT_EQ(object->IsSerializationNeeded2(log.get(), peer, mask, code).GetCode(), EResult::Ok);
        return code;
    }

    std::unique_ptr<Testing::CapturingLogContext> log;
    NamePoster poster;
    ReplicationServices services;
    ObjectObserverInterface observer;
    ObjectTypeRecord type;
    std::unique_ptr<NetObject> object;
};
} // namespace

// Creation checks the descriptor against its type and refuses a second initialisation.
TEST_F(NetObjectTest, InitializeFromDescriptorChecksTheType)
{
    ObjectDescriptor descriptor;
    const SessionPeerId local(0), remote(1);
    // The last role names peer 1 while the local peer is 0, which makes this object a replica.
    NetObject replica(descriptor, ObjectPeerRoles(local, local, remote), PEERS);
    replica.SetServices(&services);
    // A null type stands for one that is not registered. The refusals here do not use up the
    // single initialisation: the same object still succeeds further down.
    EXPECT_EQ(replica.InitializeFromDescriptor(log.get(), descriptor, nullptr, -1, 0, 0, 0).GetCode(),
              EResult::Failed);
    ObjectTypeRecord other = type;
    other.descriptorTypeId = NameId("nimbral::sonvel::SimulationObjectDescriptor");
    EXPECT_EQ(replica.InitializeFromDescriptor(log.get(), descriptor, &other, -1, 0, 0, 0).GetCode(),
              EResult::Failed);
    replica.replicationMode.mode = ReplicationMode::SimulationCameraMode();
    EXPECT_EQ(replica.InitializeFromDescriptor(log.get(), descriptor, &type, -1, 0, 0, 0).GetCode(),
              EResult::Failed); // the type is not simulated
    // The refused simulation mode has to be taken back first, or the next call would fail for the
    // same reason.
    replica.replicationMode.mode = ReplicationMode::EverySessionPeerMode();
    ASSERT_EQ(replica.InitializeFromDescriptor(log.get(), descriptor, &type, 4, 2, 3, 0b10).GetCode(), EResult::Ok);
    EXPECT_EQ(replica.handlerRefId, 4);
    EXPECT_EQ(replica.majorVersion, 2);
    EXPECT_EQ(replica.minorVersion, 3);
    EXPECT_EQ(replica.GetDeactivatedMask(), 0b10u);
    // Giving a replica its handler starts its message agent waiting for the master, so this state
    // follows from the handler passed above.
    EXPECT_EQ(replica.GetAgents().GetMessageAgent().GetDeliveryState(), AgentMessage::DELIVERY_WAITING);
    // Descriptor and type are the ones just accepted, so the refusal comes from the object being
    // initialised already.
    EXPECT_EQ(replica.InitializeFromDescriptor(log.get(), descriptor, &type, 4, 2, 3, 0).GetCode(), EResult::Failed);
}

// Removing the mode peer's route gives the object to every peer again; the master's handler hears
// that the replica went.
TEST_F(NetObjectTest, RemovingTheUniquePeerRouteReturnsToEveryPeer)
{
    Master({1, 2});
    object->replicationMode.mode = ReplicationMode::UniqueSessionPeerMode();
    object->replicationMode.peer = 2;
    // Peer 1 is not the peer the mode names, so losing its route leaves the mode as it was.
    object->RemoveRoute(1, log.get());
    EXPECT_EQ(object->replicationMode.mode, ReplicationMode::UniqueSessionPeerMode());
    object->RemoveRoute(2, log.get());
    EXPECT_EQ(object->replicationMode.mode, ReplicationMode::EverySessionPeerMode());
    EXPECT_FALSE(object->HasRoute(2));
    // Each removed route gives one notice, whether or not the mode changed, hence two equal
    // entries for handler 11.
    EXPECT_EQ(poster.seen, (std::vector<std::string>{"nimbral::sonvel::object::outEvent::ReplicaGone 11",
                                                     "nimbral::sonvel::object::outEvent::ReplicaGone 11"}));
    EXPECT_TRUE(log->Contains("[[E_OUT]] object::outEvent::ReplicaGone: (GUID 21) "));
}

// Simulation-camera relevance: a relevant peer without a route gives code 2 once, an irrelevant
// peer with a route code 3 once; the route state is back to none after each.
TEST_F(NetObjectTest, SimulationRelevanceGivesRouteCodesOnce)
{
    // Peer 2 starts with a route and peer 1 without, which gives one case for removing and one for
    // adding.
    Master({2});
    object->replicationMode.mode = ReplicationMode::SimulationCameraMode();
    object->hasSimulationCamera = 1;
    object->SimulationUpdate(log.get(), 1, true);
    EXPECT_EQ(object->GetRouteState(1), NetObject::ROUTE_STATE_ADD_PENDING);
    EXPECT_TRUE(log->Contains("NoAddRoute"));
    EXPECT_EQ(Decide(1), 2u);
    EXPECT_EQ(object->GetRouteState(1), NetObject::ROUTE_STATE_NONE);
    // The first decision took the pending add and set the state back to none. The code only asks
    // for the replica and no route was added here, so the second answer is 1.
    EXPECT_EQ(Decide(1), 1u);
    object->SimulationUpdate(log.get(), 2, false);
    EXPECT_EQ(Decide(2), 3u);
    EXPECT_EQ(Decide(2), 1u); // the master is not ready: nothing to send
    // Without a camera, or unpublished, relevance changes nothing.
    object->hasSimulationCamera = 0;
    object->SimulationUpdate(log.get(), 1, true);
    EXPECT_EQ(Decide(1), 1u);
    object->hasSimulationCamera = 1;
    object->published = 0;
    object->SimulationUpdate(log.get(), 1, true);
    EXPECT_TRUE(log->Contains("Attempting to check if route must be added on non-published object"));
    // Peer 1 is relevant and has no route, which would give a pending add on a published object;
    // here the attempt is only logged.
    EXPECT_EQ(object->GetRouteState(1), NetObject::ROUTE_STATE_NONE);
}

// Host migration notices reach the object's handler; the end names the new host.
TEST_F(NetObjectTest, MigrationNoticesReachTheHandler)
{
    // The notices go to the local handler, so no route is needed.
    Master({});
    EXPECT_EQ(object->OnSessionMigrationStart(log.get()).GetCode(), EResult::Ok);
    EXPECT_EQ(object->OnSessionMigrationEnd(log.get(), 3).GetCode(), EResult::Ok);
    // Master() set every role to peer 0, so 3 shows that the end of the migration also updates the
    // stored roles.
    EXPECT_EQ(object->GetRoles().hostPeerId.Get(), 3u);
    EXPECT_EQ(poster.seen,
              (std::vector<std::string>{"nimbral::sonvel::object::outEvent::SessionMigrationStart 11",
                                        "nimbral::sonvel::object::outEvent::SessionMigrationEnd 11"}));
    // With no handler the call still answers Ok but posts nothing.
    object->handlerRefId = -1;
    poster.seen.clear();
    EXPECT_EQ(object->OnSessionMigrationStart(log.get()).GetCode(), EResult::Ok);
    EXPECT_TRUE(poster.seen.empty());
}
// Destruction ends the observer (its target is told once), logs the object and marks it; the port
// drops requests from then on; a new observer clears the mark.
TEST_F(NetObjectTest, DestroyEndsTheObserver)
{
    class Removals : public ObjectObserverInterface
    {
    public:
        void OnRemove(LogContext*, NetObject&) noexcept override { ++removed; }
        U32 removed = 0;
    } removals;
    Master({1});
    // Replaces the fixture's observer, so from here removals are counted in this test's target.
    object->AttachObserver(log.get(), &removals);
    EXPECT_FALSE(object->IsDestroyed());
    object->Destroy(log.get());
    EXPECT_TRUE(object->IsDestroyed());
    EXPECT_EQ(removals.removed, 1u);
    EXPECT_EQ(object->GetAgentObserver(), nullptr);
    EXPECT_TRUE(log->Contains("NetObject 21 Destroyed 6"));
    EXPECT_FALSE(object->GetObserverPort().RequestSerialize(log.get(), 1));
    // The observer is already gone, so a second Destroy has nobody to tell and the count stays at
    // 1.
    object->Destroy(log.get());
    EXPECT_EQ(removals.removed, 1u);
    object->AttachObserver(log.get(), &removals);
    EXPECT_FALSE(object->IsDestroyed());
    // Releasing the object ends its observer too, which raises the count to 2. The target is local
    // to this test, while the fixture would keep the object until TearDown.
    object.reset(); // before the observer it reports to
    EXPECT_EQ(removals.removed, 2u);
}

// The manager's pass: a queued broadcast makes its object wait for the peer; the writer is handed
// the object with the message agent's mask once, and the object's part goes into the stream.
TEST_F(NetObjectTest, ManagerPassHandsWaitingObjectsToTheWriter)
{
    ObjectManager_Common::Parameters parameters;
    parameters.maxPeers = PEERS;
    ObjectManager_Common common(parameters, 0);
    common.GetObserver().OnPeerDiscovered(log.get(), 1);
    ObjectTypeRecord fired = type;
    // A copy of the fixture's type with one master broadcast entry; the message below must name
    // the same entry and payload type.
    fired.broadcastAndUnicast.PushBack(ProtocolEntry{});
    ProtocolEntry& fire = fired.broadcastAndUnicast.Back();
    fire.entryId = NameId("Tower.Fire");
    fire.kind = EntryKind::MASTER_BROADCAST;
    fire.messageTypeId = NameId("test::Bits");
    fire.transport = Transport::UNRELIABLE;
    ObjectDescriptor descriptor;
    const SessionPeerId local(0);
    object = std::make_unique<NetObject>(descriptor, ObjectPeerRoles(local, local, local), PEERS);
    object->SetServices(&common.GetServices());
    ASSERT_EQ(object->InitializeFromDescriptor(log.get(), descriptor, &fired, 11, 0, 0, 0).GetCode(), EResult::Ok);
    object->SetState(NetObject::INITIALIZED);
    object->AttachObserver(log.get(), &common.GetObserver());
    TransmissionWindow window;
    // The overload with a link makes the agents' records for peer 1 and asks for serialisation at
    // once, which the next three checks confirm.
    object->AddRoute(log.get(), 1, 0, &window, 0);
    EXPECT_TRUE(object->HasRoute(1));
    EXPECT_NE(object->GetAgents().GetMessageAgent().UsePeerRecord(1), nullptr);
    EXPECT_TRUE(object->GetAgentObserver()->IsSerializeRequested(1));
    object->GetRoutes().SetPeerLinkState(1, 1);
    // This pass makes the master ready. It has to come before the send, because a master message
    // older than the object's readiness is refused; the stamp below is therefore the ready time
    // itself.
    common.RunAgentPass(log.get(), 0);
    ASSERT_TRUE(object->IsReady());

    // The send releases the message's reference whatever it answers, so the test does not free it.
    auto* part = NewObject<ObjectOutgoingMessage>();
    part->entryId = NameId("Tower.Fire");
    part->payloadTypeId = NameId("test::Bits");
    part->flags = ObjectOutgoingMessage::FLAG_FROM_MASTER | ObjectOutgoingMessage::FLAG_LAST;
    part->stamp = object->GetReadyTime();
    const U8 byte = 0xC3;
    part->SetPayload(&byte, 8);
    ASSERT_EQ(object->SendMasterBroadcast(log.get(), part, 0, 0).GetCode(), EResult::OkAsync);

    // Stands in for the packet writer: it notes the mask it is given and lets the object write its
    // part into a stream whose position is checked afterwards.
    class Writer : public ObjectPartWriter
    {
    public:
        bool WritePart(LogContext* engine, NetObject& target, U32 peer, U32 agentMask) noexcept override
        {
            masks.push_back(agentMask);
            SerializeRecord record;
            record.bitLimit = 4096;
            record.agentMask = agentMask;
            U32 header = 0;
            target.NetSerialize(engine, record, peer, stream, header);
            return true;
        }
        std::vector<U32> masks;
        BitStream stream{512};
    } writer;
    EXPECT_EQ(common.SerializeForPeer(log.get(), 1, writer), 1u);
    // A single call with only bit 0 set: just the message agent had something for the peer.
    EXPECT_EQ(writer.masks, (std::vector<U32>{1u}));
    // Mask 1 (one agent), then the block: count 1, common index 1, no id, size 8, flags, payload.
    EXPECT_EQ(writer.stream.GetWritePosition(), 1u + 6 + 1 + 1 + 1 + 8 + 2 + 8);
    // The first pass took the broadcast, so no object is left waiting for peer 1.
    EXPECT_EQ(common.SerializeForPeer(log.get(), 1, writer), 0u);
    // The manager, its observer and the window are locals, while the object belongs to the
    // fixture; left alone it would outlive them.
    object->DetachObserver(log.get());
    object.reset(); // before the manager's pools
}
} // namespace nimbral::sonvel::net_object_test

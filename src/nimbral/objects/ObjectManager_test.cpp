#include "nimbral/objects/ObjectManager_Main.hpp"
#include "nimbral/objects/ObjectManager_Network.hpp"

#include "nimbral/actors/Actor.hpp"
#include "nimbral/core/Core.hpp"
#include "nimbral/core/CoreImplMain.hpp"
#include "nimbral/data/ObjectFactory.hpp"
#include "nimbral/objects/NetObject.hpp"
#include "nimbral/objects/SimulationRelevance.hpp"
#include "nimbral/packer/StreamContent.hpp"
#include "nimbral/services/LatencyManager_Main.hpp"
#include "nimbral/services/SessionDemux.hpp"
#include "nimbral/sonvel/events/ObjectObserverEvents.hpp"
#include "nimbral/sonvel/events/PeerChannel.hpp"
#include "nimbral/sonvel/handlers/ObjectHandler.hpp"
#include "nimbral/sonvel/replication/ObjectTypeRegistry_Common.hpp"
#include "nimbral/sonvel/replication/ReplicationMessages.hpp"
#include "nimbral/stream/BitStream.hpp"
#include "nimbral/testing/PeerManagerHost.hpp"

#include "support/TestTime.hpp"
#include "vorn/testing/LeakChecked.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace nimbral::sonvel
{
namespace
{
namespace in = object::inEvent;

// A started or a stopped owner for the halves' state test.
class OwnerActor : public PlainActor
{
public:
    void Start()
    {
        Init(nullptr, nullptr, nullptr);
        Startup(nullptr, nullptr);
    }
};

// A game's descriptor class: the one registered for the "Tower" type.
class TowerDescriptor : public DataContainerOf<TowerDescriptor, ObjectDescriptor>
{
public:
    NIMBRAL_DYNAMIC_TYPE(TowerDescriptor, "test::ObjectManagerTower", ObjectDescriptor)
    auto Members() noexcept { return std::tie(level); }
    CompressedUInt32Member level{this};
};

// Another game's descriptor class, known to the factory but registered for no type.
class WallDescriptor : public DataContainerOf<WallDescriptor, ObjectDescriptor>
{
public:
    NIMBRAL_DYNAMIC_TYPE(WallDescriptor, "test::ObjectManagerWall", ObjectDescriptor)
    auto Members() noexcept { return std::tie(height); }
    CompressedUInt32Member height{this};
};

// One session's two halves over a core without a network thread: the test pumps both
// dispatchers, and an application handler on the main thread records what it is told.
class ObjectManagerTest : public Vorn::Testing::LeakChecked
{
protected:
    void SetUp() override
    {
        LeakChecked::SetUp();
        registryHolder = std::make_unique<ObjectTypeRegistry_Common>();
        ObjectFactory::SetCurrent(&factory);
        RegisterDefaultFactoryEntry<TowerDescriptor>(factory);
        OwnedDataContainer::FileClass<TowerDescriptor>();
        RegisterDefaultFactoryEntry<WallDescriptor>(factory);
        OwnedDataContainer::FileClass<WallDescriptor>();
        ASSERT_EQ(registry().AddObjectType(NameId("Tower"), NameId("test::ObjectManagerTower"), 0).GetCode(),
                  EResult::Ok);
        // Towers seen through simulation cameras.
        ASSERT_EQ(
            registry().AddObjectType(NameId("CameraTower"), NameId("test::ObjectManagerTower"), 1).GetCode(),
            EResult::Ok);
        ASSERT_EQ(registry().AddObjectGroupType(NameId("NetObjectGroup.Towers")).GetCode(), EResult::Ok);
        ASSERT_EQ(RegisterObjectManagerProtocol(registry(), &factory).GetCode(), EResult::Ok);
        ASSERT_EQ(LatencyManager_Main::RegisterTypes(registry(), factory).GetCode(), EResult::Ok);
        ASSERT_EQ(registry().Validate(&factory).GetCode(), EResult::Ok);

        CoreSettings settings;
        settings.useNetworkThread = threaded ? 1 : 0;
        settings.logOutput = log.output;
        settings.defaultLogLevel = 3;
        core = CreateCore();
        ASSERT_NE(core, nullptr);
        ASSERT_TRUE(core->Startup(settings).HasSucceeded());
        CoreImplMain& main = core->GetHolder().GetMain();
        ASSERT_TRUE(main.AddHandler(&app).HasSucceeded());
        owner.Start();
        managerSettings.core = &main;
        managerSettings.networkCore = main.GetNetworkCore();
        managerSettings.registry = &registry();
        managerSettings.owner = &owner;
        managerSettings.ticks = &ticks;
        managerSettings.table.maxPeers = 8;
    }
    void TearDown() override
    {
        Close();
        if (core)
        {
            core->GetHolder().GetMain().RemoveHandler(&app);
            app.Clear();
            core->Destroy();
        }
        ObjectFactory::SetCurrent(nullptr);
        UnregisterReplicationMessageEntries(factory);
        factory.Clear();
        registryHolder.reset();
        LeakChecked::TearDown();
    }

    // Session 3's halves, linked and started.
    void Open()
    {
        mainHalf = NewObject<ObjectManager_Main>(3, managerSettings);
        networkHalf = NewObject<ObjectManager_Network>(3, managerSettings.networkCore, &registry(),
                                                       managerSettings.owner);
        mainHalf->Link(networkHalf);
    }
    void Close()
    {
        DeleteObject(mainHalf);
        DeleteObject(networkHalf);
        mainHalf = nullptr;
        networkHalf = nullptr;
    }
    void Pump()
    {
        for (int i = 0; i < 4; ++i)
        {
            core->NetworkUpdate(3);
            core->Update();
        }
    }
    static void Tower(ObjectDescriptor& tower, U8 guid, const char* type = "Tower")
    {
        tower.SetObjectType(NameId(type));
        tower.SetGuid(&guid, 1);
    }
    // The application's creation request for the descriptor.
    EResult Create(DataContainer& descriptor, U32 role = 0, S32 session = 3)
    {
        in::Create request;
        request.SetReplyTo(app.GetRefId());
        request.SetCookie(77);
        request.sessionRefId = session;
        request.role = role;
        request.container = &descriptor;
        request.handlerRefId = app.GetRefId();
        return mainHalf->NetInvoke(request);
    }
    // The reference id of the last successful creation the application heard of (-1: none).
    S32 LastCreated()
    {
        S32 id = -1;
        for (const Event* event : app.events)
            if (IsA<object::resultEvent::Create>(*event))
            {
                const auto& result = static_cast<const object::resultEvent::Create&>(*event);
                if (result.GetResult().GetCode() == EResult::Ok)
                    id = result.objectRefId;
            }
        return id;
    }
    template <class T>
    EResult Request(S32 objectRefId)
    {
        T request;
        request.SetReplyTo(app.GetRefId());
        request.objectRefId = objectRefId;
        return mainHalf->NetInvoke(request);
    }

    bool threaded = false;
    ObjectFactory factory;
    std::unique_ptr<ObjectTypeRegistry_Common> registryHolder;
    ObjectTypeRegistry_Common& registry() { return *registryHolder; }
    Testing::CapturedLog log;
    Testing::RecordingHandler app;
    Testing::ManualClock ticks{1000};
    OwnerActor owner;
    Core* core = nullptr;
    ObjectManager_Main::Settings managerSettings;
    ObjectManager_Main* mainHalf = nullptr;
    ObjectManager_Network* networkHalf = nullptr;
};
} // namespace

// The application's road: a create is answered with an object reference id of the session, the
// activation makes the net object, the delete takes it out of the table and frees its proxy.
TEST_F(ObjectManagerTest, CreateActivateAndDeleteThroughBothHalves)
{
    Open();
    TowerDescriptor tower;
    Tower(tower, 0x2A);
    EXPECT_GE(Create(tower).GetCode(), EResult::Ok);
    Pump();
    const S32 id = LastCreated();
    ASSERT_NE(id, -1);
    EXPECT_EQ(SessionRefIdOfObject(id), 3);
    EXPECT_EQ(networkHalf->GetProxyCount(), 1u);
    EXPECT_EQ(mainHalf->GetCommon()->GetObjectCount(), 0u);
    EXPECT_TRUE(log.Contains("Role Master)"));

    EXPECT_EQ(Request<in::Activate>(id).GetCode(), EResult::OkAsync);
    Pump();
    const U8 guid = 0x2A;
    NetObject* object = mainHalf->GetCommon()->FindByGuid(ObjectGUID(&guid, 1));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(networkHalf->GetNetObject(id), object);
    EXPECT_EQ(object->objectRefId, id);
    EXPECT_EQ(GetMostDerivedTypeId(object->GetDescriptor()), NameId("test::ObjectManagerTower").GetId());

    // A second master of the same GUID is refused.
    app.Clear();
    EXPECT_GE(Create(tower).GetCode(), EResult::Ok);
    Pump();
    EXPECT_EQ(LastCreated(), -1);
    EXPECT_EQ(networkHalf->GetProxyCount(), 1u);

    EXPECT_EQ(Request<in::Delete>(id).GetCode(), EResult::OkAsync);
    Pump();
    EXPECT_EQ(mainHalf->GetCommon()->GetObjectCount(), 0u);
    EXPECT_EQ(networkHalf->GetProxyCount(), 0u);
    // The reference id no longer reaches the application.
    EXPECT_EQ(core->GetHolder().GetMain().GetEventDispatcher()->FindHandler(id), nullptr);
}

// Roles print as the creation asked; a creation without a session or handler fails at once with a
// result naming the request's session; an unregistered type is refused by the network half.
TEST_F(ObjectManagerTest, CreateRequestsAndTheirRefusals)
{
    Open();
    TowerDescriptor tower;
    Tower(tower, 1);
    Create(tower, 5);
    EXPECT_TRUE(log.Contains("[[E_IN ]] object::inEvent::Create: (GUID 01) (Descriptor"));
    EXPECT_TRUE(log.Contains("(Role Replica)"));
    Pump();

    app.Clear();
    EXPECT_EQ(Create(tower, 0, -1).GetCode(), EResult::Failed);
    Pump();
    ASSERT_EQ(app.Count<object::resultEvent::Create>(), 1u);
    for (const Event* event : app.events)
        if (IsA<object::resultEvent::Create>(*event))
        {
            const auto& result = static_cast<const object::resultEvent::Create&>(*event);
            EXPECT_EQ(result.GetResult().GetCode(), EResult::Failed);
            EXPECT_EQ(result.sessionRefId, -1);
            EXPECT_EQ(result.objectRefId, -1);
            EXPECT_EQ(result.GetCookie(), 77u);
        }

    ObjectDescriptor other;
    other.SetObjectType(NameId("Wall"));
    app.Clear();
    // The replica's proxy waits for its master; nothing is added to it.
    EXPECT_EQ(networkHalf->GetProxyCount(), 1u);
    Create(other);
    Pump();
    EXPECT_EQ(LastCreated(), -1);
    EXPECT_EQ(networkHalf->GetProxyCount(), 1u);
    // The same type with the base descriptor class is not the registered class either.
    ObjectDescriptor plain;
    plain.SetObjectType(NameId("Tower"));
    Create(plain);
    Pump();
    EXPECT_EQ(networkHalf->GetProxyCount(), 1u);
    const auto refusals = [&]
    {
        size_t count = 0;
        for (const Event* event : app.events)
            count += IsA<ResultEvent>(*event) && static_cast<const ResultEvent&>(*event).GetResult().GetCode() ==
                                                     EResult::UnregisteredObjectTypeId;
        return count;
    };
    EXPECT_GE(refusals(), 1u);
    // Nor is a derived class the factory knows, registered under its own class id.
    WallDescriptor wall;
    wall.SetObjectType(NameId("Tower"));
    app.Clear();
    Create(wall);
    Pump();
    EXPECT_EQ(networkHalf->GetProxyCount(), 1u);
    EXPECT_EQ(LastCreated(), -1);
    EXPECT_EQ(refusals(), 1u);
}

// Outside the session's life the main half refuses and touches nothing; with its owner not
// started it looks at nothing and answers Ok.
TEST_F(ObjectManagerTest, RequestsOutsideTheSessionAndBeforeTheStart)
{
    mainHalf = NewObject<ObjectManager_Main>(3, managerSettings);
    TowerDescriptor tower;
    Tower(tower, 1);
    EXPECT_EQ(Create(tower).GetCode(), EResult::Failed);
    EXPECT_EQ(Request<in::Delete>(5 << 21).GetCode(), EResult::Failed);
    Pump();
    EXPECT_EQ(app.Count<object::resultEvent::Create>(), 1u);
    EXPECT_EQ(mainHalf->GetCommon(), nullptr);
    Close();

    Open();
    mainHalf->OnSessionLeave(3);
    app.Clear();
    EXPECT_EQ(Create(tower).GetCode(), EResult::Failed);
    Pump();
    EXPECT_EQ(app.Count<object::resultEvent::Create>(), 1u);
    EXPECT_EQ(networkHalf->GetProxyCount(), 0u);
    Close();

    OwnerActor stopped;
    managerSettings.owner = &stopped;
    Open();
    app.Clear();
    EXPECT_EQ(Create(tower).GetCode(), EResult::Ok);
    EXPECT_EQ(networkHalf->NetInvoke(*std::make_unique<in::Delete>()).GetCode(), EResult::Ok);
    Pump();
    EXPECT_TRUE(app.events.empty());
    EXPECT_EQ(networkHalf->GetProxyCount(), 0u);
}

// Per-object requests need an object reference id, except a delete by descriptor; the main half
// answers functions and unknown events as not implemented.
TEST_F(ObjectManagerTest, ForwardingOfPerObjectRequests)
{
    Open();
    EXPECT_EQ(Request<in::Delete>(-1).GetCode(), EResult::InvalidObjectReferenceId);
    EXPECT_EQ(Request<in::DeleteWithDescriptor>(-1).GetCode(), EResult::OkAsync);
    Pump();
    EXPECT_TRUE(log.Contains(
        "ObjectManager_Network::NetInvoke - netEvent.IsA<object::inEvent::DeleteWithDescriptor>"));
    EXPECT_EQ(mainHalf->NetInvokeFunction(4).GetCode(), EResult::NotImplemented);
    EXPECT_TRUE(log.Contains("ObjectManager_Main::NetInvoke - Not Implemented (Function 4)"));
    Event unknown;
    EXPECT_EQ(mainHalf->NetInvoke(unknown).GetCode(), EResult::NotImplemented);
    // Memento synchronisations wait for the update.
    EXPECT_EQ(Request<in::SynchronizeMemento>(9).GetCode(), EResult::Ok);
    EXPECT_EQ(mainHalf->GetSyncRequestCount(), 1u);
    EXPECT_EQ(mainHalf->Update().GetCode(), EResult::Ok);
    EXPECT_EQ(mainHalf->GetSyncRequestCount(), 0u);
}

// Peers: one without service bit 0 gets no record; with automatic replication off a peer's
// routes wait for EnableReplication, which works once; manual-mode masters get no route.
TEST_F(ObjectManagerTest, PeerDiscoveryRoutesAndEnableReplication)
{
    Open();
    TowerDescriptor tower;
    Tower(tower, 7);
    Create(tower);
    Pump();
    const S32 id = LastCreated();
    Request<in::Activate>(id);
    Pump();
    const U8 guid = 7;
    NetObject* object = mainHalf->GetCommon()->FindByGuid(ObjectGUID(&guid, 1));
    ASSERT_NE(object, nullptr);
    ObjectManager_Common& common = *mainHalf->GetCommon();

    const ByteVector persistent;
    mainHalf->OnPeerDiscovered(4, persistent, 1, 6, 0);
    EXPECT_EQ(common.GetSessionPeer(4)->present, 0);
    EXPECT_TRUE(log.Contains("ObjectManager_Main::OnSessionPeerDiscovered : reject connection"));
    mainHalf->OnSessionPeerGone(3, 4, PeerDescriptor(), 6);
    EXPECT_EQ(common.GetSessionPeer(4)->present, 0);

    mainHalf->SetAutoReplicate(false);
    mainHalf->OnPeerDiscovered(2, persistent, 2, 7, 0);
    EXPECT_EQ(common.GetSessionPeer(2)->present, 1);
    EXPECT_EQ(common.GetSessionPeer(2)->routeAdded, 0);
    EXPECT_EQ(mainHalf->GetPendingRouteCount(), 1u);
    EXPECT_EQ(object->GetRoutes().GetRoute(2), nullptr);

    in::EnableReplication enable;
    enable.peer = 2;
    EXPECT_EQ(mainHalf->NetInvoke(enable).GetCode(), EResult::Ok);
    EXPECT_EQ(common.GetSessionPeer(2)->routeAdded, 1);
    EXPECT_NE(object->GetRoutes().GetRoute(2), nullptr);
    EXPECT_TRUE(log.Contains("ObjectManager_Main::AddRouteToObjects - Create Replica (PeerId 2)(07)"));
    EXPECT_EQ(mainHalf->NetInvoke(enable).GetCode(), EResult::Failed);

    object->replicationMode.mode = ReplicationMode::ManualMode();
    mainHalf->SetAutoReplicate(true);
    mainHalf->OnPeerDiscovered(5, persistent, 3, 7, 0);
    EXPECT_EQ(common.GetSessionPeer(5)->routeAdded, 1);
    EXPECT_EQ(object->GetRoutes().GetRoute(5), nullptr);
    mainHalf->OnSessionPeerGone(3, 2, PeerDescriptor(), 7);
    EXPECT_EQ(common.GetSessionPeer(2)->present, 0);
    EXPECT_EQ(object->GetRoutes().GetRoute(2), nullptr);
}

// A host migration of 2500 ms moves every delayed-delete deadline 2500 ms on, and each object
// hears of the migration's start and end.
TEST_F(ObjectManagerTest, HostMigrationMovesDelayedDeletes)
{
    Open();
    TowerDescriptor tower;
    Tower(tower, 9);
    Create(tower);
    Pump();
    Request<in::Activate>(LastCreated());
    Pump();
    ObjectManager_Common& common = *mainHalf->GetCommon();
    common.GetDelayedDeletes().PushBack({ObjectGUID(), 4000});
    common.GetDelayedDeletes().PushBack({ObjectGUID(), 0xFFFFFF00u});
    app.Clear();
    EXPECT_EQ(mainHalf->OnSessionHostMigrationStart(3).GetCode(), EResult::Ok);
    ticks.now += 2500;
    EXPECT_EQ(mainHalf->OnSessionHostElected(3, 6).GetCode(), EResult::Ok);
    EXPECT_EQ(mainHalf->OnSessionHostMigrationEnd(3, 1).GetCode(), EResult::Ok);
    EXPECT_EQ(common.GetDelayedDeletes()[0].deadlineMs, 6500u);
    EXPECT_EQ(common.GetDelayedDeletes()[1].deadlineMs, 0xFFFFFF00u + 2500u);
    EXPECT_EQ(common.hostPeerId, 6);
    Pump();
    EXPECT_EQ(app.Count<object::outEvent::SessionMigrationStart>(), 1u);
    EXPECT_EQ(app.Count<object::outEvent::SessionMigrationEnd>(), 1u);
}

// Group observers through the main half: a second add fails, the network half's scan activates
// the entry, a second remove gives -999955.
TEST_F(ObjectManagerTest, GroupObserversThroughTheMainHalf)
{
    Open();
    objectObserver::inEvent::AddGroupObserver add;
    add.groupType = NameId("NetObjectGroup.Towers");
    add.groupInstance = 1;
    add.observerHandlerRefId = app.GetRefId();
    EXPECT_EQ(mainHalf->NetInvoke(add).GetCode(), EResult::Ok);
    EXPECT_EQ(mainHalf->NetInvoke(add).GetCode(), EResult::Failed);
    Pump();
    EXPECT_TRUE(log.Contains(
        "ObjectManager_Common::ActivateObjectGroupObserver (objectGroupType - NetObjectGroup.Towers)"));
    S32 observer = -1;
    EXPECT_EQ(
        mainHalf->GetCommon()->GetGroupObservers().Resolve(nullptr, observer, add.groupType, 1).GetCode(),
        EResult::Ok);
    EXPECT_NE(observer, -1);

    objectObserver::inEvent::RemoveGroupObserver remove;
    remove.groupType = add.groupType;
    remove.groupInstance = 1;
    EXPECT_EQ(mainHalf->NetInvoke(remove).GetCode(), EResult::Ok);
    EXPECT_EQ(core->GetHolder().GetMain().GetEventDispatcher()->FindHandler(observer), nullptr);
    EXPECT_EQ(mainHalf->NetInvoke(remove).GetCode(), EResult::ObjectObserverAlreadyRemoved);
    // One left registered goes with the session.
    add.groupInstance = 2;
    EXPECT_EQ(mainHalf->NetInvoke(add).GetCode(), EResult::Ok);
}

// The replica's initialisation: the service unicasts open and close it around ReplicaResolved to
// the object's handler; a removed own handler gives -999996 without the failure line.
TEST_F(ObjectManagerTest, ReplicaResolvedStartsTheInitialisationSequence)
{
    Open();
    ObjectManager_Common& common = *mainHalf->GetCommon();
    object::internal::inEvent::InvokeReplicaResolved resolved;
    resolved.objectRefId = 5 << 21;
    resolved.peer = 2;
    resolved.notificationRefId = app.GetRefId();
    const U8 guid = 0x11;
    resolved.guid = ObjectGUID(&guid, 1);
    EXPECT_EQ(mainHalf->NetInvoke(resolved).GetCode(), EResult::Ok);
    Pump();
    EXPECT_EQ(app.Count<object::outEvent::ReplicaResolved>(), 1u);
    EXPECT_EQ(log.CountContaining("netEvent.IsA<object::inEvent::SendMasterUnicast>"), 2u);

    Testing::RecordingHandler gone;
    CoreImplMain& main = core->GetHolder().GetMain();
    ASSERT_TRUE(main.AddHandler(&gone).HasSucceeded());
    const S32 stale = gone.GetRefId();
    main.RemoveHandler(&gone);
    const S32 own = common.mainHandlerRefId;
    common.mainHandlerRefId = stale;
    app.Clear();
    EXPECT_EQ(common.OnInvokeReplicaResolved(&main, resolved).GetCode(), EResult::HandlerAlreadyRemoved);
    EXPECT_FALSE(log.Contains("Fail to start replica initialization sequence"));
    Pump();
    EXPECT_EQ(app.Count<object::outEvent::ReplicaResolved>(), 0u);
    common.mainHandlerRefId = own;
}

// The session's start gives the network half the "PeerChannel.ObjectManager" channel's messages;
// its leave takes them back.
// The agents' poster leaves from the network core while the application's object handler lives on
// the main thread: a notification waits in the main thread's queue, whereas a memento to write is a
// call that the handler has answered, the memento written, before the poster returns.
TEST_F(ObjectManagerTest, MementoWritesAreCallsAnsweredAtOnce)
{
    Open();
    struct Writer : ObjectHandler
    {
        EResult OnWriteMemento(object::outFunc::WriteMemento& write, BitStream*) noexcept override
        {
            ++writes;
            if (write.container && IsA<TowerDescriptor>(*write.container))
                static_cast<TowerDescriptor&>(*write.container).level.Set(9);
            return EResult::Ok;
        }
        EResult OnReady(const ObjectEvent&) noexcept override
        {
            ++ready;
            return EResult::Ok;
        }
        int writes = 0;
        int ready = 0;
    } writer;
    ObjectHandlerBinding binding(&writer);
    CoreImplMain& main = core->GetHolder().GetMain();
    ASSERT_TRUE(main.AddHandler(&binding).HasSucceeded());
    ObjectEventPoster& poster = mainHalf->GetCommon()->GetPoster(true);

    TowerDescriptor memento;
    object::outFunc::WriteMemento write;
    write.container = &memento;
    EXPECT_EQ(poster.CallFunction(write, binding.GetRefId()).GetCode(), EResult::Ok);
    EXPECT_EQ(writer.writes, 1);
    EXPECT_EQ(memento.level.Get(), 9u);
    object::outEvent::Ready ready;
    EXPECT_EQ(poster.PostEvent(ready, binding.GetRefId()).GetCode(), EResult::OkAsync);
    EXPECT_EQ(writer.ready, 0);
    core->Update();
    EXPECT_EQ(writer.ready, 1);
    EXPECT_EQ(writer.writes, 1);
    main.RemoveHandler(&binding);
}

TEST_F(ObjectManagerTest, StartAttachesTheObjectManagerChannel)
{
    Testing::RecordingHandler dispatch;
    managerSettings.networkDispatch = &dispatch;
    Open();
    ASSERT_EQ(dispatch.Count<peerChannel::inEvent::AddChannelHandler>(), 1u);
    const auto& add = static_cast<const peerChannel::inEvent::AddChannelHandler&>(*dispatch.events[0]);
    EXPECT_EQ(add.channelTypeId, NameId("PeerChannel.ObjectManager"));
    EXPECT_EQ(add.sessionRefId, 3);
    EXPECT_EQ(add.handlerRefId, mainHalf->GetCommon()->networkHandlerRefId);
    EXPECT_EQ(HandlerRefId::ThreadOf(add.handlerRefId), 1u);
    EXPECT_EQ(mainHalf->OnSessionLeave(3).GetCode(), EResult::Ok);
    EXPECT_EQ(dispatch.Count<peerChannel::inEvent::RemoveChannelHandler>(), 1u);
    Close();
    dispatch.Clear();
}

// The network half's dispatch: broadcast entries are not looked at in unicasts; a delete-replica
// message for an unknown net id is not a failure; a creation message whose descriptor is not its
// type's class is refused; a refused candidacy for an unknown handle is still Ok; functions and
// unknown events are not implemented.
TEST_F(ObjectManagerTest, NetworkDispatchOfMessagesAndRequests)
{
    Open();
    struct Case
    {
        bool broadcast;
        const char* entry;
        S32 expected;
    };
    MasterDeleteReplicaEvent remove;
    remove.netId.Set(12);
    const Case cases[] = {
        {false, "PeerChannel.ObjectManager.MasterDeletedBroadcast", EResult::NotImplemented},
        {true, "PeerChannel.ObjectManager.MasterDeletedBroadcast", EResult::Failed},
        // An object that is not found is logged and answered Ok.
        {false, "PeerChannel.ObjectManager.MasterDeleteReplicaUnicast", EResult::Ok},
        {false, "PeerChannel.Elsewhere.Entry", EResult::NotImplemented},
    };
    for (const Case& c : cases)
    {
        peerChannel::outEvent::PeerUnicast unicast;
        peerChannel::outEvent::PeerBroadcast broadcast;
        peerChannel::outEvent::Message& message =
            c.broadcast ? static_cast<peerChannel::outEvent::Message&>(broadcast) : unicast;
        message.peer = 2;
        message.protocolEntryId = NameId(c.entry, false, false);
        message.container.Set(remove);
        EXPECT_EQ(networkHalf->NetInvoke(message).GetCode(), c.expected) << c.entry;
    }
    EXPECT_TRUE(log.Contains("[[M_IN ]] object::MasterDeleteReplica: (ObjectNetId12)(SessionPeerId 2)"));

    // Descriptor classes: from a peer of the session the registered one makes a replica, the base
    // class makes nothing.
    mainHalf->OnPeerDiscovered(2, ByteVector(), 1, 1, 0);
    for (const bool registered : {true, false})
    {
        CreateReplicaEvent create;
        TowerDescriptor tower;
        Tower(tower, 3);
        ObjectDescriptor plain;
        plain.SetObjectType(NameId("Tower"));
        ASSERT_EQ(create.descriptor.Set(registered ? static_cast<DataContainer*>(&tower) : &plain).GetCode(),
                  EResult::Ok);
        peerChannel::outEvent::PeerUnicast unicast;
        unicast.peer = 2;
        unicast.protocolEntryId = NameId("PeerChannel.ObjectManager.CreateReplicaUnicast", false, false);
        create.masterNetId.Set(4);
        unicast.container.Set(create);
        EXPECT_EQ(networkHalf->NetInvoke(unicast).GetCode(), registered ? EResult::Ok : EResult::Failed);
        EXPECT_EQ(mainHalf->GetCommon()->GetObjectCount(), 1u);
    }

    in::RefuseReplaceGoneMasterCandidacy refuse;
    refuse.objectRefId = 99;
    EXPECT_EQ(networkHalf->NetInvoke(refuse).GetCode(), EResult::Ok);
    EXPECT_TRUE(
        log.Contains("object::inEvent::RefuseReplaceGoneMasterCandidacy: Proxy not found (ObjectRefId 99)"));
    in::AcceptReplaceGoneMasterCandidacy accept;
    accept.objectRefId = 99;
    EXPECT_EQ(networkHalf->NetInvoke(accept).GetCode(), EResult::ProxyNotFound);
    in::SendMasterUnicast send;
    send.objectRefId = 99;
    // A message for no object is refused.
    EXPECT_EQ(networkHalf->NetInvoke(send).GetCode(), EResult::Failed);
    EXPECT_EQ(send.sessionStep, mainHalf->GetCommon()->sessionStep);
    EXPECT_EQ(networkHalf->NetInvokeFunction(1).GetCode(), EResult::NotImplemented);
    Event unknown;
    EXPECT_EQ(networkHalf->NetInvoke(unknown).GetCode(), EResult::NotImplemented);
    ResultEvent answer(EResult::Failed, 0);
    EXPECT_EQ(networkHalf->NetInvoke(answer).GetCode(), EResult::Ok);
}

// The proxy table keeps one proxy per handle and per GUID; an unbound proxy gives no net object.
TEST_F(ObjectManagerTest, ProxyTableKeepsTheFirstOfTwo)
{
    Open();
    ObjectProxy* first = networkHalf->TakeProxy();
    ObjectProxy* second = networkHalf->TakeProxy();
    ASSERT_TRUE(first && second);
    const U8 a = 1, b = 2;
    first->handle = 10;
    first->guid = ObjectGUID(&a, 1);
    second->handle = 10;
    second->guid = ObjectGUID(&b, 1);
    EXPECT_EQ(networkHalf->AddObjectProxy(first).GetCode(), EResult::Ok);
    EXPECT_EQ(networkHalf->AddObjectProxy(second).GetCode(), EResult::Failed);
    second->handle = 11;
    second->guid = ObjectGUID(&a, 1);
    EXPECT_EQ(networkHalf->AddObjectProxy(second).GetCode(), EResult::Failed);
    EXPECT_EQ(networkHalf->FindProxyWithHandleId(10), first);
    EXPECT_EQ(networkHalf->FindProxyWithObjectGUID(ObjectGUID(&a, 1)), first);
    EXPECT_EQ(networkHalf->FindProxyWithHandleId(11), nullptr);
    networkHalf->ReturnProxy(second);

    EXPECT_EQ(networkHalf->GetNetObject(10), nullptr);
    EXPECT_TRUE(log.Contains("ObjectManager_Network::GetNetObject - Proxy is unbounded.(ObjectRefId 10)"));
    EXPECT_EQ(networkHalf->GetNetObject(12), nullptr);
    EXPECT_TRUE(
        log.Contains("ObjectManager_Network::GetNetObject - Object proxy not found.(ObjectRefId 12)"));
    EXPECT_EQ(networkHalf->RemoveProxyWithHandleId(10).GetCode(), EResult::Ok);
    EXPECT_EQ(networkHalf->RemoveProxyWithHandleId(10).GetCode(), EResult::Failed);
    EXPECT_EQ(networkHalf->FindProxyWithObjectGUID(ObjectGUID(&a, 1)), nullptr);
}

// Activation checks the modes: a master-role move needs a replication mode that follows it.
TEST(ObjectProxyTest, ActivationNeedsConsistentModes)
{
    struct Case
    {
        const NameId& mode;
        bool activates;
    };
    for (const Case& c :
         {Case{ReplicationMode::ManualMode(), false}, Case{ReplicationMode::SimulationCameraMode(), true},
          Case{ReplicationMode::EverySessionPeerMode(), true},
          Case{ReplicationMode::UniqueSessionPeerMode(), false}})
    {
        ObjectProxy proxy;
        proxy.setUp = 1;
        proxy.handle = 4;
        proxy.replicationMode.mode = c.mode;
        ASSERT_EQ(proxy.migrationSettings.SetGiveMasterRole(MigrationSettings::Active(), true).GetCode(),
                  EResult::Ok);
        in::Activate activate;
        activate.objectRefId = 4;
        EXPECT_EQ(proxy.Activate(activate).HasSucceeded(), c.activates) << c.mode.GetText();
        EXPECT_EQ(proxy.active, c.activates ? 1 : 0);
    }
    ObjectProxy proxy;
    EXPECT_EQ(
        proxy.ToString(),
        Vorn::String("-- ObjectRefId(invalid).  Role(Master)  (Not active)  Bound(false) "
                     "-- ReplicationMode(ObjectReplicationMode.EverySessionPeerMode)-- MigrationMode(") +
            proxy.migrationSettings.ToText() + ")");
}

// The module's protocol: the channel's two broadcast and twelve unicast entries, whose messages the
// factory can make, so that the registry validates.
TEST_F(ObjectManagerTest, ObjectManagerChannelEntries)
{
    const PeerChannelTypes& channels = registry().GetPeerChannelTypes();
    ASSERT_EQ(channels.Count(), 1u);
    EXPECT_EQ(channels[0].channelTypeId, NameId("PeerChannel.ObjectManager"));
    EXPECT_EQ(channels[0].entries.Count(), 14u);
    EXPECT_TRUE(registry().HaveChannelTypesPassed());
    EXPECT_TRUE(factory.HasEntry(NameId("nimbral::sonvel::MasterDeleteReplicaEvent").GetId()));
}

namespace
{
// Peer 0 (session 3, persistent id 0A) and peer 1 (session 4, id 0B) of one session, each with
// its two halves on the one core; the peer channel between them is a queue the test delivers.
class ReplicaPairTest : public ObjectManagerTest
{
protected:
    struct Sent
    {
        S32 from;
        S32 to;
        bool broadcast = false;
        NameId entry;
        OwnedDataContainer message;
    };
    // The network side's dispatch: sends are queued (as copies), channel handlers ignored.
    struct Wire : Handler
    {
        EResult OnEvent(Event& event) noexcept override
        {
            auto* sending = dynamic_cast<peerChannel::inEvent::Send*>(&event);
            if (!sending)
                return EResult::Ok;
            auto& send = *sending;
            const S32 from = send.sessionRefId == 3 ? 0 : 1;
            const bool unicast = IsA<peerChannel::inEvent::SendPeerUnicast>(send);
            const bool exclude = IsA<peerChannel::inEvent::SendPeerBroadcastExclude>(send);
            kinds.push_back(unicast   ? "unicast " + std::to_string(send.peer)
                            : exclude ? "broadcast but " + std::to_string(send.peer)
                                      : std::string("broadcast"));
            // Two peers: a broadcast reaches the other one unless it is left out.
            if (exclude && send.peer == 1 - from)
                return EResult::Ok;
            auto& sent = queue.emplace_back();
            sent.from = from;
            sent.to = unicast ? send.peer : 1 - from;
            sent.broadcast = !unicast;
            sent.entry = send.protocolEntryId;
            sent.message.SetCopy(*send.container.Get());
            return EResult::Ok;
        }
        std::vector<Sent> queue;
        std::vector<std::string> kinds;
    };

    void SetUp() override
    {
        ObjectManagerTest::SetUp();
        managerSettings.networkDispatch = &wire;
        Open();
        mainB = NewObject<ObjectManager_Main>(4, managerSettings);
        networkB = NewObject<ObjectManager_Network>(4, managerSettings.networkCore, &registry(),
                                                    managerSettings.owner);
        mainB->Link(networkB);
        mainHalf->OnSessionLocalPeer(3, 0);
        mainB->OnSessionLocalPeer(4, 1);
        const U8 a = 0x0A, b = 0x0B;
        idA.PushBack(a);
        idB.PushBack(b);
        Common(0).localPersistentId = idA;
        Common(1).localPersistentId = idB;
        mainHalf->OnPeerDiscovered(1, idB, 1, 1, 0);
        mainB->OnPeerDiscovered(0, idA, 1, 1, 0);
    }
    void TearDown() override
    {
        DeleteObject(mainB);
        DeleteObject(networkB);
        wire.queue.clear();
        wire.kinds.clear();
        idA = ByteVector();
        idB = ByteVector();
        ObjectManagerTest::TearDown();
    }
    ObjectManager_Main& Main(S32 peer) { return peer == 0 ? *mainHalf : *mainB; }
    ObjectManager_Network& Net(S32 peer) { return peer == 0 ? *networkHalf : *networkB; }
    ObjectManager_Common& Common(S32 peer) { return *Main(peer).GetCommon(); }
    // Delivers the queue until it is empty, pumping the core between messages; the results in order.
    std::vector<S32> Deliver()
    {
        std::vector<S32> results;
        while (!wire.queue.empty())
        {
            Sent sent = std::move(wire.queue.front());
            wire.queue.erase(wire.queue.begin());
            peerChannel::outEvent::PeerUnicast unicast;
            peerChannel::outEvent::PeerBroadcast broadcast;
            peerChannel::outEvent::Message& message =
                sent.broadcast ? static_cast<peerChannel::outEvent::Message&>(broadcast) : unicast;
            message.peer = sent.from;
            message.protocolEntryId = sent.entry;
            message.container.SetCopy(*sent.message.Get());
            results.push_back(Net(sent.to).NetInvoke(message).GetCode());
            Pump();
        }
        return results;
    }
    // A message from the peer on the entry, handed to the network half given.
    template <class Kind = peerChannel::outEvent::PeerUnicast, class Message>
    S32 Receive(ObjectManager_Network& to, S32 from, const char* entry, const Message& body)
    {
        Kind message;
        message.peer = from;
        message.protocolEntryId = NameId(entry, false, false);
        message.container.Set(body);
        return to.NetInvoke(message).GetCode();
    }
    size_t Queued(const char* entry) const
    {
        size_t count = 0;
        for (const Sent& sent : wire.queue)
            count += sent.entry == NameId(entry, false, false);
        return count;
    }
    // The application's handle of a new object of the GUID on the peer (-1: refused).
    S32 Make(S32 peer, U8 guid, U32 role, bool activate, const char* group = nullptr,
             const char* type = "Tower")
    {
        TowerDescriptor tower;
        Tower(tower, guid, type);
        if (group)
        {
            tower.SetGroup(NameId(group));
            tower.SetValue(1);
        }
        in::Create request;
        request.SetReplyTo(app.GetRefId());
        request.sessionRefId = peer == 0 ? 3 : 4;
        request.role = role;
        request.container = &tower;
        request.handlerRefId = app.GetRefId();
        app.Clear();
        Main(peer).NetInvoke(request);
        Pump();
        const S32 id = LastCreated();
        if (activate && id != -1)
        {
            in::Activate activation;
            activation.objectRefId = id;
            Main(peer).NetInvoke(activation);
            Pump();
        }
        return id;
    }
    NetObject* Object(S32 peer, U8 guid) { return Common(peer).FindByGuid(ObjectGUID(&guid, 1)); }
    // The application of peer 1 observes instance 1 of the towers' group.
    EResult ObserveTowers()
    {
        objectObserver::inEvent::AddGroupObserver add;
        add.groupType = NameId("NetObjectGroup.Towers");
        add.groupInstance = 1;
        add.observerHandlerRefId = app.GetRefId();
        const EResult added = mainB->NetInvoke(add);
        Pump();
        return added;
    }

    Wire wire;
    ByteVector idA, idB;
    ObjectManager_Main* mainB = nullptr;
    ObjectManager_Network* networkB = nullptr;
};
} // namespace

// A descriptor update reaches the proxy before the activation and the net object after it; an
// unknown handle gives -999990, a descriptor of another class -1000000 with nothing changed.
TEST_F(ObjectManagerTest, DescriptorUpdatesReachProxyAndObject)
{
    Open();
    TowerDescriptor tower;
    Tower(tower, 0x2C);
    tower.level.Set(1);
    EXPECT_GE(Create(tower).GetCode(), EResult::Ok);
    Pump();
    const S32 id = LastCreated();
    ASSERT_NE(id, -1);
    const auto update = [&](S32 objectRefId, const auto& descriptor)
    {
        in::UpdateObjectDescriptor request;
        request.objectRefId = objectRefId;
        request.descriptor.Set(descriptor);
        return networkHalf->NetInvoke(request).GetCode();
    };
    TowerDescriptor raised;
    Tower(raised, 0x2C);
    raised.level.Set(5);
    EXPECT_EQ(update(id, raised), EResult::Ok);
    EXPECT_EQ(update(id + 1, raised), EResult::ProxyNotFound);
    ObjectDescriptor plain;
    Tower(plain, 0x2C);
    EXPECT_EQ(update(id, plain), EResult::Failed);

    EXPECT_EQ(Request<in::Activate>(id).GetCode(), EResult::OkAsync);
    Pump();
    const U8 guid = 0x2C;
    NetObject* object = mainHalf->GetCommon()->FindByGuid(ObjectGUID(&guid, 1));
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(GetMostDerivedTypeId(object->GetDescriptor()), NameId("test::ObjectManagerTower").GetId());
    EXPECT_EQ(static_cast<const TowerDescriptor&>(object->GetDescriptor()).level.Get(), 5u);
    raised.level.Set(9);
    EXPECT_EQ(update(id, raised), EResult::Ok);
    EXPECT_EQ(static_cast<const TowerDescriptor&>(object->GetDescriptor()).level.Get(), 9u);
    EXPECT_EQ(update(id, plain), EResult::Failed);
    EXPECT_EQ(static_cast<const TowerDescriptor&>(object->GetDescriptor()).level.Get(), 9u);
    // The object's own copy is made once, at its construction.
    EXPECT_EQ(object->CopyDescriptor(plain, &factory).GetCode(), EResult::Failed);
    EXPECT_EQ(static_cast<const TowerDescriptor&>(object->GetDescriptor()).level.Get(), 9u);
}

namespace
{
// Hands the latency manager's requests to the session's main half, as the engine's entry would.
class RequestEntry : public Handler
{
public:
    EResult OnEvent(Event& event) noexcept override { return half ? half->NetInvoke(event) : EResult::Failed; }
    ObjectManager_Main* half = nullptr;
};
} // namespace

// The latency manager over a session's two halves: its start makes the master latency object,
// which the activation readies (a group of one); the sample requested before is taken by the
// memento agent's first sampling; the stop deletes the object.
TEST_F(ObjectManagerTest, TheLatencyManagerMakesItsObjectThroughBothHalves)
{
    LatencyManager_Main latency;
    managerSettings.table.latency = &latency;
    Open();
    RequestEntry entry;
    entry.half = mainHalf;
    CoreImplMain& main = core->GetHolder().GetMain();
    ASSERT_TRUE(main.AddHandler(&entry).HasSucceeded());
    latency.SetEngine(&main);
    latency.SetRequestHandler(entry.GetRefId());
    ASSERT_EQ(latency.Register().GetCode(), EResult::Ok);
    latency.RequestLatencySample();

    ByteVector guid;
    guid.PushBack(0x51);
    EXPECT_GE(latency.StartLatencyMetrics(3, guid, app.GetRefId()).GetCode(), EResult::Ok);
    EXPECT_TRUE(latency.IsObserving());
    for (int round = 0; round < 8 && !latency.IsLatencyGroupReady(3, 1); ++round)
    {
        Pump();
        ticks.now += 40;
        mainHalf->Update();
        networkHalf->Update();
    }
    const S32 id = latency.GetMasterObject();
    ASSERT_NE(id, -1);
    EXPECT_EQ(SessionRefIdOfObject(id), 3);
    ASSERT_NE(latency.FindObjectHandler(3, id), nullptr);
    EXPECT_EQ(latency.FindObjectHandler(3, id)->role, 0);
    EXPECT_TRUE(latency.IsLatencyGroupReady(3, 1));
    EXPECT_FALSE(latency.IsLatencyGroupReady(3, 2));
    const U8 byte = 0x51;
    NetObject* object = mainHalf->GetCommon()->FindByGuid(ObjectGUID(&byte, 1));
    ASSERT_NE(object, nullptr);
    EXPECT_FALSE(latency.IsLatencySampleRequested());

    EXPECT_EQ(latency.StopLatencyMetrics().GetCode(), EResult::Ok);
    Pump();
    EXPECT_EQ(mainHalf->GetCommon()->FindByGuid(ObjectGUID(&byte, 1)), nullptr);
    EXPECT_EQ(latency.GetMasterObject(), -1);
    latency.Unregister();
    main.RemoveHandler(&entry);
    Close();
}

// A master on peer 0 is announced to peer 1, whose replica is bound when its application makes a
// handle for it; the master accepts the replica's answer, learns its net id and opens its
// initialisation. Answers with a foreign net id or cookie, and lying creations, change nothing.
TEST_F(ReplicaPairTest, ReplicaHandshakeAndItsChecks)
{
    const S32 master = Make(0, 0x21, 0, true);
    ASSERT_NE(master, -1);
    ASSERT_EQ(Queued("PeerChannel.ObjectManager.CreateReplicaUnicast"), 1u);
    EXPECT_EQ(Deliver(), std::vector<S32>{EResult::Ok});
    NetObject* replica = Object(1, 0x21);
    ASSERT_NE(replica, nullptr);
    EXPECT_EQ(replica->GetRole(), NetObject::ROLE_REPLICA);
    EXPECT_EQ(replica->GetState(), NetObject::CONSTRUCTED);
    NetObject* original = Object(0, 0x21);
    ASSERT_NE(original, nullptr);
    const U16 masterNetId = original->GetNetId(0);
    EXPECT_EQ(replica->GetNetId(0), masterNetId);
    EXPECT_EQ(Common(1).FindByNetId(0, masterNetId), replica);
    EXPECT_EQ(replica->cookie, original->GetRoutes().GetRouteSequence(1));

    // The application of peer 1 takes the replica: MasterResolved, then the answer to the master.
    const S32 handle = Make(1, 0x21, 1, true);
    ASSERT_NE(handle, -1);
    EXPECT_EQ(app.Count<object::outEvent::MasterResolved>(), 1u);
    EXPECT_EQ(replica->GetState(), NetObject::INITIALIZED);
    EXPECT_EQ(replica->objectRefId, handle);
    ASSERT_EQ(Queued("PeerChannel.ObjectManager.ReplicaCreatedUnicast"), 1u);

    // Copies of the answer with another master net id or cookie are ignored with their lines.
    const Sent& answer = wire.queue.front();
    for (const bool cookie : {false, true})
    {
        ReplicaCreatedEvent forged;
        forged.AssignFrom(*answer.message.Get());
        if (cookie)
            forged.cookie.Set(forged.cookie.Get() + 1);
        else
            forged.masterNetId.Set(forged.masterNetId.Get() + 1);
        EXPECT_EQ(Receive(*networkHalf, 1, "PeerChannel.ObjectManager.ReplicaCreatedUnicast", forged), EResult::Ok);
    }
    EXPECT_TRUE(log.Contains("ObjectManager_Network::OnReplicaCreatedMessage - Object has wrong cookie."));
    EXPECT_TRUE(log.Contains("Message meant for another master ObjectNetId."));
    EXPECT_EQ(original->GetNetId(1), 0u);
    EXPECT_FALSE(original->GetRoutes().GetRoute(1)->linkState);

    app.Clear();
    EXPECT_EQ(Deliver(), std::vector<S32>{EResult::Ok});
    EXPECT_EQ(original->GetNetId(1), replica->GetNetId(1));
    EXPECT_TRUE(original->GetRoutes().GetRoute(1)->linkState);
    EXPECT_EQ(app.Count<object::outEvent::ReplicaResolved>(), 1u);

    // The master's ready notice names the replica's peer; an unknown net id is logged and answered Ok.
    ReplicaReadyEvent ready;
    ready.netId.Set(replica->GetNetId(1));
    app.Clear();
    EXPECT_EQ(Receive(*networkHalf, 1, "PeerChannel.ObjectManager.ReplicaReadyUnicast", ready), EResult::Ok);
    Pump();
    EXPECT_EQ(app.Count<object::outEvent::ResolvedReplicaReady>(), 1u);
    ready.netId.Set(999);
    EXPECT_EQ(Receive(*networkHalf, 1, "PeerChannel.ObjectManager.ReplicaReadyUnicast", ready), EResult::Ok);
    EXPECT_TRUE(log.Contains("ObjectManager_Network::OnReplicaReadyMessage - Object not found."));

    // Creations that lie: the base descriptor class, net id 0, a sender that is no peer, this peer.
    struct Lie
    {
        bool plainClass;
        U16 netId;
        S32 sender;
    };
    for (const Lie& lie : {Lie{true, 5, 0}, Lie{false, 0, 0}, Lie{false, 5, 6}, Lie{false, 5, 1}})
    {
        CreateReplicaEvent create;
        TowerDescriptor tower;
        Tower(tower, 0x55);
        ObjectDescriptor plain;
        plain.SetObjectType(NameId("Tower"));
        plain.SetGuid(tower.GetGuid().GetData(), 1);
        create.descriptor.Set(lie.plainClass ? static_cast<DataContainer*>(&plain) : &tower);
        create.masterNetId.Set(lie.netId);
        EXPECT_EQ(Receive(*networkB, lie.sender, "PeerChannel.ObjectManager.CreateReplicaUnicast", create),
                  EResult::Failed)
            << lie.sender;
        EXPECT_EQ(Object(1, 0x55), nullptr);
    }
}

// A replica no handle took is announced to its group's active observer, at its creation or by the
// observer's scan; the default group's are announced to nobody.
TEST_F(ReplicaPairTest, DiscoveredReplicasReachTheirGroupsObserver)
{
    objectObserver::inEvent::AddGroupObserver add;
    add.groupType = NameId("NetObjectGroup.Towers");
    add.groupInstance = 1;
    add.observerHandlerRefId = app.GetRefId();
    ASSERT_EQ(mainB->NetInvoke(add).GetCode(), EResult::Ok);
    Pump();
    ASSERT_NE(Make(0, 0x71, 0, true, "NetObjectGroup.Towers"), -1);
    ASSERT_NE(Make(0, 0x72, 0, true), -1);
    app.Clear();
    Deliver();
    Pump();
    EXPECT_EQ(app.Count<objectObserver::outEvent::Discovered>(), 1u);
    EXPECT_TRUE(log.Contains("[[E_OUT]] objectObserver::outEvent::Discovered: (GUID 71) "));

    // A new observer of the group hears of the replica still waiting for a handle.
    objectObserver::inEvent::RemoveGroupObserver remove;
    remove.groupType = add.groupType;
    remove.groupInstance = 1;
    ASSERT_EQ(mainB->NetInvoke(remove).GetCode(), EResult::Ok);
    app.Clear();
    ASSERT_EQ(mainB->NetInvoke(add).GetCode(), EResult::Ok);
    Pump();
    EXPECT_EQ(app.Count<objectObserver::outEvent::Discovered>(), 1u);
}

// A master's deletion reaches its replicas as its replication mode routes it: at once (the replica's
// handle hears MasterGone and is unbound), or delayed while the master was moving (4000 ms of session
// time).
TEST_F(ReplicaPairTest, DeletingAMasterReachesItsReplicas)
{
    ASSERT_NE(Make(0, 0x81, 0, true), -1);
    Deliver();
    const S32 replicaHandle = Make(1, 0x81, 1, true);
    Deliver();
    const S32 master = networkHalf->FindProxyWithObjectGUID(Object(0, 0x81)->GetGuid())->handle;
    app.Clear();
    wire.kinds.clear();
    in::Delete remove;
    remove.objectRefId = master;
    EXPECT_EQ(mainHalf->NetInvoke(remove).GetCode(), EResult::OkAsync);
    Pump();
    EXPECT_EQ(wire.kinds, std::vector<std::string>{"broadcast"});
    EXPECT_EQ(Deliver(), std::vector<S32>{EResult::Ok});
    EXPECT_EQ(Object(0, 0x81), nullptr);
    EXPECT_EQ(Object(1, 0x81), nullptr);
    EXPECT_EQ(app.Count<object::outEvent::MasterGone>(), 1u);
    const ObjectProxy* proxy = networkB->FindProxyWithHandleId(replicaHandle);
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->bound, 0u);

    // Unicast to the unique peer, broadcast but the excluded one, nothing for an unpublished master.
    struct Route
    {
        NameId mode;
        S32 peer;
        bool published;
        std::vector<std::string> sent;
    };
    const Route routes[] = {
        {ReplicationMode::UniqueSessionPeerMode(), 1, true, {"unicast 1"}},
        {ReplicationMode::ExcludeSessionPeerMode(), 1, true, {"broadcast but 1"}},
        {ReplicationMode::EverySessionPeerMode(), -1, false, {}},
    };
    U8 guid = 0x90;
    for (const Route& route : routes)
    {
        const S32 handle = Make(0, ++guid, 0, true);
        ObjectProxy* owner = networkHalf->FindProxyWithHandleId(handle);
        owner->replicationMode.mode = route.mode;
        owner->replicationMode.peer = route.peer;
        Object(0, guid)->published = route.published ? 1 : 0;
        wire.queue.clear();
        wire.kinds.clear();
        remove.objectRefId = handle;
        mainHalf->NetInvoke(remove);
        Pump();
        EXPECT_EQ(wire.kinds, route.sent) << guid;
    }

    // A master moving its role: the replica waits 4000 ms from now in delayed delete.
    const S32 moving = Make(0, 0xA1, 0, true);
    Deliver();
    Object(0, 0xA1)->migrationTarget = 1;
    remove.objectRefId = moving;
    mainHalf->NetInvoke(remove);
    Pump();
    EXPECT_EQ(Deliver(), std::vector<S32>{EResult::Ok});
    NetObject* waiting = Object(1, 0xA1);
    ASSERT_NE(waiting, nullptr);
    EXPECT_EQ(waiting->GetState(), NetObject::DELAYED_DELETE);
    ASSERT_EQ(Common(1).GetDelayedDeletes().Count(), 1u);
    // The deadline is on the session clock the halves were given.
    EXPECT_EQ(Common(1).GetDelayedDeletes()[0].deadlineMs, ticks.now + 4000u);

    // From a peer that does not hold the object's master: not found, nothing changes.
    MasterDeletedEvent forged;
    forged.netId.Set(waiting->GetNetId(0));
    EXPECT_EQ(Receive<peerChannel::outEvent::PeerBroadcast>(*networkB, 2,
                                                            "PeerChannel.ObjectManager.MasterDeletedBroadcast", forged),
              EResult::Ok);
    EXPECT_EQ(Object(1, 0xA1), waiting);
}

// Two masters of one GUID: each peer weighs the other's creation the same way, and the one that
// gives way becomes a replica of the other (bound to its handle).
TEST_F(ReplicaPairTest, ConflictingMastersAreDecidedAlikeOnBothPeers)
{
    struct Case
    {
        U16 minorA, minorB;
        U32 timeA, timeB;
        bool disabledB;
        const char* keptLine;
        bool bothMasters;
    };
    const Case cases[] = {
        {2, 1, 0, 0, false, "Keep local: sameMajorVersion && localMinorVersionBigger", false},
        {1, 1, 5, 9, false, "Keep local: sameMajorVersion && sameMinorVersion && localSessionTimeSamller", false},
        {1, 1, 5, 5, false, "localPeerIdSmaller", false},
        {2, 1, 0, 0, true, "Replica creation over local master blocked", true},
    };
    U8 guid = 0x40;
    for (const Case& c : cases)
    {
        ++guid;
        const S32 a = Make(0, guid, 0, true);
        const S32 b = Make(1, guid, 0, true);
        ASSERT_NE(a, -1);
        ASSERT_NE(b, -1);
        wire.queue.clear();
        NetObject* objectA = Object(0, guid);
        NetObject* objectB = Object(1, guid);
        objectA->minorVersion = c.minorA;
        objectB->minorVersion = c.minorB;
        objectA->activationTime = c.timeA;
        objectB->activationTime = c.timeB;
        objectA->migrationSettings.SetResolveMasterConflict(MigrationSettings::Active());
        if (!c.disabledB)
            objectB->migrationSettings.SetResolveMasterConflict(MigrationSettings::Active());
        networkHalf->PublishMasterObject(*objectA);
        networkB->PublishMasterObject(*objectB);
        Deliver();
        EXPECT_TRUE(log.Contains(c.keptLine)) << c.keptLine;
        EXPECT_EQ(Object(0, guid), objectA);
        EXPECT_EQ(objectA->GetRole(), NetObject::ROLE_MASTER);
        NetObject* now = Object(1, guid);
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now->GetRole(), c.bothMasters ? NetObject::ROLE_MASTER : NetObject::ROLE_REPLICA) << c.keptLine;
        if (!c.bothMasters)
        {
            EXPECT_TRUE(log.Contains("ObjectManager_Network::OnCreateReplicaMessage - Swapping to Replica"));
            const ObjectProxy* proxy = networkB->FindProxyWithHandleId(b);
            ASSERT_NE(proxy, nullptr);
            EXPECT_EQ(proxy->role, ObjectProxy::ROLE_REPLICA);
            EXPECT_EQ(proxy->netObject, now);
            // The replica answered and the master took it.
            EXPECT_EQ(objectA->GetNetId(1), now->GetNetId(1));
        }
    }

    // Equal versions and times from a peer with the same persistent id: refused, nothing changes.
    ++guid;
    Make(0, guid, 0, true);
    Make(1, guid, 0, true);
    wire.queue.clear();
    Common(1).localPersistentId = idA;
    networkB->SetPeerPersistentId(0, idA);
    for (S32 peer : {0, 1})
    {
        NetObject* object = Object(peer, guid);
        object->activationTime = 7;
        object->migrationSettings.SetResolveMasterConflict(MigrationSettings::Active());
    }
    networkHalf->PublishMasterObject(*Object(0, guid));
    EXPECT_EQ(Deliver(), std::vector<S32>{EResult::Failed});
    EXPECT_EQ(Object(1, guid)->GetRole(), NetObject::ROLE_MASTER);
}

// A master created over a local object of its GUID: one in delayed delete is replaced at once, one
// whose conflict mode is active keeps the role and the creator becomes its replica; a replica
// marked deleted asks its master once to be created again.
TEST_F(ReplicaPairTest, CreatingOverALocalObject)
{
    const S32 first = Make(0, 0x61, 0, true);
    NetObject* old = Object(0, 0x61);
    ASSERT_NE(old, nullptr);
    old->majorVersion = 3;
    old->minorVersion = 4;
    old->SetState(NetObject::DELAYED_DELETE);
    // The application's handle went; the object waits in delayed delete.
    networkHalf->RemoveProxyWithHandleId(first);
    old->SetProxy(nullptr);
    Common(0).GetDelayedDeletes().PushBack({old->GetGuid(), 14000});
    ticks.now = 5000;
    const S32 again = Make(0, 0x61, 0, false);
    ASSERT_NE(again, -1);
    EXPECT_EQ(Object(0, 0x61), nullptr);
    EXPECT_EQ(Common(0).GetDelayedDeletes().Count(), 0u);
    EXPECT_EQ(app.Count<object::outEvent::MasterRoleLost>(), 0u);
    const ObjectProxy* proxy = networkHalf->FindProxyWithHandleId(again);
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->role, ObjectProxy::ROLE_MASTER);
    EXPECT_EQ(proxy->majorVersion, 3u);
    EXPECT_EQ(proxy->minorVersion, 5u);
    // Its version dates from now on the session clock.
    EXPECT_EQ(proxy->activationTime, 5000u);
    EXPECT_EQ(proxy->bound, 0u);

    // Peer 1 holds a replica (its conflict mode active) when its application creates a master.
    Make(0, 0x62, 0, true);
    Object(0, 0x62)->migrationSettings.SetResolveMasterConflict(MigrationSettings::Active());
    wire.queue.clear();
    networkHalf->PublishMasterObject(*Object(0, 0x62));
    Deliver();
    ASSERT_NE(Object(1, 0x62), nullptr);
    const S32 creator = Make(1, 0x62, 0, false);
    ASSERT_NE(creator, -1);
    EXPECT_EQ(app.Count<object::outEvent::MasterRoleLost>(), 1u);
    EXPECT_EQ(app.Count<object::outEvent::MasterResolved>(), 1u);
    proxy = networkB->FindProxyWithHandleId(creator);
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->role, ObjectProxy::ROLE_REPLICA);
    EXPECT_EQ(proxy->netObject, Object(1, 0x62));

    // A replica marked deleted: its new handle asks the master once; a second creation sends none.
    Make(0, 0x63, 0, true);
    Deliver();
    NetObject* marked = Object(1, 0x63);
    ASSERT_NE(marked, nullptr);
    marked->deletedMark = 1;
    EXPECT_NE(Make(1, 0x63, 1, false), -1);
    EXPECT_EQ(Make(1, 0x63, 1, false), -1);
    EXPECT_EQ(Queued("PeerChannel.ObjectManager.RecreateReplicaUnicast"), 1u);
    // The master starts the route again and sends the creation anew.
    Deliver();
    EXPECT_TRUE(log.Contains("[[M_IN ]] object::RecreateReplica"));
    EXPECT_TRUE(log.Contains("[[M_OUT]] object::CreateReplicaUnicast: (GUID 63) (SessionPeerId 1)"));

    // A second activation fails; a unique-peer master naming no peer publishes to nobody.
    const S32 unique = Make(0, 0x64, 0, false);
    ObjectProxy* uniqueProxy = networkHalf->FindProxyWithHandleId(unique);
    ASSERT_NE(uniqueProxy, nullptr);
    uniqueProxy->replicationMode.mode = ReplicationMode::UniqueSessionPeerMode();
    uniqueProxy->replicationMode.peer = -1;
    wire.queue.clear();
    in::Activate activation;
    activation.objectRefId = unique;
    activation.SetReplyTo(app.GetRefId());
    app.Clear();
    EXPECT_EQ(mainHalf->NetInvoke(activation).GetCode(), EResult::OkAsync);
    Pump();
    EXPECT_TRUE(wire.queue.empty());
    ASSERT_NE(Object(0, 0x64), nullptr);
    EXPECT_EQ(Object(0, 0x64)->published, 1u);
    // The activation itself is answered Ok.
    std::vector<S32> codes;
    for (const Event* event : app.events)
        if (IsA<ResultEvent>(*event))
            codes.push_back(static_cast<const ResultEvent&>(*event).GetResult().GetCode());
    EXPECT_EQ(codes, std::vector<S32>{EResult::Ok});
    app.Clear();
    EXPECT_EQ(networkHalf->NetInvoke(activation).GetCode(), EResult::Failed);
    EXPECT_TRUE(log.Contains("ObjectManager_Network::Activate OnActivate Failed"));
}

// A master takes a replica away from one peer, at once or after the delay; a retired object leaves
// the tables at once and is destroyed by a later update, never while the table lock is held
// elsewhere or the main half's update runs.
TEST_F(ReplicaPairTest, ReplicasDeletedByTheirMasterAndRetirement)
{
    const auto makePair = [&](U8 guid)
    {
        Make(0, guid, 0, true);
        Deliver();
        const S32 handle = Make(1, guid, 1, true);
        Deliver();
        return handle;
    };
    makePair(0xB1);
    NetObject* replica = Object(1, 0xB1);
    NetObject* master = Object(0, 0xB1);
    ASSERT_NE(replica, nullptr);
    ASSERT_NE(master, nullptr);

    // Delayed: received at session time 10000, still there at 14000, gone at 14001.
    ticks.now = 10000;
    DeleteReplicaEvent later;
    later.netId.Set(master->GetNetId(0));
    later.delayed.Set(true);
    EXPECT_EQ(Receive(*networkB, 0, "PeerChannel.ObjectManager.DeleteReplicaUnicast", later), EResult::Ok);
    EXPECT_EQ(replica->GetState(), NetObject::DELAYED_DELETE);
    ticks.now = 14000;
    networkB->Update();
    EXPECT_EQ(Object(1, 0xB1), replica);
    app.Clear();
    ticks.now = 14001;
    networkB->Update();
    Pump();
    EXPECT_EQ(Object(1, 0xB1), nullptr);
    EXPECT_EQ(Common(1).GetDelayedDeletes().Count(), 0u);
    EXPECT_EQ(app.Count<object::outEvent::MasterGone>(), 1u);
    EXPECT_TRUE(log.Contains("ObjectManager_Network::RunUpdate - Removing and Deleting object in delayed delete(B1)"));
    EXPECT_TRUE(log.Contains("ObjectManager_Network::RunUpdate - Delete object(B1)"));
    EXPECT_EQ(Common(1).GetDeadObjectCount(), 0u);

    // The deadline wraps past 2^32: 0xFFFFFF00 + 4000 is 3744, due only once the clock passes it.
    makePair(0xB4);
    ticks.now = 0xFFFFFF00u;
    later.netId.Set(Object(0, 0xB4)->GetNetId(0));
    EXPECT_EQ(Receive(*networkB, 0, "PeerChannel.ObjectManager.DeleteReplicaUnicast", later), EResult::Ok);
    ASSERT_EQ(Common(1).GetDelayedDeletes().Count(), 1u);
    EXPECT_EQ(Common(1).GetDelayedDeletes()[0].deadlineMs, 3744u);
    ticks.now = 0xFFFFFF01u;
    networkB->Update();
    EXPECT_NE(Object(1, 0xB4), nullptr) << "before the wrap, with the deadline past it";
    ticks.now = 10;
    networkB->Update();
    EXPECT_NE(Object(1, 0xB4), nullptr);
    ticks.now = 3745;
    networkB->Update();
    EXPECT_EQ(Object(1, 0xB4), nullptr);

    // A replica's deletion sent to a master is ignored.
    DeleteReplicaEvent toMaster;
    toMaster.netId.Set(master->GetNetId(1));
    EXPECT_EQ(Receive(*networkHalf, 1, "PeerChannel.ObjectManager.DeleteReplicaUnicast", toMaster), EResult::Ok);
    EXPECT_TRUE(log.Contains("OnDeleteReplicaMessage - Ignored because object is a master(B1)"));
    EXPECT_EQ(Object(0, 0xB1), master);

    // Removing the replica of one peer: the application may not in every-peer mode, a gone peer is
    // refused, a replica's own request (through MasterDeleteReplicaEvent) removes it.
    const S32 masterHandle = networkHalf->FindProxyWithObjectGUID(master->GetGuid())->handle;
    makePair(0xB2);
    NetObject* second = Object(0, 0xB2);
    const S32 secondHandle = networkHalf->FindProxyWithObjectGUID(second->GetGuid())->handle;
    in::RemoveReplica remove;
    remove.objectRefId = secondHandle;
    remove.peer = 1;
    EXPECT_EQ(networkHalf->NetInvoke(remove).GetCode(), EResult::Failed);
    remove.peer = 5;
    EXPECT_EQ(networkHalf->NetInvoke(remove).GetCode(), EResult::PeerNotPublished);
    EXPECT_TRUE(log.Contains("object::inEvent::RemoveReplica: Peer not found(ObjectRefId"));
    MasterDeleteReplicaEvent ask;
    ask.netId.Set(Object(1, 0xB2)->GetNetId(1));
    wire.kinds.clear();
    app.Clear();
    EXPECT_EQ(Receive(*networkHalf, 1, "PeerChannel.ObjectManager.MasterDeleteReplicaUnicast", ask), EResult::Ok);
    EXPECT_EQ(wire.kinds, std::vector<std::string>{"unicast 1"});
    EXPECT_FALSE(second->HasRoute(1));
    EXPECT_EQ(Common(0).FindByNetId(1, ask.netId.Get()), nullptr);
    EXPECT_EQ(Deliver(), std::vector<S32>{EResult::Ok});
    EXPECT_EQ(Object(1, 0xB2), nullptr);
    EXPECT_EQ(app.Count<object::outEvent::MasterGone>(), 1u);
    EXPECT_EQ(Object(0, 0xB2), second);

    // A simulation-camera replica whose handle goes asks its master and stays, detached.
    const S32 cameraReplica = makePair(0xB3);
    networkB->FindProxyWithHandleId(cameraReplica)->replicationMode.mode = ReplicationMode::SimulationCameraMode();
    wire.queue.clear();
    in::Delete drop;
    drop.objectRefId = cameraReplica;
    EXPECT_EQ(networkB->NetInvoke(drop).GetCode(), EResult::Ok);
    EXPECT_EQ(Queued("PeerChannel.ObjectManager.MasterDeleteReplicaUnicast"), 1u);
    ASSERT_NE(Object(1, 0xB3), nullptr);
    EXPECT_EQ(Object(1, 0xB3)->deletedMark, 1u);
    EXPECT_EQ(Object(1, 0xB3)->GetProxy(), nullptr);
    wire.queue.clear();

    // Deleting by descriptor finds the proxy by GUID; an unknown GUID fails.
    in::DeleteWithDescriptor byDescriptor;
    TowerDescriptor named;
    Tower(named, 0xB1);
    ASSERT_TRUE(byDescriptor.descriptor.Set(named));
    EXPECT_EQ(networkHalf->NetInvoke(byDescriptor).GetCode(), EResult::Ok);
    EXPECT_EQ(networkHalf->FindProxyWithHandleId(masterHandle), nullptr);
    EXPECT_EQ(Object(0, 0xB1), nullptr);
    EXPECT_EQ(networkHalf->NetInvoke(byDescriptor).GetCode(), EResult::Failed);
    EXPECT_TRUE(log.Contains("object::inEvent::DeleteWithDescriptor: Proxy not found"));

    // The retired master waits while another thread holds the table lock or the main half's
    // update runs, and goes at the next free update.
    EXPECT_EQ(Common(0).GetDeadObjectCount(), 1u);
    {
        std::atomic<int> stage{0};
        std::thread holder(
            [&]
            {
                OptionalLockScope held(Common(0).GetObjectTableLock());
                stage = 1;
                while (stage.load() != 2)
                    std::this_thread::yield();
            });
        while (stage.load() != 1)
            std::this_thread::yield();
        networkHalf->Update();
        EXPECT_EQ(Common(0).GetDeadObjectCount(), 1u);
        stage = 2;
        holder.join();
    }
    Common(0).updating = true;
    networkHalf->Update();
    EXPECT_EQ(Common(0).GetDeadObjectCount(), 1u);
    Common(0).updating = false;
    networkHalf->Update();
    EXPECT_EQ(Common(0).GetDeadObjectCount(), 0u);
}

// A master's peer leaves: "Disable" replicas go at once (MasterGone, the observer's Gone), an
// active candidate asks its application and waits 4000 ms, automatic ones take the master role in
// GUID order, a host-only one waits on a peer that is not the host; a master deleted with the
// defer flag makes the host's host-only replica its master.
TEST_F(ReplicaPairTest, PeerAndMasterLoss)
{
    ASSERT_EQ(ObserveTowers().GetCode(), EResult::Ok);
    struct Replica
    {
        U8 guid;
        NameId replace;
        bool automatic;
        const char* group;
    };
    const Replica replicas[] = {
        {0xC1, MigrationSettings::Disable(), false, "NetObjectGroup.Towers"},
        {0xC2, MigrationSettings::Active(), true, nullptr},
        {0xC3, MigrationSettings::Active(), false, nullptr},
        {0xC4, MigrationSettings::SessionHostOnly(), true, nullptr},
        {0xC5, MigrationSettings::Active(), true, nullptr},
        {0xC7, MigrationSettings::SessionHostOnly(), true, nullptr},
    };
    std::vector<S32> handles;
    for (const Replica& r : replicas)
    {
        Make(0, r.guid, 0, true, r.group);
        Deliver();
        handles.push_back(Make(1, r.guid, 1, true, r.group));
        Deliver();
        NetObject* object = Object(1, r.guid);
        ASSERT_NE(object, nullptr);
        ASSERT_EQ(object->GetState(), NetObject::INITIALIZED);
        object->migrationSettings.SetReplaceGoneMaster(r.replace, r.automatic);
        object->minorVersion = 6;
        networkB->FindProxyWithHandleId(handles.back())->minorVersion = 6;
    }

    // The master of C7 is deleted while moving its role: peer 1, the host, takes it over.
    Common(1).hostPeerId = 1;
    NetObject* movingMaster = Object(0, 0xC7);
    movingMaster->migrationTarget = 1;
    in::Delete remove;
    remove.objectRefId = networkHalf->FindProxyWithObjectGUID(movingMaster->GetGuid())->handle;
    mainHalf->NetInvoke(remove);
    Pump();
    app.Clear();
    ticks.now = 20000;
    EXPECT_EQ(Deliver(), std::vector<S32>{EResult::Ok});
    NetObject* taken = Object(1, 0xC7);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->GetRole(), NetObject::ROLE_MASTER);
    EXPECT_EQ(app.Count<object::outEvent::MasterRoleAcquired>(), 1u);

    // Peer 0 leaves; peer 1 is not the host any more.
    Common(1).hostPeerId = 0;
    app.Clear();
    ticks.now = 30000;
    mainB->OnSessionPeerGone(4, 0, PeerDescriptor(), 0);
    Pump();
    EXPECT_EQ(Object(1, 0xC1), nullptr);
    EXPECT_EQ(app.Count<object::outEvent::MasterGone>(), 1u);
    EXPECT_EQ(app.Count<objectObserver::outEvent::Gone>(), 1u);
    for (U8 guid : {U8(0xC2), U8(0xC5)})
    {
        NetObject* now = Object(1, guid);
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now->GetRole(), NetObject::ROLE_MASTER);
        EXPECT_EQ(now->minorVersion, 7u);
        EXPECT_EQ(now->activationTime, 30000u);
        EXPECT_EQ(now->migrationTarget, 0);
        EXPECT_EQ(now->GetProxy(), networkB->FindProxyWithObjectGUID(now->GetGuid()));
    }
    size_t acquired = 0;
    for (const Event* event : app.events)
        if (IsA<object::outEvent::MasterRoleAcquired>(*event))
        {
            EXPECT_EQ(static_cast<const object::outEvent::MasterRoleAcquired&>(*event).peer, 0);
            ++acquired;
        }
    EXPECT_EQ(acquired, 2u);
    const auto lineOf = [&](const std::string& piece)
    {
        for (size_t i = 0; i < log.lines.size(); ++i)
            if (log.lines[i].find(piece) != std::string::npos)
                return i;
        return log.lines.size();
    };
    EXPECT_LT(lineOf("Accept Replace gone master.(ObjectRefId " + std::to_string(U32(handles[1]))),
              lineOf("Accept Replace gone master.(ObjectRefId " + std::to_string(U32(handles[4]))));
    EXPECT_EQ(app.Count<object::outEvent::ReplaceGoneMaster>(), 1u);
    for (U8 guid : {U8(0xC3), U8(0xC4)})
    {
        ASSERT_NE(Object(1, guid), nullptr);
        EXPECT_EQ(Object(1, guid)->GetState(), NetObject::DELAYED_DELETE);
    }
    ASSERT_EQ(Common(1).GetDelayedDeletes().Count(), 2u);
    EXPECT_EQ(Common(1).GetDelayedDeletes()[0].deadlineMs, 34000u);

    // The application accepts C3 in time; C4's acceptance comes after its deadline.
    in::AcceptReplaceGoneMasterCandidacy accept;
    accept.objectRefId = handles[2];
    EXPECT_EQ(networkB->NetInvoke(accept).GetCode(), EResult::Ok);
    EXPECT_EQ(Object(1, 0xC3)->GetRole(), NetObject::ROLE_MASTER);
    EXPECT_EQ(networkB->NetInvoke(accept).GetCode(), EResult::Ok);
    EXPECT_TRUE(log.Contains("Can't accept when object already a master."));
    ticks.now = 34001;
    networkB->Update();
    EXPECT_EQ(Object(1, 0xC4), nullptr);
    EXPECT_EQ(Object(1, 0xC3)->GetRole(), NetObject::ROLE_MASTER);
    accept.objectRefId = handles[3];
    EXPECT_EQ(networkB->NetInvoke(accept).GetCode(), EResult::ProxyNotFound);
}

// A replica that becomes ready in its main half's pass tells its master once; the master's
// application hears ResolvedReplicaReady. A replica marked deleted is created again by its master
// and bound to its new handle; a simulation-camera master that gives way announces its deletion.
TEST_F(ReplicaPairTest, ReadyReplicasRecreationAndTheCameraSwap)
{
    Make(0, 0xD1, 0, true);
    Deliver();
    Make(1, 0xD1, 1, true);
    Deliver();
    wire.queue.clear();
    mainB->Update();
    networkB->Update();
    ASSERT_EQ(Queued("PeerChannel.ObjectManager.ReplicaReadyUnicast"), 1u);
    EXPECT_TRUE(log.Contains("[[M_OUT]] object::ReplicaReadyUnicast: (GUID D1) (SessionPeerId 0)"));
    app.Clear();
    EXPECT_EQ(Deliver(), std::vector<S32>{EResult::Ok});
    EXPECT_EQ(app.Count<object::outEvent::ResolvedReplicaReady>(), 1u);
    mainB->Update();
    networkB->Update();
    EXPECT_EQ(Queued("PeerChannel.ObjectManager.ReplicaReadyUnicast"), 0u);

    // Recreation: the application let its replica's handle go (the replica stays, detached); a new
    // handle asks the master, which removes the old replica (DeleteReplicaEvent) and announces the
    // object anew on a new route. The master's unique-peer mode (its peer the asking one) stays.
    Make(0, 0xD2, 0, true);
    Deliver();
    NetObject* unique = Object(0, 0xD2);
    unique->replicationMode.mode = ReplicationMode::UniqueSessionPeerMode();
    unique->replicationMode.peer = 1;
    in::Delete drop;
    drop.objectRefId = Make(1, 0xD2, 1, true);
    Deliver();
    EXPECT_EQ(networkB->NetInvoke(drop).GetCode(), EResult::Ok);
    NetObject* marked = Object(1, 0xD2);
    ASSERT_NE(marked, nullptr);
    EXPECT_EQ(marked->deletedMark, 1u);
    const S32 again = Make(1, 0xD2, 1, true);
    ASSERT_NE(again, -1);
    EXPECT_EQ(Queued("PeerChannel.ObjectManager.RecreateReplicaUnicast"), 1u);
    const size_t asked = log.lines.size();
    const std::vector<S32> answers = Deliver();
    // The recreate, the deletion, the creation and the replica's answer.
    EXPECT_EQ(answers, (std::vector<S32>{EResult::Ok, EResult::Ok, EResult::Ok, EResult::Ok}));
    std::vector<std::string> sent;
    for (size_t i = asked; i < log.lines.size(); ++i)
        for (const char* line : {"[[M_OUT]] object::DeleteReplicaUnicast: (GUID D2) (SessionPeerId 1)",
                                 "[[M_OUT]] object::CreateReplicaUnicast: (GUID D2) (SessionPeerId 1)"})
            if (log.lines[i].find(line) != std::string::npos)
                sent.push_back(line);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_NE(sent[0].find("DeleteReplica"), std::string::npos);
    EXPECT_NE(sent[1].find("CreateReplica"), std::string::npos);
    EXPECT_EQ(unique->replicationMode.mode, ReplicationMode::UniqueSessionPeerMode());
    EXPECT_EQ(unique->replicationMode.peer, 1);
    NetObject* fresh = Object(1, 0xD2);
    ASSERT_NE(fresh, nullptr);
    const ObjectProxy* proxy = networkB->FindProxyWithHandleId(again);
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->netObject, fresh);
    EXPECT_EQ(fresh->GetState(), NetObject::INITIALIZED);
    EXPECT_EQ(Object(0, 0xD2)->GetNetId(1), fresh->GetNetId(1));

    // Two masters; peer 1's, in simulation-camera mode and published, gives way (smaller minor).
    Make(0, 0xD3, 0, true);
    const S32 camera = Make(1, 0xD3, 0, true);
    wire.queue.clear();
    wire.kinds.clear();
    Object(0, 0xD3)->minorVersion = 2;
    for (S32 peer : {0, 1})
        Object(peer, 0xD3)->migrationSettings.SetResolveMasterConflict(MigrationSettings::Active());
    networkB->FindProxyWithHandleId(camera)->replicationMode.mode = ReplicationMode::SimulationCameraMode();
    networkHalf->PublishMasterObject(*Object(0, 0xD3));
    Deliver();
    EXPECT_TRUE(log.Contains("PeerBroadcastReplicaDeletion SimulationCameraMode (D3) (PeerId 0)"));
    EXPECT_NE(std::find(wire.kinds.begin(), wire.kinds.end(), "broadcast"), wire.kinds.end());
    EXPECT_EQ(Object(1, 0xD3)->GetRole(), NetObject::ROLE_REPLICA);
    EXPECT_EQ(Object(0, 0xD3)->GetRole(), NetObject::ROLE_MASTER);

    // The local peer's persistent id comes with the notice that names the local peer.
    PeerDescriptor self;
    const U8 id[] = {7, 8};
    self.peerGuid.Set(id, 2);
    mainHalf->OnSessionLocalPeerDescriptor(3, self);
    ASSERT_EQ(Common(0).localPersistentId.Count(), 2u);
    EXPECT_EQ(Common(0).localPersistentId[1], 8u);
    // A notice that names no id (its session has no local peer yet) keeps the one known.
    mainHalf->OnSessionLocalPeerDescriptor(3, PeerDescriptor());
    ASSERT_EQ(Common(0).localPersistentId.Count(), 2u);
    EXPECT_EQ(Common(0).localPersistentId[0], 7u);
}

// The simulation cameras decide which peers get a simulation-camera master: the pass after a peer
// becomes relevant routes the master to it and sends the replica's creation, the pass after it
// stops being relevant removes the route and tells the replica; other modes are not touched.
TEST_F(ReplicaPairTest, SimulationCamerasAddAndRemoveReplicas)
{
    struct Cameras : SimulationRelevance
    {
        bool IsRelevant(S32, const NetObject&, U32 peer, bool) noexcept override { return seen && peer == 1; }
        bool seen = false;
    } cameras;
    networkHalf->SetSimulationRelevance(&cameras);
    const S32 handle = Make(0, 0xE1, 0, false, nullptr, "CameraTower");
    in::SetReplicationMode simulation;
    simulation.objectRefId = handle;
    simulation.mode.mode = ReplicationMode::SimulationCameraMode();
    ASSERT_EQ(networkHalf->NetInvoke(simulation).GetCode(), EResult::Ok);
    in::Activate activation;
    activation.objectRefId = handle;
    mainHalf->NetInvoke(activation);
    Pump();
    NetObject* master = Object(0, 0xE1);
    ASSERT_NE(master, nullptr);
    master->hasSimulationCamera = 1;
    EXPECT_FALSE(master->HasRoute(1));
    EXPECT_EQ(Queued("PeerChannel.ObjectManager.CreateReplicaUnicast"), 0u);
    // One simulation update, then the object section of a packet for peer 1.
    const auto pass = [&]
    {
        networkHalf->RunSimulationUpdate();
        BitStream stream(256);
        PackContext context;
        context.sessionPeerId = 1;
        context.budgetBits = 2000;
        networkHalf->SerializeContent(context, stream, true);
    };
    pass();
    EXPECT_FALSE(master->HasRoute(1));
    EXPECT_TRUE(wire.queue.empty());

    cameras.seen = true;
    pass();
    EXPECT_TRUE(
        log.Contains("Object::IsSerializationNeeded_NoAddRoute - NetworkAddReplica (ObjectId E1) (PeerId 1)"));
    EXPECT_TRUE(log.Contains("[[E_IN ]] object::inEvent::AddReplica: (GUID E1) (SessionPeerId 1)"));
    EXPECT_TRUE(master->HasRoute(1));
    ASSERT_EQ(Queued("PeerChannel.ObjectManager.CreateReplicaUnicast"), 1u);
    EXPECT_EQ(wire.queue[0].to, 1);
    Deliver();
    ASSERT_NE(Object(1, 0xE1), nullptr);
    EXPECT_EQ(Object(1, 0xE1)->GetRole(), NetObject::ROLE_REPLICA);
    // Still seen: nothing more is sent.
    pass();
    EXPECT_TRUE(wire.queue.empty());

    cameras.seen = false;
    pass();
    EXPECT_TRUE(
        log.Contains("Object::IsSerializationNeeded_NoRemoveRoute - NetworkRemoveReplica (ObjectId E1) (PeerId 1)"));
    EXPECT_FALSE(master->HasRoute(1));
    ASSERT_EQ(Queued("PeerChannel.ObjectManager.DeleteReplicaUnicast"), 1u);
    Deliver();
    EXPECT_EQ(Object(1, 0xE1), nullptr);
    EXPECT_NE(Object(0, 0xE1), nullptr);

    // The application's own add: refused for a peer without routes and in every-peer mode, taken in
    // manual mode.
    in::AddReplica add;
    add.objectRefId = handle;
    add.peer = 5;
    EXPECT_EQ(networkHalf->NetInvoke(add).GetCode(), EResult::PeerNotPublished);
    EXPECT_TRUE(log.Contains("[[E_IN ]] object::inEvent::AddReplica: Peer not found (ObjectRefId"));
    add.peer = 1;
    const S32 every = Make(0, 0xE2, 0, true);
    Deliver();
    add.objectRefId = every;
    EXPECT_EQ(networkHalf->NetInvoke(add).GetCode(), EResult::Failed);
    EXPECT_TRUE(log.Contains("[[E_IN ]] object::inEvent::AddReplica: Proxy not found(ObjectRefId"));
    networkHalf->FindProxyWithHandleId(handle)->replicationMode.mode = ReplicationMode::ManualMode();
    add.objectRefId = handle;
    wire.queue.clear();
    EXPECT_EQ(networkHalf->NetInvoke(add).GetCode(), EResult::Ok);
    EXPECT_TRUE(master->HasRoute(1));
    EXPECT_EQ(Queued("PeerChannel.ObjectManager.CreateReplicaUnicast"), 1u);
    networkHalf->SetSimulationRelevance(nullptr);
}

// The application's scan of peer 1's objects, through the main half: the answer is given to the
// requester with the request's word and one record per handle, in handle order: a master of its
// own (bound, so this peer is its master), a replica bound to peer 0's master (the versions its
// creation carried), a replica no master has reached yet and a master not yet active (neither
// bound: master -1). No requester is refused with -1000000 and answered nothing; an empty session
// is answered with no records; a requester gone is not an error.
TEST_F(ReplicaPairTest, ScanAnswersOneRecordPerHandleInHandleOrder)
{
    const auto scan = [&](S32 word, S32 requester)
    {
        in::Scan request;
        request.SetReplyTo(requester);
        request.sessionRefId = 4;
        request.requestWord = word;
        app.Clear();
        const EResult forwarded = mainB->NetInvoke(request);
        Pump();
        return forwarded;
    };
    const auto answers = [&]
    {
        std::vector<const object::outEvent::Scan*> found;
        for (const Event* event : app.events)
            if (IsA<object::outEvent::Scan>(*event))
                found.push_back(static_cast<const object::outEvent::Scan*>(event));
        return found;
    };
    EXPECT_EQ(scan(55, app.GetRefId()).GetCode(), EResult::Ok);
    ASSERT_EQ(answers().size(), 1u);
    EXPECT_EQ(answers()[0]->requestWord, 55);
    EXPECT_EQ(answers()[0]->records.Count(), 0u);
    EXPECT_EQ(answers()[0]->objectRefId, -1);
    EXPECT_TRUE(log.Contains("[[E_IN ]] object::inEvent::Scan: "));
    EXPECT_TRUE(log.Contains("[[E_OUT]] object::outEvent::Scan: "));

    // A master whose group instance needs all 64 bits.
    TowerDescriptor own;
    Tower(own, 0x31);
    own.SetGroup(NameId("NetObjectGroup.Towers"));
    own.SetValue(0x100000002ull);
    in::Create create;
    create.SetReplyTo(app.GetRefId());
    create.sessionRefId = 4;
    create.container = &own;
    create.handlerRefId = app.GetRefId();
    app.Clear();
    mainB->NetInvoke(create);
    Pump();
    const S32 master = LastCreated();
    ASSERT_NE(master, -1);
    in::Activate activation;
    activation.objectRefId = master;
    mainB->NetInvoke(activation);
    Pump();
    // Peer 0's master 0x22 at version 3.9, as its creation tells peer 1.
    CreateReplicaEvent creation;
    TowerDescriptor theirs;
    Tower(theirs, 0x22);
    creation.descriptor.Set(&theirs);
    creation.masterNetId.Set(9);
    creation.majorVersion.Set(3);
    creation.minorVersion.Set(9);
    creation.cookie.Set(1);
    ASSERT_EQ(Receive(*networkB, 0, "PeerChannel.ObjectManager.CreateReplicaUnicast", creation), EResult::Ok);
    const S32 replica = Make(1, 0x22, 1, true, "NetObjectGroup.Towers");
    const S32 waiting = Make(1, 0x40, 1, true);
    const S32 inactive = Make(1, 0x32, 0, false);
    for (const S32 handle : {replica, waiting, inactive})
        ASSERT_NE(handle, -1);

    struct Expected
    {
        S32 handle;
        U8 guid;
        S32 masterPeerId;
        const char* group;
        U64 instance;
        U32 role;
        U16 major;
        U16 minor;
    };
    std::vector<Expected> expected = {
        {master, 0x31, 1, "NetObjectGroup.Towers", 0x100000002ull, 0, 0, 0},
        {replica, 0x22, 0, "NetObjectGroup.Towers", 1, 1, 3, 9},
        {waiting, 0x40, -1, "NetObjectGroup.Default", 0, 1, 0, 0},
        {inactive, 0x32, -1, "NetObjectGroup.Default", 0, 0, 0, 0},
    };
    std::sort(expected.begin(), expected.end(),
              [](const Expected& a, const Expected& b) { return U32(a.handle) < U32(b.handle); });
    EXPECT_EQ(scan(-1, app.GetRefId()).GetCode(), EResult::Ok);
    ASSERT_EQ(answers().size(), 1u);
    const object::outEvent::Scan& answer = *answers()[0];
    EXPECT_EQ(answer.requestWord, -1);
    ASSERT_EQ(answer.records.Count(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const object::outEvent::Scan::Record& record = answer.records[U32(i)];
        const Expected& want = expected[i];
        SCOPED_TRACE(want.guid);
        EXPECT_EQ(record.objectRefId, want.handle);
        EXPECT_EQ(record.localPeerId, 1);
        EXPECT_EQ(record.masterPeerId, want.masterPeerId);
        EXPECT_EQ(record.objectType, NameId("Tower"));
        EXPECT_EQ(record.guid, ObjectGUID(&want.guid, 1));
        EXPECT_EQ(record.groupType, NameId(want.group));
        EXPECT_EQ(record.groupInstance, want.instance);
        EXPECT_EQ(record.role, want.role);
        EXPECT_EQ(record.majorVersion, want.major);
        EXPECT_EQ(record.minorVersion, want.minor);
    }

    // No requester: refused, nothing answered (also when the main half forwards it).
    in::Scan unanswered;
    unanswered.sessionRefId = 4;
    EXPECT_EQ(networkB->NetInvoke(unanswered).GetCode(), EResult::Failed);
    scan(3, -1);
    EXPECT_TRUE(answers().empty());
    // A requester that is gone: the scan still succeeds.
    unanswered.SetReplyTo(0x7FFF0000);
    EXPECT_EQ(networkB->NetInvoke(unanswered).GetCode(), EResult::Ok);
    Pump();
    EXPECT_TRUE(answers().empty());
}

namespace
{
class ObjectManagerThreadTest : public ObjectManagerTest
{
protected:
    ObjectManagerThreadTest() { threaded = true; }

    // Runs the main thread's dispatcher until the condition holds or the test's time runs out.
    template <class Condition>
    bool WaitFor(Condition condition)
    {
        const auto end = TestSupport::fTestDeadline();
        while (!condition())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            core->Update();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        return true;
    }
    // The answers the application heard with the cookie's tag.
    size_t Answers(U32 tag, S32 code)
    {
        size_t count = 0;
        for (const Event* event : app.events)
            if (IsA<ResultEvent>(*event) && event->GetOperationTag() == tag &&
                static_cast<const ResultEvent&>(*event).GetResult().GetCode() == code)
                ++count;
        return count;
    }
};
} // namespace

// Two sessions' objects are created, activated and deleted from the main thread while the network
// thread handles them; the main update and memento requests touch the tables meanwhile (run
// under tsan).
TEST_F(ObjectManagerThreadTest, TwoSessionsCreateUseAndDeleteObjectsWhileTheNetworkThreadRuns)
{
    constexpr U32 OBJECTS = 60;
    CoreImplMain& main = core->GetHolder().GetMain();
    ObjectManager_Main* mains[2] = {};
    ObjectManager_Network* networks[2] = {};
    // Sessions open under the engine lock, as the stream packer opens them.
    main.Lock();
    for (U32 i = 0; i < 2; ++i)
    {
        mains[i] = NewObject<ObjectManager_Main>(S32(i + 1), managerSettings);
        networks[i] = NewObject<ObjectManager_Network>(S32(i + 1), managerSettings.networkCore, &registry(),
                                                       managerSettings.owner);
        mains[i]->Link(networks[i]);
    }
    main.Unlock();

    std::vector<std::unique_ptr<TowerDescriptor>> towers;
    for (U32 round = 0; round < 3; ++round)
    {
        app.Clear();
        // Create: 1, activate: 2, use: 3, delete: 4 in the cookie's tag; the object in the user data.
        for (U32 n = 0; n < OBJECTS; ++n)
        {
            auto tower = std::make_unique<TowerDescriptor>();
            const U8 guid[2] = {U8(round), U8(n)};
            tower->SetObjectType(NameId("Tower"));
            tower->SetGuid(guid, 2);
            in::Create request;
            request.SetReplyTo(app.GetRefId());
            request.SetCookie(MakeCookie(1, n));
            request.sessionRefId = S32(n % 2 + 1);
            request.container = tower.get();
            request.handlerRefId = app.GetRefId();
            EXPECT_GE(mains[n % 2]->NetInvoke(request).GetCode(), EResult::Ok);
            towers.push_back(std::move(tower));
        }
        std::vector<S32> ids(OBJECTS, -1);
        ASSERT_TRUE(WaitFor([&] { return app.Count<object::resultEvent::Create>() == OBJECTS; }));
        for (const Event* event : app.events)
            if (IsA<object::resultEvent::Create>(*event))
            {
                const auto& result = static_cast<const object::resultEvent::Create&>(*event);
                EXPECT_EQ(result.GetResult().GetCode(), EResult::Ok);
                ids[event->GetUserData()] = result.objectRefId;
            }
        const auto each = [&](U32 tag, auto make)
        {
            for (U32 n = 0; n < OBJECTS; ++n)
            {
                auto request = make();
                request.SetReplyTo(app.GetRefId());
                request.SetCookie(MakeCookie(tag, n));
                request.objectRefId = ids[n];
                EXPECT_GE(mains[n % 2]->NetInvoke(request).GetCode(), EResult::Ok);
                if (n % 8 != 0)
                    continue;
                for (ObjectManager_Main* half : mains)
                {
                    EXPECT_EQ(half->Update().GetCode(), EResult::Ok);
                }
            }
        };
        each(2, [] { return in::Activate(); });
        ASSERT_TRUE(WaitFor([&] { return Answers(2, EResult::Ok) == OBJECTS; }));
        each(3,
             []
             {
                 in::SynchronizeMemento sync;
                 sync.entryId = NameId::FromId(5);
                 return sync;
             });
        each(3, [] { return in::Refresh(); });
        main.Lock();
        EXPECT_EQ(mains[0]->GetCommon()->GetObjectCount() + mains[1]->GetCommon()->GetObjectCount(), OBJECTS);
        main.Unlock();
        each(4, [] { return in::Delete(); });
        ASSERT_TRUE(WaitFor([&] { return Answers(4, EResult::Ok) == OBJECTS; }));
        main.Lock();
        for (U32 i = 0; i < 2; ++i)
        {
            EXPECT_EQ(mains[i]->GetCommon()->GetObjectCount(), 0u);
            EXPECT_EQ(networks[i]->GetProxyCount(), 0u);
        }
        main.Unlock();
    }
    main.Lock();
    for (U32 i = 0; i < 2; ++i)
    {
        mains[i]->OnSessionLeave(S32(i + 1));
        DeleteObject(mains[i]);
        DeleteObject(networks[i]);
    }
    main.Unlock();
    towers.clear();
}
} // namespace nimbral::sonvel

namespace nimbral::sonvel
{
// The object side's session rule: creations and scans by their session field, observer requests
// by their base's session, other object requests by bits 21 to 27 of the object reference id.
TEST(ObjectSessionRuleTest, RequestsFindTheirSession)
{
    StreamElementRule rule;
    rule.kind = StreamElementKind::MainObject;
    in::Create create;
    create.sessionRefId = 4;
    in::Scan scan;
    scan.sessionRefId = 7;
    objectObserver::inEvent::AddGroupObserver add;
    add.sessionRefId = 9;
    in::Delete remove;
    remove.objectRefId = S32((3u << 21) | 0x80000011u);
    // A delete by descriptor names no object: its own session field routes it.
    in::DeleteWithDescriptor byDescriptor;
    byDescriptor.sessionRefId = 5;
    peerChannel::inEvent::AddChannelHandler other;
    other.sessionRefId = 2;
    EXPECT_EQ(rule.GetEventSessionIndex(byDescriptor), 5);
    EXPECT_EQ(rule.GetEventSessionIndex(create), 4);
    EXPECT_EQ(rule.GetEventSessionIndex(scan), 7);
    EXPECT_EQ(rule.GetEventSessionIndex(add), 9);
    EXPECT_EQ(rule.GetEventSessionIndex(remove), 3);
    EXPECT_EQ(rule.GetEventSessionIndex(other), -1);
}
} // namespace nimbral::sonvel

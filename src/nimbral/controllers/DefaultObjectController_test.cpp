/*
 * Drives the object controller, its handlers and its mementos against a recording engine, and
 * checks the requests they post and the state they keep. Requests reach the record through the
 * engine's queue, and Deliver sends an event back to a reference id: that of a relayer, the
 * controller or a handler's adapter. A recorded line reads as name, reply target, tag and user
 * data, so "Create 12/1/0" is request 1 to be answered to handler 12. The tag of a creation pairs
 * its result with the pending handler.
 */
#include "nimbral/controllers/DefaultObjectController.hpp"
#include "nimbral/controllers/ObjectMemento.hpp"
#include "nimbral/data/ObjectFactory.hpp"
#include "nimbral/sonvel/descriptors/DefaultPlayer.hpp"
#include "nimbral/testing/RecordingEngine.hpp"

#include "vorn/testing/LeakChecked.hpp"

namespace nimbral
{
namespace
{
using ObjectControllerTest = Vorn::Testing::LeakChecked;
using Testing::RecordingEngine;
namespace objectIn = sonvel::object::inEvent;
namespace objectOut = sonvel::object::outEvent;

// The default constructor lets the factory make an empty descriptor, which AssignFrom then fills.
// TowerDescriptor(1) has the one-byte GUID {1}, the key by which DeleteObject finds the object
// later.
class TowerDescriptor : public sonvel::ObjectDescriptor
{
public:
    NIMBRAL_DYNAMIC_TYPE(TowerDescriptor, "TowerDescriptor", sonvel::ObjectDescriptor)
    TowerDescriptor() noexcept = default;
    explicit TowerDescriptor(U8 firstKey) noexcept { SetGuid(&firstKey, 1); }
};

ByteVector ObjectKey(U8 key)
{
    ByteVector bytes;
    bytes.PushBack(key);
    return bytes;
}

// The engine with the tower class registered, a started object controller and a relayer.
struct ObjectScope
{
    // The relayer is built from the engine's core, so engine must stay declared before it; the
    // order of declaration decides, not the initializer list.
    ObjectScope() : relayer(engine.GetCore())
    {
        // This comes before any creation, because a handler asks the factory for its container in
        // its constructor. Without the entry the container stays null.
        RegisterDefaultEngineFactoryEntry<TowerDescriptor>();
        controller.Init(&engine.GetCore(), nullptr, nullptr, nullptr);
        controller.Startup(nullptr);
    }
    // Teardown runs while all three members still exist; they go afterwards in reverse order:
    // relayer, controller, engine.
    ~ObjectScope() { controller.Teardown(); }
    // The creation result for a request, through the relayer.
    void Created(U32 requestId, S32 result, S32 objectRefId)
    {
        // The cookie repeats what the posted Create carried: the request id as tag and 0 as user
        // data, "/1/0" for request 1.
        sonvel::object::resultEvent::Create created(result, MakeCookie(requestId, 0));
        created.objectRefId = objectRefId;
        engine.Deliver(created, relayer.GetRefId());
    }
    RecordingEngine engine;
    DefaultObjectController controller;
    ResultRelayer relayer;
};

TEST_F(ObjectControllerTest, CreationsTakeRequestIdsAndKeepTheCreatedObjects)
{
    ObjectScope scope;
    const TowerDescriptor first(1), second(2);
    ASSERT_GE(scope.controller.CreateObject(scope.relayer, 21, 0, first).GetCode(), EResult::Ok);
    ASSERT_GE(scope.controller.CreateObject(scope.relayer, 21, 1, second).GetCode(), EResult::Ok);
    // CreateObject arms the relayer with the controller, which is how a result delivered to the
    // relayer gets to the controller.
    EXPECT_EQ(scope.relayer.GetTarget(), &scope.controller);
    scope.engine.Pump();
    const std::string reply = " " + std::to_string(scope.relayer.GetRefId());
    EXPECT_EQ(scope.engine.Lines(),
              (std::vector<std::string>{"Create" + reply + "/1/0", "Create" + reply + "/2/0"}));
    // A handler without a result is looked up by request id. The pointer is kept to show that the
    // very same handler is filed under session 21 and object 500 later.
    DefaultObjectHandler* master = scope.controller.FindPending(1);
    ASSERT_NE(master, nullptr);
    const auto* create = scope.engine.Request<objectIn::Create>(0);
    EXPECT_EQ(create->sessionRefId, 21);
    EXPECT_EQ(create->role, 0u);
    EXPECT_EQ(create->handlerRefId, master->GetAdapter().GetRefId());
    // The handler's container is a copy of the descriptor made by the engine's factory.
    ASSERT_NE(create->container, nullptr);
    EXPECT_NE(create->container, &first);
    EXPECT_TRUE(IsA<TowerDescriptor>(*create->container));
    const auto* copy = static_cast<const TowerDescriptor*>(create->container);
    EXPECT_TRUE(copy->GetGuid().GetCount() == 1 && copy->GetGuid().GetData()[0] == 1);
    // The record starts anew, so the indices 0 to 2 further down count the requests that the
    // creation results bring about.
    scope.engine.Forget();

    // The master sets its modes and activates; a failed creation leaves nothing.
    scope.Created(1, EResult::Ok, 500);
    // The failed result carries an object id too. The result code decides, so 501 must not turn up
    // in FindObject.
    scope.Created(2, EResult::Failed, 501);
    EXPECT_EQ(scope.controller.GetPendingCount(), 0u);
    EXPECT_EQ(scope.controller.FindObject(21, 500), master);
    EXPECT_EQ(scope.controller.FindObject(21, 501), nullptr);
    EXPECT_EQ(master->GetObjectRefId(), 500);
    EXPECT_EQ(master->GetMasterPeer(), 0);
    // The handler's own requests are answered to its adapter with tag -2 and user data -1, which
    // cannot be mistaken for a creation's request id such as 1 or 2.
    const std::string own = " " + std::to_string(master->GetAdapter().GetRefId()) + "/-2/-1";
    EXPECT_EQ(scope.engine.Lines(), (std::vector<std::string>{"SetReplicationMode" + own,
                                                              "SetMigrationMode" + own, "Activate" + own}));
    const sonvel::MigrationSettings& migration = scope.engine.Request<objectIn::SetMigrationMode>(1)->mode;
    const NameId active("ObjectMigrationMode.Active");
    EXPECT_EQ(migration.GetGiveMasterRole(), active);
    EXPECT_EQ(migration.GetAcquireMasterRole(), active);
    EXPECT_EQ(migration.GetReplaceGoneMaster(), active);
    EXPECT_EQ(migration.GetResolveMasterConflict(), active);
    // The two flags come from the second arguments in GetMigrationMode: true for giving the master
    // role away, false for replacing a gone master.
    EXPECT_TRUE(migration.GetAutoAcceptGiveMasterRole());
    EXPECT_FALSE(migration.GetAutoAcceptReplaceGoneMasterStatus());
    EXPECT_EQ(scope.engine.Request<objectIn::Activate>(2)->objectRefId, 500);
    scope.engine.Forget();

    // Deleting: an unknown session fails, an unknown key posts nothing, the object's key deletes it.
    EXPECT_EQ(scope.controller.DeleteObject(scope.relayer, 99, ObjectKey(1), false).GetCode(),
              EResult::Failed);
    EXPECT_EQ(scope.controller.DeleteObject(scope.relayer, 21, ObjectKey(7), false).GetCode(), EResult::Ok);
    scope.engine.Pump();
    EXPECT_EQ(scope.engine.Count(), 0u);
    EXPECT_GE(scope.controller.DeleteObject(scope.relayer, 21, ObjectKey(1), true).GetCode(), EResult::Ok);
    scope.engine.Pump();
    // The object is named by its descriptor's GUID, not by its reference id.
    const auto* byDescriptor = scope.engine.Request<objectIn::DeleteWithDescriptor>(0);
    ASSERT_NE(byDescriptor, nullptr);
    EXPECT_EQ(byDescriptor->objectRefId, -1);
    EXPECT_EQ(byDescriptor->sessionRefId, 21);
    ASSERT_NE(byDescriptor->descriptor.Get(), nullptr);
    const auto& named = static_cast<const TowerDescriptor&>(*byDescriptor->descriptor.Get());
    EXPECT_TRUE(named.GetGuid().GetCount() == 1 && named.GetGuid().GetData()[0] == 1);
    // The handler leaves the controller as soon as its deletion is posted, before any result is
    // delivered. The master pointer must not be used after this.
    EXPECT_EQ(scope.controller.FindObject(21, 500), nullptr);

    // Without an engine a creation cannot be posted: its handler goes at once.
    SonvelDestroyEngine();
    EXPECT_EQ(scope.controller.CreateObject(scope.relayer, 21, 0, first).GetCode(), EResult::Failed);
    EXPECT_EQ(scope.controller.GetPendingCount(), 0u);
    // Ids are not handed back: nothing is pending, yet the counter that gave 1 and 2 to the first
    // creations stands at 4.
    EXPECT_EQ(scope.controller.GetNextRequestId(), 4u);
}

TEST_F(ObjectControllerTest, SessionsAndReplicas)
{
    ObjectScope scope;
    // The three requests get the ids 1, 2 and 3. Results follow for 1 and 2, and the replica made
    // further down gets id 4.
    scope.controller.CreateObject(scope.relayer, 21, 0, TowerDescriptor(1));
    scope.controller.CreateObject(scope.relayer, 22, 0, TowerDescriptor(2));
    scope.controller.CreateObject(scope.relayer, 21, 0, TowerDescriptor(3)); // still pending at shutdown
    scope.Created(1, EResult::Ok, 500);
    scope.Created(2, EResult::Ok, 600);
    // Object 500 goes with session 21, while object 600 has to stay, as it belongs to session 22.
    scope.controller.GetSessionListener().OnSessionRemoved(21);
    EXPECT_EQ(scope.controller.GetObjectCount(21), 0u);
    EXPECT_EQ(scope.controller.GetObjectCount(22), 1u);
    scope.engine.Forget();

    // Another peer's replica: made by the game's factory, created with the controller as reply.
    scope.controller.SetReplicaFactory(
        [](DefaultObjectController& controller, S32 sessionRefId, const sonvel::ObjectDescriptor& descriptor,
           void*)
        {
            // The controller takes over the returned handler. It starts as a replica, so its
            // creation result will activate it without setting any modes.
            return NewObject<DefaultObjectHandler>(*controller.GetCore(), sessionRefId, -1, descriptor,
                                                   DefaultObjectHandler::ROLE_REPLICA);
        },
        nullptr);
    sonvel::objectObserver::outEvent::Discovered replica;
    replica.sessionRefId = 22;
    scope.engine.Deliver(replica, scope.controller.GetObserverAdapter().GetRefId());
    ASSERT_EQ(scope.engine.Count(), 1u);
    const auto* create = scope.engine.Request<objectIn::Create>(0);
    EXPECT_EQ(create->role, 1u);
    // Nobody asked for this object through a relayer, so the result comes straight to the
    // controller, with request id 4 as the tag to match.
    EXPECT_EQ(create->GetReplyTo(), scope.controller.GetRefId());
    EXPECT_EQ(create->GetOperationTag(), 4u);
    sonvel::object::resultEvent::Create created(EResult::Ok, MakeCookie(4, 0));
    created.objectRefId = 700;
    scope.engine.Deliver(created, scope.controller.GetRefId());
    DefaultObjectHandler* handler = scope.controller.FindObject(22, 700);
    ASSERT_NE(handler, nullptr);
    // OnCreated fills in the master peer for a master only. A replica stays at -1 until an event
    // such as MasterResolved names the peer.
    EXPECT_EQ(handler->GetMasterPeer(), -1);
    scope.engine.Forget();

    sonvel::objectObserver::outEvent::Gone gone;
    gone.sessionRefId = 22;
    gone.objectRefId = 700;
    scope.engine.Deliver(gone, scope.controller.GetObserverAdapter().GetRefId());
    EXPECT_EQ(scope.controller.FindObject(22, 700), nullptr);
    // Lines prints the reference id it is given as "self". The replica is deleted by object
    // reference, with the controller itself as reply target.
    EXPECT_EQ(scope.engine.Lines(scope.controller.GetRefId()),
              (std::vector<std::string>{"Delete self/-2/-1"}));

    // A controller event it does not know.
    Event other;
    EXPECT_EQ(scope.controller.OnEvent(other).GetCode(), EResult::NotImplemented);
}

// A session that fails takes its objects with it while a send of its master is still waiting for
// the engine's answer; the answer that comes later finds the relayer only.
TEST_F(ObjectControllerTest, AnswerToASendOfAnObjectItsSessionTookReachesOnlyTheRelayer)
{
    ObjectScope scope;
    scope.controller.CreateObject(scope.relayer, 21, 0, TowerDescriptor(1));
    scope.Created(1, EResult::Ok, 500);
    DefaultObjectHandler* master = scope.controller.FindObject(21, 500);
    ASSERT_NE(master, nullptr);
    // The send gets a relayer of its own, since the one in the scope is already armed with the
    // controller.
    ResultRelayer send(scope.engine.GetCore());
    int completions = 0;
    send.SetCompletionCallback([](ResultRelayer&, void* count) { ++*static_cast<int*>(count); },
                               &completions);
    // The engine takes the send and answers later.
    scope.engine.answer = [](Event& request) { return IsA<objectIn::SendMasterBroadcast>(request); };
    // The send makes the master's adapter the target of the relayer. The adapter is a member of
    // the handler and dies with it, so this link must not outlive the session.
    ASSERT_GE(master->SendMasterBroadcast(send, 33, nullptr).GetCode(), EResult::Ok);
    scope.engine.Pump();
    ASSERT_NE(scope.engine.Last<objectIn::SendMasterBroadcast>(), nullptr);

    // From here on master dangles; the checks below use the session's count and the relayer
    // instead.
    scope.controller.GetSessionListener().OnSessionRemoved(21);
    ASSERT_EQ(scope.controller.GetObjectCount(21), 0u);
    // Requests sent through a relayer are posted with cookie 0, so the late answer carries 0 as
    // well.
    ResultEvent late(EResult::Failed, 0);
    scope.engine.Deliver(late, send.GetRefId());
    EXPECT_EQ(send.GetResult().GetCode(), EResult::Failed);
    // A target still set here would point into the destroyed handler. The completion callback runs
    // all the same, exactly once.
    EXPECT_EQ(send.GetTarget(), nullptr);
    EXPECT_EQ(completions, 1);
}

// A notification from the engine, through the handler's adapter.
template <class T>
void ObjectNotify(RecordingEngine& engine, DefaultObjectHandler& handler, S32 peer)
{
    // T must be an event with a peer field. The tests pass -1 where the handler does not read the
    // peer.
    T event;
    event.peer = peer;
    engine.Deliver(event, handler.GetAdapter().GetRefId());
}

TEST_F(ObjectControllerTest, HandlerFollowsTheMasterRole)
{
    // There is no controller here. The handler stands on the stack after the engine, because its
    // destructor still takes the adapter out of the engine's core.
    RecordingEngine engine;
    DefaultObjectHandler handler(engine.GetCore(), 21, -1, TowerDescriptor(1),
                                 DefaultObjectHandler::ROLE_REPLICA);
    EXPECT_EQ(handler.GetContainer(), nullptr); // no factory entry for the class
    // Peers 3 and 4 enter as not ready, 3 becomes ready and 4 is erased, which leaves one entry:
    // peer 3, ready.
    ObjectNotify<objectOut::ReplicaResolved>(engine, handler, 3);
    ObjectNotify<objectOut::ReplicaResolved>(engine, handler, 4);
    ObjectNotify<objectOut::ResolvedReplicaReady>(engine, handler, 3);
    ObjectNotify<objectOut::ReplicaGone>(engine, handler, 4);
    ASSERT_EQ(handler.GetReplicas().Count(), 1u);
    EXPECT_TRUE(handler.GetReplicas().Find(3)->second.ready);
    ObjectNotify<objectOut::MasterResolved>(engine, handler, 7);
    ObjectNotify<objectOut::Ready>(engine, handler, -1);
    EXPECT_EQ(handler.GetMasterPeer(), 7);
    EXPECT_TRUE(handler.IsReady());

    // Taking over the role replaces master peer 7 with 0 and clears the ready flag, so the handler
    // waits for another Ready.
    ObjectNotify<objectOut::MasterRoleAcquired>(engine, handler, -1);
    EXPECT_EQ(handler.GetRole(), DefaultObjectHandler::ROLE_MASTER);
    EXPECT_EQ(handler.GetMasterPeer(), 0);
    EXPECT_FALSE(handler.IsReady());
    ObjectNotify<objectOut::MasterRoleLost>(engine, handler, -1);
    EXPECT_EQ(handler.GetRole(), DefaultObjectHandler::ROLE_REPLICA);
    EXPECT_EQ(handler.GetMasterPeer(), -1);
    // Peer 3 was still in the map while the handler was master; losing the role is what clears it.
    EXPECT_EQ(handler.GetReplicas().Count(), 0u);
    ObjectNotify<objectOut::MasterRoleMigrated>(engine, handler, 5);
    EXPECT_EQ(handler.GetMasterPeer(), 5);

    engine.Forget();
    // Each offer is accepted with a request of the handler's own, without a look at its role or at
    // the peer in the event.
    ObjectNotify<objectOut::GiveMasterRole>(engine, handler, 5);
    ObjectNotify<objectOut::ReplaceGoneMaster>(engine, handler, 5);
    engine.Pump();
    const std::string own = " self/-2/-1";
    EXPECT_EQ(
        engine.Lines(handler.GetAdapter().GetRefId()),
        (std::vector<std::string>{"AcceptGiveMasterRole" + own, "AcceptReplaceGoneMasterCandidacy" + own}));

    // Requests arm the relayer with the adapter.
    ResultRelayer relayer(engine.GetCore());
    engine.Forget();
    // A null container is allowed: the message goes out with its entry id 33 and no data.
    handler.SendMasterUnicast(relayer, 5, 33, nullptr);
    engine.Pump();
    EXPECT_EQ(relayer.GetTarget(), &handler.GetAdapter());
    ASSERT_NE(engine.Request<objectIn::SendMasterUnicast>(0), nullptr);
    EXPECT_EQ(engine.Request<objectIn::SendMasterUnicast>(0)->entryId.GetId(), 33u);

    Event other;
    EXPECT_EQ(handler.GetAdapter().OnEvent(other).GetCode(), EResult::NotImplemented);
    sonvel::object::outFunc::WriteMemento write;
    EXPECT_EQ(handler.GetAdapter().OnSyncEvent(CallRecord{}, &write).GetCode(), EResult::Ok);
    EXPECT_EQ(handler.GetAdapter().OnSyncEvent(CallRecord{}, &other).GetCode(), EResult::NotImplemented);
    // A binding built without a handler has nowhere to pass an event and answers Failed, unlike a
    // bound one, which answers NotImplemented to an unknown event.
    sonvel::ObjectHandlerBinding lone;
    EXPECT_EQ(lone.OnEvent(other).GetCode(), EResult::Failed);
}
// The master sends a memento again only when it changed; a replica never does.
TEST_F(ObjectControllerTest, MementoSynchronisesOnChange)
{
    RecordingEngine engine;
    RegisterDefaultFactoryEntry<DefaultPlayer>(sonvel::GetEngineInstance()->GetFactory());
    DefaultObjectHandler master(engine.GetCore(), 21, -1, TowerDescriptor(1),
                                DefaultObjectHandler::ROLE_MASTER);
    DefaultPlayer state;
    state.value.Set(5);
    {
        ObjectMemento memento;
        // For a master the memento keeps a copy of the state to compare with. Both hold 5 at
        // first, so the first Update posts nothing.
        ASSERT_EQ(memento.Init(3, &master, 0, 0, &state).GetCode(), EResult::Ok);
        ASSERT_NE(memento.GetStored(), nullptr);
        EXPECT_NE(memento.GetStored(), &state);
        EXPECT_EQ(memento.Update().GetCode(), EResult::Ok);
        engine.Pump();
        EXPECT_EQ(engine.Count(), 0u);
        // The first Update finds 6 against the stored 5, posts a request and stores 6. The second
        // compares 6 with 6 and stays quiet, so two calls make one request.
        state.value.Set(6);
        memento.Update();
        memento.Update();
        engine.Pump();
        ASSERT_EQ(engine.Count(), 1u);
        ASSERT_NE(engine.Request<objectIn::SynchronizeMemento>(0), nullptr);
        EXPECT_EQ(engine.Request<objectIn::SynchronizeMemento>(0)->entryId.GetId(), 3u);
        EXPECT_EQ(static_cast<DefaultPlayer*>(memento.GetStored())->value.Get(), 6u);
    }
    engine.Forget();
    DefaultObjectHandler replica(engine.GetCore(), 21, -1, TowerDescriptor(2),
                                 DefaultObjectHandler::ROLE_REPLICA);
    ObjectMemento read;
    ASSERT_EQ(read.Init(3, &replica, 0, 0, &state).GetCode(), EResult::Ok);
    // For a replica the memento works on the caller's object itself and keeps no copy.
    EXPECT_EQ(read.GetStored(), &state);
    EXPECT_EQ(read.Synchronize().GetCode(), EResult::Failed);
    engine.Pump();
    EXPECT_EQ(engine.Count(), 0u);
}
} // namespace
} // namespace nimbral

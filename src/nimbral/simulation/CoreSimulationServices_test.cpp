/*
 * Drives the services against a started core, with recording handlers in the places of the engine,
 * the reply handler and a camera state listener. The calls are tried first without a core, then
 * without a request handler, then with both. The recorded events are afterwards read by position,
 * so the checks depend on the order in which the requests were made. Nothing pumps or waits
 * between a call and its check, so delivery has to happen on the test's own thread.
 */
#include "nimbral/simulation/CoreSimulationServices.hpp"

#include "nimbral/core/Core.hpp"
#include "nimbral/core/CoreImplMain.hpp"
#include "nimbral/simulation/ObjectSimulationManager_Network.hpp"
#include "nimbral/sonvel/events/ObjectEvents.hpp"
#include "nimbral/sonvel/events/ObjectObserverEvents.hpp"
#include "nimbral/testing/PeerManagerHost.hpp"

#include "vorn/startup/StartUp.hpp"

#include <gtest/gtest.h>

#include <string>

namespace nimbral::sonvel
{
namespace
{
// The cast is unchecked: the caller must name the type that was really recorded at that index,
// which follows from the order of the calls.
template <class T>
const T& Nth(const Testing::RecordingHandler& handler, size_t index)
{
    return static_cast<const T&>(*handler.events.at(index));
}

// Without a core, or without the engine's request handler, nothing is asked. With both, the
// camera's object is asked for as the application asks for one: its role is the creation mark, its
// notifications go to the camera, its answer to the reply handler with the request tag as cookie,
// and it carries its own copy of the descriptor. Activation, deletion, the camera group's observer
// (heard by the reply handler) and the shape overrides (the two message entries) follow; answers
// reach their requester, a camera state the handler of this thread at once, and a state handler's
// registration goes.
TEST(CoreSimulationServicesTest, RequestsGoToTheEngineAsTheApplicationsDo)
{
    // Declared first so that it is destroyed last, after the services and the descriptor.
    Vorn::StartUp vorn;
    CoreSimulationServices services;
    ObjectDescriptor descriptor;
    // The name and the two numbers come back further down as the guid "Cam#3.9".
    ObjectSimulationManager_Network::MakeCameraDescriptor(descriptor, "Cam", 3, 9);
    SimulationCameraEntry entry;
    // With no core set, both requests stop at the first check in Request. The entry has no camera
    // yet, which does not matter because nothing is sent.
    EXPECT_EQ(services.CreateCameraObject(1, entry, descriptor, 5, 0).GetCode(), EResult::Failed);
    EXPECT_EQ(services.AddCameraObserver(1).GetCode(), EResult::Failed);
    EXPECT_EQ(services.GetShapeSender(), static_cast<ObjectShapeSender*>(&services));

    Core* core = CreateCore();
    ASSERT_NE(core, nullptr);
    CoreSettings settings;
    settings.useNetworkThread = 0;
    ASSERT_EQ(core->Startup(settings).GetCode(), EResult::Ok);
    CoreImplMain& main = core->GetHolder().GetMain();
    {
        // Three separate recorders, so an event sent to the wrong handler shows up as a wrong
        // count or type. The inner scope ends their lives, and the camera's, before the core is
        // destroyed.
        Testing::RecordingHandler engine, replies, states;
        for (Handler* handler : {static_cast<Handler*>(&engine), static_cast<Handler*>(&replies),
                                 static_cast<Handler*>(&states)})
            ASSERT_EQ(main.AddHandler(handler).GetCode(), EResult::Ok);
        services.SetCore(&main);
        // The core is there but the request handler is still -1. The engine recorder is already
        // registered, so the count of seven below also shows that this call sent nothing.
        EXPECT_EQ(services.ActivateObject(4).GetCode(), EResult::Failed);
        services.SetRequestHandler(engine.GetRefId());
        services.SetReplyHandler(replies.GetRefId());
        SimulationCamera camera(nullptr, 1);
        // Attached before the request, because the creation must carry this camera's reference id.
        ASSERT_EQ(camera.AttachCore(&main, -1).GetCode(), EResult::Ok);
        entry.camera = &camera;
        // 1073741824 + 7 = 1073741831, a value that could not be mistaken for one of the small ids
        // used here.
        const U64 tag = (U64(1) << 30) + 7;
        EXPECT_EQ(services.CreateCameraObject(1, entry, descriptor, tag, 1).GetCode(), EResult::Ok);
        // Changed after the request on purpose: the recorded creation must still show the old
        // group, which proves that the descriptor was copied and not pointed at.
        descriptor.SetGroup(NameId("Changed.Later"));
        EXPECT_EQ(services.ActivateObject(4).GetCode(), EResult::Ok);
        EXPECT_EQ(services.DeleteObject(4).GetCode(), EResult::Ok);
        EXPECT_EQ(services.AddCameraObserver(1).GetCode(), EResult::Ok);
        EXPECT_EQ(services.RemoveCameraObserver(1).GetCode(), EResult::Ok);
        ObjectShapeMessage shape;
        shape.objectType.Set(NameId("Tank"));
        EXPECT_EQ(services.Broadcast(4, shape).GetCode(), EResult::Ok);
        EXPECT_EQ(services.Unicast(4, 2, shape).GetCode(), EResult::Ok);
        // One each for create, activate, delete, add observer, remove observer, broadcast and
        // unicast, at indices 0 to 6. It is an assertion because the reads below rely on those
        // positions.
        ASSERT_EQ(engine.events.size(), 7u);

        const auto& create = Nth<object::inEvent::Create>(engine, 0);
        EXPECT_EQ(create.sessionRefId, 1);
        // The last argument of CreateCameraObject, the creation mark 1, arrives as the role.
        EXPECT_EQ(create.role, 1);
        EXPECT_EQ(create.handlerRefId, camera.GetRefId());
        EXPECT_EQ(create.GetReplyTo(), replies.GetRefId());
        EXPECT_EQ(create.GetCookie(), tag);
        ASSERT_NE(create.container, nullptr);
        // A different address shows that the event no longer refers to the test's own descriptor.
        ASSERT_NE(create.container, &descriptor);
        const auto& copy = static_cast<const ObjectDescriptor&>(*create.container);
        EXPECT_EQ(copy.GetGroup(), NameId("NetObjectGroup.NetSimulationCamera"));
        // The guid is bytes with a count, so the string is built from both and not from a
        // terminator.
        EXPECT_EQ(
            std::string(reinterpret_cast<const char*>(copy.GetGuid().GetData()), copy.GetGuid().GetCount()),
            "Cam#3.9");
        EXPECT_EQ(Nth<object::inEvent::Activate>(engine, 1).objectRefId, 4);
        EXPECT_EQ(Nth<object::inEvent::Delete>(engine, 2).objectRefId, 4);
        const auto& add = Nth<objectObserver::inEvent::AddGroupObserver>(engine, 3);
        const auto& remove = Nth<objectObserver::inEvent::RemoveGroupObserver>(engine, 4);
        for (const auto* observer : {static_cast<const objectObserver::inEvent::Event*>(&add),
                                     static_cast<const objectObserver::inEvent::Event*>(&remove)})
            EXPECT_EQ(observer->sessionRefId, 1);
        EXPECT_EQ(add.groupType, NameId("NetObjectGroup.NetSimulationCamera"));
        EXPECT_EQ(add.observerHandlerRefId, replies.GetRefId());
        EXPECT_EQ(remove.groupType, NameId("NetObjectGroup.NetSimulationCamera"));
        EXPECT_EQ(remove.observerHandlerRefId, replies.GetRefId());
        const auto& broadcast = Nth<object::inEvent::SendMasterBroadcast>(engine, 5);
        EXPECT_EQ(broadcast.objectRefId, 4);
        EXPECT_EQ(broadcast.entryId, NameId("NetSimulation.ObjectShape.Broadcast"));
        ASSERT_NE(broadcast.container.Get(), nullptr);
        // The message is read back out of the event's container, which shows that the content
        // travelled and not just the entry name.
        EXPECT_EQ(static_cast<const ObjectShapeMessage&>(*broadcast.container.Get()).objectType.Get(),
                  NameId("Tank"));
        const auto& unicast = Nth<object::inEvent::SendMasterUnicast>(engine, 6);
        EXPECT_EQ(unicast.peer, 2);
        EXPECT_EQ(unicast.entryId, NameId("NetSimulation.ObjectShape.Unicast"));

        // 77 is the cookie and 12 the camera id; both must arrive unchanged.
        simulation::resultEvent::CreateCamera answer(EResult(EResult::Ok), 77);
        answer.cameraRefId = 12;
        services.PostCreateCameraResult(replies.GetRefId(), answer);
        // The dispatcher answered the creation request too (the engine's handler took it).
        ASSERT_EQ(replies.Count<simulation::resultEvent::CreateCamera>(), 1u);
        // The last event is taken because the replies recorded before it belong to the earlier
        // requests.
        EXPECT_EQ(
            static_cast<const simulation::resultEvent::CreateCamera&>(*replies.events.back()).cameraRefId,
            12);
        EXPECT_EQ(replies.events.back()->GetCookie(), 77u);
        simulation::outEvent::CameraState report;
        report.name = "Cam";
        services.InvokeCameraState(states.GetRefId(), report);
        // Checked straight after the call: on the handler's own thread the state is delivered at
        // once.
        ASSERT_EQ(states.events.size(), 1u);
        EXPECT_STREQ(Nth<simulation::outEvent::CameraState>(states, 0).name.CStr(), "Cam");

        // A second id for the states handler, so that removing it leaves the handler's own
        // registration for the loop below.
        S32 reference = -1;
        ASSERT_EQ(main.AddHandlerReference(&reference, states.GetRefId(), 1).GetCode(), EResult::Ok);
        services.RemoveStateHandler(reference);
        // Removing it again must report that it is already gone, which shows that
        // RemoveStateHandler took it away.
        EXPECT_EQ(main.RemoveHandler(reference).GetCode(), EResult::HandlerAlreadyRemoved);
        // The recorders are locals, so they are unregistered before the scope destroys them.
        for (Handler* handler : {static_cast<Handler*>(&engine), static_cast<Handler*>(&replies),
                                 static_cast<Handler*>(&states)})
            main.RemoveHandler(handler);
    }
    core->Destroy();
}
} // namespace
} // namespace nimbral::sonvel

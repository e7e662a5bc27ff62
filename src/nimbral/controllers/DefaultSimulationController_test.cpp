/*
 * Drives a simulation controller against a recording engine: what the controller posts is read
 * back after a pump, and the module's answers are delivered by hand to the reference id that
 * should receive them. The first test follows a camera through creation, its answers, deletion,
 * the removal of its session and the loss of the engine. The second switches the state reports on
 * and off and checks that they are stored by key. Both need Init and Startup before the first
 * request.
 */
#include "nimbral/controllers/DefaultSimulationController.hpp"
#include "nimbral/simulation/SimulationCamera.hpp"
#include "nimbral/testing/RecordingEngine.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <algorithm>

namespace nimbral
{
namespace
{
using SimulationControllerTest = Vorn::Testing::LeakChecked;
using Testing::RecordingEngine;
namespace simulation = sonvel::simulation;

// The first byte alone tells two keys apart; SimulationKey(1) holds the bytes 0x01 0xAB.
ByteVector SimulationKey(U8 first)
{
    ByteVector key;
    key.PushBack(first);
    key.PushBack(0xAB);
    return key;
}

TEST_F(SimulationControllerTest, OneCameraAtATime)
{
    RecordingEngine engine;
    DefaultSimulationController controller;
    controller.Init(&engine.GetCore(), nullptr, nullptr, nullptr);
    controller.Startup(nullptr);
    ResultRelayer relayer(engine.GetCore());
    // There is no camera yet, so this deletion must fail without posting; a stray post would raise
    // the count of 1 expected after the pump below.
    EXPECT_EQ(controller.DeleteCamera(relayer).GetCode(), EResult::Failed);

    const simulation::Shape shape{3, 4};
    ASSERT_EQ(controller.CreateCamera(relayer, 21, SimulationKey(1), shape).GetCode(), EResult::Ok);
    DefaultSimulationHandler* camera = controller.GetCameraHandler();
    ASSERT_NE(camera, nullptr);
    // The handler arms the relayer with its adapter before it posts, so the creation's result will
    // find the camera.
    EXPECT_EQ(relayer.GetTarget(), &camera->GetAdapter());
    // A second camera is refused before anything is posted.
    EXPECT_EQ(controller.CreateCamera(relayer, 21, SimulationKey(2), shape).GetCode(), EResult::Failed);
    engine.Pump();
    // Three calls have been made, yet one request is recorded: the early deletion and the second
    // creation posted nothing.
    ASSERT_EQ(engine.Count(), 1u);
    const auto* create = engine.Request<simulation::inEvent::CreateCamera>(0);
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(create->sessionRefId, 21);
    EXPECT_TRUE(create->key == SimulationKey(1));
    EXPECT_EQ(create->shape.second, 4u);
    EXPECT_EQ(create->handlerRefId, camera->GetAdapter().GetRefId());
    // The request carries two return addresses: the adapter's id for the camera's own events, and
    // the relayer's id for the one result.
    EXPECT_EQ(create->GetReplyTo(), relayer.GetRefId());
    // Empties the record, so that index 0 below means the next request posted.
    engine.Forget();

    // The module's answers reach the camera through the relayer and the adapter.
    simulation::resultEvent::CreateCamera created(EResult::Ok, 0);
    // The handler takes this id because the result is Ok; after a failed result it would still
    // hold -1.
    created.cameraRefId = 77;
    engine.Deliver(created, relayer.GetRefId());
    simulation::outEvent::CameraReady ready;
    // This event goes straight to the adapter, not through the relayer. It sets the created flag,
    // whereas the id came with the result.
    engine.Deliver(ready, camera->GetAdapter().GetRefId());
    EXPECT_EQ(camera->GetCameraRefId(), 77);
    EXPECT_TRUE(camera->IsCreated());
    camera->position[1] = 2.5f;
    camera->velocity[2] = -1.5f;
    sonvel::CameraState state;
    // A value left over in the state must be overwritten: the 0.5 has to be 0 after the call.
    state.orientation[1] = 0.5f;
    simulation::outFunc::WriteCameraStateReturn output;
    output.state = &state;
    simulation::outFunc::WriteCameraState write;
    write.output = &output;
    EXPECT_EQ(camera->GetAdapter().OnSyncEvent(CallRecord{}, &write).GetCode(), EResult::Ok);
    const F32 orientation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    EXPECT_TRUE(std::equal(orientation, orientation + 4, state.orientation));
    EXPECT_EQ(state.position.y, 2.5f);
    EXPECT_EQ(state.velocity.z, -1.5f);
    EXPECT_TRUE(state.active);
    // A call without a return, or with a return that points at no state, fails.
    simulation::outFunc::WriteCameraState empty;
    EXPECT_EQ(camera->GetAdapter().OnSyncEvent(CallRecord{}, &empty).GetCode(), EResult::Failed);
    simulation::outFunc::WriteCameraStateReturn nowhere;
    empty.output = &nowhere;
    EXPECT_EQ(camera->GetAdapter().OnSyncEvent(CallRecord{}, &empty).GetCode(), EResult::Failed);

    ASSERT_EQ(controller.DeleteCamera(relayer).GetCode(), EResult::Ok);
    EXPECT_EQ(controller.GetCameraHandler(), nullptr);
    // The deletion's result is still to come when the camera is gone, so the relayer must point at
    // something that outlives it, here the controller.
    EXPECT_EQ(relayer.GetTarget(), &controller);
    engine.Pump();
    ASSERT_NE(engine.Request<simulation::inEvent::DeleteCamera>(0), nullptr);
    // The 77 delivered with the creation result comes back as the id of the camera to delete.
    EXPECT_EQ(engine.Request<simulation::inEvent::DeleteCamera>(0)->cameraRefId, 77);

    // A removed session takes its camera; another session's removal leaves it.
    controller.CreateCamera(relayer, 21, SimulationKey(1), shape);
    controller.GetSessionListener().OnSessionRemoved(22);
    EXPECT_NE(controller.GetCameraHandler(), nullptr);
    controller.GetSessionListener().OnSessionRemoved(21);
    EXPECT_EQ(controller.GetCameraHandler(), nullptr);

    // Without an engine nothing can be posted: creation fails and leaves no camera, deletion keeps it.
    controller.CreateCamera(relayer, 21, SimulationKey(1), shape);
    SonvelDestroyEngine();
    // The camera made just before still exists, so the failure comes from the post and not from a
    // missing camera.
    EXPECT_EQ(controller.DeleteCamera(relayer).GetCode(), EResult::Failed);
    EXPECT_NE(controller.GetCameraHandler(), nullptr);
    controller.Teardown();
    EXPECT_EQ(controller.GetCameraHandler(), nullptr);
    // Teardown has emptied the camera slot, so this refusal is not the rule of one camera at a
    // time.
    EXPECT_EQ(controller.CreateCamera(relayer, 21, SimulationKey(1), shape).GetCode(), EResult::Failed);
}

// Covers the switch for state reports and the map behind them: one entry per key, holding the
// latest report.
TEST_F(SimulationControllerTest, CameraStatesByKey)
{
    RecordingEngine engine;
    DefaultSimulationController controller;
    controller.Init(&engine.GetCore(), nullptr, nullptr, nullptr);
    controller.Startup(nullptr);
    controller.EnableCameraStateEvents(true);
    controller.EnableCameraStateEvents(false);
    engine.Pump();
    ASSERT_EQ(engine.Count(), 2u);
    // Enabling names the controller itself as the receiver of the reports; disabling sends -1 in
    // the same field.
    EXPECT_EQ(engine.Request<simulation::inEvent::SetCameraStateHandler>(0)->handlerRefId,
              controller.GetRefId());
    EXPECT_EQ(engine.Request<simulation::inEvent::SetCameraStateHandler>(1)->handlerRefId, -1);
    // The reply still comes to the controller when the reports are switched off.
    EXPECT_EQ(engine.Request<simulation::inEvent::SetCameraStateHandler>(1)->GetReplyTo(),
              controller.GetRefId());

    simulation::outEvent::CameraState state;
    state.key = SimulationKey(1);
    // Two words far apart are set, so the checks cover more than the start of the block.
    state.state.words[0] = 10;
    state.state.words[11] = 11;
    engine.Deliver(state, controller.GetRefId());
    state.key = SimulationKey(2);
    engine.Deliver(state, controller.GetRefId());
    // A second report for key 2 replaces the first: the count stays 2, word 11 goes from 11 to 12,
    // and key 1 keeps its 11.
    state.state.words[11] = 12;
    engine.Deliver(state, controller.GetRefId());
    EXPECT_EQ(controller.GetCameraStateCount(), 2u);
    ASSERT_NE(controller.FindCameraState(SimulationKey(1)), nullptr);
    EXPECT_EQ(controller.FindCameraState(SimulationKey(1))->words[11], 11u);
    EXPECT_EQ(controller.FindCameraState(SimulationKey(2))->words[11], 12u);
    EXPECT_EQ(controller.FindCameraState(SimulationKey(2))->words[0], 10u);

    // The adapter without a camera answers Failed.
    sonvel::SimulationHandlerAdapter lone;
    EXPECT_EQ(lone.OnEvent(state).GetCode(), EResult::Failed);
    controller.Teardown();
}
} // namespace
} // namespace nimbral

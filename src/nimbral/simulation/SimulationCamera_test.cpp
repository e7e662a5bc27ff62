#include "nimbral/core/Core.hpp"
#include "nimbral/core/CoreImplMain.hpp"
#include "nimbral/data/ObjectFactory.hpp"
#include "nimbral/simulation/ObjectSimulationManager_Common.hpp"
#include "nimbral/session/SessionTimeManager_Network.hpp"
#include "nimbral/sonvel/engine/Engine.hpp"
#include "nimbral/sonvel/events/ObjectEvents.hpp"
#include "nimbral/stream/BitStream.hpp"
#include "nimbral/testing/PeerManagerHost.hpp"

#include "vorn/startup/StartUp.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace nimbral::sonvel
{
namespace
{
// Optimal sphere 10, max sphere 50, cone optimal 40 and far 100, inner 30 and outer 60 degrees,
// margin 20.
SimulationCameraShape Shape(F32 innerDegrees = 30.0f, F32 sphereMax = 50.0f)
{
    return ObjectSimulationManager_Common::ToShape(
        {NameId("Default"), 100.0f, 60.0f, 40.0f, innerDegrees, sphereMax, 10.0f, 20.0f});
}

TEST(SimulationCameraTest, CompressionRatios)
{
    // The camera at the origin looking along +Y.
    SimulationCamera camera(nullptr, NameId("Default"), 0, 1, nullptr);
    struct Case
    {
        const char* what;
        Float3 at;
        F32 radius;
        SimulationCameraShape shape;
        bool extended;
        F32 expected;
    };
    // Expected values worked out by hand from the ratio's definition.
    const Case cases[] = {
        {"same point", {0, 0, 0}, 0.0f, Shape(), false, 1.0f},
        {"behind, on the optimal sphere", {0, -10, 0}, 0.0f, Shape(), false, 1.0f},
        {"radius reaches the optimal sphere", {0, -15, 0}, 5.0f, Shape(), false, 1.0f},
        {"beyond both limits", {0, 100, 0}, 0.0f, Shape(), false, 0.0f},
        // Extended: sphere factor 0, cone distance s = 1 - 8400 / 12800, 2s - s².
        {"beyond both limits, extended", {0, 100, 0}, 0.0f, Shape(), true, 0.5693359375f},
        // Behind inside the max sphere: the sphere factor 1 - 800 / 2400.
        {"behind", {0, -30, 0}, 0.0f, Shape(), false, 2.0f / 3.0f},
        // Equal cone angles: angle factor 1, cone distance factor 1 inside the cone's optimum.
        {"equal cone angles", {0, -30, 0}, 0.0f, Shape(60.0f), false, 1.0f},
        // Max sphere equal to the optimal one: sphere factor 1.
        {"max sphere is the optimal one", {0, -30, 0}, 0.0f, Shape(30.0f, 10.0f), false, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(camera.GetSimulationCompressionRatio({c.at, c.radius}, c.shape, c.extended), c.expected,
                    1e-5f)
            << c.what;
}

TEST(SimulationCameraTest, PredictionTreatsTinyVelocitiesAsRest)
{
    SimulationCamera master(nullptr, NameId("Default"), 0, 1, nullptr);
    SimulationCamera replica(nullptr, 0);
    replica.OnReady();
    SimulationCameraMemento memento;
    master.GetWrittenState().position = {5.0f, 0.0f, 0.0f};
    master.GetWrittenState().velocity = {0.019f, 0.0f, 0.0f};
    master.ApplyWrittenState();
    ASSERT_EQ(master.OnWriteMemento(memento).GetCode(), EResult::Ok);
    replica.OnReadMemento(memento, 1000, 5000);
    // Positions travel in steps of 0.01.
    EXPECT_NEAR(replica.GetPredictedPosition().x, 5.0f, 0.01f);

    master.GetWrittenState().velocity = {1.0f, 0.0f, 0.0f};
    master.ApplyWrittenState();
    master.OnWriteMemento(memento);
    replica.OnReadMemento(memento, 1000, 3000);
    EXPECT_NEAR(replica.GetPredictedPosition().x, 7.0f, 0.01f);
    // A memento stamped later than the local session time predicts nothing.
    replica.OnReadMemento(memento, 4000, 3000);
    EXPECT_NEAR(replica.GetPredictedPosition().x, 5.0f, 0.01f);
    EXPECT_EQ(replica.OnReadMemento(ObjectShapeMessage(), 0, 0).GetCode(), EResult::Failed);
}

TEST(SimulationCameraTest, PositionFieldLimitsAndSmallChanges)
{
    SimulationCameraMemento memento;
    EXPECT_EQ(memento.position[0].GetBitCount(), 31u);
    EXPECT_EQ(memento.angles[0].GetBitCount(), 16u);
    memento.position[0].Set(2.1474e7f - 0.005f);
    EXPECT_EQ(memento.position[0].GetQuantised(), 2147483647);
    EXPECT_EQ(memento.position[0].GetLastSet(), 2.1474e7f);
    memento.position[1].Set(1.0f);
    memento.position[1].SetTouched(false);
    memento.position[1].Set(1.005f);
    EXPECT_FALSE(memento.position[1].IsTouched());
}

TEST(SimulationCameraTest, MementoRoundTripAndOverrides)
{
    SimulationCamera master(nullptr, NameId("Default"), 0, 1, nullptr);
    CameraState& state = master.GetWrittenState();
    state.position = {1.5f, -2.25f, 100.0f};
    state.velocity = {3.0f, 0.0f, -1.0f};
    // A quarter turn about Z.
    state.orientation[2] = std::sqrt(0.5f);
    state.orientation[3] = std::sqrt(0.5f);
    state.active = true;
    state.shape = NameId("Wide");
    master.ApplyWrittenState();
    SimulationCameraMemento written, read;
    master.OnWriteMemento(written);
    U8 buffer[64] = {};
    BitStream stream(sizeof(buffer), buffer);
    ASSERT_EQ(SerializeDataContainer(written, stream).GetCode(), EResult::Ok);
    EXPECT_EQ(stream.GetWritePosition(), 6u * 32 + 3 * 17 + 1 + 32);
    BitStream reader(sizeof(buffer), stream.GetWritePosition(), buffer);
    ASSERT_EQ(DeserializeDataContainer(read, reader).GetCode(), EResult::Ok);

    SimulationCamera replica(nullptr, 0);
    replica.OnReady();
    replica.OnReadMemento(read, 0, 0);
    const CameraState& got = replica.GetState();
    EXPECT_NEAR(got.position.y, -2.25f, 0.01f);
    EXPECT_NEAR(got.position.z, 100.0f, 0.01f);
    EXPECT_NEAR(got.velocity.x, 3.0f, 0.01f);
    EXPECT_TRUE(got.active);
    EXPECT_EQ(got.shape, NameId("Wide"));
    // The angles come back as the conjugate rotation, within the angle fields' steps of 360 / 65535.
    EXPECT_NEAR(got.orientation[2], -std::sqrt(0.5f), 0.005f);
    EXPECT_NEAR(got.orientation[3], std::sqrt(0.5f), 0.005f);

    // Overrides: an empty shape falls back to the camera's own.
    ObjectShapeMessage message;
    message.objectType.Set(NameId("Tank"));
    message.shape.Set(NameId("Narrow"));
    EXPECT_EQ(replica.OnObjectShape(message).GetCode(), EResult::Ok);
    EXPECT_EQ(replica.GetShapeForObjectType(NameId("Tank").GetId()), NameId("Narrow"));
    master.SetObjectShape(NameId("Jeep"), NameId());
    EXPECT_EQ(master.GetShapeForObjectType(NameId("Jeep").GetId()), NameId("Wide"));
    EXPECT_EQ(replica.OnObjectShape(read).GetCode(), EResult::NotImplemented);
}

TEST(SimulationCameraTest, PitchNearAQuarterTurnWritesNoRoll)
{
    // A quarter turn of pitch (M[2][0] = 2wy = -1) with a little rotation about X, which would
    // otherwise read as a roll of about -1.58.
    const F32 q[4] = {0.01f, -std::sqrt(0.5f), 0.0f, std::sqrt(0.5f)};
    F32 back[3];
    SimulationCamera::QuaternionToAngles(q, back);
    EXPECT_EQ(back[0], 0.0f);
    EXPECT_NEAR(back[1], 1.5707964f, 0.01f);
}

// The game's camera-state handler: fills the state it is asked for and keeps the notices.
class StateHandler : public Testing::RecordingHandler
{
public:
    EResult OnSyncEvent(const CallRecord&, void* data) noexcept override
    {
        auto& write = *static_cast<simulation::outFunc::WriteCameraState*>(data);
        calls.push_back(write.simulationId * 100 + write.sessionRefId);
        write.output->state->position = {7.0f, 8.0f, 9.0f};
        write.output->state->active = true;
        return EResult::Ok;
    }
    std::vector<S32> calls;
};

struct Started : EngineHalf
{
    bool started = true;
    bool IsStarted() const noexcept override { return started; }
};

// A master and a replica on one core, taking the replication's events: the master tells the game
// once ready and asks it for the state; the replica reads the memento it is handed and predicts on
// its session clock; wrong classes and unknown kinds get their answers; nothing is taken before the
// engine half has started.
TEST(SimulationCameraTest, EventsAndFunctionsOnACore)
{
    Vorn::StartUp vorn;
    Core* core = CreateCore();
    ASSERT_NE(core, nullptr);
    CoreSettings settings;
    settings.useNetworkThread = 0;
    ASSERT_EQ(core->Startup(settings).GetCode(), EResult::Ok);
    CoreImplMain& main = core->GetHolder().GetMain();
    {
        StateHandler game;
        ASSERT_EQ(main.AddHandler(&game).GetCode(), EResult::Ok);
        Started engine;
        Testing::ManualClock clock(1000);
        session::SessionTimeManager_Network times(nullptr, clock);
        times.AddSessionTime(2, true);
        times.SetSessionTimeInMs(2, 50000);

        SimulationCamera master(nullptr, NameId("Default"), 2, 7, nullptr);
        EXPECT_EQ(master.WriteCameraState().GetCode(), EResult::Failed);
        ASSERT_EQ(master.AttachCore(&main, game.GetRefId()).GetCode(), EResult::Ok);
        master.SetOwner(&engine, &times);
        object::outEvent::Ready ready;
        engine.started = false;
        EXPECT_EQ(master.OnEvent(ready).GetCode(), EResult::Ok);
        EXPECT_FALSE(master.IsReady());
        engine.started = true;
        EXPECT_EQ(master.OnEvent(ready).GetCode(), EResult::Ok);
        EXPECT_TRUE(master.IsReady());
        core->Update();
        ASSERT_EQ(game.Count<simulation::outEvent::CameraReady>(), 1u);
        const auto& notice = static_cast<const simulation::outEvent::CameraReady&>(*game.events.front());
        EXPECT_EQ(notice.simulationId, 7);
        EXPECT_EQ(notice.sessionRefId, 2);
        EXPECT_EQ(master.WriteCameraState().GetCode(), EResult::Ok);
        EXPECT_EQ(game.calls, std::vector<S32>{702});
        master.ApplyWrittenState();

        SimulationCameraMemento memento;
        object::outFunc::WriteMemento write;
        EXPECT_EQ(master.OnSyncEvent(CallRecord(), &write).GetCode(), EResult::Failed);
        write.container = &memento;
        EXPECT_EQ(master.OnSyncEvent(CallRecord(), &write).GetCode(), EResult::Ok);
        // The memento agent posts the request as an event: it writes the same state.
        SimulationCameraMemento posted;
        object::outFunc::WriteMemento sampling;
        EXPECT_EQ(master.OnEvent(sampling).GetCode(), EResult::Failed);
        sampling.container = &posted;
        EXPECT_EQ(master.OnEvent(sampling).GetCode(), EResult::Ok);
        EXPECT_EQ(posted.position[1].Get(), memento.position[1].Get());
        EXPECT_NEAR(posted.position[1].Get(), 8.0f, 0.01f);
        object::outFunc::WriteSimulationInfo other;
        EXPECT_EQ(master.OnSyncEvent(CallRecord(), &other).GetCode(), EResult::Ok);

        // The replica moves at 10 units a second along x; 500 ms after the memento's stamp.
        memento.velocity[0].Set(10.0f);
        SimulationCamera replica(nullptr, 2);
        ASSERT_EQ(replica.AttachCore(&main, -1).GetCode(), EResult::Ok);
        replica.SetOwner(&engine, &times);
        EXPECT_EQ(replica.OnEvent(ready).GetCode(), EResult::Ok);
        core->Update();
        EXPECT_EQ(game.events.size(), 1u);
        object::outEvent::ReadMemento read;
        EXPECT_EQ(replica.OnEvent(read).GetCode(), EResult::Failed);
        ObjectShapeMessage shape;
        read.container = &shape;
        EXPECT_EQ(replica.OnEvent(read).GetCode(), EResult::Failed);
        read.container = &memento;
        read.stamp = 49500;
        EXPECT_EQ(replica.OnEvent(read).GetCode(), EResult::Ok);
        EXPECT_NEAR(replica.GetState().position.y, 8.0f, 0.01f);
        EXPECT_NEAR(replica.GetPredictedPosition().x, 7.0f + 5.0f, 0.02f);

        shape.objectType.Set(NameId("Tank"));
        shape.shape.Set(NameId("Narrow"));
        object::outEvent::MasterUnicast unicast;
        unicast.container = &memento;
        EXPECT_EQ(replica.OnEvent(unicast).GetCode(), EResult::NotImplemented);
        unicast.container = &shape;
        EXPECT_EQ(replica.OnEvent(unicast).GetCode(), EResult::Ok);
        EXPECT_EQ(replica.GetShapeForObjectType(NameId("Tank").GetId()), NameId("Narrow"));
        object::outEvent::MasterGone gone;
        EXPECT_EQ(replica.OnEvent(gone).GetCode(), EResult::Ok);
        main.RemoveHandler(&game);
    }
    core->Destroy();
}

TEST(SimulationCameraTest, ClassesRegisterAndLeaveTheFactory)
{
    ObjectFactory factory;
    ASSERT_EQ(SimulationCamera::RegisterClasses(factory).GetCode(), EResult::Ok);
    EXPECT_TRUE(factory.HasEntry(GetFactoryTypeId<SimulationCameraMemento>()));
    EXPECT_TRUE(factory.HasEntry(GetFactoryTypeId<ObjectShapeMessage>()));
    SimulationCamera::UnregisterClasses(factory);
    EXPECT_FALSE(factory.HasEntry(GetFactoryTypeId<SimulationCameraMemento>()));
    EXPECT_FALSE(factory.HasEntry(GetFactoryTypeId<ObjectShapeMessage>()));
}
} // namespace
} // namespace nimbral::sonvel

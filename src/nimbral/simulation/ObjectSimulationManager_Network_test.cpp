#include "nimbral/simulation/ObjectSimulationManager_Network.hpp"
#include "nimbral/core/Core.hpp"
#include "nimbral/core/CoreImplMain.hpp"
#include "nimbral/data/ObjectFactory.hpp"
#include "nimbral/objects/NetObject.hpp"
#include "nimbral/objects/ObjectManager_Common.hpp"
#include "nimbral/objects/ObjectManager_Network.hpp"
#include "nimbral/simulation/ObjectSimulationManager_Main.hpp"
#include "nimbral/simulation/SimulationInternalEvents.hpp"
#include "nimbral/sonvel/engine/ManagerParams.hpp"
#include "nimbral/sonvel/events/ObjectEvents.hpp"
#include "nimbral/sonvel/events/ObjectObserverEvents.hpp"
#include "nimbral/sonvel/handlers/ObjectHandler.hpp"
#include "nimbral/sonvel/replication/ObjectTypeRegistry_Common.hpp"
#include "nimbral/testing/PeerManagerHost.hpp"
#include "nimbral/sonvel/descriptors/SimulationObjectDescriptor.hpp"
#include "nimbral/testing/CapturingLogContext.hpp"

#include "vorn/startup/StartUp.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace nimbral::sonvel
{
namespace
{
constexpr S32 SESSION = 1;
constexpr S32 LOCAL_PEER = 7;

// An object of session 1: its session sits in bits 21-27 of its reference id.
S32 ObjectOfSession(S32 low)
{
    return (SESSION << 21) | low;
}

std::string Text(const NameId& name)
{
    return name.GetText() ? name.GetText() : "";
}

// Records what the manager asks for.
class RecordingServices : public SimulationManagerServices
{
public:
    struct Creation
    {
        S32 sessionRefId;
        U64 tag;
        U8 mark;
        std::string type;
        std::string group;
        std::string guid;
    };
    struct Report
    {
        U8 local;
        std::string name;
        U32 positionX;
    };
    EResult CreateCameraObject(S32 sessionRefId, const SimulationCameraEntry&,
                               const ObjectDescriptor& descriptor, U64 requestTag,
                               U8 creationMark) noexcept override
    {
        const ByteVectorMember& guid = descriptor.GetGuid();
        creations.push_back({sessionRefId, requestTag, creationMark, Text(descriptor.GetObjectType()),
                             Text(descriptor.GetGroup()),
                             std::string(reinterpret_cast<const char*>(guid.GetData()), guid.GetCount())});
        return EResult::OkAsync;
    }
    EResult ActivateObject(S32 objectRefId) noexcept override
    {
        activated.push_back(objectRefId);
        return EResult::Ok;
    }
    EResult DeleteObject(S32 objectRefId) noexcept override
    {
        deleted.push_back(objectRefId);
        return EResult::Ok;
    }
    void PostCreateCameraResult(S32, const simulation::resultEvent::CreateCamera& result) noexcept override
    {
        results.push_back({result.GetResult().GetCode(), result.cameraRefId});
    }
    void InvokeCameraState(S32, simulation::outEvent::CameraState& report) noexcept override
    {
        reports.push_back({report.local, report.name.CStr(), report.state.words[4]});
    }
    void RemoveStateHandler(S32 simulationId) noexcept override { removedHandlers.push_back(simulationId); }
    EResult AddCameraObserver(S32 sessionRefId) noexcept override
    {
        observers.push_back(sessionRefId);
        return EResult::Ok;
    }
    EResult RemoveCameraObserver(S32 sessionRefId) noexcept override
    {
        observers.push_back(-sessionRefId);
        return EResult::Ok;
    }

    std::vector<Creation> creations;
    std::vector<S32> activated;
    std::vector<S32> deleted;
    std::vector<std::pair<S32, S32>> results;
    std::vector<Report> reports;
    std::vector<S32> removedHandlers;
    // A session's observer added, or (negated) removed.
    std::vector<S32> observers;
};

// A core without a network thread, started (null when it cannot start).
Core* StartedCore()
{
    Core* core = CreateCore();
    CoreSettings settings;
    settings.useNetworkThread = 0;
    if (core && core->Startup(settings).HasFailed())
    {
        core->Destroy();
        return nullptr;
    }
    return core;
}

// A discovered object's descriptor.
struct CameraObject : ObjectDescriptor
{
    explicit CameraObject(const char* type = "NetObject.NetSimulationCamera") { SetObjectType(NameId(type)); }
};

SimulationCameraShapeRecord Record(const char* name, F32 coneFar, F32 outer, F32 coneOptimal, F32 inner,
                                   F32 sphereMax, F32 sphereOptimal, F32 margin = 0.0f)
{
    return {NameId(name), coneFar, outer, coneOptimal, inner, sphereMax, sphereOptimal, margin};
}

class SimulationManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        log.mLogger.SetGlobalLevel(4);
        ASSERT_EQ(network.Init(nullptr, nullptr, nullptr).GetCode(), EResult::Ok);
        ObjectSimulationManagerNetStartupParams startup;
        startup.common = &common;
        ASSERT_EQ(network.Startup(&startup, nullptr).GetCode(), EResult::Ok);
        ASSERT_EQ(network.OnSessionCreated(SESSION, LOCAL_PEER).GetCode(), EResult::Ok);
    }

    // Another peer's camera, live under the object id, at the position, looking along +Y.
    SimulationCamera& RouteCamera(S32 peer, S32 objectLow, F32 y, const char* shape, bool active = true)
    {
        EXPECT_EQ(network.OnObjectDiscovery(SESSION, CameraObject(), peer).GetCode(), EResult::Ok);
        EXPECT_EQ(services.creations.back().mark, 1);
        EXPECT_EQ(
            network
                .OnObjectCreateResult(services.creations.back().tag, EResult::Ok, ObjectOfSession(objectLow))
                .GetCode(),
            EResult::Ok);
        SimulationCamera& camera =
            *common.FindSession(SESSION)->routeCameras.Find(ObjectOfSession(objectLow))->second.camera;
        camera.GetWrittenState().position = Float3{0.0f, y, 0.0f};
        camera.GetWrittenState().shape = NameId(shape);
        camera.GetWrittenState().active = active;
        camera.ApplyWrittenState();
        camera.OnReady();
        camera.UpdatePredictedPosition(0);
        return camera;
    }

    // This peer's camera, live under the object id.
    void LocalCamera(S32 simulationId, S32 objectLow, const char* name)
    {
        ObjectSimulationManager_Network::CameraRequest request;
        request.sessionRefId = SESSION;
        request.shape = NameId("Shape.Near");
        request.simulationId = simulationId;
        request.name = name;
        request.replyHandlerId = 40;
        EXPECT_EQ(network.OnCreateSimulationCamera(request).GetCode(), EResult::OkAsync);
        EXPECT_EQ(services.creations.back().mark, 0);
        EXPECT_EQ(
            network
                .OnObjectCreateResult(services.creations.back().tag, EResult::Ok, ObjectOfSession(objectLow))
                .GetCode(),
            EResult::Ok);
    }

    Vorn::StartUp vorn;
    Testing::CapturingLogContext log;
    ObjectSimulationManager_Common common;
    RecordingServices services;
    ObjectSimulationManager_Network network{common, services, &log};
};

// A shape's fall-offs must start before they end and its outer cone be at least as wide as the
// inner one; limits may meet; an id is taken once; shapes are taken at any time; 90 degrees is kept
// as a cosine of about 0.
TEST_F(SimulationManagerTest, ShapesAreCheckedAndKeptOnce)
{
    // Cone far 50, outer 60, cone optimal 10, inner 40, sphere max 100, sphere optimal 20.
    const SimulationCameraShapeRecord good =
        Record("Shape.Default", 50.0f, 60.0f, 10.0f, 40.0f, 100.0f, 20.0f);
    const struct
    {
        F32 SimulationCameraShapeRecord::*field;
        F32 value;
    } crossed[] = {{&SimulationCameraShapeRecord::coneOptimalDistance, 51.0f},
                   {&SimulationCameraShapeRecord::coneOuterAngleDegrees, 30.0f},
                   {&SimulationCameraShapeRecord::sphereOptimalRadius, 101.0f}};
    for (const auto& change : crossed)
    {
        SimulationCameraShapeRecord shape = good;
        shape.*change.field = change.value;
        EXPECT_EQ(common.AddShape(shape).GetCode(), EResult::Failed) << change.value;
    }
    SimulationCameraShape kept;
    EXPECT_FALSE(common.FindShape(NameId("Shape.Default").GetId(), kept));
    EXPECT_EQ(common.AddShape(good).GetCode(), EResult::Ok);
    EXPECT_EQ(common.AddShape(good).GetCode(), EResult::Failed);
    ASSERT_TRUE(common.FindShape(NameId("Shape.Default").GetId(), kept));
    EXPECT_EQ(kept.coneFarDistance, 50.0f);
    EXPECT_EQ(kept.sphereMaxRadius, 100.0f);
    EXPECT_NEAR(kept.coneOuterCos, 0.5f, 1e-6f);
    EXPECT_NEAR(kept.coneInnerCos, 0.76604444f, 1e-6f);

    EXPECT_EQ(common.AddShape(Record("Shape.Edge", 30.0f, 90.0f, 30.0f, 90.0f, 30.0f, 30.0f)).GetCode(),
              EResult::Ok);
    ASSERT_TRUE(common.FindShape(NameId("Shape.Edge").GetId(), kept));
    EXPECT_NEAR(kept.coneOuterCos, 0.0f, 1e-6f);
}

// Shapes added on one thread while another reads them: every one is found whole.
TEST_F(SimulationManagerTest, ShapesAddedWhileRead)
{
    constexpr int COUNT = 300;
    std::atomic<bool> torn{false};
    std::thread reader(
        [&]
        {
            SimulationCameraShape shape;
            for (int i = 0; i < COUNT;)
            {
                const std::string name = "Shape." + std::to_string(i);
                if (!common.FindShape(NameId(name.c_str()).GetId(), shape))
                    continue;
                if (shape.sphereMaxRadius != F32(i + 1) || shape.coneFarDistance != F32(i + 1))
                    torn = true;
                ++i;
            }
        });
    for (int i = 0; i < COUNT; ++i)
    {
        const std::string name = "Shape." + std::to_string(i);
        const F32 reach = F32(i + 1);
        ASSERT_EQ(common.AddShape(Record(name.c_str(), reach, 60.0f, 0.0f, 30.0f, reach, 0.0f)).GetCode(),
                  EResult::Ok);
    }
    reader.join();
    EXPECT_FALSE(torn);
}

// The ratio of a peer is the largest of its valid cameras whose shape is known; the cameras of other
// peers and those without a valid state do not count; unknown shapes give 0 and found false.
TEST_F(SimulationManagerTest, RatioIsTheLargestOfThePeersCameras)
{
    // Sphere only: the object lies behind every camera (they look along +Y), outside the cone; the
    // sphere factor is 1 - D^2 / 100^2.
    ASSERT_EQ(
        common.AddShape(Record("Shape.Sphere", 0.0f, 60.0f, 0.0f, 30.0f, 100.0f, 0.0f, 20.0f)).GetCode(),
        EResult::Ok);
    RouteCamera(2, 1, 0.0f, "Shape.Sphere");          // object 50 away: 1 - 2500 / 10000 = 0.75
    RouteCamera(2, 2, 30.0f, "Shape.Sphere");         // 80 away: 1 - 6400 / 10000 = 0.36
    RouteCamera(2, 3, -50.0f, "Shape.Sphere", false); // at the object, but not valid
    RouteCamera(3, 4, -50.0f, "Shape.Sphere");        // at the object, another peer's
    RouteCamera(4, 5, -50.0f, "Shape.Unknown");
    const BoundingSphere object{Float3{0.0f, -50.0f, 0.0f}, 0.0f};
    F32 ratio = -1.0f;
    bool found = false;
    ASSERT_EQ(network.GetSimulationRatioForSessionPeer(SESSION, 2, object, 0, false, ratio, found).GetCode(),
              EResult::Ok);
    EXPECT_TRUE(found);
    EXPECT_NEAR(ratio, 0.75f, 1e-6f);
    // Extended by the margin 20: 1 - 2500 / 14400.
    ASSERT_EQ(network.GetSimulationRatioForSessionPeer(SESSION, 2, object, 0, true, ratio, found).GetCode(),
              EResult::Ok);
    EXPECT_NEAR(ratio, 1.0f - 2500.0f / 14400.0f, 1e-6f);
    EXPECT_EQ(network.GetSimulationRatioForSessionPeer(SESSION, 4, object, 0, false, ratio, found).GetCode(),
              EResult::Ok);
    EXPECT_FALSE(found);
    EXPECT_EQ(ratio, 0.0f);
    EXPECT_EQ(network.GetSimulationRatioForSessionPeer(SESSION, 9, object, 0, false, ratio, found).GetCode(),
              EResult::Ok);
    EXPECT_FALSE(found);
    EXPECT_EQ(ratio, 0.0f);
    EXPECT_EQ(
        log.Count(
            "ObjectSimulationManager_Network::GetSimulationRatioForSessionPeer (CameraRoute 2)(Route 2)"),
        4u);
}

// A create answer finds its camera by the tag: bit 30 names the route cameras even with bit 29 set
// (the key is the low word without bit 30), a tag with neither bit or an unknown key is ignored; a
// failure destroys the camera and reports it; an answer after its session ended leaves the camera
// pending.
TEST_F(SimulationManagerTest, CreateResultsFindTheirCameraByTag)
{
    ObjectSimulationManager_Network::CameraRequest request;
    request.sessionRefId = 5;
    EXPECT_EQ(network.OnCreateSimulationCamera(request).GetCode(), EResult::Failed);
    request.sessionRefId = SESSION;
    request.simulationId = (SESSION << 21) | 9;
    request.replyHandlerId = 40;
    // The local camera waits under key 0, the route camera under key 1.
    ASSERT_EQ(network.OnCreateSimulationCamera(request).GetCode(), EResult::OkAsync);
    ASSERT_EQ(network.OnObjectDiscovery(SESSION, CameraObject("NetObject.Other"), 2).GetCode(),
              EResult::Failed);
    ASSERT_EQ(network.OnObjectDiscovery(SESSION, CameraObject(), 2).GetCode(), EResult::Ok);
    ASSERT_EQ(services.creations.size(), 2u);
    EXPECT_EQ(services.creations[0].tag, (U64(1) << 29) + 0);
    EXPECT_EQ(services.creations[1].tag, (U64(1) << 30) + 1);
    for (const U64 ignored : {U64(0), U64(1), (U64(1) << 30) + 5, (U64(1) << 30) | (U64(1) << 29)})
        EXPECT_EQ(network.OnObjectCreateResult(ignored, EResult::Ok, ObjectOfSession(1)).GetCode(),
                  EResult::Ok);
    EXPECT_TRUE(services.activated.empty());
    EXPECT_EQ(network.OnObjectCreateResult((U64(1) << 30) + 1, EResult::Ok, ObjectOfSession(1)).GetCode(),
              EResult::Ok);
    EXPECT_EQ(services.activated, std::vector<S32>{ObjectOfSession(1)});
    EXPECT_EQ(common.FindSession(SESSION)->routeCameras.Count(), 1u);

    EXPECT_EQ(network.OnObjectCreateResult((U64(1) << 29) + 0, EResult::Failed, -1).GetCode(), EResult::Ok);
    ASSERT_EQ(services.results.size(), 1u);
    EXPECT_EQ(services.results[0], std::make_pair(S32(EResult::Failed), request.simulationId));
    EXPECT_EQ(log.Count("ObjectSimulationManager::NotifyCreateCameraResult (Result Failed)(SessionRefId 1)"
                        "(SimulationId 2097161)"),
              1u);
    // Answered a second time: the camera is gone.
    EXPECT_EQ(network.OnObjectCreateResult((U64(1) << 29) + 0, EResult::Ok, ObjectOfSession(2)).GetCode(),
              EResult::Ok);
    EXPECT_EQ(common.FindSession(SESSION)->localCameras.Count(), 0u);

    ASSERT_EQ(network.OnCreateSimulationCamera(request).GetCode(), EResult::OkAsync);
    const U64 late = services.creations.back().tag;
    network.ShutdownSession(SESSION, false);
    EXPECT_EQ(network.OnObjectCreateResult(late, EResult::Ok, ObjectOfSession(3)).GetCode(), EResult::Ok);
    EXPECT_EQ(
        log.Count("ObjectSimulationManager_Network::OnObjectCreateResult - Received create result for local "
                  "camera 2097161 but session 1 already removed"),
        1u);
    EXPECT_EQ(services.results.size(), 1u);
}

// Deleting a local camera deletes its object once; the second request fails. A route camera goes
// with its object; a Gone for an object without one fails. Setting a shape needs a live camera.
TEST_F(SimulationManagerTest, CamerasAreDeletedOnce)
{
    LocalCamera(11, 1, "Cam.A");
    ASSERT_EQ(services.results.size(), 1u);
    EXPECT_EQ(services.results[0], std::make_pair(S32(EResult::Ok), 11));
    EXPECT_EQ(network.SetObjectShape(11, NameId("NetObject.Tank"), NameId("Shape.Far")).GetCode(),
              EResult::Ok);
    EXPECT_EQ(network.SetObjectShape(12, NameId("NetObject.Tank"), NameId("Shape.Far")).GetCode(),
              EResult::Failed);
    EXPECT_EQ(network.SetObjectShape(-1, NameId("NetObject.Tank"), NameId("Shape.Far")).GetCode(),
              EResult::Failed);
    EXPECT_EQ(network.DeleteLocalCamera(-1).GetCode(), EResult::Failed);
    EXPECT_EQ(network.DeleteLocalCamera(11).GetCode(), EResult::Ok);
    EXPECT_EQ(network.DeleteLocalCamera(11).GetCode(), EResult::Failed);
    EXPECT_EQ(services.deleted, std::vector<S32>{ObjectOfSession(1)});

    RouteCamera(2, 2, 0.0f, "Shape.Near");
    EXPECT_EQ(network.OnObjectGone(ObjectOfSession(3)).GetCode(), EResult::Failed);
    EXPECT_EQ(network.OnObjectGone(ObjectOfSession(2)).GetCode(), EResult::Ok);
    EXPECT_EQ(network.OnObjectGone(ObjectOfSession(2)).GetCode(), EResult::Failed);
    EXPECT_EQ(services.deleted, (std::vector<S32>{ObjectOfSession(1), ObjectOfSession(2)}));
    EXPECT_EQ(
        log.Count(
            "ObjectSimulationManager_Network::OnObjectGone - Network simulation camera for peer 2 deleted"),
        1u);
}

// Shutting a session down during engine shutdown destroys its cameras without deleting their
// objects; otherwise each object is deleted. Local cameras' state handlers go either way.
TEST_F(SimulationManagerTest, SessionShutdownDeletesObjectsUnlessTheEngineStops)
{
    for (const bool engineShutdown : {true, false})
    {
        services.deleted.clear();
        services.removedHandlers.clear();
        if (!common.FindSession(SESSION))
        {
            ASSERT_EQ(network.OnSessionCreated(SESSION, LOCAL_PEER).GetCode(), EResult::Ok);
        }
        LocalCamera(21, 1, "Cam.A");
        RouteCamera(2, 2, 0.0f, "Shape.Near");
        network.ShutdownSession(SESSION, engineShutdown);
        EXPECT_EQ(common.FindSession(SESSION), nullptr);
        EXPECT_EQ(services.removedHandlers, std::vector<S32>{21});
        EXPECT_EQ(services.deleted.size(), engineShutdown ? 0u : 2u) << engineShutdown;
    }
    // The fixture's session added its observer; only the shutdown outside the engine's removes it.
    EXPECT_EQ(services.observers, (std::vector<S32>{SESSION, SESSION, -SESSION}));
    EXPECT_EQ(log.Count("ObjectSimulationManager_Common::ShutdownSessionengineShutdown=1"), 1u);
    EXPECT_EQ(log.Count("ObjectSimulationManager_Common::ShutdownSessionengineShutdown=0"), 1u);
}

// Every update lets local cameras take their newest state; reports need a handler and come at most
// once a period: at 400 ms steps with the 1000 ms period, on every third update. Per due update a
// session with two local cameras and one route camera gives three reports, the local ones first.
TEST_F(SimulationManagerTest, CameraStatesAreReportedOncePerPeriod)
{
    LocalCamera(31, 1, "Cam.A");
    LocalCamera(32, 2, "Cam.B");
    RouteCamera(2, 3, 0.0f, "Shape.Near");
    SimulationCameraEntry& first = common.FindSession(SESSION)->localCameras.Find(ObjectOfSession(1))->second;
    first.camera->GetWrittenState().position = Float3{4.0f, 0.0f, 0.0f};

    network.UpdateCameras(400);
    EXPECT_EQ(first.camera->GetState().position.x, 4.0f);
    network.UpdateCameras(1200);
    EXPECT_TRUE(services.reports.empty());

    network.SetCameraStateHandler(50);
    std::vector<U32> due;
    for (U32 step = 1; step <= 7; ++step)
    {
        const size_t before = services.reports.size();
        network.UpdateCameras(1200 + 400 * step);
        if (services.reports.size() != before)
            due.push_back(1200 + 400 * step);
    }
    // Last report 0: due above 1000, so at 1600 (1600 > 1000), then above 2600 (2800), then 4000.
    EXPECT_EQ(due, (std::vector<U32>{1600, 2800, 4000}));
    ASSERT_EQ(services.reports.size(), 9u);
    EXPECT_EQ(services.reports[0].local, 1);
    EXPECT_EQ(services.reports[0].name, "Cam.A");
    U32 four;
    const F32 x = 4.0f;
    std::memcpy(&four, &x, sizeof four);
    EXPECT_EQ(services.reports[0].positionX, four);
    EXPECT_EQ(services.reports[1].local, 1);
    EXPECT_EQ(services.reports[1].name, "Cam.B");
    EXPECT_EQ(services.reports[2].local, 0);

    // Across the clock's wrap, in steps under half its range: a report at 0xFFFFFE00 makes the
    // next due above 0xFFFFFE00 + 1000 = 0x1E8, so not at 0xFFFFFF00 nor at 0x1E8, but at 0x1E9.
    due.clear();
    for (const U32 now : {0x7FFFFFFFu, 0xFFFFFE00u, 0xFFFFFF00u, 0x1E8u, 0x1E9u})
    {
        const size_t before = services.reports.size();
        network.UpdateCameras(now);
        if (services.reports.size() != before)
            due.push_back(now);
    }
    EXPECT_EQ(due, (std::vector<U32>{0x7FFFFFFFu, 0xFFFFFE00u, 0x1E9u}));
}

// The regulator's ratio is kept with its time; the minimum only falls.
TEST_F(SimulationManagerTest, CompressionRatioKeepsItsMinimum)
{
    EXPECT_EQ(network.GetBandwidthCompressionRatio(), 1.0f);
    EXPECT_TRUE(network.IsSimulationScaling());
    EXPECT_EQ(network.SetBandwidthCompressionRatio(0.5f, 100).GetCode(), EResult::Ok);
    EXPECT_EQ(network.SetBandwidthCompressionRatio(0.8f, 300).GetCode(), EResult::Ok);
    EXPECT_EQ(network.GetBandwidthCompressionRatio(), 0.8f);
    EXPECT_EQ(network.GetMinimumCompressionRatio(), 0.5f);
    EXPECT_EQ(network.GetLastRatioChangeMs(), 300u);
}

// The object manager's simulation pass asks the cameras of every session peer with routes about each
// simulation-camera object: a peer whose camera sees it gets its route added next, a peer whose
// camera does not see it gets nothing, a peer without routes is not asked.
TEST_F(SimulationManagerTest, SimulationPassDecidesRoutesPerPeer)
{
    ASSERT_EQ(common.AddShape(Record("Shape.Near", 0.0f, 60.0f, 0.0f, 30.0f, 100.0f, 10.0f)).GetCode(),
              EResult::Ok);
    RouteCamera(1, 1, 0.0f, "Shape.Near");
    RouteCamera(2, 2, 500.0f, "Shape.Near");
    RouteCamera(3, 3, 0.0f, "Shape.Near");

    ObjectManager_Common::Parameters parameters;
    parameters.maxPeers = 4;
    ObjectManager_Common objects(parameters, 0);
    ObjectManager_Network manager(SESSION, nullptr, nullptr);
    manager.SetCommon(&objects);
    manager.SetSimulationRelevance(&network);
    objects.GetSessionPeer(1)->routeAdded = 1;
    objects.GetSessionPeer(2)->routeAdded = 1;

    SimulationObjectDescriptor descriptor;
    descriptor.SetObjectType(NameId("NetObject.Tank"));
    // 5 from the first peer's camera: inside its optimal sphere.
    descriptor.SetPosition(0.0f, -5.0f, 0.0f);
    const U8 guid = 0x31;
    descriptor.SetGuid(&guid, 1);
    ObjectFactory factory;
    ASSERT_EQ(RegisterDefaultFactoryEntry<SimulationObjectDescriptor>(factory).GetCode(), EResult::Ok);
    auto* object = NewObject<NetObject>(
        descriptor, ObjectPeerRoles(SessionPeerId(0), SessionPeerId(0), SessionPeerId(0)), 4u, &factory);
    ASSERT_NE(object, nullptr);
    object->replicationMode.mode = ReplicationMode::SimulationCameraMode();
    object->hasSimulationCamera = 1;
    object->published = 1;
    objects.GetObserver().OnAdd(nullptr, *object);
    ASSERT_EQ(objects.GetObserver().GetCameraObjects().Count(), 1u);

    EXPECT_EQ(object->GetRole(), NetObject::ROLE_MASTER);
    EXPECT_TRUE(network.IsRelevant(SESSION, *object, 1, false));
    manager.RunSimulationUpdate();
    EXPECT_EQ(object->GetRouteState(1), NetObject::ROUTE_STATE_ADD_PENDING);
    EXPECT_EQ(object->GetRouteState(2), NetObject::ROUTE_STATE_NONE);
    EXPECT_EQ(object->GetRouteState(3), NetObject::ROUTE_STATE_NONE);
    EXPECT_EQ(log.Count("(CameraRoute 3)"), 0u);

    objects.GetObserver().OnRemove(nullptr, *object);
    DeleteObject(object);
}

// The object's handler, asked where the object is: it answers with its code and, when it answers
// at all, writes its position.
class PositionHandler : public ObjectHandler
{
public:
    EResult OnWriteSimulationInfo(object::outFunc::WriteSimulationInfo& info, BitStream*) noexcept override
    {
        ++asked;
        role = info.role;
        if (answer.GetCode() != EResult::NotImplemented && info.output && info.output->position)
            for (U32 axis = 0; axis < 3; ++axis)
                info.output->position[axis] = position[axis];
        return answer;
    }
    EResult answer = EResult::Ok;
    F32 position[3] = {0.0f, 0.0f, 0.0f};
    U32 asked = 0;
    U32 role = 99;
};

// A ready simulated object with a handler is asked for its position on every pass; the record and
// the descriptor take the answer. A failed or removed handler changes nothing (also not what it
// wrote), one that does not implement the call is not asked again; an object that is not ready is
// not asked. The peer's ratio is kept for the plain range until the cameras or the object move;
// the extended range is always computed.
TEST_F(SimulationManagerTest, PositionRefreshAndPeerRatios)
{
    ASSERT_EQ(common.AddShape(Record("Shape.Near", 0.0f, 60.0f, 0.0f, 30.0f, 100.0f, 10.0f)).GetCode(),
              EResult::Ok);
    RouteCamera(1, 1, 0.0f, "Shape.Near");
    Core* core = StartedCore();
    ASSERT_NE(core, nullptr);
    CoreImplMain& main = core->GetHolder().GetMain();
    {
        PositionHandler handler;
        ObjectHandlerBinding binding(&handler);
        ASSERT_EQ(main.AddHandler(&binding).GetCode(), EResult::Ok);

        SimulationObjectDescriptor descriptor;
        descriptor.SetObjectType(NameId("NetObject.Tank"));
        descriptor.SetPosition(0.0f, -5.0f, 0.0f);
        const U8 guid = 0x32;
        descriptor.SetGuid(&guid, 1);
        ObjectFactory factory;
        ASSERT_EQ(RegisterDefaultFactoryEntry<SimulationObjectDescriptor>(factory).GetCode(), EResult::Ok);
        NetObject object(descriptor, ObjectPeerRoles(SessionPeerId(0), SessionPeerId(0), SessionPeerId(0)),
                         4u, &factory);
        object.objectRefId = ObjectOfSession(9);
        object.hasSimulationCamera = 1;
        object.handlerRefId = binding.GetRefId();

        // Not ready yet: not asked; the record starts from the descriptor.
        network.RefreshPosition(&main, object);
        EXPECT_EQ(handler.asked, 0u);
        const SimulationRecord* record = network.FindRecord(object.objectRefId);
        ASSERT_NE(record, nullptr);
        EXPECT_TRUE(record->enabled);
        EXPECT_EQ(record->position[1], -5.0f);
        object.Synchronize(nullptr);
        ASSERT_TRUE(object.IsReady());

        // 5 from the camera, inside its optimal sphere: the ratio 1 is computed once, then kept.
        EXPECT_TRUE(network.IsRelevant(SESSION, object, 1, false));
        EXPECT_EQ(log.Count("(CameraRoute 1)"), 1u);
        EXPECT_TRUE(network.IsRelevant(SESSION, object, 1, false));
        EXPECT_EQ(log.Count("(CameraRoute 1)"), 1u);
        EXPECT_TRUE(network.IsRelevant(SESSION, object, 1, true));
        EXPECT_EQ(log.Count("(CameraRoute 1)"), 2u);
        ASSERT_NE(record->peers.Find(1u), record->peers.End());
        EXPECT_EQ(record->peers.Find(1u)->second.ratio, 1.0f);

        // The object moves 500 away: the record and the descriptor follow and the kept ratio is stale.
        handler.position[1] = 500.0f;
        network.RefreshPosition(&main, object);
        EXPECT_EQ(handler.asked, 1u);
        EXPECT_EQ(handler.role, NetObject::ROLE_MASTER);
        EXPECT_EQ(record->positionState, SimulationRecord::POSITION_ANSWERED);
        EXPECT_EQ(record->position[1], 500.0f);
        F32 x = 0.0f, y = 0.0f, z = 0.0f;
        static_cast<const SimulationObjectDescriptor&>(object.GetDescriptor()).GetPosition(x, y, z);
        EXPECT_NEAR(y, 500.0f, 0.01f);
        EXPECT_FALSE(network.IsRelevant(SESSION, object, 1, false));
        EXPECT_EQ(log.Count("(CameraRoute 1)"), 3u);
        // A camera pass makes the kept ratio stale too.
        network.UpdateCameras(0);
        EXPECT_FALSE(network.IsRelevant(SESSION, object, 1, false));
        EXPECT_EQ(log.Count("(CameraRoute 1)"), 4u);

        // The object manager's simulation pass asks the handler too, before it asks about the peers.
        {
            ObjectManager_Common::Parameters parameters;
            parameters.maxPeers = 4;
            ObjectManager_Common objects(parameters, 0);
            ObjectManager_Network manager(SESSION, &main, nullptr);
            manager.SetCommon(&objects);
            manager.SetSimulationRelevance(&network);
            object.replicationMode.mode = ReplicationMode::SimulationCameraMode();
            objects.GetObserver().OnAdd(nullptr, object);
            ASSERT_EQ(objects.GetObserver().GetCameraObjects().Count(), 1u);
            handler.position[1] = 400.0f;
            manager.RunSimulationUpdate();
            EXPECT_EQ(handler.asked, 2u);
            EXPECT_EQ(record->position[1], 400.0f);
            objects.GetObserver().OnRemove(nullptr, object);
        }

        // A failing handler's writing is not taken; it is asked again.
        handler.answer = EResult::Failed;
        handler.position[1] = 7.0f;
        network.RefreshPosition(&main, object);
        EXPECT_EQ(handler.asked, 3u);
        EXPECT_EQ(record->position[1], 400.0f);
        handler.answer = EResult::NotImplemented;
        network.RefreshPosition(&main, object);
        network.RefreshPosition(&main, object);
        EXPECT_EQ(handler.asked, 4u);
        EXPECT_EQ(record->positionState, SimulationRecord::POSITION_NOT_ANSWERED);

        // A pass that does not see the object forgets it; another session's pass does not.
        network.EndSimulationPass(SESSION + 1);
        EXPECT_NE(network.FindRecord(object.objectRefId), nullptr);
        network.EndSimulationPass(SESSION);
        EXPECT_NE(network.FindRecord(object.objectRefId), nullptr);
        network.EndSimulationPass(SESSION);
        EXPECT_EQ(network.FindRecord(object.objectRefId), nullptr);
        main.RemoveHandler(&binding);
    }
    core->Destroy();
}

// The main half keeps shapes; a camera request without a state handler or session fails and is
// answered with simulation id -1; a good one registers a reference to the state handler for the
// session (its id carries the session) and the network half makes the camera. Deleting forwards
// and drops the registration; the network half's events reach their operations.
TEST_F(SimulationManagerTest, MainHalfTakesShapesAndCameraRequests)
{
    ObjectSimulationManager_Main main(common, services, &log);
    main.SetNetwork(&network);
    registry::inEvent::AddSimulationCameraShape shape;
    shape.shape = Record("Shape.Near", 0.0f, 60.0f, 0.0f, 30.0f, 100.0f, 10.0f);
    EXPECT_EQ(main.NetInvoke(shape).GetCode(), EResult::Ok);
    EXPECT_EQ(main.NetInvoke(shape).GetCode(), EResult::Failed);

    Core* core = StartedCore();
    ASSERT_NE(core, nullptr);
    CoreImplMain& mainCore = core->GetHolder().GetMain();
    {
        Testing::RecordingHandler game;
        ASSERT_EQ(mainCore.AddHandler(&game).GetCode(), EResult::Ok);
        simulation::inEvent::CreateCamera request;
        request.SetReplyTo(60);
        request.sessionRefId = SESSION;
        request.shapeId = NameId("Shape.Near");
        request.name = "Cam.Main";
        EXPECT_EQ(main.NetInvoke(request).GetCode(), EResult::Failed);
        request.handlerRefId = game.GetRefId();
        request.sessionRefId = -1;
        EXPECT_EQ(main.NetInvoke(request).GetCode(), EResult::Failed);
        EXPECT_EQ(services.results,
                  (std::vector<std::pair<S32, S32>>{{EResult::Failed, -1}, {EResult::Failed, -1}}));
        request.sessionRefId = SESSION;
        // No core: nothing to register with.
        EXPECT_EQ(main.NetInvoke(request).GetCode(), EResult::Failed);
        main.SetCore(&mainCore);
        ASSERT_EQ(main.NetInvoke(request).GetCode(), EResult::OkAsync);
        EXPECT_TRUE(
            log.Contains("ObjectSimulationManager_Main::MainCreateSimulationCamera (SessionRefId 1)"));
        object::resultEvent::Create created(EResult(EResult::Ok), services.creations.back().tag);
        created.objectRefId = ObjectOfSession(1);
        EXPECT_EQ(network.NetInvoke(created).GetCode(), EResult::Ok);
        ASSERT_EQ(services.results.size(), 4u);
        const S32 simulationId = services.results.back().second;
        EXPECT_EQ(services.results.back().first, S32(EResult::Ok));
        EXPECT_EQ((U32(simulationId) >> 21) & 0x7Fu, U32(SESSION));
        EXPECT_EQ(common.FindSession(SESSION)->localCameras.Count(), 1u);

        simulation::inEvent::SetObjectShape set;
        set.cameraRefId = simulationId;
        set.objectType = NameId("NetObject.Tank");
        set.shapeId = NameId("Shape.Near");
        EXPECT_EQ(main.NetInvoke(set).GetCode(), EResult::Ok);
        EXPECT_TRUE(log.Contains("ObjectSimulationManager_Main::NetInvoke - Invoke in Network Thread"));
        simulation::inEvent::DeleteCamera remove;
        remove.cameraRefId = simulationId;
        EXPECT_EQ(main.NetInvoke(remove).GetCode(), EResult::Ok);
        EXPECT_EQ(main.NetInvoke(remove).GetCode(), EResult::Failed);
        // The registration went with the first deletion.
        EXPECT_EQ(mainCore.RemoveHandler(simulationId).GetCode(), EResult::HandlerAlreadyRemoved);
        mainCore.RemoveHandler(&game);
    }
    core->Destroy();

    objectObserver::outEvent::Discovered discovered;
    discovered.sessionRefId = SESSION;
    discovered.masterPeerId = 2;
    discovered.descriptor.SetObjectType(NameId("NetObject.NetSimulationCamera"));
    EXPECT_EQ(network.NetInvoke(discovered).GetCode(), EResult::Ok);
    EXPECT_TRUE(log.Contains("Network simulation camera for peer 2 created"));
    objectObserver::outEvent::Gone gone;
    gone.objectRefId = ObjectOfSession(9);
    EXPECT_EQ(network.NetInvoke(gone).GetCode(), EResult::Failed);
    simulation::inEvent::SetCameraStateHandler handler;
    handler.handlerRefId = 50;
    EXPECT_EQ(network.NetInvoke(handler).GetCode(), EResult::Ok);
    simulation::outEvent::CameraReady other;
    EXPECT_EQ(network.NetInvoke(other).GetCode(), EResult::NotImplemented);
    EXPECT_TRUE(log.Contains("ObjectSimulationManager_Network::NetInvoke - Not Implemented"));
}

// Before its start, and with a record of another class or of another common part, the network
// half takes nothing; started, a session's record keeps the description it was created with and
// the main half's updates, and its camera observer comes and goes with it. The main half's camera
// request reaches the network half as its internal event, whose camera gets a descriptor of the
// camera types with the GUID "<name>#<local peer>.<simulation id>"; a discovered camera's replica
// is asked for with the discovered descriptor. Functions are not served. The common part's actor
// steps keep the observer id, end the sessions and free the shapes.
TEST(SimulationManagerLifeTest, ActorStepsGateEventsAndFollowSessions)
{
    Vorn::StartUp vorn;
    Testing::CapturingLogContext log;
    log.mLogger.SetGlobalLevel(4);
    ObjectSimulationManager_Common common;
    RecordingServices services;
    ObjectSimulationManager_Network network(common, services, &log);
    ObjectSimulationManager_Main main(common, services, &log);
    main.SetNetwork(&network);
    struct DiscoveredCamera : objectObserver::outEvent::Discovered
    {
        DiscoveredCamera()
        {
            sessionRefId = SESSION;
            masterPeerId = 4;
            descriptor.SetObjectType(NameId("NetObject.NetSimulationCamera"));
            const U8 guid[] = {0xCA, 0xFE};
            descriptor.SetGuid(guid, 2);
        }
    } discovered;
    EXPECT_EQ(network.NetInvoke(discovered).GetCode(), EResult::Ok);
    EXPECT_TRUE(services.creations.empty());

    ASSERT_EQ(network.Init(nullptr, nullptr, nullptr).GetCode(), EResult::Ok);
    ObjectSimulationManagerMainStartupParams wrong;
    EXPECT_EQ(network.Startup(&wrong, nullptr).GetCode(), EResult::Failed);
    ObjectSimulationManager_Common other;
    ObjectSimulationManagerNetStartupParams startup;
    startup.common = &other;
    EXPECT_EQ(network.Startup(&startup, nullptr).GetCode(), EResult::Failed);
    EXPECT_EQ(network.NetInvoke(discovered).GetCode(), EResult::Ok);
    EXPECT_TRUE(services.creations.empty());
    startup.common = &common;
    ASSERT_EQ(network.Startup(&startup, nullptr).GetCode(), EResult::Ok);

    SessionDescriptor arena;
    arena.name.Set("Arena");
    main.OnSessionCreated(SESSION, LOCAL_PEER, arena);
    ASSERT_NE(common.FindSession(SESSION), nullptr);
    EXPECT_STREQ(common.FindSession(SESSION)->description.name.Get().CStr(), "Arena");
    EXPECT_EQ(network.OnSessionCreated(SESSION, LOCAL_PEER).GetCode(), EResult::Failed);
    EXPECT_EQ(services.observers, std::vector<S32>{SESSION});
    SessionDescriptor renamed;
    renamed.name.Set("Arena 2");
    main.OnSessionDescriptorUpdate(SESSION, renamed);
    EXPECT_STREQ(common.FindSession(SESSION)->description.name.Get().CStr(), "Arena 2");
    EXPECT_EQ(common.UpdateSessionDescriptor(9, renamed).GetCode(), EResult::Ok);

    EXPECT_EQ(network.NetInvoke(discovered).GetCode(), EResult::Ok);
    ASSERT_EQ(services.creations.size(), 1u);
    EXPECT_EQ(services.creations[0].mark, 1);
    EXPECT_EQ(services.creations[0].guid, "\xCA\xFE");
    EXPECT_EQ(services.creations[0].type, "NetObject.NetSimulationCamera");
    simulation::internal::inEvent::CreateCamera create;
    create.sessionRefId = SESSION;
    create.shapeId = NameId("Shape.Near");
    create.simulationId = 11;
    create.name = "Cam.Main";
    EXPECT_EQ(network.NetInvoke(create).GetCode(), EResult::OkAsync);
    ASSERT_EQ(services.creations.size(), 2u);
    EXPECT_EQ(services.creations[1].mark, 0);
    EXPECT_EQ(services.creations[1].type, "NetObject.NetSimulationCamera");
    EXPECT_EQ(services.creations[1].group, "NetObjectGroup.NetSimulationCamera");
    EXPECT_EQ(services.creations[1].guid, "Cam.Main#7.11");
    // A name too long for a GUID gives up its end, never the peer and simulation id.
    ObjectDescriptor longName;
    ObjectSimulationManager_Network::MakeCameraDescriptor(longName,
                                                          Vorn::String(std::string(300, 'n').c_str()), 7, 11);
    ASSERT_EQ(longName.GetGuid().GetCount(), 255u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(longName.GetGuid().GetData()) + 250, 5), "#7.11");

    EXPECT_EQ(network.OnSyncEvent(CallRecord(), &create).GetCode(), EResult::NotImplemented);
    EXPECT_EQ(main.NetInvokeFunction(&create).GetCode(), EResult::NotImplemented);
    EXPECT_TRUE(log.Contains("ObjectSimulationManager_Main::NetInvoke - Not Implemented (Function "));

    main.OnSessionLeave(SESSION);
    EXPECT_EQ(common.FindSession(SESSION), nullptr);
    EXPECT_EQ(services.observers, (std::vector<S32>{SESSION, -SESSION}));
    network.OnSessionCreated(SESSION + 1, LOCAL_PEER);
    EXPECT_EQ(network.Shutdown().GetCode(), EResult::Ok);
    EXPECT_EQ(common.FindSession(SESSION + 1), nullptr);
    EXPECT_EQ(services.observers.back(), SESSION + 1);
    EXPECT_EQ(network.NetInvoke(discovered).GetCode(), EResult::Ok);
    EXPECT_EQ(services.creations.size(), 2u);
    EXPECT_EQ(network.Teardown().GetCode(), EResult::Ok);

    ObjectSimulationManagerCommonStartupParams observer(42);
    ASSERT_EQ(common.Init(nullptr, nullptr, nullptr).GetCode(), EResult::Ok);
    EXPECT_EQ(common.Startup(&startup, nullptr).GetCode(), EResult::Failed);
    ASSERT_EQ(common.Startup(&observer, nullptr).GetCode(), EResult::Ok);
    EXPECT_EQ(common.GetObserverHandlerId(), 42);
    ASSERT_EQ(common.AddShape(Record("Shape.Near", 0.0f, 60.0f, 0.0f, 30.0f, 100.0f, 10.0f)).GetCode(),
              EResult::Ok);
    common.CreateSession(3, LOCAL_PEER);
    EXPECT_EQ(common.Shutdown().GetCode(), EResult::Ok);
    EXPECT_EQ(common.GetObserverHandlerId(), -1);
    EXPECT_EQ(common.FindSession(3), nullptr);
    EXPECT_EQ(common.GetShapeCount(), 1u);
    EXPECT_EQ(common.Teardown().GetCode(), EResult::Ok);
    EXPECT_EQ(common.GetShapeCount(), 0u);
}

// The state handler records the session of each request it answers.
class SessionRecordingStateHandler : public Handler
{
public:
    EResult OnEvent(Event&) noexcept override { return EResult::Ok; }
    EResult OnSyncEvent(const CallRecord&, void* data) noexcept override
    {
        const auto& write = *static_cast<const simulation::outFunc::WriteCameraState*>(data);
        sessions.push_back(write.sessionRefId);
        write.output->state->position = Float3{float(write.sessionRefId), 0.0f, 0.0f};
        return EResult::Ok;
    }
    std::vector<S32> sessions;
};

// The main half asks the local cameras of every session for their newest states, the lower
// session first (session 3's camera was made first), never a route camera nor a session without
// local cameras; the network half's next pass takes the state over. The main half's initialisation
// puts the camera's types into the registry and its classes into the factory; its teardown takes
// the classes out, and a record of another class is refused.
TEST(SimulationManagerLifeTest, CameraStatesAreAskedOnTheMainThreadInSessionOrder)
{
    Vorn::StartUp vorn;
    ObjectSimulationManager_Common common;
    RecordingServices services;
    ObjectSimulationManager_Network network(common, services);
    ObjectSimulationManager_Main main(common, services);
    main.SetNetwork(&network);
    Core* core = StartedCore();
    ASSERT_NE(core, nullptr);
    CoreImplMain& mainCore = core->GetHolder().GetMain();
    {
        SessionRecordingStateHandler game;
        ASSERT_EQ(mainCore.AddHandler(&game).GetCode(), EResult::Ok);
        network.AttachCore(&mainCore);
        ASSERT_EQ(network.Init(nullptr, nullptr, nullptr).GetCode(), EResult::Ok);
        EXPECT_NE(network.GetRefId(), -1);
        ObjectSimulationManagerNetStartupParams startup;
        ASSERT_EQ(network.Startup(&startup, nullptr).GetCode(), EResult::Ok);
        for (const S32 session : {3, 1, 2})
            ASSERT_EQ(network.OnSessionCreated(session, LOCAL_PEER).GetCode(), EResult::Ok);
        for (const S32 session : {3, 1})
        {
            ObjectSimulationManager_Network::CameraRequest request;
            request.sessionRefId = session;
            request.simulationId = game.GetRefId();
            ASSERT_EQ(network.OnCreateSimulationCamera(request).GetCode(), EResult::OkAsync);
            network.OnObjectCreateResult(services.creations.back().tag, EResult::Ok, (session << 21) | 5);
        }
        struct RouteCamera : ObjectDescriptor
        {
            RouteCamera() { SetObjectType(NameId("NetObject.NetSimulationCamera")); }
        } route;
        ASSERT_EQ(network.OnObjectDiscovery(2, route, 4).GetCode(), EResult::Ok);
        network.OnObjectCreateResult(services.creations.back().tag, EResult::Ok, (2 << 21) | 6);
        main.RequestCameraStates();
        EXPECT_EQ(game.sessions, (std::vector<S32>{1, 3}));
        const SimulationCamera& camera = *common.FindSession(3)->localCameras.Begin()->second.camera;
        EXPECT_EQ(camera.GetState().position.x, 0.0f);
        network.UpdateCameras(0);
        EXPECT_EQ(camera.GetState().position.x, 3.0f);
        network.Shutdown();
        network.Teardown();
        EXPECT_EQ(network.GetRefId(), -1);
        mainCore.RemoveHandler(&game);
    }
    core->Destroy();

    ObjectFactory factory;
    ObjectTypeRegistry_Common registry;
    main.SetFactory(&factory);
    ObjectSimulationManagerMainStartupParams wrong;
    EXPECT_EQ(main.Init(nullptr, &wrong, nullptr).GetCode(), EResult::Failed);
    ObjectSimulationManagerMainInitParams init;
    init.registry = &registry;
    init.common = &common;
    ASSERT_EQ(main.Init(nullptr, &init, nullptr).GetCode(), EResult::Ok);
    const ObjectTypeRecord* type = registry.FindObjectType(NameId("NetObject.NetSimulationCamera").GetId());
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->descriptorTypeId, NameId("nimbral::sonvel::ObjectDescriptor"));
    ASSERT_EQ(type->mementos.Count(), 1u);
    EXPECT_EQ(type->mementos[0].mementoParameters[0], 100u);
    EXPECT_EQ(type->mementos[0].mementoParameters[1], 100u);
    EXPECT_EQ(type->mementos[0].mementoParameters[2], 0u);
    EXPECT_TRUE(factory.HasEntry(GetFactoryTypeId<SimulationCameraMemento>()));
    ObjectSimulationManagerMainStartupParams networkHandler(77);
    ASSERT_EQ(main.Startup(&networkHandler, nullptr).GetCode(), EResult::Ok);
    EXPECT_EQ(main.GetNetworkHandlerId(), 77);
    main.Shutdown();
    EXPECT_EQ(main.GetNetworkHandlerId(), -1);
    main.Teardown();
    EXPECT_FALSE(factory.HasEntry(GetFactoryTypeId<SimulationCameraMemento>()));
}

// Single-precision spans: 0.333 of 200 is 66.6, truncated; 150 x 0.9f rounds to 135.0 before the
// truncation; 300 -> 100 wraps to 4294967096, held as 4294967040 (spacing 256 there), so
// 100 - 4294967040 = 356 and 100 - 2147483520 = 2147483876 modulo 2^32.
TEST(ObjectSimulationTimeSpanTest, ScaleTimeSpan)
{
    struct Case
    {
        U32 a, b;
        F32 factor;
        U32 expected;
    } cases[] = {
        {100, 300, 1.0f, 100},         {100, 300, 0.0f, 300},
        {100, 300, 0.5f, 200},         {100, 300, 0.333f, 234},
        {50, 200, 0.9f, 65},           {300, 100, 1.0f, 356},
        {300, 100, 0.5f, 2147483876u}, {100, 100, 0.7f, 100},
        {100, 100, 123.0f, 100},       {0, 1000, std::numeric_limits<F32>::quiet_NaN(), 1000},
        {0, 1000, 1e30f, 1000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ObjectSimulationManager_Network::ScaleTimeSpan(c.a, c.b, c.factor), c.expected)
            << c.a << " " << c.b << " " << c.factor;
}

// Compression 1 gives a; a replica, or a camera ratio not found, ignores c and the camera ratio;
// a master with the ratio found and 0 gets c.
TEST(ObjectSimulationTimeSpanTest, CompressedAndSimulationSpans)
{
    ObjectSimulationManager_Common common;
    RecordingServices services;
    ObjectSimulationManager_Network manager(common, services);
    EXPECT_EQ(manager.GetCompressedTimeSpan(100, 300), 100u);
    EXPECT_EQ(manager.GetCompressedTimeSpan(0, (1u << 24) - 1), 0u);
    manager.SetBandwidthCompressionRatio(0.5f, 0);
    EXPECT_EQ(manager.GetCompressedTimeSpan(100, 300), 200u);
    EXPECT_EQ(manager.GetSimulationTimeSpan(1, 100, 300, 900, 0.0f, true), 200u);
    EXPECT_EQ(manager.GetSimulationTimeSpan(0, 100, 300, 900, 0.0f, false), 200u);
    EXPECT_EQ(manager.GetSimulationTimeSpan(0, 100, 300, 900, 0.0f, true), 900u);
    EXPECT_EQ(manager.GetSimulationTimeSpan(0, 100, 300, 900, 1.0f, true), 200u);
    // 200 -> 900 by 0.5: 900 - 350.
    EXPECT_EQ(manager.GetSimulationTimeSpan(0, 100, 300, 900, 0.5f, true), 550u);
}
} // namespace
} // namespace nimbral::sonvel

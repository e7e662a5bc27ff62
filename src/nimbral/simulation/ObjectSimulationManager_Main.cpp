/*
 * Takes the application's camera events on the main thread and turns them into work for the
 * network half. A creation first gets a handler reference, whose id then names the camera in both
 * halves, and goes on as an internal event; shapes go straight into the common part, and events
 * not handled here are passed on unchanged. ToNetwork picks the route: the core once start-up has
 * given a handler id, a direct call otherwise. The core, factory and network pointers have to be
 * set before the steps that use them, because a null one makes its step be skipped or fail.
 */
#include "nimbral/simulation/ObjectSimulationManager_Main.hpp"

#include "nimbral/core/CoreImpl.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/simulation/ObjectSimulationManager_Network.hpp"
#include "nimbral/simulation/SimulationInternalEvents.hpp"
#include "nimbral/sonvel/engine/ManagerParams.hpp"
#include "nimbral/sonvel/replication/ObjectTypeRegistry_Common.hpp"

#include <cstdint>

namespace nimbral::sonvel
{
namespace
{
void InvokeLog(LogContext* log, const char* manager, const char* what, const void* event,
               bool function = false) noexcept
{
    WriteLogLine(log, LogChannel(LOG_NETINVOKE), LOG_INFO,
                 [&](Vorn::String& line)
                 {
                     line << manager << "::NetInvoke - " << what << (function ? " (Function " : " (Event ")
                          << U64(reinterpret_cast<uintptr_t>(event)) << ")";
                 });
}

// Holds the same text as the group the network half writes into its camera descriptors. The two
// must change together, or camera objects would name a group that was not registered here.
const NameId& CameraGroupType() noexcept
{
    static const NameId type("NetObjectGroup.NetSimulationCamera");
    return type;
}
} // namespace

EResult ObjectSimulationManager_Main::RegisterCameraTypes(ObjectTypeRegistry_Common& registry) noexcept
{
    const NameId& type = ObjectSimulationManager_Network::CameraObjectType();
    const U32 memento[3] = {100, 100, 0};
    const NameId message("nimbral::sonvel::ObjectShapeMessage");
    // A braced list is evaluated in order, so the group and the object type are added before the
    // entries that refer to the type. All five calls run even when an early one fails, and the
    // first failure in the list is what the caller gets.
    const EResult results[] = {
        registry.AddObjectGroupType(CameraGroupType()),
        registry.AddObjectType(type, NameId("nimbral::sonvel::ObjectDescriptor"), 0),
        registry.AddObjectMementoEntry(type, "PullMemento", NameId("NetObject.NetSimulationCamera.Memento"),
                                       NameId("nimbral::sonvel::SimulationCameraMemento"),
                                       "NetDataContainerStream", 1, memento),
        registry.AddObjectProtocolEntry(type, "broadcast", NameId("NetSimulation.ObjectShape.Broadcast"),
                                        message, "ReliableOrdered", 1),
        registry.AddObjectProtocolEntry(type, "unicast", NameId("NetSimulation.ObjectShape.Unicast"), message,
                                        "ReliableOrdered", 0),
    };
    for (const EResult& result : results)
        if (result.HasFailed())
            return result;
    return EResult::Ok;
}

EResult ObjectSimulationManager_Main::OnInit(ActorParam* params, ActorResult*) noexcept
{
    if (!IsRecordOf<ObjectSimulationManagerMainInitParams>(params))
        return EResult::Failed;
    const auto& init = static_cast<const ObjectSimulationManagerMainInitParams&>(*params);
    // A null common part is accepted, but a different one is refused: mCommon is a reference bound
    // at construction and cannot be switched.
    if (init.common && init.common != &mCommon)
        return EResult::Failed;
    mRegistry = init.registry;
    if (mFactory && SimulationCamera::RegisterClasses(*mFactory).HasFailed())
        return EResult::Failed;
    // A registry already judged keeps the types of the first start.
    if (mRegistry && !mRegistry->IsValidated())
        return RegisterCameraTypes(*mRegistry);
    return EResult::Ok;
}

EResult ObjectSimulationManager_Main::OnStartup(ActorParam* params, ActorResult*) noexcept
{
    if (!IsRecordOf<ObjectSimulationManagerMainStartupParams>(params))
        return EResult::Failed;
    mNetworkHandlerId =
        static_cast<const ObjectSimulationManagerMainStartupParams&>(*params).simulationNetworkHandler;
    return EResult::Ok;
}

EResult ObjectSimulationManager_Main::OnShutdown() noexcept
{
    // With the id gone, ToNetwork falls back to the direct call if a network half is set.
    mNetworkHandlerId = -1;
    return EResult::Ok;
}

EResult ObjectSimulationManager_Main::OnTeardown() noexcept
{
    // Undoes the class registration of OnInit, so the factory given there must still be alive
    // here.
    if (mFactory)
        SimulationCamera::UnregisterClasses(*mFactory);
    return EResult::Ok;
}

EResult ObjectSimulationManager_Main::ToNetwork(Event& event) noexcept
{
    if (mCore && mNetworkHandlerId != -1)
        return mCore->InvokeCopy(event, mNetworkHandlerId);
    return mNetwork ? mNetwork->NetInvoke(event) : EResult(EResult::NotImplemented);
}

EResult ObjectSimulationManager_Main::NetInvoke(Event& event) noexcept
{
    namespace in = simulation::inEvent;
    if (IsA<registry::inEvent::AddSimulationCameraShape>(event))
    {
        InvokeLog(mLog, "ObjectChannelManager_Main",
                  "netEvent.IsA<registry::inEvent::AddSimulationCameraShape>", &event);
        // Shapes need no trip to the network half: it looks them up in the same common part, which
        // has a lock for them.
        return mCommon.AddShape(static_cast<const registry::inEvent::AddSimulationCameraShape&>(event).shape);
    }
    if (IsA<in::CreateCamera>(event))
    {
        InvokeLog(mLog, "ObjectChannelManager_Main", "netEvent.IsA<simulation::inEvent::CreateCamera>",
                  &event);
        return MainCreateSimulationCamera(static_cast<const in::CreateCamera&>(event));
    }
    if (IsA<in::DeleteCamera>(event))
    {
        InvokeLog(mLog, "ObjectSimulationManager_Main", "netEvent.IsA<simulation::inEvent::DeleteCamera>",
                  &event);
        const S32 simulationId = static_cast<const in::DeleteCamera&>(event).cameraRefId;
        // The handler reference is dropped on this side and the event still goes on below, since
        // the camera itself belongs to the network half, whose DeleteLocalCamera does not touch
        // the reference.
        if (mCore && simulationId != -1)
            mCore->RemoveHandler(simulationId);
    }
    else
        InvokeLog(mLog, "ObjectSimulationManager_Main", "Invoke in Network Thread", &event);
    return ToNetwork(event);
}

EResult ObjectSimulationManager_Main::NetInvokeFunction(const Event* function) noexcept
{
    InvokeLog(mLog, "ObjectSimulationManager_Main", "Not Implemented", function, true);
    return EResult::NotImplemented;
}

EResult ObjectSimulationManager_Main::MainCreateSimulationCamera(
    const simulation::inEvent::CreateCamera& request) noexcept
{
    // Each failure path leaves through here, so that the requester is answered as well as the
    // caller. The simulation id reported is -1 because no usable camera id remains.
    const auto fail = [&](EResult result)
    {
        ObjectSimulationManager_Common::NotifyCreateCameraResult(mLog, mServices, result, -1,
                                                                 request.sessionRefId, request.shapeId,
                                                                 request.GetReplyTo(), request.GetCookie());
        return result;
    };
    if (request.handlerRefId == -1 || request.sessionRefId == -1)
        return fail(EResult::Failed);
    WriteLogLine(mLog, LogChannel(LOG_OBJECTSIMULATIONMANAGER), LOG_INFO,
                 [&](Vorn::String& line)
                 {
                     line << "ObjectSimulationManager_Main::MainCreateSimulationCamera (SessionRefId "
                          << request.sessionRefId << ")";
                 });
    S32 simulationId = -1;
    // The new reference's id becomes the simulation id. Only the low seven bits of the session id
    // are passed on: session 133 (0x85) is given as 5.
    if (!mCore ||
        mCore
            ->AddHandlerReference(&simulationId, request.handlerRefId, U32(request.sessionRefId) & 0x7Fu,
                                  "ObjectSimulationManager_Main", 352)
            .HasFailed())
        return fail(EResult::Failed);
    simulation::internal::inEvent::CreateCamera camera;
    camera.sessionRefId = request.sessionRefId;
    camera.shapeId = request.shapeId;
    camera.simulationId = simulationId;
    camera.name = request.name;
    camera.replyHandlerId = request.GetReplyTo();
    camera.replyCookie = request.GetCookie();
    // The event is a local object. On the direct route NetInvoke copies its fields into a request
    // of its own before returning, so nothing keeps pointing at it.
    const EResult result = ToNetwork(camera);
    if (result.HasFailed())
    {
        // The reference is taken back before the answer goes out: the requester is told -1 and so
        // could not delete it by id.
        mCore->RemoveHandler(simulationId);
        return fail(result);
    }
    return result;
}

void ObjectSimulationManager_Main::RequestCameraStates() noexcept
{
    // The network half adds, erases and destroys local cameras under this same lock, so an entry
    // met here has a live camera and needs no null check.
    OptionalLockScope held(mCommon.GetLock());
    for (auto& session : mCommon.GetSessions())
        for (auto& camera : session.second.localCameras)
            camera.second.camera->WriteCameraState();
}

void ObjectSimulationManager_Main::OnSessionCreated(S32 sessionRefId, S32 localPeerId,
                                                    const SessionDescriptor& description) noexcept
{
    if (mNetwork)
        mNetwork->OnSessionCreated(sessionRefId, localPeerId, &description);
}

void ObjectSimulationManager_Main::OnSessionLeave(S32 sessionRefId) noexcept
{
    // False means that the engine goes on running: the cameras' objects are deleted and the
    // observer is removed, which the shutdown of the whole manager leaves out.
    if (mNetwork)
        mNetwork->ShutdownSession(sessionRefId, false);
}

void ObjectSimulationManager_Main::OnSessionDescriptorUpdate(S32 sessionRefId,
                                                             const SessionDescriptor& description) noexcept
{
    mCommon.UpdateSessionDescriptor(sessionRefId, description);
}
} // namespace nimbral::sonvel

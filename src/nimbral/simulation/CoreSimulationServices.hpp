#pragma once

// What the simulation manager asks of the engine through a core half: object requests, answers and
// camera states. It points at the core half without owning it and runs on that half's thread.

#include "nimbral/simulation/ObjectSimulationManager_Common.hpp"

namespace nimbral
{
class CoreImpl;
}

namespace nimbral::sonvel
{
// What the simulation manager asks of the engine, through a core half: object requests (create,
// activate, delete, the camera group's observer) go to the engine's request handler as the
// application's would, and their answers and the observer's notices to the reply handler (the
// manager's network half); answers and camera states go to the handlers named. Without a core
// nothing is sent and each request fails. The cameras' shape overrides go out as their objects'
// master messages.
class CoreSimulationServices : public SimulationManagerServices, public ObjectShapeSender
{
public:
    CoreSimulationServices() noexcept;

    void SetCore(CoreImpl* core) noexcept { mCore = core; }
    void SetRequestHandler(S32 handlerId) noexcept { mRequestHandler = handlerId; }
    void SetReplyHandler(S32 handlerId) noexcept { mReplyHandler = handlerId; }

    // The object's notifications go to the camera, the create answer to the reply handler with the
    // tag as its cookie.
    EResult CreateCameraObject(S32 sessionRefId, const SimulationCameraEntry& camera,
                               const ObjectDescriptor& descriptor, U64 requestTag,
                               U8 creationMark) noexcept override;
    EResult ActivateObject(S32 objectRefId) noexcept override;
    EResult DeleteObject(S32 objectRefId) noexcept override;
    void PostCreateCameraResult(S32 replyHandlerId,
                                const simulation::resultEvent::CreateCamera& result) noexcept override;
    // At once on the handler's own thread, else queued there.
    void InvokeCameraState(S32 handlerId, simulation::outEvent::CameraState& report) noexcept override;
    void RemoveStateHandler(S32 simulationId) noexcept override;
    EResult AddCameraObserver(S32 sessionRefId) noexcept override;
    EResult RemoveCameraObserver(S32 sessionRefId) noexcept override;
    ObjectShapeSender* GetShapeSender() noexcept override { return this; }
    // "NetSimulation.ObjectShape.Broadcast" to every replica, "NetSimulation.ObjectShape.Unicast"
    // to one peer's.
    EResult Broadcast(S32 senderObjectRefId, const ObjectShapeMessage& message) noexcept override;
    EResult Unicast(S32 senderObjectRefId, S32 peer, const ObjectShapeMessage& message) noexcept override;

private:
    EResult Request(Event& request) noexcept;

    CoreImpl* mCore = nullptr;
    S32 mRequestHandler = -1;
    S32 mReplyHandler = -1;
};
} // namespace nimbral::sonvel

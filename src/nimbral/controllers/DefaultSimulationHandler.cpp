/*
 * Posts the creation, deletion and shape requests of one camera and answers the events and calls
 * that its adapter passes on. Each request first arms the relayer with the adapter, so that the
 * result comes back to this handler. The id learnt from a successful creation then identifies the
 * camera in later requests.
 */
#include "nimbral/controllers/DefaultSimulationHandler.hpp"

#include "nimbral/core/Core.hpp"
#include "nimbral/simulation/SimulationCamera.hpp"
#include "nimbral/sonvel/engine/Engine.hpp"

namespace nimbral
{
DefaultSimulationHandler::DefaultSimulationHandler(Core& core, S32 sessionRefId, const ByteVector& key,
                                                   const sonvel::simulation::Shape& shape) noexcept
    : mAdapter(this), mCore(core), mSessionRefId(sessionRefId), mShape(shape), mKey(key)
{
    // Registration gives the adapter the reference id that CreateCamera sends as handlerRefId, so
    // it has to happen before the first post.
    mCore.AddHandler(&mAdapter, __FILE__, __LINE__);
}

DefaultSimulationHandler::~DefaultSimulationHandler()
{
    // An id of -1 means the adapter is not registered, and there is nothing to remove.
    if (mAdapter.GetRefId() != -1)
        mCore.RemoveHandler(&mAdapter);
}

EResult DefaultSimulationHandler::OnCameraReady(const sonvel::simulation::outEvent::CameraReady&) noexcept
{
    mCreated = true;
    return EResult::Ok;
}

EResult DefaultSimulationHandler::OnWriteCameraState(const sonvel::simulation::outFunc::WriteCameraState&,
                                                     sonvel::simulation::outFunc::WriteCameraStateReturn& output) noexcept
{
    if (!output.state)
        return EResult::Failed;
    sonvel::CameraState& state = *output.state;
    state.orientation[0] = state.orientation[1] = state.orientation[2] = 0.0f;
    state.orientation[3] = 1.0f;
    state.position = {position[0], position[1], position[2]};
    state.velocity = {velocity[0], velocity[1], velocity[2]};
    state.active = true;
    return EResult::Ok;
}

EResult DefaultSimulationHandler::OnCreateCameraResult(
    const sonvel::simulation::resultEvent::CreateCamera& result) noexcept
{
    // A failed creation leaves the id as it was, -1 at first. The answer is Ok either way, because
    // the result itself has been handled.
    if (result.GetResult().GetCode() >= EResult::Ok)
        mCameraRefId = result.cameraRefId;
    return EResult::Ok;
}

EResult DefaultSimulationHandler::CreateCamera(ResultRelayer& relayer) noexcept
{
    // Armed before the post, so the target is in place by the time the result arrives.
    relayer.Arm(&mAdapter);
    sonvel::simulation::inEvent::CreateCamera request;
    request.sessionRefId = mSessionRefId;
    request.key = mKey;
    request.shape = mShape;
    request.handlerRefId = mAdapter.GetRefId();
    return SonvelPostEvent(request, relayer.GetRefId(), 0);
}

EResult DefaultSimulationHandler::DeleteCamera(ResultRelayer& relayer) noexcept
{
    relayer.Arm(&mAdapter);
    sonvel::simulation::inEvent::DeleteCamera request;
    // Stays -1 until a successful creation result has arrived.
    request.cameraRefId = mCameraRefId;
    return SonvelPostEvent(request, relayer.GetRefId(), 0);
}

EResult DefaultSimulationHandler::SetObjectShape(ResultRelayer& relayer, S32 objectRefId,
                                                 const sonvel::simulation::Shape& shape) noexcept
{
    relayer.Arm(&mAdapter);
    sonvel::simulation::inEvent::SetObjectShape request;
    request.cameraRefId = mCameraRefId;
    request.objectRefId = objectRefId;
    request.shape = shape;
    return SonvelPostEvent(request, relayer.GetRefId(), 0);
}
} // namespace nimbral

#include "nimbral/controllers/DefaultSimulationHandler.hpp"

#include "nimbral/core/Core.hpp"
#include "nimbral/sonvel/Engine.hpp"

namespace nimbral
{
DefaultSimulationHandler::DefaultSimulationHandler(Core& core, S32 sessionRefId, const ByteVector& key,
                                                   const sonvel::simulation::Shape& shape) noexcept
    : mAdapter(this), mCore(core), mSessionRefId(sessionRefId), mShape(shape), mKey(key)
{
    mCore.AddHandler(&mAdapter, __FILE__, __LINE__);
}

DefaultSimulationHandler::~DefaultSimulationHandler()
{
    if (mAdapter.GetRefId() != -1)
        mCore.RemoveHandler(&mAdapter);
}

EResult DefaultSimulationHandler::OnCameraCreated(const sonvel::simulation::outEvent::CameraCreated&) noexcept
{
    mCreated = true;
    return EResult::Ok;
}

EResult DefaultSimulationHandler::WriteSimulationInfo(sonvel::simulation::outFunc::WriteSimulationInfo& call,
                                                      BitStream*) noexcept
{
    sonvel::simulation::SimulationInfo& info = call.info;
    info.orientation[0] = info.orientation[1] = info.orientation[2] = 0.0f;
    info.orientation[3] = 1.0f;
    for (int i = 0; i < 3; ++i)
    {
        info.position[i] = position[i];
        info.secondPosition[i] = secondPosition[i];
    }
    info.shape = mShape;
    info.valid = 1;
    return EResult::Ok;
}

EResult DefaultSimulationHandler::OnCreateCameraResult(
    const sonvel::simulation::resultEvent::CreateCamera& result) noexcept
{
    if (result.GetResult().GetCode() >= EResult::Ok)
        mCameraRefId = result.cameraRefId;
    return EResult::Ok;
}

EResult DefaultSimulationHandler::CreateCamera(ResultRelayer& relayer) noexcept
{
    relayer.Arm(&mAdapter);
    sonvel::simulation::inEvent::CreateCamera request;
    request.sessionRefId = mSessionRefId;
    request.key = mKey;
    request.shape = mShape;
    request.handlerRefId = mAdapter.GetRefId();
    return SonvelPostEvent(request, relayer.GetRefId(), 0, 0);
}

EResult DefaultSimulationHandler::DeleteCamera(ResultRelayer& relayer) noexcept
{
    relayer.Arm(&mAdapter);
    sonvel::simulation::inEvent::DeleteCamera request;
    request.cameraRefId = mCameraRefId;
    return SonvelPostEvent(request, relayer.GetRefId(), 0, 0);
}

EResult DefaultSimulationHandler::SetObjectShape(ResultRelayer& relayer, S32 objectRefId,
                                                 const sonvel::simulation::Shape& shape) noexcept
{
    relayer.Arm(&mAdapter);
    sonvel::simulation::inEvent::SetObjectShape request;
    request.cameraRefId = mCameraRefId;
    request.objectRefId = objectRefId;
    request.shape = shape;
    return SonvelPostEvent(request, relayer.GetRefId(), 0, 0);
}
} // namespace nimbral

#include "nimbral/sonvel/SimulationEvents.hpp"

#include "nimbral/sonvel/Engine.hpp"

namespace nimbral::sonvel::simulation::inEvent
{
EResult PostSetCameraStateHandler(S32 handlerRefId, S32 resultHandlerRefId, U64 userValue) noexcept
{
    SetCameraStateHandler request;
    request.handlerRefId = handlerRefId;
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}

EResult PostCreateCamera(S32 sessionRefId, const ByteVector& key, const NameId& shapeId, S32 handlerRefId,
                         S32 resultHandlerRefId, U64 userValue) noexcept
{
    CreateCamera request;
    request.sessionRefId = sessionRefId;
    request.key = key;
    request.shapeId = shapeId;
    request.handlerRefId = handlerRefId;
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}

EResult PostDeleteCamera(S32 cameraRefId, S32 resultHandlerRefId, U64 userValue) noexcept
{
    DeleteCamera request;
    request.cameraRefId = cameraRefId;
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}

EResult PostSetObjectShape(S32 cameraRefId, const NameId& objectType, const NameId& shapeId,
                           S32 resultHandlerRefId, U64 userValue) noexcept
{
    SetObjectShape request;
    request.cameraRefId = cameraRefId;
    request.objectType = objectType;
    request.shapeId = shapeId;
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}
} // namespace nimbral::sonvel::simulation::inEvent

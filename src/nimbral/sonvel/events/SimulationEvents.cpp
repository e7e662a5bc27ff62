/*
 * Each function here turns its arguments into one camera request and posts it through
 * PostInitialised, returning that call's result unchanged. No state is kept between calls.
 */
#include "nimbral/sonvel/events/SimulationEvents.hpp"

#include "nimbral/sonvel/engine/EngineAccess.hpp"

namespace nimbral::sonvel::simulation::inEvent
{
namespace
{
using EngineAccess::PostInitialised;
constexpr EngineAccess::Reach ANY = EngineAccess::Reach::AnyEngine;
} // namespace

EResult PostSetCameraStateHandler(S32 handlerRefId, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostInitialised<SetCameraStateHandler>(ANY, resultHandlerRefId, userValue, handlerRefId);
}

EResult PostCreateCamera(S32 sessionRefId, const ByteVector& key, const NameId& shapeId, S32 handlerRefId,
                         S32 resultHandlerRefId, U64 userValue) noexcept
{
    // The arguments after userValue follow the order of CreateCamera::Init between its context and
    // replyTo. The shape goes by address because Init takes a pointer.
    return PostInitialised<CreateCamera>(ANY, resultHandlerRefId, userValue, sessionRefId, key, &shapeId,
                                         handlerRefId);
}

EResult PostDeleteCamera(S32 cameraRefId, S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostInitialised<DeleteCamera>(ANY, resultHandlerRefId, userValue, cameraRefId);
}

EResult PostSetObjectShape(S32 cameraRefId, const NameId& objectType, const NameId& shapeId,
                           S32 resultHandlerRefId, U64 userValue) noexcept
{
    // Kind first, then shape, as in Init: both are NameId pointers, so a swap would still compile.
    return PostInitialised<SetObjectShape>(ANY, resultHandlerRefId, userValue, cameraRefId, &objectType,
                                           &shapeId);
}
} // namespace nimbral::sonvel::simulation::inEvent

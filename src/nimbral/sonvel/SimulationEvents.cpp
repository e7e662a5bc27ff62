#include "nimbral/sonvel/SimulationEvents.hpp"

#include "nimbral/sonvel/Engine.hpp"

namespace nimbral::sonvel::simulation::inEvent
{
EResult PostSetCameraStateHandler(S32 handlerRefId, S32 replyTo, U32 tag, U32 userData) noexcept
{
    SetCameraStateHandler request;
    request.handlerRefId = handlerRefId;
    return SonvelPostEvent(request, replyTo, tag, userData);
}
} // namespace nimbral::sonvel::simulation::inEvent

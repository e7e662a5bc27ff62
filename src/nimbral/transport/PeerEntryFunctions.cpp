#include "nimbral/transport/PeerEntryFunctions.hpp"

#include "nimbral/sonvel/Engine.hpp"
#include "nimbral/transport/PeerManagerEvents.hpp"

namespace nimbral::sonvel::peer::inEvent
{
EResult PostSetNATType(S32 natType, S32 resultHandlerRefId, U64 userValue) noexcept
{
    SetNATType request;
    request.natType = natType;
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}

EResult PostSetRttHandler(S32 handlerRefId, S32 resultHandlerRefId, U64 userValue) noexcept
{
    SetRttHandler request;
    request.handlerRefId = handlerRefId;
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}
} // namespace nimbral::sonvel::peer::inEvent

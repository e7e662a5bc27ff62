#include "nimbral/transport/PeerEntryFunctions.hpp"

#include "nimbral/sonvel/Engine.hpp"
#include "nimbral/transport/PeerManagerEvents.hpp"

namespace nimbral::sonvel::peer::inEvent
{
EResult PostSetNATType(S32 natType, S32 replyTo, U32 tag, U32 userData) noexcept
{
    SetNATType request;
    request.natType = natType;
    return SonvelPostEvent(request, replyTo, tag, userData);
}

EResult PostSetRttHandler(S32 handlerRefId, S32 replyTo, U32 tag, U32 userData) noexcept
{
    SetRttHandler request;
    request.handlerRefId = handlerRefId;
    return SonvelPostEvent(request, replyTo, tag, userData);
}
} // namespace nimbral::sonvel::peer::inEvent

#include "nimbral/sonvel/QosEvents.hpp"

#include "nimbral/sonvel/Engine.hpp"

namespace nimbral::sonvel::QOS::inEvent
{
EResult PostPing(const IpAddress& peer, U32 option, S32 replyTo, U32 tag, U32 userData) noexcept
{
    Ping request;
    request.peer = peer;
    request.option = option;
    return SonvelPostEvent(request, replyTo, tag, userData);
}

EResult PostPingMultiple(const Vorn::Vector<IpAddress>& peers, U32 option, S32 replyTo, U32 tag,
                         U32 userData) noexcept
{
    PingMultiple request;
    request.peers = peers;
    request.option = option;
    return SonvelPostEvent(request, replyTo, tag, userData);
}

EResult PostSetQOSHandler(S32 handlerRefId, S32 replyTo, U32 tag, U32 userData) noexcept
{
    SetQOSHandler request;
    request.handlerRefId = handlerRefId;
    return SonvelPostEvent(request, replyTo, tag, userData);
}
} // namespace nimbral::sonvel::QOS::inEvent

#include "nimbral/transport/BanEvents.hpp"

#include "nimbral/sonvel/engine/Engine.hpp"

namespace nimbral::sonvel::ban::inEvent
{
EResult PostAddIPAddress(const IpAddress& address, S32 duration, S32 resultHandlerRefId,
                         U64 userValue) noexcept
{
    AddIPAddress request;
    request.address = address;
    request.duration = duration;
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}

EResult PostAddPeer(const PeerDescriptor& peer, S32 duration, S32 resultHandlerRefId, U64 userValue) noexcept
{
    AddPeer request;
    request.peerDescriptor.AssignFrom(peer);
    request.duration = duration;
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}

EResult PostRemoveIPAddress(const IpAddress& address, S32 resultHandlerRefId, U64 userValue) noexcept
{
    RemoveIPAddress request;
    request.address = address;
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}

EResult PostRemovePeer(const PeerDescriptor& peer, S32 resultHandlerRefId, U64 userValue) noexcept
{
    RemovePeer request;
    request.peerDescriptor.AssignFrom(peer);
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}
} // namespace nimbral::sonvel::ban::inEvent

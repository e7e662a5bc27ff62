#include "nimbral/transport/BanEvents.hpp"

#include "nimbral/sonvel/Engine.hpp"

namespace nimbral::sonvel::ban::inEvent
{
EResult PostAddIPAddress(const IpAddress& address, S32 duration, S32 replyTo, U32 tag, U32 userData) noexcept
{
    AddIPAddress request;
    request.address = address;
    request.duration = duration;
    return SonvelPostEvent(request, replyTo, tag, userData);
}

EResult PostAddPeer(const PeerDescriptor& peer, S32 duration, S32 replyTo, U32 tag, U32 userData) noexcept
{
    AddPeer request;
    request.peerDescriptor.AssignFrom(peer);
    request.duration = duration;
    return SonvelPostEvent(request, replyTo, tag, userData);
}

EResult PostRemoveIPAddress(const IpAddress& address, S32 replyTo, U32 tag, U32 userData) noexcept
{
    RemoveIPAddress request;
    request.address = address;
    return SonvelPostEvent(request, replyTo, tag, userData);
}

EResult PostRemovePeer(const PeerDescriptor& peer, S32 replyTo, U32 tag, U32 userData) noexcept
{
    RemovePeer request;
    request.peerDescriptor.AssignFrom(peer);
    return SonvelPostEvent(request, replyTo, tag, userData);
}
} // namespace nimbral::sonvel::ban::inEvent

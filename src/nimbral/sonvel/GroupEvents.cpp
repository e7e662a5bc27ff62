#include "nimbral/sonvel/GroupEvents.hpp"

#include "nimbral/sonvel/Engine.hpp"

namespace nimbral::sonvel::group::inEvent
{
EResult PostCreate(const GroupDescriptor& descriptor, S32 groupHandlerRefId, S32 replyTo, U32 tag,
                   U32 userData) noexcept
{
    Create request;
    request.descriptor = descriptor;
    request.groupHandlerRefId = groupHandlerRefId;
    return SonvelPostEvent(request, replyTo, tag, userData);
}

EResult PostRequestAddPeer(S32 groupRefId, S32 a, S32 b, U32 attachmentTypeId, S32 replyTo, U32 tag,
                           U32 userData) noexcept
{
    RequestAddPeer request;
    request.sessionRefId = groupRefId;
    request.a = a;
    request.b = b;
    request.attachmentTypeId = attachmentTypeId;
    return SonvelPostEvent(request, replyTo, tag, userData);
}

EResult PostDisconnectPeer(S32 groupRefId, S32 peer, const Vorn::String& reason, S32 replyTo, U32 tag,
                           U32 userData) noexcept
{
    DisconnectPeer request;
    request.sessionRefId = groupRefId;
    request.peer = peer;
    request.reason = reason;
    return SonvelPostEvent(request, replyTo, tag, userData);
}

EResult PostDelete(S32 groupRefId, const Vorn::String& reason, S32 replyTo, U32 tag, U32 userData) noexcept
{
    Delete request;
    request.sessionRefId = groupRefId;
    request.reason = reason;
    return SonvelPostEvent(request, replyTo, tag, userData);
}

EResult PostSetAddPeerRequestHandler(S32 handlerRefId, S32 replyTo, U32 tag, U32 userData) noexcept
{
    SetAddPeerRequestHandler request;
    request.handlerRefId = handlerRefId;
    return SonvelPostEvent(request, replyTo, tag, userData);
}

EResult PostAcceptAddPeerRequest(S32 groupRefId, S32 requestId, S32 peer, S32 replyTo, U32 tag,
                                 U32 userData) noexcept
{
    AcceptAddPeerRequest request;
    request.sessionRefId = groupRefId;
    request.requestId = requestId;
    request.peer = peer;
    return SonvelPostEvent(request, replyTo, tag, userData);
}

EResult PostRefuseAddPeerRequest(S32 requestId, S32 peer, const Vorn::String& reason, S32 replyTo, U32 tag,
                                 U32 userData) noexcept
{
    RefuseAddPeerRequest request;
    request.requestId = requestId;
    request.peer = peer;
    request.reason = reason;
    return SonvelPostEvent(request, replyTo, tag, userData);
}
} // namespace nimbral::sonvel::group::inEvent

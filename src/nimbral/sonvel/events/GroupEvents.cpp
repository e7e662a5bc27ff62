#include "nimbral/sonvel/events/GroupEvents.hpp"

#include "nimbral/sonvel/engine/Engine.hpp"
#include "nimbral/sonvel/engine/EngineAccess.hpp"
#include "nimbral/sonvel/events/InitialiserArguments.hpp"

namespace nimbral::sonvel::group::inEvent
{
EResult PostCreate(const GroupDescriptor& descriptor, S32 groupHandlerRefId, S32 resultHandlerRefId,
                   U64 userValue) noexcept
{
    Create request;
    request.descriptor = descriptor;
    request.groupHandlerRefId = groupHandlerRefId;
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}

EResult PostRequestAddPeer(S32 groupRefId, const PeerDescriptor& peer, U64 secureKey,
                           const DataContainer* joinAttachment, S32 resultHandlerRefId,
                           U64 userValue) noexcept
{
    const EResult reached = EngineAccess::CheckReach(EngineAccess::Reach::AnyEngine);
    if (reached.HasFailed())
        return reached;
    if (!EngineAccess::CanTravel(joinAttachment))
        return EResult::Failed;
    RequestAddPeer request;
    request.InitAddPeer(EngineAccess::GetEngineContext(), groupRefId, peer, secureKey, joinAttachment,
                        resultHandlerRefId, userValue);
    return SonvelPostEvent(request);
}

EResult PostRequestAddPeerByIds(S32 groupRefId, S32 a, S32 b, U32 attachmentTypeId, S32 resultHandlerRefId,
                                U64 userValue) noexcept
{
    RequestAddPeer request;
    request.sessionRefId = groupRefId;
    request.a = a;
    request.b = b;
    request.attachmentTypeId = attachmentTypeId;
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}

EResult PostDisconnectPeer(S32 groupRefId, S32 peer, const char* reason, const NameId& reasonId,
                           S32 resultHandlerRefId, U64 userValue) noexcept
{
    DisconnectPeer request;
    request.sessionRefId = groupRefId;
    request.peer = peer;
    request.reason = TextOf(reason);
    request.reasonId = reasonId;
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}

EResult PostDelete(S32 groupRefId, const char* reason, const NameId& reasonId, S32 resultHandlerRefId,
                   U64 userValue) noexcept
{
    Delete request;
    request.sessionRefId = groupRefId;
    request.reason = TextOf(reason);
    request.reasonId = reasonId;
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}

EResult PostSetAddPeerRequestHandler(S32 handlerRefId, S32 resultHandlerRefId, U64 userValue) noexcept
{
    SetAddPeerRequestHandler request;
    request.handlerRefId = handlerRefId;
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}

EResult PostSetGroupHandler(S32 groupRefId, S32 handlerRefId, S32 resultHandlerRefId, U64 userValue) noexcept
{
    SetGroupHandler request;
    request.sessionRefId = groupRefId;
    request.handlerRefId = handlerRefId;
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}

EResult PostAcceptAddPeerRequest(S32 groupRefId, U16 requestId, S32 resultHandlerRefId,
                                 U64 userValue) noexcept
{
    AcceptAddPeerRequest request;
    request.sessionRefId = groupRefId;
    request.requestId = requestId;
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}

EResult PostRefuseAddPeerRequest(U16 requestId, const char* reason, const NameId& reasonId,
                                 S32 resultHandlerRefId, U64 userValue) noexcept
{
    RefuseAddPeerRequest request;
    request.requestId = requestId;
    request.reason = TextOf(reason);
    request.reasonId = reasonId;
    return SonvelPostEvent(request, resultHandlerRefId, userValue);
}
} // namespace nimbral::sonvel::group::inEvent

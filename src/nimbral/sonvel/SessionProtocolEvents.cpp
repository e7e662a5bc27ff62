#include "nimbral/sonvel/SessionProtocolEvents.hpp"

#include "nimbral/sonvel/EngineAccess.hpp"

namespace nimbral::sonvel
{
void InitSessionEvent(Event& event, LogContext* context, S32& firstPayload, S32 value, S32 replyTo,
                      U64 cookie) noexcept
{
    event.SetSender(context);
    event.SetReplyTo(replyTo);
    event.SetCookie(cookie);
    firstPayload = value;
}

namespace session::internal::outEvent
{
void JoinRequestInternal::Setup(LogContext* context, S32 session, const SessionKey& id,
                                const JoinPlayerRecord* list, U32 count,
                                const DataContainer* joinAttachment) noexcept
{
    SetSender(context);
    sessionRefId = session;
    sessionId = id;
    players.Clear();
    players.Reserve(count, true);
    for (U32 i = 0; i < count; ++i)
        players.PushBack(list[i]);
    attachment = OwnedDataContainer();
    if (joinAttachment)
        attachment.SetCopy(*joinAttachment);
}
} // namespace session::internal::outEvent

namespace session::internal::resultEvent
{
nimbral::Event* RequestTicket::Clone() const noexcept
{
    // The cookie is the requester's: a result keeps it.
    auto* copy = static_cast<RequestTicket*>(CloneAs(*this));
    if (!copy)
        return nullptr;
    // A success hands on the ticket; a failure the request and its reason.
    if (GetResult().GetCode() == EResult::Ok)
    {
        copy->request = TicketRequestRecord();
        copy->request.ticket = request.ticket;
    }
    else
        copy->request.ticket = CopyableContainer<SessionTicket>();
    return copy;
}
} // namespace session::internal::resultEvent

namespace session::inEvent
{
using EngineAccess::PostToStartedEngine;

EResult PostAcceptTicketRequest(S32 sessionRefId, const PeerDescriptor& requester, const DataContainer* data,
                                S32 resultHandlerRefId, U64 userValue) noexcept
{
    AcceptTicketRequest request;
    request.sessionRefId = sessionRefId;
    request.requester = requester;
    if (data && !request.data.SetCopy(*data))
        return EResult::Failed;
    return PostToStartedEngine(request, resultHandlerRefId, userValue);
}

EResult PostRefuseTicketRequest(S32 sessionRefId, const PeerDescriptor& requester, const char* reason,
                                const NameId& reasonId, S32 resultHandlerRefId, U64 userValue) noexcept
{
    RefuseTicketRequest request;
    request.sessionRefId = sessionRefId;
    request.requester = requester;
    request.reason = EngineAccess::TextOrEmpty(reason);
    request.reasonId = reasonId;
    request.close = true;
    return PostToStartedEngine(request, resultHandlerRefId, userValue);
}

EResult PostDistributeTicket(S32 sessionRefId, const SessionTicket& ticket, S32 resultHandlerRefId,
                             U64 userValue) noexcept
{
    DistributeTicket request;
    request.sessionRefId = sessionRefId;
    request.ticket = ticket;
    return PostToStartedEngine(request, resultHandlerRefId, userValue);
}

EResult PostRemoveTicket(S32 sessionRefId, const PeerDescriptor& host, const SessionKey& sessionId,
                         S32 resultHandlerRefId, U64 userValue) noexcept
{
    RemoveTicket request;
    request.sessionRefId = sessionRefId;
    request.host = host;
    request.sessionId = sessionId;
    return PostToStartedEngine(request, resultHandlerRefId, userValue);
}

EResult PostRequestTicketSessionId(S32 sessionRefId, const PeerDescriptor& host, const SessionKey& sessionId,
                                   U64 secureKey, const DataContainer* attachment, S32 resultHandlerRefId,
                                   U64 userValue) noexcept
{
    RequestTicketSessionId request;
    request.sessionRefId = sessionRefId;
    request.targetPeer = host;
    request.targetSessionId = sessionId;
    request.targetSecureKey = secureKey;
    if (attachment && !request.attachment.SetCopy(*attachment))
        return EResult::Failed;
    return PostToStartedEngine(request, resultHandlerRefId, userValue);
}

EResult PostRequestTicketSessionRefId(S32 sessionRefId, S32 targetSessionRefId,
                                      const DataContainer* attachment, S32 resultHandlerRefId,
                                      U64 userValue) noexcept
{
    RequestTicketSessionRefId request;
    request.sessionRefId = sessionRefId;
    request.targetSessionRefId = targetSessionRefId;
    if (attachment && !request.attachment.SetCopy(*attachment))
        return EResult::Failed;
    return PostToStartedEngine(request, resultHandlerRefId, userValue);
}

EResult PostChangeSessionDescriptor(S32 sessionRefId, const SessionDescriptor& descriptor,
                                    S32 resultHandlerRefId, U64 userValue) noexcept
{
    ChangeSessionDescriptor request;
    request.sessionRefId = sessionRefId;
    request.descriptor = descriptor;
    return PostToStartedEngine(request, resultHandlerRefId, userValue);
}

EResult PostKick(S32 sessionRefId, S32 peerId, const char* reason, const NameId& reasonId,
                 S32 resultHandlerRefId, U64 userValue) noexcept
{
    Kick request;
    request.sessionRefId = sessionRefId;
    request.peerId = peerId;
    request.reason = EngineAccess::TextOrEmpty(reason);
    request.reasonId = reasonId;
    return PostToStartedEngine(request, resultHandlerRefId, userValue);
}
} // namespace session::inEvent
} // namespace nimbral::sonvel

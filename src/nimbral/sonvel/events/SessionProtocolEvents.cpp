/*
 * Fills session events and posts the game's ticket, descriptor and kick requests. Each posting
 * function names an event class and passes the result routing first, then the payload in the order
 * that class's Init takes it between the context and the reply-to. The EResult of PostInitialised
 * goes back to the caller unchanged. Two set-up helpers fill an event the caller already has, and
 * the ticket result's Clone trims its copy according to the outcome.
 */
#include "nimbral/sonvel/events/SessionProtocolEvents.hpp"

#include "nimbral/sonvel/engine/EngineAccess.hpp"

namespace nimbral::sonvel
{
// The caller passes the payload field by reference, so one helper serves event classes that share
// no payload member. Only the sender, routing and that one field are written; other fields keep
// their values.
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
    // Clearing first lets an event be set up again without keeping earlier players. It also means
    // list must not point into this event's own players.
    players.Clear();
    players.Reserve(count, true);
    // With a count of 0 the list is never read, so it may then be null.
    for (U32 i = 0; i < count; ++i)
        players.PushBack(list[i]);
    // Emptied before the test, so a null joinAttachment leaves no attachment from an earlier
    // set-up.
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
        // Resetting the whole record drops the ids, peers, text and values at once. The ticket is
        // then read from this event, not from the copy, so the reset cannot lose it.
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
using EngineAccess::PostInitialised;
// Passed by every posting function below, so they share one condition on the engine's state.
constexpr EngineAccess::Reach STARTED = EngineAccess::Reach::StartedEngine;

EResult PostAcceptTicketRequest(S32 sessionRefId, const PeerDescriptor& requester, const DataContainer* data,
                                S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostInitialised<AcceptTicketRequest>(STARTED, resultHandlerRefId, userValue, sessionRefId,
                                                requester, data);
}

EResult PostRefuseTicketRequest(S32 sessionRefId, const PeerDescriptor& requester, const char* reason,
                                const NameId& reasonId, S32 resultHandlerRefId, U64 userValue) noexcept
{
    // Init takes the reason id by pointer and falls back to an empty NameId on null; the address
    // of a reference never takes that fallback.
    return PostInitialised<RefuseTicketRequest>(STARTED, resultHandlerRefId, userValue, sessionRefId,
                                                requester, reason, &reasonId);
}

EResult PostDistributeTicket(S32 sessionRefId, const SessionTicket& ticket, S32 resultHandlerRefId,
                             U64 userValue) noexcept
{
    return PostInitialised<DistributeTicket>(STARTED, resultHandlerRefId, userValue, sessionRefId, ticket);
}

EResult PostRemoveTicket(S32 sessionRefId, const PeerDescriptor& host, const SessionKey& sessionId,
                         S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostInitialised<RemoveTicket>(STARTED, resultHandlerRefId, userValue, sessionRefId, host,
                                         sessionId);
}

EResult PostRequestTicketSessionId(S32 sessionRefId, const PeerDescriptor& host, const SessionKey& sessionId,
                                   U64 secureKey, const DataContainer* attachment, S32 resultHandlerRefId,
                                   U64 userValue) noexcept
{
    return PostInitialised<RequestTicketSessionId>(STARTED, resultHandlerRefId, userValue, sessionRefId, host,
                                                   sessionId, secureKey, attachment);
}

EResult PostRequestTicketSessionRefId(S32 sessionRefId, S32 targetSessionRefId,
                                      const DataContainer* attachment, S32 resultHandlerRefId,
                                      U64 userValue) noexcept
{
    // Both ids are S32, so swapping them would still compile: session 3 asking for 7 must arrive
    // as session 3, targetSessionRefId 7.
    return PostInitialised<RequestTicketSessionRefId>(STARTED, resultHandlerRefId, userValue, sessionRefId,
                                                      targetSessionRefId, attachment);
}

EResult PostChangeSessionDescriptor(S32 sessionRefId, const SessionDescriptor& descriptor,
                                    S32 resultHandlerRefId, U64 userValue) noexcept
{
    return PostInitialised<ChangeSessionDescriptor>(STARTED, resultHandlerRefId, userValue, sessionRefId,
                                                    descriptor);
}

EResult PostKick(S32 sessionRefId, S32 peerId, const char* reason, const NameId& reasonId,
                 S32 resultHandlerRefId, U64 userValue) noexcept
{
    // Kick's Init reads both ids through pointers, with -1 standing in for a null peer. These
    // point at this call's parameters, so they are valid only until it returns.
    return PostInitialised<Kick>(STARTED, resultHandlerRefId, userValue, &sessionRefId, &peerId, reason,
                                 &reasonId);
}
} // namespace session::inEvent
} // namespace nimbral::sonvel

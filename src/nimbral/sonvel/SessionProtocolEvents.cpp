#include "nimbral/sonvel/SessionProtocolEvents.hpp"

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
} // namespace nimbral::sonvel

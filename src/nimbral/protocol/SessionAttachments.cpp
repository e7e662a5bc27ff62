/*
 * Gives each attachment class one shared const instance, built on the first GetDefault call and
 * returned by reference, so callers must not destroy it.
 */
#include "nimbral/protocol/SessionAttachments.hpp"

namespace nimbral::sonvel
{
const SessionJoinAttachment& SessionJoinAttachment::GetDefault() noexcept
{
    static const SessionJoinAttachment instance;
    return instance;
}

const SessionTicketAttachment& SessionTicketAttachment::GetDefault() noexcept
{
    static const SessionTicketAttachment instance;
    return instance;
}

const SessionTicketRequestAttachment& SessionTicketRequestAttachment::GetDefault() noexcept
{
    static const SessionTicketRequestAttachment instance;
    return instance;
}
} // namespace nimbral::sonvel

#pragma once

// The data a session carries opaquely on join and ticket requests. The three classes have no
// members: on the wire an instance is only its type id in the reference that holds it. Layers
// above derive their own data from them (and register the derived classes on every peer).
//
// Wire classes without members, used as the message holding them is.

#include "nimbral/data/DataContainerOf.hpp"

namespace nimbral::sonvel
{
class SessionJoinAttachment : public DataContainerOf<SessionJoinAttachment>
{
public:
    NIMBRAL_DYNAMIC_TYPE(SessionJoinAttachment, "nimbral::sonvel::SessionJoinAttachment", DataContainer)
    // The shared instance that stands for "no data of the game's".
    static const SessionJoinAttachment& GetDefault() noexcept;
};

class SessionTicketAttachment : public DataContainerOf<SessionTicketAttachment>
{
public:
    NIMBRAL_DYNAMIC_TYPE(SessionTicketAttachment, "nimbral::sonvel::SessionTicketAttachment", DataContainer)
    static const SessionTicketAttachment& GetDefault() noexcept;
};

class SessionTicketRequestAttachment : public DataContainerOf<SessionTicketRequestAttachment>
{
public:
    NIMBRAL_DYNAMIC_TYPE(SessionTicketRequestAttachment, "nimbral::sonvel::SessionTicketRequestAttachment",
                         DataContainer)
    static const SessionTicketRequestAttachment& GetDefault() noexcept;
};
} // namespace nimbral::sonvel

#pragma once

// The ticket exchange that admits a peer into a session before it joins.
//
// Wire classes owned by the thread handling them, the session managers' network thread.

#include "nimbral/protocol/SessionAttachments.hpp"
#include "nimbral/protocol/SessionBaseMessage.hpp"
#include "nimbral/protocol/SessionTicket.hpp"

namespace nimbral::sonvel::session
{
// A peer that wants to join asks the host for a ticket.
class SessionTicketRequestMessage : public DataContainerOf<SessionTicketRequestMessage, SessionIdBaseMessage>
{
public:
    NIMBRAL_DYNAMIC_TYPE(SessionTicketRequestMessage, "nimbral::sonvel::session::SessionTicketRequestMessage",
                         SessionIdBaseMessage)

    auto Members() noexcept { return std::tie(peerSessionRefId, groupSize, requestAttachment); }

    CompressedUInt32Member peerSessionRefId{nullptr};
    // How many peers the requester's group has.
    CompressedUInt32Member groupSize{nullptr};
    ContainerRefMember requestAttachment{nullptr, SessionTicketRequestAttachment::GetStaticType()};
};

// The issued ticket (accepted request, or handed to the session's members).
#define NIMBRAL_SESSION_TICKET_MESSAGE(Class)                                                                \
    class Class : public DataContainerOf<Class, SessionRefIdBaseMessage>                                     \
    {                                                                                                        \
    public:                                                                                                  \
        NIMBRAL_DYNAMIC_TYPE(Class, "nimbral::sonvel::session::" #Class, SessionRefIdBaseMessage)            \
        auto Members() noexcept { return std::tie(ticket); }                                                 \
        RecordMember<SessionTicket> ticket{nullptr};                                                         \
    };

NIMBRAL_SESSION_TICKET_MESSAGE(SessionAcceptTicketRequestMessage)
NIMBRAL_SESSION_TICKET_MESSAGE(SessionDistributeTicketMessage)

// The host refuses a request; the session id always goes empty.
class SessionRefuseTicketRequestMessage
    : public DataContainerOf<SessionRefuseTicketRequestMessage, SessionRefIdBaseMessage>
{
public:
    NIMBRAL_DYNAMIC_TYPE(SessionRefuseTicketRequestMessage,
                         "nimbral::sonvel::session::SessionRefuseTicketRequestMessage",
                         SessionRefIdBaseMessage)

    auto Members() noexcept { return std::tie(sessionId, reason, reasonId); }

    ByteVectorMember sessionId{nullptr};
    TextMember reason{nullptr};
    NameIdMember reasonId{nullptr};
};

// The host closes a request; the id of its session (empty when the session does not exist).
class SessionCloseTicketRequestMessage
    : public DataContainerOf<SessionCloseTicketRequestMessage, SessionRefIdBaseMessage>
{
public:
    NIMBRAL_DYNAMIC_TYPE(SessionCloseTicketRequestMessage,
                         "nimbral::sonvel::session::SessionCloseTicketRequestMessage",
                         SessionRefIdBaseMessage)

    auto Members() noexcept { return std::tie(sessionId); }

    ByteVectorMember sessionId{nullptr};
};

// A requester withdraws its request.
class SessionRemoveTicketMessage : public DataContainerOf<SessionRemoveTicketMessage, SessionIdBaseMessage>
{
public:
    NIMBRAL_DYNAMIC_TYPE(SessionRemoveTicketMessage, "nimbral::sonvel::session::SessionRemoveTicketMessage",
                         SessionIdBaseMessage)

    auto Members() noexcept { return std::tie(peerSessionRefId); }

    CompressedUInt32Member peerSessionRefId{nullptr};
};
} // namespace nimbral::sonvel::session

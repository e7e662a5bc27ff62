#pragma once

// The messages of joining, readiness, leaving and rejoining a session.
//
// Wire classes owned by the thread handling them, the session managers' network thread.

#include "nimbral/protocol/SessionAttachments.hpp"
#include "nimbral/protocol/SessionBaseMessage.hpp"
#include "nimbral/protocol/SessionDescriptor.hpp"
#include "nimbral/protocol/SessionTicket.hpp"

namespace nimbral::sonvel::session
{
// A joiner to the host: the ticket it obtained and its own data.
class SessionJoinRequestMessage : public DataContainerOf<SessionJoinRequestMessage, SessionIdBaseMessage>
{
public:
    NIMBRAL_DYNAMIC_TYPE(SessionJoinRequestMessage, "nimbral::sonvel::session::SessionJoinRequestMessage",
                         SessionIdBaseMessage)

    auto Members() noexcept { return std::tie(peerSessionRefId, ticket, protocolCrc, joinAttachment); }

    // The joiner's own reference id of the session: the host writes back to it.
    CompressedUInt32Member peerSessionRefId{nullptr};
    RecordMember<SessionTicket> ticket{nullptr};
    CompressedUInt32Member protocolCrc{nullptr};
    ContainerRefMember joinAttachment{nullptr, SessionJoinAttachment::GetStaticType()};
};

// The host's acceptance: the session's descriptor, the ids and join times, the host itself.
class SessionJoinAcceptMessage : public DataContainerOf<SessionJoinAcceptMessage, SessionRefIdBaseMessage>
{
public:
    NIMBRAL_DYNAMIC_TYPE(SessionJoinAcceptMessage, "nimbral::sonvel::session::SessionJoinAcceptMessage",
                         SessionRefIdBaseMessage)

    auto Members() noexcept
    {
        return std::tie(sessionDescriptor, hostPeerId, hostSessionRefId, peerId, hostJoinTime, joinTime,
                        hostPeerDescriptor);
    }

    ContainerRefMember sessionDescriptor{nullptr, SessionDescriptor::GetStaticType()};
    CompressedUInt32Member hostPeerId{nullptr};
    CompressedUInt32Member hostSessionRefId{nullptr};
    // The id the host gives the joiner.
    CompressedUInt32Member peerId{nullptr};
    CompressedUInt64Member hostJoinTime{nullptr};
    CompressedUInt64Member joinTime{nullptr};
    RecordMember<PeerDescriptor> hostPeerDescriptor{nullptr};
};

// A reason text and its reason id after the reference id; the reference id alone.
NIMBRAL_SESSION_REASON_MESSAGE(SessionJoinRefuseMessage)
NIMBRAL_SESSION_REASON_MESSAGE(SessionLeaveMessage)
NIMBRAL_SESSION_REASON_MESSAGE(SessionDissolveMessage)
NIMBRAL_SESSION_REFID_MESSAGE(SessionConnectedMessage)
NIMBRAL_SESSION_REFID_MESSAGE(SessionReadyMessage)
NIMBRAL_SESSION_REFID_MESSAGE(SessionReJoinDelayMessage)
NIMBRAL_SESSION_REFID_MESSAGE(SessionWaitingRestartMessage)

// A peer that lost its host asks the new host to take it back.
class SessionReJoinRequestMessage
    : public DataContainerOf<SessionReJoinRequestMessage, SessionRefIdBaseMessage>
{
public:
    NIMBRAL_DYNAMIC_TYPE(SessionReJoinRequestMessage, "nimbral::sonvel::session::SessionReJoinRequestMessage",
                         SessionRefIdBaseMessage)

    auto Members() noexcept { return std::tie(peerSessionRefId); }

    CompressedUInt32Member peerSessionRefId{nullptr};
};
} // namespace nimbral::sonvel::session

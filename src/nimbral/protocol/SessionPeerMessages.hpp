#pragma once

// The messages by which the peers of a session learn who joins, connects, goes, cannot be reached,
// and to whom each is linked.
//
// Wire classes owned by the thread handling them, the session managers' network thread.

#include "nimbral/protocol/PeerDescriptor.hpp"
#include "nimbral/protocol/SessionBaseMessage.hpp"

namespace nimbral::sonvel::session
{
// The host to every member: a peer joins.
class SessionPeerJoiningMessage : public DataContainerOf<SessionPeerJoiningMessage, SessionRefIdBaseMessage>
{
public:
    NIMBRAL_DYNAMIC_TYPE(SessionPeerJoiningMessage, "nimbral::sonvel::session::SessionPeerJoiningMessage",
                         SessionRefIdBaseMessage)

    auto Members() noexcept
    {
        return std::tie(joiningPeerId, joiningPeerSessionRefId, joinTimeInCycles, joiningPeerDescriptor);
    }

    CompressedUInt32Member joiningPeerId{nullptr};
    CompressedUInt32Member joiningPeerSessionRefId{nullptr};
    CompressedUInt64Member joinTimeInCycles{nullptr};
    RecordMember<PeerDescriptor> joiningPeerDescriptor{nullptr};
};

// A peer is connected, as the sender's host sees it.
class SessionPeerConnectedMessage
    : public DataContainerOf<SessionPeerConnectedMessage, SessionRefIdBaseMessage>
{
public:
    NIMBRAL_DYNAMIC_TYPE(SessionPeerConnectedMessage, "nimbral::sonvel::session::SessionPeerConnectedMessage",
                         SessionRefIdBaseMessage)

    auto Members() noexcept
    {
        return std::tie(hostPeerId, connectedPeerId, connectedPeerDescriptor, peerIds);
    }

    CompressedUInt32Member hostPeerId{nullptr};
    CompressedUInt32Member connectedPeerId{nullptr};
    RecordMember<PeerDescriptor> connectedPeerDescriptor{nullptr};
    ArrayMember<CompressedUInt32Member> peerIds{nullptr};
};

// A peer is gone (kicked, dropped, lost in a migration).
class SessionPeerGoneMessage : public DataContainerOf<SessionPeerGoneMessage, SessionRefIdBaseMessage>
{
public:
    NIMBRAL_DYNAMIC_TYPE(SessionPeerGoneMessage, "nimbral::sonvel::session::SessionPeerGoneMessage",
                         SessionRefIdBaseMessage)

    auto Members() noexcept { return std::tie(leftPeerId, hostPeerId, reason, reasonId, notifyGonePeer); }

    CompressedUInt32Member leftPeerId{nullptr, 0xFFFFFFFF};
    CompressedUInt32Member hostPeerId{nullptr, 0xFFFFFFFF};
    TextMember reason{nullptr};
    NameIdMember reasonId{nullptr};
    // A receiver still linked to the gone peer passes the notice on to it.
    BoolMember notifyGonePeer{nullptr};
};

// A peer to its host: another peer cannot be reached.
class SessionPeerUnreachableMessage
    : public DataContainerOf<SessionPeerUnreachableMessage, SessionRefIdBaseMessage>
{
public:
    NIMBRAL_DYNAMIC_TYPE(SessionPeerUnreachableMessage,
                         "nimbral::sonvel::session::SessionPeerUnreachableMessage", SessionRefIdBaseMessage)

    auto Members() noexcept { return std::tie(unreachablePeerId, reason, reasonId); }

    CompressedUInt32Member unreachablePeerId{nullptr};
    TextMember reason{nullptr};
    NameIdMember reasonId{nullptr};
};

NIMBRAL_SESSION_REFID_MESSAGE(SessionPeerStreamOpenMessage)
NIMBRAL_SESSION_REFID_MESSAGE(SessionReachPeerMessage)

// The peers the reporting peer is linked to.
class SessionLocalTopologyMessage
    : public DataContainerOf<SessionLocalTopologyMessage, SessionRefIdBaseMessage>
{
public:
    NIMBRAL_DYNAMIC_TYPE(SessionLocalTopologyMessage, "nimbral::sonvel::session::SessionLocalTopologyMessage",
                         SessionRefIdBaseMessage)

    auto Members() noexcept { return std::tie(localPeerId, localPeerDescriptor, peerIds); }

    CompressedUInt32Member localPeerId{nullptr};
    RecordMember<PeerDescriptor> localPeerDescriptor{nullptr};
    ArrayMember<CompressedUInt32Member> peerIds{nullptr};
};
} // namespace nimbral::sonvel::session

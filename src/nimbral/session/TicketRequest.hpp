#pragma once

// One ticket request a session keeps, with its state and time-out. The session owns its requests;
// network thread only.

#include "nimbral/protocol/PeerDescriptor.hpp"
#include "nimbral/protocol/SessionTicket.hpp"
#include "nimbral/session/PeerInfo.hpp"
#include "nimbral/sonvel/descriptors/OwnedDataContainer.hpp"
#include "vorn/containers/Vector.hpp"

namespace nimbral::sonvel::session
{
enum ETicketRequestState : S32
{
    TicketRequest_New = 0,
    // Received by the host, waiting for the application's answer.
    TicketRequest_Received = 1,
    // Sent by the requester, waiting for the host's answer.
    TicketRequest_Sent = 2,
    TicketRequest_Accepted = 3,
    // Sent by the requester over a connection that is up, waiting for the host's answer.
    TicketRequest_Pending = 4,
    TicketRequest_Distributed = 5,
    // Finished, waiting to be removed.
    TicketRequest_Finished = 6,
};

// One ticket request a session keeps: the peer it is for, its state, its id from the session's pool
// (0 when the pool had none) and the engine time at which it times out.
class TicketRequest
{
public:
    explicit TicketRequest(const PeerDescriptor& requester) noexcept { peer = requester; }
    virtual ~TicketRequest() = default;
    TicketRequest(const TicketRequest&) = delete;
    TicketRequest& operator=(const TicketRequest&) = delete;

    CopyableContainer<PeerDescriptor> peer;
    S32 state = TicketRequest_New;
    U32 id = 0;
    U32 expiryMs = 0;
    // The requester is the local peer itself.
    bool local = false;
    // The connection to the other host, held while the request lives (null while there is none,
    // and for a request between two sessions of this process).
    PeerInfo* peerInfo = nullptr;
    // The requester's data that travels with the request (empty: none).
    OwnedDataContainer attachment;
};

// A request the host received: the reference id under which the requester knows the session.
class IncomingTicketRequest : public TicketRequest
{
public:
    using TicketRequest::TicketRequest;
    S32 peerSessionRefId = -1;
    U32 joinCount = 0;
    // How many peers the ticket admits, and those that joined with it so far.
    U32 groupSize = 1;
    Vorn::Vector<S32> joinedPeerIds;
    // Each joined peer's join attachment (empty when it sent none), in the order of joinedPeerIds.
    Vorn::Vector<OwnedDataContainer> joinAttachments;
    // The data the game gave with its acceptance (empty: none).
    OwnedDataContainer acceptAttachment;
};

// A request this peer sent, as the host of its session, to the host of another session (peer):
// the destination's session id and key, the group it asks for, where the outcome goes, and the
// ticket once the destination accepted.
class OutgoingTicketRequest : public TicketRequest
{
public:
    using TicketRequest::TicketRequest;
    CopyableContainer<SessionTicket> ticket;
    U64 secureKey = 0;
    U32 groupSize = 0;
    Vorn::Vector<S32> members;
    S32 requester = -1;
    U64 cookie = ~0ull;
    // The destination session's reference id when it is a session of this process, else -1.
    S32 destinationSessionRefId = -1;
};
} // namespace nimbral::sonvel::session

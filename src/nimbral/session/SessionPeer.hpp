#pragma once

// One peer as one session sees it. The session owns its peers; a peer points at the manager's
// shared record without owning it. Network thread only.

#include "nimbral/base/NameId.hpp"
#include "nimbral/session/PeerInfo.hpp"
#include "nimbral/types/DynamicType.hpp"
#include "vorn/containers/Map.hpp"

namespace nimbral::sonvel::session
{
enum ESessionStatus : S32
{
    ESessionStatus_JoinRequest = 0,
    ESessionStatus_JoinAccept = 1,
    ESessionStatus_Joining = 2,
    ESessionStatus_Connected = 3,
    ESessionStatus_Disconnected = 4,
    ESessionStatus_WaitForPeerConnect = 5,
    ESessionStatus_HostMigration = 6,
    ESessionStatus_Unknown = 7,
};

// One peer as one session sees it: its id in the session, its status there and the reference id
// under which the peer knows the session. peerInfo is the session manager's shared record of the
// peer, null until the manager holds the peer for this session.
class SessionPeer : public TypedObject
{
public:
    NIMBRAL_DYNAMIC_TYPE(SessionPeer, "nimbral::sonvel::session::SessionPeer", void)

    // First flag byte.
    static constexpr U8 DISCOVERED_REPLY = 0x40;
    // Second flag byte.
    static constexpr U8 INACTIVE = 0x01;
    static constexpr U8 RECV_READY_MESSAGE = 0x02;
    static constexpr U8 WAITING_RESTART = 0x08;

    SessionPeer(S32 id, const PeerDescriptor& peer) noexcept;

    // "ESessionStatus_..." for 0 to 7, else "Invalid session status".
    Vorn::String GetSessionStatusName() const noexcept;
    // "No peer info" without a shared record; "EConnectionStatus_..." for 0 to 2, else "Invalid
    // connection status".
    Vorn::String GetConnectionStatusName() const noexcept;
    bool IsInactive() const noexcept { return (flags2 & INACTIVE) != 0; }
    bool IsDiscoveredReply() const noexcept { return (flags1 & DISCOVERED_REPLY) != 0; }
    bool IsWaitingRestart() const noexcept { return (flags2 & WAITING_RESTART) != 0; }
    // A shared record whose connection is up.
    bool IsConnectionUp() const noexcept { return peerInfo && peerInfo->IsConnected(); }
    U16 GetConnectionId() const noexcept { return peerInfo ? peerInfo->connectionId : InvalidConnectionId; }
    // True when the id was among the links.
    bool RemoveLink(S32 id) noexcept
    {
        const bool had = links.Contains(id);
        links.EraseKey(id);
        return had;
    }

    PeerInfo* peerInfo = nullptr;
    CopyableContainer<PeerDescriptor> peerDescriptor;
    // In cycles, as the host gave it.
    U64 joinTime = 0;
    // First key of the host-candidate orderings, smaller first.
    U32 hostOrder = 1;
    S32 sessionStatus = ESessionStatus_Disconnected;
    S32 peerSessionRefId = -1;
    S32 peerId = -1;
    U8 flags1 = 0;
    U8 flags2 = 0;
    // The peers this one reaches directly.
    Vorn::Set<S32> links;
    // What the session reported of the peer: its discovery to the observer and to the game, its
    // connection, whether the game knows it (by a join request or its connection; cleared when
    // its departure is reported) and its open stream.
    bool discoveredNotified = false;
    bool discoveredReported = false;
    bool connectedNotified = false;
    bool joinRequestNotified = false;
    bool streamOpenNotified = false;
    // A PeerStreamOpen came from the peer during a migration (or the migration's end forced one).
    bool streamOpen = false;
    // The record is on its way out: its loss no longer concerns the host.
    bool removed = false;
    // A PeerConnected or PeerGone message about the peer has arrived.
    bool connectedAnnounced = false;
    bool goneAnnounced = false;
    // A PeerGone that arrived during a migration, applied once the election is acknowledged.
    Vorn::String pendingGoneReason;
    NameId pendingGoneReasonId;
};

using SessionPeerMap = Vorn::Map<S32, SessionPeer*>;
} // namespace nimbral::sonvel::session

/*
 * Sets up a peer from its id and descriptor, and turns its session and connection status numbers
 * into text by table lookup.
 */
#include "nimbral/session/SessionPeer.hpp"

namespace nimbral::sonvel::session
{
SessionPeer::SessionPeer(S32 id, const PeerDescriptor& peer) noexcept : peerId(id)
{
    // The other members keep their in-class defaults, so a new peer starts as Disconnected with a
    // null peerInfo.
    peerDescriptor = peer;
}

Vorn::String SessionPeer::GetSessionStatusName() const noexcept
{
    // Indexed by ESessionStatus value: keep the order, and raise the bound of 8 below when adding
    // a name.
    static const char* const names[] = {
        "ESessionStatus_JoinRequest",   "ESessionStatus_JoinAccept",   "ESessionStatus_Joining",
        "ESessionStatus_Connected",     "ESessionStatus_Disconnected", "ESessionStatus_WaitForPeerConnect",
        "ESessionStatus_HostMigration", "ESessionStatus_Unknown",
    };
    // The unsigned cast lets one comparison reject negatives too: -1 becomes 4294967295, which is
    // not below 8.
    const U32 status = U32(sessionStatus);
    return Vorn::String(status < 8 ? names[status] : "Invalid session status");
}

Vorn::String SessionPeer::GetConnectionStatusName() const noexcept
{
    static const char* const names[] = {
        "EConnectionStatus_Connected",
        "EConnectionStatus_Disconnected",
        "EConnectionStatus_Unknown",
    };
    // Must precede the status read below, which dereferences peerInfo.
    if (!peerInfo)
        return Vorn::String("No peer info");
    const U32 status = U32(peerInfo->connectionStatus);
    return Vorn::String(status < 3 ? names[status] : "Invalid connection status");
}
} // namespace nimbral::sonvel::session

#pragma once

// The traversal adapter's datagrams over the peer manager's main socket. It points at the peer
// manager without owning it; network thread only.

#include "nimbral/punch/PunchTraversalAdapter.hpp"

namespace nimbral::sonvel
{
class PeerManager_Network;
}

namespace nimbral::punch
{
// The traversal adapter's datagrams over the peer manager's main socket.
class PeerManagerNatPort : public NatPacketPort
{
public:
    explicit PeerManagerNatPort(sonvel::PeerManager_Network& peers) noexcept : mPeers(peers) {}
    bool IsReadyToSend() const noexcept override;
    EResult SendNatDatagram(const IpAddress& destination, const U8* bytes, U32 count) noexcept override;
    EResult SetNatPacketHandler(sonvel::PeerPacketHandler* handler) noexcept override;
    void ReleasePacket(sonvel::BasePacket* packet) noexcept override;
    // The configured bind address, when the peer manager uses one.
    const char* GetBindAddress() const noexcept override;

private:
    sonvel::PeerManager_Network& mPeers;
};
} // namespace nimbral::punch

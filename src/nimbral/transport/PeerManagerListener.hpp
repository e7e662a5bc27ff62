#pragma once

// What the peer manager tells the one module that listens to it about its peers, and the handler of
// delivered packets of one type, which owns each packet it is given. Interfaces their implementers
// own, called on the network thread.

#include "nimbral/base/NameId.hpp"
#include "nimbral/protocol/PeerDescriptor.hpp"

namespace nimbral::sonvel
{
// What the peer manager tells the one module that listens to it (the group or session manager)
// about its peers. While an operation runs, the manager refuses to reach or drop peers and to send
// system packets, so that the listener cannot change the connection table under the update.
class BasePacket;

class PeerManagerListener
{
public:
    virtual ~PeerManagerListener() = default;
    // A proxy made from the peer's own contact became connected.
    virtual void OnPeerDiscovered(U16 connectionId, const PeerDescriptor& peer) noexcept = 0;
    // An announced peer is lost.
    virtual void OnPeerGone(U16 connectionId, const NameId& reason, const char* text) noexcept = 0;
    // A proxy the local peer reached became connected.
    virtual void OnPeerReached(U16 connectionId, const PeerDescriptor& peer) noexcept = 0;
    // A peer the local peer tried to reach is lost before it was announced.
    virtual void OnPeerUnreachable(U16 connectionId) noexcept = 0;
    virtual void OnPeerInactivityRaised(U16 connectionId) noexcept = 0;
    virtual void OnPeerInactivityCleared(U16 connectionId) noexcept = 0;
    // The local address is known: the network is up.
    virtual void OnNetworkStarted(const PeerDescriptor& localPeer) noexcept = 0;
};

// A module that takes delivered packets of one type; it owns each packet it is given.
class PeerPacketHandler
{
public:
    virtual ~PeerPacketHandler() = default;
    virtual EResult OnPacket(BasePacket* packet) noexcept = 0;
};
} // namespace nimbral::sonvel

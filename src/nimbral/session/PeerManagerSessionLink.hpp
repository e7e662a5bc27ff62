#pragma once

// The session manager's drops, made at the peer manager. It points at the peer manager without
// owning it; network thread only.

#include "nimbral/session/SessionManager_Common.hpp"
#include "nimbral/transport/PeerManager_Network.hpp"
#include "nimbral/transport/PeerProxy.hpp"
#include "nimbral/stream/BitStream.hpp"
#include "vorn/containers/Vector.hpp"

namespace nimbral::sonvel::stats
{
class StatsManager;
}

namespace nimbral::sonvel::session
{
// The session manager's drops, made at the network thread's peer manager.
class PeerManagerSessionLink : public SessionPeerLink
{
public:
    explicit PeerManagerSessionLink(PeerManager_Network& peers) noexcept : mPeers(peers) {}
    EResult DropPeer(U16 connectionId) noexcept override { return mPeers.DropPeer(connectionId); }
    EResult DropPeer(const PeerDescriptor& peer, U64 secureKey) noexcept override
    {
        return mPeers.DropPeer(peer, secureKey);
    }
    // A session packet (peer packet type 5) holding the message as SerializeObject writes it.
    EResult SendSessionMessage(const PeerDescriptor& peer, U64 secureKey, U32 sessionRefId,
                               DataContainer& message) noexcept override;
    EResult SendPlayerMessageOnConnection(U16 connectionId, U32 sessionRefId,
                                          DataContainer& message) noexcept override
    {
        return SendOnConnection(EPacketType_PlayerManager, connectionId, sessionRefId, message);
    }
    EResult SendSessionMessageOnConnection(U16 connectionId, U32 sessionRefId,
                                           DataContainer& message) noexcept override;
    EResult RemoveRoutingGroup(U32 routingGroup) noexcept override
    {
        return mPeers.RemoveRoutingGroup(routingGroup);
    }
    EResult SetRoutingConnection(U32 routingGroup, U16 connectionId) noexcept override
    {
        return mPeers.SetRoutingConnection(routingGroup, connectionId);
    }
    EResult ReachPeer(const PeerDescriptor& peer, U64 secureKey, U32 routingGroup,
                      bool forceRouting) noexcept override
    {
        return mPeers.ReachPeer(peer, secureKey, routingGroup, forceRouting);
    }
    U16 FindConnectionId(const PeerDescriptor& peer, U64 secureKey) const noexcept override
    {
        const PeerProxy* proxy = mPeers.FindPeerProxy(peer, secureKey);
        return proxy ? proxy->localConnectionId : U16(0xFFFF);
    }

    // Sends what was held back while a peer report ran (the peer manager takes no packets then).
    void Flush() noexcept;
    // Player packets are reported to the statistics' packet counts (none: not reported).
    void SetStatistics(stats::StatsManager* statistics) noexcept { mStats = statistics; }
    ~PeerManagerSessionLink() override;

private:
    struct Held
    {
        U8 type;
        U16 connection;
        U32 routingGroup;
        BitStream* bits;
    };
    EResult SendOnConnection(U8 type, U16 connection, U32 routingGroup, DataContainer& message) noexcept;
    EResult Send(U8 type, U16 connection, U32 routingGroup, const BitStream& bits) noexcept;

    PeerManager_Network& mPeers;
    Vorn::Vector<Held> mHeld;
    stats::StatsManager* mStats = nullptr;
};
} // namespace nimbral::sonvel::session

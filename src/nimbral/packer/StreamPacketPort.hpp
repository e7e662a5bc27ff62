#pragma once

// What the stream packer asks of the peer manager (stream packets, their sending with a
// transmission slot, releases) and the port of a peer manager's network half. The port points at
// the peer manager without owning it; network thread only.

#include "nimbral/transport/PeerManagerListener.hpp"
#include "nimbral/transport/PeerTransmissionAgent.hpp"

namespace nimbral::sonvel
{
class PeerManager_Network;

// What the stream packer asks of the peer manager: stream packets (type 6) for a connection, their
// sending with a transmission slot that later hears the packet's fate, the release of slots and
// packets, and the handler of received stream packets.
class StreamPacketPort
{
public:
    virtual ~StreamPacketPort() = default;
    // False when the main socket cannot be used now.
    virtual bool CheckSocket() noexcept = 0;
    // 0xFFFF when no connection has that peer and key.
    virtual U16 GetConnectionId(const PeerDescriptor& peer, U64 secureKey) const noexcept = 0;
    // A packet ready for its content after the peer header, or false; sessionRefId is the packet's
    // routing group.
    virtual bool GetPacket(U16 connectionId, S32 sessionRefId, PeerPacket*& packet) noexcept = 0;
    // Takes the packet over whatever the result; the slot is told of its fate once.
    virtual EResult SendPacket(PeerPacket* packet, TransmissionResultListener* slot,
                               S32 sessionRefId) noexcept = 0;
    // Gives back a packet not sent, or one received and read; the pointer is cleared.
    virtual void ReleasePacket(PeerPacket*& packet) noexcept = 0;
    // No packet reports to the slot any more.
    virtual void ReleaseTransmissionSlot(TransmissionResultListener* slot) noexcept = 0;
    // The receiver of stream packets (null: none).
    virtual EResult SetStreamHandler(PeerPacketHandler* handler) noexcept = 0;
    // Drops the peer of that key for sending what cannot be valid ("INVALID").
    virtual EResult DropInvalidPeer(const PeerDescriptor&, U64) noexcept { return EResult::NotImplemented; }
    // The packets sent between these two may wait and leave together at the end, in their order.
    virtual void BeginSendBatch() noexcept {}
    virtual void EndSendBatch() noexcept {}
};

// The port of a peer manager's network half.
class PeerManagerPacketPort : public StreamPacketPort
{
public:
    explicit PeerManagerPacketPort(PeerManager_Network& manager) noexcept : mManager(manager) {}
    bool CheckSocket() noexcept override;
    U16 GetConnectionId(const PeerDescriptor& peer, U64 secureKey) const noexcept override;
    bool GetPacket(U16 connectionId, S32 sessionRefId, PeerPacket*& packet) noexcept override;
    EResult SendPacket(PeerPacket* packet, TransmissionResultListener* slot,
                       S32 sessionRefId) noexcept override;
    void ReleasePacket(PeerPacket*& packet) noexcept override;
    void ReleaseTransmissionSlot(TransmissionResultListener* slot) noexcept override;
    EResult SetStreamHandler(PeerPacketHandler* handler) noexcept override;
    EResult DropInvalidPeer(const PeerDescriptor& peer, U64 secureKey) noexcept override;
    void BeginSendBatch() noexcept override;
    void EndSendBatch() noexcept override;
    PeerManager_Network& GetManager() const noexcept { return mManager; }

private:
    PeerManager_Network& mManager;
};
} // namespace nimbral::sonvel

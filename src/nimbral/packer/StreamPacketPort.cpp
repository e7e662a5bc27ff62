/*
 * Adapts the stream packer's port to the peer manager by forwarding each call, with the packet
 * type fixed to stream where the manager asks for one.
 */
#include "nimbral/packer/StreamPacketPort.hpp"

#include "nimbral/transport/PeerManager_Network.hpp"

namespace nimbral::sonvel
{
bool PeerManagerPacketPort::CheckSocket() noexcept
{
    return mManager.IsMainSocketUsable();
}

void PeerManagerPacketPort::BeginSendBatch() noexcept
{
    mManager.BeginSendBatch();
}

void PeerManagerPacketPort::EndSendBatch() noexcept
{
    mManager.EndSendBatch();
}

U16 PeerManagerPacketPort::GetConnectionId(const PeerDescriptor& peer, U64 secureKey) const noexcept
{
    return mManager.GetConnectionId(peer, secureKey);
}

bool PeerManagerPacketPort::GetPacket(U16 connectionId, S32 sessionRefId, PeerPacket*& packet) noexcept
{
    // The cast keeps the bits of the signed id, so -1 reaches the manager as 4294967295;
    // SendPacket converts the same way, so both name the same routing group.
    return mManager.GetPacket(EPacketType_Stream, connectionId, U32(sessionRefId), packet);
}

EResult PeerManagerPacketPort::SendPacket(PeerPacket* packet, TransmissionResultListener* slot,
                                          S32 sessionRefId) noexcept
{
    return mManager.SendPacket(slot, packet, U32(sessionRefId));
}

void PeerManagerPacketPort::ReleasePacket(PeerPacket*& packet) noexcept
{
    BasePacket* base = packet;
    mManager.ReleasePacket(base);
    // The manager was handed the local base pointer, so the caller's own pointer has to be cleared
    // here or it would still point at the released packet.
    packet = nullptr;
}

void PeerManagerPacketPort::ReleaseTransmissionSlot(TransmissionResultListener* slot) noexcept
{
    mManager.ClearResultListener(slot);
}

EResult PeerManagerPacketPort::SetStreamHandler(PeerPacketHandler* handler) noexcept
{
    // A null handler unregisters the stream type instead of registering null.
    return handler ? mManager.AddPacketHandler(EPacketType_Stream, handler)
                   : mManager.RemovePacketHandler(EPacketType_Stream);
}

EResult PeerManagerPacketPort::DropInvalidPeer(const PeerDescriptor& peer, U64 secureKey) noexcept
{
    // Built on the first drop and reused by later ones.
    static const NameId invalid("INVALID");
    return mManager.DropPeerProxy(mManager.FindPeerProxy(peer, secureKey), invalid);
}
} // namespace nimbral::sonvel

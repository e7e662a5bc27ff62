#include "nimbral/session/PeerManagerSessionLink.hpp"

#include "nimbral/data/ObjectFactory.hpp"
#include "nimbral/transport/Packets.hpp"

namespace nimbral::sonvel::session
{
EResult PeerManagerSessionLink::SendSessionMessage(const PeerDescriptor& peer, U64 secureKey,
                                                   U32 sessionRefId, DataContainer& message) noexcept
{
    return SendSessionMessageOnConnection(mPeers.GetConnectionId(peer, secureKey), sessionRefId, message);
}

EResult PeerManagerSessionLink::SendSessionMessageOnConnection(U16 connection, U32 sessionRefId,
                                                               DataContainer& message) noexcept
{
    if (connection == PeerManager_Network::NO_CONNECTION || !mPeers.FindConnection(connection))
        return EResult::Failed;
    PeerPacket* packet = nullptr;
    if (!mPeers.GetPacket(EPacketType_SessionMessage, connection, sessionRefId, packet) || !packet)
        return EResult::Failed;
    if (SerializeObject(message, packet->stream).GetCode() < EResult::Ok)
    {
        BasePacket* base = packet;
        mPeers.ReleasePacket(base);
        return EResult::Failed;
    }
    return mPeers.SendPacket(nullptr, packet, sessionRefId);
}
} // namespace nimbral::sonvel::session

#include "nimbral/session/PeerManagerSessionLink.hpp"

#include "nimbral/data/ObjectFactory.hpp"
#include "nimbral/transport/Packets.hpp"

namespace nimbral::sonvel::session
{
EResult PeerManagerSessionLink::SendSessionMessage(const PeerDescriptor& peer, U64 secureKey,
                                                   U32 sessionRefId, DataContainer& message) noexcept
{
    const U16 connection = mPeers.GetConnectionId(peer, secureKey);
    if (connection == PeerManager_Network::NO_CONNECTION)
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

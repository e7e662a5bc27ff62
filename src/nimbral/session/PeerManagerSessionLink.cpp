#include "nimbral/session/PeerManagerSessionLink.hpp"

#include "nimbral/data/ObjectFactory.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/log/Logger.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/services/StatsManager.hpp"
#include "nimbral/transport/Packets.hpp"

namespace nimbral::sonvel::session
{
namespace
{
// The most a session message takes.
constexpr U32 MAX_HELD_BYTES = 1400;
} // namespace

EResult PeerManagerSessionLink::SendSessionMessage(const PeerDescriptor& peer, U64 secureKey,
                                                   U32 sessionRefId, DataContainer& message) noexcept
{
    return SendSessionMessageOnConnection(mPeers.GetConnectionId(peer, secureKey), sessionRefId, message);
}

EResult PeerManagerSessionLink::SendSessionMessageOnConnection(U16 connection, U32 sessionRefId,
                                                               DataContainer& message) noexcept
{
    return SendOnConnection(EPacketType_SessionMessage, connection, sessionRefId, message);
}

EResult PeerManagerSessionLink::SendOnConnection(U8 type, U16 connection, U32 sessionRefId,
                                                 DataContainer& message) noexcept
{
    if (connection == PeerManager_Network::NO_CONNECTION || !mPeers.FindConnection(connection))
        return EResult::Failed;
    if (mPeers.IsInListenerCallback())
    {
        // Written now, sent at the next flush.
        auto* bits = NewObject<BitStream>(MAX_HELD_BYTES);
        if (!bits || SerializeObject(message, *bits).GetCode() < EResult::Ok)
        {
            DeleteObject(bits);
            return EResult::Failed;
        }
        mHeld.PushBack(Held{type, connection, sessionRefId, bits});
        return EResult::Ok;
    }
    // What was held back goes first, so that a connection's messages keep their order.
    Flush();
    BitStream bits{MAX_HELD_BYTES};
    if (SerializeObject(message, bits).GetCode() < EResult::Ok)
        return EResult::Failed;
    return Send(type, connection, sessionRefId, bits);
}

EResult PeerManagerSessionLink::Send(U8 type, U16 connection, U32 routingGroup, const BitStream& bits) noexcept
{
    if (!mPeers.FindConnection(connection))
        return EResult::Failed;
    PeerPacket* packet = nullptr;
    if (!mPeers.GetPacket(type, connection, routingGroup, packet) || !packet)
        return EResult::Failed;
    // A player packet is reported by its id, with no peer.
    const bool report = type == EPacketType_PlayerManager && mStats && mStats->IsEnabled(stats::STATS_PACKET);
    const U32 packetId = packet->packetId;
    if (report)
        mStats->PostPacketBegin(-1, PACKET_PLAYER, packetId, 1);
    if (!packet->stream.WriteBitStream(bits))
    {
        if (report)
            mStats->PostPacketCancel();
        BasePacket* base = packet;
        mPeers.ReleasePacket(base);
        return EResult::Failed;
    }
    const EResult sent = mPeers.SendPacket(nullptr, packet, routingGroup);
    if (report)
        mStats->PostPacketEnd(packetId);
    return sent;
}

void PeerManagerSessionLink::Flush() noexcept
{
    if (mPeers.IsInListenerCallback())
        return;
    for (const Held& held : mHeld)
    {
        // Its sender was answered when it was held: a refusal now is told only here.
        const EResult sent = Send(held.type, held.connection, held.routingGroup, *held.bits);
        if (sent.HasFailed())
            WriteLogLine(mPeers.GetLog(), LogChannel(LOG_SESSION), LOG_WARNING,
                         [&](Vorn::String& line)
                         {
                             line << "PeerManagerSessionLink::Flush - Held message dropped (PacketType "
                                  << U32(held.type) << ")(ConnectionId " << held.connection << ")(Error "
                                  << sent.GetErrorName() << ")";
                         });
        DeleteObject(held.bits);
    }
    mHeld.Clear();
}

PeerManagerSessionLink::~PeerManagerSessionLink()
{
    for (const Held& held : mHeld)
        DeleteObject(held.bits);
}
} // namespace nimbral::sonvel::session

#include "engine/web/tENetHost.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "platform/net/Udp.hpp"

namespace Ekr
{
namespace
{
tDevVarU32 gNatTypeOverride("Network_NatTypeOverride", 0);

// The library takes over a packet only when it queued it somewhere; a packet nobody took is
// freed here.
void fDropUnsentPacket(ENetPacket* packet) noexcept
{
    if (packet != nullptr && packet->referenceCount == 0)
    {
        enet_packet_destroy(packet);
    }
}

template <typename tVisit>
void fForConnectedPeers(const ENetHost* host, tVisit&& visit)
{
    if (host == nullptr)
    {
        return;
    }
    for (size_t i = 0; i < host->peerCount; ++i)
    {
        if (host->peers[i].state == ENET_PEER_STATE_CONNECTED)
        {
            visit(host->peers[i]);
        }
    }
}
} // namespace

// ---- tENetPeer ----

s32 tENetPeer::fSend(const void* data, u32 length, u8 channel, u32 packetFlags, bool flush)
{
    if (mPeer == nullptr)
    {
        return -1;
    }
    ENetPacket* const packet = enet_packet_create(data, length, packetFlags);
    if (packet == nullptr)
    {
        return -1;
    }
    const s32 result = enet_peer_send(mPeer, channel, packet);
    fDropUnsentPacket(packet);
    if (flush)
    {
        enet_host_flush(mPeer->host);
    }
    return result;
}

void tENetPeer::fDisconnect(bool later, u32 data)
{
    if (mPeer == nullptr)
    {
        return;
    }
    if (later)
    {
        enet_peer_disconnect_later(mPeer, data);
    }
    else
    {
        enet_peer_disconnect(mPeer, data);
    }
}

void tENetPeer::fDisconnectNow(u32 data)
{
    if (mPeer != nullptr)
    {
        enet_peer_disconnect_now(mPeer, data);
    }
    mPeer = nullptr;
    mWords[0] = 0;
    mWords[1] = 0;
}

void tENetPeer::fReset()
{
    if (mPeer != nullptr)
    {
        enet_peer_reset(mPeer);
    }
    mPeer = nullptr;
    mWords[0] = 0;
    mWords[1] = 0;
    mIndices[0] = -1;
}

// ---- tENetHost ----

bool tENetHost::fCreateServer(u32 peerCount, u32 channelLimit, u32 host, u16 port, u32 incomingBandwidth,
                              u32 outgoingBandwidth)
{
    fDestroy();
    ENetAddress address{};
    address.host = host;
    address.port = port;
    mHost = enet_host_create(&address, peerCount, channelLimit, incomingBandwidth, outgoingBandwidth);
    return mHost != nullptr;
}

bool tENetHost::fCreateClient(u32 channelLimit, u32 incomingBandwidth, u32 outgoingBandwidth)
{
    fDestroy();
    mHost = enet_host_create(nullptr, 1, channelLimit, incomingBandwidth, outgoingBandwidth);
    return mHost != nullptr;
}

void tENetHost::fDestroy() noexcept
{
    if (mHost != nullptr)
    {
        enet_host_destroy(mHost);
        mHost = nullptr;
    }
}

tENetPeer tENetHost::fConnect(u32 host, u16 port, u32 channelCount, u32 data)
{
    if (mHost == nullptr)
    {
        return tENetPeer();
    }
    ENetAddress address{};
    address.host = host;
    address.port = port;
    const size_t channels = channelCount == 0 ? mHost->channelLimit : channelCount;
    return tENetPeer(Platform::fUdpConnect(mHost, address, channels, data));
}

s32 tENetHost::fService(ENetEvent& event)
{
    if (mHost == nullptr)
    {
        return -1;
    }
    return enet_host_service(mHost, &event, 0);
}

void tENetHost::fFlush()
{
    if (mHost != nullptr)
    {
        enet_host_flush(mHost);
    }
}

void tENetHost::fBroadcast(const void* data, u32 length, u8 channel, u32 packetFlags, bool flush)
{
    if (mHost == nullptr)
    {
        return;
    }
    ENetPacket* const packet = enet_packet_create(data, length, packetFlags);
    if (packet == nullptr)
    {
        return;
    }
    // The library frees a packet that no connected peer took.
    enet_host_broadcast(mHost, channel, packet);
    if (flush)
    {
        enet_host_flush(mHost);
    }
}

u32 tENetHost::fAverageRoundTrip() const noexcept
{
    u32 total = 0;
    u32 count = 0;
    fForConnectedPeers(mHost,
                       [&](const ENetPeer& peer)
                       {
                           total += peer.lastRoundTripTime;
                           ++count;
                       });
    return count == 0 ? 0 : total / count;
}

f32 tENetHost::fAveragePacketLoss() const noexcept
{
    u64 total = 0;
    u32 count = 0;
    fForConnectedPeers(mHost,
                       [&](const ENetPeer& peer)
                       {
                           total += peer.packetLoss;
                           ++count;
                       });
    if (count == 0)
    {
        return 1.0f;
    }
    return static_cast<f32>(total / count) * (1.0f / static_cast<f32>(ENET_PEER_PACKET_LOSS_SCALE));
}

void tENetHost::fResetTotals() noexcept
{
    if (mHost != nullptr)
    {
        mHost->totalSentData = 0;
        mHost->totalSentPackets = 0;
        mHost->totalReceivedData = 0;
        mHost->totalReceivedPackets = 0;
    }
}

s32 fNatTypeOverride() noexcept
{
    return gNatTypeOverride.mValue != 0 ? gNatTypeOverride.mValue : 1;
}
} // namespace Ekr

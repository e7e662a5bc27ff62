#pragma once

// A thin layer over the UDP library (ENet): `tENetHost` owns one host, `tENetPeer` refers to
// one of its peers. Callers make a server or a client host, connect, send and broadcast
// packets on channels, service the host without blocking, read its traffic and round-trip
// figures, and disconnect or reset peers. The library itself is started by the application
// (Platform::fUdpStartup); a connection made here takes the application's peer time-outs.
//
// No locks: a host and its peers belong to one thread. Packet flags and channel numbers are the
// library's own and pass through untouched.

#include "engine/base/core/Types.hpp"

#include <enet/enet.h>

namespace Ekr
{
class tENetPeer
{
public:
    tENetPeer() noexcept = default;
    explicit tENetPeer(ENetPeer* peer) noexcept : mPeer(peer) {}
    // A peer with the two words its maker keeps with it.
    tENetPeer(ENetPeer* peer, u32 word0, u32 word1) noexcept : mPeer(peer), mWords{word0, word1} {}

    ENetPeer* fPeer() const noexcept { return mPeer; }
    bool fIsNull() const noexcept { return mPeer == nullptr; }
    const ENetAddress& fAddress() const noexcept { return mPeer->address; }
    // The address's IPv4 host as the library keeps it (network byte order) and its port.
    u32 fHost() const noexcept { return mPeer->address.host; }
    u16 fPort() const noexcept { return mPeer->address.port; }
    void* fUserData() const noexcept { return mPeer->data; }
    void fSetUserData(void* data) noexcept { mPeer->data = data; }
    u32 fWord(u32 index) const noexcept { return mWords[index]; }
    s32 fIndex(u32 index) const noexcept { return mIndices[index]; }

    // Queues a copy of the bytes on the channel, then sends everything queued at once when
    // `flush` is set; 0 on success, below 0 on failure (nothing queued then).
    s32 fSend(const void* data, u32 length, u8 channel, u32 packetFlags, bool flush);
    // A graceful disconnect, which the remote side acknowledges: with `later`, once the
    // packets queued for the peer have gone. The wrapper keeps its peer.
    void fDisconnect(bool later, u32 data);
    // Tells the remote side without waiting for it and drops the peer; the wrapper is cleared.
    void fDisconnectNow(u32 data);
    // Drops the peer without telling the remote side; the wrapper is cleared.
    void fReset();

private:
    ENetPeer* mPeer = nullptr;
    u32 mWords[2] = {0, 0};
    s32 mIndices[2] = {-1, -1};
};

class tENetHost
{
public:
    tENetHost() noexcept = default;
    ~tENetHost() { fDestroy(); }
    tENetHost(const tENetHost&) = delete;
    tENetHost& operator=(const tENetHost&) = delete;

    // A host listening on the IPv4 address (network byte order) and port (0: any free port);
    // bandwidths in bytes per second, 0 for no limit. Any current host is destroyed first.
    // False (and no host) when none could be made.
    bool fCreateServer(u32 peerCount, u32 channelLimit, u32 host, u16 port, u32 incomingBandwidth,
                       u32 outgoingBandwidth);
    // A host with one peer and no address of its own, for connecting out.
    bool fCreateClient(u32 channelLimit, u32 incomingBandwidth, u32 outgoingBandwidth);
    void fDestroy() noexcept;

    // Starts a connection (0 channels: the host's channel limit), passing `data` to the remote
    // side; a null peer when there is no host or no free peer.
    tENetPeer fConnect(u32 host, u16 port, u32 channelCount, u32 data);
    // Delivers at most one event without waiting: above 0 when one was delivered, 0 when none
    // was waiting, below 0 on failure (and without a host).
    s32 fService(ENetEvent& event);
    // Sends everything queued now.
    void fFlush();
    // Queues a copy of the bytes to every connected peer on the channel.
    void fBroadcast(const void* data, u32 length, u8 channel, u32 packetFlags, bool flush);

    // The mean of the connected peers' last round-trip times in milliseconds; 0 without any.
    u32 fAverageRoundTrip() const noexcept;
    // The connected peers' mean packet loss as a fraction; 1 without any.
    f32 fAveragePacketLoss() const noexcept;

    u32 fTotalSentData() const noexcept { return mHost != nullptr ? mHost->totalSentData : 0; }
    u32 fTotalSentPackets() const noexcept { return mHost != nullptr ? mHost->totalSentPackets : 0; }
    u32 fTotalReceivedData() const noexcept { return mHost != nullptr ? mHost->totalReceivedData : 0; }
    u32 fTotalReceivedPackets() const noexcept { return mHost != nullptr ? mHost->totalReceivedPackets : 0; }
    void fResetTotals() noexcept;

    ENetHost* fHost() const noexcept { return mHost; }

private:
    ENetHost* mHost = nullptr;
};

// The NAT type the game reports: `Network_NatTypeOverride`, or 1 while that is 0.
s32 fNatTypeOverride() noexcept;
} // namespace Ekr

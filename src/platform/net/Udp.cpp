#include "platform/net/Udp.hpp"

#include <enet/enet.h>

#include <atomic>

namespace Platform
{
namespace
{
std::atomic<std::uint32_t> gTimeoutMinimum{cUdpDefaultTimeoutMinimum};
std::atomic<std::uint32_t> gTimeoutMaximum{cUdpDefaultTimeoutMaximum};
} // namespace

bool fUdpStartup() noexcept
{
    // The library stays up for the whole process: peers may live until exit.
    static const bool started = enet_initialize() == 0;
    return started;
}

void fSetUdpPeerTimeouts(std::uint32_t minimum, std::uint32_t maximum) noexcept
{
    gTimeoutMinimum.store(minimum, std::memory_order_relaxed);
    gTimeoutMaximum.store(maximum, std::memory_order_relaxed);
}

std::uint32_t fUdpPeerTimeoutMinimum() noexcept
{
    return gTimeoutMinimum.load(std::memory_order_relaxed);
}

std::uint32_t fUdpPeerTimeoutMaximum() noexcept
{
    return gTimeoutMaximum.load(std::memory_order_relaxed);
}

void fApplyUdpPeerTimeouts(ENetPeer* peer) noexcept
{
    if (peer == nullptr)
    {
        return;
    }
    // A limit of 0 keeps the peer's current value.
    enet_peer_timeout(peer, 0, fUdpPeerTimeoutMinimum(), fUdpPeerTimeoutMaximum());
}

ENetPeer* fUdpConnect(ENetHost* host, const ENetAddress& address, std::size_t channelCount,
                      std::uint32_t data) noexcept
{
    ENetPeer* const peer = enet_host_connect(host, &address, channelCount, data);
    fApplyUdpPeerTimeouts(peer);
    return peer;
}
} // namespace Platform

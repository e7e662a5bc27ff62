#pragma once

// The UDP library (ENet): its start-up and the time-out limits that every new peer takes.
// ENet's own peers start with a minimum of 5000 ms and a maximum of 30000 ms before an
// unanswered peer is dropped; the engine can widen both (a debugger sitting on a breakpoint
// must not lose its peers), and every peer made or accepted afterwards takes the new limits.

#include <cstddef>
#include <cstdint>

struct _ENetHost;
struct _ENetPeer;
struct _ENetAddress;

namespace Platform
{
inline constexpr std::uint32_t cUdpDefaultTimeoutMinimum = 5000;
inline constexpr std::uint32_t cUdpDefaultTimeoutMaximum = 30000;

// Starts the library once per process (later calls answer the first result).
bool fUdpStartup() noexcept;

// The limits, in milliseconds, of peers made or accepted from now on.
void fSetUdpPeerTimeouts(std::uint32_t minimum, std::uint32_t maximum) noexcept;
std::uint32_t fUdpPeerTimeoutMinimum() noexcept;
std::uint32_t fUdpPeerTimeoutMaximum() noexcept;

// Gives a new peer the current limits (the library's own time-out limit is kept).
void fApplyUdpPeerTimeouts(_ENetPeer* peer) noexcept;
// Starts a connection to the address and gives its peer the current limits; null when the
// host has no free peer.
_ENetPeer* fUdpConnect(_ENetHost* host, const _ENetAddress& address, std::size_t channelCount,
                       std::uint32_t data) noexcept;
} // namespace Platform

#pragma once

#include "nimbral/core/ProductImpl.hpp"

namespace nimbral::sonvel::engine
{
// The engine's start-up parameters as the game fills them; controllers read the key block, the
// peer manager its socket, time-out, routing, pool and emulator settings (all times in
// milliseconds of the engine clock).
class SEngineParamStartUp : public IProductParamStartup
{
public:
    NIMBRAL_DYNAMIC_TYPE(SEngineParamStartUp, "nimbral::sonvel::engine::SEngineParamStartUp",
                         IProductParamStartup)

    static constexpr U32 KEY_BLOCK_SIZE = 64;
    static constexpr U32 BIND_ADDRESS_SIZE = 64;
    static constexpr U32 CIPHER_KEY_SIZE = 128;
    static constexpr U32 NAME_SIZE = 256;
    static constexpr U32 SHORT_TEXT_SIZE = 128;
    // The longest a short text may be.
    static constexpr U32 SHORT_TEXT_LIMIT = 63;

    // The application's name; a start with an empty name fails.
    char name[NAME_SIZE] = "Sonvel";
    // Two short texts of the application's; a start with one of 64 characters or more fails.
    char shortTexts[2][SHORT_TEXT_SIZE] = {};

    // The main socket's port.
    U16 localPort = 3074;
    // The peer key, which is also the local peer's GUID; only the first keyLength bytes count.
    U8 key[KEY_BLOCK_SIZE] = {};
    U32 keyLength = 0;

    // Peer proxy time-outs: idle, reaching, the age after which an unconfirmed reaching proxy
    // gives up the direct path for a packet, connected (no packet received), every other state,
    // the silence after which a connected peer counts as network-inactive, and resolving.
    U32 peerIdleTimeoutMs = 20000;
    U32 peerReachingTimeoutMs = 5000;
    U32 peerDirectConnectTimeoutMs = 1250;
    U32 peerConnectedTimeoutMs = 5000;
    U32 peerOtherStateTimeoutMs = 1000;
    U32 peerInactivityThresholdMs = 2500;
    U32 peerResolvingTimeoutMs = 5000;
    // 0 turns every proxy time-out off.
    bool peerTimeoutsEnabled = true;
    // 0 for a LAN game, 1 for an internet game, 2 for no network at all (no socket, no packets).
    S32 internetMode = 0;
    bool lanEnabled = false;
    // LAN discovery: the matchmaking socket's port (requests go there) and whether it asks for
    // address reuse; the discovery socket's port (0: any free one, which requests then carry);
    // loopback sends requests to 127.0.0.1 instead of broadcasting them, and both LAN sockets then
    // take datagrams from 127.0.0.1.
    bool lanReuseAddress = true;
    U16 lanPort = 6200;
    U16 lanDiscoveryPort = 6300;
    bool lanLoopback = false;
    // The address text the main socket binds to when useBindAddress is set (else any address).
    char bindAddress[BIND_ADDRESS_SIZE] = {};
    bool useBindAddress = false;
    // Take the main socket as writable without asking the system.
    bool socketAlwaysWritable = true;

    // Routing: ReachPeer neither adds its routing group nor forces routing; packets may go through
    // a relay while the direct path is being reached; every packet goes to its group's relay.
    bool noRoutingGroupsOnReach = false;
    bool alternateProxyWhileReaching = false;
    bool alwaysRouteByTable = false;
    // The most peers whose routed packets this peer relays (all ones: no limit).
    U16 peerLimit = 0xFFFF;
    // The most proxies that unknown peers' contacts create and that are not connected yet.
    U32 discoveredPeerLimit = 256;

    // The network emulator in front of the main socket, and how many datagrams it holds at most.
    bool emulatorEnabled = false;
    U32 emulatorPacketLimit = 32;

    // Pings: the time-out of a request and the resend interval.
    U32 pingTimeoutMs = 5000;
    U32 pingResendIntervalMs = 100;

    // The packet cipher: "none" (0) unless set; its key in the first cipherKeyLength bytes.
    U32 packetCipherId = 0;
    U8 packetCipherKey[CIPHER_KEY_SIZE] = {};
    U32 packetCipherKeyLength = 0;

    // The peer packet pools: initial count, growth step and maximum, and the most peer packets in
    // use at once.
    U32 packetPoolInitialCount = 32;
    U32 packetPoolGrowth = 32;
    U32 packetPoolMaximum = 10000;
    U32 peerPacketLimit = 20000;
    // Receives the transmission-window full and clear events (-1: none).
    S32 windowEventHandler = -1;

    // The bandwidth regulator: the up stream in bits per second (LAN and internet sets), whether
    // it regulates, and how it follows losses.
    U32 maxUpStreamLan = 18096000;
    U32 initialUpStreamLan = 4096000;
    U32 minUpStreamLan = 256000;
    U32 maxUpStreamInternet = 1024000;
    U32 initialUpStreamInternet = 500000;
    U32 minUpStreamInternet = 500000;
    bool regulatorEnabled = true;
    float lossLowThreshold = 0.1f;
    float lossHighThreshold = 0.35f;
    float lossHighReduction = 0.08f;
    float lossLowReduction = 0.01f;
    float compressionRecoveryStep = 0.0005f;
    U32 lossWindowSize = 60;
    bool compressionAdaptation = true;
    // The set of the network mode: internet values unless the mode is 0 (LAN).
    U32 GetInitialUpStream() const noexcept
    {
        return internetMode != 0 ? initialUpStreamInternet : initialUpStreamLan;
    }
    U32 GetMaxUpStream() const noexcept { return internetMode != 0 ? maxUpStreamInternet : maxUpStreamLan; }
    U32 GetMinUpStream() const noexcept { return internetMode != 0 ? minUpStreamInternet : minUpStreamLan; }

    // The stream packer: the share of a packet's free bits offered to the peer channels (kept within
    // 0 to 1), the time budget of one packing pass and whether a pass stops once it is spent, how
    // often the voice may reserve bits ahead of the other blocks, and the handler that hears of
    // passes that overran their time (-1: none).
    float peerChannelShare = 0.8f;
    U32 packingTimeSliceMs = 60;
    bool abortPackingOnTimeSlice = true;
    U32 reservationIntervalMs = 100;
    S32 engineOutEventTarget = -1;

    // Sessions: how long a peer no session holds any more keeps its connection, and the size of each
    // session's pools of peer ids and ticket request ids.
    U32 deathRowDurationMs = 5000;
    U32 sessionIdPoolSize = 32;
    // How long a join may take, and whether session deadlines (the join's) fire at all.
    U32 sessionJoinTimeoutMs = 15000;
    bool sessionTimeoutsEnabled = true;
    // How long a host migration may wait after its last step, and the time between two rejoin
    // requests of a client to the elected host.
    U32 sessionHostMigrationTimeoutMs = 20000;
    U32 sessionRejoinTimeoutMs = 2000;

    // The shortest time between two timed runs of the network update when the network thread runs
    // it on its own.
    U32 minimumSynchronizeIntervalMs = 30;
    U32 mementoHistory = 24;
};
} // namespace nimbral::sonvel::engine

#pragma once

// The engine's start-up parameters as the game fills them. A record the engine copies at start-up,
// on the thread that starts it; the controllers and the peer manager read their copy.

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
    static constexpr U32 NAME_SIZE = 255;
    static constexpr U32 SHORT_TEXT_SIZE = 128;
    // The longest a short text may be.
    static constexpr U32 SHORT_TEXT_LIMIT = 63;

    // The fields follow the record's own order. Those the engine does not read yet keep their
    // defaults and are carried along with the record's copies.

    // The main socket's port.
    U16 localPort = 3074;
    // The peer key, which is also the local peer's GUID; only the first keyLength bytes count.
    U8 key[KEY_BLOCK_SIZE] = {};
    U32 keyLength = 0;
    // The engine's protocol version word (1.1); not read yet.
    U16 protocolVersion = 257;

    // Peer proxy time-outs: idle, reaching, the age after which an unconfirmed reaching proxy
    // gives up the direct path for a packet, connected (no packet received), every other state,
    // the silence after which a connected peer counts as network-inactive, a disconnected peer's
    // (not read yet), the most proxies (not read yet), and resolving.
    U32 peerIdleTimeoutMs = 20000;
    U32 peerReachingTimeoutMs = 5000;
    U32 peerDirectConnectTimeoutMs = 1250;
    U32 peerConnectedTimeoutMs = 5000;
    U32 peerOtherStateTimeoutMs = 1000;
    U32 peerInactivityThresholdMs = 2500;
    U32 peerDisconnectedTimeoutMs = 30000;
    U32 maximumPeerProxies = 64;
    U32 peerResolvingTimeoutMs = 5000;
    // 0 for a LAN game, 1 for an internet game, 2 for no network at all (no socket, no packets).
    S32 internetMode = 0;

    // The application's name; a start with an empty name fails, so the record names one.
    char name[NAME_SIZE] = "Sonvel";
    // The voice chat switch: 1 runs the chatter manager and its voice engine.
    S32 voiceChatEnabled = 0;

    // Sessions: the size of each session's pools of peer ids and ticket request ids (the most peers
    // of a session), how long a ticket request and a join may take, the time between two rejoin
    // requests of a client to the elected host, how long a host migration may wait after its last
    // step, and how long a peer no session holds any more keeps its connection.
    U32 sessionIdPoolSize = 32;
    U32 sessionTicketTimeoutMs = 7000;
    U32 sessionJoinTimeoutMs = 15000;
    U32 sessionRejoinTimeoutMs = 2000;
    U32 sessionHostMigrationTimeoutMs = 20000;
    U32 deathRowDurationMs = 5000;

    // LAN discovery: the matchmaking socket's port (requests go there) and whether it asks for
    // address reuse; the discovery socket's port (0: any free one, which requests then carry);
    // loopback sends requests to 127.0.0.1 instead of broadcasting them, and both LAN sockets then
    // take datagrams from 127.0.0.1.
    bool lanEnabled = false;
    bool lanReuseAddress = true;
    U16 lanPort = 6200;
    bool lanLoopback = false;
    U16 lanDiscoveryPort = 6300;
    // The address text the main socket binds to when useBindAddress is set (else any address).
    char bindAddress[BIND_ADDRESS_SIZE] = {};
    bool useBindAddress = false;

    // Routing: a relay port (not read yet); every packet goes to its group's relay; the most peers
    // whose routed packets this peer relays (all ones: no limit).
    U16 relayPort = 0;
    bool alwaysRouteByTable = false;
    U16 peerLimit = 0xFFFF;

    // The bandwidth regulator: the up stream in bits per second (LAN and internet sets), its steps
    // (not read yet), whether it regulates, and how it follows losses.
    U32 maxUpStreamLan = 18096000;
    U32 initialUpStreamLan = 4096000;
    U32 minUpStreamLan = 256000;
    U32 maxUpStreamInternet = 1024000;
    U32 initialUpStreamInternet = 500000;
    U32 minUpStreamInternet = 500000;
    U32 regulatorSteps = 5;
    bool regulatorEnabled = true;
    float lossLowThreshold = 0.1f;
    float lossHighThreshold = 0.35f;
    float lossHighReduction = 0.08f;
    float lossLowReduction = 0.01f;
    float compressionRecoveryStep = 0.0005f;
    U32 lossWindowSize = 60;
    bool compressionAdaptation = true;

    // The shortest time between two timed runs of the network update when the network thread runs
    // it on its own.
    U32 minimumSynchronizeIntervalMs = 30;

    // The stream packer: the share of a packet's free bits offered to the peer channels (kept within
    // 0 to 1), the time budget of one packing pass and whether a pass stops once it is spent.
    float peerChannelShare = 0.8f;
    U32 packingTimeSliceMs = 60;
    bool abortPackingOnTimeSlice = true;
    // 0 turns every proxy time-out off; the same for the sessions' deadlines (the join's).
    bool peerTimeoutsEnabled = true;
    bool sessionTimeoutsEnabled = true;
    // ReachPeer neither adds its routing group nor forces routing.
    bool noRoutingGroupsOnReach = false;
    // How often the voice may reserve bits ahead of the other blocks, the time budget for
    // delivering received packets (not read yet), and the handler that hears of passes that
    // overran their time (-1: none).
    U32 reservationIntervalMs = 100;
    U32 deliveryTimeSliceMs = 200;
    S32 engineOutEventTarget = -1;

    // Three values of the core's settings, copied when the record is made; not read yet.
    U8 coreSettingFlag = 0;
    S32 coreSettingValue = 0;
    U64 coreSettingWord = 0;

    // The packet cipher: its key in the first packetCipherKeyLength bytes, a time-out (not read
    // yet), and the cipher: "none" (0) unless set.
    U8 packetCipherKey[CIPHER_KEY_SIZE] = {};
    U32 packetCipherKeyLength = 0;
    U32 packetCipherTimeoutMs = 1000;
    U32 packetCipherId = 0;

    // The network emulator in front of the main socket: how many datagrams it holds at most, and
    // whether it runs.
    U32 emulatorPacketLimit = 32;
    bool emulatorEnabled = false;

    // Pings: the time-out of a request and the resend interval; then four further ping settings
    // (not read yet).
    U32 pingTimeoutMs = 5000;
    U32 pingResendIntervalMs = 100;
    U32 pingRetries = 1;
    U32 pingSettings[3] = {30, 15, 30};
    // Take the main socket as writable without asking the system.
    bool socketAlwaysWritable = true;

    // Mementos: the history kept per entry, and a second history length (not read yet).
    U32 mementoHistory = 24;
    U32 mementoHistoryLimit = 24;
    // Not read yet.
    U16 reservedPort = 0xFFFF;
    // Three pool settings of initial count, growth and maximum (not read yet) after a first size.
    U32 poolSize = 24;
    U32 poolSettings[3][3] = {{0, 32, 1000}, {0, 32, 1000}, {0, 32, 1000}};

    // The peer packet pools: initial count, growth step and maximum, and the most peer packets in
    // use at once.
    U32 packetPoolInitialCount = 32;
    U32 packetPoolGrowth = 32;
    U32 packetPoolMaximum = 10000;
    U32 peerPacketLimit = 20000;
    // Receives the transmission-window full and clear events (-1: none).
    S32 windowEventHandler = -1;

    // Settings beyond the record's list, kept for the engine's own use: two short texts of the
    // application's (a start with one of 64 characters or more fails); packets may go through a
    // relay while the direct path is being reached; the most proxies that unknown peers'
    // contacts create and that are not connected yet.
    char shortTexts[2][SHORT_TEXT_SIZE] = {};
    bool alternateProxyWhileReaching = false;
    U32 discoveredPeerLimit = 256;
    // Outside the LAN loopback mode: a discovery request goes to 127.0.0.1 as well as to the
    // broadcast address (the same request, so each host's answer is taken once), so that one
    // search finds the sessions hosted on this machine's loopback and on the local network; the
    // discovery socket and the main socket then take datagrams from 127.0.0.1.
    bool lanSearchesThisMachineToo = false;

    // The set of the network mode: internet values unless the mode is 0 (LAN).
    U32 GetInitialUpStream() const noexcept
    {
        return internetMode != 0 ? initialUpStreamInternet : initialUpStreamLan;
    }
    U32 GetMaxUpStream() const noexcept { return internetMode != 0 ? maxUpStreamInternet : maxUpStreamLan; }
    U32 GetMinUpStream() const noexcept { return internetMode != 0 ? minUpStreamInternet : minUpStreamLan; }
};
} // namespace nimbral::sonvel::engine

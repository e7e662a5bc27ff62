#pragma once

// The network thread's half of the peer manager: the main UDP socket, a proxy and a connection per
// remote peer, the routing table of relays and the protocol that reaches peers, keeps them alive
// and drops them. It owns its socket holder, proxies, connections, cipher and ping agents; what its
// start-up parameters point at must outlive its run. Network thread only.

#include "nimbral/actors/ModuleOwner.hpp"
#include "nimbral/core/CoreImpl.hpp"
#include "nimbral/core/TimerActor.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/log/Logger.hpp"
#include "nimbral/net/SocketScheduler.hpp"
#include "nimbral/sonvel/descriptors/DefaultApplicationDescriptor.hpp"
#include "nimbral/sonvel/engine/SEngineParamStartUp.hpp"
#include "nimbral/cipher/PacketCipher.hpp"
#include "nimbral/sonvel/descriptors/OwnedDataContainer.hpp"
#include "nimbral/transport/Connection.hpp"
#include "nimbral/transport/MainSocketHolder.hpp"
#include "nimbral/transport/NatTraversal.hpp"
#include "nimbral/transport/PeerManagerListener.hpp"
#include "nimbral/transport/PeerProxy.hpp"
#include "nimbral/transport/PingPeerManager.hpp"

#include "vorn/containers/Map.hpp"
#include "vorn/memory/TypedPool.hpp"

namespace nimbral
{
class ObjectFactory;
class SocketScheduler;
} // namespace nimbral

namespace nimbral::sonvel
{
class BanManager_Network;
class SecureKeyManager_Network;

namespace QOS::inEvent
{
class PingMultiple;
}

// What the module that owns the peer manager tells it: whether the module runs (state 3) and may
// send, and that the network start-up completed.
class PeerManagerOwner : public ModuleOwner
{
public:
    virtual bool IsSendAllowed() const noexcept = 0;
    virtual void MarkModuleStarted() noexcept = 0;
};

// The network half's initialisation: whether NAT traversal is asked for (there is no punch client
// here, so asking only logs that it cannot start).
class PeerManagerNetInitParams : public ActorParam
{
public:
    NIMBRAL_DYNAMIC_TYPE(PeerManagerNetInitParams, "nimbral::sonvel::PeerManagerNetInitParams", ActorParam)
    bool natTraversal = false;
};

// The network half's start-up; every pointer must outlive the manager's run.
class PeerManagerNetStartupParams : public ActorParam
{
public:
    NIMBRAL_DYNAMIC_TYPE(PeerManagerNetStartupParams, "nimbral::sonvel::PeerManagerNetStartupParams",
                         ActorParam)
    SecureKeyManager_Network* secureKeyManager = nullptr;
    // Receives NetworkStarted and NetworkStartupFailed.
    S32 startupResultHandler = -1;
    const engine::SEngineParamStartUp* engineParameters = nullptr;
    const ApplicationDescriptor* applicationDescriptor = nullptr;
    // Makes the application descriptors that peers' contacts carry.
    ObjectFactory* factory = nullptr;
    // Asked about every datagram's sender (none: nobody is banned).
    BanManager_Network* banManager = nullptr;
    bool socketCreationFlag = false;
};

// The network thread's half of the peer manager: the main UDP socket, one proxy and connection per
// remote peer, the routing table of relays, and the protocol that reaches peers, keeps them alive,
// acknowledges, resends, delivers ordered packets in order, relays and drops them. Everything runs
// on the network thread (the core's, or the caller's in tests) and takes no lock.
class PeerManager_Network : public Actor, public Handler, public TransmissionAgentOwner
{
public:
    static constexpr U32 NO_GROUP = 0xFFFFFFFFu;
    static constexpr U16 NO_CONNECTION = 0xFFFF;

    // Without a core nothing is posted; without a clock the core's (or a private one) is used.
    explicit PeerManager_Network(CoreImpl* core = nullptr, const MillisecondClock* clock = nullptr,
                                 LogContext* log = nullptr) noexcept;
    ~PeerManager_Network() override;

    // The core half it posts through and logs to (before OnLocalInit); a log context given at
    // construction stays.
    void AttachCore(CoreImpl* core) noexcept
    {
        if (mLog == mCore)
            mLog = core;
        mCore = core;
    }
    // Where its lines go, for the layers that send through it.
    LogContext* GetLog() const noexcept { return mLog; }
    void SetOwner(PeerManagerOwner* owner) noexcept { mOwner = owner; }
    void SetListener(PeerManagerListener* listener) noexcept { mListener = listener; }
    void SetSocketScheduler(SocketScheduler* scheduler) noexcept { mScheduler = scheduler; }
    // How long until the next update that reads the main socket: its datagrams end no wait of the
    // network thread before then.
    void SetReadDelay(U32 milliseconds) noexcept { mMainSocketWake.mReadDelayMs = milliseconds; }
    // The NAT traversal that finds peers' addresses (none: the secure key manager resolves them).
    // It must outlive the manager's run.
    void SetNatTraversal(NatTraversal* traversal) noexcept { mPunch = traversal; }
    // The sessions that ping replies list (none: no session).
    void SetHostedSessionSource(const HostedSessionSource* source) noexcept { mHostedSessions = source; }

    // The receive loop: reads and handles datagrams until none waits or 5 ms are spent.
    void ReceivePackets() noexcept;

    // Handlers of delivered packets of types 5, 6, 7, 8 and 11; Failed for any other type.
    EResult AddPacketHandler(U32 type, PeerPacketHandler* handler) noexcept;
    EResult RemovePacketHandler(U32 type) noexcept;

    // Pings: a time-out of 0 takes the engine's; the reply goes to the QOS handler with the cookie.
    EResult OnPing(const PeerDescriptor& peer, U64 secureKey, U32 timeoutMs, S32 replyTo,
                   U64 cookie) noexcept;
    // Every target is pinged; one that cannot be is told to the QOS handler as round trip -2, and the
    // first failure is answered.
    EResult OnPingMultiple(const QOS::inEvent::PingMultiple& request) noexcept;
    // Ok for no data; Failed for data over 100 bytes once written.
    EResult ValidatePingReplyUserData(const DataContainer* data) noexcept;
    // The user data of ping packets: a presence flag, then the container's type id and members.
    EResult WriteUserData(BitStream& stream, const DataContainer* data) noexcept;
    // Null and Ok when the flag is clear; the container comes from the factory (DestroyUserData).
    EResult ReadUserData(BitStream& stream, DataContainer*& data) noexcept;
    void DestroyUserData(DataContainer* data) noexcept;

    // Peers.
    // Set while a listener report runs: packets cannot be taken then.
    bool IsInListenerCallback() const noexcept { return mListenerCallback; }
    EResult ReachPeer(const PeerDescriptor& peer, U64 secureKey, U32 routingGroup,
                      bool forceRouting) noexcept;
    EResult DropPeer(U16 connectionId) noexcept;
    EResult DropPeer(const PeerDescriptor& peer, U64 secureKey) noexcept;
    EResult DropPeerProxy(PeerProxy* proxy, const NameId& reason) noexcept;

    // Connections and routing.
    Connection* FindConnection(U16 connectionId) const noexcept;
    Connection* FindConnectionByPeer(const PeerDescriptor& peer, U64 secureKey) const noexcept;
    U16 GetConnectionId(const PeerDescriptor& peer, U64 secureKey) const noexcept;
    PeerProxy* FindPeerProxy(const PeerDescriptor& peer, U64 secureKey) const noexcept;
    PeerProxy* FindPeerProxyByAddress(const IpAddress& address, U64 secureKey) const noexcept;
    PeerProxy* FindPeerProxyByConnectionId(U16 connectionId) const noexcept;
    PeerProxy* FindPeerProxyByActivationIds(U16 destinationActivationId,
                                            U16 sourceActivationId) const noexcept;
    EResult SetRoutingConnection(U32 routingGroup, U16 connectionId) noexcept;
    EResult RemoveRoutingConnection(U16 connectionId) noexcept;
    EResult RemoveRoutingGroup(U32 routingGroup) noexcept;
    void ClearRoutingTable() noexcept;
    EResult GetRoutingConnection(U32 routingGroup, U16& connectionId) const noexcept;
    EResult GetRoutingGroupOfConnection(U16 connectionId, U32& routingGroup) const noexcept;
    // The proxy a packet of the type leaves through for the connection: its own, or a relay's.
    PeerProxy* GetPeerProxy(U32 type, U16 connectionId, U32 routingGroup, bool& routed,
                            U32& maximumPacketBits) noexcept;

    // Packets for other modules: types 5, 6, 7 and 11, filled after the header and sent with
    // SendPacket, which answers Ok_Async when the packet waits for room in the window.
    bool GetPacket(U32 type, U16 connectionId, U32 routingGroup, PeerPacket*& packet) noexcept;
    EResult SendPacket(TransmissionResultListener* listener, PeerPacket* packet, U32 routingGroup) noexcept;
    // Forgets a listener wherever a window or pending queue holds it.
    EResult ClearResultListener(TransmissionResultListener* listener) noexcept;
    // Gives a packet and its buffer back; the pointer is cleared.
    void ReleasePacket(BasePacket*& packet) noexcept;
    // One datagram of the bytes (a NAT packet with its header) from the main socket; Failed without
    // a socket, bytes, or when the socket refuses it.
    EResult SendNatDatagram(const IpAddress& destination, const U8* bytes, U32 count) noexcept;
    void ReleaseHeldPacket(PeerPacket* packet) noexcept override;

    // True when the main socket can be written: false without one, or when it reports an error or
    // cannot be written (each logged).
    bool CheckSocket() noexcept;
    // Whether a packing pass may use the main socket: there is one, and unless the start-up
    // parameters take it as always writable (the default, as for each packet sent), CheckSocket
    // finds it writable.
    bool IsMainSocketUsable() noexcept;
    // The packets sent until EndSendBatch leave the main socket together at its end, in as few
    // system calls as it can (Socket::BeginSendBatch); a datagram that fails then counts as a send
    // error of the main socket. Batches nest: the packets leave at the end of the outermost one.
    // A packet sent outside any batch (a program sending between passes) opens one of its own that
    // the next batch to end takes over: the receive loop's or the update's, so that it still leaves
    // within the next pass; dropping a peer, shutting down and closing the socket flush it too.
    void BeginSendBatch() noexcept;
    void EndSendBatch() noexcept;
    // Sends what waits in a batch opened outside any other; nothing within one.
    void FlushPendingSends() noexcept
    {
        BeginSendBatch();
        EndSendBatch();
    }
    // A send batch for the scope's lifetime.
    class SendBatchScope
    {
    public:
        explicit SendBatchScope(PeerManager_Network& manager) noexcept : mManager(manager)
        {
            mManager.BeginSendBatch();
        }
        ~SendBatchScope() { mManager.EndSendBatch(); }
        SendBatchScope(const SendBatchScope&) = delete;
        SendBatchScope& operator=(const SendBatchScope&) = delete;

    private:
        PeerManager_Network& mManager;
    };

    // Sends an acknowledgement on the connection; Failed when it cannot go out now.
    EResult SendAck(U16 connectionId) noexcept;

    // Events from the main half and the engine.
    EResult OnEvent(Event& event) noexcept override { return NetInvoke(event); }
    EResult NetInvoke(Event& event) noexcept;

    // State for observers and tests.
    S32 GetNetworkState() const noexcept { return mNetworkState; }
    const PeerDescriptor& GetLocalPeerDescriptor() const noexcept { return mLocalPeer; }
    MainSocketHolder* GetSocketHolder() const noexcept { return mSocketHolder; }
    U32 GetConnectionCount() const noexcept { return mConnections.Count(); }
    const Vorn::Map<U16, Connection*>& GetConnections() const noexcept { return mConnections; }
    U32 GetDiscoveredHalfOpenCount() const noexcept;
    U32 GetPeerPacketsInUse() const noexcept
    {
        return mPeerPackets ? mPeerPackets->GetInUseCount() - mSparePeerPackets.Count() : 0;
    }
    U32 GetBuffersInUse() const noexcept { return mBuffers ? mBuffers->GetInUseCount() : 0; }
    U32 GetLossCount() const noexcept { return mLosses; }
    // Delivery outcomes reported for sent packets, and those of them reported lost; both only grow.
    U32 GetPacketOutcomeCount() const noexcept { return mConfirmations; }
    U32 GetPacketNackCount() const noexcept { return mLosses; }
    // The main socket's largest payload in bytes (the socket layer's default without a socket).
    U32 GetMaxPayloadSize() const noexcept;
    PingPeerManager& GetPingPeerManager() noexcept { return mPing; }
    const PacketCipher* GetPacketCipher() const noexcept { return mCipher; }
    U32 GetQosHandler() const noexcept { return U32(mQosHandler); }
    bool IsNetworkInactivityRaised() const noexcept { return mNetworkInactivityRaised; }
    const engine::SEngineParamStartUp& GetParameters() const noexcept { return mParameters; }
    U32 Now() const noexcept { return mClock->GetElapsedMilliseconds(); }

    // Where the next connection id is counted from (tests reach the end of the id range this way).
    void SetConnectionCounter(U16 last) noexcept { mConnectionCounter = last; }

    // The ACK timer's tick: true when the acknowledgement went out.
    bool OnAckTimer(U16 connectionId) noexcept;

    // TransmissionAgentOwner.
    void OnTransmissionResult(bool lost, U32 packetId, PeerTransmissionAgent& agent,
                              TransmissionResultListener* listener, PeerPacket* packet) noexcept override;
    void OnTransmissionWindowFull(bool full) noexcept override;

protected:
    // Hands an event to the dispatcher, which owns it from here; tests watch the events here.
    virtual EResult PostEvent(Event* event, S32 target) noexcept;
    // OnLocalInit, OnStartup (answers Ok_Async: the start-up completes in an update), the update,
    // OnShutdown and OnLocalFree.
    EResult OnInit(ActorParam* params, ActorResult* extra) noexcept override;
    EResult OnStartup(ActorParam* params, ActorResult* extra) noexcept override;
    EResult OnUpdate(U32 flags) noexcept override;
    EResult OnShutdown() noexcept override;
    EResult OnTeardown() noexcept override;

private:
    friend class PeerProxy;
    friend class PingAgent;
    friend class PingPeerManager;

    // Log lines.
    template <class Build>
    void Log(U32 channel, S32 level, Build build) const noexcept;
    bool Logs(U32 channel, S32 level) const noexcept;
    void AppendLocal(Vorn::String& line) const noexcept;

    // Posting: the event is the dispatcher's; Failed (and the event freed) without a target.
    EResult Post(Event* event, S32 target) noexcept;

    // Start-up pieces.
    EResult OpenSocket() noexcept;
    EResult SetLocalAddress() noexcept;
    void CloseSocket() noexcept;
    // Opens the main socket's batch for a packet sent outside any batch.
    void OpenImplicitBatch() noexcept;

    // Proxies.
    PeerProxy* CreatePeerProxy(const PeerDescriptor& peer, bool reachRequested, U64 secureKey,
                               U32 routingGroup, const IpAddress* resolvedAddress,
                               bool forceRouting) noexcept;
    bool DrawActivationId(U16& activationId) const noexcept;
    void RemovePeerProxy(PeerProxy* proxy) noexcept;
    void RemoveAllPeerProxies() noexcept;
    void ChangeState(PeerProxy& proxy, S32 state) noexcept;
    void SetResolvedAddress(PeerProxy& proxy, const IpAddress& address) noexcept;
    void StartRouting(PeerProxy& proxy) noexcept;
    void SetRoutingFlag(PeerProxy& proxy, bool value) noexcept;
    EResult SetDropped(PeerProxy& proxy, const NameId& reason, const char* message, U32 length) noexcept;
    bool IsTimedOut(const PeerProxy& proxy, U32 now) const noexcept;
    // Whether a reaching or connected relation still hears its peer: it took a packet of the peer
    // within the inactivity threshold. A contact that would replace such a relation is a copy, a
    // late duplicate or a forgery: the peer itself still speaks in the relation it has.
    bool StillHearsPeer(const PeerProxy& proxy, U32 now) const noexcept;
    void ManagePeerTimeout(Connection* connection, PeerProxy& proxy) noexcept;
    void NotifyPeerLost(PeerProxy& proxy) noexcept;
    void CheckPeerInactivity(PeerProxy& proxy, U32 now) noexcept;
    void ResetAgent(PeerProxy& proxy) noexcept;

    // Connections.
    EResult CreateConnection(U16& connectionId, PeerProxy* proxy, U64 secureKey, U32 routingGroup) noexcept;
    EResult DestroyConnection(U16 connectionId) noexcept;
    void RemoveAllConnections() noexcept;
    bool FindRoutingGroupForConnection(const Connection& connection, U16& relay, U32& group) const noexcept;
    PeerProxy* FindRoutingProxy(U32 routingGroup) const noexcept;
    PeerProxy* RthGetAlternateProxy(U32 type, PeerProxy* proxy, Connection& connection) noexcept;
    bool IsRoutablePacketType(U32 type) const noexcept;
    bool IsDirectConnectTimedOut(const PeerProxy& proxy) const noexcept;
    EResult ForwardRoutingPacket(PeerPacket* packet, const IpAddress& from) noexcept;

    // The protocol.
    void ManagePeerProtocol(Connection* connection, PeerProxy& proxy) noexcept;
    // A resolving proxy takes the traversal's answer: the preferred address, else routing when its
    // connection has a routing group, else the idle state.
    void ManageNatResult(Connection* connection, PeerProxy& proxy) noexcept;
    // Done at once without NAT traversal; otherwise once the traversal has settled the public
    // address, which the local descriptor then carries with the traversal's name.
    bool ResolvePublicAddress() noexcept;
    void ManageConnectionConfirmation(PeerProxy& proxy) noexcept;
    void ReceivePacketWithoutProxy(const IpAddress& from, PeerProxy*& proxy, PeerPacket* packet,
                                   bool& accepted) noexcept;
    void ReceivePacketInResolvingOrIdleState(const IpAddress& from, PeerProxy& proxy, PeerPacket* packet,
                                             bool& accepted) noexcept;
    void ReceivePacketInReachingState(const IpAddress& from, bool alreadyHandled, PeerProxy& proxy,
                                      PeerPacket* packet, bool& accepted) noexcept;
    void ReceivePacketInConnectedState(const IpAddress& from, PeerProxy& proxy, PeerPacket* packet,
                                       bool& accepted) noexcept;
    // True once the request was taken: its three values read, its sequence number and last sent
    // id within the peer's windows.
    bool HandleConfirmationRequest(PeerProxy& proxy, PeerPacket* packet, const char* handler) noexcept;
    // Asks the peer for its acknowledgement state now (it answers at once): what it received, and
    // the last id sent to it, so that what it lacks shows as lost. False when no packet was had.
    bool SendConfirmationRequest(PeerProxy& proxy, U32 group) noexcept;
    // Reads a contact's packet size and application descriptor into the proxy; false for a short
    // read or a contact that names another connection than the one the peer gave first.
    bool ReadContact(PeerProxy& proxy, PeerPacket* packet, bool& descriptorValid,
                     const char* handler) noexcept;
    void SetRemoteConnectionId(PeerProxy& proxy, U16 id) noexcept;
    void UpdateTransmissionAgent(PeerProxy& proxy, PeerPacket* packet, bool* accepted, bool armAck) noexcept;
    // Whether a routed packet of the sender (none when unknown) may come through the relay: a
    // connected relay of a routing group, and of one of the sender's groups when it has any.
    bool IsRelayFor(const PeerProxy* relay, const PeerProxy* sender) const noexcept;
    // Whether a drop notice is new and within the peer's unreliable window (logged when not).
    bool TakeDropNotice(PeerProxy& proxy, const PeerPacket& packet) noexcept;
    void LogBeyondWindow(PeerProxy& proxy, const PeerPacket& packet, U32 id) noexcept;
    EResult StartAckTimer(PeerProxy& proxy) noexcept;
    void CancelAckTimer(PeerProxy& proxy) noexcept;

    // Building and sending.
    bool GetNewPacket(BasePacket*& packet, U32 type) noexcept;
    PeerPacket* TakePeerPacket(U32 type) noexcept;
    // Gives the packets kept for reuse back to their pool.
    void DropSparePeerPackets() noexcept;
    bool GetSystemPacket(U32 type, U16 connectionId, PeerPacket*& packet, PeerProxy*& proxy,
                         U32 routingGroup) noexcept;
    bool FillPacket(U32 type, U16 connectionId, PeerProxy* via, bool routed, U32 maximumBits,
                    PeerPacket*& packet) noexcept;
    // The destination's state and window decide; the socket must reach the proxy it leaves through.
    bool CanSendSystemPacket(U32 type, PeerProxy* destination, PeerProxy* via, bool noQueue) noexcept;
    bool CanMainSocketSendPacket(PeerProxy* proxy) noexcept;
    EResult PackPacket(PeerPacket* packet, PeerProxy& destination, PeerProxy& via,
                       TransmissionResultListener* listener, bool& held, bool& queued) noexcept;
    EResult FinalizePeerPacket(PeerPacket* packet, PeerProxy& destination, PeerProxy& via,
                               U32 sendId) noexcept;
    EResult SendSystemPacket(bool skipIfReaching, bool skipIfConnected, bool skipIfDropped,
                             PeerPacket* packet, TransmissionResultListener* listener, PeerProxy* via,
                             U32 routingGroup) noexcept;
    S32 SendBasePacket(const IpAddress& address, BasePacket* packet, PeerProxy* destination) noexcept;
    S32 SendToMainSocket(const IpAddress& address, const U8* data, U32 count, PeerProxy* destination,
                         BasePacket* packet) noexcept;
    void RaiseSocketError(PeerTransmissionAgent& agent, BasePacket* packet) noexcept;
    void FailPending(PeerProxy& proxy) noexcept;

    // Pings.
    bool SendPingRequest(const PeerDescriptor& peer, U64 secureKey, U16 requestId) noexcept;
    void ReceivePingPacket(const IpAddress& from, PingPacket& packet) noexcept;
    EResult SendPingReply(const IpAddress& from, PingPacket& request) noexcept;
    // Sets the region end to the packet's length and writes the header again in front.
    bool FinishPingPacket(PingPacket& packet) noexcept;

    // Receiving.
    bool ReceivePacket(bool& read, BasePacket*& delivered) noexcept;
    bool CheckForPacket() noexcept;
    bool SwapPacketToType(BasePacket*& packet) noexcept;
    void ValidatePeerActivationId(PeerProxy* proxy, BasePacket& packet, bool& drop) noexcept;
    void ValidateApplicationDescriptor(BitStream& stream, bool& invalid) noexcept;
    void CheckPeerAdmission(PeerProxy* proxy, RoutablePacket& packet, bool& drop) noexcept;
    EResult DeliverPeerPacket(BasePacket* packet) noexcept;
    EResult DeliverPeerPacketToHandler(BasePacket* packet) noexcept;
    void ForgetAdmittedPeer(const PeerDescriptor& peer) noexcept;
    static void ReleaseOrdered(PeerPacket* packet, void* manager) noexcept;

    CoreImpl* mCore;
    LogContext* mLog;
    Timer mOwnClock;
    const MillisecondClock* mClock;
    TimerActor mTimers;
    PeerManagerOwner* mOwner = nullptr;
    SocketScheduler* mScheduler = nullptr;
    // The main socket's readiness only ends the network thread's wait: the update reads.
    class MainSocketWake final : public SocketListener
    {
    public:
        EResult OnException(Socket&) noexcept override { return EResult::Ok; }
        EResult OnRead(Socket&) noexcept override { return EResult::Ok; }
        EResult OnWrite(Socket&) noexcept override { return EResult::Ok; }
        bool TakesReadiness() const noexcept override { return false; }
        U32 GetReadDelayMs() const noexcept override { return mReadDelayMs; }
        U32 mReadDelayMs = 0;
    };
    MainSocketWake mMainSocketWake;
    ObjectFactory* mFactory = nullptr;
    Vorn::Vector<PeerDescriptor*> mAdmittedPeers;
    S32 mNetworkState = 0;
    U16 mConnectionCounter = 0;
    Vorn::Map<U16, Connection*> mConnections;
    Vorn::Map<U32, U16> mRoutingTable;
    PeerPacketHandler* mPacketHandlers[16] = {};
    S32 mQosHandler = -1;
    S32 mRttHandler = -1;
    MainSocketHolder* mSocketHolder = nullptr;
    bool mSocketRegistered = false;
    bool mListenerCallback = false;
    bool mNetworkInactivityRaised = false;
    PeerManagerListener* mListener = nullptr;
    // Made at start-up from the parameters; owned.
    PacketCipher* mCipher = nullptr;
    BanManager_Network* mBanManager = nullptr;
    PingPeerManager mPing{*this};
    const HostedSessionSource* mHostedSessions = nullptr;
    OwnedDataContainer mPingReplyUserData;
    SecureKeyManager_Network* mSecureKeyManager = nullptr;
    S32 mStartupResultHandler = -1;
    engine::SEngineParamStartUp mParameters;
    bool mSocketCreationFlag = false;
    const ApplicationDescriptor* mApplicationDescriptor = nullptr;
    U64 mApplicationId = 0;
    bool mNatTraversal = false;
    NatTraversal* mPunch = nullptr;
    U32 mLastStatisticsTime = 0;
    bool mStatisticsReported = false;
    PeerDescriptor mLocalPeer;
    // The local descriptor's text for log lines, made again whenever its address changes.
    Vorn::String mLocalText;
    S32 mEmulatorStatisticsHandler = -1;
    Vorn::TypedPool<PeerPacket>* mPeerPackets = nullptr;
    // Released packets kept made for the next ones (a packet's descriptors cost more to make and
    // destroy than the rest of its round); they count as free blocks of the pool.
    static constexpr U32 SPARE_PEER_PACKETS = 256;
    Vorn::Vector<PeerPacket*> mSparePeerPackets;
    Vorn::TypedPool<PacketBuffer>* mBuffers = nullptr;
    BasePacket mReceiveObject;
    U32 mPacketCounter = 0;
    bool mSocketError = false;
    // Send batches begun and not yet ended.
    U32 mSendBatchDepth = 0;
    // A packet sent outside any batch opened the socket's batch, which the next batch's end flushes.
    bool mImplicitBatch = false;
    U32 mConfirmations = 0;
    U32 mLosses = 0;
};

// Defined here so that every source of the manager (and its ping agents) builds its lines alike.
template <class Build>
void PeerManager_Network::Log(U32 channel, S32 level, Build build) const noexcept
{
    WriteLogLine(mLog, LogChannel(LogChannelIndex(channel)), level, build);
}
} // namespace nimbral::sonvel

/*
 * Drives the network half from start-up to teardown. OnStartup opens the socket, finds the local
 * address and makes the cipher and pools; OnUpdate then waits for the public address, announces
 * the network and from there on walks the peer proxies. mNetworkState carries this: 0 is stopped,
 * 1 starting, 2 waiting for the public address, 3 running and 4 a failed local address. NetInvoke
 * serves requests once the owning module has started. Results go out as events through Post or as
 * direct listener calls, which are bracketed by mListenerCallback.
 */
#include "nimbral/transport/PeerManager_Network.hpp"

#include "nimbral/data/ObjectFactory.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/net/SocketScheduler.hpp"
#include "nimbral/sonvel/events/QosEvents.hpp"
#include "nimbral/transport/EmulatorEvents.hpp"
#include "nimbral/transport/PeerManagerEvents.hpp"
#include "nimbral/transport/SecureKeyManager_Network.hpp"

namespace nimbral::sonvel
{
// The clock is the one given, else the core's, else mOwnClock, so mClock is never null and the
// timers can be built on it. Logging falls back on the core in the same way.
PeerManager_Network::PeerManager_Network(CoreImpl* core, const MillisecondClock* clock,
                                         LogContext* log) noexcept
    : mCore(core), mLog(log ? log : core),
      mClock(clock  ? clock
             : core ? static_cast<const MillisecondClock*>(&core->GetClock())
                    : &mOwnClock),
      mTimers(mClock), mConnections(GetAllocator()), mRoutingTable(GetAllocator())
{
}

PeerManager_Network::~PeerManager_Network()
{
    // The core may be gone already: a manager being destroyed neither logs nor posts.
    mLog = nullptr;
    // With no core, PostEvent destroys any event that the removals below still produce instead of
    // invoking it.
    mCore = nullptr;
    RemoveAllPeerProxies();
    RemoveAllConnections();
    for (PeerDescriptor* peer : mAdmittedPeers)
        DeleteObject(peer);
    mAdmittedPeers.Clear();
    // Closing flushes the pending sends, so it comes while the cipher and the pools still exist.
    CloseSocket();
    DestroyPacketCipher(mCipher);
    if (mPeerPackets)
        DropSparePeerPackets();
    DeleteObject(mPeerPackets);
    DeleteObject(mBuffers);
}

bool PeerManager_Network::Logs(U32 channel, S32 level) const noexcept
{
    return mLog && Logger::IsEnabled(mLog, LogChannel(LogChannelIndex(channel)), level);
}

void PeerManager_Network::AppendLocal(Vorn::String& line) const noexcept
{
    line << "(" << mLocalText << "): ";
}

// Takes ownership of the event, which must not be null: it is destroyed when there is no core or
// no target, and handed to the core otherwise. Post is the variant that accepts null.
EResult PeerManager_Network::PostEvent(Event* event, S32 target) noexcept
{
    if (!mCore || target == -1)
    {
        Event::Destroy(event);
        return EResult::Failed;
    }
    event->SetCallerOwned(false);
    event->SetSender(mCore);
    return mCore->Invoke(event, target);
}

// Lets callers pass the result of NewObject directly; a failed allocation ends here as Failed.
EResult PeerManager_Network::Post(Event* event, S32 target) noexcept
{
    if (!event)
        return EResult::Failed;
    return PostEvent(event, target);
}

// NAT traversal that was asked for without a punch client is only logged as an error.
// Initialization goes on, and ResolvePublicAddress later settles for the local address.
EResult PeerManager_Network::OnInit(ActorParam* params, ActorResult*) noexcept
{
    if (params && IsA<PeerManagerNetInitParams>(*params))
        mNatTraversal = static_cast<PeerManagerNetInitParams*>(params)->natTraversal;
    if (mNatTraversal && mPunch)
        Log(LOG_PEERMANAGER, LOG_INFO, [](Vorn::String& line) { line << "PunchTraversal initialized."; });
    else if (mNatTraversal)
        Log(LOG_PEERMANAGER, LOG_ERROR,
            [](Vorn::String& line)
            {
                line << "PunchTraversal failed to initialize : PunchClient is not set in sonvel init "
                        "parameters.";
            });
    return mCore ? mCore->AddHandler(static_cast<Handler*>(this), __FILE__, __LINE__) : EResult(EResult::Ok);
}

// Returns OkAsync on success because the start-up ends later, in OnUpdate, once the public address
// is settled. The pointers taken from the parameters are kept, not copied, so what they point to
// must last until OnShutdown clears them or a later start-up replaces them.
EResult PeerManager_Network::OnStartup(ActorParam* params, ActorResult*) noexcept
{
    if (!params || !IsA<PeerManagerNetStartupParams>(*params))
        return EResult::Failed;
    const auto& startup = *static_cast<PeerManagerNetStartupParams*>(params);
    if (!startup.engineParameters || !startup.applicationDescriptor)
        return EResult::Failed;
    mParameters = *startup.engineParameters;
    mSecureKeyManager = startup.secureKeyManager;
    mStartupResultHandler = startup.startupResultHandler;
    mApplicationDescriptor = startup.applicationDescriptor;
    mFactory = startup.factory;
    mBanManager = startup.banManager;
    mSocketCreationFlag = startup.socketCreationFlag;
    // Any other kind of application descriptor leaves the id at 0.
    mApplicationId =
        IsA<DefaultApplicationDescriptor>(*mApplicationDescriptor)
            ? static_cast<const DefaultApplicationDescriptor*>(mApplicationDescriptor)->applicationId.Get()
            : 0;

    // The local descriptor: its GUID is the key of the start-up parameters.
    const U32 guidLength = mParameters.keyLength < engine::SEngineParamStartUp::KEY_BLOCK_SIZE
                               ? mParameters.keyLength
                               : engine::SEngineParamStartUp::KEY_BLOCK_SIZE;
    // The length was capped at KEY_BLOCK_SIZE just above, so a larger keyLength cannot make the
    // GUID take more than that many bytes of the key.
    mLocalPeer.peerGuid.Set(mParameters.key, guidLength);
    mNetworkState = 1;
    // Mode 2 runs without a socket: nothing is opened here, SetLocalAddress stores an empty
    // address and the punch client is not started.
    if (mParameters.internetMode != 2)
    {
        const EResult opened = OpenSocket();
        if (!opened.HasSucceeded())
        {
            Log(LOG_PEERMANAGER, LOG_ERROR,
                [](Vorn::String& line) { line << "Socket initialization failed"; });
            // Back to 0, so that OnUpdate runs the timers and then does nothing more for a
            // start-up that failed.
            mNetworkState = 0;
            CloseSocket();
            return opened;
        }
    }
    mNetworkState = 2;
    const EResult local = SetLocalAddress();
    if (local.GetCode() != EResult::Ok)
    {
        // State 4 makes OnUpdate post NetworkStartupFailed to the start-up handler.
        mNetworkState = 4;
        return local;
    }
    // A cipher that was asked for but cannot be made stops the start-up: packets never go out in
    // the clear, or under a key nobody set, in its place.
    DestroyPacketCipher(mCipher);
    // Must be null before the length check below: a key longer than CIPHER_KEY_SIZE fails without
    // a call to CreatePacketCipher, and the pointer would still name the destroyed cipher.
    mCipher = nullptr;
    const EResult cipher =
        mParameters.packetCipherKeyLength > engine::SEngineParamStartUp::CIPHER_KEY_SIZE
            ? EResult(EResult::Failed)
            : CreatePacketCipher(mLog, mParameters.packetCipherId, mParameters.packetCipherKey,
                                 mParameters.packetCipherKeyLength, mCipher);
    if (cipher.HasFailed())
    {
        Log(LOG_PEERMANAGER, LOG_ERROR,
            [](Vorn::String& line) { line << "Packet cipher initialization failed"; });
        mNetworkState = 0;
        CloseSocket();
        return cipher;
    }
    // The pools: one of packet buffers (a buffer per packet of any class) and one of peer packets.
    const U32 growth = mParameters.packetPoolGrowth ? mParameters.packetPoolGrowth : 32;
    // Only the buffers are bounded by packetPoolMaximum; the peer packets below have no limit.
    // Both pools grow by the same step, 32 when the parameter is 0.
    mBuffers = NewObject<Vorn::TypedPool<PacketBuffer>>("PeerManager.PeerPacket", growth,
                                                        mParameters.packetPoolMaximum, 0.0f);
    mPeerPackets = NewObject<Vorn::TypedPool<PeerPacket>>("PeerManager.PeerPacket", growth,
                                                          Vorn::ObjectPool::NO_LIMIT, 0.0f);
    if (!mBuffers || !mPeerPackets)
        return EResult::Failed;
    // Comes after SetLocalAddress, since the punch client is given the port that was really bound.
    if (mPunch && mParameters.internetMode != 2)
    {
        Log(LOG_PEERMANAGER, LOG_INFO, [](Vorn::String& line) { line << "PunchTraversal is starting up."; });
        mPunch->OnStartup(0, mLocalPeer.address.Get().GetPort());
    }
    return EResult::OkAsync;
}

// Replaces any socket still open. On failure the holder is left in place, and OnStartup removes it
// with CloseSocket.
EResult PeerManager_Network::OpenSocket() noexcept
{
    CloseSocket();
    mSocketHolder = NewObject<MainSocketHolder>();
    if (!mSocketHolder)
        return EResult::OpenFailure;
    const EResult opened = mSocketHolder->OpenMainSocket(mLog, *mClock, mSocketCreationFlag, mParameters);
    if (opened.HasFailed())
        return opened;
    if (mScheduler && mSocketHolder->GetRealSocket())
    {
        mScheduler->AddSocket(mSocketHolder->GetRealSocket(), &mMainSocketWake);
        // Remembers that the scheduler knows the socket, so CloseSocket takes out only what was
        // added here.
        mSocketRegistered = true;
    }
    return EResult::Ok;
}

// Can be called repeatedly: without a holder it returns at once, which shutdown, teardown and the
// destructor rely on.
void PeerManager_Network::CloseSocket() noexcept
{
    if (!mSocketHolder)
        return;
    // Queued packets need the socket, so they leave first. The scheduler then lets go of the
    // socket before the holder is deleted, or it would keep a pointer to a deleted object.
    FlushPendingSends();
    if (mSocketRegistered && mScheduler && mSocketHolder->GetRealSocket())
        mScheduler->RemoveSocket(mSocketHolder->GetRealSocket());
    mSocketRegistered = false;
    DeleteObject(mSocketHolder);
    mSocketHolder = nullptr;
}

// Stores the address peers are told about, and caches its text for the log lines.
EResult PeerManager_Network::SetLocalAddress() noexcept
{
    if (mParameters.internetMode == 2 || !mSocketHolder || !mSocketHolder->GetCurrentSocket())
    {
        mLocalPeer.address.Set(IpAddress());
        mLocalText = mLocalPeer.ToString();
        return EResult::Ok;
    }
    IpAddress bound = mSocketHolder->GetCurrentSocket()->GetIpAddress();
    // An address of 0 means the socket is bound to all interfaces, which no peer could reach. The
    // host's own address takes its place with the bound port kept: 0 with port 5000 on a host with
    // address H becomes H with port 5000. A host without an address fails the start-up.
    if (bound.GetIPv4() == 0)
    {
        IpAddress host = IpAddress::GetLocalAddress();
        if (host.GetIPv4() == 0)
            return EResult::Failed;
        host.SetPort(bound.GetPort());
        bound = host;
    }
    mLocalPeer.address.Set(bound);
    mLocalText = mLocalPeer.ToString();
    return EResult::Ok;
}

// One pass of the network half: timers, start-up progress, then proxies, pings, the overall
// inactivity state and the emulator statistics. Before state 3 it returns ahead of the proxy walk.
EResult PeerManager_Network::OnUpdate(U32) noexcept
{
    const U32 now = Now();
    // Resends, queued packets and keep-alives leave together at the end.
    const SendBatchScope batch(*this);
    mTimers.Update(0);
    if (mNetworkState == 4)
    {
        auto* failed = NewObject<peerManager::internal::NetworkStartupFailed>();
        Post(failed, mStartupResultHandler);
        return EResult::Ok;
    }
    if (mNetworkState == 2)
    {
        // Without NAT traversal the public address is the local one, known at once.
        if (!ResolvePublicAddress())
            return EResult::Ok;
        // Set before the listener is called, so that the listener already sees a running network.
        mNetworkState = 3;
        if (mListener)
        {
            mListenerCallback = true;
            mListener->OnNetworkStarted(mLocalPeer);
            mListenerCallback = false;
        }
        // Tested again because the callback may have changed the state; if it is no longer 3,
        // neither the owner nor the start-up handler is told that the network started.
        if (mNetworkState == 3)
        {
            if (mOwner)
                mOwner->MarkModuleStarted();
            if (auto* started = NewObject<peerManager::internal::NetworkStarted>())
            {
                started->localPeer.AssignFrom(mLocalPeer);
                Post(started, mStartupResultHandler);
            }
        }
    }
    if (mNetworkState != 3)
        return EResult::Ok;

    // Every proxy in connection order. The walk goes by id over a snapshot, so that whatever a
    // step removes is simply not found.
    Vorn::Vector<U16> ids;
    ids.Reserve(mConnections.Count());
    for (const auto& entry : mConnections)
        ids.PushBack(entry.first);
    // Proxies to remove are collected and removed after the walk, because the loop still uses the
    // proxy reference after the steps that can delete its state.
    Vorn::Vector<PeerProxy*> removals;
    bool activeProxy = false;
    bool allInactive = true;
    for (U16 id : ids)
    {
        Connection* connection = FindConnection(id);
        if (!connection || !connection->proxy)
            continue;
        PeerProxy& proxy = *connection->proxy;
        if (proxy.state == PeerProxyState_Deleted)
        {
            removals.PushBack(&proxy);
            continue;
        }
        // Taken before the checks, so the listener hears only of a change and not of each update a
        // peer stays silent.
        const bool wasInactive = proxy.networkInactive;
        ManagePeerTimeout(connection, proxy);
        if (proxy.state == PeerProxyState_Connected || proxy.state == PeerProxyState_Dropped)
        {
            activeProxy = true;
            // Changes the flag of connected proxies only. A dropped one keeps its last flag and
            // still counts towards allInactive.
            CheckPeerInactivity(proxy, now);
            allInactive = allInactive && proxy.networkInactive;
            if (mListener && wasInactive != proxy.networkInactive)
            {
                mListenerCallback = true;
                if (proxy.networkInactive)
                    mListener->OnPeerInactivityRaised(proxy.localConnectionId);
                else
                    mListener->OnPeerInactivityCleared(proxy.localConnectionId);
                mListenerCallback = false;
            }
        }
        // The connection is looked up again by id, since the timeout and listener steps above come
        // between the first lookup and this use.
        if (proxy.state != PeerProxyState_Deleted)
            ManagePeerProtocol(FindConnection(id), proxy);
        // Catches proxies that reached Deleted during this pass. Those deleted earlier left the
        // loop at the first test, so no proxy is listed twice.
        if (proxy.state == PeerProxyState_Deleted)
            removals.PushBack(&proxy);
    }
    for (PeerProxy* proxy : removals)
        RemovePeerProxy(proxy);
    mPing.ManagePingRequests();

    // The network counts as inactive only when at least one proxy is connected or dropped and all
    // such proxies are inactive. With peers A and B, A silent alone raises nothing; B falling
    // silent too raises it once. It clears when either is heard again, or when no such proxy is
    // left.
    if (mNetworkInactivityRaised && (!allInactive || !activeProxy))
    {
        Post(NewObject<QOS::outEvent::NetworkInactivityCleared>(), mQosHandler);
        mNetworkInactivityRaised = false;
    }
    else if (!mNetworkInactivityRaised && activeProxy && allInactive)
    {
        Post(NewObject<QOS::outEvent::NetworkInactivityRaised>(), mQosHandler);
        mNetworkInactivityRaised = true;
    }

    UDPEmulator_Network* emulator = mSocketHolder ? mSocketHolder->GetEmulator() : nullptr;
    if (mParameters.internetMode != 2)
    {
        if (mParameters.emulatorEnabled && emulator && mSocketHolder->IsEmulatorActive())
            emulator->Update();
        if (emulator && mParameters.emulatorEnabled && mEmulatorStatisticsHandler != -1)
        {
            if (auto* stats = NewObject<emulator::outEvent::Stats>())
            {
                const UDPEmulator_Network::Statistics& counters = emulator->GetStatistics();
                // The last value is the time since the previous pass: passes at 1000 and 1016
                // report 16. The first pass after a start-up has no predecessor and reports 0.
                const U32 values[9] = {counters.droppedPackets,
                                       emulator->GetDelayedCount(),
                                       emulator->GetReorderedCount(),
                                       counters.duplicatedPackets,
                                       counters.sentPackets,
                                       counters.receivedPackets,
                                       counters.sentBytes,
                                       counters.receivedBytes,
                                       mStatisticsReported ? now - mLastStatisticsTime : 0};
                for (U32 i = 0; i < 9; ++i)
                    stats->values[i] = values[i];
                Post(stats, mEmulatorStatisticsHandler);
            }
        }
        // The reset and the time stamp below happen on each pass that gets here, even when no
        // handler takes the statistics, so a handler set later doesn't receive a long backlog.
        if (emulator)
            emulator->ResetStatistics();
        mLastStatisticsTime = now;
        mStatisticsReported = true;
    }
    return EResult::Ok;
}

// True means the question is settled, not that a public address was found; false makes OnUpdate
// ask again on its next pass. With no punch client, or with an answer whose address or port is 0,
// the local address stays in use and the start-up continues.
bool PeerManager_Network::ResolvePublicAddress() noexcept
{
    if (!mPunch)
        return true;
    IpAddress address;
    if (!mPunch->ResolvePublicAddress(address))
        return false;
    mLocalPeer.punchGuid.Set(mPunch->GetPunchGuid().CStr());
    mLocalPeer.natDescription.Set("v(0)wk(-)");
    if (address.GetIPv4() == 0 || address.GetPort() == 0)
        Log(LOG_PEERMANAGER, LOG_INFO,
            [](Vorn::String& line) { line << "ResolvePublicAddress: can't connect to PunchServer."; });
    else
    {
        // The bound address stays the local one; peers reach this one at the public address.
        mLocalPeer.localAddress.Set(mLocalPeer.address.Get());
        // Overwrites the bound address, so it had to be saved to localAddress first.
        mLocalPeer.address.Set(address);
        mLocalText = mLocalPeer.ToString();
        Log(LOG_PEERMANAGER, LOG_INFO,
            [&](Vorn::String& line) { line << "ResolvePublicAddress: " << address.ToString(); });
    }
    return true;
}

// Undoes OnStartup, leaving the manager ready for another one. The handler registration stays
// until OnTeardown.
EResult PeerManager_Network::OnShutdown() noexcept
{
    if (mPunch)
        mPunch->OnShutdown();
    mPing.Clear();
    RemoveAllPeerProxies();
    RemoveAllConnections();
    ClearRoutingTable();
    for (PeerDescriptor* peer : mAdmittedPeers)
        DeleteObject(peer);
    mAdmittedPeers.Clear();
    mLocalPeer.address.Set(IpAddress());
    mLocalPeer.localAddress.Set(IpAddress());
    mLocalPeer.punchGuid.Set("");
    mLocalPeer.natType.Set(0);
    mLocalPeer.natDescription.Set("");
    mLocalText = mLocalPeer.ToString();
    // Runs before the cipher and the pools go, because closing still flushes pending sends.
    CloseSocket();
    mApplicationDescriptor = nullptr;
    mSecureKeyManager = nullptr;
    mBanManager = nullptr;
    DestroyPacketCipher(mCipher);
    mCipher = nullptr;
    // Spare peer packets are dropped while both pools are alive; only then are the pools deleted,
    // peer packets before buffers.
    if (mPeerPackets)
        DropSparePeerPackets();
    DeleteObject(mPeerPackets);
    DeleteObject(mBuffers);
    mPeerPackets = nullptr;
    mBuffers = nullptr;
    mNetworkState = 0;
    mNetworkInactivityRaised = false;
    // Makes the first statistics after a restart report an elapsed time of 0 instead of the whole
    // pause.
    mStatisticsReported = false;
    return EResult::Ok;
}

// After OnShutdown the socket is already closed and CloseSocket does nothing; it matters when
// teardown comes without a shutdown.
EResult PeerManager_Network::OnTeardown() noexcept
{
    if (mCore && GetRefId() != -1)
        mCore->RemoveHandler(static_cast<Handler*>(this));
    CloseSocket();
    return EResult::Ok;
}

EResult PeerManager_Network::NetInvoke(Event& event) noexcept
{
    const bool started = !mOwner || mOwner->IsModuleStarted();
    // Until the owner's module has started, requests are dropped with Ok, so the sender sees no
    // error. The one exception is SendPacket while the owner allows sending. Without an owner the
    // gate is open.
    if (!started && !(IsA<peerManager::internal::SendPacket>(event) && mOwner && mOwner->IsSendAllowed()))
        return EResult::Ok;
    Log(LOG_SOCKET, LOG_INFO, [](Vorn::String& line) { line << "PeerManager_Network::NetInvoke"; });
    const auto matched = [&](const char* type)
    {
        Log(LOG_NETINVOKE, LOG_INFO,
            [&](Vorn::String& line)
            {
                line << "PeerManager_Network::NetInvoke - netEvent.IsA<" << type << "> "
                     << "(Event " << U64(reinterpret_cast<uintptr_t>(&event)) << ")";
            });
    };
    if (IsA<peerManager::internal::SendPacket>(event))
    {
        matched("peerManager::internal::SendPacket");
        auto& send = static_cast<peerManager::internal::SendPacket&>(event);
        if (send.packet)
        {
            SendBasePacket(send.destination, send.packet, nullptr);
            // The packet is released only if the event owns it; otherwise it remains the sender's.
            // The result of the send is not reported back, and the event itself counts as handled.
            if (send.ownsPacket)
                ReleasePacket(send.packet);
        }
        return EResult::Ok;
    }
    if (IsA<QOS::inEvent::Ping>(event))
    {
        matched("QOS::inEvent::Ping");
        const auto& ping = static_cast<QOS::inEvent::Ping&>(event);
        return OnPing(ping.peer, ping.secureKey, ping.timeoutMs, ping.GetReplyTo(), ping.GetCookie());
    }
    if (IsA<QOS::inEvent::SetPingReplyUserData>(event))
    {
        matched("QOS::inEvent::SetPingReplyUserData");
        const auto& set = static_cast<QOS::inEvent::SetPingReplyUserData&>(event);
        // Validated before it is stored, so refused data leaves the previous reply data in use.
        const EResult valid = ValidatePingReplyUserData(set.userData.Get());
        if (valid.HasFailed())
            return valid;
        mPingReplyUserData = set.userData;
        return EResult::Ok;
    }
    if (IsA<QOS::inEvent::SetQOSHandler>(event))
    {
        matched("QOS::inEvent::SetQOSHandler");
        mQosHandler = static_cast<QOS::inEvent::SetQOSHandler&>(event).handlerRefId;
        return EResult::Ok;
    }
    if (IsA<QOS::inEvent::PingMultiple>(event))
    {
        matched("QOS::inEvent::PingMultiple");
        return OnPingMultiple(static_cast<QOS::inEvent::PingMultiple&>(event));
    }
    if (IsA<peer::inEvent::SetRttHandler>(event))
    {
        matched("peer::inEvent::SetRttHandler");
        mRttHandler = static_cast<peer::inEvent::SetRttHandler&>(event).handlerRefId;
        return EResult::Ok;
    }
    if (IsA<peer::inEvent::SetNATType>(event))
    {
        matched("peer::inEvent::SetNATType");
        mLocalPeer.natType.Set(U8(static_cast<peer::inEvent::SetNATType&>(event).natType));
        return EResult::Ok;
    }
    // Handled here and not by the emulator, so it works without one: enableValue becomes the
    // handler that OnUpdate sends statistics to, and -1 stops them.
    if (IsA<emulator::inEvent::Enable>(event))
    {
        matched("emulator::inEvent::Event");
        auto& enable = static_cast<emulator::inEvent::Enable&>(event);
        if (mSocketHolder)
            mSocketHolder->SetEmulatorActive(enable.enable);
        mEmulatorStatisticsHandler = enable.enableValue;
        return EResult::Ok;
    }
    if (IsA<emulator::inEvent::Event>(event))
    {
        matched("emulator::inEvent::Event");
        UDPEmulator_Network* emulator = mSocketHolder ? mSocketHolder->GetEmulator() : nullptr;
        return emulator ? emulator->NetInvoke(event) : EResult(EResult::NotImplemented);
    }
    // The feed requests are not served here.
    Log(LOG_NETINVOKE, LOG_INFO,
        [&](Vorn::String& line)
        {
            line << "PeerManager_Network::NetInvoke - NotImplemented "
                 << "(Event " << U64(reinterpret_cast<uintptr_t>(&event)) << ")";
        });
    return EResult::NotImplemented;
}

// Keeps one handler per type, so a second call replaces the first. The handler is not owned here
// and must outlive its entry. Types outside the list are refused, which also keeps the index
// within the known slots.
EResult PeerManager_Network::AddPacketHandler(U32 type, PeerPacketHandler* handler) noexcept
{
    switch (type)
    {
        case EPacketType_SessionMessage:
        case EPacketType_Stream:
        case EPacketType_SessionTime:
        case EPacketType_Nat:
        case EPacketType_PlayerManager:
            mPacketHandlers[type] = handler;
            return EResult::Ok;
        default:
            return EResult::Failed;
    }
}

// Clearing is storing null, so it accepts and refuses the same types as AddPacketHandler.
EResult PeerManager_Network::RemovePacketHandler(U32 type) noexcept
{
    return AddPacketHandler(type, nullptr);
}

// Tells the listener in the terms it knows the peer by. An announced peer is gone; one the local
// side asked to reach, not yet announced and not discovered, is unreachable. Any other proxy is
// lost silently, since the listener never heard of it. goneNotified is set before the call, so
// code that runs inside the callback already sees it.
void PeerManager_Network::NotifyPeerLost(PeerProxy& proxy) noexcept
{
    if (mListener)
    {
        mListenerCallback = true;
        if (proxy.announced)
        {
            proxy.goneNotified = true;
            mListener->OnPeerGone(proxy.localConnectionId, proxy.goneReason, "");
        }
        else if (proxy.reachRequested && !proxy.discovered)
        {
            proxy.goneNotified = true;
            mListener->OnPeerUnreachable(proxy.localConnectionId);
        }
        mListenerCallback = false;
    }
    // Done with or without a listener, so the admitted list doesn't keep lost peers.
    ForgetAdmittedPeer(proxy.descriptor);
}

// Deletes the first entry for the same peer and returns at once, because erasing shifts the
// entries behind it. An unknown peer changes nothing.
void PeerManager_Network::ForgetAdmittedPeer(const PeerDescriptor& peer) noexcept
{
    for (U32 i = 0; i < mAdmittedPeers.Count(); ++i)
        if (mAdmittedPeers[i]->IsSamePeer(peer))
        {
            DeleteObject(mAdmittedPeers[i]);
            mAdmittedPeers.EraseAt(i);
            return;
        }
}

void PeerManager_Network::CheckPeerInactivity(PeerProxy& proxy, U32 now) noexcept
{
    if (proxy.state != PeerProxyState_Connected)
        return;
    // The limit itself still counts as active: with a threshold of 1000 and a last packet at 5000,
    // the peer is active at 6000 and inactive at 6001.
    const bool inactive = now - proxy.agent.GetLastReceiveTime() > mParameters.peerInactivityThresholdMs;
    if (inactive && !proxy.networkInactive)
    {
        // The flag changes even if the event cannot be allocated, because OnUpdate compares it to
        // inform the listener and to work out the overall state.
        proxy.networkInactive = true;
        if (auto* raised = NewObject<QOS::outEvent::PeerNetworkInactivityRaised>())
        {
            raised->peer.AssignFrom(proxy.descriptor);
            Post(raised, mQosHandler);
        }
    }
    else if (!inactive && proxy.networkInactive)
    {
        proxy.networkInactive = false;
        if (auto* cleared = NewObject<QOS::outEvent::PeerNetworkInactivityCleared>())
        {
            cleared->peer.AssignFrom(proxy.descriptor);
            cleared->dropped = 0;
            Post(cleared, mQosHandler);
        }
    }
}

// The handler id comes from the start-up parameters; -1 means nobody listens, and no event is
// made.
void PeerManager_Network::OnTransmissionWindowFull(bool full) noexcept
{
    if (mParameters.windowEventHandler == -1)
        return;
    if (full)
        Post(NewObject<engine::outEvent::PeerManagerTransmissionWindowFullRaise>(),
             mParameters.windowEventHandler);
    else
        Post(NewObject<engine::outEvent::PeerManagerTransmissionWindowFullClear>(),
             mParameters.windowEventHandler);
}

// Without a current socket, as in mode 2, the general maximum is returned, so callers get a usable
// size before the socket opens too.
U32 PeerManager_Network::GetMaxPayloadSize() const noexcept
{
    const Socket* socket = mSocketHolder ? mSocketHolder->GetCurrentSocket() : nullptr;
    return U32(socket ? socket->GetMaxPayloadSize() : Socket::MAX_PAYLOAD_SIZE);
}

// Counts peers that made contact themselves and are not connected yet. Two discovered proxies in
// Reaching, one discovered and connected, and one Idle that the local side started give 2.
// Connections without a proxy are skipped.
U32 PeerManager_Network::GetDiscoveredHalfOpenCount() const noexcept
{
    U32 count = 0;
    for (const auto& entry : mConnections)
    {
        const PeerProxy* proxy = entry.second->proxy;
        if (proxy && proxy->discovered &&
            (proxy->state == PeerProxyState_ResolvingAddress || proxy->state == PeerProxyState_Idle ||
             proxy->state == PeerProxyState_Reaching))
            ++count;
    }
    return count;
}
} // namespace nimbral::sonvel

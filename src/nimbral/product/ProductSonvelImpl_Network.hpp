#pragma once

// The network thread's half of an engine: it makes and owns the managers that run on the network
// thread and drives them on every network tick. Network thread only.

#include "nimbral/core/ProductImpl.hpp"
#include "nimbral/packer/StreamPacketPort.hpp"
#include "nimbral/product/NetworkUpdatePacer.hpp"
#include "nimbral/punch/PeerManagerNatPort.hpp"
#include "nimbral/packer/StreamPacker_Network.hpp"
#include "nimbral/services/CBandwidthRegulator.hpp"
#include "nimbral/session/GroupManager_Network.hpp"
#include "nimbral/services/LanManager_Network.hpp"
#include "nimbral/services/StatsManager.hpp"
#include "nimbral/session/PeerManagerSessionLink.hpp"
#include "nimbral/session/PlayerManager_Network.hpp"
#include "nimbral/session/SessionManager_Network.hpp"
#include "nimbral/session/SessionTimeManager_Network.hpp"
#include "nimbral/simulation/CoreSimulationServices.hpp"
#include "nimbral/simulation/ObjectSimulationManager_Network.hpp"
#include "nimbral/sonvel/engine/Engine.hpp"
#include "nimbral/sonvel/engine/ManagerParams.hpp"
#include "nimbral/transport/BanManager_Network.hpp"
#include "nimbral/transport/PeerManager_Network.hpp"
#include "nimbral/transport/SecureKeyManager_Network.hpp"

#include <atomic>

namespace nimbral::punch
{
class PunchTraversal;
}

namespace nimbral::sonvel
{
// The network thread's half of an engine: it makes the managers that run on the network thread
// (the secure keys, the ban list, the peer manager, the statistics, the stream packer, the session
// manager and the session clocks), starts them with what its main half hands over, and on every
// network tick lets the peer manager receive and update, the stream packer update and run its
// packing pass (one statistics frame), the session manager sweep its death row and the session
// clocks' requesters run. Its initialisation
// answers the managers and handler ids the main half needs (ProductSonvelImplNetworkInitResult); its start-up
// answers once the peer manager reports its socket up.
//
// When the core runs its own network thread, the initialisation binds that thread to the engine
// instance, so that every lookup there finds this engine whatever the current index; the teardown
// unbinds it. A core driven from the caller's thread is not bound: that thread picks its engine
// with the current index.
//
// Its own entry (a handler of the network thread) routes what is invoked there to the network
// manager that owns the kind: QoS, the emulator's and peer requests to the peer manager (QoS
// refused without sockets), object, simulation and peer-channel requests to the stream packer,
// session requests to the session manager (Failed in group mode), session-clock events to the
// session clocks, time functions to the session clocks; player requests and anything else are
// not implemented. The results go back unchanged; the dispatcher answers the requester.
class ProductSonvelImpl_Network : public ProductImplNetwork, public PeerManagerOwner, public Handler
{
public:
    // The clock the managers read (their own when null), and the engine instance it belongs to.
    explicit ProductSonvelImpl_Network(const MillisecondClock* clock = nullptr,
                                       Engine* engine = nullptr) noexcept;
    ~ProductSonvelImpl_Network() override;

    // Refuses (Failed) an init record or result of another class; keeps the main half's record.
    EResult OnNetworkInit(CoreImplNetwork& core, ActorParam* param, ActorResult* second) noexcept override;
    bool IsModuleStarted() const noexcept override { return mStarted; }
    EResult OnEvent(Event& event) noexcept override { return NetInvoke(event); }
    EResult OnSyncEvent(const CallRecord& record, void* data) noexcept override;
    EResult NetInvoke(Event& event) noexcept;
    bool IsSendAllowed() const noexcept override { return true; }
    void MarkModuleStarted() noexcept override;

    PeerManager_Network& GetPeerManager() noexcept { return mPeerManager; }
    LanManager_Network& GetLanManager() noexcept { return mLan; }
    StreamPacker_Network& GetStreamPacker() noexcept { return mStreamPacker; }
    BanManager_Network& GetBanManager() noexcept { return mBans; }
    StreamPacketPort& GetPort() noexcept { return mPort; }
    stats::StatsManager& GetStatistics() noexcept { return mStats; }
    // Made by the start-up (the death row and the sessions' pools follow its parameters) and kept
    // until teardown; null before.
    session::SessionManager_Network* GetSessionManager() noexcept { return mSessions; }
    const session::SessionManager_Network* GetSessionManager() const noexcept { return mSessions; }
    // Made by the initialisation in group mode, in place of the session manager; null otherwise.
    GroupManager_Network* GetGroupManager() noexcept { return mGroups; }
    // Set by the main half when it starts to shut down: the update does nothing from then on.
    void SetShuttingDown(bool shuttingDown) noexcept
    {
        mShuttingDown.store(shuttingDown, std::memory_order_release);
    }
    const NetworkUpdatePacer& GetPacer() const noexcept { return mPacer; }
    // Made by the initialisation and kept until teardown; null before.
    session::SessionTimeManager_Network* GetSessionTimeManager() noexcept { return mTimes; }
    // The peer manager's NAT traversal, made by the initialisation when the settings switch it on
    // and name a punch client, and kept until teardown; null otherwise.
    punch::PunchTraversal* GetNatTraversal() noexcept { return mTraversal; }
    // The simulation manager's network half, made by the initialisation over the main half's
    // common part and kept until teardown; null before.
    ObjectSimulationManager_Network* GetSimulationManager() noexcept { return mSimulation; }
    // Everything a pass of the network half sends (the events it dispatches, the receive loop, the
    // managers' updates, the packing pass) leaves the main socket together at its end.
    void PreUpdate(U32) noexcept override { mPeerManager.BeginSendBatch(); }
    void PostUpdate(U32) noexcept override { mPeerManager.EndSendBatch(); }

protected:
    EResult OnInit(ActorParam*, ActorResult*) noexcept override { return InitAllActors(); }
    // Refuses a start-up record of another class; fills the managers' start-up records.
    EResult OnStartup(ActorParam* params, ActorResult* extra) noexcept override;
    EResult OnUpdate(U32 flags) noexcept override;
    EResult OnShutdown() noexcept override;
    EResult OnTeardown() noexcept override;

private:
    void FreeNatTraversal() noexcept;

    CoreImplNetwork* mCore = nullptr;
    Engine* mEngine;
    Timer mOwnClock;
    const MillisecondClock& mClock;
    bool mBound = false;
    SecureKeyManager_Network mKeys;
    BanManager_Network mBans;
    PeerManager_Network mPeerManager;
    PeerManagerPacketPort mPort;
    PeerManagerTrafficSource mTraffic;
    punch::PeerManagerNatPort mNatPort;
    punch::PunchTraversal* mTraversal = nullptr;
    stats::StatsManager mStats;
    StreamPacker_Network mStreamPacker;
    session::PeerManagerSessionLink mSessionLink;
    session::SessionManager_Network* mSessions = nullptr;
    player::PlayerManager_Network* mPlayers = nullptr;
    GroupManager_Network* mGroups = nullptr;
    LanManager_Network mLan;
    session::SessionTimeManager_Network* mTimes = nullptr;
    CoreSimulationServices mSimulationServices;
    ObjectSimulationManager_Network* mSimulation = nullptr;
    ObjectSimulationManagerNetStartupParams mSimulationStartup;
    ProductSonvelImplNetworkInitParams mInit;
    PeerManagerNetInitParams mPeerManagerInit;
    PeerManagerNetStartupParams mPeerManagerStartup;
    StreamPackerManagerNetStartupParams mStreamPackerStartup;
    LanManagerNetStartupParams mLanStartup;
    group::GroupManagerStartUpParam mGroupStartup;
    bool mStarted = false;
    std::atomic<bool> mShuttingDown{false};
    NetworkUpdatePacer mPacer;
    // The start-up's minimum interval between timed runs.
    U32 mMinimumRunIntervalMs = 30;
};
} // namespace nimbral::sonvel

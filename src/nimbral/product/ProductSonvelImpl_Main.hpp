#pragma once

// The main thread's half of an engine, the product the core drives: it makes and owns the main
// managers and the network half, and runs the network half's steps before or after its own. Main
// thread only.

#include "nimbral/core/ProductImpl.hpp"
#include "nimbral/data/ObjectFactory.hpp"
#include "nimbral/packer/StreamPacker_Main.hpp"
#include "nimbral/product/ProductElementFactory.hpp"
#include "nimbral/product/ProductSonvelImpl_Network.hpp"
#include "nimbral/services/LanManager_Main.hpp"
#include "nimbral/services/LatencyManager_Main.hpp"
#include "nimbral/session/PlayerManager_Main.hpp"
#include "nimbral/session/SessionManager_Main.hpp"
#include "nimbral/session/SessionTimeManager_Main.hpp"
#include "nimbral/simulation/CoreSimulationServices.hpp"
#include "nimbral/simulation/ObjectSimulationManager_Main.hpp"
#include "nimbral/sonvel/engine/Engine.hpp"
#include "nimbral/sonvel/replication/ObjectTypeRegistry_Common.hpp"
#include "nimbral/transport/PeerManager_Main.hpp"
#include "nimbral/voice/ChatterManager_Main.hpp"

namespace nimbral::sonvel
{
// The main thread's half of an engine, the product the core drives. Its init step makes the main
// managers (the peer manager's main half, the stream packer's shared part and main half) and its
// network half, and runs the network half's initialisation; when that answers Ok it starts its own
// managers with what the network half made and runs the network half's start-up. Shutdown and
// teardown go to the network half first, then to its own managers. The engine's start-up record
// and application descriptor are copied at Configure; the managers read the copies.
//
// An engine instance makes its main half through the hook UseAsEngineHalf installs (the public
// CreateInstance installs it when no other maker is); that half keeps the instance it belongs to.
//
// As the engine's request handler (registered with the main thread's dispatcher by the init step,
// and made the engine's serving handler) it routes every request to the manager that owns its
// kind: on this thread, or forwarded to a network-side manager whose dispatcher then answers the
// requester. Until it has started it refuses the requests that need a started engine with
// EngineNotStarted. The dispatcher answers every request handled here that has a requester.
class ProductSonvelImpl_Main : public ProductImplMain, public EngineHalf, public Handler
{
public:
    // The peers a session's object managers and peer channels hold records for.
    static constexpr U32 kMaxSessionPeers = 32;

    enum State : S32
    {
        STOPPED,
        STARTING,
        RUNNING,
        FAILED,
    };

    explicit ProductSonvelImpl_Main(const MillisecondClock* clock = nullptr,
                                    Engine* engine = nullptr) noexcept;
    ~ProductSonvelImpl_Main() override;
    ProductSonvelImpl_Main(const ProductSonvelImpl_Main&) = delete;
    ProductSonvelImpl_Main& operator=(const ProductSonvelImpl_Main&) = delete;

    // Engines created from now on get a product half of this class, whose managers read the clock
    // (their own when null).
    static void UseAsEngineHalf(const MillisecondClock* clock = nullptr) noexcept;
    // The main half of a new engine instance, as the installed maker makes it.
    static EngineHalf* MakeEngineHalf(Engine& engine) noexcept;
    Engine* GetEngine() const noexcept { return mEngine; }

    // Before the init step: the start-up record (Failed for another class) and, for the managers
    // that own the blocks of stream packets, a factory of per-session elements asked before the
    // engine's own (null: the engine's object managers and peer channels serve every session).
    EResult Configure(const ActorParam* startup, StreamElementFactory* elements = nullptr) noexcept;
    // The handler told of the peer manager's notices (-1: none).
    void SetNotifyHandler(S32 refId) noexcept { mPeerManagerStartup.notifyHandler = refId; }

    EResult OnMainStep(CoreImplMain& core, core::internal::ProductImplMainStep& step) noexcept override;
    EResult OnProductImplNetworkStepResult(S32 kind, const EResult& result) noexcept override;

    // The event and function forms of the engine's entry.
    EResult OnEvent(Event& event) noexcept override { return NetInvoke(event); }
    EResult OnSyncEvent(const CallRecord& record, void* data) noexcept override;
    EResult NetInvoke(Event& event) noexcept;
    // The peer manager's start-up failure, once reported (Ok before).
    const EResult& GetPeerManagerStartupResult() const noexcept { return mPeerManagerStartupResult; }
    U32 GetUpdateCount() const noexcept { return mUpdateCount; }

    State GetState() const noexcept { return mState; }
    bool IsInitialised() const noexcept override { return mInitialised; }
    bool IsStarted() const noexcept override { return mState == RUNNING; }
    S32 GetStatus() const noexcept override { return mStatus; }
    S32 GetNetworkMode() const noexcept override;
    bool GetHomeSessionRefId(S32& refId) const noexcept override;
    bool CopyLocalPeerDescriptor(DataContainer& into) const noexcept override;
    void SetStatus(S32 status) noexcept { mStatus = status; }
    ProductSonvelImpl_Network& GetNetwork() noexcept { return mNetwork; }
    PeerManager_Main& GetPeerManager() noexcept { return mPeerManager; }
    StreamPacker_Main& GetStreamPacker() noexcept { return mStreamPacker; }
    StreamPacker_Common& GetStreamPackerCommon() noexcept { return mCommon; }
    const engine::SEngineParamStartUp& GetEngineParameters() const noexcept
    {
        return mStartup.engineParameters;
    }
    ObjectFactory& GetFactory() noexcept { return mFactory; }
    // The engine's object, group and peer-channel types: the application adds its own before the
    // start, which validates them against the engine's factory.
    ObjectTypeRegistry_Common& GetRegistry() noexcept { return mRegistry; }
    ProductElementFactory& GetElements() noexcept { return mElementChain; }
    // The main thread's copies of the session clocks, from the init step to teardown; null outside.
    session::SessionTimeManager_Main* GetSessionTimeManager() noexcept { return mTimes; }
    // The voice chat's manager while voice chat is on, else null.
    voice::ChatterManager_Main* GetChatterManager() noexcept { return mVoice; }
    // The session requests' entry and the sessions' summaries on the main thread.
    session::SessionManager_Main& GetSessionManager() noexcept { return mSessions; }
    // The player requests' entry on the main thread.
    player::PlayerManager_Main& GetPlayerManager() noexcept { return mPlayers; }
    LanManager_Main& GetLanManager() noexcept { return mLan; }
    LatencyManager_Main* GetLatencyManager() noexcept override { return &mLatency; }
    // The simulation manager's main half and the part both halves share.
    ObjectSimulationManager_Main& GetSimulationManager() noexcept { return mSimulation; }
    ObjectSimulationManager_Common& GetSimulationCommon() noexcept { return mSimulationCommon; }
    // Set by the game's init request: groups instead of sessions.
    bool IsGroupMode() const noexcept { return mInitParameters.groupMode; }

protected:
    EResult OnInit(ActorParam*, ActorResult*) noexcept override { return InitAllActors(); }
    EResult OnStartup(ActorParam*, ActorResult*) noexcept override;
    EResult OnShutdown() noexcept override;
    EResult OnTeardown() noexcept override;
    EResult OnUpdate(U32 flags) noexcept override;

private:
    // The game's life-cycle requests: start (the init and start steps), stop and terminate; each
    // is answered once its steps have run.
    EResult OnLifeCycleRequest(Event& event) noexcept;
    EResult RunStep(S32 kind, const Event& request) noexcept;
    void AnswerPending(S32 kind, const EResult& result) noexcept;
    // Hands a copy of the event, with its requester, to a network-side handler, which answers it.
    EResult Forward(const Event& event, S32 handlerId) noexcept;
    // The socket mode of the start-up parameters: 2 runs without sockets.
    bool HasSockets() const noexcept { return mStartup.engineParameters.internetMode != 2; }
    // Where the engine's message and object classes are filed: the engine's factory.
    ObjectFactory& TypeFactory() noexcept;
    // The object managers and peer channels of new sessions, from what the start made.
    void ConfigureElements() noexcept;
    // Posts a network step; Failed when the core refuses it.
    EResult PostStep(S32 kind) noexcept;

    CoreImplMain* mCore = nullptr;
    Engine* mEngine;
    Timer mOwnClock;
    const MillisecondClock& mClock;
    session::SessionTimeManager_Main* mTimes = nullptr;
    // Made at start-up when the engine parameters turn voice chat on; gone at shut-down.
    voice::ChatterManager_Main* mVoice = nullptr;
    // The sessions' voice elements and their pools; gone at teardown.
    voice::VoiceSessionElements* mVoiceElements = nullptr;
    struct VoicePosts : voice::ChatterEventSink
    {
        void PostChatterOutEvent(S32 handlerRefId, Event& event) noexcept override;
        CoreImplMain* core = nullptr;
    } mVoicePosts;
    void StartVoice() noexcept;
    // Ends the chatter manager and its voice thread.
    void StopVoice() noexcept;
    // The sessions' voice elements go back to their factory at the network half's teardown, which
    // follows the main half's shut-down: the factory and its pools go after it.
    void ReleaseVoiceElements() noexcept;
    State mState = STOPPED;
    // Set when the network half's initialisation has answered, cleared at teardown.
    bool mInitialised = false;
    S32 mStatus = 0;
    EResult mPeerManagerStartupResult = EResult::Ok;
    U32 mUpdateCount = 0;
    bool mInUpdate = false;
    // The init request was answered; a second one fails.
    bool mInitRequested = false;
    // The life-cycle request waiting for its steps (kind 0: none).
    S32 mPendingKind = 0;
    S32 mPendingReplyTo = -1;
    U64 mPendingCookie = 0;
    ObjectFactory mFactory;
    ProductSonvelImplMainStartupParams mStartup;
    ObjectTypeRegistry_Common mRegistry;
    ObjectSimulationManager_Common mSimulationCommon;
    CoreSimulationServices mSimulationServices;
    ObjectSimulationManager_Main mSimulation;
    ObjectSimulationManagerMainInitParams mSimulationInit;
    ObjectSimulationManagerMainStartupParams mSimulationStartup;
    ObjectSimulationManagerCommonStartupParams mSimulationCommonStartup;
    ProductElementFactory mElementChain;
    engine::SEngineParamInit mInitParameters;
    PeerManager_Main mPeerManager;
    session::SessionManager_Main mSessions;
    player::PlayerManager_Main mPlayers;
    LanManager_Main mLan;
    LatencyManager_Main mLatency;
    StreamPacker_Common mCommon;
    StreamPacker_Main mStreamPacker;
    ProductSonvelImpl_Network mNetwork;
    ProductSonvelImplNetworkInitParams mNetworkInit;
    ProductSonvelImplNetworkInitResult mNetworkInitResult;
    ProductSonvelImplNetworkStartupParams mNetworkStartup;
    PeerManagerMainStartupParams mPeerManagerStartup;
    StreamPackerCommonStartupParams mCommonStartup;
    StreamPackerMainStartupParams mStreamPackerStartup;
};
} // namespace nimbral::sonvel

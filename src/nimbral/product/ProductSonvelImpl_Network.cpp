#include "nimbral/product/ProductSonvelImpl_Network.hpp"

#include "nimbral/core/CoreImplNetwork.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/product/ProductSonvelImpl_Main.hpp"
#include "nimbral/punch/PunchTraversal.hpp"
#include "nimbral/session/SessionTimeEvents.hpp"
#include "nimbral/sonvel/engine/SystemTime.hpp"
#include "nimbral/sonvel/events/ObjectEvents.hpp"
#include "nimbral/sonvel/events/ObjectObserverEvents.hpp"
#include "nimbral/sonvel/events/PeerChannel.hpp"
#include "nimbral/sonvel/events/SessionProtocolEvents.hpp"
#include "nimbral/sonvel/events/SimulationEvents.hpp"
#include "nimbral/transport/EmulatorEvents.hpp"
#include "nimbral/transport/PeerManagerEvents.hpp"

#include <cstdint>

namespace nimbral::sonvel
{
ProductSonvelImpl_Network::ProductSonvelImpl_Network(const MillisecondClock* clock, Engine* engine) noexcept
    : ProductImplNetwork("Sonvel"), mEngine(engine), mClock(clock ? *clock : mOwnClock),
      mBans(nullptr, clock), mPeerManager(nullptr, clock), mPort(mPeerManager), mTraffic(mPeerManager),
      mNatPort(mPeerManager), mStats(nullptr, clock), mStreamPacker(nullptr, clock),
      mSessionLink(mPeerManager)
{
}

ProductSonvelImpl_Network::~ProductSonvelImpl_Network()
{
    FreeNatTraversal();
    DeleteObject(mSimulation);
    DeleteObject(mTimes);
    DeleteObject(mSessions);
    DeleteObject(mPlayers);
    DeleteObject(mGroups);
}

EResult ProductSonvelImpl_Network::OnNetworkInit(CoreImplNetwork& core, ActorParam* param,
                                                 ActorResult* second) noexcept
{
    if (!IsRecordOf<ProductSonvelImplNetworkInitParams>(param) ||
        !IsRecordOf<ProductSonvelImplNetworkInitResult>(second))
        return EResult::Failed;
    const auto& init = static_cast<const ProductSonvelImplNetworkInitParams&>(*param);
    if (!init.streamPacker || !init.factory)
        return EResult::Failed;
    mInit.settings = init.settings;
    mInit.factory = init.factory;
    mInit.streamPacker = init.streamPacker;
    mInit.simulation = init.simulation;
    mCore = &core;
    if (mEngine && core.GetSettings().useNetworkThread && IsEngineThreadBindingAttached())
    {
        BindEngineToThread(mEngine);
        mBound = true;
    }
    core.RegisterProductImplNetwork(this);
    mPeerManager.AttachCore(&core);
    mPeerManager.SetOwner(this);
    mPeerManager.SetSocketScheduler(core.GetSocketScheduler());
    // The traversal talks to the punch client's actors and carries their datagrams over the peer
    // manager's main socket; its handlers live on this thread.
    mPeerManagerInit.natTraversal = init.settings.natTraversal;
    if (init.settings.natTraversal && init.settings.punchClient && !mTraversal)
    {
        mTraversal = NewObject<punch::PunchTraversal>(&core);
        if (!mTraversal)
            return EResult::Failed;
        mTraversal->OnLocalInit(&mNatPort, &core, init.settings.punchClient);
        mPeerManager.SetNatTraversal(mTraversal);
    }
    mBans.AttachCore(&core);
    mBans.SetOwner(this);
    mStats.AttachCore(&core);
    mStreamPacker.AttachCore(&core);
    mStreamPacker.SetOwner(this);
    // The simulation manager's network half works on the main half's common part (none: no
    // simulation manager).
    if (init.simulation && !mSimulation)
    {
        mSimulation =
            NewObject<ObjectSimulationManager_Network>(*init.simulation, mSimulationServices, &core);
        if (!mSimulation)
            return EResult::Failed;
        mSimulation->AttachCore(&core);
    }
    AddActor(&mKeys, nullptr, nullptr);
    AddActor(&mBans, nullptr, nullptr);
    AddActor(&mPeerManager, &mPeerManagerInit, &mPeerManagerStartup);
    AddActor(&mStats, nullptr, nullptr);
    if (mSimulation)
        AddActor(mSimulation, nullptr, &mSimulationStartup);
    AddActor(&mStreamPacker, nullptr, &mStreamPackerStartup);
    AddActor(&mLan, nullptr, &mLanStartup);
    mLan.Attach(&core, init.settings.socketCreationFlag);
    if (!mTimes)
        mTimes = NewObject<session::SessionTimeManager_Network>(&core, mClock);
    // Group mode has a group manager and neither session nor player manager.
    const bool groups = init.settings.groupMode;
    if (groups && !mGroups)
        mGroups = NewObject<GroupManager_Network>(&core);
    if (!groups && !mSessions)
        mSessions = NewObject<session::SessionManager_Network>(&core, mClock, mSessionLink);
    if (!groups && !mPlayers)
        mPlayers = NewObject<player::PlayerManager_Network>(&core);
    if (!mTimes || (groups ? !mGroups : !mSessions || !mPlayers) ||
        core.AddHandler(mTimes, __FILE__, __LINE__).HasFailed() ||
        (mSessions && core.AddHandler(mSessions, __FILE__, __LINE__).HasFailed()) ||
        (mPlayers && core.AddHandler(mPlayers, __FILE__, __LINE__).HasFailed()) ||
        (mGroups && core.AddHandler(mGroups, __FILE__, __LINE__).HasFailed()) ||
        core.AddHandler(&mLan, __FILE__, __LINE__).HasFailed() ||
        (GetRefId() == -1 && core.AddHandler(this, __FILE__, __LINE__).HasFailed()))
        return EResult::Failed;
    if (mGroups)
    {
        mGroups->SetFactory(init.factory);
        AddActor(mGroups, nullptr, &mGroupStartup);
    }
    const EResult result = Init(&core, param, second);
    if (result.HasSucceeded())
    {
        auto& answer = static_cast<ProductSonvelImplNetworkInitResult&>(*second);
        answer.peerManager = &mPeerManager;
        answer.peerManagerHandler = mPeerManager.GetRefId();
        answer.streamPacker = &mStreamPacker;
        answer.banHandler = mBans.GetRefId();
        answer.statisticsHandler = mStats.GetRefId();
        answer.sessionTimeHandler = mTimes->GetRefId();
        answer.sessionHandler = mSessions ? mSessions->GetRefId() : -1;
        answer.playerHandler = mPlayers ? mPlayers->GetRefId() : -1;
        answer.groupHandler = mGroups ? mGroups->GetRefId() : -1;
        answer.lanHandler = mLan.GetRefId();
        answer.simulationHandler = mSimulation ? mSimulation->GetRefId() : -1;
    }
    return result;
}

EResult ProductSonvelImpl_Network::OnStartup(ActorParam* params, ActorResult*) noexcept
{
    if (!IsRecordOf<ProductSonvelImplNetworkStartupParams>(params))
        return EResult::Failed;
    const auto& startup = static_cast<const ProductSonvelImplNetworkStartupParams&>(*params);
    if (!startup.engineParameters || !startup.applicationDescriptor)
        return EResult::Failed;
    const engine::SEngineParamStartUp& parameters = *startup.engineParameters;
    mPeerManagerStartup.secureKeyManager = &mKeys;
    mPeerManagerStartup.banManager = &mBans;
    mPeerManagerStartup.engineParameters = &parameters;
    mPeerManagerStartup.applicationDescriptor = startup.applicationDescriptor;
    mPeerManagerStartup.factory = mInit.factory;
    mPeerManagerStartup.startupResultHandler = startup.peerManagerMainHandler;
    mStreamPackerStartup.common = mInit.streamPacker;
    mStreamPackerStartup.port = &mPort;
    mStreamPackerStartup.regulatorTraffic = &mTraffic;
    mStreamPackerStartup.main = startup.streamPacker;
    mStreamPackerStartup.engineParameters = &parameters;
    mStreamPackerStartup.streamCreatedTarget = startup.chatterHandler;
    mStreamPackerStartup.elements = startup.elements;
    mStreamPackerStartup.statistics = &mStats;
    mStreamPackerStartup.peerChannelShare = parameters.peerChannelShare;
    mStreamPackerStartup.packingTimeSliceMs = parameters.packingTimeSliceMs;
    mStreamPackerStartup.abortPackingOnTimeSlice = parameters.abortPackingOnTimeSlice;
    mMinimumRunIntervalMs = parameters.minimumSynchronizeIntervalMs;
    mSimulationStartup.engineParameters = &parameters;
    mSimulationStartup.common = mInit.simulation;
    mSimulationStartup.statistics = &mStats;
    mSimulationStartup.streamPacker = &mStreamPacker;
    mSimulationStartup.sessionTime = mTimes;
    // The simulation manager asks for its cameras' objects as the application does, and hears
    // the answers itself.
    mSimulationServices.SetCore(mCore);
    mSimulationServices.SetRequestHandler(startup.main ? startup.main->GetRefId() : -1);
    if (mSimulation)
    {
        mSimulationServices.SetReplyHandler(mSimulation->GetRefId());
        mSimulation->SetEngine(startup.main);
    }
    mShuttingDown.store(false, std::memory_order_release);
    if (parameters.lanEnabled && parameters.internetMode != 0)
        return EResult::Failed;
    SkipStartup(&mLan, !parameters.lanEnabled);
    mLanStartup.peerManager = &mPeerManager;
    mLanStartup.engineParameters = &parameters;
    mLanStartup.applicationDescriptor = startup.applicationDescriptor;
    mLanStartup.factory = mInit.factory;
    mGroupStartup.peerManager = &mPeerManager;
    mGroupStartup.sessionTime = mTimes;
    mGroupStartup.streamPackerMainHandler = startup.streamPackerMainHandler;
    mGroupStartup.lanNetworkHandler = parameters.lanEnabled ? mLan.GetRefId() : -1;
    mGroupStartup.chatterHandler = startup.chatterHandler;
    mGroupStartup.statistics = &mStats;
    mGroupStartup.localGuid.Clear();
    for (U32 i = 0; i < parameters.keyLength && i < engine::SEngineParamStartUp::KEY_BLOCK_SIZE; ++i)
        mGroupStartup.localGuid.PushBack(parameters.key[i]);
    const EResult result = StartupAllActors();
    if (result.HasFailed())
        return result;
    mTimes->SetOwner(startup.main);
    mTimes->SetMainHalf(mCore, startup.sessionTimeMainHandler);
    mTimes->SetStatistics(&mStats);
    mSessionLink.SetStatistics(&mStats);
    if (!mSessions)
        return EResult::OkAsync;
    mSessions->Configure(parameters.deathRowDurationMs, parameters.sessionIdPoolSize);
    mSessions->SetJoinTimeout(parameters.sessionJoinTimeoutMs);
    mSessions->SetTicketTimeout(parameters.sessionTicketTimeoutMs);
    mSessions->SetMigrationTimeouts(parameters.sessionHostMigrationTimeoutMs,
                                    parameters.sessionRejoinTimeoutMs);
    mSessions->SetTimeoutsEnabled(parameters.sessionTimeoutsEnabled);
    mSessions->SetStreamPacker(&mStreamPacker);
    mSessions->AttachCore(mCore, startup.main);
    mSessions->SetMainHandlerId(startup.sessionMainHandler);
    session::SessionManager::Observers observers;
    observers.observer = startup.streamPackerMainHandler;
    observers.chatterManager = startup.chatterHandler;
    observers.playerManager = mPlayers ? mPlayers->GetRefId() : -1;
    observers.lanManager = parameters.lanEnabled ? mLan.GetRefId() : -1;
    mSessions->SetObservers(observers);
    mSessions->SetTimeManager(mTimes);
    if (mTimes->Startup(mPeerManager, *mSessions).HasFailed() ||
        mSessions->AttachPeerManager(mPeerManager, *mInit.factory).HasFailed())
        return EResult::Failed;
    if (mPlayers)
        mPlayers->Attach(mSessions, mInit.factory, &mPeerManager);
    // The peer manager answers once its socket is up (MarkModuleStarted).
    return result.HasFailed() ? result : EResult(EResult::OkAsync);
}

void ProductSonvelImpl_Network::MarkModuleStarted() noexcept
{
    mStarted = true;
    if (mCore && GetStepKind() == PRODUCT_STEP_STARTUP)
        mCore->PostNetworkStepResult(GetStepMain(), PRODUCT_STEP_STARTUP, EResult::Ok, GetStepReplyTo(),
                                     GetStepCookie());
}

EResult ProductSonvelImpl_Network::OnUpdate(U32 flags) noexcept
{
    if (mShuttingDown.load(std::memory_order_acquire))
        return EResult::Ok;
    const S32 state = mPeerManager.GetInitState();
    if (state != Actor::STARTING && state != Actor::STARTED)
        return EResult::Ok;
    if ((flags & 2) != 0 && mCore)
    {
        const U32 now = mClock.GetElapsedMilliseconds();
        const bool ownThread = mCore->GetSettings().useNetworkThread != 0;
        const bool runs = mPacer.BeginTimedRun(mCore, now, ownThread, mMinimumRunIntervalMs);
        // The network thread sleeps until the next run rather than wake for each datagram before it.
        mPeerManager.SetReadDelay(mPacer.GetDelayMs(now, ownThread, mMinimumRunIntervalMs));
        if (!runs)
            return EResult::Ok;
    }
    mBans.Update(flags);
    mPeerManager.ReceivePackets();
    mPeerManager.Update(flags);
    if (mStreamPacker.GetInitState() == Actor::STARTED)
    {
        mStreamPacker.Update(flags);
        // One statistics frame per packing pass; its figures are not filled in yet.
        mStats.PostFrameBegin();
        mStreamPacker.Run();
        mStats.PostFrameEnd(0.0f, 0.0f, 0, 0, 0, 0);
        if (mSimulation && mSimulation->GetInitState() == Actor::STARTED)
            mSimulation->UpdateCameras(mClock.GetElapsedMilliseconds());
    }
    if (mSessions)
    {
        mSessionLink.Flush();
        mSessions->Update();
        mSessions->UpdateDeathRow();
    }
    if (mPlayers)
        mPlayers->Update();
    if (mGroups && mGroups->GetInitState() == Actor::STARTED)
        mGroups->Update();
    if (mTimes)
        mTimes->Update();
    if (mLan.GetInitState() == Actor::STARTED)
        mLan.Update(flags);
    if (mStats.GetInitState() == Actor::STARTED)
        mStats.Update(flags);
    return EResult::Ok;
}

EResult ProductSonvelImpl_Network::OnShutdown() noexcept
{
    mStarted = false;
    if (mTimes)
        mTimes->Shutdown();
    if (mPlayers)
        mPlayers->Detach();
    if (mSessions)
        mSessions->DetachPeerManager();
    return ShutdownAllActors();
}

void ProductSonvelImpl_Network::FreeNatTraversal() noexcept
{
    if (!mTraversal)
        return;
    mPeerManager.SetNatTraversal(nullptr);
    mTraversal->OnLocalFree();
    DeleteObject(mTraversal);
    mTraversal = nullptr;
}

EResult ProductSonvelImpl_Network::OnTeardown() noexcept
{
    const EResult result = TeardownAllActors();
    FreeNatTraversal();
    if (mCore && mTimes && mTimes->GetRefId() != -1)
        mCore->RemoveHandler(mTimes);
    if (mCore && mSessions && mSessions->GetRefId() != -1)
        mCore->RemoveHandler(mSessions);
    if (mCore && mPlayers && mPlayers->GetRefId() != -1)
        mCore->RemoveHandler(mPlayers);
    if (mCore && mGroups && mGroups->GetRefId() != -1)
        mCore->RemoveHandler(mGroups);
    if (mCore && mLan.GetRefId() != -1)
        mCore->RemoveHandler(&mLan);
    if (mCore && GetRefId() != -1)
        mCore->RemoveHandler(this);
    if (mGroups)
        RemoveActor(mGroups);
    DeleteObject(mGroups);
    if (mSimulation)
        RemoveActor(mSimulation);
    DeleteObject(mSimulation);
    mSimulation = nullptr;
    mGroups = nullptr;
    DeleteObject(mTimes);
    mTimes = nullptr;
    DeleteObject(mSessions);
    mSessions = nullptr;
    DeleteObject(mPlayers);
    mPlayers = nullptr;
    if (mCore)
        mCore->UnregisterProductImplNetwork(this);
    mCore = nullptr;
    if (mBound)
        BindEngineToThread(nullptr);
    mBound = false;
    return result;
}
namespace
{
void NetworkLine(LogContext* log, const char* text, const void* object, bool function) noexcept
{
    WriteLogLine(log, LogChannel(LOG_NETINVOKE), LOG_INFO,
                 [&](Vorn::String& line)
                 {
                     line << "Engine::NetInvoke - " << text << (function ? "(Function " : "(Event ")
                          << U64(reinterpret_cast<uintptr_t>(object)) << ")";
                 });
}
} // namespace

EResult ProductSonvelImpl_Network::NetInvoke(Event& event) noexcept
{
    auto trace = [&](const char* text) { NetworkLine(mCore, text, &event, false); };
    if (IsA<QOS::inEvent::Event>(event))
    {
        trace("event.IsA<QOS::inEvent::Event> ");
        const bool sockets =
            !mPeerManagerStartup.engineParameters || mPeerManagerStartup.engineParameters->internetMode != 2;
        return sockets ? mPeerManager.OnEvent(event) : EResult(EResult::ModuleNotAvailable);
    }
    if (IsA<object::inEvent::Event>(event) || IsA<objectObserver::inEvent::Event>(event) ||
        IsA<simulation::inEvent::Event>(event))
    {
        trace("event.IsA<object::inEvent::Event> || event.IsA<objectObserver::inEvent::Event> || "
              "event.IsA<simulation::inEvent::Event> ");
        return mStreamPacker.OnEvent(event);
    }
    if (IsA<peerChannel::inEvent::Event>(event))
    {
        trace("event.IsA<peerChannel::inEvent::Event> ");
        return mStreamPacker.OnEvent(event);
    }
    if (IsA<session::inEvent::Event>(event))
    {
        trace("event.IsA<session::inEvent::Event> ");
        return mSessions ? mSessions->OnEvent(event) : EResult(EResult::Failed);
    }
    if (IsA<player::inEvent::Event>(event))
    {
        trace("event.IsA<player::inEvent::Event> ");
        // In group mode the group manager keeps the local players and spreads them to the groups.
        return mGroups ? mGroups->OnEvent(event) : EResult(EResult::NotImplemented);
    }
    if (IsA<session_time::internal::inEvent::Event>(event))
    {
        trace("event.IsA<session_time::inEvent::Event> ");
        return mTimes ? mTimes->OnEvent(event) : EResult(EResult::ModuleNotAvailable);
    }
    if (IsA<emulator::inEvent::Event>(event))
    {
        trace("event.IsA<emulator::inEvent::Event> ");
        return mPeerManager.OnEvent(event);
    }
    return EResult::NotImplemented;
}

EResult ProductSonvelImpl_Network::OnSyncEvent(const CallRecord& record, void* data) noexcept
{
    auto* function = static_cast<Event*>(data);
    if (!function)
        return EResult::Failed;
    if (IsA<time::inFunc::Function>(*function))
    {
        NetworkLine(
            mCore, "function.IsA<time::inFunc::Function> && functionReturn.IsA<time::inFunc::FunctionReturn>",
            function, true);
        return mTimes ? mTimes->OnSyncEvent(record, data) : EResult(EResult::ModuleNotAvailable);
    }
    return EResult::NotImplemented;
}
} // namespace nimbral::sonvel

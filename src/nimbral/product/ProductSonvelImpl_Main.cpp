/*
 * Runs the main half of the engine as a state machine whose start, stop and teardown are steps
 * posted to the network half and completed when its result comes back. A start initialises the
 * main managers, posts the INIT step, wires both halves together in OnStartup, posts the STARTUP
 * step and only then becomes RUNNING. Requests arrive through NetInvoke and OnSyncEvent, which
 * pick a manager or a network handler by event type. One life-cycle request at a time is
 * remembered in the mPending fields, and AnswerPending replies to it.
 */
#include "nimbral/product/ProductSonvelImpl_Main.hpp"

#include "nimbral/base/TextUtil.hpp"
#include "nimbral/core/CoreImplMain.hpp"
#include "nimbral/log/LogChannels.hpp"
#include "nimbral/protocol/ProtocolClasses.hpp"
#include "nimbral/session/SessionTimeEvents.hpp"
#include "nimbral/sonvel/engine/EngineQueries.hpp"
#include "nimbral/sonvel/engine/SystemTime.hpp"
#include "nimbral/sonvel/events/GroupEvents.hpp"
#include "nimbral/sonvel/events/ObjectEvents.hpp"
#include "nimbral/sonvel/events/ObjectObserverEvents.hpp"
#include "nimbral/sonvel/events/PeerChannel.hpp"
#include "nimbral/sonvel/events/QosEvents.hpp"
#include "nimbral/sonvel/events/RegistryEvents.hpp"
#include "nimbral/sonvel/events/SessionProtocolEvents.hpp"
#include "nimbral/sonvel/events/SimulationEvents.hpp"
#include "nimbral/sonvel/events/StatsEvents.hpp"
#include "nimbral/sonvel/events/VoiceChatEvents.hpp"
#include "nimbral/sonvel/replication/ReplicationMessages.hpp"
#include "nimbral/transport/BanEvents.hpp"
#include "nimbral/transport/EmulatorEvents.hpp"
#include "nimbral/transport/PeerManagerEvents.hpp"

#include <cstdint>
#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/sonvel/descriptors/DefaultApplicationDescriptor.hpp"

#include <atomic>
#include <cstring>

namespace nimbral::sonvel
{
// A null clock selects mOwnClock. With an engine, this half also files itself as a handler here,
// long before any step runs, because the Init and Startup requests come in through NetInvoke.
ProductSonvelImpl_Main::ProductSonvelImpl_Main(const MillisecondClock* clock, Engine* engine) noexcept
    : ProductImplMain("Sonvel"), mEngine(engine), mClock(clock ? *clock : mOwnClock),
      mSimulation(mSimulationCommon, mSimulationServices), mElementChain(mRegistry, kMaxSessionPeers),
      mPeerManager(nullptr, &mFactory), mNetwork(clock, engine)
{
    RegisterDefaultFactoryEntry<DefaultApplicationDescriptor>(mFactory);
    // The start request copies the application's descriptor with SetCopy, which needs the copy
    // functions of the class on file; this files them for the default descriptor.
    OwnedDataContainer::FileClass<DefaultApplicationDescriptor>();
    RegisterSessionClasses(mFactory);
    // The player manager's messages and the attachments a group's move carries.
    RegisterPlayerClasses(mFactory);
    RegisterSecureKeyClass(mFactory);
    RegisterPeerDescriptorClass(mFactory);
    // Messages that hold a container by type (a session descriptor in a join acceptance) make it
    // through the engine's factory.
    if (mEngine)
    {
        RegisterSessionClasses(mEngine->GetFactory());
        RegisterPlayerClasses(mEngine->GetFactory());
    }
    // The object managers' own messages (the plain object descriptor among them) and the latency
    // probe are types of every engine.
    RegisterObjectManagerProtocol(mRegistry, &TypeFactory());
    LatencyManager_Main::RegisterTypes(mRegistry, TypeFactory());
    // The cameras' types join at the simulation manager's initialisation.
    mSimulation.SetFactory(&TypeFactory());
    // These two records are completed here because OnMainStep passes mSimulationInit by address to
    // the simulation manager's initialisation.
    mSimulationInit.registry = &mRegistry;
    mSimulationInit.common = &mSimulationCommon;
    // The engine's requests reach this half from the start, its life-cycle requests included.
    if (mEngine &&
        mEngine->GetCore().GetHolder().GetMain().AddHandler(this, __FILE__, __LINE__).HasSucceeded())
        mEngine->SetRequestHandler(GetRefId());
}

namespace
{
// Carries the clock to MakeEngineHalf, whose signature has room for the engine only. While it is
// null, each half made uses its own clock.
std::atomic<const MillisecondClock*> gEngineHalfClock{nullptr};
}

// The acquire pairs with the release store in UseAsEngineHalf, so a thread that sees the clock
// pointer also sees what was written to the clock before it was published.
EngineHalf* ProductSonvelImpl_Main::MakeEngineHalf(Engine& engine) noexcept
{
    return NewObject<ProductSonvelImpl_Main>(gEngineHalfClock.load(std::memory_order_acquire), &engine);
}

// The clock is stored before the factory is installed, so a half made right after the installation
// finds it. The clock has to outlive every half made with it.
void ProductSonvelImpl_Main::UseAsEngineHalf(const MillisecondClock* clock) noexcept
{
    gEngineHalfClock.store(clock, std::memory_order_release);
    SetEngineHalfFactory(&MakeEngineHalf);
}

ProductSonvelImpl_Main::~ProductSonvelImpl_Main()
{
    if (mEngine)
    {
        // Undoes the two registrations the constructor made in the engine's factory, which
        // outlives this half. Those made in mFactory need no undoing, as it belongs to this
        // object.
        UnregisterSessionClasses(mEngine->GetFactory());
        UnregisterPlayerClasses(mEngine->GetFactory());
    }
    // A reference id of -1 means this object is not filed as a handler, so there is nothing to
    // remove.
    if (mEngine && GetRefId() != -1)
        mEngine->GetCore().GetHolder().GetMain().RemoveHandler(this);
    // A finished TEARDOWN step has already deleted the time manager and set mTimes to null; a half
    // destroyed without one still holds it here.
    DeleteObject(mTimes);
    ReleaseVoiceElements();
    LatencyManager_Main::UnregisterTypes(TypeFactory());
    UnregisterReplicationMessageEntries(TypeFactory());
}

// Registration in the constructor and unregistration in the destructor both come through here, so
// they act on the same factory: the engine's if there is one, else this half's own.
ObjectFactory& ProductSonvelImpl_Main::TypeFactory() noexcept
{
    return mEngine ? mEngine->GetFactory() : mFactory;
}

// Takes the start parameters while the half is STOPPED. IsRecordOf has to pass before the cast
// below, and the descriptor must be present and be an ApplicationDescriptor.
EResult ProductSonvelImpl_Main::Configure(const ActorParam* startup, StreamElementFactory* elements) noexcept
{
    if (!IsRecordOf<ProductSonvelImplMainStartupParams>(startup) || mState != STOPPED)
        return EResult::Failed;
    const auto& record = static_cast<const ProductSonvelImplMainStartupParams&>(*startup);
    if (!record.applicationDescriptor.Get() ||
        !IsA<ApplicationDescriptor>(*record.applicationDescriptor.Get()))
        return EResult::Failed;
    // Stored only after every check has passed, so a refused call leaves the earlier parameters
    // and the earlier element factory in place.
    mStartup.engineParameters = record.engineParameters;
    mStartup.applicationDescriptor = record.applicationDescriptor;
    mElementChain.SetOwn(elements);
    return EResult::Ok;
}

// Only INIT has work to do on the main side before the network half is asked; the other kinds are
// posted straight on, and their main-side work waits for the network result. INIT is refused
// unless the half is STOPPED and Configure has stored a descriptor.
EResult ProductSonvelImpl_Main::OnMainStep(CoreImplMain& core,
                                           core::internal::ProductImplMainStep& step) noexcept
{
    if (step.kind != PRODUCT_STEP_INIT)
        return PostStep(step.kind);
    if (mState != STOPPED || !mStartup.applicationDescriptor.Get())
        return EResult::Failed;
    mCore = &core;
    mState = STARTING;
    // Clears the failure of an earlier start. OnUpdate reads this result while STARTING and would
    // otherwise answer the new start request with the old error.
    mPeerManagerStartupResult = EResult::Ok;
    core.RegisterProductImplMain(this);
    mPeerManager.AttachCore(&core);
    mStreamPacker.AttachCore(&core);
    mSimulation.SetCore(&core);
    mSimulationServices.SetCore(&core);
    // The startup records are passed by address and are not filled yet: OnStartup completes them
    // from the network half's INIT results just before StartupAllActors. They have to be members
    // for that reason, not locals.
    AddActor(&mSimulationCommon, nullptr, &mSimulationCommonStartup);
    AddActor(&mSimulation, &mSimulationInit, &mSimulationStartup);
    AddActor(&mPeerManager, nullptr, &mPeerManagerStartup);
    AddActor(&mCommon, nullptr, &mCommonStartup);
    AddActor(&mStreamPacker, nullptr, &mStreamPackerStartup);
    AddActor(&mLan, nullptr, nullptr);
    AddActor(&mLatency, nullptr, nullptr);
    // A start that failed may have left its time manager behind, so one is made only when there is
    // none.
    if (!mTimes)
        mTimes = NewObject<session::SessionTimeManager_Main>(&core, mClock);
    if (!mTimes || core.AddHandler(mTimes, __FILE__, __LINE__).HasFailed())
    {
        mState = FAILED;
        return EResult::Failed;
    }
    // In group mode there is no session manager.
    if ((!IsGroupMode() && mSessions.GetRefId() == -1 &&
         core.AddHandler(&mSessions, __FILE__, __LINE__).HasFailed()) ||
        (!IsGroupMode() && mPlayers.GetRefId() == -1 &&
         core.AddHandler(&mPlayers, __FILE__, __LINE__).HasFailed()) ||
        (mLan.GetRefId() == -1 && core.AddHandler(&mLan, __FILE__, __LINE__).HasFailed()))
    {
        // The condition above stops at the first add that fails, so this undoes the handlers filed
        // before the LAN manager, which comes last. mTimes is only removed, not deleted, and
        // serves the next start or goes at teardown.
        core.RemoveHandler(mTimes);
        core.RemoveHandler(&mSessions);
        core.RemoveHandler(&mPlayers);
        mState = FAILED;
        return EResult::Failed;
    }
    mLan.AttachLog(&core);
    mTimes->SetOwner(this);
    // With an engine the constructor has normally filed this handler already, so the add is mainly
    // for a half that runs without one. The LAN manager is filed by now and is undone as well on
    // failure.
    if (GetRefId() == -1 && core.AddHandler(this, __FILE__, __LINE__).HasFailed())
    {
        core.RemoveHandler(mTimes);
        core.RemoveHandler(&mSessions);
        core.RemoveHandler(&mPlayers);
        core.RemoveHandler(&mLan);
        mState = FAILED;
        return EResult::Failed;
    }
    if (mEngine)
        mEngine->SetRequestHandler(GetRefId());
    const EResult initialised = Init(&core, nullptr, nullptr);
    if (initialised.HasFailed())
    {
        core.RemoveHandler(mTimes);
        core.RemoveHandler(&mSessions);
        core.RemoveHandler(&mPlayers);
        core.RemoveHandler(&mLan);
        // With an engine this half stays filed, because the Terminate request that leads out of
        // FAILED has to reach it.
        if (!mEngine)
            core.RemoveHandler(this);
        mState = FAILED;
        return initialised;
    }
    // Main-side addresses for the network half's INIT. The step reads mNetworkInit after this
    // method has returned, so the record is a member and must stay unchanged until the result
    // arrives.
    mNetworkInit.settings = mInitParameters;
    mNetworkInit.factory = &mFactory;
    mNetworkInit.streamPacker = &mCommon;
    mNetworkInit.simulation = &mSimulationCommon;
    // Success here means only that the step was posted. The start goes on in
    // OnProductImplNetworkStepResult.
    return PostStep(PRODUCT_STEP_INIT);
}

// Sends one step to the network half, with this object as the receiver of the result. INIT carries
// an input and a result record, STARTUP an input only, SHUTDOWN and TEARDOWN neither. Without a
// core, before a start or after a teardown, it fails.
EResult ProductSonvelImpl_Main::PostStep(S32 kind) noexcept
{
    if (!mCore)
        return EResult::Failed;
    // Set before posting, so the network half can see that a shutdown is coming while earlier work
    // is still queued ahead of the step.
    if (kind == PRODUCT_STEP_SHUTDOWN)
        mNetwork.SetShuttingDown(true);
    ActorParam* param = nullptr;
    ActorResult* second = nullptr;
    if (kind == PRODUCT_STEP_INIT)
    {
        param = &mNetworkInit;
        second = &mNetworkInitResult;
    }
    else if (kind == PRODUCT_STEP_STARTUP)
        param = &mNetworkStartup;
    // Counted before posting, because the result handler takes the count down again and might
    // otherwise run first. If posting fails no result will come, so the count is taken back here.
    mCore->AddProductStep();
    const EResult posted = mCore->PostNetworkStep(kind, &mNetwork, param, second, this);
    if (posted.HasFailed())
        mCore->RemoveProductStep();
    return posted;
}

// Continues the life cycle after each network step, so main-side work follows the network half's.
// It returns Ok even for a failed step, since the result itself was handled; the failure travels
// to the requester through AnswerPending.
EResult ProductSonvelImpl_Main::OnProductImplNetworkStepResult(S32 kind, const EResult& result) noexcept
{
    if (mCore)
        mCore->RemoveProductStep();
    if (result.HasFailed())
    {
        // Only a failed start leads to FAILED. A failed shutdown or teardown is reported to the
        // requester and leaves the state as it was.
        if (kind == PRODUCT_STEP_INIT || kind == PRODUCT_STEP_STARTUP)
            mState = FAILED;
        AnswerPending(kind, result);
        return EResult::Ok;
    }
    switch (kind)
    {
        case PRODUCT_STEP_INIT:
            mInitialised = true;
            // The main managers start between the two network steps: they need the handler ids
            // that INIT put into mNetworkInitResult, and the STARTUP step in turn needs the ids of
            // the main managers.
            if (Startup(nullptr, nullptr).HasFailed())
            {
                mState = FAILED;
                // The pending kind is still INIT at this point; AnswerPending takes a STARTUP
                // answer as belonging to it.
                AnswerPending(PRODUCT_STEP_STARTUP, EResult::Failed);
                return EResult::Ok;
            }
            PostStep(PRODUCT_STEP_STARTUP);
            break;
        case PRODUCT_STEP_STARTUP:
            mState = RUNNING;
            WriteLogLine(mCore, LogChannel(LOG_ENGINE), LOG_INFO,
                         [](Vorn::String& line) { line << "Sonvel started"; });
            AnswerPending(PRODUCT_STEP_STARTUP, EResult::Ok);
            break;
        case PRODUCT_STEP_SHUTDOWN:
            Shutdown();
            AnswerPending(PRODUCT_STEP_SHUTDOWN, EResult::Ok);
            break;
        case PRODUCT_STEP_TEARDOWN:
            // Teardown runs while mCore and the handlers are still in place, since the managers
            // may need them to clean up.
            Teardown();
            if (mCore && mTimes && mTimes->GetRefId() != -1)
                mCore->RemoveHandler(mTimes);
            if (mCore && mSessions.GetRefId() != -1)
                mCore->RemoveHandler(&mSessions);
            if (mCore && mPlayers.GetRefId() != -1)
                mCore->RemoveHandler(&mPlayers);
            if (mCore && mLan.GetRefId() != -1)
                mCore->RemoveHandler(&mLan);
            // A half that belongs to an engine stays filed, so that a later Init or Startup
            // request still finds it.
            if (mCore && !mEngine && GetRefId() != -1)
                mCore->RemoveHandler(this);
            // Deleted only after its handler was removed above, so the core no longer dispatches
            // to it.
            DeleteObject(mTimes);
            mTimes = nullptr;
            if (mCore)
                mCore->UnregisterProductImplMain(this);
            mCore = nullptr;
            // STOPPED is what Configure, Init and Startup ask for, so from here the same object
            // can be started again, also after a failed start.
            mState = STOPPED;
            mInitialised = false;
            // The answer goes out through mEngine's core and not through mCore, so it can still be
            // sent after mCore was cleared.
            AnswerPending(PRODUCT_STEP_TEARDOWN, EResult::Ok);
            break;
        default:
            break;
    }
    return EResult::Ok;
}

// Works in two parts around StartupAllActors: before it, the main managers get what the network
// half made; after it, mNetworkStartup collects the main side's ids and objects for the STARTUP
// step. A failed return makes the caller set FAILED and answer the start request.
EResult ProductSonvelImpl_Main::OnStartup(ActorParam*, ActorResult*) noexcept
{
    // What the network half made, for the main managers, and what they are, for the network half.
    mPeerManagerStartup.networkHandler = mNetworkInitResult.peerManagerHandler;
    mCommonStartup.log = mCore;
    mCommonStartup.engineParameters = &mStartup.engineParameters;
    mStreamPackerStartup.common = &mCommon;
    mStreamPackerStartup.network = mNetworkInitResult.streamPacker;
    mStreamPackerStartup.port = &mNetwork.GetPort();
    mStreamPackerStartup.elements = &mElementChain;
    // The simulation manager follows the sessions; its requests go to its network half.
    mStreamPackerStartup.simulation = &mSimulation;
    mSimulation.SetNetwork(mNetwork.GetSimulationManager());
    // The regulator's compression of the object traffic stretches the mementos' send periods.
    mCommon.GetRegulator().SetSimulationManager(mNetwork.GetSimulationManager());
    mSimulationStartup.simulationNetworkHandler = mNetworkInitResult.simulationHandler;
    mSimulationCommonStartup.simulationNetworkHandler = mNetworkInitResult.simulationHandler;
    // The stream side's answers to the sessions (a discovered peer's streams are ready, a left
    // session's are closed) go to the network half's session manager.
    mStreamPackerStartup.replyTarget =
        IsGroupMode() ? mNetworkInitResult.groupHandler : mNetworkInitResult.sessionHandler;
    // LAN discovery needs the engine's sockets; without it both LAN managers stay out.
    const engine::SEngineParamStartUp& parameters = mStartup.engineParameters;
    // With LAN enabled, internetMode 1 fails the start while 0 passes this check. With LAN
    // disabled, either mode passes.
    if (parameters.lanEnabled && parameters.internetMode != 0)
        return EResult::Failed;
    // A name and short texts within their limits, else nothing starts.
    if (parameters.name[0] == '\0')
        return EResult::Failed;
    // strnlen looks at no more than SHORT_TEXT_SIZE characters, so a text with no terminator does
    // not run on. Unlike the name, these texts may be empty.
    for (const char* text : parameters.shortTexts)
        if (strnlen(text, engine::SEngineParamStartUp::SHORT_TEXT_SIZE) >
            engine::SEngineParamStartUp::SHORT_TEXT_LIMIT)
            return EResult::Failed;
    // The LAN manager was added as an actor in OnMainStep whatever the parameters say, so its
    // startup is switched off or on again here for each start.
    SkipStartup(&mLan, !parameters.lanEnabled);
    const EResult started = StartupAllActors();
    if (started.HasFailed())
        return started;
    mNetworkStartup.engineParameters = &mStartup.engineParameters;
    mNetworkStartup.applicationDescriptor =
        static_cast<const ApplicationDescriptor*>(mStartup.applicationDescriptor.Get());
    mNetworkStartup.streamPackerMainHandler = mStreamPacker.GetRefId();
    mNetworkStartup.peerManagerMainHandler = mPeerManager.GetRefId();
    mSessions.Attach(mCore, mNetworkInitResult.sessionHandler, this);
    // The value -1 stands for no handler: in group mode OnMainStep does not file the session
    // manager.
    mNetworkStartup.sessionMainHandler = IsGroupMode() ? -1 : mSessions.GetRefId();
    mPlayers.Attach(mCore, mNetworkInitResult.playerHandler, this);
    mLan.SetNetworkHandler(mCore, mNetworkInitResult.lanHandler);
    mNetworkStartup.main = this;
    mNetworkStartup.streamPacker = &mStreamPacker;
    mNetworkStartup.sessionTime = mTimes;
    mNetworkStartup.sessionTimeMainHandler = mTimes ? mTimes->GetRefId() : -1;
    if (mTimes)
        mTimes->SetNetworkHalf(mCore, mNetworkInitResult.sessionTimeHandler);
    mNetworkStartup.elements = &mElementChain;
    // The voice chat files its object type before the registry is judged.
    StartVoice();
    ConfigureElements();
    // The latency manager's requests come in here like the application's; its stamps read the
    // sessions' clocks.
    mLatency.SetEngine(mCore);
    mLatency.SetRequestHandler(GetRefId());
    mLatency.SetLocalPeer(&mPeerManager.GetLocalPeerDescriptor());
    // The lambda captures nothing and gets the time manager through the user pointer, so it must
    // be set again whenever mTimes is replaced, as happens after a teardown.
    mLatency.SetSessionClock(
        [](void* user, S32 sessionRefId) noexcept {
            return static_cast<session::SessionTimeManager_Main*>(user)->GetSessionTimeInMs(
                U32(sessionRefId));
        },
        mTimes);
    // The lambda calls through its user pointer unchecked, so without a time manager the clock is
    // withdrawn.
    if (!mTimes)
        mLatency.SetSessionClock(nullptr, nullptr);
    mLatency.Register();
    return started;
}

// Runs at each start, since a teardown clears mCore and the next start may bring another core. It
// has to come before the STARTUP step is posted, because that step hands the element chain to the
// network half.
void ProductSonvelImpl_Main::ConfigureElements() noexcept
{
    // The object types are judged once, at the first start: from then on the registry is locked.
    if (!mRegistry.IsValidated() && mRegistry.Validate(&TypeFactory()).HasFailed())
        WriteLogLine(mCore, LogChannel(LOG_ENGINE), LOG_INFO,
                     [](Vorn::String& line) { line << "Sonvel object types refused"; });
    mElementChain.GetChannels().SetCore(mCore);
    mElementChain.GetChannels().SetNetworkCore(mCore ? mCore->GetNetworkCore() : nullptr);
    mElementChain.GetChannels().SetLog(mCore);
    mElementChain.GetChannels().SetFactory(&TypeFactory());
    // A reference to the chain's own settings: the assignments below change what later sessions
    // are made with, and a copy would lose them.
    ObjectManager_Main::Settings& objects = mElementChain.GetObjectSettings();
    objects.core = mCore;
    objects.networkCore = mCore ? mCore->GetNetworkCore() : nullptr;
    objects.registry = &mRegistry;
    // Requests are looked at while the stream side runs.
    objects.owner = &mStreamPacker;
    // Replication messages reach the session's peer channels through the network side's packer.
    objects.networkDispatch = mNetworkInitResult.streamPacker;
    objects.ticks = &mClock;
    objects.table.maxPeers = kMaxSessionPeers;
    objects.table.latency = &mLatency;
    mElementChain.SetSimulationRelevance(mNetwork.GetSimulationManager());
}

// With no core, or with -1 as the handler, the event is dropped.
void ProductSonvelImpl_Main::VoicePosts::PostChatterOutEvent(S32 handlerRefId, Event& event) noexcept
{
    if (core && handlerRefId != -1)
        core->InvokeCopy(event, handlerRefId);
}

// Voice is optional to a start: if it cannot be set up, the start goes on and voice requests get
// ModuleNotAvailable from NetInvoke. Only the value 1 turns it on, so 0 and 2 both leave it off. A
// manager that already runs is kept.
void ProductSonvelImpl_Main::StartVoice() noexcept
{
    if (mVoice || mStartup.engineParameters.voiceChatEnabled != 1)
        return;
    mVoicePosts.core = mCore;
    // A start after a shut-down keeps the factory that the network half's elements still use.
    if (!mVoiceElements)
        mVoiceElements = NewObject<voice::VoiceSessionElements>(mCore);
    mVoice = NewObject<voice::ChatterManager_Main>(mCore, mClock, mVoicePosts);
    if (mVoice)
        mVoice->AttachEngine(mCore, &mRegistry, &TypeFactory());
    // The order of the tests matters: OnInit is called only when both objects exist, and OnStartup
    // only after OnInit succeeded.
    if (!mVoice || !mVoiceElements || mVoice->OnInit().HasFailed() || mVoice->OnStartup(true).HasFailed())
    {
        // StopVoice calls OnShutdown and OnFree on any manager that exists, so both must cope with
        // one whose OnInit or OnStartup failed.
        StopVoice();
        return;
    }
    // The session notices, the voice streams and the session chatters' objects reach the manager.
    mNetworkStartup.chatterHandler = mVoice->GetHandlerRefId();
    // Sessions made from now on carry voice in their voice block.
    mElementChain.SetVoice(mVoiceElements);
}

// Ends the chatter manager but leaves mVoiceElements alone, because the network half may still
// have to give elements back to that factory.
void ProductSonvelImpl_Main::StopVoice() noexcept
{
    // Otherwise the next start without voice would give the network half the id of a manager that
    // is gone.
    mNetworkStartup.chatterHandler = -1;
    if (mVoice)
    {
        mVoice->OnShutdown();
        mVoice->OnFree();
    }
    DeleteObject(mVoice);
    mVoice = nullptr;
}

// The chain forgets the factory before it is deleted. From then on the chain ignores voice
// elements handed back to it, so all of them must have been returned earlier.
void ProductSonvelImpl_Main::ReleaseVoiceElements() noexcept
{
    mElementChain.SetVoice(nullptr);
    DeleteObject(mVoiceElements);
    mVoiceElements = nullptr;
}

// Runs once the network half's SHUTDOWN step has succeeded, and undoes what OnStartup set up by
// hand before shutting down the actors. The time manager loses its sessions' times but lives on,
// with its handler, until the TEARDOWN step.
EResult ProductSonvelImpl_Main::OnShutdown() noexcept
{
    StopVoice();
    if (mTimes)
        mTimes->RemoveAllSessionTimes();
    mSessions.Clear();
    mPlayers.Detach();
    mLatency.Unregister();
    // The network half's simulation manager goes at its teardown.
    mCommon.GetRegulator().SetSimulationManager(nullptr);
    return ShutdownAllActors();
}

// The network half has finished its own teardown when this runs, so this is the point where the
// voice factory can go.
EResult ProductSonvelImpl_Main::OnTeardown() noexcept
{
    ReleaseVoiceElements();
    return TeardownAllActors();
}

namespace
{
// The text brings its own trailing space, and a state of -1 leaves the last part out. An event
// refused during a start gives "Error while handling event - (Event address)(State 2)", with the
// object's address as a number.
void EngineLine(LogContext* log, LogChannelIndex channel, const char* text, const void* object, bool function,
                S32 state = -1) noexcept
{
    WriteLogLine(log, LogChannel(channel), LOG_INFO,
                 [&](Vorn::String& line)
                 {
                     line << "Engine::NetInvoke - " << text << (function ? "(Function " : "(Event ")
                          << U64(reinterpret_cast<uintptr_t>(object)) << ")";
                     if (state != -1)
                         line << "(State " << state << ")";
                 });
}

// The game's session requests: the protocol's and the ones the session controller posts.
bool IsSessionRequest(const Event& event) noexcept
{
    return IsA<session::inEvent::Event>(event);
}

// The requests that need a started engine.
bool NeedsStartedEngine(const Event& event) noexcept
{
    // Kinds not listed here are routed in any state. Registry requests are one such kind: object
    // types have to be added before the first start locks the registry.
    return IsA<object::inEvent::Event>(event) || IsA<objectObserver::inEvent::Event>(event) ||
           IsA<simulation::inEvent::Event>(event) || IsSessionRequest(event) ||
           IsA<group::inEvent::Event>(event) || IsA<peerChannel::inEvent::Event>(event) ||
           IsA<emulator::inEvent::Event>(event) || IsA<ban::inEvent::Event>(event) ||
           IsA<QOS::inEvent::Event>(event);
}
} // namespace

// The handler ids passed in come from mNetworkInitResult, which keeps its old values after a
// teardown; the test for mCore stops them from being used then.
EResult ProductSonvelImpl_Main::Forward(const Event& event, S32 handlerId) noexcept
{
    return mCore ? mCore->InvokeCopy(event, handlerId) : EResult(EResult::Failed);
}

// Remembers who asked, then sends the step to the core's main handler, which leads to OnMainStep.
// OkAsync tells the requester that the outcome follows as an event.
EResult ProductSonvelImpl_Main::RunStep(S32 kind, const Event& request) noexcept
{
    CoreImplMain& main = mEngine->GetCore().GetHolder().GetMain();
    // Filled before Invoke, because the step may run, and even be answered, before Invoke returns.
    mPendingKind = kind;
    mPendingReplyTo = request.GetReplyTo();
    mPendingCookie = request.GetCookie();
    core::internal::ProductImplMainStep step(kind, this);
    const EResult posted = main.Invoke(&step, main.GetHandlerRefId());
    // If the pending kind has changed, the request was already answered during Invoke, and
    // returning the error too would report it twice.
    if (posted.HasFailed() && mPendingKind == kind)
    {
        mPendingKind = 0;
        return posted;
    }
    return EResult::OkAsync;
}

// Replies to the remembered request if this step completes it. For a start the pending kind is
// INIT: a STARTUP result answers it whatever the outcome, an INIT result only if it failed. With
// SHUTDOWN pending, only a SHUTDOWN result does. A pending kind of 0 means no request, so no step
// may have that number.
void ProductSonvelImpl_Main::AnswerPending(S32 kind, const EResult& result) noexcept
{
    // The start request is answered when both steps have run, or at the first that fails.
    const bool startup =
        mPendingKind == PRODUCT_STEP_INIT && (kind == PRODUCT_STEP_STARTUP || result.HasFailed());
    if (mPendingKind == 0 || (mPendingKind != kind && !startup))
        return;
    // Copied and cleared before the answer is sent: the receiver may make its next request at
    // once, which fills these fields again, and a second result for the same request then finds
    // nothing to answer.
    const S32 replyTo = mPendingReplyTo;
    const U64 cookie = mPendingCookie;
    mPendingKind = 0;
    mPendingReplyTo = -1;
    if (replyTo == -1 || !mEngine)
        return;
    CoreImplMain& main = mEngine->GetCore().GetHolder().GetMain();
    Event* answer = startup ? static_cast<Event*>(NewObject<engine::resultEvent::Startup>(result, cookie))
                            : static_cast<Event*>(NewObject<ResultEvent>(result, cookie));
    if (!answer)
        return;
    // Gives the answer away with the Invoke below; nothing here deletes it.
    answer->SetCallerOwned(false);
    answer->SetSender(&main);
    main.Invoke(answer, replyTo);
}

// Init and the refusals are settled by the return value alone. A Startup, Stop or Terminate that
// has work to do returns OkAsync and is answered later by AnswerPending.
EResult ProductSonvelImpl_Main::OnLifeCycleRequest(Event& event) noexcept
{
    if (!mEngine)
        return EResult::Failed;
    if (IsA<engine::inEvent::Init>(event))
    {
        // A second Init is refused until a Terminate clears the flag. The parameters wait in
        // mInitParameters until OnMainStep hands them to the network half.
        if (mInitRequested || mState != STOPPED)
            return EResult::Failed;
        mInitRequested = true;
        mInitParameters = static_cast<const engine::inEvent::Init&>(event).parameters;
        return EResult::Ok;
    }
    if (IsA<engine::inEvent::Startup>(event))
    {
        const auto& start = static_cast<const engine::inEvent::Startup&>(event);
        // After a failed start the state is FAILED, not STOPPED, so a new start is refused until a
        // Terminate has run the teardown.
        if (mState != STOPPED || mPendingKind != 0 || !start.descriptor)
            return EResult::Failed;
        ProductSonvelImplMainStartupParams record;
        record.engineParameters = start.parameters;
        // A copy of the descriptor's own class: a copy as the base class would travel under a type
        // no peer can make, and no contact would ever be accepted. A class whose copy functions
        // are not filed fails the start.
        if (!record.applicationDescriptor.SetCopy(*start.descriptor))
            return EResult::Failed;
        // Configure replaces the application's element factory with its argument, so the present
        // one is passed back in; null would drop it.
        if (Configure(&record, mElementChain.GetOwn()).HasFailed())
            return EResult::Failed;
        return RunStep(PRODUCT_STEP_INIT, event);
    }
    if (IsA<engine::inEvent::Stop>(event))
    {
        // A stop requested from within the stream packer's update would take the packer down while
        // it is still running.
        if (mInUpdate)
            return EResult::NoShutdownDuringUpdate;
        // A stop of a stopped engine has nothing to do and is Ok. During a start, after a failed
        // one or with another request pending, it fails.
        if (mState != RUNNING || mPendingKind != 0)
            return mState == STOPPED ? EResult(EResult::Ok) : EResult(EResult::Failed);
        return RunStep(PRODUCT_STEP_SHUTDOWN, event);
    }
    // Terminate: tears down what a stop left; nothing to do for an engine that never started.
    mInitRequested = false;
    if (!mCore || mPendingKind != 0)
        return mPendingKind != 0 ? EResult(EResult::Failed) : EResult(EResult::Ok);
    return RunStep(PRODUCT_STEP_TEARDOWN, event);
}

// Routes by the first type that matches, so a special type has to be tested before the general one
// that includes it. Life-cycle requests come before the started check, since they are what starts
// the engine.
EResult ProductSonvelImpl_Main::NetInvoke(Event& event) noexcept
{
    if (IsA<engine::inEvent::Init>(event) || IsA<engine::inEvent::Startup>(event) ||
        IsA<engine::inEvent::Stop>(event) || IsA<engine::inEvent::Terminate>(event))
    {
        EngineLine(mCore, LOG_NETINVOKE, "event.IsA<engine::inEvent::Event> ", &event, false);
        return OnLifeCycleRequest(event);
    }
    // The engine's started state is RUNNING; the logged state numbers are the actor states (2
    // starting, 3 started).
    if (mState != RUNNING && NeedsStartedEngine(event))
    {
        EngineLine(mCore, LOG_ENGINE, "Error while handling event - ", &event, false,
                   mState == STARTING ? Actor::STARTING : GetInitState());
        return EResult::EngineNotStarted;
    }
    auto trace = [&](const char* text) { EngineLine(mCore, LOG_NETINVOKE, text, &event, false); };
    if (IsA<engine::inEvent::EnableRegulatorEvent>(event))
    {
        trace("event.IsA<engine::inEvent::EnableRegulatorEvent> ");
        const bool enable = static_cast<const engine::inEvent::EnableRegulatorEvent&>(event).enable;
        WriteLogLine(
            mCore, LogChannel(LOG_NETINVOKE), LOG_INFO,
            [&](Vorn::String& line)
            { line << (enable ? "Enabling bandwidth regualtion" : "Disabling bandwidth regulation"); });
        mCommon.GetRegulator().Enable(enable);
        return EResult::Ok;
    }
    // Stands before the general registry test, which would send this request to the registry and
    // not to the simulation manager.
    if (IsA<registry::inEvent::AddSimulationCameraShape>(event))
    {
        trace("event.IsA<registry::inEvent::Event> ");
        return mSimulation.NetInvoke(event);
    }
    if (IsA<registry::inEvent::Event>(event))
    {
        trace("event.IsA<registry::inEvent::Event> ");
        return mRegistry.NetInvoke(event);
    }
    if (IsA<emulator::inEvent::Event>(event))
    {
        trace("event.IsA<emulator::inEvent::Event> ");
        if (!mStartup.engineParameters.emulatorEnabled || !HasSockets())
            return EResult::ModuleNotAvailable;
        return Forward(event, mNetworkInitResult.peerManagerHandler);
    }
    // This and the next test must precede the one for peerManager::internal::Event, or the peer
    // manager would get both notices.
    if (IsA<peerManager::internal::Started>(event))
    {
        trace("event.IsA<peerManager::internal::Started> ");
        return EResult::Ok;
    }
    if (IsA<peerManager::internal::StartupFailed>(event))
    {
        trace("event.IsA<peerManager::internal::outEvent::StartupFailed> ");
        // Only noted here; the next OnUpdate during the start passes it on to the requester.
        mPeerManagerStartupResult = static_cast<const peerManager::internal::StartupFailed&>(event).result;
        return EResult::Ok;
    }
    if (IsA<peerManager::internal::Event>(event))
    {
        trace("event.IsA<peerManager::internal::Event> ");
        return mPeerManager.NetInvoke(event);
    }
    if (IsA<lan::inEvent::Event>(event))
    {
        trace("event.IsA<lan::inEvent::Event> ");
        // LAN requests are not held back by the started check above, so the rule OnStartup applies
        // to the parameters is tested again for each request.
        if (!mStartup.engineParameters.lanEnabled || mStartup.engineParameters.internetMode != 0)
        {
            // Refused at once, with no answer to the requester.
            event.SetReplyTo(-1);
            return EResult::Failed;
        }
        return mLan.OnEvent(event);
    }
    if (IsA<QOS::inEvent::Event>(event) || IsA<peer::inEvent::Event>(event))
    {
        trace(IsA<QOS::inEvent::Event>(event) ? "event.IsA<QOS::inEvent::Event> "
                                              : "event.IsA<peer::inEvent::Event> ");
        return HasSockets() ? mPeerManager.NetInvoke(event) : EResult(EResult::ModuleNotAvailable);
    }
    if (IsA<object::inEvent::Event>(event) || IsA<objectObserver::inEvent::Event>(event) ||
        IsA<simulation::inEvent::Event>(event))
    {
        trace("event.IsA<object::inEvent::Event> || event.IsA<objectObserver::inEvent::Event> || "
              "event.IsA<simulation::inEvent::Event> ");
        return mStreamPacker.NetInvoke(event);
    }
    if (IsA<peerChannel::inEvent::Event>(event))
    {
        trace("event.IsA<peerChannel::inEvent::Event> ");
        return mStreamPacker.NetInvoke(event);
    }
    if (IsSessionRequest(event))
    {
        trace("event.IsA<session::inEvent::Event> ");
        // Groups take the place of sessions in group mode.
        return IsGroupMode() ? EResult(EResult::Failed) : mSessions.NetInvoke(event);
    }
    if (IsA<player::inEvent::Event>(event))
    {
        trace("event.IsA<player::inEvent::Event> ");
        // Groups take the place of sessions in group mode: the group manager keeps the players.
        return IsGroupMode() ? Forward(event, mNetworkInitResult.groupHandler) : mPlayers.NetInvoke(event);
    }
    if (IsA<ban::inEvent::Event>(event))
    {
        trace("event.IsA<ban::inEvent::Event> ");
        return Forward(event, mNetworkInitResult.banHandler);
    }
    if (IsA<session_time::internal::inEvent::Event>(event) || IsA<time::inEvent::Event>(event))
    {
        trace("event.IsA<session_time::inEvent::Event> ");
        // There is a time manager only between the INIT step and the end of a teardown.
        return mTimes ? mTimes->OnEvent(event) : EResult(EResult::ModuleNotAvailable);
    }
    if (IsA<voicechat::inEvent::Event>(event))
    {
        // Without voice chat no chatter manager runs.
        trace("event.IsA<voicechat::inEvent::Event> ");
        return mVoice ? mVoice->NetInvoke(event) : EResult(EResult::ModuleNotAvailable);
    }
    if (IsA<group::inEvent::Event>(event))
    {
        trace("event.IsA<group::inEvent::Event> ");
        return Forward(event, mNetworkInitResult.groupHandler);
    }
    if (IsA<stats::inEvent::Event>(event))
    {
        trace("event.IsA<stat::inEvent::Event> ");
        return Forward(event, mNetworkInitResult.statisticsHandler);
    }
    // Answers to events that name this half as their receiver end here, so they do not fall
    // through to NotImplemented.
    if (IsA<ResultEvent>(event))
    {
        trace("event.IsA<ResultEvent> ");
        return EResult::Ok;
    }
    trace("Not Implemented ");
    return EResult::NotImplemented;
}

S32 ProductSonvelImpl_Main::GetNetworkMode() const noexcept
{
    return IsStarted() ? mStartup.engineParameters.internetMode : EngineHalf::GetNetworkMode();
}

// False means group mode and leaves refId untouched. True does not promise a session: without a
// session manager refId becomes -1.
bool ProductSonvelImpl_Main::GetHomeSessionRefId(S32& refId) const noexcept
{
    if (IsGroupMode())
        return false;
    const session::SessionManager_Network* sessions = mNetwork.GetSessionManager();
    refId = sessions ? sessions->GetHomeSessionRefId() : -1;
    return true;
}

// Copies only into a container whose type is exactly PeerDescriptor, so a derived class is refused
// too. When it returns false, the target is unchanged.
bool ProductSonvelImpl_Main::CopyLocalPeerDescriptor(DataContainer& into) const noexcept
{
    if (mPeerManager.GetState() != PeerManager_Main::STARTED ||
        !IsExactly(into.GetType(), PeerDescriptor::GetStaticType()))
        return false;
    into.AssignFrom(mPeerManager.GetLocalPeerDescriptor());
    return true;
}

// Serves calls whose result the caller reads from the function object itself as soon as this
// returns. The data must have been passed as an Event pointer, because the cast from void cannot
// check or adjust it.
EResult ProductSonvelImpl_Main::OnSyncEvent(const CallRecord&, void* data) noexcept
{
    auto* function = static_cast<Event*>(data);
    if (!function)
        return EResult::Failed;
    // Only session functions are held back until RUNNING; the others are answered in any state.
    if (mState != RUNNING && IsA<session::inFunc::Function>(*function))
    {
        EngineLine(mCore, LOG_NETINVOKE, "Error while handling function - ", function, true,
                   mState == STARTING ? Actor::STARTING : GetInitState());
        return EResult::EngineNotStarted;
    }
    if (IsA<time::inFunc::Function>(*function))
    {
        EngineLine(mCore, LOG_NETINVOKE,
                   "function.IsA<time::inFunc::Function> && functionReturn.IsA<time::inFunc::FunctionReturn>",
                   function, true);
        return mTimes ? mTimes->OnSyncEvent(CallRecord(), function) : EResult(EResult::ModuleNotAvailable);
    }
    if (IsA<lan::inFunc::GenerateSessionId>(*function))
    {
        // Answered with or without LAN discovery: sessions created without a key need an id.
        EngineLine(mCore, LOG_NETINVOKE, "function.IsA<lan::inFunc::Function> ", function, true);
        return mLan.OnFunction(*function);
    }
    if (IsA<engine::inFunc::IsRunning>(*function))
    {
        // Stays false throughout STARTING and turns true only after the network half's STARTUP
        // step has succeeded.
        static_cast<engine::inFunc::IsRunning*>(function)->running = mState == RUNNING;
        return EResult::Ok;
    }
    EngineLine(mCore, LOG_NETINVOKE, "Not Implemented ", function, true);
    return EResult::NotImplemented;
}

EResult ProductSonvelImpl_Main::OnUpdate(U32 flags) noexcept
{
    // The mask keeps the low seven bits, so a line is written at counts 0, 128, 256 and so on.
    if ((mUpdateCount & 0x7F) == 0)
        WriteLogLine(mCore, LogChannel(LOG_ENGINE), LOG_INFO,
                     [&](Vorn::String& line) { line << "Engine::Update(" << mUpdateCount << ")"; });
    ++mUpdateCount;
    // Later updates come through here again while the state is STARTING, but AnswerPending has
    // cleared the request by then and sends nothing more.
    if (mState == STARTING && mPeerManagerStartupResult.HasFailed())
    {
        // The network side's peer manager could not start: the start request hears of it once.
        AnswerPending(PRODUCT_STEP_STARTUP, mPeerManagerStartupResult);
        return EResult::Ok;
    }
    if (mState == STARTING || mState == RUNNING)
    {
        // Marks the time in which a Stop request is refused with NoShutdownDuringUpdate. It covers
        // the stream packer only, not the voice update after it.
        mInUpdate = true;
        mStreamPacker.Update(flags);
        mInUpdate = false;
        if (mVoice)
            mVoice->OnUpdate();
    }
    return EResult::Ok;
}
} // namespace nimbral::sonvel

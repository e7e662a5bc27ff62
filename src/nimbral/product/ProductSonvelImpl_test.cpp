#include "nimbral/product/ProductSonvelImpl_Main.hpp"

#include "nimbral/controllers/GlobalController.hpp"
#include "nimbral/sonvel/engine/EntryFunctions.hpp"
#include "nimbral/controllers/ResultRelayer.hpp"
#include "nimbral/core/Core.hpp"
#include "nimbral/memory/AllocatorAccess.hpp"
#include "nimbral/packer/PeerChannelManager_Network.hpp"
#include "nimbral/session/SessionTimeEvents.hpp"
#include "nimbral/sonvel/engine/EngineAccess.hpp"
#include "nimbral/sonvel/engine/EngineQueries.hpp"
#include "nimbral/sonvel/engine/SystemTime.hpp"
#include "nimbral/sonvel/events/GroupEvents.hpp"
#include "nimbral/sonvel/events/PeerChannel.hpp"
#include "nimbral/sonvel/events/RegistryEvents.hpp"
#include "nimbral/sonvel/events/SessionProtocolEvents.hpp"
#include "nimbral/sonvel/events/StatsEvents.hpp"
#include "nimbral/sonvel/events/VoiceChatEvents.hpp"
#include "nimbral/testing/CapturingLogContext.hpp"
#include "nimbral/testing/LoopbackPorts.hpp"
#include "nimbral/testing/NumberedChannel.hpp"
#include "nimbral/testing/PeerManagerHost.hpp"
#include "nimbral/testing/PeerProcess.hpp"
#include "nimbral/testing/PingStranger.hpp"
#include "nimbral/transport/EmulatorEvents.hpp"
#include "nimbral/transport/PeerManagerEvents.hpp"

#include "vorn/startup/StartUp.hpp"
#include "vorn/system/CoreSystem.hpp"
#include "vorn/system/Random.hpp"
#include "vorn/testing/LeakChecked.hpp"

#include "support/ChildProcess.hpp"
#include "support/PunchServers.hpp"
#include "support/TestTime.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <mutex>
#include <thread>

namespace nimbral::sonvel
{
namespace
{
class ProductSonvelImplTest : public Vorn::Testing::LeakChecked
{
protected:
    static ProductSonvelImplMainStartupParams Record(const char* address)
    {
        ProductSonvelImplMainStartupParams record;
        record.engineParameters = Testing::PeerManagerHost::Parameters(address, 0xC3);
        record.engineParameters.regulatorEnabled = false;
        DefaultApplicationDescriptor descriptor;
        descriptor.applicationId.Set(0x0102030405060708ull);
        record.applicationDescriptor.Set(descriptor);
        return record;
    }
    // Runs a step of the product and the core's main half until the condition holds or the
    // test's time runs out.
    template <class Condition>
    static bool Step(Core& core, ProductSonvelImpl_Main& product, S32 kind, Condition condition)
    {
        core::internal::ProductImplMainStep step(kind, &product);
        if (core.GetHolder().Invoke(&step, core.GetHolder().GetCoreHandlerRefId()).HasFailed())
            return false;
        return PumpUntil(core, condition);
    }
    // Pumps the core until the condition holds or the test's time runs out; whether it holds.
    template <class Condition>
    static bool PumpUntil(Core& core, Condition condition)
    {
        const auto end = TestSupport::fTestDeadline();
        while (!condition() && std::chrono::steady_clock::now() < end)
            Pump(core);
        return condition();
    }
    // Configures the product with the record and runs its start; true once it runs.
    static bool Start(Core& core, ProductSonvelImpl_Main& product, StreamElementFactory& owners,
                      const ProductSonvelImplMainStartupParams& record)
    {
        return product.Configure(&record, &owners).GetCode() == EResult::Ok &&
               Step(core, product, PRODUCT_STEP_INIT,
                    [&] { return product.GetState() != ProductSonvelImpl_Main::STARTING; }) &&
               product.GetState() == ProductSonvelImpl_Main::RUNNING;
    }
    // Configures the product with voice chat on and runs its start; true once it runs.
    static bool StartWithVoice(Core& core, ProductSonvelImpl_Main& product, StreamElementFactory& owners)
    {
        ProductSonvelImplMainStartupParams record = Record("127.0.0.2");
        record.engineParameters.voiceChatEnabled = 1;
        return Start(core, product, owners, record);
    }
    // Runs the product's shutdown and teardown; true once it stopped.
    static bool Stop(Core& core, ProductSonvelImpl_Main& product)
    {
        return Step(core, product, PRODUCT_STEP_SHUTDOWN,
                    [&] { return product.GetInitState() == Actor::SHUT_DOWN; }) &&
               Step(core, product, PRODUCT_STEP_TEARDOWN,
                    [&] { return product.GetState() == ProductSonvelImpl_Main::STOPPED; });
    }
    // One main update, and one network update when the core has no network thread.
    static void Pump(Core& core)
    {
        core.Update();
        if (!core.GetHolder().GetMain().HasNetworkThread())
            core.GetHolder().GetMain().UpdateNetwork(3);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    Vorn::StartUp vorn;
};

TEST_F(ProductSonvelImplTest, RecordsOfAnotherClassAreRefused)
{
    ProductSonvelImpl_Main product;
    const ProductSonvelImplMainInitParams other;
    EXPECT_EQ(product.Configure(nullptr).GetCode(), EResult::Failed);
    EXPECT_EQ(product.Configure(&other).GetCode(), EResult::Failed);
    // A start-up record without an application descriptor is refused too.
    const ProductSonvelImplMainStartupParams empty;
    EXPECT_EQ(product.Configure(&empty).GetCode(), EResult::Failed);
    const ProductSonvelImplMainStartupParams record = Record("127.0.0.2");
    EXPECT_EQ(product.Configure(&record).GetCode(), EResult::Ok);
}

TEST_F(ProductSonvelImplTest, EnginesMadeAfterTheHookHaveAProductHalfThatKnowsThem)
{
    Core* core = CreateCore();
    ASSERT_NE(core, nullptr);
    ASSERT_TRUE(AttachEngineThreadBinding().HasSucceeded());
    ProductSonvelImpl_Main::UseAsEngineHalf();
    CreateEngineInstance(*core);
    SetEngineHalfFactory(nullptr);
    Engine* engine = GetEngineInstance();
    ASSERT_NE(engine, nullptr);
    auto* half = dynamic_cast<ProductSonvelImpl_Main*>(engine->GetMainHalf());
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->GetEngine(), engine);
    EXPECT_EQ(half->GetState(), ProductSonvelImpl_Main::STOPPED);
    DestroyEngineInstance();
    DetachEngineThreadBinding();
    core->Destroy();
}

// The entry functions' checks follow the engine's main half: nothing without the thread binding or
// an engine, then not running until the network half's initialisation answers, started once the
// start-up has, and back to nothing after teardown.
TEST_F(ProductSonvelImplTest, EngineChecksFollowTheMainHalfThroughItsLife)
{
    S32 status = -1;
    EXPECT_FALSE(EngineAccess::HasEngine());
    EXPECT_EQ(EngineAccess::GetEngineStatus(status).GetCode(), EResult::EngineNotCreated);
    Core* core = CreateCore();
    ASSERT_NE(core, nullptr);
    CoreSettings settings;
    settings.useNetworkThread = 1;
    ASSERT_TRUE(core->Startup(settings).HasSucceeded());
    ASSERT_TRUE(AttachEngineThreadBinding().HasSucceeded());
    EXPECT_FALSE(EngineAccess::HasEngine());
    ProductSonvelImpl_Main::UseAsEngineHalf();
    CreateEngineInstance(*core);
    SetEngineHalfFactory(nullptr);
    ASSERT_TRUE(EngineAccess::HasEngine());
    auto* product = dynamic_cast<ProductSonvelImpl_Main*>(EngineAccess::GetMainHalf(*GetEngineInstance()));
    ASSERT_NE(product, nullptr);
    EXPECT_FALSE(EngineAccess::IsEngineRunning());
    EXPECT_FALSE(EngineAccess::IsEngineStarted());
    EXPECT_EQ(EngineAccess::CheckRunning().GetCode(), EResult::EngineNotCreated);
    EXPECT_EQ(EngineAccess::CheckStarted().GetCode(), EResult::Failed);
    ASSERT_EQ(EngineAccess::GetEngineStatus(status).GetCode(), EResult::Ok);
    EXPECT_EQ(status, 2);

    Testing::TestOwnerFactory owners;
    const ProductSonvelImplMainStartupParams record = Record("127.0.0.2");
    ASSERT_EQ(product->Configure(&record, &owners).GetCode(), EResult::Ok);
    product->SetStatus(7);
    ASSERT_TRUE(Step(*core, *product, PRODUCT_STEP_INIT,
                     [&] { return product->GetState() != ProductSonvelImpl_Main::STARTING; }));
    ASSERT_EQ(product->GetState(), ProductSonvelImpl_Main::RUNNING);
    EXPECT_TRUE(EngineAccess::IsEngineRunning());
    EXPECT_TRUE(EngineAccess::IsEngineStarted());
    EXPECT_EQ(EngineAccess::CheckStarted().GetCode(), EResult::Ok);
    ASSERT_EQ(EngineAccess::GetEngineStatus(status).GetCode(), EResult::Ok);
    EXPECT_EQ(status, 7);

    ASSERT_TRUE(Step(*core, *product, PRODUCT_STEP_SHUTDOWN,
                     [&] { return product->GetInitState() == Actor::SHUT_DOWN; }));
    ASSERT_TRUE(Step(*core, *product, PRODUCT_STEP_TEARDOWN,
                     [&] { return product->GetState() == ProductSonvelImpl_Main::STOPPED; }));
    EXPECT_FALSE(EngineAccess::IsEngineRunning());
    EXPECT_FALSE(EngineAccess::IsEngineStarted());
    DestroyEngineInstance();
    EXPECT_FALSE(EngineAccess::HasEngine());
    DetachEngineThreadBinding();
    core->Destroy();
}

// The session clocks of both halves are registered and linked: a public set given to the main
// half reaches the network half, whose change comes back to the main half's copy; the session
// manager follows the start-up's death row and pool size and makes the home session.
TEST_F(ProductSonvelImplTest, SessionClocksAndManagerAreWiredAcrossTheThreads)
{
    Core* core = CreateCore();
    ASSERT_NE(core, nullptr);
    CoreSettings settings;
    settings.useNetworkThread = 1;
    ASSERT_TRUE(core->Startup(settings).HasSucceeded());
    {
        Testing::TestOwnerFactory owners;
        ProductSonvelImpl_Main product;
        ProductSonvelImplMainStartupParams record = Record("127.0.0.2");
        record.engineParameters.deathRowDurationMs = 7000;
        record.engineParameters.sessionIdPoolSize = 12;
        ASSERT_EQ(product.Configure(&record, &owners).GetCode(), EResult::Ok);
        ASSERT_TRUE(Step(*core, product, PRODUCT_STEP_INIT,
                         [&] { return product.GetState() != ProductSonvelImpl_Main::STARTING; }));
        ASSERT_EQ(product.GetState(), ProductSonvelImpl_Main::RUNNING);
        session::SessionTimeManager_Main* times = product.GetSessionTimeManager();
        ASSERT_NE(times, nullptr);
        ASSERT_NE(times->GetRefId(), -1);

        time::inEvent::SetSessionTimeInMs set;
        set.sessionRefId = 4;
        set.systemTimeMs = 0;
        set.sessionTimeMs = 123456;
        ASSERT_TRUE(core->GetHolder().Invoke(&set, times->GetRefId()).HasSucceeded());
        for (const auto end = TestSupport::fTestDeadline();
             !times->GetSessionTime(4) && std::chrono::steady_clock::now() < end;)
        {
            core->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_NE(times->GetSessionTime(4), nullptr);
        EXPECT_TRUE(times->GetSessionTime(4)->IsValid());

        ASSERT_TRUE(Step(*core, product, PRODUCT_STEP_SHUTDOWN,
                         [&] { return product.GetInitState() == Actor::SHUT_DOWN; }));
        // Read once the network half has stopped updating.
        session::SessionManager_Network* sessions = product.GetNetwork().GetSessionManager();
        ASSERT_NE(sessions, nullptr);
        EXPECT_EQ(sessions->GetDeathRowDuration(), 7000u);
        EXPECT_EQ(sessions->GetPoolSize(), 12u);
        // The home session came with the network.
        EXPECT_EQ(sessions->GetHomeSessionRefId(), 0);
        EXPECT_NE(sessions->FindSession(0), nullptr);
        EXPECT_EQ(times->GetSessionTime(4), nullptr);
        ASSERT_TRUE(Step(*core, product, PRODUCT_STEP_TEARDOWN,
                         [&] { return product.GetState() == ProductSonvelImpl_Main::STOPPED; }));
        EXPECT_EQ(product.GetSessionTimeManager(), nullptr);
        EXPECT_EQ(product.GetNetwork().GetSessionManager(), nullptr);
    }
    core->Destroy();
}

// With voice chat on the engine runs the chatter manager, which answers the voice requests, and
// sessions carry voice; it goes with the shut-down.
TEST_F(ProductSonvelImplTest, VoiceChatOnRunsTheChatterManager)
{
    Core* core = CreateCore();
    ASSERT_NE(core, nullptr);
    CoreSettings settings;
    settings.useNetworkThread = 1;
    ASSERT_TRUE(core->Startup(settings).HasSucceeded());
    {
        Testing::TestOwnerFactory owners;
        ProductSonvelImpl_Main product;
        ASSERT_TRUE(StartWithVoice(*core, product, owners));
        voice::ChatterManager_Main* chatters = product.GetChatterManager();
        ASSERT_NE(chatters, nullptr);
        EXPECT_EQ(chatters->GetEngine().GetMaxLocalChatters(), 4u);
        voicechat::inEvent::MuteLocalMic unknown;
        EXPECT_EQ(product.NetInvoke(unknown).GetCode(), EResult::Failed);
        ASSERT_TRUE(Step(*core, product, PRODUCT_STEP_SHUTDOWN,
                         [&] { return product.GetInitState() == Actor::SHUT_DOWN; }));
        EXPECT_EQ(product.GetChatterManager(), nullptr);
        ASSERT_TRUE(Step(*core, product, PRODUCT_STEP_TEARDOWN,
                         [&] { return product.GetState() == ProductSonvelImpl_Main::STOPPED; }));
    }
    core->Destroy();
}

// A session's voice element that the voice engine still uses when the engine shuts down is kept
// past the main half's shut-down; it goes back to the voice block's factory at the network half's
// teardown, before the factory and its pools go (the fixture counts what is left).
TEST_F(ProductSonvelImplTest, AVoiceElementInUseAtShutDownGoesWithTheTeardown)
{
    Core* core = CreateCore();
    ASSERT_NE(core, nullptr);
    CoreSettings settings;
    settings.useNetworkThread = 0;
    ASSERT_TRUE(core->Startup(settings).HasSucceeded());
    {
        Testing::TestOwnerFactory owners;
        ProductSonvelImpl_Main product;
        ASSERT_TRUE(StartWithVoice(*core, product, owners));
        // A session's stream as the session manager sets it up; the voice engine registers with
        // its voice element.
        StreamPacker_Network& packer = product.GetNetwork().GetStreamPacker();
        ASSERT_EQ(packer.OnSessionCreated(5).GetCode(), EResult::Ok);
        const auto used = [&]
        {
            const StreamPackerElement* voice = packer.GetVoiceElement(5);
            return voice && voice->IsInUse();
        };
        PumpUntil(*core, used);
        ASSERT_TRUE(used());
        ASSERT_TRUE(Step(*core, product, PRODUCT_STEP_SHUTDOWN,
                         [&] { return product.GetInitState() == Actor::SHUT_DOWN; }));
        ASSERT_TRUE(Step(*core, product, PRODUCT_STEP_TEARDOWN,
                         [&] { return product.GetState() == ProductSonvelImpl_Main::STOPPED; }));
        EXPECT_EQ(packer.GetVoiceElement(5), nullptr);
    }
    core->Destroy();
}

// The game reads a session's time through the engine's entry: nothing before the engine has
// initialised, then the main thread's copy of the clock at the engine's own time (0 for a session
// without a clock).
TEST_F(ProductSonvelImplTest, SessionTimeEntryReadsTheMainThreadsClock)
{
    CoreSettings settings;
    settings.useNetworkThread = 0;
    Core* core = CreateCore();
    ASSERT_NE(core, nullptr);
    ASSERT_TRUE(core->Startup(settings).HasSucceeded());
    ASSERT_TRUE(AttachEngineThreadBinding().HasSucceeded());
    Testing::ManualClock clock(5000);
    ProductSonvelImpl_Main::UseAsEngineHalf(&clock);
    CreateEngineInstance(*core);
    SetEngineHalfFactory(nullptr);
    {
        auto* product = dynamic_cast<ProductSonvelImpl_Main*>(GetEngineInstance()->GetMainHalf());
        ASSERT_NE(product, nullptr);
        U32 time = 1;
        EXPECT_EQ(time::inFunc::GetSessionTimeInMs(3, time).GetCode(), EResult::EngineNotCreated);
        EXPECT_EQ(time, 1u);

        Testing::TestOwnerFactory owners;
        const ProductSonvelImplMainStartupParams record = Record("127.0.0.2");
        ASSERT_EQ(product->Configure(&record, &owners).GetCode(), EResult::Ok);
        ASSERT_TRUE(Step(*core, *product, PRODUCT_STEP_INIT,
                         [&] { return product->GetState() != ProductSonvelImpl_Main::STARTING; }));
        ASSERT_EQ(product->GetState(), ProductSonvelImpl_Main::RUNNING);
        // Session 3's clock read 70000 at system time 5000.
        session_time::internal::inEvent::SetSessionTimeInMs set;
        set.sessionRefId = 3;
        set.systemTimeMs = 5000;
        set.sessionTimeMs = 70000;
        ASSERT_EQ(product->GetSessionTimeManager()->OnEvent(set).GetCode(), EResult::Ok);
        EXPECT_EQ(time::inFunc::GetSessionTimeInMs(3, time).GetCode(), EResult::Ok);
        EXPECT_EQ(time, 70000u);
        clock.now = 5250;
        EXPECT_EQ(time::inFunc::GetSessionTimeInMs(3, time).GetCode(), EResult::Ok);
        EXPECT_EQ(time, 70250u);
        EXPECT_EQ(time::inFunc::GetSessionTimeInMs(9, time).GetCode(), EResult::Ok);
        EXPECT_EQ(time, 0u);

        ASSERT_TRUE(Step(*core, *product, PRODUCT_STEP_SHUTDOWN,
                         [&] { return product->GetInitState() == Actor::SHUT_DOWN; }));
        ASSERT_TRUE(Step(*core, *product, PRODUCT_STEP_TEARDOWN,
                         [&] { return product->GetState() == ProductSonvelImpl_Main::STOPPED; }));
        time = 1;
        EXPECT_EQ(time::inFunc::GetSessionTimeInMs(3, time).GetCode(), EResult::EngineNotCreated);
        EXPECT_EQ(time, 1u);
    }
    DestroyEngineInstance();
    DetachEngineThreadBinding();
    core->Destroy();
}

// A handler of the main thread hears what a session's network half of the peer channels posts
// (received messages, notices) in the main thread's dispatch, not inside the network half's call:
// with a network thread that call runs there, beside the application's main thread.
TEST_F(ProductSonvelImplTest, PeerChannelNoticesReachMainThreadHandlersInTheMainDispatch)
{
    CoreSettings settings;
    settings.useNetworkThread = 0;
    Core* core = CreateCore();
    ASSERT_NE(core, nullptr);
    ASSERT_TRUE(core->Startup(settings).HasSucceeded());
    ASSERT_TRUE(AttachEngineThreadBinding().HasSucceeded());
    ProductSonvelImpl_Main::UseAsEngineHalf();
    CreateEngineInstance(*core);
    SetEngineHalfFactory(nullptr);
    {
        auto* product = dynamic_cast<ProductSonvelImpl_Main*>(GetEngineInstance()->GetMainHalf());
        ASSERT_NE(product, nullptr);
        Testing::TestOwnerFactory owners;
        owners.serves[U32(StreamElementKind::NetworkPeerChannel)] = false;
        const ProductSonvelImplMainStartupParams record = Record("127.0.0.2");
        ASSERT_EQ(product->Configure(&record, &owners).GetCode(), EResult::Ok);
        ASSERT_TRUE(Step(*core, *product, PRODUCT_STEP_INIT,
                         [&] { return product->GetState() != ProductSonvelImpl_Main::STARTING; }));
        ASSERT_EQ(product->GetState(), ProductSonvelImpl_Main::RUNNING);

        struct Notices : Handler
        {
            EResult OnEvent(Event& event) noexcept override
            {
                raised += IsA<peerChannel::outEvent::MessageTransmissionThresholdRaise>(event) ? 1 : 0;
                return EResult::Ok;
            }
            int raised = 0;
        } notices;
        S32 id = -1;
        ASSERT_EQ(core->GetHolder().GetMain().AddHandler(&id, &notices, 0, 0).GetCode(), EResult::Ok);
        PeerChannelElementFactory& channels = product->GetElements().GetChannels();
        StreamPackerElement* element =
            channels.CreateElement(StreamElementKind::NetworkPeerChannel, 4, false);
        auto* network = dynamic_cast<PeerChannelManager_Network*>(element);
        ASSERT_NE(network, nullptr);
        network->SetThresholdHandler(id);
        EXPECT_EQ(network->OnThresholdRaise(nullptr, 2).GetCode(), EResult::Ok);
        EXPECT_EQ(notices.raised, 0);
        core->Update();
        EXPECT_EQ(notices.raised, 1);
        channels.DestroyElement(StreamElementKind::NetworkPeerChannel, element);
        core->GetHolder().GetMain().RemoveHandler(id);

        ASSERT_TRUE(Step(*core, *product, PRODUCT_STEP_SHUTDOWN,
                         [&] { return product->GetInitState() == Actor::SHUT_DOWN; }));
        ASSERT_TRUE(Step(*core, *product, PRODUCT_STEP_TEARDOWN,
                         [&] { return product->GetState() == ProductSonvelImpl_Main::STOPPED; }));
    }
    DestroyEngineInstance();
    DetachEngineThreadBinding();
    core->Destroy();
}

// The engine's entry, reached through the core's dispatcher as the game's requests are: before
// the start requests that need a started engine are refused and answered, clock events are taken;
// once started each kind finds its owner or its refusal, and a forwarded request is answered from
// the network side. The update counter line is written at calls 1 and 129 only.
TEST_F(ProductSonvelImplTest, EngineEntryRoutesAndAnswersRequests)
{
    Testing::CapturedLog log;
    CoreSettings settings;
    settings.useNetworkThread = 0;
    settings.logOutput = log.output;
    settings.defaultLogLevel = 3;
    Core* core = CreateCore();
    ASSERT_NE(core, nullptr);
    ASSERT_TRUE(core->Startup(settings).HasSucceeded());
    ASSERT_TRUE(AttachEngineThreadBinding().HasSucceeded());
    ProductSonvelImpl_Main::UseAsEngineHalf();
    CreateEngineInstance(*core);
    SetEngineHalfFactory(nullptr);
    {
        Engine* engine = GetEngineInstance();
        auto* product = dynamic_cast<ProductSonvelImpl_Main*>(engine->GetMainHalf());
        ASSERT_NE(product, nullptr);
        Testing::TestOwnerFactory owners;
        const ProductSonvelImplMainStartupParams record = Record("127.0.0.2");
        ASSERT_EQ(product->Configure(&record, &owners).GetCode(), EResult::Ok);
        Testing::RecordingHandler answers;
        ASSERT_TRUE(core->GetHolder().GetMain().AddHandler(&answers).HasSucceeded());
        // Posts the request as the game does and gives the result the requester got (0: none).
        auto request = [&](Event& event, bool answered = true)
        {
            answers.Clear();
            const EResult posted = engine->Post(event, answered ? answers.GetRefId() : -1, MakeCookie(7, 9));
            for (int i = 0; i < 50 && answers.events.empty(); ++i)
                Pump(*core);
            S32 got = 0;
            if (!answers.events.empty())
            {
                const auto& result = static_cast<const ResultEvent&>(*answers.events.back());
                EXPECT_EQ(result.GetCookie(), MakeCookie(7, 9));
                got = result.GetResult().GetCode();
            }
            return std::make_pair(posted.GetCode(), got);
        };

        core::internal::ProductImplMainStep init(PRODUCT_STEP_INIT, product);
        ASSERT_TRUE(core->GetHolder().Invoke(&init, core->GetHolder().GetCoreHandlerRefId()).HasSucceeded());
        ASSERT_EQ(product->GetState(), ProductSonvelImpl_Main::STARTING);
        ASSERT_EQ(engine->GetRequestHandler(), product->GetRefId());
        session::inEvent::AcceptJoinRequest join;
        EXPECT_EQ(product->NetInvoke(join).GetCode(), EResult::EngineNotStarted);
        EXPECT_TRUE(log.Contains("Engine::NetInvoke - Error while handling event - (Event "));
        EXPECT_TRUE(log.Contains(")(State 2)"));
        time::inEvent::SetSessionTimeInMs clock;
        EXPECT_EQ(product->NetInvoke(clock).GetCode(), EResult::Ok);
        EXPECT_EQ(request(join),
                  std::make_pair(S32(EResult::EngineNotStarted), S32(EResult::EngineNotStarted)));
        EXPECT_EQ(request(join, false), std::make_pair(S32(EResult::EngineNotStarted), 0));

        PumpUntil(*core, [&] { return product->GetState() != ProductSonvelImpl_Main::STARTING; });
        ASSERT_EQ(product->GetState(), ProductSonvelImpl_Main::RUNNING);
        group::inEvent::Create group;
        voicechat::inEvent::CreateLocalChatter chatter;
        ResultEvent result(EResult::Failed, 0);
        session::outEvent::PeerConnected notice;
        const struct
        {
            Event& event;
            S32 posted;
            S32 answered;
        } cases[] = {
            // No group manager outside group mode: the dispatcher refuses the forward.
            {group, EResult::InvalidHandlerReferenceId, EResult::InvalidHandlerReferenceId},
            {chatter, EResult::ModuleNotAvailable, EResult::ModuleNotAvailable},
            {result, EResult::Ok, EResult::Ok},
            {notice, EResult::NotImplemented, EResult::NotImplemented},
        };
        for (const auto& entry : cases)
            EXPECT_EQ(request(entry.event), std::make_pair(entry.posted, entry.answered))
                << entry.event.GetType().GetName();
        // LAN discovery is off: refused with no answer.
        lan::inEvent::DiscoverSession discover;
        EXPECT_EQ(request(discover), std::make_pair(S32(EResult::Failed), 0));
        // The statistics manager answers from the network side.
        stats::inEvent::SetInterval interval;
        EXPECT_EQ(request(interval), std::make_pair(S32(EResult::OkAsync), S32(EResult::Ok)));
        engine::inEvent::EnableRegulatorEvent regulator;
        regulator.enable = false;
        EXPECT_EQ(request(regulator), std::make_pair(S32(EResult::Ok), S32(EResult::Ok)));
        EXPECT_FALSE(product->GetStreamPackerCommon().GetRegulator().IsEnabled());
        time::inFunc::GetSystemTimeInMsFunction now;
        EXPECT_EQ(SonvelCallFunction(now).GetCode(), EResult::Ok);

        // Session requests reach the network half's session manager: the home session holds
        // reference id 0, so a created session gets 1; a kick for a missing session fails.
        session::inEvent::Create create;
        EXPECT_EQ(request(create), std::make_pair(S32(EResult::OkAsync), S32(EResult::Ok)));
        ASSERT_FALSE(answers.events.empty());
        ASSERT_TRUE(IsA<session::resultEvent::Create>(*answers.events.back()));
        EXPECT_EQ(static_cast<const session::resultEvent::Create&>(*answers.events.back()).sessionRefId, 1);
        // The main thread holds both sessions' summaries, which the network side posted.
        session::SessionInfo summary;
        for (int i = 0; i < 50 && !product->GetSessionManager().GetSessionInfo(summary, 1); ++i)
            Pump(*core);
        ASSERT_TRUE(product->GetSessionManager().GetSessionInfo(summary, 1));
        EXPECT_EQ(summary.hostPeerId, 0);
        EXPECT_EQ(summary.localPeerId, 0);
        EXPECT_TRUE(product->GetSessionManager().GetSessionInfo(summary, 0));
        EXPECT_TRUE(log.Contains("[[E_IN ]] (SRefId -1) session::Create (SessionGUID )"));
        session::inEvent::Kick kick;
        kick.sessionRefId = 7;
        EXPECT_EQ(request(kick), std::make_pair(S32(EResult::OkAsync), S32(EResult::Failed)));
        EXPECT_TRUE(log.Contains("Could not find session (SessionRefId 7)."));
        EXPECT_TRUE(
            log.Contains("SessionManager_Network::OnKick - Session does not exist. (SessionRefId 7)."));

        // Player requests go through the main thread's player manager to the network side's,
        // which does not know the player it is asked to remove.
        player::inEvent::RemovePlayer removal;
        EXPECT_EQ(request(removal), std::make_pair(S32(EResult::OkAsync), S32(EResult::Failed)));
        EXPECT_TRUE(
            log.Contains("PlayerManager_Main::NetInvoke - netEvent.IsA<player::inEvent::RemovePlayer> "
                         "(Event "));
        EXPECT_TRUE(
            log.Contains("PlayerManager_Network::NetInvoke - netEvent.IsA<sonvel::inEvent::RemovePlayer> "
                         "(Event "));

        // The network half's own entry (this core runs it on the main thread): session requests
        // reach its session manager, player requests and other kinds are not implemented, time
        // functions reach its session clocks.
        ProductSonvelImpl_Network& network = product->GetNetwork();
        EXPECT_NE(network.GetRefId(), -1);
        player::inEvent::RemovePlayer remove;
        EXPECT_EQ(network.NetInvoke(kick).GetCode(), EResult::Failed);
        EXPECT_EQ(network.NetInvoke(remove).GetCode(), EResult::NotImplemented);
        EXPECT_EQ(network.NetInvoke(result).GetCode(), EResult::NotImplemented);
        time::inFunc::GetSystemTimeInMsFunction networkNow;
        EXPECT_EQ(network.OnSyncEvent(CallRecord(), &networkNow).GetCode(), EResult::Ok);

        core->GetHolder().GetMain().RemoveHandler(&answers);
        ASSERT_TRUE(Step(*core, *product, PRODUCT_STEP_SHUTDOWN,
                         [&] { return product->GetInitState() == Actor::SHUT_DOWN; }));
        ASSERT_TRUE(Step(*core, *product, PRODUCT_STEP_TEARDOWN,
                         [&] { return product->GetState() == ProductSonvelImpl_Main::STOPPED; }));
    }
    DestroyEngineInstance();
    DetachEngineThreadBinding();
    core->Destroy();
}

// The game's camera-state handler: writes one state into every request and keeps what it hears.
class CameraStateHandler : public Testing::RecordingHandler
{
public:
    EResult OnSyncEvent(const CallRecord&, void* data) noexcept override
    {
        auto* function = static_cast<Event*>(data);
        if (!function || !IsA<simulation::outFunc::WriteCameraState>(*function))
            return EResult::NotImplemented;
        const auto& write = static_cast<const simulation::outFunc::WriteCameraState&>(*function);
        ++requests;
        simulationId = write.simulationId;
        sessionRefId = write.sessionRefId;
        if (write.output && write.output->state)
        {
            write.output->state->position = Float3{1.0f, 2.0f, 3.0f};
            write.output->state->active = true;
        }
        return EResult::Ok;
    }
    std::atomic<int> requests{0};
    S32 simulationId = -1;
    S32 sessionRefId = -1;
};

// The simulation manager's common part and main half are actors of the engine's main half, its
// network half one of the network half, all started with the engine. The camera types are in the
// registry; a shape request reaches the common part. A created session gets its record (with the
// session's description) and its camera observer; a camera request is answered Ok with a
// simulation id of session 1, the camera's object is created as a master and activated, the
// camera takes the state its handler writes (asked on the main thread, taken over on the network
// side), sends a shape override as its object's master broadcast and, once a report handler is
// set, reports its state (local, its name, x = 1.0f). Deleting the
// camera removes it; stopping the engine ends the session's record.
TEST_F(ProductSonvelImplTest, SimulationManagerRunsWithTheEngineAndItsCamerasBecomeObjects)
{
    Testing::CapturedLog log;
    CoreSettings settings;
    settings.useNetworkThread = 0;
    settings.logOutput = log.output;
    settings.defaultLogLevel = 3;
    Testing::ManualClock clock(1000);
    Core* core = CreateCore();
    ASSERT_NE(core, nullptr);
    ASSERT_TRUE(core->Startup(settings).HasSucceeded());
    ASSERT_TRUE(AttachEngineThreadBinding().HasSucceeded());
    ProductSonvelImpl_Main::UseAsEngineHalf(&clock);
    CreateEngineInstance(*core);
    SetEngineHalfFactory(nullptr);
    {
        Engine* engine = GetEngineInstance();
        auto* product = dynamic_cast<ProductSonvelImpl_Main*>(engine->GetMainHalf());
        ASSERT_NE(product, nullptr);
        const ProductSonvelImplMainStartupParams record = Record("127.0.0.2");
        ASSERT_EQ(product->Configure(&record).GetCode(), EResult::Ok);
        Testing::RecordingHandler answers;
        CameraStateHandler game;
        ASSERT_TRUE(core->GetHolder().GetMain().AddHandler(&answers).HasSucceeded());
        ASSERT_TRUE(core->GetHolder().GetMain().AddHandler(&game).HasSucceeded());
        // The network side's runs are timed: the clock moves 40 ms a pump.
        const auto pumpUntil = [&](auto condition)
        {
            for (int i = 0; i < 2000 && !condition(); ++i)
            {
                clock.now += 40;
                Pump(*core);
            }
            return condition();
        };
        const auto answerOf = [&](const DynamicType& type) -> const ResultEvent*
        {
            for (const Event* event : answers.events)
                if (event->GetType().Contains(type))
                    return static_cast<const ResultEvent*>(event);
            return nullptr;
        };

        core::internal::ProductImplMainStep init(PRODUCT_STEP_INIT, product);
        ASSERT_TRUE(core->GetHolder().Invoke(&init, core->GetHolder().GetCoreHandlerRefId()).HasSucceeded());
        ASSERT_TRUE(pumpUntil([&] { return product->GetState() != ProductSonvelImpl_Main::STARTING; }));
        ASSERT_EQ(product->GetState(), ProductSonvelImpl_Main::RUNNING);
        ObjectSimulationManager_Network* network = product->GetNetwork().GetSimulationManager();
        ASSERT_NE(network, nullptr);
        ObjectSimulationManager_Common& common = product->GetSimulationCommon();
        EXPECT_EQ(product->GetSimulationManager().GetInitState(), Actor::STARTED);
        EXPECT_EQ(common.GetInitState(), Actor::STARTED);
        EXPECT_EQ(network->GetInitState(), Actor::STARTED);
        EXPECT_NE(network->GetRefId(), -1);
        EXPECT_EQ(product->GetSimulationManager().GetNetworkHandlerId(), network->GetRefId());
        EXPECT_EQ(common.GetObserverHandlerId(), network->GetRefId());
        EXPECT_NE(product->GetRegistry().FindObjectType(NameId("NetObject.NetSimulationCamera").GetId()),
                  nullptr);

        registry::inEvent::AddSimulationCameraShape shape;
        shape.shape = {NameId("Shape.Near"), 100.0f, 60.0f, 10.0f, 30.0f, 50.0f, 5.0f, 2.0f};
        EXPECT_EQ(engine->Post(shape, answers.GetRefId(), MakeCookie(0, 1)).GetCode(), EResult::Ok);
        EXPECT_EQ(common.GetShapeCount(), 1u);

        session::inEvent::Create create;
        create.descriptor.name.Set("Arena");
        ASSERT_EQ(engine->Post(create, answers.GetRefId(), MakeCookie(0, 2)).GetCode(), EResult::OkAsync);
        ASSERT_TRUE(pumpUntil([&] { return common.FindSession(1) != nullptr; }));
        EXPECT_STREQ(common.FindSession(1)->description.name.Get().CStr(), "Arena");
        ASSERT_TRUE(pumpUntil(
            [&] { return log.Contains("netEvent.IsA<objectObserver::inEvent::AddGroupObserver> "); }));

        answers.Clear();
        simulation::inEvent::CreateCamera camera;
        camera.sessionRefId = 1;
        camera.handlerRefId = game.GetRefId();
        camera.shapeId = NameId("Shape.Near");
        camera.name = "Cam.Main";
        engine->Post(camera, answers.GetRefId(), MakeCookie(0, 3));
        ASSERT_TRUE(
            pumpUntil([&] { return answerOf(simulation::resultEvent::CreateCamera::GetStaticType()); }));
        const auto& created = static_cast<const simulation::resultEvent::CreateCamera&>(
            *answerOf(simulation::resultEvent::CreateCamera::GetStaticType()));
        EXPECT_EQ(created.GetResult().GetCode(), EResult::Ok);
        EXPECT_EQ(created.GetCookie(), MakeCookie(0, 3));
        EXPECT_EQ(created.sessionRefId, 1);
        EXPECT_EQ(created.shape, NameId("Shape.Near"));
        const S32 simulationId = created.cameraRefId;
        EXPECT_EQ((U32(simulationId) >> 21) & 0x7Fu, 1u);
        ASSERT_EQ(common.FindSession(1)->localCameras.Count(), 1u);
        const SimulationCameraEntry& entry = common.FindSession(1)->localCameras.Begin()->second;
        EXPECT_EQ((U32(entry.objectRefId) >> 21) & 0x7Fu, 1u);
        EXPECT_TRUE(log.Contains("ObjectManager_Network::Create NetObject.NetSimulationCamera(Role Master)"));
        EXPECT_TRUE(pumpUntil([&] { return log.Contains("ObjectManager_Network::CreateNetObject "); }));

        ASSERT_TRUE(pumpUntil([&] { return entry.camera->GetState().active; }));
        EXPECT_GT(game.requests.load(), 0);
        EXPECT_EQ(game.simulationId, simulationId);
        EXPECT_EQ(game.sessionRefId, 1);
        EXPECT_EQ(entry.camera->GetState().position.y, 2.0f);
        // The camera object's handler is on the network thread: its changes are taken by the network
        // update's pass, so the master becomes ready and its state is sampled into the memento.
        EXPECT_TRUE(pumpUntil([&] { return log.Contains("object::outEvent::Ready: (GUID "); }));
        EXPECT_TRUE(
            pumpUntil([&] { return log.Contains("(ProtocolEntry NetObject.NetSimulationCamera.Memento)"); }));

        // A shape override goes out as the camera object's master broadcast.
        simulation::inEvent::SetObjectShape override;
        override.cameraRefId = simulationId;
        override.objectType = NameId("NetObject.Tank");
        override.shapeId = NameId("Shape.Near");
        engine->Post(override, -1, 0);
        EXPECT_TRUE(
            pumpUntil([&] { return log.Contains("netEvent.IsA<object::inEvent::SendMasterBroadcast> "); }));

        simulation::inEvent::SetCameraStateHandler reports;
        reports.handlerRefId = game.GetRefId();
        engine->Post(reports, -1, 0);
        ASSERT_TRUE(pumpUntil([&] { return game.Count<simulation::outEvent::CameraState>() > 0; }));
        for (const Event* event : game.events)
            if (IsA<simulation::outEvent::CameraState>(*event))
            {
                const auto& report = static_cast<const simulation::outEvent::CameraState&>(*event);
                EXPECT_EQ(report.local, 1);
                EXPECT_EQ(report.sessionRefId, 1);
                EXPECT_STREQ(report.name.CStr(), "Cam.Main");
                EXPECT_EQ(report.state.words[4], 0x3F800000u);
                EXPECT_EQ(report.state.words[11], 1u);
            }

        simulation::inEvent::DeleteCamera remove;
        remove.cameraRefId = simulationId;
        engine->Post(remove, -1, 0);
        ASSERT_TRUE(pumpUntil([&] { return common.FindSession(1)->localCameras.Count() == 0; }));
        EXPECT_TRUE(log.Contains("Delete Simulation camera (SessionRefId 1)"));

        core->GetHolder().GetMain().RemoveHandler(&answers);
        core->GetHolder().GetMain().RemoveHandler(&game);
        ASSERT_TRUE(Step(*core, *product, PRODUCT_STEP_SHUTDOWN,
                         [&] { return product->GetInitState() == Actor::SHUT_DOWN; }));
        EXPECT_EQ(common.FindSession(1), nullptr);
        EXPECT_EQ(network->GetInitState(), Actor::SHUT_DOWN);
        ASSERT_TRUE(Step(*core, *product, PRODUCT_STEP_TEARDOWN,
                         [&] { return product->GetState() == ProductSonvelImpl_Main::STOPPED; }));
    }
    DestroyEngineInstance();
    DetachEngineThreadBinding();
    core->Destroy();
}

// A stop asked for while the engine's update drives its managers (here from an object element's
// update, which runs once a session exists) is refused with NoShutdownDuringUpdate and leaves the
// engine running; asked again outside the update it stops.
TEST_F(ProductSonvelImplTest, StopDuringTheUpdateIsRefused)
{
    CoreSettings settings;
    settings.useNetworkThread = 0;
    Core* core = CreateCore();
    ASSERT_NE(core, nullptr);
    ASSERT_TRUE(core->Startup(settings).HasSucceeded());
    ASSERT_TRUE(AttachEngineThreadBinding().HasSucceeded());
    ProductSonvelImpl_Main::UseAsEngineHalf();
    CreateEngineInstance(*core);
    SetEngineHalfFactory(nullptr);
    {
        Engine* engine = GetEngineInstance();
        auto* product = dynamic_cast<ProductSonvelImpl_Main*>(engine->GetMainHalf());
        ASSERT_NE(product, nullptr);
        Testing::TestOwnerFactory owners;
        S32 refused = 0;
        owners.setup = [&](Testing::TestOwner& owner)
        {
            owner.onUpdate = [&]
            {
                if (refused == 0)
                    refused = SonvelStopEngine(-1, 0).GetCode();
            };
        };
        const ProductSonvelImplMainStartupParams record = Record("127.0.0.2");
        ASSERT_EQ(product->Configure(&record, &owners).GetCode(), EResult::Ok);
        ASSERT_TRUE(Step(*core, *product, PRODUCT_STEP_INIT,
                         [&] { return product->GetState() == ProductSonvelImpl_Main::RUNNING; }));
        session::inEvent::Create create;
        EXPECT_EQ(engine->Post(create, -1, 0).GetCode(), EResult::OkAsync);
        for (int i = 0; i < 500 && refused == 0; ++i)
            Pump(*core);
        EXPECT_EQ(refused, EResult::NoShutdownDuringUpdate);
        EXPECT_EQ(product->GetState(), ProductSonvelImpl_Main::RUNNING);
        owners.setup = nullptr;
        for (auto& entry : owners.owners)
            entry.second->onUpdate = nullptr;
        ASSERT_GE(SonvelStopEngine(-1, 0).GetCode(), EResult::Ok);
        PumpUntil(*core, [&] { return product->GetInitState() == Actor::SHUT_DOWN; });
        EXPECT_EQ(product->GetInitState(), Actor::SHUT_DOWN);
        ASSERT_TRUE(Step(*core, *product, PRODUCT_STEP_TEARDOWN,
                         [&] { return product->GetState() == ProductSonvelImpl_Main::STOPPED; }));
    }
    DestroyEngineInstance();
    DetachEngineThreadBinding();
    core->Destroy();
}

// Group mode (from the game's init request) makes a group manager on the network side and neither
// session manager: session requests are refused with Failed and answered; player and group
// requests reach the group manager (which refuses a player it does not keep and a group without
// a name). With LAN discovery on but a socket mode
// other than 0, a short text of 64 characters or an empty name the start fails before any manager
// has started.
TEST_F(ProductSonvelImplTest, GroupModeAndStartChecks)
{
    CoreSettings settings;
    settings.useNetworkThread = 0;
    Core* core = CreateCore();
    ASSERT_NE(core, nullptr);
    ASSERT_TRUE(core->Startup(settings).HasSucceeded());
    ASSERT_TRUE(AttachEngineThreadBinding().HasSucceeded());
    ProductSonvelImpl_Main::UseAsEngineHalf();
    // 0: group mode; the start fails with 1: LAN on without sockets, 2: a short text of 64
    // characters, 3: an empty name.
    for (const int round : {0, 1, 2, 3})
    {
        SCOPED_TRACE(round);
        const bool lanFailure = round != 0;
        CreateEngineInstance(*core);
        Engine* engine = GetEngineInstance();
        auto* product = dynamic_cast<ProductSonvelImpl_Main*>(engine->GetMainHalf());
        ASSERT_NE(product, nullptr);
        Testing::RecordingHandler answers;
        ASSERT_TRUE(core->GetHolder().GetMain().AddHandler(&answers).HasSucceeded());
        engine::SEngineParamInit init;
        init.groupMode = !lanFailure;
        ASSERT_EQ(SonvelInitEngine(init, -1, 0).GetCode(), EResult::Ok);
        ProductSonvelImplMainStartupParams record = Record("127.0.0.2");
        record.engineParameters.lanEnabled = round == 1;
        record.engineParameters.internetMode = round == 1 ? 1 : 0;
        // 63 characters pass, 64 do not.
        std::memset(record.engineParameters.shortTexts[0], 'a', 63);
        if (round == 2)
            std::memset(record.engineParameters.shortTexts[1], 'b', 64);
        if (round == 3)
            record.engineParameters.name[0] = '\0';
        ASSERT_EQ(
            SonvelStartEngine(record.engineParameters,
                              *static_cast<const ApplicationDescriptor*>(record.applicationDescriptor.Get()),
                              answers.GetRefId(), 1)
                .GetCode(),
            EResult::OkAsync);
        PumpUntil(*core, [&] { return answers.Count<engine::resultEvent::Startup>() != 0; });
        ASSERT_EQ(answers.Count<engine::resultEvent::Startup>(), 1u);
        const auto& started = static_cast<const ResultEvent&>(*answers.events.front());
        if (lanFailure)
        {
            EXPECT_EQ(started.GetResult().GetCode(), EResult::Failed);
            EXPECT_NE(product->GetPeerManager().GetInitState(), Actor::STARTED);
            EXPECT_NE(product->GetStreamPacker().GetInitState(), Actor::STARTED);
        }
        else
        {
            ASSERT_EQ(started.GetResult().GetCode(), EResult::Ok);
            EXPECT_NE(product->GetNetwork().GetGroupManager(), nullptr);
            EXPECT_EQ(product->GetNetwork().GetSessionManager(), nullptr);
            EXPECT_EQ(product->GetSessionManager().GetRefId(), -1);
            session::inEvent::Create create;
            player::inEvent::RemovePlayer remove;
            group::inEvent::Create group;
            const struct
            {
                Event& event;
                S32 posted;
                S32 answered;
            } cases[] = {
                {create, EResult::Failed, EResult::Failed},
                {remove, EResult::OkAsync, EResult::Failed},
                {group, EResult::OkAsync, EResult::Failed},
            };
            for (const auto& entry : cases)
            {
                answers.Clear();
                EXPECT_EQ(engine->Post(entry.event, answers.GetRefId(), 2).GetCode(), entry.posted)
                    << entry.event.GetType().GetName();
                for (int i = 0; i < 50 && answers.events.empty(); ++i)
                    Pump(*core);
                ASSERT_EQ(answers.events.size(), 1u) << entry.event.GetType().GetName();
                EXPECT_EQ(static_cast<const ResultEvent&>(*answers.events[0]).GetResult().GetCode(),
                          entry.answered)
                    << entry.event.GetType().GetName();
            }
            ASSERT_TRUE(Step(*core, *product, PRODUCT_STEP_SHUTDOWN,
                             [&] { return product->GetInitState() == Actor::SHUT_DOWN; }));
        }
        core->GetHolder().GetMain().RemoveHandler(&answers);
        ASSERT_TRUE(Step(*core, *product, PRODUCT_STEP_TEARDOWN,
                         [&] { return product->GetState() == ProductSonvelImpl_Main::STOPPED; }));
        DestroyEngineInstance();
    }
    SetEngineHalfFactory(nullptr);
    DetachEngineThreadBinding();
    core->Destroy();
}

// A start request while the network side's peer manager reports that it could not start: the
// next update answers the requester once with that failure, and later updates answer nothing.
TEST_F(ProductSonvelImplTest, PeerManagerStartupFailureAnswersTheStartOnce)
{
    CoreSettings settings;
    settings.useNetworkThread = 0;
    Core* core = CreateCore();
    ASSERT_NE(core, nullptr);
    ASSERT_TRUE(core->Startup(settings).HasSucceeded());
    ASSERT_TRUE(AttachEngineThreadBinding().HasSucceeded());
    ProductSonvelImpl_Main::UseAsEngineHalf();
    CreateEngineInstance(*core);
    SetEngineHalfFactory(nullptr);
    {
        auto* product = dynamic_cast<ProductSonvelImpl_Main*>(GetEngineInstance()->GetMainHalf());
        ASSERT_NE(product, nullptr);
        Testing::RecordingHandler answers;
        ASSERT_TRUE(core->GetHolder().GetMain().AddHandler(&answers).HasSucceeded());
        const ProductSonvelImplMainStartupParams record = Record("127.0.0.2");
        ASSERT_EQ(
            SonvelStartEngine(record.engineParameters,
                              *static_cast<const ApplicationDescriptor*>(record.applicationDescriptor.Get()),
                              answers.GetRefId(), MakeCookie(3, 4))
                .GetCode(),
            EResult::OkAsync);
        ASSERT_EQ(product->GetState(), ProductSonvelImpl_Main::STARTING);
        peerManager::internal::StartupFailed failed;
        failed.result = EResult::BindFailure;
        EXPECT_EQ(product->NetInvoke(failed).GetCode(), EResult::Ok);
        for (int i = 0; i < 3; ++i)
            product->Update(0);
        core->Update();
        ASSERT_EQ(answers.Count<engine::resultEvent::Startup>(), 1u);
        const auto& answer = static_cast<const ResultEvent&>(*answers.events.front());
        EXPECT_EQ(answer.GetResult().GetCode(), EResult::BindFailure);
        EXPECT_EQ(answer.GetCookie(), MakeCookie(3, 4));
        core->GetHolder().GetMain().RemoveHandler(&answers);
        // Let the start finish so that the steps can be undone.
        PumpUntil(*core, [&] { return product->GetState() != ProductSonvelImpl_Main::STARTING; });
        ASSERT_TRUE(Step(*core, *product, PRODUCT_STEP_SHUTDOWN,
                         [&] { return product->GetInitState() == Actor::SHUT_DOWN; }));
        ASSERT_TRUE(Step(*core, *product, PRODUCT_STEP_TEARDOWN,
                         [&] { return product->GetState() == ProductSonvelImpl_Main::STOPPED; }));
        EXPECT_EQ(answers.events.size(), 1u);
    }
    DestroyEngineInstance();
    DetachEngineThreadBinding();
    core->Destroy();
}

// The update counter line: at the first call (0) and at the 129th (128), none between.
TEST_F(ProductSonvelImplTest, UpdateCounterLineEvery128Calls)
{
    Testing::CapturedLog log;
    CoreSettings settings;
    settings.useNetworkThread = 0;
    settings.logOutput = log.output;
    settings.defaultLogLevel = 3;
    Core* core = CreateCore();
    ASSERT_NE(core, nullptr);
    ASSERT_TRUE(core->Startup(settings).HasSucceeded());
    {
        Testing::TestOwnerFactory owners;
        ProductSonvelImpl_Main product;
        const ProductSonvelImplMainStartupParams record = Record("127.0.0.2");
        ASSERT_EQ(product.Configure(&record, &owners).GetCode(), EResult::Ok);
        core::internal::ProductImplMainStep init(PRODUCT_STEP_INIT, &product);
        ASSERT_TRUE(core->GetHolder().Invoke(&init, core->GetHolder().GetCoreHandlerRefId()).HasSucceeded());
        log.lines.clear();
        for (int call = 0; call < 200; ++call)
            product.Update(0);
        EXPECT_EQ(log.CountContaining("Engine::Update("), 2u);
        EXPECT_TRUE(log.Contains("Engine::Update(0)"));
        EXPECT_TRUE(log.Contains("Engine::Update(128)"));
        ASSERT_TRUE(Step(*core, product, PRODUCT_STEP_SHUTDOWN,
                         [&] { return product.GetInitState() == Actor::SHUT_DOWN; }));
        ASSERT_TRUE(Step(*core, product, PRODUCT_STEP_TEARDOWN,
                         [&] { return product.GetState() == ProductSonvelImpl_Main::STOPPED; }));
    }
    core->Destroy();
}

// A network tick without the timed part (flags 1: receive only) leaves the timed runs' bookkeeping
// alone: it is not counted and does not become the last run; a timed tick (3) is and does, at once
// when the core has no network thread.
TEST_F(ProductSonvelImplTest, AReceiveOnlyTickIsNoTimedRun)
{
    CoreSettings settings;
    settings.useNetworkThread = 0;
    Core* core = CreateCore();
    ASSERT_NE(core, nullptr);
    ASSERT_TRUE(core->Startup(settings).HasSucceeded());
    {
        Testing::TestOwnerFactory owners;
        ProductSonvelImpl_Main product;
        ASSERT_TRUE(Start(*core, product, owners, Record("127.0.0.2")));
        const NetworkUpdatePacer& pacer = product.GetNetwork().GetPacer();
        const U32 runs = pacer.GetRunCount();
        const U32 last = pacer.GetLastRunMs();
        std::this_thread::sleep_for(std::chrono::milliseconds(2)); // the clock moves on
        for (int tick = 0; tick < 3; ++tick)
            EXPECT_EQ(core->NetworkUpdate(1).GetCode(), EResult::Ok);
        EXPECT_EQ(pacer.GetRunCount(), runs);
        EXPECT_EQ(pacer.GetLastRunMs(), last);
        const U32 ahead = pacer.GetGoneAheadCount();
        EXPECT_EQ(core->NetworkUpdate(3).GetCode(), EResult::Ok);
        EXPECT_EQ(pacer.GetRunCount(), runs + 1);
        EXPECT_EQ(pacer.GetGoneAheadCount(), ahead + 1);
        EXPECT_NE(pacer.GetLastRunMs(), last);
        EXPECT_TRUE(Stop(*core, product));
    }
    core->Destroy();
}

// The network update's timed runs: the first never warns (with its own thread it only starts the
// interval), a gap of exactly 100 ms does not, 101 ms does; with its own thread a run 20 ms after
// the last is counted and skipped, leaving the last run's time; the heartbeat line comes at runs 0
// and 128.
TEST(NetworkUpdatePacerTest, WatchdogPacingAndHeartbeat)
{
    Testing::CapturingLogContext log;
    log.mLogger.SetGlobalLevel(3);
    NetworkUpdatePacer pacer;
    auto warnings = [&]
    {
        std::vector<std::string> found;
        for (const auto& line : log.mLines)
            if (line.text.rfind("NetworkUpdate has not run for ", 0) == 0)
                found.push_back(line.text);
        return found;
    };
    EXPECT_FALSE(pacer.BeginTimedRun(&log, 5000, true, 30));
    EXPECT_EQ(pacer.GetLastRunMs(), 5000u);
    EXPECT_TRUE(pacer.BeginTimedRun(&log, 5100, true, 30));
    EXPECT_TRUE(warnings().empty());
    EXPECT_TRUE(pacer.BeginTimedRun(&log, 5201, true, 30));
    EXPECT_EQ(warnings(), std::vector<std::string>{"NetworkUpdate has not run for 101ms"});
    EXPECT_FALSE(pacer.BeginTimedRun(&log, 5221, true, 30));
    EXPECT_EQ(pacer.GetLastRunMs(), 5201u);
    EXPECT_EQ(pacer.GetRunCount(), 4u);
    EXPECT_EQ(pacer.GetGoneAheadCount(), 2u);
    // Driven from the caller's thread there is no pacing.
    EXPECT_TRUE(pacer.BeginTimedRun(&log, 5222, false, 30));
    for (U32 run = 5; run < 200; ++run)
        pacer.BeginTimedRun(&log, 5222 + run, false, 30);
    size_t heartbeats = 0;
    for (const auto& line : log.mLines)
        if (line.channel == "heartbeat")
        {
            ++heartbeats;
            EXPECT_TRUE(line.text == "NetworkUpdate::Run (0)" || line.text == "NetworkUpdate::Run (128)")
                << line.text;
        }
    EXPECT_EQ(heartbeats, 2u);
}

// When the next timed run goes ahead: with its own thread, the minimum interval after the last run
// less what has passed since (none before the first run, none once the interval is over, and
// none across the clock's wrap once it is); driven from the caller's thread, at once.
TEST(NetworkUpdatePacerTest, TheDelayIsWhatIsLeftOfTheInterval)
{
    NetworkUpdatePacer pacer;
    EXPECT_EQ(pacer.GetDelayMs(5000, true, 30), 0u);
    EXPECT_EQ(pacer.GetDelayMs(10, true, 30), 0u);
    pacer.BeginTimedRun(nullptr, 5000, true, 30);
    struct Case
    {
        U32 now;
        bool ownThread;
        U32 delay;
    };
    for (const Case& c : {Case{5000, true, 30}, Case{5001, true, 29}, Case{5029, true, 1},
                          Case{5030, true, 0}, Case{9000, true, 0}, Case{5010, false, 0}})
        EXPECT_EQ(pacer.GetDelayMs(c.now, c.ownThread, 30), c.delay) << c.now << " " << c.ownThread;
    NetworkUpdatePacer wrapping;
    wrapping.BeginTimedRun(nullptr, 0xFFFFFFF0u, true, 30);
    EXPECT_EQ(wrapping.GetDelayMs(0xFFFFFFFAu, true, 30), 20u);
    EXPECT_EQ(wrapping.GetDelayMs(0x00000005u, true, 30), 9u);
    EXPECT_EQ(wrapping.GetDelayMs(0x0000000Eu, true, 30), 0u);
}

// The game's global controller starts and stops the real engine through the public functions, 20
// times over one core with a network thread: each start is answered once after "Sonvel started",
// a second init of the same engine fails, and nothing leaks (checked by the fixture).
TEST_F(ProductSonvelImplTest, GlobalControllerStartsAndStopsTheEngineRepeatedly)
{
    Testing::CapturedLog log;
    CoreSettings settings;
    settings.useNetworkThread = 1;
    settings.logOutput = log.output;
    settings.defaultLogLevel = 3;
    Core* core = CreateCore();
    ASSERT_NE(core, nullptr);
    ASSERT_TRUE(core->Startup(settings).HasSucceeded());
    ProductSonvelImpl_Main::UseAsEngineHalf();
    {
        Vorn::List<ChannelLevelEntry> levels;
        GlobalController global;
        ResultRelayer relayer(*core);
        ASSERT_EQ(global.Initialize(core, nullptr, 1, levels).GetCode(), EResult::Ok);
        auto await = [&](auto done)
        {
            for (const auto end = TestSupport::fTestDeadline();
                 !done() && std::chrono::steady_clock::now() < end;)
            {
                global.Update();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return done();
        };
        const ProductSonvelImplMainStartupParams record = Record("127.0.0.2");
        for (int round = 0; round < 20; ++round)
        {
            SCOPED_TRACE(round);
            log.lines.clear();
            engine::SEngineParamInit init;
            ASSERT_GE(global.CreateEngine(relayer, core, init, nullptr, 1, levels).GetCode(), EResult::Ok);
            ASSERT_TRUE(await([&] { return global.IsEngineInitialised(); }));
            if (round == 0)
            {
                EXPECT_EQ(SonvelInitEngine(init, -1, 0).GetCode(), EResult::Failed);
            }
            ASSERT_GE(global
                          .StartEngine(
                              relayer,
                              *static_cast<const ApplicationDescriptor*>(record.applicationDescriptor.Get()),
                              record.engineParameters)
                          .GetCode(),
                      EResult::Ok);
            ASSERT_TRUE(await([&] { return global.IsEngineStarted(); }));
            EXPECT_EQ(log.CountContaining("Sonvel started"), 1u);
            ASSERT_GE(global.StopEngine(relayer).GetCode(), EResult::Ok);
            ASSERT_TRUE(await([&] { return !global.IsEngineStarted(); }));
            ASSERT_GE(global.DestroyEngine(relayer).GetCode(), EResult::Ok);
            ASSERT_TRUE(await([&] { return global.GetCore() == nullptr; }));
            EXPECT_EQ(GetEngineInstance(), nullptr);
        }
        EXPECT_EQ(global.Teardown().GetCode(), EResult::Ok);
    }
    SetEngineHalfFactory(nullptr);
    DetachEngineThreadBinding();
    core->Destroy();
}

// Two engines of one process, each in its own instance place and driven by its own game thread
// through its own global controller, start and stop 20 times while both network threads run
// (run under tsan): each thread selects its place before every call that reads the current
// engine; every start is answered and nothing leaks (checked by the fixture).
TEST_F(ProductSonvelImplTest, TwoGlobalControllersOnTwoThreadsStartAndStopTheirEngines)
{
    ASSERT_EQ(Initialize().GetCode(), EResult::Ok);
    ProductSonvelImpl_Main::UseAsEngineHalf();
    std::mutex selection;
    std::atomic<int> rounds[2] = {0, 0};
    auto game = [&](U32 place, const char* address)
    {
        CoreSettings settings;
        settings.useNetworkThread = 1;
        Core* core = CreateCore();
        if (!core || core->Startup(settings).HasFailed())
            return;
        {
            Vorn::List<ChannelLevelEntry> levels;
            GlobalController global;
            ResultRelayer relayer(*core);
            // Every call that may reach the current engine runs with this thread's place selected.
            auto selected = [&](auto call)
            {
                std::lock_guard<std::mutex> held(selection);
                SelectInstance(place);
                return call();
            };
            auto await = [&](auto done)
            {
                for (const auto end = TestSupport::fTestDeadline();
                     !selected(done) && std::chrono::steady_clock::now() < end;)
                {
                    selected([&] { return (global.Update(), true); });
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                return selected(done);
            };
            if (global.Initialize(core, nullptr, 1, levels).HasFailed())
                return;
            const ProductSonvelImplMainStartupParams record = Record(address);
            for (int round = 0; round < 20; ++round)
            {
                engine::SEngineParamInit init;
                if (selected([&] { return global.CreateEngine(relayer, core, init, nullptr, 1, levels); })
                        .HasFailed() ||
                    !await([&] { return global.IsEngineInitialised(); }))
                    break;
                const auto* descriptor =
                    static_cast<const ApplicationDescriptor*>(record.applicationDescriptor.Get());
                if (selected([&]
                             { return global.StartEngine(relayer, *descriptor, record.engineParameters); })
                        .HasFailed() ||
                    !await([&] { return global.IsEngineStarted(); }))
                    break;
                if (selected([&] { return global.StopEngine(relayer); }).HasFailed() ||
                    !await([&] { return !global.IsEngineStarted(); }))
                    break;
                if (selected([&] { return global.DestroyEngine(relayer); }).HasFailed() ||
                    !await([&] { return global.GetCore() == nullptr; }))
                    break;
                if (selected([&] { return GetEngineInstanceAt(place) != nullptr; }))
                    break;
                rounds[place] = round + 1;
            }
            global.Teardown();
        }
        core->Destroy();
    };
    std::thread first(game, 0u, "127.0.0.2");
    std::thread second(game, 1u, "127.0.0.3");
    first.join();
    second.join();
    EXPECT_EQ(rounds[0].load(), 20);
    EXPECT_EQ(rounds[1].load(), 20);
    SelectInstance(0);
    SetEngineHalfFactory(nullptr);
    Terminate();
}

// The network thread packs while the main thread opens and closes sessions and peers: the main
// half changes the peer streams only under the engine lock the packing pass holds (run under tsan).
TEST_F(ProductSonvelImplTest, SessionStepsOnTheMainThreadMeetPassesOnTheNetworkThread)
{
    Core* core = CreateCore();
    ASSERT_NE(core, nullptr);
    CoreSettings settings;
    settings.useNetworkThread = 1;
    ASSERT_TRUE(core->Startup(settings).HasSucceeded());
    {
        Testing::TestOwnerFactory owners;
        ProductSonvelImpl_Main product;
        const ProductSonvelImplMainStartupParams record = Record("127.0.0.2");
        ASSERT_EQ(product.Configure(&record, &owners).GetCode(), EResult::Ok);
        ASSERT_TRUE(Step(*core, product, PRODUCT_STEP_INIT,
                         [&] { return product.GetState() != ProductSonvelImpl_Main::STARTING; }));
        ASSERT_EQ(product.GetState(), ProductSonvelImpl_Main::RUNNING);

        StreamPacker_Main& packer = product.GetStreamPacker();
        PeerDescriptor peer;
        peer.address.Set(IpAddress("127.0.0.3", 4000));
        // The network half packs at most once per synchronize interval, and a pass counts
        // only when it finds a session with streams: a few hundred rounds give it a handful of
        // chances, so the rounds go on (until the test's time runs out at most) until one pass has
        // met the main thread's steps.
        // The pass number is read under the engine lock the packing pass holds.
        CoreImplMain& main = core->GetHolder().GetMain();
        const auto passes = [&]
        {
            main.Lock();
            const U32 number = product.GetNetwork().GetStreamPacker().GetPassNumber();
            main.Unlock();
            return number;
        };
        const auto end = TestSupport::fTestDeadline();
        for (S32 round = 0; round < 200 || (passes() == 0 && std::chrono::steady_clock::now() < end); ++round)
        {
            session::internal::inEvent::SessionCreated created;
            created.sessionRefId = round % 4;
            EXPECT_EQ(packer.NetInvoke(created).GetCode(), EResult::Ok);
            for (S32 id = 2; id < 6; ++id)
            {
                session::internal::inEvent::PeerDiscovered discovered;
                discovered.sessionRefId = round % 4;
                discovered.peerId = id;
                discovered.remoteSessionRefId = 1;
                discovered.peerDescriptor = peer;
                discovered.secureKey.value.Set(0x77);
                discovered.info.SetLocalPeerId(1);
                EXPECT_EQ(packer.NetInvoke(discovered).GetCode(), EResult::Ok);
                session::outEvent::PeerConnected connected;
                connected.sessionRefId = round % 4;
                connected.peerId = id;
                connected.info.localPeerId = 1;
                packer.NetInvoke(connected);
            }
            core->Update();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            session::internal::outEvent::Leave leave;
            leave.sessionRefId = round % 4;
            packer.NetInvoke(leave);
        }
        EXPECT_EQ(product.GetStreamPackerCommon().GetSessionCount(), 0u);

        ASSERT_TRUE(Step(*core, product, PRODUCT_STEP_SHUTDOWN,
                         [&] { return product.GetInitState() == Actor::SHUT_DOWN; }));
        ASSERT_TRUE(Step(*core, product, PRODUCT_STEP_TEARDOWN,
                         [&] { return product.GetState() == ProductSonvelImpl_Main::STOPPED; }));
        // The network half did run passes (read once it has stopped).
        EXPECT_GT(product.GetNetwork().GetStreamPacker().GetPassNumber(), 0u);
    }
    core->Destroy();
}

// With its own network thread the network half reads the main socket only in its paced runs, at
// least the minimum interval apart, and between two runs the thread sleeps rather than wake for
// each datagram that waits for the next. A stranger pings the engine again as soon as each reply
// comes, so that every request waits in the socket for a run. Each pass of the thread waits at most
// the network core's 5 ms, or until the next run when that is sooner, so an interval takes at most
// interval / 5 + 1 passes, and each wake of the thread from another one ends a wait early: the
// passes stay within that over the runs made. A thread woken by the waiting datagram ends every
// wait at once instead, for thousands of passes a run.
TEST_F(ProductSonvelImplTest, TheNetworkThreadSleepsUntilThePacedRunThatReadsItsSocket)
{
    constexpr U32 interval = 20;
    constexpr U32 passWaitMs = 5;
    constexpr U16 pings = 25;
    constexpr U64 key = 0x5ACEDull;
    Core* core = CreateCore();
    ASSERT_NE(core, nullptr);
    CoreSettings settings;
    settings.useNetworkThread = 1;
    ASSERT_TRUE(core->Startup(settings).HasSucceeded());
    {
        Testing::TestOwnerFactory owners;
        ProductSonvelImpl_Main product;
        ProductSonvelImplMainStartupParams record = Record("127.0.0.2");
        record.engineParameters.minimumSynchronizeIntervalMs = interval;
        ASSERT_TRUE(Start(*core, product, owners, record));

        // Read under the network lock that the network half's update holds.
        CoreImplMain& main = core->GetHolder().GetMain();
        struct Counts
        {
            U32 passes;
            U32 runs;
            U32 wakes;
            U32 lastRunMs;
        };
        const auto counts = [&]
        {
            main.Lock();
            const NetworkUpdatePacer& pacer = product.GetNetwork().GetPacer();
            const Counts now{pacer.GetRunCount(), pacer.GetGoneAheadCount(),
                             main.GetNetworkCore()->GetWakeUp().GetSignalCount(), pacer.GetLastRunMs()};
            main.Unlock();
            return now;
        };
        main.Lock();
        const IpAddress engine = product.GetNetwork().GetPeerManager().GetLocalPeerDescriptor().address.Get();
        main.Unlock();

        Testing::PingStranger stranger(0x0102030405060708ull, key);
        const Counts before = counts();
        // A missing reply ends the pings; the engine is still stopped below. A reply comes within
        // a run or two; one that has not come in 10 s (or by the test's limit) is missing.
        const auto replyWaitMs = [] { return std::min(10000, TestSupport::fMsLeftInTest()); };
        U16 answered = 0;
        for (U16 id = 1; id <= pings && answered == id - 1; ++id)
        {
            const std::vector<U8> request =
                stranger.Build(EPacketType_PingRequest, id, [&](BitStream& stream) { stream.WriteU16(id); });
            PacketBuffer buffer{};
            PingPacket reply;
            U16 replyId = 0;
            if (stranger.socket.SendTo(engine, request.data(), S32(request.size())) == S32(request.size()) &&
                stranger.Receive(buffer, reply, replyWaitMs()) && reply.type == EPacketType_PingReply &&
                reply.stream.ReadU16(replyId) && replyId == id)
                answered = id;
        }
        const Counts after = counts();
        const U32 runs = after.runs - before.runs;
        const U32 passes = after.passes - before.passes;
        const U32 wakes = after.wakes - before.wakes;
        EXPECT_EQ(answered, pings);
        // Every request needed a run of its own, each at least the interval after the last on the
        // network half's clock; the passes before the first of them count too.
        EXPECT_GE(runs, U32(answered));
        EXPECT_GE(after.lastRunMs - before.lastRunMs, runs * interval);
        EXPECT_LE(passes, (runs + 1) * (interval / passWaitMs + 1) + wakes)
            << runs << " runs, " << wakes << " wakes";

        EXPECT_TRUE(Stop(*core, product));
    }
    core->Destroy();
}

// Two engines of one process, on 127.0.0.2 and .3, each with its own core driven from this thread
// on one clock: the main thread reaches each through the current engine index. Their stream packers
// exchange numbered messages through an emulated network that drops, reorders, duplicates and
// delays.
TEST_F(ProductSonvelImplTest, TwoEnginesOfOneProcessExchangeMessagesThroughABadNetwork)
{
    constexpr U32 count = 10000;
    constexpr U64 key = 0x5E551012u;
    Vorn::CoreSystem::GetRandom()->Seed(98);
    Testing::ManualClock clock(1000);
    Testing::CapturingLogContext log;
    Core* cores[2] = {CreateCore(), CreateCore()};
    Testing::NumberedChannelFactory channels[2] = {{&log, count, 20}, {&log, count, 20}};
    std::vector<int> completions[2] = {std::vector<int>(count), std::vector<int>(count)};
    int failures[2] = {};
    std::vector<Testing::ExchangeMessage*> messages[2];
    ProductSonvelImpl_Main* products[2] = {};
    ASSERT_TRUE(AttachEngineThreadBinding().HasSucceeded());
    ProductSonvelImpl_Main::UseAsEngineHalf(&clock);
    for (U32 i = 0; i < 2; ++i)
    {
        CoreSettings settings;
        settings.useNetworkThread = 0;
        ASSERT_TRUE(cores[i]->Startup(settings).HasSucceeded());
        ASSERT_EQ(SetCurrentEngineInstance(i).GetCode(), EResult::Ok);
        CreateEngineInstance(*cores[i]);
    }
    SetEngineHalfFactory(nullptr);
    // The product half of the current engine.
    const auto current = [](U32 index)
    {
        SetCurrentEngineInstance(index);
        return static_cast<ProductSonvelImpl_Main*>(GetEngineInstance()->GetMainHalf());
    };
    const auto pump = [&]
    {
        ++clock.now;
        for (Core* core : cores)
        {
            core->NetworkUpdate(3);
            core->Update();
        }
    };
    for (U32 i = 0; i < 2; ++i)
    {
        ProductSonvelImplMainStartupParams record = Record(i == 0 ? "127.0.0.2" : "127.0.0.3");
        record.engineParameters.key[0] = U8(0xA0 + i);
        record.engineParameters.emulatorEnabled = true;
        record.engineParameters.emulatorPacketLimit = 512;
        products[i] = current(i);
        ASSERT_NE(products[i], nullptr);
        ASSERT_EQ(products[i]->Configure(&record, &channels[i]).GetCode(), EResult::Ok);
        core::internal::ProductImplMainStep step(PRODUCT_STEP_INIT, products[i]);
        ASSERT_TRUE(
            cores[i]->GetHolder().Invoke(&step, cores[i]->GetHolder().GetCoreHandlerRefId()).HasSucceeded());
    }
    for (int i = 0; i < 1000 && (products[0]->GetState() == ProductSonvelImpl_Main::STARTING ||
                                 products[1]->GetState() == ProductSonvelImpl_Main::STARTING);
         ++i)
        pump();
    ASSERT_EQ(products[0]->GetState(), ProductSonvelImpl_Main::RUNNING);
    ASSERT_EQ(products[1]->GetState(), ProductSonvelImpl_Main::RUNNING);

    PeerManager_Network* managers[2] = {&products[0]->GetNetwork().GetPeerManager(),
                                        &products[1]->GetNetwork().GetPeerManager()};
    for (U32 i = 0; i < 2; ++i)
    {
        emulator::inEvent::DropSendPacket drop;
        drop.probability = 0.1f;
        emulator::inEvent::ReorderSendPacket reorder;
        reorder.probability = 0.1f;
        reorder.minDelay = 10;
        reorder.maxDelay = 50;
        emulator::inEvent::DuplicateSendPacket duplicate;
        duplicate.probability = 0.05f;
        duplicate.minCount = duplicate.maxCount = 1;
        emulator::inEvent::DelaySendPacket delay;
        delay.probability = 1.0f;
        delay.maxDelay = 50;
        for (Event* event : std::initializer_list<Event*>{&drop, &reorder, &duplicate, &delay})
            ASSERT_TRUE(cores[i]->GetHolder().Invoke(event->Clone(), managers[i]->GetRefId()).HasSucceeded());
        const PeerDescriptor& other = managers[1 - i]->GetLocalPeerDescriptor();
        ASSERT_EQ(managers[i]->ReachPeer(other, key, i, false).GetCode(), EResult::Ok);
    }
    const auto connected = [&](U32 i)
    {
        PeerProxy* proxy = managers[i]->FindPeerProxy(managers[1 - i]->GetLocalPeerDescriptor(), key);
        return proxy && proxy->state == PeerProxyState_Connected;
    };
    for (int i = 0; i < 20000 && !(connected(0) && connected(1)); ++i)
        pump();
    ASSERT_TRUE(connected(0) && connected(1));

    // Engine i has session i; its peer is the other engine's local peer 10 + (1 - i).
    for (U32 i = 0; i < 2; ++i)
    {
        StreamPacker_Main& packer = current(i)->GetStreamPacker();
        session::internal::inEvent::SessionCreated created;
        created.sessionRefId = S32(i);
        ASSERT_EQ(packer.NetInvoke(created).GetCode(), EResult::Ok);
        session::internal::inEvent::PeerDiscovered discovered;
        discovered.sessionRefId = S32(i);
        discovered.peerId = S32(11 - i);
        discovered.remoteSessionRefId = S32(1 - i);
        discovered.peerDescriptor = managers[1 - i]->GetLocalPeerDescriptor();
        discovered.secureKey.value.Set(key);
        discovered.info.SetLocalPeerId(S32(10 + i));
        ASSERT_EQ(packer.NetInvoke(discovered).GetCode(), EResult::Ok);
        session::outEvent::PeerConnected peerConnected;
        peerConnected.sessionRefId = S32(i);
        peerConnected.peerId = S32(11 - i);
        peerConnected.info.localPeerId = S32(10 + i);
        packer.NetInvoke(peerConnected);
        ASSERT_NE(channels[i].channel, nullptr);
    }
    const auto done = [&]
    {
        for (U32 i = 0; i < 2; ++i)
            for (U32 n = 0; n < count; ++n)
                if (completions[i][n] == 0 || channels[1 - i].channel->received[n] == 0)
                    return false;
        return true;
    };
    bool finished = false;
    for (U32 ms = 0; ms < 300000 && !finished; ++ms)
    {
        for (U32 i = 0; i < 2; ++i)
            while (messages[i].size() < count && channels[i].channel->history->GetQueuedCount() < 200)
            {
                auto* message =
                    NewObject<Testing::ExchangeMessage>(U32(messages[i].size()), completions[i], failures[i]);
                message->AddRef();
                messages[i].push_back(message);
                channels[i].channel->Push(message);
            }
        pump();
        if (ms % 100 == 0)
            finished = done();
    }
    EXPECT_TRUE(finished);
    for (U32 i = 0; i < 2; ++i)
    {
        for (U32 n = 0; n < count; ++n)
            ASSERT_EQ(completions[i][n], finished ? 1 : completions[i][n]) << n;
        EXPECT_EQ(failures[i], 0);
        EXPECT_EQ(channels[i].channel->malformed, 0);
        EXPECT_GT(managers[i]->GetLossCount(), 0u);
    }

    for (U32 i = 0; i < 2; ++i)
    {
        ProductSonvelImpl_Main& product = *current(i);
        for (S32 kind : {S32(PRODUCT_STEP_SHUTDOWN), S32(PRODUCT_STEP_TEARDOWN)})
        {
            core::internal::ProductImplMainStep step(kind, &product);
            cores[i]->GetHolder().Invoke(&step, cores[i]->GetHolder().GetCoreHandlerRefId());
            for (int n = 0; n < 100; ++n)
                pump();
        }
        EXPECT_EQ(product.GetState(), ProductSonvelImpl_Main::STOPPED);
        for (Testing::ExchangeMessage* message : messages[i])
            message->Release();
        DestroyEngineInstance();
    }
    SetCurrentEngineInstance(0);
    DetachEngineThreadBinding();
    for (Core* core : cores)
        core->Destroy();
}

// The forger, a member of the receiver's session 1, sends it session messages only the host may
// send, naming the host or PeerIds nobody holds: the receiver ignores each, its summary stays as
// given, and its game hears of no peer gone, dissolve or leave, nor of a table update.
void ExpectForgedHostMessagesIgnored(PeerProcess& forger, PeerProcess& receiver, const std::string& summary)
{
    const struct
    {
        const char* forged;
        const char* ignored;
    } cases[] = {
        {"peergone 0", "(SRefId 1) Ignored PeerGone message. Not from the host. (PeerId 0)"},
        {"peergone 9", "(SRefId 1) Received PeerGone message (PeerId 9)"},
        {"dissolve 0", "(SRefId 1) Ignored Dissolve message"},
        {"joinaccept 0", "(SRefId 1) Ignored JoinAccept message"},
        {"joinaccept 7", "(SRefId 1) Ignored JoinAccept message"},
        {"table 0", "(SRefId 1) Ignore SessionTable message (Version 1000) (Part 1/1)"},
        {"table 5", "(SRefId 1) Ignore SessionTable message (Version 1000) (Part 1/1)"},
    };
    const auto expectNoEffect = [&]
    {
        for (const std::string& line : receiver.Lines())
            for (const char* effect :
                 {"outEvent::PeerGone", "outEvent::Dissolve", "outEvent::Leave", "Updated session table"})
                EXPECT_EQ(line.find(effect), std::string::npos) << line;
        receiver.Clear();
    };
    receiver.Clear();
    for (const auto& forged : cases)
    {
        SCOPED_TRACE(forged.forged);
        forger.Clear();
        forger.Send("forge " + receiver.Peer() + " 1 " + forged.forged);
        ASSERT_TRUE(forger.Await("sent 1"));
        EXPECT_TRUE(receiver.Await(forged.ignored));
        receiver.Send("info 1");
        EXPECT_TRUE(receiver.Await(summary));
        expectNoEffect();
    }
    receiver.Count("", 300);
    expectNoEffect();
}

// Three peer programs in one session (A hosts on 127.0.0.2, B and C joined from .3 and .4) over a
// network that drops 10% of the datagrams and reorders 10% (fixed seed). A's camera is answered Ok
// for session 1 and becomes a master camera object; B's and C's simulation managers hear of it
// through their sessions' camera observers, each makes a route camera for peer 0 (A) from the
// discovered descriptor and asks for the object's replica ("Cam.A#0.<simulation id>", GUID
// 43616D2E4123302E...), whose creation is answered Ok (the route camera is live) and which then
// reports itself created to A.
TEST(PeerProgramTest, ACameraOfOnePeerBecomesARouteCameraOnTheOthers)
{
    Mesh mesh;
    ASSERT_NO_FATAL_FAILURE(mesh.Build({"--emulate", "13"}));
    mesh.a.Send("ocamera 1 Cam.A");
    ASSERT_TRUE(mesh.a.Await("camera 1 1 "));
    EXPECT_TRUE(mesh.a.Await("ObjectManager_Network::Create NetObject.NetSimulationCamera(Role Master)"));
    for (PeerProcess* peer : {&mesh.b, &mesh.c})
    {
        EXPECT_TRUE(peer->Await("ObjectSimulationManager_Network::OnObjectDiscovery - Network simulation "
                                "camera for peer 0 created",
                                20000));
        EXPECT_TRUE(peer->Await("ObjectManager_Network::Create NetObject.NetSimulationCamera(Role Replica)"));
        EXPECT_TRUE(peer->Await(
            "ObjectSimulationManager::NotifyCreateCameraResult (Result OK)(SessionRefId 1)(SimulationId -1)",
            20000));
        EXPECT_TRUE(peer->Await("[[M_OUT]] object::ReplicaCreatedUnicast: (GUID 43616D2E4123302E"));
        // The master samples its state into the memento, and the route camera takes it in.
        EXPECT_TRUE(peer->Await("SimulationCamera::OnReadMemento Id:"));
    }
    // No peer discovers its own camera.
    EXPECT_EQ(mesh.a.Count("Network simulation camera for peer", 0), 0u);
}

// Two peer programs on 127.0.0.2 and .3: A's first created session takes reference id 1 after its
// home session's 0 and its summary reaches A's main thread; a join request from A for a session id
// B does not know is refused through B's home session, addressed to the joiner's reference id,
// with "Session does not exist." and INVALID_SESSION_ID.
TEST(PeerProgramTest, JoinRequestForAnUnknownSessionIsRefusedBetweenProcesses)
{
    PeerProcess a;
    PeerProcess b;
    ASSERT_TRUE(a.Start("127.0.0.2"));
    ASSERT_TRUE(b.Start("127.0.0.3"));
    a.Send("create first 0a0b");
    ASSERT_TRUE(a.Await("result nimbral::sonvel::session::resultEvent::Create 1 "));
    EXPECT_TRUE(a.Await("resultEvent::Create 1 " + std::to_string(MakeCookie(1, 0)) + " 1"));
    a.Send("info 1");
    EXPECT_TRUE(a.Await("info 1 0 0"));
    EXPECT_TRUE(a.Await("[[E_IN ]] (SRefId -1) session::Create (SessionGUID 0a0b)"));

    a.Send("reach " + b.Peer());
    b.Send("reach " + a.Peer());
    a.Send("sendjoin " + b.Peer() + " c0ffee 0");
    ASSERT_TRUE(a.Await("sent 1"));
    EXPECT_TRUE(
        b.Await("SessionManager_Network::OnPacketReceived - (SessionJoinRequest) Session does not exist "
                "(SessionId c0ffee)"));
    // A's home session, which joins nothing, only logs the refusal.
    EXPECT_TRUE(a.Await("(SRefId 0) Ignored JoinRefuse message (SourcePeerDescriptorId "));
    EXPECT_TRUE(a.Await("(Reason Session does not exist.)(ReasonId " +
                        std::to_string(NameId("INVALID_SESSION_ID").GetId()) + ")"));
    a.Send("quit");
    b.Send("quit");
    EXPECT_TRUE(a.Await("bye"));
    EXPECT_TRUE(b.Await("bye"));
}

// Three peer programs: A and B each connect to C, which is then killed without a word. A and B
// each report C gone once, after the silence they allow a connected peer (lowered to 1 s here).
TEST(PeerProgramTest, KilledPeerIsReportedGoneOnceByEachOfItsPeers)
{
    const std::vector<std::string> quick = {"--silence-ms", "1000"};
    PeerProcess a;
    PeerProcess b;
    PeerProcess c;
    ASSERT_TRUE(a.Start("127.0.0.2", quick));
    ASSERT_TRUE(b.Start("127.0.0.3", quick));
    ASSERT_TRUE(c.Start("127.0.0.4", quick));
    for (PeerProcess* peer : {&a, &b})
    {
        peer->Send("reach " + c.Peer());
        c.Send("reach " + peer->Peer());
    }
    ASSERT_TRUE(a.Await(") over ConnectionId("));
    ASSERT_TRUE(b.Await(") over ConnectionId("));
    c.Kill();
    const std::string gone = "SessionManager_Network::OnPeerGone. (PeerDescriptorId ";
    ASSERT_TRUE(a.Await(gone));
    ASSERT_TRUE(b.Await(gone));
    // Twice the allowed silence more: no second report.
    EXPECT_EQ(a.Count(gone, 2000), 1u);
    EXPECT_EQ(b.Count(gone, 0), 1u);
    a.Send("quit");
    b.Send("quit");
    EXPECT_TRUE(a.Await("bye"));
    EXPECT_TRUE(b.Await("bye"));
}

// Two peer programs over UDP: A creates session 0c0d; B's home session asks A for a ticket, A's
// game accepts, B gets the ticket (its own copy) and joins with it; A admits the request (its
// ticket, session and key check out), closes the ticket towards B and, on its game's word, accepts
// B as PeerId 1; B takes the acceptance and the session table in: A is its host, PeerId 0. Once
// each side's streams are ready and the Ready messages have crossed, the join completes.
TEST(PeerProgramTest, TicketAndJoinBetweenProcesses)
{
    PeerProcess a;
    PeerProcess b;
    ASSERT_TRUE(a.Start("127.0.0.2"));
    ASSERT_TRUE(b.Start("127.0.0.3"));
    a.Send("create shared 0c0d");
    ASSERT_TRUE(a.Await("result nimbral::sonvel::session::resultEvent::Create 1 "));

    b.Send("requestticket " + a.Peer() + " 0c0d");
    ASSERT_TRUE(a.Await("(SRefId 1) Received TicketRequest message (PeerDescriptorId "));
    a.Send("acceptticket 1 " + b.Peer());
    ASSERT_TRUE(a.Await("(SRefId 1) Accepting ticket request (PeerDescriptorId "));
    ASSERT_TRUE(b.Await("result nimbral::sonvel::session::internal::resultEvent::RequestTicket 1 "));

    b.Send("join");
    ASSERT_TRUE(a.Await("(SRefId 1) Received JoinRequest message (ConnectionId "));
    EXPECT_TRUE(a.Await("(SRefId 1) Notify JoinRequest."));
    EXPECT_TRUE(b.Await("(SRefId 0) Received CloseTicketRequest (PeerId -1)"));
    a.Send("acceptjoin 1 1");
    ASSERT_TRUE(a.Await("(SRefId 1) Accept peer join (PeerId 1)"));
    EXPECT_TRUE(a.Await("[[M_OUT]] (SRefId 1) session::JoinAccept (ConnectionId "));
    ASSERT_TRUE(b.Await("[[M_IN ]] (SRefId 1) session::JoinAccept (PeerDescriptorId "));
    // The table of A and B, one part.
    EXPECT_TRUE(b.Await("(SRefId 1) Received SessionTable message (Version 1) (Part 1/1)"));
    EXPECT_TRUE(b.Await("(SRefId 1) Completed session table (Version 1)"));
    // The summary reaches B's main thread a little later.
    bool joined = false;
    for (int attempt = 0; attempt < 50 && !joined; ++attempt)
    {
        b.Send("info 1");
        joined = b.Count("info 1 0 1", 100) > 0;
    }
    EXPECT_TRUE(joined);
    // The streams are ready on both sides and each has the other's Ready: the join completes once
    // for B's game, and each game sees the other peer connected.
    const std::string joinResult = "result nimbral::sonvel::session::resultEvent::RequestJoin 1 ";
    EXPECT_TRUE(b.Await(joinResult));
    EXPECT_TRUE(b.Await("event nimbral::sonvel::session::outEvent::PeerConnected 1 0 0 "));
    EXPECT_TRUE(a.Await("event nimbral::sonvel::session::outEvent::PeerConnected 1 1 0 "));
    EXPECT_EQ(b.Count(joinResult, 500), 1u);
    for (const std::string& line : a.Lines())
        EXPECT_EQ(line.find("Invalid ticket."), std::string::npos) << line;
    a.Send("quit");
    b.Send("quit");
    EXPECT_TRUE(a.Await("bye"));
    EXPECT_TRUE(b.Await("bye"));
}
// A hosts 0c0d with B in it and carries player A001, which B hears of; C (127.0.0.4) hosts 0e0f.
// A moves its group there: C's game hears the group's request with A's player and admits it, the
// ticket reaches B as FollowHost and A, which joins at once; B's game follows, and C lets both in
// with that one ticket without asking its game again.
TEST(PeerProgramTest, GroupFollowsItsHostIntoAnotherSessionOnOneTicket)
{
    PeerProcess a;
    PeerProcess b;
    PeerProcess c;
    ASSERT_NO_FATAL_FAILURE(StartAndJoin(a, b));
    a.Send("addplayer 1");
    ASSERT_TRUE(a.Await("event nimbral::sonvel::session::outEvent::PlayerJoined 1 "));
    ASSERT_TRUE(b.Await("event nimbral::sonvel::session::outEvent::PlayerJoined 1 "));
    ASSERT_TRUE(c.Start("127.0.0.4"));
    c.Send("create target 0e0f");
    ASSERT_TRUE(c.Await("result nimbral::sonvel::session::resultEvent::Create 1 "));
    a.Clear();
    b.Clear();

    a.Send("move 1 " + c.Peer() + " 0e0f");
    ASSERT_TRUE(c.Await("Player: OnTicketRequest - Notify JoinRequest (SessionRefId 1)"));
    ASSERT_TRUE(c.Await("event nimbral::sonvel::session::outEvent::JoinRequest 1 "));
    for (const std::string& line : c.Lines())
    {
        if (line.find("outEvent::JoinRequest 1 ") != std::string::npos)
        {
            EXPECT_NE(line.find(" a=1 req=0"), std::string::npos) << line;
        }
    }
    c.Send("acceptgroup 1 0");
    ASSERT_TRUE(b.Await("event nimbral::sonvel::session::outEvent::FollowHost 1 "));
    EXPECT_TRUE(b.Await(" a=0 req=-1"));
    b.Send("follow 0");
    const std::string joined = "result nimbral::sonvel::session::resultEvent::RequestJoin 1 ";
    EXPECT_TRUE(a.Await(joined));
    EXPECT_TRUE(b.Await(joined));
    EXPECT_TRUE(c.Await("event nimbral::sonvel::session::outEvent::PeerConnected 1 1 0 "));
    EXPECT_TRUE(c.Await("event nimbral::sonvel::session::outEvent::PeerConnected 1 2 0 "));
    // A's own copy of the ticket never asks its game.
    for (const std::string& line : a.Lines())
    {
        EXPECT_NE(line.rfind("event nimbral::sonvel::session::outEvent::FollowHost", 0), 0u) << line;
        EXPECT_NE(line.rfind("event nimbral::sonvel::session::outEvent::TicketReceived", 0), 0u) << line;
    }
    EXPECT_EQ(a.Count(joined, 300), 1u);
    EXPECT_EQ(b.Count(joined, 0), 1u);
    a.Send("quit");
    QuitBoth(b, c);
    EXPECT_TRUE(a.Await("bye"));
}

// A hosts 0c0d with B in it; C (127.0.0.4) hosts 0e0f, which A joins itself (PeerId 1 there, A's
// session 2). A moves its group to 0e0f: C's game refuses it ("full"), A's game hears that the
// move failed with that reason and B's game is never asked to follow. A moves it again and C
// admits it: A is answered at once as a member already, and B is asked to follow.
TEST(PeerProgramTest, RefusedGroupAndAHostAlreadyInTheTarget)
{
    PeerProcess a;
    PeerProcess b;
    PeerProcess c;
    ASSERT_NO_FATAL_FAILURE(StartAndJoin(a, b));
    ASSERT_TRUE(c.Start("127.0.0.4"));
    c.Send("create target 0e0f");
    ASSERT_TRUE(c.Await("result nimbral::sonvel::session::resultEvent::Create 1 "));
    ASSERT_NO_FATAL_FAILURE(JoinThroughTicket(c, a, 1, "0e0f"));
    ASSERT_TRUE(a.Await("result nimbral::sonvel::session::resultEvent::RequestJoin 1 "));
    ASSERT_TRUE(c.Await("event nimbral::sonvel::session::outEvent::PeerConnected 1 1 0 "));

    a.Clear();
    b.Clear();
    c.Clear();
    a.Send("move 1 " + c.Peer() + " 0e0f");
    ASSERT_TRUE(c.Await("event nimbral::sonvel::session::outEvent::JoinRequest 1 "));
    c.Send("refusegroup 1 0 full");
    ASSERT_TRUE(a.Await("reason=full"));
    // The refusal and the host's close of the ticket travel apart; a request made before the close
    // arrives finds the old ticket still there.
    ASSERT_TRUE(a.Await("(SRefId 1) Notify RequestTicketClose."));
    for (const std::string& line : a.Lines())
        if (line.find("reason=full") != std::string::npos)
        {
            EXPECT_EQ(line.rfind("result nimbral::sonvel::session::resultEvent::RequestJoin -", 0), 0u)
                << line;
        }
    EXPECT_EQ(b.Count("outEvent::FollowHost", 300), 0u);

    a.Clear();
    c.Clear();
    a.Send("move 1 " + c.Peer() + " 0e0f");
    ASSERT_TRUE(c.Await("event nimbral::sonvel::session::outEvent::JoinRequest 1 "));
    EXPECT_TRUE(c.Await(" req=1"));
    c.Send("acceptgroup 1 1");
    EXPECT_TRUE(a.Await("Player: OnRequestTicketResult Local Peer already in TargetSession"));
    EXPECT_TRUE(a.Await("result nimbral::sonvel::session::resultEvent::RequestJoin 1 "));
    for (const std::string& line : a.Lines())
        if (line.rfind("result nimbral::sonvel::session::resultEvent::RequestJoin 1 ", 0) == 0)
        {
            EXPECT_EQ(line.substr(line.rfind(' ') + 1), "2") << line;
        }
    EXPECT_TRUE(b.Await("event nimbral::sonvel::session::outEvent::FollowHost 1 "));
    a.Send("quit");
    QuitBoth(b, c);
    EXPECT_TRUE(a.Await("bye"));
}

// A hosts 0c0d with B in it; C (127.0.0.4) hosts 0e0f, which A is not in. C's game refuses A's
// group ("full"), and C's close of the ticket leaves A's connection to C held by nothing (on the
// death row). A's second request reaches C's game as a new group request (id 1), and C's acceptance
// of it reaches B as FollowHost: once while the connection is still on the death row (it is taken
// back; the death row lasts a minute there, so that a slow machine cannot expire it first), once
// after it expired on both sides (a new one is made).
TEST(PeerProgramTest, SecondGroupRequestAfterARefusalIsAnswered)
{
    for (const bool expire : {false, true})
    {
        SCOPED_TRACE(expire ? "after the death row expired" : "from the death row");
        const std::vector<std::string> options{"--death-row-ms", expire ? "200" : "60000"};
        PeerProcess a;
        PeerProcess b;
        PeerProcess c;
        ASSERT_NO_FATAL_FAILURE(StartAndJoin(a, b, options));
        ASSERT_TRUE(c.Start("127.0.0.4", options));
        c.Send("create target 0e0f");
        ASSERT_TRUE(c.Await("result nimbral::sonvel::session::resultEvent::Create 1 "));
        a.Send("move 1 " + c.Peer() + " 0e0f");
        ASSERT_TRUE(c.Await("event nimbral::sonvel::session::outEvent::JoinRequest 1 "));
        c.Send("refusegroup 1 0 full");
        ASSERT_TRUE(a.Await("reason=full"));
        const std::string cAddress = c.Peer().substr(0, c.Peer().find(' '));
        ASSERT_TRUE(a.Await("SessionManager::DropPeer - Deathrow (" + cAddress));
        if (expire)
        {
            const std::string aAddress = a.Peer().substr(0, a.Peer().find(' '));
            ASSERT_TRUE(a.Await("UpdateDeathRow - Peer has expired (" + cAddress));
            ASSERT_TRUE(c.Await("UpdateDeathRow - Peer has expired (" + aAddress));
        }

        a.Clear();
        c.Clear();
        a.Send("move 1 " + c.Peer() + " 0e0f");
        ASSERT_TRUE(c.Await("event nimbral::sonvel::session::outEvent::JoinRequest 1 "));
        ASSERT_TRUE(c.Await(" req=1"));
        c.Send("acceptgroup 1 1");
        EXPECT_TRUE(b.Await("event nimbral::sonvel::session::outEvent::FollowHost 1 "));
        EXPECT_TRUE(a.Await("Player: OnRequestTicketResult - Success"));
        EXPECT_EQ(a.Count("SessionManager_Network::AddPeer - Deathrow Peer", 0), expire ? 0u : 1u);
        a.Send("quit");
        QuitBoth(b, c);
        EXPECT_TRUE(a.Await("bye"));
    }
}

// B joins A's session 0c0d (A's session 1, B PeerId 1), then, a member but not the host, sends A
// session messages that only a host may send, naming PeerIds it has no say over. A ignores each:
// it stays host, B stays in, and A's game hears of no peer gone and no dissolve.
TEST(PeerProgramTest, HostIgnoresHostMessagesForgedByAJoinedPeer)
{
    PeerProcess a;
    PeerProcess b;
    ASSERT_NO_FATAL_FAILURE(StartAndJoin(a, b));
    ExpectForgedHostMessagesIgnored(b, a, "info 1 0 0");
    QuitBoth(a, b);
}
} // namespace
} // namespace nimbral::sonvel

namespace nimbral::sonvel
{
namespace
{
TEST(PeerProgramTest, ThreePeersJoinIntoAFullMesh)
{
    Mesh mesh;
    ASSERT_NO_FATAL_FAILURE(mesh.Build({}));
    mesh.Quit();
}

// The same over a network that drops, reorders and duplicates datagrams (fixed seed).
TEST(PeerProgramTest, ThreePeersJoinIntoAFullMeshOverABadNetwork)
{
    Mesh mesh;
    ASSERT_NO_FATAL_FAILURE(mesh.Build({"--emulate", "7"}));
    mesh.Quit();
}

// In the mesh, C sends B (a member, not the host) messages only the host may send, naming the host
// or a PeerId nobody holds: B ignores each and stays in with A as its host. Then C dies without a
// word: A and B each report it gone once, and once nothing holds its record any more, each lets
// the record go when its time on the death row (1 s here) has passed.
TEST(PeerProgramTest, MemberIgnoresForgedHostMessagesAndADeadPeerLeavesTheDeathRow)
{
    Mesh mesh;
    ASSERT_NO_FATAL_FAILURE(mesh.Build({"--silence-ms", "1000", "--death-row-ms", "1000"}));
    PeerProcess& a = mesh.a;
    PeerProcess& b = mesh.b;
    PeerProcess& c = mesh.c;
    ExpectForgedHostMessagesIgnored(c, b, "info 1 0 1");

    a.Clear();
    b.Clear();
    const std::string cAddress = c.Peer().substr(0, c.Peer().find(' '));
    c.Kill();
    const std::string gone = "event nimbral::sonvel::session::outEvent::PeerGone 1 2 0 ";
    const std::string expired = "SessionManager_Network::UpdateDeathRow - Peer has expired (" + cAddress;
    for (PeerProcess* peer : {&a, &b})
    {
        EXPECT_TRUE(peer->Await(gone));
        EXPECT_TRUE(peer->Await(expired));
    }
    // Twice the death-row time more: nothing is reported twice.
    EXPECT_EQ(a.Count(gone, 2000), 1u);
    for (PeerProcess* peer : {&a, &b})
    {
        EXPECT_EQ(peer->Count(gone, 0), 1u);
        EXPECT_EQ(peer->Count(expired, 0), 1u);
    }
    a.Send("quit");
    b.Send("quit");
    EXPECT_TRUE(a.Await("bye"));
    EXPECT_TRUE(b.Await("bye"));
}

// In the mesh, A (the host) kicks C: C's game hears it left, A's and B's that C is gone, each once.
// Then A dissolves the session: B's game hears it left, once.
TEST(PeerProgramTest, KickAndDissolveReachEveryPeerOnce)
{
    Mesh mesh;
    ASSERT_NO_FATAL_FAILURE(mesh.Build({}));
    const std::string gone = "event nimbral::sonvel::session::outEvent::PeerGone 1 2 ";
    const std::string left = "event nimbral::sonvel::session::outEvent::Leave 1 ";
    for (PeerProcess* peer : {&mesh.a, &mesh.b, &mesh.c})
        peer->Clear();
    mesh.a.Send("kick 1 2");
    EXPECT_TRUE(mesh.c.Await(left));
    EXPECT_TRUE(mesh.a.Await(gone));
    EXPECT_TRUE(mesh.b.Await(gone));
    mesh.a.Send("dissolve 1");
    EXPECT_TRUE(mesh.b.Await(left));
    EXPECT_EQ(mesh.b.Count(left, 1000), 1u);
    EXPECT_EQ(mesh.c.Count(left, 0), 1u);
    for (PeerProcess* peer : {&mesh.a, &mesh.b})
        EXPECT_EQ(peer->Count(gone, 0), 1u);
    EXPECT_EQ(mesh.a.Count(left, 0), 0u);
    mesh.Quit();
}

// In the mesh, C secedes and then B leaves: A and B each hear once that C is gone, then A once that
// B is gone; nobody hears of the others' leaving twice.
TEST(PeerProgramTest, SecedeAndLeaveReachEveryPeerOnce)
{
    Mesh mesh;
    ASSERT_NO_FATAL_FAILURE(mesh.Build({}));
    const std::string cGone = "event nimbral::sonvel::session::outEvent::PeerGone 1 2 ";
    const std::string bGone = "event nimbral::sonvel::session::outEvent::PeerGone 1 1 ";
    for (PeerProcess* peer : {&mesh.a, &mesh.b, &mesh.c})
        peer->Clear();
    mesh.c.Send("secede 1");
    EXPECT_TRUE(mesh.a.Await(cGone));
    EXPECT_TRUE(mesh.b.Await(cGone));
    mesh.b.Send("leave 1");
    EXPECT_TRUE(mesh.a.Await(bGone));
    EXPECT_EQ(mesh.a.Count(bGone, 1000), 1u);
    for (PeerProcess* peer : {&mesh.a, &mesh.b})
        EXPECT_EQ(peer->Count(cGone, 0), 1u);
    mesh.Quit();
}

// In the mesh, A (the host) hands the host role to C: every peer hears the migration start, C
// elected in A's place and the migration end, once each; A's request is answered Ok when the
// migration ends, and every summary then names C (PeerId 2) as host.
TEST(PeerProgramTest, HostHandsItsRoleToAPeer)
{
    Mesh mesh;
    ASSERT_NO_FATAL_FAILURE(mesh.Build({"--migration-ms", "8000", "--rejoin-ms", "400"}));
    for (PeerProcess* peer : {&mesh.a, &mesh.b, &mesh.c})
        peer->Clear();
    mesh.a.Send("transfer 1 0"); // to itself: refused at once
    EXPECT_TRUE(mesh.a.Await("result nimbral::sonvel::session::ResultEvent -1000000 "));
    mesh.a.Send("transfer 1 2");
    const std::string event = "event nimbral::sonvel::session::outEvent::";
    const std::string start = event + "HostMigrationStart 1 ";
    const std::string elected = event + "HostElected 1 0 2 ";
    const std::string end = event + "HostMigrationEnd 1 ";
    for (PeerProcess* peer : {&mesh.a, &mesh.b, &mesh.c})
    {
        EXPECT_TRUE(peer->Await(start));
        EXPECT_TRUE(peer->Await(elected));
        EXPECT_TRUE(peer->Await(end));
    }
    EXPECT_TRUE(mesh.a.Await("result nimbral::sonvel::session::ResultEvent 1 "));
    for (PeerProcess* peer : {&mesh.a, &mesh.b, &mesh.c})
        for (const std::string& once : {start, elected, end})
            EXPECT_EQ(peer->Count(once, peer == &mesh.a ? 1000 : 0), 1u) << once;
    for (auto [peer, local] : {std::pair{&mesh.a, "0"}, std::pair{&mesh.b, "1"}, std::pair{&mesh.c, "2"}})
    {
        bool summarised = false;
        for (int attempt = 0; attempt < 50 && !summarised; ++attempt)
        {
            peer->Send("info 1");
            summarised = peer->Count(std::string("info 1 2 ") + local, 100) > 0;
        }
        EXPECT_TRUE(summarised) << local;
    }
    mesh.Quit();
}
} // namespace
} // namespace nimbral::sonvel

namespace nimbral::sonvel
{
namespace
{
// Four peer programs on 127.0.0.2 to .5: A creates 0c0d, B, C and D join in that order (PeerIds 1
// to 3). A dies without a word. B, C and D each lose their host and migrate: at equal NAT types
// the earliest joiner, B, wins the election everywhere; C and D rejoin it. Each of the three hears
// the migration start, the host elected and the migration end once; B's game acknowledges the
// election with its session renamed "migrated", which C and D receive with the election; each
// game hears A gone once; afterwards every summary names B (PeerId 1) as host.
void MigrateAfterTheHostDies(const char* silenceMs, const std::vector<std::string>& extra)
{
    std::vector<std::string> options = {"--silence-ms", silenceMs,     "--migration-ms",
                                        "8000",         "--rejoin-ms", "400"};
    options.insert(options.end(), extra.begin(), extra.end());
    Mesh mesh;
    ASSERT_NO_FATAL_FAILURE(mesh.Build(options));
    PeerProcess d;
    ASSERT_TRUE(d.Start("127.0.0.5", options));
    ASSERT_NO_FATAL_FAILURE(JoinThroughTicket(mesh.a, d, 3));
    const std::string connected = "event nimbral::sonvel::session::outEvent::PeerConnected 1 ";
    ASSERT_TRUE(d.Await("result nimbral::sonvel::session::resultEvent::RequestJoin 1 "));
    for (const char* peer : {"0 0 ", "1 0 ", "2 0 "})
        ASSERT_TRUE(d.Await(connected + peer)) << peer;
    ASSERT_TRUE(mesh.b.Await(connected + "3 0 "));
    ASSERT_TRUE(mesh.c.Await(connected + "3 0 "));

    PeerProcess* survivors[] = {&mesh.b, &mesh.c, &d};
    for (PeerProcess* peer : survivors)
        peer->Clear();
    mesh.a.Kill();
    const std::string event = "event nimbral::sonvel::session::outEvent::";
    const std::string start = event + "HostMigrationStart 1 ";
    const std::string elected = event + "HostElected 1 ";
    const std::string end = event + "HostMigrationEnd 1 ";
    const std::string aGone = event + "PeerGone 1 0 ";
    for (PeerProcess* peer : survivors)
    {
        EXPECT_TRUE(peer->Await(start));
        // The new host B (PeerId 1), the previous host A (PeerId 0).
        EXPECT_TRUE(peer->Await(elected + "0 1 "));
        EXPECT_TRUE(peer->Await(end));
        EXPECT_TRUE(peer->Await(aGone));
    }
    for (PeerProcess* peer : {&mesh.c, &d})
        EXPECT_TRUE(peer->Await(elected + "0 1  name=migrated"));
    EXPECT_TRUE(mesh.c.Await("(SRefId 1) Received ExitHostMigration message"));
    EXPECT_TRUE(d.Await("(SRefId 1) Received ExitHostMigration message"));
    // Once more than the rejoin and silence times: nothing twice.
    for (PeerProcess* peer : survivors)
        for (const std::string& once : {start, elected, end, aGone})
            EXPECT_EQ(peer->Count(once, peer == survivors[0] ? 2000 : 0), 1u)
                << once << "; lines:\n"
                << PeerProcess::Shown(peer->Lines());
    for (auto [peer, local] : {std::pair{&mesh.b, "1"}, std::pair{&mesh.c, "2"}, std::pair{&d, "3"}})
    {
        bool summarised = false;
        for (int attempt = 0; attempt < 50 && !summarised; ++attempt)
        {
            peer->Send("info 1");
            summarised = peer->Count(std::string("info 1 1 ") + local, 100) > 0;
        }
        EXPECT_TRUE(summarised) << local;
    }
    for (PeerProcess* peer : survivors)
        peer->Send("quit");
    for (PeerProcess* peer : survivors)
        EXPECT_TRUE(peer->Await("bye"));
}

TEST(PeerProgramTest, SurvivorsOfAKilledHostElectTheEarliestJoinerAndMigrateToIt)
{
    MigrateAfterTheHostDies("1000", {});
}

// The same over a network that drops, reorders and duplicates datagrams (fixed seed). Keep-alives
// go every 300 ms: a peer is given up after 3 s of silence here, so that losses alone (10% of the
// datagrams) never take a live connection down.
TEST(PeerProgramTest, SurvivorsOfAKilledHostMigrateOverABadNetwork)
{
    MigrateAfterTheHostDies("3000", {"--emulate", "11"});
}

// The indexes of the test messages a peer program printed for the sender and entry, in order of
// arrival; broken counts the messages that did not arrive whole.
std::vector<long> ChannelIndexes(PeerProcess& peer, const std::string& sender, const std::string& entry,
                                 int& broken)
{
    std::vector<long> indexes;
    const std::string prefix = "channel 1 " + sender + " " + entry + " ";
    for (const std::string& line : peer.Lines())
        if (line.rfind(prefix, 0) == 0)
        {
            std::istringstream fields(line.substr(prefix.size()));
            long index = -1;
            long bytes = 0;
            std::string whole;
            fields >> index >> bytes >> whole;
            indexes.push_back(index);
            broken += whole != "whole";
        }
    return indexes;
}

// Waits (by condition, until the test's deadline at most) until the peer printed count messages of
// the sender and entry.
bool AwaitChannelCount(PeerProcess& peer, const std::string& sender, const std::string& entry, size_t count)
{
    int broken = 0;
    const auto end = TestSupport::fTestDeadline();
    while (ChannelIndexes(peer, sender, entry, broken).size() < count &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return ChannelIndexes(peer, sender, entry, broken).size() >= count;
}

// Two peer programs in one session (A hosts on 127.0.0.2, B joined from .3) over a network that
// drops 10% of the datagrams, reorders 10% and duplicates 5% (fixed seeds). Messages sent before
// a peer attached its handler are dropped there; afterwards 1000 ReliableOrdered messages of 8 to
// 20000 bits each way arrive once, whole and in order, and unreliable ones at most once.
TEST(PeerProgramTest, PeerChannelMessagesCrossABadNetworkWholeAndInOrder)
{
    PeerProcess a;
    PeerProcess b;
    ASSERT_NO_FATAL_FAILURE(StartAndJoin(a, b, {"--emulate", "11"}, {"--emulate", "12"}));

    // Before A attaches: dropped, the channel having no handler (a copy that comes again is behind
    // the next number and let go).
    b.Send("send 1 0 ordered 1 100000 1");
    ASSERT_TRUE(b.Await("sent 1"));
    EXPECT_TRUE(a.Await("PeerChannelManager_Network::DeserializeMessage - Channel HandlerRefId is invalid."));
    a.Send("attach 1");
    b.Send("attach 1");
    ASSERT_TRUE(a.Await("attach "));
    ASSERT_TRUE(b.Await("attach "));

    a.Send("send 1 1 ordered 1000 0 5");
    b.Send("send 1 0 ordered 1000 0 6");
    a.Send("send 1 1 unreliable 200 5000 7");
    ASSERT_TRUE(a.Await("sent 1000"));
    ASSERT_TRUE(b.Await("sent 1000"));
    EXPECT_TRUE(AwaitChannelCount(a, "1", "ordered", 1000));
    EXPECT_TRUE(AwaitChannelCount(b, "0", "ordered", 1000));
    // A little longer: nothing arrives twice.
    a.Count("", 500);
    for (auto [peer, sender] : {std::pair{&a, "1"}, std::pair{&b, "0"}})
    {
        int broken = 0;
        const std::vector<long> indexes = ChannelIndexes(*peer, sender, "ordered", broken);
        EXPECT_EQ(std::count_if(indexes.begin(), indexes.end(), [](long index) { return index >= 100000; }),
                  0);
        ASSERT_EQ(indexes.size(), 1000u) << sender;
        for (size_t i = 0; i < indexes.size(); ++i)
            ASSERT_EQ(indexes[i], long(i)) << sender;
        EXPECT_EQ(broken, 0);
    }
    int broken = 0;
    std::vector<long> unreliable = ChannelIndexes(b, "0", "unreliable", broken);
    std::sort(unreliable.begin(), unreliable.end());
    EXPECT_EQ(std::adjacent_find(unreliable.begin(), unreliable.end()), unreliable.end());
    EXPECT_LE(unreliable.size(), 200u);
    EXPECT_EQ(broken, 0);
    QuitBoth(a, b);
}

// Three peer programs in group mode (127.0.0.2 to .4), each with a group and a player (A0 01, 02,
// 03): B and C join A's group, then C also joins B's, so every pair is linked once. Each hears the
// two other players. When C deletes its group, A and B each hear once that C's member (2 on both
// sides) went, and then that C's player left.
TEST(PeerProgramTest, GroupOfThreeProcessesSpreadsPlayersAndReportsALeaverOnce)
{
    PeerProcess a;
    PeerProcess b;
    PeerProcess c;
    const std::vector<std::string> groups = {"--groups", "1"};
    ASSERT_TRUE(a.Start("127.0.0.2", groups));
    ASSERT_TRUE(b.Start("127.0.0.3", groups));
    ASSERT_TRUE(c.Start("127.0.0.4", groups));
    int number = 0;
    for (PeerProcess* peer : {&a, &b, &c})
    {
        peer->Send("addplayer " + std::to_string(++number));
        peer->Send("gcreate mesh");
        ASSERT_TRUE(peer->Await("result nimbral::sonvel::group::resultEvent::Create 1 "));
    }
    const auto join = [](PeerProcess& asker, PeerProcess& target, const std::string& request)
    {
        const std::string added = "result nimbral::sonvel::group::resultEvent::RequestAddPeer 1 ";
        const size_t before = asker.Count(added, 0);
        asker.Send("gadd 1 " + target.Peer());
        ASSERT_TRUE(target.Await("outEvent::AddPeerRequest -1 -1 -1  req=" + request));
        target.Send("gaccept 1 " + request);
        for (int i = 0; i < 300 && asker.Count(added, 0) == before; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_EQ(asker.Count(added, 0), before + 1);
    };
    join(b, a, "1");
    join(c, a, "2");
    join(b, c, "1");
    for (const auto& [peer, others] :
         {std::pair<PeerProcess*, std::vector<std::string>>{&a, {"A002", "A003"}},
          {&b, {"A001", "A003"}},
          {&c, {"A001", "A002"}}})
        for (const std::string& other : others)
            EXPECT_TRUE(peer->Await("player=" + other)) << other;
    a.Clear();
    b.Clear();
    c.Send("gdelete 1");
    for (PeerProcess* peer : {&a, &b})
    {
        ASSERT_TRUE(peer->Await("outEvent::PlayerLeft 1 -1 -1"));
        EXPECT_EQ(peer->Count("outEvent::PeerGone 1 2 ", 500), 1u);
        EXPECT_EQ(peer->Count("outEvent::PlayerLeft 1 -1 -1", 0), 1u);
        // The member goes before its player.
        const std::vector<std::string> lines = peer->Lines();
        size_t gone = lines.size();
        size_t left = lines.size();
        for (size_t i = 0; i < lines.size(); ++i)
        {
            if (gone == lines.size() && lines[i].find("outEvent::PeerGone") != std::string::npos)
                gone = i;
            if (left == lines.size() && lines[i].find("outEvent::PlayerLeft") != std::string::npos)
                left = i;
        }
        EXPECT_LT(gone, left);
        EXPECT_NE(lines[left].find("player=A003"), std::string::npos) << lines[left];
    }
    for (PeerProcess* peer : {&a, &b, &c})
    {
        peer->Send("quit");
        EXPECT_TRUE(peer->Await("bye"));
    }
}
} // namespace
} // namespace nimbral::sonvel

namespace nimbral::sonvel
{
namespace
{
// A creates 0c0d, B joins it as PeerId 1 and both attach their test-channel handlers.
void JoinAndAttach(PeerProcess& a, PeerProcess& b)
{
    ASSERT_NO_FATAL_FAILURE(StartAndJoin(a, b));
    a.Send("attach 1");
    ASSERT_TRUE(a.Await("attach "));
}

// B, joined to A's session, forges peer-channel sections for A: a record of 4000 bits and an entry
// index past the channel's are refused (the rest of their section skipped) and B's later messages
// still arrive in order; an ordering number 2000 ahead of A's next makes B invalid, and A drops it.
TEST(PeerProgramTest, ForgedPeerChannelSectionsAreRefusedAndFarNumbersDropThePeer)
{
    PeerProcess a;
    PeerProcess b;
    ASSERT_NO_FATAL_FAILURE(JoinAndAttach(a, b));
    const std::string refused = "PeerChannelManager_Network::DeserializeMessage - Record refused";
    int first = 0;
    for (const char* kind : {"size", "index"})
    {
        SCOPED_TRACE(kind);
        a.Clear();
        b.Send(std::string("forgechannel 1 0 ") + kind);
        ASSERT_TRUE(b.Await(std::string("forged ") + kind));
        EXPECT_TRUE(
            a.Await(refused + ", rest of the section skipped (SessionRefId 1)(SenderPeerId 1)(Record 1/1)"));
        b.Send("send 1 0 ordered 5 " + std::to_string(first) + " 3");
        EXPECT_TRUE(AwaitChannelCount(a, "1", "ordered", 5));
        int broken = 0;
        std::vector<long> indexes = ChannelIndexes(a, "1", "ordered", broken);
        ASSERT_EQ(indexes.size(), 5u);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(indexes[i], first + i);
        EXPECT_EQ(broken, 0);
        first += 5;
    }
    b.Send("forgechannel 1 0 far");
    EXPECT_TRUE(a.Await("PeerChannelManager_Network::DeserializeMessage - Invalid records, peer dropped "
                        "(SessionRefId 1)(SenderPeerId 1)"));
    EXPECT_TRUE(
        a.Await("StreamPacker_Network::OnPacketReceived drop peer INVALID (SessionRefId 1)(PeerId 1)"));
    EXPECT_TRUE(a.Await("event nimbral::sonvel::session::outEvent::PeerGone 1 1 0 "));
    QuitBoth(a, b);
}

// Fragments that never end: once they pass the reassembly buffer (512000 bytes), A drops B.
TEST(PeerProgramTest, FragmentsWithoutEndDropThePeer)
{
    PeerProcess a;
    PeerProcess b;
    ASSERT_NO_FATAL_FAILURE(JoinAndAttach(a, b));
    b.Send("forgechannel 1 0 endless");
    EXPECT_TRUE(a.Await("PeerChannelManager_Network::DeserializeMessage - Invalid records, peer dropped "
                        "(SessionRefId 1)(SenderPeerId 1)",
                        60000));
    EXPECT_TRUE(a.Await("event nimbral::sonvel::session::outEvent::PeerGone 1 1 0 "));
    for (const std::string& line : a.Lines())
        EXPECT_EQ(line.rfind("channel ", 0), std::string::npos) << line;
    QuitBoth(a, b);
}

// Two peer programs on 127.0.0.2 and .3 find each other through NAT traversal, with the test's
// traversal server on .4: each logs in, asks the server for its session socket's public address
// (the echo reaches the server from that socket) and names itself by its punch GUID; B's home
// session reaches A only at the address where A's session socket answered B's probe, and the
// join runs over that connection. Spoofed server commands from .5 change nothing.
TEST(PeerProgramTest, SessionsConnectThroughTraversalEndpoints)
{
    TestSupport::tTraversalServer server;
    ASSERT_TRUE(server.fOpen("127.0.0.4"));
    std::atomic<bool> serving{true};
    std::mutex serverLock;
    std::thread serve(
        [&]
        {
            while (serving)
            {
                {
                    std::lock_guard<std::mutex> lock(serverLock);
                    server.fPoll();
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    const std::vector<std::string> options = {"--traversal",
                                              server.fIp() + ":" + std::to_string(server.fPort())};
    // A logs in detail, so that its refusals show.
    std::vector<std::string> detailed = options;
    detailed.insert(detailed.end(), {"--log-level", "4"});
    PeerProcess a;
    PeerProcess b;
    ASSERT_NO_FATAL_FAILURE(StartAndJoin(a, b, detailed, options));
    // "<address>:<port> <guid>/<punch GUID>": the GUID has its 33-character form.
    for (PeerProcess* side : {&a, &b})
    {
        const std::string& peer = side->Peer();
        const size_t slash = peer.find('/');
        ASSERT_NE(slash, std::string::npos) << peer;
        const std::string guid = peer.substr(slash + 1);
        ASSERT_EQ(guid.size(), 33u) << guid;
        EXPECT_EQ(guid[4], '.');
        EXPECT_EQ(guid[19], '-');
        EXPECT_EQ(guid[28], ':');
    }
    const std::string aAddress = a.Peer().substr(0, a.Peer().find(' '));
    const std::string aGuid = a.Peer().substr(a.Peer().find('/') + 1);
    EXPECT_TRUE(b.Await("PunchTraversal::OnEndpointConnectedEvent() succeed PunchGUID(" + aGuid +
                        ") Public(" + aAddress + ")"));
    {
        std::lock_guard<std::mutex> lock(serverLock);
        EXPECT_EQ(server.fLoggedIn(), 2u);
        for (PeerProcess* side : {&a, &b})
        {
            const std::string address = side->Peer().substr(0, side->Peer().find(' '));
            size_t echoes = 0;
            for (const auto& received : server.mReceived)
                echoes +=
                    received.command == 106 && received.ip + ":" + std::to_string(received.port) == address;
            EXPECT_GE(echoes, 1u) << address;
        }
    }

    // A stranger on .5 plays the server towards A's session socket: a challenge, a relogin
    // result and an echo reply naming another address.
    TestSupport::tUdpSocket spoofer;
    ASSERT_TRUE(spoofer.fOpen("127.0.0.5", 0));
    const uint16_t aPort = uint16_t(std::stoi(aAddress.substr(aAddress.rfind(':') + 1)));
    for (uint16_t command : {uint16_t(101), uint16_t(103), uint16_t(107)})
    {
        // The NAT packet header (kind 8, version 2), then a 100-byte traversal message.
        std::vector<uint8_t> bytes = {0x80, 0, 0, 0, 0, 0, 0x02};
        std::vector<uint8_t> message(100, 0);
        message[1] = 100;
        message[2] = uint8_t(command >> 8);
        message[3] = uint8_t(command);
        bytes.insert(bytes.end(), message.begin(), message.end());
        spoofer.fSend("127.0.0.2", aPort, bytes);
    }
    EXPECT_TRUE(a.Await("Rejecting command, sender is not the traversal server: 127.0.0.5:"));
    a.Send("info 1");
    EXPECT_TRUE(a.Await("info 1 0 0"));
    // No answer to the forged challenge, no new login.
    EXPECT_EQ(a.Count("[[M_OUT]] Command(Challenge", 300), 0u);
    EXPECT_EQ(a.Count("[[M_OUT]] Command(LoginRequest)", 0), 0u);
    QuitBoth(a, b);
    serving = false;
    serve.join();
    std::lock_guard<std::mutex> lock(serverLock);
    EXPECT_EQ(server.fCount(104), 2u);
}

// A host program on 127.0.0.1 (where loopback requests go) hosts session 5a01; a searcher on .2
// hears it once per request, under that request's id, with the session's id and name and the
// host's own address, port and GUID; a third program of another application id (.3) hears
// nothing, and the host never reads its request. The matchmaking port is a free one.
TEST(PeerProgramTest, LanSearcherHearsTheHostOncePerRequestAndOtherApplicationsNothing)
{
    const U16 port = Testing::LoopbackPorts::FreeOnAll({"127.0.0.1", "127.0.0.2", "127.0.0.3"});
    ASSERT_NE(port, 0);
    const std::vector<std::string> lan = {"--lan", std::to_string(port)};
    PeerProcess host;
    PeerProcess searcher;
    PeerProcess stranger;
    ASSERT_TRUE(host.Start("127.0.0.1", lan));
    ASSERT_TRUE(searcher.Start("127.0.0.2", lan));
    std::vector<std::string> other = lan;
    other.insert(other.end(), {"--application", "0102030405060709"});
    ASSERT_TRUE(stranger.Start("127.0.0.3", other));
    host.Send("create lan 5a01");
    ASSERT_TRUE(host.Await("result nimbral::sonvel::session::resultEvent::Create 1 "));
    ASSERT_TRUE(host.Await("LanManager_Network::OnSessionCreated "));

    // The stranger's request leaves first: once the searcher's later one is answered, the host has
    // had the stranger's too.
    stranger.Send("discover 3");
    ASSERT_TRUE(stranger.Await("BroadcastLanDiscovery - SendTo (RequestId 3)"));
    const std::string heard = "discovered req=";
    for (const char* request : {"11", "12"})
    {
        SCOPED_TRACE(request);
        searcher.Clear();
        searcher.Send(std::string("discover ") + request);
        ASSERT_TRUE(searcher.Await(heard + request + " key=5A01 name=lan host=" + host.Peer()));
        EXPECT_EQ(searcher.Count(heard, 300), 1u);
    }
    EXPECT_EQ(stranger.Count(heard, 0), 0u);
    EXPECT_EQ(host.Count("HandlePacket - Request (RequestId 3)", 0), 0u);
    EXPECT_EQ(host.Count("HandlePacket - Request (RequestId 11)", 0), 1u);
    QuitBoth(host, searcher);
    stranger.Send("quit");
    EXPECT_TRUE(stranger.Await("bye"));
}
} // namespace
} // namespace nimbral::sonvel

// The library's entry functions against a real engine: what they answer without the thread slot,
// without an engine, on a created engine that has not started, and on a started one (sessions
// and groups); the port tests on a loopback address of their own.
#include "nimbral/sonvel/EntryFunctions.hpp"

#include "nimbral/core/Core.hpp"
#include "nimbral/net/Socket.hpp"
#include "nimbral/product/ProductSonvelImpl_Main.hpp"
#include "nimbral/protocol/SessionDescriptor.hpp"
#include "nimbral/sonvel/ObjectEvents.hpp"
#include "nimbral/sonvel/SessionEvents.hpp"
#include "nimbral/testing/PeerManagerHost.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

namespace nimbral::sonvel
{
namespace
{
class EntryFunctionsTest : public Vorn::Testing::LeakChecked
{
protected:
    static void Pump(Core& core)
    {
        core.Update();
        core.GetHolder().GetMain().UpdateNetwork(3);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    template <class Condition>
    static bool PumpUntil(Core& core, Condition condition, int rounds = 5000)
    {
        for (int i = 0; i < rounds && !condition(); ++i)
            Pump(core);
        return condition();
    }
};

TEST_F(EntryFunctionsTest, ConstantsAndSlotNeedNoEngine)
{
    U32 major = 0;
    U32 minor = 0;
    const char* change = nullptr;
    S32 platform = 0;
    S32 build = 0;
    EXPECT_EQ(GetVersion(major, minor, change).GetCode(), EResult::Ok);
    EXPECT_EQ(GetPlatformType(platform).GetCode(), EResult::Ok);
    EXPECT_EQ(GetBuildType(build).GetCode(), EResult::Ok);
    EXPECT_EQ(major, 1u);
    EXPECT_EQ(minor, 6u);
    EXPECT_STREQ(change, "$Change: 137926 $");
    EXPECT_EQ(platform, 3);
    EXPECT_EQ(build, 2);

    // Initialize twice keeps one slot, Terminate twice is harmless.
    EXPECT_EQ(Initialize().GetCode(), EResult::Ok);
    EXPECT_EQ(Initialize().GetCode(), EResult::Ok);
    EXPECT_TRUE(IsEngineThreadBindingAttached());
    EXPECT_EQ(Terminate().GetCode(), EResult::Ok);
    EXPECT_EQ(Terminate().GetCode(), EResult::Ok);
    EXPECT_FALSE(IsEngineThreadBindingAttached());

    // Without the slot there is no current engine, even with one in the table.
    Core* core = CreateCore();
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(CreateInstance(core).GetCode(), EResult::Failed);
    EXPECT_NE(GetEngineInstanceAt(0), nullptr);
    bool created = true;
    bool started = true;
    EXPECT_EQ(IsEngineCreated(created).GetCode(), EResult::Ok);
    EXPECT_EQ(IsEngineStarted(started).GetCode(), EResult::Ok);
    EXPECT_FALSE(created);
    EXPECT_FALSE(started);
    S32 mode = -1;
    EXPECT_EQ(GetNetworkMode(mode).GetCode(), EResult::EngineNotCreated);
    EXPECT_EQ(mode, -1);
    EXPECT_EQ(DestroyInstance().GetCode(), EResult::EngineNotCreated);
    EXPECT_EQ(EngineFree(-1, 0).GetCode(), EResult::EngineNotCreated);
    object::inEvent::Refresh refresh;
    EXPECT_EQ(SonvelPostEvent(refresh, -1, 0, 0).GetCode(), EResult::Failed);

    // Select keeps its index on a refusal.
    EXPECT_EQ(SelectInstance(15).GetCode(), EResult::Ok);
    EXPECT_EQ(SelectInstance(16).GetCode(), EResult::Failed);
    EXPECT_EQ(GetCurrentEngineInstance(), 15u);
    EXPECT_EQ(SelectInstance(0).GetCode(), EResult::Ok);

    EXPECT_EQ(Initialize().GetCode(), EResult::Ok);
    EXPECT_EQ(DestroyInstance().GetCode(), EResult::Ok);
    EXPECT_EQ(DestroyInstance().GetCode(), EResult::EngineNotCreated);
    EXPECT_EQ(Terminate().GetCode(), EResult::Ok);
    core->Destroy();
}

// A caller built for another interface version is a programming error: the process stops
// before anything is created (the fourth word is never read).
TEST(EntryFunctionsDeathTest, AnotherInterfaceVersionStopsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    InterfaceVersion older;
    older.minor = 5;
    EXPECT_DEATH(CreateInstance(nullptr, older), "Nimbral interface version 1.5 is not 1.6");
    InterfaceVersion other;
    other.options = 0xFFFFFFFF;
    EXPECT_EQ(CreateInstance(nullptr, other).GetCode(), EResult::Failed);
}

// A created engine before its start, then started in session mode and in group mode.
TEST_F(EntryFunctionsTest, QueriesFollowTheEnginesStartAndItsMode)
{
    Core* core = CreateCore();
    ASSERT_NE(core, nullptr);
    CoreSettings settings;
    settings.useNetworkThread = 0;
    ASSERT_TRUE(core->Startup(settings).HasSucceeded());
    ASSERT_EQ(Initialize().GetCode(), EResult::Ok);
    ProductSonvelImpl_Main::UseAsEngineHalf();
    for (const bool groups : {false, true})
    {
        SCOPED_TRACE(groups);
        ASSERT_EQ(CreateInstance(core).GetCode(), EResult::Ok);
        auto* product = dynamic_cast<ProductSonvelImpl_Main*>(GetEngineInstance()->GetMainHalf());
        ASSERT_NE(product, nullptr);
        Testing::RecordingHandler answers;
        ASSERT_TRUE(core->GetHolder().GetMain().AddHandler(&answers).HasSucceeded());

        bool flag = false;
        EXPECT_EQ(IsEngineCreated(flag).GetCode(), EResult::Ok);
        EXPECT_TRUE(flag);
        EXPECT_EQ(IsEngineStarted(flag).GetCode(), EResult::Ok);
        EXPECT_FALSE(flag);
        S32 mode = -1;
        ASSERT_EQ(GetNetworkMode(mode).GetCode(), EResult::Ok);
        EXPECT_EQ(mode, 2);
        S32 home = 77;
        EXPECT_EQ(GetHomeSessionRefId(home).GetCode(), EResult::Failed);
        EXPECT_EQ(home, 77);
        SessionDescriptor offline;
        EXPECT_EQ(GetOfflineSessionDescriptor(offline).GetCode(), EResult::Failed);
        EXPECT_FALSE(offline.name.IsTouched());
        PeerDescriptor local;
        EXPECT_EQ(GetLocalPeerDescriptor(local).GetCode(), EResult::EngineNotCreated);
        // Nothing to shut down before the initialisation, while the release is handed to the
        // engine (which has nothing to release yet).
        EXPECT_EQ(EngineShutdown(-1, 0).GetCode(), EResult::EngineNotCreated);
        EXPECT_EQ(EngineFree(-1, 0).GetCode(), EResult::Ok);
        // Session requests are refused before the start with nothing sent; an object request is
        // handed to the engine, whose own answer is that it has not started.
        EXPECT_EQ(session::inEvent::PostRestart(3, answers.GetRefId(), 0, 0).GetCode(), EResult::Failed);
        object::inEvent::Refresh refresh;
        EXPECT_EQ(SonvelPostEvent(refresh, answers.GetRefId(), 0, 0).GetCode(), EResult::EngineNotStarted);
        PumpUntil(*core, [] { return false; }, 5);
        ASSERT_EQ(answers.events.size(), 1u);
        EXPECT_EQ(static_cast<const ResultEvent&>(*answers.events[0]).GetResult().GetCode(), EResult::EngineNotStarted);
        answers.Clear();

        engine::SEngineParamInit init;
        init.groupMode = groups;
        ASSERT_EQ(EngineInit(init, -1, 0).GetCode(), EResult::Ok);
        engine::SEngineParamStartUp parameters = Testing::PeerManagerHost::Parameters("127.0.0.2", 0xC4);
        parameters.regulatorEnabled = false;
        parameters.internetMode = 1;
        DefaultApplicationDescriptor application;
        application.applicationId.Set(0x0102030405060708ull);
        ASSERT_EQ(EngineStartUp(parameters, application, answers.GetRefId(), MakeCookie(5, 6)).GetCode(),
                  EResult::OkAsync);
        ASSERT_TRUE(PumpUntil(*core, [&] { return answers.Count<engine::resultEvent::Startup>() == 1; }));
        const auto& answer = static_cast<const ResultEvent&>(*answers.events.back());
        ASSERT_EQ(answer.GetResult().GetCode(), EResult::Ok);
        EXPECT_EQ(answer.GetOperationTag(), 5u);
        EXPECT_EQ(answer.GetUserData(), 6u);

        EXPECT_EQ(IsEngineStarted(flag).GetCode(), EResult::Ok);
        EXPECT_TRUE(flag);
        ASSERT_EQ(GetNetworkMode(mode).GetCode(), EResult::Ok);
        EXPECT_EQ(mode, 1);
        if (groups)
        {
            EXPECT_EQ(GetHomeSessionRefId(home).GetCode(), EResult::Failed);
            EXPECT_EQ(home, 77);
        }
        else
        {
            // -1 until the session layer has made the home session for the local peer.
            ASSERT_EQ(GetHomeSessionRefId(home).GetCode(), EResult::Ok);
            EXPECT_GE(home, -1);
            EXPECT_TRUE(PumpUntil(*core, [&] { return GetHomeSessionRefId(home).HasSucceeded() && home >= 0; }));
        }

        ASSERT_EQ(GetOfflineSessionDescriptor(offline).GetCode(), EResult::Ok);
        EXPECT_STREQ(offline.name.Get().CStr(), "Offline session");
        ASSERT_EQ(offline.sessionId.GetCount(), 4u);
        EXPECT_EQ(std::memcmp(offline.sessionId.GetData(), "\0\0\0\0", 4), 0);
        EXPECT_TRUE(offline.name.IsTouched());
        EXPECT_TRUE(offline.sessionId.IsTouched());
        offline.name.SetTouched(false);
        offline.sessionId.SetTouched(false);
        offline.SetTouched(false);
        ASSERT_EQ(GetOfflineSessionDescriptor(offline).GetCode(), EResult::Ok);
        EXPECT_FALSE(offline.name.IsTouched());
        EXPECT_FALSE(offline.sessionId.IsTouched());

        // The local peer once its peer manager is ready; a container of another class is refused.
        ASSERT_TRUE(PumpUntil(*core, [&] { return GetLocalPeerDescriptor(local).HasSucceeded(); }));
        EXPECT_TRUE(local.IsSamePeer(product->GetPeerManager().GetLocalPeerDescriptor()));
        SessionDescriptor wrong;
        EXPECT_EQ(GetLocalPeerDescriptor(wrong).GetCode(), EResult::Failed);

        answers.Clear();
        ASSERT_EQ(EngineShutdown(answers.GetRefId(), 0).GetCode(), EResult::OkAsync);
        ASSERT_TRUE(PumpUntil(*core, [&] { return product->GetInitState() == Actor::SHUT_DOWN; }));
        ASSERT_GE(EngineFree(answers.GetRefId(), 0).GetCode(), EResult::Ok);
        ASSERT_TRUE(PumpUntil(*core, [&] { return product->GetState() == ProductSonvelImpl_Main::STOPPED; }));
        core->GetHolder().GetMain().RemoveHandler(&answers);
        EXPECT_EQ(DestroyInstance().GetCode(), EResult::Ok);
    }
    SetEngineHalfFactory(nullptr);
    Terminate();
    core->Destroy();
}

TEST_F(EntryFunctionsTest, PortTestsTryEveryPortBelowTheEndOnly)
{
    // Three blocked ports on an address of this test's own.
    const IpAddress address("127.0.0.107", 0);
    std::unique_ptr<Socket> blockers[3];
    for (U16 i = 0; i < 3; ++i)
    {
        IpAddress at(address);
        at.SetPort(U16(7000 + i));
        blockers[i] = std::make_unique<Socket>();
        ASSERT_TRUE(blockers[i]->Open());
        ASSERT_TRUE(blockers[i]->Bind(at)) << 7000 + i;
    }
    bool free = true;
    for (const S32 kind : {0, 1, 2})
    {
        SCOPED_TRACE(kind);
        IpAddress probe(address);
        EXPECT_EQ(FindAvailablePort(probe, kind, 7000, 7003).GetCode(), EResult::Failed);
        EXPECT_EQ(probe.GetPort(), 7002);
        probe.SetPort(7001);
        EXPECT_EQ(IsPortAvailable(free, probe, kind).GetCode(), EResult::Ok);
        EXPECT_FALSE(free);
    }
    blockers[1].reset();
    IpAddress probe(address);
    EXPECT_EQ(FindAvailablePort(probe, 2, 7000, 7003).GetCode(), EResult::Ok);
    EXPECT_EQ(probe.GetPort(), 7001);
    EXPECT_EQ(IsPortAvailable(free, probe, 0).GetCode(), EResult::Ok);
    EXPECT_TRUE(free);
    // A kind it does not know is never free; first equal to end tries nothing.
    EXPECT_EQ(IsPortAvailable(free, probe, 3).GetCode(), EResult::Ok);
    EXPECT_FALSE(free);
    probe.SetPort(1234);
    EXPECT_EQ(FindAvailablePort(probe, 0, 7001, 7001).GetCode(), EResult::Failed);
    EXPECT_EQ(probe.GetPort(), 1234);
}
} // namespace
} // namespace nimbral::sonvel

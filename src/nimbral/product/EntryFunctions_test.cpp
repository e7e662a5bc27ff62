// The library's entry functions against a real engine: what they answer without the thread slot,
// without an engine, on a created engine that has not started, and on a started one (sessions
// and groups); the port tests on a loopback address of their own.
#include "nimbral/sonvel/engine/EntryFunctions.hpp"

#include "nimbral/controllers/GlobalController.hpp"
#include "nimbral/core/Core.hpp"
#include "nimbral/net/Socket.hpp"
#include "nimbral/product/ProductSonvelImpl_Main.hpp"
#include "nimbral/product/ProductSonvelImpl_Network.hpp"
#include "nimbral/protocol/SessionDescriptor.hpp"
#include "nimbral/session/Session.hpp"
#include "nimbral/session/SessionManager_Network.hpp"
#include "nimbral/sonvel/descriptors/DefaultPlayer.hpp"
#include "nimbral/sonvel/events/ObjectEvents.hpp"
#include "nimbral/sonvel/events/ObjectObserverEvents.hpp"
#include "nimbral/sonvel/events/QosEvents.hpp"
#include "nimbral/sonvel/events/SessionEvents.hpp"
#include "nimbral/sonvel/events/SessionProtocolEvents.hpp"
#include "nimbral/sonvel/events/SimulationEvents.hpp"
#include "nimbral/testing/PeerManagerHost.hpp"
#include "nimbral/transport/PeerEntryFunctions.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace nimbral::sonvel
{
namespace
{
// Drives the engine by hand from the test's thread: requests and answers move only while Pump
// runs, so a test posts a request, pumps until its effect shows, and then checks. StopAndDestroy
// ends an engine in the order its states require.
class EntryFunctionsTest : public Vorn::Testing::LeakChecked
{
protected:
    // One turn updates the main side, then the network side. The sleep lets real time pass, which
    // sockets and time-outs need. An answer that crosses between the two sides may take several
    // turns.
    static void Pump(Core& core)
    {
        core.Update();
        core.GetHolder().GetMain().UpdateNetwork(3);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The condition is tested before each turn and once more for the result, so one that already
    // holds pumps nothing and one met in the last turn still counts. It must therefore bear being
    // asked twice. The default 5000 turns last at least five seconds; a condition that is always
    // false runs exactly the given number of turns.
    template <class Condition>
    static bool PumpUntil(Core& core, Condition condition, int rounds = 5000)
    {
        for (int i = 0; i < rounds && !condition(); ++i)
            Pump(core);
        return condition();
    }
    // Shuts the started engine down, frees it and destroys the instance.
    static void StopAndDestroy(Core& core, ProductSonvelImpl_Main& product,
                               Testing::RecordingHandler& answers)
    {
        answers.Clear();
        // The order matters: the shutdown must have reached SHUT_DOWN before the engine is freed,
        // and the free must have reached STOPPED before the instance is destroyed. A failed
        // assertion returns from this helper only, and the calling test goes on with its own
        // clean-up.
        ASSERT_EQ(EngineShutdown(answers.GetRefId(), 0).GetCode(), EResult::OkAsync);
        ASSERT_TRUE(PumpUntil(core, [&] { return product.GetInitState() == Actor::SHUT_DOWN; }));
        // At least Ok is asked for, so the free may finish at once or answer that it is under way;
        // the wait that follows covers both.
        ASSERT_GE(EngineFree(answers.GetRefId(), 0).GetCode(), EResult::Ok);
        ASSERT_TRUE(PumpUntil(core, [&] { return product.GetState() == ProductSonvelImpl_Main::STOPPED; }));
        // The handler is a local object of the test, so it is taken out of the main side before it
        // can go out of scope.
        core.GetHolder().GetMain().RemoveHandler(&answers);
        EXPECT_EQ(DestroyInstance().GetCode(), EResult::Ok);
    }
};

TEST_F(EntryFunctionsTest, ConstantsAndSlotNeedNoEngine)
{
    // The outputs start with values other than the expected ones, so the checks below also show
    // that they were written.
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
    // The refusal does not mean that nothing was made: the instance stands at index 0 of the
    // table, as the next check shows. It stays there until the slot is attached again near the end
    // of the test and DestroyInstance can find it.
    EXPECT_EQ(CreateInstance(core).GetCode(), EResult::Failed);
    EXPECT_NE(GetEngineInstanceAt(0), nullptr);
    // Both flags start true, so that reading false proves the queries wrote them. These two
    // queries succeed without an engine, while the ones after them answer an error.
    bool created = true;
    bool started = true;
    EXPECT_EQ(IsEngineCreated(created).GetCode(), EResult::Ok);
    EXPECT_EQ(IsEngineStarted(started).GetCode(), EResult::Ok);
    EXPECT_FALSE(created);
    EXPECT_FALSE(started);
    // The refused query must leave its output alone, so the -1 has to survive.
    S32 mode = -1;
    EXPECT_EQ(GetNetworkMode(mode).GetCode(), EResult::EngineNotCreated);
    EXPECT_EQ(mode, -1);
    // Destroying needs the slot too. The instance in the table survives this call.
    EXPECT_EQ(DestroyInstance().GetCode(), EResult::EngineNotCreated);
    EXPECT_EQ(EngineFree(-1, 0).GetCode(), EResult::EngineNotCreated);
    object::inEvent::Refresh refresh;
    EXPECT_EQ(SonvelPostEvent(refresh, -1, 0).GetCode(), EResult::Failed);
    // The entry functions of every kind answer the same, building nothing.
    EXPECT_EQ(object::inEvent::PostRefresh(0, -1, 0).GetCode(), EResult::Failed);
    EXPECT_EQ(session::inEvent::PostRestart(3, -1, 0).GetCode(), EResult::Failed);
    EXPECT_EQ(player::inEvent::PostRemovePlayer(Vorn::Vector<U8>(), -1, 0).GetCode(), EResult::Failed);

    // Select keeps its index on a refusal.
    EXPECT_EQ(SelectInstance(15).GetCode(), EResult::Ok);
    EXPECT_EQ(SelectInstance(16).GetCode(), EResult::Failed);
    EXPECT_EQ(GetCurrentEngineInstance(), 15u);
    // Back to index 0, where the instance was created; DestroyInstance below acts on the selected
    // one.
    EXPECT_EQ(SelectInstance(0).GetCode(), EResult::Ok);

    // With the slot attached the instance is current again. The first destroy succeeds, and the
    // second finds nothing, which shows that the table entry was emptied.
    EXPECT_EQ(Initialize().GetCode(), EResult::Ok);
    EXPECT_EQ(DestroyInstance().GetCode(), EResult::Ok);
    EXPECT_EQ(DestroyInstance().GetCode(), EResult::EngineNotCreated);
    EXPECT_EQ(Terminate().GetCode(), EResult::Ok);
    // The core goes last, since the instance was created on it.
    core->Destroy();
}

// A caller built for another interface version is a programming error: the process stops
// before anything is created (the fourth word is never read).
TEST(EntryFunctionsDeathTest, AnotherInterfaceVersionStopsTheProcess)
{
    // In this style the child process runs the test binary anew up to the fatal statement instead
    // of going on from a bare fork, which is unreliable when other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    InterfaceVersion older;
    // A default InterfaceVersion carries 1.6, so only the minor number differs. The null core
    // shows the order of the checks: the version stops the process before the core could lead to a
    // refusal.
    older.minor = 5;
    EXPECT_DEATH(CreateInstance(nullptr, older), "Nimbral interface version 1.5 is not 1.6");
    InterfaceVersion other;
    // Every bit is set, yet the call comes back with an ordinary Failed instead of stopping the
    // process, so this word takes no part in the version check.
    other.options = 0xFFFFFFFF;
    EXPECT_EQ(CreateInstance(nullptr, other).GetCode(), EResult::Failed);
}

// A created engine before its start, then started in session mode and in group mode.
TEST_F(EntryFunctionsTest, QueriesFollowTheEnginesStartAndItsMode)
{
    Core* core = CreateCore();
    ASSERT_NE(core, nullptr);
    CoreSettings settings;
    // Pump runs the network side itself, so the core must not run it on a thread of its own at the
    // same time.
    settings.useNetworkThread = 0;
    ASSERT_TRUE(core->Startup(settings).HasSucceeded());
    ASSERT_EQ(Initialize().GetCode(), EResult::Ok);
    // This has to come before CreateInstance, which makes the main half that the cast in the loop
    // expects to be the product's.
    ProductSonvelImpl_Main::UseAsEngineHalf();
    // The two passes share one core, so the second also shows that a new engine can be created,
    // initialised and started after the first was freed and destroyed.
    for (const bool groups : {false, true})
    {
        SCOPED_TRACE(groups);
        ASSERT_EQ(CreateInstance(core).GetCode(), EResult::Ok);
        auto* product = dynamic_cast<ProductSonvelImpl_Main*>(GetEngineInstance()->GetMainHalf());
        ASSERT_NE(product, nullptr);
        Testing::RecordingHandler answers;
        // The handler is registered before its reference id is used, so that answers addressed to
        // that id can be delivered to it.
        ASSERT_TRUE(core->GetHolder().GetMain().AddHandler(&answers).HasSucceeded());

        // One variable serves the queries in turn: it goes from false to true for created, back to
        // false for started, and to true again after the start.
        bool flag = false;
        EXPECT_EQ(IsEngineCreated(flag).GetCode(), EResult::Ok);
        EXPECT_TRUE(flag);
        EXPECT_EQ(IsEngineStarted(flag).GetCode(), EResult::Ok);
        EXPECT_FALSE(flag);
        // The mode reads 2 on an engine that is only created and 1 once it has started, in both
        // passes.
        S32 mode = -1;
        ASSERT_EQ(GetNetworkMode(mode).GetCode(), EResult::Ok);
        EXPECT_EQ(mode, 2);
        // The 77 is a marker: a refused query must not write its output. In group mode it is
        // checked again after the start, where there is still no home session to report.
        S32 home = 77;
        EXPECT_EQ(GetHomeSessionRefId(home).GetCode(), EResult::Failed);
        EXPECT_EQ(home, 77);
        SessionDescriptor offline;
        EXPECT_EQ(GetOfflineSessionDescriptor(offline).GetCode(), EResult::Failed);
        EXPECT_FALSE(offline.name.IsTouched());
        PeerDescriptor local;
        // This query reports EngineNotCreated although the engine exists, where the two above
        // answer Failed; callers that tell the codes apart depend on that difference.
        EXPECT_EQ(GetLocalPeerDescriptor(local).GetCode(), EResult::EngineNotCreated);
        // Nothing to shut down before the initialisation, while the release is handed to the
        // engine (which has nothing to release yet).
        EXPECT_EQ(EngineShutdown(-1, 0).GetCode(), EResult::EngineNotCreated);
        EXPECT_EQ(EngineFree(-1, 0).GetCode(), EResult::Ok);
        // Session requests are refused before the start with nothing sent; an object request is
        // handed to the engine, whose own answer is that it has not started.
        EXPECT_EQ(session::inEvent::PostRestart(3, answers.GetRefId(), 0).GetCode(), EResult::Failed);
        EXPECT_EQ(player::inEvent::PostRemovePlayer(Vorn::Vector<U8>(), answers.GetRefId(), 0).GetCode(),
                  EResult::Failed);
        object::inEvent::Refresh refresh;
        EXPECT_EQ(SonvelPostEvent(refresh, answers.GetRefId(), 0).GetCode(), EResult::EngineNotStarted);
        EXPECT_EQ(object::inEvent::PostRefresh(4, answers.GetRefId(), 0).GetCode(),
                  EResult::EngineNotStarted);
        // The condition never holds, so this runs exactly five turns and gives queued answers time
        // to arrive. The result is false by design and is not checked.
        PumpUntil(
            *core, [] { return false; }, 5);
        // Only the two object requests were answered: the session and player ones queued nothing.
        ASSERT_EQ(answers.events.size(), 2u);
        for (const auto& event : answers.events)
            EXPECT_EQ(static_cast<const ResultEvent&>(*event).GetResult().GetCode(),
                      EResult::EngineNotStarted);
        answers.Clear();

        engine::SEngineParamInit init;
        // Chosen before EngineInit, which takes the mode; the queries after the start follow from
        // it.
        init.groupMode = groups;
        ASSERT_EQ(EngineInit(init, -1, 0).GetCode(), EResult::Ok);
        engine::SEngineParamStartUp parameters = Testing::PeerManagerHost::Parameters("127.0.0.2", 0xC4);
        parameters.regulatorEnabled = false;
        parameters.internetMode = 1;
        DefaultApplicationDescriptor application;
        application.applicationId.Set(0x0102030405060708ull);
        // The cookie packs an operation tag of 5 and user data of 6, which must both come back in
        // the answer. OkAsync says only that the start is under way; whether it succeeded is known
        // from the Startup event.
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
            // Right after the start the query already succeeds but may still give -1, so success
            // alone does not mean there is a session. The pumping that follows waits for a real
            // id.
            EXPECT_GE(home, -1);
            EXPECT_TRUE(
                PumpUntil(*core, [&] { return GetHomeSessionRefId(home).HasSucceeded() && home >= 0; }));
        }

        // The same descriptor was refused before the start and left untouched; now it is filled,
        // and the fields written are marked as touched.
        ASSERT_EQ(GetOfflineSessionDescriptor(offline).GetCode(), EResult::Ok);
        EXPECT_STREQ(offline.name.Get().CStr(), "Offline session");
        ASSERT_EQ(offline.sessionId.GetCount(), 4u);
        EXPECT_EQ(std::memcmp(offline.sessionId.GetData(), "\0\0\0\0", 4), 0);
        EXPECT_TRUE(offline.name.IsTouched());
        EXPECT_TRUE(offline.sessionId.IsTouched());
        // With the marks cleared, the same query writes equal values and must leave them cleared:
        // a field counts as touched when its value changes, not whenever it is assigned.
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

        // Each pass removes its engine, so that the next CreateInstance finds the index empty and
        // the handler can end with the pass.
        StopAndDestroy(*core, *product, answers);
    }
    // The maker belongs to the process, not to the engine, so it is reset to keep it from reaching
    // the tests that run later.
    SetEngineHalfFactory(nullptr);
    Terminate();
    core->Destroy();
}

// A game starts the library as documented, installing nothing itself: the global controller
// creates the engine through the public CreateInstance, whose main half is then the product's, and
// starts it; the start succeeds and the engine runs until the controller stops and frees it. A
// maker of main halves installed before is kept.
TEST_F(EntryFunctionsTest, TheDocumentedStartRunsTheEngine)
{
    // Removes a maker that an earlier test may have left, so that the product's main half found
    // below can only come from the library's own start.
    SetEngineHalfFactory(nullptr);
    Core* core = CreateCore();
    ASSERT_NE(core, nullptr);
    CoreSettings settings;
    settings.useNetworkThread = 0;
    ASSERT_TRUE(core->Startup(settings).HasSucceeded());
    {
        // The controller and the relayer both work with the core, so they live in an inner block
        // that ends before the core is destroyed.
        GlobalController global;
        ResultRelayer relayer(*core);
        Vorn::List<ChannelLevelEntry> levels;
        ASSERT_EQ(global.Initialize(core, nullptr, 1, levels).GetCode(), EResult::Ok);
        engine::SEngineParamInit init;
        ASSERT_GE(global.CreateEngine(relayer, core, init, nullptr, 1, levels).GetCode(), EResult::Ok);
        // The same relayer carries the result of each step, so a step is pumped to its result
        // before the next request is made.
        ASSERT_TRUE(PumpUntil(*core, [&] { return relayer.HasResult(); }));
        EXPECT_EQ(relayer.GetResult().GetCode(), EResult::Ok);
        ASSERT_NE(GetEngineInstance(), nullptr);
        // This test never calls UseAsEngineHalf, so a successful cast shows that creating the
        // engine supplied the product's half.
        auto* product = dynamic_cast<ProductSonvelImpl_Main*>(GetEngineInstance()->GetMainHalf());
        ASSERT_NE(product, nullptr);
        EXPECT_TRUE(global.IsEngineInitialised());

        engine::SEngineParamStartUp parameters = Testing::PeerManagerHost::Parameters("127.0.0.2", 0xC5);
        parameters.regulatorEnabled = false;
        DefaultApplicationDescriptor application;
        application.applicationId.Set(0x0102030405060708ull);
        ASSERT_GE(global.StartEngine(relayer, application, parameters).GetCode(), EResult::Ok);
        ASSERT_TRUE(PumpUntil(*core, [&] { return relayer.HasResult(); }));
        EXPECT_EQ(relayer.GetResult().GetCode(), EResult::Ok);
        // The start is checked from both sides: the controller's own flag and the public query
        // have to agree.
        EXPECT_TRUE(global.IsEngineStarted());
        bool started = false;
        EXPECT_EQ(IsEngineStarted(started).GetCode(), EResult::Ok);
        EXPECT_TRUE(started);
        // The RUNNING state may come some turns after the start's result, so it is pumped for
        // rather than read at once.
        EXPECT_TRUE(PumpUntil(*core, [&] { return product->GetState() == ProductSonvelImpl_Main::RUNNING; }));

        // Taken down in the reverse order of the start: stop, destroy, tear down. Destroying
        // through the controller also empties the table, so no DestroyInstance call is needed
        // here.
        ASSERT_GE(global.StopEngine(relayer).GetCode(), EResult::Ok);
        ASSERT_TRUE(PumpUntil(*core, [&] { return relayer.HasResult(); }));
        EXPECT_FALSE(global.IsEngineStarted());
        ASSERT_GE(global.DestroyEngine(relayer).GetCode(), EResult::Ok);
        ASSERT_TRUE(PumpUntil(*core, [&] { return relayer.HasResult(); }));
        EXPECT_EQ(GetEngineInstance(), nullptr);
        EXPECT_EQ(global.Teardown().GetCode(), EResult::Ok);
    }

    // Another maker installed first stays the maker.
    ASSERT_EQ(Initialize().GetCode(), EResult::Ok);
    // The maker gives a plain EngineHalf, so the failed cast below shows that CreateInstance did
    // not put the product's half in its place. The check for a half that is not null rules out
    // that the cast failed because there was none.
    SetEngineHalfFactory([](Engine&) noexcept -> EngineHalf* { return NewObject<EngineHalf>(); });
    ASSERT_EQ(CreateInstance(core).GetCode(), EResult::Ok);
    EXPECT_EQ(dynamic_cast<ProductSonvelImpl_Main*>(GetEngineInstance()->GetMainHalf()), nullptr);
    EXPECT_NE(GetEngineInstance()->GetMainHalf(), nullptr);
    EXPECT_EQ(DestroyInstance().GetCode(), EResult::Ok);
    SetEngineHalfFactory(nullptr);
    Terminate();
    core->Destroy();
}

// Each request entry function on a started engine in session mode: its request reaches the
// module that acts on it, whose answer the requester gets (or whose effect the engine shows);
// unknown sessions, peers, requests and the wrong state are answered as failures.
TEST_F(EntryFunctionsTest, RequestsReachTheModulesThatActOnThem)
{
    // The rows below look for the modules' lines in this log. It is declared before the core,
    // which writes to it, and so outlives it.
    Testing::CapturedLog log;
    Core* core = CreateCore();
    ASSERT_NE(core, nullptr);
    CoreSettings settings;
    settings.useNetworkThread = 0;
    settings.logOutput = log.output;
    settings.defaultLogLevel = 3;
    ASSERT_TRUE(core->Startup(settings).HasSucceeded());
    ASSERT_EQ(Initialize().GetCode(), EResult::Ok);
    ProductSonvelImpl_Main::UseAsEngineHalf();
    ASSERT_EQ(CreateInstance(core).GetCode(), EResult::Ok);
    auto* product = dynamic_cast<ProductSonvelImpl_Main*>(GetEngineInstance()->GetMainHalf());
    ASSERT_NE(product, nullptr);
    Testing::RecordingHandler answers;
    ASSERT_TRUE(core->GetHolder().GetMain().AddHandler(&answers).HasSucceeded());
    OwnedDataContainer::FileClass<DefaultPlayer>();

    ASSERT_EQ(EngineInit(engine::SEngineParamInit(), -1, 0).GetCode(), EResult::Ok);
    engine::SEngineParamStartUp parameters = Testing::PeerManagerHost::Parameters("127.0.0.2", 0xC5);
    parameters.regulatorEnabled = false;
    parameters.internetMode = 1;
    DefaultApplicationDescriptor application;
    application.applicationId.Set(0x0102030405060709ull);
    ASSERT_EQ(EngineStartUp(parameters, application, answers.GetRefId(), 0).GetCode(), EResult::OkAsync);
    ASSERT_TRUE(PumpUntil(*core, [&] { return answers.Count<engine::resultEvent::Startup>() == 1; }));
    S32 home = -1;
    // The home session is made some turns after the start. It has to exist before the arena, so
    // that the two ids can be told apart.
    ASSERT_TRUE(PumpUntil(*core, [&] { return GetHomeSessionRefId(home).HasSucceeded() && home >= 0; }));

    // A session this peer hosts, beside the home session.
    SessionDescriptor arenaDescriptor;
    arenaDescriptor.name.Set("arena");
    answers.Clear();
    // Posting answers only that the creation is under way; the new session's id comes with the
    // Create event, from which the rows take it.
    ASSERT_EQ(session::inEvent::PostCreate(arenaDescriptor, -1, -1, answers.GetRefId(), 1).GetCode(),
              EResult::OkAsync);
    ASSERT_TRUE(PumpUntil(*core, [&] { return answers.Count<session::resultEvent::Create>() == 1; }));
    const S32 arena = static_cast<const session::resultEvent::Create&>(*answers.events.back()).sessionRefId;
    ASSERT_GE(arena, 0);
    ASSERT_NE(arena, home);
    session::SessionManager_Network* sessions = product->GetNetwork().GetSessionManager();
    ASSERT_NE(sessions, nullptr);
    // The network side's own session is read directly, which works because the test's thread runs
    // that side too. The pointer is used up to the end of the rows, and no row removes the arena.
    const session::Session* arenaSession = sessions->FindSession(arena);
    ASSERT_NE(arenaSession, nullptr);
    const S32 self = arenaSession->GetLocalPeerId();

    CopyableContainer<PeerDescriptor> stranger;
    stranger.address.Set(IpAddress("127.0.0.9", 7000));
    SessionKey strangerSession;
    strangerSession.PushBack(0xAB);
    Vorn::Vector<S32> order;
    order.PushBack(self);
    DefaultPlayer small;
    small.name.Set("Ada");
    // The name alone has 150 characters, which puts this player past the 100 bytes allowed for
    // ping reply data; the small one fits.
    DefaultPlayer large;
    large.name.Set(std::string(150, 'x').c_str());
    const Vorn::Vector<U8> playerId = []
    {
        Vorn::Vector<U8> id;
        id.PushBack(0xA0);
        id.PushBack(0x01);
        return id;
    }();
    const NameId towers("Towers");
    namespace si = session::inEvent;
    namespace pi = player::inEvent;
    namespace oo = objectObserver::inEvent;
    // The handler is the requester in every row, and in some rows also the object that later
    // notifications go to.
    const S32 to = answers.GetRefId();
    // The request is under way: no answer yet.
    constexpr S32 PENDING = 12345;
    // The module answers as it does today; only the way there is checked.
    constexpr S32 ANY = 12346;
    // The rows run in order on one engine and build on each other. The second ticket is refused
    // because the first is pending, and the withdrawal succeeds for the same reason; the repeated
    // observer needs the one added before it, and the second removal the first. A new row must not
    // disturb the state that later rows count on. The functions capture the locals above by
    // reference, so those must stay alive.
    const struct
    {
        const char* name;
        // Posts the request with the given tag packed in its cookie, and returns the immediate
        // answer, which is separate from the event that follows.
        std::function<EResult(U32 tag)> post;
        // The result code the event must carry, or one of the two markers above, which are told
        // apart from codes by their value.
        S32 answered;
        // A line the module that acted writes ("" for none).
        std::string line;
    } rows[] = {
        {"kick, unknown session",
         [&](U32 t) { return si::PostKick(77, 5, "Kicked", NameId("KICKED"), to, MakeCookie(t, 0)); },
         EResult::Failed, "SessionManager_Network::OnKick - Session does not exist. (SessionRefId 77)."},
        {"kick, unknown peer",
         [&](U32 t) { return si::PostKick(arena, 5, "Kicked", NameId("KICKED"), to, MakeCookie(t, 0)); },
         EResult::Failed, ""},
        {"kick, the local peer",
         [&](U32 t) { return si::PostKick(arena, self, "", NameId(), to, MakeCookie(t, 0)); },
         EResult::NeighboursOnly, ""},
        {"descriptor, unknown session",
         [&](U32 t) { return si::PostChangeSessionDescriptor(77, arenaDescriptor, to, MakeCookie(t, 0)); },
         EResult::Failed,
         "SessionManager_Network::OnChangeSessionDescriptor - Session does not exist. (SessionRefId 77)."},
        {"accept an unknown ticket request",
         [&](U32 t) { return si::PostAcceptTicketRequest(arena, stranger, nullptr, to, MakeCookie(t, 0)); },
         EResult::Failed, ""},
        {"refuse an unknown ticket request",
         [&](U32 t) {
             return si::PostRefuseTicketRequest(arena, stranger, "Full", NameId("FULL"), to,
                                                MakeCookie(t, 0));
         },
         EResult::Failed, ""},
        {"withdraw a ticket never requested",
         [&](U32 t) { return si::PostRemoveTicket(arena, stranger, strangerSession, to, MakeCookie(t, 0)); },
         EResult::Failed, ""},
        // The arena's group (this peer) asks the destination's host, which the session sets out to
        // reach; the answer waits for that host.
        {"ticket by id",
         [&](U32 t) {
             // The small player travels along as the request's user data. No answer may arrive
             // within the turns given to this row, since the host has not been reached.
             return si::PostRequestTicketSessionId(arena, stranger, strangerSession, 9, &small, to,
                                                   MakeCookie(t, 0));
         },
         PENDING, "Requesting ticket (SessionId ab)(PeerDescriptorId 127.0.0.9:7000 GUID=)"},
        {"a second ticket from the same host",
         [&](U32 t)
         {
             // The destination and session key are those of the pending ticket, which makes this a
             // duplicate even though the user data is null.
             return si::PostRequestTicketSessionId(arena, stranger, strangerSession, 9, nullptr, to,
                                                   MakeCookie(t, 0));
         },
         EResult::Failed, "Requesting ticket - ticket already exist. (SessionId ab)"},
        {"withdraw the pending ticket",
         [&](U32 t) { return si::PostRemoveTicket(arena, stranger, strangerSession, to, MakeCookie(t, 0)); },
         EResult::Ok, "Remove TicketRequest."},
        {"ticket by reference, unknown target",
         [&](U32 t) { return si::PostRequestTicketSessionRefId(arena, 77, &small, to, MakeCookie(t, 0)); },
         EResult::Failed, ""},
        {"ticket by reference, unknown session",
         [&](U32 t) { return si::PostRequestTicketSessionRefId(77, arena, nullptr, to, MakeCookie(t, 0)); },
         EResult::Failed,
         "SessionManager_Network::OnRequestTicket - Session does not exist. (SessionRefId 77)."},
        {"refuse candidacy outside a migration",
         [&](U32 t) { return si::PostRefuseHostCandidacy(arena, to, MakeCookie(t, 0)); }, EResult::Ok,
         "Host candidacy refuse ignored. Not in host migration."},
        {"candidates outside a migration",
         [&](U32 t)
         { return si::PostSetHostCandidacySessionPeerIdVector(arena, order, to, MakeCookie(t, 0)); },
         EResult::Ok, "Host candidacy SetHostCandidacySessionPeerIdVector ignored. Not in host migration."},
        {"refuse candidacy, unknown session",
         [&](U32 t) { return si::PostRefuseHostCandidacy(77, to, MakeCookie(t, 0)); }, EResult::Failed,
         "SessionManager_Network::OnRefuseHostCandidacy - Session does not exist. (SessionRefId 77)."},
        {"refuse an unknown join request",
         [&](U32 t)
         {
             // No join request 21 was ever made, and the descriptor is empty. The line is still
             // expected, as it shows that the event reached the player module before it failed.
             return pi::PostRefuseJoinRequest(arena, PeerDescriptor(), 21, "Full", NameId("REFUSED"), to,
                                              MakeCookie(t, 0));
         },
         EResult::Failed,
         "PlayerManager_Network::NetInvoke - netEvent.IsA<player::inEvent::RefuseJoinRequest> "},
        {"refuse a player nobody asked for",
         [&](U32 t) {
             // Unlike the unknown join request above, refusing an add-player request that does not
             // exist counts as done: Ok, not Failed.
             return pi::PostRefuseAddPlayerRequest(playerId, arena, "Banned", NameId("BANNED"), to,
                                                   MakeCookie(t, 0));
         },
         EResult::Ok,
         "PlayerManager_Network::NetInvoke - netEvent.IsA<player::inEvent::RefuseAddPlayerRequest> "},
        {"join an unknown session",
         [&](U32 t)
         { return pi::PostRequestJoinSessionRefId(arena, 77, &small, false, to, to, MakeCookie(t, 0)); },
         EResult::Failed,
         "Player: OnRequestJoin (Source SessionRefId " + std::to_string(arena) +
             ", Destination SessionRefId 77)."},
        {"NAT type", [&](U32 t) { return peer::inEvent::PostSetNATType(3, to, MakeCookie(t, 0)); },
         EResult::Ok, "PeerManager_Network::NetInvoke - netEvent.IsA<peer::inEvent::SetNATType> "},
        {"round-trip handler",
         [&](U32 t) { return peer::inEvent::PostSetRttHandler(to, to, MakeCookie(t, 0)); }, EResult::Ok,
         "PeerManager_Network::NetInvoke - netEvent.IsA<peer::inEvent::SetRttHandler> "},
        {"ping reply data",
         [&](U32 t) { return QOS::inEvent::PostSetPingReplyUserData(&small, to, MakeCookie(t, 0)); },
         EResult::Ok, "PeerManager_Network::NetInvoke - netEvent.IsA<QOS::inEvent::SetPingReplyUserData> "},
        {"ping reply data beyond 100 bytes",
         [&](U32 t) { return QOS::inEvent::PostSetPingReplyUserData(&large, to, MakeCookie(t, 0)); },
         EResult::Failed, ""},
        {"observer",
         [&](U32 t) { return oo::PostAddGroupObserver(arena, towers, 1, to, to, MakeCookie(t, 0)); },
         EResult::Ok,
         "ObjectManager_Main::AddObjectGroupObserver (ObjectGroupType Towers)(ObjectGroupInstanceId 1)"},
        {"observer, unknown session",
         [&](U32 t) { return oo::PostAddGroupObserver(77, towers, 1, to, to, MakeCookie(t, 0)); },
         EResult::Failed, ""},
        {"the same observer again",
         [&](U32 t) { return oo::PostAddGroupObserver(arena, towers, 1, to, to, MakeCookie(t, 0)); },
         EResult::Failed, ""},
        {"observer removed",
         [&](U32 t) { return oo::PostRemoveGroupObserver(arena, towers, 1, to, to, MakeCookie(t, 0)); },
         EResult::Ok,
         "ObjectManager_Main::RemoveObjectGroupObserver (objectGroupType Towers)(objectGroupInstance 1)"},
        {"observer removed twice",
         [&](U32 t) { return oo::PostRemoveGroupObserver(arena, towers, 1, to, to, MakeCookie(t, 0)); },
         EResult::ObjectObserverAlreadyRemoved, ""},
        // The stream packer hands it to the engine's simulation side.
        {"camera state handler",
         [&](U32 t) { return simulation::inEvent::PostSetCameraStateHandler(to, to, MakeCookie(t, 0)); }, ANY,
         "StreamPacker_Main::NetInvoke - netEvent.IsA<simulation::inEvent::Event> "},
        // Last: the arena is renamed, its descriptor taken whole.
        {"descriptor",
         [&](U32 t)
         {
             // Starts from a copy of the session's current descriptor, so that only the name
             // differs in what is sent.
             SessionDescriptor renamed;
             renamed.AssignFrom(arenaSession->GetSessionDescriptor());
             renamed.name.Set("renamed");
             return si::PostChangeSessionDescriptor(arena, renamed, to, MakeCookie(t, 0));
         },
         EResult::Ok, ""},
    };
    // Each row takes the next tag, 101 for the first, so an answer that arrives late for an
    // earlier row, such as the pending ticket, is not counted for the current one.
    U32 tag = 100;
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        answers.Clear();
        ++tag;
        // A request that fails here must fail with the code the row expects. PENDING equals no
        // such code, so a ticket refused at once fails its row too.
        const EResult posted = row.post(tag);
        // A request refused at once is answered with the same code.
        if (posted.HasFailed() && row.answered != ANY)
        {
            EXPECT_EQ(posted.GetCode(), row.answered);
        }
        // The answers to this request (a module may also notify the handler of other things).
        const auto answered = [&]
        {
            // Collected anew on each call, since more events may have arrived. The pointers are
            // those the handler holds, so they are used only until the next Clear. The type is
            // tested before the cast because other events may come as well.
            std::vector<const ResultEvent*> found;
            for (const Event* event : answers.events)
                if (IsA<ResultEvent>(*event) && event->GetOperationTag() == tag)
                    found.push_back(static_cast<const ResultEvent*>(event));
            return found;
        };
        if (row.answered == PENDING)
            PumpUntil(
                *core, [] { return false; }, 20);
        else
        {
            // Up to 500 turns for the first answer. An ANY row waits as well: its code is not
            // checked, but an answer has to come.
            ASSERT_TRUE(PumpUntil(
                *core, [&] { return !answered().empty(); }, 500));
            // Exactly one answer, also after the other thread's side has had its turn.
            PumpUntil(
                *core, [] { return false; }, 20);
        }
        const std::vector<const ResultEvent*> found = answered();
        if (row.answered == PENDING)
        {
            EXPECT_TRUE(found.empty());
        }
        else if (row.answered != ANY)
        {
            // Exactly one answer is required before the first is read, so neither a missing nor a
            // doubled one passes.
            ASSERT_EQ(found.size(), 1u);
            EXPECT_EQ(found[0]->GetResult().GetCode(), row.answered);
        }
        if (!row.line.empty())
        {
            // The log is not cleared between rows, so a row's line must be one that no earlier row
            // could have written.
            EXPECT_TRUE(log.Contains(row.line)) << row.line;
        }
    }
    // What the engine shows afterwards.
    EXPECT_TRUE(arenaSession->GetSessionDescriptor().name.Get() == "renamed");
    // The network side's local descriptor, which goes to the peers, carries the NAT type, and so
    // does the engine's local-peer query on the main side.
    EXPECT_EQ(product->GetNetwork().GetPeerManager().GetLocalPeerDescriptor().natType.Get(), 3u);
    // The 3 checked here is the value posted by the NAT type row, read this time through the
    // public query.
    PeerDescriptor local;
    ASSERT_EQ(GetLocalPeerDescriptor(local).GetCode(), EResult::Ok);
    EXPECT_EQ(local.natType.Get(), 3u);
    EXPECT_TRUE(local.IsSamePeer(product->GetNetwork().GetPeerManager().GetLocalPeerDescriptor()));

    StopAndDestroy(*core, *product, answers);
    SetEngineHalfFactory(nullptr);
    Terminate();
    core->Destroy();
}

TEST_F(EntryFunctionsTest, PortTestsTryEveryPortBelowTheEndOnly)
{
    // Three blocked ports on an address of this test's own.
    const IpAddress address("127.0.0.107", 0);
    // Held by pointer so that a single blocker can be closed in the middle of the test. No engine
    // or slot is set up here, so the port functions have to work without one.
    std::unique_ptr<Socket> blockers[3];
    for (U16 i = 0; i < 3; ++i)
    {
        IpAddress at(address);
        // Takes 7000, 7001 and 7002, which is the whole range searched below, as its end of 7003
        // is excluded.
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
        // The failed search leaves the last port it tried in the address: 7002, not the end and
        // not the original 0.
        EXPECT_EQ(FindAvailablePort(probe, kind, 7000, 7003).GetCode(), EResult::Failed);
        EXPECT_EQ(probe.GetPort(), 7002);
        probe.SetPort(7001);
        // Ok means only that the question was answered; whether the port is free is in the flag. A
        // caller has to look at both.
        EXPECT_EQ(IsPortAvailable(free, probe, kind).GetCode(), EResult::Ok);
        EXPECT_FALSE(free);
    }
    // Frees the middle port alone. The search finds 7000 taken, succeeds at 7001 and stops there.
    blockers[1].reset();
    IpAddress probe(address);
    EXPECT_EQ(FindAvailablePort(probe, 2, 7000, 7003).GetCode(), EResult::Ok);
    EXPECT_EQ(probe.GetPort(), 7001);
    EXPECT_EQ(IsPortAvailable(free, probe, 0).GetCode(), EResult::Ok);
    EXPECT_TRUE(free);
    // A kind it does not know is never free; first equal to end tries nothing.
    EXPECT_EQ(IsPortAvailable(free, probe, 3).GetCode(), EResult::Ok);
    EXPECT_FALSE(free);
    // Another marker: with an empty range no port is tried, so the address keeps 1234, unlike the
    // failed search above, which changed it.
    probe.SetPort(1234);
    EXPECT_EQ(FindAvailablePort(probe, 0, 7001, 7001).GetCode(), EResult::Failed);
    EXPECT_EQ(probe.GetPort(), 1234);
}
} // namespace
} // namespace nimbral::sonvel

#include "nimbral/controllers/ActorHandler.hpp"
#include "nimbral/controllers/OperationTracker.hpp"
#include "nimbral/controllers/ResultRelayer.hpp"
#include "nimbral/core/Core.hpp"
#include "nimbral/sonvel/engine/SEngineParamStartUp.hpp"

#include "vorn/testing/LeakChecked.hpp"

#include <string>
#include <vector>

namespace nimbral
{
namespace
{
using ControllersTest = Vorn::Testing::LeakChecked;

// A core without the network thread, started for the scope; results are delivered by Update.
struct ControllersCore
{
    ControllersCore() : core(CreateCore())
    {
        CoreSettings settings;
        settings.useNetworkThread = 0;
        started = core && core->Startup(settings).GetCode() == EResult::Ok;
    }
    ~ControllersCore() { core->Destroy(); }
    // Posts a result event to the handler and delivers it.
    EResult Deliver(S32 target, S32 code, U32 tag = 0, U32 userData = 0)
    {
        ResultEvent event(code, MakeCookie(tag, userData));
        const EResult posted = core->GetHolder().Invoke(&event, target);
        core->Update();
        return posted;
    }
    Core* core;
    bool started = false;
};

// Records the life-cycle calls it receives; each answer can be set.
class ControllersRecorder : public Controller
{
public:
    EResult OnEvent(Event&) noexcept override { return EResult::Ok; }
    std::string calls;
    S32 initAnswer = EResult::Ok;
    S32 registerAnswer = EResult::Ok;
    S32 shutdownAnswer = EResult::Ok;
    S32 teardownAnswer = EResult::Ok;

protected:
    EResult OnInitialize(void*) noexcept override { return Call("I", initAnswer); }
    EResult OnRegister(IProductParamStartup*) noexcept override { return Call("R", registerAnswer); }
    EResult OnShutdown() noexcept override { return Call("S", shutdownAnswer); }
    EResult OnTeardown() noexcept override { return Call("T", teardownAnswer); }
    EResult OnUpdate() noexcept override { return Call("U", EResult::Ok); }

private:
    EResult Call(const char* name, S32 answer)
    {
        calls += name;
        return answer;
    }
};

TEST_F(ControllersTest, LifeCycleRunsEachStepOnceAndKeepsItsFailures)
{
    ControllersCore scope;
    Core* core = scope.core;
    int context = 0;
    {
        ControllersRecorder recorder;
        EXPECT_EQ(recorder.Init(core, nullptr, nullptr, &context).GetCode(), EResult::Ok);
        EXPECT_EQ(recorder.Init(core, nullptr, nullptr, nullptr).GetCode(), EResult::Ok);
        EXPECT_EQ(recorder.GetContext(), &context);
        // Never started: teardown skips the shutdown and clears what Init stored.
        EXPECT_EQ(recorder.Teardown().GetCode(), EResult::Ok);
        EXPECT_EQ(recorder.calls, "IT");
        EXPECT_EQ(recorder.GetCore(), nullptr);
        EXPECT_EQ(recorder.GetContext(), nullptr);
        EXPECT_FALSE(recorder.IsInitialised());
    }
    {
        ControllersRecorder recorder;
        recorder.initAnswer = EResult::Failed;
        recorder.registerAnswer = EResult::OkAsync;
        EXPECT_EQ(recorder.Init(core, nullptr, nullptr, nullptr).GetCode(), EResult::Failed);
        // A failed step still counts as done.
        EXPECT_EQ(recorder.Init(core, nullptr, nullptr, nullptr).GetCode(), EResult::Ok);
        EXPECT_EQ(recorder.Startup(nullptr).GetCode(), EResult::OkAsync);
        EXPECT_EQ(recorder.Startup(nullptr).GetCode(), EResult::Ok);
        recorder.Update();
        recorder.shutdownAnswer = EResult::Failed;
        recorder.teardownAnswer = EResult::Ok;
        // The shutdown failure stays the answer although the teardown runs and succeeds.
        EXPECT_EQ(recorder.Teardown().GetCode(), EResult::Failed);
        EXPECT_EQ(recorder.calls, "IRUST");
        EXPECT_FALSE(recorder.IsStarted());
        EXPECT_FALSE(recorder.IsInitialised());
        EXPECT_EQ(recorder.GetCore(), nullptr);
    }
    {
        ControllersRecorder recorder;
        recorder.Init(core, nullptr, nullptr, nullptr);
        recorder.Startup(nullptr);
        recorder.teardownAnswer = EResult::UnexpectedInitState;
        EXPECT_EQ(recorder.Shutdown().GetCode(), EResult::Ok);
        EXPECT_EQ(recorder.Shutdown().GetCode(), EResult::Ok);
        EXPECT_EQ(recorder.Teardown().GetCode(), EResult::UnexpectedInitState);
        EXPECT_EQ(recorder.calls, "IRST");
    }
}

TEST_F(ControllersTest, StartupTakesTheKeyBlockOfTheEngineParameters)
{
    struct Case
    {
        U32 keyLength;
        U32 expected;
    };
    // A length beyond the 64-byte block takes the block only.
    for (const Case& c : {Case{3, 3}, Case{64, 64}, Case{200, 64}, Case{0, 0}})
    {
        sonvel::engine::SEngineParamStartUp parameters;
        for (U32 i = 0; i < parameters.KEY_BLOCK_SIZE; ++i)
            parameters.key[i] = U8(i + 1);
        parameters.keyLength = c.keyLength;
        ControllersRecorder recorder;
        EXPECT_EQ(recorder.Startup(&parameters).GetCode(), EResult::Ok);
        ASSERT_EQ(recorder.GetStartupKey().Count(), c.expected) << c.keyLength;
        for (U32 i = 0; i < c.expected; ++i)
            EXPECT_EQ(recorder.GetStartupKey().Data()[i], U8(i + 1));
        EXPECT_EQ(recorder.calls, "R");
    }
    // Parameters of another kind leave the key empty and still register.
    IProductParamStartup other;
    ControllersRecorder recorder;
    EXPECT_EQ(recorder.Startup(&other).GetCode(), EResult::Ok);
    EXPECT_EQ(recorder.GetStartupKey().Count(), 0u);
    EXPECT_EQ(recorder.calls, "R");
}

// Counts the events forwarded to it and answers a set code.
class ControllersTarget : public Handler
{
public:
    EResult OnEvent(Event& event) noexcept override
    {
        codes.push_back(static_cast<ResultEvent&>(event).GetResult().GetCode());
        return answer;
    }
    std::vector<S32> codes;
    S32 answer = EResult::OkAsync;
};

struct ControllersCompletion
{
    static void First(ResultRelayer& relayer, void* self)
    {
        static_cast<ControllersCompletion*>(self)->seen.push_back(
            "first:" + std::to_string(relayer.GetResult().GetCode()));
    }
    static void Second(ResultRelayer&, void* self)
    {
        static_cast<ControllersCompletion*>(self)->seen.push_back("2");
    }
    std::vector<std::string> seen;
};

TEST_F(ControllersTest, RelayerHoldsForwardsAndCompletes)
{
    ControllersCore scope;
    ASSERT_TRUE(scope.started);
    ControllersTarget target;
    ControllersCompletion completion;
    S32 oldId = -1;
    {
        ResultRelayer relayer(*scope.core);
        oldId = relayer.GetRefId();
        ASSERT_NE(relayer.GetRefId(), -1);
        EXPECT_EQ(relayer.GetResult().GetCode(), EResult::ResultEventNotAvailable);

        relayer.SetCompletionCallback(&ControllersCompletion::First, &completion);
        relayer.SetCompletionCallback(&ControllersCompletion::Second, &completion);
        relayer.Arm(&target);
        ASSERT_EQ(scope.Deliver(relayer.GetRefId(), -999976, 7, 9).GetCode(), EResult::OkAsync);
        EXPECT_EQ(relayer.GetResult().GetCode(), -999976);
        EXPECT_EQ(relayer.GetOperationTag(), 7u);
        EXPECT_EQ(relayer.GetUserData(), 9u);
        EXPECT_EQ(target.codes, std::vector<S32>{-999976});
        EXPECT_EQ(completion.seen, std::vector<std::string>{"first:-999976"});

        // The target's answer is the relayer's; anything but a result is refused and changes nothing.
        ResultEvent direct(EResult::Ok, 0);
        EXPECT_EQ(relayer.OnEvent(direct).GetCode(), EResult::OkAsync);
        Event plain;
        EXPECT_EQ(relayer.OnEvent(plain).GetCode(), EResult::Failed);
        EXPECT_EQ(relayer.GetResult().GetCode(), EResult::Ok);
        EXPECT_EQ(completion.seen.size(), 2u);

        // Without a target the result is only held.
        relayer.Arm(nullptr);
        EXPECT_FALSE(relayer.HasResult());
        ResultEvent second(EResult::OkAsync, 0);
        EXPECT_EQ(relayer.OnEvent(second).GetCode(), EResult::Ok);
        EXPECT_EQ(relayer.GetResult().GetCode(), EResult::OkAsync);
        EXPECT_EQ(target.codes.size(), 2u);
    }
    // The relayer took itself out of the core: its slot's next user is not reached by the old id.
    ResultRelayer next(*scope.core);
    next.Arm(&target);
    scope.Deliver(oldId, EResult::Ok);
    EXPECT_EQ(target.codes.size(), 2u);
    EXPECT_FALSE(next.HasResult());
}

// A registered target that its owner removes and destroys while a request is outstanding: its
// storage then holds another handler, which the late result must not reach.
TEST_F(ControllersTest, RelayerLetsARemovedTargetGo)
{
    ControllersCore scope;
    ASSERT_TRUE(scope.started);
    alignas(ControllersTarget) unsigned char storage[sizeof(ControllersTarget)];
    auto* target = new (storage) ControllersTarget;
    ASSERT_EQ(scope.core->AddHandler(target, __FILE__, __LINE__).GetCode(), EResult::Ok);
    ResultRelayer relayer(*scope.core);
    relayer.Arm(target);
    EXPECT_EQ(relayer.GetTarget(), target);
    scope.Deliver(relayer.GetRefId(), -999976);
    EXPECT_EQ(target->codes, std::vector<S32>{-999976});

    scope.core->RemoveHandler(target);
    target->~ControllersTarget();
    auto* occupant = new (storage) ControllersTarget;
    ControllersCompletion completion;
    relayer.SetCompletionCallback(&ControllersCompletion::First, &completion);
    scope.Deliver(relayer.GetRefId(), EResult::Failed);
    EXPECT_TRUE(occupant->codes.empty());
    EXPECT_EQ(relayer.GetTarget(), nullptr);
    // The result is still kept and reported: the waiting caller ends as it would with a target.
    EXPECT_EQ(relayer.GetResult().GetCode(), EResult::Failed);
    EXPECT_EQ(completion.seen, std::vector<std::string>{"first:" + std::to_string(EResult::Failed)});
    occupant->~ControllersTarget();
}

class ControllersClock : public MillisecondClock
{
public:
    U32 GetElapsedMilliseconds() const noexcept override { return now; }
    U32 now = 0;
};

struct ControllersTrackerLog
{
    static void Started(const char* name, ResultRelayer&, U32 elapsed, void* self)
    {
        static_cast<ControllersTrackerLog*>(self)->lines.push_back(std::string("start ") + name + " " +
                                                                   std::to_string(elapsed));
    }
    static void Finished(const char* name, ResultRelayer& relayer, U32 elapsed, void* self)
    {
        static_cast<ControllersTrackerLog*>(self)->lines.push_back(
            std::string("end ") + name + " " + std::to_string(elapsed) + " " +
            std::to_string(relayer.GetResult().GetCode()));
    }
    std::vector<std::string> lines;
};

struct ControllersTrackerScope
{
    explicit ControllersTrackerScope(ControllersCore& scope) : tracker(&clock)
    {
        tracker.startedCallback = &ControllersTrackerLog::Started;
        tracker.finishedCallback = &ControllersTrackerLog::Finished;
        tracker.userData = &log;
        tracker.Init(scope.core, nullptr, nullptr, nullptr);
        tracker.Startup(nullptr);
    }
    ControllersClock clock;
    ControllersTrackerLog log;
    OperationTracker tracker;
};

TEST_F(ControllersTest, TrackerReportsResultsAndKeepsThemOneUpdate)
{
    ControllersCore scope;
    ASSERT_TRUE(scope.started);
    ControllersTrackerScope t(scope);
    t.clock.now = 1000;
    ResultRelayer* join = t.tracker.Track("Join", 5000);
    ResultRelayer* leave = t.tracker.Track("Leave", 5000);
    ASSERT_NE(join, nullptr);
    ASSERT_NE(leave, nullptr);
    EXPECT_EQ(t.tracker.GetPendingCount(), 2u);

    t.clock.now = 1250;
    scope.Deliver(join->GetRefId(), EResult::Ok);
    t.clock.now = 1300;
    scope.Deliver(leave->GetRefId(), -999976);
    EXPECT_EQ(t.log.lines, (std::vector<std::string>{"start Join 0", "start Leave 0", "end Join 250 1",
                                                     "end Leave 300 -999976"}));
    EXPECT_EQ(t.tracker.GetFailedCount(), 1u);
    // Finished by result: still readable until the next update.
    EXPECT_EQ(t.tracker.GetFinishedCount(), 2u);
    EXPECT_EQ(join->GetResult().GetCode(), EResult::Ok);
    t.tracker.Update();
    EXPECT_EQ(t.tracker.GetFinishedCount(), 0u);
    EXPECT_EQ(t.tracker.GetPendingCount(), 0u);
}

// Operations are numbered as they start: whether one of a name numbered below a mark is still
// pending is told by the name's text, and an operation of another name, or one numbered at or
// past the mark, does not count.
TEST_F(ControllersTest, TrackerTellsWhetherAnOperationOfANameBeforeAMarkIsPending)
{
    ControllersCore scope;
    ASSERT_TRUE(scope.started);
    ControllersTrackerScope t(scope);
    ResultRelayer* first = t.tracker.Track("Unicast", 5000);
    ResultRelayer* join = t.tracker.Track("Join", 5000);
    const U32 mark = t.tracker.GetNextSerial();
    ResultRelayer* later = t.tracker.Track("Unicast", 5000);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(join, nullptr);
    ASSERT_NE(later, nullptr);
    const char name[] = "Unicast";
    EXPECT_TRUE(t.tracker.IsPendingBefore(name, mark));
    EXPECT_FALSE(t.tracker.IsPendingBefore("Broadcast", mark));
    scope.Deliver(first->GetRefId(), EResult::Ok);
    EXPECT_FALSE(t.tracker.IsPendingBefore(name, mark)) << "the join and the later one do not count";
    EXPECT_TRUE(t.tracker.IsPendingBefore(name, mark + 1));
    EXPECT_TRUE(t.tracker.IsPendingBefore("Join", mark));
}

TEST_F(ControllersTest, TrackerTimesOutAndIgnoresLateResults)
{
    ControllersCore scope;
    ASSERT_TRUE(scope.started);
    ControllersTrackerScope t(scope);
    // The start lies just before the 32-bit tick count wraps.
    t.clock.now = 0xFFFFFFF0u;
    ResultRelayer* scan = t.tracker.Track("Scan", 100);
    ResultRelayer* now = t.tracker.Track("Now", 0);
    t.tracker.finishedCallback = [](const char* name, ResultRelayer& relayer, U32 elapsed, void* self)
    {
        auto& log = *static_cast<ControllersTrackerLog*>(self);
        log.lines.push_back(std::string("end ") + name + " " + std::to_string(elapsed) + " " +
                            std::to_string(relayer.GetResult().GetCode()) + " " +
                            std::to_string(relayer.GetOperationTag()) + " " +
                            std::to_string(relayer.GetUserData()));
    };
    const S32 scanId = scan->GetRefId();

    t.tracker.Update(); // no time has passed: limit 0 holds
    t.clock.now = 0xFFFFFFF1u;
    t.tracker.Update();
    t.clock.now = 0x54u; // 100 ms after the start, across the wrap: not yet over
    t.tracker.Update();
    EXPECT_EQ(t.tracker.GetPendingCount(), 1u);
    t.clock.now = 0x55u;
    t.tracker.Update();
    EXPECT_EQ(t.log.lines, (std::vector<std::string>{"start Scan 0", "start Now 0",
                                                     "end Now 1 -999994 4294967295 4294967295",
                                                     "end Scan 101 -999994 4294967295 4294967295"}));
    EXPECT_EQ(t.tracker.GetFailedCount(), 2u);
    EXPECT_EQ(t.tracker.GetPendingCount(), 0u);
    EXPECT_EQ(t.tracker.GetFinishedCount(), 0u);

    // The timed-out relayer is gone: its late result changes nothing.
    scope.Deliver(scanId, EResult::Ok);
    t.tracker.Update();
    EXPECT_EQ(t.log.lines.size(), 4u);
    EXPECT_EQ(t.tracker.GetFailedCount(), 2u);
    (void)now;
}

TEST_F(ControllersTest, TrackerOutsideInitTracksNothingAndTeardownFreesEntries)
{
    ControllersCore scope;
    ASSERT_TRUE(scope.started);
    OperationTracker idle;
    EXPECT_EQ(idle.Track("Scan", 10), nullptr);

    ControllersTrackerScope t(scope);
    ASSERT_NE(t.tracker.Track("Create", 10000), nullptr);
    ASSERT_NE(t.tracker.Track("Join", 10000), nullptr);
    EXPECT_EQ(t.tracker.Teardown().GetCode(), EResult::Ok);
    EXPECT_EQ(t.tracker.GetPendingCount(), 0u);
    EXPECT_EQ(t.tracker.Track("Leave", 10), nullptr);
}
} // namespace
} // namespace nimbral

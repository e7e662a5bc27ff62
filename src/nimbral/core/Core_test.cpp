/*
 * Drives the core through its facade and, by way of the holder, its main and network halves,
 * checking life-cycle states, event delivery, wake-up signals, log levels and product steps. Apart
 * from the start-stop loop, each test keeps its core in a CoreTestScope, which destroys it even
 * when an ASSERT leaves the test early. Work done by the network thread is answered through a
 * later Update, so tests waiting for such answers pump the core until a condition holds. Test
 * handlers and products are locals declared after the scope and die before the core, so they are
 * removed, or their steps finished, before the test ends.
 */
#include "nimbral/core/Core.hpp"

#include "nimbral/log/LogChannels.hpp"
#include "nimbral/log/LogOutput.hpp"

#include "support/TestTime.hpp"
#include "vorn/testing/LeakChecked.hpp"

#include <chrono>
#include <condition_variable>
#include <dirent.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nimbral
{
namespace
{
using CoreTest = Vorn::Testing::LeakChecked;

// Keeps "channel|text" of every line, from whichever thread writes it.
class CoreTestLog
{
public:
    // The output keeps this object's address as the callback's context, so the log must stay in
    // place and outlive any core that writes to it. The test declares it before its scope for that
    // reason.
    CoreTestLog() : output(CreateCallbackOutput(&Capture, this)) {}
    ~CoreTestLog() { output->Release(); }
    std::vector<std::string> Lines()
    {
        // The copy is made under the lock, so the caller can walk the lines while another thread
        // still appends.
        std::lock_guard<std::mutex> lock(mutex);
        return lines;
    }
    LogOutput* output;

private:
    static void Capture(const LogRecord& record, void* self)
    {
        auto* log = static_cast<CoreTestLog*>(self);
        std::lock_guard<std::mutex> lock(log->mutex);
        // A record with no channel, or whose channel has no text, gets an empty prefix: the text
        // "x" is kept as "|x".
        log->lines.push_back(
            std::string(record.channel && record.channel->GetText() ? record.channel->GetText() : "") + "|" +
            record.text.CStr());
    }
    std::mutex mutex;
    std::vector<std::string> lines;
};

// The core as the game makes it; destroyed at the end of the scope.
struct CoreTestScope
{
    explicit CoreTestScope(const InterfaceVersion& version = InterfaceVersion()) : core(CreateCore(version))
    {
    }
    // The pointer is null when CreateCore refused the version. Otherwise the core may still be
    // running here, since a test need not call Shutdown itself.
    ~CoreTestScope()
    {
        if (core)
            core->Destroy();
    }
    CoreImplMain& Main() { return core->GetHolder().GetMain(); }
    Core* core;
};

// Pumps the core once per millisecond until the condition holds or the test's time runs out.
template <class Condition>
bool CoreTestPump(Core& core, Condition condition, bool network = false)
{
    const auto limit = TestSupport::fTestDeadline();
    // The condition is tested before the clock, so one that already holds succeeds without an
    // update, and one met by the last update counts even if the time has just run out.
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        // Meant for a core started without its thread. The network pass goes first so that what it
        // posts to the main half can be taken by the Update of the same round.
        if (network)
            core.NetworkUpdate(3);
        core.Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The directory has one entry per thread of the whole process, the test runner's included, so only
// the difference between two counts says anything about the core. It gives 0 if the directory
// cannot be opened.
U32 CoreTestThreadCount()
{
    U32 count = 0;
    if (DIR* tasks = opendir("/proc/self/task"))
    {
        // Adds 1 for each entry except "." and "..", as thread entries are named by number.
        while (dirent* entry = readdir(tasks))
            count += entry->d_name[0] != '.';
        closedir(tasks);
    }
    return count;
}

// Counts what it receives; can call back into the facade while it runs.
class CoreTestHandler : public Handler
{
public:
    EResult OnEvent(Event&) noexcept override
    {
        ++received;
        // The handler answers Ok whatever Shutdown says, so the refusal is kept aside for the test
        // to read.
        if (core)
            insideAnswer = core->Shutdown();
        return EResult::Ok;
    }
    std::atomic<int> received{0};
    Core* core = nullptr;
    EResult insideAnswer;
};

TEST_F(CoreTest, FacadeAnswersByHolderState)
{
    // A version the core does not accept gives a null pointer, not a core that fails later.
    EXPECT_EQ(CreateCore(InterfaceVersion{0, 1, 5}), nullptr);
    EXPECT_EQ(CreateCore(InterfaceVersion{0, 2, 6}), nullptr);

    CoreTestScope scope;
    ASSERT_NE(scope.core, nullptr);
    Core& core = *scope.core;
    CoreSettings settings;
    EXPECT_EQ(core.Shutdown().GetCode(), EResult::Ok); // before start-up
    // Update needs a running core, while Shutdown on a core that never started has nothing to do
    // and succeeds.
    EXPECT_EQ(core.Update().GetCode(), EResult::Failed);
    EXPECT_FALSE(core.IsStarted());
    ASSERT_EQ(core.Startup(settings).GetCode(), EResult::Ok);
    EXPECT_TRUE(core.IsStarted());
    EXPECT_EQ(core.GetHolder().GetState(), CoreHolder::RUNNING);
    // The refused second start-up leaves the running core untouched, which the Update after it
    // confirms.
    EXPECT_EQ(core.Startup(settings).GetCode(), EResult::Failed);
    EXPECT_EQ(core.Update().GetCode(), EResult::Ok);
    EXPECT_EQ(core.NetworkUpdate(3).GetCode(), EResult::Failed); // the thread drives the network half
    EXPECT_NE(core.GetHolder().GetCoreHandlerRefId(), -1);
    EXPECT_NE(core.GetHolder().GetLoggerHandlerRefId(), -1);
    // The pool actors keep the shared line and buffer pools open while the core runs.
    ASSERT_NE(scope.Main().GetLinePool(), nullptr);
    EXPECT_NE(scope.Main().GetLinePool()->GetLines().GetPool(), nullptr);
    EXPECT_NE(scope.Main().GetLinePool()->GetBuffers().GetPool(), nullptr);

    // A handler that shuts the core down while Update delivers to it is refused.
    CoreTestHandler handler;
    handler.core = &core;
    ASSERT_EQ(core.AddHandler(&handler, __FILE__, __LINE__).GetCode(), EResult::Ok);
    Event event;
    // The explicit 0 queues the event although the test is on the main thread. Delivery then
    // happens inside Update, which is the case where the handler's Shutdown must be refused.
    scope.Main().TrySync(&scope.Main(), &event, handler.GetRefId(), 0);
    EXPECT_EQ(core.Update().GetCode(), EResult::Ok);
    EXPECT_EQ(handler.received.load(), 1);
    // From the main thread the main dispatcher's form delivers at once, without an update.
    handler.core = nullptr;
    Event direct;
    EXPECT_EQ(scope.Main().TrySync(&scope.Main(), &direct, handler.GetRefId()).GetCode(), EResult::Ok);
    EXPECT_EQ(handler.received.load(), 2);
    // This is still the answer from the queued delivery: the direct one ran with a null core and
    // did not overwrite it.
    EXPECT_EQ(handler.insideAnswer.GetCode(), EResult::Failed);
    EXPECT_EQ(core.RemoveHandler(&handler).GetCode(), EResult::Ok);
    // Removal resets the handler's own id, so it no longer names a slot in the core.
    EXPECT_EQ(handler.GetRefId(), -1);

    EXPECT_EQ(core.Shutdown().GetCode(), EResult::Ok);
    EXPECT_EQ(core.GetHolder().GetState(), CoreHolder::STOPPED);
    // Shutting down a stopped core succeeds again, whereas Update and Invoke fail from here on and
    // the holder's handler id is back to -1.
    EXPECT_EQ(core.Shutdown().GetCode(), EResult::Ok);
    EXPECT_EQ(core.Update().GetCode(), EResult::Failed);
    EXPECT_EQ(core.GetHolder().GetCoreHandlerRefId(), -1);
    Event late;
    EXPECT_EQ(core.GetHolder().Invoke(&late, 0).GetCode(), EResult::Failed);
}

TEST_F(CoreTest, WithoutTheThreadTheCallerDrivesTheNetworkHalf)
{
    CoreTestScope scope;
    CoreSettings settings;
    settings.useNetworkThread = 0;
    ASSERT_EQ(scope.core->Startup(settings).GetCode(), EResult::Ok);
    EXPECT_FALSE(scope.Main().HasNetworkThread());
    // No thread waits for events in this mode, so the wake-up event is not opened.
    EXPECT_FALSE(scope.Main().GetNetworkCore()->GetWakeUp().IsOpen());

    CoreTestHandler handler;
    S32 id = -1;
    // The 1 places the handler with the network half, so only a network pass can deliver to it.
    ASSERT_EQ(scope.Main().AddHandler(&id, &handler, 1, 0).GetCode(), EResult::Ok);
    Event event;
    // OkAsync means queued. The Update that follows must leave the count at 0, because it runs the
    // main half alone.
    EXPECT_EQ(scope.core->GetHolder().Invoke(&event, id).GetCode(), EResult::OkAsync);
    scope.core->Update();
    EXPECT_EQ(handler.received.load(), 0);
    EXPECT_EQ(scope.core->NetworkUpdate(3).GetCode(), EResult::Ok);
    EXPECT_EQ(handler.received.load(), 1);
    scope.Main().RemoveHandler(id);
}

// Holds the network thread inside its handler on the first event until released; counts the
// events it receives.
class CoreTestBlockingHandler : public Handler
{
public:
    EResult OnEvent(Event&) noexcept override
    {
        // Guards the counters and flags. The wait below releases it, so the test can take the
        // mutex while the handler is held.
        std::unique_lock<std::mutex> lock(mutex);
        // Only the first event blocks; later ones are counted and pass straight through.
        if (++received == 1)
        {
            entered = true;
            changed.notify_all();
            changed.wait(lock, [this] { return released; });
        }
        // Wakes AwaitReceived, whose condition depends on the count raised above.
        changed.notify_all();
        return EResult::Ok;
    }
    // Waits (a minute at most) until the handler has received the count.
    bool AwaitReceived(int count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Asking for at least the count, not exactly it, keeps the wait from missing a value that
        // has already been passed. False means the minute ran out.
        return changed.wait_for(lock, std::chrono::minutes(1), [&] { return received >= count; });
    }
    std::mutex mutex;
    std::condition_variable changed;
    int received = 0;
    bool entered = false;
    bool released = false;
};

// The main thread's event into the network thread's empty queue while that thread is busy wakes
// nothing: the thread takes it in its next pass without waiting. Nothing else posted, the passes
// signal nothing either; and an event posted while the thread waits is delivered.
TEST_F(CoreTest, APostWhileTheNetworkThreadIsBusySignalsNothing)
{
    CoreTestScope scope;
    CoreSettings settings;
    ASSERT_EQ(scope.core->Startup(settings).GetCode(), EResult::Ok);
    const WakeUpEvent& wake = scope.Main().GetNetworkCore()->GetWakeUp();
    ASSERT_TRUE(wake.IsOpen());
    CoreTestBlockingHandler handler;
    S32 id = -1;
    ASSERT_EQ(scope.Main().AddHandler(&id, &handler, 1, 0).GetCode(), EResult::Ok);

    Event first;
    ASSERT_EQ(scope.core->GetHolder().Invoke(&first, id).GetCode(), EResult::OkAsync);
    {
        std::unique_lock<std::mutex> lock(handler.mutex);
        // Until the handler has been entered, the network thread might still be waiting, and the
        // next post could then rightly signal it.
        ASSERT_TRUE(handler.changed.wait_for(lock, std::chrono::minutes(1), [&] { return handler.entered; }));
    }
    // The network thread is inside the handler now, and its queue is empty.
    const U32 signals = wake.GetSignalCount();
    Event second;
    ASSERT_EQ(scope.core->GetHolder().Invoke(&second, id).GetCode(), EResult::OkAsync);
    {
        std::lock_guard<std::mutex> lock(handler.mutex);
        // Set under the mutex, so the handler cannot test the flag, miss the change and then sleep
        // through the notification.
        handler.released = true;
        handler.changed.notify_all();
    }
    EXPECT_TRUE(handler.AwaitReceived(2));
    EXPECT_EQ(wake.GetSignalCount(), signals);

    Event third;
    ASSERT_EQ(scope.core->GetHolder().Invoke(&third, id).GetCode(), EResult::OkAsync);
    EXPECT_TRUE(handler.AwaitReceived(3));
    // Whether the thread is already waiting when the third event arrives depends on timing, so
    // either no signal or one is right: from a count of 4, both 4 and 5 pass.
    EXPECT_LE(wake.GetSignalCount(), signals + 1);
    // The handler is a local that dies before the core, so its slot is freed while it still
    // exists.
    scope.Main().RemoveHandler(id);
    ASSERT_EQ(scope.core->Shutdown().GetCode(), EResult::Ok);
}

TEST_F(CoreTest, ThreadWithoutLocksLogsOnceAndUsesLocks)
{
    CoreTestLog log;
    CoreTestScope scope;
    CoreSettings settings;
    // Asks for a combination the core does not run with, as the network thread is on by default.
    // Start-up still succeeds, with locks switched on in the core's own copy of the settings.
    settings.useLocks = 0;
    settings.logOutput = log.output;
    ASSERT_EQ(scope.core->Startup(settings).GetCode(), EResult::Ok);
    EXPECT_TRUE(scope.Main().GetNetworkCore()->AreLocksEnabled());
    EXPECT_EQ(scope.Main().GetSettings().useLocks, 1);
    EXPECT_TRUE(scope.Main().GetNetworkCore()->GetWakeUp().IsOpen());
    ASSERT_EQ(scope.core->Shutdown().GetCode(), EResult::Ok);
    // Counted after Shutdown, when nothing more from the running core can arrive, so a second copy
    // of the message would be seen.
    int found = 0;
    for (const std::string& line : log.Lines())
        found += line == "engine|If the Network Thread is enabled the locks must be enabled.";
    EXPECT_EQ(found, 1);
}

TEST_F(CoreTest, LevelEventsReachBothLoggersAndAnswerTheRequester)
{
    CoreTestScope scope;
    CoreSettings settings;
    ASSERT_EQ(scope.core->Startup(settings).GetCode(), EResult::Ok);
    Logger* mainLogger = scope.Main().GetLogger();
    Logger* networkLogger = scope.Main().GetNetworkCore()->GetLogger();
    ASSERT_TRUE(mainLogger && networkLogger);
    // The level comes from defaultLogLevel, which each logger actor applies when it is
    // initialised.
    EXPECT_EQ(networkLogger->GetGlobalLevel(), 1);

    // Level 5 is refused at once, while 3 and 4 below are accepted, and no answer event is asked
    // for here.
    EXPECT_EQ(scope.core->SetGlobalLogLevel(5).GetCode(), EResult::Failed);
    EXPECT_EQ(scope.core->SetModuleLogLevel(LogChannel(LOG_SOCKET), 5).GetCode(), EResult::Failed);

    ResultHandler answer;
    ASSERT_EQ(scope.core->AddHandler(&answer, __FILE__, __LINE__).GetCode(), EResult::Ok);
    // The cookie packs two values, 7 as the operation tag and 9 as the user data, which must come
    // back unchanged with the answer.
    EXPECT_EQ(scope.core->SetGlobalLogLevel(3, answer.GetRefId(), MakeCookie(7, 9)).GetCode(),
              EResult::OkAsync);
    // The main logger has changed before the call returns, because the main half applies a level
    // before forwarding it. The network logger and the answer need the pump.
    EXPECT_EQ(mainLogger->GetGlobalLevel(), 3);
    ASSERT_TRUE(CoreTestPump(*scope.core, [&] { return answer.HasResult(); }));
    EXPECT_EQ(networkLogger->GetGlobalLevel(), 3);
    EXPECT_EQ(answer.GetResult().GetCode(), EResult::Ok);
    EXPECT_EQ(answer.GetOperationTag(), 7u);
    EXPECT_EQ(answer.GetUserData(), 9u);

    // Without this HasResult would still be true from the first request, and the next pump would
    // return at once.
    answer.ReleaseResult();
    const U8 key[] = {1, 2};
    EXPECT_EQ(scope.core->SetModuleLogLevel(LogChannel(LOG_SOCKET), 4, key, 2, answer.GetRefId()).GetCode(),
              EResult::OkAsync);
    ASSERT_TRUE(CoreTestPump(*scope.core, [&] { return answer.HasResult(); }));
    EXPECT_EQ(mainLogger->GetLevel(LogChannel(LOG_SOCKET)), 4);
    EXPECT_EQ(networkLogger->GetLevel(LogChannel(LOG_SOCKET)), 4);
    scope.core->RemoveHandler(&answer);
}

TEST_F(CoreTest, StartAndStopHundredTimesLeavesNoThread)
{
    // Taken before any core exists, so threads that belong to the test runner cancel out.
    const U32 threadsBefore = CoreTestThreadCount();
    for (int round = 0; round < 100; ++round)
    {
        Core* core = CreateCore();
        ASSERT_NE(core, nullptr);
        CoreSettings settings;
        ASSERT_EQ(core->Startup(settings).GetCode(), EResult::Ok);
        // The first round is enough to show that a running core adds exactly one thread.
        if (round == 0)
        {
            EXPECT_EQ(CoreTestThreadCount(), threadsBefore + 1);
        }
        EXPECT_EQ(core->Update().GetCode(), EResult::Ok);
        if (round % 2 == 0)
        {
            ASSERT_EQ(core->Shutdown().GetCode(), EResult::Ok);
        }
        core->Destroy(); // odd rounds: a running core is shut down first
    }
    // Holds only if stopping a core waits for its thread to end, in the even rounds through
    // Shutdown and in the odd ones through Destroy.
    EXPECT_EQ(CoreTestThreadCount(), threadsBefore);
}

// A product whose main actor posts each step and keeps the results in arrival order.
class CoreTestNetworkProduct : public ProductImplNetwork
{
public:
    CoreTestNetworkProduct() noexcept : ProductImplNetwork("CoreTestNetworkProduct") {}
    EResult OnNetworkInit(CoreImplNetwork& core, ActorParam* param, ActorResult* second) noexcept override
    {
        // Compares with the thread that constructed the product, so the product has to be made on
        // the main thread.
        onNetworkThread = std::this_thread::get_id() != mainThread;
        return Init(&core, param, second);
    }
    std::thread::id mainThread = std::this_thread::get_id();
    bool onNetworkThread = false;

protected:
    // The steps do no work; answering Ok lets the actor move through its states up to TORN_DOWN.
    EResult OnInit(ActorParam*, ActorResult*) noexcept override { return EResult::Ok; }
    EResult OnStartup(ActorParam*, ActorResult*) noexcept override { return EResult::Ok; }
    EResult OnShutdown() noexcept override { return EResult::Ok; }
    EResult OnTeardown() noexcept override { return EResult::Ok; }
};

class CoreTestMainProduct : public ProductImplMain
{
public:
    CoreTestMainProduct() noexcept : ProductImplMain("CoreTestMainProduct") {}
    EResult OnMainStep(CoreImplMain& core, core::internal::ProductImplMainStep& step) noexcept override
    {
        // Post uses this pointer, so the first step has to come through the core before a test
        // calls Post directly.
        mCore = &core;
        core.RegisterProductImplMain(this);
        return Post(step.kind);
    }
    EResult OnProductImplNetworkStepResult(S32 kind, const EResult& result) noexcept override
    {
        // Records whether the result came while Post was still running, which would mean it was
        // delivered inside the call and not by a later update.
        results.push_back({kind, result.GetCode(), posting});
        // Balances the AddProductStep made in Post. A step left counted would keep Shutdown
        // failing.
        mCore->RemoveProductStep();
        // Start-up is chained from the result of initialisation, so a single posted step yields
        // two results.
        if (kind == PRODUCT_STEP_INIT)
            Post(PRODUCT_STEP_STARTUP);
        return EResult::Ok;
    }
    EResult Post(S32 kind)
    {
        posting = true;
        // Counted before posting, so the step is already in flight when the network thread can
        // first see it.
        mCore->AddProductStep();
        const EResult posted = mCore->PostNetworkStep(kind, &network, nullptr, nullptr, this);
        posting = false;
        return posted;
    }
    struct Result
    {
        S32 kind;
        S32 code;
        bool duringPost;
        bool operator==(const Result&) const = default;
    };
    std::vector<Result> results;
    CoreTestNetworkProduct network;
    bool posting = false;

private:
    CoreImplMain* mCore = nullptr;
};

TEST_F(CoreTest, ProductStepsRunOnTheNetworkThreadAndAnswerInLaterUpdates)
{
    CoreTestScope scope;
    CoreSettings settings;
    ASSERT_EQ(scope.core->Startup(settings).GetCode(), EResult::Ok);
    CoreTestMainProduct product;
    core::internal::ProductImplMainStep first(PRODUCT_STEP_INIT, &product);
    // The core's handler passes the step to OnMainStep, which registers the product and posts the
    // same kind to the network half.
    EXPECT_EQ(scope.core->GetHolder().Invoke(&first, scope.core->GetHolder().GetCoreHandlerRefId()).GetCode(),
              EResult::OkAsync);
    // Holds even if the network thread has already finished, as results reach the product only
    // through Update.
    EXPECT_TRUE(product.results.empty());
    EXPECT_EQ(scope.core->Shutdown().GetCode(), EResult::Failed); // a step is in flight
    ASSERT_TRUE(CoreTestPump(*scope.core, [&] { return product.results.size() == 2; }));
    EXPECT_TRUE(scope.Main().IsProductImplMainRegistered(&product));

    for (S32 kind : {S32(PRODUCT_STEP_SHUTDOWN), S32(PRODUCT_STEP_TEARDOWN)})
    {
        const size_t before = product.results.size();
        // Here the test, not a core callback, starts the step, so it enters the main half through
        // the holder's guard.
        EXPECT_EQ(
            scope.core->GetHolder().Guarded([&](CoreImplMain&) { return product.Post(kind); }).GetCode(),
            EResult::OkAsync);
        EXPECT_EQ(product.results.size(), before);
        ASSERT_TRUE(CoreTestPump(*scope.core, [&] { return product.results.size() == before + 1; }));
    }
    using R = CoreTestMainProduct::Result;
    // Initialisation and the start-up chained to it come first, then the two steps from the loop.
    // The false in each row shows that no result arrived inside Post.
    EXPECT_EQ(product.results, (std::vector<R>{{1, EResult::Ok, false},
                                               {2, EResult::Ok, false},
                                               {3, EResult::Ok, false},
                                               {4, EResult::Ok, false}}));
    EXPECT_TRUE(product.network.onNetworkThread);
    EXPECT_EQ(product.network.GetInitState(), Actor::TORN_DOWN);
    // A step without a network actor is refused. No AddProductStep goes with it, so the Shutdown
    // below still succeeds.
    EXPECT_EQ(scope.Main().PostNetworkStep(1, nullptr, nullptr, nullptr, &product).GetCode(),
              EResult::Failed);
    EXPECT_EQ(scope.core->Shutdown().GetCode(), EResult::Ok);
}
} // namespace
} // namespace nimbral

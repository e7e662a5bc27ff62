/*
 * Checks subscriptions and posted calls by running the lists of a scene graph that is installed as
 * the application's own for each test, then counting what was called. tCounter embeds a delegate
 * and can run an action inside its call, which lets a test subscribe, disconnect or destroy
 * subscribers in the middle of a firing. One test fires standalone signals directly. The last two
 * use worker threads, to see where co-render calls run and to post while lists are being served.
 */
#include "engine/scene/world/tRunListEvents.hpp"

#include "engine/scene/world/tSceneGraph.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace Ekr
{
namespace
{
// A subscriber that counts its calls and can act from inside them.
struct tCounter
{
    // The delegate keeps this address as its user data, so a counter has to stay where it was
    // built; the delegate being non-copyable enforces that.
    tCounter() : mDelegate(this, &fCall) {}
    static void fCall(void* user, f32 step)
    {
        tCounter& self = *static_cast<tCounter*>(user);
        ++self.mCalls;
        self.mLastStep = step;
        if (self.mAction)
        {
            self.mAction();
        }
    }
    tRunListDelegate mDelegate;
    u32 mCalls = 0;
    f32 mLastStep = 0.0f;
    std::function<void()> mAction;
};

class RunListEvents : public ::testing::Test
{
protected:
    explicit RunListEvents(s32 workers = 0) : mSceneGraph(new tSceneGraph(new tLogicThreadPool(workers)))
    {
        tSceneGraph::fSetApplicationSceneGraph(mSceneGraph.fGetRawPtr());
    }
    // The body runs before the members are destroyed, so the application pointer is reset while
    // mSceneGraph still holds its reference.
    ~RunListEvents() override { tSceneGraph::fSetApplicationSceneGraph(nullptr); }

    tRefCounterPtr<tSceneGraph> mSceneGraph;
};

TEST_F(RunListEvents, PersistentSubscribersRunEveryTimeAndOnlyOnce)
{
    tCounter counter;
    ASSERT_TRUE(fRunListSubscribe(cRunListActST, &counter.mDelegate));
    // Connecting twice reports success but adds nothing: the two ticks below give 2 calls, where a
    // double entry would give 4.
    ASSERT_TRUE(fRunListSubscribe(cRunListActST, &counter.mDelegate));
    EXPECT_TRUE(fRunListSubscribe(cRunListActST, nullptr));
    mSceneGraph->fTick(0.2f);
    mSceneGraph->fTick(0.2f);
    EXPECT_EQ(counter.mCalls, 2u);
    EXPECT_EQ(counter.mLastStep, 0.2f);
    counter.mDelegate.fDisconnectAll();
    mSceneGraph->fTick(0.2f);
    EXPECT_EQ(counter.mCalls, 2u);
    // cRunListCount is one past the last valid index, so the lookup fails although a scene graph
    // is installed.
    EXPECT_FALSE(fRunListSubscribe(cRunListCount, &counter.mDelegate));
}

TEST_F(RunListEvents, OneShotsRunAtTheNextRunOnly)
{
    tCounter counter;
    fRunListSubscribeOnce(cRunListThinkST, &counter.mDelegate);
    mSceneGraph->fTick(0.1f);
    mSceneGraph->fTick(0.1f);
    EXPECT_EQ(counter.mCalls, 1u);
    // The firing must also clear the delegate's side of the link, or its destructor would go back
    // to a signal it has left.
    EXPECT_EQ(counter.mDelegate.fSignalCount(), 0u);

    // Subscribing again from inside its own call makes it run at the following run.
    counter.mAction = [&] { fRunListSubscribeOnce(cRunListThinkST, &counter.mDelegate); };
    fRunListSubscribeOnce(cRunListThinkST, &counter.mDelegate);
    mSceneGraph->fTick(0.1f);
    // Cleared after the call that subscribed again, so the next call does not. The count goes to 2
    // in the tick above, to 3 in the one below, and then stays.
    counter.mAction = nullptr;
    EXPECT_EQ(counter.mCalls, 2u);
    mSceneGraph->fTick(0.1f);
    EXPECT_EQ(counter.mCalls, 3u);
    mSceneGraph->fTick(0.1f);
    EXPECT_EQ(counter.mCalls, 3u);
}

TEST_F(RunListEvents, ACallPostedFromACallWaitsForTheNextRun)
{
    std::vector<u32> ran;
    fRunListPostCall(cRunListMoveST,
                     [&](f32)
                     {
                         ran.push_back(1);
                         fRunListPostCall(cRunListMoveST, [&](f32) { ran.push_back(2); });
                     });
    mSceneGraph->fTick(0.1f);
    // The inner call is queued after the list's calls were swapped out, so this tick runs only the
    // first and the next tick runs the second.
    EXPECT_EQ(ran, std::vector<u32>{1});
    mSceneGraph->fTick(0.1f);
    EXPECT_EQ(ran, (std::vector<u32>{1, 2}));
    mSceneGraph->fTick(0.1f);
    EXPECT_EQ(ran.size(), 2u);
}

// Calls queued from several threads at once each run once, at the next tick, on the thread
// that ticks; a list index past the last queues nothing.
TEST_F(RunListEvents, DeferredCallsFromOtherThreadsRunOnceOnTheTickingThread)
{
    constexpr u32 cThreads = 4;
    constexpr u32 cCallsEach = 250;
    // One slot for each of the 4 * 250 = 1000 calls. A lost call leaves 0 and a repeated one makes
    // 2, so the count of ones below catches both.
    std::vector<u32> runs(cThreads * cCallsEach, 0);
    std::atomic<u32> elsewhere{0};
    const u32 ticking = fCurrentThreadId();
    std::vector<std::thread> queuers;
    for (u32 t = 0; t < cThreads; ++t)
    {
        queuers.emplace_back(
            [&, t]
            {
                for (u32 i = 0; i < cCallsEach; ++i)
                {
                    // Gives each call a slot of its own: thread 2 with i = 10 writes slot 510. It
                    // is captured by value because the call runs long after this loop has moved
                    // on.
                    const u32 slot = t * cCallsEach + i;
                    EXPECT_TRUE(tDeferredCallLogic::fQueueCall(cRunListActST,
                                                               [&, slot](f32)
                                                               {
                                                                   ++runs[slot];
                                                                   if (fCurrentThreadId() != ticking)
                                                                   {
                                                                       elsewhere.fetch_add(1);
                                                                   }
                                                               }));
                }
            });
    }
    for (std::thread& queuer : queuers)
    {
        // Joining first means that every call is queued before the first tick, so that tick has to
        // run them all.
        queuer.join();
    }
    // This call would raise elsewhere if it were queued after all, which the last check would
    // show.
    EXPECT_FALSE(tDeferredCallLogic::fQueueCall(cRunListCount, [&](f32) { elsewhere.fetch_add(1); }));
    mSceneGraph->fTick(0.1f);
    // A second tick would bring any call left in the queue to light as a slot holding 2.
    mSceneGraph->fTick(0.1f);
    EXPECT_EQ(std::count(runs.begin(), runs.end(), 1u), static_cast<std::ptrdiff_t>(runs.size()));
    EXPECT_EQ(elsewhere.load(), 0u);
}

TEST_F(RunListEvents, SubscriptionsAndCallsSurviveClears)
{
    tCounter counter;
    fRunListSubscribe(cRunListCameraST, &counter.mDelegate);
    u32 calls = 0;
    fRunListPostCall(cRunListCameraST, [&](f32) { ++calls; });
    mSceneGraph->fClear();
    mSceneGraph->fTick(0.1f);
    mSceneGraph->fClearLevel();
    mSceneGraph->fTick(0.1f);
    // One call in each of the two ticks, so the subscription outlived both clears, while the
    // posted call survived fClear and ran once.
    EXPECT_EQ(counter.mCalls, 2u);
    EXPECT_EQ(calls, 1u);
}

TEST_F(RunListEvents, ADelegateDestroyedDuringAFiringIsNotCalled)
{
    tRunListSignal signal;
    tCounter first;
    auto second = std::make_unique<tCounter>();
    // Runs while second is still waiting in the same firing, so its destructor must clear its slot
    // before the loop gets there.
    first.mAction = [&] { second.reset(); };
    signal.fConnect(&first.mDelegate);
    signal.fConnect(&second->mDelegate);
    signal.fFire(0.1f);
    EXPECT_EQ(first.mCalls, 1u);
    // second is gone and cannot be asked for its count, so the check is that only first is still
    // connected.
    EXPECT_EQ(signal.fConnectedCount(), 1u);

    // Disconnected during a firing, a delegate is still called in that firing.
    tCounter third;
    // third is already in the firing's copy when this disconnects it, so it is called once more;
    // the firing after that starts from a list without it.
    first.mAction = [&] { signal.fDisconnect(&third.mDelegate); };
    signal.fConnect(&third.mDelegate);
    signal.fFire(0.1f);
    EXPECT_EQ(third.mCalls, 1u);
    signal.fFire(0.1f);
    EXPECT_EQ(third.mCalls, 1u);

    // A one-shot firing: destroyed by an earlier subscriber, never called.
    tRunListSignal once(true);
    tCounter killer;
    auto victim = std::make_unique<tCounter>();
    killer.mAction = [&] { victim.reset(); };
    once.fConnect(&killer.mDelegate);
    once.fConnect(&victim->mDelegate);
    once.fFire(0.1f);
    EXPECT_EQ(killer.mCalls, 1u);
    EXPECT_EQ(once.fConnectedCount(), 0u);
    EXPECT_EQ(killer.mDelegate.fSignalCount(), 0u);
}

class RunListEventsWorkers : public RunListEvents
{
protected:
    RunListEventsWorkers() : RunListEvents(4) {}
};

TEST_F(RunListEventsWorkers, ACoRenderCallPostedDuringTheTickRunsOnAWorkerWhileRendering)
{
    std::atomic<u32> thread{0};
    fRunListPostCall(cRunListCoRenderMT, [&](f32) { thread.store(fCurrentThreadId()); });
    mSceneGraph->fTick(0.1f);
    // Zero stands for not run yet: the tick by itself leaves the co-render list alone, and the
    // call runs only between the start and the join below.
    EXPECT_EQ(thread.load(), 0u);
    mSceneGraph->fStartCoRender();
    mSceneGraph->fJoinCoRender();
    EXPECT_NE(thread.load(), 0u);
    EXPECT_NE(thread.load(), fCurrentThreadId());
}

TEST_F(RunListEventsWorkers, PostingAndUnsubscribingFromOtherThreadsWhileListsRun)
{
    std::atomic<bool> stop{false};
    std::atomic<u32> ran{0};
    std::vector<std::thread> posters;
    for (u32 t = 0; t < 3; ++t)
    {
        posters.emplace_back(
            [&]
            {
                // Each poster posts at least once, even when the frames end before it is scheduled.
                do
                {
                    fRunListPostCall(cRunListEffectsMT, [&](f32) { ran.fetch_add(1); });
                    // Lives for one pass, so its destructor disconnects it from both signals while
                    // the main thread may be firing them. The posted call captures only ran, which
                    // outlives the posters.
                    tCounter counter;
                    fRunListSubscribe(cRunListAnimateMT, &counter.mDelegate);
                    fRunListSubscribeOnce(cRunListCoRenderMT, &counter.mDelegate);
                    std::this_thread::yield();
                    // Dies here: taken out of every signal under its lock.
                } while (!stop.load());
            });
    }
    for (u32 frame = 0; frame < 200; ++frame)
    {
        // Co-rendering must be over before the next tick: all lists share one array for their
        // running calls and must not be served at the same time.
        mSceneGraph->fJoinCoRender();
        mSceneGraph->fTick(0.01f);
        mSceneGraph->fStartCoRender();
    }
    stop.store(true);
    for (std::thread& poster : posters)
    {
        poster.join();
    }
    mSceneGraph->fJoinCoRender();
    // Runs what was posted after the last frame. Each poster has posted at least once and has been
    // joined, so ran is above zero even if all 200 frames passed before a poster started.
    mSceneGraph->fTick(0.01f);
    EXPECT_GT(ran.load(), 0u);
}
} // namespace
} // namespace Ekr

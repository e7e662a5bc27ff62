/*
 * Tests the worker thread base through small threads that record their own passes, then the word
 * wait, thread, thread-local slot and event primitives on their own. The thread classes start
 * their thread at the end of the constructor and stop it in the destructor, so a test ends its
 * worker by leaving the scope. Where a wake has to fall inside a pass, a promise or a flag holds
 * that pass open until the test lets it go. Results that another thread produces are polled with
 * `fEventually` or read after a join.
 */
#include "engine/base/workers/tEventThread.hpp"

#include "engine/base/debug/tLogCapture.hpp"
#include "platform/thread/Event.hpp"
#include "platform/thread/Thread.hpp"
#include "engine/base/threads/tEventually_test.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace Ekr
{
namespace
{
// Kept apart from the thread object so that a test can still read the counts after the thread is
// destroyed. Declare it before the thread, which holds only a reference and writes to it until its
// exit hook has run.
struct tCounters
{
    std::atomic<u32> mPasses{0};
    std::atomic<u32> mPassesAfterStop{0};
    std::atomic<u32> mPassesDone{0};
    std::atomic<bool> mStarted{false};
    std::atomic<bool> mExited{false};
};

// Counts its passes; the first pass waits until the test lets it go.
class tCountingThread : public tEventThread
{
public:
    explicit tCountingThread(tCounters& counters)
        : tEventThread("CountingThreadWithALongName", -1), mCounters(counters)
    {
        // Must come before `fStartThread`: a pass reads `mRelease` on the new thread, and a
        // default-made shared future has no state to wait for.
        mRelease = mReleasePromise.get_future();
        fStartThread();
    }
    // Stopping lets a running pass finish, so a test must set `mReleasePromise` before the scope
    // ends once a wake was given, or the held first pass blocks here forever.
    ~tCountingThread() override { fStopThread(); }

    void fOnThreadStart() override { mCounters.mStarted = true; }
    void fProcess() override
    {
        if (!fIsRunning())
        {
            mCounters.mPassesAfterStop.fetch_add(1);
        }
        // `fetch_add` returns the count before the add, so just the first pass sees 0. A second
        // `set_value` on the promise would throw.
        if (mCounters.mPasses.fetch_add(1) == 0)
        {
            mInFirstPass.set_value();
            mRelease.wait();
        }
        mCounters.mPassesDone.fetch_add(1);
    }
    void fOnThreadExit() override { mCounters.mExited = true; }

    tCounters& mCounters;
    std::promise<void> mInFirstPass;
    std::promise<void> mReleasePromise;
    std::shared_future<void> mRelease;
};
} // namespace

TEST(EventThread, WakesDuringAPassCollapseIntoOne)
{
    tCounters counters;
    tCountingThread thread(counters);
    std::future<void> inFirstPass = thread.mInFirstPass.get_future();
    thread.fWake();
    inFirstPass.wait();
    // Both wakes fall inside the held first pass and ask for the same further pass: three wakes so
    // far give two passes, not three.
    thread.fWake();
    thread.fWake();
    thread.mReleasePromise.set_value();
    ASSERT_TRUE(fEventually([&] { return counters.mPasses.load() == 2; }));
    // A further wake gives a further pass, and nothing else does: once the thread sleeps after
    // it, no pass is left to come.
    thread.fWake();
    ASSERT_TRUE(fEventually([&] { return counters.mPasses.load() == 3; }));
    // Sleeping means that no pass runs and none is asked for, so the count read next is final and
    // not merely a moment before a fourth pass.
    ASSERT_TRUE(fEventually([&] { return thread.fIsSleeping(); }));
    EXPECT_EQ(counters.mPasses.load(), 3u);
    EXPECT_TRUE(counters.mStarted);
}

// A thread that looks at its wake word before it sleeps stops looking after two looks in a
// row that no wake ended (work that comes once in a while), and looks again once a wake comes
// during a pass (work that comes in a burst).
TEST(EventThread, LooksBeforeSleepingOnlyWhileWakesComeInBursts)
{
    class tLookingThread final : public tEventThread
    {
    public:
        tLookingThread() : tEventThread("LookingThread", -1)
        {
            // Set before the start because the thread already uses the spin time in its first
            // wait, which comes before any wake.
            fSetWakeSpin(100);
            fStartThread();
        }
        ~tLookingThread() override { fStopThread(); }
        void fProcess() override
        {
            // Tells the test that the pass has begun, so that its next wake is sure to land during
            // the pass while `mHold` keeps it open.
            mInPass = true;
            while (mHold.load())
            {
                std::this_thread::yield();
            }
            mInPass = false;
            mPasses.fetch_add(1);
        }
        std::atomic<u32> mPasses{0};
        std::atomic<bool> mHold{false};
        std::atomic<bool> mInPass{false};
    };
    tLookingThread thread;
    // The first wait looked and ran out.
    ASSERT_TRUE(fEventually([&] { return thread.fIsSleeping(); }));
    // One look has run out, which is below the limit of two, so the next wait still looks first.
    EXPECT_TRUE(thread.fSpinsBeforeSleeping());
    thread.fWake();
    ASSERT_TRUE(fEventually([&] { return thread.mPasses.load() == 1 && thread.fIsSleeping(); }));
    EXPECT_FALSE(thread.fSpinsBeforeSleeping()) << "two looks no wake ended";

    thread.mHold = true;
    thread.fWake();
    ASSERT_TRUE(fEventually([&] { return thread.mInPass.load(); }));
    // Comes during the held pass 2, so it asks for pass 3 and ends the row of misses. The look
    // after pass 3 runs out again, but that is one miss in a new row, so the thread still looks.
    thread.fWake();
    thread.mHold = false;
    ASSERT_TRUE(fEventually([&] { return thread.mPasses.load() == 3 && thread.fIsSleeping(); }));
    EXPECT_TRUE(thread.fSpinsBeforeSleeping()) << "a wake came during a pass";
}

// Work queued before a wake is always seen by a pass, however the wakes fall against the
// thread's sleeps: no wake is lost.
TEST(EventThread, EveryWakeIsSeenByALaterPass)
{
    class tDrainingThread : public tEventThread
    {
    public:
        tDrainingThread() : tEventThread("DrainingThread", -1) { fStartThread(); }
        ~tDrainingThread() override { fStopThread(); }
        void fProcess() override { mSeen.store(mQueued.load()); }
        std::atomic<u32> mQueued{0};
        std::atomic<u32> mSeen{0};
    };
    tDrainingThread thread;
    std::vector<std::thread> producers;
    for (u32 p = 0; p < 3; ++p)
    {
        producers.emplace_back(
            [&thread]
            {
                for (u32 i = 0; i < 3000; ++i)
                {
                    // Queue first, wake second: in the other order a pass could run between the
                    // two and miss this item, with no later wake to pick it up after the last one.
                    thread.mQueued.fetch_add(1);
                    thread.fWake();
                    // The short pauses, at i = 0, 256, 512 and so on, give the worker time to fall
                    // asleep, so wakes meet a sleeping thread as well as a running one.
                    if (i % 256 == 0)
                    {
                        std::this_thread::sleep_for(std::chrono::microseconds(200));
                    }
                }
            });
    }
    for (std::thread& producer : producers)
    {
        producer.join();
    }
    // 3 producers times 3000 items. `mSeen` holds what the latest pass read, so it reaches 9000
    // only if a pass runs after the last item was queued.
    EXPECT_TRUE(fEventually([&] { return thread.mSeen.load() == 9000u; }));
}

TEST(WaitOnWord, SleepsOnlyWhileTheWordHoldsTheValue)
{
    std::atomic<u32> word{5};
    EXPECT_TRUE(Platform::fWaitOnWord(word, 4, 20000)) << "another value returns at once";
    EXPECT_FALSE(Platform::fWaitOnWord(word, 5, 5)) << "the time runs out";
    std::thread waker(
        [&word]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // The new value is stored before the wake; a waiter woken earlier would find 5 again
            // and go back to sleep.
            word.store(6);
            Platform::fWakeWord(word, true);
        });
    // The word decides, not the result of the wait: a wait may also end while the word still holds
    // 5.
    while (word.load() == 5)
    {
        Platform::fWaitOnWord(word, 5, 20000);
    }
    waker.join();
    EXPECT_EQ(word.load(), 6u);
}

TEST(EventThread, DestructionWaitsForTheExitHook)
{
    tCounters counters;
    {
        tCountingThread thread(counters);
        // Released before the wake, so the first pass runs straight through instead of waiting.
        thread.mReleasePromise.set_value();
        thread.fWake();
        ASSERT_TRUE(fEventually([&] { return counters.mPassesDone.load() == 1; }));
        EXPECT_TRUE(thread.fThread().fIsRunning());
        EXPECT_FALSE(counters.mExited);
    }
    EXPECT_TRUE(counters.mExited);
    EXPECT_EQ(counters.mPasses.load(), 1u);
    // `mRunning` was still set when the pass began, and stopping the idle thread added no pass of
    // its own.
    EXPECT_EQ(counters.mPassesAfterStop.load(), 0u);
}

TEST(EventThread, AThreadThatCannotStartIsReported)
{
    tLogCapture log;
    tCounters counters;
    Platform::fInjectThreadStartFailures(1);
    {
        tCountingThread thread(counters);
        EXPECT_FALSE(thread.fIsRunning());
        EXPECT_FALSE(thread.fThread().fHasHandle());
        thread.fWake();
        // With no thread nobody waits for this; had one started, the wake above would keep the
        // destructor waiting until the release.
        thread.mReleasePromise.set_value();
    }
    // The log must hold the whole 27-character name, though Linux itself keeps only 15 characters
    // of a thread's name.
    EXPECT_NE(log.fText().find("\"CountingThreadWithALongName\" could not be started"), std::string::npos);
    EXPECT_FALSE(counters.mStarted);
}

TEST(Thread, StartsPinnedWhenGivenAMask)
{
    u32 allowed = 0;
    ASSERT_TRUE(Platform::fProcessAffinityMask(allowed));
    // Isolates the lowest set bit, since `~allowed + 1` is the two's complement negation: allowed
    // = 12 (binary 1100) gives 4, which is processor 2.
    const u32 lowest = allowed & (~allowed + 1);
    const s32 mask = static_cast<s32>(lowest);

    struct tSeen
    {
        std::atomic<u32> mAffinity{0};
        std::atomic<u32> mId{0};
    } seen;
    const auto record = [](void* argument) -> u32
    {
        auto& result = *static_cast<tSeen*>(argument);
        cpu_set_t set;
        pthread_getaffinity_np(pthread_self(), sizeof(set), &set);
        u32 affinity = 0;
        for (int cpu = 0; cpu < 32; ++cpu)
        {
            affinity |= CPU_ISSET(cpu, &set) ? 1u << cpu : 0;
        }
        result.mAffinity = affinity;
        result.mId = fCurrentThreadId();
        return fThreadExit(0);
    };

    tThread pinned;
    ASSERT_TRUE(pinned.fStart(record, "pinned", &seen, mask));
    // The thread writes `seen` through a pointer, so its end is awaited before the results are
    // read and before `seen` is used by the next thread.
    ASSERT_TRUE(fEventually([&] { return !pinned.fIsRunning(); }));
    EXPECT_EQ(seen.mAffinity.load(), lowest) << "pinned before its first instruction";
    EXPECT_EQ(seen.mId.load(), pinned.fId());
    EXPECT_EQ(pinned.fAffinityMask(), mask);

    // Both 0 and -1 mean no pinning: the mask reads back as -1 and the thread may run on the whole
    // set allowed to the process.
    for (const s32 none : {0, -1})
    {
        tThread free;
        ASSERT_TRUE(free.fStart(record, "free", &seen, none));
        ASSERT_TRUE(fEventually([&] { return !free.fIsRunning(); }));
        EXPECT_EQ(free.fAffinityMask(), -1);
        EXPECT_EQ(seen.mAffinity.load(), allowed);
    }
    EXPECT_EQ(fProcessorCount(), static_cast<u32>(__builtin_popcount(allowed)));
}

TEST(Thread, MainThreadIdAndThreadLocalSlots)
{
    // The main thread id is shared by the whole process, so it is put back at the end; otherwise
    // later tests would find the id of a finished thread.
    const u32 previous = fMainThreadId();
    fSetMainThreadId(0);
    u32 other = 0;
    std::thread([&] { other = fMainThreadId(); }).join();
    EXPECT_EQ(fMainThreadId(), other) << "the first caller defines the main thread";
    EXPECT_NE(other, fCurrentThreadId());
    fSetMainThreadId(previous);

    const u32 slot = fTlsAlloc();
    ASSERT_NE(slot, Platform::cTlsOutOfIndexes);
    int value = 0;
    EXPECT_EQ(fTlsGetValue(slot), nullptr);
    EXPECT_TRUE(fTlsSetValue(slot, &value));
    // Starts as a non-null pointer, so the null seen after the join must have come from the other
    // thread's own empty slot.
    void* seen = &value;
    std::thread([&] { seen = fTlsGetValue(slot); }).join();
    EXPECT_EQ(seen, nullptr);
    EXPECT_EQ(fTlsGetValue(slot), &value);
    EXPECT_TRUE(fTlsFree(slot));
}

TEST(Event, ManualAutoAnyAndAll)
{
    tEvent manual;
    tEvent automatic;
    EXPECT_FALSE(manual.fSignal()) << "no event yet";
    ASSERT_TRUE(manual.fCreate(false, true));
    // The first argument sets the initial state, the second makes the event manual: this one
    // starts set and clears itself when a wait takes it. The wait for any below therefore returns
    // index 1 once, and then 0 when `manual` is signalled.
    ASSERT_TRUE(automatic.fCreate(true, false));
    tEvent* both[] = {&manual, &automatic};
    EXPECT_EQ(tEvent::fWaitForEvents(both, 2, false), 1u);
    manual.fSignal();
    EXPECT_EQ(tEvent::fWaitForEvents(both, 2, false), 0u);
    EXPECT_EQ(tEvent::fWaitForEvents(both, 2, false), 0u) << "a manual event stays set";

    // Waiting for all takes both at once, and only once both are set: with the automatic event
    // clear a timed wait for all runs out and leaves the manual one set.
    EXPECT_EQ(tEvent::fWaitForEvents(both, 2, true, 20), tEvent::cWaitTimeout);
    EXPECT_TRUE(manual.fWait(0));
    std::atomic<bool> through{false};
    std::thread waiter(
        [&]
        {
            EXPECT_EQ(tEvent::fWaitForEvents(both, 2, true), 0u);
            through = true;
        });
    // Holds whatever the timing: `automatic` is still clear, so the waiter cannot have passed its
    // wait for both.
    EXPECT_FALSE(through);
    automatic.fSignal();
    waiter.join();
    EXPECT_TRUE(through);
    manual.fReset();
    automatic.fSignal();
    EXPECT_EQ(tEvent::fWaitForEvents(&both[1], 1, true), 0u);

    tEvent missing;
    tEvent* withMissing[] = {&manual, &missing};
    // An event that was never created makes the wait fail at once, where a clear but valid one
    // would block it.
    EXPECT_EQ(tEvent::fWaitForEvents(withMissing, 2, false), tEvent::cWaitFailed);
}

TEST(Event, TimedWaitsEndWithoutTakingTheEvents)
{
    tEvent manual;
    tEvent automatic;
    ASSERT_TRUE(manual.fCreate(true, true));
    ASSERT_TRUE(automatic.fCreate(false, false));
    tEvent* both[] = {&manual, &automatic};
    EXPECT_EQ(tEvent::fWaitForEvents(both, 2, true, 0), tEvent::cWaitTimeout);
    EXPECT_EQ(tEvent::fWaitForEvents(both, 2, true, 5), tEvent::cWaitTimeout);
    EXPECT_FALSE(automatic.fWait(1));
    EXPECT_TRUE(manual.fWait(0)) << "the failed wait for all left the manual event set";

    std::thread setter(
        [&]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            automatic.fSignal();
        });
    EXPECT_EQ(tEvent::fWaitForEvents(both, 2, true, 20000), 0u);
    setter.join();
    // The wait for all that succeeded took the automatic event, so a poll finds it clear again.
    EXPECT_FALSE(automatic.fWait(0));
    tEvent missing;
    EXPECT_FALSE(missing.fWait(0));
}

TEST(Event, ManyWaitersOnManyEvents)
{
    constexpr u32 cThreads = 8;
    constexpr u32 cRounds = 500;
    tEvent events[4];
    for (tEvent& event : events)
    {
        event.fCreate(false, false);
    }
    tEvent* all[] = {&events[0], &events[1], &events[2], &events[3]};
    std::atomic<u32> consumed{0};
    std::vector<std::thread> waiters;
    for (u32 t = 0; t < cThreads; ++t)
    {
        waiters.emplace_back(
            [&]
            {
                for (u32 i = 0; i < cRounds; ++i)
                {
                    tEvent::fWaitForEvents(all, 4, false);
                    consumed.fetch_add(1);
                }
            });
    }
    // Each auto-reset signal lets at most one waiter through; keep signalling until every
    // waiter has gone through all its rounds.
    for (u32 i = 0; consumed.load() < cThreads * cRounds; ++i)
    {
        // A signal to an event that is still set adds nothing, so the loop runs on the count of
        // waits passed (8 * 500 = 4000) and not on a number of signals. Once it ends, no waiter
        // has a wait left and the joins cannot block.
        events[i % 4].fSignal();
        if (i % 64 == 0)
        {
            std::this_thread::yield();
        }
    }
    for (std::thread& waiter : waiters)
    {
        waiter.join();
    }
    EXPECT_EQ(consumed.load(), cThreads * cRounds);
}
} // namespace Ekr

/*
 * Runs real threads through the library's thread classes and checks what they leave behind:
 * per-thread values, thread counts, recorded asserts and log lines. Worker is the body shared by
 * the ObjectThreadRoot tests, and its atomics form a handshake: the test waits for seenId,
 * inspects the live thread, then sets release and joins. Asserts and log lines add up within a
 * test, so an expected count covers earlier steps too. The spin test swaps the steady clock for a
 * fixed one and has to undo that before it ends.
 */
#include "avuservices/testSupport/libraryScope.hpp"
#include "avuservices/threads/objectThreadRoot.hpp"
#include "avuservices/threads/singleThreadCallPolicy.hpp"
#include "avuservices/threads/spinTest.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace avuservices
{
namespace
{

using testing::AssertRecorder;
using testing::LibraryScope;

struct Worker
{
    // Set by the test to let work() return. It must be set before a join without a time limit,
    // which would otherwise wait forever.
    std::atomic<bool> release{false};
    // Doubles as the ready flag, so the start argument must not be 0; the tests pass 42 and 1.
    std::atomic<uint32_t> seenId{0};
    // Plain memory, like the pointers below. The worker writes it before the atomic store to
    // seenId and the test reads it after loading a nonzero seenId, which orders the two accesses.
    char platformName[32] = {};
    ObjectThreadRoot* seenRoot = nullptr;
    ThreadVariable<int>* variable = nullptr;

    void work(uintptr_t argument)
    {
        pthread_getname_np(pthread_self(), platformName, sizeof(platformName));
        seenRoot = ObjectThreadRoot::getCurrent();
        if (variable)
            variable->set(7);
        seenId = static_cast<uint32_t>(argument); // last: the test waits for it
        while (!release.load())
            sleepMilliseconds(1);
    }
};

TEST(ThreadVariable, EachThreadSeesItsOwnValue)
{
    ThreadVariableRegistry registry;
    ThreadVariable<int> variable(&registry, 3);
    EXPECT_EQ(variable.get(), 3);
    // get() hands out a reference, so this assignment changes the calling thread's value.
    variable.get() = 5;
    int other = 0;
    // A new thread starts from the initial 3 and not from the 5 written above. The join makes
    // reading other afterwards well defined.
    std::thread([&] { other = variable.get(); }).join();
    EXPECT_EQ(other, 3);
    EXPECT_EQ(variable.get(), 5);
    variable.removeCurrentThread();
    // Asked before the next get(), which then yields the initial 3 again and not the earlier 5.
    EXPECT_FALSE(variable.hasEntryFor(getCurrentThreadId()));
    EXPECT_EQ(variable.get(), 3);
}

TEST(ObjectThreadRoot, AFinishedThreadLeavesNoEntryInAnyThreadVariable)
{
    LibraryScope library;
    ThreadVariable<int> variable(InstancesManager::getInstance()->getThreadVariableRegistry(), 0);
    Worker worker;
    worker.variable = &variable;
    MemberThread<Worker> thread("QK WorkerThread #1 with a long name", 0);
    EXPECT_TRUE(thread.start(&worker, &Worker::work, 42, false));
    EXPECT_FALSE(thread.start(&worker, &Worker::work, 42, false)) << "a root starts once";
    while (worker.seenId.load() == 0)
        sleepMilliseconds(1);
    EXPECT_EQ(ObjectThreadRoot::getThreadCount(), 1);
    // A wait of 0 only polls: it gives false at once because work() is still looping.
    EXPECT_FALSE(thread.join(0)) << "still running";

    EXPECT_STREQ(worker.platformName, "QK WorkerThread") << "platform names are cut to 15 characters";
    EXPECT_TRUE(variable.hasEntryFor(thread.getThreadId()));

    AssertRecorder asserts;
    ObjectThreadRoot::setDefaultAffinity(0);
    EXPECT_EQ(AssertRecorder::records().size(), 1u)
        << "the affinity default may not change while a thread runs";

    worker.release = true;
    EXPECT_TRUE(thread.join(ObjectThreadRoot::kInfinite));
    EXPECT_TRUE(thread.join(0)) << "a joined root has no thread";
    EXPECT_EQ(worker.seenId.load(), 42u);
    EXPECT_EQ(worker.seenRoot, &thread);
    EXPECT_TRUE(thread.isFinished());
    EXPECT_FALSE(variable.hasEntryFor(thread.getThreadId()));
    EXPECT_EQ(ObjectThreadRoot::getThreadCount(), 0);
    EXPECT_TRUE(
        library.lines().contains("Thread QK WorkerThread #1 with a long name has been created with ID: 0x"));

    ObjectThreadRoot::setDefaultAffinity(0);
    EXPECT_EQ(AssertRecorder::records().size(), 1u) << "accepted once no library thread exists";
}

TEST(ObjectThreadRoot, PriorityAndAffinityChecks)
{
    LibraryScope library;
    AssertRecorder asserts;
    Worker worker;
    MemberThread<Worker> unstarted("idle", 0);
    // Neither setter has a thread to act on: each logs its own line, and setAffinity returns 0.
    EXPECT_EQ(unstarted.setAffinity(1), 0u);
    EXPECT_TRUE(library.lines().contains("setAffinity called on an invalid thread handle."));
    unstarted.setPriority(QK_PRIORITY_HIGH);
    EXPECT_TRUE(library.lines().contains("Trying to call SetPriority on an invalid thread handle."));

    MemberThread<Worker> thread("prio", 0);
    ASSERT_TRUE(thread.start(&worker, &Worker::work, 1, false));
    while (worker.seenId.load() == 0)
        sleepMilliseconds(1);
    // 3 lies above the highest priority, 2, so it is refused and the thread stays at normal. The
    // single assert record also shows that the calls on the unstarted thread recorded none.
    thread.setPriority(3);
    EXPECT_TRUE(library.lines().contains("Current priority = 3 QK_PRIORITY_HIGH = 2"));
    EXPECT_EQ(thread.getPriority(), static_cast<uint32_t>(QK_PRIORITY_NORMAL));
    EXPECT_EQ(AssertRecorder::records().size(), 1u);
    worker.release = true;
    EXPECT_TRUE(thread.join(ObjectThreadRoot::kInfinite));

    ThreadSettings defaults;
    EXPECT_EQ(defaults.affinityMask, 0u);
    EXPECT_EQ(defaults.priority, static_cast<uint32_t>(QK_PRIORITY_NORMAL));
    EXPECT_EQ(defaults.third, 65536u);
}

TEST(SingleThreadCallPolicy, NestingAndForeignThreadsAreReported)
{
    AssertRecorder asserts;
    SingleThreadCallPolicy policy;
    policy.enter();
    // Nesting is reported but still counted, so the recursion reaches 2 and two leaves are needed
    // later.
    policy.enter();
    EXPECT_EQ(AssertRecorder::records().size(), 1u) << "maximum recursion 1";
    EXPECT_EQ(policy.getRecursion(), 2u);
    std::thread(
        [&]
        {
            // Takes the count from 2 to 3 and back to 2, even though another thread owns the
            // policy.
            policy.enter();
            policy.leave();
        })
        .join();
    EXPECT_GE(AssertRecorder::records().size(), 2u);
    EXPECT_EQ(policy.getRecursion(), 2u) << "the foreign thread's enter and leave balanced";
    policy.leave();
    policy.leave();
    EXPECT_EQ(policy.getRecursion(), 0u);
    // Taken as a base because the number of reports so far is only known to be at least 2.
    const size_t before = AssertRecorder::records().size();
    policy.leave();
    EXPECT_EQ(AssertRecorder::records().size(), before + 2)
        << "leave without enter: invalid state, foreign caller";
    EXPECT_EQ(policy.getRecursion(), 0u);
}

// Fake steady time in nanoseconds. It sits at namespace scope because the clock source is a plain
// function, which cannot capture a local.
uint64_t g_steady = 0;
uint64_t steadySource()
{
    return g_steady;
}

TEST(SpinTest, TimeOutConsequences)
{
    LibraryScope library;
    // Time stands still at 100 ms, so each elapsed time below is exactly 100 minus beginMs.
    g_steady = 100 * kNanosecondsPerMillisecond;
    ClockSteady::setSource(&steadySource);

    SpinTest quiet;
    quiet.consequence = SpinTest::Return;
    quiet.timeoutMs = 0;
    quiet.sleepMs = 0;
    // 1 ms has passed against a limit of 0, so the test times out; with Return it gives false and
    // logs nothing.
    quiet.beginMs = 99;
    EXPECT_FALSE(quiet.test(__FILE__, __LINE__, "never"));
    EXPECT_TRUE(quiet.timedOut);
    EXPECT_TRUE(library.lines().get().empty());

    SpinTest endless;
    endless.sleepMs = 0;
    endless.beginMs = 0;
    EXPECT_TRUE(endless.test(__FILE__, __LINE__, "never"));
    EXPECT_EQ(endless.getRemainingTime(), SpinTest::kNoTimeout);

    AssertRecorder asserts;
    SpinTest strict;
    strict.timeoutMs = 10;
    strict.sleepMs = 0;
    // 50 ms have passed against a limit of 10. The default consequence logs and asserts, yet
    // returns true, unlike Return above.
    strict.beginMs = 50;
    EXPECT_TRUE(strict.test("here.cpp", 3, "ready"));
    EXPECT_TRUE(library.lines().contains("Timeout occurred waiting to satisfy ready, at <here.cpp, 3>"));
    EXPECT_EQ(AssertRecorder::records().size(), 1u);

    SpinTest backwards;
    // The start lies 100 ms after the present. The elapsed time is set to 0 instead of a wrapped
    // unsigned difference, which stays under the limit of 5.
    backwards.beginMs = 200;
    backwards.sleepMs = 0;
    backwards.timeoutMs = 5;
    EXPECT_TRUE(backwards.test(__FILE__, __LINE__, "x"));
    EXPECT_EQ(backwards.elapsedMs, 0u);
    EXPECT_TRUE(library.lines().contains("Time shifting detected. Spin duration set to 0."));
    // The source is set through a static call, so the frozen clock would otherwise outlive this
    // test.
    ClockSteady::setSource(nullptr);
}

} // namespace
} // namespace avuservices

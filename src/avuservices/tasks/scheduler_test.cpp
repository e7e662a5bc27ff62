/*
 * Tests the scheduler, its event handler and the shutdown sequence through small jobs that record
 * what they did. Most scheduler tests use the ExternalDispatch fixture, where time moves only
 * through advanceMs and jobs run when the test calls dispatch, so each pass can be checked
 * exactly. Others use a real dispatcher thread or the real clock. Jobs start through
 * launchAsyncJob and finish by completing their call and setting their own state.
 */
#include "avuservices/tasks/jobManager.hpp"
#include "avuservices/tasks/scheduler.hpp"
#include "avuservices/testSupport/injectedSteadyClock.hpp"
#include "avuservices/testSupport/libraryScope.hpp"
#include "avuservices/platform/threadId.hpp"

#include <gtest/gtest.h>

#include <pthread.h>

#include <thread>

#include <atomic>
#include <string>
#include <vector>

namespace avuservices
{
namespace
{

using testing::AssertRecorder;
using testing::LibraryScope;

// Needs an initialized library, since the instance pointer is dereferenced without a check.
Scheduler& scheduler()
{
    return *InstancesManager::getInstancePointer()->getScheduler();
}

// Waits `delayMs` between steps, then completes its call with code 0.
class SteppedJob final : public StepSequenceJob
{
public:
    SteppedJob(const AsyncResultBase& call, int steps, uint64_t delayMs,
               std::vector<std::string>* trace = nullptr, const char* name = "")
        : StepSequenceJob(call.getDescription()), m_call(call), m_steps(steps), m_delayMs(delayMs),
          m_trace(trace), m_name(name)
    {
        setStep(&SteppedJob::step, String("SteppedJob::step"));
    }
    // Counts down before testing: with 3 steps the first two runs leave 2 and 1 and park the job,
    // and the third reaches 0 and completes it, giving three runs and two waits.
    void step()
    {
        if (m_trace)
            m_trace->push_back(m_name);
        // The name checked below, "QK WorkerThread", has 15 characters and fills this buffer
        // together with its terminating zero.
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        threadName = name;
        if (--m_steps > 0)
        {
            setWaitDelay(m_delayMs);
            // Without this the state would still be Running on return, and runJob would mark the
            // job Complete after its first step.
            setState(JobState::Waiting);
            return;
        }
        // Whoever waits on the call may go on from here, while this step is still returning to the
        // scheduler.
        m_call.setToComplete(ErrorDetails(0, String("OK")));
        setState(JobState::Complete);
    }
    std::string threadName;

private:
    AsyncResultBase m_call;
    int m_steps;
    uint64_t m_delayMs;
    std::vector<std::string>* m_trace;
    const char* m_name;
};

TEST(Scheduler, ThreeStepJobRunsOnTheWorkerThreadAfterItsWaits)
{
    LibraryScope library(LogLevel::Debug, true);
    JobManager manager(2);
    AsyncResultBase call(String("three steps"));
    auto* job = AVU_NEW SteppedJob(call, 3, 10);
    // Keeps the job alive after the scheduler drops its reference, so that its thread name and run
    // count can still be read.
    SmartPointer<SteppedJob> held(job);
    const uint64_t started = ClockSteady::getTimeMs();
    launchAsyncJob(manager, call, job);
    EXPECT_TRUE(call.wait(AsyncResultBase::kNoTimeout));
    EXPECT_TRUE(call.hasSucceeded());
    EXPECT_GE(ClockSteady::getTimeMs() - started, 20u) << "two waits of 10 ms";
    EXPECT_EQ(held->threadName, "QK WorkerThread");
    // The count rises once the last step has returned, after the call completed.
    while (!scheduler().isIdle())
        sleepMilliseconds(1);
    EXPECT_EQ(held->getExecutionCount(), 3u);
}

class ExternalDispatch : public testing::InjectedSteadyClock
{
protected:
    // The clock is a base class and so is set up before the library member, which therefore starts
    // on injected time and is torn down before the clock.
    ExternalDispatch() : InjectedSteadyClock(50 * kNanosecondsPerSecond) {}

    LibraryScope m_library;
    AssertRecorder m_asserts;
};

TEST_F(ExternalDispatch, WaitingJobsWakeInParkingOrderAndNotEarly)
{
    // With T as the starting time, the three jobs are parked for T+10. The passes at T and T+9
    // find nothing due, the one at T+10 runs them all and parks them for T+20, and the last one
    // completes them.
    JobManager manager(4);
    std::vector<std::string> trace;
    std::vector<AsyncResultBase> calls;
    const char* names[] = {"a", "b", "c"};
    for (const char* name : names)
    {
        calls.emplace_back(String(name));
        auto* job = AVU_NEW SteppedJob(calls.back(), 2, 10, &trace, name);
        job->setWaitDelay(10);
        // Set before the launch so that the job is parked first; an Initial job would go straight
        // to the ready queue.
        job->setState(JobState::Waiting);
        launchAsyncJob(manager, calls.back(), job);
    }
    scheduler().dispatch(0, false);
    EXPECT_TRUE(trace.empty());
    advanceMs(9);
    scheduler().dispatch(0, false);
    EXPECT_TRUE(trace.empty()) << "9 ms is too early";
    advanceMs(1);
    // No deadline here, because a timeout of 0 would end the pass after the first of the three
    // jobs.
    scheduler().dispatch(Scheduler::kNoTimeout, false);
    EXPECT_EQ(trace, (std::vector<std::string>{"a", "b", "c"}));
    advanceMs(10);
    scheduler().dispatch(Scheduler::kNoTimeout, false);
    EXPECT_EQ(trace, (std::vector<std::string>{"a", "b", "c", "a", "b", "c"}));
    for (const AsyncResultBase& call : calls)
        EXPECT_TRUE(call.hasSucceeded());
    EXPECT_TRUE(scheduler().isIdle());
}

// A woken job runs at the next pass, before its wait is over; the others keep their wake times.
TEST_F(ExternalDispatch, AWokenJobRunsBeforeItsWaitEnds)
{
    JobManager manager(4);
    std::vector<std::string> trace;
    std::vector<AsyncResultBase> calls;
    std::vector<SmartPointer<SteppedJob>> jobs;
    for (const char* name : {"a", "b", "c"})
    {
        calls.emplace_back(String(name));
        auto* job = AVU_NEW SteppedJob(calls.back(), 2, 1000, &trace, name);
        jobs.emplace_back(job);
        job->setWaitDelay(1000);
        job->setState(JobState::Waiting);
        launchAsyncJob(manager, calls.back(), job);
    }
    scheduler().dispatch(0, false);
    advanceMs(10);
    // Moves b from its wake time T+1000 to the current T+10. The timeout of 0 below is enough, as
    // only this one job is due.
    scheduler().wakeJob(jobs[1].get());
    scheduler().dispatch(0, false);
    EXPECT_EQ(trace, (std::vector<std::string>{"b"}));
    // At T+1000 a and c are due. b parked itself again at T+10 and is not due before T+1010, so it
    // adds nothing to the trace here.
    advanceMs(990);
    scheduler().dispatch(Scheduler::kNoTimeout, false);
    EXPECT_EQ(trace, (std::vector<std::string>{"b", "a", "c"})) << "b waits its 1000 ms again";
    // Reaches T+2000, where a and c come due for their second step and b has been due since
    // T+1010.
    advanceMs(1000);
    scheduler().dispatch(Scheduler::kNoTimeout, false);
    for (const AsyncResultBase& call : calls)
        EXPECT_TRUE(call.hasSucceeded());
    EXPECT_TRUE(scheduler().isIdle());
}

// Polls another call every 100 ms until it ends, then completes its own.
class PollingJob final : public StepSequenceJob
{
public:
    PollingJob(const AsyncResultBase& call, const AsyncResultBase& watched)
        : StepSequenceJob(call.getDescription()), m_call(call), m_watched(watched)
    {
        setStep(&PollingJob::step, String("PollingJob::step"));
    }
    void step()
    {
        ++polls;
        if (!m_watched.isFinal())
        {
            // False means the watched call ended after the isFinal test above, so no wake will
            // follow. The delay of 0 then polls again at once instead of losing 100 ms.
            setWaitDelay(m_watched.wakeOnCompletion(this) ? 100 : 0);
            setState(JobState::Waiting);
            return;
        }
        m_call.setToComplete(ErrorDetails(0, String("OK")));
        setState(JobState::Complete);
    }
    int polls = 0;

private:
    AsyncResultBase m_call;
    AsyncResultBase m_watched;
};

// The end of the watched call, on whatever thread, wakes the polling job: it does not wait out its
// poll. The wait stays the poll's length while the call goes on.
TEST_F(ExternalDispatch, TheEndOfAPolledCallWakesItsJob)
{
    JobManager manager(4);
    for (const bool cancelled : {false, true})
    {
        SCOPED_TRACE(cancelled ? "cancelled" : "completed");
        AsyncResultBase watched(String("watched"));
        watched.registerCallContext();
        AsyncResultBase call(String("poller"));
        auto* job = AVU_NEW PollingJob(call, watched);
        SmartPointer<PollingJob> held(job);
        launchAsyncJob(manager, call, job);
        // The first poll finds the call unfinished and parks the job for 100 ms later, so the pass
        // after 99 ms must leave it alone.
        scheduler().dispatch(0, false);
        EXPECT_EQ(held->polls, 1);
        advanceMs(99);
        scheduler().dispatch(0, false);
        EXPECT_EQ(held->polls, 1) << "not woken while the call goes on";
        // Joined before the dispatch, so the wake request is in place when the pass begins. The
        // clock still stands 1 ms before the poll is due, so a second run can only come from the
        // wake.
        std::thread([&] { cancelled ? watched.cancel() : watched.setToComplete(ErrorDetails(0, String("OK"))); })
            .join();
        scheduler().dispatch(Scheduler::kNoTimeout, false);
        EXPECT_EQ(held->polls, 2);
        EXPECT_TRUE(call.hasSucceeded());
        // An ended call asks for no wake and no wait.
        EXPECT_FALSE(watched.wakeOnCompletion(job));
    }
    EXPECT_TRUE(scheduler().isIdle());
}

TEST_F(ExternalDispatch, WithdrawnJobDoesNotRun)
{
    JobManager manager(1);
    std::vector<std::string> trace;
    AsyncResultBase call(String("withdrawn"));
    auto* job = AVU_NEW SteppedJob(call, 1, 0, &trace, "x");
    SmartPointer<SteppedJob> held(job);
    launchAsyncJob(manager, call, job);
    // The job is still in the ready queue. Removing it drops the scheduler's reference, and the
    // second attempt finds it nowhere.
    EXPECT_TRUE(scheduler().removeJob(job));
    EXPECT_FALSE(scheduler().removeJob(job));
    scheduler().dispatch(Scheduler::kNoTimeout, false);
    EXPECT_TRUE(trace.empty());
    EXPECT_TRUE(scheduler().isIdle());
    EXPECT_EQ(held->getReferenceCount(), 2) << "the test's and the call's";
}

TEST_F(ExternalDispatch, ManagerAdmission)
{
    JobManager manager(2);
    AsyncResultBase first(String("first")), second(String("second")), third(String("third"));
    launchAsyncJob(manager, first, AVU_NEW SteppedJob(first, 1, 0));
    launchAsyncJob(manager, second, AVU_NEW SteppedJob(second, 1, 0));
    // Two calls already fill the manager, so this one fails at launch, before any dispatch.
    launchAsyncJob(manager, third, AVU_NEW SteppedJob(third, 1, 0));
    EXPECT_TRUE(first.isProcessing());
    EXPECT_EQ(third.getState(), AsyncResultBase::CallFailure);
    EXPECT_EQ(third.getError().code, 7);
    EXPECT_TRUE(
        m_library.lines().contains("Starting a new async call not allowed (Max: 2). The maximum number of "
                                   "jobs processing in parallel has been reached. third"));
    scheduler().dispatch(Scheduler::kNoTimeout, false);
    EXPECT_TRUE(first.hasSucceeded());
    AsyncResultBase fourth(String("fourth"));
    launchAsyncJob(manager, fourth, AVU_NEW SteppedJob(fourth, 1, 0));
    EXPECT_TRUE(fourth.isProcessing()) << "a finished call frees its slot";

    AsyncResultBase kept(String("kept"));
    {
        // The inner block ends the manager's life while its job is still parked, and its
        // destructor cancels the call.
        JobManager doomed(1);
        auto* job = AVU_NEW SteppedJob(kept, 1, 0);
        job->setWaitDelay(1000);
        job->setState(JobState::Waiting);
        launchAsyncJob(doomed, kept, job);
    }
    EXPECT_TRUE(kept.isCanceled());
    EXPECT_TRUE(m_library.lines().contains("JobManager shutdown canceling a job in progress: "));

    advanceMs(1000); // the cancelled call's job (it cannot withdraw itself) still has to finish
    // There is no dispatcher thread, so stop runs the passes itself. It does not move the injected
    // clock; without the advance above, the parked job would never come due and stop would not
    // return.
    scheduler().stop();
    AsyncResultBase late(String("late"));
    launchAsyncJob(manager, late, AVU_NEW SteppedJob(late, 1, 0));
    EXPECT_EQ(late.getError().code, 1);
    EXPECT_EQ(std::string(late.getError().message.getUtf8()), "AvuServices uninitializing detected.");
    // The late job must be turned away before it reaches queueJob, whose assertion about
    // uninitializing would be counted here.
    EXPECT_EQ(AssertRecorder::count(), 0u);
}

// Blocks on another call from inside a step.
class BlockingJob final : public StepSequenceJob
{
public:
    explicit BlockingJob(const AsyncResultBase& call) : StepSequenceJob(String("blocking")), m_call(call)
    {
        setStep(&BlockingJob::step, String("BlockingJob::step"));
    }
    void step()
    {
        AsyncResultBase other(String("other"));
        other.registerCallContext();
        waited = other.wait(50);
        other.setToComplete(ErrorDetails(0, String("OK")));
        m_call.setToComplete(ErrorDetails(0, String("OK")));
        setState(JobState::Complete);
    }
    // Starts as true, so the test sees false only if the step really ran and its wait was refused.
    bool waited = true;

private:
    AsyncResultBase m_call;
};

TEST_F(ExternalDispatch, WaitingInsideAStepIsRefused)
{
    // Removes the injected clock, which would stand still while this test waits.
    ClockSteady::setSource(nullptr);
    JobManager manager(1);
    AsyncResultBase call(String("outer"));
    auto* job = AVU_NEW BlockingJob(call);
    SmartPointer<BlockingJob> held(job);
    launchAsyncJob(manager, call, job);
    // Waiting on the outer call from this thread dispatches here.
    EXPECT_TRUE(call.wait(AsyncResultBase::kNoTimeout));
    EXPECT_FALSE(held->waited);
    EXPECT_TRUE(m_library.lines().contains("AvuServices ASSERT: Blocking the current thread is not allowed"));
}

TEST(SchedulerEvents, AutoResetSlotsAndOwnership)
{
    LibraryScope library;
    AssertRecorder asserts;
    SchedulerEventHandler handler(1);
    SchedulerEvent* event = handler.createEvent(3, 4);
    ASSERT_NE(event, nullptr);
    // The handler has a single slot, so a second creation reports and returns null.
    EXPECT_EQ(handler.createEvent(0, 0), nullptr);
    EXPECT_TRUE(library.lines().contains("You have reach the max count of events"));

    EXPECT_FALSE(handler.wait(0)) << "nothing set";
    event->set();
    event->set();
    SchedulerEvent* woken = nullptr;
    EXPECT_TRUE(handler.wait(0, &woken));
    EXPECT_EQ(woken, event);
    EXPECT_FALSE(handler.wait(0)) << "two sets wake one wait";

    event->set();
    EXPECT_TRUE(event->isSet());
    EXPECT_FALSE(event->isSet()) << "the test consumed the signal";
    event->set();
    EXPECT_EQ(handler.pollAny(), 0);
    EXPECT_EQ(handler.pollAny(), -1);
    event->set();
    handler.resetEvent(event);
    EXPECT_FALSE(handler.wait(0));

    SchedulerEventHandler other(1);
    SchedulerEvent* foreign = other.createEvent(0, 0);
    const size_t before = AssertRecorder::count();
    // The owner check fails before any slot is searched, so exactly one assertion is counted and
    // no flag changes.
    handler.setEvent(foreign);
    EXPECT_EQ(AssertRecorder::count(), before + 1);
    EXPECT_FALSE(handler.wait(0)) << "a foreign event sets nothing here";

    // Left set on purpose, to show that destroying the event also clears its pending signal.
    event->set();
    handler.destroyEvent(event);
    EXPECT_FALSE(handler.wait(0)) << "a destroyed event no longer wakes";
    EXPECT_NE(handler.createEvent(0, 0), nullptr) << "its slot is free again";
}

// A set from another thread ends a wait without limit.
TEST(SchedulerEvents, SetFromAnotherThreadWakesTheWaiter)
{
    LibraryScope library;
    SchedulerEventHandler handler(2);
    // Takes slot 0 and is never set, so the wait has to report slot 1 and not simply the first
    // event.
    SchedulerEvent* first = handler.createEvent(0, 0);
    SchedulerEvent* second = handler.createEvent(1, 0);
    (void)first;
    // The order of the two threads does not matter: a set that comes before the wait stays pending
    // and ends it at once.
    std::thread setter([second]() { second->set(); });
    SchedulerEvent* woken = nullptr;
    EXPECT_TRUE(handler.wait(SchedulerEventHandler::kInfinite, &woken));
    EXPECT_EQ(woken, second);
    setter.join();
}

TEST(SchedulerShutdown, ExecutionLockHoldsOfTheApplication)
{
    LibraryScope library;
    AssertRecorder asserts;
    CriticalSection& lock = scheduler().getExecutionLock();
    // Two entries need two leaves: the recursion count falls to 1 and then to 0. The extra leave
    // at the end is reported and must not push the count below 0.
    enterExecutionLock();
    enterExecutionLock();
    EXPECT_EQ(lock.getOwner(), getCurrentThreadId());
    leaveExecutionLock();
    EXPECT_EQ(lock.getRecursion(), 1);
    leaveExecutionLock();
    EXPECT_EQ(lock.getRecursion(), 0);
    EXPECT_EQ(AssertRecorder::count(), 0u);
    leaveExecutionLock();
    EXPECT_EQ(AssertRecorder::count(), 1u) << "a leave without a hold is refused";
    EXPECT_EQ(lock.getRecursion(), 0);
}

TEST(SchedulerShutdown, CompleteOnlyOnceTheSchedulerIsIdle)
{
    // Initialized by hand instead of through LibraryScope, because the test drives both halves of
    // the shutdown itself.
    initialize(testing::testApplicationSettings(), SystemSettings());
    // With no dispatcher thread, the parked job cannot finish before the first
    // uninitializeComplete is checked.
    scheduler().useExternalDispatch();
    JobManager* manager = AVU_NEW JobManager(1);
    AsyncResultBase call(String("parked"));
    auto* job = AVU_NEW SteppedJob(call, 2, 30);
    job->setWaitDelay(30);
    job->setState(JobState::Waiting);
    launchAsyncJob(*manager, call, job);
    uninitializeStart();
    EXPECT_FALSE(uninitializeComplete()) << "a job is still queued";
    while (!call.isFinal())
        scheduler().dispatch(10, true);
    // The manager is deleted while the library still exists; completing the shutdown then removes
    // the instance.
    delete manager;
    EXPECT_TRUE(uninitializeComplete());
    EXPECT_EQ(InstancesManager::getInstancePointer(), nullptr);
}

} // namespace
} // namespace avuservices

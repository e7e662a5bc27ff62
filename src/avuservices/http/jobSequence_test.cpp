/*
 * Runs small jobs derived from JobSequence through the library's scheduler and checks how their
 * results end: by success, by error or by cancellation. In the fixture's tests time moves only
 * through advanceMs and jobs run only inside dispatch, so each test launches a job, advances the
 * clock and dispatches in a fixed order. The HTTP calls are bare results that the tests complete
 * by hand. The last test instead leaves the jobs to the library's own thread and real time, to let
 * cancellation race with dispatching.
 */
#include "avuservices/http/httpRequest.hpp"
#include "avuservices/http/restErrorHandler.hpp"
#include "avuservices/tasks/jobManager.hpp"
#include "avuservices/http/jobSequence.hpp"
#include "avuservices/tasks/scheduler.hpp"
#include "avuservices/testSupport/injectedSteadyClock.hpp"
#include "avuservices/testSupport/libraryScope.hpp"
#include "avuservices/platform/threadId.hpp"

#include <gtest/gtest.h>

#include <string>

namespace avuservices
{
namespace
{

using testing::AssertRecorder;
using testing::LibraryScope;
using testing::text;

// Both pointers are dereferenced unchecked, so this may be called only while the library and its
// scheduler exist; every test here has a LibraryScope alive for that.
Scheduler& sequenceScheduler()
{
    return *InstancesManager::getInstancePointer()->getScheduler();
}

// Carries a credential in the header and another in the body, so that the status test can look for
// both in the logged request and find only their masks.
HttpPost securedRequest()
{
    URLInfo url;
    url.scheme = "https";
    url.host = "api.example.test";
    url.path = "v1/login";
    HttpHeader header;
    header.setValue(String("Authorization"), String("Bearer s3cr3t-ticket"));
    return HttpPost(url, header, String("{\"password\":\"hunter2\"}"));
}

// Counts its destructions.
class CountedHandler final : public RestErrorHandler
{
public:
    CountedHandler() : RestErrorHandler(2048, LogLevel::Error, LogCategory::Connection) {}
    ~CountedHandler() override { ++destroyed; }
    // Shared by all handlers of the process and raised by more than one test, so a test that reads
    // it has to set it to 0 first.
    static inline int destroyed = 0;
};

// Sends one REST call (the test answers it) and reports success with the value 7.
class RestJob final : public JobSequence<int32_t>
{
public:
    RestJob(const AsyncResult<int32_t>& result, const AsyncResult<HttpResponse>& call,
            RestErrorHandler* handler)
        : JobSequence<int32_t>(result), m_call(call), m_handler(handler)
    {
        setStep(&RestJob::send, String("RestJob::send"));
    }
    void send()
    {
        // The request may be a temporary, since waitAsyncRest keeps only its text. The handler
        // belongs to the base from here on, so with a handler given this step must not run twice:
        // the second wait would delete the very handler it is being given.
        waitAsyncRest(m_call, &RestJob::onResponse, "RestJob::onResponse", securedRequest(), m_handler);
    }
    void onResponse()
    {
        continued = true;
        // This overload stores 7 before it completes the result, so whoever sees the result final
        // can already read the value.
        completeJob(ErrorDetails(0, String("OK")), 7);
    }
    // Called by failWith before the job completes. The description recorded is that of the step
    // that was to follow, so the tests expect RestJob::onResponse although that step did not run.
    void onAsyncFailure(const String& description, const ErrorDetails&) override
    {
        failures.push_back(text(description));
    }
    void onRestError(const String& description, RestServerFault&) override
    {
        restErrors.push_back(text(description));
    }

    bool continued = false;
    std::vector<std::string> failures;
    std::vector<std::string> restErrors;

private:
    AsyncResult<HttpResponse> m_call;
    RestErrorHandler* m_handler;
};

// The clock is a base class and the library a member, so the injected time is in place before the
// library starts and stays until it has been torn down.
class JobSequences : public testing::InjectedSteadyClock
{
protected:
    JobSequences() : InjectedSteadyClock(20 * kNanosecondsPerSecond) {}

    static AsyncResult<HttpResponse> pendingCall()
    {
        AsyncResult<HttpResponse> call{String()};
        call.registerCallContext();
        return call;
    }
    static void answer(AsyncResult<HttpResponse>& call, int32_t status, const char* body)
    {
        // The response goes in before the result is completed, because a job may read it as soon
        // as the call is final. The call ends with code 0 even for a status such as 500: getting
        // an answer at all is the call's success, and judging the status is left to the job.
        call.getResult() = HttpResponse(status, HttpHeader(), String(body));
        call.setToComplete(ErrorDetails(0, String("OK")));
    }
    // Runs the job until its result is final, answering the call before or after its first wait.
    static void runAnswered(JobManager& manager, AsyncResult<int32_t>& result, RestJob* job,
                            AsyncResult<HttpResponse>& call, bool answerLater, int32_t status,
                            const char* body)
    {
        // Answered before launch, the call is already final inside waitAsyncRest, which decides at
        // once and lists no child. Answered later, the same decision falls to pollWaitAsyncRest.
        if (!answerLater)
            answer(call, status, body);
        launchAsyncJob(manager, result, job);
        sequenceScheduler().dispatch(Scheduler::kNoTimeout, false);
        if (answerLater)
        {
            EXPECT_EQ(job->getChildrenCount(), 1u);
            EXPECT_EQ(job->getState(), JobState::Waiting);
            answer(call, status, body);
            // 49 ms is one short of the poll delay, so the answered call must still go unnoticed;
            // the further 1 ms makes 50 and lets the poll run.
            advanceMs(49);
            sequenceScheduler().dispatch(Scheduler::kNoTimeout, false);
            EXPECT_TRUE(result.isProcessing()) << "polled again only after 50 ms";
            advanceMs(1);
            sequenceScheduler().dispatch(Scheduler::kNoTimeout, false);
        }
    }

    LibraryScope m_library;
    AssertRecorder m_asserts;
};

TEST_F(JobSequences, RestStatusDecidesBetweenNextStepAndFailure)
{
    struct Case
    {
        int32_t status;
        bool continues;
        int32_t code; // by the plain handler and the status table
    };
    // 199, 200, 299 and 300 sit on both sides of the accepted range's edges. For the failing ones
    // the job's code comes from the status when the handler leaves the fault at 0 or -1, so 404
    // ends as 95 and 500 as 101.
    const Case cases[] = {{200, true, 0},    {299, true, 0},   {0, false, 105},  {199, false, 105},
                          {300, false, 105}, {404, false, 95}, {500, false, 101}};
    JobManager manager(1);
    for (bool answerLater : {false, true})
        for (const Case& c : cases)
        {
            // Lines left from an earlier case would satisfy the checks for logged text below, so
            // each case starts with none.
            m_library.lines().clear();
            AsyncResult<int32_t> result(String("login"));
            AsyncResult<HttpResponse> call = pendingCall();
            auto* job = AVU_NEW RestJob(result, call, nullptr);
            // Keeps the job alive once the scheduler has let it go; its flags and lists are read
            // after it has ended.
            SmartPointer<RestJob> held(job);
            // The body is not JSON, yet 200 and 299 go on: the refusal goes by the headers, and
            // answer() sends none.
            runAnswered(manager, result, job, call, answerLater, c.status, "not json");
            ASSERT_TRUE(result.isFinal()) << c.status;
            EXPECT_EQ(job->continued, c.continues) << c.status;
            EXPECT_EQ(job->getChildrenCount(), 0u);
            EXPECT_TRUE(sequenceScheduler().isIdle());
            if (c.continues)
            {
                EXPECT_TRUE(result.hasSucceeded());
                EXPECT_EQ(result.getResult(), 7);
                EXPECT_TRUE(job->restErrors.empty());
                continue;
            }
            EXPECT_TRUE(result.hasFailed()) << c.status;
            EXPECT_EQ(result.getError().code, c.code) << c.status << " later " << answerLater;
            EXPECT_EQ(job->restErrors, std::vector<std::string>{"RestJob::onResponse"});
            // The handler names the step this call was for, and the request shows no secret.
            EXPECT_TRUE(m_library.lines().contains("RestJob has failed with error: "));
            EXPECT_TRUE(m_library.lines().contains("Authorization: ***\r\n"));
            EXPECT_TRUE(m_library.lines().contains("{\"password\":\"***\"}"));
            EXPECT_FALSE(m_library.lines().contains("s3cr3t-ticket"));
            EXPECT_FALSE(m_library.lines().contains("hunter2"));
        }
    EXPECT_EQ(AssertRecorder::count(), 0u);
}

TEST_F(JobSequences, FailedCallPassesItsOwnError)
{
    JobManager manager(1);
    for (bool answerLater : {false, true})
    {
        AsyncResult<int32_t> result(String("login"));
        AsyncResult<HttpResponse> call = pendingCall();
        auto* job = AVU_NEW RestJob(result, call, AVU_NEW CountedHandler);
        SmartPointer<RestJob> held(job);
        // The file and line are deliberately unlike any in the job's code, so the checks below
        // show that the error was passed through whole and not built anew on the way.
        const ErrorDetails failure(42, String("connection refused"), String("engine.cpp"), 9);
        if (!answerLater)
            call.setToComplete(failure);
        launchAsyncJob(manager, result, job);
        sequenceScheduler().dispatch(Scheduler::kNoTimeout, false);
        if (answerLater)
        {
            call.setToComplete(failure);
            advanceMs(50);
            sequenceScheduler().dispatch(Scheduler::kNoTimeout, false);
        }
        const ErrorDetails error = result.getError();
        EXPECT_TRUE(result.hasFailed());
        EXPECT_EQ(error.code, 42);
        EXPECT_EQ(text(error.message), "connection refused");
        EXPECT_EQ(text(error.file), "engine.cpp");
        EXPECT_EQ(error.line, 9);
        EXPECT_EQ(job->failures, std::vector<std::string>{"RestJob::onResponse"});
        // A call that failed has no status to judge, so the handler and onRestError stay out of
        // it.
        EXPECT_TRUE(job->restErrors.empty());
        EXPECT_EQ(job->getChildrenCount(), 0u);
    }
}

// Two REST waits in one step: the second takes over from the first.
class TwoCallJob final : public JobSequence<int32_t>
{
public:
    TwoCallJob(const AsyncResult<int32_t>& result, const AsyncResult<HttpResponse>& call)
        : JobSequence<int32_t>(result), m_call(call)
    {
        setStep(&TwoCallJob::send, String("TwoCallJob::send"));
    }
    void send()
    {
        // The first wait finds no earlier handler to delete, so the count stays at 0. The second
        // deletes the first's handler and overwrites the pending step, but adds the call to the
        // children once more.
        waitAsyncRest(m_call, &TwoCallJob::done, "TwoCallJob::first", securedRequest(),
                      AVU_NEW CountedHandler);
        destroyedAfterFirst = CountedHandler::destroyed;
        waitAsyncRest(m_call, &TwoCallJob::done, "TwoCallJob::second", securedRequest(),
                      AVU_NEW CountedHandler);
        destroyedAfterSecond = CountedHandler::destroyed;
    }
    void done() { completeJob(ErrorDetails(0, String("OK"))); }
    // -1 marks that send() has not run, which a count of 0 could not tell.
    int destroyedAfterFirst = -1;
    int destroyedAfterSecond = -1;

private:
    AsyncResult<HttpResponse> m_call;
};

TEST_F(JobSequences, SecondRestWaitReplacesTheFirstHandler)
{
    CountedHandler::destroyed = 0;
    JobManager manager(1);
    AsyncResult<int32_t> result(String("two"));
    AsyncResult<HttpResponse> call = pendingCall();
    {
        // The job lives only within this block, so that the count after it includes the handler
        // deleted by the job's destructor: 1 replaced plus 1 left makes 2.
        auto* job = AVU_NEW TwoCallJob(result, call);
        SmartPointer<TwoCallJob> held(job);
        launchAsyncJob(manager, result, job);
        sequenceScheduler().dispatch(Scheduler::kNoTimeout, false);
        EXPECT_EQ(job->destroyedAfterFirst, 0);
        EXPECT_EQ(job->destroyedAfterSecond, 1);
        EXPECT_EQ(text(job->getPendingStep().description), "TwoCallJob::second");
        answer(call, 204, "");
        advanceMs(50);
        sequenceScheduler().dispatch(Scheduler::kNoTimeout, false);
        EXPECT_TRUE(result.hasSucceeded());
        // Both waits listed the same call: the poll that saw it final removed both entries.
        EXPECT_EQ(job->getChildrenCount(), 0u);
    }
    EXPECT_EQ(CountedHandler::destroyed, 2) << "the last handler goes with the job";
}

// Waits on a child result; its first run completes its own result and parks (for the late cancel).
class ParentJob final : public JobSequence<int32_t>
{
public:
    ParentJob(const AsyncResult<int32_t>& result, const AsyncResultBase& child, bool succeedFirst)
        : JobSequence<int32_t>(result), m_child(child), m_succeedFirst(succeedFirst)
    {
        setStep(&ParentJob::start, String("ParentJob::start"));
    }
    void start()
    {
        if (m_succeedFirst)
        {
            // Completes the result directly because completeJob would also end the job. Here the
            // job has to stay parked with the scheduler while its result is already final.
            m_asyncResult.setToComplete(ErrorDetails(0, String("OK")));
            setStep(&ParentJob::finish, String("ParentJob::finish"));
            setWaitDelay(1000);
            setState(JobState::Waiting);
            return;
        }
        waitAsync(m_child, &ParentJob::finish, "ParentJob::finish");
    }
    void finish()
    {
        // After an early success the result must not be completed a second time, so only the job's
        // own state is set.
        if (getJobResult().isFinal())
            setState(JobState::Complete);
        else
            completeJob(ErrorDetails(0, String("OK")));
    }

private:
    AsyncResultBase m_child;
    bool m_succeedFirst;
};

TEST_F(JobSequences, CancelReachesChildrenAndWithdrawsTheJob)
{
    JobManager manager(2);
    AsyncResult<int32_t> childResult(String("child"));
    AsyncResult<HttpResponse> neverAnswered = pendingCall();
    auto* child = AVU_NEW RestJob(childResult, neverAnswered, nullptr);
    SmartPointer<RestJob> heldChild(child);
    launchAsyncJob(manager, childResult, child);
    AsyncResult<int32_t> parentResult(String("parent"));
    launchAsyncJob(manager, parentResult, AVU_NEW ParentJob(parentResult, childResult, false));
    sequenceScheduler().dispatch(Scheduler::kNoTimeout, false);
    EXPECT_EQ(child->getChildrenCount(), 1u);

    // The cancel travels down: the parent job cancels childResult as its child, which cancels the
    // child job, which in turn cancels the unanswered call. Each job also withdraws itself from
    // the scheduler, hence the two log lines.
    parentResult.cancel();
    EXPECT_TRUE(parentResult.isCanceled());
    EXPECT_TRUE(childResult.isCanceled());
    EXPECT_TRUE(neverAnswered.isCanceled()) << "the child's own child";
    EXPECT_TRUE(sequenceScheduler().isIdle()) << "both jobs withdrawn";
    EXPECT_EQ(m_library.lines().countContaining("DELETING CANCEL EXTERN"), 2u);
    EXPECT_FALSE(m_library.lines().contains("Job to cancel not found by the scheduler."));

    // After its result succeeded a job is cancelled too late and stays.
    AsyncResult<int32_t> done(String("done"));
    // With succeedFirst set, start() returns before waiting on the child, so an idle result will
    // do.
    auto* late = AVU_NEW ParentJob(done, AsyncResultBase(String()), true);
    SmartPointer<ParentJob> heldLate(late);
    launchAsyncJob(manager, done, late);
    sequenceScheduler().dispatch(Scheduler::kNoTimeout, false);
    EXPECT_TRUE(done.hasSucceeded());
    // Cancels the job itself, since its result is already final. The job finds a success there,
    // logs it and leaves itself with the scheduler, where it still finishes once its 1000 ms have
    // passed.
    late->cancel();
    EXPECT_TRUE(m_library.lines().contains("Job is already completed. Too late to cancel! "));
    EXPECT_FALSE(sequenceScheduler().isIdle());
    advanceMs(1000);
    sequenceScheduler().dispatch(Scheduler::kNoTimeout, false);
    EXPECT_TRUE(sequenceScheduler().isIdle());
    EXPECT_EQ(AssertRecorder::count(), 0u);
}

// Parks for ever; says when it is destroyed.
class ParkedJob final : public JobSequence<int32_t>
{
public:
    // Keeps a reference to the caller's flag, which therefore has to outlive the job.
    ParkedJob(const AsyncResult<int32_t>& result, bool& destroyed)
        : JobSequence<int32_t>(result), m_destroyed(destroyed)
    {
        setStep(&ParkedJob::park, String("ParkedJob::park"));
    }
    ~ParkedJob() override { m_destroyed = true; }
    void park()
    {
        // No new step is set, so each wake runs park() again and the job does not end by itself.
        setWaitDelay(1000);
        setState(JobState::Waiting);
    }

private:
    bool& m_destroyed;
};

// The library's shutdown cancels the jobs through the scheduler rather than through their results
// (a reader thread's close starts a job on a result nobody keeps): each result ends cancelled all
// the same, and each job is freed, whether or not a caller still holds its result.
TEST_F(JobSequences, CancelOfEveryJobEndsTheirResultsAndFreesThem)
{
    JobManager manager(2);
    bool heldDestroyed = false;
    bool unheldDestroyed = false;
    AsyncResult<int32_t> held(String("held"));
    launchAsyncJob(manager, held, AVU_NEW ParkedJob(held, heldDestroyed));
    {
        // The only outside handle on this result goes with the block. From then on the job and its
        // result keep each other alive until the result is completed.
        AsyncResult<int32_t> unheld(String("unheld"));
        launchAsyncJob(manager, unheld, AVU_NEW ParkedJob(unheld, unheldDestroyed));
    }
    sequenceScheduler().dispatch(Scheduler::kNoTimeout, false);
    ASSERT_TRUE(held.isProcessing()) << "parked";

    sequenceScheduler().cancelAllJobs();
    EXPECT_TRUE(held.isCanceled());
    EXPECT_TRUE(sequenceScheduler().isIdle());
    // The result is still held here, yet the job is gone: on completion the result let go of it.
    EXPECT_TRUE(heldDestroyed);
    EXPECT_TRUE(unheldDestroyed) << "kept only by its own result";
    EXPECT_FALSE(m_library.lines().contains("Job to cancel not found by the scheduler."));
    EXPECT_EQ(AssertRecorder::count(), 0u);
}

// The start of a service job.
class ServiceJob final : public JobSequence<int32_t>
{
public:
    explicit ServiceJob(const AsyncResult<int32_t>& result) : JobSequence<int32_t>(result)
    {
        prepareServiceJob(&ServiceJob::request, "ServiceJob::request");
    }
    void request() { completeJob(ErrorDetails(0, String("OK")), 3); }
};

TEST_F(JobSequences, ServiceJobStartsAfterTenMilliseconds)
{
    JobManager manager(1);
    AsyncResult<int32_t> result(String("service"));
    // The pointer is used only before the launch; nothing here holds the job afterwards, so it may
    // be freed as soon as it completes.
    auto* job = AVU_NEW ServiceJob(result);
    EXPECT_EQ(job->getState(), JobState::Waiting);
    EXPECT_EQ(job->getWaitDelay(), 10u);
    EXPECT_EQ(text(job->getStep().description), "ServiceJob::request");
    launchAsyncJob(manager, result, job);
    // The clock stands still between construction and launch, so 9 ms leaves the job parked and 1
    // more completes the 10.
    advanceMs(9);
    sequenceScheduler().dispatch(Scheduler::kNoTimeout, false);
    EXPECT_TRUE(result.isProcessing());
    advanceMs(1);
    sequenceScheduler().dispatch(Scheduler::kNoTimeout, false);
    EXPECT_TRUE(result.hasSucceeded());
    EXPECT_EQ(result.getResult(), 3);
}

// Jobs run on the dispatcher thread while this thread cancels them.
TEST(JobSequenceThreads, CancelWhileTheWorkerDispatches)
{
    LibraryScope library(LogLevel::Warning, true);
    JobManager manager(8);
    for (int round = 0; round < 20; ++round)
    {
        AsyncResult<int32_t> result(String("raced"));
        AsyncResult<HttpResponse> call{String()};
        call.registerCallContext();
        launchAsyncJob(manager, result, AVU_NEW RestJob(result, call, nullptr));
        // Even rounds give the worker time to start the job and park it on the call; odd rounds
        // cancel at once, perhaps before its first step. The call is not answered, so the job
        // cannot finish first and the result must end cancelled either way.
        if (round % 2 == 0)
            sleepMilliseconds(1);
        result.cancel();
        EXPECT_TRUE(result.isCanceled());
    }
    // The worker may still be handling the last job, so wait until the scheduler is empty before
    // the manager and the library are destroyed.
    while (!sequenceScheduler().isIdle())
        sleepMilliseconds(1);
}

} // namespace
} // namespace avuservices

#include "avuservices/tasks/asyncResult.hpp"
#include "avuservices/tasks/job.hpp"
#include "avuservices/tasks/scheduler.hpp"
#include "avuservices/testSupport/injectedSteadyClock.hpp"
#include "avuservices/testSupport/libraryScope.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace avuservices
{
namespace
{

using testing::AssertRecorder;
using testing::LibraryScope;

class Tasks : public testing::InjectedSteadyClock
{
protected:
    Tasks() : InjectedSteadyClock(100 * kNanosecondsPerSecond) {}

    LibraryScope m_library;
    AssertRecorder m_asserts;
};

// Runs steps that the test gives it; counts cancellations.
class ScriptJob final : public StepSequenceJob
{
public:
    ScriptJob() : StepSequenceJob(String("ScriptJob"))
    {
        setStep([this]() { setState(JobState::Complete); }, String("ScriptJob::finish"));
    }
    void cancel() override { ++cancelCount; }
    int cancelCount = 0;
};

TEST_F(Tasks, TransitionTable)
{
    struct Case
    {
        JobState from;
        JobState to;
        bool legal;
        const char* line;
    };
    const Case cases[] = {
        {JobState::Initial, JobState::Running, false, "Illegal transition from Initial to Running"},
        {JobState::Running, JobState::Ready, false, "Illegal transition from Running to Ready"},
        {JobState::Complete, JobState::Waiting, false, "Illegal transition from Complete to Waiting"},
        {JobState::Initial, JobState::Initial, false, "Illegal transition from Initial to Initial"},
        {JobState::Waiting, JobState::Waiting, true, nullptr},
        {JobState::Initial, JobState::Ready, true, nullptr},
        {JobState::Ready, JobState::Complete, true, nullptr},
        {JobState::Running, JobState::Waiting, true, nullptr},
    };
    for (const Case& c : cases)
    {
        AssertRecorder::records().clear();
        m_library.lines().clear();
        Job::validateTransition(c.from, c.to);
        EXPECT_EQ(AssertRecorder::count(), c.legal ? 0u : 1u)
            << getJobStateName(c.from) << "->" << getJobStateName(c.to);
        if (c.line)
        {
            EXPECT_TRUE(m_library.lines().contains(c.line)) << c.line;
            EXPECT_TRUE(m_library.lines().contains("AvuServices ASSERT: Illegal job state transition"));
        }
    }
    AssertRecorder::records().clear();
    EXPECT_STREQ(getJobStateName(static_cast<JobState>(9)), "Unknown");
    EXPECT_EQ(AssertRecorder::count(), 1u);
}

TEST_F(Tasks, NewJobPrintsItsStateAndKeepsAnIllegalStateAnyway)
{
    SmartPointer<Job> job = SmartPointer<Job>::adopt(AVU_NEW ScriptJob);
    EXPECT_EQ(job->getReferenceCount(), 1);
    EXPECT_EQ(
        std::string(job->toString().getUtf8()),
        "\n>>>> Job [BEGIN] <<<<\n\n---- State [BEGIN] ----\nInitial\n---- State [END] ----\n"
        "\n---- Execution Count [BEGIN] ----\n0\n---- Execution Count [END] ----\n\n>>>> Job [END] <<<<\n");
    job->setState(JobState::Complete);
    EXPECT_EQ(job->getState(), JobState::Complete);
    EXPECT_EQ(AssertRecorder::count(), 1u);
}

TEST_F(Tasks, StepsRunInOneSliceUntilTheJobLeavesRunning)
{
    SmartPointer<ScriptJob> job = SmartPointer<ScriptJob>::adopt(AVU_NEW ScriptJob);
    std::vector<std::string> ran;
    ScriptJob* raw = job.get();
    job->setStep(
        [&ran, raw]()
        {
            ran.push_back("first");
            raw->setStep(
                [&ran, raw]()
                {
                    ran.push_back("second");
                    raw->setState(JobState::Complete);
                },
                String("ScriptJob::second"));
        },
        String("ScriptJob::first"));
    job->setState(JobState::Ready);
    job->setState(JobState::Running);
    m_library.lines().clear();
    job->execute();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(job->getState(), JobState::Complete);
    // Once before the first step of a fresh job, then after each step.
    EXPECT_EQ(m_library.lines().countContaining(">>>> Job [BEGIN]") -
                  m_library.lines().countContaining("Transitioning to"),
              3u);
    EXPECT_EQ(AssertRecorder::count(), 0u);
}

TEST_F(Tasks, OnlyStepsLongerThanFiveMillisecondsAreReported)
{
    for (uint64_t took : {5u, 6u})
    {
        SmartPointer<ScriptJob> job = SmartPointer<ScriptJob>::adopt(AVU_NEW ScriptJob);
        ScriptJob* raw = job.get();
        job->setStep(
            [raw, took]()
            {
                advanceMs(took);
                raw->setWaitDelay(10);
                raw->setState(JobState::Waiting);
            },
            String("ScriptJob::slow"));
        job->setState(JobState::Ready);
        job->setState(JobState::Running);
        m_library.lines().clear();
        job->execute();
        const bool reported = m_library.lines().contains(
            "A job step took longer than tolerate value (5 ms.). ScriptJob::slow took 6 ms.");
        EXPECT_EQ(reported, took == 6) << took;
        EXPECT_EQ(job->getState(), JobState::Waiting);
    }
}

TEST_F(Tasks, FreshResultPrintsAndCallIdsFollowEachOther)
{
    AsyncResult<int32_t> result(String("avuservices::Test::call"));
    EXPECT_EQ(
        std::string(result.toString().getUtf8()),
        "Async Result: 'avuservices::Test::call' (Available), ErrorCode(Error Details: N/A [0xffffffff]), "
        "RefCount(1) CallId(0) ");
    AsyncResultBase a(String("a")), b(String("b")), c(String("c"));
    a.registerCallContext();
    b.registerCallContext();
    c.registerCallContext();
    EXPECT_EQ(b.getCallId(), a.getCallId() + 1);
    EXPECT_EQ(c.getCallId(), a.getCallId() + 2);
    EXPECT_TRUE(a.isProcessing());
    a.registerCallContext();
    EXPECT_EQ(AssertRecorder::count(), 2u) << "second registration: id and state both reported";
}

TEST_F(Tasks, CompletionCodeGivesTheFinalState)
{
    struct Case
    {
        int32_t code;
        AsyncResultBase::State state;
    };
    const Case cases[] = {{0, AsyncResultBase::CallSuccess},
                          {ERROR_CODE_CANCELLED, AsyncResultBase::CallCancelled},
                          {7, AsyncResultBase::CallFailure},
                          {-1, AsyncResultBase::CallFailure}};
    for (const Case& c : cases)
    {
        Job* created = AVU_NEW ScriptJob;
        SmartPointer<Job> job(created);
        AsyncResult<int32_t> result(String("r"));
        AsyncResult<int32_t> copy = result;
        result.startTask(created); // the scheduler takes the creator's reference
        EXPECT_EQ(job->getReferenceCount(), 3);
        copy.getResult() = 42;
        copy.setToComplete(ErrorDetails(c.code, String("m"), String("f.cpp"), 12));
        EXPECT_EQ(result.getState(), c.state);
        EXPECT_EQ(result.getResult(), 42);
        EXPECT_EQ(result.getCallId(), 0u);
        EXPECT_EQ(job->getReferenceCount(), 2) << "completion releases the job";
        EXPECT_EQ(result.getError().line, 12);
        EXPECT_TRUE(result.wait(AsyncResultBase::kNoTimeout));
    }
    EXPECT_EQ(AssertRecorder::count(), 0u);
}

TEST_F(Tasks, CancelAndLateCompletion)
{
    ScriptJob* created = AVU_NEW ScriptJob;
    SmartPointer<ScriptJob> job(created);
    AsyncResultBase running(String("running"));
    running.startTask(created);
    running.cancel();
    EXPECT_TRUE(running.isCanceled());
    EXPECT_EQ(job->cancelCount, 1);
    EXPECT_EQ(running.getError().code, ERROR_CODE_CANCELLED);
    m_library.lines().clear();
    running.setToComplete(ErrorDetails(0, String("OK")));
    EXPECT_TRUE(running.isCanceled()) << "a late completion is only logged";
    EXPECT_TRUE(
        m_library.lines().contains("In AsyncResultBase::setToComplete but call is already canceled: "));

    AsyncResultBase idle(String("idle"));
    idle.cancel();
    EXPECT_TRUE(idle.isCanceled());
    EXPECT_TRUE(m_library.lines().contains("No corresponding job for this async call."));

    AsyncResultBase done(String("done"));
    done.setToComplete(ErrorDetails(0, String("OK")));
    done.cancel();
    EXPECT_TRUE(done.hasSucceeded());
    EXPECT_TRUE(m_library.lines().contains("Call is in final state "));
    EXPECT_EQ(AssertRecorder::count(), 0u);

    done.setToComplete(ErrorDetails(3, String("again")));
    EXPECT_EQ(AssertRecorder::count(), 2u) << "final state and missing call id reported";
}

TEST_F(Tasks, WaitOnACallCompletedByAnotherThread)
{
    ClockSteady::setSource(nullptr);
    AsyncResultBase result(String("waited"));
    EXPECT_FALSE(result.wait(0)) << "not started";
    result.registerCallContext();
    EXPECT_FALSE(result.wait(0));
    std::thread completer([result]() mutable { result.setToComplete(ErrorDetails(0, String("OK"))); });
    EXPECT_TRUE(result.wait(AsyncResultBase::kNoTimeout));
    completer.join();
    EXPECT_TRUE(result.hasSucceeded());
}

TEST_F(Tasks, ErrorDetailsText)
{
    EXPECT_EQ(std::string(ErrorDetails(7, String("full")).toString().getUtf8()), "Error Details: full [0x7]");
    EXPECT_EQ(std::string(ErrorDetails(0xFFFE, String("c"), String("a.cpp"), 3).toString().getUtf8()),
              "Error Details Filename: a.cpp (Line #3), Error Details: c [0xfffe]");
}

} // namespace
} // namespace avuservices

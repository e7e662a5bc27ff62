/*
 * Checks the context's states and cancel rules, then the step machine behind the executor. Reports
 * are counted with an AssertRecorder and their text is looked up in the library's log lines.
 * Several tests keep one recorder throughout, so the expected counts add up from one misuse to the
 * next.
 */
#include "avuservices/componentEngine/httpRequestContext.hpp"
#include "avuservices/testSupport/libraryScope.hpp"

#include <gtest/gtest.h>

namespace avuservices
{
namespace
{

using testing::AssertRecorder;
using testing::LibraryScope;
using testing::text;

// Each call makes a fresh context; the default handle 3 appears in the log texts expected below.
SmartPointer<HttpRequestContext> requestContextMake(int32_t handle = 3)
{
    HttpRequestDescription request;
    request.url = URLInfo(String("https://127.0.0.1/x"));
    return SmartPointer<HttpRequestContext>(
        AVU_NEW HttpRequestContext(request, HttpResponseDescription(), false, HttpStreamContext(), handle));
}

TEST(HttpRequestContext, NewContextHasNoErrorAndAnEmptyBinaryResponse)
{
    LibraryScope library;
    auto context = requestContextMake();
    EXPECT_EQ(context->getState(), HttpRequestState::Created);
    EXPECT_EQ(context->getError().code, -1);
    EXPECT_EQ(text(context->getError().message), "No error has been set yet");
    EXPECT_EQ(context->getResponse().body->getKind(), HttpEntity::Binary);
    EXPECT_EQ(context->getResponse().body->getSize(), 0);
    EXPECT_EQ(text(context->getLogPrefix()), "[HttpHandle=3] ");
}

// Covers forward moves, staying put, the permitted backward moves and three that are not
// permitted.
TEST(HttpRequestContext, StateTransitions)
{
    using S = HttpRequestState;
    struct Case
    {
        S from;
        S to;
        bool allowed;
    };
    const Case cases[] = {
        {S::Created, S::Processing, true},  {S::Processing, S::Processing, true},
        {S::Paused, S::Processing, true},   {S::Resuming, S::Paused, true},
        {S::Resuming, S::Processing, true}, {S::Processing, S::Error, true},
        {S::Success, S::Processing, false}, {S::Canceling, S::Processing, false},
        {S::Paused, S::Created, false},
    };
    for (const Case& c : cases)
    {
        LibraryScope library;
        auto context = requestContextMake();
        // A new context is in Created (0), so reaching any starting state is a forward move and
        // raises no report.
        context->setState(c.from);
        // Made after the setup move, so that the count belongs to the tested move alone.
        AssertRecorder asserts;
        context->setState(c.to);
        EXPECT_EQ(asserts.count(), c.allowed ? 0u : 1u) << int(c.from) << " -> " << int(c.to);
        // The new state is stored whether or not the move was valid.
        EXPECT_EQ(context->getState(), c.to);
    }
    // A separate run checks the message, which shows the states as numbers: Success is 6 and
    // Processing is 1.
    LibraryScope library;
    auto context = requestContextMake();
    context->setState(S::Success);
    context->setState(S::Processing);
    EXPECT_TRUE(library.lines().contains("Invalid request state transition : 6 -> 1"));
}

// Uses three contexts: one canceled at once, one canceled in two stages with a wrong call in
// between, and one where a cancel is ended without having begun.
TEST(HttpRequestContext, SynchronousAndAsynchronousCancelsDoNotMix)
{
    LibraryScope library;
    AssertRecorder asserts;
    auto synchronous = requestContextMake();
    synchronous->setToProcessing();
    synchronous->setToCancel();
    EXPECT_EQ(synchronous->getState(), HttpRequestState::Canceled);
    EXPECT_EQ(synchronous->getError().code, 0xFFFE);
    EXPECT_EQ(text(synchronous->getError().message), "Http request is canceled");

    auto asynchronous = requestContextMake();
    asynchronous->startCanceling();
    // The wrong kind of cancel is refused: the state remains Canceling and this is the first
    // report.
    asynchronous->setToCancel();
    EXPECT_EQ(asynchronous->getState(), HttpRequestState::Canceling);
    EXPECT_EQ(text(asynchronous->getError().message), "Http request is canceled");
    // The refused call did no harm to the running cancel, which still ends normally.
    asynchronous->endCanceling();
    EXPECT_EQ(asynchronous->getState(), HttpRequestState::Canceled);
    EXPECT_EQ(asynchronous->getError().code, 0xFFFE);
    EXPECT_EQ(asserts.count(), 1u);

    // Ending a cancel that never started is refused and changes nothing.
    auto plain = requestContextMake();
    plain->setToProcessing();
    plain->endCanceling();
    EXPECT_EQ(plain->getState(), HttpRequestState::Processing);
    // The refused endCanceling adds the second report.
    EXPECT_EQ(asserts.count(), 2u);
    EXPECT_TRUE(library.lines().contains("[HttpHandle=3] endCanceling() method shall be used only for"));
}

// Gives the step machine a harmless step that counts its runs.
class RequestContextSteps : public HttpRequestInternal
{
public:
    using HttpRequestInternal::HttpRequestInternal;
    int runs = 0;
    void stepWaitForComplete() { ++runs; }
};

TEST(HttpRequestInternal, ExecutorRunsTheStepAndCancelNamesIt)
{
    LibraryScope library;
    AssertRecorder asserts;
    // Declared before the executor, which keeps a plain pointer to it, so it is destroyed after
    // the executor.
    RequestContextSteps request(requestContextMake(5));
    HttpRequestExecutor executor;
    // With no request set, execute reports and returns: report one.
    executor.execute();
    EXPECT_EQ(asserts.count(), 1u);
    executor.setRequestInternal(&request);
    // Now there is a request but no step yet: report two.
    executor.execute();
    EXPECT_EQ(asserts.count(), 2u);
    EXPECT_TRUE(library.lines().contains("No step to execute"));

    // The cast to the base's member pointer type is valid because the request really is a
    // RequestContextSteps.
    request.setStep(static_cast<HttpRequestInternal::Step>(&RequestContextSteps::stepWaitForComplete),
                    String("HttpRequestCurl::stepWaitForComplete"));
    executor.execute();
    // One execute call runs the step exactly once.
    EXPECT_EQ(request.runs, 1);
    EXPECT_TRUE(library.lines().contains(
        "[HttpHandle=5] HttpRequestInternal executing step : HttpRequestCurl::stepWaitForComplete"));

    // Goes through the executor to the request, whose error then names the step that was current.
    executor.cancel();
    EXPECT_EQ(request.getState(), HttpRequestInternal::State::Canceled);
    EXPECT_EQ(request.getError().code, 0xFFFE);
    EXPECT_EQ(text(request.getError().message), "Canceled at step : HttpRequestCurl::stepWaitForComplete");
    // Leaving a final state is reported and done all the same.
    request.setToSuccess();
    EXPECT_EQ(request.getState(), HttpRequestInternal::State::Success);
    // The third report comes from setToSuccess on a request already canceled.
    EXPECT_EQ(asserts.count(), 3u);
}

} // namespace
} // namespace avuservices

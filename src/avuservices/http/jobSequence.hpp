#pragma once
// The base of every request job: a step-sequence job that completes one typed result, waits on
// other results and on REST calls without blocking (it parks itself and looks again 50 ms later),
// turns failed REST calls into its own failure, and cancels what it waits on when it is cancelled.
#include "avuservices/http/httpResponse.hpp"
#include "avuservices/memory/containers.hpp"
#include "avuservices/tasks/asyncResult.hpp"
#include "avuservices/tasks/job.hpp"

namespace avuservices
{

class HttpRequest;
class RestErrorHandler;

// What a job sends its REST calls through: a client with a bounded number of request slots.
class HttpRequestSender
{
public:
    virtual ~HttpRequestSender() = default;
    virtual AsyncResult<HttpResponse> sendRequest(const HttpRequest& request) = 0;
    // Every slot is taken: a request sent now is refused at once (code 7).
    virtual bool isFull() const = 0;
};
struct RestServerFault;

class JobSequenceBase : public StepSequenceJob
{
public:
    // How long a wait that finds its result unfinished parks the job.
    static constexpr uint64_t kPollDelayMs = 50;
    // How long a freshly built service job waits before its first step.
    static constexpr uint64_t kServiceStartDelayMs = 10;
    // How long a request waits for one of its HTTP client's slots: the engine's own request
    // timeout, by which every plain request that held a slot has ended.
    static constexpr uint64_t kSlotWaitMs = 30000;
    // The HTTP client that a job's requests go through, found anew at each try (null once gone).
    using HttpClientSource = std::function<HttpRequestSender*()>;

    ~JobSequenceBase() override;

    // Cancels the children and, when `onCancel` agrees, withdraws the job from the scheduler
    // (unless its result is already a success or a failure).
    void cancel() override;
    void print() override;

    size_t getChildrenCount() const noexcept { return m_childrenAsync.size(); }
    const Step& getPendingStep() const noexcept { return m_pendingStep; }

protected:
    explicit JobSequenceBase(const AsyncResultBase& result);

    // Goes on with the step once `result` is final, whatever its outcome.
    void waitAsync(const AsyncResultBase& result, std::function<void()> routine, const char* description);
    template <class J>
    void waitAsync(const AsyncResultBase& result, void (J::*routine)(), const char* description)
    {
        waitAsync(result, bind(routine), description);
    }
    // From then on the end of a call that `waitAsync` waits for wakes the job at once; the poll
    // stays the longest wait. A job that waits for a transfer asks for it.
    void wakeWhenWaitedCallEnds() noexcept { m_wakeOnWaitedCall = true; }

    // Goes on with the step once the REST call answered with a status from 200 to 299 and a body
    // its headers do not call other than JSON (`describeNonJsonAnswer`); any other outcome ends
    // the job with an error (6 for a body that is not JSON by its headers). The job takes over the
    // handler (null: the plain one).
    void waitAsyncRest(const AsyncResult<HttpResponse>& result, std::function<void()> routine,
                       const char* description, const HttpRequest& request, RestErrorHandler* errorHandler);
    template <class J>
    void waitAsyncRest(const AsyncResult<HttpResponse>& result, void (J::*routine)(), const char* description,
                       const HttpRequest& request, RestErrorHandler* errorHandler)
    {
        waitAsyncRest(result, bind(routine), description, request, errorHandler);
    }

    // Sends the request through the client, its result held in `into`, and goes on as
    // `waitAsyncRest` does. While every slot of the client is taken by other calls, the job waits
    // for one (looking again every 50 ms) rather than being refused at once, at most
    // kSlotWaitMs; then the refusal (code 7) ends it. A client gone meanwhile ends it with code 1.
    // The job keeps its own copy of the request and takes over the handler.
    void sendRestRequest(HttpClientSource client, const HttpRequest& request, AsyncResult<HttpResponse>& into,
                         std::function<void()> routine, const char* description,
                         RestErrorHandler* errorHandler);
    template <class J>
    void sendRestRequest(HttpClientSource client, const HttpRequest& request, AsyncResult<HttpResponse>& into,
                         void (J::*routine)(), const char* description, RestErrorHandler* errorHandler)
    {
        sendRestRequest(std::move(client), request, into, bind(routine), description, errorHandler);
    }

    // Completes the job's result and ends the job.
    void completeJob(const ErrorDetails& details);

    // The start of a service job: parked for 10 ms, then the given first step.
    template <class J>
    void prepareServiceJob(void (J::*routine)(), const char* description)
    {
        waitThen(routine, description, kServiceStartDelayMs);
    }

    // Parks the job for `delayMs`, then runs the given step.
    template <class J>
    void waitThen(void (J::*routine)(), const char* description, uint64_t delayMs)
    {
        setState(JobState::Waiting);
        setWaitDelay(delayMs);
        setStep(bind(routine), String(description));
    }

    // Hooks: a waited REST call failed; a REST call answered with an error status (the fault may
    // be changed); the job is being cancelled (false keeps it with the scheduler).
    virtual void onAsyncFailure(const String& description, const ErrorDetails& error);
    virtual void onRestError(const String& description, RestServerFault& fault);
    virtual bool onCancel() { return true; }

    const AsyncResultBase& getJobResult() const noexcept { return m_result; }

private:
    template <class J>
    std::function<void()> bind(void (J::*routine)())
    {
        J* self = static_cast<J*>(this);
        return [self, routine]() { (self->*routine)(); };
    }
    static Step makeStep(std::function<void()> routine, const char* description);
    void pollWaitAsync();
    void pollWaitAsyncRest();
    void resumePendingStep() { setStep(m_pendingStep); }
    void removeChild(const AsyncResultBase& result);
    void failWith(const String& description, const ErrorDetails& error);
    void refuseAnswer(const String& description, const String& reason);
    void handleRestError(const HttpResponse& response, const String& description);
    void trySendRestRequest();

    AsyncResultBase m_result;
    List<AsyncResultBase> m_childrenAsync;
    AsyncResultBase m_waitAsyncResult;
    AsyncResult<HttpResponse> m_waitAsyncRestResult;
    String m_restRequestText;
    Step m_pendingStep;
    RestErrorHandler* m_restErrorHandler = nullptr;
    bool m_wakeOnWaitedCall = false;
    // A request waiting for a slot of its client, and what goes with it.
    struct SlotWait
    {
        HttpClientSource client;
        HttpRequest* request = nullptr;
        AsyncResult<HttpResponse>* into = nullptr;
        std::function<void()> routine;
        String description;
        RestErrorHandler* errorHandler = nullptr;
        uint64_t deadlineMs = 0;
        bool logged = false;
    };
    SlotWait m_slotWait;
};

template <class T>
class JobSequence : public JobSequenceBase
{
public:
    explicit JobSequence(const AsyncResult<T>& result) : JobSequenceBase(result), m_asyncResult(result) {}

protected:
    using JobSequenceBase::completeJob;
    // Stores the value in the result, then completes it.
    void completeJob(const ErrorDetails& details, const T& value)
    {
        if (&value != &m_asyncResult.getResult())
            m_asyncResult.getResult() = value;
        completeJob(details);
    }

    JobAsyncResult<T> m_asyncResult;
};

// A job whose result carries no value.
template <>
class JobSequence<void> : public JobSequenceBase
{
public:
    explicit JobSequence(const AsyncResult<void>& result) : JobSequenceBase(result) {}
};

} // namespace avuservices

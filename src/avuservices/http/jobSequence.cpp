#include "avuservices/http/jobSequence.hpp"

#include "avuservices/chrono/clockSteady.hpp"
#include "avuservices/http/httpRequest.hpp"
#include "avuservices/http/restErrorHandler.hpp"
#include "avuservices/log/logMacros.hpp"
#include "avuservices/tasks/scheduler.hpp"

namespace avuservices
{

JobSequenceBase::JobSequenceBase(const AsyncResultBase& result)
    : StepSequenceJob(result.getDescription()), m_result(result), m_waitAsyncResult(String()),
      m_waitAsyncRestResult(String())
{
    m_pendingStep.timeStampMs = ClockSteady::getTimeMs();
}

JobSequenceBase::~JobSequenceBase()
{
    delete m_restErrorHandler;
    delete m_slotWait.errorHandler;
    delete m_slotWait.request;
}

Step JobSequenceBase::makeStep(std::function<void()> routine, const char* description)
{
    Step step;
    step.routine = std::move(routine);
    step.timeStampMs = ClockSteady::getTimeMs();
    step.description = String(description);
    return step;
}

void JobSequenceBase::onAsyncFailure(const String&, const ErrorDetails&) {}

void JobSequenceBase::onRestError(const String&, RestServerFault&) {}

void JobSequenceBase::waitAsync(const AsyncResultBase& result, std::function<void()> routine,
                                const char* description)
{
    Step step = makeStep(std::move(routine), description);
    if (result.isFinal())
    {
        setStep(step);
        return;
    }
    m_childrenAsync.push_back(result);
    m_waitAsyncResult = result;
    m_pendingStep = step;
    setStep([this]() { pollWaitAsync(); }, String("JobSequence::waitAsync"));
}

void JobSequenceBase::pollWaitAsync()
{
    if (m_waitAsyncResult.isFinal())
    {
        resumePendingStep();
        removeChild(m_waitAsyncResult);
        return;
    }
    // Asked for, the call's end wakes the job at once; the poll is the longest wait.
    setWaitDelay(!m_wakeOnWaitedCall || m_waitAsyncResult.wakeOnCompletion(this) ? kPollDelayMs : 0);
    setState(JobState::Waiting);
}

void JobSequenceBase::waitAsyncRest(const AsyncResult<HttpResponse>& result, std::function<void()> routine,
                                    const char* description, const HttpRequest& request,
                                    RestErrorHandler* errorHandler)
{
    Step step = makeStep(std::move(routine), description);
    delete m_restErrorHandler;
    // Without a handler of its own the call gets the plain one: its code then comes from the status.
    m_restErrorHandler =
        errorHandler ? errorHandler : AVU_NEW RestErrorHandler(-1, LogLevel::Error, LogCategory::Job);
    m_restRequestText = request.toString();
    switch (result.getState())
    {
        case AsyncResultBase::CallFailure:
        case AsyncResultBase::CallCancelled:
            failWith(step.description, result.getError());
            return;
        case AsyncResultBase::CallSuccess:
        {
            const HttpResponse& response = result.getResult();
            if (response.isSuccessful())
            {
                const String refusal = describeNonJsonAnswer(response);
                if (refusal.isEmpty())
                    setStep(step);
                else
                    refuseAnswer(step.description, refusal);
                return;
            }
            // Stored first, so that the handler names the step this call was for.
            m_pendingStep = step;
            handleRestError(response, step.description);
            return;
        }
        default:
            break;
    }
    m_childrenAsync.push_back(result);
    m_waitAsyncRestResult = result;
    m_pendingStep = step;
    setStep([this]() { pollWaitAsyncRest(); }, String("JobSequence::waitAsyncRest"));
}

void JobSequenceBase::sendRestRequest(HttpClientSource client, const HttpRequest& request,
                                      AsyncResult<HttpResponse>& into, std::function<void()> routine,
                                      const char* description, RestErrorHandler* errorHandler)
{
    delete m_slotWait.errorHandler;
    delete m_slotWait.request;
    m_slotWait = SlotWait();
    m_slotWait.client = std::move(client);
    m_slotWait.request = request.clone();
    m_slotWait.into = &into;
    m_slotWait.routine = std::move(routine);
    m_slotWait.description = String(description);
    m_slotWait.errorHandler = errorHandler;
    m_slotWait.deadlineMs = ClockSteady::getTimeMs() + kSlotWaitMs;
    trySendRestRequest();
}

void JobSequenceBase::trySendRestRequest()
{
    HttpRequestSender* client = m_slotWait.client ? m_slotWait.client() : nullptr;
    if (!client)
    {
        completeJob(ErrorDetails(1, String("The facade is going away."), String(__FILE__), __LINE__));
        return;
    }
    // Job steps run under the scheduler's execution lock, which every admission takes: a slot
    // seen free here is still free for the send below.
    if (client->isFull() && ClockSteady::getTimeMs() < m_slotWait.deadlineMs)
    {
        if (!m_slotWait.logged)
            AVU_LOG(Info, Job,
                    "Every request slot of the HTTP client is taken: " << m_slotWait.description
                                                                       << " waits for one.");
        m_slotWait.logged = true;
        setWaitDelay(kPollDelayMs);
        setState(JobState::Waiting);
        setStep([this]() { trySendRestRequest(); }, String("JobSequence::sendRestRequest"));
        return;
    }
    *m_slotWait.into = client->sendRequest(*m_slotWait.request);
    RestErrorHandler* handler = m_slotWait.errorHandler;
    m_slotWait.errorHandler = nullptr;
    // The step's description outlives this call: waitAsyncRest copies it into its step.
    const String description = m_slotWait.description;
    waitAsyncRest(*m_slotWait.into, std::move(m_slotWait.routine), description.getUtf8(), *m_slotWait.request,
                  handler);
}

void JobSequenceBase::pollWaitAsyncRest()
{
    // A handle of its own: the list entry and the member may go during the step.
    const AsyncResult<HttpResponse> waited = m_waitAsyncRestResult;
    switch (waited.getState())
    {
        case AsyncResultBase::CallFailure:
        case AsyncResultBase::CallCancelled:
            failWith(m_pendingStep.description, waited.getError());
            break;
        case AsyncResultBase::CallSuccess:
            if (!waited.getResult().isSuccessful())
                handleRestError(waited.getResult(), m_pendingStep.description);
            else if (const String refusal = describeNonJsonAnswer(waited.getResult()); !refusal.isEmpty())
                refuseAnswer(m_pendingStep.description, refusal);
            else
                resumePendingStep();
            break;
        default:
            setWaitDelay(kPollDelayMs);
            setState(JobState::Waiting);
            return;
    }
    removeChild(waited);
}

void JobSequenceBase::failWith(const String& description, const ErrorDetails& error)
{
    onAsyncFailure(description, error);
    completeJob(error);
}

void JobSequenceBase::refuseAnswer(const String& description, const String& reason)
{
    AVU_LOG(Error, Job, description << ": " << reason << " The answer is refused.");
    failWith(description, ErrorDetails(6, reason, String(__FILE__), __LINE__));
}

void JobSequenceBase::handleRestError(const HttpResponse& response, const String& description)
{
    RestServerFault fault;
    m_restErrorHandler->handleError(fault, response, m_restRequestText, m_pendingStep.description);
    onRestError(description, fault);
    // Every error status ends the job, and never as a success or without a code: an undecided
    // fault takes the code of the status.
    ErrorDetails error(fault.code, fault.message, String(__FILE__), __LINE__);
    if (error.code == 0 || error.code == -1)
    {
        const ErrorDetails byStatus = getHttpStatusError(response.getStatusCode());
        error.code = byStatus.code;
        if (error.message.isEmpty())
            error.message = byStatus.message;
    }
    completeJob(error);
}

void JobSequenceBase::completeJob(const ErrorDetails& details)
{
    m_result.setToComplete(details);
    setState(JobState::Complete);
}

void JobSequenceBase::removeChild(const AsyncResultBase& result)
{
    m_childrenAsync.remove_if([&result](const AsyncResultBase& child)
                              { return child.sharesStateWith(result); });
}

void JobSequenceBase::cancel()
{
    // The scheduler's withdrawal may drop the last reference other than this one.
    SmartPointer<Job> keepAlive(this);
    Scheduler* scheduler = Scheduler::findLibraryScheduler();
    if (scheduler)
        scheduler->getExecutionLock().lock();
    const bool withdraw = onCancel();
    // A copy: cancelling a child may reach code that changes the list.
    List<AsyncResultBase> children = m_childrenAsync;
    for (AsyncResultBase& child : children)
        child.cancel();
    AVU_LOG(Debug, Job, "JobSequence<T>::cancel() after canceling all children " << getDescription());
    if (withdraw)
    {
        const AsyncResultBase::State state = m_result.getState();
        if (state == AsyncResultBase::CallSuccess || state == AsyncResultBase::CallFailure)
            AVU_LOG(Debug, Job, "Job is already completed. Too late to cancel! " << m_result);
        else if (!scheduler || !scheduler->removeJob(this))
            AVU_LOG(Warning, Job, "Job to cancel not found by the scheduler. " << m_result);
        // Cancelled by the scheduler (the library's shutdown) rather than through its result, the
        // job still ends the result: whoever waits on it learns so, and the result lets go of the
        // job, which a result no caller holds would otherwise keep alive for ever.
        if (state == AsyncResultBase::CallInProgress)
            m_result.setToComplete(ErrorDetails(ERROR_CODE_CANCELLED, String("AsyncResult is canceled")));
    }
    if (scheduler)
        scheduler->getExecutionLock().unlock();
}

void JobSequenceBase::print()
{
    AVU_LOG(Debug, Job,
            "\n>>>> JobSequence [BEGIN] <<<<\n"
                << "\n---- ChildrenAsyncCount [BEGIN] ----\n"
                << m_childrenAsync.size() << "\n---- ChildrenAsyncCount [END] ----\n"
                << toString() << "\n>>>> JobSequence [END] <<<<\n"
                << "\n");
}

} // namespace avuservices

#include "avuservices/tasks/asyncResult.hpp"

#include "avuservices/log/logMacros.hpp"
#include "avuservices/threads/spinTest.hpp"
#include "avuservices/platform/threadId.hpp"
#include "avuservices/chrono/clockSteady.hpp"
#include "avuservices/tasks/scheduler.hpp"

#include <cstdio>

namespace avuservices
{

namespace
{
std::atomic<uint32_t> s_callIdCounter{0};

bool isFinalState(AsyncResultBase::State state)
{
    return state == AsyncResultBase::CallSuccess || state == AsyncResultBase::CallFailure ||
           state == AsyncResultBase::CallCancelled;
}
} // namespace

String ErrorDetails::toString() const
{
    StringStream stream;
    if (!file.isEmpty())
        stream << "Error Details Filename: " << file << " (Line #" << line << "), ";
    char code[16];
    std::snprintf(code, sizeof code, "0x%x", static_cast<unsigned>(this->code));
    stream << "Error Details: " << message << " [" << code << "]";
    return stream.getString();
}

StringStream& operator<<(StringStream& stream, const ErrorDetails& details)
{
    return stream << details.toString();
}

AsyncResultBase::Internal::Internal(const String& text)
    : description(text), m_error(-1, String("N/A")),
      m_mutex(String("AsyncResultBase::Internal::m_mutex"), 0x100)
{
}

AsyncResultBase::Internal::~Internal()
{
    m_job.release();
    if (Scheduler::findLibraryScheduler())
    {
        ScopedCS lock(m_mutex);
        if (m_state.load() == CallInProgress)
        {
            m_state.store(CallCancelled, std::memory_order_release);
            callId = 0;
        }
    }
}

const char* AsyncResultBase::Internal::getStateName(State state)
{
    switch (state)
    {
        case Available:
            return "Available";
        case CallInProgress:
            return "CallInProgress";
        case CallSuccess:
            return "CallSuccess";
        case CallFailure:
            return "CallFailure";
        case CallCancelled:
            return "CallCancelled";
    }
    AVU_ASSERT(false, "Invalid AsyncResultBase state");
    return "InvalidState";
}

SmartPointer<Job> AsyncResultBase::Internal::setToComplete(const ErrorDetails& error)
{
    const State state = m_state.load();
    if (state == Available)
    {
        AVU_LOG(Debug, Async, "Transition from available to final state");
        AVU_ASSERT(!m_job, "Job with Available state not allowed");
        AVU_ASSERT(callId == 0, "Call Id valid while state is Available");
    }
    else
    {
        AVU_ASSERT(!isFinalState(state),
                   "setToComplete: Call is already in final state: " << getStateName(state));
        AVU_ASSERT(callId != 0, "Call Id invalid while state is not Available");
    }
    callId = 0;
    m_error = error;
    m_state.store(error.code == 0                      ? CallSuccess
                  : error.code == ERROR_CODE_CANCELLED ? CallCancelled
                                                       : CallFailure,
                  std::memory_order_release);
    m_job.release();
    SmartPointer<Job> waiter = m_waiter;
    m_waiter.release();
    return waiter;
}

namespace
{
void wakeWaiter(const SmartPointer<Job>& waiter)
{
    if (!waiter)
        return;
    if (Scheduler* scheduler = Scheduler::findLibraryScheduler())
        scheduler->wakeJob(waiter.get());
}
} // namespace

bool AsyncResultBase::wakeOnCompletion(Job* job)
{
    Internal& internal = *m_internal;
    ScopedCS lock(internal.m_mutex);
    const State state = internal.m_state.load();
    if (isFinalState(state))
        return false;
    // A call not started yet has nothing to end: the poll alone serves it.
    if (job && state == CallInProgress)
        internal.m_waiter = SmartPointer<Job>(job);
    return true;
}

bool AsyncResultBase::Internal::wait(uint64_t timeoutMs)
{
    const State state = m_state.load(std::memory_order_acquire);
    if (isFinalState(state))
        return true;
    if (state == Available)
        return false;
    Scheduler* scheduler = Scheduler::findLibraryScheduler();
    const bool workersRunning = scheduler && scheduler->areWorkerThreadsRunning();
    if (timeoutMs != 0 && scheduler)
    {
        const uint32_t owner = scheduler->getExecutionLock().getOwner();
        AVU_ASSERT(owner != getCurrentThreadId(), "Blocking the current thread is not allowed");
        // Inside dispatch nothing else can run the job this thread waits for.
        if (scheduler->isDispatchingThread())
            return false;
    }
    // Polls until the job completes the call or the time runs out, dispatching on this thread when
    // no dispatcher thread does.
    SpinTest spin;
    spin.consequence = SpinTest::Return;
    spin.timeoutMs = timeoutMs;
    spin.sleepMs = 10;
    spin.logPeriodMs = 1000;
    spin.beginMs = ClockSteady::getTimeMs();
    while (m_state.load(std::memory_order_acquire) == CallInProgress)
    {
        if (scheduler && !workersRunning && !scheduler->isDispatchingThread())
            scheduler->dispatch(spin.getRemainingTime(), false);
        if (m_state.load(std::memory_order_acquire) != CallInProgress)
            break;
        if (!spin.test(__FILE__, __LINE__, "(m_state == Internal::CallInProgress)"))
            break;
    }
    return isFinalState(m_state.load(std::memory_order_acquire));
}

AsyncResultBase::AsyncResultBase(const String& description) : m_internal(AVU_NEW Internal(description)) {}

bool AsyncResultBase::isFinal() const noexcept
{
    return isFinalState(getState());
}

ErrorDetails AsyncResultBase::getError() const
{
    ScopedCS lock(m_internal->m_mutex);
    return m_internal->m_error;
}

uint32_t AsyncResultBase::getCallId() const
{
    ScopedCS lock(m_internal->m_mutex);
    return m_internal->callId;
}

String AsyncResultBase::toString() const
{
    Internal& internal = *m_internal;
    StringStream stream;
    stream << "Async Result: '" << internal.description << "' ("
           << Internal::getStateName(internal.m_state.load()) << "), ErrorCode(" << internal.m_error
           << "), RefCount(" << internal.getReferenceCount() << ") CallId(" << internal.callId << ") ";
    if (Job* job = internal.m_job.get())
        stream << "Job(" << job->getDescription() << ")";
    return stream.getString();
}

StringStream& operator<<(StringStream& stream, const AsyncResultBase& result)
{
    return stream << result.toString();
}

void AsyncResultBase::registerCallContext()
{
    Internal& internal = *m_internal;
    ScopedCS lock(internal.m_mutex);
    AVU_ASSERT(internal.callId == 0, "Can not register same callcontext more than once");
    AVU_ASSERT(internal.m_state.load() == Available, "State is not available");
    internal.callId = s_callIdCounter.fetch_add(1, std::memory_order_relaxed) + 1;
    internal.m_state.store(CallInProgress, std::memory_order_release);
}

void AsyncResultBase::startTask(Job* job)
{
    Internal& internal = *m_internal;
    {
        ScopedCS lock(internal.m_mutex);
        AVU_ASSERT(job != nullptr, "Unexpected state");
        AVU_ASSERT(!internal.m_job, "Cannot call startTask more than once on an async result.");
        if (internal.callId != 0)
            AVU_LOG(Debug, Async, "Call is already initialized." << toString());
        else
            registerCallContext();
        internal.m_job.reset(job);
    }
    // The scheduler takes over the creator's reference.
    if (Scheduler* scheduler = Scheduler::findLibraryScheduler())
        scheduler->queueJob(job, false);
}

void AsyncResultBase::setToComplete(const ErrorDetails& error)
{
    Internal& internal = *m_internal;
    SmartPointer<Job> waiter;
    {
        ScopedCS lock(internal.m_mutex);
        if (internal.m_state.load() == CallCancelled)
        {
            AVU_LOG(Debug, Async,
                    "In AsyncResultBase::setToComplete but call is already canceled: " << toString());
            return;
        }
        waiter = internal.setToComplete(error);
        AVU_LOG(Debug, Async, "Set to completed: " << toString());
    }
    // The scheduler's event is not taken under the result lock.
    wakeWaiter(waiter);
}

void AsyncResultBase::cancel()
{
    Internal& internal = *m_internal;
    SmartPointer<Job> job;
    SmartPointer<Job> waiter;
    {
        ScopedCS lock(internal.m_mutex);
        AVU_LOG(Debug, Async, "Canceling " << toString());
        const State state = internal.m_state.load();
        if (state != CallInProgress && state != Available)
        {
            AVU_LOG(Debug, Async, "Call is in final state " << toString());
            return;
        }
        const ErrorDetails cancelled(ERROR_CODE_CANCELLED, String("AsyncResult is canceled"));
        internal.m_error = cancelled;
        if (internal.m_job)
            job = internal.m_job;
        else
            AVU_LOG(Debug, Async, "No corresponding job for this async call." << toString());
        waiter = internal.setToComplete(cancelled);
    }
    wakeWaiter(waiter);
    // The job's own cancellation takes the scheduler's lock: never under the result lock.
    if (job)
        job->cancel();
}

bool AsyncResultBase::wait(uint64_t timeoutMs)
{
    return m_internal->wait(timeoutMs);
}

} // namespace avuservices

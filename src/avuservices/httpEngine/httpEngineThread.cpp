/*
 * Drives the transfers of the curl base class from one background thread. The first
 * scheduleRequest launches it, and threadBody then alternates update with a short sleep, or with a
 * wait on the wake signal while m_idle is set. Releasing the last unfinished request sets m_idle;
 * scheduling clears it and wakes the thread. Once m_stop is set it is never cleared, so a stopped
 * engine cannot be started again.
 */
#include "avuservices/httpEngine/httpEngineThread.hpp"

#include "avuservices/log/logMacros.hpp"
#include "avuservices/tasks/scheduler.hpp"
#include "avuservices/platform/threadId.hpp"

namespace avuservices
{

HTTPEngineThread::HTTPEngineThread(const HTTPEngineThreadConfiguration* configuration)
    : m_threadLock(String("HTTPEngineThread"), 536870912u)
{
    m_configuration = configuration ? AVU_NEW HTTPEngineThreadConfiguration(*configuration)
                                    : AVU_NEW
                                      HTTPEngineThreadConfiguration();
}

HTTPEngineThread::~HTTPEngineThread()
{
    stop();
    AVU_DELETE(m_configuration);
}

namespace
{

ErrorDetails launchFailure(bool stopped)
{
    return ErrorDetails(81, String(stopped ? "HTTP engine is stopped." : "HTTP thread failed to launch "),
                        String(__FILE__), __LINE__);
}

} // namespace

void HTTPEngineThread::stop()
{
    MemberThread<HTTPEngineThread>* thread = nullptr;
    {
        // The pointer is taken out under the lock but joined outside it, so other callers are not
        // blocked for the whole wait. A second stop finds null and skips the join.
        ScopedCS lock(m_threadLock);
        m_stop.store(true);
        wakeThread();
        thread = m_thread;
        m_thread = nullptr;
    }
    if (thread)
    {
        if (thread->isLaunched())
            thread->join(UINT64_MAX);
        AVU_DELETE(thread);
    }
    // Nothing runs the transfers any more: whoever waits for one learns it at once.
    failUnfinishedRequests(launchFailure(true));
}

bool HTTPEngineThread::hasThread()
{
    ScopedCS lock(m_threadLock);
    return m_thread != nullptr;
}

void HTTPEngineThread::threadBody(uintptr_t)
{
    while (!m_stop.load())
    {
        if (!m_idle.load())
            update();
        // m_idle is read again because a release during update may have set it; the thread then
        // waits at once instead of sleeping another active period.
        if (m_idle.load())
            idleWait();
        else
            sleepMilliseconds(m_activePeriodMs);
    }
}

void HTTPEngineThread::idleWait()
{
    std::unique_lock<std::mutex> lock(m_wakeMutex);
    // The flag is tested before sleeping, so a wake sent just before this wait is not lost, and a
    // spurious wake-up goes back to waiting.
    m_wakeSignal.wait_for(lock, std::chrono::milliseconds(kIdlePeriodMs),
                          [this] { return m_wakePending || m_stop.load(); });
    m_wakePending = false;
}

void HTTPEngineThread::wakeThread()
{
    {
        std::lock_guard<std::mutex> lock(m_wakeMutex);
        m_wakePending = true;
    }
    m_wakeSignal.notify_one();
}

AsyncResult<HttpInternalResponse> HTTPEngineThread::scheduleRequest(int32_t handle, uintptr_t callerWord)
{
    AsyncResult<HttpInternalResponse> result = HTTPEngineCurlBase::scheduleRequest(handle, callerWord);
    const auto* configuration = static_cast<const HTTPEngineThreadConfiguration*>(m_configuration);
    CriticalSection* executionLock = nullptr;
    if (Scheduler* scheduler = Scheduler::findLibraryScheduler())
        executionLock = &scheduler->getExecutionLock();
    // The scheduler's execution lock is taken before m_threadLock; code that needs both must keep
    // this order to avoid a deadlock.
    if (executionLock)
        executionLock->lock();
    {
        ScopedCS lock(m_threadLock);
        if (!m_thread)
        {
            // A stopped engine starts no thread again: the request fails like a failed launch.
            const bool stopped = m_stop.load();
            if (!stopped)
                m_thread = AVU_NEW MemberThread<HTTPEngineThread>(String("HTTPEngine Thread"), 0);
            // Both values are set before the start because the new thread reads them in its first
            // round: a set m_idle would make it wait instead of calling update.
            m_activePeriodMs = configuration->activePeriodMs;
            m_idle.store(false);
            if (!m_thread || !m_thread->start(this, &HTTPEngineThread::threadBody, 0, false))
            {
                AVU_ASSERT(stopped, "Unexpected");
                AVU_LOG(
                    Always, HttpInternal,
                    (stopped ? "HTTP engine stopped: request refused" : "HTTP engine thread launch failed"));
                AVU_DELETE(m_thread);
                // The scheduling job already watches the transfer: it ends through its record.
                failRequest(handle, launchFailure(stopped));
            }
        }
        if (!result.hasFailed() && !result.isCanceled())
        {
            m_idle.store(false);
            wakeThread();
        }
    }
    if (executionLock)
        executionLock->unlock();
    // m_threadLock was released in between, so stop may have taken the thread away; hence the new
    // null check. A mask of -1 leaves the affinity alone.
    ScopedCS lock(m_threadLock);
    if (m_thread && configuration->affinityMask != -1)
        m_thread->setAffinity(static_cast<uint32_t>(configuration->affinityMask));
    return result;
}

void HTTPEngineThread::releaseRequest(int32_t handle)
{
    HTTPEngineCurlBase::releaseRequest(handle);
    ScopedCS lock(m_engineRequestLock);
    // One unfinished record is enough to keep the thread active; an empty list lets it idle.
    for (HTTPClientRequestData* record : m_requestData)
        if (!record->isDone())
            return;
    m_idle.store(true);
}

} // namespace avuservices

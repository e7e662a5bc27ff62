/*
 * Each job travels in a loop: dispatch repeats runPasses and sleeps in waitForWork between rounds,
 * updateQueues moves due jobs into the ready queue, and runJob hands an executed job to
 * processJobState, which files it by its state. The scheduler's one reference moves along with the
 * job and is dropped when the job completes or is withdrawn. The execution lock covers the running
 * of a job, the queue lock covers the containers, and where both are held the execution lock is
 * taken first. Other threads reach a sleeping dispatcher through m_workEvent.
 */
#include "avuservices/tasks/scheduler.hpp"

#include "avuservices/chrono/clockSteady.hpp"
#include "avuservices/log/logMacros.hpp"
#include "avuservices/tasks/workerThreads.hpp"
#include "avuservices/platform/threadId.hpp"

#include <vector>

namespace avuservices
{

// Holds no ownership. The release store and acquire load pair up, so a thread that finds the
// pointer also sees everything written before it was registered.
static std::atomic<Scheduler*> s_libraryScheduler{nullptr};

void Scheduler::setLibraryScheduler(Scheduler* scheduler) noexcept
{
    s_libraryScheduler.store(scheduler, std::memory_order_release);
}

Scheduler* Scheduler::findLibraryScheduler() noexcept
{
    return s_libraryScheduler.load(std::memory_order_acquire);
}

// The event has to exist before the thread starts, because the dispatch loop sleeps on it and
// queueing a job sets it.
Scheduler::Scheduler(uint32_t executionLockLevel)
    : m_executionLock(String("Execution Lock"), executionLockLevel), m_queueLock(String("Queue Lock"), 0x40)
{
    m_workEvent = m_eventHandler.createEvent(0, 0);
    m_lastDispatchEnd = ClockSteady::getTimeMs();
    m_workerThreads = AVU_NEW DispatcherThreads(*this);
    m_workerThreads->start(1);
}

// stop needs something that still dispatches, so it runs before the threads go. The event is
// destroyed last because releaseWorkerThreads still sets it.
Scheduler::~Scheduler()
{
    stop();
    releaseWorkerThreads();
    m_eventHandler.destroyEvent(m_workEvent);
}

void Scheduler::releaseWorkerThreads()
{
    // A dispatcher inside its loop returns at once rather than at the end of its budget (which an
    // injected clock may never reach).
    m_releasingWorkers.store(true);
    // Set after the flag, so a woken dispatcher finds the flag. If it was just about to sleep, the
    // signal stays pending and ends that sleep at once.
    m_workEvent->set();
    delete m_workerThreads;
    m_workerThreads = nullptr;
    m_releasingWorkers.store(false);
}

bool Scheduler::areWorkerThreadsRunning() const
{
    return m_workerThreads && m_workerThreads->isRunning();
}

bool Scheduler::isDispatchingThread() const noexcept
{
    return m_dispatchingThread.load() == getCurrentThreadId();
}

void Scheduler::useExternalDispatch()
{
    releaseWorkerThreads();
    m_workerThreads = AVU_NEW IdleThreads(*this);
}

uint32_t Scheduler::setAffinity(uint32_t mask)
{
    AVU_ASSERT(areWorkerThreadsRunning(), "Scheduler is not using one thread");
    return m_workerThreads ? m_workerThreads->setAffinity(mask) : 0;
}

// The timeout becomes an absolute deadline, with 0 standing for none. A timeout of 0 at 50000 ms
// gives the deadline 50000, which runPasses finds reached after its first turn, so at most one job
// runs.
void Scheduler::dispatch(uint64_t timeoutMs, bool loop)
{
    CallPolicyScope policy(m_dispatchPolicy);
    m_dispatchingThread.store(getCurrentThreadId());
    if (m_lastDispatchValid)
    {
        const uint64_t elapsed = ClockSteady::getTimeMs() - m_lastDispatchEnd;
        if (elapsed > m_longDelayThresholdMs)
            AVU_LOG(Warning, Scheduler,
                    "A long delay has been observed between two calls to Scheduler::dispatch (" << elapsed
                                                                                                << " ms)");
    }
    const uint64_t deadline = timeoutMs == kNoTimeout ? 0 : ClockSteady::getTimeMs() + timeoutMs;
    for (;;)
    {
        runPasses(deadline);
        if (!loop || m_releasingWorkers.load())
            break;
        uint64_t remaining = kNoTimeout;
        if (deadline != 0)
        {
            const uint64_t now = ClockSteady::getTimeMs();
            remaining = deadline > now ? deadline - now : 0;
        }
        if (remaining == 0)
            break;
        waitForWork(remaining);
        // If time ran out during the sleep, the loop ends without another pass, and a job that
        // came due meanwhile stays for the next dispatch.
        if (m_releasingWorkers.load() || (deadline != 0 && ClockSteady::getTimeMs() >= deadline))
            break;
    }
    m_lastDispatchEnd = ClockSteady::getTimeMs();
    m_lastDispatchValid = true;
    m_dispatchingThread.store(0);
}

// Goes on until the ready queue is empty and updateQueues brings nothing new, or the deadline is
// reached. Without a deadline, a job that keeps parking itself with a delay of 0 keeps this loop
// turning.
void Scheduler::runPasses(uint64_t deadlineMs)
{
    updateQueues();
    bool more = true;
    while (more)
    {
        // Taken anew for each job, so another thread can get the lock between two jobs.
        // updateQueues enters it again below, which relies on the lock being recursive.
        ScopedCS execution(m_executionLock);
        popReadyJob();
        if (m_currentJob)
        {
            if (m_runCurrent)
            {
                // From here the job is being run: a step that withdraws its own job finds nothing
                // to withdraw, and the scheduler's reference is dropped once, by runJob.
                {
                    ScopedCS queue(m_queueLock);
                    m_runCurrent = false;
                }
                runJob(m_currentJob, deadlineMs);
            }
            // Kept aside so that the reference is dropped after the queue lock is released; the
            // drop may destroy the job.
            Job* taken = m_currentJob;
            {
                ScopedCS queue(m_queueLock);
                m_currentJob = nullptr;
                m_runCurrent = false;
            }
            SmartPointer<Job>::adopt(taken); // the pass's own reference
        }
        else if (!updateQueues())
            more = false;
        if (deadlineMs != 0 && ClockSteady::getTimeMs() >= deadlineMs)
            more = false;
    }
}

// The job leaves the queue and becomes m_currentJob under one hold of the lock. Otherwise isIdle
// and stop could catch a moment when it is in neither place.
void Scheduler::popReadyJob()
{
    ScopedCS queue(m_queueLock);
    if (m_readyQueue.empty())
    {
        m_currentJob = nullptr;
        m_runCurrent = false;
        return;
    }
    Job* job = m_readyQueue.front();
    m_readyQueue.pop_front();
    AVU_ASSERT(job != nullptr, "Ready queue job is corrupted");
    if (!job)
        return;
    // The queue's reference goes with the job when it is run; the pass holds one of its own.
    job->addReference();
    m_currentJob = job;
    m_runCurrent = true;
}

// The state after execute decides where the scheduler's reference goes. A step that leaves the
// state at Running is taken as finished; to run again it must set Ready or Waiting itself.
void Scheduler::runJob(Job* job, uint64_t deadlineMs)
{
    if (job->getState() == JobState::Ready)
    {
        // A wake asked for before this run is answered by the run itself.
        job->takeWakeRequest();
        job->setState(JobState::Running);
        job->setDeadline(deadlineMs);
        job->execute();
        if (job->getState() == JobState::Running)
            job->setState(JobState::Complete);
        job->countExecution();
    }
    switch (job->getState())
    {
        case JobState::Complete:
            logJobState(job, "PROCESSING & DELETING");
            break;
        case JobState::Ready:
            processJobState(job, false, "COMPLETING & QUEUING (back/NOT COMPLETE)");
            break;
        case JobState::Waiting:
            processJobState(job, false, "PROCESSING & QUEUING (back/NOT COMPLETE)");
            break;
        default:
            AVU_ASSERT(false, "Job is in invalid state");
            processJobState(job, false, "PROCESSING & QUEUING (back/NOT COMPLETE)");
            break;
    }
}

void Scheduler::queueJob(Job* job, bool front)
{
    AVU_ASSERT(!m_uninitializing.load(), "No job shall be queued while uninitializing is started.");
    AVU_ASSERT(job != nullptr, "The job argument shall not be NULL");
    if (!job)
        return;
    processJobState(job, front, front ? "QUEUING (front)" : "QUEUING (back)");
}

// The event is set even when the dispatcher parks a job itself, so in a looping dispatch the next
// sleep ends at once and one more pass runs before it really sleeps.
void Scheduler::processJobState(Job* job, bool front, const char* text)
{
    AVU_LOG(Info, Scheduler, "Processing State '" << text << "' for Job: " << *job);
    {
        ScopedCS queue(m_queueLock);
        switch (job->getState())
        {
            case JobState::Initial:
                job->setState(JobState::Ready);
                [[fallthrough]];
            case JobState::Ready:
                if (front)
                    m_readyQueue.push_front(job);
                else
                    m_readyQueue.push_back(job);
                break;
            case JobState::Waiting:
                // Equal keys go after the ones already there, so parking order is kept. A wake that
                // came while the job ran makes it due at once.
                m_timedJobs.emplace(ClockSteady::getTimeMs() + (job->takeWakeRequest() ? 0 : job->getWaitDelay()),
                                    job);
                break;
            default:
                AVU_ASSERT(false, "Invalid Job State");
                // Not kept: the scheduler's reference goes now rather than never.
                SmartPointer<Job>::adopt(job);
                break;
        }
    }
    m_workEvent->set();
}

// Does more than log: the temporary smart pointer drops the scheduler's reference. The job may be
// gone on return, so the text is written first.
void Scheduler::logJobState(Job* job, const char* text)
{
    AVU_LOG(Info, Scheduler, "Processing State '" << text << "' for Job: " << *job);
    SmartPointer<Job>::adopt(job);
}

bool Scheduler::updateQueues()
{
    bool moved = false;
    ScopedCS execution(m_executionLock);
    ScopedCS queue(m_queueLock);
    const uint64_t now = ClockSteady::getTimeMs();
    // Zeroed before the walk, so a wake that arrives during it raises the counter again and is
    // found by the next call.
    if (m_pendingWakes.exchange(0) != 0)
    {
        // Woken jobs move to the front of the timed map, due now, in their parking order.
        std::vector<Job*> woken;
        // Jobs already due are passed over, since they run anyway and runJob clears their request.
        // A job parked until 51000 and woken at 50010 is filed again under 50010.
        for (auto entry = m_timedJobs.begin(); entry != m_timedJobs.end();)
            if (entry->first > now && entry->second->takeWakeRequest())
            {
                woken.push_back(entry->second);
                entry = m_timedJobs.erase(entry);
            }
            else
                ++entry;
        for (Job* job : woken)
            m_timedJobs.emplace(now, job);
    }
    // The map is sorted by wake time, so the first unfinished job that is not yet due ends the
    // walk. A completed job is dropped before its time, but only once no such job stands in front
    // of it.
    for (auto entry = m_timedJobs.begin(); entry != m_timedJobs.end();)
    {
        Job* job = entry->second;
        if (job->getState() != JobState::Complete && entry->first > now)
            break;
        entry = m_timedJobs.erase(entry);
        if (job->getState() == JobState::Waiting)
        {
            // Must change before the call, because processJobState would park a Waiting job again.
            job->setState(JobState::Ready);
            processJobState(job, false, "QUEUING (back/NEWLY-WAITING)");
            moved = true;
        }
        else
        {
            AVU_ASSERT(job->getState() == JobState::Complete, "Job should be completed but it is not");
            logJobState(job, "DELETING NEWLY-WAITING");
        }
    }
    for (auto entry = m_suspendedJobs.begin(); entry != m_suspendedJobs.end();)
    {
        Job* job = *entry;
        if (job->getState() == JobState::Ready)
        {
            entry = m_suspendedJobs.erase(entry);
            processJobState(job, false, "QUEUING (back/NEWLY-SUSPENDED)");
            moved = true;
        }
        else if (job->getState() == JobState::Complete)
        {
            entry = m_suspendedJobs.erase(entry);
            logJobState(job, "DELETING NEWLY-SUSPENDED");
        }
        else
        {
            AVU_ASSERT(false, "Invalid Job state");
            ++entry;
        }
    }
    return moved;
}

// Sleeps for the shorter of the budget and the time to the first wake: with 50 ms left, a clock at
// 50003 and a first key of 50010, that is 7 ms. With no timed job and no deadline, kNoTimeout
// passes through as the handler's kInfinite.
void Scheduler::waitForWork(uint64_t remainingMs)
{
    {
        ScopedCS queue(m_queueLock);
        if (!m_timedJobs.empty())
        {
            const uint64_t now = ClockSteady::getTimeMs();
            const uint64_t wake = m_timedJobs.begin()->first;
            const uint64_t untilWake = wake > now ? wake - now : 0;
            if (untilWake < remainingMs)
                remainingMs = untilWake;
        }
    }
    m_eventHandler.wait(remainingMs);
}

// The request is marked before the counter rises. The other way round, a pass could zero the
// counter, find no request and leave the job parked.
void Scheduler::wakeJob(Job* job)
{
    if (!job)
        return;
    job->requestWake();
    m_pendingWakes.fetch_add(1);
    m_workEvent->set();
}

// The execution lock holds other threads off until the running job has returned. A step that
// withdraws its own job gets through the recursive lock but receives false, because m_runCurrent
// is already cleared.
bool Scheduler::removeJob(Job* job)
{
    bool found = false;
    ScopedCS execution(m_executionLock);
    {
        ScopedCS queue(m_queueLock);
        for (auto entry = m_timedJobs.begin(); entry != m_timedJobs.end(); ++entry)
            if (entry->second == job)
            {
                m_timedJobs.erase(entry);
                // The dispatcher may be sleeping towards this job's wake time and has to work out
                // its sleep afresh.
                m_workEvent->set();
                found = true;
                break;
            }
        for (auto* list : {&m_readyQueue, &m_suspendedJobs})
            for (auto entry = list->begin(); !found && entry != list->end(); ++entry)
                if (*entry == job)
                {
                    list->erase(entry);
                    found = true;
                    break;
                }
        if (!found && job == m_currentJob && m_runCurrent)
        {
            m_runCurrent = false;
            found = true;
        }
    }
    if (found)
        logJobState(job, "DELETING CANCEL EXTERN");
    return found;
}

// Expects both locks to be held, so only this thread can change the container while cancel runs.
// The job may be destroyed by that call and is not touched afterwards. Starting over can cancel a
// job that stayed queued a second time.
template <class Container>
void Scheduler::cancelJobsIn(Container& jobs)
{
    auto entry = jobs.begin();
    while (entry != jobs.end())
    {
        Job* job;
        if constexpr (std::is_same_v<Container, std::list<Job*>>)
            job = *entry;
        else
            job = entry->second;
        if (job->getState() == JobState::Complete)
        {
            ++entry;
            continue;
        }
        AVU_LOG(Info, Scheduler, "Processing State 'CANCELLING (ALL)' for Job: " << *job);
        const size_t before = jobs.size();
        job->cancel();
        // A job that withdrew itself changed the container: walk again from the start.
        entry = jobs.size() != before ? jobs.begin() : std::next(entry);
    }
}

// Cancelled jobs that do not withdraw themselves stay in their containers until a later pass takes
// them out.
void Scheduler::cancelAllJobs()
{
    ScopedCS execution(m_executionLock);
    ScopedCS queue(m_queueLock);
    cancelJobsIn(m_readyQueue);
    cancelJobsIn(m_suspendedJobs);
    cancelJobsIn(m_timedJobs);
}

bool Scheduler::isIdle()
{
    ScopedCS queue(m_queueLock);
    return m_readyQueue.empty() && m_suspendedJobs.empty() && m_timedJobs.empty() && !m_currentJob &&
           !m_runCurrent;
}

void Scheduler::stop()
{
    {
        ScopedCS execution(m_executionLock);
        ScopedCS queue(m_queueLock);
        m_uninitializing.store(true);
        cancelAllJobs();
    }
    ElapsedTimer timer;
    for (;;)
    {
        size_t ready, suspended, timed;
        bool run;
        {
            ScopedCS queue(m_queueLock);
            ready = m_readyQueue.size();
            suspended = m_suspendedJobs.size();
            timed = m_timedJobs.size();
            run = m_runCurrent || m_currentJob;
        }
        if (ready == 0 && suspended == 0 && timed == 0 && !run)
            break;
        // Without a dispatcher thread nobody else drains the queues.
        if (!areWorkerThreadsRunning() && m_dispatchingThread.load() == 0)
        {
            // Runs at most one job per turn; the short sleep lets time pass for jobs still parked.
            dispatch(0, false);
            sleepMilliseconds(1);
            continue;
        }
        AVU_LOG(Debug, Scheduler,
                "Scheduler shutdown waiting for queues to empty ("
                    << timed << "/" << suspended << "/" << ready << "/" << (run ? "true" : "false") << ")");
        sleepMilliseconds(100);
    }
    AVU_LOG(Debug, Scheduler,
            "Scheduler shutdown canceled all jobs in " << timer.getElapsedMicroseconds(false) << " us.");
}

} // namespace avuservices

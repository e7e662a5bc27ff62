#pragma once
// Runs every job of the library in short passes, on its dispatcher thread (or on the
// application's thread after `useExternalDispatch`). Jobs wait in three places: the ready queue,
// the timed map (Waiting jobs keyed by their wake time) and the suspended list. Each job in them
// stands for the one reference the scheduler owns.
#include "avuservices/locks/criticalSection.hpp"
#include "avuservices/memory/smartPointer.hpp"
#include "avuservices/tasks/job.hpp"
#include "avuservices/tasks/schedulerEventHandler.hpp"
#include "avuservices/threads/singleThreadCallPolicy.hpp"

#include <atomic>
#include <cstdint>
#include <list>
#include <map>

namespace avuservices
{

class WorkerThreads;

class Scheduler final : public RootObject
{
public:
    static constexpr uint64_t kNoTimeout = UINT64_MAX;

    // Starts one dispatcher thread.
    explicit Scheduler(uint32_t executionLockLevel);

    // The library's scheduler, registered by its owner while it exists. Results, job managers and
    // the HTTP engines queue on it and take its execution lock; without one they skip that work.
    static void setLibraryScheduler(Scheduler* scheduler) noexcept;
    static Scheduler* findLibraryScheduler() noexcept;

    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Runs passes until the time is up (kNoTimeout: no deadline); without `loop`, one pass.
    void dispatch(uint64_t timeoutMs, bool loop);
    // Takes over the caller's reference on the job.
    void queueJob(Job* job, bool front);
    // Ends the job's wait at the next pass instead of at its wake time; a job that is running or
    // queued takes the request into its next wait. Any thread, no lock held; the caller keeps the
    // job alive for the call.
    void wakeJob(Job* job);
    // Withdraws a job that has not run yet; true when it was found.
    bool removeJob(Job* job);
    void cancelAllJobs();
    // Refuses further jobs, cancels the queued ones and waits until the queues are empty.
    void stop();
    void useExternalDispatch();
    uint32_t setAffinity(uint32_t mask);

    bool isUninitializing() const noexcept { return m_uninitializing.load(); }
    // No job in any container and none being run.
    bool isIdle();
    bool areWorkerThreadsRunning() const;
    // The thread inside `dispatch` (0 when none).
    bool isDispatchingThread() const noexcept;
    CriticalSection& getExecutionLock() noexcept { return m_executionLock; }

private:
    void runPasses(uint64_t deadlineMs);
    void popReadyJob();
    void runJob(Job* job, uint64_t deadlineMs);
    void processJobState(Job* job, bool front, const char* text);
    bool updateQueues();
    void waitForWork(uint64_t remainingMs);
    void logJobState(Job* job, const char* text);
    // Ends the worker threads' dispatch loop and deletes them.
    void releaseWorkerThreads();
    template <class Container>
    void cancelJobsIn(Container& jobs);

    Job* m_currentJob = nullptr;
    bool m_runCurrent = false;
    WorkerThreads* m_workerThreads = nullptr;
    SchedulerEventHandler m_eventHandler{1};
    SchedulerEvent* m_workEvent = nullptr;
    CriticalSection m_executionLock;
    CriticalSection m_queueLock;
    std::list<Job*> m_readyQueue;
    std::list<Job*> m_suspendedJobs;
    std::multimap<uint64_t, Job*> m_timedJobs;
    SingleThreadCallPolicy m_dispatchPolicy;
    std::atomic<uint32_t> m_dispatchingThread{0};
    uint64_t m_lastDispatchEnd = 0;
    bool m_lastDispatchValid = false;
    std::atomic<bool> m_uninitializing{false};
    std::atomic<bool> m_releasingWorkers{false};
    std::atomic<uint32_t> m_pendingWakes{0};
    uint64_t m_longDelayThresholdMs = 1000;
};

} // namespace avuservices

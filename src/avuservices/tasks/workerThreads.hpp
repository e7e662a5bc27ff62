#pragma once
// A pool of library threads that run one piece of work in a loop until the pool is stopped.
#include "avuservices/locks/criticalSection.hpp"
#include "avuservices/threads/objectThreadRoot.hpp"

#include <atomic>
#include "avuservices/memory/containers.hpp"

namespace avuservices
{

class Scheduler;

class WorkerThreads : public RootObject
{
public:
    enum State : uint32_t
    {
        Running = 0,
        Stopping = 1,
        Stopped = 2,
    };

    WorkerThreads();
    // A pool must be stopped (by the derived destructor) before it goes.
    virtual ~WorkerThreads();
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;

    // Only from Stopped: starts `count` threads named "QK WorkerThread #1", ...
    bool start(uint32_t count);
    // Only from Running: lets each thread finish its current work, then joins it.
    bool stop();
    bool isRunning() const noexcept { return m_state.load() == Running; }
    bool isWorkerThread() const;
    uint32_t setAffinity(uint32_t mask);

protected:
    virtual void onThreadStart() {}
    virtual void onThreadEnd() {}
    virtual void work() = 0;

private:
    void threadLoop(uintptr_t);

    CriticalSection m_lock;
    std::atomic<State> m_state{Stopped};
    Vector<MemberThread<WorkerThreads>*> m_threads;
};

// Runs the scheduler's dispatch again and again.
class DispatcherThreads final : public WorkerThreads
{
public:
    explicit DispatcherThreads(Scheduler& scheduler) : m_scheduler(scheduler) {}
    ~DispatcherThreads() override;

protected:
    void work() override;

private:
    Scheduler& m_scheduler;
};

// Stands in for the dispatcher when the application dispatches itself; never started.
class IdleThreads final : public WorkerThreads
{
public:
    explicit IdleThreads(Scheduler& scheduler) : m_scheduler(scheduler) {}
    ~IdleThreads() override;

protected:
    void work() override;

private:
    [[maybe_unused]] Scheduler& m_scheduler;
};

} // namespace avuservices

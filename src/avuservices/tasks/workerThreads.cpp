#include "avuservices/tasks/workerThreads.hpp"

#include "avuservices/log/logMacros.hpp"
#include "avuservices/tasks/scheduler.hpp"

#include <cstdio>

namespace avuservices
{

WorkerThreads::WorkerThreads() : m_lock(String("Local lock for Worker threads"), 0x40000000) {}

WorkerThreads::~WorkerThreads()
{
    AVU_ASSERT(m_state.load() == Stopped, "The inherited class should have called the stop() method");
}

bool WorkerThreads::start(uint32_t count)
{
    ScopedCS lock(m_lock);
    if (m_state.load() != Stopped)
        return false;
    m_state.store(Running);
    for (uint32_t n = 1; n <= count; ++n)
    {
        char name[32];
        std::snprintf(name, sizeof name, "QK WorkerThread #%u", n);
        auto* thread = AVU_NEW MemberThread<WorkerThreads>(String(name), 0);
        if (!thread->start(this, &WorkerThreads::threadLoop, 0, false))
        {
            AVU_LOG(Debug, Task, " launching thread failed. Thread name: " << name);
            delete thread;
            return false;
        }
        m_threads.push_back(thread);
    }
    return true;
}

bool WorkerThreads::stop()
{
    Vector<MemberThread<WorkerThreads>*> threads;
    {
        ScopedCS lock(m_lock);
        if (m_state.load() != Running)
            return false;
        m_state.store(Stopping);
        threads.swap(m_threads);
    }
    // Joined outside the lock: a thread reading the state in its loop is never held up.
    for (MemberThread<WorkerThreads>* thread : threads)
    {
        thread->join(ObjectThreadRoot::kInfinite);
        delete thread;
    }
    m_state.store(Stopped);
    return true;
}

bool WorkerThreads::isWorkerThread() const
{
    ScopedCS lock(const_cast<CriticalSection&>(m_lock));
    for (const MemberThread<WorkerThreads>* thread : m_threads)
        if (thread->isCurrentThread())
            return true;
    return false;
}

uint32_t WorkerThreads::setAffinity(uint32_t mask)
{
    ScopedCS lock(m_lock);
    AVU_ASSERT(!m_threads.empty(), "No thread is satrted. Did you forget to call Start?");
    return m_threads.empty() ? 0 : m_threads.front()->setAffinity(mask);
}

void WorkerThreads::threadLoop(uintptr_t)
{
    onThreadStart();
    while (m_state.load() == Running)
    {
        sleepMilliseconds(1);
        work();
    }
    onThreadEnd();
}

DispatcherThreads::~DispatcherThreads()
{
    AVU_LOG(Debug, Task, "Stopping the worker threads");
    stop();
}

void DispatcherThreads::work()
{
    m_scheduler.dispatch(100, true);
}

IdleThreads::~IdleThreads()
{
    AVU_LOG(Debug, Task, "Stopping the worker threads");
    stop();
}

void IdleThreads::work()
{
    sleepMilliseconds(100);
}

} // namespace avuservices

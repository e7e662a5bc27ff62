#include "avuservices/tasks/jobManager.hpp"

#include "avuservices/log/logMacros.hpp"
#include "avuservices/tasks/scheduler.hpp"

namespace avuservices
{

namespace
{
// The scheduler's execution lock when there is one: admission never overlaps a job step.
class ExecutionScope
{
public:
    ExecutionScope() : m_scheduler(Scheduler::findLibraryScheduler())
    {
        if (m_scheduler)
            m_scheduler->getExecutionLock().lock();
    }
    ~ExecutionScope()
    {
        if (m_scheduler)
            m_scheduler->getExecutionLock().unlock();
    }
    Scheduler* scheduler() const noexcept { return m_scheduler; }

private:
    Scheduler* m_scheduler;
};
} // namespace

JobManager::JobManager(uint16_t maximum)
{
    m_slots.reserve(maximum);
    for (uint16_t i = 0; i < maximum; ++i)
        m_slots.emplace_back(String());
}

JobManager::~JobManager()
{
    cancelAllJobs();
}

ErrorDetails JobManager::queueJob(const AsyncResultBase& call)
{
    ExecutionScope execution;
    if (!execution.scheduler() || execution.scheduler()->isUninitializing())
        return ErrorDetails(1, String("AvuServices uninitializing detected."));
    for (AsyncResultBase& slot : m_slots)
        if (!slot.isProcessing())
        {
            slot = call;
            return ErrorDetails(0, String("Successfully queue the job"));
        }
    const String message("The maximum number of jobs processing in parallel has been reached. ");
    AVU_LOG(Error, Job,
            "Starting a new async call not allowed (Max: " << static_cast<uint16_t>(m_slots.size()) << "). "
                                                           << message << call.getDescription());
    return ErrorDetails(7, message);
}

bool JobManager::isFull() const
{
    ExecutionScope execution;
    for (const AsyncResultBase& slot : m_slots)
        if (!slot.isProcessing())
            return false;
    return true;
}

void JobManager::cancelAllJobs()
{
    ExecutionScope execution;
    for (AsyncResultBase& slot : m_slots)
        if (slot.isProcessing())
        {
            AVU_LOG(Warning, Job, "JobManager shutdown canceling a job in progress: " << slot);
            slot.cancel();
        }
    m_slots.clear();
}

bool launchAsyncJob(JobManager& manager, AsyncResultBase& call, Job* job)
{
    const ErrorDetails admission = manager.queueJob(call);
    if (admission.code != 0)
    {
        SmartPointer<Job>::adopt(job); // the job goes without having run
        call.setToComplete(ErrorDetails(admission.code, admission.message, String(__FILE__), __LINE__));
        return false;
    }
    call.startTask(job);
    return true;
}

} // namespace avuservices

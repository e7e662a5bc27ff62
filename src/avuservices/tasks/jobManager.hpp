#pragma once
// Bounds how many calls of one client may be in progress at once: a fixed set of slots, each
// holding the shared state of the last call admitted into it.
#include "avuservices/tasks/asyncResult.hpp"

#include <cstdint>
#include "avuservices/memory/containers.hpp"

namespace avuservices
{

class JobManager final : public RootObject
{
public:
    explicit JobManager(uint16_t maximum);
    // Cancels the calls still in progress.
    ~JobManager();
    JobManager(const JobManager&) = delete;
    JobManager& operator=(const JobManager&) = delete;

    // Code 0 when a slot took the call, 1 during shutdown, 7 when every slot is busy.
    ErrorDetails queueJob(const AsyncResultBase& call);
    // Every slot holds a call in progress: `queueJob` would refuse with code 7. Asked under the
    // same lock, so that a job step that asks and then queues is not overtaken.
    bool isFull() const;
    void cancelAllJobs();

private:
    Vector<AsyncResultBase> m_slots;
};

// Admits the call and starts its job (true), or completes the call at once with the refusal (the
// job then goes without having run). Takes over the creator's reference on the job.
bool launchAsyncJob(JobManager& manager, AsyncResultBase& call, Job* job);

} // namespace avuservices

#pragma once

// The jobs that empty event queues into a popped record the game keeps: one queue (waiting while
// a send of it runs), or all three at once.

#include "avuservices/services/eventQueueManager.hpp"
#include "avuservices/services/serviceJob.hpp"

namespace avuservices
{

class EventClientInternal;

class JobPopEvents final : public JobSequence<PoppedEvents>
{
public:
    static constexpr uint64_t kRetryMs = 100;

    JobPopEvents(const AsyncResult<PoppedEvents>& result, EventQueueManager& queue);

private:
    void popEvents();

    EventQueueManager& m_queue;
};

// Pops queues A, B and C; when any of the pops fails, what the others took goes back to the
// head of their queues and the job fails, so that no event is lost.
class JobPopEventsFromAllQueues final : public ServiceJob<PoppedEvents>
{
public:
    static constexpr uint64_t kPollMs = 10;

    JobPopEventsFromAllQueues(const AsyncResult<PoppedEvents>& result, ServiceHub& facade,
                              const SmartPointer<EventClientInternal>& internal);

private:
    void popEvents();
    void waitForPopResults();
    void reportOutcome();
    // Puts what the successful pops took back at the head of their queues.
    void restorePopped();

    SmartPointer<EventClientInternal> m_internal;
    List<EventQueueManager*> m_queues;
    List<AsyncResult<PoppedEvents>> m_results;
    bool m_queueMissing = false;
};

} // namespace avuservices

#include "avuservices/services/eventPopJobs.hpp"

#include "avuservices/services/eventClient.hpp"
#include "avuservices/services/eventManager.hpp"
#include "avuservices/types/guid.hpp"

namespace avuservices
{

JobPopEvents::JobPopEvents(const AsyncResult<PoppedEvents>& result, EventQueueManager& queue)
    : JobSequence<PoppedEvents>(result), m_queue(queue)
{
    prepareServiceJob(&JobPopEvents::popEvents, "JobPopEvents::popEvents");
}

void JobPopEvents::popEvents()
{
    PoppedEvents popped;
    if (m_queue.popEvents(popped))
    {
        completeJob(ErrorDetails(0, String("OK"), String(__FILE__), __LINE__), popped);
        return;
    }
    AVU_LOG(
        Debug, Event,
        "Wait before processing the pop operation as another operation on the event queue is in progress");
    waitThen(&JobPopEvents::popEvents, "JobPopEvents::popEvents", kRetryMs);
}

JobPopEventsFromAllQueues::JobPopEventsFromAllQueues(const AsyncResult<PoppedEvents>& result,
                                                     ServiceHub& facade,
                                                     const SmartPointer<EventClientInternal>& internal)
    : ServiceJob<PoppedEvents>(result, facade), m_internal(internal)
{
    prepareServiceJob(&JobPopEventsFromAllQueues::popEvents, "JobPopEventsFromAllQueues::popEvents");
}

void JobPopEventsFromAllQueues::popEvents()
{
    for (uint32_t id = 0; id < EventClientInternal::kQueueCount; ++id)
    {
        EventQueueManager* queue = m_internal->getEventQueue(id);
        if (!queue)
        {
            AVU_ASSERT(false,
                       "Couldn't pop events on queue \"" << EventQueueManager::getQueueName(id) << "\"");
            AVU_LOG(Error, Event,
                    "Couldn't pop events on queue \""
                        << EventQueueManager::getQueueName(id)
                        << "\". The events popped from the other queues go back.");
            m_queueMissing = true;
            break;
        }
        m_queues.push_back(queue);
        m_results.push_back(queue->requestPopEvents());
    }
    setStep(&JobPopEventsFromAllQueues::waitForPopResults,
            String("JobPopEventsFromAllQueues::waitForPopResults"));
}

void JobPopEventsFromAllQueues::waitForPopResults()
{
    for (const AsyncResult<PoppedEvents>& result : m_results)
        if (!result.isFinal())
        {
            waitThen(&JobPopEventsFromAllQueues::waitForPopResults,
                     "JobPopEventsFromAllQueues::waitForPopResults", kPollMs);
            return;
        }
    setStep(&JobPopEventsFromAllQueues::reportOutcome, String("JobPopEventsFromAllQueues::reportOutcome"));
}

void JobPopEventsFromAllQueues::restorePopped()
{
    auto queue = m_queues.begin();
    for (const AsyncResult<PoppedEvents>& result : m_results)
    {
        if (result.hasSucceeded())
            (*queue)->restoreAtHead(result.getResult().events);
        ++queue;
    }
}

void JobPopEventsFromAllQueues::reportOutcome()
{
    bool failed = m_queueMissing;
    for (const AsyncResult<PoppedEvents>& result : m_results)
        failed = failed || !result.hasSucceeded();
    if (failed)
    {
        restorePopped();
        const String message(
            "A pop operation has failed on a queue. The events popped from the other queues are "
            "back in their queues.");
        AVU_LOG(Error, Event, message);
        completeJob(ErrorDetails(2816, message, String(__FILE__), __LINE__));
        return;
    }
    EventManager* manager = m_facade.getEventManager();
    if (!manager)
    {
        restorePopped();
        completeJob(goingAway());
        return;
    }
    PoppedEvents popped;
    const SmartPointer<const SessionInfo> session =
        hasValidSession() ? currentSession() : SmartPointer<const SessionInfo>();
    popped.areEventsOnline = session && m_internal->getFacadeEvents().isOnline();
    const String gameSessionId = manager->getGameSessionId();
    popped.gameSessionId =
        Guid::isValidText(gameSessionId, false) ? gameSessionId : manager->getStartTimeText();
    popped.playerSessionId =
        session ? session->sessionId : formatCreatedDate(m_internal->getPlayerStartTime());
    for (AsyncResult<PoppedEvents>& result : m_results)
        popped.events.splice(popped.events.end(), result.getResult().events);
    completeJob(success(), popped);
}

} // namespace avuservices

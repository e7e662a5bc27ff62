#include "avuservices/services/eventClient.hpp"

#include "avuservices/log/logMacros.hpp"
#include "avuservices/services/authenticationClient.hpp"
#include "avuservices/services/configurationClient.hpp"
#include "avuservices/services/eventManager.hpp"
#include "avuservices/services/eventPopJobs.hpp"
#include "avuservices/services/eventSendJobs.hpp"
#include "avuservices/services/jobEventPostLogin.hpp"
#include "avuservices/services/machineId.hpp"
#include "avuservices/services/serviceHub.hpp"

namespace avuservices
{
namespace
{

AsyncResult<void> completedSend(const char* description, int32_t code, const char* message)
{
    AsyncResult<void> result{String(description)};
    result.registerCallContext();
    result.setToComplete(ErrorDetails(code, String(message), String(__FILE__), __LINE__));
    return result;
}

} // namespace

EventClientInternal::EventClientInternal(ServiceHub& facade) : m_facade(facade)
{
    EventManager* manager = facade.getEventManager();
    if (!manager)
        return;
    {
        ScopedCS guard(manager->getSetupLock());
        if (manager->isGameStartCreated())
            m_gameStartOk = true;
        else
        {
            const ConfigurationClient* configuration = facade.getConfigurationClient();
            const String eventsUrl =
                configuration ? configuration->getResourceUrl(String("events"), 2) : String();
            const SmartPointer<EventInfoBase> start = manager->createGameStartEvent(getMachineId(eventsUrl));
            m_gameStartOk = start.get() != nullptr;
            if (start)
                appendToPreQueue(start, *manager);
        }
    }
    createPlayerStartEvent();
}

EventClientInternal::~EventClientInternal()
{
    for (EventQueueManager*& queue : m_queues)
        AVU_DELETE(queue);
}

EventQueueManager* EventClientInternal::getEventQueue(uint32_t queueId)
{
    if (queueId >= kQueueCount)
        return nullptr;
    std::lock_guard guard(m_queueLock);
    if (!m_queues[queueId])
        m_queues[queueId] = AVU_NEW EventQueueManager(kMaxQueueSize, m_facade, m_facadeEvents, queueId);
    return m_queues[queueId];
}

EventQueueManager* EventClientInternal::findEventQueue(uint32_t queueId)
{
    if (queueId >= kQueueCount)
        return nullptr;
    std::lock_guard guard(m_queueLock);
    return m_queues[queueId];
}

int32_t EventClientInternal::canPushEvent(uint32_t queueId)
{
    if (!m_gameStartOk)
    {
        AVU_LOG(Error, Event,
                "Cannot push any event. The mandatory event game.start has malformed custom data and must be "
                "fix.");
        return 2;
    }
    EventQueueManager* queue = getEventQueue(queueId);
    if (!queue)
    {
        AVU_LOG(Error, Event, "Event queue is not created yet");
        return 1;
    }
    const int32_t answer = queue->checkMaxSize();
    createPlayerStartEvent();
    return answer;
}

AsyncResult<void> EventClientInternal::forceSendEvents(uint32_t queueId)
{
    EventQueueManager* queue = getEventQueue(queueId);
    if (!queue)
        return completedSend("avuservices::EventClientInternal::forceSendEvents", 2816,
                             "Specified event queue does not exist");
    AuthenticationClient* authentication = m_facade.getAuthenticationClient();
    if (!authentication || !authentication->hasValidSessionInfo())
    {
        m_facadeEvents.setOnline(false);
        return completedSend("avuservices::EventClientInternal::forceSendEvents", 258,
                             "Cannot send events while disconnected");
    }
    return queue->forceSendEvents();
}

AsyncResult<void> EventClientInternal::forceSendEventsNoSessionCheck(uint32_t queueId)
{
    EventQueueManager* queue = getEventQueue(queueId);
    if (!queue)
        return completedSend("avuservices::EventClientInternal::forceSendEventsNoSessionCheck", 2816,
                             "Specified event queue does not exist");
    return queue->forceSendEvents();
}

void EventClientInternal::appendToPreQueue(const SmartPointer<EventInfoBase>& record, EventManager& manager)
{
    manager.numberEvent(*record);
    AVU_VERIFY(record->applyContext(*this) == 0);
    std::lock_guard guard(m_preQueueLock);
    m_preQueue.push_back(EventInfoContainer{record});
}

void EventClientInternal::createPlayerStartEvent()
{
    EventManager* manager = m_facade.getEventManager();
    // The flag is claimed first, so that a push and the set-up on two threads make one record.
    if (!manager || m_playerStartCreated.exchange(true))
        return;
    m_playerStartTime.store(ClockSystem::getTime());
    AVU_LOG(Debug, Event, "Creating player start event.");
    appendToPreQueue(SmartPointer<EventInfoBase>(AVU_NEW EventInfoPlayerStart()), *manager);
}

void EventClientInternal::setPlayerStartData(const JsonWriter& playerStartData,
                                             const List<PopulationInfo>& populations)
{
    createPlayerStartEvent();
    std::lock_guard guard(m_preQueueLock);
    for (auto record = m_preQueue.rbegin(); record != m_preQueue.rend(); ++record)
    {
        if (!record->event || record->event->getType() != 3)
            continue;
        auto& start = static_cast<EventInfoPlayerStart&>(*record->event);
        start.obj = playerStartData.isTypeObject() ? JsonReader(playerStartData.renderContent(0))
                                                   : JsonReader(String());
        start.populations = populations;
        return;
    }
}

void EventClientInternal::movePreQueue()
{
    EventList moved;
    {
        std::lock_guard guard(m_preQueueLock);
        moved.swap(m_preQueue);
    }
    if (EventQueueManager* queue = getEventQueue(0))
        for (const EventInfoContainer& record : moved)
            queue->pushEvent(record);
    m_facadeEvents.registerListener();
    for (uint32_t id = 0; id < kQueueCount; ++id)
        if (EventQueueManager* queue = findEventQueue(id))
            queue->startPeriodicSend();
}

EventList EventClientInternal::getPreQueue()
{
    std::lock_guard guard(m_preQueueLock);
    return m_preQueue;
}

int32_t EventClientInternal::addContext(const String& type, const String& name, uint32_t& id)
{
    if (m_contexts.storeContext(type, name) != 0)
    {
        AVU_LOG(Error, Event, "Couldn't add context {" << type << "," << name << "}");
        return 6;
    }
    const ContextEntry entry = m_contexts.getContext(type, name);
    if (entry.id == -1)
    {
        AVU_ASSERT(false, "Context seems to be created successfully but with a wrong id.");
        AVU_LOG(Error, Event, "Couldn't add context {" << type << "," << name << "}");
        return 1;
    }
    id = static_cast<uint32_t>(entry.id);
    return 0;
}

int32_t EventClientInternal::removeContext(const String& type, const String& name, uint32_t& id,
                                           uint32_t& durationMs)
{
    const ContextEntry entry = m_contexts.getContext(type, name);
    if (entry.id == -1)
    {
        AVU_LOG(Error, Event, "Context {" << type << "," << name << "} is not opened.");
        return 7;
    }
    const int32_t removed = m_contexts.removeContext(type, name);
    if (removed != 0)
    {
        AVU_LOG(Error, Event, "Couldn't remove context {" << type << "," << name << "}.");
        return removed;
    }
    id = static_cast<uint32_t>(entry.id);
    durationMs =
        static_cast<uint32_t>((ClockSteady::getTime() - entry.openedNs) / kNanosecondsPerMillisecond);
    return 0;
}

EventClient::EventClient(ServiceHub& facade)
    : ServiceClient(&facade), m_internal(AVU_NEW EventClientInternal(facade)), m_jobManager(1),
      m_resultsLock(String("avuservices::EventClient::EventClient"), 0x40000000u),
      m_postLoginResult(String()),
      m_pushLock(String("avuservices::EventClient::EventClient/pushEvent"), 0x8000000u)
{
}

EventClient::~EventClient()
{
    // Cancelled outside the lock: a cancel takes the scheduler's locks, under which jobs ask
    // whether the client is idle.
    List<AsyncResult<void>> running;
    {
        ScopedCS guard(m_resultsLock);
        running = m_flushResults;
        running.push_back(m_postLoginResult);
    }
    for (AsyncResult<void>& result : running)
        if (result.isProcessing())
            result.cancel();
    m_jobManager.cancelAllJobs();
    for (uint32_t id = 0; id < EventClientInternal::kQueueCount; ++id)
        if (EventQueueManager* queue = m_internal->findEventQueue(id))
            queue->cancelAllJobs();
}

int32_t EventClient::pushEvent(const EventInfoBase& event)
{
    ScopedCS guard(m_pushLock);
    const int32_t allowed = m_internal->canPushEvent(0);
    if (allowed != 0)
        return allowed;
    const SmartPointer<EventInfoBase> clone(event.clone());
    const int32_t applied = clone->applyContext(*m_internal);
    if (applied != 0)
        return applied;
    const EventManager* manager = getFacade()->getEventManager();
    if (manager && !manager->isTagAllowed(*clone))
    {
        AVU_LOG(Info, Event, "Event is not pushed: Tag is switched off: " << clone->getName());
        return 0;
    }
    const Vector<int32_t> ids = m_internal->getContexts().getContextIds();
    clone->contexts.assign(ids.begin(), ids.end());
    EventQueueManager* queue = m_internal->getEventQueue(0);
    return queue ? queue->pushEvent(EventInfoContainer{clone}) : 1;
}

AsyncResult<PoppedEvents> EventClient::popEvents()
{
    AsyncResult<PoppedEvents> result(String("EventClient::requestPopEvents"));
    launchAsyncJob(m_jobManager, result, AVU_NEW JobPopEventsFromAllQueues(result, *getFacade(), m_internal));
    return result;
}

AsyncResult<void> EventClient::sendPoppedEvents(const PoppedEvents& popped)
{
    AVU_LOG(Info, Event, "Sending popped events");
    AsyncResult<void> result(String("EventClient::sendPoppedEvents"));
    launchAsyncJob(m_jobManager, result, AVU_NEW JobSendPoppedEvents(result, *getFacade(), popped));
    return result;
}

EventNotification EventClient::popNotification()
{
    return m_internal->getFacadeEvents().popNotification();
}

void EventClient::processPostLoginSetup(const JsonWriter& playerStartData)
{
    AsyncResult<void> result(String("avuservices::EventClient::processPostLoginSetup"));
    {
        ScopedCS guard(m_resultsLock);
        if (m_postLoginResult.isProcessing())
            return;
        // In progress from here, so that a second call returns; the job starts outside the lock.
        result.registerCallContext();
        m_postLoginResult = result;
    }
    result.startTask(AVU_NEW JobEventPostLogin(result, *getFacade(), playerStartData, m_internal));
}

AsyncResult<void> EventClient::getPostLoginResult()
{
    ScopedCS guard(m_resultsLock);
    return m_postLoginResult;
}

void EventClient::sendEventsOnLogout()
{
    {
        ScopedCS guard(m_resultsLock);
        for (const AsyncResult<void>& send : m_flushResults)
            AVU_ASSERT(!send.isProcessing(), "There must be no such request in process!");
        m_flushResults.clear();
    }
    const EventManager* manager = getFacade()->getEventManager();
    if (!manager || !manager->getEventsConfig())
        return;
    List<AsyncResult<void>> started;
    for (uint32_t id = 0; id < EventClientInternal::kQueueCount; ++id)
        started.push_back(m_internal->forceSendEvents(id));
    ScopedCS guard(m_resultsLock);
    m_flushResults.splice(m_flushResults.end(), started);
}

bool EventClient::isIdle()
{
    ScopedCS guard(m_resultsLock);
    for (const AsyncResult<void>& send : m_flushResults)
        if (send.isProcessing())
            return false;
    return true;
}

void EventClient::cancelPeriodicSends()
{
    for (uint32_t id = 0; id < EventClientInternal::kQueueCount; ++id)
        if (EventQueueManager* queue = m_internal->findEventQueue(id))
            queue->cancelPeriodicSend();
}

} // namespace avuservices

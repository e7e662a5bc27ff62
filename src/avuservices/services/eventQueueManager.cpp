#include "avuservices/services/eventQueueManager.hpp"

#include "avuservices/log/logMacros.hpp"
#include "avuservices/services/eventHelper.hpp"
#include "avuservices/services/eventManager.hpp"
#include "avuservices/services/eventPopJobs.hpp"
#include "avuservices/services/eventSendJobs.hpp"
#include "avuservices/services/serviceHub.hpp"

namespace avuservices
{
FacadeEventManager::FacadeEventManager()
    : m_notifications(AVU_NEW NotificationQueue<EventNotification>(kNotificationExpiryMs))
{
}

FacadeEventManager::~FacadeEventManager()
{
    // The listener's line goes before the queue it points at.
    std::lock_guard guard(m_listenerLock);
    m_listener.reset();
}

void FacadeEventManager::postNotification(int32_t type, int32_t value)
{
    m_notifications->pushNotification(EventNotification(type, value));
}

void FacadeEventManager::registerListener()
{
    std::lock_guard guard(m_listenerLock);
    if (!m_listener)
        m_listener = m_notifications->createListener();
}

EventNotification FacadeEventManager::popNotification()
{
    registerListener();
    SmartPointer<NotificationListener<EventNotification>> listener;
    {
        std::lock_guard guard(m_listenerLock);
        listener = m_listener;
    }
    const SmartPointer<EventNotification> next =
        listener ? listener->popNotification() : SmartPointer<EventNotification>();
    return next ? EventNotification(*next) : EventNotification();
}

EventQueueManager::EventQueueManager(int32_t maxSize, ServiceHub& facade, FacadeEventManager& facadeEvents,
                                     uint32_t queueId)
    : m_maxSize(maxSize), m_queueId(queueId),
      m_lock(String("avuservices::EventQueueManager::EventQueueManager"), 0x20000000u),
      m_facadeEvents(facadeEvents), m_facade(facade),
      m_periodicResult(String("EventQueueManager::PeriodicResult")), m_sendJobs(kSendJobSlots),
      m_periodicJobs(1)
{
}

EventQueueManager::~EventQueueManager()
{
    cancelAllJobs();
}

void EventQueueManager::cancelAllJobs()
{
    cancelPeriodicSend();
    m_periodicJobs.cancelAllJobs();
    m_sendJobs.cancelAllJobs();
}

String EventQueueManager::getQueueName(uint32_t queueId)
{
    switch (queueId)
    {
        case 0:
            return String("A");
        case 1:
            return String("B");
        case 2:
            return String("C");
        default:
            return String("Unknown");
    }
}

int32_t EventQueueManager::checkMaxSize()
{
    ScopedCS guard(m_lock);
    if (static_cast<int64_t>(m_waiting.size() + m_inFlight.size()) >= m_maxSize)
    {
        AVU_LOG(Warning, Event, "Event queue max size reached.");
        return 4;
    }
    return 0;
}

int32_t EventQueueManager::pushEvent(const EventInfoContainer& event)
{
    if (event.event)
        if (EventManager* manager = m_facade.getEventManager())
            manager->numberEvent(*event.event);
    ScopedCS guard(m_lock);
    m_waiting.push_back(event);
    return 0;
}

AsyncResult<void> EventQueueManager::forceSendEvents()
{
    AVU_LOG(Info, Event, "Queue " << getName() << ": Force the sending of currently stored events");
    AsyncResult<void> result(String("EventClient::forceSendEvents"));
    launchAsyncJob(m_sendJobs, result, AVU_NEW JobSendEvents(result, m_facade, *this));
    return result;
}

bool EventQueueManager::beginSend()
{
    ScopedCS guard(m_lock);
    if (m_sending)
        return false;
    m_sending = true;
    AVU_LOG(Debug, Event,
            "Queue " << getName() << ": Starting a send operation: " << getEventListText(m_waiting));
    AVU_ASSERT(m_inFlight.empty(), "There shouldn't be any event being sent in this case");
    // Whatever a broken invariant left in flight goes out again, ahead of the waiting events.
    m_inFlight.splice(m_inFlight.end(), m_waiting);
    return true;
}

void EventQueueManager::endSend(int32_t code)
{
    ScopedCS guard(m_lock);
    m_facadeEvents.setOnline(code == 0);
    m_facadeEvents.postNotification(
        code == 0 ? EventNotification::EventsSent : EventNotification::EventsSendFailed, code);
    if (code != 0)
    {
        AVU_LOG(Error, Event, "Events couldn't be sent.");
        AVU_LOG(Debug, Event, "Events that failed the send : " << getEventListText(m_inFlight));
        AVU_LOG(Debug, Event, "Push Events pending : " << getEventListText(m_waiting));
        m_waiting.splice(m_waiting.begin(), m_inFlight);
    }
    else if (!m_inFlight.empty())
        AVU_LOG(Info, Event,
                "Queue " << getName()
                         << ": List of events was successfully sent: " << getEventListText(m_inFlight));
    m_inFlight.clear();
    AVU_LOG(Debug, Event, "Queue " << getName() << ": Send operation is ended");
    m_sending = false;
}

EventList EventQueueManager::getInFlight()
{
    ScopedCS guard(m_lock);
    return m_inFlight;
}

void EventQueueManager::startPeriodicSend()
{
    std::lock_guard periodic(m_periodicLock);
    if (m_periodicResult.isProcessing())
        return;
    EventManager* manager = m_facade.getEventManager();
    const ConfigInfoEvents* configuration = manager ? manager->getEventsConfig() : nullptr;
    AVU_VERIFY(configuration != nullptr);
    if (manager)
    {
        ScopedCS guard(m_lock);
        filterEventsByTags(*manager, m_waiting);
        rebaseEventTimestamps(m_waiting);
    }
    const uint32_t period =
        configuration ? configuration->sendPeriodSeconds : ConfigInfoEvents::kManualPeriod;
    // The reader turns every negative period into the manual one.
    if (period == ConfigInfoEvents::kManualPeriod)
    {
        m_manual.store(true, std::memory_order_release);
        AVU_LOG(Warning, Event,
                "The queue with name '"
                    << getName()
                    << "' is manual and does not send events periodically. Periodic job is "
                       "not started.");
        return;
    }
    m_manual.store(false, std::memory_order_release);
    AVU_LOG(Info, Event,
            "Starting periodic events on queue '" << getName() << " each " << period << " seconds.");
    m_periodicResult = AsyncResult<void>(String("EventQueueManager::PeriodicResult"));
    launchAsyncJob(m_periodicJobs, m_periodicResult,
                   AVU_NEW JobSendEventsPeriodic(m_periodicResult, m_facade, *this, period));
}

void EventQueueManager::cancelPeriodicSend()
{
    AsyncResult<void> periodic{String()};
    {
        std::lock_guard guard(m_periodicLock);
        periodic = m_periodicResult;
    }
    if (periodic.isProcessing())
        periodic.cancel();
}

bool EventQueueManager::popEvents(PoppedEvents& popped)
{
    ScopedCS guard(m_lock);
    AVU_LOG(Debug, Event, "Queue " << getName() << ": Process pop events");
    if (m_sending)
        return false;
    popped = PoppedEvents();
    popped.events.splice(popped.events.end(), m_waiting);
    AVU_ASSERT(m_inFlight.empty(), "There shall not be any event being sent in this case");
    AVU_LOG(Debug, Event,
            "Queue " << getName() << ": Events are popped: " << getEventListText(popped.events));
    return true;
}

AsyncResult<PoppedEvents> EventQueueManager::requestPopEvents()
{
    AsyncResult<PoppedEvents> result(String("EventClient::requestPopEvents"));
    launchAsyncJob(m_sendJobs, result, AVU_NEW JobPopEvents(result, *this));
    return result;
}

void EventQueueManager::restoreAtHead(const EventList& events)
{
    EventList copy = events;
    ScopedCS guard(m_lock);
    m_waiting.splice(m_waiting.begin(), copy);
}

EventList EventQueueManager::getWaiting()
{
    ScopedCS guard(m_lock);
    return m_waiting;
}

bool EventQueueManager::isSending()
{
    ScopedCS guard(m_lock);
    return m_sending;
}

} // namespace avuservices

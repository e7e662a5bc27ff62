#pragma once

// One telemetry queue of an event client. Pushed events wait in it until a send takes them all
// as one batch: a successful answer drops the batch, a failed one puts it back at the head, ahead
// of what was pushed meanwhile, so nothing is lost while the player is offline. One send at a
// time per queue; periodic sends start once the events configuration is known, forced ones at
// logout. The queue also tells the game each send's outcome through its client's notifications.

#include "avuservices/locks/criticalSection.hpp"
#include "avuservices/memory/containers.hpp"
#include "avuservices/memory/rootObject.hpp"
#include "avuservices/notifications/notificationQueue.hpp"
#include "avuservices/serviceData/eventInfo.hpp"
#include "avuservices/tasks/asyncResult.hpp"
#include "avuservices/tasks/jobManager.hpp"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace avuservices
{

class EventManager;
class ServiceHub;

using EventList = List<EventInfoContainer>;

// What the game polls from its event client.
struct EventNotification final : public RefCountedObject
{
    enum Type : int32_t
    {
        None = 0,
        EventsSent = 1,
        EventsSendFailed = 2,
        PostLoginSetupDone = 3,
        EventsConfigurationFailed = 4,
    };

    explicit EventNotification(int32_t kind = None, int32_t code = -1) : type(kind), value(code) {}
    EventNotification(const EventNotification& other)
        : RefCountedObject(), type(other.type), value(other.value)
    {
    }
    EventNotification& operator=(const EventNotification& other)
    {
        type = other.type;
        value = other.value;
        return *this;
    }

    int32_t type;
    // The error code of the failure kinds, else 0 (-1 for None).
    int32_t value;
};

// The online flag and the notifications of one event client, shared by its queues and jobs.
class FacadeEventManager final : public RootObject
{
public:
    // Notifications older than two minutes are dropped.
    static constexpr uint64_t kNotificationExpiryMs = 120000;

    FacadeEventManager();
    ~FacadeEventManager();

    bool isOnline() const noexcept { return m_online.load(std::memory_order_acquire); }
    void setOnline(bool online) noexcept { m_online.store(online, std::memory_order_release); }

    // Reaches only a listener that exists: the game's first poll or the first completed
    // post-login set-up registers it.
    void postNotification(int32_t type, int32_t value);
    void registerListener();
    // The oldest waiting notification (registering the listener first), or {None, -1}.
    EventNotification popNotification();

private:
    std::atomic<bool> m_online{true};
    SmartPointer<NotificationQueue<EventNotification>> m_notifications;
    std::mutex m_listenerLock;
    SmartPointer<NotificationListener<EventNotification>> m_listener;
};

class EventQueueManager final : public RootObject
{
public:
    static constexpr uint16_t kSendJobSlots = 10;

    EventQueueManager(int32_t maxSize, ServiceHub& facade, FacadeEventManager& facadeEvents,
                      uint32_t queueId);
    // Cancels the queue's send, pop and periodic jobs.
    ~EventQueueManager();
    EventQueueManager(const EventQueueManager&) = delete;
    EventQueueManager& operator=(const EventQueueManager&) = delete;

    // "A", "B", "C", or "Unknown" for another id.
    static String getQueueName(uint32_t queueId);
    String getName() const { return getQueueName(m_queueId); }
    uint32_t getQueueId() const noexcept { return m_queueId; }
    ServiceHub& getFacade() const noexcept { return m_facade; }
    FacadeEventManager& getFacadeEvents() const noexcept { return m_facadeEvents; }

    // 4 with its Warning when waiting and in-flight events together reach the limit, else 0.
    int32_t checkMaxSize();
    // Numbers an unnumbered event and appends it to the waiting ones; 0.
    int32_t pushEvent(const EventInfoContainer& event);
    // Starts one send of what waits now (and of what is pushed before it begins).
    AsyncResult<void> forceSendEvents();

    // The two ends of a send, for the send job: false while another send runs; otherwise every
    // waiting event goes in flight. The end with 0 drops the batch; any other code puts it back
    // at the head. Both ends post the outcome and set the online flag.
    bool beginSend();
    void endSend(int32_t code);
    EventList getInFlight();

    // Drops the waiting events whose tags the configuration refuses, moves locally stamped ones
    // onto the server clock and starts the periodic send unless the queue is manual.
    void startPeriodicSend();
    void cancelPeriodicSend();
    // Cancels every send, pop and periodic job of the queue (the client is going away).
    void cancelAllJobs();
    bool isManual() const noexcept { return m_manual.load(std::memory_order_acquire); }

    // Every waiting event, when no send runs (false while one runs).
    bool popEvents(PoppedEvents& popped);
    AsyncResult<PoppedEvents> requestPopEvents();
    // Puts events taken by a pop back ahead of the waiting ones (a pop of all queues that failed
    // elsewhere).
    void restoreAtHead(const EventList& events);

    // Copies for the tests.
    EventList getWaiting();
    bool isSending();

private:
    const int32_t m_maxSize;
    const uint32_t m_queueId;
    std::atomic<bool> m_manual{true};
    CriticalSection m_lock;
    EventList m_waiting;
    EventList m_inFlight;
    bool m_sending = false;
    FacadeEventManager& m_facadeEvents;
    ServiceHub& m_facade;
    std::mutex m_periodicLock;
    AsyncResult<void> m_periodicResult;
    // Last, so that they cancel their jobs before the lists go.
    JobManager m_sendJobs;
    JobManager m_periodicJobs;
};

} // namespace avuservices

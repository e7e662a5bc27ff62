#pragma once
// The facade's telemetry event client. The game pushes event records into it; each push is
// checked, cloned, lets a context record open or close its context, passes the configured tags,
// is stamped with the open contexts and waits in queue A until a send delivers it. The client
// also makes the two mandatory records of a session (the library instance's one game start and
// its own player start), which wait in a pre-queue until the post-login set-up moves them into
// queue A and starts the periodic sends; a logout sends every queue at once.

#include "avuservices/json/jsonWriter.hpp"
#include "avuservices/locks/criticalSection.hpp"
#include "avuservices/memory/containers.hpp"
#include "avuservices/serviceData/eventInfo.hpp"
#include "avuservices/serviceData/populationInfo.hpp"
#include "avuservices/services/contextStorage.hpp"
#include "avuservices/services/eventQueueManager.hpp"
#include "avuservices/services/serviceClient.hpp"
#include "avuservices/tasks/asyncResult.hpp"
#include "avuservices/tasks/jobManager.hpp"

#include <atomic>
#include <mutex>

namespace avuservices
{

class EventManager;

// The half of the client that its jobs share: the queues, the open contexts, the notifications
// and the pre-queue of mandatory records.
class EventClientInternal final : public RefCountedObject, public EventContexts
{
public:
    static constexpr uint32_t kQueueCount = 3;
    static constexpr int32_t kMaxQueueSize = 500;

    // Puts the game start record (when this is the library instance's first client) and this
    // client's player start record into the pre-queue.
    explicit EventClientInternal(ServiceHub& facade);
    ~EventClientInternal() override;

    ServiceHub& getFacade() const noexcept { return m_facade; }
    // The queue of that id (0 to 2), made on first use; null for another id.
    EventQueueManager* getEventQueue(uint32_t queueId);
    // The queue when it exists.
    EventQueueManager* findEventQueue(uint32_t queueId);

    // 0 when queue `queueId` takes a push; else 2 (no game start record), 1 (no queue) or 4
    // (full), each logged.
    int32_t canPushEvent(uint32_t queueId);
    // A send of the queue; without a valid session the online flag drops and the result has
    // already failed with 258.
    AsyncResult<void> forceSendEvents(uint32_t queueId);
    AsyncResult<void> forceSendEventsNoSessionCheck(uint32_t queueId);

    // The player start record of this login, once until the flag is cleared.
    void createPlayerStartEvent();
    // Gives the pre-queue's last player start record the login's data and the populations.
    void setPlayerStartData(const JsonWriter& playerStartData, const List<PopulationInfo>& populations);
    // Moves the pre-queue behind what waits in queue A and starts every queue's periodic send.
    void movePreQueue();
    EventList getPreQueue();

    int32_t addContext(const String& type, const String& name, uint32_t& id) override;
    int32_t removeContext(const String& type, const String& name, uint32_t& id,
                          uint32_t& durationMs) override;
    ContextStorage& getContexts() noexcept { return m_contexts; }
    FacadeEventManager& getFacadeEvents() noexcept { return m_facadeEvents; }

    bool isGameStartOk() const noexcept { return m_gameStartOk; }
    // Cleared by a logout and by a second login, so that the next login makes a new player start.
    bool isPlayerStartCreated() const noexcept { return m_playerStartCreated.load(); }
    void clearPlayerStartCreated() noexcept { m_playerStartCreated.store(false); }
    // Calendar nanoseconds at which the player start record was made; 0 before.
    uint64_t getPlayerStartTime() const noexcept { return m_playerStartTime.load(); }

private:
    // Numbers the record and lets it apply its context (which must succeed for a mandatory one).
    void appendToPreQueue(const SmartPointer<EventInfoBase>& record, EventManager& manager);

    ServiceHub& m_facade;
    std::mutex m_queueLock;
    EventQueueManager* m_queues[kQueueCount] = {};
    ContextStorage m_contexts;
    FacadeEventManager m_facadeEvents;
    std::mutex m_preQueueLock;
    EventList m_preQueue;
    bool m_gameStartOk = false;
    std::atomic<bool> m_playerStartCreated{false};
    std::atomic<uint64_t> m_playerStartTime{0};
};

class EventClient final : public ServiceClient
{
public:
    explicit EventClient(ServiceHub& facade);
    ~EventClient() override;

    // 0 when queued or dropped by the tag filter; otherwise the refusal: 1, 2, 4 (queue A full:
    // pop the queues and push again), or the context record's code (5, 6, 7).
    int32_t pushEvent(const EventInfoBase& event);
    // Empties the three queues into one record (one pop or popped send at a time).
    AsyncResult<PoppedEvents> popEvents();
    // Sends a record popped earlier, once.
    AsyncResult<void> sendPoppedEvents(const PoppedEvents& popped);
    // The oldest notification, or {None, -1}.
    EventNotification popNotification();

    // The login's post-login set-up with the player start data: nothing while the previous one
    // is still processing.
    void processPostLoginSetup(const JsonWriter& playerStartData);
    AsyncResult<void> getPostLoginResult();

    // A logout's send: every queue once the events configuration is known, else nothing.
    void sendEventsOnLogout();
    // True when no send started at logout is still processing.
    bool isIdle();
    // Cancels the periodic sends of the queues that exist.
    void cancelPeriodicSends();

    EventClientInternal& getInternal() noexcept { return *m_internal; }

private:
    SmartPointer<EventClientInternal> m_internal;
    JobManager m_jobManager;
    CriticalSection m_resultsLock;
    AsyncResult<void> m_postLoginResult;
    List<AsyncResult<void>> m_flushResults;
    CriticalSection m_pushLock;
};

} // namespace avuservices

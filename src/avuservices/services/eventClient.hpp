#pragma once
// The facade's telemetry event client. Its internal half keeps the event queues (here only the
// values queued in them) and whether this login's player start record was made. The login's
// post-login work hands it the player start data, and a logout asks it to send what it holds and
// waits until it is idle; the event service's own jobs are not part of the library yet, so these
// steps keep their results without sending anything.

#include "avuservices/json/jsonWriter.hpp"
#include "avuservices/locks/criticalSection.hpp"
#include "avuservices/serviceData/eventInfo.hpp"
#include "avuservices/services/contextStorage.hpp"
#include "avuservices/memory/containers.hpp"
#include "avuservices/services/serviceClient.hpp"
#include "avuservices/tasks/asyncResult.hpp"

#include <atomic>

namespace avuservices
{

class EventClientInternal final : public RootObject, public EventContexts
{
public:
    EventClientInternal() : m_lock(String("EventClientInternal"), 0x40000000u) {}

    // The client's open contexts, opened and closed by the context events it is given.
    int32_t addContext(const String& type, const String& name, uint32_t& id) override;
    int32_t removeContext(const String& type, const String& name, uint32_t& id,
                          uint32_t& durationMs) override;
    ContextStorage& getContexts() noexcept { return m_contexts; }

    // Appends a queue holding the given values.
    void addQueue(const List<int32_t>& values);
    // Every value of every queue, queue after queue, read under the lock.
    List<int32_t> getQueuedValues();

    // Set by the post-login set-up; a logout and a second login clear it, so that the next login
    // makes a new player start record.
    bool isPlayerStartCreated() const noexcept { return m_playerStartCreated.load(); }
    void setPlayerStartCreated() noexcept { m_playerStartCreated.store(true); }
    void clearPlayerStartCreated() noexcept { m_playerStartCreated.store(false); }

private:
    CriticalSection m_lock;
    List<List<int32_t>> m_queues;
    std::atomic<bool> m_playerStartCreated{false};
    ContextStorage m_contexts;
};

class EventClient final : public ServiceClient
{
public:
    explicit EventClient(ServiceHub& facade);
    ~EventClient() override;

    EventClientInternal& getInternal() noexcept { return *m_internal; }
    List<int32_t> getQueuedValues() { return m_internal->getQueuedValues(); }

    // The login's post-login set-up with the player start data: nothing while the previous one
    // is still processing; otherwise keeps the data and a new post-login result.
    void processPostLoginSetup(const JsonWriter& playerStartData);
    AsyncResult<int32_t> getPostLoginResult();
    // The player start data of the last set-up (compact JSON; "{}" before any).
    String getPlayerStartDataText();

    // A logout's send of the queued events: forgets the previous sends and starts one per queue
    // once the events configuration is known (never, until the event service is built).
    void sendEventsOnLogout();
    // True when no send started at logout is still processing.
    bool isIdle();
    // Cancels the periodic sends of the queues that exist (none yet).
    void cancelPeriodicSends();

private:
    EventClientInternal* m_internal;
    CriticalSection m_resultsLock;
    AsyncResult<int32_t> m_postLoginResult;
    JsonWriter m_playerStartData;
    List<AsyncResult<int32_t>> m_flushResults;
};

} // namespace avuservices

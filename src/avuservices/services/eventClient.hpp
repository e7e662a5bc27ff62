#pragma once
// The facade's telemetry event client. Its internal half keeps the event queues; here they hold
// only the values queued in them.

#include "avuservices/locks/criticalSection.hpp"
#include "avuservices/memory/containers.hpp"
#include "avuservices/services/serviceClient.hpp"

namespace avuservices
{

class EventClientInternal final : public RootObject
{
public:
    EventClientInternal() : m_lock(String("EventClientInternal"), 0x40000000u) {}

    // Appends a queue holding the given values.
    void addQueue(const List<int32_t>& values);
    // Every value of every queue, queue after queue, read under the lock.
    List<int32_t> getQueuedValues();

private:
    CriticalSection m_lock;
    List<List<int32_t>> m_queues;
};

class EventClient final : public ServiceClient
{
public:
    explicit EventClient(ServiceHub& facade);
    ~EventClient() override;

    EventClientInternal& getInternal() noexcept { return *m_internal; }
    List<int32_t> getQueuedValues() { return m_internal->getQueuedValues(); }

private:
    EventClientInternal* m_internal;
};

} // namespace avuservices

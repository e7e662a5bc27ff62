#pragma once
// A fixed set of auto-reset events on which one thread (the scheduler's) sleeps until any of them
// is set. Any thread may set an event; a set event stays set until a wait or a test consumes it,
// so several sets before a wait wake it once.
#include "avuservices/locks/criticalSection.hpp"
#include "avuservices/memory/containers.hpp"
#include "avuservices/memory/rootObject.hpp"

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace avuservices
{

class SchedulerEventHandler;

class SchedulerEvent final : public RootObject
{
public:
    SchedulerEvent(SchedulerEventHandler& owner, uint32_t identifier, uint32_t value)
        : m_owner(&owner), m_identifier(identifier), m_value(value)
    {
    }
    void set();
    // Consumes the signal when there is one.
    bool isSet();
    SchedulerEventHandler* getOwner() const noexcept { return m_owner; }
    uint32_t getIdentifier() const noexcept { return m_identifier; }
    uint32_t getValue() const noexcept { return m_value; }

private:
    SchedulerEventHandler* m_owner;
    uint32_t m_identifier;
    uint32_t m_value;
};

class SchedulerEventHandler final : public RootObject
{
public:
    // Waits of this many milliseconds have no limit.
    static constexpr uint64_t kInfinite = UINT64_MAX;

    explicit SchedulerEventHandler(uint16_t maximum);
    // Destroys the events still in their slots.
    ~SchedulerEventHandler();
    SchedulerEventHandler(const SchedulerEventHandler&) = delete;
    SchedulerEventHandler& operator=(const SchedulerEventHandler&) = delete;

    // Null (after a report) when every slot is taken.
    SchedulerEvent* createEvent(uint32_t identifier, uint32_t value);
    void destroyEvent(SchedulerEvent* event);
    void setEvent(SchedulerEvent* event);
    void resetEvent(SchedulerEvent* event);
    bool isSet(SchedulerEvent* event);
    // The slot of the event, or -1 (reported).
    int32_t indexOf(const SchedulerEvent* event);
    // The first set slot from a rotating start (consumed), or -1.
    int32_t pollAny();
    // Sleeps until an event is set (true, the event consumed and given back) or the time is up.
    bool wait(uint64_t timeoutMs, SchedulerEvent** event = nullptr);

private:
    bool isOwned(const SchedulerEvent* event);
    // The slot of an owned event; -1 after the report.
    int32_t slotOf(const SchedulerEvent* event);

    CriticalSection m_lock;
    Vector<SchedulerEvent*> m_slots;
    uint32_t m_createdCount = 0;
    // The set flags, one per slot, under their own mutex for the condition variable.
    std::mutex m_signalMutex;
    std::condition_variable m_signalled;
    Vector<uint8_t> m_set;
};

} // namespace avuservices

/*
 * Keeps one signal flag per event slot and lets a thread sleep on a condition variable until a
 * flag is raised. The events only forward to their owner, which finds the slot under m_lock and
 * then changes the flag under m_signalMutex. Where both locks are held, m_lock comes first. Taking
 * a signal clears its flag in the same hold of the mutex, so one signal is consumed once.
 */
#include "avuservices/tasks/schedulerEventHandler.hpp"

#include "avuservices/log/logMacros.hpp"

#include <atomic>
#include <chrono>

namespace avuservices
{

namespace
{
// Where the next poll starts, shared by every handler.
std::atomic<uint16_t> s_pollStart{0};
// Finite waits are capped near 30 years so that the clock arithmetic cannot overflow.
constexpr uint64_t kLongestFiniteWaitMs = 1000000000000ull;
} // namespace

void SchedulerEvent::set()
{
    m_owner->setEvent(this);
}

bool SchedulerEvent::isSet()
{
    return m_owner->isSet(this);
}

// Both vectors get their full size here, and a slot number means the same event in each.
SchedulerEventHandler::SchedulerEventHandler(uint16_t maximum)
    : m_lock(String("SchedulerEventHandler"), 0x40000000), m_slots(maximum, nullptr), m_set(maximum, 0)
{
}

SchedulerEventHandler::~SchedulerEventHandler()
{
    for (SchedulerEvent*& event : m_slots)
    {
        delete event;
        event = nullptr;
    }
}

SchedulerEvent* SchedulerEventHandler::createEvent(uint32_t identifier, uint32_t value)
{
    ScopedCS lock(m_lock);
    for (size_t slot = 0; slot < m_slots.size(); ++slot)
        if (!m_slots[slot])
        {
            m_slots[slot] = AVU_NEW SchedulerEvent(*this, identifier, value);
            ++m_createdCount;
            std::lock_guard guard(m_signalMutex);
            m_set[slot] = 0;
            return m_slots[slot];
        }
    AVU_ASSERT(false, "You have reach the max count of events");
    return nullptr;
}

// Clears the flag too, so a pending signal neither wakes a later wait nor passes to the next event
// in this slot. A null or foreign event is reported and not deleted.
void SchedulerEventHandler::destroyEvent(SchedulerEvent* event)
{
    ScopedCS lock(m_lock);
    const int32_t slot = slotOf(event);
    if (slot < 0)
        return;
    {
        std::lock_guard guard(m_signalMutex);
        m_set[static_cast<size_t>(slot)] = 0;
    }
    m_slots[static_cast<size_t>(slot)] = nullptr;
    delete event;
}

bool SchedulerEventHandler::isOwned(const SchedulerEvent* event)
{
    const bool owned = event && event->getOwner() == this;
    AVU_ASSERT(owned, "The given event is not owned by this eventHandler");
    return owned;
}

int32_t SchedulerEventHandler::indexOf(const SchedulerEvent* event)
{
    ScopedCS lock(m_lock);
    for (size_t slot = 0; slot < m_slots.size(); ++slot)
        if (m_slots[slot] == event)
            return static_cast<int32_t>(slot);
    AVU_ASSERT(false, "SchedulerEvent was not found");
    return -1;
}

int32_t SchedulerEventHandler::slotOf(const SchedulerEvent* event)
{
    return isOwned(event) ? indexOf(event) : -1;
}

void SchedulerEventHandler::setEvent(SchedulerEvent* event)
{
    const int32_t slot = slotOf(event);
    if (slot < 0)
        return;
    {
        std::lock_guard guard(m_signalMutex);
        m_set[static_cast<size_t>(slot)] = 1;
    }
    // The waiter tests the flags under the mutex, so a set that comes before its wait is still
    // found.
    m_signalled.notify_one();
}

void SchedulerEventHandler::resetEvent(SchedulerEvent* event)
{
    const int32_t slot = slotOf(event);
    if (slot < 0)
        return;
    std::lock_guard guard(m_signalMutex);
    m_set[static_cast<size_t>(slot)] = 0;
}

bool SchedulerEventHandler::isSet(SchedulerEvent* event)
{
    const int32_t slot = slotOf(event);
    if (slot < 0)
        return false;
    std::lock_guard guard(m_signalMutex);
    const bool set = m_set[static_cast<size_t>(slot)] != 0;
    m_set[static_cast<size_t>(slot)] = 0;
    return set;
}

int32_t SchedulerEventHandler::pollAny()
{
    ScopedCS lock(m_lock);
    // The created count never goes down, and reused slots raise it again: three creations in a
    // handler with one slot still examine one slot.
    const size_t examined = std::min<size_t>(m_createdCount, m_slots.size());
    if (examined == 0)
        return -1;
    // With a start of 5 and three slots, the order is 2, 0, 1. The start moves on only after a
    // poll that found nothing.
    const size_t start = s_pollStart.load() % examined;
    std::lock_guard guard(m_signalMutex);
    for (size_t i = 0; i < examined; ++i)
    {
        const size_t slot = (start + i) % examined;
        if (m_slots[slot] && m_set[slot])
        {
            m_set[slot] = 0;
            return static_cast<int32_t>(slot);
        }
    }
    s_pollStart.fetch_add(1);
    return -1;
}

bool SchedulerEventHandler::wait(uint64_t timeoutMs, SchedulerEvent** event)
{
    std::unique_lock guard(m_signalMutex);
    size_t found = m_set.size();
    // Runs with the mutex held and remembers the lowest set slot, so found is valid whenever the
    // wait succeeds.
    const auto anySet = [this, &found]()
    {
        for (size_t slot = 0; slot < m_set.size(); ++slot)
            if (m_set[slot])
            {
                found = slot;
                return true;
            }
        return false;
    };
    if (timeoutMs == kInfinite)
        m_signalled.wait(guard, anySet);
    else if (!m_signalled.wait_for(
                 guard, std::chrono::milliseconds(std::min(timeoutMs, kLongestFiniteWaitMs)), anySet))
        return false;
    // Consumes this one signal; other set slots stay set and end the next wait.
    m_set[found] = 0;
    // Released before m_lock is taken. The other methods take m_lock first, so holding on here
    // could deadlock with them.
    guard.unlock();
    if (event)
    {
        ScopedCS lock(m_lock);
        *event = m_slots[found];
    }
    return true;
}

} // namespace avuservices

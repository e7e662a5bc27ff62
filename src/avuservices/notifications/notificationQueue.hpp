#pragma once

// Fans notifications out to listeners. Each listener has its own first-in-first-out line; a push
// copies the notification into every line present, a pop hands out a fresh copy of the oldest
// entry. Entries older than the expiry leave lazily, at the next push or pop on the same queue.
// T is a `RefCountedObject` with a copy constructor; the copies in the lines are never shared.
// A queue given a weighing function also keeps, per line, the sum of its entries' weights (the
// bytes a line holds, for a queue that must stay bounded).

#include "avuservices/chrono/clockSteady.hpp"
#include "avuservices/locks/criticalSection.hpp"
#include "avuservices/log/logMacros.hpp"
#include "avuservices/memory/containers.hpp"
#include "avuservices/memory/refCountedObject.hpp"
#include "avuservices/memory/smartPointer.hpp"

#include <cstdint>

namespace avuservices
{

template <class T>
class NotificationQueue;

template <class T>
class NotificationListener : public RefCountedObject
{
public:
    NotificationListener(NotificationQueue<T>* queue, uint32_t id) : m_queue(queue), m_id(id) {}
    // Drops this listener's line with everything still pending, then lets the queue go.
    ~NotificationListener() override
    {
        if (m_queue)
            m_queue->removeListener(*this);
    }

    SmartPointer<T> popNotification() { return m_queue->popNotification(m_id); }
    size_t countPending() { return m_queue->countPending(m_id); }
    uint64_t weighPending() { return m_queue->weighPending(m_id); }
    uint32_t getId() const noexcept { return m_id; }

private:
    SmartPointer<NotificationQueue<T>> m_queue;
    uint32_t m_id;
};

template <class T>
class NotificationQueue : public RefCountedObject
{
public:
    using Weigh = uint64_t (*)(const T& notification);

    struct Entry
    {
        Entry(const T& value, uint64_t time, uint64_t size)
            : notification(value), pushTime(time), weight(size)
        {
        }
        T notification;
        uint64_t pushTime;
        uint64_t weight;
    };

    struct Line
    {
        Deque<Entry> entries;
        uint64_t weight = 0;
    };

    explicit NotificationQueue(uint64_t expiryMs, Weigh weigh = nullptr)
        : m_expiryMs(expiryMs), m_weigh(weigh), m_lock(String("NotificationEventHandler"), 0x40000000u)
    {
    }

    SmartPointer<NotificationListener<T>> createListener()
    {
        ScopedCS guard(m_lock);
        const uint32_t id = m_nextListenerId++;
        m_listeners[id];
        return SmartPointer<NotificationListener<T>>(AVU_NEW NotificationListener<T>(this, id));
    }

    void pushNotification(const T& notification) { pushNotificationWithin(notification, UINT64_MAX); }

    // Pushes only when every line's weight stays within `limit` with the new entry (expired
    // entries leave first); false when it was refused.
    bool pushNotificationWithin(const T& notification, uint64_t limit)
    {
        ScopedCS guard(m_lock);
        removeExpiredNotifications();
        const uint64_t weight = m_weigh ? m_weigh(notification) : 0;
        for (auto& [id, line] : m_listeners)
            if (weight > limit || line.weight > limit - weight)
                return false;
        for (auto& [id, line] : m_listeners)
        {
            line.entries.emplace_back(notification, ClockSteady::getTimeMs(), weight);
            line.weight += weight;
        }
        return true;
    }

    // A fresh copy of the listener's oldest entry, or null. An unknown id gets an empty line.
    SmartPointer<T> popNotification(uint32_t listenerId)
    {
        ScopedCS guard(m_lock);
        removeExpiredNotifications();
        Line& line = m_listeners[listenerId];
        if (line.entries.empty())
            return SmartPointer<T>();
        SmartPointer<T> popped(AVU_NEW T(line.entries.front().notification));
        line.weight -= line.entries.front().weight;
        line.entries.pop_front();
        return popped;
    }

    // Entries still waiting for the listener (expired ones leave first).
    size_t countPending(uint32_t listenerId)
    {
        ScopedCS guard(m_lock);
        removeExpiredNotifications();
        const auto found = m_listeners.find(listenerId);
        return found == m_listeners.end() ? 0 : found->second.entries.size();
    }

    // The summed weight of the entries still waiting for the listener.
    uint64_t weighPending(uint32_t listenerId)
    {
        ScopedCS guard(m_lock);
        removeExpiredNotifications();
        const auto found = m_listeners.find(listenerId);
        return found == m_listeners.end() ? 0 : found->second.weight;
    }

    bool hasPendingNotifications(uint32_t listenerId) { return countPending(listenerId) != 0; }

    void removeListener(const NotificationListener<T>& listener)
    {
        ScopedCS guard(m_lock);
        m_listeners.erase(listener.getId());
    }

    uint64_t getExpiryMs() const noexcept { return m_expiryMs; }

private:
    // The caller holds the lock. Push times never decrease within a line, so the expired entries
    // are the ones at its front.
    void removeExpiredNotifications()
    {
        for (auto& [id, line] : m_listeners)
        {
            Deque<Entry>& entries = line.entries;
            if (entries.empty())
                continue;
            const uint64_t now = ClockSteady::getTimeMs();
            size_t expired = 0;
            while (expired < entries.size() && now - entries[expired].pushTime > m_expiryMs)
                ++expired;
            if (expired == 0)
                continue;
            AVU_LOG(Warning, Notification,
                    "Removing " << expired << " expired notification(s) from the queue.");
            for (size_t i = 0; i < expired; ++i)
            {
                line.weight -= entries.front().weight;
                entries.pop_front();
            }
        }
    }

    const uint64_t m_expiryMs;
    const Weigh m_weigh;
    CriticalSection m_lock;
    Map<uint32_t, Line> m_listeners;
    uint32_t m_nextListenerId = 0;
};

} // namespace avuservices

#pragma once

// Fans notifications out to listeners. Each listener has its own first-in-first-out line; a push
// copies the notification into every line present, a pop hands out a fresh copy of the oldest
// entry. Entries older than the expiry leave lazily, at the next push or pop on the same queue.
// T is a `RefCountedObject` with a copy constructor; the copies in the lines are never shared.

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
    uint32_t getId() const noexcept { return m_id; }

private:
    SmartPointer<NotificationQueue<T>> m_queue;
    uint32_t m_id;
};

template <class T>
class NotificationQueue : public RefCountedObject
{
public:
    struct Entry
    {
        Entry(const T& value, uint64_t time) : notification(value), pushTime(time) {}
        T notification;
        uint64_t pushTime;
    };

    explicit NotificationQueue(uint64_t expiryMs)
        : m_expiryMs(expiryMs), m_lock(String("NotificationEventHandler"), 0x40000000u)
    {
    }

    SmartPointer<NotificationListener<T>> createListener()
    {
        ScopedCS guard(m_lock);
        const uint32_t id = m_nextListenerId++;
        m_listeners[id];
        return SmartPointer<NotificationListener<T>>(AVU_NEW NotificationListener<T>(this, id));
    }

    void pushNotification(const T& notification)
    {
        ScopedCS guard(m_lock);
        removeExpiredNotifications();
        for (auto& [id, line] : m_listeners)
            line.emplace_back(notification, ClockSteady::getTimeMs());
    }

    // A fresh copy of the listener's oldest entry, or null. An unknown id gets an empty line.
    SmartPointer<T> popNotification(uint32_t listenerId)
    {
        ScopedCS guard(m_lock);
        removeExpiredNotifications();
        Deque<Entry>& line = m_listeners[listenerId];
        if (line.empty())
            return SmartPointer<T>();
        SmartPointer<T> popped(AVU_NEW T(line.front().notification));
        line.pop_front();
        return popped;
    }

    // Entries still waiting for the listener (expired ones leave first).
    size_t countPending(uint32_t listenerId)
    {
        ScopedCS guard(m_lock);
        removeExpiredNotifications();
        const auto found = m_listeners.find(listenerId);
        return found == m_listeners.end() ? 0 : found->second.size();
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
            if (line.empty())
                continue;
            const uint64_t now = ClockSteady::getTimeMs();
            size_t expired = 0;
            while (expired < line.size() && now - line[expired].pushTime > m_expiryMs)
                ++expired;
            if (expired == 0)
                continue;
            AVU_LOG(Warning, Notification,
                    "Removing " << expired << " expired notification(s) from the queue.");
            for (size_t i = 0; i < expired; ++i)
                line.pop_front();
        }
    }

    const uint64_t m_expiryMs;
    CriticalSection m_lock;
    Map<uint32_t, Deque<Entry>> m_listeners;
    uint32_t m_nextListenerId = 0;
};

} // namespace avuservices

#include "avuservices/notifications/platformNotificationDispatcher.hpp"

#include "avuservices/log/logMacros.hpp"
#include "avuservices/notifications/platformNotificationPublisher.hpp"

namespace avuservices
{

PlatformNotificationDispatcher::~PlatformNotificationDispatcher()
{
    AVU_LOG(Debug, Notification, "Deleting the PlatformNotificationDispatcher.");
    for (auto& [eventType, publisher] : m_publishers)
        if (publisher)
            publisher->deactivate();
    m_publishers.clear();
}

PlatformNotificationPublisher* PlatformNotificationDispatcher::getDefaultPublisher(uint32_t)
{
    return nullptr;
}

PlatformNotificationPublisher* PlatformNotificationDispatcher::getPublisher(uint32_t eventType)
{
    auto found = m_publishers.find(eventType);
    if (found != m_publishers.end())
        return found->second;
    AVU_LOG(Debug, Notification, "There is no publisher for this event. Registering default one");
    PlatformNotificationPublisher* fallback = getDefaultPublisher(eventType);
    AVU_ASSERT(fallback != nullptr, "Unexpected logic");
    // With no default nothing is stored or activated: the type stays unknown.
    if (!fallback)
        return nullptr;
    m_publishers[eventType] = fallback;
    fallback->activate();
    return fallback;
}

void PlatformNotificationDispatcher::registerPublisher(uint32_t eventType,
                                                       PlatformNotificationPublisher* publisher)
{
    auto found = m_publishers.find(eventType);
    if (found == m_publishers.end())
    {
        m_publishers.emplace(eventType, publisher);
        if (publisher)
            publisher->activate();
        return;
    }
    AVU_LOG(Debug, Notification,
            "An eventPublisher already exists for this event migrating subscribers to new publisher.");
    setPublisher(eventType, publisher);
}

void PlatformNotificationDispatcher::setPublisher(uint32_t eventType,
                                                  PlatformNotificationPublisher* publisher)
{
    auto found = m_publishers.find(eventType);
    if (found == m_publishers.end())
    {
        AVU_LOG(Debug, Notification, "There is no publisher for this event type");
        return;
    }
    PlatformNotificationPublisher* previous = found->second;
    if (previous)
        previous->deactivate();
    if (publisher)
        publisher->takeSubscribersFrom(previous);
    found->second = publisher;
    if (publisher)
        publisher->activate();
}

void PlatformNotificationDispatcher::unregisterPublisher(uint32_t eventType)
{
    PlatformNotificationPublisher* fallback = getDefaultPublisher(eventType);
    auto found = m_publishers.find(eventType);
    if (found != m_publishers.end() && fallback && found->second == fallback)
        AVU_ASSERT(false, "The default publisher shall not be unregistered. You may overwrite it by calling "
                          "registerPublisher");
    AVU_LOG(Debug, Notification, "PlatformNotificationDispatcher: Unregistering a publisher");
    // Without a default there is nothing to put in its place: no publisher is deactivated or
    // handed over to nothing.
    if (!fallback)
        return;
    setPublisher(eventType, fallback);
}

void PlatformNotificationDispatcher::logPublishers(LogLevel level) const
{
    for (const auto& entry : m_publishers)
        AVU_LOG_AT(level, LogCategory::Notification, __FILE__, __LINE__,
                   "There is an event publisher for eventType: " << entry.first);
}

} // namespace avuservices

#pragma once

// Maps an event type to the publisher that produces it. It takes no lock: its callers must not use
// it from two threads at once. This platform supplies no default publisher, so an unknown event
// type has no publisher at all.

#include "avuservices/log/logTypes.hpp"
#include "avuservices/memory/containers.hpp"
#include "avuservices/memory/rootObject.hpp"

#include <cstdint>

namespace avuservices
{

class PlatformNotificationPublisher;

class PlatformNotificationDispatcher : public RootObject
{
public:
    PlatformNotificationDispatcher() = default;
    PlatformNotificationDispatcher(const PlatformNotificationDispatcher&) = delete;
    PlatformNotificationDispatcher& operator=(const PlatformNotificationDispatcher&) = delete;
    // Deactivates every registered publisher in ascending event-type order.
    ~PlatformNotificationDispatcher();

    // The registered publisher; without one the default, which is null here (reported, nothing
    // activated).
    PlatformNotificationPublisher* getPublisher(uint32_t eventType);
    void registerPublisher(uint32_t eventType, PlatformNotificationPublisher* publisher);
    // Puts the default publisher back; with none the registered publisher stays.
    void unregisterPublisher(uint32_t eventType);
    // Replaces a registered publisher: deactivate the old, hand over its subscribers, activate.
    void setPublisher(uint32_t eventType, PlatformNotificationPublisher* publisher);
    void logPublishers(LogLevel level) const;

    // The platform's default publisher for an event type; none on this platform.
    static PlatformNotificationPublisher* getDefaultPublisher(uint32_t eventType);

private:
    Map<uint32_t, PlatformNotificationPublisher*> m_publishers;
};

} // namespace avuservices

#pragma once

// Produces one kind of platform event for its subscribers. The dispatcher activates the publisher
// registered for an event type and deactivates it when another replaces it; it never deletes one.

#include "avuservices/memory/rootObject.hpp"

namespace avuservices
{

class PlatformNotificationPublisher : public RootObject
{
public:
    PlatformNotificationPublisher() = default;
    PlatformNotificationPublisher(const PlatformNotificationPublisher&) = delete;
    PlatformNotificationPublisher& operator=(const PlatformNotificationPublisher&) = delete;
    virtual ~PlatformNotificationPublisher();

    virtual void activate() = 0;
    virtual void deactivate() = 0;
    // Called on the incoming publisher with the one it replaces.
    virtual void takeSubscribersFrom(PlatformNotificationPublisher* previous);
};

} // namespace avuservices

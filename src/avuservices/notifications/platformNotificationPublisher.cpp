/*
 * Destruction only logs, and the default hand-over does nothing, so a publisher that must inherit
 * subscribers has to override it.
 */
#include "avuservices/notifications/platformNotificationPublisher.hpp"

#include "avuservices/log/logMacros.hpp"

namespace avuservices
{

PlatformNotificationPublisher::~PlatformNotificationPublisher()
{
    AVU_LOG(Info, Notification, "Deleting the PlatformNotificationPublisher.");
}

void PlatformNotificationPublisher::takeSubscribersFrom(PlatformNotificationPublisher*) {}

} // namespace avuservices

#pragma once

// What every delivery of events shares: the events address, the request body with its "info"
// header, the tag filter applied before a list goes out and the event service's REST errors.

#include "avuservices/http/restErrorHandler.hpp"
#include "avuservices/memory/containers.hpp"
#include "avuservices/serviceData/eventInfo.hpp"
#include "avuservices/log/string.hpp"

namespace avuservices
{

class EventManager;
class ServiceHub;
class SessionInfo;

// The resource "events" at version 2 with "{profileId}" filled; "" after an error line without
// a session.
String buildEventsUrl(ServiceHub& facade, const SessionInfo* session);
// The resource "configs/events" at version 2 with "{spaceId}" filled from the configuration.
String buildEventsConfigUrl(ServiceHub& facade);

// {"info":{"userId","spaceId"[,"offline":true],"gameSessionId","playerSessionId"[,"queueName"]},
//  "events":[...]}, compact; "" after an error line without a session.
String buildEventsHttpBody(const SessionInfo* session, const String& gameSessionId,
                           const String& playerSessionId, const List<EventInfoContainer>& events, bool online,
                           const String& queueName, const ConfigInfoEvents* configuration);

// The list text of the queue log lines.
String getEventListText(const List<EventInfoContainer>& events);

// Drops, in place, the events whose tags the configuration refuses; the rest keep their order.
void filterEventsByTags(EventManager& manager, List<EventInfoContainer>& events);

// The errors of an events request: default code 2816, logged at Error in Event, and the
// service's own codes.
class EventErrorHandler final : public RestErrorHandler
{
public:
    EventErrorHandler() : RestErrorHandler(2816, LogLevel::Error, LogCategory::Event) {}

protected:
    void handleErrorImpl(RestServerFault& fault) override;
};

} // namespace avuservices

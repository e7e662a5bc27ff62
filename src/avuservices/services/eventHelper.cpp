#include "avuservices/services/eventHelper.hpp"

#include "avuservices/json/jsonWriter.hpp"
#include "avuservices/log/logMacros.hpp"
#include "avuservices/log/stringStream.hpp"
#include "avuservices/serviceData/sessionInfo.hpp"
#include "avuservices/services/configurationClient.hpp"
#include "avuservices/services/eventManager.hpp"
#include "avuservices/services/serviceHub.hpp"

namespace avuservices
{

String buildEventsUrl(ServiceHub& facade, const SessionInfo* session)
{
    if (!session)
    {
        AVU_LOG(Error, Event, "Cannot build events URL when there is no session");
        return String();
    }
    const ConfigurationClient* configuration = facade.getConfigurationClient();
    const String url = configuration ? configuration->getResourceUrl(String("events"), 2) : String();
    return url.replaceFirst(String("{profileId}"), session->profileId);
}

String buildEventsConfigUrl(ServiceHub& facade)
{
    const ConfigurationClient* configuration = facade.getConfigurationClient();
    if (!configuration)
        return String();
    return configuration->getResourceUrl(String("configs/events"), 2)
        .replaceFirst(String("{spaceId}"), configuration->getPlatformConfig(String("spaceId")));
}

String buildEventsHttpBody(const SessionInfo* session, const String& gameSessionId,
                           const String& playerSessionId, const List<EventInfoContainer>& events, bool online,
                           const String& queueName, const ConfigInfoEvents* configuration)
{
    if (!session)
    {
        AVU_LOG(Error, Event, "Cannot build events HTTP body when there is no session");
        return String();
    }
    JsonWriter info;
    info.addItemToObject(String("userId"), session->userId);
    info.addItemToObject(String("spaceId"), session->spaceId);
    if (!online)
        info.addItemToObject(String("offline"), true);
    info.addItemToObject(String("gameSessionId"), gameSessionId);
    info.addItemToObject(String("playerSessionId"), playerSessionId);
    if (!queueName.isEmpty())
        info.addItemToObject(String("queueName"), queueName);
    JsonWriter list(JsonWriter::Type_Array);
    for (const EventInfoContainer& event : events)
    {
        JsonWriter record = event.getJson(configuration);
        list.addItemToArrayTransfer(record);
    }
    JsonWriter body;
    body.addItemToObjectTransfer(String("info"), info);
    body.addItemToObjectTransfer(String("events"), list);
    return body.renderContent(0);
}

String getEventListText(const List<EventInfoContainer>& events)
{
    StringStream stream;
    writeEventListText(stream, events);
    return stream.getString();
}

void filterEventsByTags(EventManager& manager, List<EventInfoContainer>& events)
{
    AVU_VERIFY(manager.getEventsConfig() != nullptr);
    events.remove_if([&manager](const EventInfoContainer& container)
                     { return !container.event || !manager.isTagAllowed(*container.event); });
}

void EventErrorHandler::handleErrorImpl(RestServerFault& fault)
{
    struct Row
    {
        int32_t serverCode;
        int32_t code;
    };
    static constexpr Row kRows[] = {
        {6003, 2817}, {1007, 2818}, {6000, 2818}, {9000, 101},
        {6001, 2819}, {6002, 2819}, {6004, 2819}, {6005, 2819},
    };
    for (const Row& row : kRows)
        if (row.serverCode == fault.errorCode)
        {
            fault.code = row.code;
            fault.message =
                "avuservices::EventErrorHandler::handleErrorImpl: Failed reason: " + fault.serverMessage;
            return;
        }
}

} // namespace avuservices

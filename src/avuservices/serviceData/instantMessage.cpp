#include "avuservices/serviceData/instantMessage.hpp"

#include "avuservices/json/jsonReader.hpp"
#include "avuservices/json/jsonSecrets.hpp"
#include "avuservices/json/jsonWriter.hpp"
#include "avuservices/log/logMacros.hpp"
#include "avuservices/types/guid.hpp"

namespace avuservices
{
namespace
{

const char kExpectedFormat[] = "{\n"
                               "\"sourceProfileId\": <Guid>,\n"
                               "\"sourceApplicationId\": <Guid>,\n"
                               "\"datePosted\": <date>,\n"
                               "\"responseUrl\": <string>,\n"
                               "\"responseProtocol\": <string>,\n"
                               "\"messageType\": <string>,\n"
                               "\"message\": <string/json>\n"
                               "}";

// The member of that exact name, or a reader without item.
JsonReader memberNamed(const List<JsonReader>& members, const char* name)
{
    for (const JsonReader& member : members)
        if (member.getName() == name)
            return member;
    return JsonReader(String());
}

} // namespace

InstantMessage::InstantMessage(const InstantMessage& other)
    : RefCountedObject(), sourceProfileId(other.sourceProfileId),
      sourceApplicationId(other.sourceApplicationId), datePosted(other.datePosted),
      messageType(other.messageType), message(other.message), responseUrl(other.responseUrl),
      responseProtocol(other.responseProtocol)
{
}

InstantMessage& InstantMessage::operator=(const InstantMessage& other)
{
    sourceProfileId = other.sourceProfileId;
    sourceApplicationId = other.sourceApplicationId;
    datePosted = other.datePosted;
    messageType = other.messageType;
    message = other.message;
    responseUrl = other.responseUrl;
    responseProtocol = other.responseProtocol;
    return *this;
}

bool InstantMessage::parseJson(const JsonReader& object)
{
    const List<JsonReader> members = object.isTypeObject() ? object.getItems() : List<JsonReader>();
    const JsonReader profile = memberNamed(members, "sourceProfileId");
    const JsonReader application = memberNamed(members, "sourceApplicationId");
    const JsonReader date = memberNamed(members, "datePosted");
    const JsonReader type = memberNamed(members, "messageType");
    const JsonReader content = memberNamed(members, "message");
    if (!profile.isTypeString() || !application.isTypeString() || !date.isTypeString() ||
        !type.isTypeString() || !(content.isTypeString() || content.isTypeObject()))
    {
        AVU_LOG(Error, Messaging,
                "avuservices::InstantMessage::parseJson Parsing invalid json instant message: "
                    << maskJsonSecrets(object.renderContent(0)) << "\n"
                    << "Expected format: " << kExpectedFormat << "\n");
        return false;
    }
    const String profileText = profile.getValueString();
    const String applicationText = application.getValueString();
    sourceProfileId = Guid::isValidText(profileText, true) ? profileText : String();
    sourceApplicationId = Guid::isValidText(applicationText, true) ? applicationText : String();
    datePosted = date.getValueString();
    messageType = type.getValueString();
    message = content.isTypeString() ? content.getValueString() : content.renderContent(0);
    const JsonReader url = memberNamed(members, "responseUrl");
    if (url.isTypeString())
        responseUrl = URLInfo(url.getValueString());
    const JsonReader protocol = memberNamed(members, "responseProtocol");
    if (protocol.isTypeString())
        responseProtocol = protocol.getValueString();
    return true;
}

bool InstantMessage::isValid() const
{
    return Guid::isValidText(sourceProfileId, false) && Guid::isValidText(sourceApplicationId, false) &&
           !messageType.isEmpty() && !datePosted.isEmpty();
}

String InstantMessageOutgoing::renderJson() const
{
    JsonWriter writer;
    writer["messageType"] = messageType;
    writer["message"] = message;
    return writer.renderContent(0);
}

const InstantMessage& InstantMessageIncoming::getData() const
{
    if (!m_isDataAvailable)
    {
        static const char kMisuse[] = "InstantMessageIncoming::isDataAvailable() MUST be called BEFORE using "
                                      "avuservices::InstantMessageIncoming::getData";
        AVU_ASSERT(false, kMisuse);
        AVU_LOG(Warning, Messaging, kMisuse);
    }
    return m_data;
}

} // namespace avuservices

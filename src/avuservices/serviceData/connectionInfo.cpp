#include "avuservices/serviceData/connectionInfo.hpp"

#include "avuservices/json/jsonReader.hpp"
#include "avuservices/log/logMacros.hpp"
#include "avuservices/types/guid.hpp"

#include <cctype>

namespace avuservices
{
namespace
{

// The members of a complete registry object; fewer means one is missing.
constexpr int32_t kConnectionMembers = 9;

String guidOrEmpty(const String& text)
{
    return Guid::isValidText(text, true) ? text : String();
}

} // namespace

bool ConnectionInfo::parseJson(const JsonReader& object)
{
    const List<JsonReader> members = object.isTypeObject() ? object.getItems() : List<JsonReader>();
    if (members.size() < kConnectionMembers)
    {
        AVU_LOG(Debug, Connection, "Parsing a JSON value with less attributes than the minimum expected.");
        return false;
    }
    for (const JsonReader& member : members)
    {
        const String name = member.getName();
        if (member.isTypeString())
        {
            const String value = member.getValueString();
            if (name == "connectionId")
                connectionId = guidOrEmpty(value);
            else if (name == "profileId")
                profileId = guidOrEmpty(value);
            else if (name == "applicationId")
                applicationId = guidOrEmpty(value);
            else if (name == "contactUrl")
                contactUrl = value;
            else if (name == "contactProtocol")
                contactProtocol = value;
            else if (name == "createdDate")
                createdDate = value;
            else if (name == "lastModifiedDate")
                lastModifiedDate = value;
        }
        else if (name == "obj" && member.isTypeObject())
            jsonData = member.renderContent(0);
        else if (name == "messageTypes" && member.isTypeArray())
        {
            for (const JsonReader& type : member.getItems())
                if (type.isTypeString())
                    messageTypes.push_back(type.getValueString());
        }
    }
    return isValid();
}

bool ConnectionInfo::isValid() const
{
    return Guid::isValidText(connectionId, false) && Guid::isValidText(profileId, false) &&
           Guid::isValidText(applicationId, false) && !contactUrl.isEmpty() && !contactProtocol.isEmpty();
}

StringStream& operator<<(StringStream& stream, const ConnectionInfo& connection)
{
    stream << "\n>>>> ConnectionInfo [BEGIN] <<<<\n"
           << "ProfileId: " << connection.profileId << "\n"
           << "ConnectionId: " << connection.connectionId << "\n"
           << "ContactUrl: " << connection.contactUrl << "\n"
           << "ContactProtocol: " << connection.contactProtocol << "\n"
           << "MessageTypes: \n";
    for (const String& type : connection.messageTypes)
        stream << "\t" << type << "\n";
    return stream << "JsonData: " << connection.jsonData << "\n"
                  << "CreatedTime: " << connection.createdDate << "\n"
                  << "ApplicationId: " << connection.applicationId << "\n"
                  << "\n>>>> ConnectionInfo [END] <<<<\n";
}

bool equalIgnoringCase(const String& left, const String& right)
{
    if (left == right)
        return true;
    if (left.getLength() != right.getLength())
        return false;
    const char* a = left.getUtf8();
    const char* b = right.getUtf8();
    for (size_t i = 0; i < left.getLength(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool isSameConnection(const ConnectionInfo& cached, const ConnectionInfo& other)
{
    for (const String& type : cached.messageTypes)
    {
        bool found = false;
        for (const String& accepted : other.messageTypes)
            found = found || equalIgnoringCase(type, accepted);
        if (!found)
            return false;
    }
    return equalIgnoringCase(cached.profileId, other.profileId) &&
           equalIgnoringCase(cached.connectionId, other.connectionId) &&
           cached.contactUrl == other.contactUrl &&
           equalIgnoringCase(cached.contactProtocol, other.contactProtocol) &&
           cached.jsonData == other.jsonData && cached.createdDate == other.createdDate &&
           equalIgnoringCase(cached.applicationId, other.applicationId);
}

bool OwnConnectionInfo::parseJson(const JsonReader& message)
{
    if (!message.isValid())
    {
        AVU_LOG(Error, Connection,
                "avuservices::OwnConnectionInfo::parseJson The Json parsed was invalid : "
                    << message.renderContent(0));
        return false;
    }
    bool hasId = false;
    bool hasUrl = false;
    bool hasDate = false;
    const List<JsonReader> members = message.isTypeObject() ? message.getItems() : List<JsonReader>();
    for (const JsonReader& member : members)
    {
        const String name = member.getName();
        if (!member.isTypeString())
        {
            AVU_LOG(Debug, Connection, "Ignoring the following JSON member: " << name);
            continue;
        }
        if (name == "connectionId")
        {
            connectionId = guidOrEmpty(member.getValueString());
            hasId = true;
        }
        else if (name == "contactUrl")
        {
            contactUrl = URLInfo(member.getValueString());
            hasUrl = true;
        }
        else if (name == "datePosted")
        {
            datePosted = member.getValueString();
            hasDate = true;
        }
        else
            AVU_LOG(Debug, Connection, "Ignoring the following JSON member: " << name);
    }
    return hasId && hasUrl && hasDate;
}

} // namespace avuservices

#include "avuservices/services/entity.hpp"

#include "avuservices/services/authenticationClient.hpp"
#include "avuservices/services/serviceHub.hpp"
#include "avuservices/http/urlCoding.hpp"
#include "avuservices/json/jsonReader.hpp"
#include "avuservices/json/jsonWriter.hpp"
#include "avuservices/services/configurationClient.hpp"
#include "avuservices/serviceData/serviceTexts.hpp"

namespace avuservices
{
namespace
{

// "type", "name" and "tags" as both bodies write them.
void addDescription(JsonWriter& body, const Entity& entity)
{
    body.addItemToObject("type", entity.type);
    body.addItemToObject("name", entity.name);
    body["tags"] = entity.tags;
}

void addExtendedStorage(JsonWriter& body, const Entity& entity)
{
    const String provider = getStorageTypeName(entity.extendedStorage.provider);
    if (provider.isEmpty())
        return;
    JsonWriter storage;
    storage.addItemToObject("provider", provider);
    body.addItemToObject("extendedStorage", storage);
}

String signedInProfileId(ServiceHub& facade)
{
    AuthenticationClient* client = facade.getAuthenticationClient();
    const SmartPointer<const SessionInfo> session =
        client ? client->getSessionInfo() : SmartPointer<const SessionInfo>();
    return session ? session->profileId : String();
}

} // namespace

String ExtendedStorageInfo::getExpectedFormat()
{
    JsonWriter format;
    format.addItemToObject("provider", "string (mandatory)");
    format.addItemToObject("getURL", "string (mandatory)");
    format.addItemToObject("headURL", "string");
    format.addItemToObject("putURL", "string");
    format.addItemToObject("deleteURL", "string");
    return format.renderContent(0);
}

void EntitySearchFilter::setTags(const List<String>& list)
{
    if (&list != &tags)
        tags = list;
}

String buildCreateEntityBody(ServiceHub& facade, const Entity& entity)
{
    JsonWriter body;
    body.addItemToObject("profileId", signedInProfileId(facade));
    body.addItemToObject("spaceId", resolveSpaceId(facade, entity.spaceId.getText()));
    addDescription(body, entity);
    body.addItemToObject("obj", JsonReader(entity.obj));
    addExtendedStorage(body, entity);
    return body.renderContent(0);
}

String buildUpdateEntityBody(const Entity& entity)
{
    JsonWriter body;
    body.addItemToObject("profileId", entity.profileId.getText());
    body.addItemToObject("spaceId", entity.spaceId.getText());
    addDescription(body, entity);
    const JsonReader object(entity.obj);
    if (object.isValid())
        body.addItemToObject("obj", object);
    else
        body.addItemToObject("obj", JsonWriter());
    body.addItemToObject("revision", entity.revision);
    addExtendedStorage(body, entity);
    return body.renderContent(0);
}

void appendEntityFilterQuery(StringStream& query, const EntitySearchFilter& filter, bool spaceSearch)
{
    bool first = true;
    if (!filter.name.isEmpty())
        query << nextQuerySeparator(first) << "name=" << urlEncode(filter.name);
    if (!filter.type.isEmpty())
        query << nextQuerySeparator(first) << "type=" << urlEncode(filter.type);
    if (!filter.tags.empty())
    {
        query << nextQuerySeparator(first) << "tags=";
        bool firstTag = true;
        for (const String& tag : filter.tags)
        {
            if (!firstTag)
                query << ",";
            firstTag = false;
            query << urlEncode(tag);
        }
    }
    if (!spaceSearch && filter.spaceId.isValid())
        query << nextQuerySeparator(first) << "spaceId=" << filter.spaceId.getText();
}

} // namespace avuservices

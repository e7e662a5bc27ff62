#include "avuservices/services/entity.hpp"

#include "avuservices/services/authenticationClient.hpp"
#include "avuservices/services/serviceHub.hpp"
#include "avuservices/http/urlCoding.hpp"
#include "avuservices/json/jsonReader.hpp"
#include "avuservices/json/jsonSecrets.hpp"
#include "avuservices/json/jsonWriter.hpp"
#include "avuservices/log/logMacros.hpp"
#include "avuservices/services/configurationClient.hpp"
#include "avuservices/serviceData/serviceTexts.hpp"

#include <iterator>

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

void addExtendedStorage(JsonWriter& body, int32_t providerKind)
{
    const String provider = getStorageTypeName(providerKind);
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

String resourceUrl(ServiceHub& facade, const char* name)
{
    ConfigurationClient* configuration = facade.getConfigurationClient();
    return configuration ? configuration->getResourceUrl(String(name), 1) : String();
}

// The GUID of a member's text, or the empty GUID (a text of another form counts as absent).
bool readGuid(const JsonReader& member, Guid& target)
{
    const String text = member.getValueString();
    if (Guid::isValidText(text, false))
    {
        target.assignText(text);
        return true;
    }
    target = Guid();
    return false;
}

} // namespace

bool ExtendedStorageInfo::parseJson(const JsonReader& object)
{
    String texts[5];
    bool found[5] = {};
    static const char* const kKeys[] = {"provider", "getURL", "headURL", "putURL", "deleteURL"};
    for (const JsonReader& member : object.getItems())
        for (size_t index = 0; index < std::size(kKeys); ++index)
            if (member.getName() == kKeys[index] && member.isTypeString())
            {
                texts[index] = member.getValueString();
                found[index] = true;
            }
    if (!object.isTypeObject() || !found[0] || !found[1])
    {
        *this = ExtendedStorageInfo();
        AVU_LOG(Error, Entity,
                "avuservices::ExtendedStorageInfo::parseJson The JSON object parsed is not valid: "
                    << maskJsonSecrets(object.renderContent(0)));
        AVU_LOG(
            Error, Entity,
            "avuservices::ExtendedStorageInfo::parseJson Expected object format: " << getExpectedFormat());
        return false;
    }
    provider = getStorageType(texts[0]);
    getUrl = texts[1];
    headUrl = texts[2];
    putUrl = texts[3];
    deleteUrl = texts[4];
    return true;
}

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

StringStream& operator<<(StringStream& stream, const ExtendedStorageInfo& storage)
{
    auto block = [&stream](const char* label, const auto& value) {
        stream << "\n---- " << label << " [BEGIN] ----\n" << value << "\n---- " << label << " [END] ----\n";
    };
    stream << "\n>>>> ExtendedStorageInfo [BEGIN] <<<<\n";
    block("Provider", storage.provider);
    block("UrlHead", storage.headUrl);
    block("UrlGet", storage.getUrl);
    block("UrlPut", storage.putUrl);
    block("UrlDelete", storage.deleteUrl);
    return stream << "\n>>>> ExtendedStorageInfo [END] <<<<\n";
}

bool Entity::parseJson(const JsonReader& object)
{
    constexpr uint32_t EntityIdFound = 0x1;
    constexpr uint32_t NameFound = 0x2;
    constexpr uint32_t TypeFound = 0x4;
    constexpr uint32_t TagsFound = 0x8;
    constexpr uint32_t ObjFound = 0x10;
    constexpr uint32_t SpaceIdFound = 0x20;
    constexpr uint32_t RevisionFound = 0x40;
    uint32_t found = 0;
    if (object.isTypeObject())
        for (const JsonReader& member : object.getItems())
        {
            const String key = member.getName();
            if (key == "entityId" && member.isTypeString())
                found |= readGuid(member, entityId) ? EntityIdFound : 0u;
            else if (key == "spaceId" && member.isTypeString())
                found |= readGuid(member, spaceId) ? SpaceIdFound : 0u;
            else if (key == "profileId" && member.isTypeString())
                readGuid(member, profileId);
            else if (key == "type" && member.isTypeString())
            {
                type = member.getValueString();
                found |= TypeFound;
            }
            else if (key == "name" && member.isTypeString())
            {
                name = member.getValueString();
                found |= NameFound;
            }
            else if (key == "tags" && member.isTypeArray())
            {
                tags.clear();
                for (const JsonReader& tag : member.getItems())
                    if (tag.isTypeString())
                        tags.push_back(tag.getValueString());
                found |= TagsFound;
            }
            else if (key == "obj" && member.isTypeObject())
            {
                obj = member.renderContent(0);
                found |= ObjFound;
            }
            else if (key == "revision" && member.isTypeNumber())
            {
                revision = member.getValueInt();
                found |= RevisionFound;
            }
            else if (key == "extendedStorage" && member.isTypeObject())
                extendedStorage.parseJson(member);
        }
    struct Required
    {
        uint32_t bit;
        const char* missing;
    };
    static const Required kRequired[] = {
        {EntityIdFound, "EntityId field was not found or invalid"},
        {NameFound, "Name field was not found"},
        {TypeFound, "Type field was not found"},
        {TagsFound, "Tags field was not found"},
        {ObjFound, "JsonData field was not found"},
        {SpaceIdFound, "SpaceId field was not found or invalid"},
        {RevisionFound, "Revision field was not found"},
    };
    bool complete = true;
    for (const Required& required : kRequired)
        if ((found & required.bit) == 0)
        {
            AVU_LOG(Info, Entity, required.missing);
            complete = false;
        }
    if (!complete)
        AVU_LOG(Info, Entity,
                "The provided JSON has an unexpected format: " << maskJsonSecrets(object.renderContent(0)));
    return complete;
}

StringStream& operator<<(StringStream& stream, const Entity& entity)
{
    stream << "\n>>>> Entity [BEGIN] <<<<\n"
           << "Name(" << entity.name << "), Type(" << entity.type << "), EntityId("
           << entity.entityId.getText() << "), SpaceId(" << entity.spaceId.getText() << "), ProfileId("
           << entity.profileId.getText() << "), Revision(" << entity.revision << "), Tags(";
    bool first = true;
    for (const String& tag : entity.tags)
    {
        stream << (first ? "" : ", ") << tag;
        first = false;
    }
    return stream << "), JsonData(" << entity.obj << "), hasExtendedStorage("
                  << (entity.hasExtendedStorage() ? "true" : "false") << ")"
                  << "\n>>>> Entity [END] <<<<\n";
}

void EntitySearchFilter::setTags(const List<String>& list)
{
    if (&list != &tags)
        tags = list;
}

String buildCreateEntityBody(ServiceHub& facade, const Entity& entity, int32_t provider)
{
    JsonWriter body;
    body.addItemToObject("profileId", signedInProfileId(facade));
    body.addItemToObject("spaceId", resolveSpaceId(facade, entity.spaceId.getText()));
    addDescription(body, entity);
    body.addItemToObject("obj", JsonReader(entity.obj));
    addExtendedStorage(body, provider);
    return body.renderContent(0);
}

String buildUpdateEntityBody(const Entity& entity, int32_t provider)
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
    addExtendedStorage(body, provider);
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
        query << nextQuerySeparator(first) << "spaceId=" << percentEncode(filter.spaceId.getText());
}

String buildEntitySearchUrl(ServiceHub& facade, EntityOwnerKind kind, const List<Guid>& owners,
                            const EntitySearchFilter& filter, const ResultRange& range)
{
    const bool space = kind == EntityOwnerKind::Space;
    StringStream url;
    if (owners.size() == 1)
        url << resourceUrl(facade, space ? "spaces/entities" : "profiles/entities")
                   .replaceFirst(String(space ? "{spaceId}" : "{profileId}"),
                                 percentEncode(owners.front().getText()));
    else
        url << resourceUrl(facade, space ? "all_spaces/entities" : "all_profiles/entities");
    const size_t baseLength = url.getString().getLength();
    appendEntityFilterQuery(url, filter, space);
    // The client never sends an empty filter; the query still starts with "?" without one.
    bool first = url.getString().getLength() == baseLength;
    if (owners.size() > 1)
    {
        url << nextQuerySeparator(first) << (space ? "spaceIds=" : "profileIds=");
        bool firstId = true;
        for (const Guid& owner : owners)
        {
            url << (firstId ? "" : ",") << percentEncode(owner.getText());
            firstId = false;
        }
    }
    url << nextQuerySeparator(first) << "offset=" << range.offset << "&limit=" << range.limit;
    return url.getString();
}

String buildEntityUrl(ServiceHub& facade, EntityOwnerKind kind, const Guid& entityId)
{
    return resourceUrl(facade,
                       kind == EntityOwnerKind::Space ? "all_spaces/entities" : "all_profiles/entities") +
           "/" + percentEncode(entityId.getText());
}

} // namespace avuservices

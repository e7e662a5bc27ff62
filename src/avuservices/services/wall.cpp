#include "avuservices/services/wall.hpp"

#include "avuservices/services/authenticationClient.hpp"
#include "avuservices/services/serviceHub.hpp"
#include "avuservices/log/logMacros.hpp"
#include "avuservices/types/guid.hpp"

namespace avuservices
{
namespace
{

String formatWallDate(const DateTime& value)
{
    return DateTimeHelper::formatISO8601(value, 0, 0);
}

JsonWriter idObject(const String& id)
{
    JsonWriter object;
    object.addItemToObject("id", id);
    return object;
}

template <class Record>
void addRenderings(JsonWriter& writer, const String& key, const List<Record>& records)
{
    JsonWriter array(JsonWriter::Type_Array);
    for (const Record& record : records)
        array.addItemToArray(record.toJson());
    writer.addItemToObject(key, array);
}

// The signed-in profile, when the session is valid.
void addSessionProfileId(JsonWriter& body, ServiceHub& facade)
{
    AuthenticationClient* client = facade.getAuthenticationClient();
    if (!client)
        return;
    const SmartPointer<const SessionInfo> session = client->getSessionInfo();
    if (session && session->isValid())
        body.addItemToObject("profileId", session->profileId);
}

} // namespace

JsonWriter WallComment::toJson() const
{
    JsonWriter result;
    result.addItemToObject("from", idObject(fromId));
    result.addItemToObject("id", id);
    result.addItemToObject("message", message);
    result.addItemToObject("createdTime", formatWallDate(createdTime));
    return result;
}

JsonWriter WallLike::toJson() const
{
    JsonWriter result;
    result.addItemToObject("from", idObject(fromId));
    result.addItemToObject("createdTime", formatWallDate(createdTime));
    return result;
}

JsonWriter WallPost::toJson() const
{
    JsonWriter result;
    result.addItemToObject("id", id);
    result.addItemToObject("from", idObject(fromId));
    result.addItemToObject("to", idObject(toId));
    result.addItemToObject("type", type);
    result.addItemToObject("subtype", subtype);
    result.addItemToObject("message", message);
    result.addItemToObject("spaceId", spaceId);
    result.addItemToObject("createdTime", formatWallDate(createdTime));
    addWallComments(result, "comments", comments);
    addWallLikes(result, "likes", likes);
    result["obj"] = obj;
    return result;
}

void addWallComments(JsonWriter& writer, const String& key, const List<WallComment>& comments)
{
    addRenderings(writer, key, comments);
}

void addWallLikes(JsonWriter& writer, const String& key, const List<WallLike>& likes)
{
    addRenderings(writer, key, likes);
}

String buildWallPostBody(const WallPost& post)
{
    JsonWriter body;
    body.addItemToObject("message", post.message);
    body.addItemToObject("subtype", post.subtype);
    if (post.obj.isValid())
        body.addItemToObject("obj", post.obj);
    return body.renderContent(0);
}

String buildWallCommentBody(ServiceHub& facade, const WallComment& comment)
{
    JsonWriter body;
    addSessionProfileId(body, facade);
    body.addItemToObject("message", comment.message);
    return body.renderContent(0);
}

String buildWallLikeBody(ServiceHub& facade)
{
    JsonWriter body;
    addSessionProfileId(body, facade);
    return body.renderContent(0);
}

String buildMessageBody(const String& messageType, const String& message)
{
    JsonWriter body;
    body.addItemToObject("messageType", messageType);
    body.addItemToObject("message", message);
    return body.renderContent(0);
}

StringStream& operator<<(StringStream& stream, const WallComment& comment)
{
    return stream << comment.toJson();
}

StringStream& operator<<(StringStream& stream, const WallLike& like)
{
    return stream << like.toJson();
}

StringStream& operator<<(StringStream& stream, const WallPost& post)
{
    return stream << post.toJson();
}

} // namespace avuservices

namespace avuservices
{
namespace
{

// The "id" of a member object when it is a GUID text, else "".
String guidOfIdObject(const JsonReader& object)
{
    for (const JsonReader& member : object.getItems())
        if (member.getName() == "id" && member.isTypeString())
        {
            const String id = member.getValueString();
            return Guid::isValidText(id, false) ? id : String();
        }
    return String();
}

// The members of an object by exact name (the first of a name).
const JsonReader* findMember(const List<JsonReader>& members, const char* name)
{
    for (const JsonReader& member : members)
        if (member.getName() == name)
            return &member;
    return nullptr;
}

template <class Record>
void readRecords(const JsonReader& array, List<Record>& records)
{
    for (const JsonReader& element : array.getItems())
    {
        Record record;
        if (!record.parseJson(element))
            return;
        records.push_back(record);
    }
}

} // namespace

WallPost::WallPost(const String& postMessage, const String& to, const JsonReader& postObj,
                   const String& postType, const String& postSubtype)
    : toId(to), type(postType), subtype(postSubtype), message(postMessage), obj(postObj.renderContent(0))
{
}

WallPost WallPost::makeDefault()
{
    return WallPost(String(), String(), JsonReader(String("{}")), String("status"), String());
}

bool WallComment::parseJson(const JsonReader& object)
{
    if (!object.isValid())
    {
        AVU_LOG(Error, SocialFeed, "avuservices::WallComment::parseJson Malformed JSON: ");
        return false;
    }
    const List<JsonReader> members = object.getItems();
    const JsonReader* created = findMember(members, "createdTime");
    const JsonReader* from = findMember(members, "from");
    const JsonReader* idMember = findMember(members, "id");
    const JsonReader* text = findMember(members, "message");
    if (!created || !created->isTypeString() || !from || !from->isTypeObject() || !idMember ||
        !idMember->isTypeString() || !text || !text->isTypeString())
    {
        AVU_LOG(Error, SocialFeed,
                "avuservices::WallComment::parseJson Malformed JSON comment: " << object.renderContent(0));
        return false;
    }
    fromId = guidOfIdObject(*from);
    createdTime = DateTimeHelper::parseISO8601(created->getValueString());
    message = text->getValueString();
    id = idMember->getValueString();
    return true;
}

bool WallLike::parseJson(const JsonReader& object)
{
    if (!object.isValid())
    {
        AVU_LOG(Error, SocialFeed, "avuservices::WallLike::parseJson Malformed JSON: ");
        return false;
    }
    const List<JsonReader> members = object.getItems();
    const JsonReader* created = findMember(members, "createdTime");
    const JsonReader* from = findMember(members, "from");
    const List<JsonReader> fromMembers = from && from->isTypeObject() ? from->getItems() : List<JsonReader>();
    const JsonReader* fromIdMember = findMember(fromMembers, "id");
    if (!created || !created->isTypeString() || !fromIdMember || !fromIdMember->isTypeString())
    {
        AVU_LOG(
            Error, SocialFeed,
            "avuservices::WallLike::parseJson Missing expected JSON parameter: " << object.renderContent(0));
        return false;
    }
    fromId = guidOfIdObject(*from);
    createdTime = DateTimeHelper::parseISO8601(created->getValueString());
    return true;
}

bool WallPost::parseJson(const JsonReader& object)
{
    const List<JsonReader> members = object.isValid() ? object.getItems() : List<JsonReader>();
    const JsonReader* idMember = findMember(members, "id");
    if (!object.isTypeObject() || !idMember || !idMember->isTypeString())
    {
        AVU_LOG(Error, SocialFeed,
                "avuservices::WallPost::parseJson Invalid JSON parsed: " << object.renderContent(0));
        return false;
    }
    enum : uint32_t
    {
        kFrom = 1,
        kTo = 2,
        kId = 4,
        kMessage = 8,
    };
    uint32_t found = 0;
    for (const JsonReader& member : members)
    {
        const String name = member.getName();
        if (member.isTypeString())
        {
            const String value = member.getValueString();
            if (name == "message")
            {
                message = value;
                found |= kMessage;
            }
            else if (name == "id")
            {
                id = value;
                found |= kId;
            }
            else if (name == "spaceId")
                spaceId = Guid::isValidText(value, false) ? value : String();
            else if (name == "type")
                type = value;
            else if (name == "subtype")
                subtype = value;
            else if (name == "createdTime")
                createdTime = DateTimeHelper::parseISO8601(value);
            else
                AVU_LOG(Warning, SocialFeed,
                        "avuservices::WallPost_BF::parseString Unmanaged JSON item parsed: " << name);
        }
        else if (member.isTypeArray())
        {
            if (name == "comments")
                readRecords(member, comments);
            else if (name == "likes")
                readRecords(member, likes);
            else
                AVU_LOG(Warning, SocialFeed,
                        "avuservices::WallPost_BF::parseArray Unmanaged JSON item parsed: " << name);
        }
        else if (member.isTypeObject())
        {
            if (name == "from")
            {
                fromId = guidOfIdObject(member);
                found |= kFrom;
            }
            else if (name == "to")
            {
                toId = guidOfIdObject(member);
                found |= kTo;
            }
            else if (name == "obj")
                obj = JsonReader(member.renderContent(0));
            else
                AVU_LOG(Warning, SocialFeed,
                        "avuservices::WallPost_BF::parseObject Unmanaged JSON item parsed: "
                            << member.renderContent(0));
        }
        else
            AVU_LOG(Warning, SocialFeed,
                    "avuservices::WallPost::parseJson Field '"
                        << name << "' is ignored due to unexpected JSON type parsed. "
                        << object.renderContent(0));
    }
    if (found == (kFrom | kTo | kId | kMessage))
        return true;
    StringStream missing;
    const char* const names[] = {"from, ", "to, ", "id, ", "message, "};
    for (uint32_t index = 0; index < 4; ++index)
        if ((found & (1u << index)) == 0)
            missing << names[index];
    AVU_LOG(Error, SocialFeed,
            "WallPost: Could not find the following JSON member(s): " << missing.getString() << " from: "
                                                                      << object.renderContent(0));
    return false;
}

} // namespace avuservices

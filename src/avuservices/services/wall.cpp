#include "avuservices/services/wall.hpp"

#include "avuservices/services/authenticationClient.hpp"
#include "avuservices/services/serviceHub.hpp"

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

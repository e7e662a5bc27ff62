#pragma once

// The social feed ("wall"): posts, their comments and likes, the bodies of the requests that add
// them, and their JSON renderings for the log. Also the body of a single message.

#include "avuservices/json/jsonReader.hpp"
#include "avuservices/json/jsonWriter.hpp"
#include "avuservices/log/stringStream.hpp"
#include "avuservices/memory/containers.hpp"
#include "avuservices/types/dateTime.hpp"
#include "avuservices/log/string.hpp"

namespace avuservices
{

class ServiceHub;

struct WallComment
{
    String fromId;
    String id;
    String message;
    DateTime createdTime;

    // {"from":{"id":..},"id":..,"message":..,"createdTime":..}
    JsonWriter toJson() const;
    // Needs "createdTime", "id" and "message" as strings and "from" as an object (its "id" kept
    // when it is a GUID); false, logged, otherwise.
    bool parseJson(const JsonReader& object);
};

struct WallLike
{
    String fromId;
    DateTime createdTime;

    // {"from":{"id":..},"createdTime":..}
    JsonWriter toJson() const;
    // Needs "createdTime" as a string and "from" as an object with a string "id".
    bool parseJson(const JsonReader& object);
};

struct WallPost
{
    WallPost() = default;
    // A post to send: `obj` is copied (its text parsed again); the rest starts empty.
    WallPost(const String& postMessage, const String& to, const JsonReader& postObj, const String& postType,
             const String& postSubtype);
    // What an answer's post is read into: type "status" and the document "{}".
    static WallPost makeDefault();

    String id;
    String fromId;
    String toId;
    String type;
    String subtype;
    String message;
    String spaceId;
    DateTime createdTime;
    List<WallComment> comments;
    List<WallLike> likes;
    JsonReader obj{String()};

    // Every member above in this order; a document without item is reported and "obj" left out.
    JsonWriter toJson() const;
    // Needs "id" and "message" as strings and "from" and "to" as objects; other members are
    // taken when known and of their type, else logged and skipped. A comment or like that does
    // not read ends its list there. False, logged, when a required member lacks; what was read
    // stays.
    bool parseJson(const JsonReader& object);
};

// Adds an array of the records' renderings under the key.
void addWallComments(JsonWriter& writer, const String& key, const List<WallComment>& comments);
void addWallLikes(JsonWriter& writer, const String& key, const List<WallLike>& likes);

// {"message","subtype"} and "obj" only when the post has a document.
String buildWallPostBody(const WallPost& post);
// "profileId" of a valid session, then "message".
String buildWallCommentBody(ServiceHub& facade, const WallComment& comment);
// "profileId" of a valid session only: "{}" without one.
String buildWallLikeBody(ServiceHub& facade);

// {"messageType":..,"message":..}
String buildMessageBody(const String& messageType, const String& message);

StringStream& operator<<(StringStream& stream, const WallComment& comment);
StringStream& operator<<(StringStream& stream, const WallLike& like);
StringStream& operator<<(StringStream& stream, const WallPost& post);

} // namespace avuservices

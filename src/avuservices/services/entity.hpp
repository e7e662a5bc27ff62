#pragma once

// Entities of the entity service, the filter of entity searches, and the bodies and addresses of
// the entity requests.

#include "avuservices/log/stringStream.hpp"
#include "avuservices/memory/containers.hpp"
#include "avuservices/serviceData/configInfo.hpp"
#include "avuservices/types/guid.hpp"
#include "avuservices/log/string.hpp"

#include <cstdint>

namespace avuservices
{

class JsonReader;
class ServiceHub;

// Storage kinds of an entity's extended storage.
enum ExtendedStorageProvider : int32_t
{
    ExtendedStorageNone = 0,
    ExtendedStorageS3 = 1,
};

// Where an entity's extended storage lives, as the entity service hands it out; `provider` is
// the storage kind (1: "s3"). The addresses are the provider's, never the services'.
struct ExtendedStorageInfo
{
    int32_t provider = ExtendedStorageNone;
    String getUrl;
    String headUrl;
    String putUrl;
    String deleteUrl;

    // Valid with a "provider" and a "getURL" text; a refusal logs both Error lines and resets
    // the record. Absent addresses read as empty.
    bool parseJson(const JsonReader& object);
    // The object the reader expects, as logged when it refuses one.
    static String getExpectedFormat();
};

StringStream& operator<<(StringStream& stream, const ExtendedStorageInfo& storage);

struct Entity
{
    String name;
    String type;
    List<String> tags;
    // The entity's "obj" JSON object as compact text.
    String obj;
    Guid spaceId;
    Guid profileId;
    Guid entityId;
    int32_t revision = 1;
    // Provider none: no extended storage.
    ExtendedStorageInfo extendedStorage;

    String& getObj() noexcept { return obj; }
    const String& getObj() const noexcept { return obj; }
    bool hasExtendedStorage() const noexcept { return extendedStorage.provider == ExtendedStorageS3; }

    // Reads an entity object (members matched exactly, each of its JSON kind): true when the
    // entity id, name, type, tags, obj, space id and revision were all there; otherwise each
    // missing one is logged at Info and the fields read so far stay.
    bool parseJson(const JsonReader& object);
};

StringStream& operator<<(StringStream& stream, const Entity& entity);

struct EntitySearchFilter
{
    String name;
    String type;
    List<String> tags;
    // Used only when it is a valid GUID.
    Guid spaceId;

    // Copies the given tags over the filter's own (nothing when given its own list).
    void setTags(const List<String>& list);
    // A search needs a name, a type or a tag; the space id alone does not do.
    bool isValid() const noexcept { return !name.isEmpty() || !type.isEmpty() || !tags.empty(); }
};

// Who owns the entities an entity request reads.
enum class EntityOwnerKind : int32_t
{
    Profile = 0,
    Space = 1,
};

// The create body: the signed-in profile, the space by the space id rule, type, name, tags, the
// parsed object and, for a known provider, "extendedStorage".
String buildCreateEntityBody(ServiceHub& facade, const Entity& entity, int32_t provider);
// The update body: the entity's own profile and space, type, name, tags, the parsed object (an
// empty object when it does not parse), the revision and, for a known provider,
// "extendedStorage".
String buildUpdateEntityBody(const Entity& entity, int32_t provider);

// Appends "?name=..&type=..&tags=a,b&spaceId=.." for the fields present (the space only when not
// searching a space and valid); nothing at all for an empty filter.
void appendEntityFilterQuery(StringStream& query, const EntitySearchFilter& filter, bool spaceSearch);

// The search address: with one owner its own entities ("profiles/entities" or "spaces/entities"
// with the owner in the path), else every owner's with the ids listed; then the filter and the
// range. Ids are percent-encoded.
String buildEntitySearchUrl(ServiceHub& facade, EntityOwnerKind kind, const List<Guid>& owners,
                            const EntitySearchFilter& filter, const ResultRange& range);
// The address of one entity: "all_profiles/entities" or "all_spaces/entities", "/" and the id.
String buildEntityUrl(ServiceHub& facade, EntityOwnerKind kind, const Guid& entityId);

} // namespace avuservices

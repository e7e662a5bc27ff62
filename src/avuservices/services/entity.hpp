#pragma once

// Entities of the entity service, the filter of entity searches, and the bodies that create and
// update an entity.

#include "avuservices/log/stringStream.hpp"
#include "avuservices/memory/containers.hpp"
#include "avuservices/types/guid.hpp"
#include "avuservices/log/string.hpp"

#include <cstdint>

namespace avuservices
{

class ServiceHub;

// Where an entity's extended storage lives; `provider` is the storage kind (1: "s3").
struct ExtendedStorageInfo
{
    int32_t provider = 0;
    String getUrl;
    String headUrl;
    String putUrl;
    String deleteUrl;

    // The object the reader expects, as logged when it refuses one.
    static String getExpectedFormat();
};

struct Entity
{
    String name;
    String type;
    List<String> tags;
    // The entity's "obj" JSON object as text.
    String obj;
    Guid spaceId;
    Guid profileId;
    Guid entityId;
    uint32_t revision = 0;
    ExtendedStorageInfo extendedStorage;

    String& getObj() noexcept { return obj; }
    const String& getObj() const noexcept { return obj; }
};

struct EntitySearchFilter
{
    String name;
    String type;
    List<String> tags;
    // Used only when it is a valid GUID.
    Guid spaceId;

    // Copies the given tags over the filter's own (nothing when given its own list).
    void setTags(const List<String>& list);
};

// The create body: the signed-in profile, the space by the space id rule, type, name, tags, the
// parsed object and, for a known provider, "extendedStorage".
String buildCreateEntityBody(ServiceHub& facade, const Entity& entity);
// The update body: the entity's own profile and space, type, name, tags, the parsed object (an
// empty object when it does not parse), the revision and "extendedStorage".
String buildUpdateEntityBody(const Entity& entity);

// Appends "?name=..&type=..&tags=a,b&spaceId=.." for the fields present (the space only when not
// searching a space and valid); nothing at all for an empty filter.
void appendEntityFilterQuery(StringStream& query, const EntitySearchFilter& filter, bool spaceSearch);

} // namespace avuservices

#pragma once

// A profile: one identity of a player on one platform, owned by a user (the player's account),
// as the profile and user services list it; and the reader of a profile look-up answer.

#include "avuservices/log/logTypes.hpp"
#include "avuservices/log/string.hpp"
#include "avuservices/log/stringStream.hpp"
#include "avuservices/memory/containers.hpp"

namespace avuservices
{

class JsonReader;

struct ProfileInfo
{
    // The ids are GUID texts, empty when the service's value is not one.
    String profileId;
    String userId;
    String platformType;
    String idOnPlatform;
    String nameOnPlatform;

    const String& getProfileId() const noexcept { return profileId; }
    // The JSON key of the platform's own id.
    static const char* getPlatformIdKey() { return "idOnPlatform"; }

    // Reads one object: true when all five members came as strings no longer than a name can
    // need (an id that is not a GUID counts and stays empty). Other members are logged as unused;
    // a missing one is logged with the object, and what was read stays.
    bool parseJson(const JsonReader& object);
};

// The debug text: the five members, one per line, between "ProfileInfo content" marker lines.
StringStream& operator<<(StringStream& stream, const ProfileInfo& profile);

class ProfilesLookupHelper
{
public:
    // Member names are told apart byte by byte ("userId" is not "UserId").
    struct ExactOrder
    {
        bool operator()(const String& left, const String& right) const noexcept;
    };
    // One member name to its string value (another kind of value: empty).
    using MemberTable = Map<String, String, ExactOrder>;

    // Reads a look-up answer: an object with no member (no entry), or an object with one member
    // whose value is an array; each object element becomes a member table, any other element is
    // logged and skipped, and so is an object with a member name or text longer than a name can
    // need (fieldLimits.hpp). False, with the reason and the (masked) body in `errors`, otherwise.
    static bool parse(const String& body, List<MemberTable>& tables, StringStream& errors);
    // A member of the table, empty when absent.
    static String memberOf(const MemberTable& table, const char* name);

    // True when a record filed under `returnedId` answers the look-up of `askedIds`: the id is one
    // of them (ASCII letter case aside). An empty id (one the service gave in no valid form)
    // answers nothing; otherwise the record's id is logged at Warning in `category`.
    static bool answersLookup(const List<String>& askedIds, const String& returnedId, LogCategory category);
};

} // namespace avuservices

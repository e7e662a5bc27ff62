#pragma once

// A friend of the player: the friend's profile on the publisher's platform with the relationship
// to the player, and the friend's profiles on console platforms (at most one per platform; the
// first-party entry of the platform the game runs on is kept under `None`).

#include "avuservices/memory/containers.hpp"
#include "avuservices/memory/refCountedObject.hpp"
#include "avuservices/memory/smartPointer.hpp"
#include "avuservices/serviceData/environment.hpp"
#include "avuservices/serviceData/profileInfo.hpp"

#include <cstdint>

namespace avuservices
{

class JsonReader;

enum class RelationshipState : int32_t
{
    NoRelationship,
    PendingSentInvite,
    PendingReceivedInvite,
    Friends,
    // Any other text; as a request filter, every state.
    Unknown,
};

// The state a JSON text names (exact text), else Unknown.
RelationshipState getRelationshipState(const String& text);

// Profiles of friend records are equal when the platform texts match byte for byte and the ids
// without regard to letter case.
bool equalFriendProfiles(const ProfileInfo& left, const ProfileInfo& right);

struct FriendInfoOrvia final : public RefCountedObject
{
    FriendInfoOrvia() = default;
    FriendInfoOrvia(const ProfileInfo& friendProfile, RelationshipState friendState)
        : profile(friendProfile), state(friendState)
    {
    }

    // Reads "pid" (the profile id, which also stands for the user id; the platform id whatever it
    // is), "nameOnPlatform" and "state", all strings; false, with the missing ones logged, when
    // one lacks. What was read stays.
    bool parseJson(const JsonReader& object);

    ProfileInfo profile;
    RelationshipState state = RelationshipState::Unknown;
};

struct FriendInfoConsole final : public RefCountedObject
{
    ProfileInfo profile;
};

struct FriendInfo
{
    SmartPointer<FriendInfoOrvia> orvia;
    Map<FriendPlatform, SmartPointer<FriendInfoConsole>> consoles;

    // The console record of a platform, or null.
    const FriendInfoConsole* getConsole(FriendPlatform platform) const;
    void setConsole(FriendPlatform platform, const SmartPointer<FriendInfoConsole>& record);

    // Both platform parts absent or equal, and the XBL, PSN and WiiU records likewise (the
    // first-party entry and the relationship state are not compared).
    bool operator==(const FriendInfo& other) const;
};

using FriendList = List<FriendInfo>;

// Keeps, in order, the friends whose platform part or first-party entry has a valid profile id,
// at most 90 of them.
void keepFriendsWithProfileId(FriendList& friends);
// Each friend's valid platform profile id, then its first-party entry's.
List<String> getFriendsProfileIds(const FriendList& friends);

StringStream& operator<<(StringStream& stream, const FriendInfoOrvia& info);
StringStream& operator<<(StringStream& stream, const FriendInfoConsole& info);
StringStream& operator<<(StringStream& stream, const FriendInfo& info);

} // namespace avuservices

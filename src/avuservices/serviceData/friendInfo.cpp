#include "avuservices/serviceData/friendInfo.hpp"

#include "avuservices/json/jsonReader.hpp"
#include "avuservices/log/logMacros.hpp"
#include "avuservices/types/guid.hpp"

namespace avuservices
{
namespace
{

constexpr size_t kMostFeedFriends = 90;
const FriendPlatform kComparedConsoles[] = {FriendPlatform::XBL, FriendPlatform::PSN, FriendPlatform::WiiU};

bool hasValidProfileId(const ProfileInfo& profile)
{
    return Guid::isValidText(profile.profileId, false);
}

} // namespace

RelationshipState getRelationshipState(const String& text)
{
    static const char* const kNames[] = {"NoRelationship", "PendingSentInvite", "PendingReceivedInvite",
                                         "Friends"};
    for (int32_t index = 0; index < 4; ++index)
        if (text == kNames[index])
            return static_cast<RelationshipState>(index);
    return RelationshipState::Unknown;
}

bool equalFriendProfiles(const ProfileInfo& left, const ProfileInfo& right)
{
    return left.idOnPlatform == right.idOnPlatform && left.nameOnPlatform == right.nameOnPlatform &&
           left.platformType == right.platformType && left.profileId.compare(right.profileId) == 0 &&
           left.userId.compare(right.userId) == 0;
}

bool FriendInfoOrvia::parseJson(const JsonReader& object)
{
    if (!object.isValid())
    {
        AVU_LOG(Error, Friend, "Invalid json Orvia friend json value received.");
        return false;
    }
    uint32_t found = 0;
    for (const JsonReader& member : object.getItems())
    {
        if (!member.isTypeString())
            continue;
        const String key = member.getName();
        const String value = member.getValueString();
        if (key == "pid")
        {
            const String id = Guid::isValidText(value, true) ? value : String();
            profile.profileId = id;
            profile.userId = id;
            profile.idOnPlatform = value;
            profile.platformType = "orvia";
            found |= 1;
        }
        else if (key == "state")
        {
            state = getRelationshipState(value);
            found |= 2;
        }
        else if (key == "nameOnPlatform")
        {
            profile.nameOnPlatform = value;
            found |= 4;
        }
    }
    if (found == 7)
        return true;
    StringStream missing;
    const char* const names[] = {"ProfileId, ", "State, ", "NameOnPlatform, "};
    for (uint32_t index = 0; index < 3; ++index)
        if ((found & (1u << index)) == 0)
            missing << names[index];
    AVU_LOG(Error, Friend,
            "The Orvia Friend json structure is invalid. It is missing the following fields: "
                << missing.getString());
    return false;
}

const FriendInfoConsole* FriendInfo::getConsole(FriendPlatform platform) const
{
    const auto found = consoles.find(platform);
    return found == consoles.end() ? nullptr : found->second.get();
}

void FriendInfo::setConsole(FriendPlatform platform, const SmartPointer<FriendInfoConsole>& record)
{
    SmartPointer<FriendInfoConsole>& slot = consoles[platform];
    if (slot.get() != record.get())
        slot = record;
}

bool FriendInfo::operator==(const FriendInfo& other) const
{
    if (orvia.get() == nullptr || other.orvia.get() == nullptr)
    {
        if (orvia.get() != other.orvia.get())
            return false;
    }
    else if (!equalFriendProfiles(orvia->profile, other.orvia->profile))
        return false;
    for (const FriendPlatform platform : kComparedConsoles)
    {
        const FriendInfoConsole* mine = getConsole(platform);
        const FriendInfoConsole* theirs = other.getConsole(platform);
        if ((mine == nullptr) != (theirs == nullptr))
            return false;
        if (mine && !equalFriendProfiles(mine->profile, theirs->profile))
            return false;
    }
    return true;
}

void keepFriendsWithProfileId(FriendList& friends)
{
    FriendList kept;
    for (const FriendInfo& info : friends)
    {
        if (kept.size() == kMostFeedFriends)
            break;
        const FriendInfoConsole* firstParty = info.getConsole(FriendPlatform::None);
        if ((info.orvia && hasValidProfileId(info.orvia->profile)) ||
            (firstParty && hasValidProfileId(firstParty->profile)))
            kept.push_back(info);
    }
    friends.swap(kept);
}

List<String> getFriendsProfileIds(const FriendList& friends)
{
    List<String> ids;
    for (const FriendInfo& info : friends)
    {
        if (info.orvia && hasValidProfileId(info.orvia->profile))
            ids.push_back(info.orvia->profile.profileId);
        const FriendInfoConsole* firstParty = info.getConsole(FriendPlatform::None);
        if (firstParty && hasValidProfileId(firstParty->profile))
            ids.push_back(firstParty->profile.profileId);
    }
    return ids;
}

StringStream& operator<<(StringStream& stream, const FriendInfoOrvia& info)
{
    return stream << "FriendInfoOrvia: " << info.profile;
}

StringStream& operator<<(StringStream& stream, const FriendInfoConsole& info)
{
    return stream << "FriendInfoConsole (generic): \n" << info.profile;
}

StringStream& operator<<(StringStream& stream, const FriendInfo& info)
{
    stream << "\n>>>> FriendInfo Content [BEGIN] <<<<\n";
    if (info.orvia)
        stream << "Orvia: " << *info.orvia;
    else
        stream << "No info for Orvia\n";
    for (const FriendPlatform platform : kComparedConsoles)
    {
        const String name = getFriendPlatformName(platform);
        if (const FriendInfoConsole* console = info.getConsole(platform))
            stream << name << ": " << *console;
        else
            stream << "No info for " << name << "\n";
    }
    return stream << "\n>>>> FriendInfo Content [END] <<<<\n";
}

} // namespace avuservices

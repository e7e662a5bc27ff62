#pragma once
// The player's friends of both kinds: `JobRequestFriends` runs the platform friends request and
// the first-party one (`JobRequestFriendsConsole`) and merges the lists;
// `JobLookupFriendsInfoConsole` adds the console profiles of platform friends from their users'
// records. On this platform the first-party list is always empty.
#include "avuservices/serviceData/friendInfo.hpp"
#include "avuservices/serviceData/userInfo.hpp"
#include "avuservices/services/friendClient.hpp"
#include "avuservices/services/profileClient.hpp"
#include "avuservices/services/serviceJob.hpp"

namespace avuservices
{

class JobRequestFriends final : public ServiceJob<FriendList>
{
public:
    JobRequestFriends(const AsyncResult<FriendList>& result, ServiceHub& facade, FriendsRequestKind kind);

    // Appends the first-party friends whose platform name is not among the platform friends'.
    static void mergeFirstParty(FriendList& friends, const FriendList& firstParty);

private:
    void fetchFriendsOrvia();
    void fetchFriendsConsole();
    void setResult();

    FriendsRequestKind m_kind;
    AsyncResult<FriendList> m_orviaFriendsResult;
    AsyncResult<FriendList> m_consoleFriendsResult;
};

class JobRequestFriendsConsole final : public ServiceJob<FriendList>
{
public:
    // `orviaLookup` adds each first-party friend's platform profile.
    JobRequestFriendsConsole(const AsyncResult<FriendList>& result, ServiceHub& facade, bool orviaLookup);

private:
    void requestFirstPartyFriends();
    void onLookupProfileId();
    void onLookupOrviaInfo();

    bool m_orviaLookup;
    FriendList m_friends;
    List<String> m_userIds;
    AsyncResult<ProfilesByText> m_lookupProfilesResult;
    AsyncResult<UserInfosById> m_lookupOrviaResult;
};

class JobLookupFriendsInfoConsole final : public ServiceJob<FriendList>
{
public:
    JobLookupFriendsInfoConsole(const AsyncResult<FriendList>& result, ServiceHub& facade,
                                const FriendList& friends);

    // Files each profile of the user that is not the platform's under its console platform
    // ("psn", "xbl", "wiiu"); other types are dropped.
    static void addConsoleProfiles(FriendInfo& info, const UserInfo& user);

private:
    void sendUsersRequest();
    void onUsersResponse();

    FriendList m_friends;
    AsyncResult<UserInfosById> m_usersResult;
};

} // namespace avuservices

#pragma once

// The platform friends service: the friend list (`JobRequestFriendsOrvia`), an invitation, an
// acceptance or a removal (`JobChangeFriendOrvia`), and an invitation as the client starts it
// (`JobSendFriendInvite`).

#include "avuservices/serviceData/friendInfo.hpp"
#include "avuservices/services/serviceJob.hpp"

namespace avuservices
{

class JobManager;

// The resource "friends" (version 2) with "{profileId}" the player's own.
String getFriendsUrl(ServiceHub& facade);

class JobRequestFriendsOrvia final : public ServiceJob<FriendList>
{
public:
    // `filter` Unknown keeps every state; `consoleLookup` adds the friends' console profiles.
    JobRequestFriendsOrvia(const AsyncResult<FriendList>& result, ServiceHub& facade,
                           RelationshipState filter, bool consoleLookup);
    ~JobRequestFriendsOrvia() override;

private:
    void sendRequest();
    void onHttpResponse();
    void reportFriendsConsole();

    RelationshipState m_filter;
    JobManager* m_jobManager;
    FriendList m_friends;
    bool m_consoleLookup;
    AsyncResult<FriendList> m_lookupResult;
};

class JobChangeFriendOrvia final : public ServiceJob<int32_t>
{
public:
    enum class Change
    {
        Invite,
        Accept,
        Remove,
    };

    JobChangeFriendOrvia(const AsyncResult<int32_t>& result, ServiceHub& facade, Change change,
                         const String& profileId);

private:
    void sendRequest();
    void onHttpResponse();
    void onRestError(const String& description, RestServerFault& fault) override;

    Change m_change;
    String m_profileId;
};

class JobSendFriendInvite final : public ServiceJob<int32_t>
{
public:
    JobSendFriendInvite(const AsyncResult<int32_t>& result, ServiceHub& facade, const String* profileId);

private:
    void sendOrviaInvite();
    void reportResult();

    bool m_hasOrviaTarget;
    String m_profileId;
    AsyncResult<int32_t> m_asyncOrvia;
};

} // namespace avuservices

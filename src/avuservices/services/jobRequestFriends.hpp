#pragma once
// Fetches the player's friends (the platform's, then the console's) and checks the names other
// players chose before they are shown.
#include "avuservices/services/socialFeedClient.hpp"
#include "avuservices/services/userContentChecker.hpp"
#include "avuservices/http/jobSequence.hpp"

namespace avuservices
{

class ServiceHub;

class JobRequestFriends final : public JobSequence<FriendList>
{
public:
    // `platform` selects the friend sources (2: both); `userData` is handed back untouched.
    JobRequestFriends(const AsyncResult<FriendList>& result, int32_t platform, ServiceHub& facade,
                      void* userData, uint8_t flags);

    int32_t getPlatform() const noexcept { return m_platform; }
    void* getUserData() const noexcept { return m_userData; }
    uint8_t getFlags() const noexcept { return m_flags; }

private:
    void fetchFriendsOrvia();

    UserContentChecker m_contentChecker;
    AsyncResult<Vector<bool>> m_contentCheckResult;
    int32_t m_platform;
    ServiceHub& m_facade;
    void* m_userData;
    uint8_t m_flags;
    AsyncResult<FriendList> m_orviaFriendsResult;
    AsyncResult<FriendList> m_consoleFriendsResult;
    FriendList m_friends;
};

} // namespace avuservices

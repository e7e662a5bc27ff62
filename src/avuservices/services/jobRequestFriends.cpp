#include "avuservices/services/jobRequestFriends.hpp"

namespace avuservices
{

JobRequestFriends::JobRequestFriends(const AsyncResult<FriendList>& result, int32_t platform,
                                     ServiceHub& facade, void* userData, uint8_t flags)
    : JobSequence<FriendList>(result), m_contentCheckResult(String()), m_platform(platform), m_facade(facade),
      m_userData(userData), m_flags(flags), m_orviaFriendsResult(String("Request Orvia friends")),
      m_consoleFriendsResult(String("Request Console friends"))
{
    prepareServiceJob(&JobRequestFriends::fetchFriendsOrvia, "JobRequestFriends::fetchFriendsOrvia");
}

void JobRequestFriends::fetchFriendsOrvia()
{
    // The friend services themselves are not part of this client yet: say so rather than hand
    // back an empty list that would read as "no friends".
    completeJob(ErrorDetails(1, String("Requesting friends is not available."), String(__FILE__), __LINE__));
}

} // namespace avuservices

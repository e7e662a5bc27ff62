#include "avuservices/services/socialFeedClient.hpp"

namespace avuservices
{

void FriendCache::store(const FriendList& friends)
{
    m_filled.store(true);
    ScopedCS guard(m_lock);
    m_friends = friends;
}

FriendList FriendCache::getFriends()
{
    ScopedCS guard(m_lock);
    return m_friends;
}

SocialFeedClient::SocialFeedClient(ServiceHub& facade)
    : ServiceClient(&facade), m_jobManager(AVU_NEW JobManager(3)), m_friendCache(AVU_NEW FriendCache)
{
}

SocialFeedClient::~SocialFeedClient()
{
    AVU_DELETE(m_friendCache);
    AVU_DELETE(m_jobManager);
}

} // namespace avuservices

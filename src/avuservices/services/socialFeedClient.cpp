#include "avuservices/services/socialFeedClient.hpp"

namespace avuservices
{

void FriendCache::setFriends(const FriendList& friends)
{
    FriendList kept;
    for (const FriendInfo& info : friends)
        if (kept.empty() || !(kept.back() == info))
            kept.push_back(info);
    ScopedCS guard(m_lock);
    m_friends.swap(kept);
    m_filled.store(true, std::memory_order_release);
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

#include "avuservices/services/socialFeedClient.hpp"

#include "avuservices/services/jobRequestFeed.hpp"
#include "avuservices/services/serviceHub.hpp"
#include "avuservices/tasks/jobManager.hpp"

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

template <class T, class Make>
AsyncResult<T> SocialFeedClient::launch(const char* description, Make make)
{
    // The jobs check the session themselves.
    AsyncResult<T> result(description);
    result.registerCallContext();
    if (!m_jobManager)
    {
        result.setToComplete(
            ErrorDetails(1, "Out of memory: the request was not started.", __FILE__, __LINE__));
        return result;
    }
    launchAsyncJob(*m_jobManager, result, make(result, *getFacade()));
    return result;
}

AsyncResult<List<WallPost>> SocialFeedClient::requestFeed(const WallFilter& filter, const ResultRange& range)
{
    return launch<List<WallPost>>("avuservices::SocialFeedClient::requestFeed",
                                  [&](const AsyncResult<List<WallPost>>& result, ServiceHub& facade) {
                                      return AVU_NEW JobRequestFeed(result, facade, *m_friendCache, range,
                                                                    filter.spaceIds, filter.subtypes);
                                  });
}

AsyncResult<List<WallPost>> SocialFeedClient::requestWall(const WallFilter& filter, const ResultRange& range)
{
    return launch<List<WallPost>>(
        "avuservices::SocialFeedClient::requestWall",
        [&](const AsyncResult<List<WallPost>>& result, ServiceHub& facade)
        { return AVU_NEW JobRequestWall(result, facade, nullptr, range, filter.spaceIds, filter.subtypes); });
}

AsyncResult<List<WallPost>> SocialFeedClient::requestWalls(const List<String>& profileIds,
                                                           const WallFilter& filter, const ResultRange& range)
{
    return launch<List<WallPost>>("avuservices::SocialFeedClient::requestWalls",
                                  [&](const AsyncResult<List<WallPost>>& result, ServiceHub& facade) {
                                      return AVU_NEW JobRequestWall(result, facade, &profileIds, range,
                                                                    filter.spaceIds, filter.subtypes);
                                  });
}

AsyncResult<WallPost> SocialFeedClient::sendPost(const WallPost& post)
{
    return launch<WallPost>("avuservices::SocialFeedClient::sendPost",
                            [&](const AsyncResult<WallPost>& result, ServiceHub& facade)
                            { return AVU_NEW JobSendSocialStream(result, facade, post); });
}

AsyncResult<WallPost> SocialFeedClient::sendPostComment(const String& postId, const WallComment& comment)
{
    return launch<WallPost>("avuservices::SocialFeedClient::sendPostComment",
                            [&](const AsyncResult<WallPost>& result, ServiceHub& facade)
                            { return AVU_NEW JobSendSocialStream(result, facade, postId, comment); });
}

AsyncResult<WallPost> SocialFeedClient::sendPostLike(const String& postId)
{
    return launch<WallPost>("avuservices::SocialFeedClient::sendPostLike",
                            [&](const AsyncResult<WallPost>& result, ServiceHub& facade)
                            { return AVU_NEW JobSendSocialStream(result, facade, postId); });
}

AsyncResult<int32_t> SocialFeedClient::deletePost(const String& postId)
{
    return launch<int32_t>("avuservices::SocialFeedClient::deletePost",
                           [&](const AsyncResult<int32_t>& result, ServiceHub& facade)
                           { return AVU_NEW JobDeletePost(result, facade, postId); });
}

} // namespace avuservices

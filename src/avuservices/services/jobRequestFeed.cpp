#include "avuservices/services/jobRequestFeed.hpp"

#include "avuservices/http/urlCoding.hpp"
#include "avuservices/services/jobRequestFriends.hpp"
#include "avuservices/services/requestHeaders.hpp"
#include "avuservices/services/socialFeedErrorHandler.hpp"
#include "avuservices/tasks/jobManager.hpp"

namespace avuservices
{
namespace
{

const char kNotLoggedIn[] = "The player is not logged in to AvuServices.";
constexpr int32_t kMostWallPosts = 200;

// The configured address without its query.
String withoutQuery(const String& url)
{
    const int32_t mark = url.find(String("?"));
    return mark < 0 ? url : url.left(static_cast<size_t>(mark));
}

String feedResource(ServiceHub& facade, const char* name)
{
    const ConfigurationClient* configuration = facade.getConfigurationClient();
    return configuration ? configuration->getResourceUrl(String(name), 1) : String();
}

} // namespace

JobRequestWall::JobRequestWall(const AsyncResult<List<WallPost>>& result, ServiceHub& facade,
                               const List<String>* profileIds, const ResultRange& range,
                               const List<String>& spaceIds, const List<String>& subtypes)
    : SocialFeedJob<List<WallPost>>(result, facade)
{
    const bool session = hasValidSession();
    String url = feedResource(facade, profileIds ? "all_walls" : "wall");
    if (session)
        url = url.replaceFirst(String("{profileId}"), percentEncode(sessionProfileId()));
    StringStream query;
    if (!spaceIds.empty())
        query << "spaceIds=" << joinEncoded(spaceIds) << "&";
    if (!subtypes.empty())
        query << "subtypes=" << joinEncoded(subtypes) << "&";
    query << "offset=" << range.offset << "&limit=" << range.limit;
    if (profileIds)
        query << "&profileIds=" << joinEncoded(*profileIds);
    m_url = withoutQuery(url) + "?" + query.getString();

    if (!session)
        refuse(258, kNotLoggedIn);
    else if (profileIds && profileIds->empty())
        refuse(770, "There should be at least one profile included in the list to pull from.");
    else if (range.limit < 1 || range.limit > kMostWallPosts)
        refuse(770, "Invalid request range.");
    if (isRefused())
        prepareServiceJob(&JobRequestWall::reportOutcomeError, "JobRequestWall::reportOutcomeError");
    else
        prepareServiceJob(&JobRequestWall::requestWall, "JobRequestWall::requestWall");
}

void JobRequestWall::requestWall()
{
    if (!allowsService(FeatureSwitchId::SocialfeedRead, LogCategory::SocialFeed))
        return;
    const HttpGet request(URLInfo(m_url), buildRequestHeaders(m_facade));
    sendRequest(request, LogCategory::SocialFeed, "avuservices::JobRequestWall::requestWall",
                &JobRequestWall::reportOutcome, "JobRequestWall::reportOutcome",
                AVU_NEW SocialFeedErrorHandler);
}

void JobRequestWall::reportOutcome()
{
    AVU_LOG(Debug, SocialFeed,
            "avuservices::JobRequestWall::reportOutcome Receiving http response: " << getResponse());
    const JsonReader reader(getResponse().getBody());
    const JsonReader* posts = nullptr;
    const List<JsonReader> members = reader.isTypeObject() ? reader.getItems() : List<JsonReader>();
    for (const JsonReader& member : members)
        if (member.getName() == "posts")
        {
            posts = &member;
            break;
        }
    if (!posts || !posts->isTypeArray())
    {
        const String text = "Invalid JSON from the server: " + reader.renderContent(0);
        AVU_LOG(Error, SocialFeed, text);
        completeJob(ErrorDetails(6, text, String(__FILE__), __LINE__));
        return;
    }
    List<WallPost> read;
    for (const JsonReader& element : posts->getItems())
    {
        WallPost post = WallPost::makeDefault();
        if (!post.parseJson(element))
        {
            const String text = "Invalid JSON from the server: " + reader.renderContent(0);
            AVU_LOG(Error, SocialFeed, text);
            completeJob(ErrorDetails(6, text, String(__FILE__), __LINE__));
            return;
        }
        AVU_LOG(Debug, SocialFeed, "Wall Post: " << post);
        read.push_back(post);
    }
    completeJob(success(), read);
}

void JobRequestWall::reportOutcomeError()
{
    reportError();
}

JobRequestFeed::JobRequestFeed(const AsyncResult<List<WallPost>>& result, ServiceHub& facade,
                               FriendCache& friendCache, const ResultRange& range,
                               const List<String>& spaceIds, const List<String>& subtypes)
    : SocialFeedJob<List<WallPost>>(result, facade), m_jobManager(AVU_NEW JobManager(1)),
      m_friendsResult(String("avuservices::JobRequestFeed::JobRequestFeed")),
      m_wallsResult(String("avuservices::JobRequestFeed::JobRequestFeed")), m_friendCache(friendCache),
      m_range(range), m_spaceIds(spaceIds), m_subtypes(subtypes)
{
    if (!hasValidSession())
    {
        refuse(258, kNotLoggedIn);
        prepareServiceJob(&JobRequestFeed::reportErrorOutcome, "JobRequestFeed::reportErrorOutcome");
    }
    else if (friendCache.isFilled())
    {
        AVU_LOG(Debug, SocialFeed,
                "avuservices::JobRequestFeed::JobRequestFeed Friends are cached, launching request feed "
                "directly.");
        m_friendsResult.registerCallContext();
        m_friendsResult.setToComplete(ErrorDetails(0, String("Friends already cached.")));
        prepareServiceJob(&JobRequestFeed::requestFeed, "JobRequestFeed::requestFeed");
    }
    else
        prepareServiceJob(&JobRequestFeed::requestFriends, "JobRequestFeed::requestFriends");
}

JobRequestFeed::~JobRequestFeed()
{
    AVU_DELETE(m_jobManager);
}

void JobRequestFeed::requestFriends()
{
    if (!allowsService(FeatureSwitchId::SocialfeedRead, LogCategory::SocialFeed))
        return;
    if (!m_jobManager)
    {
        completeJob(goingAway());
        return;
    }
    AVU_LOG(Debug, SocialFeed,
            "avuservices::JobRequestFeed::requestFriends Friends cache is empty. Launching request friends.");
    launchAsyncJob(*m_jobManager, m_friendsResult,
                   AVU_NEW JobRequestFriends(m_friendsResult, m_facade, FriendsRequestKind::All));
    waitAsync(m_friendsResult, &JobRequestFeed::requestFeed, "JobRequestFeed::requestFeed");
}

void JobRequestFeed::requestFeed()
{
    if (!allowsService(FeatureSwitchId::SocialfeedRead, LogCategory::SocialFeed))
        return;
    if (!m_friendsResult.hasSucceeded())
    {
        const String text = "Failed friend caching: " + m_friendsResult.getError().message;
        AVU_LOG(Error, SocialFeed, text);
        completeJob(ErrorDetails(769, text, String(__FILE__), __LINE__));
        return;
    }
    if (!m_friendCache.isFilled())
    {
        AVU_LOG(
            Debug, SocialFeed,
            "avuservices::JobRequestFeed::requestFeed Friends successfully fetched. Caching the result for "
            "subsequent calls.");
        FriendList friends = m_friendsResult.getResult();
        keepFriendsWithProfileId(friends);
        m_friendCache.setFriends(friends);
    }
    const String player = sessionProfileId();
    if (player.isEmpty() || !m_jobManager)
    {
        completeJob(
            ErrorDetails(258, String("Player has an invalid sessionInfo"), String(__FILE__), __LINE__));
        return;
    }
    List<String> profileIds = getFriendsProfileIds(m_friendCache.getFriends());
    profileIds.push_back(player);
    launchAsyncJob(
        *m_jobManager, m_wallsResult,
        AVU_NEW JobRequestWall(m_wallsResult, m_facade, &profileIds, m_range, m_spaceIds, m_subtypes));
    waitAsync(m_wallsResult, &JobRequestFeed::reportOutcome, "JobRequestFeed::reportOutcome");
}

void JobRequestFeed::reportOutcome()
{
    if (m_wallsResult.hasSucceeded())
    {
        completeJob(success(), m_wallsResult.getResult());
        return;
    }
    const ErrorDetails error = m_wallsResult.getError();
    const String text = "Failed to get user's feed. " + error.message;
    AVU_LOG(Error, SocialFeed, text);
    completeJob(ErrorDetails(error.code, text, String(__FILE__), __LINE__));
}

void JobRequestFeed::reportErrorOutcome()
{
    reportError();
}

JobSendSocialStream::JobSendSocialStream(const AsyncResult<WallPost>& result, ServiceHub& facade,
                                         const WallPost& post)
    : SocialFeedJob<WallPost>(result, facade)
{
    const String to = post.toId.isEmpty() ? sessionProfileId() : post.toId;
    m_url = feedResource(facade, "wall").replaceFirst(String("{profileId}"), percentEncode(to));
    m_body = buildWallPostBody(post);
    start(!post.obj.isValid()      ? "Invalid JSON metadata."
          : post.message.isEmpty() ? "Empty message."
                                   : nullptr);
}

JobSendSocialStream::JobSendSocialStream(const AsyncResult<WallPost>& result, ServiceHub& facade,
                                         const String& postId, const WallComment& comment)
    : SocialFeedJob<WallPost>(result, facade)
{
    m_url = feedResource(facade, "wall/comments").replaceFirst(String("{postId}"), percentEncode(postId));
    m_body = buildWallCommentBody(facade, comment);
    start(comment.message.isEmpty() ? "Empty message." : postId.isEmpty() ? "Empty postId." : nullptr);
}

JobSendSocialStream::JobSendSocialStream(const AsyncResult<WallPost>& result, ServiceHub& facade,
                                         const String& postId)
    : SocialFeedJob<WallPost>(result, facade)
{
    m_url = feedResource(facade, "wall/likes").replaceFirst(String("{postId}"), percentEncode(postId));
    m_body = buildWallLikeBody(facade);
    start(postId.isEmpty() ? "Empty postId." : nullptr);
}

void JobSendSocialStream::start(const char* formError)
{
    if (!hasValidSession())
        refuse(258, kNotLoggedIn);
    // A wrong form is reported even without a session.
    if (formError)
        refuse(770, formError);
    if (isRefused())
        prepareServiceJob(&JobSendSocialStream::reportOutcomeError,
                          "JobSendSocialStream::reportOutcomeError");
    else
        prepareServiceJob(&JobSendSocialStream::sendRequest, "JobSendSocialStream::sendRequest");
}

void JobSendSocialStream::sendRequest()
{
    if (!allowsService(FeatureSwitchId::SocialfeedWrite, LogCategory::SocialFeed))
        return;
    const HttpPost request(URLInfo(m_url), buildRequestHeaders(m_facade), m_body);
    ServiceJob::sendRequest(request, LogCategory::SocialFeed, "avuservices::JobSendSocialStream::sendRequest",
                            &JobSendSocialStream::reportOutcome, "JobSendSocialStream::reportOutcome",
                            AVU_NEW SocialFeedErrorHandler);
}

void JobSendSocialStream::reportOutcome()
{
    const HttpResponse& response = getResponse();
    AVU_LOG(Debug, SocialFeed,
            "avuservices::JobSendSocialStream::reportOutcome Receiving HTTP response: " << response);
    const JsonReader reader(response.getBody());
    WallPost post = WallPost::makeDefault();
    bool read = false;
    if (reader.isTypeObject())
        for (const JsonReader& member : reader.getItems())
            if (member.getName() == "post")
            {
                read = post.parseJson(member);
                break;
            }
    if (!read)
    {
        const String text = "Invalid JSON from the server: " + response.getBody();
        AVU_LOG(Error, SocialFeed, text);
        completeJob(ErrorDetails(6, text, String(__FILE__), __LINE__));
        return;
    }
    AVU_LOG(Debug, SocialFeed, "avuservices::JobSendSocialStream::reportOutcome Receiving Post: " << post);
    completeJob(success(), post);
}

void JobSendSocialStream::reportOutcomeError()
{
    reportError();
}

JobDeletePost::JobDeletePost(const AsyncResult<int32_t>& result, ServiceHub& facade, const String& postId)
    : SocialFeedJob<int32_t>(result, facade)
{
    m_url = feedResource(facade, "wall/post")
                .replaceFirst(String("{postId}"), percentEncode(postId))
                .replaceFirst(String("{profileId}/"), String());
    if (!hasValidSession())
        refuse(258, kNotLoggedIn);
    else if (postId.isEmpty())
        refuse(770, "Empty post id not allowed.");
    if (isRefused())
        prepareServiceJob(&JobDeletePost::reportErrorOutcome, "JobDeletePost::reportErrorOutcome");
    else
        prepareServiceJob(&JobDeletePost::sendRequest, "JobDeletePost::sendRequest");
}

void JobDeletePost::sendRequest()
{
    if (!allowsService(FeatureSwitchId::SocialfeedWrite, LogCategory::SocialFeed))
        return;
    const HttpDelete request(URLInfo(m_url), buildRequestHeaders(m_facade), String());
    AVU_LOG(Debug, SocialFeed, "avuservices::JobDeletePost::sendRequest Sending request: " << request);
    ServiceJob::sendRequest(request, LogCategory::SocialFeed, "avuservices::JobDeletePost::sendRequest",
                            &JobDeletePost::reportOutcome, "JobDeletePost::reportOutcome",
                            AVU_NEW SocialFeedErrorHandler);
}

void JobDeletePost::reportOutcome()
{
    AVU_LOG(Debug, SocialFeed, "avuservices::JobDeletePost::reportOutcome Successful request: " << m_url);
    completeJob(success());
}

void JobDeletePost::reportErrorOutcome()
{
    reportError();
}

} // namespace avuservices

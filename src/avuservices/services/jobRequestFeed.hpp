#pragma once

// The social feed's jobs: the feed (`JobRequestFeed`: the friends, fetched once into the client's
// cache, then the walls of the friends and of the player), walls (`JobRequestWall`), a post, a
// comment or a like (`JobSendSocialStream`) and the removal of a post (`JobDeletePost`). A
// constructor that refuses its arguments starts the job at its error step.

#include "avuservices/services/serviceJob.hpp"
#include "avuservices/services/socialFeedClient.hpp"

namespace avuservices
{

class JobManager;

template <class T>
class SocialFeedJob : public ServiceJob<T>
{
protected:
    SocialFeedJob(const AsyncResult<T>& result, ServiceHub& facade) : ServiceJob<T>(result, facade) {}

    // Stores the refusal of the constructor; the error step reports it.
    void refuse(int32_t code, const char* message)
    {
        m_error = ErrorDetails(code, String(message), String(__FILE__), __LINE__);
    }
    bool isRefused() const noexcept { return m_error.code != -1; }
    void reportError()
    {
        AVU_LOG(Error, SocialFeed, m_error.message);
        this->completeJob(m_error);
    }

    ErrorDetails m_error;
};

class JobRequestWall final : public SocialFeedJob<List<WallPost>>
{
public:
    // The player's own wall, or with `profileIds` the walls of those profiles.
    JobRequestWall(const AsyncResult<List<WallPost>>& result, ServiceHub& facade,
                   const List<String>* profileIds, const ResultRange& range, const List<String>& spaceIds,
                   const List<String>& subtypes);

private:
    void requestWall();
    void reportOutcome();
    void reportOutcomeError();

    String m_url;
};

class JobRequestFeed final : public SocialFeedJob<List<WallPost>>
{
public:
    JobRequestFeed(const AsyncResult<List<WallPost>>& result, ServiceHub& facade, FriendCache& friendCache,
                   const ResultRange& range, const List<String>& spaceIds, const List<String>& subtypes);
    ~JobRequestFeed() override;

private:
    void requestFriends();
    void requestFeed();
    void reportOutcome();
    void reportErrorOutcome();

    JobManager* m_jobManager;
    AsyncResult<FriendList> m_friendsResult;
    AsyncResult<List<WallPost>> m_wallsResult;
    FriendCache& m_friendCache;
    ResultRange m_range;
    List<String> m_spaceIds;
    List<String> m_subtypes;
};

class JobSendSocialStream final : public SocialFeedJob<WallPost>
{
public:
    // A post.
    JobSendSocialStream(const AsyncResult<WallPost>& result, ServiceHub& facade, const WallPost& post);
    // A comment on the post.
    JobSendSocialStream(const AsyncResult<WallPost>& result, ServiceHub& facade, const String& postId,
                        const WallComment& comment);
    // A like of the post.
    JobSendSocialStream(const AsyncResult<WallPost>& result, ServiceHub& facade, const String& postId);

private:
    // The session check, then the form's own (which wins), then the first step.
    void start(const char* formError);
    void sendRequest();
    void reportOutcome();
    void reportOutcomeError();

    String m_url;
    String m_body;
};

class JobDeletePost final : public SocialFeedJob<int32_t>
{
public:
    JobDeletePost(const AsyncResult<int32_t>& result, ServiceHub& facade, const String& postId);

private:
    void sendRequest();
    void reportOutcome();
    void reportErrorOutcome();

    String m_url;
};

} // namespace avuservices

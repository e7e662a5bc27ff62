#pragma once

// The first page of one user's social feed, for the front end's feed store, and the game's own
// posts to it. A successful feed result replaces the posts (in the service's order) and fires
// `mOnChanged`; a sent post is kept nowhere and reaches the cache only with the next feed.
// A post made while the user's login is coming (asked for and not ended: its session may be
// valid before the configuration that names the wall's address has come; or expected, the
// platform client running and the player's profile, which the login needs, still being read)
// is held until that login ends: then the held posts are sent in the order they were made, as
// many at a time as the feed client takes (the rest as answers free its places), or, when the
// login gave no session, each fails. A post made with no session and no login coming fails at
// once. Every post that is not sent fires `mOnPostFailed` with its reason, so that the player
// can say so, also one whose request failed (as its answer is polled, or waited for at the
// program's end). One per services object. Main thread only.

#include "avuservices/services/socialFeedClient.hpp"
#include "engine/base/containers/tCallbackEvent.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "game/online/tOnlineServices.hpp"

#include <vector>

namespace Gav::Online
{
class tFeedCache;
using tFeedCachePtr = Ekr::tRefCounterPtr<tFeedCache>;

class tFeedCache : public Ekr::tRefCounter
{
public:
    using tChangedSignal = Ekr::tCallbackEvent<tFeedCache*>;
    // A post that was not sent, and why (a text for the log).
    struct tPostFailure
    {
        const avuservices::WallPost* mPost = nullptr;
        const char* mReason = "";
        // Its request was sent (the services may have it all the same).
        bool mRequested = false;
    };
    using tPostFailedSignal = Ekr::tCallbackEvent<const tPostFailure*>;
    // The reasons given.
    static constexpr const char* cNoSession = "no session";
    static constexpr const char* cNotLoggedIn = "not logged in to the services";
    static constexpr const char* cHoldFull = "too many posts wait for the login";
    static constexpr const char* cRefused = "the feed client refused it";
    static constexpr const char* cLoginNotStarted = "the login had not started";
    // Followed by the library's error code: the post's request ended in a failure.
    static constexpr const char* cAnswerFailed = "its request ended with error";
    // The posts of the one page asked for.
    static constexpr Ekr::s32 cPageSize = 100;
    // The most posts held for a login under way; a further one is refused.
    static constexpr Ekr::u32 cMaxHeldPosts = 16;

    static tFeedCachePtr fFindOrCreate(tOnlineServices* services);
    ~tFeedCache() override;
    tFeedCache(const tFeedCache&) = delete;
    tFeedCache& operator=(const tFeedCache&) = delete;

    // 1 when the request waits for its result, 0 when the library refused it at once.
    int fRequestFeed();
    // 1 when the post is under way or held for the login coming; 0 when it failed at once (no
    // session and no login coming, the hold full, or the library refused it).
    int fSendPost(const avuservices::WallPost& post);
    // Once the login has ended, the held posts are sent with its session (those the feed client
    // has a place for), or fail without one; nothing while it is still coming. Called as each
    // login or logout ends, as each answer of this cache comes, and by the owner when an
    // expected login did not start.
    void fSendHeldPosts();
    // Each held post fails with the reason given (the owner lets the services go, or the login
    // they wait for will not come).
    void fDropHeldPosts(const char* reason);
    Ekr::u32 fHeldPostCount() const noexcept { return static_cast<Ekr::u32>(mHeldPosts.size()); }
    // For the program's end: waits for the login the held posts wait for (and sends them), then
    // until every post sent has its answer, at most the milliseconds given in all; true when
    // none is left waiting. Posts held for a login that was expected and never asked for fail
    // (no frame will ask for it now).
    bool fWaitForPosts(Ekr::u32 milliseconds);

    tChangedSignal* const mOnChanged = &mChangedSignal;
    // Fired with each post that was not sent: held for a login that gave no session, made with
    // no session and no login coming, refused at once by the hold or the library, or failed on
    // its way.
    tPostFailedSignal* const mOnPostFailed = &mPostFailedSignal;
    tOnlineServicesPtr mServices;
    avuservices::List<avuservices::WallPost> mPosts;
    tChangedSignal mChangedSignal;
    tPostFailedSignal mPostFailedSignal;

private:
    explicit tFeedCache(tOnlineServices* services);
    static void fOnFeedReceived(void* self,
                                avuservices::AsyncResult<avuservices::List<avuservices::WallPost>>& result);
    static void fOnPostSent(void* self, avuservices::AsyncResult<avuservices::WallPost>& result);
    void fOnLoginEnded(tOnlineServices* services);
    // Whether a post made now waits for the login: one is coming.
    bool fMustHold() const;
    int fStartPost(const avuservices::WallPost& post);
    void fFail(const avuservices::WallPost& post, const char* reason, bool requested = false);

    tAsyncWaitList<avuservices::List<avuservices::WallPost>> mRequests;
    tAsyncWaitList<avuservices::WallPost> mPostRequests;
    avuservices::List<avuservices::WallPost> mHeldPosts;
    // The posts sent and not answered yet, with their results (a few: the feed client takes
    // three requests at a time).
    struct tPostUnderWay
    {
        avuservices::AsyncResult<avuservices::WallPost> mResult;
        avuservices::WallPost mPost;
    };
    std::vector<tPostUnderWay> mPostsUnderWay;
    Ekr::tCallbackListener<tOnlineServices*> mLoginSlot;
};
} // namespace Gav::Online

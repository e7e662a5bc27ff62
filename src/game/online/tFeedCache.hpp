#pragma once

// The first page of one user's social feed, for the front end's feed store, and the game's own
// posts to it. A successful feed result replaces the posts (in the service's order) and fires
// `mOnChanged`; a sent post is kept nowhere and reaches the cache only with the next feed.
// A post made while the user's login is under way and has no session yet (a match that ends
// soon after the player came in) is held until the login ends: then the held posts are sent in
// the order they were made, as many at a time as the feed client takes (the rest as answers
// free its places), or, when the login gave no session, each fails through `mOnPostFailed`.
// A post made with no login under way goes to the library as it is (which fails it for want of
// a session). One per services object. Main thread only.

#include "avuservices/services/socialFeedClient.hpp"
#include "engine/base/containers/tCallbackEvent.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "game/online/tOnlineServices.hpp"

namespace Gav::Online
{
class tFeedCache;
using tFeedCachePtr = Ekr::tRefCounterPtr<tFeedCache>;

class tFeedCache : public Ekr::tRefCounter
{
public:
    using tChangedSignal = Ekr::tCallbackEvent<tFeedCache*>;
    using tPostFailedSignal = Ekr::tCallbackEvent<const avuservices::WallPost*>;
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
    // 1 also when the post is held for the login under way; 0 when the hold is full.
    int fSendPost(const avuservices::WallPost& post);
    // Once the login has ended, the held posts are sent with its session (those the feed client
    // has a place for), or fail without one; nothing while it is still under way. Called as each
    // login or logout ends and as each answer of this cache comes.
    void fSendHeldPosts();
    Ekr::u32 fHeldPostCount() const noexcept { return static_cast<Ekr::u32>(mHeldPosts.size()); }
    // For the program's end: waits for the login the held posts wait for (and sends them), then
    // until every post sent has its answer, at most the milliseconds given in all; true when
    // none is left waiting.
    bool fWaitForPosts(Ekr::u32 milliseconds);

    tChangedSignal* const mOnChanged = &mChangedSignal;
    // Fired with each held post that could not be sent (the login gave no session, or the
    // library refused the post at once).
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
    // Whether a post made now waits for the login: under way, and no session yet.
    bool fMustHold();
    int fStartPost(const avuservices::WallPost& post);

    tAsyncWaitList<avuservices::List<avuservices::WallPost>> mRequests;
    tAsyncWaitList<avuservices::WallPost> mPostRequests;
    avuservices::List<avuservices::WallPost> mHeldPosts;
    Ekr::tCallbackListener<tOnlineServices*> mLoginSlot;
};
} // namespace Gav::Online

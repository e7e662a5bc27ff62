#include "game/online/tFeedCache.hpp"

#include "game/online/tOnlineRegistry.hpp"

#include "avuservices/tasks/jobManager.hpp"

#include <chrono>
#include <cstdio>
#include <optional>

namespace Gav::Online
{
tFeedCachePtr tFeedCache::fFindOrCreate(tOnlineServices* services)
{
    return fFindOrCreateOnline<tFeedCache>(services, [services] { return new tFeedCache(services); });
}

tFeedCache::tFeedCache(tOnlineServices* services) : mServices(services)
{
    mLoginSlot.fBind<&tFeedCache::fOnLoginEnded>(this);
    mServices->mOnLogin->fConnect(&mLoginSlot);
}

tFeedCache::~tFeedCache()
{
    mLoginSlot.fDisconnectAll();
    fForgetOnline<tFeedCache>(mServices.fGetRawPtr(), this);
}

int tFeedCache::fRequestFeed()
{
    return mRequests.fAdd(mServices->mFacade.getSocialFeedClient()->requestFeed(
                              avuservices::WallFilter(), avuservices::ResultRange(0, cPageSize)),
                          this, &fOnFeedReceived);
}

int tFeedCache::fSendPost(const avuservices::WallPost& post)
{
    // The posts held before this one go first, should their login have ended already.
    fSendHeldPosts();
    if (!mHeldPosts.empty() || fMustHold())
    {
        if (mHeldPosts.size() >= cMaxHeldPosts)
        {
            fFail(post, cHoldFull);
            return 0;
        }
        mHeldPosts.push_back(post);
        return 1;
    }
    if (!mServices->fHasValidSession())
    {
        // The library would refuse it for want of a session, and nothing would hear of it.
        fFail(post, cNotLoggedIn);
        return 0;
    }
    if (fStartPost(post) == 0)
    {
        fFail(post, cRefused);
        return 0;
    }
    return 1;
}

void tFeedCache::fFail(const avuservices::WallPost& post, const char* reason, bool requested)
{
    const tPostFailure failure{&post, reason, requested};
    mPostFailedSignal.fFire(&failure);
}

void tFeedCache::fDropHeldPosts(const char* reason)
{
    // Taken out first: a listener of the failures may post again.
    avuservices::List<avuservices::WallPost> held;
    held.swap(mHeldPosts);
    for (const avuservices::WallPost& post : held)
    {
        fFail(post, reason);
    }
}

void tFeedCache::fSendHeldPosts()
{
    if (mHeldPosts.empty() || fMustHold())
    {
        return;
    }
    if (!mServices->fHasValidSession())
    {
        fDropHeldPosts(cNoSession);
        return;
    }
    // The feed client runs a few requests at a time and refuses one more at once: the rest stay
    // held until an answer frees a place.
    const avuservices::JobManager* const jobs = mServices->mFacade.getSocialFeedClient()->getJobManager();
    while (!mHeldPosts.empty() && (jobs == nullptr || !jobs->isFull()))
    {
        const avuservices::WallPost post = mHeldPosts.front();
        mHeldPosts.pop_front();
        if (fStartPost(post) == 0)
        {
            fFail(post, cRefused);
        }
    }
}

bool tFeedCache::fMustHold() const
{
    return mServices->fLoginComing();
}

int tFeedCache::fStartPost(const avuservices::WallPost& post)
{
    const avuservices::AsyncResult<avuservices::WallPost> result =
        mServices->mFacade.getSocialFeedClient()->sendPost(post);
    if (mPostRequests.fAdd(result, this, &fOnPostSent) == 0)
    {
        return 0;
    }
    mPostsUnderWay.push_back({result, post});
    return 1;
}

void tFeedCache::fOnLoginEnded(tOnlineServices*)
{
    fSendHeldPosts();
}

namespace
{
// The first result of the list still under way, or null.
template <class tResult>
const avuservices::AsyncResultBase* fFirstUnderWay(const tAsyncWaitList<tResult>& list)
{
    for (Ekr::u32 i = 0; i < list.fCount(); ++i)
    {
        if (list.fResultAt(i).isProcessing())
        {
            return &list.fResultAt(i);
        }
    }
    return nullptr;
}
} // namespace

bool tFeedCache::fWaitForPosts(Ekr::u32 milliseconds)
{
    // No frame polls the lists any more: each answer is waited for here, and the held posts are
    // sent as the login ends and as answers free the feed client's places.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    if (!mHeldPosts.empty() && !mServices->fLoginUnderWay() && mServices->fLoginExpected())
    {
        fDropHeldPosts(cLoginNotStarted);
    }
    if (!mHeldPosts.empty() && !mServices->fWaitForLogin(milliseconds))
    {
        return false;
    }
    for (;;)
    {
        // The answers come as no frame would take them: their completions run here.
        mPostRequests.fPoll(0.0f);
        fSendHeldPosts();
        const avuservices::AsyncResultBase* found = fFirstUnderWay(mPostRequests);
        if (found == nullptr && !mHeldPosts.empty())
        {
            // The places are taken by feed requests.
            found = fFirstUnderWay(mRequests);
        }
        if (found == nullptr)
        {
            return mHeldPosts.empty();
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now())
                .count();
        avuservices::AsyncResultBase waited = *found;
        if (left <= 0 || !waited.wait(static_cast<uint64_t>(left)))
        {
            return false;
        }
    }
}

void tFeedCache::fOnFeedReceived(void* self,
                                 avuservices::AsyncResult<avuservices::List<avuservices::WallPost>>& result)
{
    auto* cache = static_cast<tFeedCache*>(self);
    // Before the listeners run: its place goes to a held post.
    cache->fSendHeldPosts();
    fStoreResult(result, cache->mPosts, cache->mChangedSignal, cache);
}

void tFeedCache::fOnPostSent(void* self, avuservices::AsyncResult<avuservices::WallPost>& result)
{
    // A listener of the failure may let the cache go.
    const tFeedCachePtr cache(static_cast<tFeedCache*>(self));
    // The stored post is not kept: the next feed brings it. A failure is said. Its place goes to
    // the next held post.
    std::optional<avuservices::WallPost> failed;
    for (auto sent = cache->mPostsUnderWay.begin(); sent != cache->mPostsUnderWay.end(); ++sent)
    {
        if (sent->mResult.sharesStateWith(result))
        {
            if (!result.hasSucceeded())
            {
                failed = sent->mPost;
            }
            cache->mPostsUnderWay.erase(sent);
            break;
        }
    }
    if (failed)
    {
        char reason[96];
        std::snprintf(reason, sizeof(reason), "%s %d", cAnswerFailed,
                      static_cast<int>(result.getError().code));
        cache->fFail(*failed, reason, true);
    }
    cache->fSendHeldPosts();
}
} // namespace Gav::Online

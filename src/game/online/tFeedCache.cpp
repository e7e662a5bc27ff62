#include "game/online/tFeedCache.hpp"

#include "game/online/tOnlineRegistry.hpp"

#include <chrono>

namespace Gav::Online
{
tFeedCachePtr tFeedCache::fFindOrCreate(tOnlineServices* services)
{
    return fFindOrCreateOnline<tFeedCache>(services, [services] { return new tFeedCache(services); });
}

tFeedCache::tFeedCache(tOnlineServices* services) : mServices(services) {}

tFeedCache::~tFeedCache()
{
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
    return mPostRequests.fAdd(mServices->mFacade.getSocialFeedClient()->sendPost(post), this, &fOnPostSent);
}

bool tFeedCache::fWaitForPosts(Ekr::u32 milliseconds) const
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (Ekr::u32 i = 0; i < mPostRequests.fCount(); ++i)
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now())
                .count();
        avuservices::AsyncResult<avuservices::WallPost> post = mPostRequests.fResultAt(i);
        if (left <= 0 || !post.wait(static_cast<uint64_t>(left)))
        {
            return false;
        }
    }
    return true;
}

void tFeedCache::fOnFeedReceived(void* self,
                                 avuservices::AsyncResult<avuservices::List<avuservices::WallPost>>& result)
{
    auto* cache = static_cast<tFeedCache*>(self);
    fStoreResult(result, cache->mPosts, cache->mChangedSignal, cache);
}

void tFeedCache::fOnPostSent(void*, avuservices::AsyncResult<avuservices::WallPost>&)
{
    // The stored post (or the error) is not kept: the next feed brings it.
}
} // namespace Gav::Online

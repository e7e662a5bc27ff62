#include "game/online/tFeedCache.hpp"

#include "game/online/tOnlineRegistry.hpp"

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

/*
 * Fetches news through the shared services' facade: fRequestNews queues the asynchronous result in
 * mRequests, and fOnNewsReceived hands it to fStoreResult with the cache's own list and signal.
 */
#include "game/online/tNewsCache.hpp"

#include "game/online/tOnlineRegistry.hpp"

namespace Gav::Online
{
tNewsCachePtr tNewsCache::fFindOrCreate(tOnlineServices* services)
{
    return fFindOrCreateOnline<tNewsCache>(services, [services] { return new tNewsCache(services); });
}

tNewsCache::tNewsCache(tOnlineServices* services) : mServices(services) {}

tNewsCache::~tNewsCache()
{
    // Members are destroyed after this body, so mServices still gives the key the cache was
    // registered under.
    fForgetOnline<tNewsCache>(mServices.fGetRawPtr(), this);
}

int tNewsCache::fRequestNews()
{
    // An empty space id adds no space to the request.
    return mRequests.fAdd(mServices->mFacade.getNewsClient()->requestNews(avuservices::Guid()), this,
                          &fOnNewsReceived);
}

void tNewsCache::fOnNewsReceived(void* self,
                                 avuservices::AsyncResult<avuservices::List<avuservices::NewsInfo>>& result)
{
    auto* cache = static_cast<tNewsCache*>(self);
    fStoreResult(result, cache->mNews, cache->mChangedSignal, cache);
}
} // namespace Gav::Online

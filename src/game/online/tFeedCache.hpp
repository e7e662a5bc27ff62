#pragma once

// The first page of one user's social feed, for the front end's feed store, and the game's own
// posts to it. A successful feed result replaces the posts (in the service's order) and fires
// `mOnChanged`; a sent post is kept nowhere and reaches the cache only with the next feed.
// One per services object. Main thread only.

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
    // The posts of the one page asked for.
    static constexpr Ekr::s32 cPageSize = 100;

    static tFeedCachePtr fFindOrCreate(tOnlineServices* services);
    ~tFeedCache() override;
    tFeedCache(const tFeedCache&) = delete;
    tFeedCache& operator=(const tFeedCache&) = delete;

    // 1 when the request waits for its result, 0 when the library refused it at once.
    int fRequestFeed();
    int fSendPost(const avuservices::WallPost& post);
    // For the program's end: waits until every post sent has its answer, at most the
    // milliseconds given in all; true when none is left waiting.
    bool fWaitForPosts(Ekr::u32 milliseconds) const;

    tChangedSignal* const mOnChanged = &mChangedSignal;
    tOnlineServicesPtr mServices;
    avuservices::List<avuservices::WallPost> mPosts;
    tChangedSignal mChangedSignal;

private:
    explicit tFeedCache(tOnlineServices* services);
    static void fOnFeedReceived(void* self,
                                avuservices::AsyncResult<avuservices::List<avuservices::WallPost>>& result);
    static void fOnPostSent(void* self, avuservices::AsyncResult<avuservices::WallPost>& result);

    tAsyncWaitList<avuservices::List<avuservices::WallPost>> mRequests;
    tAsyncWaitList<avuservices::WallPost> mPostRequests;
};
} // namespace Gav::Online

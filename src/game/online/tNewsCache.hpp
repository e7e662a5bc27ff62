#pragma once

// The news last received for one user's online services, for the front end's news store: each
// successful result replaces the list (in the service's order) and fires `mOnChanged`; a failed
// one changes nothing. One per services object. Main thread only.

#include "avuservices/services/newsClient.hpp"
#include "engine/base/containers/tCallbackEvent.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "game/online/tOnlineServices.hpp"

namespace Gav::Online
{
class tNewsCache;
using tNewsCachePtr = Ekr::tRefCounterPtr<tNewsCache>;

class tNewsCache : public Ekr::tRefCounter
{
public:
    using tChangedSignal = Ekr::tCallbackEvent<tNewsCache*>;

    static tNewsCachePtr fFindOrCreate(tOnlineServices* services);
    ~tNewsCache() override;
    tNewsCache(const tNewsCache&) = delete;
    tNewsCache& operator=(const tNewsCache&) = delete;

    // 1 when the request waits for its result, 0 when the library refused it at once.
    int fRequestNews();

    tChangedSignal* const mOnChanged = &mChangedSignal;
    tOnlineServicesPtr mServices;
    avuservices::List<avuservices::NewsInfo> mNews;
    tChangedSignal mChangedSignal;

private:
    explicit tNewsCache(tOnlineServices* services);
    static void fOnNewsReceived(void* self,
                                avuservices::AsyncResult<avuservices::List<avuservices::NewsInfo>>& result);

    tAsyncWaitList<avuservices::List<avuservices::NewsInfo>> mRequests;
};
} // namespace Gav::Online

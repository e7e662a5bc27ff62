#pragma once

// Every player profile received so far for one user's online services, by profile id, for the
// front end's social feed (the posters' names) and the player (its own profile). A successful
// result adds or overwrites whole entries and fires `mOnChanged`; entries are never removed, so
// a pointer to one stays valid while the cache lives. One per services object. Main thread only.

#include "avuservices/services/profileClient.hpp"
#include "engine/base/containers/tCallbackEvent.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "game/online/tOnlineServices.hpp"

namespace Gav::Online
{
class tProfileCache;
using tProfileCachePtr = Ekr::tRefCounterPtr<tProfileCache>;

class tProfileCache : public Ekr::tRefCounter
{
public:
    using tChangedSignal = Ekr::tCallbackEvent<tProfileCache*>;

    static tProfileCachePtr fFindOrCreate(tOnlineServices* services);
    ~tProfileCache() override;
    tProfileCache(const tProfileCache&) = delete;
    tProfileCache& operator=(const tProfileCache&) = delete;

    // 1 when the request waits for its result, 0 when the library refused it at once.
    int fRequestProfiles(const avuservices::ProfileId* ids, Ekr::u32 count);
    int fRequestProfile(const avuservices::ProfileId& id) { return fRequestProfiles(&id, 1); }
    // The profile of the session's own profile id; 0 without a session.
    int fRequestOwnProfile();
    // The cached profile of the session's own profile id; null without a session or before it
    // has been received.
    const avuservices::ProfileInfo* fOwnProfile();

    tChangedSignal* const mOnChanged = &mChangedSignal;
    tOnlineServicesPtr mServices;
    avuservices::ProfilesByProfileId mProfiles;
    tChangedSignal mChangedSignal;

private:
    explicit tProfileCache(tOnlineServices* services);
    static void fOnProfilesReceived(void* self,
                                    avuservices::AsyncResult<avuservices::ProfilesByProfileId>& result);

    tAsyncWaitList<avuservices::ProfilesByProfileId> mRequests;
};
} // namespace Gav::Online

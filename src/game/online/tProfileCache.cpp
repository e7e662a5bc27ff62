/*
 * Requests player profiles through the services object and merges successful results into one map,
 * then signals once. The own profile is looked up by the id of the current session, which is read
 * anew on each call, so nothing here remembers who was logged in.
 */
#include "game/online/tProfileCache.hpp"

#include "game/online/tOnlineRegistry.hpp"

namespace Gav::Online
{
tProfileCachePtr tProfileCache::fFindOrCreate(tOnlineServices* services)
{
    return fFindOrCreateOnline<tProfileCache>(services, [services] { return new tProfileCache(services); });
}

tProfileCache::tProfileCache(tOnlineServices* services) : mServices(services) {}

tProfileCache::~tProfileCache()
{
    fForgetOnline<tProfileCache>(mServices.fGetRawPtr(), this);
}

int tProfileCache::fRequestProfiles(const avuservices::ProfileId* ids, Ekr::u32 count)
{
    // The ids are copied into the library's list, so the caller's array need only last for this
    // call.
    avuservices::List<avuservices::ProfileId> list;
    for (Ekr::u32 i = 0; i < count; ++i)
    {
        list.push_back(ids[i]);
    }
    return mRequests.fAdd(mServices->mFacade.getProfileClient()->requestProfiles(list), this,
                          &fOnProfilesReceived);
}

int tProfileCache::fRequestOwnProfile()
{
    const auto session = mServices->mFacade.getAuthenticationClient()->getSessionInfo();
    if (!session)
    {
        return 0;
    }
    return fRequestProfile(avuservices::ProfileId{session->profileId});
}

const avuservices::ProfileInfo* tProfileCache::fOwnProfile()
{
    const auto session = mServices->mFacade.getAuthenticationClient()->getSessionInfo();
    if (!session)
    {
        return nullptr;
    }
    const auto found = mProfiles.find(avuservices::ProfileId{session->profileId});
    // Also null after a logout, even though the entry itself stays in the map.
    return found != mProfiles.end() ? &found->second : nullptr;
}

void tProfileCache::fOnProfilesReceived(void* self,
                                        avuservices::AsyncResult<avuservices::ProfilesByProfileId>& result)
{
    auto* cache = static_cast<tProfileCache*>(self);
    if (!result.hasSucceeded())
    {
        return;
    }
    for (const auto& [id, profile] : result.getResult())
    {
        // Assigning to an existing entry changes it in place, so a pointer handed out by
        // `fOwnProfile` shows the new texts.
        cache->mProfiles[id] = profile;
    }
    // Fires after the whole result is stored, so a listener never sees it half merged.
    cache->mChangedSignal.fFire(cache);
}
} // namespace Gav::Online

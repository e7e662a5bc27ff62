#include "game/player/tPlayerOnline.hpp"

#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"
#include "game/online/OnlineServices.hpp"
#include "game/webbackend/ClientSettings.hpp"
#include "game/webbackend/WebJson.hpp"

#include "avuservices/types/guid.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/ui/FuiServices.hpp"

#include <cstring>
#include <string>

namespace Gav
{
namespace
{
Ekr::tDevVarFloat gCacheRefreshTime("Player_AvuCacheRefreshTime", 900.0f);
Ekr::tDevVarFloat gFeedRefreshTime("Player_AvuFeedRefreshTime", 900.0f);
// Without a session, a user signed in online logs in again no more often than this: a services
// server that refuses every login is not asked once a frame.
Ekr::tDevVarFloat gLoginRetryTime("Player_AvuLoginRetryTime", 60.0f);

// The "Client" log group of the application.
constexpr Ekr::s32 cClientLogGroup = 30;
} // namespace

Ekr::f32 tPlayerOnline::fFeedRefreshTime() noexcept
{
    return gFeedRefreshTime.mValue;
}

tPlayerOnline::tPlayerOnline(tPlayer& player) : mPlayer(player)
{
    mLoginSlot.fBind<&tPlayerOnline::fOnLogin>(this);
    mSearchSlot.fBind<&tPlayerOnline::fOnSearch>(this);
    mProfilesSlot.fBind<&tPlayerOnline::fOnProfilesChanged>(this);
}

tPlayerOnline::~tPlayerOnline()
{
    fUnbind();
}

void tPlayerOnline::fBind(Ekr::tUser* user)
{
    fUnbind();
    if (user == nullptr || !user->fIsLocal() || !Online::fOnlineServicesRunning())
    {
        return;
    }
    mServices = Online::tOnlineServices::fFindOrCreate(user);
    mServices->mOnLogin->fConnect(&mLoginSlot);
    mServices->mOnSearch->fConnect(&mSearchSlot);
    mRewards = Online::tOrviaRewards::fFindOrCreate(mServices.fGetRawPtr());
    mTelemetry = Online::tTelemetry::fFindOrCreate(mServices.fGetRawPtr());
    mNews = Online::tNewsCache::fFindOrCreate(mServices.fGetRawPtr());
    mFeed = Online::tFeedCache::fFindOrCreate(mServices.fGetRawPtr());
    mProfiles = Online::tProfileCache::fFindOrCreate(mServices.fGetRawPtr());
    mProfiles->mOnChanged->fConnect(&mProfilesSlot);
}

void tPlayerOnline::fUnbind()
{
    mLoginSlot.fDisconnectAll();
    mSearchSlot.fDisconnectAll();
    mProfilesSlot.fDisconnectAll();
    if (mServices)
    {
        mServices->fLogout();
    }
    mProfiles.fRelease();
    mFeed.fRelease();
    mNews.fRelease();
    mTelemetry.fRelease();
    mRewards.fRelease();
    mServices.fRelease();
}

void tPlayerOnline::fLogin()
{
    if (!mServices)
    {
        return;
    }
    mLastLogin = mClock;
    if (mServices->fLogin(mPlayer.fSessionTotalTime()) == 0)
    {
        fSetWebServer(Ekr::tStringPtr());
    }
}

bool tPlayerOnline::fIsOnline() const
{
    return mServices && mServices->fHasValidSession();
}

void tPlayerOnline::fTick(Ekr::f32 dt)
{
    mClock += dt;
    if (!mServices)
    {
        return;
    }
    if (mServices->fHasValidSession())
    {
        // The refreshes belong to the frames in play: out of play the feed's time is held at
        // "due", so that the first frame back in play refreshes it.
        if (!mPlayer.fInGameplay())
        {
            return;
        }
        if (mClock - mLastCacheRefresh >= gCacheRefreshTime.mValue)
        {
            fRefreshCaches();
        }
        if (fPlayerHost().fIsFrontEnd() &&
            mClock - mPlayer.fControlData().mLastFeedRefresh >= gFeedRefreshTime.mValue)
        {
            fRefreshFeed();
        }
        return;
    }
    const Ekr::tUser* const user = mPlayer.fUserPtr();
    if (!mServices->fIsLoginPending() && user != nullptr && user->fSignedInOnline() &&
        Ekr::fIsInternetAvailable() && mClock - mLastLogin >= gLoginRetryTime.mValue)
    {
        fLogin();
    }
}

void tPlayerOnline::fRefreshCaches()
{
    if (!fIsOnline())
    {
        return;
    }
    mLastCacheRefresh = mClock;
    mRewards->fRequestActions();
    mRewards->fRequestRewards();
}

void tPlayerOnline::fRefreshFeed()
{
    if (!fIsOnline())
    {
        return;
    }
    mPlayer.fControlData().mLastFeedRefresh = mClock;
    mNews->fRequestNews();
    mFeed->fRequestFeed();
}

void tPlayerOnline::fRequestRewards()
{
    if (mRewards)
    {
        mRewards->fRequestRewards();
    }
}

void tPlayerOnline::fSetWebServer(const Ekr::tStringPtr& named)
{
    Client::tClient* const client = mPlayer.fWebClient();
    tUserProfile* const profile = mPlayer.fGetUserProfile();
    Ekr::tStringPtr host = named;
    if (profile != nullptr)
    {
        if (host.fEmpty())
        {
            host = profile->mBackendServer;
        }
        else if (host != profile->mBackendServer)
        {
            profile->mBackendServer = host;
            mPlayer.fSaveProfile();
        }
    }
    if (Client::Settings::fForceDefaultHostName())
    {
        host = Client::fHostNameSetting(Client::Settings::fEnvironment());
    }
    if (client != nullptr && !host.fEmpty())
    {
        client->fSetServer(host, Client::Settings::fSigningKey());
    }
    tPlayerControlData& control = mPlayer.fControlData();
    control.mWebHostChosen = 1;
    control.mWebConnectedWhenChosen = client != nullptr && client->fConnection() ? 1 : 0;
}

Ekr::tStringPtr tPlayerOnline::fAddressOf(const Online::tSearchResult& result)
{
    if (!result.mSucceeded)
    {
        return {};
    }
    for (Ekr::u32 i = 0; i < result.mCount; ++i)
    {
        const Online::tSearchEntry& entry = result.mEntries[i];
        if (entry.mName == nullptr || entry.mObject == nullptr ||
            std::strcmp(entry.mName, cAddressEntity) != 0)
        {
            continue;
        }
        Ekr::tJsonObject object;
        if (!Client::fReadJsonObject(entry.mObject, object))
        {
            continue;
        }
        const std::string* const address = Client::fJsonString(object, cAddressMember);
        if (address != nullptr && !address->empty() && address->size() <= cMaxAddressLength)
        {
            return Ekr::tStringPtr(address->c_str());
        }
    }
    return {};
}

void tPlayerOnline::fOnLogin(Online::tOnlineServices* services)
{
    if (services != mServices.fGetRawPtr())
    {
        return;
    }
    if (services->fHasValidSession())
    {
        Ekr::fLogPrint(cClientLogGroup, "online services: player %s is online\n", mPlayer.fName().fCStr());
        services->fSearchSpaceEntities(Online::tOnlineServices::fGameSpaceId());
        fRefreshCaches();
        fRefreshFeed();
        return;
    }
    Ekr::fLogPrint(cClientLogGroup, "online services: player %s is offline\n", mPlayer.fName().fCStr());
    const Client::tClient* const client = mPlayer.fWebClient();
    if (client != nullptr && !client->fConnection())
    {
        fSetWebServer(Ekr::tStringPtr());
    }
}

void tPlayerOnline::fOnSearch(const Online::tSearchResult* result)
{
    // A failed search, or one without the address, falls back to the profile's stored host.
    const Ekr::tStringPtr address = result != nullptr ? fAddressOf(*result) : Ekr::tStringPtr();
    if (!address.fEmpty())
    {
        Ekr::fLogPrint(cClientLogGroup,
                       "online services: the web backend's address came from the services\n");
    }
    fSetWebServer(address);
}

void tPlayerOnline::fOnProfilesChanged(Online::tProfileCache* cache)
{
    // A session that lost its session id logs in again once the user's own profile is known.
    if (cache != mProfiles.fGetRawPtr() || !mServices || mServices->fIsLoginPending())
    {
        return;
    }
    const std::optional<bool> sessionIdValid = mServices->fSessionIdIsValid();
    const avuservices::ProfileInfo* const own = cache->fOwnProfile();
    if (sessionIdValid.has_value() && !*sessionIdValid && own != nullptr &&
        avuservices::Guid(own->userId).isValid())
    {
        fLogin();
    }
}
} // namespace Gav

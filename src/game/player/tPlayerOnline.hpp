#pragma once

// A local player's side of its user's online services: the user's services object and its
// companions (platform actions and rewards, telemetry, news, profile and feed caches), made when
// the player binds the user and let go, after a logout, when it binds another. The player logs in
// with its total play time; once the session is valid it searches the game's space for the
// web-backend address (the "appServUrl" member of the entity named "loadbalancerUrl"), asks for
// the platform actions and rewards, the news and the feed, and asks again every
// "Player_AvuCacheRefreshTime" and "Player_AvuFeedRefreshTime" seconds. Without a session it
// falls back to the web-backend host its profile keeps, and logs in again now and then while
// its user is signed in online. Nothing is made while the online layer is not running or for a
// user that is not local. Main thread only.

#include "engine/base/containers/tCallbackEvent.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/user/tUser.hpp"
#include "game/online/tFeedCache.hpp"
#include "game/online/tNewsCache.hpp"
#include "game/online/tOnlineServices.hpp"
#include "game/online/tOrviaRewards.hpp"
#include "game/online/tProfileCache.hpp"
#include "game/online/tTelemetry.hpp"

#include <string_view>

namespace Gav
{
class tPlayer;

class tPlayerOnline
{
public:
    // The entity of the game's space that names the web-backend address, and its member.
    static constexpr const char* cAddressEntity = "loadbalancerUrl";
    static constexpr const char* cAddressMember = "appServUrl";
    // The longest address taken from the services.
    static constexpr Ekr::u32 cMaxAddressLength = 2048;

    explicit tPlayerOnline(tPlayer& player);
    ~tPlayerOnline();
    tPlayerOnline(const tPlayerOnline&) = delete;
    tPlayerOnline& operator=(const tPlayerOnline&) = delete;

    // Takes the user's online objects and connects the listeners (after letting the previous
    // user's go).
    void fBind(Ekr::tUser* user);
    // Logs the bound user out and lets its objects go.
    void fUnbind();
    // Logs in with the player's total play time; a login that does not start takes the web host
    // the profile keeps.
    void fLogin();
    // Every frame: the refreshes that are due.
    void fTick(Ekr::f32 dt);
    // The refreshes asked for once the session is valid: actions then rewards, and news then
    // feed; nothing without a session.
    void fRefreshCaches();
    void fRefreshFeed();
    // "Player_AvuFeedRefreshTime": seconds between two feed refreshes.
    static Ekr::f32 fFeedRefreshTime() noexcept;
    // The platform reported changed rewards (the primary player's).
    void fRequestRewards();
    // Points the user's web client at the host: an empty one is the profile's stored host, a new
    // one is stored in the profile (and saved); "Player_AppServices_ForceDefaultHostName" takes
    // the environment's host instead.
    void fSetWebServer(const Ekr::tStringPtr& host);
    // The address the services named (empty when the entity or its member is missing, is not a
    // text or is longer than cMaxAddressLength).
    static Ekr::tStringPtr fAddressOf(const Online::tSearchResult& result);

    Online::tOnlineServices* fServices() const noexcept { return mServices.fGetRawPtr(); }
    Online::tOrviaRewards* fRewards() const noexcept { return mRewards.fGetRawPtr(); }
    Online::tTelemetry* fTelemetry() const noexcept { return mTelemetry.fGetRawPtr(); }
    Online::tNewsCache* fNews() const noexcept { return mNews.fGetRawPtr(); }
    Online::tFeedCache* fFeed() const noexcept { return mFeed.fGetRawPtr(); }
    Online::tProfileCache* fProfiles() const noexcept { return mProfiles.fGetRawPtr(); }
    // Whether the user's session is valid.
    bool fIsOnline() const;

private:
    void fOnLogin(Online::tOnlineServices* services);
    void fOnSearch(const Online::tSearchResult* result);
    void fOnProfilesChanged(Online::tProfileCache* cache);

    tPlayer& mPlayer;
    Online::tOnlineServicesPtr mServices;
    Online::tOrviaRewardsPtr mRewards;
    Online::tTelemetryPtr mTelemetry;
    Online::tNewsCachePtr mNews;
    Online::tFeedCachePtr mFeed;
    Online::tProfileCachePtr mProfiles;
    Ekr::tCallbackListener<Online::tOnlineServices*> mLoginSlot;
    Ekr::tCallbackListener<const Online::tSearchResult*> mSearchSlot;
    Ekr::tCallbackListener<Online::tProfileCache*> mProfilesSlot;
    // Seconds since the player was made, and the times of the last refreshes and login.
    Ekr::f32 mClock = 0.0f;
    Ekr::f32 mLastCacheRefresh = 0.0f;
    Ekr::f32 mLastLogin = 0.0f;
};
} // namespace Gav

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
//
// The platform's actions and rewards are settled with the player's profile: actions the profile
// holds completed are completed on the platform again and the platform's completed ones are
// recorded; actions the game completes are shown in a notification, completed on the platform
// and recorded; rewards bought and not yet redeemed are redeemed once each (a notification, one
// more redemption in the profile, and, inside an award transaction, the store offers and hero
// equipment that name the reward). The player's
// telemetry takes its wallet transactions (the hero progress's event log), its messages and its
// match results.

#include "engine/base/containers/tCallbackEvent.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/user/tUser.hpp"
#include "game/online/tFeedCache.hpp"
#include "game/online/tNewsCache.hpp"
#include "game/player/tNewsFeed.hpp"
#include "game/online/tOnlineServices.hpp"
#include "game/online/tOrviaRewards.hpp"
#include "game/online/tProfileCache.hpp"
#include "game/online/tTelemetry.hpp"
#include "game/player/tSocialFeed.hpp"
#include "game/profile/tProfileEventLog.hpp"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Gav
{
class tPlayer;

class tPlayerOnline : private tProfileEventLog::tWalletSink, private tProfileEventLog::tFeedSink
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
    // As the program ends: a logged-in user is logged out, waiting at most the milliseconds
    // given, so that what the last match sent on its way (its telemetry) reaches the services
    // before the library goes; then the objects go.
    void fUnbindAtExit(Ekr::u32 milliseconds);
    // Logs in with the player's total play time; a login that does not start takes the web host
    // the profile keeps.
    void fLogin();
    // Every frame: the refreshes that are due.
    void fTick(Ekr::f32 dt);
    // The refreshes asked for once the session is valid: actions then rewards, and news then
    // feed; nothing without a session.
    void fRefreshCaches();
    void fRefreshFeed();
    // "Orvia_Actions_DoFake": the next tick completes the fake action "Orvia_Actions_FakeId",
    // whose notification shows while nothing is completed or recorded.
    static bool fFakeActions() noexcept;
    static void fEndFakeActions() noexcept;
    // "Player_AvuFeedRefreshTime": seconds between two feed refreshes.
    static Ekr::f32 fFeedRefreshTime() noexcept;
    // The platform reported changed rewards (the primary player's).
    void fRequestRewards();
    // Points the user's web client at the host: an empty one is the profile's stored host, a new
    // one is stored in the profile (and saved); "Player_AppServices_ForceDefaultHostName" takes
    // the environment's host instead. A host named by the services or kept in the profile is
    // only ever a bare host name, reached over https: anything else (a scheme, port, path or
    // credentials) is neither stored nor used, and the environment's configured host is taken.
    void fSetWebServer(const Ekr::tStringPtr& host);
    // Letters, digits, '-' and '.' only, at most 253 characters, no empty label.
    static bool fIsBareHostName(std::string_view host) noexcept;
    // The platform's application parameters: the first "appServUrl" whose value is a JSON object
    // with a non-empty text "loadbalancerUrl" names the host; none (or a failed request) gives
    // the empty host, so the profile's stored one is used.
    void fOnAppParameters(bool succeeded, const std::vector<std::pair<std::string, std::string>>& parameters);
    static Ekr::tStringPtr
    fHostFromAppParameters(const std::vector<std::pair<std::string, std::string>>& parameters);
    // UI "getOrviaAccountStatus": 0 unknown, 1 unlinked, 2 linked. Development builds may force
    // 2 ("Player_HasOrviaAccount_ForceTrue", which wins) or 0
    // ("Player_OrviaAccountUnknown_ForceTrue").
    static constexpr Ekr::s32 cOrviaAccountUnknown = 0;
    static constexpr Ekr::s32 cOrviaAccountUnlinked = 1;
    static constexpr Ekr::s32 cOrviaAccountLinked = 2;
    Ekr::s32 fGetOrviaAccountStatus() const;
    // The platform's rewards changed what the player owns: the player's UI data reads the
    // profile again and the UI hears "OnOrviaRewardChanged".
    void fUpdateOrviaRewards();
    // The address the services named (empty when the entity or its member is missing, is not a
    // text or is longer than cMaxAddressLength).
    static Ekr::tStringPtr fAddressOf(const Online::tSearchResult& result);

    // The platform's actions against the profile: held completed there and not on the platform
    // completes them again; completed on the platform and not there records them. Nothing while
    // the profile belongs to another platform account.
    void fSyncOrviaActions();
    // Actions the game completed: a notification for each one the profile does not hold yet
    // (every one with "Orvia_Notifications_AlwaysShow"), then, unless "Orvia_Actions_DoFake" is
    // on, completed on the platform and recorded in the profile.
    void fCompleteOrviaActions(const Ekr::tStringPtr* ids, Ekr::u32 count);
    // Every owned reward of kind 1 is redeemed as often as it was bought beyond what the profile
    // counts redeemed (at least once with "Orvia_Rewards_AlwaysRedeem" while that is below 2).
    void fRedeemOrviaRewards();
    void fRedeemOrviaReward(const avuservices::OrviaReward& reward);
    // UI "getOrviaRewardCost": the value of the first reward with that id; -1 without one.
    Ekr::s32 fGetOrviaRewardCost(std::string_view rewardId) const;
    // UI "handleOrviaAction": the platform's overlay on the item; an answer of 1 shows the
    // no-internet message box, any other answer but 0 and 4 the failure box. The overlay's
    // answer.
    Ekr::u32 fHandleOrviaAction(const Ekr::tStringPtr& item);
    // UI "pushMessageShownEvent" and "pushMessageActionEvent".
    void fPushMessageShownEvent(const Ekr::tStringPtr& key);
    void fPushMessageActionEvent(const Ekr::tStringPtr& key);
    // A finished match's result, for the telemetry.
    void fReportGameResult(const Online::tGameResultRecord& record);

    Online::tOnlineServices* fServices() const noexcept { return mServices.fGetRawPtr(); }
    Online::tOrviaRewards* fRewards() const noexcept { return mRewards.fGetRawPtr(); }
    Online::tTelemetry* fTelemetry() const noexcept { return mTelemetry.fGetRawPtr(); }
    Online::tNewsCache* fNews() const noexcept { return mNews.fGetRawPtr(); }
    Online::tFeedCache* fFeed() const noexcept { return mFeed.fGetRawPtr(); }
    Online::tProfileCache* fProfiles() const noexcept { return mProfiles.fGetRawPtr(); }
    // The front end's feed of the bound local user; null without one.
    tSocialFeed* fSocialFeed() const noexcept { return mSocialFeed.fGetRawPtr(); }
    // The front end's news of the bound local user; null without one.
    tNewsFeed* fNewsFeed() const noexcept { return mNewsFeed.fGetRawPtr(); }
    // Whether the user's session is valid.
    bool fIsOnline() const;

private:
    void fOpenTransaction(const std::string& vector, const std::string& location, Ekr::u32 isComplete,
                          Ekr::f32 sessionTime) override;
    void fEndTransaction(bool committed) override;
    void fAddItem(const std::string& type, const std::string& sku) override;
    void fAddSoftCurrency(Ekr::s32 amount) override;
    // The player's own post goes to the wall through the front end's feed; nothing without one.
    void fPostToWall(const std::string& messageKey, const std::string& subtype,
                     const std::vector<tProfileEventLog::tFeedValue>& values) override;

    void fOnOrviaActionsReceived(Online::tOrviaRewards* rewards);
    void fOnOrviaRewardsReceived(Online::tOrviaRewards* rewards);
    void fOnOnlineSessionChanged(Online::tOnlineServices* services);
    void fOnSearch(const Online::tSearchResult* result);
    void fOnProfilesChanged(Online::tProfileCache* cache);
    // A post was not sent: said in the log with its reason, as nothing else shows it.
    void fOnPostFailed(const Online::tFeedCache::tPostFailure* failure);

    tPlayer& mPlayer;
    Online::tOnlineServicesPtr mServices;
    // The program's end has logged the user out already.
    bool mLoggedOutAtExit = false;
    Online::tOrviaRewardsPtr mRewards;
    Online::tTelemetryPtr mTelemetry;
    Online::tNewsCachePtr mNews;
    Online::tFeedCachePtr mFeed;
    Online::tProfileCachePtr mProfiles;
    tSocialFeedPtr mSocialFeed;
    tNewsFeedPtr mNewsFeed;
    Ekr::tCallbackListener<Online::tOnlineServices*> mLoginSlot;
    Ekr::tCallbackListener<const Online::tSearchResult*> mSearchSlot;
    Ekr::tCallbackListener<Online::tProfileCache*> mProfilesSlot;
    Ekr::tCallbackListener<const Online::tFeedCache::tPostFailure*> mPostFailedSlot;
    // The posts the feed cache failed so far.
    Ekr::u32 mPostFailures = 0;
    Ekr::tCallbackListener<Online::tOrviaRewards*> mActionsSlot;
    Ekr::tCallbackListener<Online::tOrviaRewards*> mRewardsSlot;
    // Seconds since the player was made, and the times of the last refreshes and login.
    Ekr::f32 mClock = 0.0f;
    Ekr::f32 mLastCacheRefresh = 0.0f;
    Ekr::f32 mLastLogin = 0.0f;
};
} // namespace Gav

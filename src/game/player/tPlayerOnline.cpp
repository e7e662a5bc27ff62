/*
 * Connects a player to the online services: login and session, the web backend's address, news and
 * feed, platform actions and rewards, and telemetry. fBind fetches the shared service objects for
 * a local user and connects the slots; fUnbind disconnects them, logs out and releases everything,
 * and a null mServices marks the unbound state between. fTick drives the rest by logging in again
 * or asking for refreshes, and the answers come back through the slots. A new session starts a
 * search whose result reaches fSetWebServer, while received actions and rewards are compared with
 * the record in the user's profile.
 */
#include "game/player/tPlayerOnline.hpp"

#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"
#include "game/player/tPlayerStore.hpp"
#include "game/services/DevelopmentBuild.hpp"
#include "game/online/OnlineServices.hpp"
#include "game/online/Orvia.hpp"
#include "game/webbackend/request/ClientSettings.hpp"
#include "game/webbackend/request/WebJson.hpp"

#include "avuservices/types/guid.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/ui/FuiServices.hpp"

#include <algorithm>
#include <cstring>
#include <string>

namespace Gav
{
namespace
{
// Both intervals are compared with differences on mClock, which fTick advances by its dt.
Ekr::tDevVarFloat gCacheRefreshTime("Player_AvuCacheRefreshTime", 900.0f);
Ekr::tDevVarFloat gFeedRefreshTime("Player_AvuFeedRefreshTime", 900.0f);
// Without a session, a user signed in online logs in again no more often than this: a services
// server that refuses every login is not asked once a frame.
Ekr::tDevVarFloat gLoginRetryTime("Player_AvuLoginRetryTime", 60.0f);
// The switches below act in development builds only.
Ekr::tDevVarBool gFakeActionsSwitch("Orvia_Actions_DoFake", false);
Ekr::tDevVarBool gAlwaysShowSwitch("Orvia_Notifications_AlwaysShow", false);
Ekr::tDevVarBool gAlwaysRedeemSwitch("Orvia_Rewards_AlwaysRedeem", false);
Ekr::tDevVarBool gHasAccountSwitch("Player_HasOrviaAccount_ForceTrue", false);
Ekr::tDevVarBool gAccountUnknownSwitch("Player_OrviaAccountUnknown_ForceTrue", false);

// Outside a development build the answer is false whatever value the variable holds, so code that
// acts on a switch should ask here and not read the variable.
bool fDevSwitch(const Ekr::tDevVarBool& variable) noexcept
{
    return fDevelopmentBuild() && static_cast<bool>(variable);
}

// Reward kind 1: a reward the game hands out.
constexpr Ekr::s32 cRedeemableReward = 1;
// Redemptions of one reward per received list: the count bought comes from the services, and
// a lying one must not hold the frame; the rest is redeemed with the next lists.
constexpr Ekr::s64 cMaxRedemptionsPerList = 64;

Ekr::tStringPtr fIdOf(const avuservices::String& text)
{
    return Ekr::tStringPtr(text.getUtf8());
}

// The pointer refers into the list of rewards and holds only until that list changes. Null means
// that the list does not have the action, which also happens before the first list has arrived.
const avuservices::OrviaAction* fFindAction(const Online::tOrviaRewards& rewards, const Ekr::tStringPtr& id)
{
    for (const avuservices::OrviaAction& action : rewards.mActions)
    {
        if (tPlayer::fMatchActionId(action, id.fView()))
        {
            return &action;
        }
    }
    return nullptr;
}

// The "Client" log group of the application.
constexpr Ekr::s32 cClientLogGroup = 30;
// Why posts held for a login were not sent when the player let its user go.
constexpr const char* cUserLetGo = "the player let its user go";
} // namespace

bool tPlayerOnline::fFakeActions() noexcept
{
    return fDevSwitch(gFakeActionsSwitch);
}

// Clears the variable itself, so the faking stays off until something sets the switch again.
void tPlayerOnline::fEndFakeActions() noexcept
{
    gFakeActionsSwitch.mValue = 0;
}

Ekr::f32 tPlayerOnline::fFeedRefreshTime() noexcept
{
    return gFeedRefreshTime.mValue;
}

bool tPlayer::fMatchActionId(const avuservices::OrviaAction& action, std::string_view id) noexcept
{
    return id == std::string_view(action.id.getUtf8());
}

// The slots are only tied to their methods here and hear nothing until fBind connects them. The
// two sinks are live at once, so wallet and feed events can arrive with no user bound; that is why
// those methods test mTelemetry and mSocialFeed.
tPlayerOnline::tPlayerOnline(tPlayer& player) : mPlayer(player)
{
    mLoginSlot.fBind<&tPlayerOnline::fOnOnlineSessionChanged>(this);
    mSearchSlot.fBind<&tPlayerOnline::fOnSearch>(this);
    mProfilesSlot.fBind<&tPlayerOnline::fOnProfilesChanged>(this);
    mPostFailedSlot.fBind<&tPlayerOnline::fOnPostFailed>(this);
    mActionsSlot.fBind<&tPlayerOnline::fOnOrviaActionsReceived>(this);
    mRewardsSlot.fBind<&tPlayerOnline::fOnOrviaRewardsReceived>(this);
    mPlayer.fHeroHost().fEvents().fSetWalletSink(this);
    mPlayer.fHeroHost().fEvents().fSetFeedSink(this);
}

// The sinks are cleared before the unbinding, so the event log keeps no pointer to this object and
// sends nothing into it while its parts are being released.
tPlayerOnline::~tPlayerOnline()
{
    // The hero host outlives this part of the player.
    mPlayer.fHeroHost().fEvents().fSetWalletSink(nullptr);
    mPlayer.fHeroHost().fEvents().fSetFeedSink(nullptr);
    fUnbind();
}

void tPlayerOnline::fBind(Ekr::tUser* user)
{
    // Whatever was bound goes first, so binding another user logs the old one out, and a null user
    // simply lets go. Without this the slots would stay connected to the old user's services.
    fUnbind();
    if (user == nullptr || !user->fIsLocal() || !Online::fOnlineServicesRunning())
    {
        return;
    }
    // The services object comes first because the rewards, telemetry and caches are looked up by
    // it.
    mServices = Online::tOnlineServices::fFindOrCreate(user);
    mServices->mOnLogin->fConnect(&mLoginSlot);
    mServices->mOnSearch->fConnect(&mSearchSlot);
    mRewards = Online::tOrviaRewards::fFindOrCreate(mServices.fGetRawPtr());
    mRewards->mOnActionsChanged->fConnect(&mActionsSlot);
    mRewards->mOnRewardsChanged->fConnect(&mRewardsSlot);
    mTelemetry = Online::tTelemetry::fFindOrCreate(mServices.fGetRawPtr());
    mNews = Online::tNewsCache::fFindOrCreate(mServices.fGetRawPtr());
    mFeed = Online::tFeedCache::fFindOrCreate(mServices.fGetRawPtr());
    mFeed->mOnPostFailed->fConnect(&mPostFailedSlot);
    mProfiles = Online::tProfileCache::fFindOrCreate(mServices.fGetRawPtr());
    mProfiles->mOnChanged->fConnect(&mProfilesSlot);
    mSocialFeed = tSocialFeed::fCreate(*user);
    mNewsFeed = tNewsFeed::fCreate(mServices.fGetRawPtr());
    // The login follows once the profile is read (it gives the play time): what the player does
    // meanwhile (a wall post) waits for it.
    if (Online::fOrviaIsRunning())
    {
        mServices->fExpectLogin();
    }
}

// The order is telemetry, posts, login, logout, since each earlier step still needs the session or
// the login under way. Each of the three waits is given the full time: with 500 ms the call may
// take about 1500 ms.
void tPlayerOnline::fUnbindAtExit(Ekr::u32 milliseconds)
{
    // No frame runs any more: the records of the last one become events here, for the logout.
    if (mTelemetry)
    {
        // A step of zero time hands on the records without moving the telemetry's clock.
        mTelemetry->fUpdate(0.0f);
    }
    // The posts under way first: the logout would end the session they are sent in.
    if (mFeed && !mFeed->fWaitForPosts(milliseconds))
    {
        Ekr::fLogPrint(cClientLogGroup,
                       "online services: player %s's wall posts got no answer within %u ms\n",
                       mPlayer.fName().fCStr(), static_cast<unsigned>(milliseconds));
        // Dropped here so that the log gives this reason; fUnbind would otherwise drop them with
        // its own.
        mFeed->fDropHeldPosts("the program ended first");
    }
    if (mServices)
    {
        // The telemetry that waited for a session goes with the logout; without one it is lost.
        const bool loginEnded = mServices->fWaitForLogin(milliseconds);
        // Read after the wait for the login and before the logout, when the figure shows what the
        // logout still has to carry.
        const Ekr::u32 unsent = mTelemetry ? mTelemetry->fEventsAwaitingSession() : 0;
        if (unsent != 0 && (!loginEnded || !mServices->fHasValidSession()))
        {
            Ekr::fLogPrint(cClientLogGroup,
                           "online services: player %s's telemetry (%u events) was not sent: %s\n",
                           mPlayer.fName().fCStr(), static_cast<unsigned>(unsent),
                           loginEnded ? "no session" : "the program ended before the login did");
        }
        // On success the flag keeps fUnbind from logging out a second time. When the time runs out
        // it stays false, and fUnbind still asks for a plain logout.
        mLoggedOutAtExit = mServices->fLogoutAndWait(milliseconds);
        if (!mLoggedOutAtExit)
        {
            Ekr::fLogPrint(cClientLogGroup, "online services: player %s's %s did not end within %u ms\n",
                           mPlayer.fName().fCStr(), mServices->fLoginUnderWay() ? "login" : "logout",
                           static_cast<unsigned>(milliseconds));
        }
    }
    fUnbind();
    // Cleared again so that a later fBind and fUnbind on this object log out as usual.
    mLoggedOutAtExit = false;
}

// Runs for an unbound player too, from fBind and from the destructor, so each part is tested
// before it is used.
void tPlayerOnline::fUnbind()
{
    // Posts held for a login go with the feed cache: said in the log before its listener goes.
    if (mFeed)
    {
        mFeed->fDropHeldPosts(cUserLetGo);
    }
    if (mServices)
    {
        mServices->fCancelExpectedLogin();
    }
    // The slots are disconnected before the logout, so that the session's end does not come back
    // into fOnOnlineSessionChanged, which could set the web server for a user already let go.
    mLoginSlot.fDisconnectAll();
    mSearchSlot.fDisconnectAll();
    mProfilesSlot.fDisconnectAll();
    mPostFailedSlot.fDisconnectAll();
    mActionsSlot.fDisconnectAll();
    mRewardsSlot.fDisconnectAll();
    if (mServices && !mLoggedOutAtExit)
    {
        mServices->fLogout();
    }
    // The parts that were made from the services are released before the services object itself.
    mSocialFeed.fRelease();
    mNewsFeed.fRelease();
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
    // Stamped before the attempt and whatever comes of it, so that a login that fails at once also
    // holds fTick back for the full retry time.
    mLastLogin = mClock;
    // Zero means that no login was started, so no session change will follow to do the two steps
    // below.
    if (mServices->fLogin(mPlayer.fSessionTotalTime()) == 0)
    {
        // The posts held for this login will not be sent.
        mFeed->fSendHeldPosts();
        // The empty name makes fSetWebServer fall back to the host stored in the profile, so the
        // web backend can be reached without a session.
        fSetWebServer(Ekr::tStringPtr());
    }
}

bool tPlayerOnline::fIsOnline() const
{
    return mServices && mServices->fHasValidSession();
}

void tPlayerOnline::fTick(Ekr::f32 dt)
{
    // The clock runs without a bound user as well, so the times stamped earlier stay comparable
    // after the next fBind.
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
        // With the default of 900, a refresh stamped at 100 is followed by the next one at 1000.
        // fRefreshCaches sets the stamp itself, so a refresh made for a new session also puts this
        // one off.
        if (mClock - mLastCacheRefresh >= gCacheRefreshTime.mValue)
        {
            fRefreshCaches();
        }
        // The feed is refreshed in the front end only, and not while the host holds refreshes
        // back. The stamp is left alone meanwhile, so an overdue refresh goes out in the first
        // frame that allows it.
        if (fPlayerHost().fIsFrontEnd() && !fPlayerHost().fOnlineRefreshesHeld() &&
            mClock - mPlayer.fControlData().mLastFeedRefresh >= gFeedRefreshTime.mValue)
        {
            fRefreshFeed();
        }
        return;
    }
    const Ekr::tUser* const user = mPlayer.fUserPtr();
    // With the default of 60, a login tried at 30 and refused is tried again at 90 at the
    // earliest. A login still pending blocks another one however long it takes.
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
    // The time of the request counts, not that of the answer: a request that fails is repeated
    // after a full interval and not in the next frame.
    mLastCacheRefresh = mClock;
    if (Client::tClan* const clan = mPlayer.fClan())
    {
        clan->fRequestMyClan();
    }
    // No test of mRewards is needed: fIsOnline is true only with mServices set, and fBind and
    // fUnbind set and release the two together.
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

// Asks for the rewards alone, without the session test of fRefreshCaches and without moving its
// stamp, so the regular refresh keeps its rhythm.
void tPlayerOnline::fRequestRewards()
{
    if (mRewards)
    {
        mRewards->fRequestRewards();
    }
}

bool tPlayerOnline::fIsBareHostName(std::string_view host) noexcept
{
    constexpr std::size_t cMaxHostLength = 253;
    if (host.empty() || host.size() > cMaxHostLength || host.front() == '.' || host.back() == '.')
    {
        return false;
    }
    // Starts as a character that is no dot, so the test for two dots in a row cannot fire on the
    // first one.
    char previous = 0;
    for (const char c : host)
    {
        const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letterOrDigit && c != '-' && c != '.')
        {
            return false;
        }
        if (c == '.' && previous == '.')
        {
            return false;
        }
        previous = c;
    }
    return true;
}

// Picks the web backend's host and hands it to the client. A named host comes first, then the one
// stored in the profile; the setting that forces the default overrides both. An empty name is the
// usual way to ask for the stored host.
void tPlayerOnline::fSetWebServer(const Ekr::tStringPtr& named)
{
    Client::tClient* const client = mPlayer.fWebClient();
    tUserProfile* const profile = mPlayer.fGetUserProfile();
    Ekr::tStringPtr host = named;
    const bool namedIsBare = fIsBareHostName(named.fView());
    if (profile != nullptr)
    {
        if (host.fEmpty())
        {
            host = profile->mBackendServer;
        }
        else if (namedIsBare && host != profile->mBackendServer)
        {
            // Only a bare name is stored, so a refused one does not replace a good host for later
            // starts. The comparison avoids saving the profile when the same host is named again.
            // The name is stored even if the forced default is used below.
            profile->mBackendServer = host;
            mPlayer.fSaveProfile();
        }
    }
    // The configured host is a full address (its scheme and port the environment's).
    Ekr::tStringPtr address;
    if (Client::Settings::fForceDefaultHostName())
    {
        address = Client::fHostNameSetting(Client::Settings::fEnvironment());
    }
    else if (!host.fEmpty())
    {
        if (fIsBareHostName(host.fView()))
        {
            address = Ekr::tStringPtr(("https://" + std::string(host.fView())).c_str());
        }
        else
        {
            Ekr::fLogPrint(cClientLogGroup,
                           "online services: a web-backend host that is not a bare host name "
                           "was refused; the configured host is used\n");
            address = Client::fHostNameSetting(Client::Settings::fEnvironment());
        }
    }
    // With neither a named, a stored nor a forced host the address stays empty; the client then
    // keeps the server it had, and nothing is reloaded.
    if (client != nullptr && !address.fEmpty())
    {
        client->fSetServer(address, Client::Settings::fSigningKey());
        // The tables and the clan are asked for after fSetServer, so that the requests go to the
        // new server.
        fPlayerHost().fReloadStoreTables(mPlayer);
        if (Client::tClan* const clan = mPlayer.fClan())
        {
            clan->fRequestMyClan();
        }
    }
    tPlayerControlData::tConnectionFlags& flags = mPlayer.fConnectionFlags();
    // Set on every path, also without a client or an address, so that whoever waits for the
    // connection to be known does not wait for good.
    flags.mKnown = 1;
    flags.mConnected = client != nullptr && client->fConnection() ? 1 : 0;
}

Ekr::tStringPtr
tPlayerOnline::fHostFromAppParameters(const std::vector<std::pair<std::string, std::string>>& parameters)
{
    for (const auto& [key, value] : parameters)
    {
        // A wrong key, an overlong value or unreadable JSON skips the one parameter and the search
        // goes on. The length is tested before the parsing, so an oversized text is never parsed.
        if (key != "appServUrl" || value.size() > cMaxAddressLength)
        {
            continue;
        }
        Ekr::tJsonObject object;
        if (!Client::fReadJsonObject(value, object))
        {
            continue;
        }
        const std::string* const host = Client::fJsonString(object, "loadbalancerUrl");
        if (host != nullptr && !host->empty() && host->size() <= cMaxAddressLength)
        {
            return Ekr::tStringPtr(host->c_str());
        }
    }
    return {};
}

void tPlayerOnline::fOnAppParameters(bool succeeded,
                                     const std::vector<std::pair<std::string, std::string>>& parameters)
{
    // A failed request and one without a usable host end alike, with an empty name and so with the
    // stored host.
    fSetWebServer(succeeded ? fHostFromAppParameters(parameters) : Ekr::tStringPtr());
}

Ekr::s32 tPlayerOnline::fGetOrviaAccountStatus() const
{
    // This switch is asked first, so with both switches on the account counts as linked.
    if (fDevSwitch(gHasAccountSwitch))
    {
        return cOrviaAccountLinked;
    }
    if (fDevSwitch(gAccountUnknownSwitch) || !mServices)
    {
        return cOrviaAccountUnknown;
    }
    // Three answers are possible: no value means that validity is not known yet, and it must not
    // be read as unlinked.
    const std::optional<bool> valid = mServices->fSessionIdIsValid();
    if (!valid.has_value())
    {
        return cOrviaAccountUnknown;
    }
    return *valid ? cOrviaAccountLinked : cOrviaAccountUnlinked;
}

void tPlayerOnline::fUpdateOrviaRewards()
{
    mPlayer.fRefreshUIProvider();
    fPlayerHost().fRaiseUIEvent("OnOrviaRewardChanged", mPlayer);
}

// Returns the first usable address among the entries, and an empty string for a failed search or
// when none fits. An entry with missing text, another name or unreadable JSON is skipped, so it
// does not hide a good one behind it.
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
        // The same length limit as for the application parameters; an address beyond it is passed
        // over and not cut short.
        if (address != nullptr && !address->empty() && address->size() <= cMaxAddressLength)
        {
            return Ekr::tStringPtr(address->c_str());
        }
    }
    return {};
}

void tPlayerOnline::fOnOnlineSessionChanged(Online::tOnlineServices* services)
{
    // Only the services object bound now counts; a signal from another one must not change this
    // player's state.
    if (services != mServices.fGetRawPtr())
    {
        return;
    }
    if (services->fHasValidSession())
    {
        Ekr::fLogPrint(cClientLogGroup, "online services: player %s is online\n", mPlayer.fName().fCStr());
        // The search's answer arrives in fOnSearch, which sets the web server; the two refreshes
        // do not wait for it.
        services->fSearchSpaceEntities(Online::tOnlineServices::fGameSpaceId());
        fRefreshCaches();
        fRefreshFeed();
        return;
    }
    Ekr::fLogPrint(cClientLogGroup, "online services: player %s is offline\n", mPlayer.fName().fCStr());
    const Client::tClient* const client = mPlayer.fWebClient();
    // Going offline leaves a working web connection alone. Only without one is the stored host
    // tried.
    if (client != nullptr && !client->fConnection())
    {
        fSetWebServer(Ekr::tStringPtr());
    }
}

void tPlayerOnline::fOnPostFailed(const Online::tFeedCache::tPostFailure* failure)
{
    // fPostToWall compares this count before and after its call to learn whether a failure has
    // already been logged.
    ++mPostFailures;
    Ekr::fLogPrint(cClientLogGroup, "online services: player %s's wall post %s %s: %s\n",
                   mPlayer.fName().fCStr(), failure->mPost->message.getUtf8(),
                   failure->mRequested ? "failed" : "was not sent", failure->mReason);
}

// Every outcome ends in fSetWebServer, so the connection flags are set even when the search
// brought nothing.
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

// A login already pending ends this at once, so that further profile changes do not start a second
// one.
void tPlayerOnline::fOnProfilesChanged(Online::tProfileCache* cache)
{
    // A session that lost its session id logs in again once the user's own profile is known.
    if (cache != mProfiles.fGetRawPtr() || !mServices || mServices->fIsLoginPending())
    {
        return;
    }
    const std::optional<bool> sessionIdValid = mServices->fSessionIdIsValid();
    const avuservices::ProfileInfo* const own = cache->fOwnProfile();
    // The session id must be known to be invalid, not merely unknown, and the own profile must
    // carry a valid user id; otherwise the session is left as it is.
    if (sessionIdValid.has_value() && !*sessionIdValid && own != nullptr &&
        avuservices::Guid(own->userId).isValid())
    {
        fLogin();
    }
}

// Platform actions and rewards ------------------------------------------------------------------

void tPlayerOnline::fOnOrviaActionsReceived(Online::tOrviaRewards* rewards)
{
    if (rewards == mRewards.fGetRawPtr())
    {
        fSyncOrviaActions();
    }
}

void tPlayerOnline::fOnOrviaRewardsReceived(Online::tOrviaRewards* rewards)
{
    if (rewards == mRewards.fGetRawPtr())
    {
        fRedeemOrviaRewards();
    }
}

// Brings the profile's record and the service's list together in both directions. An action
// recorded here but open there is completed again, which makes up for a completion that never
// arrived; one completed there but not recorded is added to the record.
void tPlayerOnline::fSyncOrviaActions()
{
    // When the host reports a platform id that does not match, nothing is exchanged, so one
    // account's completions do not end up in another's record.
    if (!mRewards || fPlayerHost().fHasNonMatchingOrviaId())
    {
        return;
    }
    tPlatformRewardRecord& record = mPlayer.fGetUserProfile()->mPlatformRewards;
    // A listener of the completion may let go of the rewards part; the walk ends first.
    const Online::tOrviaRewardsPtr rewards = mRewards;
    std::vector<Ekr::tStringPtr> again;
    for (const avuservices::OrviaAction& action : rewards->mActions)
    {
        const Ekr::tStringPtr id = fIdOf(action.id);
        const bool recorded = record.fHasReward(id);
        if (recorded && !action.isCompleted)
        {
            again.push_back(id);
        }
        else if (!recorded && action.isCompleted)
        {
            record.fAddReward(id);
        }
    }
    // Sent from a separate list because fCompleteAction may change the actions that the loop above
    // walks through.
    for (const Ekr::tStringPtr& id : again)
    {
        rewards->fCompleteAction(id);
    }
}

void tPlayerOnline::fCompleteOrviaActions(const Ekr::tStringPtr* ids, Ekr::u32 count)
{
    if (!mRewards || count == 0)
    {
        return;
    }
    tPlatformRewardRecord& record = mPlayer.fGetUserProfile()->mPlatformRewards;
    static const char* const cTitle = "Orvia_ActionComplete";
    for (Ekr::u32 i = 0; i < count; ++i)
    {
        // An action already in the record shows no notification, which is why fAddReward must come
        // after this loop: recorded first, no action would be shown.
        if (!fDevSwitch(gAlwaysShowSwitch) && record.fHasReward(ids[i]))
        {
            continue;
        }
        const avuservices::OrviaAction* const action = fFindAction(*mRewards, ids[i]);
        // An action missing from the list is still announced, with no name and a value of 0, since
        // the list may not have arrived yet.
        if (action == nullptr)
        {
            fPlayerHost().fShowNotification(mPlayer, cTitle, std::string(), 0);
        }
        else if (!action->isCompleted || fDevSwitch(gAlwaysShowSwitch))
        {
            fPlayerHost().fShowNotification(mPlayer, cTitle, action->name.getUtf8(), action->value);
        }
    }
    // Faked actions end here, neither sent nor recorded, so the same action shows its notification
    // again next time.
    if (fFakeActions())
    {
        return;
    }
    // All the ids go out, including those skipped above: the record governs what is shown, not
    // what is sent.
    mRewards->fCompleteActions(ids, count);
    record.fAddReward(ids, count);
}

// Hands out what was bought but not yet redeemed, by the counts in the profile. Running it again
// on the same list hands out nothing twice, because each redemption raises the count that the next
// run subtracts.
void tPlayerOnline::fRedeemOrviaRewards()
{
    if (!mRewards)
    {
        return;
    }
    tPlatformRewardRecord& record = mPlayer.fGetUserProfile()->mPlatformRewards;
    // Redeeming reaches the profile and the UI only; the list itself stays as it is meanwhile.
    const Online::tOrviaRewardsPtr rewards = mRewards;
    bool anyRedeemed = false;
    for (const avuservices::OrviaReward& reward : rewards->mRewards)
    {
        if (reward.rewardType != cRedeemableReward || !reward.isOwned)
        {
            continue;
        }
        // With 5 bought and 3 recorded, 2 are due. A record above the bought count gives a
        // negative number, and the loop below does not run.
        Ekr::s64 due =
            static_cast<Ekr::s64>(reward.quantityPurchased) - record.fActionCount(fIdOf(reward.id));
        // The switch raises zero or a negative count to one, so an owned reward is redeemed again
        // with each list; two or more are left as they are.
        if (fDevSwitch(gAlwaysRedeemSwitch) && due < 2)
        {
            due = 1;
        }
        // With 100 due, 64 are redeemed now, and the recorded count leaves 36 for the next list.
        due = std::min(due, cMaxRedemptionsPerList);
        for (Ekr::s64 i = 0; i < due; ++i)
        {
            fRedeemOrviaReward(reward);
        }
        if (due > 0)
        {
            anyRedeemed = true;
            fPlayerHost().fRaiseUIEvent("OnOrviaRewardChanged", mPlayer);
        }
    }
    // The counts redeemed are what keeps a reward from being handed out again at the next start.
    if (anyRedeemed)
    {
        mPlayer.fSaveProfile();
    }
}

void tPlayerOnline::fRedeemOrviaReward(const avuservices::OrviaReward& reward)
{
    fPlayerHost().fShowNotification(mPlayer, "Orvia_RewardRedeemed", reward.name.getUtf8(), 0);
    tPlatformRewardRecord& record = mPlayer.fGetUserProfile()->mPlatformRewards;
    const Ekr::tStringPtr id = fIdOf(reward.id);
    // Counted once per call, since fRedeemOrviaRewards calls this once for each copy due.
    record.fIncrementActionCount(id);
    // The store's offers that the reward names are granted inside the award's transaction.
    tProfileEventLog& events = mPlayer.fHeroHost().fEvents();
    // The returned handle ties the commit below to this award, so the two must stay a pair around
    // the grant; an early return between them would leave the transaction open.
    const Ekr::u32 award =
        events.fOpenWalletTransaction("Vector_Award", "Location_Orvia", 1, mPlayer.fSessionTotalTime());
    mPlayer.fStoreCustomer().fGrantRewardOffers(id);
    events.fCommitWalletTransaction(award);
}

// Returns -1 both without a bound user and for a reward that the list lacks, so a caller must test
// for a negative number before showing a price.
Ekr::s32 tPlayerOnline::fGetOrviaRewardCost(std::string_view rewardId) const
{
    if (!mRewards)
    {
        return -1;
    }
    for (const avuservices::OrviaReward& reward : mRewards->mRewards)
    {
        if (rewardId == std::string_view(reward.id.getUtf8()))
        {
            return reward.value;
        }
    }
    return -1;
}

// The answer is returned unchanged after any message box, so the caller can still tell the cases
// apart but need not report them.
Ekr::u32 tPlayerOnline::fHandleOrviaAction(const Ekr::tStringPtr& item)
{
    // The bridge answers 0 or 3 today; 4 (also fine) and 1 (no internet) are the platform's
    // other answers the player knows.
    constexpr Ekr::u32 cOverlayAlsoFine = 4;
    constexpr Ekr::u32 cOverlayNeedsInternet = 1;
    const Ekr::u32 answer = Online::fShowOrviaOverlay(item);
    if (answer == cOverlayNeedsInternet)
    {
        fPlayerHost().fShowMessageBox("NeedPlatformInternet_Header", "NeedPlatformInternet_Msg");
    }
    else if (answer != Online::cOrviaOverlaySucceeded && answer != cOverlayAlsoFine)
    {
        fPlayerHost().fShowMessageBox("Orvia_OpenFailure_Header", "Orvia_OpenFailure_Msg");
    }
    return answer;
}

// Telemetry ---------------------------------------------------------------------------------------

void tPlayerOnline::fPushMessageShownEvent(const Ekr::tStringPtr& key)
{
    // Telemetry exists only while a user is bound; an event raised without one is dropped and not
    // kept for later.
    if (mTelemetry)
    {
        mTelemetry->fMessageShown(key, mPlayer.fSessionTotalTime());
    }
}

void tPlayerOnline::fPushMessageActionEvent(const Ekr::tStringPtr& key)
{
    if (mTelemetry)
    {
        mTelemetry->fMessageAction(key, mPlayer.fSessionTotalTime());
    }
}

void tPlayerOnline::fReportGameResult(const Online::tGameResultRecord& record)
{
    if (mTelemetry)
    {
        mTelemetry->fReportGameResult(record);
    }
}

void tPlayerOnline::fOpenTransaction(const std::string& vector, const std::string& location,
                                     Ekr::u32 isComplete, Ekr::f32 sessionTime)
{
    if (!mTelemetry)
    {
        return;
    }
    // Each transaction gets a new id here. The items and currency that follow name no transaction,
    // so they must arrive between this call and fEndTransaction.
    Online::tWalletTransaction transaction;
    transaction.mTransactionId = Online::tTelemetry::fNextTransactionId();
    transaction.mVector = Ekr::tStringPtr(vector.c_str());
    transaction.mLocation = Ekr::tStringPtr(location.c_str());
    transaction.mIsComplete = isComplete;
    transaction.mPlayTime = sessionTime;
    mTelemetry->fBeginTransaction(transaction);
}

void tPlayerOnline::fEndTransaction(bool committed)
{
    if (!mTelemetry)
    {
        return;
    }
    // A transaction that was not committed is cancelled instead of ended, so the items gathered
    // for it are not reported as received.
    if (committed)
    {
        mTelemetry->fEndTransaction(1);
    }
    else
    {
        mTelemetry->fCancelTransaction();
    }
}

void tPlayerOnline::fAddItem(const std::string& type, const std::string& sku)
{
    if (mTelemetry)
    {
        mTelemetry->fAddTransactionItem({Ekr::tStringPtr(type.c_str()), Ekr::tStringPtr(sku.c_str()), 1});
    }
}

void tPlayerOnline::fAddSoftCurrency(Ekr::s32 amount)
{
    if (mTelemetry)
    {
        mTelemetry->fAddSoftCurrency(amount);
    }
}
void tPlayerOnline::fPostToWall(const std::string& messageKey, const std::string& subtype,
                                const std::vector<tProfileEventLog::tFeedValue>& values)
{
    // The feed cache says why it did not send a post; a post refused before it (no key or
    // subtype) is said here.
    const Ekr::u32 failuresBefore = mPostFailures;
    // The count of failures tells who refused the post. If it went from 4 to 5 during the call,
    // fOnPostFailed has already logged the reason; if it is still 4, the post never got as far as
    // the feed cache and the line below is its only trace. Without a social feed nothing is posted
    // or logged.
    if (mSocialFeed &&
        mSocialFeed->fPostToWall(Ekr::tStringPtr(messageKey), Ekr::tStringPtr(subtype), values) == 0 &&
        mPostFailures == failuresBefore)
    {
        Ekr::fLogPrint(cClientLogGroup, "online services: player %s's wall post %s was refused\n",
                       mPlayer.fName().fCStr(), messageKey.c_str());
    }
}
} // namespace Gav

// The player's side of the platform's actions and rewards and of its telemetry: the profile
// settled with the platform's lists, notifications, redemptions, the overlay, the wallet
// transactions of the hero progress and the web server's follow-ups. The online layer runs
// without a services server: requests are refused at once, so only the player's side is seen.

#include "ContentDepot.hpp"
#include "game/online/OnlineServices.hpp"
#include "game/online/Orvia.hpp"
#include "game/online/tClan.hpp"
#include "game/player/tBoxStore_test.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"
#include "game/player/tPlayerOnline.hpp"
#include "game/player/tPlayerStore.hpp"
#include "platform/orvia/Orvia.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/web/tHttpSystem.hpp"
#include "game/profile/tUserProfile.hpp"
#include "game/webbackend/client/tClient.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Gav
{
namespace
{
class tOrviaHost final : public tPlayerHost
{
public:
    tOrviaHost() = default;
    // Answers while it lives.
    tScoped mInstalled{*this};
    tOrviaHost(const tOrviaHost&) = delete;
    tOrviaHost& operator=(const tOrviaHost&) = delete;

    Ekr::s32 fShowNotification(tPlayer&, const char* title, const std::string& description,
                               Ekr::s32 value) const override
    {
        mNotes.push_back(std::string(title) + "|" + description + "|" + std::to_string(value));
        return 1;
    }
    void fShowMessageBox(const char* title, const char* text) const override
    {
        mBoxes.push_back(std::string(title) + "/" + text);
    }
    void fRaiseUIEvent(const char* event, tPlayer&) const override { mEvents.push_back(event); }
    bool fHasNonMatchingOrviaId() const override { return mOtherAccount; }
    void fReloadStoreTables(tPlayer&) const override { ++mStoreReloads; }

    mutable std::vector<std::string> mNotes;
    mutable std::vector<std::string> mBoxes;
    mutable std::vector<std::string> mEvents;
    mutable unsigned mStoreReloads = 0;
    bool mOtherAccount = false;
};

avuservices::OrviaAction fAction(const char* id, bool completed, Ekr::s32 value = 10)
{
    avuservices::OrviaAction action;
    action.id = avuservices::String(id);
    action.name = avuservices::String((std::string("Action ") + id).c_str());
    action.value = value;
    action.isCompleted = completed;
    return action;
}

avuservices::OrviaReward fReward(const char* id, bool owned, Ekr::s32 bought, Ekr::s32 kind = 1)
{
    avuservices::OrviaReward reward;
    reward.id = avuservices::String(id);
    reward.name = avuservices::String((std::string("Reward ") + id).c_str());
    reward.value = 500;
    reward.isOwned = owned;
    reward.quantityPurchased = bought;
    reward.rewardType = kind;
    return reward;
}

class PlayerOrvia : public Ekr::Testing::tContentDepot
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Online::fInitializeOnlineServices("3c61f0a4-5b2e-4d87-9a0c-17e4b6d2f953", "1.0", 0));
        Ekr::tUserInfo info;
        info.mIsLocal = 1;
        info.mSignInState = Ekr::SIGN_IN_ONLINE;
        mPlayer = tPlayerPtr(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(info))));
        ASSERT_NE(mPlayer->fOnline().fRewards(), nullptr);
    }
    void TearDown() override
    {
        // Every facade goes before the library does.
        mPlayer.fRelease();
        Platform::Orvia::Test::fConfigure(Platform::Orvia::Test::tSettings());
        Online::fResetOrviaRecord();
        Online::fWaitForOnlineServices();
    }

    Online::tOrviaRewards& fRewards() { return *mPlayer->fOnline().fRewards(); }
    tPlatformRewardRecord& fRecord() { return mPlayer->fGetUserProfile()->mPlatformRewards; }
    std::vector<std::string> fCompleted()
    {
        std::vector<std::string> ids;
        for (const Ekr::tStringPtr& id : fRecord().mCompletedActions)
        {
            ids.emplace_back(id.fView());
        }
        return ids;
    }
    Ekr::u32 fRedeemed(const char* id)
    {
        for (const tPlatformReward& reward : fRecord().mRewards)
        {
            if (reward.mId == Ekr::tStringPtr(id))
            {
                return reward.mRedeemed;
            }
        }
        return 0;
    }

    tOrviaHost mHost;
    tPlayerPtr mPlayer;
};

// A changed action list records what the platform completed and the profile did not; one the
// profile holds and the platform does not is completed again, not recorded twice. Nothing
// happens while the profile belongs to another platform account.
TEST_F(PlayerOrvia, TheActionListIsSettledWithTheProfile)
{
    fRecord().mCompletedActions = {Ekr::tStringPtr("held")};
    fRewards().mActions = {fAction("held", false), fAction("platform", true), fAction("open", false)};
    mHost.mOtherAccount = true;
    fRewards().mActionsChangedSignal.fFire(&fRewards());
    EXPECT_EQ(fCompleted(), std::vector<std::string>{"held"}) << "another account's profile";
    mHost.mOtherAccount = false;
    fRewards().mActionsChangedSignal.fFire(&fRewards());
    EXPECT_EQ(fCompleted(), (std::vector<std::string>{"held", "platform"}));
    EXPECT_TRUE(mHost.mNotes.empty()) << "settling shows nothing";
}

// The game's completions show a notification for each id the profile does not hold (an unknown
// id by the title alone), then are recorded; "Orvia_Notifications_AlwaysShow" shows known ones
// already held too, and "Orvia_Actions_DoFake" shows without recording.
TEST_F(PlayerOrvia, CompletedActionsAreNotifiedAndRecorded)
{
    fRecord().mCompletedActions = {Ekr::tStringPtr("done")};
    fRewards().mActions = {fAction("known", false, 25), fAction("done", true, 5)};
    const Ekr::tStringPtr ids[] = {Ekr::tStringPtr("known"), Ekr::tStringPtr("stranger"),
                                   Ekr::tStringPtr("done")};
    {
        Ekr::tScopedDevVar fake("Orvia_Actions_DoFake", "true");
        mPlayer->fOnline().fCompleteOrviaActions(ids, 3);
        EXPECT_EQ(fCompleted(), std::vector<std::string>{"done"}) << "a fake completion records nothing";
    }
    EXPECT_EQ(mHost.mNotes,
              (std::vector<std::string>{"Orvia_ActionComplete|Action known|25", "Orvia_ActionComplete||0"}));
    mHost.mNotes.clear();
    mPlayer->fOnline().fCompleteOrviaActions(ids, 3);
    EXPECT_EQ(mHost.mNotes.size(), 2u);
    EXPECT_EQ(fCompleted(), (std::vector<std::string>{"done", "known", "stranger"}));

    mHost.mNotes.clear();
    mPlayer->fOnline().fCompleteOrviaActions(ids, 3);
    EXPECT_TRUE(mHost.mNotes.empty()) << "every id is held now";
    Ekr::tScopedDevVar always("Orvia_Notifications_AlwaysShow", "true");
    mPlayer->fOnline().fCompleteOrviaActions(ids, 3);
    EXPECT_EQ(mHost.mNotes,
              (std::vector<std::string>{"Orvia_ActionComplete|Action known|25", "Orvia_ActionComplete||0",
                                        "Orvia_ActionComplete|Action done|5"}));
    EXPECT_EQ(fCompleted().size(), 3u) << "recorded once each";
}

// A level's platform action reaches the profile through the player.
TEST_F(PlayerOrvia, TheLevelsActionIsCompletedThroughThePlayer)
{
    mPlayer->fCompleteOrviaAction(Ekr::tStringPtr("ACTION_7"));
    mPlayer->fCompleteOrviaAction(Ekr::tStringPtr());
    EXPECT_EQ(fCompleted(), std::vector<std::string>{"ACTION_7"});
    EXPECT_EQ(mHost.mNotes, std::vector<std::string>{"Orvia_ActionComplete||0"});
}

// Owned rewards of kind 1 are redeemed as often as they were bought beyond the profile's count,
// each with a notification and an award transaction from the platform client; one UI event
// follows each reward redeemed. "Orvia_Rewards_AlwaysRedeem" redeems a settled one once more.
TEST_F(PlayerOrvia, BoughtRewardsAreRedeemedOnceEach)
{
    fRecord().mRewards = {{1, Ekr::tStringPtr("thrice")}, {1, Ekr::tStringPtr("once")}};
    fRewards().mRewards = {fReward("thrice", true, 3), fReward("unowned", false, 2),
                           fReward("other kind", true, 2, 2), fReward("once", true, 1),
                           fReward("new", true, 1)};
    mPlayer->fHeroHost().fEvents().fClear();
    mHost.mEvents.clear();
    const Ekr::u32 saves = mPlayer->mProfileSaves;
    fRewards().mRewardsChangedSignal.fFire(&fRewards());
    EXPECT_EQ(mPlayer->mProfileSaves, saves + 1) << "the counts are saved once for the list";
    EXPECT_EQ(fRedeemed("thrice"), 3u);
    EXPECT_EQ(fRedeemed("once"), 1u);
    EXPECT_EQ(fRedeemed("new"), 1u);
    EXPECT_EQ(fRedeemed("unowned"), 0u);
    EXPECT_EQ(fRedeemed("other kind"), 0u);
    EXPECT_EQ(mHost.mNotes, (std::vector<std::string>{"Orvia_RewardRedeemed|Reward thrice|0",
                                                      "Orvia_RewardRedeemed|Reward thrice|0",
                                                      "Orvia_RewardRedeemed|Reward new|0"}));
    EXPECT_EQ(mHost.mEvents, (std::vector<std::string>{"OnOrviaRewardChanged", "OnOrviaRewardChanged"}));
    const std::vector<std::string>& events = mPlayer->fHeroHost().fEvents().fEvents();
    ASSERT_EQ(events.size(), 6u);
    for (Ekr::u32 i = 0; i < events.size(); i += 2)
    {
        EXPECT_NE(events[i].find(" Vector_Award Location_Orvia 1 "), std::string::npos) << events[i];
        EXPECT_EQ(events[i + 1].rfind("wallet commit ", 0), 0u) << events[i + 1];
    }
    EXPECT_EQ(mPlayer->fOnline().fTelemetry()->fOpenTransactionCount(), 0u);

    mHost.mNotes.clear();
    fRewards().mRewardsChangedSignal.fFire(&fRewards());
    EXPECT_TRUE(mHost.mNotes.empty()) << "nothing left to redeem";
    EXPECT_EQ(mPlayer->mProfileSaves, saves + 1) << "nothing to save";
    Ekr::tScopedDevVar always("Orvia_Rewards_AlwaysRedeem", "true");
    fRewards().mRewardsChangedSignal.fFire(&fRewards());
    EXPECT_EQ(fRedeemed("thrice"), 4u);
    EXPECT_EQ(fRedeemed("once"), 2u);
    EXPECT_EQ(fRedeemed("unowned"), 0u);
}

// A count bought that the services lie about is redeemed a bounded number of times a list.
TEST_F(PlayerOrvia, AHugeCountBoughtIsRedeemedInBoundedSteps)
{
    fRewards().mRewards = {fReward("flood", true, 2147483647)};
    fRewards().mRewardsChangedSignal.fFire(&fRewards());
    const Ekr::u32 first = fRedeemed("flood");
    EXPECT_GT(first, 0u);
    EXPECT_LE(first, 1000u);
    fRewards().mRewardsChangedSignal.fFire(&fRewards());
    EXPECT_EQ(fRedeemed("flood"), 2 * first) << "the rest comes with the next lists";
}

// The UI prices a reward by its id and opens the overlay; a failed overlay shows the failure box.
TEST_F(PlayerOrvia, TheUiPricesRewardsAndOpensTheOverlay)
{
    fRewards().mRewards = {fReward("r1", true, 1)};
    EXPECT_EQ(mPlayer->fOnline().fGetOrviaRewardCost("r1"), 500);
    EXPECT_EQ(mPlayer->fOnline().fGetOrviaRewardCost("R1"), -1);
    EXPECT_EQ(mPlayer->fOnline().fHandleOrviaAction(Ekr::tStringPtr("r1")), Online::cOrviaOverlayFailed);
    EXPECT_EQ(mHost.mBoxes, std::vector<std::string>{"Orvia_OpenFailure_Header/Orvia_OpenFailure_Msg"});
    Platform::Orvia::Test::tSettings settings;
    settings.mRunning = true;
    settings.mAccountId = "account-1";
    Platform::Orvia::Test::fConfigure(settings);
    Online::fStartOrvia();
    mHost.mBoxes.clear();
    EXPECT_EQ(mPlayer->fOnline().fHandleOrviaAction(Ekr::tStringPtr("r1")), Online::cOrviaOverlaySucceeded);
    EXPECT_TRUE(mHost.mBoxes.empty());
}

// The hero progress's wallet transactions open, fill and close the user's telemetry
// transactions, nested as they come.
TEST_F(PlayerOrvia, WalletTransactionsReachTheTelemetry)
{
    tProfileEventLog& events = mPlayer->fHeroHost().fEvents();
    const Online::tTelemetry& telemetry = *mPlayer->fOnline().fTelemetry();
    const Ekr::u32 award = events.fOpenWalletTransaction("Vector_Award", "Location_InGame", 1, 3.0f);
    const Ekr::u32 purchase = events.fOpenWalletTransaction("Vector_Purchase", "Location_Store", 1, 3.0f);
    EXPECT_EQ(telemetry.fOpenTransactionCount(), 2u);
    events.fAddSoftCurrency(-20);
    events.fPostItem("WalletItemType_HeroUnlock", "hero_p0_item");
    events.fCommitWalletTransaction(purchase);
    EXPECT_EQ(telemetry.fOpenTransactionCount(), 1u);
    events.fCancelWalletTransaction(award);
    EXPECT_EQ(telemetry.fOpenTransactionCount(), 0u);
}

// A token purchase ends with the offer's platform actions completed (notified and recorded)
// and the offer posted to the player's feed under its name.
TEST_F(PlayerOrvia, APurchaseCompletesItsActionsAndPostsTheOffer)
{
    StoreClock::fSet([] { return Ekr::s64(Testing::cBoxStoreNow); });
    fWriteTable("DataTables/Store.tabb", Testing::cBoxStore);
    const Ekr::tResourcePtr file = fQuery("DataTables/Store.tab");
    ASSERT_TRUE(file && fLoad(file));
    tUserProfile& profile = *mPlayer->fGetUserProfile();
    profile.fAddHeroRecord(Ekr::tStringPtr("USA"));
    profile.fAddTokens(10);
    mPlayer->fStoreCustomer().fLoadStoreTables(file);
    fRewards().mActions = {fAction("buy_box", false, 15)};
    mPlayer->fHeroHost().fEvents().fClear();

    ASSERT_TRUE(mPlayer->fStoreCustomer().fPurchaseStoreOfferByID(Ekr::tStringPtr("Box")));
    EXPECT_EQ(profile.fTokens(), 0u);
    EXPECT_EQ(mHost.mNotes, std::vector<std::string>{"Orvia_ActionComplete|Action buy_box|15"});
    EXPECT_EQ(fCompleted(), std::vector<std::string>{"buy_box"});
    const std::vector<std::string>& events = mPlayer->fHeroHost().fEvents().fEvents();
    const std::string post = "feed Store SocialFeed_OfferFullfilled OfferName=Offer_Box";
    EXPECT_NE(std::find(events.begin(), events.end(), post), events.end());
    StoreClock::fSet({});
}

// Pointing the web client at a server loads the store's tables again and asks for the clan.
TEST_F(PlayerOrvia, AChosenWebServerReloadsTheStoreAndAsksForTheClan)
{
    const Client::tClanPtr clan(new Client::tClan());
    mPlayer->fSetClan(clan);
    // The login's fallback chose a host already: the flags start over.
    tPlayerControlData::tConnectionFlags& flags = mPlayer->fConnectionFlags();
    flags = {};
    mPlayer->fOnline().fSetWebServer(Ekr::tStringPtr("backend.example"));
    EXPECT_EQ(mHost.mStoreReloads, 1u);
    EXPECT_EQ(flags.mKnown, 1u);
    EXPECT_EQ(flags.mConnected,
              mPlayer->fWebClient() != nullptr && mPlayer->fWebClient()->fConnection() ? 1u : 0u);
    EXPECT_EQ(clan->fQueuedRequests(),
              (std::vector<Client::tClan::tRequest>{{"GET", "/v1/game/clans/me?includemembers=true"}}));
}
// Either account switch forces the status; the one that forces "linked" wins. Without them a
// session not yet known is unknown.
TEST_F(PlayerOrvia, TheAccountStatusCanBeForced)
{
    EXPECT_EQ(mPlayer->fOnline().fGetOrviaAccountStatus(), tPlayerOnline::cOrviaAccountUnknown);
    {
        Ekr::tScopedDevVar unknown("Player_OrviaAccountUnknown_ForceTrue", "true");
        EXPECT_EQ(mPlayer->fOnline().fGetOrviaAccountStatus(), tPlayerOnline::cOrviaAccountUnknown);
        Ekr::tScopedDevVar linked("Player_HasOrviaAccount_ForceTrue", "true");
        EXPECT_EQ(mPlayer->fOnline().fGetOrviaAccountStatus(), tPlayerOnline::cOrviaAccountLinked);
    }
    Ekr::tScopedDevVar linked("Player_HasOrviaAccount_ForceTrue", "true");
    EXPECT_EQ(mPlayer->fOnline().fGetOrviaAccountStatus(), tPlayerOnline::cOrviaAccountLinked);
}

// The application parameters' "appServUrl" names the host by its "loadbalancerUrl": a value
// that is not JSON or lacks the member (or a failed request) leaves the profile's host in use;
// one that is not a bare host name is neither stored nor used, the configured host is.
TEST_F(PlayerOrvia, TheAppParametersNameOnlyBareHosts)
{
    Ekr::tScopedDevVar configured("GameClient_Steam_HostName_Production", "https://configured.example");
    Ekr::tScopedDevVar environment("GameClient_Environment", "Production");
    const Client::tClient* const client = mPlayer->fWebClient();
    ASSERT_NE(client, nullptr);
    tUserProfile& profile = *mPlayer->fGetUserProfile();
    struct tCase
    {
        const char* mName;
        bool mSucceeded;
        std::vector<std::pair<std::string, std::string>> mParameters;
        const char* mUrl;
        const char* mStored;
    };
    const tCase cases[] = {
        {"not JSON", true, {{"appServUrl", "stored?"}}, "https://stored.example", "stored.example"},
        {"no member", true, {{"appServUrl", R"({"other":"x.example"})"}}, "https://stored.example", "stored.example"},
        {"failed", false, {{"appServUrl", R"({"loadbalancerUrl":"x.example"})"}}, "https://stored.example",
         "stored.example"},
        {"a path", true, {{"appServUrl", R"({"loadbalancerUrl":"https://x/y"})"}}, "https://configured.example",
         "stored.example"},
        {"a port", true, {{"appServUrl", R"({"loadbalancerUrl":"h:1"})"}}, "https://configured.example",
         "stored.example"},
        {"credentials", true, {{"appServUrl", R"({"loadbalancerUrl":"me@h.example"})"}},
         "https://configured.example", "stored.example"},
        {"the first usable", true,
         {{"other", R"({"loadbalancerUrl":"no.example"})"},
          {"appServUrl", "[]"},
          {"appServUrl", R"({"loadbalancerUrl":"new.example"})"},
          {"appServUrl", R"({"loadbalancerUrl":"late.example"})"}},
         "https://new.example", "new.example"},
    };
    for (const tCase& c : cases)
    {
        profile.mBackendServer = Ekr::tStringPtr("stored.example");
        mPlayer->fOnline().fOnAppParameters(c.mSucceeded, c.mParameters);
        ASSERT_TRUE(client->fConnection()) << c.mName;
        EXPECT_EQ(client->fConnection()->mUrl.fView(), c.mUrl) << c.mName;
        EXPECT_EQ(profile.mBackendServer.fView(), c.mStored) << c.mName;
    }
    // A stored host that is not bare is not used either.
    profile.mBackendServer = Ekr::tStringPtr("http://old.example:80");
    mPlayer->fOnline().fOnAppParameters(false, {});
    EXPECT_EQ(client->fConnection()->mUrl.fView(), "https://configured.example");
}

TEST(PlayerOnlineHosts, BareHostNamesAreLettersDigitsHyphensAndDots)
{
    for (const char* bare : {"a", "backend.example.com", "x-1.example", "127.0.0.1"})
    {
        EXPECT_TRUE(tPlayerOnline::fIsBareHostName(bare)) << bare;
    }
    for (const char* other : {"", "https://x", "h:1", "x/y", "me@x", ".x", "x.", "a..b", "x y", "x?q", "[::1]"})
    {
        EXPECT_FALSE(tPlayerOnline::fIsBareHostName(other)) << other;
    }
    EXPECT_TRUE(tPlayerOnline::fIsBareHostName(std::string(253, 'a')));
    EXPECT_FALSE(tPlayerOnline::fIsBareHostName(std::string(254, 'a')));
}
} // namespace
} // namespace Gav

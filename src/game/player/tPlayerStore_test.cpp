// The player's store: bought through the player's UI functions, paid from its profile's tokens.

#include "ContentDepot.hpp"
#include "LoadedTable.hpp"
#include "game/player/script/PlayerFui.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"
#include "game/player/tPlayerStore.hpp"
#include "game/profile/tUserProfile.hpp"
#include "game/uidata/tHeroConfigInfo.hpp"
#include "game/uidata/tHeroRecord.hpp"
#include "game/webbackend/client/tWebBackendFixture_test.hpp"

#include "engine/base/debug/tLogCapture.hpp"
#include "engine/base/devvars/tDevMenu.hpp"
#include "engine/base/devvars/tDevVarBase.hpp"
#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/ui/tFuiDataStore.hpp"
#include "engine/user/tUser.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Gav
{
namespace
{
constexpr const char* cStoreClass = "class Gav::tPlayer of tPlayerStore_test";
// 2030-06-01, 00:00 UTC.
constexpr Ekr::s64 cJune = 1906502400;

// Two offers of one collection that give a pack of 500 tokens: one for 30 tokens, one sold on
// the platform store for 20 tokens whose price the backend has not told.
constexpr const char* cStoreSource = R"([table StoreOffers]
row | Name:s | TokenPrice:Int | SteamOfferId:BigInt | AvailableStart:dtu | AvailableEnd:dtu | OfferCollection:s | TokenPackProducts:s[]
Pack | Offer_Pack | 30 | | 2029-01-01 | 2031-01-01 | Main | Tokens500
Platform | Offer_Platform | 20 | 77 | 2029-01-01 | 2031-01-01 | Main | Tokens500

[table StoreOfferCollections]
row | Name:s | Sections:s
Main | Collection_Main | main

[table StoreBlindBoxProducts]
row | HeroIndex:s
Unused | USA

[table StoreTokenPackProducts]
row | Count:Int
Tokens500 | 500

[table StoreHeroUnlockProducts]
row | HeroIndex:s
Unused | USA
)";

class tMoneyHost final : public tPlayerHost
{
public:
    tMoneyHost() = default;
    tMoneyHost(const tMoneyHost&) = delete;
    tMoneyHost& operator=(const tMoneyHost&) = delete;
    void fRefreshMoneyDisplay() const override { ++mRefreshes; }
    tPlayer* fPrimaryPlayer() const override { return mPrimary; }
    void fRaiseUIEvent(const char* event, tPlayer&) const override { mEvents.emplace_back(event); }
    mutable Ekr::u32 mRefreshes = 0;
    tPlayer* mPrimary = nullptr;
    mutable std::vector<std::string> mEvents;
    tScoped mInstalled{*this};
};

class PlayerStore : public Ekr::Testing::tContentDepot
{
protected:
    void SetUp() override
    {
        fWriteTable("DataTables/Store.tabb", cStoreSource);
        mFile = fQuery("DataTables/Store.tab");
        ASSERT_TRUE(mFile && fLoad(mFile));
        StoreClock::fSet([] { return cJune; });
        tStore::fExportFuiInterface();
        PlayerFui::fAddMembers(Ekr::tFuiDataStore::fInstance().fRegisterClass(cStoreClass));
    }
    void TearDown() override { StoreClock::fSet({}); }

    // A signed-in local player (it has its user's web client, without a connection) holding
    // the tokens, its store loaded from the file.
    tPlayerPtr fPlayer(Ekr::u32 tokens)
    {
        Ekr::tUserInfo info;
        info.mIsLocal = 1;
        info.mSignInState = Ekr::SIGN_IN_ONLINE;
        const tPlayerPtr player(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(info))));
        player->fGetUserProfile()->fAddTokens(static_cast<Ekr::s32>(tokens));
        player->fGetUserProfile()->fUpdateSilverTokens();
        player->fStoreCustomer().fLoadStoreTables(mFile);
        return player;
    }

    static Ekr::s32 fBuy(tPlayer& player, const char* function, Ekr::tFuiFunctionArgs args)
    {
        Ekr::tDataStoreObject object;
        object.mInstance = &player;
        object.mClass = Ekr::tFuiDataStore::fInstance().fFindClass(cStoreClass);
        Ekr::tDataStoreResult result;
        EXPECT_TRUE(Ekr::tFuiDataStore::fRequest(object, function, Ekr::tDataStoreResult::cInt, std::move(args),
                                                 result))
            << function;
        return result.mInt;
    }

    tMoneyHost mHost;
    Ekr::tResourcePtr mFile;
};

// A token purchase takes the price from the profile and grants the pack (its tokens shown at
// once); an unknown platform price or too few tokens take and grant nothing. Both UI forms
// buy the same way; a collection or offer index out of range buys nothing.
TEST_F(PlayerStore, TheUiBuysOffersForTokensThroughTheProfile)
{
    struct tCase
    {
        const char* mWhat;
        Ekr::u32 mTokens;
        const char* mFunction;
        Ekr::tFuiFunctionArgs mArgs;
        Ekr::s32 mAnswer;
        Ekr::u32 mTokensAfter;
        bool mHasPurchase;
        bool mSucceeded;
    };
    const std::vector<tCase> cases = {
        {"by key", 100, "purchaseStoreOfferByID", {Ekr::tFuiArgument{"Pack"}}, 1, 100 - 30 + 500, true, true},
        {"by place", 100, "purchaseStoreOffer", {Ekr::tFuiArgument{0}, Ekr::tFuiArgument{0}}, 1, 570, true, true},
        {"exact price", 30, "purchaseStoreOfferByID", {Ekr::tFuiArgument{"Pack"}}, 1, 500, true, true},
        {"too few tokens", 29, "purchaseStoreOfferByID", {Ekr::tFuiArgument{"Pack"}}, 0, 29, true, false},
        {"unknown price", 100, "purchaseStoreOfferByID", {Ekr::tFuiArgument{"Platform"}}, 0, 100, true, false},
        {"unknown key", 100, "purchaseStoreOfferByID", {Ekr::tFuiArgument{"Nothing"}}, 0, 100, false, false},
        {"offer past the end", 100, "purchaseStoreOffer", {Ekr::tFuiArgument{0}, Ekr::tFuiArgument{2}}, 0, 100, false,
         false},
        {"no such collection", 100, "purchaseStoreOffer", {Ekr::tFuiArgument{1}, Ekr::tFuiArgument{0}}, 0, 100, false,
         false},
    };
    for (const tCase& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        mHost.mRefreshes = 0;
        const tPlayerPtr player = fPlayer(c.mTokens);
        ASSERT_EQ(player->fStore()->fOfferCollectionCount(), 1);
        EXPECT_EQ(fBuy(*player, c.mFunction, c.mArgs), c.mAnswer);
        const tUserProfile& profile = *player->fGetUserProfile();
        EXPECT_EQ(profile.fTokens(), c.mTokensAfter);
        // The pack's grant makes the shown count follow the balance and refreshes the display.
        EXPECT_EQ(profile.fOriginalTokens(), c.mSucceeded ? c.mTokensAfter : c.mTokens);
        EXPECT_EQ(mHost.mRefreshes != 0, c.mSucceeded);
        const tStorePurchase* const purchase = player->fStore()->fCurrentPurchase();
        ASSERT_EQ(purchase != nullptr, c.mHasPurchase);
        if (purchase != nullptr)
        {
            EXPECT_TRUE(purchase->fIsFinished());
            EXPECT_EQ(purchase->fIsSuccessful(), c.mSucceeded);
        }
    }
}

// The collections the player itself walks: blind boxes by hero and kind, hero offers of heroes
// not unlocked, and offers (with equipment rows) a platform reward names.
constexpr const char* cRewardStoreSource = R"([table StoreOffers]
row | Name:s | TokenPrice:Int | AvailableStart:dtu | AvailableEnd:dtu | OfferCollection:s | OrviaRewardId:s | HeroIndex:s | BlindBoxProducts:s[] | TokenPackProducts:s[]
BoxBig | Offer_BoxBig | 10 | 2029-01-01 | 2031-01-01 | boxes | | | BigUSA |
BoxSmall | Offer_BoxSmall | 10 | 2029-01-01 | 2031-01-01 | boxes | | | SmallUSA |
HeroUSA | Offer_HeroUSA | 500 | 2029-01-01 | 2031-01-01 | heroes | | USA | |
HeroGER | Offer_HeroGER | 500 | 2029-01-01 | 2031-01-01 | heroes | | GER | |
HeroGone | Offer_HeroGone | 500 | 2029-01-01 | 2030-01-01 | heroes | | JPN | |
Gift | Offer_Gift | -1 | 2029-01-01 | 2031-01-01 | Main | r7 | | | Tokens500
Gift2 | Offer_Gift2 | -1 | 2029-01-01 | 2031-01-01 | boxes | r7 | | | Tokens500
Other | Offer_Other | -1 | 2029-01-01 | 2031-01-01 | Main | r8 | | | Tokens500

[table StoreOfferCollections]
row | Name:s | Sections:s
Main | Collection_Main | main
boxes | Collection_Boxes | boxes
heroes | Collection_Heroes | heroes

[table StoreBlindBoxProducts]
row | HeroIndex:s | BoxSize:s | BoxEkrmlPath:f | SpecificRewards:ForeignKeyArray
BigUSA | USA | Overstuffed | boxes/big.ekrml | x, Vehicles, Tank
SmallUSA | USA | Regular | boxes/small.ekrml | x, Vehicles, Jeep; x, Vehicles, NoRow

[table StoreTokenPackProducts]
row | Count:Int
Tokens500 | 500

[table StoreHeroUnlockProducts]
row | HeroIndex:s
Unused | USA
)";

// The hero's own data: vehicles for the boxes, and equipment whose column 13 names a reward.
constexpr const char* cHeroData = "[table Vehicles]\nrow | Cost:n\nJeep | 5\nTank | 9\n"
                                  "[table e0]\nrow | c0:n | c1:n | c2:n | c3:n | c4:n | c5:n | c6:n | c7:n | c8:n | "
                                  "c9:n | c10:n | c11:n | c12:n | Reward:s\n"
                                  "Helmet | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | r7\n"
                                  "Boots | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | 0 | r8\n";

class PlayerStoreRewards : public PlayerStore
{
protected:
    void SetUp() override
    {
        PlayerStore::SetUp();
        fWriteTable("DataTables/RewardStore.tabb", cRewardStoreSource);
        mFile = fQuery("DataTables/RewardStore.tab");
        ASSERT_TRUE(mFile && fLoad(mFile));
        ASSERT_TRUE(mHeroData.fOk()) << mHeroData.fError();
        mPlayer = fPlayer(0);
        tUserProfile& profile = *mPlayer->fGetUserProfile();
        mHero = &profile.fAddHeroRecord(Ekr::tStringPtr("USA"));
        mHero->fConfig().fSetDataFile(&mHeroData.fFile());
        mHero->mFlags |= 1u;
        profile.fSetSelectedHeroKey(Ekr::tStringPtr("USA"));
    }
    void TearDown() override
    {
        mPlayer.fRelease();
        PlayerStore::TearDown();
    }
    static std::vector<std::string> fKeys(const std::vector<tStoreOffer*>& offers)
    {
        std::vector<std::string> keys;
        for (const tStoreOffer* offer : offers)
        {
            keys.emplace_back(offer->fRowName().fView());
        }
        return keys;
    }

    Ekr::Testing::tLoadedTable mHeroData{cHeroData};
    tPlayerPtr mPlayer;
    tHeroRecord* mHero = nullptr;
};

// A box is the current hero's of the kind asked for; its usable fixed rewards join the reward
// list, which answers null at and past its count. No current hero or no such kind: nothing.
TEST_F(PlayerStoreRewards, BlindBoxesOfTheCurrentHeroFillTheRewardList)
{
    tPlayerStore& store = mPlayer->fStoreCustomer();
    store.fGrantBlindBox(Ekr::tStringPtr("Regular"));
    ASSERT_EQ(store.fBlindBoxRewardCount(), 1u) << "the row the hero lacks is skipped";
    EXPECT_EQ(store.fBlindBoxReward(0)->mKey, Ekr::tStringPtr("Jeep"));
    EXPECT_EQ(store.fBlindBoxReward(1), nullptr);
    store.fGrantBlindBox(Ekr::tStringPtr("Overstuffed"));
    ASSERT_EQ(store.fBlindBoxRewardCount(), 2u);
    EXPECT_EQ(store.fBlindBoxReward(1)->mKey, Ekr::tStringPtr("Tank"));
    EXPECT_EQ(store.fBlindBoxReward(2), nullptr);
    // Each opened box is kept with its scene and what it gave, in the order opened.
    const std::vector<tPlayerStore::tOpenedBox>& opened = store.fOpenedBoxes();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].mScene, Ekr::tFilePathPtr("boxes/small.ekrml"));
    ASSERT_FALSE(opened[0].mRewards.empty());
    EXPECT_EQ(opened[0].mRewards[0].mRow, Ekr::tStringPtr("Jeep"));
    EXPECT_EQ(opened[1].mScene, Ekr::tFilePathPtr("boxes/big.ekrml"));
    ASSERT_FALSE(opened[1].mRewards.empty());
    EXPECT_EQ(opened[1].mRewards[0].mRow, Ekr::tStringPtr("Tank"));

    // The UI's view of the list: the record's key, null at the count and for a negative index.
    Ekr::tDataStoreObject player;
    player.mInstance = mPlayer.fGetRawPtr();
    player.mClass = Ekr::tFuiDataStore::fInstance().fFindClass(cStoreClass);
    const auto uiReward = [&](Ekr::s32 index)
    {
        Ekr::tDataStoreResult result;
        EXPECT_TRUE(Ekr::tFuiDataStore::fRequest(player, "blindBoxReward", Ekr::tDataStoreResult::cObject,
                                                 {Ekr::tFuiArgument{index}}, result));
        return result.mObject;
    };
    const Ekr::tDataStoreObject first = uiReward(1);
    ASSERT_NE(first.mInstance, nullptr);
    Ekr::tDataStoreResult key;
    EXPECT_TRUE(Ekr::tFuiDataStore::fRequest(first, "key", Ekr::tDataStoreResult::cString, {}, key));
    EXPECT_EQ(key.mString, "Tank");
    EXPECT_EQ(uiReward(2).mInstance, nullptr);
    EXPECT_EQ(uiReward(-1).mInstance, nullptr);

    store.fClearBlindBoxRewards();
    store.fGrantBlindBox(Ekr::tStringPtr("Huge"));
    mPlayer->fGetUserProfile()->fSetSelectedHeroKey(Ekr::tStringPtr());
    store.fGrantBlindBox(Ekr::tStringPtr("Regular"));
    EXPECT_EQ(store.fBlindBoxRewardCount(), 0u);
    EXPECT_EQ(store.fBlindBoxReward(0), nullptr);
}

// Only available hero offers whose hero the player has not unlocked.
TEST_F(PlayerStoreRewards, LockedHeroOffersAreVisited)
{
    std::vector<tStoreOffer*> visited;
    mPlayer->fStoreCustomer().fForEachLockedHeroOffer([&](tStoreOffer& offer) { visited.push_back(&offer); });
    EXPECT_EQ(fKeys(visited), std::vector<std::string>{"HeroGER"});
}

// The debug menu's boxes: the current hero's regular box, or the overstuffed one with the box
// switch; then the UI hears of the rewards and the profile is saved. Unlocking every item
// reaches the hero's equipment.
TEST_F(PlayerStoreRewards, TheDebugBoxCommandsGrantAndUnlock)
{
    mHost.mPrimary = mPlayer.fGetRawPtr();
    const auto run = [](const char* name)
    {
        Ekr::tDevVarBase* const command = Ekr::tDevMenu::fInstance().fFindVariable(name);
        ASSERT_NE(command, nullptr) << name;
        command->fSetFromText("");
    };
    tPlayerStore& store = mPlayer->fStoreCustomer();
    const Ekr::u32 saves = mPlayer->mProfileSaves;
    mHost.mEvents.clear();
    run("AAACheats_BlindBoxReward");
    {
        Ekr::tScopedDevVar big("AAACheats_BlindBoxType", "true");
        run("AAACheats_BlindBoxReward");
    }
    ASSERT_EQ(store.fBlindBoxRewardCount(), 2u);
    EXPECT_EQ(store.fBlindBoxReward(0)->mKey, Ekr::tStringPtr("Jeep"));
    EXPECT_EQ(store.fBlindBoxReward(1)->mKey, Ekr::tStringPtr("Tank"));
    EXPECT_EQ(mHost.mEvents, (std::vector<std::string>{"OnOrviaRewardChanged", "OnOrviaRewardChanged"}));
    EXPECT_EQ(mPlayer->mProfileSaves, saves + 2);

    EXPECT_FALSE(mHero->fIsItemUnlocked(Ekr::tStringPtr("e0"), Ekr::tStringPtr("Boots")));
    run("AAACheats_BlindBoxUnlockAll");
    EXPECT_TRUE(mHero->fIsItemUnlocked(Ekr::tStringPtr("e0"), Ekr::tStringPtr("Boots")));
    EXPECT_EQ(mHost.mEvents.size(), 3u);
    mHost.mPrimary = nullptr;
}

// A redeemed reward grants every offer that names it, in every collection, and unlocks the
// equipment rows that name it.
TEST_F(PlayerStoreRewards, ARewardGrantsItsOffersAndEquipment)
{
    tPlayerStore& store = mPlayer->fStoreCustomer();
    store.fGrantRewardOffers(Ekr::tStringPtr());
    EXPECT_EQ(mPlayer->fGetUserProfile()->fTokens(), 0u);
    store.fGrantRewardOffers(Ekr::tStringPtr("r7"));
    EXPECT_EQ(mPlayer->fGetUserProfile()->fTokens(), 1000u);
    EXPECT_TRUE(mHero->fIsItemUnlocked(Ekr::tStringPtr("e0"), Ekr::tStringPtr("Helmet")));
    EXPECT_FALSE(mHero->fIsItemUnlocked(Ekr::tStringPtr("e0"), Ekr::tStringPtr("Boots")));
}

// The UI reaches the player's store; a finished purchase leaves the store free for the next.
// The store side's UI members: no content job reads -1 percent and a size of "0", and its
// retry and cancel change nothing then; no web client, no clan request; the account switch
// forces "linked".
TEST_F(PlayerStore, TheUiReadsTheContentUpdateClanAndAccount)
{
    const tPlayerPtr player(new tPlayer);
    Ekr::tDataStoreObject object;
    object.mInstance = player.fGetRawPtr();
    object.mClass = Ekr::tFuiDataStore::fInstance().fFindClass(cStoreClass);
    const auto request = [&](const char* function, Ekr::tDataStoreResult::eKind kind)
    {
        Ekr::tDataStoreResult result;
        EXPECT_TRUE(Ekr::tFuiDataStore::fRequest(object, function, kind, {}, result)) << function;
        return result;
    };
    EXPECT_EQ(request("contentUpdatePercentComplete", Ekr::tDataStoreResult::cInt).mInt, -1);
    EXPECT_EQ(request("contentUpdateState", Ekr::tDataStoreResult::cInt).mInt, 0);
    EXPECT_EQ(request("contentUpdateTotalSize", Ekr::tDataStoreResult::cString).mString, "0");
    request("retryUpdateContent", Ekr::tDataStoreResult::cNone);
    request("cancelUpdateContent", Ekr::tDataStoreResult::cNone);
    EXPECT_EQ(request("contentUpdateState", Ekr::tDataStoreResult::cInt).mInt, 0);
    EXPECT_EQ(request("requestSetClan", Ekr::tDataStoreResult::cInt).mInt, 0);
    EXPECT_EQ(request("blindBoxRewardCount", Ekr::tDataStoreResult::cInt).mInt, 0);
    EXPECT_EQ(request("getOrviaAccountStatus", Ekr::tDataStoreResult::cInt).mInt, 0);
    Ekr::tScopedDevVar linked("Player_HasOrviaAccount_ForceTrue", "true");
    EXPECT_EQ(request("getOrviaAccountStatus", Ekr::tDataStoreResult::cInt).mInt, 2);
}

TEST_F(PlayerStore, TheStoreIsThePlayersAndTakesOnePurchaseAfterAnother)
{
    const tPlayerPtr player = fPlayer(100);
    Ekr::tDataStoreObject object;
    object.mInstance = player.fGetRawPtr();
    object.mClass = Ekr::tFuiDataStore::fInstance().fFindClass(cStoreClass);
    Ekr::tDataStoreResult result;
    ASSERT_TRUE(Ekr::tFuiDataStore::fRequest(object, "store", Ekr::tDataStoreResult::cObject, {}, result));
    EXPECT_EQ(result.mObject.mInstance, player->fStore());
    EXPECT_EQ(fBuy(*player, "purchaseStoreOfferByID", {Ekr::tFuiArgument{"Pack"}}), 1);
    EXPECT_EQ(fBuy(*player, "purchaseStoreOfferByID", {Ekr::tFuiArgument{"Pack"}}), 1);
    EXPECT_EQ(player->fGetUserProfile()->fTokens(), 100u - 30u + 500u - 30u + 500u);
}
// A level's reward offer, given as a reward: the token pack's 500 tokens without its price; an
// empty key gives nothing and says nothing, a key the store lacks gives nothing and says so.
TEST_F(PlayerStore, ALevelsRewardOfferIsGivenWithoutItsPriceAndAnUnknownOneIsAWarning)
{
    struct tCase
    {
        const char* mKey;
        Ekr::u32 mTokensAfter;
        const char* mSays;
    };
    for (const tCase& c :
         {tCase{"", 100u, ""},
          tCase{"Missing", 100u,
                "Warning: the level's reward offer Missing is not in the store; nothing is given.\n"},
          tCase{"Pack", 600u,
                "Level won again: its reward offer Pack is given; the player's tokens: 600.\n"}})
    {
        SCOPED_TRACE(c.mKey);
        const tPlayerPtr player = fPlayer(100);
        const Ekr::tLogCapture log;
        player->fGrantLevelReward(Ekr::tStringPtr(c.mKey));
        EXPECT_EQ(player->fGetUserProfile()->fTokens(), c.mTokensAfter);
        EXPECT_EQ(log.fText(), c.mSays);
        EXPECT_EQ(player->fStore()->fCurrentPurchase(), nullptr) << "no purchase";
    }
}
// A platform offer with a known price: the player's platform transaction is posted and the
// purchase waits for it; while it is pending a new purchase of the offer ends failed at once;
// the backend refusing the transaction ends the purchase it was made for, failed.
class PlayerStorePlatform : public Client::tWebBackendTest
{
protected:
    struct tDepot : Ekr::Testing::tContentDepot
    {
        void TestBody() override {}
        using tContentDepot::fLoad;
        using tContentDepot::fQuery;
        using tContentDepot::fWriteTable;
    };

    void SetUp() override
    {
        Client::tWebBackendTest::SetUp();
        ASSERT_TRUE(sServer->fRequireSession(false));
        ASSERT_TRUE(sServer->fScript("GET", "/v2/game/steamoffers", Client::fOffer77Reply(false)));
        ASSERT_TRUE(sServer->fScript("POST", "/v1/game/steamtransaction", R"([{"status": 500, "body": ""}])"));
        mDepot.fWriteTable("DataTables/Store.tabb", cStoreSource);
        mFile = mDepot.fQuery("DataTables/Store.tab");
        ASSERT_TRUE(mFile && mDepot.fLoad(mFile));
        StoreClock::fSet([] { return cJune; });
        mPlayer = tPlayerPtr(new tPlayer(mUser));
        ASSERT_EQ(mPlayer->fWebClient(), mClient.fGetRawPtr());
        mPlayer->fGetUserProfile()->fAddTokens(100);
        mPlayer->fStoreCustomer().fLoadStoreTables(mFile);
        ASSERT_TRUE(fFramesUntilIdle());
    }
    void TearDown() override
    {
        StoreClock::fSet({});
        mPlayer.fRelease();
        Client::tWebBackendTest::TearDown();
    }

    tDepot mDepot;
    Ekr::tResourcePtr mFile;
    tPlayerPtr mPlayer;
};

TEST_F(PlayerStorePlatform, APendingTransactionHoldsBackTheNextAndItsRefusalFailsItsPurchase)
{
    tStore& store = *mPlayer->fStore();
    ASSERT_TRUE(store.fFindStoreOffer(Ekr::tStringPtr("Platform"))->fHasExternalOffer());
    tPlayerStore& customer = mPlayer->fStoreCustomer();
    EXPECT_TRUE(customer.fPurchaseStoreOfferByID(Ekr::tStringPtr("Platform")));
    const tStorePurchasePtr first(store.fCurrentPurchase());
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->fIsFinished()) << "waits for the transaction";
    EXPECT_TRUE(customer.fRealMoneyTransactionPending());

    store.fClearCurrentPurchase();
    EXPECT_FALSE(customer.fPurchaseStoreOfferByID(Ekr::tStringPtr("Platform")));
    const tStorePurchasePtr second(store.fCurrentPurchase());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->fState(), tStorePurchase::cFailed);

    ASSERT_TRUE(fFramesUntil([&] { return !customer.fRealMoneyTransactionPending(); }));
    EXPECT_EQ(first->fState(), tStorePurchase::cRunning) << "no longer the store's purchase";
    EXPECT_EQ(second->fState(), tStorePurchase::cFailed);
    EXPECT_EQ(mPlayer->fGetUserProfile()->fTokens(), 100u) << "real money takes no tokens";

    // With the store's own purchase the refusal ends it failed.
    EXPECT_TRUE(customer.fPurchaseStoreOfferByID(Ekr::tStringPtr("Platform")));
    ASSERT_TRUE(fFramesUntil([&] { return !customer.fRealMoneyTransactionPending(); }));
    EXPECT_EQ(store.fCurrentPurchase()->fState(), tStorePurchase::cFailed);
}
} // namespace
} // namespace Gav

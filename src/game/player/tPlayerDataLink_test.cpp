// The player's UI data over a real player: rebuilt from the profile's hero records, its hero
// choice counted and saved, and the hero rewards it decides.

#include "ContentDepot.hpp"
#include "game/player/script/PlayerFui.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHeroHost.hpp"
#include "game/player/tPlayerStore.hpp"
#include "game/profile/tUserProfile.hpp"
#include "game/uidata/tHeroTable.hpp"
#include "game/uidata/tStore.hpp"

#include "engine/ui/tFuiDataStore.hpp"
#include "engine/user/tUser.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
using Ekr::tStringPtr;

constexpr const char* cHeroes =
    "[table Heros]\n"
    "row | UnlockedByDefault:b | AvailableStart:dt | AvailableEnd:dt | StoreOfferId:s\n"
    "Able | true | 2000-01-01 | 2200-01-01 |\n"
    "Baker | false | 2000-01-01 | 2200-01-01 | BakerOffer\n";

class PlayerDataLink : public Ekr::Testing::tContentDepot
{
protected:
    void SetUp() override
    {
        fWriteTable("DataTables/Heros.tabb", cHeroes);
        mHeroes = fQuery("DataTables/Heros.tab");
        ASSERT_TRUE(mHeroes && fLoad(mHeroes));
        ASSERT_NE(tHeroTable::fLoadGlobal(mHeroes, 0), nullptr);
        mPlayer = tPlayerPtr(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false))));
        mPlayer->fGetUserProfile()->fRefreshHeroRecords();
        mPlayer->fRebuildData();
    }
    void TearDown() override
    {
        mPlayer = tPlayerPtr();
        tHeroTable::fReleaseGlobal();
    }

    Ekr::tResourcePtr mHeroes;
    tPlayerPtr mPlayer;
};

// The movies reach the UI data as the player's "data"; a reward lists only a hero the UI data
// lists, and replaces the list; the last one shown becomes the UI data's reward hero.
TEST_F(PlayerDataLink, AHeroRewardReplacesTheListWithAListedHero)
{
    constexpr const char* cClass = "class Gav::tPlayer of tPlayerDataLink_test";
    Ekr::tFuiDataStore& store = Ekr::tFuiDataStore::fInstance();
    PlayerFui::fAddMembers(store.fRegisterClass(cClass));
    Ekr::tDataStoreResult data;
    ASSERT_TRUE(Ekr::tFuiDataStore::fRequest(store.fObject(mPlayer.fGetRawPtr(), cClass), "data",
                                             Ekr::tDataStoreResult::cObject, {}, data));
    EXPECT_EQ(data.mObject.mInstance, &mPlayer->fData());

    ASSERT_EQ(mPlayer->fData().fHeroes().size(), 2u);
    mPlayer->fRewardHero(tStringPtr("Able"));
    mPlayer->fRewardHero(tStringPtr("Baker"));
    ASSERT_EQ(mPlayer->fHeroRewardCount(), 1u);
    EXPECT_EQ(mPlayer->fHeroReward(0)->mHeroKey.fView(), "Baker");
    mPlayer->fRewardHero(tStringPtr("Nobody"));
    ASSERT_EQ(mPlayer->fHeroRewardCount(), 1u);
    EXPECT_EQ(mPlayer->fHeroReward(0)->mHeroKey.fView(), "Baker");
    EXPECT_EQ(mPlayer->fHeroReward(1), nullptr);

    // Shown, the last reward becomes the UI data's reward hero; an empty list changes nothing.
    mPlayer->fShowLastHeroReward();
    EXPECT_EQ(mPlayer->fData().fRewardHero().fView(), "Baker");
    mPlayer->fClearHeroRewardCount();
    mPlayer->fShowLastHeroReward();
    EXPECT_EQ(mPlayer->fData().fRewardHero().fView(), "Baker");
}

// The UI data's choice selects the hero, adds exactly 1 to SESSION_STATS_HEROS_CHOSEN and saves
// the profile once; a player that is gone leaves its UI data inert.
TEST_F(PlayerDataLink, ChoosingAHeroCountsOnceAndSavesOnce)
{
    const tStringPtr chosen(tPlayerUIData::cHeroesChosenStat);
    const Ekr::f32 before = mPlayer->fStats().fStat(chosen);
    const Ekr::u32 saves = mPlayer->mProfileSaves;
    mPlayer->fData().fSelectHeroKey(tStringPtr("Able"));
    EXPECT_EQ(mPlayer->fGetUserProfile()->fSelectedHeroKey().fView(), "Able");
    EXPECT_EQ(mPlayer->fStats().fStat(chosen), before + 1.0f);
    EXPECT_EQ(mPlayer->mProfileSaves, saves + 1);
    EXPECT_EQ(mPlayer->fData().fCurrentHeroIndex(), 0);

    const tPlayerUIDataPtr data(&mPlayer->fData());
    mPlayer = tPlayerPtr();
    data->fSelectHeroKey(tStringPtr("Baker"));
    EXPECT_EQ(data->fCurrentHeroIndex(), -1);
}

// Boxes on offer count only those the player may buy now; hero offers count every offer of the
// hero collections. An answer is kept while the index asked is the same.
TEST_F(PlayerDataLink, BoxAndHeroOffersCountTheirCollectionsOffers)
{
    // 2030-06-01, 00:00 UTC; Box2's window has closed, Hero1's too.
    StoreClock::fSet([] { return Ekr::s64(1906502400); });
    fWriteTable("DataTables/Store.tabb", R"([table StoreOffers]
row | Name:s | TokenPrice:Int | HeroIndex:s | AvailableStart:dtu | AvailableEnd:dtu | OfferCollection:s
Box1 | Offer_Box1 | 10 | | 2029-01-01 | 2031-01-01 | Boxes
Box2 | Offer_Box2 | 10 | | 2020-01-01 | 2021-01-01 | Boxes
Pack | Offer_Pack | 10 | | 2029-01-01 | 2031-01-01 | Main
Hero1 | Offer_Hero1 | 10 | Able | 2020-01-01 | 2021-01-01 | Heroes
Box3 | Offer_Box3 | 10 | | 2029-01-01 | 2031-01-01 | MoreBoxes
Hero2 | Offer_Hero2 | 10 | Baker | 2029-01-01 | 2031-01-01 | Heroes

[table StoreOfferCollections]
row | Name:s | Sections:s
Boxes | Collection_Boxes | boxes
Main | Collection_Main | main
Heroes | Collection_Heroes | heroes
MoreBoxes | Collection_More | boxes

[table StoreBlindBoxProducts]
row | HeroIndex:s
Unused | Able

[table StoreTokenPackProducts]
row | Count:Int
Unused | 1

[table StoreHeroUnlockProducts]
row | HeroIndex:s
Unused | Able
)");
    const Ekr::tResourcePtr file = fQuery("DataTables/Store.tab");
    ASSERT_TRUE(file && fLoad(file));
    Ekr::tUserInfo info;
    info.mIsLocal = 1;
    info.mSignInState = Ekr::SIGN_IN_ONLINE;
    const tPlayerPtr player(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(info))));
    player->fStoreCustomer().fLoadStoreTables(file);
    ASSERT_NE(player->fStore(), nullptr);
    ASSERT_EQ(player->fStore()->fOfferCollectionCount(), 4);
    tPlayerUIData& data = player->fData();

    tBlindBoxUIItem* const first = data.fBoxOfferAt(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->fOffer()->fRowName().fView(), "Box1");
    EXPECT_EQ(data.fBoxOfferAt(0), first) << "kept while the index is the same";
    ASSERT_NE(data.fBoxOfferAt(1), nullptr);
    EXPECT_EQ(data.fBoxOfferAt(1)->fOffer()->fRowName().fView(), "Box3");
    EXPECT_EQ(data.fBoxOfferAt(1)->mIndex, 1);
    EXPECT_EQ(data.fBoxOfferAt(2), nullptr);
    EXPECT_EQ(data.fBoxOfferAt(-1), nullptr);

    ASSERT_NE(data.fHeroOfferAt(0), nullptr);
    EXPECT_EQ(data.fHeroOfferAt(0)->fHeroKey().fView(), "Able") << "no availability test";
    ASSERT_NE(data.fHeroOfferAt(1), nullptr);
    EXPECT_EQ(data.fHeroOfferAt(1)->fHeroKey().fView(), "Baker");
    EXPECT_EQ(data.fHeroOfferAt(2), nullptr);
    StoreClock::fSet({});
}
// The hero items follow the store and the profile: loading the store's tables gives the locked
// hero its offer, and buying that offer unlocks the hero, whose item then has none; the unlock
// recounts the player's collection once.
TEST_F(PlayerDataLink, StoreTablesAndAPurchaseRebuildTheHeroItems)
{
    StoreClock::fSet([] { return Ekr::s64(1906502400); });
    fWriteTable("DataTables/Store.tabb", R"([table StoreOffers]
row | Name:s | TokenPrice:Int | AvailableStart:dtu | AvailableEnd:dtu | OfferCollection:s | UnlockProducts:s[]
BakerOffer | Offer_Baker | 10 | 2029-01-01 | 2031-01-01 | Heroes | BakerUnlock

[table StoreOfferCollections]
row | Name:s | Sections:s
Heroes | Collection_Heroes | heroes

[table StoreBlindBoxProducts]
row | HeroIndex:s

[table StoreTokenPackProducts]
row | Count:Int

[table StoreHeroUnlockProducts]
row | HeroIndex:s | UnlockHero:b
BakerUnlock | Baker | true
)");
    const Ekr::tResourcePtr file = fQuery("DataTables/Store.tab");
    ASSERT_TRUE(file && fLoad(file));
    Ekr::tUserInfo info;
    info.mIsLocal = 1;
    const tPlayerPtr player(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(info))));
    tUserProfile& profile = *player->fGetUserProfile();
    profile.fRefreshHeroRecords();
    player->fRebuildData();
    const auto baker = [&player] { return player->fData().fFindHero(tStringPtr("Baker")); };
    ASSERT_NE(baker(), nullptr);
    EXPECT_EQ(baker()->fOffer(), nullptr) << "the store has no tables yet";

    player->fStoreCustomer().fLoadStoreTables(file);
    ASSERT_NE(baker(), nullptr);
    ASSERT_NE(baker()->fOffer(), nullptr);
    EXPECT_EQ(baker()->fOffer()->fRowName().fView(), "BakerOffer");

    profile.fAddTokens(10);
    const Ekr::u32 recounts = player->fHeroHost().mToySetRecounts;
    ASSERT_TRUE(player->fStoreCustomer().fPurchaseStoreOfferByID(tStringPtr("BakerOffer")));
    EXPECT_FALSE(profile.fHeroRecord(tStringPtr("Baker"))->fIsLocked());
    ASSERT_NE(baker(), nullptr);
    EXPECT_EQ(baker()->fOffer(), nullptr) << "an unlocked hero is offered no more";
    EXPECT_EQ(player->fHeroHost().mToySetRecounts, recounts + 1);
    StoreClock::fSet({});
}
} // namespace
} // namespace Gav

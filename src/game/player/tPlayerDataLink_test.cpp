// The player's UI data over a real player: rebuilt from the profile's hero records, its hero
// choice counted and saved, and the hero rewards it decides.

#include "ContentDepot.hpp"
#include "game/player/script/PlayerFui.hpp"
#include "game/player/tPlayer.hpp"
#include "game/profile/tUserProfile.hpp"
#include "game/uidata/tHeroTable.hpp"

#include "engine/ui/tFuiDataStore.hpp"
#include "engine/user/tUser.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
using Ekr::tStringPtr;

constexpr const char* cHeroes = "[table Heros]\n"
                                "row | UnlockedByDefault:b | AvailableStart:dt | AvailableEnd:dt\n"
                                "Able | true | 2000-01-01 | 2200-01-01\n"
                                "Baker | false | 2000-01-01 | 2200-01-01\n";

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
// lists, and replaces the list.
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
} // namespace
} // namespace Gav

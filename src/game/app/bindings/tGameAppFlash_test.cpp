#include "game/app/tGameApp.hpp"
#include "game/app/tGameAppLevelLoad_test.hpp"
#include "game/player/tPlayer.hpp"
#include "engine/user/tUser.hpp"
#include "game/player/tPlayer.hpp"

#include "engine/ui/tFuiDataStore.hpp"
#include "game/app/tGameAppOnRoot_test.hpp"
#include "game/multiplayer/tOZMNetwork.hpp"

namespace Gav
{
namespace
{
// The UI starts the level the front-end player chose, or the game the lobby holds; the chosen
// level's key is its row's name in the level tables.
class GameAppStartGame : public tGameAppOnRoot
{
protected:
    void SetUp() override
    {
        // Tables 0 to 6 hold a row each; table 7, the campaign, three.
        std::string source;
        for (const char* name : {"FrontEnd", "HeadToHead", "Offense", "Survival", "MiniGame", "Dev", "War"})
        {
            source += std::string("[table ") + name + "]\nrow | Tags:s[]\nonly |\n";
        }
        source += "[table Campaign]\nrow | Tags:s[]\nlevel_a |\nlevel_side |\nlevel_b |\n";
        mApp.fSetDataTable(tGameApp::cLevelResourcesTable, fTable("datatables/levelresources.tab", source));
        mApp.fJoinLocalPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false)));
        ASSERT_NE(mApp.fFrontEndPlayer(), nullptr);
    }

    // Hero 1's own campaign lists two levels and has the second chosen; hero 1 is selected.
    tPlayerUIData& fChooseLevel()
    {
        tPlayerUIData& data = mApp.fFrontEndPlayer()->fData();
        Ekr::tGrowableArray<tCampaignUIData>& own = data.mCampaignsByMapType[tPlayerUIData::cOwnCampaignList];
        own.fSetCount(2);
        const auto fEntry = [](Ekr::s32 row, const char* table, const char* level)
        {
            tLevelUIData entry;
            entry.mTableIndex = 7;
            entry.mRow = row;
            entry.mTableKey = Ekr::tStringPtr(table);
            entry.mLevelKey = Ekr::tStringPtr(level);
            return entry;
        };
        own[1].mLevels.fPushBack(fEntry(0, "Campaign", "level_a"));
        own[1].mLevels.fPushBack(fEntry(2, "Week3", "mission_b"));
        own[1].mCurrentLevelIndex = 1;
        data.mCurrentHero = 1;
        return data;
    }

    Ekr::tDataStoreResult fRequest(const char* name, Ekr::tDataStoreResult::eKind kind)
    {
        Ekr::tFuiDataStore& store = Ekr::tFuiDataStore::fInstance();
        Ekr::tDataStoreResult result;
        EXPECT_TRUE(store.fRequest(store.fFindInstance("gameApp"), name, kind, {0}, result)) << name;
        return result;
    }
};

TEST_F(GameAppStartGame, TheChosenLevelLoadsUnderTheEntrysKeys)
{
    mApp.fRegisterDataStore();
    fChooseLevel();
    EXPECT_EQ(fRequest("CurrentLevelKey", Ekr::tDataStoreResult::cText).mText.fToCString(), "level_b")
        << "the row's name, not the entry's key";

    EXPECT_EQ(fRequest("StartGame", Ekr::tDataStoreResult::cInt).mInt, 0);
    ASSERT_TRUE(mApp.fLevelSwitchPending());
    const tLevelLoadInfo& next = mApp.fNextLevelLoadInfo();
    EXPECT_EQ(next.mMapType, 7);
    EXPECT_EQ(next.mLevelIndex, 2);
    EXPECT_EQ(next.mTableName.fView(), "Week3");
    EXPECT_EQ(next.mRowName.fView(), "mission_b");
    Testing::fRunLevelLoad(mApp);
}

// Starting a local level sets its players up: the seat another machine left in the list goes,
// the first player takes id 0, and each local player plays the hero its profile holds (the
// first the front-end player's, the second the secondary player's).
TEST_F(GameAppStartGame, ALocalLevelIsPlayedByTheLocalPlayersWithTheirHeroes)
{
    fChooseLevel();
    tPlayer* const first = mApp.fFrontEndPlayer();
    mApp.fAddPlayer(
        tPlayerPtr(new tPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(Ekr::tUserInfo())))));
    const Ekr::tRefCounterPtr<Ekr::tUser> secondUser(new Ekr::tUser(false));
    mApp.fJoinLocalPlayer(secondUser);
    ASSERT_EQ(mApp.fPlayers().fCount(), 3u);
    tPlayer* const second = mApp.fPlayer(2);
    ASSERT_EQ(second->fUserPtr(), secondUser.fGetRawPtr());
    first->fSetPlayerId(5);
    first->fGetUserProfile()->fSetSelectedHeroKey(Ekr::tStringPtr("HERO_A"));
    second->fGetUserProfile()->fSetSelectedHeroKey(Ekr::tStringPtr("HERO_B"));

    mApp.fStartGame();
    ASSERT_TRUE(mApp.fLevelSwitchPending());
    ASSERT_EQ(mApp.fPlayers().fCount(), 2u) << "the other machine's seat is let go";
    EXPECT_EQ(mApp.fPlayer(0), first);
    EXPECT_EQ(mApp.fPlayer(1), second);
    EXPECT_EQ(first->fPlayerId(), 0);
    EXPECT_EQ(first->fGetUserProfile()->fSelectedHeroKey().fView(), "HERO_A");
    EXPECT_EQ(second->fGetUserProfile()->fSelectedHeroKey().fView(), "HERO_B");
    Testing::fRunLevelLoad(mApp);
}

// Without a chosen level, or with one the tables lack, there is no key and nothing to start.
TEST_F(GameAppStartGame, NothingIsChosen)
{
    mApp.fRegisterDataStore();
    EXPECT_TRUE(mApp.fCurrentLevelKey().fEmpty()) << "no hero selected";
    tPlayerUIData& data = fChooseLevel();
    Ekr::tGrowableArray<tCampaignUIData>& own = data.mCampaignsByMapType[tPlayerUIData::cOwnCampaignList];
    for (const Ekr::s32 hero : {-1, 2})
    {
        data.mCurrentHero = hero;
        EXPECT_EQ(data.fSelectedLevel(), nullptr) << hero;
    }
    data.mCurrentHero = 1;
    own[1].mCurrentLevelIndex = 2;
    EXPECT_EQ(data.fSelectedLevel(), nullptr) << "a chosen index past the list";
    EXPECT_EQ(fRequest("CurrentLevelKey", Ekr::tDataStoreResult::cText).mText.fToCString(), "");
    mApp.fStartGame();
    EXPECT_FALSE(mApp.fLevelSwitchPending());

    own[1].mCurrentLevelIndex = 0;
    own[1].mLevels[0].mRow = 9;
    EXPECT_TRUE(mApp.fCurrentLevelKey().fEmpty()) << "a row the table lacks";
}

// In the front end the development table's level the command line names is the choice of each
// player who becomes the front-end player, with its row's view (the level list shows its name);
// once the player picks another, neither the front end's return nor a second local player's join
// takes the pick back.
TEST_F(GameAppStartGame, TheCommandLinesLevelIsEachNewFrontEndPlayersChoice)
{
    std::string source;
    for (const char* name : {"FrontEnd", "HeadToHead", "Offense", "Survival", "MiniGame"})
    {
        source += std::string("[table ") + name + "]\nrow | Tags:s[]\nonly |\n";
    }
    source += "[table Dev]\nrow | Map:f\nfirst | levels/first.ekrml\nsecond | levels/second.ekrml\n";
    // A file of its own: the fixture's is loaded already.
    mApp.fSetDataTable(tGameApp::cLevelResourcesTable, fTable("datatables/twolevels.tab", source));
    tLevelLoadInfo frontEnd;
    mApp.fGetLevelLoadInfo(frontEnd, 0, 0);
    ASSERT_EQ(frontEnd.mMapType, 0);
    mApp.fSetCurrentLevelLoadInfo(frontEnd);
    mApp.fSetStartLevel("second");
    const auto fChosenKey = [&]
    {
        const tLevelUIData* const chosen = mApp.fFrontEndPlayer()->fData().fSelectedLevel();
        return chosen != nullptr ? std::string(chosen->mLevelKey.fView()) : std::string("none");
    };
    mApp.fResetPlayers();
    mApp.fJoinLocalPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false)));
    ASSERT_EQ(fChosenKey(), "second");
    const tLevelUIData& chosen = *mApp.fFrontEndPlayer()->fData().fSelectedLevel();
    EXPECT_EQ(chosen.mTableIndex, 5);
    EXPECT_EQ(chosen.mRow, 1);
    ASSERT_TRUE(chosen.mLevelTable);
    EXPECT_EQ(chosen.mLevelTable->fRowName(chosen.mRow).fView(), "second");

    // The player picks the first level of his list.
    tPlayerUIData& data = mApp.fFrontEndPlayer()->fData();
    tCampaignUIData& own = data.mCampaignsByMapType[tPlayerUIData::cOwnCampaignList][0];
    tLevelUIData first = chosen;
    first.mRow = 0;
    first.mLevelKey = Ekr::tStringPtr("first");
    own.mLevels.fPushBack(first);
    own.fSetCurrentLevelIndex(1);
    ASSERT_EQ(fChosenKey(), "first");
    mApp.fChooseFirstDevelopmentLevel();
    EXPECT_EQ(fChosenKey(), "first") << "the front end ready again";
    mApp.fJoinLocalPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false)));
    EXPECT_EQ(mApp.fLocalPlayerCount(), 2u);
    EXPECT_EQ(fChosenKey(), "first") << "a second local player";

    mApp.fResetPlayers();
    mApp.fJoinLocalPlayer(Ekr::tRefCounterPtr<Ekr::tUser>(new Ekr::tUser(false)));
    EXPECT_EQ(fChosenKey(), "second") << "a new front-end player";
}

// A game lobby holding a level (a chosen one or maps up for the vote) leaves the start to the
// network manager, which refuses while the lobby is not ready; the front end's choice is not
// loaded.
TEST_F(GameAppStartGame, ALobbyWithALevelStartsThroughTheNetwork)
{
    fChooseLevel();
    const tOZMNetworkPtr network(new tOZMNetwork);
    mApp.fSetNetwork(network);
    tLevelData& level = mApp.fSecondLobbyInfo().mLevelData;
    EXPECT_FALSE(level.fHasLevel()) << "the front end's table names no level";
    level.fSetLevel(1, 7);
    mApp.fStartGame();
    EXPECT_EQ(network->fGameStartRequests(), 1u);
    EXPECT_FALSE(mApp.fLevelSwitchPending());

    level.fSetLevel(0, 0);
    level.mMapIds = {4, 2};
    EXPECT_EQ(level.fMapId(1), 2);
    EXPECT_EQ(level.fMapId(2), -1);
    mApp.fStartGame();
    EXPECT_EQ(network->fGameStartRequests(), 2u);
    EXPECT_FALSE(mApp.fLevelSwitchPending());

    level.mMapIds.clear();
    mApp.fStartGame();
    EXPECT_EQ(network->fGameStartRequests(), 2u);
    EXPECT_TRUE(mApp.fLevelSwitchPending()) << "no lobby level: the chosen one loads";
    Testing::fRunLevelLoad(mApp);
    mApp.fSetNetwork(tOZMNetworkPtr());
}
} // namespace
} // namespace Gav

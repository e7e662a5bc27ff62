#include "game/level/tWaveManager.hpp"

#include "game/level/tFakeGenerator_test.hpp"
#include "game/level/tLevelLogicTestVm_test.hpp"
#include "game/level/tTestUnitTables_test.hpp"
#include "game/uidata/tHeroConfigInfo.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/ui/tFuiDataStore.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::s32;
using Ekr::tStringPtr;
using Ekr::u32;

// Two wave lists and their settings. "Main": row 2 is a continuation; "Script,OpenGate" with no
// generator, "Script,OpenGate,Now", "Script,OpenGate,"; "GenA, GenB"; a lone unknown generator;
// count 5 at 2 s with launch time 0. "Second" has a misnamed column 9 and no METADATA row;
// "Short" a METADATA row in a table without column 2.
const char* const cWaveSource =
    "[table METADATA]\n"
    "row | Country:s | Loop:b | AutoReady:b | Team:Int\n"
    "Main | USA | yes | no | 1\n"
    "[table Main]\n"
    "row | Gens:s | Display:s | Count:n | Ready:n | Wait:n | Interval:n | Launch:n | Trench:s | Lead:n | "
    "UnitIconOverride:s | ExcludeFromLiveUnitCount:Int\n"
    "A | GenA | | 3 | 5 | 1 | 1 | 4 | \\ north\\  | 0.5 | \\ ICON\\  | 1\n"
    "B | GenA, GenB | | 2 | 4 | 2 | 1 | 3\n"
    "C | GenB | | 2 | 0 | 0 | 1 | 3\n"
    "Script\\,OpenGate | | | 0 | 1 | 1 | 0 | 1\n"
    "Script\\,OpenGate\\,Now | | | 0 | 1 | 1 | 0 | 1\n"
    "Script\\,OpenGate\\, | | | 0 | 1 | 1 | 0 | 1\n"
    "D | Nowhere | | 1 | 1 | 1 | 1 | 1\n"
    "E | GenB | TANK | 5 | 1 | 1 | 2 | 0\n"
    "[table Second]\n"
    "row | Gens:s | Display:s | Count:n | Ready:n | Wait:n | Interval:n | Launch:n | Trench:s | Lead:s | "
    "Icon:s\n"
    "F | GenA | | 1 | 0 | 0 | 1 | 1 | | | OTHER\n"
    "G | GenA | | 1 | 2 | 2 | 1 | 1\n"
    "[table Hero]\n"
    "row | Display:s | Count:n | Interval:n | Wait:n | Trench:s\n"
    "H | | 4 | 0.5 | 3 | \\ t1\n";

class WaveTables : public tLevelLogicTestVm, public tTestUnitTables
{
protected:
    void SetUp() override
    {
        tLevelLogicTestVm::SetUp();
        tWaveList::fExportScriptInterface(fVm());
        ASSERT_TRUE(fLoad(cWaveSource));
        mManagerHost.mLevelTableFile = [this] { return mTables.fFile(); };
        mManagerHost.mAllyHeroRow = [this] { return mHeroRow; };
    }
    void TearDown() override
    {
        mGenerators.clear();
        fRun("level <- null;");
        fUnload();
        tLevelLogicTestVm::TearDown();
    }
    tLevelLogic* fLevelWithGenerators()
    {
        tLevelLogic* level = fSpawnLevel("level", "LevelLogic()");
        for (const char* name : {"GenA", "GenB", "Plain"})
        {
            Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
            entity->fSetName(tStringPtr(name));
            if (std::string(name) != "Plain")
            {
                entity->fAcquireLogic(new tFakeGenerator());
            }
            entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
            level->fRegisterGenerator(entity.fGetRawPtr());
            mGenerators.push_back(entity);
        }
        return level;
    }
    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mGenerators;
    tStringPtr mHeroRow;
    tFakeWaveListServices mManagerHost{tFakeWaveListServices::cOverInstalled};
};

TEST_F(WaveTables, RowsBecomeWavesWithTheirGeneratorsIdsAndTimes)
{
    tLevelLogic* level = fLevelWithGenerators();
    ASSERT_TRUE(level->mWaveManager);
    tWaveManager& manager = *level->mWaveManager;
    EXPECT_EQ(manager.fAddWaveList(tStringPtr("Missing")), nullptr);
    EXPECT_EQ(level->fMaxWaveCount(), 0u) << "no list yet";
    tWaveList* list = manager.fAddWaveList(tStringPtr("Main"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(level->fMaxWaveCount(), 7u);
    EXPECT_EQ(manager.fUIWaveList(), list);
    EXPECT_EQ(list->fCountry(), tStringPtr("USA"));
    EXPECT_EQ(list->fTeam(), 1);
    EXPECT_TRUE(list->fIsLooping());
    // A, B, C, the three script rows, E; D's generator is unknown (its id is used up).
    ASSERT_EQ(list->fWaveCount(), 7u);
    const s32 ids[] = {0, 1, 1, 2, 3, 4, 6};
    const u32 generators[] = {1, 2, 1, 0, 0, 0, 1};
    for (u32 i = 0; i < 7; ++i)
    {
        EXPECT_EQ(list->fWave(i)->mWaveId, ids[i]) << i;
        EXPECT_EQ(list->fWave(i)->mGenerators.size(), generators[i]) << i;
    }
    const tWaveDesc& a = *list->fWave(0);
    EXPECT_EQ(a.mTrenchName, tStringPtr("north"));
    EXPECT_FLOAT_EQ(a.mPrimeLeadTime, 0.5f);
    EXPECT_EQ(a.mIconUnit, tStringPtr("ICON"));
    EXPECT_EQ(a.mExcludeFromLiveUnitCount, 1u);
    EXPECT_EQ(a.mUnits[0].mUnitId, tStringPtr("A"));
    EXPECT_EQ(list->fWave(1)->mGenerators[1].fGetEntity(), mGenerators[1].fGetRawPtr());
    EXPECT_EQ(list->fWave(3)->mFunctionName, tStringPtr("OpenGate"));
    EXPECT_TRUE(list->fWave(4)->mFunctionName.fEmpty()) << "three parts";
    EXPECT_EQ(list->fWave(5)->mFunctionName, tStringPtr("OpenGate")) << "the empty last part is dropped";
    const tWaveDesc& e = *list->fWave(6);
    EXPECT_FLOAT_EQ(e.mLaunchTime, 10.0f) << "5 units at 2 s";
    EXPECT_EQ(e.mDisplayUnit.mUnitId, tStringPtr("TANK"));

    // The second list continues the ids; its column 9 is misnamed; it has no METADATA row.
    tWaveList* second = manager.fAddWaveList(tStringPtr("Second"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(manager.fUIWaveList(), list) << "the HUD keeps its list";
    EXPECT_EQ(second->fWave(0)->mWaveId, 6);
    EXPECT_EQ(second->fWave(1)->mWaveId, 7);
    EXPECT_TRUE(second->fWave(0)->mIconUnit.fEmpty());
    EXPECT_FLOAT_EQ(second->fWave(0)->mPrimeLeadTime, 0.0f) << "column 8 is no number column";
    EXPECT_FALSE(second->fIsLooping());
    EXPECT_EQ(second->fTeam(), 0);
}

// "METADATA" with its column 2 off turns auto-ready off; without column 2 it stays on (the
// list's own default); a player's table gives waiting, interval and trench.
// The level's debug text is its wave manager's dump, written only while the dev switch is on:
// the manager's name and alive count, then per list its index and state and one line per flag.
TEST_F(WaveTables, TheLevelsDebugTextIsItsWaveManagersDump)
{
    tLevelLogic* level = fLevelWithGenerators();
    tWaveList* list = level->mWaveManager->fAddWaveList(tStringPtr("Main"));
    ASSERT_NE(list, nullptr);
    list->fSetAutoReadyOnKill(true);
    std::ostringstream off;
    level->fDebugText(off);
    EXPECT_EQ(off.str(), "");

    const Ekr::tScopedDevVar on("Gameplay_Waves_DebugOutput", "true");
    std::ostringstream out;
    level->fDebugText(out);
    const std::string text = out.str();
    EXPECT_EQ(text.rfind("LevelWaveManager:\nAlive: 0\nWL: Main IDX:0 State:", 0), 0u) << text;
    EXPECT_NE(text.find("\n ARK:Y\n VFW:Y\n FL:"), std::string::npos) << text;
    EXPECT_NE(text.find("\n T:"), std::string::npos) << text;
}

TEST_F(WaveTables, MetadataAndAPlayersTable)
{
    const char* const cShort = "[table METADATA]\n"
                               "row | Country:s | Loop:b\n"
                               "Short | | yes\n"
                               "[table Short]\n"
                               "row | Gens:s\n"
                               "A |\n";
    fUnload();
    ASSERT_TRUE(fLoad(cShort));
    tWaveManager manager;
    tWaveList* list = manager.fAddWaveList(tStringPtr("Short"));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->fIsLooping());
    // Auto-ready on: a list whose wave has been launched finishes readying when asked.
    list->fSetActive(true);
    list->fLaunchCurrentWave();
    list->fAdvance();
    ASSERT_EQ(list->fState(), tWaveList::cReadying);
    list->fAutoFinishReadying();
    EXPECT_FLOAT_EQ(list->fTimeRemaining(), 0.0f);

    fUnload();
    ASSERT_TRUE(fLoad(cWaveSource));
    const Ekr::lip::tDataTable* hero = mTables.fFile()->fFindTable(tStringPtr("Hero"));
    ASSERT_NE(hero, nullptr);
    const tWaveListPtr mine = manager.fCreateWaveListForPlayer(2, tStringPtr("USA"), 0, *hero, true);
    EXPECT_EQ(mine->fPlayerSlot(), 2);
    ASSERT_EQ(mine->fWaveCount(), 1u);
    const tWaveDesc& h = *mine->fWave(0);
    EXPECT_EQ(h.mUnitCount, 4);
    EXPECT_FLOAT_EQ(h.mWaitingTime, 3.0f);
    EXPECT_FLOAT_EQ(h.mLaunchTime, 2.0f) << "4 units at 0.5 s";
    {
        // A launch time set for the players' waves replaces the derived one.
        Ekr::tScopedDevVar launch("Gameplay_HeroWave_LaunchTime", "7.5");
        const tWaveListPtr timed = manager.fCreateWaveListForPlayer(2, tStringPtr("USA"), 0, *hero, false);
        ASSERT_EQ(timed->fWaveCount(), 1u);
        EXPECT_FLOAT_EQ(timed->fWave(0)->mLaunchTime, 7.5f);
    }
    EXPECT_EQ(h.mTrenchName, tStringPtr("t1"));
    EXPECT_EQ(manager.fIndexOf(mine.fGetRawPtr()), 1);

    // A cost index prices every wave from the hero's table 8, column 4, at that row.
    std::string heroSource;
    for (int i = 0; i < 8; ++i)
    {
        heroSource += "[table T" + std::to_string(i) + "]\nrow | X:n\nr | 1\n";
    }
    heroSource += "[table Costs]\nrow | A:n | B:n | C:n | D:n | Cost:Int\n"
                  "first | 1 | 2 | 3 | 4 | 150\nsecond | 9 | 9 | 9 | 9 | 350\n";
    tUnitTables heroData;
    heroData.fSetFile(fLoadTableFile("hero.tab", heroSource.c_str()));
    ASSERT_NE(heroData.fFile(), nullptr);
    tHeroConfigInfo config;
    config.fSetDataFile(heroData.fFile());
    const auto fCost = [&](s32 index, const tHeroConfigInfo* heroConfig)
    {
        return manager.fCreateWaveListForPlayer(2, tStringPtr("USA"), 0, *hero, false, true, index, heroConfig)
            ->fWave(0)
            ->mGameDollarCost;
    };
    EXPECT_EQ(fCost(1, &config), 350);
    EXPECT_EQ(fCost(0, &config), 150);
    EXPECT_EQ(fCost(2, &config), 0) << "past the price rows";
    EXPECT_EQ(fCost(-1, &config), 100) << "no index: the wave's own price";
    EXPECT_EQ(fCost(1, nullptr), 100) << "no hero";
    tHeroConfigInfo bare;
    EXPECT_EQ(fCost(1, &bare), 0) << "a hero without its data";
}

// Unit counts that no 32-bit number holds (the table compiler writes none, a damaged or crafted
// file may): each such row, of a wave list or a player's table, is left out with a line that
// names it, and leaves no wave id behind; the rows around it, and the counts at the ends of the
// range, are read as ever.
TEST_F(WaveTables, CountsThatNo32BitNumberHoldsLeaveTheirRowsOut)
{
    const char* const cCounts =
        "[table Counts]\n"
        "row | Gens:s | Display:s | Count:n | Ready:n | Wait:n | Interval:n | Launch:n\n"
        "Before | | | 2 | 1 | 1 | 1 | 1\n"
        "Huge | | | 3e9 | 1 | 1 | 1 | 1\n"
        "Vast | | | 3.1e32 | 1 | 1 | 1 | 1\n"
        "Far | | | 4.7e21 | 1 | 1 | 1 | 1\n"
        "Lost | | | 0 | 1 | 1 | 1 | 1\n"
        "Under | | | -3e9 | 1 | 1 | 1 | 1\n"
        "Top | | | 2147483520 | 1 | 1 | 1 | 1\n"
        "Bottom | | | -2147483648 | 1 | 1 | 1 | 1\n"
        "Part | | | 7.9 | 1 | 1 | 1 | 1\n"
        "[table Hero]\n"
        "row | Display:s | Count:n | Interval:n | Wait:n | Trench:s\n"
        "H1 | | 3e9 | 1 | 1 |\n"
        "H2 | | 4 | 1 | 1 |\n";
    fUnload();
    ASSERT_TRUE(fLoad(cCounts));
    // No source gives NaN: it is put where a hostile file would hold it.
    const Ekr::lip::tDataTable& counts = *mTables.fFile()->fFindTable(tStringPtr("Counts"));
    auto& column = *const_cast<Ekr::lip::tDataTableCellArrayNumeric*>(
        reinterpret_cast<const Ekr::lip::tDataTableCellArrayNumeric*>(counts.fColumn(2)));
    column.mValues[static_cast<u32>(counts.fRowIndex(tStringPtr("Lost")))] =
        std::numeric_limits<f32>::quiet_NaN();

    mLog.fClear();
    tWaveManager manager;
    tWaveList* list = manager.fAddWaveList(tStringPtr("Counts"));
    ASSERT_NE(list, nullptr);
    // 2^31 - 128, the largest float below 2^31, and -2^31 fit; 7.9 truncates.
    const s32 units[] = {2, 2147483520, -2147483647 - 1, 7};
    ASSERT_EQ(list->fWaveCount(), 4u);
    for (u32 i = 0; i < 4; ++i)
    {
        EXPECT_EQ(list->fWave(i)->mUnitCount, units[i]) << i;
        EXPECT_EQ(list->fWave(i)->mWaveId, static_cast<s32>(i)) << i;
    }
    const Ekr::lip::tDataTable& hero = *mTables.fFile()->fFindTable(tStringPtr("Hero"));
    const tWaveListPtr mine = manager.fCreateWaveListForPlayer(2, tStringPtr("USA"), 0, hero, false);
    ASSERT_EQ(mine->fWaveCount(), 1u);
    EXPECT_EQ(mine->fWave(0)->mUnitCount, 4);
    const std::string text = mLog.fText();
    for (const char* row : {"Counts row 1 (Huge)", "Counts row 2 (Vast)", "Counts row 3 (Far)",
                            "Counts row 4 (Lost)", "Counts row 5 (Under)", "Hero row 0 (H1)"})
    {
        EXPECT_NE(text.find(std::string("Warning: wave table ") + row + ": the unit count "),
                  std::string::npos)
            << row << "\n"
            << text;
    }
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6) << text;
}

// A player's waves go through the level's generators that he owns and that serve them, in the
// registry's order; a generator of another player, or one that does not serve the wave, is left
// out.
TEST_F(WaveTables, APlayersWavesGoThroughHisServingGenerators)
{
    tLevelLogic* level = fLevelWithGenerators();
    tFakeGenerator& a = *static_cast<tFakeGenerator*>(tLevelGenerator::fFromEntity(mGenerators[0].fGetRawPtr()));
    tFakeGenerator& b = *static_cast<tFakeGenerator*>(tLevelGenerator::fFromEntity(mGenerators[1].fGetRawPtr()));
    a.mOwnerTeam = b.mOwnerTeam = 0;
    a.mOwnerSlot = b.mOwnerSlot = 2;
    const Ekr::lip::tDataTable* hero = mTables.fFile()->fFindTable(tStringPtr("Hero"));
    ASSERT_NE(hero, nullptr);
    tWaveManager& manager = *level->mWaveManager;
    const auto fGenerators = [&](s32 slot, bool byUnitType)
    {
        const tWaveListPtr list = manager.fCreateWaveListForPlayer(slot, tStringPtr("USA"), 0, *hero, false, byUnitType);
        std::string names;
        for (const Ekr::tEntityWeakPtr& generator : list->fWave(0)->mGenerators)
        {
            names += std::string(names.empty() ? "" : " ") + generator.fGetEntity()->fGetName();
        }
        return names;
    };
    EXPECT_EQ(fGenerators(2, true), "GenA GenB");
    EXPECT_EQ(fGenerators(3, true), "") << "another player's";
    EXPECT_EQ(fGenerators(2, false), "") << "neither serves by trench name";
    b.mServes = false;
    EXPECT_EQ(fGenerators(2, true), "GenA");
}

// The level's wave-list calls, from script: without a manager each gives null or 0.
// Online play: co-op lists from tables and both versus lists follow the session host player's
// node; offline, and in online versus for table lists, they hold none. Nothing updates until
// every lobby slot is set.
TEST_F(WaveTables, OnlineListsFollowTheHostPlayerAndWaitForTheLobby)
{
    const tPlayerActionNodePtr hostNode(new tPlayerActionNode(0, false));
    bool slotsSet = false;
    tFakeWaveListServices host(tFakeWaveListServices::cOverInstalled);
    host.mHostActionNode = [&] { return hostNode; };
    host.mLobbySlotsSet = [&] { return slotsSet; };

    const struct
    {
        Ekr::u8 mFlags;
        bool mFollows;
    } cases[] = {{0, false}, {tGameMode::cCoOp, false}, {tGameMode::cNetworked, false},
                 {tGameMode::cNetworked | tGameMode::cCoOp, true}};
    for (const auto& mode : cases)
    {
        mMode.mFlags = mode.mFlags;
        tLevelLogic* level = fLevelWithGenerators();
        tWaveList* list = level->mWaveManager->fAddWaveList(tStringPtr("Second"));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->fActionNode(), mode.mFollows ? hostNode.fGetRawPtr() : nullptr) << int(mode.mFlags);
        mGenerators.clear();
        fRun("level <- null;");
    }

    // The lobby gate: the remote copy of an online co-op list does not even count down.
    mMode.mFlags = tGameMode::cNetworked | tGameMode::cCoOp;
    tLevelLogic* level = fLevelWithGenerators();
    tWaveList* list = level->mWaveManager->fAddWaveList(tStringPtr("Second"));
    list->fSetActive(true);
    const u32 updates = level->mWaveManager->fUpdates();
    level->mWaveManager->fUpdate(1.0f);
    EXPECT_EQ(level->mWaveManager->fUpdates(), updates + 1);
    EXPECT_FLOAT_EQ(list->fTimeRemaining(), 0.0f) << "F readies for 0 s and G is next";
    EXPECT_EQ(list->fState(), tWaveList::cReadying);
    slotsSet = true;
    level->mWaveManager->fUpdate(1.0f);
    EXPECT_EQ(list->fState(), tWaveList::cWaiting);
    mGenerators.clear();
    fRun("level <- null;");

    // Online versus: both team lists take the host's node.
    mMode.mFlags = tGameMode::cNetworked | tGameMode::cVersus;
    level = fSpawnLevel("level", "LevelLogic()");
    ASSERT_EQ(level->mWaveManager->fLists().size(), 2u);
    for (const tWaveListPtr& teamList : level->mWaveManager->fLists())
    {
        EXPECT_EQ(teamList->fActionNode(), hostNode.fGetRawPtr());
    }
}

TEST_F(WaveTables, TheLevelScriptAddsAndShowsLists)
{
    mMode.mState = tGameMode::cStateNormal;
    tLevelLogic* level = fLevelWithGenerators();
    mHeroRow = tStringPtr("Hero");
    ASSERT_TRUE(fRun("local ally = level.AddAllyWaveList(\"Main\"); assert(ally == null);"
                     "local main = level.AddWaveList(\"Main\"); assert(main.Name() == \"Main\");"
                     "assert(level.WaveListCount() == 1); assert(level.WaveList(0).Name() == \"Main\");"
                     "assert(level.WaveList(1) == null); level.SetUIWaveList(\"Main\");"));
    ASSERT_NE(level->mWaveManager->fUIWaveList(), nullptr);
    // The UI reaches the lists by index and the one the HUD shows last.
    tWaveList::fExportFlashInterface();
    Ekr::tFuiDataStore& store = Ekr::tFuiDataStore::fInstance();
    const Ekr::tDataStoreObject object{level, store.fFindClass(tLevelLogic::cDataStoreName)};
    const auto fUiList = [&](const char* name, Ekr::tFuiFunctionArgs args)
    {
        Ekr::tDataStoreResult result;
        EXPECT_TRUE(Ekr::tFuiDataStore::fRequest(object, name, Ekr::tDataStoreResult::cObject, std::move(args), result));
        EXPECT_EQ(result.mObject.mClass, result.mObject.mInstance != nullptr ? store.fFindClass(tWaveList::cDataStoreName)
                                                                             : nullptr);
        return result.mObject.mInstance;
    };
    EXPECT_EQ(fUiList("GetLastDisplayWaveList", {}), level->mWaveManager->fUIWaveList());
    EXPECT_EQ(fUiList("GetWaveList", {0}), level->fWaveList(0));
    EXPECT_EQ(fUiList("GetWaveList", {1}), nullptr);
    ASSERT_TRUE(fRun("level.ShowWaveListUI(1);"));
    EXPECT_NE(level->mWaveManager->fUIWaveList(), nullptr);
    ASSERT_TRUE(fRun("level.ShowWaveListUI(0);"));
    EXPECT_EQ(level->mWaveManager->fUIWaveList(), nullptr);
    mHeroRow = tStringPtr();
    ASSERT_TRUE(fRun("assert(level.AddAllyWaveList(\"Second\").Name() == \"Second\");"));

    level->mWaveManager.fRelease();
    EXPECT_EQ(level->fWaveListCount(), 0u);
    EXPECT_EQ(level->fAddWaveList(tStringPtr("Main")), nullptr);
    EXPECT_EQ(level->fWaveList(0), nullptr);
    level->fShowWaveListUI(0);
    level->fSetUIWaveList(tStringPtr("Main"));
    EXPECT_EQ(fUiList("GetLastDisplayWaveList", {}), nullptr) << "no wave manager";
}
} // namespace
} // namespace Gav

/*
 * Runs the application's table look-ups, rebuilds and hand-overs against small tables written as
 * text inside the tests. A test puts its file in place with fSetKeptTable or through fSessionData,
 * calls the rebuild or fSharePlayerTables, since installing a file alone passes nothing on, and
 * then reads the records or the receiving object. The weekly war service, the hero table, the data
 * store and the statics of the statistics and hero configuration are shared by the whole process.
 * Tests that hand tables to them therefore take them back at the end, mostly by clearing the kept
 * table and sharing again.
 */
#include "game/app/tGameAppOnRoot_test.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "game/app/tGameFuiDataStore.hpp"
#include "game/flags/GameFlags.hpp"
#include "game/player/tAchievementListener.hpp"
#include "game/player/tGameSessionStats.hpp"
#include "game/uidata/tHeroConfigInfo.hpp"
#include "game/uidata/tHeroTable.hpp"
#include "game/uidata/tWeeklyWarService.hpp"
#include "game/app/tGameAppSessionData.hpp"
#include "game/app/records/tTracerRecord.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace Gav
{
namespace
{
using Ekr::tFilePathPtr;
using Ekr::tStringPtr;

using GameAppTables = tGameAppOnRoot;

// Column numbers count from 0 after the row name, so Entity is 0, Icon 1 and Name 2. The filler
// columns a, b and c hold Type at 5, Price at 7 and Size at 8, so removing one would shift the
// look-ups below.
TEST_F(GameAppTables, UnitLookUpsAnswerFromTheSessionsUnitTables)
{
    mApp.fSessionData().mUnitTables.fSetFile(
        fTable("datatables/unitsshared.tab", "[table USA]\n"
                                             "row | Entity:f | Icon:f | Name:s | a:n | b:n | Type:s | c:n | "
                                             "Price:Int | Size:v\n"
                                             "grunt | units/grunt.ekrml | gui/grunt.png | GI | | | INFANTRY "
                                             "| | 150 | 2,3\n"
                                             "wizard | | | | | | WIZARD\n"));
    const tStringPtr usa("USA");
    const tStringPtr grunt("grunt");
    EXPECT_EQ(mApp.fDataTableFilePath(grunt, usa), tFilePathPtr("units/grunt.ekrml"));
    EXPECT_EQ(mApp.fUnitWaveIconPath(grunt, usa), tFilePathPtr("gui/grunt.png"));
    EXPECT_EQ(mApp.fUnitString(grunt, usa, 2), tStringPtr("GI"));
    EXPECT_EQ(mApp.fUnitInt(grunt, usa, 7), 150);
    // One cell gives both numbers: "2,3" is read as x 2 and y 3.
    EXPECT_EQ(mApp.fUnitPair(grunt, usa, 8).x, 2.0f);
    EXPECT_EQ(mApp.fUnitPair(grunt, usa, 8).y, 3.0f);
    EXPECT_EQ(mApp.fUnitType(grunt, usa), UNIT_TYPE_INFANTRY);

    // Missing units, tables and columns; an empty unit id has the empty icon path.
    EXPECT_TRUE(mApp.fDataTableFilePath(tStringPtr("tank"), usa).fNull());
    // A table name the file lacks gives null, even though another table holds a row of that name.
    EXPECT_TRUE(mApp.fDataTableFilePath(grunt, tStringPtr("GB")).fNull());
    // The table ends at column 8. Column 54 is also the one fUnitPreviewPath asks for, so a table
    // this narrow has no preview.
    EXPECT_TRUE(mApp.fUnitPath(grunt, usa, 54).fNull());
    EXPECT_TRUE(mApp.fUnitString(grunt, usa, 36).fNull());
    // A missing number reads as 0, which a caller cannot tell from a stored 0.
    EXPECT_EQ(mApp.fUnitInt(grunt, usa, 32), 0);
    // The empty id is answered before the tables are searched, with an empty path that is not
    // null. An unknown unit gives a null path instead, so callers can tell the two apart.
    const tFilePathPtr noIcon = mApp.fUnitWaveIconPath(tStringPtr(""), usa);
    EXPECT_FALSE(noIcon.fNull());
    EXPECT_TRUE(noIcon.fEmpty());
    EXPECT_EQ(mApp.fUnitType(tStringPtr("wizard"), usa), -1) << "an unknown value string";
    EXPECT_EQ(mApp.fUnitType(tStringPtr("tank"), usa), -1);

    // Without string tables every text is empty: what stays are the line feeds and the cost.
    EXPECT_EQ(mApp.fUnitPurchaseText(tStringPtr("tank"), usa, 25).fToCString(), "");
    // The class text, the unit's name and the cost label are all empty here. What remains is a
    // line feed after each of the first two, then a space and the cost. The tank above has no row,
    // so it returns before anything is joined.
    EXPECT_EQ(mApp.fUnitPurchaseText(grunt, usa, 25).fToCString(), "\n\n 25");
}

TEST_F(GameAppTables, TracerRecordsTakeTheirColumnsAndZerosBeyondTheTable)
{
    // Tables name source files and the depot holds compiled ones: fx/a.png is looked up as
    // fx/a.pngb, so that is the name to write.
    fWriteRaw("data/fx/a.pngb", "x");
    fWriteRaw("data/fx/other.pngb", "x");
    mApp.fSessionData().mTracerTables =
        fTable("datatables/tracers.tab", "[table Tracers]\n"
                                         "row | Texture:f | Colour:v | Width:n | Length:n | Speed:n | "
                                         "Offset:n | Kind:Int | Layer:Int | Additive:b\n"
                                         "a | fx/a.png | 0.5,0.25,1,1 | 0.1 | 2 | 3 | 0.5 | 7 | 9 | true\n"
                                         "b | | | | | | | | | false\n"
                                         "[table More]\n"
                                         "row | Texture:f\n"
                                         "c | fx/other.png\n");
    Ekr::u32 count = 0;
    Ekr::u32 loaded = 0;
    mApp.fAppResources().fCountLoaded(count, loaded);
    // The application may hold resources already, so the check further down compares with this
    // count and not with a fixed number.
    const Ekr::u32 before = count;
    // Records come from the first table alone, one for each row. The table More only adds its
    // texture to the loaded ones.
    mApp.fRebuildTracerRecords();
    ASSERT_EQ(mApp.fTracerRecordCount(), 2u);
    const tTracerRecord& a = *mApp.fTracerRecord(0);
    EXPECT_EQ(a.mBytes[0], 7);
    EXPECT_EQ(a.mBytes[1], 0);
    EXPECT_EQ(a.mBytes[2], 1);
    EXPECT_EQ(a.mBytes[3], 9);
    // No column holds this value: the narrow table below gives the same 0.075.
    EXPECT_EQ(a.mFadeTime, 0.075f);
    EXPECT_EQ(a.mLength, 2.0f);
    EXPECT_EQ(a.mOffset, 0.5f);
    EXPECT_EQ(a.mWidth, 0.1f);
    EXPECT_EQ(a.mSpeedScale, 3.0f);
    EXPECT_EQ(a.mColour.y, 0.25f);
    EXPECT_EQ(a.mTexturePath, tFilePathPtr("fx/a.png"));
    ASSERT_TRUE(a.mTexture);
    EXPECT_EQ(a.mTexture->fId().mPath, tFilePathPtr("fx/a.pngb"));
    // 60 with the bit of 2 added; 0x3200 with the destination factor (upper nibble of 0x32) cleared.
    EXPECT_EQ(a.mState.mFlags, 62u);
    EXPECT_EQ(a.mState.mSrcDstBlend, 0x02);
    EXPECT_EQ(mApp.fTracerRecord(1)->mState.mSrcDstBlend, 0x32);
    // Row c belongs to the second table, so it makes no record and index 2 is already past the
    // end.
    EXPECT_EQ(mApp.fTracerRecord(2), nullptr);
    // Both tables' textures stay loaded.
    mApp.fAppResources().fCountLoaded(count, loaded);
    // Two textures are added, fx/a.png and fx/other.png. Row b has an empty cell and adds none.
    // This relies on Resources_Perma_Tracers being on, as it is by default.
    EXPECT_EQ(count, before + 2);

    // A table of two columns: everything from column 2 on is zero, the colour is read.
    mApp.fSessionData().mTracerTables =
        fTable("datatables/narrow.tab", "[table Narrow]\nrow | Texture:f | Colour:v\nn | | 1,2,3,4\n");
    // The rebuild empties the record list first. The reference a above keeps nothing alive, so it
    // must not be read after this line.
    mApp.fRebuildTracerRecords();
    const tTracerRecord& n = *mApp.fTracerRecord(0);
    EXPECT_EQ(n.mBytes[0], 0);
    EXPECT_EQ(n.mBytes[2], 1);
    EXPECT_EQ(n.mBytes[3], 0);
    EXPECT_EQ(n.mFadeTime, 0.075f);
    EXPECT_EQ(n.mLength, 0.0f);
    EXPECT_EQ(n.mWidth, 0.0f);
    EXPECT_EQ(n.mSpeedScale, 0.0f);
    EXPECT_EQ(n.mColour.w, 4.0f);
    EXPECT_EQ(n.mState.mSrcDstBlend, 0x32);
    EXPECT_FALSE(n.mTexture);
}

TEST_F(GameAppTables, DebrisRecordsTakeColumnEightBeforeSevenAndReloadWithTheirFile)
{
    // Each cell is first + row * 100 + column, so no two cells are equal and a value tells where
    // it was read. With first 0, row 1 column 8 holds 108.
    const auto fBreakables = [](int first)
    {
        std::string source = "[table Debris]\nrow";
        for (int column = 0; column < 13; ++column)
        {
            source += " | c" + std::to_string(column) + ":n";
        }
        for (int row = 0; row < 2; ++row)
        {
            source += "\nr" + std::to_string(row);
            for (int column = 0; column < 13; ++column)
            {
                source += " | " + std::to_string(first + row * 100 + column);
            }
        }
        return source + "\n";
    };
    mApp.fSetKeptTable(tGameApp::cBreakablesTable, fTable("datatables/breakables.tab", fBreakables(0)));
    mApp.fRebuildDebrisRecords();
    // Slots 7 and 8 are swapped against the columns: slot 7 takes column 8 (108) and slot 8 takes
    // column 7 (107).
    const float expected[13] = {100, 101, 102, 103, 104, 105, 106, 108, 107, 109, 110, 111, 112};
    for (Ekr::u32 i = 0; i < 13; ++i)
    {
        EXPECT_EQ(mApp.fDebrisRecord(1)->mValues[i], expected[i]) << i;
        // The table has two rows, yet record 7 exists and is all zeros. Record 8 below is the
        // first index without a record.
        EXPECT_EQ(mApp.fDebrisRecord(7)->mValues[i], 0.0f) << "a row the table lacks";
    }
    EXPECT_EQ(mApp.fDebrisRecord(8), nullptr);
    // The debris reads the row by the table's own columns: the lifetime is column 8, the rest
    // rise column 7.
    const tDebrisSettings* settings = mApp.fDebrisRecord(1)->fSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->mGravity, 100.0f);
    EXPECT_EQ(settings->mRestRise, 107.0f);
    EXPECT_EQ(settings->mLifetime, 108.0f);
    EXPECT_EQ(settings->mPushVariance, 112.0f);

    // The file changes on disk: the reload reads it again and the records follow.
    EXPECT_FALSE(mApp.fReloadChangedTables());
    fWriteRaw("data/datatables/breakables.tabb", fCompiledTable(fBreakables(1000)));
    // The reload goes by the file's time. A file rewritten within the same moment could keep its
    // old time, so a much later one is set.
    fSetWriteTime("data/datatables/breakables.tabb", 2000000000);
    EXPECT_TRUE(mApp.fReloadChangedTables());
    // Slot 7 reads column 8 of row 0: 1000 + 0 + 8.
    EXPECT_EQ(mApp.fDebrisRecord(0)->mValues[7], 1008.0f);

    // The game's frames look for changed files themselves (a few times a second, not at every
    // frame): the next change reaches the records within a few frames' time.
    fWriteRaw("data/datatables/breakables.tabb", fCompiledTable(fBreakables(5000)));
    // The time has to move on again, because the previous one now belongs to the loaded file.
    fSetWriteTime("data/datatables/breakables.tabb", 2000000100);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The time limit ends the loop if the change never arrives, so the check after it fails
    // instead of the test hanging.
    while (mApp.fDebrisRecord(0)->mValues[7] != 5008.0f && std::chrono::steady_clock::now() < limit)
    {
        ASSERT_TRUE(mApp.fPreTick(1.0f / 60.0f));
        mApp.fTickApp();
        // The frame step passed above is fixed, so the sleep is what lets real time pass between
        // frames.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(mApp.fDebrisRecord(0)->mValues[7], 5008.0f);
}

// A weekly-war file changed on disk is read again with the other tables, and the weekly war
// follows it at once: a war that has started since becomes current.
TEST_F(GameAppTables, AReloadedWeeklyWarFileGivesTheCurrentWarAtOnce)
{
    // Config lists the wars, and a table named after each war holds its weeks. The table WarB is
    // present in both versions; only its row in Config makes it a war that can become current.
    const auto fWars = [](bool second)
    {
        std::string source = "[table Config]\nrow | StartDate:dtu | WarDuration:Int | MissionDuration:Int\n"
                             "WarA | 2030-01-01 | 10080 | 1440\n";
        if (second)
        {
            source += "WarB | 2030-02-01 | 10080 | 1440\n";
        }
        source += "\n[table WarA]\nrow | Missions:ForeignKeyArray\nWeekA1 |\n";
        return source + "\n[table WarB]\nrow | Missions:ForeignKeyArray\nWeekB1 |\n";
    };
    tWeeklyWarService& wars = tWeeklyWarService::fInstance();
    // 2030-03-01, 00:00 UTC: both wars have started.
    wars.fSetClock([] { return Ekr::Time::tDateTime::fFromSeconds(1898553600, true); });
    mApp.fSetKeptTable(tGameApp::cWeeklyWarTable, fTable("datatables/weeklywar.tab", fWars(false)));
    mApp.fSharePlayerTables();
    wars.fUpdate();
    EXPECT_EQ(wars.fCurrentWar().fView(), "WarA");

    fWriteRaw("data/datatables/weeklywar.tabb", fCompiledTable(fWars(true)));
    fSetWriteTime("data/datatables/weeklywar.tabb", 2000000000);
    EXPECT_TRUE(mApp.fReloadChangedTables());
    // There is no fUpdate before this check: fReloadChangedTables itself calls the service's
    // fRefresh. Both wars have begun by the clock set above, and the one that started later is
    // current.
    EXPECT_EQ(wars.fCurrentWar().fView(), "WarB");
    // The service outlives the test, so the file, the state and the fixed clock are taken off it
    // again.
    wars.fLoadTable(Ekr::tResourcePtr());
    wars.fReset();
    wars.fSetClock({});
}

TEST_F(GameAppTables, ComboValuesAndTheStoreCatalogue)
{
    mApp.fSetKeptTable(
        tGameApp::cComboEnumValuesTable,
        fTable("datatables/comboenumvalues.tab", "[table Values]\nrow | Value:n\na | 2\nb | 5.5\n"));
    // The index is the row, counted from 0: row 1 is b. Index 2 is past the end and gives 0.
    EXPECT_EQ(mApp.fComboValue(1), 5.5f);
    EXPECT_EQ(mApp.fComboValue(2), 0.0f);

    for (const char* file : {"store/box.ekrb", "heroes/a.ekrb", "heroes/a_locked.ekrb", "gui/a.pngb"})
    {
        fWriteRaw(std::string("data/") + file, "x");
    }
    // This column holds strings while the hero columns below hold paths; fCellPath reads both. The
    // empty cell in the second row adds no resource.
    mApp.fSetKeptTable(tGameApp::cStoreTable, fTable("datatables/store.tab", "[table Store]\n"
                                                                             "row | BoxEkrmlPath:s\n"
                                                                             "box | store/box.ekrml\n"
                                                                             "none |\n"));
    mApp.fSetKeptTable(tGameApp::cHerosTable,
                       fTable("datatables/heros.tab",
                              "[table Heros]\n"
                              "row | PreviewIcon:f | Ekrml:f | LockedStoreEkrml:f\n"
                              "a | gui/a.png | heroes/a.ekrml | heroes/a_locked.ekrml\n"
                              "twin | gui/a.png | heroes/a.ekrml | heroes/missing.ekrml\n"));
    Ekr::u32 count = 0;
    Ekr::u32 loaded = 0;
    mApp.fAppResources().fCountLoaded(count, loaded);
    const Ekr::u32 before = count;
    // The two kinds of file go to different owners: boxes to the application's resources, hero
    // icons and scenes to the session's catalogue. That is why the count below rises by one and
    // not by four.
    mApp.fRebuildStore();
    mApp.fAppResources().fCountLoaded(count, loaded);
    EXPECT_EQ(count, before + 1) << "the box, in the application's resources";
    const auto& catalogue = mApp.fSessionData().mStoreCatalogue;
    ASSERT_TRUE(catalogue);
    // Two rows of three columns name six files. Two of the twin's repeat those of a, and its third
    // does not exist, which leaves three.
    EXPECT_EQ(catalogue->fResourceCount(), 3u) << "each file once; the missing one not at all";
    // The catalogue is filled row by row and, within a row, in the order PreviewIcon, Ekrml,
    // LockedStoreEkrml. Indexes 0 to 2 are therefore the three files of row a.
    EXPECT_EQ(catalogue->fResource(0)->fId().mPath, tFilePathPtr("gui/a.pngb"));
    EXPECT_EQ(catalogue->fResource(2)->fId().mPath, tFilePathPtr("heroes/a_locked.ekrb"));
    // fRebuildStore starts the loads without waiting, so they are finished here before the test
    // ends.
    for (Ekr::u32 i = 0; i < catalogue->fResourceCount(); ++i)
    {
        catalogue->fResource(i)->fBlockUntilLoaded();
    }
}
// The statistics table reaches the players' statistics and the hero table the hero accessors;
// a replaced file is handed again, and a table that went is taken back.
TEST_F(GameAppTables, TheStatisticsAndHeroTablesAreHandedOnAndFollowTheirFiles)
{
    const tStringPtr kills("SESSION_STATS_KILLS");
    // The table Other stands first on purpose: sharing has to find SessionStat by its name. The
    // file must also be loaded by then, as fSharePlayerTables treats one still loading as no
    // table.
    mApp.fSetKeptTable(tGameApp::cSessionStatsTable,
                       fTable("datatables/sessionstats.tab", "[table Other]\n"
                                                             "row | x:n\n"
                                                             "[table SessionStat]\n"
                                                             "row | AwardAggregation:s | AwardThreshold:n | "
                                                             "SteamAchievementID:s\n"
                                                             "SESSION_STATS_KILLS | Max | 3 | ACH_KILLS\n"));
    mApp.fSetKeptTable(tGameApp::cHerosTable,
                       fTable("datatables/heros.tab", "[table Heros]\n"
                                                      "row | RoundBasedHitpointModifier:n\n"
                                                      "a | 0.5\n"));
    mApp.fSharePlayerTables();
    {
        tGameSessionStats stats(nullptr);
        // The threshold is 3, so 2 unlocks nothing, while reaching 3 exactly is enough.
        stats.fSetStat(kills, 2.0f);
        EXPECT_TRUE(stats.fAchievements()->fUnlocked().empty());
        stats.fSetStat(kills, 3.0f);
        ASSERT_EQ(stats.fAchievements()->fUnlocked().size(), 1u) << "the named table, not the first";
        EXPECT_EQ(stats.fAchievements()->fUnlocked()[0], tStringPtr("ACH_KILLS"));
    }
    tHeroTable& heroes = tHeroTable::fInstance();
    EXPECT_EQ(heroes.fRowCount(), 1u);
    EXPECT_EQ(heroes.fRoundBasedHitpointModifier(0), 0.5f);

    // This is a different file, not a reload of the same one, so sharing takes the path that reads
    // the hero table from the start.
    mApp.fSetKeptTable(tGameApp::cHerosTable,
                       fTable("datatables/heros2.tab", "[table Heros]\n"
                                                       "row | RoundBasedHitpointModifier:n\n"
                                                       "a | 2\n"
                                                       "b | 3\n"));
    mApp.fSetKeptTable(tGameApp::cSessionStatsTable, {});
    mApp.fSharePlayerTables();
    EXPECT_EQ(heroes.fRowCount(), 2u);
    EXPECT_EQ(heroes.fRoundBasedHitpointModifier(1), 3.0f);
    {
        tGameSessionStats stats(nullptr);
        stats.fSetStat(kills, 9.0f);
        EXPECT_TRUE(stats.fAchievements()->fUnlocked().empty()) << "no table, no achievement";
    }
    mApp.fSetKeptTable(tGameApp::cHerosTable, {});
    mApp.fSharePlayerTables();
    EXPECT_EQ(heroes.fTable(), nullptr);
}

// Each hero's physics table is registered under its country, a later hero of a country taking
// the entry; a hero table reloaded with other rows rebuilds the list, an unchanged one does not.
TEST_F(GameAppTables, HeroPhysicsTablesGoByCountryAndAReloadRebuildsTheList)
{
    const auto fPhysics = [this](const char* path) { return fTable(path, "[table P]\nrow | x:n\na | 1\n"); };
    // Row c names another table for the same country, so this one must not be what the look-up
    // returns in the end.
    const Ekr::tResourcePtr usa = fPhysics("datatables/phys_usa.tab");
    const Ekr::tResourcePtr usa2 = fPhysics("datatables/phys_usa2.tab");
    const Ekr::tResourcePtr ger = fPhysics("datatables/phys_ger.tab");
    const Ekr::tResourcePtr own = fPhysics("datatables/hero_a.tab");
    const std::string first = "[table Heros]\n"
                              "row | Country:s | PhysicsTable:f | HeroTable:f\n"
                              "a | USA | datatables/phys_usa.tab | datatables/hero_a.tab\n"
                              "b | GER | datatables/phys_ger.tab |\n"
                              "c | USA | datatables/phys_usa2.tab |\n";
    const Ekr::tResourcePtr heroes = fTable("datatables/heros.tab", first);
    mApp.fSetKeptTable(tGameApp::cHerosTable, heroes);
    mApp.fSharePlayerTables();
    EXPECT_EQ(mApp.fVehicleTable(tStringPtr("USA")), usa2);
    EXPECT_EQ(mApp.fVehicleTable(tStringPtr("GER")), ger);
    tGameFuiDataStore& store = tGameFuiDataStore::fInstance();
    ASSERT_NE(store.fFindHero(tStringPtr("a")), nullptr);
    EXPECT_EQ(store.fFindHero(tStringPtr("a"))->fResource(), own);
    EXPECT_EQ(store.fFindHero(tStringPtr("b")), nullptr) << "it names no file of its own";
    const Ekr::lip::tDataTable* const loaded = tHeroTable::fInstance().fTable();
    EXPECT_EQ(tHeroTable::fLoadGlobal({}, 0), nullptr);
    EXPECT_EQ(tHeroTable::fInstance().fTable(), loaded) << "no file leaves the table in force";

    const auto fNoSink = [](const tStringPtr&, const Ekr::tResourcePtr&) {};
    // Sharing has just read this table and nothing has changed since, so there is nothing to
    // rebuild.
    EXPECT_FALSE(store.fOnHeroTableChanged(mApp.fResourceDepot(), fNoSink));
    fWriteRaw("data/datatables/heros.tabb", fCompiledTable("[table Heros]\n"
                                                           "row | HeroTable:f\n"
                                                           "z | datatables/hero_a.tab\n"));
    // A later file time, as the application's reload looks for.
    fSetWriteTime("data/datatables/heros.tabb", 2000000000);
    // The resource is reloaded directly. Going through fReloadChangedTables would share the tables
    // too and take up the change, and the call below would then find nothing new.
    ASSERT_TRUE(heroes->fReloadIfChanged(true));
    EXPECT_TRUE(store.fOnHeroTableChanged(mApp.fResourceDepot(), fNoSink));
    EXPECT_EQ(store.fFindHero(tStringPtr("a")), nullptr);
    EXPECT_NE(store.fFindHero(tStringPtr("z")), nullptr);

    mApp.fSetKeptTable(tGameApp::cHerosTable, {});
    mApp.fSharePlayerTables();
    EXPECT_EQ(tHeroTable::fInstance().fTable(), nullptr);
    EXPECT_TRUE(store.fHeroes().empty());
}

// The experience table reaches every hero's configuration and is taken back with its file.
TEST_F(GameAppTables, TheExperienceTableIsHandedToTheHeroes)
{
    mApp.fSetKeptTable(tGameApp::cExperienceTable,
                       fTable("datatables/experience.tab", "[table Levels]\n"
                                                           "row | XP:n | Reward:n\n"
                                                           "l1 | 10 | 0\n"
                                                           "l2 | 0 | 4\n"));
    mApp.fSharePlayerTables();
    tHeroConfigInfo config;
    // Level 1 asks for 10 XP, and meeting that exactly is enough to reach level 2.
    EXPECT_EQ(config.fAddXP(10), 2u);
    // Levels count from 1 and rows from 0, so the reward for level 2 is the 4 in row l2.
    EXPECT_EQ(config.fTokenReward(2), 4);
    mApp.fSetKeptTable(tGameApp::cExperienceTable, {});
    mApp.fSharePlayerTables();
    EXPECT_EQ(tHeroConfigInfo::fExperienceTable(), nullptr);
    // The level is worked out against the table in force: the same configuration, with its 10 XP
    // already added, is back at level 1 once the table is gone.
    EXPECT_EQ(config.fLevel(), 1u);
}
} // namespace
} // namespace Gav

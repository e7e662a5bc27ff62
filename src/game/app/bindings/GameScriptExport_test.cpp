/*
 * Checks that the game's script export runs its rows in their fixed order and that each listed
 * name appears exactly at its own row. The fixtures put the application's base classes into a
 * script VM first and then run the export. The first test looks in from the observer after each
 * row, at the VM's root table, the Flash data store and the Flash function table. The second goes
 * through the application's own entry point with a flags script that cannot be loaded. The data
 * store and the second test's VM are shared by the whole process, so entries left by earlier tests
 * are cleared before they could blur a result.
 */
#include "game/app/bindings/GameScriptExport.hpp"

#include "game/app/tGameApp.hpp"
#include "game/player/tPlayer.hpp"
#include "game/app/tGameAppSessionData.hpp"
#include "game/app/tGameFuiDataStore.hpp"
#include "game/app/tGameAppOnRoot_test.hpp"

#include "engine/rtti/FixedClassIds.hpp"
#include "engine/script/tScriptTestVm_test.hpp"
#include "engine/ui/tFlashFunctionTable.hpp"
#include "engine/ui/tFuiDataStore.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace Gav
{
namespace
{
// The registrations in the order the game's scripts and UI rely on.
const char* const cExpectedRows[] = {
    "GameFlags",
    "tGameMode",
    "GameAppSession",
    "tGameApp, GameApp, GameAppSession, gameApp",
    "EarnedItemData, PlayerAction, Player",
    "GameSessionStats",
    "UnitLogic",
    "AnimGoalLogic",
    "",
    "TutorialEvent, LevelLogic",
    "TurretLogic",
    "CharacterLogic",
    "UserControllableCharacterLogic",
    "VehicleLogic",
    "VehiclePassengerLogic",
    "WheeledVehicleLogic",
    "AirborneLogic",
    "HoverLogic",
    "PathContext, UnitPath",
    "ExplosionLogic",
    "RainLogic",
    "AreaDamageLogic, InstaKillAreaDamageLogic",
    "RtsCursorLogic",
    "WaypointLogic",
    "GeneratorLogic",
    "ProjectileLogic",
    "LaserLogic",
    "BulletLogic",
    "ShellPhysics, ShellLogic",
    "ScudMissile",
    "SubMissile",
    "RocketLogic, HallwayRocket",
    "BreakableLogic, AnimatedBreakableLogic",
    "GoalBoxLogic",
    "LandMineLogic",
    "PickupLogic",
    "LightEffectLogic",
    "BuildSiteLogic",
    "TeleporterLogic",
    "TimedSpawnLogic",
    "ProximityLogic",
    "DropLogic",
    "",
    "MobileTurretLogic",
    "BatteryChargerLogic",
    "EquipmentManagerItem, EquipmentManager",
    "Cargo",
    "CaptureZoneLogic, AnimFlagLogic",
    "SimpleAnimLogic",
    "SimpleGoalLogic",
    "HeroBot",
    "RTSCursorDisplay",
    "PlayerNamePlateLogic",
    "tBaseInGameMenu",
    "tInGameMenu",
    "LSPLeaderboard",
    "HeroTable",
    "WaveList",
    "Barrage",
    ("ArtilleryBarrage, WaveLaunchBarrage, UsableWaveLaunchBarrage, TargetedWaveLaunchBarrage, "
     "TargetedArtilleryBarrage"),
    "GamePostEffectsDataFilmGrain, GamePostEffectsData, PostEffects",
    "SaveGameRewindPreviewTurret, SaveGameRewindPreview",
    "ContextAnimEvent",
    "Weapon",
    "WeaponBank, WeaponStation",
    "LevelLoadInfo",
    "UserProfile",
    "CoverLogic",
    "UseUnitCamera",
    "RTSCamera",
    "FollowPathCamera",
    "TiltShiftCamera",
    "Gui.RadialMenu",
    "Gui.SinglePlayerWaveList",
    "Gui.VersusWaveList",
    "Gui.EnemiesAliveList",
    "Gui.BarrageUI",
    "Gui.BombDropOverlay",
    "Gui.RationTicketUI",
    "Gui.ComboTimerUI",
    "Gui.PowerPoolUI",
    "Gui.FireworksUI",
    "Gui.BatteryMeter",
    "Gui.WeaponEffectData, Gui.WeaponUI",
    "Gui.DialogBox",
    "",
    "WorldSpaceFloatingText",
    "Gui.ScreenSpaceNotification",
    "Gui.WaveLaunchArrowUI",
    "Gui.ScreenSpaceHealthBarList",
    "Gui.ScreenSpaceFxSystem",
    "Gui.RtsCursorUI",
    "Gui.FocalPrompt",
    "",
    "HoverTimer",
    "Gui.OutOfBoundsIndicator",
    "Gui.PointCaptureUI",
    "Gui.AchievementBuyNotification",
    "Gui.NetUI",
    "Gui.t3DUI",
    "ClientStateChange",
    "LevelSelectStatus",
    "Anim.UnitPathTrack",
    "Anim.UnitInterpolatePathTrack",
    "Anim.UnitContextAlignTrack",
    "Anim.TurretOrientTrack",
    "Anim.PitchBlendTrack",
    "Anim.PitchBlendMuzzleTrack",
    "Anim.VehiclePassengerTrack, Anim.SprungMassRef",
    "Anim.CharacterMoveTrackFPS",
    "Anim.CharacterAimTrack",
    "Anim.VelocityBlendTrack",
    "Anim.AirborneAnimTrack",
    "Anim.TankTreadAnimTrack",
    "AudioSource",
    "GameController",
    "Flash class of tLobbyInfo",
    "Flash class of the fly-in data",
    "Flash class of the decorations",
    "Flash class of the lobby actions",
    "Flash class of the lobby player list",
    "Flash class of the lobby state",
    "Flash class of the co-op multiplayer data",
    "Flash class of a level entry",
    "Flash class of the weekly war service and the Flash instance WeeklyWarService",
    "Flash class of tWeeklyWarMenuData",
    "Flash class of tWeeklyWarMenuMissionData",
    "Flash functions tFuiDataStore.*",
    "Flash functions tScopedPixProfile.*",
    "Flash functions Log.*",
    "Flash classes of the store",
    "Flash classes of tScoreTable",
    "Flash class of the turret upgrades",
    "Flash class of the unlocks",
    "Flash class with HeroIndex",
    "Flash class of the HUD leaderboard and the Flash instance HudLeaderboard",
    "Flash class of the game data store and the Flash instance gameFuiDataStore",
    "Flash class of tGameMode",
    "Flash classes of the reflection descriptors",
    "Flash class of the data tables",
    "Flash class of the end-of-level menu",
    "Flash class of the settings",
};

// Gives each test a script VM from the base fixture and an application object that is only
// constructed, which is all the rows are given to work with.
class GameScriptExportTest : public Ekr::tScriptTestVm
{
protected:
    // The base's SetUp comes first because fVm() is used right after it. The application's base
    // classes go in before any row runs, since the script bridge needs a base's class object when
    // a row registers a class derived from it.
    void SetUp() override
    {
        tScriptTestVm::SetUp();
        Ekr::tGameAppBase::fExportApplicationScript(fVm());
        Ekr::tGameAppBase::fExportGameAppBaseScript(fVm());
    }

    // Asks for a slot of the root table itself. A class inside a namespace table, such as those
    // written with "Gui." above, cannot be asked for this way, so the map in the test lists root
    // names alone.
    bool fBound(const char* name)
    {
        Ekr::tScriptObject value;
        return fVm().fRootTable().fGetOwnSlot(name, value);
    }

    tGameApp mApp;
};

// The observer does the timing checks while the export runs. What follows the run checks the order
// as a whole and then calls the registered Flash functions, to show that they answer sensibly
// without a loaded level.
TEST_F(GameScriptExportTest, RowsRunInTableOrderAndEachBindsItsNamesAtItsRow)
{
    // A changed row count stops the build until the list above changes with it. The texts and
    // their order can only be compared at run time, further down.
    static_assert(std::size(cExpectedRows) == GameScriptExport::cRowCount);
    // The names the game already has, with the 1-based row that must bind them.
    const std::map<std::string, Ekr::u32> rowOfName = {
        {"GameFlags", 1},
        {"tGameMode", 2},
        {"GameAppSession", 3},
        {"tGameApp", 4},
        {"GameApp", 4},
        {"Player", 5},
        {"GameSessionStats", 6},
        {"UnitLogic", 7},
        {"LevelLogic", 10},
        {"TurretLogic", 11},
        {"TurretIdleGoal", 11},
        {"TurretOneShotFireGoal", 11},
        {"MobileTurretLogic", 44},
        {"CharacterLogic", 12},
        {"UserControllableCharacterLogic", 13},
        {"VehicleLogic", 14},
        {"WheeledVehicleLogic", 16},
        {"AirborneLogic", 17},
        {"UnitPath", 19},
        {"ExplosionLogic", 20},
        {"AreaDamageLogic", 22},
        {"InstaKillAreaDamageLogic", 22},
        {"ProjectileLogic", 26},
        {"BulletLogic", 28},
        {"ShellPhysics", 29},
        {"ShellLogic", 29},
        {"ScudMissile", 30},
        {"SubMissile", 31},
        {"RocketLogic", 32},
        {"HallwayRocket", 32},
        {"LandMineLogic", 35},
        {"LightEffectLogic", 37},
        {"PickupLogic", 36},
        {"CaptureZoneLogic", 48},
        {"AnimFlagLogic", 48},
        {"Weapon", 64},
        {"SaveGameRewindPreview", 62},
        {"ContextAnimEvent", 63},
        {"LevelLoadInfo", 66},
        {"ClientStateChange", 101},
        {"LevelSelectStatus", 102},
        {"TiltShiftCamera", 72},
        {"HeroTable", 57},
        {"GameController", 116},
    };
    // A name bound too early would fail again at every row before its own; stopping here gives one
    // clear message. For "GameFlags" this loop is the only proof, as row 1 has no earlier row at
    // which the name could be seen missing.
    for (const auto& [name, row] : rowOfName)
    {
        ASSERT_FALSE(fBound(name.c_str())) << name << " is bound before the export";
    }

    // The store is one for the whole process, so an earlier test may have left both instances in
    // it. Left there, they would be found right after row 1, and the checks that they appear at
    // rows 137 and 125 would fail.
    Ekr::tFuiDataStore& store = Ekr::tFuiDataStore::fInstance();
    store.fUnregisterInstance("gameFuiDataStore");
    store.fUnregisterInstance("WeeklyWarService");
    std::vector<std::string> ran;
    GameScriptExport::fRun(
        mApp, fVm(),
        [&](Ekr::u32 row)
        {
            // Called after the row has run, so the texts gather in the order of execution, with an
            // empty one for each row that registers nothing.
            ran.emplace_back(GameScriptExport::fRows()[row].mRegisters);
            for (const auto& [name, bindingRow] : rowOfName)
            {
                // The observer counts rows from 0 and the map from 1. For "ShellLogic", listed at
                // 29, index 27 gives 28 >= 29, so the name must still be missing; index 28 gives
                // 29 >= 29, so it must be there, and it must stay there to the end.
                EXPECT_EQ(fBound(name.c_str()), row + 1 >= bindingRow) << name << " after row " << row + 1;
            }
            // An unknown name gives an object whose instance is null. The Flash instance has to
            // arrive with row 4, the same row that binds the script names "tGameApp" and
            // "GameApp".
            const bool uiInstance =
                Ekr::tFuiDataStore::fInstance().fFindInstance("gameApp").mInstance != nullptr;
            EXPECT_EQ(uiInstance, row + 1 >= 4) << "\"gameApp\" after row " << row + 1;
            EXPECT_EQ(store.fFindInstance("gameFuiDataStore").mInstance != nullptr, row + 1 >= 137)
                << "\"gameFuiDataStore\" after row " << row + 1;
            EXPECT_EQ(store.fFindInstance("WeeklyWarService").mInstance != nullptr, row + 1 >= 125)
                << "\"WeeklyWarService\" after row " << row + 1;
            // Checked in one direction only. The function table does not belong to the fixture, so
            // an entry from an earlier test may already be there before row 128, and its absence
            // proves nothing.
            if (row + 1 >= 128)
            {
                EXPECT_TRUE(Ekr::fFlashFunctionTable().fContains("tFuiDataStore.fInstRequestInstance"));
            }
        });

    // Comparing whole lists covers number and order at once: a skipped, repeated or swapped row
    // makes them differ.
    const std::vector<std::string> expected(std::begin(cExpectedRows), std::end(cExpectedRows));
    EXPECT_EQ(ran, expected);

    // Exported again, "gameFuiDataStore" keeps its first entry: the handle movies were given holds.
    const auto handleOfStore = [&store]
    {
        // Asks as a movie does, first for the instance by name and then for the handle of that
        // request's result. The store keeps the result between the two calls, so no other request
        // may come between them.
        Ekr::Fui::tFuiFuncParams name{"gameFuiDataStore"};
        store.fGlobalInstanceRequest(name);
        return store.fInstanceResultHandle();
    };
    const Ekr::u32 storeHandle = handleOfStore();
    // Needed for the comparison below to mean something: two failed requests would both give 0 and
    // compare equal.
    EXPECT_NE(storeHandle, 0u);
    tGameFuiDataStore::fInstance().fExportFuiInterface();
    EXPECT_EQ(handleOfStore(), storeHandle);

    // The weekly war has no menu data before its first update (earlier tests of the program
    // updated it); its refresh callbacks are listed once each, and a removed one takes the last
    // one's place.
    tWeeklyWarService::fInstance().fReset();
    Ekr::tDataStoreResult result;
    const Ekr::tDataStoreObject war = store.fFindInstance("WeeklyWarService");
    // The request itself succeeds and its answer is a null object, so having no data yet is told
    // apart from a call that failed.
    ASSERT_TRUE(store.fRequest(war, "fWeeklyWarMenuData", Ekr::tDataStoreResult::cObject, {}, result));
    EXPECT_EQ(result.mObject.mInstance, nullptr);
    // The second "a" is not listed again, so the list is a, b, c. Removing "a" puts the last name,
    // "c", in its place and leaves c, b. Removing "z", which was not listed, still succeeds and
    // changes nothing, as the comparison after these calls shows.
    for (const char* name : {"a", "b", "a", "c"})
    {
        EXPECT_TRUE(store.fExecute(war, "fAddRefreshCallback", {name}, result));
    }
    EXPECT_TRUE(store.fExecute(war, "fRemoveRefreshCallback", {"a"}, result));
    EXPECT_TRUE(store.fExecute(war, "fRemoveRefreshCallback", {"z"}, result));
    EXPECT_TRUE(store.fExecute(war, "fLoadToMission", {0}, result));
    EXPECT_EQ(tWeeklyWarService::fInstance().fRefreshCallbacks(), (std::vector<std::string>{"c", "b"}));

    // No level menus yet: no end-game menu; closing the pause menu answers nothing.
    const Ekr::tDataStoreObject gameStore = store.fFindInstance("gameFuiDataStore");
    ASSERT_TRUE(store.fRequest(gameStore, "endGameMenu", Ekr::tDataStoreResult::cObject, {}, result));
    EXPECT_EQ(result.mObject.mInstance, nullptr);
    // The kind of answer asked for has to match the function's own. Asked for nothing, the call
    // succeeds; asked for an integer, it returns false and logs the message searched for below.
    EXPECT_TRUE(store.fRequest(gameStore, "closePauseMenu", Ekr::tDataStoreResult::cNone, {}, result));
    EXPECT_FALSE(store.fRequest(gameStore, "closePauseMenu", Ekr::tDataStoreResult::cInt, {}, result));
    EXPECT_NE(mLog.fText().find("closePauseMenu: the UI asked for a result of another kind than Void"),
              std::string::npos)
        << mLog.fText();
}

// Uses the shared VM where the other fixture has its own, so it has to clear that VM on both sides
// of a test.
class GameScriptExportOnRoot : public tGameAppOnRoot
{
protected:
    void SetUp() override
    {
        // Reset before the base exports, not after, since the reset would take them away again.
        Ekr::tScriptVm::fInstance().fReset();
        Ekr::tGameAppBase::fExportApplicationScript(Ekr::tScriptVm::fInstance());
        Ekr::tGameAppBase::fExportGameAppBaseScript(Ekr::tScriptVm::fInstance());
    }
    // Keeps the classes bound here from reaching the next test that uses the shared VM.
    void TearDown() override { Ekr::tScriptVm::fInstance().fReset(); }
};

TEST_F(GameScriptExportOnRoot, TheFlagsScriptIsWaitedForAndKeptAndABrokenOneStopsNothing)
{
    // Not a compiled script: the load fails, and the registrations still run.
    fWriteRaw("data/gameflags.nutb", "x");
    // The first number is the one compared before and after. The second is taken because the call
    // gives both, and it is not looked at, as the script's load is meant to fail.
    Ekr::u32 before = 0;
    Ekr::u32 loaded = 0;
    mApp.fAppResources().fCountLoaded(before, loaded);

    mApp.fExportScriptInterface(Ekr::tScriptVm::fInstance());

    Ekr::u32 after = 0;
    mApp.fAppResources().fCountLoaded(after, loaded);
    EXPECT_EQ(after, before + 1) << "the application's list keeps the script";
    // The file was written below "data/" but is asked for without that folder, since resource
    // paths start there. The entry has to be found even though its load failed.
    const Ekr::tResourcePtr flags =
        mApp.fResourceDepot().fQuery({Ekr::Rtti::FixedId::tScriptFile, Ekr::tFilePathPtr("gameflags.nutb")});
    ASSERT_TRUE(flags);
    EXPECT_FALSE(flags->fIsLoading()) << "the export waits for the load to end";
    Ekr::tScriptObject value;
    // One name from row 4 and one from row 102 show that the failed script held up neither the
    // early rows nor the late ones.
    EXPECT_TRUE(Ekr::tScriptVm::fInstance().fRootTable().fGetOwnSlot("GameApp", value));
    EXPECT_TRUE(Ekr::tScriptVm::fInstance().fRootTable().fGetOwnSlot("LevelSelectStatus", value));
}
} // namespace
} // namespace Gav

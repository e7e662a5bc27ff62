/*
 * Registers the game's classes with the script VM and with the Flash UI by walking one ordered
 * table. Each row pairs the names it stands for with a function of one common signature, or with
 * null where nothing is registered at that place. fRun goes through the rows from first to last,
 * and fRows gives the same table to readers. The order matters because some classes are built over
 * ones that an earlier row, or an earlier call in the same row, has bound. Some rows also give a
 * shared UI object the callbacks through which it finds the current player.
 */
#include "game/app/bindings/GameScriptExport.hpp"
#include "game/app/plates/tPlayerNamePlateLogic.hpp"

#include "engine/app/steam/tLSPLeaderboard.hpp"
#include "engine/app/steam/tLeaderboardBoardTable.hpp"

#include "game/anim/GameAnimScriptExports.hpp"
#include "game/app/script/LevelScriptExports.hpp"
#include "game/app/script/ScriptEventTables.hpp"
#include "game/app/settings/tAppGraphicsSettings.hpp"
#include "game/app/records/tCreditsTable.hpp"
#include "game/app/menus/tEndGameMenu.hpp"
#include "game/app/tGameFuiDataStore.hpp"
#include "game/multiplayer/tMultiplayerPlayerListService.hpp"
#include "game/online/tClan.hpp"
#include "game/player/tClimbingLeaderboards.hpp"
#include "game/player/tHudLeaderboard.hpp"
#include "game/uidata/tLobbyInfo.hpp"
#include "game/app/tGameApp.hpp"
#include "game/app/tGameAppSessionData.hpp"
#include "game/app/session/tRewindSave.hpp"
#include "game/flags/GameFlags.hpp"
#include "game/camera/tCameraPathController.hpp"
#include "game/camera/tGamePostEffectManager.hpp"
#include "game/camera/tRTSCamera.hpp"
#include "game/camera/tTiltShiftCamera.hpp"
#include "game/controls/tBaseInGameMenu.hpp"
#include "game/controls/tGameController.hpp"
#include "game/player/tInGameMenu.hpp"
#include "game/player/tScreenSpaceHealthBarList.hpp"
#include "game/level/presentation/tFlyInService.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/level/tWaveList.hpp"
#include "game/vehicle/air/tAirborneLogic.hpp"
#include "game/world/breakable/tBreakableLogic.hpp"
#include "game/character/tCharacterLogic.hpp"
#include "game/wave/tGeneratorLogic.hpp"
#include "game/vehicle/air/tHoverLogic.hpp"
#include "game/vehicle/tMobileTurretLogic.hpp"
#include "game/turret/tTurretLogic.hpp"
#include "game/world/path/tUnitPath.hpp"
#include "game/character/tUserControllableCharacterLogic.hpp"
#include "game/vehicle/tVehicleLogic.hpp"
#include "game/vehicle/tBatteryChargerLogic.hpp"
#include "game/vehicle/tVehiclePassengerLogic.hpp"
#include "game/world/path/tWaypointLogic.hpp"
#include "game/vehicle/tWheeledVehicleLogic.hpp"
#include "game/world/tCaptureZoneLogic.hpp"
#include "game/world/tCoverLogic.hpp"
#include "game/world/tPickupLogic.hpp"
#include "game/world/breakable/tGoalBoxLogic.hpp"
#include "game/app/session/tNetUI.hpp"
#include "game/projectile/kinds/ProjectileScriptExports.hpp"
#include "game/unit/damage/tExplosionLogic.hpp"
#include "game/projectile/tLaserLogic.hpp"
#include "game/weapon/tLightEffectLogic.hpp"
#include "game/world/tSimpleAnimLogic.hpp"
#include "game/world/tPowerUpLogic.hpp"
#include "game/world/tProximityLogic.hpp"
#include "game/world/tRainLogic.hpp"
#include "game/world/breakable/tTeleporterLogic.hpp"
#include "game/world/tTimedSpawnLogic.hpp"
#include "game/world/tVerreyLightLogic.hpp"
#include "game/player/match/tBarrage.hpp"
#include "game/world/tArtilleryBarrage.hpp"
#include "game/world/tBuildSiteLogic.hpp"
#include "game/world/tWaveLaunchBarrage.hpp"
#include "game/world/tTargetedBarrage.hpp"
#include "game/hud/elements/tFocalPrompt.hpp"
#include "game/player/tGameSessionStats.hpp"
#include "game/player/tGameSessionStatsTable.hpp"
#include "game/hud/elements/tOutOfBoundsIndicator.hpp"
#include "game/hud/elements/tPointCaptureUI.hpp"
#include "game/hud/t3DUI.hpp"
#include "game/hud/tRadialMenu.hpp"
#include "game/hud/elements/tPowerPoolUI.hpp"
#include "game/hud/elements/tScreenSpaceNotification.hpp"
#include "game/hud/elements/tFireworksUI.hpp"
#include "game/hud/elements/tHeroRewardUI.hpp"
#include "game/player/tSocialFeed.hpp"
#include "game/uidata/tBlindBoxRewards.hpp"
#include "game/uidata/tMessageTable.hpp"
#include "game/uidata/tUnlockRegistry.hpp"
#include "game/hud/elements/tAchievementBuyNotification.hpp"
#include "game/hud/elements/tBarrageUI.hpp"
#include "game/hud/elements/tBatteryMeter.hpp"
#include "game/hud/elements/tBombDropOverlay.hpp"
#include "game/hud/elements/tComboTimerUI.hpp"
#include "game/character/tHeroBot.hpp"
#include "game/world/tAnimGoalLogic.hpp"
#include "game/world/tSimpleGoalLogic.hpp"
#include "game/hud/elements/tDialogBox.hpp"
#include "game/hud/elements/tEnemiesAliveList.hpp"
#include "game/hud/world/tHoverTimer.hpp"
#include "game/hud/elements/tHudWaveList.hpp"
#include "game/hud/elements/tRationTicketUI.hpp"
#include "game/cursor/tRtsCursorLogic.hpp"
#include "game/hud/elements/tRtsCursorUI.hpp"
#include "game/hud/world/tWaveLaunchArrowUI.hpp"
#include "game/hud/world/tWorldSpaceFloatingText.hpp"
#include "game/profile/UserProfileScript.hpp"
#include "game/profile/tUserProfile.hpp"
#include "game/uidata/tStore.hpp"
#include "game/uidata/tHeroTable.hpp"
#include "game/uidata/tMultiplayerCoopService.hpp"
#include "game/uidata/tScoreTable.hpp"
#include "game/projectile/tDropLogic.hpp"
#include "game/unit/EquipmentManager.hpp"
#include "game/unit/tCargo.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/weapon/WeaponScriptExports.hpp"

#include "engine/script/tScriptVm.hpp"
#include "engine/ui/tFuiDataStore.hpp"

#include <array>

namespace Gav::GameScriptExport
{
namespace
{
// The application parameter is unnamed because the work needs only the VM; it stays in the
// signature so that the function fits the table's pointer type.
void fExportGameFlags(tGameApp&, Ekr::tScriptVm& vm)
{
    GameFlags::fExportScriptInterface(vm);
}

// Covers the script side of the game mode only. Its UI class has a row of its own near the table's
// end, through fExportGameModeFui.
void fExportGameMode(tGameApp&, Ekr::tScriptVm& vm)
{
    LevelScriptExports::fExportGameModeScript(vm);
}

// Runs just before the application's row, whose list of names has GameAppSession as well, so the
// two rows should keep their order.
void fExportSession(tGameApp&, Ekr::tScriptVm& vm)
{
    tGameAppSession::fExportScriptInterface(vm);
}

// Called on the instance, unlike the player export after it. This and the post-effect row are the
// two that use the application passed to fRun.
void fExportApplication(tGameApp& app, Ekr::tScriptVm& vm)
{
    app.fExportGameAppScript(vm);
}

// A static function of the application class, so the players' script classes are bound without
// touching the running application.
void fExportPlayers(tGameApp&, Ekr::tScriptVm& vm)
{
    tGameApp::fExportPlayerScript(vm);
}

// One row serves both sides: the profile's script functions go to the VM, and the UI registration
// takes no VM at all.
void fExportUserProfile(tGameApp&, Ekr::tScriptVm& vm)
{
    UserProfileScript::fExportScriptInterface(vm);
    tUserProfile::fExportFuiInterface();
}

// The session's stats come first and the table of them after, then the climbing panels, which need
// a player source before their own functions are exported.
void fExportGameSessionStats(tGameApp&, Ekr::tScriptVm& vm)
{
    tGameSessionStats::fExportScriptInterface(vm);
    tGameSessionStats::fExportFuiInterface();
    tGameSessionStatsTable::fExportScriptInterface(vm);
    // The climbing panels name a player by its place among the local users.
    tClimbingLeaderboards::fInstance().fSetLocalPlayerSource(
        [](Ekr::u32 index) -> tPlayer*
        {
            // The application is looked up at each call instead of being captured, so the callback
            // holds no pointer that could go stale, and without an application it answers null.
            const tGameApp* app = tGameApp::fInstance();
            if (app == nullptr)
            {
                return nullptr;
            }
            for (const tPlayerPtr& player : app->fPlayers())
            {
                // The index is tested and lowered only for a local user, since the earlier
                // conditions stop the evaluation for empty entries and remote players. With a
                // remote player, then local A and local B, index 1 stays 1 at the remote player,
                // drops to 0 at A and matches at B. Moving the decrement ahead of the other tests
                // would count remote players too. The match itself wraps the unsigned index, which
                // does no harm because the function returns at once.
                if (player && player->fIsLocalUser() && index-- == 0)
                {
                    // A bare pointer goes out while the application's list keeps the player, so a
                    // caller should ask again instead of keeping it.
                    return player.fGetRawPtr();
                }
            }
            // Reached when the index is not below the number of local users, for instance index 1
            // with a single local player.
            return nullptr;
        });
    // Comes after the source is set, so the panels can already name a player by the time their
    // functions are registered.
    tClimbingLeaderboards::fExportFuiInterface();
}

// Bound ahead of the turret, character and vehicle rows further down the table; new kinds of unit
// belong after this row.
void fExportUnitLogic(tGameApp&, Ekr::tScriptVm& vm)
{
    tUnitLogic::fExportScriptInterface(vm);
}

// The waves' UI functions register with their script classes: the wave list's (the HUD's wave
// panel asks the list the level displays for its count and current wave), which brings the
// waves' own.
void fExportWaveList(tGameApp&, Ekr::tScriptVm& vm)
{
    // The script class is exported before the Flash functions, in the order used by the other rows
    // that serve both sides.
    tWaveList::fExportScriptInterface(vm);
    tWaveList::fExportFlashInterface();
}

// The barrage kinds, each over "Barrage", which the row before binds.
void fExportBarrageKinds(tGameApp&, Ekr::tScriptVm& vm)
{
    // The first two are static functions of their classes; the last is a free function that covers
    // the targeted kinds, so this one row answers for five script names.
    tArtilleryBarrage::fExportScriptInterface(vm);
    tWaveLaunchBarrage::fExportScriptInterface(vm);
    fExportTargetedBarrages(vm);
}

// Works on the UI side alone, which is why neither parameter has a name. Such rows could run
// without a VM, but they keep their place in the table's numbering.
void fExportLobbyInfo(tGameApp&, Ekr::tScriptVm&)
{
    tLobbyInfo::fExportFuiInterface();
}

// The HUD leaderboard reads for the front end's player; its tables come with the preloads.
void fExportHudLeaderboard(tGameApp&, Ekr::tScriptVm&)
{
    // Both sources below are set on this one shared board, and the UI functions are exported only
    // after that.
    tHudLeaderboard& board = tHudLeaderboard::fInstance();
    board.fSetUserSource(
        []() -> Ekr::tUser*
        {
            // Resolved at each call, so the board follows a change of front-end player without
            // being told about it.
            const tGameApp* app = tGameApp::fInstance();
            tPlayer* player = app != nullptr ? app->fFrontEndPlayer() : nullptr;
            // No application and no front-end player both end in null, so whoever uses the source
            // has to accept a missing user.
            return player != nullptr ? player->fUser() : nullptr;
        });
    board.fSetClanSource(
        []()
        {
            // A new list is built at each call, so a change in the clan's members shows at the
            // next read.
            std::vector<std::string> ids;
            const tGameApp* app = tGameApp::fInstance();
            tPlayer* player = app != nullptr ? app->fFrontEndPlayer() : nullptr;
            // Without an application, a player or a clan the loop is skipped and the list comes
            // back empty, which looks the same as a clan with no members.
            if (const Client::tClan* clan = player != nullptr ? player->fClan() : nullptr)
            {
                for (Ekr::u32 i = 0; i < clan->fMembers().fCount(); ++i)
                {
                    const Client::tClanMemberPtr& member = clan->fMembers()[i];
                    // An empty member still adds an entry, so position i in the list stays member
                    // i of the clan: members A, none, C give three ids, the second of them empty.
                    // The id is copied into a string of its own, so the list doesn't depend on the
                    // member staying alive.
                    ids.emplace_back(member ? std::string(member->mExternalUId.fView()) : std::string());
                }
            }
            return ids;
        });
    // Kept last so that both the user source and the clan source are in place when the UI
    // functions appear.
    tHudLeaderboard::fExportFuiInterface();
}

// The player list has its own row, apart from the lobby info and the co-op data, so an observer is
// told of each of them separately.
void fExportMultiplayerPlayerList(tGameApp&, Ekr::tScriptVm&)
{
    tMultiplayerPlayerListService::fExportFuiInterface();
}

// The first of two rows served by the same class: this one exports the service, and the next
// exports the level entries it deals in.
void fExportMultiplayerCoopService(tGameApp&, Ekr::tScriptVm&)
{
    tMultiplayerCoopService::fExportServiceFuiInterface();
}

// Follows directly on the service's row; the two are separate functions because each fills one
// numbered place in the table.
void fExportMultiplayerCoopData(tGameApp&, Ekr::tScriptVm&)
{
    tMultiplayerCoopService::fExportDataFuiInterface();
}

// Called on the shared instance, not on the class, as the row stands for a named Flash instance
// besides the Flash class.
void fExportWeeklyWarService(tGameApp&, Ekr::tScriptVm&)
{
    tWeeklyWarService::fInstance().fExportFuiInterface();
}

// Registers the engine store's native functions. The game's own data store is a different class
// with a later row, so a change to one doesn't reach the other.
void fExportDataStoreRequests(tGameApp&, Ekr::tScriptVm&)
{
    Ekr::tFuiDataStore::fRegisterNativeFunctions();
}

// The table lists this row by what it holds, the data tables, so the credits are not found by
// searching the row names.
void fExportCreditsTable(tGameApp&, Ekr::tScriptVm&)
{
    tCreditsTable::fExportFuiInterface();
}

// The fly-in exports are split in two: the service here and its data in the next row, each
// reported to the observer by itself.
void fExportFlyInService(tGameApp&, Ekr::tScriptVm&)
{
    tFlyInService::fExportFuiInterface();
}

// Fills the row named after the decorations, though it exports the fly-in data class; the row's
// name is a label and isn't used for lookup when the table runs.
void fExportFlyInData(tGameApp&, Ekr::tScriptVm&)
{
    tFlyInData::fExportFuiInterface();
}

// Needs neither the application nor the VM, and has no ordering tie to the neighbouring rows
// within this function.
void fExportScoreTable(tGameApp&, Ekr::tScriptVm&)
{
    tScoreTable::fExportFuiInterface();
}

// Two reward classes share the row of the unlocks: the unlocked items and the blind-box rewards.
// The observer hears of them once, after both.
void fExportUnlockedItemUI(tGameApp&, Ekr::tScriptVm&)
{
    tUnlockedItemUI::fExportFuiInterface();
    tBlindBoxRewardUI::fExportFuiInterface();
}

// The row's label names a field, HeroIndex, instead of the class, so this function is the link
// between that label and the hero reward.
void fExportHeroRewardUI(tGameApp&, Ekr::tScriptVm&)
{
    tHeroRewardUI::fExportFuiInterface();
}

// The settings are exported as a data store, by a call named differently from those of the other
// UI rows.
void fExportGraphicsSettings(tGameApp&, Ekr::tScriptVm&)
{
    tAppGraphicsSettings::fExportDataStore();
}

// One call answers for all the store's Flash classes, which the row names in the plural.
void fExportStore(tGameApp&, Ekr::tScriptVm&)
{
    tStore::fExportFuiInterface();
}

// The menu shown at the end of a level registers through a static function, so no menu has to
// exist when the table runs.
void fExportEndGameMenu(tGameApp&, Ekr::tScriptVm&)
{
    tEndGameMenu::fExportFuiInterface();
}

// With the store's own class, the classes its screens read: the HUD's messages and the
// players' social feeds.
void fExportGameFuiDataStore(tGameApp&, Ekr::tScriptVm&)
{
    // The store is exported through its shared instance because the row also stands for the Flash
    // instance gameFuiDataStore; the other two are exported as classes only.
    tGameFuiDataStore::fInstance().fExportFuiInterface();
    tMessage::fExportFuiInterface();
    tSocialFeed::fExportFuiInterface();
}

// The same name serves script and UI, but only the script half receives the VM.
void fExportGameController(tGameApp&, Ekr::tScriptVm& vm)
{
    tGameController::fExportScriptInterface(vm);
    tGameController::fExportFuiInterface();
}

// Only the manager's class of the row is built; its functions reach the application's manager.
void fExportPostEffects(tGameApp& app, Ekr::tScriptVm& vm)
{
    // The address of the application's own manager is handed over, so the application has to
    // outlive any script call that reaches the manager.
    tGamePostEffectManager::fExportScriptInterface(vm, &app.fPostEffects());
}

// Camera classes have a row each, so one can be moved or left empty without disturbing the numbers
// of the others.
void fExportUseUnitCamera(tGameApp&, Ekr::tScriptVm& vm)
{
    tUseUnitCamera::fExportScriptInterface(vm);
}

// Binds the class only; no camera object is passed in, in contrast to the post-effect row, which
// hands over a live manager.
void fExportRTSCamera(tGameApp&, Ekr::tScriptVm& vm)
{
    tRTSCamera::fExportScriptInterface(vm);
}

// The floating texts derive from the world-to-screen texts, the hover timers from the
// world-space controls: the base classes are made first.
void fExportFloatingText(tGameApp&, Ekr::tScriptVm& vm)
{
    // The base class comes from the engine and isn't in the row's list of names, which has
    // WorldSpaceFloatingText alone. Taking this call out would leave the derived class without its
    // base, and the row's name would give no hint of that.
    Ekr::tWorldToScreenSpaceText::fExportScriptInterface(vm);
    tWorldSpaceFloatingText::fExportScriptInterface(vm);
}

void fExportHoverTimer(tGameApp&, Ekr::tScriptVm& vm)
{
    // The same arrangement as for the floating texts: the row is named HoverTimer only, while the
    // engine's control is bound here on its way.
    Ekr::Gui::tWorldSpaceControl::fExportScriptInterface(vm);
    Gui::tHoverTimer::fExportScriptInterface(vm);
}

// Sits after the path camera's row, which needs no function of its own and goes through
// fExportClass.
void fExportTiltShiftCamera(tGameApp&, Ekr::tScriptVm& vm)
{
    tTiltShiftCamera::fExportScriptInterface(vm);
}

// A single call stands for two names in the table, TutorialEvent and LevelLogic, so both are bound
// when the observer is told of the row.
void fExportLevelLogic(tGameApp&, Ekr::tScriptVm& vm)
{
    tLevelLogic::fExportScriptInterface(vm);
}

// Brings the preview and its turret entries together; the row lists the turret's name first.
void fExportRewindPreview(tGameApp&, Ekr::tScriptVm& vm)
{
    tSaveGameRewindPreview::fExportScriptInterface(vm);
}

// Goes through the level script exports, as the game mode does, instead of through a static
// function of the class itself.
void fExportLevelLoadInfo(tGameApp&, Ekr::tScriptVm& vm)
{
    LevelScriptExports::fExportLevelLoadInfoScript(vm);
}

// The UI half of the game mode, far below the script half in row 2, so a change to the mode's
// exports may need both rows looked at.
void fExportGameModeFui(tGameApp&, Ekr::tScriptVm&)
{
    LevelScriptExports::fExportGameModeFui();
}

// The class is derived from the engine's event context, whose script class is not among the names
// in this table.
void fExportContextAnimEvent(tGameApp&, Ekr::tScriptVm& vm)
{
    tContextAnimEvent::fExportScriptInterface(vm);
}

// The row binds the message class and also the CLIENTSTATE_ constants, which go to the VM's
// constant table and are not part of the row's name.
void fExportClientStateChange(tGameApp&, Ekr::tScriptVm& vm)
{
    tClientStateChange::fExportScriptInterface(vm);
}

// Binds a class without constants, so scripts pass the level and the modes as plain integers.
void fExportLevelSelectStatus(tGameApp&, Ekr::tScriptVm& vm)
{
    tLevelSelectStatus::fExportScriptInterface(vm);
}

// A plain forward to the class's static export, with the same effect as an fExportClass row.
void fExportSimpleAnimLogic(tGameApp&, Ekr::tScriptVm& vm)
{
    tSimpleAnimLogic::fExportScriptInterface(vm);
}

// The generators and the flares they launch.
void fExportGenerators(tGameApp&, Ekr::tScriptVm& vm)
{
    // The row's name is GeneratorLogic alone, so the flares' class has to be looked for here and
    // not in the table.
    tGeneratorLogic::fExportScriptInterface(vm);
    tVerreyLightLogic::fExportScriptInterface(vm);
}

// The level's proximity triggers and the power-ups, which are units.
void fExportProximities(tGameApp&, Ekr::tScriptVm& vm)
{
    // Row 41 is named for the proximity triggers only. The power-ups are units, so this row has to
    // stay below the one that binds UnitLogic.
    tProximityLogic::fExportScriptInterface(vm);
    tPowerUpLogic::fExportScriptInterface(vm);
}

// The objects the game's animation tracks drive, and those tracks.
template <void (*fExport)(Ekr::tScriptVm&)>
void fExportClass(tGameApp&, Ekr::tScriptVm& vm)
{
    // The export function is a template argument, so each instantiation is a separate plain
    // function with the row's signature: fExportClass<tTurretLogic::fExportScriptInterface> drops
    // the application and calls that export with the VM. It suits a class that needs one call and
    // nothing but the VM; a row with several calls or a callback to set needs a function of its
    // own.
    fExport(vm);
}

// "AudioSource" and the Flash functions of the profiling scopes and the log are bound by the
// engine's own start-up, before this export runs; their rows stay empty here.
constexpr std::array<tRow, cRowCount> cRows = {{
    // clang-format off
    {"GameFlags", &fExportGameFlags}, // 1
    {"tGameMode", &fExportGameMode}, // 2
    {"GameAppSession", &fExportSession}, // 3
    {"tGameApp, GameApp, GameAppSession, gameApp", &fExportApplication}, // 4
    {"EarnedItemData, PlayerAction, Player", &fExportPlayers}, // 5
    {"GameSessionStats", &fExportGameSessionStats}, // 6
    {"UnitLogic", &fExportUnitLogic}, // 7
    {"AnimGoalLogic", &fExportClass<tAnimGoalLogic::fExportScriptInterface>}, // 8
    {"", nullptr}, // 9
    {"TutorialEvent, LevelLogic", &fExportLevelLogic}, // 10
    {"TurretLogic", &fExportClass<tTurretLogic::fExportScriptInterface>}, // 11
    {"CharacterLogic", &fExportClass<tCharacterLogic::fExportScriptInterface>}, // 12
    {"UserControllableCharacterLogic", &fExportClass<tUserControllableCharacterLogic::fExportScriptInterface>}, // 13
    {"VehicleLogic", &fExportClass<tVehicleLogic::fExportScriptInterface>}, // 14
    {"VehiclePassengerLogic", &fExportClass<tVehiclePassengerLogic::fExportScriptInterface>}, // 15
    {"WheeledVehicleLogic", &fExportClass<tWheeledVehicleLogic::fExportScriptInterface>}, // 16
    {"AirborneLogic", &fExportClass<tAirborneLogic::fExportScriptInterface>}, // 17
    {"HoverLogic", &fExportClass<tHoverLogic::fExportScriptInterface>}, // 18
    {"PathContext, UnitPath", &fExportClass<tUnitPath::fExportScriptInterface>}, // 19
    {"ExplosionLogic", &fExportClass<tExplosionLogic::fExportScriptInterface>}, // 20
    {"RainLogic", &fExportClass<tRainLogic::fExportScriptInterface>}, // 21
    {"AreaDamageLogic, InstaKillAreaDamageLogic", &fExportClass<ProjectileScriptExports::fExportAreaDamage>}, // 22
    {"RtsCursorLogic", &fExportClass<tRtsCursorLogic::fExportScriptInterface>}, // 23
    {"WaypointLogic", &fExportClass<tWaypointLogic::fExportScriptInterface>}, // 24
    {"GeneratorLogic", &fExportGenerators}, // 25
    {"ProjectileLogic", &fExportClass<ProjectileScriptExports::fExportProjectiles>}, // 26
    {"LaserLogic", &fExportClass<tLaserLogic::fExportScriptInterface>}, // 27
    {"BulletLogic", &fExportClass<ProjectileScriptExports::fExportBullets>}, // 28
    {"ShellPhysics, ShellLogic", &fExportClass<ProjectileScriptExports::fExportShells>}, // 29
    {"ScudMissile", &fExportClass<ProjectileScriptExports::fExportScudMissile>}, // 30
    {"SubMissile", &fExportClass<ProjectileScriptExports::fExportSubMissile>}, // 31
    {"RocketLogic, HallwayRocket", &fExportClass<ProjectileScriptExports::fExportRockets>}, // 32
    {"BreakableLogic, AnimatedBreakableLogic", &fExportClass<tBreakableLogic::fExportScriptInterface>}, // 33
    {"GoalBoxLogic", &fExportClass<tGoalBoxLogic::fExportScriptInterface>}, // 34
    {"LandMineLogic", &fExportClass<ProjectileScriptExports::fExportLandMines>}, // 35
    {"PickupLogic", &fExportClass<tPickupLogic::fExportScriptInterface>}, // 36
    {"LightEffectLogic", &fExportClass<tLightEffectLogic::fExportScriptInterface>}, // 37
    {"BuildSiteLogic", &fExportClass<tBuildSiteLogic::fExportScriptInterface>}, // 38
    {"TeleporterLogic", &fExportClass<tTeleporterLogic::fExportScriptInterface>}, // 39
    {"TimedSpawnLogic", &fExportClass<tTimedSpawnLogic::fExportScriptInterface>}, // 40
    {"ProximityLogic", &fExportProximities}, // 41
    {"DropLogic", &fExportClass<tDropLogic::fExportScriptInterface>}, // 42
    {"", nullptr}, // 43
    {"MobileTurretLogic", &fExportClass<tMobileTurretLogic::fExportScriptInterface>}, // 44
    {"BatteryChargerLogic", &fExportClass<tBatteryChargerLogic::fExportScriptInterface>}, // 45
    {"EquipmentManagerItem, EquipmentManager", &fExportClass<EquipmentManager::fExportScriptInterface>}, // 46
    {"Cargo", &fExportClass<tCargo::fExportScriptInterface>}, // 47
    {"CaptureZoneLogic, AnimFlagLogic", &fExportClass<tCaptureZoneLogic::fExportScriptInterface>}, // 48
    {"SimpleAnimLogic", &fExportSimpleAnimLogic}, // 49
    {"SimpleGoalLogic", &fExportClass<tSimpleGoalLogic::fExportScriptInterface>}, // 50
    {"HeroBot", &fExportClass<tHeroBot::fExportScriptInterface>}, // 51
    {"RTSCursorDisplay", &fExportClass<tRTSCursorDisplay::fExportScriptInterface>}, // 52
    {"PlayerNamePlateLogic", &fExportClass<tPlayerNamePlateLogic::fExportScriptInterface>}, // 53
    {"tBaseInGameMenu", &fExportClass<tBaseInGameMenu::fExportScriptInterface>}, // 54
    {"tInGameMenu", &fExportClass<tInGameMenu::fExportScriptInterface>}, // 55
    {"LSPLeaderboard", &fExportClass<Ekr::tLSPLeaderboard::fExportScriptInterface>}, // 56
    {"HeroTable", &fExportClass<tHeroTable::fExportScriptInterface>}, // 57
    {"WaveList", &fExportWaveList}, // 58
    {"Barrage", &fExportClass<tBarrage::fExportScriptInterface>}, // 59
    {"ArtilleryBarrage, WaveLaunchBarrage, UsableWaveLaunchBarrage, TargetedWaveLaunchBarrage, TargetedArtilleryBarrage", &fExportBarrageKinds}, // 60
    {"GamePostEffectsDataFilmGrain, GamePostEffectsData, PostEffects", &fExportPostEffects}, // 61
    {"SaveGameRewindPreviewTurret, SaveGameRewindPreview", &fExportRewindPreview}, // 62
    {"ContextAnimEvent", &fExportContextAnimEvent}, // 63
    {"Weapon", &fExportClass<WeaponScriptExports::fExportWeapon>}, // 64
    {"WeaponBank, WeaponStation", &fExportClass<tWeaponStation::fExportScriptInterface>}, // 65
    {"LevelLoadInfo", &fExportLevelLoadInfo}, // 66
    {"UserProfile", &fExportUserProfile}, // 67
    {"CoverLogic", &fExportClass<tCoverLogic::fExportScriptInterface>}, // 68
    {"UseUnitCamera", &fExportUseUnitCamera}, // 69
    {"RTSCamera", &fExportRTSCamera}, // 70
    {"FollowPathCamera", &fExportClass<tCameraPathController::fExportScriptInterface>}, // 71
    {"TiltShiftCamera", &fExportTiltShiftCamera}, // 72
    {"Gui.RadialMenu", &fExportClass<Gui::tRadialMenu::fExportScriptInterface>}, // 73
    {"Gui.SinglePlayerWaveList", &fExportClass<Gui::tSinglePlayerWaveList::fExportScriptInterface>}, // 74
    {"Gui.VersusWaveList", &fExportClass<Gui::tVersusWaveList::fExportScriptInterface>}, // 75
    {"Gui.EnemiesAliveList", &fExportClass<Gui::tEnemiesAliveList::fExportScriptInterface>}, // 76
    {"Gui.BarrageUI", &fExportClass<Gui::tBarrageUI::fExportScriptInterface>}, // 77
    {"Gui.BombDropOverlay", &fExportClass<Gui::tBombDropOverlay::fExportScriptInterface>}, // 78
    {"Gui.RationTicketUI", &fExportClass<Gui::tRationTicketUI::fExportScriptInterface>}, // 79
    {"Gui.ComboTimerUI", &fExportClass<Gui::tComboTimerUI::fExportScriptInterface>}, // 80
    {"Gui.PowerPoolUI", &fExportClass<Gui::tPowerPoolUI::fExportScriptInterface>}, // 81
    {"Gui.FireworksUI", &fExportClass<Gui::tFireworksUI::fExportScriptInterface>}, // 82
    {"Gui.BatteryMeter", &fExportClass<Gui::tBatteryMeter::fExportScriptInterface>}, // 83
    {"Gui.WeaponEffectData, Gui.WeaponUI", nullptr}, // 84
    {"Gui.DialogBox", &fExportClass<Gui::tDialogBox::fExportScriptInterface>}, // 85
    {"", nullptr}, // 86
    {"WorldSpaceFloatingText", &fExportFloatingText}, // 87
    {"Gui.ScreenSpaceNotification", &fExportClass<Gui::tScreenSpaceNotification::fExportScriptInterface>}, // 88
    {"Gui.WaveLaunchArrowUI", &fExportClass<Gui::tWaveLaunchArrowUI::fExportScriptInterface>}, // 89
    {"Gui.ScreenSpaceHealthBarList", &fExportClass<Gui::tScreenSpaceHealthBarList::fExportScriptInterface>}, // 90
    {"Gui.ScreenSpaceFxSystem", nullptr}, // 91
    {"Gui.RtsCursorUI", &fExportClass<Gui::tRtsCursorUI::fExportScriptInterface>}, // 92
    {"Gui.FocalPrompt", &fExportClass<Gui::tFocalPrompt::fExportScriptInterface>}, // 93
    {"", nullptr}, // 94
    {"HoverTimer", &fExportHoverTimer}, // 95
    {"Gui.OutOfBoundsIndicator", &fExportClass<Gui::tOutOfBoundsIndicator::fExportScriptInterface>}, // 96
    {"Gui.PointCaptureUI", &fExportClass<Gui::tPointCaptureUI::fExportScriptInterface>}, // 97
    {"Gui.AchievementBuyNotification", &fExportClass<Gui::tAchievementBuyNotification::fExportScriptInterface>}, // 98
    {"Gui.NetUI", &fExportClass<Gui::tNetUI::fExportScriptInterface>}, // 99
    {"Gui.t3DUI", &fExportClass<Gui::t3DUI::fExportScriptInterface>}, // 100
    {"ClientStateChange", &fExportClientStateChange}, // 101
    {"LevelSelectStatus", &fExportLevelSelectStatus}, // 102
    {"Anim.UnitPathTrack", &fExportClass<GameAnimScriptExports::fExportUnitPathTrack>}, // 103
    {"Anim.UnitInterpolatePathTrack", &fExportClass<GameAnimScriptExports::fExportUnitInterpolatePathTrack>}, // 104
    {"Anim.UnitContextAlignTrack", &fExportClass<GameAnimScriptExports::fExportUnitContextAlignTrack>}, // 105
    {"Anim.TurretOrientTrack", &fExportClass<GameAnimScriptExports::fExportTurretOrientTrack>}, // 106
    {"Anim.PitchBlendTrack", &fExportClass<GameAnimScriptExports::fExportPitchBlendTrack>}, // 107
    {"Anim.PitchBlendMuzzleTrack", &fExportClass<GameAnimScriptExports::fExportPitchBlendMuzzleTrack>}, // 108
    {"Anim.VehiclePassengerTrack, Anim.SprungMassRef",
     &fExportClass<GameAnimScriptExports::fExportVehiclePassengerTrack>}, // 109
    {"Anim.CharacterMoveTrackFPS", &fExportClass<GameAnimScriptExports::fExportCharacterMoveTrackFPS>}, // 110
    {"Anim.CharacterAimTrack", &fExportClass<GameAnimScriptExports::fExportCharacterAimTrack>}, // 111
    {"Anim.VelocityBlendTrack", &fExportClass<GameAnimScriptExports::fExportVelocityBlendTrack>}, // 112
    {"Anim.AirborneAnimTrack", &fExportClass<GameAnimScriptExports::fExportAirborneAnimTrack>}, // 113
    {"Anim.TankTreadAnimTrack", &fExportClass<GameAnimScriptExports::fExportTankTreadAnimTrack>}, // 114
    {"AudioSource", nullptr}, // 115
    {"GameController", &fExportGameController}, // 116
    {"Flash class of tLobbyInfo", &fExportLobbyInfo}, // 117
    {"Flash class of the fly-in data", &fExportFlyInService}, // 118
    {"Flash class of the decorations", &fExportFlyInData}, // 119
    {"Flash class of the lobby actions", nullptr}, // 120
    {"Flash class of the lobby player list", &fExportMultiplayerPlayerList}, // 121
    {"Flash class of the lobby state", nullptr}, // 122
    {"Flash class of the co-op multiplayer data", &fExportMultiplayerCoopService}, // 123
    {"Flash class of a level entry", &fExportMultiplayerCoopData}, // 124
    {"Flash class of the weekly war service and the Flash instance WeeklyWarService", &fExportWeeklyWarService}, // 125
    {"Flash class of tWeeklyWarMenuData", nullptr}, // 126
    {"Flash class of tWeeklyWarMenuMissionData", nullptr}, // 127
    {"Flash functions tFuiDataStore.*", &fExportDataStoreRequests}, // 128
    {"Flash functions tScopedPixProfile.*", nullptr}, // 129
    {"Flash functions Log.*", nullptr}, // 130
    {"Flash classes of the store", &fExportStore}, // 131
    {"Flash classes of tScoreTable", &fExportScoreTable}, // 132
    {"Flash class of the turret upgrades", nullptr}, // 133
    {"Flash class of the unlocks", &fExportUnlockedItemUI}, // 134
    {"Flash class with HeroIndex", &fExportHeroRewardUI}, // 135
    {"Flash class of the HUD leaderboard and the Flash instance HudLeaderboard", &fExportHudLeaderboard}, // 136
    {"Flash class of the game data store and the Flash instance gameFuiDataStore", &fExportGameFuiDataStore}, // 137
    {"Flash class of tGameMode", &fExportGameModeFui}, // 138
    {"Flash classes of the reflection descriptors", nullptr}, // 139
    {"Flash class of the data tables", &fExportCreditsTable}, // 140
    {"Flash class of the end-of-level menu", &fExportEndGameMenu}, // 141
    {"Flash class of the settings", &fExportGraphicsSettings}, // 142
    // clang-format on
}};
} // namespace

// Gives a view of the constant table, not a copy. The table has static storage, so the view stays
// valid for the whole run, and its length is part of the type. Positions count from 0 while the
// numbers beside the rows count from 1: fRows()[0] is GameFlags, marked 1.
std::span<const tRow, cRowCount> fRows() noexcept
{
    return cRows;
}

// Runs each registration in table order on the calling thread. The engine's own start-up has to
// have bound its classes before this call. Nothing here remembers an earlier run, so a second call
// would go through all the registrations again.
void fRun(tGameApp& app, Ekr::tScriptVm& vm, const std::function<void(Ekr::u32 row)>& observer)
{
    for (Ekr::u32 row = 0; row < cRowCount; ++row)
    {
        // A null row registers nothing but keeps its place, so the rows after it hold their
        // numbers. A list of rows shorter than cRowCount would still compile and end in null rows,
        // which this test would pass over silently.
        if (cRows[row].mRegister != nullptr)
        {
            cRows[row].mRegister(app, vm);
        }
        // The observer is optional, and calling an empty std::function would throw. It hears of a
        // row after its registration is done, and of null rows too, so it is called cRowCount
        // times with the zero-based position: 57 is the row marked 58, WaveList.
        if (observer)
        {
            observer(row);
        }
    }
}
} // namespace Gav::GameScriptExport

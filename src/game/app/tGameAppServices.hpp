#pragma once

// The services the game application provides the layers below it, each reaching the
// application's players, tables, post effects and current level. The application makes and
// installs them as it starts and takes them out as it goes (tGameAppServiceSet); each lives in
// the file of its name.

#include "game/app/menus/tEndGameServices.hpp"
#include "game/app/menus/tPauseMenu.hpp"
#include "game/character/tCharacterServices.hpp"
#include "game/hud/elements/tFireworksUI.hpp"
#include "game/hud/world/tWorldSpaceMeter.hpp"
#include "game/level/services/tLevelServices.hpp"
#include "game/level/tWaveListServices.hpp"
#include "game/profile/tProfileServices.hpp"
#include "game/projectile/tProjectileServices.hpp"
#include "game/turret/tTurretServices.hpp"
#include "game/uidata/tLobbyServices.hpp"
#include "game/uidata/tWeeklyWarService.hpp"
#include "game/unit/tUnitServices.hpp"
#include "game/wave/tWaveServices.hpp"
#include "game/vehicle/tBatteryChargerServices.hpp"
#include "game/weapon/desc/tWeaponServices.hpp"

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace Gav
{
class tGameApp;

// The one implementation of a service that answers for the applications (an implementation made
// over an application, with `fApp()`): installing makes `app`'s answer in place of any other
// application's; removing takes out `app`'s only, so another application's stays.
template <class tImplementation>
std::unique_ptr<tImplementation>& fAppServiceSlot()
{
    static std::unique_ptr<tImplementation> installed;
    return installed;
}
template <class tInterface, class tImplementation>
void fInstallAppService(tGameApp& app)
{
    std::unique_ptr<tImplementation>& installed = fAppServiceSlot<tImplementation>();
    if (installed)
    {
        tInterface::fUninstall(*installed);
    }
    installed = std::make_unique<tImplementation>(app);
    tInterface::fInstall(*installed);
}
template <class tInterface, class tImplementation>
void fRemoveAppService(const tGameApp& app)
{
    std::unique_ptr<tImplementation>& installed = fAppServiceSlot<tImplementation>();
    if (installed && &installed->fApp() == &app)
    {
        tInterface::fUninstall(*installed);
        installed.reset();
    }
}

// The application as its players see it (services/tGameAppPlayerHost.cpp): the game mode of
// the current level, the other local players and the primary player. Installing makes the
// application the players' host, in place of any other; removing takes out the application's
// host, and another application's stays.
void fInstallPlayerHost(tGameApp& app);
void fRemovePlayerHost(const tGameApp& app);

// What the players' game controllers ask of the application (services/tGameAppControllerServices.cpp):
// which player is the primary one, where a player stands in the player list, the screen's size,
// where the controls changed notice goes, the data tree's default bindings and the user settings
// folder. Installing makes the application the controllers' services, in place of any other;
// removing takes out the application's, and another application's stay.
void fInstallControllerServices(tGameApp& app);
void fRemoveControllerServices(const tGameApp& app);

// The platform client's view of the application (services/tGameAppOrvia.cpp): the front-end
// player is its primary player. Installing makes the application the client's services, in
// place of any other; removing takes out the application's, and another application's stay.
void fInstallOrviaServices(tGameApp& app);
void fRemoveOrviaServices(const tGameApp& app);

// The application as the HUD's world-space elements see it (services/tGameAppHudServices.cpp):
// its UI script table, its HUD layers, the users of its local players on a team and the game
// mode of the current level. Installing makes the application the HUD's services, in place of
// any other; removing takes out the application's, and another application's stay.
void fInstallHudServices(tGameApp& app);
void fRemoveHudServices(const tGameApp& app);

class tGameSessionHost;
class tGameFrontEnd3DSource;
// The application's answers to its session object (session/tGameSessionHost.hpp), made in
// services/tGameAppSessionHost.cpp; the session data holds the object.
std::unique_ptr<tGameSessionHost> fMakeGameSessionHost(tGameApp& app);

// The level being played (the current load record), the application's players and their
// money, teams, HUD, cameras, texts, scores, victories, action nodes and profiles, the pause,
// the timed callbacks, the cinematic flag, the network session and the profile and match-end
// outlets of the session data.
class tGameLevelServices final : public tLevelServices
{
public:
    explicit tGameLevelServices(tGameApp& app) noexcept : mApp(app) {}

    std::optional<tGameMode> fGameMode() override;
    std::optional<tLevelLoadInfo> fLevelLoadInfo() override;
    std::optional<Ekr::s32> fMapType() override;
    void fLevelIdentity(Ekr::s32& levelNumber, Ekr::s32& subIndex) override;
    bool fHasLevelDescription() override;
    void fVersusTimes(Ekr::f32& matchTime, Ekr::f32& overtime) override;
    void fLevelSpawned(tLevelLogic& level) override;
    tBossHealthBarsPtr fMakeBossHealthBars() override;
    Ekr::tEntity* fLoadEnvironmentScene(Ekr::tEntity& owner) override;
    void fTickTimedCallbacks(Ekr::f32 frameTime) override;
    bool fIsPaused() override;
    bool fIsSessionHost() override;
    void fSyncBreakableUnit(Ekr::tEntity& unit) override;
    void fOnlineGenerator(Ekr::tEntity& generator, bool joins) override;
    void fTrackControllableUnit(Ekr::s32 slot, Ekr::tEntity& unit, bool turret) override;
    void fTrackParkedVehicle(Ekr::tEntity& vehicle) override;
    // The owner's action node keeps the unit in step, with its state tree (a turret's or a
    // vehicle's); once only.
    static void fTrackUnitOf(const tPlayer& owner, Ekr::tEntity& unit, bool turret);
    void fSetVoiceRelations(Ekr::s32 a, Ekr::s32 b) override;
    void fEndMatch(Ekr::s32 reason, Ekr::s32 outcome) override;
    Ekr::u32 fPlayerCount() override;
    Ekr::s32 fPrimaryPlayerTeam() override;
    Ekr::s32 fStartingMoney() override;
    void fResetPlayerForLevel(Ekr::u32 player) override;
    void fSetPlayerMoney(Ekr::u32 player, Ekr::s32 money) override;
    std::vector<Ekr::u32> fLocalPlayers() override;
    Ekr::s32 fPlayerTeam(Ekr::u32 player) override;
    Ekr::s32 fNetworkSlot(Ekr::u32 player) override;
    Ekr::s32 fVictorious(Ekr::u32 player) override;
    void fSetVictorious(Ekr::u32 player, Ekr::s32 victorious) override;
    Ekr::s32 fPlayerIndexOf(const tPlayer& player) override;
    Ekr::s32 fPlayerIndexOfUser(const Ekr::tUser& user) override;
    void fSetHudPlayer(Ekr::u32 player) override;
    void fRefillLevelPlayers(bool inLevel) override;
    void fSetCinematic(bool on) override;
    void fTiltShiftCameras(bool push) override;
    void fPushStandardCameras(const std::vector<Ekr::tEntity*>& cameraPoints) override;
    void fFocusTarget(Ekr::tEntity& entity, const Ekr::tStringPtr& item) override;
    Ekr::tEntity* fSpawnPlayerText(Ekr::u32 player, const tLevelText& text) override;
    Ekr::tEntity* fSelectedUnit() override;
    Ekr::tEntity* fPlayerSelectedUnit(Ekr::u32 player) override;
    bool fRadialMenuPosition(Ekr::Math::tVec3f& position) override;
    Ekr::tFilePathPtr fToyBoxIconForTeam(Ekr::s32 team) override;
    bool fMaySaveStats(Ekr::u32 player) override;
    tLevelGoalScores* fLevelScores(Ekr::u32 player) override;
    tLevelProgressPtr fLevelProgress(const tLevelLoadInfo& record) override;
    void fSaveProfiles() override;
    void fRewardsScreen(const char* function, bool inMatch) override;
    // The fireworks made when the level spawned.
    void fSetVictoryFireworks(Ekr::u32 active) override;
    Gui::tFireworksUI* fFireworks() const noexcept { return mFireworks.fGetRawPtr(); }
    bool fOffensiveWaveEntry(Ekr::u32 player, const tWaveList* list, tIncrements& increments) override;
    bool fAttemptPurchase(Ekr::u32 player, Ekr::s32 cost) override;
    tPlayerActionNode* fActionNode(Ekr::u32 player) override;
    bool fGeneratorAcceptsWave(Ekr::tEntity& generator, const tWaveDesc& wave, Ekr::u32 player) override;
    // Versus rounds: the players of the application's list and what the rounds ask of them.
    tPlayer* fPlayer(Ekr::u32 player) override;
    bool fIsLocalPlayer(const tPlayer& player) override;
    void fGiveMoney(Ekr::u32 player, Ekr::s32 money) override;
    tWaveDesc* fFirstPurchasableWave(Ekr::u32 player) override;
    // The attacker's wave menu and purchase limit, and their end; the defender's input test
    // (its game controller shows input) and its leaving the selection view.
    void fSetUpWavePurchases(Ekr::u32 player, Ekr::u32 limit) override;
    void fEndWavePurchases(Ekr::u32 player) override;
    bool fHasActiveInput(Ekr::u32 player) override;
    void fLeaveSelectionView(Ekr::u32 player) override;
    void fOpenBuildSite(Ekr::tEntity& platform, Ekr::u32 player, bool open) override;
    void fSpawnHero(Ekr::u32 player) override;
    // At the level's next think step (the hero spawned by then) the player leaves the selection
    // view and uses its hero, as a player uses any unit.
    void fTakeHeroAfterUpdate(Ekr::u32 player) override;
    // The hero goes, the player is unlocked from its unit and its view cuts to the overview
    // camera (none without one).
    void fEndTurnView(Ekr::u32 player, Ekr::tEntity* overviewCamera) override;
    tLevelProfile& fProfile() override;
    tLevelMatchOutlets& fMatchOutlets() override;
    tLevelHud& fHud() override;

private:
    tGameApp& mApp;
    // The victory fireworks of the level last spawned.
    Gui::tFireworksUIPtr mFireworks;
};

// Impact effects played as game effects below the level, tracers of the tracer table's types
// riding on the projectiles, the subjective generator for the tracer budget, the projectiles'
// special camera tint, the muzzle flashes of the weapons' shots, the shell cameras' death flash
// on their players' viewports and the hallway rocket's effects.
class tGameProjectileServices final : public tProjectileServices
{
public:
    explicit tGameProjectileServices(tGameApp& app) noexcept : mApp(app) {}

    void fSpawnWeaponEffect(const Ekr::tStringPtr& name, const Ekr::Math::tMat3f& transform, Ekr::s32 surface,
                            const Ekr::Math::tVec3f& normal, const Ekr::Math::tVec3f& direction,
                            const tShotData& shot) override;
    Ekr::tEntity* fSpawnHeldWeaponEffect(const Ekr::tStringPtr& name, const Ekr::Math::tMat3f& transform,
                                         Ekr::s32 surface, const Ekr::Math::tVec3f& normal,
                                         const Ekr::Math::tVec3f& direction, const tShotData& shot) override;
    bool fShowsTracers() const override { return true; }
    Ekr::u32 fTracerTypeCount() const override;
    Ekr::s32 fLiveTracerCount() const override;
    bool fAddTracer(tProjectileLogic& projectile, Ekr::u32 type) override;
    void fStopTracers(tProjectileLogic& projectile) override;
    Ekr::f32 fSubjectiveRand() override;
    bool fSpecialCamTint(Ekr::u32 viewport, Ekr::Math::tVec4f& tint) override;
    void fSpawnMuzzleEffect(tWeapon& weapon, const Ekr::tFilePathPtr& effect,
                            const Ekr::Math::tMat3f& at) override;
    void fFilmExposure(tPlayer* player, Ekr::f32 scale) override;
    void fPlayHallwayEffect(tHallwayRocketLogic& rocket, const char* effect) override;

private:
    tGameApp& mApp;
};

// The level tables the profile's script asks which level opens a DLC.
class tGameProfileServices final : public tProfileServices
{
public:
    explicit tGameProfileServices(tGameApp& app) noexcept : mApp(app) {}

    Ekr::u32 fLevelRowCount(Ekr::s32 table) const override;
    Ekr::s32 fLevelDlcNumber(Ekr::s32 table, Ekr::s32 row) const override;
    bool fQueuesSaves() const override { return true; }
    void fQueueSave(Ekr::tSaveTask* task) override;
    // The save queue holds tasks (the indicator's last seconds do not count).
    bool fSavesBusy() const override;

private:
    tGameApp& mApp;
};

// The context-animation table the soldiers read their context moves from: the kept table of the
// application's level tables.
class tGameCharacterServices final : public tCharacterServices
{
public:
    explicit tGameCharacterServices(tGameApp& app) noexcept : mApp(app) {}

    const Ekr::lip::tDataTable* fContextTable() const override;
    // The vehicles' own seat search.
    Ekr::tEntity* fFindSeat(Ekr::s32 team, const Ekr::Math::tVec3f& point, Ekr::s32& seat) override;
    // The challenge mode 4 of map type 3.
    bool fOneManArmy() const override;
    // The jetpack flag of the session's host player (the first player when not networked).
    bool fHostJetpack() const override;
    // The vehicle's side of a hero's vehicle base; a hover base's camera and acceleration are
    // its flight's.
    void fMarkVehicleBase(Ekr::tEntity& base) override;
    void fStartVehicleBaseRide(Ekr::tEntity& base, tPlayer* player, const Ekr::Math::tMat3f& placement,
                               const Ekr::Math::tMat3f& facing) override;
    void fEndVehicleBaseRide(Ekr::tEntity& base, tPlayer* player) override;
    tUnitCameraState* fVehicleBaseCamera(Ekr::tEntity& base) override;
    bool fVehicleBaseAcceleration(const Ekr::tEntity& base, Ekr::f32 dt,
                                  Ekr::Math::tVec3f& acceleration) override;
    void fClearVehicleBaseRequest(Ekr::tEntity& base) override;
    // The player's use of the build site next to its character.
    bool fUseNearbyBuildSite(tPlayer& player) override;
    // The player's hero spawn gives the destroyed hero's player a fresh one.
    Ekr::tEntity* fSpawnHeroUnit(tPlayer& player) override;
    // The purchase menu of the charger next to the player, and the player's interaction prompt.
    bool fOpenPurchaseMenu(tPlayer& player) override;
    void fSetActionPrompt(tPlayer& player, Ekr::s32 state) override;

private:
    tGameApp& mApp;
};

// Battery chargers reach the application's players and keep each player's purchase target,
// whose prompt the player's in-game menu shows.
class tGameBatteryChargerServices final : public tBatteryChargerServices
{
public:
    explicit tGameBatteryChargerServices(tGameApp& app) noexcept : mApp(app) {}

    std::vector<tPlayer*> fPlayers() override;
    Ekr::s32 fVehicleCost(tPlayer& player, Ekr::s32 index) override;
    Ekr::tEntity* fSpawnHeroVehicle(tPlayer& player, Ekr::s32 index) override;
    Ekr::tEntity* fSpawnHeroVehicleScene(tPlayer& player, Ekr::s32 index);
    Ekr::tEntity* fPurchaseTarget(tPlayer& player) override;
    void fSetPurchaseTarget(tPlayer& player, Ekr::tEntity* pad) override;

private:
    tGameApp& mApp;
    std::map<const tPlayer*, Ekr::tRefCounterPtr<Ekr::tEntity>> mTargets;
};

// The end-of-match menu reaches the current level's record and logic, the local players, the
// network manager's session and the level requests.
class tGameEndGameServices final : public tEndGameServices
{
public:
    explicit tGameEndGameServices(tGameApp& app) noexcept : mApp(app) {}

    const tLevelLoadInfo* fCurrentLevel() const override;
    void fForEachLocalPlayer(const std::function<void(tPlayer&)>& visit) override;
    void fRequestLevelExit() override;
    bool fLeaveSessionToFrontEnd() override;
    void fLoadFrontEnd() override;
    void fReloadCurrentLevel() override;
    void fLoadNextCampaignLevel() override;
    bool fHasNextLevel() const override;
    void fPlayNextLevel() override;

private:
    tGameApp& mApp;
};

// The weekly war reaches the front-end player's war tracker, store and hero, the weekly-war
// level table, the front end's movie, the session's lobby records and network manager, and the
// level load.
class tGameWeeklyWarServices final : public tWeeklyWarHost
{
public:
    explicit tGameWeeklyWarServices(tGameApp& app) noexcept : mApp(app) {}

    tLevelProgress* fWarTracker(const Ekr::tStringPtr& war) override;
    tStoreOfferPtr fFindStoreOffer(const Ekr::tStringPtr& key) override;
    Ekr::tFilePathPtr fPlayerHeroBackgroundPath() override;
    tLevelTablePtr fWarLevels() override;
    void fCallMovieFunction(const std::string& name) override;
    bool fIsOnlineCoopLobby() override;
    void fStartCoopMatch() override;
    bool fIsInLobby() override;
    void fLoadMission(const tLevelRowRef& level, const Ekr::tStringPtr& war, const Ekr::tStringPtr& week,
                      const Ekr::tStringPtr& mission) override;
    void fPublishLobbyLevel(const tLevelRowRef& level, Ekr::u32 decorationBits, const Ekr::tStringPtr& war,
                            const Ekr::tStringPtr& week) override;

private:
    tGameApp& mApp;
};

// The menus reach the session's lobby (whether the match is online), the pause switch, the
// local players with their tilt-shift switches and controllers, and the HUD root.
class tGameMenuServices final : public tMenuServices
{
public:
    explicit tGameMenuServices(tGameApp& app) noexcept : mApp(app) {}

    bool fMatchIsOnline() const override;
    void fPause(bool paused) override;
    bool fIsPaused() const override;
    bool fLevelLoadRequested() const override;
    bool fSceneGraphPaused() const override;
    bool fTiltShiftDisabled(Ekr::tThreadSafeRefCounter& player) const override;
    Ekr::Gui::tCanvasFrame* fHudRoot() const override;
    void fSetHudLayersHidden(bool hidden) override;
    void fScreenSize(Ekr::u32& width, Ekr::u32& height) const override;
    bool fBossBar(const Ekr::tLogic& boss, Ekr::tStringPtr& icon, std::u16string& name,
                  Ekr::u32& stages) const override;
    void fForEachLocalPlayer(
        const std::function<void(Ekr::tThreadSafeRefCounter&, tGameController&)>& visit) override;

private:
    tGameApp& mApp;
};

// The wave lists reach the application's players (their teams, skips, statistics, sounds and
// offensive-wave queues), its rewind points, barrages and master sound, the session's unit
// tables, the current level's wave tables and the online lobby and host.
// The lobby records' questions: the network manager's host check, level-data broadcast and
// voice state, the application's local users and level-table rows. tGameLobbyServices.cpp.
class tGameLobbyServices final : public tLobbyServices
{
public:
    explicit tGameLobbyServices(tGameApp& app) noexcept : mApp(app) {}

    bool fHostsGameSession() override;
    void fBroadcastLevelData() override;
    Ekr::s32 fVoiceChatState(Ekr::s64 chatterId) override;
    bool fIsLocalUser(Ekr::u64 platformUserId) override;
    Ekr::tStringPtr fLevelRowName(Ekr::s32 tableIndex, Ekr::s32 row) override;
    Ekr::tResourcePtr fLevelTableFile() override;
    const tLevelData* fGameLevelData() override;
    bool fFrontEndLoaded() override;
    void fCallFrontEnd(const char* path) override;
    Ekr::u32 fSessionState() override;
    tLevelData* fCurrentLobbyLevelData() override;
    Ekr::s32 fPrimaryHeroCampaignTableIndex() override;

private:
    tGameApp& mApp;
};

class tGameWaveListServices final : public tWaveListServices
{
public:
    explicit tGameWaveListServices(tGameApp& app) noexcept : mApp(app) {}

    Ekr::u32 fPlayerCount() override;
    Ekr::s32 fPlayerTeam(Ekr::u32 player) override;
    bool fPlayerIsLocal(Ekr::u32 player) override;
    bool fSkipPressed(Ekr::u32 player) override;
    void fIncStat(Ekr::u32 player, const char* stat, Ekr::f32 value) override;
    void fMaxStat(Ekr::u32 player, const char* stat, Ekr::f32 value) override;
    Ekr::s32 fChallengeMode() override;
    void fAddTimeSaved(Ekr::u32 player, Ekr::f32 seconds) override;
    void fPostEvent(Ekr::u32 player, Ekr::u32 eventId) override;
    bool fQueuesOffensiveWaves() const override;
    void fQueueOffensiveWave(Ekr::s32 player, tWaveList& list) override;
    bool fOffensiveWavesFull(Ekr::s32 player) override;
    void fAddActiveOffensiveWave(Ekr::s32 player, tWaveSpawnRecord& spawn) override;
    void fSaveRewindPoint(Ekr::s32 wave, bool onlyIfNew, Ekr::f32 dueAt) override;
    void fGiveBarrage(const Ekr::tStringPtr& country) override;
    void fPostMasterSound(const Ekr::tStringPtr& name) override;
    const tUnitTables* fUnitTables() override;
    const Ekr::lip::tDataTableFile* fLevelTableFile() override;
    bool fLobbySlotsSet() override;
    tPlayerActionNodePtr fHostActionNode() override;

private:
    tGameApp& mApp;
};

// Generators find their rows in the kept Generators table, and a player's wave-list entries and
// the players by index (online by network slot); the waves' spawns reach the players, their
// teams and whether they sit at this machine, and the wave bonus and chain of the player who
// wiped a wave out. Unit scenes spawn under the level's entity as the spawns do by themselves,
// and no launch arrows ride on the units yet (the HUD has none). A unit's camera focus goes to
// the focus-item table.
class tGameWaveServices final : public tWaveServices
{
public:
    explicit tGameWaveServices(tGameApp& app) noexcept : mApp(app) {}

    const Ekr::lip::tDataTable* fGeneratorTable() override;
    std::vector<tOwnerWaveEntry> fPlayerWaveEntries(Ekr::s32 player) override;
    tPlayer* fPlayer(Ekr::s32 index) override;
    Ekr::tResourcePtr fRadialMenuScript() override;
    Ekr::u32 fPlayerCount() override;
    Ekr::s32 fPlayerTeam(Ekr::u32 player) override;
    Ekr::s32 fPlayerEnemyTeam(Ekr::u32 player) override;
    bool fPlayerIsLocal(Ekr::u32 player) override;
    std::vector<tPlayer*> fSeats() override;
    void fAwardWaveBonus(tPlayer& player, Ekr::tEntity& unit, Ekr::f32 destroyValue) override;
    void fResetWaveChain(tPlayer& player) override;
    void fFocusTarget(Ekr::tEntity& unit, const Ekr::tStringPtr& item) override;
    // A flare launched from the point, on the main thread.
    void fFireFlare(tGeneratorLogic& generator, const Ekr::Math::tVec3f& position) override;
    // The wave-launch arrow of the player's user, spawned under the unit at its place.
    void fAttachLaunchArrow(Ekr::u32 player, Ekr::tEntity& unit, Ekr::f32 seconds) override;

private:
    tGameApp& mApp;
};

// The upgrade rows, the build clock of the player's hero and the scenes that replace a turret
// (each spawned only once its file has loaded), the session's players with their fire buttons,
// sounds and charge displays, the tutorial events and the match's mode, and the users the
// turrets' world-space controls are made for.
class tGameTurretServices final : public tTurretServices
{
public:
    explicit tGameTurretServices(tGameApp& app) noexcept : mApp(app) {}

    std::vector<tHeroUpgrades> fHeroUpgrades() override;
    const Ekr::lip::tDataTable* fUpgradesTable() override;
    bool fTurretsInvulnerable() override;
    bool fFireLockout() override;
    bool fSharedTurrets() override;
    bool fPurchasesIgnoreMoney() override;
    bool fVersusOrCustomize() override;
    bool fRoundBasedVersus() override;
    bool fStepLocked(tPlayer& player, const Ekr::tStringPtr& stepKey) override;
    void fTutorialEvent(Ekr::s32 kind, bool flag, const Ekr::tStringPtr& unitId) override;
    void fActionNode(tPlayer& player, tAction action, Ekr::s32 track, tTurretLogic& turret) override;
    void fJoinOnlineTree(tTurretLogic& turret) override;
    bool fSpawnClock(tPlayer* player, bool large, Ekr::tEntity& parent, Ekr::tEntity*& clock) override;
    Ekr::tEntity* fSpawnUnitScene(const Ekr::tStringPtr& unitId, const Ekr::tStringPtr& country,
                                  Ekr::tEntity& parent) override;
    bool fSpawnsScenesNow() const override;
    Ekr::tEntity* fSpawnUnitSceneNow(const Ekr::tStringPtr& unitId, const Ekr::tStringPtr& country,
                                     Ekr::tEntity& parent) override;
    std::vector<tPlayer*> fTeamSeats(Ekr::s32 team) override;
    std::vector<tPlayer*> fPlayers() override;
    tPlayer* fLocalPrimaryPlayer() override;
    bool fOverchargeActive(tPlayer& player) override;
    void fPlayerAudio(tPlayer& player, Ekr::u32 eventId) override;
    bool fFireHeld(tPlayer& player) override;
    Ekr::Math::tVec2f fAimStick(tPlayer& player) override;
    void fChargeDisplay(tPlayer& player, Ekr::f32 value, bool threshold) override;
    std::vector<Ekr::s32> fControlViewers(bool remote) override;

private:
    tGameApp& mApp;
};

// The session's units file, difficulty and tables, the application's players (their teams,
// users, views, statistics and sounds), the kill credit of the killing team, the recorded bars,
// markers and name plates over units, the units' game effects, the kept Cargo table and the
// waves and focus handling that dropped units join.
class tGameUnitServices final : public tUnitServices
{
public:
    explicit tGameUnitServices(tGameApp& app) noexcept : mApp(app) {}

    const tUnitTables* fUnitTables() override;
    const tDebrisSettings* fDebrisSettings(Ekr::s32 type) override;
    const Ekr::lip::tDataTable* fCharacterProps(const Ekr::tStringPtr& country) override;
    Ekr::tResourcePtr fOptionsMenuScript() override;
    Ekr::tResourcePtr fPowerUpMenuScript() override;
    Ekr::s32 fDifficulty() override;
    Ekr::s32 fDifficultyOverride() override;
    void fKillCredit(Ekr::s32 team, const tHitRecord& hit, Ekr::f32 amount, tUnitLogic& unit) override;
    // Every player of the unit's team hears of its killer (its hero bot goes after it).
    void fUnitLost(Ekr::s32 team, tUnitLogic& unit, Ekr::tEntity* attacker) override;
    Ekr::tEntity* fSpawnEffect(const Ekr::tStringPtr& name, Ekr::tEntity& at, const Ekr::Math::tVec3f& point,
                               Ekr::f32 scale) override;
    // The level's boss bar is every local player's HUD bar; the stage notice goes to every
    // player (a local one with an online user shows it).
    void fBossBarHealth(tUnitLogic& unit, Ekr::f32 fraction) override;
    void fBossBarStage(tUnitLogic& unit, Ekr::u32 stage, Ekr::f32 value) override;
    void fBossStageNotice(tUnitLogic& unit, Ekr::u32 stage) override;
    void fBossHealthColour(const Ekr::Math::tVec4f& colour) override;
    // The level shows the text at the unit for every local player.
    void fFloatingText(tUnitLogic& unit, const Ekr::tStringPtr& text, bool localized,
                       const Ekr::Math::tVec4f& colour, Ekr::f32 fontSize) override;
    Ekr::tRefCounterPtr<tUnitHealthBar> fCreateHealthBar(tUnitLogic& unit) override;
    bool fMakesIconMarkers() const override { return true; }
    Ekr::tRefCounterPtr<tUnitIconMarker> fCreateIconMarker(tUnitLogic& unit, Ekr::s32 scriptIndex) override;
    bool fShowsOutOfBounds() const override { return true; }
    void fShowOutOfBounds(const tPlayer& player, bool show) override;
    Ekr::u32 fPlayerCount() override;
    tPlayer* fPlayerBySlot(Ekr::s32 slot) override;
    tPlayer* fPlayerAt(Ekr::s32 player) override;
    tPlayer* fTeamSeat(Ekr::s32 team) override;
    tPlayer* fSeatBySlot(Ekr::s32 slot) override;
    tPlayer* fAttackingPlayer(const tHitRecord& hit) override;
    bool fHitMadeHere(const tHitRecord& hit) override;
    bool fPlayerView(Ekr::s32 player, tUnitPlayerLooks::tView& view) override;
    Ekr::tRefCounterPtr<tUnitNamePlate> fAddNamePlate(tUnitLogic& unit, Ekr::s32 player,
                                                      bool ownTeam) override;
    Ekr::Math::tVec4f fGameCameraTint(Ekr::s32 player) override;
    Ekr::s32 fMainPlayerTeam() override;
    Ekr::s32 fPlayerTeam(Ekr::s32 player) override;
    bool fIsLocalUser(Ekr::s32 player) override;
    bool fHasUser(Ekr::s32 player) override;
    void fReleaseFromPlayer(Ekr::s32 player, tUnitLogic& unit) override;
    void fPlayerAudioSwitch(Ekr::s32 player, Ekr::u32 group, Ekr::u32 value) override;
    void fPostPlayerAudio(Ekr::s32 player, const Ekr::tStringPtr& event) override;
    void fCountStat(Ekr::s32 player, const Ekr::tStringPtr& stat, Ekr::f32 amount) override;
    void fMaxStat(Ekr::s32 player, const Ekr::tStringPtr& stat, Ekr::f32 value) override;
    void fCountDistance(Ekr::s32 player, Ekr::s32 unitType, const Ekr::Math::tVec3f& velocity,
                        Ekr::f32 dt) override;
    bool fCargoRow(const Ekr::tStringPtr& row, tCargoRecord& out) override;
    Ekr::tFilePathPtr fUnitScene(const Ekr::tStringPtr& country, const Ekr::tStringPtr& row) override;
    void fUnitDropped(tUnitLogic& carrier, tUnitLogic& unit, const Ekr::Math::tVec3f& at,
                      const Ekr::tStringPtr& pathName) override;
    void fFocusTarget(tUnitLogic& unit, const Ekr::tStringPtr& name) override;
    // The pickup's meter three units above the unit, for the users who see it.
    bool fShowPickupIcon(tUnitLogic& unit, Ekr::s32 pickup) override;
    void fRemovePickupIcon(tUnitLogic& unit) override;

private:
    // The boss bars of the local players' HUDs, each call told on the log (group Fui).
    void fForEachBossBar(const std::function<void(tBossHealthBars&)>& call) const;

    tGameApp& mApp;
    std::map<const tUnitLogic*, Gui::tWorldSpaceMeterPtr> mPickupIcons;
};

// A file an upgrade row or a script override names joins the resource list, as do the files
// of a descriptor; tracer names and textures come from the session's tracer table and its
// records, effect files from the game effects.
class tGameWeaponServices final : public tWeaponServices
{
public:
    explicit tGameWeaponServices(tGameApp& app) noexcept : mApp(app) {}

    void fPreloadUpgradeFile(const Ekr::tFilePathPtr& path) override;
    void fPreloadFile(const Ekr::tFilePathPtr& path, bool scene) override;
    Ekr::s32 fTracerIndex(const Ekr::tStringPtr& name) override;
    Ekr::tFilePathPtr fTracerTexture(Ekr::u16 tracerType) override;
    void fEffectFiles(const Ekr::tStringPtr& effect,
                      const std::function<void(const Ekr::tFilePathPtr&)>& visitor) override;
    // The record joins the unit's replicated weapon-bank state.
    void fOnFireRecord(tWeaponBank& bank, const tWeaponFireRecord& record) override;

private:
    tGameApp& mApp;
};

// All of them: made and installed as the application starts, taken out as it goes. Each
// install lives in the file of its services.
class tGameAppServiceSet
{
public:
    // Installs the level's and the profile's services (with the session data's profile and
    // match-end outlets), then those of the units, projectiles, weapon shots, turrets,
    // characters, waves and wave lists.
    explicit tGameAppServiceSet(tGameApp& app);
    // Takes out those still installed.
    ~tGameAppServiceSet();
    tGameAppServiceSet(const tGameAppServiceSet&) = delete;
    tGameAppServiceSet& operator=(const tGameAppServiceSet&) = delete;

    // The weapons' services answer while the weapons table is handed to the descriptors.
    void fInstallWeaponServices();
    void fRemoveWeaponServices();

private:
    // tGameLevelServices.cpp.
    void fInstallLevelServices();
    // tGameUnitServices.cpp.
    void fInstallUnitServices();
    // tGameTurretServices.cpp.
    void fInstallTurretServices();

    tGameApp& mApp;
    std::unique_ptr<tGameProjectileServices> mProjectileServices;
    std::unique_ptr<tGameWeaponServices> mWeaponServices;
    std::unique_ptr<tGameWaveListServices> mWaveListServices;
    std::unique_ptr<tGameWaveServices> mWaveServices;
    std::unique_ptr<tGameTurretServices> mTurretServices;
    std::unique_ptr<tGameUnitServices> mUnitServices;
    std::unique_ptr<tGameLevelServices> mLevelServices;
    std::unique_ptr<tGameCharacterServices> mCharacterServices;
    std::unique_ptr<tGameBatteryChargerServices> mChargerServices;
    std::unique_ptr<tGameProfileServices> mProfileServices;
    std::unique_ptr<tGameEndGameServices> mEndGameServices;
    std::unique_ptr<tGameMenuServices> mMenuServices;
    std::unique_ptr<tGameLobbyServices> mLobbyServices;
    std::unique_ptr<tGameWeeklyWarServices> mWeeklyWarServices;
    std::unique_ptr<tGameFrontEnd3DSource> mFrontEnd3DSource;
};
} // namespace Gav

#pragma once

// The logic of the running level. Every level file carries one entity whose logic is a level
// logic: the level script is an instance of the script class "LevelLogic" (or a class derived
// from it), and constructing that instance makes the native object, which the instance owns.
// One level logic is current at a time: the constructor makes it current and only its own
// destruction clears the pointer.
//
// Spawned, it takes its start time, joins the run lists ActST, ThinkST and CoRenderMT, sets
// the default level bounds, calls the script's "SetAtmosphere" and gives the players their
// starting money. Each frame ActST runs the level's timers and ThinkST the calls queued for it,
// the end-game stop timer and the application's timed callbacks; paused, only ThinkST runs.
// The application calls the level phases' steps on it (prepare, bounds, begin play, end play)
// and hands it the level's logic events, which reach the script's "HandleLogicEventScript". A
// hook the script does not define is skipped.
//
// The level script registers the level's objects with it (tLevelLogicRegistry.cpp): camera
// boxes and points, build sites, path starts, named objects, goal boxes, generators, spawn and
// launch points. Units keep its alive lists by team and unit type. When play begins each path
// ending in a goal box's zone is handed to that goal box. Trigger volumes go to the unit carrying
// them or to the level's own set. Tutorial levels switch player actions off through its switches
// and hear tutorial events as logic event 32. The UI calls a few of its functions through the
// data store (tLevelLogicFlash.cpp), and it can draw its launch points and paths for debugging
// (tLevelLogicDebugDraw.cpp).
//
// The level reaches the application only through the services it installs (tLevelServices.hpp),
// the sound, HUD and post effects among them through the outlets of tLevelOutlets.hpp.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/core/Time.hpp"
#include "engine/base/core/Types.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/math/tVector.hpp"
#include "engine/scene/goals/tGoalDrivenLogic.hpp"
#include "engine/scene/world/tEntityWeakPtr.hpp"
#include "engine/scene/world/tLogic.hpp"
#include "engine/script/tScriptFunction.hpp"
#include "game/level/presentation/tFlyInService.hpp"
#include "game/level/services/tBossHealthBars.hpp"
#include "game/level/data/tGameMode.hpp"
#include "game/level/net/tNetLevelRoot.hpp"
#include "game/level/net/tNetSyncComponent.hpp"
#include "game/level/tLevelGoalHud.hpp"
#include "game/level/services/tLevelMatchOutlets.hpp"
#include "game/level/presentation/tLevelPresentation.hpp"
#include "game/level/tLevelGoalScores.hpp"
#include "game/level/services/tLevelOutlets.hpp"
#include "game/level/units/tTriggerVolumeSet.hpp"
#include "game/level/tQuickSaveRecord.hpp"
#include "game/level/tWaveManager.hpp"
#include "game/level/units/tDerivedLogic.hpp"

#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace Ekr
{
class tEntity;
class tPathEntity;
class tScriptVm;
class tUser;
} // namespace Ekr

namespace Gav
{
class tPlayer;
class tPlayerActionNode;
} // namespace Gav

namespace Gav
{
class tTutorialEvent;
class tLevelUnit;
class tNetLevelRoot;

class tLevelLogic : public tDerivedLogic<tLevelLogic, Ekr::tLogic>
{
public:
    static const Ekr::tLogicClassToken cClassToken;
    // The logic event that only carries a surface sound; it never reaches the script.
    static constexpr Ekr::u32 cSurfaceSoundEvent = 39;
    // The logic event of a path camera's payload.
    static constexpr Ekr::u32 cPathCameraEvent = 10;
    static constexpr Ekr::s32 cProgressionPlaying = 1;
    // Map types from the default campaign on are recorded in the profile.
    static constexpr Ekr::s32 cMapTypeCampaign = 7;
    static constexpr Ekr::s32 cMapTypeHeadToHead = 1;
    static constexpr Ekr::s32 cMapTypeSurvival = 3;
    static constexpr Ekr::s32 cMapTypeMiniGame = 4;

    // Ids of the game flag enumerations the level reads on entities.
    static constexpr Ekr::s32 cEnumTeam = 1;
    static constexpr Ekr::s32 cEnumUnitType = 2;
    static constexpr Ekr::s32 cEnumBuildSite = 5;
    static constexpr Ekr::s32 cEnumSpecialLevelObject = 11;
    static constexpr Ekr::s32 cEnumSurfaceType = 26;
    static constexpr Ekr::s32 cEnumPlatformType = 53;
    static constexpr Ekr::s32 cEnumPlayerId = 60;
    static constexpr Ekr::s32 cEnumNavMeshWaypointControl = 79;

    static constexpr Ekr::u32 cTeamCount = 3;
    static constexpr Ekr::u32 cUnitTypeCount = 15;
    static constexpr Ekr::u32 cHeroSpawnerCount = 8;
    // The game tag of camera boxes, blockers and grounds and everything below them.
    static constexpr Ekr::u32 cCameraGameTag = 4;

    // The sound ids the level posts.
    static constexpr Ekr::u32 cSoundLevelStartA = 2569313388u;
    static constexpr Ekr::u32 cSoundLevelStartB = 278617630u;
    static constexpr Ekr::u32 cSoundFrontEndGroup = 56066024u;
    static constexpr Ekr::u32 cSoundStateInPlay = 670611050u;
    static constexpr Ekr::u32 cSoundStateFrontEnd = 4212191649u;

    // The outlets are the game's (tLevelServices); they need no level.
    static tLevelSound& fSound() noexcept;
    static tLevelHud& fHud() noexcept;
    static tLevelPostEffects& fPostEffects() noexcept;
    static tLevelProfile& fProfile() noexcept;
    static tLevelMatchOutlets& fMatchOutlets() noexcept;

    tLevelLogic();
    ~tLevelLogic() override;

    // The current level logic, null while there is none.
    static tLevelLogic* fCurrent() noexcept { return gCurrent; }
    // The current level's entity, null while there is none.
    static Ekr::tEntity* fCurrentEntity() noexcept
    {
        return gCurrent != nullptr ? gCurrent->fOwnerEntity() : nullptr;
    }
    // Whether the current level plays a versus mode; false while there is no level.
    static bool fCurrentIsVersus() noexcept
    {
        return gCurrent != nullptr && gCurrent->fGameMode().fIsVersus();
    }
    // The current level's game mode; the default mode while no level runs.
    static tGameMode fCurrentGameMode() { return gCurrent != nullptr ? gCurrent->fGameMode() : tGameMode(); }

    // Sets every player of the application up for the level: reset, with his starting money.
    void fOnSpawn() override;
    // The money a player of the level starts with: the level's amount, raised to the cheats'
    // minimums (the second cheat only for the first player of the machine that plays him), never
    // below 0. A copy of another machine's player starts with what his own machine gave him.
    Ekr::s32 fStartingMoney(bool firstPlayer) const;
    // Empties every registry and list the level holds, then leaves the run lists.
    void fOnDelete() override;
    // Paused, only ThinkST runs; resumed, ActST, ThinkST and CoRenderMT.
    void fOnPause(Ekr::u32 pauseMask) override;
    bool fHandleLogicEvent(const Ekr::tLogicEvent& event) override;
    void fActST(Ekr::f32 frameTime) override;
    void fThinkST(Ekr::f32 frameTime) override;
    // Steps the trigger volumes of the level.
    void fCoRenderMT(Ekr::f32 frameTime) override;
    // The engine's debug text: the level's lines (fWriteDebugText).
    void fDebugText(std::ostream& out) override { fWriteDebugText(out); }
    // The wave manager's debug dump; nothing without a wave manager.
    void fWriteDebugText(std::ostream& out) const;

    // The steps of the level phases, each recorded by name in the order called.
    const Ekr::tGrowableArray<const char*>& fPhases() const noexcept { return mPhases; }
    // The level is about to be left for another one.
    void fOnLevelLeave() noexcept { ++mLeaveNotices; }
    // Lets go of what it holds for the players before they are set up for the next level.
    void fReleasePlayers() noexcept { ++mPlayerReleases; }
    // After loading, before play.
    void fPrepareLevel();
    // When the gameplay state begins: the box of the registered level-bounds volume.
    void fApplyLevelBounds();
    // Play begins.
    void fBeginPlay();
    // The player leaves a level in play: a match not yet ended, outside the front end, ends as
    // quit and every player's profile is saved.
    void fQuitMatch();
    // The level is unloaded.
    void fEndPlay();

    bool fIsLevelWon() const noexcept { return mLevelWon != 0; }
    void fSetLevelWon(bool won) noexcept { mLevelWon = won ? 1 : 0; }

    // Progression and match end (tLevelLogicMatchEnd.cpp).
    static constexpr Ekr::s32 cProgressionIntro = 0;
    static constexpr Ekr::s32 cProgressionVictory = 4;
    static constexpr Ekr::s32 cProgressionDefeat = 5;
    static constexpr Ekr::u32 cSoundProgressionGroup = 977495075u;
    // The state of a progression value 0..5 in the progression group; 0 for any other value.
    static Ekr::u32 fProgressionState(Ekr::s32 progression) noexcept;
    // Stores the value; with an audio source the state group follows and the intro (0) starts
    // the intro timer from the neutral audio time.
    void fSetCurrentLevelProgression(Ekr::s32 progression);
    // The nuke sound state and its exposure boost.
    void fNukeAudioState();
    // Ends the match once: quit leaves progression and victory flags alone; outcome 0 makes
    // every player victorious, 1 none, 2 keeps their flags. A repeated call only reports. In a
    // networked match the machine owning the level's replicated root sends its end on; a copy
    // (a member of a session another machine hosts) holds its own simulation's end (a quit
    // excepted) until the owner's arrives.
    void fEndMatch(bool quit, Ekr::s32 outcome);
    // fEndMatch for an end that came at `askedAt` on the level clock, within the frame under way
    // (a script clock's tick, which the frame's callbacks run at its end): the match that this
    // call ends takes that time as its end's, a time outside the frame its nearer end, and a
    // time that is not a number the frame's end, as fEndMatch does.
    void fEndMatchAt(bool quit, Ekr::s32 outcome, Ekr::f32 askedAt);
    // Script "SetMatchEnded" and "QuitNetGameEarly": the end keeps the players' flags.
    void fSetMatchEnded(bool quit) { fEndMatch(quit, 2); }
    void fQuitNetGameEarly() { fEndMatch(true, 2); }
    bool fMatchEnded() const noexcept { return mMatchEnded != 0; }
    // On the machine that owns a networked match's level: its end went out to the other machines
    // at a clock before this one. What this level does after that (it plays on while the end
    // waits for the other machines' last records) belongs to none of their matches.
    bool fPastSentMatchEnd() const noexcept;
    // The owner's end reached this copy: the match ends with the owner's outcome, at the
    // owner's level time (the clock the end came with). Unless it was quit, it waits until this
    // level has come as far as the owner's had (its wave units spawned and killed, its waves
    // passed), for at most cFollowCatchUpLimit seconds of frames; the level runs on meanwhile.
    static constexpr Ekr::f32 cFollowCatchUpLimit = 10.0f;
    void fFollowMatchEnd(bool quit, bool won, const tMatchEndTally& tally = {});
    // The owner's end waits for this level to catch up.
    bool fFollowingEndHeld() const noexcept { return mHeldFollow; }
    // The owner's end that waits here ends the match now, caught up or not (the owner's machine
    // has gone: nothing more of its match comes to catch up with).
    void fEndWithHeldFollowNow();
    // How far this level has come, as the owner sends it with its end.
    tMatchEndTally fMatchTally() const;
    // The copy's own simulation ended the match, which waits for the owner's end.
    bool fMatchEndHeld() const noexcept { return mMatchEndHeld; }
    // Called once by the goal box whose first lethal hit ended the match.
    void fOnGoalBoxDestroyed(Ekr::tEntity* goalBox);
    // An enemy of the team celebrates inside a zone of the level: every local player of another
    // team shows "toy box under attack" at the level's next update, once however many raised it.
    void fRaiseEnemyAlert(Ekr::s32 team);
    // The alerts raised since the last update, by player slot.
    Ekr::u32 fPendingEnemyAlerts() const noexcept { return mEnemyAlerts; }
    // The end-game transition, when its begin timer ran out.
    void fBeginEndGameTransition();
    // The match id: the network session's id, else the UTC time and a random number.
    std::string fMatchId() const;
    static std::string fMatchIdFrom(Ekr::s64 utcSeconds, Ekr::f32 r);
    // The level's two goals (tLevelLogicGoals.cpp), for every local player that may save
    // statistics. Awarding marks a goal complete (500 hero experience, an earned item, two
    // statistics); failing marks an incomplete goal failed; progress is recorded for an
    // incomplete goal and shown when above 0. A goal outside 0..1 changes nothing.
    static constexpr Ekr::u32 cGoalPlayerSlots = 4;
    struct tGoalRecord
    {
        Ekr::s32 mHasProgress = 0;
        Ekr::s32 mFailed = 0;
        Ekr::f32 mProgress = 0.0f;
        Ekr::f32 mMaximum = 0.0f;
    };
    void fAwardRationTicket(Ekr::s32 goal);
    void fFailRationTicket(Ekr::s32 goal);
    void fRationTicketProgress(Ekr::s32 goal, Ekr::f32 progress, Ekr::f32 maximum);
    // A local player that may save statistics has scores in which the goal is neither complete
    // nor failed.
    bool fRationTicketActive(Ekr::s32 goal) const;
    // The has-progress value of the player slot; 0 for a slot of 4 or more or a goal of 2 or more.
    Ekr::s32 fRationTicketHasProgress(Ekr::s32 goal, Ekr::s32 slot) const noexcept;
    // A table of "failed", "complete" and "hasProgress" (with "progress" and "max", whole
    // numbers, when it has progress) for the player slot; an empty object for a slot that is no
    // local player that may save statistics, or has no scores.
    Ekr::tScriptObject fRationTicketStatus(Ekr::s32 goal, Ekr::s32 slot) const;
    // A table of the goal's "nameLocId", "progressLocId", "completeIconPath" and
    // "incompleteIconPath" from the primary player's scores; an empty object without them.
    Ekr::tScriptObject fRationTicketInfo(Ekr::s32 goal) const;
    // At spawn, for goals 0 and 1: the primary player's goal names a set-up script, whose
    // compiled form is loaded and whose function gets a table of "Index", "AwardCount", "Args"
    // (the two argument lists) and "LevelLogic". False when nothing ran.
    bool fRunGoalSetupScript(Ekr::s32 goal);
    // The level script's "ImpactText" with the text and the unit (a "UnitLogic" instance).
    void fImpactText(const Ekr::tStringPtr& text, const Ekr::tScriptObject& unit) const
    {
        fCallScriptHook("ImpactText", text, unit);
    }
    const tGoalRecord* fGoalRecord(Ekr::u32 slot, Ekr::s32 goal) const noexcept;
    // The team's score of a goal: the progress its players' records last reported, summed, over
    // their maxima, summed; 0 when the maxima sum to 0 (nothing reported). The players read
    // goal 1 as their level's completion and goal 0 as the other completion measure.
    Ekr::f32 fRationTicketScore(Ekr::s32 team, Ekr::s32 goal) const;
    // Adds to the player's rank progress and shows the new rank; nothing for a player that may
    // not save statistics or has no scores.
    void fIncRankProgress(Ekr::u32 player, Ekr::s32 amount);
    // The level script's hooks.
    void fAddMiniGameTime(Ekr::f32 seconds) const { fCallScriptHook("AddMiniGameTime", seconds); }
    void fExtraMiniGamePoints(Ekr::s32 points) const { fCallScriptHook("ExtraMiniGamePoints", points); }

    // The match-end report's repeats so far (logged at Gameplay_MultipleMatchEnds' level).
    Ekr::u32 fRepeatedMatchEnds() const noexcept { return mRepeatedMatchEnds; }

    // Path cameras, from the player that plays them.
    void fPathCameraStarted();
    void fOnPathCameraFinished(const Ekr::tStringPtr& name);
    // The owner entity gets logic event 10 with the payload as its context.
    void fSendPathCameraEvent(const Ekr::tScriptObject& payload);

    // What a launched wave tells the level: whether its list loops, how many waves of the list
    // count and how many count up to the launched one.
    struct tWaveLaunch
    {
        bool mListLoops = false;
        Ekr::u32 mCountedWaves = 0;
        Ekr::u32 mCountedBefore = 0;
    };
    // The wave spawns' handlers: in single-player play a launch announces the final wave or
    // that waves were launched; either makes the next frame refresh the players' unit display.
    void fOnWaveLaunched(const tWaveLaunch& wave);
    void fOnWaveKilled() noexcept { mPlayersNeedUpdate = 1; }
    // The wave lists' calls: a list ran past its last wave (the script's "OnWaveListFinished"
    // with the list); the manager found neither waves nor enemies left (the script's
    // "OnNoWavesOrEnemiesLeft"); a list's countdown changed (each player's HUD refreshes).
    void fOnWaveListFinished(tWaveList& list);
    // The script's wave lists ("AddWaveList", "AddAllyWaveList" with the local hero's row,
    // "AddEnemyWaveList" with the enemy hero's name, "WaveList", "WaveListCount",
    // "SetUIWaveList", "ShowWaveListUI"(0) clearing the HUD's list); without a wave manager
    // each gives null or 0 and does nothing.
    tWaveList* fAddWaveList(const Ekr::tStringPtr& name);
    tWaveList* fAddAllyWaveList(const Ekr::tStringPtr& name);
    tWaveList* fAddEnemyWaveList(const Ekr::tStringPtr& name);
    tWaveList* fWaveList(Ekr::s32 index) const noexcept;
    Ekr::u32 fWaveListCount() const noexcept;
    void fSetUIWaveList(const Ekr::tStringPtr& name);
    // The list the HUD shows last; null without a wave manager or a list shown.
    tWaveList* fLastDisplayWaveList() const noexcept
    {
        return mWaveManager ? mWaveManager->fUIWaveList() : nullptr;
    }
    void fShowWaveListUI(Ekr::s32 index);
    void fOnNoWavesOrEnemiesLeft();
    // Quick saves and rewind points: the saved value and the wave lists go into the record (in
    // head-to-head play one entry per wave of every versus list, with its time left; otherwise
    // one per saveable list of the wave manager, and in survival play the platform price).
    void fWriteSaveRecord(tQuickSaveRecord& record) const;
    // A level started from a save: the wave manager's lists take back the list entries, the
    // versus manager's the versus entries, and in survival play the platform price returns.
    void fApplySaveRecord(const tQuickSaveRecord& record);
    void fRefreshPlayersWaveHud() noexcept { ++mWaveHudRefreshes; }
    Ekr::u32 fWaveHudRefreshes() const noexcept { return mWaveHudRefreshes; }
    // A trench start whose name holds the trench name (any case; an empty one matches every
    // named start) and that has no unit type.
    bool fHasTrenchStartFor(const Ekr::tStringPtr& trenchName) const;
    // The registered generator entity of the index, null past the count.
    Ekr::tEntity* fGeneratorEntity(Ekr::u32 index) const noexcept
    {
        return index < mGenerators.fCount() ? mGenerators[index].fGetRawPtr() : nullptr;
    }
    // A launched wave unit came out or is gone: the HUD's list of launched waves counts it by its
    // icon. Only vehicles, infantry and aircraft are listed, while the level runs, and not units
    // whose entity carries both game tags 2 and 0x40; a record that drops to 0 stays, and the
    // next unit of its icon starts a new one.
    void fOnWaveUnitSpawned(const Ekr::tEntity& unit, Ekr::s32 unitType, const Ekr::tFilePathPtr& icon,
                            const Ekr::tFilePathPtr& unitTypeIcon);
    void fOnWaveUnitRemoved(const Ekr::tFilePathPtr& icon);

    // Calls the level script's function of that name and reads its result; false, with the
    // result untouched, when the script has none or the call fails.
    template <typename R, typename... tArgs>
    bool fEvaluateScriptHook(const char* name, R& result, const tArgs&... args) const
    {
        const Ekr::tScriptFunction hook = fScriptHook(name);
        return !hook.fIsNull() && hook.fEvaluate(result, args...);
    }
    // Runs the call at the next ThinkST, after the calls queued before it.
    void fDeferCall(std::function<void()> call) { mDeferredCalls.fPushBack(std::move(call)); }
    // "ActivateTiltShiftCam" (true) and "DeactivateTiltShiftCam": the primary player's HUD hears
    // of it at the next think step; every local player's tilt-shift camera goes on or off at
    // once.
    void fActivateTiltShiftCamera(bool on);
    // Calls the level script's function of that name; false when the script has none or there
    // is no script.
    template <typename... tArgs>
    bool fCallScriptHook(const char* name, const tArgs&... args) const
    {
        const Ekr::tScriptFunction hook = fScriptHook(name);
        return !hook.fIsNull() && hook.fCall(args...);
    }
    // A function wave's launch: the level script's function of the wave's name, without
    // arguments.
    bool fCallScriptFunction(const Ekr::tStringPtr& name) const { return fCallScriptHook(name.fCStr()); }

    // Every local player spawns the floating text; the texts made are appended to the list.
    void
    fSpawnTextForLocalPlayers(const tLevelText& text,
                              Ekr::tGrowableArray<Ekr::tRefCounterPtr<Ekr::tEntity>>* made = nullptr) const;

    const tGameMode& fGameMode() const noexcept { return mGameMode; }
    Ekr::s32 fMapType() const noexcept { return mMapType; }
    Ekr::s32 fLevelNumber() const noexcept { return mLevelNumber; }
    Ekr::s32 fDlcNumber() const noexcept { return mDlcNumber; }
    bool fIsWar() const noexcept { return mIsWar != 0; }
    // A fly-in may be skipped outside versus play.
    bool fIsFlyInSkippable() const noexcept { return !mGameMode.fIsVersus(); }
    // The timer the HUD shows: the survival time in survival play, 0 outside versus play; in
    // versus play the match time left (after the limit, the overtime left) plus 0.9, never
    // below 0, or -1 for a match without a limit or overtime.
    Ekr::f32 fGameTimer() const noexcept;
    // The versus match timer passed its limit; the match has no limit.
    bool fIsOverTime() const noexcept { return mToyBoxTimerElapsed >= mToyBoxTimerLimit; }
    bool fIsNonOverTimeGame() const noexcept { return mToyBoxTimerLimit < 0.0f; }
    // What the defending team's goal box lost since the round began; 0 without an offensive team.
    Ekr::f32 fVersusToyBoxDamage() const;
    const Ekr::Math::tVec3f& fBoundsMin() const noexcept { return mBoundsMin; }
    const Ekr::Math::tVec3f& fBoundsMax() const noexcept { return mBoundsMax; }
    Ekr::f32 fBoundsDiagonal() const noexcept { return mBoundsDiagonal; }
    // Milliseconds since the spawn; 0 before it.
    Ekr::f32 fTimeSinceStart() const noexcept;
    bool fLevelStarted() const noexcept { return mLevelStarted != 0; }
    tLevelPresentation& fPresentation() noexcept { return *mPresentation; }
    // The HUD's launched-wave record at the index ("GetEnemyUnit"); null out of range.
    tLevelPresentation::tLaunchedWave* fLaunchedWaveUI(Ekr::s32 index) noexcept
    {
        auto& waves = mPresentation->mLaunchedWavesUI;
        return index >= 0 && static_cast<Ekr::u32>(index) < waves.fCount()
                   ? &waves[static_cast<Ekr::u32>(index)]
                   : nullptr;
    }
    // The largest wave count of the wave manager's lists; 0 without a manager.
    Ekr::u32 fMaxWaveCount() const noexcept;
    // The front-end record of a local player slot: -1 is the active one, above 1 record 0.
    tFrontEnd3DDisplay& fPlayerState(Ekr::s32 index) noexcept;
    // The front end's two 3D displays step while no level is in play.
    void fUpdateDisplays(Ekr::f32 frameTime);
    // "SetActive3DUI": record 1 answers for any non-zero flag, record 0 for 0.
    void fSetActive3DUI(Ekr::s32 flag) noexcept { mActive3DUI = flag != 0 ? 1 : 0; }
    Ekr::s32 fActive3DUI() const noexcept { return mActive3DUI; }
    // The front end's 3D menus (tLevelLogicFrontEnd.cpp), on the active record. The record of
    // the player's slot is set up again; "Show3DFrontEndHeroes" and its kin set the state (0, 2
    // or 6) and show its case; the UI item in the middle of the current case, null unless its
    // kind is the one asked for (-1 asks for any kind); the selected index, -1 without a case;
    // the end-game screens of the rewards; the cases set up again after a purchase.
    void fRefreshPlayerDisplay(Ekr::u32 playerIndex);
    Ekr::s32 fShow3DFrontEnd(Ekr::s32 state);
    Ekr::tDataStoreObject fCurrent3DUIItem(Ekr::s32 kind);
    Ekr::s32 fCurrent3DUIIndex();
    void fShowBlindBoxRewardsScreen();
    void fShowHeroRewardsScreen();
    void fActivateHeroPurchase();
    void fSpawnPurchasedHero();
    void fSetSavedValue(Ekr::s32 value) noexcept { mSavedValue = value; }
    Ekr::s32 fSavedValue() const noexcept { return mSavedValue; }
    // A quick load puts back the saved value and the platform price.
    void fRestoreSavedValues(Ekr::s32 savedValue, Ekr::f32 platformPrice) noexcept
    {
        mSavedValue = savedValue;
        mPlatformPrice = platformPrice;
    }
    void fRequestExit() noexcept { mExitRequested = 1; }
    bool fExitRequested() const noexcept { return mExitRequested != 0; }
    void fSetDisableRewind(Ekr::s32 value) noexcept { mTutDisableRewind = value; }
    // The rewind lock the application reads: non-zero while rewinding is switched off.
    Ekr::s32 fRewindLock() const noexcept { return mTutDisableRewind; }
    // The two save flags that let the wave lists' automatic rewind points (those asked for only
    // when the level has none) be written: the level script's "TutSaveFirstWave", and the
    // application's word that this level has a rewind point of its own.
    bool fSaveFlagsAllowRewindPoint() const noexcept
    {
        return mTutSaveFirstWave != 0 || mRewindPointSaved != 0;
    }
    // A rewind point of this level was written, made at `at` on the level clock.
    void fOnRewindPointSaved(Ekr::f32 at) noexcept
    {
        mRewindPointSaved = 1;
        mRewindPointAt = at;
    }
    // The level clock at which its last rewind point was made (0 for none).
    Ekr::f32 fRewindPointAt() const noexcept { return mRewindPointAt; }
    // The time a mini-game level has left ("MiniGameTime").
    Ekr::f32 fMiniGameTime() const noexcept { return mMiniGameTime; }
    void fSetMiniGameTime(Ekr::f32 seconds) noexcept { mMiniGameTime = seconds; }

    // Registry of level objects (tLevelLogicRegistry.cpp). Entities come from script as
    // entities; an argument of the wrong native type is ignored and the call answers 0.
    bool fRegisterCameraPoint(Ekr::tEntity* entity);
    Ekr::u32 fCameraPointCount() const noexcept { return mCameraPoints.fCount(); }
    Ekr::tEntity* fCameraPoint(Ekr::s32 index) const noexcept;
    // Hands the application the camera points for the players' standard cameras.
    void fPushStandardCameras() const;
    bool fRegisterCameraBox(Ekr::tEntity* entity);
    bool fRegisterBombDropperBox(Ekr::tEntity* entity);
    bool fRegisterAirSpace(Ekr::tEntity* entity);
    bool fRegisterTiltShiftCameraBox(Ekr::tEntity* entity);
    bool fRegisterCameraBlocker(Ekr::tEntity* entity);
    bool fRegisterCameraGround(Ekr::tEntity* entity);
    Ekr::tEntity* fCameraBox(Ekr::u32 team) const noexcept;
    Ekr::tEntity* fBombDropperBox(Ekr::u32 team) const noexcept;
    Ekr::tEntity* fAirSpace(Ekr::u32 team) const noexcept;
    Ekr::tEntity* fTiltShiftCameraBox() const noexcept { return mTiltShiftCameraBox.fGetRawPtr(); }
    bool fSetTeamOrientation(Ekr::tEntity* entity);
    // The team's orientation, null while none was set.
    const Ekr::Math::tMat3f* fTeamOrientation(Ekr::u32 team) const noexcept;

    // Build sites: the site is filed by size (0 small, 1 large), its BUILD_SITE children as
    // platforms of that size.
    bool fRegisterBuildSite(Ekr::tEntity* entity, Ekr::s32 size);
    Ekr::u32 fPlatformCount(Ekr::s32 size) const noexcept;
    // The platform of that size (0 small, 1 large) at the index; null beyond them.
    Ekr::tEntity* fPlatform(Ekr::s32 size, Ekr::u32 index) const noexcept;
    // The first platform of that name, large platforms searched first; null when none.
    Ekr::tEntity* fPlatformNamed(const Ekr::tStringPtr& name) const noexcept;
    Ekr::tEntity* fFindBuildSiteAt(Ekr::s32 x, Ekr::s32 z) const noexcept;
    // The goal box, else the registered level unit (fRegisterUnit), at the position key; null
    // for none.
    Ekr::tEntity* fFindLevelUnitAt(Ekr::s32 x, Ekr::s32 z) const noexcept;

    // The level clock: seconds of play since the spawn, paused frames not counted. In a
    // networked game the level's root keeps every machine's clock on its owner's.
    Ekr::f32 fLevelTime() const noexcept { return mLevelTime; }
    void fSetLevelTime(Ekr::f32 seconds) noexcept { mLevelTime = seconds; }
    // The level clock at the end of the frame under way: the clock takes the frame's step in the
    // level's act step after its wave lists and trigger volumes, which work within that step.
    Ekr::f32 fFrameEndTime() const noexcept { return mLevelTime + mStepUnderWay; }
    // A time on the level clock taken within the frame under way: from the clock at its start
    // to the clock at its end; a time outside it at its nearer end.
    Ekr::f32 fWithinFrame(Ekr::f32 seconds) const noexcept;
    // The seconds the match took: the level clock at the end of the frame in which the match
    // ended, or the time within it that its end was dated at (fEndMatchAt; in a networked match,
    // the owner's clock its end went out with, on every machine),
    // the clock itself before (the results screen and the result line show it), after the
    // seconds the match had played before the level was loaded again from a rewind point.
    Ekr::f32 fMatchTime() const noexcept
    {
        return mMatchTimeBefore + (mMatchEnded != 0 && mMatchEndTimeOpen == 0 ? mMatchEndTime : mLevelTime);
    }
    Ekr::f32 fMatchTimeBefore() const noexcept { return mMatchTimeBefore; }
    void fSetMatchTimeBefore(Ekr::f32 seconds) noexcept { mMatchTimeBefore = seconds; }
    // The level's replicated root in a networked game, handed over by the network manager (null
    // for none; a root that is no level root is kept but asked nothing). The level detaches it
    // when it goes.
    void fSetNetLevelSync(const tNetSyncComponentPtr& root);
    tNetSyncComponent* fNetLevelSync() const noexcept { return mNetLevelSync.fGetRawPtr(); }
    tNetLevelRoot* fNetLevelRoot() const noexcept { return mNetLevelRoot; }
    // On the root's owner only: every goal box and every registered level unit in registration
    // order, then every large and every small platform, gets its tree; the other machines follow from the
    // registrations it sends.
    void fStartNetSync();
    // The placement menu's mode: in single-player and co-op play a free platform is
    // highlighted when the mode fits its size (small 0, large 0 or 1) and, while
    // "TutLightUpOnlyTutorialPlatforms" is on, only a tutorial platform; the same mode again
    // changes nothing.
    void fSetBuildSitesMode(Ekr::s32 mode);

    // Path starts of every kind: path, trench (and captain trench), exit generator, context,
    // flight and camera paths.
    enum tPathKind : Ekr::u32
    {
        cPathStart,
        cTrenchStart,
        cExitGenStart,
        cContextPathStart,
        cFlightPathStart,
        cCameraPathStart,
        cPathKindCount
    };
    bool fRegisterPathStart(Ekr::tEntity* entity, tPathKind kind);
    bool fUnregisterPathStart(Ekr::tEntity* entity);
    Ekr::u32 fPathStartCount(tPathKind kind) const noexcept { return mPathStarts[kind].fCount(); }
    Ekr::tPathEntity* fPathStart(tPathKind kind, Ekr::u32 index) const noexcept;
    // The length of the trench start's path, measured once; -1 for an index out of range.
    Ekr::f32 fTrenchLength(Ekr::u32 index);
    // Waypoints known by name (the waypoint code adds them).
    void fAddPathPoint(Ekr::tPathEntity* point);
    Ekr::tPathEntity* fNamedPathPoint(const Ekr::tStringPtr& name) const noexcept;
    // Every named point in registration order (a name may be given more than once).
    Ekr::u32 fNamedPathPointCount() const noexcept { return mPathPoints.fCount(); }
    Ekr::tPathEntity* fNamedPathPointAt(Ekr::u32 index) const noexcept;
    // The level's teleporters, in the order they spawned.
    void fAddTeleporter(Ekr::tEntity* entity);
    Ekr::u32 fTeleporterCount() const noexcept { return mTeleporters.fCount(); }
    Ekr::tEntity* fTeleporterAt(Ekr::u32 index) const noexcept
    {
        return index < mTeleporters.fCount() ? mTeleporters[index].fGetRawPtr() : nullptr;
    }
    // Sizes the per-start flags and walks each start's tree (from fBeginPlay).
    void fPreparePathStarts();
    bool fPathStartValid(Ekr::u32 index) const noexcept;
    bool fPathStartFlagged(Ekr::u32 index) const noexcept;

    // A platform of the build site was bought: the script's "PlatformPurchased" hears it.
    void fOnPlatformPurchased(Ekr::tEntity* site);
    // Hands the unit to the network for synchronisation; nothing is kept.
    bool fRegisterBreakableUnitForSync(Ekr::tEntity* entity);
    bool fRegisterNamedObject(Ekr::tEntity* entity);
    // Spawns the entity's scene definition again under its parent, files the new entity under
    // its name in place of the old one and deletes the old; the new entity, null for an entity
    // that was not placed from a scene definition.
    Ekr::tEntity* fRespawnEntity(Ekr::tEntity* entity);
    Ekr::tEntity* fNamedObject(const Ekr::tStringPtr& name) const noexcept;

    bool fRegisterGenerator(Ekr::tEntity* entity);
    bool fUnregisterGenerator(Ekr::tEntity* entity);
    Ekr::u32 fGeneratorCount() const noexcept { return mGenerators.fCount(); }
    // The generator whose position, truncated in x and z, is the cell.
    Ekr::tEntity* fFindGeneratorAt(Ekr::s32 x, Ekr::s32 z) const noexcept;

    // Appends the goal box and tells its goal box, when it has one, that it is registered.
    bool fRegisterGoalBox(Ekr::tEntity* entity);
    Ekr::tEntity* fGoalBoxEntity(Ekr::u32 index) const noexcept;
    Ekr::tEntity* fGoalBoxOfTeam(Ekr::s32 team) const noexcept;
    // Whether the position lies in the zone of a goal box (a level unit with one) of another
    // team than `team`.
    bool fEnemyGoalBoxContains(Ekr::s32 team, const Ekr::Math::tVec3f& position) const;
    // The first goal box of another team than `team`, a box that is no level unit being of its
    // entity's team value; null without one.
    Ekr::tEntity* fFirstEnemyGoalBox(Ekr::s32 team) const;
    Ekr::u32 fGoalBoxCount() const noexcept { return mGoalBoxes.fCount(); }
    // The goal box's hit points changed: every other goal box of its team takes them.
    void fShareGoalBoxHitPoints(Ekr::tEntity* damaged);
    // Over the goal boxes of the team: the largest hit points rounded up (0 without one), the
    // mean health fraction (0 without one or once the goal box that ended the match is among
    // them), and the first one's maximum rounded up (100 without one).
    Ekr::f32 fToyBoxHitPoints(Ekr::s32 team) const;
    Ekr::f32 fToyBoxHealthPercent(Ekr::s32 team) const;
    Ekr::f32 fMaxToyBoxHitPoints(Ekr::s32 team) const;

    bool fRegisterHeroSpawner(Ekr::tEntity* entity);
    Ekr::tEntity* fHeroSpawner(Ekr::u32 index) const noexcept;

    bool fAddArtilleryBarragePoint(Ekr::tEntity* entity);
    bool fAddBarrageDropPoint(Ekr::tEntity* entity);
    bool fAddArtillerySpawnPoint(Ekr::tEntity* entity);
    Ekr::tEntity* fFindArtillerySpawnPoint(const Ekr::tStringPtr& name) const noexcept;
    // The artillery zones filed under the team (none for a team outside 0 to 2).
    Ekr::u32 fArtilleryZoneCount(Ekr::s32 team) const noexcept
    {
        return team >= 0 && static_cast<Ekr::u32>(team) < cTeamCount ? mArtilleryBarragePoints[team].fCount()
                                                                     : 0u;
    }
    Ekr::tEntity* fArtilleryZone(Ekr::s32 team, Ekr::u32 index) const noexcept
    {
        return index < fArtilleryZoneCount(team) ? mArtilleryBarragePoints[team][index].fGetRawPtr()
                                                 : nullptr;
    }
    bool fRegisterToyBoxAlarm(Ekr::tEntity* entity);
    bool fRegisterObjectivePoint(Ekr::tEntity* entity);
    bool fRegisterVehicleLaunchPoint(Ekr::tEntity* entity);
    // The launch point nearest to the reference point among those of no team or of the team
    // (its local unit disc in x-z counts as distance 0); null without one. The matrix, when
    // asked for, is the winner's object to world.
    Ekr::tEntity* fNearestLaunchPoint(Ekr::s32 team, const Ekr::Math::tVec3f& reference,
                                      Ekr::Math::tMat3f* objectToWorld = nullptr,
                                      Ekr::Math::tVec3f* projected = nullptr) const;
    // Versus play (tLevelLogicVersus.cpp). A purchase in the selection phase: the player pays
    // the wave's cost, the purchase is counted with the round timer as its time, the wave's
    // units are scaled for the round and the versus wave manager takes the wave; 1 on a
    // purchase, else 0 with nothing changed. A launch: the player pays and its selected
    // generator's wave manager takes the wave; 1 after a payment.
    Ekr::s32 fPurchaseOffensiveWave(tWaveDesc* wave, tPlayer* player);
    Ekr::s32 fLaunchOffensiveWave(tWaveDesc* wave, tPlayer* player);
    // The waves the player of that list index bought this turn, and the time a buyer has left
    // before one is bought for it (truncated to whole seconds).
    Ekr::s32 fPurchasedWaveCount(Ekr::u32 player) const noexcept;
    Ekr::s32 fSelectionTimeLeft(Ekr::u32 player) const noexcept;
    // Round-based play, once per update while the match runs: the round's phases step on this
    // machine when it is the round's authority; other machines count the timer down and follow
    // the states the authority sends (fFollowRoundState). A first side received in a message
    // starts the rounds when it is 0, 1 or 3 (none).
    void fUpdateRounds(Ekr::f32 dt);
    void fFollowRoundState(Ekr::s32 phase, Ekr::s32 attackingSide, Ekr::s32 firstSide, Ekr::s32 roundsPlayed,
                           Ekr::f32 timer);
    void fStartRoundsFromMessage(Ekr::s32 firstSide);
    // The round's authority: the owner of the level's root when there is one, else as the
    // services say; the authority's states go out through the root (or the services).
    bool fIsRoundAuthority() const;
    void fSendRoundState(const tVersusRoundState& round) const;
    // The versus match timer: past the limit, the overtime wears both toy boxes down by 100 hit
    // points over its length; without overtime (a negative length) the match ends at the limit.
    void fUpdateMatchTimer(Ekr::f32 dt);
    // The round's counters of wave units spawned and killed (from the wave spawns). They stop at
    // the match's end: what the level does behind its results (a unit the turrets still shoot)
    // is no part of the match, whose figures both machines of a co-op game show alike.
    void fAddUnitsSpawned(Ekr::s32 count) noexcept
    {
        if (mMatchEnded == 0)
        {
            mPresentation->mUnitsSpawned += count;
        }
    }
    void fAddUnitsKilled(Ekr::s32 count) noexcept
    {
        if (mMatchEnded == 0)
        {
            mPresentation->mUnitsKilled += count;
        }
    }
    // "GetPointAtGround": in a level, the matrix with its three axes made unit length and its
    // position dropped onto the ground (entities tagged cTagGround) straight below or above it,
    // searched from height 10000 down to -10000; in the front end the matrix as it is.
    static constexpr Ekr::u32 cTagGround = 1u << 0;
    Ekr::Math::tMat3f fPointAtGround(const Ekr::Math::tMat3f& xform) const;
    // A volume inside a unit (its entity or an ancestor's) goes to that unit, any other to the
    // level's trigger volumes; before the level has spawned it waits.
    bool fRegisterTriggerVolume(Ekr::tEntity* entity);
    tTriggerVolumeSet* fTriggerVolumes() const noexcept { return mTriggerHandler.fGetRawPtr(); }
    // The level's covers, shape entities held counted in registration order; any other entity
    // is refused, and one already listed is not listed twice.
    void fRegisterCover(Ekr::tEntity* entity);
    void fUnregisterCover(const Ekr::tEntity* entity);
    const std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>>& fCovers() const noexcept { return mCovers; }
    // Keeps the first volume; answers the registered one.
    Ekr::tEntity* fRegisterLevelBoundsVolume(Ekr::tEntity* entity);
    bool fRegisterBossSpawnPoint(Ekr::tEntity* entity);
    Ekr::tEntity* fBossSpawnPoint(const Ekr::tStringPtr& name, Ekr::s32 team) const;
    bool fRegisterPlayerSpawn(Ekr::tEntity* entity);
    Ekr::u32 fPlayerSpawnCount() const noexcept { return mPlayerSpawns.fCount(); }

    // Breakables the application lists.
    void fAddBreakable(Ekr::tEntity* entity);
    bool fHasBreakable(Ekr::tEntity* entity) const noexcept;

    // Units.
    void fAddToAliveLists(tLevelUnit& unit);
    void fRemoveFromAliveLists(tLevelUnit& unit);
    // The live units of a team (0..2) and unit type (0..14), and every live unit of a type
    // other than 0; deleted units read null until they leave.
    const Ekr::tGrowableArray<Ekr::tEntityWeakPtr>& fAliveList(Ekr::u32 team, Ekr::u32 type) const noexcept;
    const Ekr::tGrowableArray<Ekr::tEntityWeakPtr>& fAllUnits() const noexcept { return mAllUnits; }
    // The units handed to a team's list (0..2; another index adds nothing): a selectable vehicle
    // lost beyond the level's bounds joins list 0 before it is destroyed.
    void fAddToTeamUnitList(Ekr::u32 team, tLevelUnit& unit);
    const Ekr::tGrowableArray<Ekr::tEntityWeakPtr>& fTeamUnitList(Ekr::u32 team) const noexcept;
    Ekr::u32 fSpecialObjectCount() const noexcept { return mSpecialObjects.fCount(); }
    // The bars of the level's bosses, which the bosses' health, stage and colour go to; null
    // once play ended.
    tBossHealthBars* fBossHealthBars() const noexcept { return mBossHealthBars.fGetRawPtr(); }
    // Living units by localisation key, country, team and whether their wave list loops, kept
    // by the wave manager (none without one); a unit with an empty key is not counted, and a
    // count never goes below 0.
    void fCountAlive(const Ekr::tStringPtr& locKey, const Ekr::tStringPtr& country, Ekr::s32 team,
                     bool looping, bool alive);
    Ekr::u32 fAliveCount(const Ekr::tStringPtr& locKey, const Ekr::tStringPtr& country, Ekr::s32 team,
                         bool looping) const;
    // Destroys (or, under the cheat, hurts) the heroes, infantry, vehicles, aircraft and bosses
    // of the team (friendly) or of every other team.
    void fKillTeamUnits(Ekr::s32 team, bool friendly);
    void fRegisterUnit(Ekr::tEntity* entity);
    void fUnregisterUnit(Ekr::tEntity* entity);
    // Hands the user to every counted unit; the second skips the build sites.
    void fSetUnitsViewer(Ekr::tUser* user);
    void fSetUnitsUser(Ekr::tUser* user);
    // Units a player can take over, with their placement at registration; found by name. The
    // player whose network slot is the unit's PLAYER_ID (0..7) has its action node track it.
    void fRegisterControllableUnit(Ekr::tEntity* entity);
    void fUnregisterControllableUnit(Ekr::tEntity* entity);
    Ekr::tEntity* fFindControllableUnit(const Ekr::tStringPtr& name) const noexcept;
    // The registered units in their order; null past the end.
    Ekr::u32 fControllableUnitCount() const noexcept { return mControllableUnits.fCount(); }
    Ekr::tEntity* fControllableUnit(Ekr::u32 index) const noexcept
    {
        return index < mControllableUnits.fCount() ? mControllableUnits[index].mEntity.fGetRawPtr() : nullptr;
    }
    // The placement the unit had when it registered; null for a unit not registered.
    const Ekr::Math::tMat3f* fControllableUnitPlacement(Ekr::tEntity* entity) const noexcept;
    void fAddTurret(Ekr::tEntity* entity);
    void fRemoveTurret(Ekr::tEntity* entity);
    // Destroys the registered turrets of the team, newest first.
    void fDestroyTurretsByTeam(Ekr::s32 team);

    // Tutorial (tLevelLogicTutorial.cpp).
    // The level hands the event to its owner entity as logic event 32.
    void fReceiveTutorialEvent(const tTutorialEvent& event);
    void fHandleTutorialEvent(Ekr::s32 kind);
    // An aimed barrage holds the tutorial while the player aims; a change fires the tutorial
    // event SUSPEND.
    void fSetTutorialSuspended(bool suspended);
    bool fTutorialSuspended() const noexcept { return mTutorialSuspended; }
    void fHandleTutorialEventObj(tTutorialEvent* event);
    // Fires the suspend event (24) with the value when it differs from the last one.
    void fSetTutorialPause(Ekr::s32 paused);
    void fFireBarrageActivated();
    void fFireBarrageEnded();
    // A barrage drives the player's view (a launched wave's unit, a targeting view): a change
    // tells the tutorial (TUTORIAL_EVENT_SUSPEND with the new mode).
    void fSetBarrageMode(bool on);
    bool fBarrageMode() const noexcept { return mBarrageMode != 0; }
    bool fTurretMenuChanged() const noexcept { return mTurretMenuChanged != 0; }
    // The tutorial switches that keep players from selling, repairing and upgrading turrets.
    bool fTutDisableSell() const noexcept { return mTutDisableSell != 0; }
    bool fTutDisableRepair() const noexcept { return mTutDisableRepair != 0; }
    bool fTutDisableUpgrade() const noexcept { return mTutDisableUpgrade != 0; }
    // Tutorials may be skipped (a development aid).
    static bool fAllowDebugSkip() noexcept;

    // The script class "LevelLogic", derived from "Logic", and "TutorialEvent"; then the UI's
    // functions.
    static void fExportScriptInterface(Ekr::tScriptVm& vm);
    // The level's functions for the UI (tLevelLogicFlash.cpp), on the data-store class of the
    // level.
    static void fExportFlashInterface();
    static constexpr const char* cDataStoreName = "class Gav::tLevelLogic";
    static constexpr const char* cFlyInServiceDataStoreName = tFlyInService::cDataStoreName;

    // How often the phases' steps were called.
    Ekr::u32 mLeaveNotices = 0;
    Ekr::u32 mPlayerReleases = 0;
    Ekr::u32 mLevelWon = 0;

    // Members of the level, in their order; the registries are private below.
    Ekr::s32 mExtraMode = 0;
    // The level's goal-driven AI, an extra logic of the owner entity; its goals are cleared
    // when play ends.
    Ekr::tRefCounterPtr<Ekr::tGoalDrivenLogic> mGoalDriven;
    Ekr::tScriptObject mRootMenu;
    Ekr::s32 mDefeatedTeam = -1;
    Ekr::u32 mWavesEnabled = 0;
    // The level's wave manager (null without a level description); in versus play the versus
    // manager is the same object.
    tWaveManagerPtr mWaveManager;
    tWaveManagerPtr mVersusWaveManager;
    // The bars of the level's bosses on the local players' HUDs; null once play ended.
    tBossHealthBarsPtr mBossHealthBars;
    tLevelGoalHudPtr mGoalHud;
    Ekr::s32 mProgression = cProgressionPlaying;
    Ekr::u8 mMatchEnded = 0;
    // The level clock at the match's end, taken as the frame that ended it ends (its clock may
    // still step after the end came within it); open until then, unless its end was dated.
    Ekr::f32 mMatchEndTime = 0.0f;
    Ekr::f32 mMatchTimeBefore = 0.0f;
    Ekr::u8 mMatchEndTimeOpen = 0;
    Ekr::f32 mGroundHeight = 0.0f;
    Ekr::s32 mBuildSiteMode = -1;

    // Tutorial switches, in their order.
    Ekr::tStringPtr mTutOnlyPlaceThisUnit{""};
    Ekr::s32 mTutDisablePlaceSmallUnits = 0;
    Ekr::s32 mTutDisablePlaceLargeUnits = 0;
    Ekr::s32 mTutDisableDepleteTurretHealth = 0;
    Ekr::s32 mTutDisableSell = 0;
    Ekr::s32 mTutDisableRepair = 0;
    Ekr::s32 mTutDisableUpgrade = 0;
    Ekr::s32 mTutDisableUse = 0;
    // Frames left in which the turret menus were changed by a switch.
    Ekr::s32 mTurretMenuChanged = 0;
    Ekr::s32 mTutFreeUpgrades = 0;
    Ekr::s32 mTutDisableOvercharge = 0;
    Ekr::s32 mTutForceWeaponOvercharge = 0;
    Ekr::s32 mTutHideKillHoverText = 0;
    Ekr::s32 mTutDisableBarrage = 0;
    bool mTutorialSuspended = false;
    Ekr::u32 mBarrageMode = 0;
    Ekr::s32 mTutDisableVehicleRespawn = 0;
    Ekr::s32 mTutEnablePlatformLocking = 0;
    Ekr::s32 mTutDisableLaunchArrows = 0;
    Ekr::s32 mTutLockPlaceMenuUpUntilBuild = 0;
    Ekr::s32 mTutLockSelectionMenuUpUntilUse = 0;
    Ekr::s32 mTutDisableRewind = 0;
    Ekr::s32 mTutAllowCoopTurrets = 0;
    Ekr::s32 mTutDisablePlaceMenu = 0;
    Ekr::s32 mTutDisableSelectionMenu = 0;
    Ekr::s32 mTutDisableVehicleInput = 0;
    Ekr::s32 mTutDisableRandomPickups = 0;
    Ekr::s32 mTutSaveFirstWave = 0;
    Ekr::u8 mRewindPointSaved = 0;
    Ekr::f32 mRewindPointAt = 0.0f;
    Ekr::s32 mTutContinuousCombo = 0;
    Ekr::s32 mTutDisablePropMoney = 0;
    Ekr::s32 mDisableOverkills = 0;
    Ekr::s32 mUseMinigameScoring = 0;
    Ekr::s32 mTutDisableQuickSwitch = 0;
    Ekr::s32 mTutLightUpOnlyTutorialPlatforms = 0;
    Ekr::s32 mTutAlwaysShowUnitControls = 0;
    Ekr::s32 mTutDisableBonusHoverText = 0;
    Ekr::s32 mTutDisableComboText = 0;
    Ekr::s32 mTutDisableRTSRings = 0;
    Ekr::s32 mTutAllowSpeedBonus = 0;
    Ekr::s32 mTutAllyLaunchArrows = 0;

    Ekr::s32 mLevelRunning = 1;
    Ekr::s32 mPathCameraDone = 0;
    Ekr::s32 mExitRequested = 0;
    Ekr::f32 mPlatformPrice = 20.0f;
    Ekr::f32 mSurvivalTime = 0.0f;
    Ekr::f32 mOffenseTime = 300.0f;
    Ekr::f32 mUnitTimeMultiplier = 1.0f;
    Ekr::s32 mOvertimeStarted = 0;
    Ekr::f32 mToyBoxTimerLimit = 0.0f;
    Ekr::f32 mToyBoxTimerElapsed = 0.0f;
    Ekr::f32 mToyBoxOvertime = 0.0f;
    Ekr::f32 mNukeTimer = -1.0f;
    Ekr::f32 mIntroTimer = -1.0f;
    Ekr::f32 mNeutralAudioTime = -1.0f;
    Ekr::s32 mTutorialPause = 0;
    Ekr::f32 mMiniGameTime = 0.0f;
    Ekr::f32 mLevelTime = 0.0f;
    // The step the level clock is still to take in this frame's act step (0 outside it).
    Ekr::f32 mStepUnderWay = 0.0f;
    // The step the level clock takes in the frame under way (0 while paused).
    Ekr::f32 mFrameStep = 0.0f;
    tNetSyncComponentPtr mNetLevelSync;
    tNetLevelRoot* mNetLevelRoot = nullptr;
    Ekr::f32 mMiniGameScore = 0.0f;
    Ekr::s32 mSavedValue = 0;
    // Seconds until the wave lists are paused after the match end; below 0 while none runs.
    Ekr::f32 mEndGameStopTimer = -1.0f;
    Ekr::s32 mPlayersNeedUpdate = 0;
    Ekr::s32 mActive3DUI = 0;
    Ekr::u32 mWaveHudRefreshes = 0;

private:
    // The goal box's end: the toy-box kill for the other teams' local players while the box
    // still stands, then the match ends.
    void fEndMatchForGoalBox();
    using tEntityRef = Ekr::tRefCounterPtr<Ekr::tEntity>;
    using tEntityRefs = Ekr::tGrowableArray<tEntityRef>;
    using tWeakList = Ekr::tGrowableArray<Ekr::tEntityWeakPtr>;
    // An entity filed under a name; the name is held so that its id stays its own.
    struct tNamedEntity
    {
        Ekr::tStringPtr mName;
        Ekr::tEntityWeakPtr mEntity;
    };
    using tNamedEntities = std::map<Ekr::u32, tNamedEntity>;

    // The script instance's function of that name: the owner entity's script instance, null
    // when the entity has none.
    Ekr::tScriptFunction fScriptHook(const char* name) const;
    // Files the entity in the team slots of its TEAM value (every slot without one).
    bool fRegisterTeamSlotted(tEntityRef (&slots)[cTeamCount], Ekr::tEntity* entity);
    void fClearRegistries();
    // Hands the path's end to the first goal box whose zone holds it; false when none does.
    bool fHandPathEndToGoalBox(Ekr::tPathEntity* end);
    // Calls the function with each registered goal box of the team until it answers false.
    template <typename tFunction>
    void fForEachGoalBoxOfTeam(Ekr::s32 team, tFunction&& function) const;
    // Registers the goal boxes, then the large and the small platforms, with the replica.
    void fRegisterWithReplica(const std::function<void(Ekr::tEntity&)>& registerEntity) const;
    // Hands the volume to the unit carrying it or to the level's set.
    void fRouteTriggerVolume(Ekr::tEntity* volume);
    // Round-based play begins: the rounds start with the team attacking first.
    void fStartRounds(Ekr::s32 team);
    // The steps of the versus rounds (tLevelLogicVersus.cpp).
    std::vector<tPlayer*> fLocalPlayerObjects() const;
    void fSetDefenderBuildSites(bool open);
    void fAnnounceRound();
    void fBeginWaveSelection();
    // Buys for the attackers whose time is up; true once every local attacker is done.
    bool fStepWaveSelection();
    void fBeginAttack();
    bool fAttackOver();
    void fEndAttack();
    // The level's bounds become the entity's box (nothing for no entity or an empty box).
    void fTakeBounds(Ekr::tEntity* entity);
    // Debug drawing (tLevelLogicDebugDraw.cpp): the vehicle launch points, the primary player's
    // nearest one highlighted; the waypoints and links of every path start.
    void fDrawLaunchPoints() const;
    void fDrawPaths() const;
    // Counts the offense time down: the HUD timer shows each new whole second, and the match
    // ends at 0.
    void fOffenseCountdown(Ekr::f32 frameTime);
    // The end-game timers of ActST: the final unit's presentation, the transition, the screen.
    void fTickEndGame(Ekr::f32 frameTime);
    // The indices of the local players (none without the host's list).
    std::vector<Ekr::u32> fLocalPlayerList() const;
    Ekr::s32 fPlayerTeam(Ekr::u32 player) const;
    Ekr::u32 mRepeatedMatchEnds = 0;
    bool mMatchEndHeld = false;
    bool mFollowingMatchEnd = false;
    // The owner's end, waiting for this level to catch up: its outcome, how far the owner had
    // come, its level time and how long it has waited. Each frame, with the frame's time and
    // what the level clock took of it.
    void fTickHeldFollow(Ekr::f32 frameTime, Ekr::f32 clockStep, bool now = false);
    bool mHeldFollow = false;
    bool mHeldQuit = false;
    bool mHeldWon = false;
    tMatchEndTally mHeldTally;
    Ekr::f32 mHeldEndTime = 0.0f;
    Ekr::f32 mHeldFor = 0.0f;
    // Whether the players win by the outcome: 0 yes, 1 no, 2 when any of them is victorious.
    bool fWonBy(Ekr::s32 outcome) const;
    // The local players that may save statistics, in slot order.
    std::vector<Ekr::u32> fGoalPlayers() const;
    tGoalRecord mGoalRecords[cGoalPlayerSlots][tLevelGoalScores::cGoalCount];
    void fShowEnemyAlerts();
    Ekr::u32 mEnemyAlerts = 0;

    static tLevelLogic* gCurrent;

    tEntityRefs mPlayerSpawns;

    // Camera registries.
    tEntityRef mCameraBoxes[cTeamCount];
    tEntityRef mTiltShiftCameraBox;
    tEntityRef mBombDropperBoxes[cTeamCount];
    Ekr::Math::tMat3f mTeamOrientations[cTeamCount];
    Ekr::s32 mTeamOrientationSet[cTeamCount] = {0, 0, 0};
    tEntityRefs mCameraPoints;
    tEntityRefs mCameraBlockers;
    tEntityRefs mCameraGrounds;

    // Object registries.
    tEntityRefs mBuildSites[2];
    tEntityRefs mPlatforms[2];
    tEntityRefs mPathStarts[cPathKindCount];
    Ekr::tGrowableArray<Ekr::s32> mPathStartValid;
    Ekr::tGrowableArray<Ekr::s32> mPathStartFlagged;
    Ekr::tGrowableArray<Ekr::f32> mTrenchLengths;
    tEntityRefs mPathPoints;
    tEntityRefs mTeleporters;
    tNamedEntities mNamedObjects;
    tEntityRef mHeroSpawners[cHeroSpawnerCount];
    tEntityRefs mGoalBoxes;
    tEntityRefs mGenerators;
    tEntityRefs mCountedUnits;
    struct tControllableUnit
    {
        tEntityRef mEntity;
        Ekr::Math::tMat3f mObjectToWorld;
    };
    Ekr::tGrowableArray<tControllableUnit> mControllableUnits;
    tEntityRefs mSpecialObjects;
    tWeakList mAlive[cTeamCount][cUnitTypeCount];
    tWeakList mAllUnits;
    tWeakList mTeamUnits[cTeamCount];

    // Barrage and point registries.
    tEntityRefs mArtilleryBarragePoints[cTeamCount];
    tEntityRefs mBarrageDropPoints[cTeamCount];
    tEntityRefs mArtillerySpawnPoints;
    tEntityRefs mToyBoxAlarms[cTeamCount];
    tEntityRef mAirSpaces[cTeamCount];
    tEntityRefs mBreakables;
    tEntityRefs mObjectivePoints;
    tEntityRefs mVehicleLaunchPoints;
    tEntityRefs mTurrets;
    tEntityRefs mTriggerVolumes;
    tTriggerVolumeSetPtr mTriggerHandler;
    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mCovers;
    Ekr::tEntityWeakPtr mLevelBoundsVolume;
    tNamedEntities mBossSpawnPoints;

    Ekr::Math::tVec3f mBoundsMin{0.0f, 0.0f, 0.0f};
    Ekr::Math::tVec3f mBoundsMax{0.0f, 0.0f, 0.0f};
    Ekr::f32 mBoundsDiagonal = 1.0f;
    Ekr::u8 mLevelStarted = 0;
    tGameMode mGameMode;
    Ekr::s32 mMapType = -1;
    // The level's number, its DLC and whether it is a mission of a weekly war (its record names
    // one).
    Ekr::s32 mLevelNumber = 0;
    Ekr::s32 mDlcNumber = 0;
    Ekr::u8 mIsWar = 0;
    Ekr::f64 mStartMs = 0.0;
    Ekr::u32 mStarted = 0;
    Ekr::tGrowableArray<std::function<void()>> mDeferredCalls;
    tLevelPresentationPtr mPresentation;
    Ekr::tGrowableArray<const char*> mPhases;
};
using tLevelLogicPtr = Ekr::tRefCounterPtr<tLevelLogic>;
} // namespace Gav

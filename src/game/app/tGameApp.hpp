#pragma once

// The game's application object. It names the window, sets the frame-time limits, the depot's
// loading time and the icon, and registers the game's log groups; it starts the game around
// the engine's start-up, runs the game's share of every frame around the engine's tick and
// shuts the game down in the reverse order. It tells a person in one log line what it runs on
// (version, game root, package) and in one that it stopped; each start-up and shutdown step is
// told in the "Client" log group.
//
// Start-up: the platform's content query, the streaming install's progress, the version block,
// the graphics settings, the engine's start-up (which calls back for the packages, the display
// settings, audio, the post effects and the players), the engine HTTP system, networking, the
// network manager, the online services, the session's user status, the key-frame event kind,
// the UI's text-input callbacks, the screen-size handler, the peer time-outs, the content
// packages' optional delete, and the first level. Shutdown runs the game's share in reverse and
// ends with the engine's.

#include "engine/app/tGameAppBase.hpp"
#include "engine/base/localisation/tLocalizedString.hpp"
#include "engine/math/tAabb.hpp"
#include "engine/math/tRect.hpp"
#include "engine/resource/depot/tResourceTypes.hpp"
#include "engine/resource/tables/tDataTableViewBase.hpp"
#include "engine/resource/save/tSaveTask.hpp"
#include "engine/script/tScriptFunction.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/script/tScriptInstanceRef.hpp"
#include "game/app/content/tGameAppContent.hpp"
#include "game/app/script/tTimedCallbacks.hpp"
#include "game/app/users/tGameAppPlayers.hpp"
#include "game/level/data/tLevelLoadInfo.hpp"
#include "game/level/data/tLevelTables.hpp"

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Ekr
{
class tBinaryStream;
class tEntity;
class tUser;
namespace lip
{
struct tEntityDef;
} // namespace lip
} // namespace Ekr

namespace Ekr::Gui
{
class tLoadScreen;
} // namespace Ekr::Gui

namespace Gav
{
// The header names what the application holds without their headers: the sources that reach
// into a player, the level, the network or the session's data include those themselves.
class tContentList;
class tGameAppSessionData;
class tGamePostEffectManager;
class tGameLevelLoadState;
class tLevelLogic;
class tLobbyInfo;
class tOZMNetwork;
class tPlayerActionNode;
class tSaveGameRewindPreview;
class tRewindSave;
class tTracerRecord;
struct tRankingInputs;
using tContentListPtr = Ekr::tRefCounterPtr<tContentList>;
using tGameAppSessionDataPtr = Ekr::tRefCounterPtr<tGameAppSessionData>;
using tGamePostEffectManagerPtr = Ekr::tRefCounterPtr<tGamePostEffectManager>;
using tGameLevelLoadStatePtr = Ekr::tRefCounterPtr<tGameLevelLoadState>;
using tLevelLogicPtr = Ekr::tRefCounterPtr<tLevelLogic>;
using tOZMNetworkPtr = Ekr::tRefCounterPtr<tOZMNetwork>;
using tSaveGameRewindPreviewPtr = Ekr::tRefCounterPtr<tSaveGameRewindPreview>;
using tRewindSavePtr = Ekr::tRefCounterPtr<tRewindSave>;
using tTracerRecordPtr = Ekr::tRefCounterPtr<tTracerRecord>;

class tGameAppServiceSet;
class tHitRecord;
class tUnitLogic;

class tGameApp : public Ekr::tGameAppBase
{
public:
    static constexpr const char* cAppName = "Gavrolt: Dellquist";
    static constexpr Ekr::s32 cIconId = 101;
    static constexpr const char* cMainPackageName = "res.sacb";
    // The version block: the product's name and version, fixed when the program is built.
    static constexpr const char* cProductName = cAppName;
    static constexpr const char* cVersion = "1.0.0.104953";
    static constexpr const char* cBuildChange = "104953";
    // The folder under the per-user data folder that holds the player's settings files.
    static constexpr const char* cUserFolderName = "gavrolt dellquist";
    // The engine HTTP system's agent text.
    static constexpr const char* cHttpAgent = "Quorvel GameApp (pcdx11)";
    // The sound-engine event posted on the master source once audio runs.
    static constexpr Ekr::u32 cStartupSoundEvent = 0xAEC363DF;
    // The sound-engine events of the script's pause and resume, on the main source.
    static constexpr Ekr::u32 cPauseSoundEvent = 0xA25297CD;
    static constexpr Ekr::u32 cResumeSoundEvent = 0x477900C7;
    // Posted on the master source when a user presses to join.
    static constexpr Ekr::u32 cJoinSoundEvent = 0x43DEB037;
    // Logic events offered to the current level.
    static constexpr Ekr::u32 cSystemUiEvent = 0x10001;
    static constexpr Ekr::u32 cPartyMembersEvent = 0x10002;

    tGameApp();
    ~tGameApp() override;

    // The one game application; never null once it was made.
    static tGameApp* fInstance() noexcept { return gInstance; }
    static tClassIdentity fClassIdentity() noexcept { return &gClassIdentity; }
    Ekr::tApplication* fQueryDerived(tClassIdentity identity) noexcept override
    {
        return identity == fClassIdentity() ? this : tGameAppBase::fQueryDerived(identity);
    }
    // The folder of the player's settings files (graphics settings, key bindings); empty when
    // the per-user data folder cannot be had.
    static const Ekr::tFilePathPtr& fUserFolder() noexcept;

    // Engine operations ------------------------------------------------------------------------
    void fConfigureApp(Ekr::tApplicationInfo& info, Ekr::s32& iconId) override;
    void fStartup() override;
    void fTickApp() override;
    void fShutdownApp() override;
    void fMainPackage() override;
    void fOnLoopEnded() override;
    void fOnLocalUsersChanged() override;
    void fOnSystemUiChange(bool shown) override;
    void fOnPlatformNotice() override;
    void fOnPartyMembersChange() override;
    void fForEachLocalPlayer(const std::function<void(Ekr::s32)>& function) override;
    void fTickInput() override;
    void fPause(bool paused) override;
    bool fIsPaused() const override;
    void fSetGameValue(Ekr::s32 value) override;
    void fBuildInfo(std::ostream& out) override;
    void fDisplaySettings(Ekr::Gfx::tScreenCreateOpts& options) override;
    void fStartAudio() override;
    // The player's sound settings, handed to the audio system when there is one: volumes are
    // fractions (0 to 1); listening modes 0, 1 and 2 choose the limiter, others are ignored.
    void fSetMusicVolume(Ekr::f32 volume);
    void fSetSfxVolume(Ekr::f32 volume);
    void fSetHUDVolume(Ekr::f32 volume);
    void fSetListeningMode(Ekr::u32 mode);
    // The display's gamma ramp for the brightness (a fraction); nothing without a screen.
    void fSetBrightness(Ekr::f32 brightness);
    // The 2D sounds: named events on the main or the master source, and parameters on the main
    // source; nothing while `Perf_Audio_Disable2D` is on or there is no audio system.
    void fAudioEvent(const char* event);
    void fMusicEvent(const char* event);
    void fSetAudioParam(const char* name, Ekr::f32 value);
    void fCreatePostEffects() override;
    void fAfterPreloads() override;
    // What must be at hand before the front end or any level: the data tables and the
    // permanent folders.
    void fPreload() override;
    // The folders whose files stay loaded for the application's life, as their dev variables
    // choose them.
    static void fPermanentFolders(Ekr::tPathArray& out) { tGameAppContent::fPermanentFolders(out); }
    // Hands the permanent folders to the depot's providers; every file they report joins the
    // application's resources.
    void fLoadPermanentFolders();
    // The content kept for the application's life (tGameAppContent): the UI scripts the
    // preloads keep, single files, the views over named tables and the vehicle tables by key.
    const tGameAppContent& fContent() const noexcept { return mContent; }
    static constexpr Ekr::u32 cUiScriptCount = tGameAppContent::cUiScriptCount;
    const Ekr::tResourcePtr& fUiScript(Ekr::u32 index) const { return mContent.fUiScript(index); }
    // The preloaded UI script of that compiled path; empty when none is.
    Ekr::tResourcePtr fUiScriptOf(const Ekr::tFilePathPtr& path) const { return mContent.fUiScriptOf(path); }
    static constexpr Ekr::u32 cSingleFileCount = tGameAppContent::cSingleFileCount;
    const Ekr::tResourcePtr& fSingleFile(Ekr::u32 index) const { return mContent.fSingleFile(index); }
    using tRowView = tGameAppContent::tRowView;
    using enum tGameAppContent::tRowView;
    const Ekr::tRefCounterPtr<Ekr::tDataTableViewBase>& fRowView(Ekr::u32 index) const
    {
        return mContent.fRowView(index);
    }
    // The vehicle table of a key ("DEFAULT" for the shared one); null for an unknown key.
    Ekr::tResourcePtr fVehicleTable(const Ekr::tStringPtr& key) const { return mContent.fVehicleTable(key); }
    // A hero's physics table, under its country (the hero list hands them on).
    void fSetPhysicsTable(const Ekr::tStringPtr& country, const Ekr::tResourcePtr& table)
    {
        mContent.fAddVehicleTable(country, table);
    }
    static Ekr::tFilePathPtr fWheelDustSmallPath() { return tGameAppContent::fWheelDustSmallPath(); }
    // The game's script export: waits for the flag enumerations' script, then runs the game's
    // registrations in their fixed order (GameScriptExport).
    void fExportScriptInterface(Ekr::tScriptVm& vm) override;
    static constexpr const char* cGameFlagsScript = "gameflags.nut";
    // The script class "tGameApp" and its root value "GameApp" (the level requests, the timed
    // callbacks, the kept resources, the unit look-ups and the sound settings), the shared
    // colours ("COLOR_CLEAN_WHITE" ...) and the Flash UI's "gameApp".
    void fExportGameAppScript(Ekr::tScriptVm& vm);
    // The script class "Player".
    static void fExportPlayerScript(Ekr::tScriptVm& vm);

    // The players' share of the world's frame, after the scene graph's.
    void fTickWorld(Ekr::f32 frameTime) override;
    // The frames between a level's spawn and the begin of its play (the load screen's last, as
    // many in every run of fixed frames) each advance the level by a fast frame's 1/60 s in such
    // a run, whatever its step: the level's play begins at one game time at every step. The
    // frame in which the load hands over is one of them: the level is active from then on, but
    // its play begins with the next frame's state switch, and that frame is the first of play.
    Ekr::f32 fSimulationTime(Ekr::f32 frameTime) override;
    // An invitation to a lobby arrived.
    void fOnInvitation(Ekr::u64 lobbyId);
    // "FireInviteEvent": with an invitation pending, the invitation's canvas event (0x1000B) is
    // offered to the screen's canvas tree, as a "LogicEvent" without a context to scripts, and
    // the session hears that it was fired.
    static constexpr Ekr::u32 cInviteCanvasEvent = 0x1000B;
    void fFireInviteEvent();
    // Every player's per-frame step; the unit frame counter starts again.
    void fOnPlayerTick(Ekr::f32 frameTime);

    // The first level: the file the "preview" option names, else the front end.
    void fStartWithLevel(const Ekr::tFilePathPtr& path);
    void fNormalStart();
    // The engine's form without a way, which this does not override, stays visible beside it.
    using Ekr::tGameAppBase::fLoadFrontEnd;
    void fLoadFrontEnd(Ekr::s32 how);

    // The depot's per-frame loading time: generous while a level loads, small while a level
    // plays, and generous again in the front end, where loading goes on behind menus.
    void fUseLevelLoadBudget();
    void fUseSimulationBudget(bool frontEnd);

    // Levels -----------------------------------------------------------------------------------
    // The data tables the game keeps, by their place in mDataTables.
    enum tDataTableIndex : Ekr::u32
    {
        cLevelResourcesTable = 0,
        cCurrentLevelTable = 1,
        cContextAnimsTable = 6,
        cResourceOverridesTable = 10,
        cUpgradesTable = 12,
        cDataTableCount = 13,
    };
    // The data-table file of entry `index`, once it has loaded; null for an empty entry.
    const Ekr::lip::tDataTableFile* fLevelTable(Ekr::u32 index) const;
    // The first table of the upgrades file (entry 12); null before it has loaded.
    const Ekr::lip::tDataTable* fUpgradesTable() const;
    void fSetDataTable(Ekr::u32 index, const Ekr::tResourcePtr& resource);
    tLevelTables fLevelTables() const { return tLevelTables(fLevelTable(cLevelResourcesTable)); }
    // The game's current difficulty setting, which new level records take.
    // The game's current difficulty: the dev variable "Game_InitialDifficulty" (1, normal, by
    // default), which every level-load record is filled with.
    static Ekr::s32 fCurrentDifficulty() noexcept;
    static void fSetCurrentDifficulty(Ekr::s32 difficulty) noexcept;
    void fGetLevelLoadInfo(tLevelLoadInfo& record, Ekr::s32 mapType, Ekr::s32 row) const;
    // The level whose map is the path, preferring rows of the front-end player's country.
    void fFindLevelByPath(tLevelLoadInfo& record, const Ekr::tFilePathPtr& mapPath,
                          Ekr::s32 preferredMapType) const;
    Ekr::u32 fNumLevelsInTable(Ekr::s32 mapType) const { return fLevelTables().fNumLevelsInTable(mapType); }
    Ekr::tStringPtr fLevelNameInTable(Ekr::s32 mapType, Ekr::s32 row) const
    {
        return fLevelTables().fLevelNameInTable(mapType, row);
    }
    bool fIsFinalCampaignLevel() const;
    Ekr::tLocalizedString fCurrentLevelName() const;
    Ekr::tLocalizedString fCurrentLevelLoadText() const;
    // Whether a local player's profile already holds a result of the record's level at its
    // difficulty: the load screen then shows no story text. Profiles keep no level results
    // yet, so no record passes.
    bool fLevelLoadTextCheck(const tLevelLoadInfo& record) const;
    Ekr::s32 fCurrentLevelLoadTextPosition() const;
    Ekr::s32 fPickRandomLevel(Ekr::tRandom& random, Ekr::s32 mapType) const;
    const tLevelLoadInfo& fCurrentLevelLoadInfo() const noexcept { return mCurrentLevelLoadInfo; }
    const tLevelLoadInfo& fNextLevelLoadInfo() const noexcept { return mNextLevelLoadInfo; }
    void fSetCurrentLevelLoadInfo(const tLevelLoadInfo& record) { mCurrentLevelLoadInfo = record; }
    void fSetNextLevelLoadInfo(const tLevelLoadInfo& record) { mNextLevelLoadInfo = record; }

    // Level loads: a request stores the next level; the next tick starts the level-load state,
    // which runs the level phases below in their order.
    static constexpr const char* cCampaignEndingLoadScript = "gui\\scripts\\loadscreens\\campaign_ending.nut";
    // The load screen of a level whose record names none.
    static constexpr const char* cDefaultLoadScript = tLevelLoadInfo::cDefaultLoadScript;
    void fRequestLevelLoad(const tLevelLoadInfo& record);
    // Set by the first level load or reload asked for; the system menu reads it.
    bool fLevelLoadRequested() const noexcept { return mLevelLoadRequested; }
    void fLoadLevel(Ekr::s32 mapType, Ekr::s32 row);
    // The same, letting a script function change the record first: it gets a "LevelLoadInfo"
    // that refers to the record and is cut off once the function returns.
    void fLoadLevel(Ekr::s32 mapType, Ekr::s32 row, const Ekr::tScriptFunction& adjust);
    void fReloadCurrentLevel();
    // The campaign level the current one unlocks, asked for with the briefing skipped.
    void fLoadNextCampaignLevel();
    // The next level of the current level's table that the match's players can play
    // (tLevelTables::fNextPlayableRow), asked for as a new start; nothing without one.
    bool fHasNextLevel() const;
    void fPlayNextLevel();
    // A row of the current level's table asked for as a new start (no rewind point), its
    // briefing skipped or not.
    void fRequestRowOfCurrentTable(Ekr::s32 row, Ekr::u32 skipBriefing);
    void fStartLevelLoadState();
    // Replaces the level-load state (the old one is aborted) and makes it the application's next
    // state: the frames run it until it hands over to play.
    void fSetLevelLoadState(const tGameLevelLoadStatePtr& state);
    void fCancelLevelLoadState();
    // The load under way has ended (handed over or given up).
    void fForgetLevelLoadState() noexcept;
    const tGameLevelLoadStatePtr& fLevelLoadState() const noexcept { return mLevelLoadState; }
    // The load screen of the level load under way; null otherwise.
    Ekr::Gui::tLoadScreen* fLoadScreen() const noexcept;
    void fBeginLevelSwitch();
    void fStopLevel();
    // The level's map, held while the level runs (null for a level without one).
    void fSetLevelMap(const Ekr::tResourcePtr& map) { mLevelMap = map; }
    // The current level's map (the resource, when it was asked for) did not load: the game
    // goes back to the front end, or ends when it was the front end's own map.
    void fLevelMapFailed(const Ekr::tResource* map = nullptr);
    // The level table gave no front-end level: the game ends (status 1) and says why.
    void fLevelTableFailed();
    const Ekr::tResourcePtr& fLevelMap() const noexcept { return mLevelMap; }
    // The old level leaves the scene graph: its logic ends play and its entity is deleted.
    void fUnloadLevel();
    // The level's map spawns below the scene graph's root; its level logic, made by the level
    // script, becomes the current level when it spawns.
    void fSpawnLevel();
    // Every player's level scores take the current level's two goals: the rows of
    // "DataTables/Decorations.tab" that its level row's "Decorations" names (a goal without one
    // describes nothing). Before the level spawns, whose goals set themselves up from them.
    void fFillLevelGoals();
    Ekr::tEntity* fLevelEntity() const noexcept { return mLevelEntity.fGetRawPtr(); }
    // Queries the current level's own data-table file (its wave lists and preload list) and
    // holds it as the level table, loading; null for a level without one.
    Ekr::tResourcePtr fLoadLevelTable();
    void fSetUpFlashRoots();
    void fStartLevel();
    void fBeginLevelSpawn();
    void fEndLevelSpawn();
    void fLevelReady();
    void fBeginSimulation();
    // The names of the phases run, in order, since the list was last cleared.
    const Ekr::tGrowableArray<const char*>& fLevelPhases() const noexcept { return mLevelPhases; }
    void fClearLevelPhases() { mLevelPhases.fSetCount(0); }
    // The running level's logic; null between levels.
    // The action node of the session's host player: the host machine's first player root once
    // the roots are made, before that this machine's front-end player when it hosts, else its
    // secondary player's; null outside a session.
    tPlayerActionNode* fSessionHostActionNode() const;
    // The HUD follows the player of the index, at most the last player's (-1 without players).
    void fSetHudPlayerIndex(Ekr::u32 index) noexcept { mRoster.fSetHudPlayerIndex(index); }
    Ekr::s32 fHudPlayerIndex() const noexcept { return mRoster.fHudPlayerIndex(); }
    // The level's players: emptied and, in a level, refilled with the players by the level.
    const Ekr::tGrowableArray<tPlayerPtr>& fLevelPlayers() const noexcept { return mRoster.fLevelPlayers(); }
    // A path camera plays.
    bool fCinematic() const noexcept { return mCinematic != 0; }
    // The application's record of the last match end for the primary player: the reason (1 for
    // a quit), the outcome and whether the player was victorious.
    struct tMatchEndRecord
    {
        Ekr::s32 mReason = -1;
        Ekr::s32 mOutcome = -1;
        Ekr::s32 mVictorious = 0;
        Ekr::u32 mCount = 0;
    };
    void fRecordMatchEnd(Ekr::s32 reason, Ekr::s32 outcome);
    const tMatchEndRecord& fMatchEndRecord() const noexcept { return mMatchEndRecord; }
    // Every player with a user hands its ranking records of the current level to the ranking
    // writer (at level load and at the end of gameplay; incomplete for a level left unfinished).
    // The front-end mode adds the rows that count in the front end too.
    void fSubmitRankingStats(bool incomplete, bool frontEndMode);
    // The ranking table (the leaderboard services' board table when none is given) and the
    // level's rows the records are chosen from.
    tRankingInputs& fRankingInputs() noexcept;
    const tLevelLogicPtr& fCurrentLevel() const noexcept { return mCurrentLevel; }
    // A level of play is loaded: the front end runs none.
    bool fIsLevelRunning() const noexcept
    {
        return mCurrentLevel.fGetRawPtr() != nullptr && !mCurrentLevelLoadInfo.mGameMode.fIsFrontEnd();
    }
    void fSetCurrentLevel(const tLevelLogicPtr& level);
    bool fSpawningCurrentLevel() const noexcept { return mSpawningLevel != 0; }
    bool fLevelActive() const noexcept { return mLevelActive != 0; }
    bool fFrontEndShown() const noexcept { return mFrontEndShown != 0; }
    // Whether the current level was started from a rewind save.
    bool fFromSaveGame() const noexcept { return mFromSaveGame != 0; }

    // Flash UI roots and level preloads ---------------------------------------------------------
    // The movies of the UI and the resources the level and its players need, kept loaded while
    // the level runs; a set-up takes the new references before it lets go of the old ones.
    enum tFlashRootKind : Ekr::u32
    {
        cFlashRootFrontEnd = 0,
        cFlashRootAlways = 2,
        cFlashRootLevel = 3,
    };
    struct tFlashRoot
    {
        Ekr::tResourcePtr mResource;
        Ekr::u32 mKind = cFlashRootFrontEnd;
    };
    // Keeps the file at the path; false (nothing kept) for an empty path or a file no provider
    // has.
    bool fAddFlashRoot(const Ekr::tFilePathPtr& path, Ekr::u32 kind);
    // Keeps an already queried resource and starts its load on the application's behalf.
    void fKeepResource(const Ekr::tResourcePtr& resource, Ekr::u32 kind);
    // What other parts hand their level resources to: a null reference and a resource whose
    // load failed are skipped, any other is kept for the level.
    void fKeepOffered(const Ekr::tResourcePtr& offered);
    const Ekr::tGrowableArray<tFlashRoot>& fFlashRoots() const noexcept { return mFlashRoots; }
    bool fFlashRootsLoading() const;
    // Whether the level table is held, loaded and neither loading nor queued.
    bool fIsCurrentLevelLoaded() const;
    // The compiled form of a data-tree file's id and the resource a weapon override's file
    // names (tGameAppContent).
    static Ekr::tResourceId fCompiledResourceId(Ekr::Rtti::tClassId type, const Ekr::tFilePathPtr& path)
    {
        return tGameAppContent::fCompiledResourceId(type, path);
    }
    static Ekr::tResourceId fOverrideResourceId(const Ekr::tFilePathPtr& path)
    {
        return tGameAppContent::fOverrideResourceId(path);
    }

    // Table services -------------------------------------------------------------------------
    // The data tables the preloads keep besides those of mDataTables, in the content's slots.
    using tKeptTable = tGameAppContent::tKeptTable;
    using enum tGameAppContent::tKeptTable;
    static constexpr Ekr::u32 cDebrisRecordCount = tGameAppContent::cDebrisRecordCount;
    // The data-table file of kept entry `index` once it has loaded; null for an empty entry.
    const Ekr::lip::tDataTableFile* fKeptTable(Ekr::u32 index) const { return mContent.fKeptTable(index); }
    const Ekr::tResourcePtr& fKeptTableResource(Ekr::u32 index) const
    {
        return mContent.fKeptTableResource(index);
    }
    void fSetKeptTable(Ekr::u32 index, const Ekr::tResourcePtr& resource)
    {
        mContent.fSetKeptTable(index, resource);
    }

    // Unit-table look-ups by unit id and unit table name (Units: the unit tables of the session).
    Ekr::tFilePathPtr fDataTableFilePath(const Ekr::tStringPtr& unitId, const Ekr::tStringPtr& table) const;
    // The empty path for an empty unit id, the null path when the unit is missing.
    Ekr::tFilePathPtr fUnitWaveIconPath(const Ekr::tStringPtr& unitId, const Ekr::tStringPtr& table) const;
    Ekr::tFilePathPtr fUnitPath(const Ekr::tStringPtr& unitId, const Ekr::tStringPtr& table,
                                Ekr::s32 column) const;
    // The unit's icon of kind 3 or 4 (the unit table's columns of those numbers); null for
    // any other kind.
    Ekr::tFilePathPtr fUnitIconPath(const Ekr::tStringPtr& unitId, const Ekr::tStringPtr& table,
                                    Ekr::u32 kind) const;
    // The scene assets the countries' enemy generators load: table 0 of the kept generators
    // file (column 2 the country, column 3 the file); null without it.
    const Ekr::lip::tDataTable* fSceneAssetTable() const;
    Ekr::tStringPtr fUnitString(const Ekr::tStringPtr& unitId, const Ekr::tStringPtr& table,
                                Ekr::s32 column) const;
    Ekr::s32 fUnitInt(const Ekr::tStringPtr& unitId, const Ekr::tStringPtr& table, Ekr::s32 column) const;
    Ekr::Math::tVec2f fUnitPair(const Ekr::tStringPtr& unitId, const Ekr::tStringPtr& table,
                                Ekr::s32 column) const;
    // The unit type of column 5's value string; -1 for a missing row or an unknown string.
    Ekr::s32 fUnitType(const Ekr::tStringPtr& unitId, const Ekr::tStringPtr& table) const;
    // "<class>\n<name>\n<cost label> <cost>", the empty text for a unit not in the table.
    Ekr::tLocalizedString fUnitPurchaseText(const Ekr::tStringPtr& unitId, const Ekr::tStringPtr& table,
                                            Ekr::s32 cost) const;
    // The unit's preview path (column 54); the scene the store shows for the unit: that preview
    // when the depot has its compiled scene, else the unit's own scene, else null.
    Ekr::tFilePathPtr fUnitPreviewPath(const Ekr::tStringPtr& unitId, const Ekr::tStringPtr& table) const;
    Ekr::tFilePathPtr fUnitPreviewScene(const Ekr::tStringPtr& unitId, const Ekr::tStringPtr& table);

    // The tracer and debris records, rebuilt first when their dev variables ask for it; null
    // beyond the records.
    const tTracerRecord* fTracerRecord(Ekr::u32 index);
    const tDebrisTypeRow* fDebrisRecord(Ekr::u32 index) { return mContent.fDebrisRecord(index); }
    Ekr::u32 fTracerRecordCount() const noexcept { return mTracerTable.fCount(); }
    void fRebuildTracerRecords();
    void fRebuildDebrisRecords() { mContent.fRebuildDebrisRecords(); }
    // Hands the weapons table to the weapon descriptor table (with the tracer table's row
    // look-up); the release empties it, so that no descriptor reads a table being unloaded.
    void fPreloadWeapons();
    void fReleaseWeapons();
    // The number in the first column of the row of the combo values; 0 without one.
    Ekr::f32 fComboValue(Ekr::u32 index) const { return mContent.fComboValue(index); }
    void fSetUnitUpgradeProgressionTable(const Ekr::tFilePathPtr& path);
    // Reloads every held table whose file changed on disk and rebuilds what was built from it;
    // true when anything was reloaded.
    bool fReloadChangedTables();
    // Hands the loaded statistics table to the players' session statistics and the hero table
    // to the hero accessors, each again whenever its table was (re)loaded; a table not loaded
    // yet is handed once it is.
    void fSharePlayerTables();
    // The store's box entities and a new catalogue of the heroes' store resources.
    void fRebuildStore();
    // The player's store takes the kept store file's tables (nothing without the file).
    void fLoadPlayerStore(tPlayer& player) const;

    // Resource swaps by country ------------------------------------------------------------------
    static constexpr Ekr::u32 cTeamCount = 3;
    // The requested level's country, else the current level's.
    Ekr::tStringPtr fLevelCountry() const;
    // The player whose hero decides the team's country; null for a team without players.
    tPlayer* fGetThemeControllingTeamPlayer(Ekr::s32 team) const;
    // The country a swap of the given behaviour takes: by the description's team or player id,
    // or by the level; a level-wide swap (no description) knows only the level's. Empty for none.
    Ekr::tStringPtr fSwapCountry(bool hasDescription, Ekr::s32 team, Ekr::s32 playerId,
                                 Ekr::s32 behaviour) const;
    // The depot's path overrides for the level's country.
    void fApplyLevelResourceOverrides();
    // The path an entity description of that team and player id loads instead of its own.
    bool fSwapEntityPath(const Ekr::tFilePathPtr& path, Ekr::s32 team, Ekr::s32 playerId,
                         Ekr::tFilePathPtr& swapped) const;
    // The engine's hook before it loads what an entity description places: the description's
    // team and player id choose the country whose replacement it loads (as a scene file).
    void fSwapEntityResource(const Ekr::lip::tEntityDef& description, Ekr::tResourceId& id) const;
    // Makes the engine's entity-description hook this application's swap (the level start does).
    void fInstallEntitySwapHook();
    // The path swapped for the country of a team drawn at random.
    Ekr::tFilePathPtr fSwapEnvironmentPath(const Ekr::tFilePathPtr& path, Ekr::tRandom& random) const;
    // The team of a draw r in [0, 1): floor(r x 2^32 + 0.5) modulo 3, kept in 64 bits.
    static Ekr::u32 fTeamOfDraw(Ekr::f32 r) noexcept;
    void fSetThemePlayerPick(Ekr::u32 team, Ekr::s32 pick) noexcept
    {
        if (team < cTeamCount)
        {
            mThemePlayerPicks[team] = pick;
        }
    }

    // Packages ---------------------------------------------------------------------------------
    bool fReadVersionBlock();
    // Brings the user-data folder's packages in line with the pending content list.
    void fSyncContentPackages();
    void fSetPendingContentList(tContentListPtr list);
    const tContentListPtr& fPendingContentList() const noexcept { return mPendingContentList; }
    // Deletes every file below the Steam user's data folder; nothing when the client names none.
    void fDeleteUserDataFiles();
    static bool fUserDataFolderCanBeEmptied(std::string_view folder);
    Ekr::s32 fStreamingInstallPercent() const;

    // Timed callbacks and deferred releases -----------------------------------------------------
    void fAddTimedCallback(Ekr::f32 seconds, const Ekr::tScriptFunction& function, bool pausable);
    void fTickTimedCallbacks(Ekr::f32 frameTime);
    // Keeps the object until the start of the next game tick.
    void fDeferRelease(Ekr::tRefCounter* object);

    // Saves: a task joins the save queue, which is made (with its indicator) when none is
    // pending. The queue is ticked once a frame before the engine's tick, and dropped at the
    // first frame that finds it done.
    void fQueueSave(Ekr::tSaveTask* task);
    void fTickSaveIndicator(Ekr::f32 frameTime);
    // True while a queued save has not finished.
    bool fSavesPending() const;
    // Every queued save written now (a run of fixed frames, whose frames must not depend on how
    // long a write takes).
    void fCompleteSaves();
    // The canvas frame the save indicator goes into: the status layer, null before the screen.
    Ekr::tScriptInstanceRef<Ekr::Gui::tCanvasFrame> fSaveUIFrame();

    // Rewind points ----------------------------------------------------------------------------
    // One temporary save per wave of a level: "temp_save_" "mp_" for a co-op, versus or
    // networked level, then "_", the wave and ".bin", in the save container below.
    static std::string fRewindSaveName(Ekr::s32 wave, const tGameMode& mode);
    static constexpr const char16_t* cRewindSaveTitle = u"QuickieSave";
    // Writes the rewind point of a wave: not for a wave at or below the last point's, nor at all
    // with `onlyIfNew` once a point exists; only in the development and campaign map types. The
    // point is made at `madeAt` on the level clock (a launch that was due within the frame under
    // way), else at the frame's end.
    void fSaveRewindPoint(Ekr::s32 wave, bool onlyIfNew, std::optional<Ekr::f32> madeAt = std::nullopt);
    // Rewinds the user's level to a wave: a wave beyond the last point reloads the level. The
    // rewind is dated at `askedAt`, the level clock of the moment it was asked for within the
    // frame under way (a script clock's tick: the frame's callbacks run its ticks at the frame's
    // end); without it at the frame's end, and a time outside the frame at its nearer end. A
    // rewind comes no sooner than its level's last point was made: every tick a frame brings sees
    // the point the frame made. The level loaded from the point counts its match's time on from
    // that date.
    void fRewind(const Ekr::tUser* user, Ekr::s32 wave, std::optional<Ekr::f32> askedAt = std::nullopt);
    // Reads a rewind save and makes its level the next one to load (the rewind point's wave
    // as its highest, the briefing skipped); `out` receives the record. A save of another
    // version, or one that does not read whole, is refused (false) and changes nothing.
    bool fRestoreFromSave(tLevelLoadInfo& out, Ekr::tBinaryStream& reader);
    // The save held for the level being loaded from it; null otherwise.
    const tRewindSavePtr& fSaveGameBeingLoaded() const noexcept { return mSaveGameBeingLoaded; }
    // The seconds the current level's match had played when a rewind was last asked for (at the
    // rewind's date): a level loaded from the rewind point goes on counting its match's time
    // from them.
    Ekr::f32 fMatchTimeAtRewind() const noexcept { return mMatchTimeAtRewind; }
    // The rewind save the current level was loaded from, as its bytes, and the seconds its match
    // had played before (none and 0 for a level loaded afresh): a recording of the level starts
    // from them, and its replay loads the level from them.
    void fSetLevelStartSave(std::vector<Ekr::u8> bytes, Ekr::f32 matchTimeBefore)
    {
        mLevelStartSave = std::move(bytes);
        mLevelStartMatchTime = matchTimeBefore;
    }
    const std::vector<Ekr::u8>& fLevelStartSave() const noexcept { return mLevelStartSave; }
    Ekr::f32 fLevelStartMatchTime() const noexcept { return mLevelStartMatchTime; }
    // The preview of a wave's rewind point; null for an index outside the list or a wave
    // without a point.
    tSaveGameRewindPreview* fRewindPreview(Ekr::s32 index) const noexcept;
    Ekr::u32 fRewindPreviewCount() const noexcept { return mRewindSaves.fCount(); }
    // Once a level loaded from a rewind save has spawned: its level objects are put back and
    // the save is released.
    void fApplySaveGameBeingLoaded();
    // Seats the bot's player when the run wants one and the level has nobody to play it.
    void fSeatBotPlayer();
    // A player without a user as the bot's seat gets it (team 0, player 0, the front-end
    // player's hero, else the heroes table's first), in no roster: also what a co-op match
    // seats for another machine's user-less seat, whose hero the same data gives.
    tPlayerPtr fNewSeatPlayer() const;
    // A local user's player of a level played on this machine alone (single player or co-op,
    // not networked) defends with team 0, the team whose goal boxes such a level has the
    // players keep; a networked level's teams are the lobby's, and they stay, as do the front
    // end's.
    void fSetUpLocalTeam(tPlayer& player) const;
    // The players for the level the record loads (from "StartGame"): a local single-player or
    // co-op level is played by the local users alone, so the seats of other machines (left from
    // an online game) are let go and the first player takes id 0 (without a local user, in a
    // run the bot plays, the list stays); the first player plays the front-end player's hero,
    // every other one the secondary player's (the first player's without a second local
    // player), and each selects its hero.
    void fSetUpPlayersForLevel(const tLevelLoadInfo& record);

    // Players ----------------------------------------------------------------------------------
    // The application's players and local users (tGameAppPlayers): the look-ups are the roster's.
    const tGameAppPlayers& fRoster() const noexcept { return mRoster; }
    tPlayer* fPlayer(Ekr::u32 index) const noexcept { return mRoster.fPlayer(index); }
    void fAddPlayer(const tPlayerPtr& player) { mRoster.fAddPlayer(player); }
    // For a run that nobody plays (headless): when a level other than the front end spawns
    // and no local user plays, a player without a user takes a seat of team 0 with the
    // front-end player's hero, and its player bot plays it. Once seated it stays.
    void fSetBotTakesEmptySeat(bool on) noexcept { mBotTakesEmptySeat = on ? 1 : 0; }
    tPlayer* fBotSeat() const noexcept { return mBotSeat.fGetRawPtr(); }
    // For a run whose match the network session starts: the scripts' "LoadLevel" calls are
    // left (logged), so that the front end does not start a level of its own.
    void fSetScriptLevelLoadsHeld(bool held) noexcept { mScriptLevelLoadsHeld = held ? 1 : 0; }
    bool fScriptLevelLoadsHeld() const noexcept { return mScriptLevelLoadsHeld != 0; }
    // The window game's search of the local network for a co-op game, which the front end's
    // multiplayer search asks for in place of the network's scan (the program sets it; false
    // when the search cannot start).
    void fSetLocalNetworkSearch(std::function<bool()> search) { mLocalNetworkSearch = std::move(search); }
    // The front end's multiplayer search: the window game's search of the local network where
    // the program set one, else the network manager's scan; false when it cannot start.
    bool fStartSessionSearch();
    // The window game's hosting of a co-op game on the local network, which the front end's
    // "HostPartyLobby" asks for in place of the network's party (the program sets it; false when
    // the game cannot be hosted now).
    void fSetLocalNetworkHost(std::function<bool()> host) { mLocalNetworkHost = std::move(host); }
    // The front end's "HostPartyLobby": the window game's hosting where the program set one,
    // else, with the network idle, the network's party session; false otherwise.
    bool fStartSessionHost();
    // The level the front end's script starts (script "StartLevelRow"): the row of the level
    // table Dev of the name the command line gave (`gavrolt --level NAME`). Without a name the
    // first row; for a name the table lacks -1, after a line naming it, and the game ends with
    // status 2.
    void fSetStartLevel(std::string row) { mStartLevel = std::move(row); }
    Ekr::s32 fStartLevelRow();
    // The same row, or -1 for a name the table lacks, quietly: the level the front end's "Play"
    // starts.
    Ekr::s32 fFindStartLevelRow() const;
    // Whether the game runs without a window (script "IsHeadless"), where nobody sees it or
    // gives it input: the front end's script then starts the level a person starts with its
    // "Play".
    static bool fIsHeadless() noexcept;
    const Ekr::tGrowableArray<tPlayerPtr>& fPlayers() const noexcept { return mRoster.fPlayers(); }
    tPlayer* fFrontEndPlayer() const noexcept { return mRoster.fFrontEndPlayer(); }
    tPlayer* fGetPlayerByUser(const Ekr::tUser* user) const noexcept { return mRoster.fPlayerByUser(user); }
    // The per-frame join check, while the game looks for joining players and has room: the
    // first user joins with any input on a gamepad, a key or a mouse button, later users with
    // start on a gamepad of their own.
    void fCheckForPlayerJoin();
    // A local user joins as a player (the first as the front-end player); while a level is
    // under way the player enters its gameplay at once.
    void fJoinLocalPlayer(const Ekr::tRefCounterPtr<Ekr::tUser>& user);
    // A player who joins a level of play under way is taken through what the level's start gave
    // every player (its start, spawn and ready steps: the HUD, the in-game menu, the strategy
    // camera at the level's camera point for its place, the level's starting money), so that
    // a second person who picks up a pad plays in his half as the first does in his.
    void fEnterLevelUnderWay(tPlayer& player);
    // The one line that tells who joined: "Player 0 joined: local user 0 (the keyboard and
    // mouse)", with "gamepad N" (its slot) for a gamepad.
    void fLogJoin(const Ekr::tUser& user, const std::string& how) const;
    Ekr::s32 fWhichPlayer(const Ekr::tUser* user) const noexcept { return mRoster.fWhichPlayer(user); }
    Ekr::s32 fPlayerIndex(const tPlayer* player) const noexcept { return mRoster.fPlayerIndex(player); }
    tPlayer* fPlayerByPlayerId(Ekr::s32 id) const noexcept { return mRoster.fPlayerByPlayerId(id); }
    tPlayer* fPlayerByNetId(Ekr::s32 netId) const noexcept { return mRoster.fPlayerByNetId(netId); }
    // By the network id in a networked level, else by the player id.
    tPlayer* fPlayerById(Ekr::s32 id) const noexcept
    {
        return mRoster.fPlayerById(id, mCurrentLevelLoadInfo.mGameMode.fIsNetworked());
    }
    // The player of a network slot in a networked level, else the player at that index.
    tPlayer* fPlayerBySlot(Ekr::s32 slot) const noexcept
    {
        return mRoster.fPlayerBySlot(slot, mCurrentLevelLoadInfo.mGameMode.fIsNetworked());
    }
    tPlayer* fPlayerByCountry(const Ekr::tStringPtr& country) const noexcept
    {
        return mRoster.fPlayerByCountry(country);
    }
    Ekr::tUser* fFindWithGameControlPressed(Ekr::s32 action, bool playersOnly) const
    {
        return mRoster.fFindWithGameControlPressed(action, playersOnly);
    }
    static bool fIsLocalGamepadButtonDown(Ekr::s32 action)
    {
        return tGameAppPlayers::fIsLocalGamepadButtonDown(action);
    }
    tPlayer* fAnyPlayerWithButtonDown(bool localOnly, Ekr::u32 profile, Ekr::u32 action, Ekr::s32 level) const
    {
        return mRoster.fAnyPlayerWithButtonDown(localOnly, profile, action, level);
    }
    tPlayer* fSecondaryPlayer() const noexcept { return mRoster.fSecondaryPlayer(); }
    Ekr::tUser* fFrontEndOrJoiningUser() const noexcept { return mRoster.fFrontEndOrJoiningUser(); }
    Ekr::s32 fCurrentTeam() const noexcept { return mRoster.fCurrentTeam(); }
    // Leaves the online game and, unless a level switch is pending, returns to the front end.
    void fExitOnlineGame();
    // "StartGame": a game lobby that holds a level has the network manager start the game;
    // otherwise the level the front-end player chose loads, keyed by the chosen entry's list and
    // name. Without a chosen level nothing happens.
    void fStartGame();
    // In the front end, the level of the development table the command line names (the first
    // without a name) becomes the front-end player's chosen level: for a player who has just
    // become the front-end player (`keepChoice` false), else only when the player has chosen
    // none (the front end's level list keeps what the player picked). Called when the front end
    // is ready and when a player joins.
    void fChooseFirstDevelopmentLevel(bool keepChoice = true);
    // "CurrentLevelKey": the row name of the level the front-end player chose; the empty text
    // without one or when the tables lack its row.
    Ekr::tStringPtr fCurrentLevelKey() const;
    // The level a co-op game hosted here plays: the front-end player's chosen level (what the
    // front end's level list picked last), else the level the command line names (the first row
    // of the table Dev without a name). False, the game ending with status 2 after a line, for a
    // name the table lacks.
    bool fCoopLevel(Ekr::s32& mapType, Ekr::s32& row);
    void fTeamPlayers(Ekr::s32 team, Ekr::tGrowableArray<tPlayer*>& out) const
    {
        mRoster.fTeamPlayers(team, out);
    }
    // The team's players and, online, the copies of the other machines' seats on the team: a
    // kill or a refund pays every seat of the team on every machine, as each seat's own
    // machine pays it.
    void fTeamSeats(Ekr::s32 team, Ekr::tGrowableArray<tPlayer*>& out) const;
    // Every seat of the session: this machine's players in the order of their indices, then,
    // online, the copies of the other machines' players.
    void fSeats(Ekr::tGrowableArray<tPlayer*>& out) const;
    void fRemovePlayer(const tPlayer* player) { mRoster.fRemovePlayer(player); }
    void fKeepOnlyLocalPlayers() { mRoster.fKeepOnlyLocalPlayers(); }

    // One screen shared by the local players, one of whom controls it.
    void fSetSingleScreenCoop(bool on);
    bool fSingleScreenCoop() const noexcept { return mRoster.fSingleScreenCoop(); }
    // Clamped to the players there are.
    void fSetSingleScreenControlIndex(Ekr::s32 index) { mRoster.fSetSingleScreenControlIndex(index); }
    Ekr::s32 fSingleScreenControlIndex() const noexcept { return mRoster.fSingleScreenControlIndex(); }
    tPlayer* fSingleScreenControlPlayer() const noexcept { return mRoster.fSingleScreenControlPlayer(); }

    // Asks local player `index` (below 32) to leave; the leave step lets one go per frame, player
    // 0 only once no save is pending (then every player is reset).
    void fForcePlayerLeave(Ekr::u32 index) { mRoster.fForcePlayerLeave(index); }
    Ekr::u32 fForceLeaveMask() const noexcept { return mRoster.fForceLeaveMask(); }
    void fSetPlayerLeavingEnabled(Ekr::u32 value) noexcept { mRoster.fSetPlayerLeavingEnabled(value); }
    void fLeaveStep();
    // The tick's per-frame step: a joining player first, then one leaving player.
    void fJoinAndLeaveStep();
    void fSetMaxLocalUsers(Ekr::u32 count) noexcept { mRoster.fSetMaxLocalUsers(count); }
    // Errors shown to the player whose user has the id: kinds 1 to 11, each with its message,
    // its action and whether it may be cancelled; an unknown kind or user shows nothing.
    enum : Ekr::u32
    {
        cErrorCouldNotSaveProfile = 1,
        cErrorCouldNotLoadLevel = 2,
        cErrorCouldNotLoadMenu = 3,
        cErrorCorruptSave = 4,
        cErrorMissingSave = 5,
        cErrorProfileDeviceRemoved = 8,
        cErrorDlcNotInstalled = 11,
        // The platform client's failure: a dialog whose answer asks for nothing.
        cErrorOrviaFailure = 12,
    };
    tPlayer* fPlayerByUserId(Ekr::u64 userId) const noexcept { return mRoster.fPlayerByUserId(userId); }
    // Script "HasNonMatchingOrviaId": the primary player's profile belongs to another platform
    // account than the signed-in one; false without a primary player.
    bool fHasNonMatchingOrviaId() const;
    void fShowError(Ekr::u32 kind, Ekr::u64 userId);
    // The error for the front-end player, when it has a user.
    void fShowFrontEndError(Ekr::u32 kind);
    // Asks the UI script ("CanvasCreateModalDialogBox") for the dialog; a null user is the
    // front-end player's.
    void fCreateModalDialog(const char* message, bool canCancel, Ekr::tUser* user, Ekr::u32 kind,
                            bool inLevel);
    // The UI's answer: declining a profile-save error in a level hides the next ones until the
    // level ends.
    bool fErrorDialogConfirm(Ekr::u32 kind, Ekr::s32 choice, const Ekr::tUser* user);
    bool fDismissedInLevel() const noexcept { return mDismissedInLevel != 0; }
    // The players overlay: "GameApp Debug", then a line per player with its address, team,
    // country and user; drawn once a frame while `Game_Stats_Render` is on.
    void fDebugOverlayText(std::ostream& out) const { mRoster.fDebugOverlayText(out); }
    void fUpdateDebugOverlay();
    // The application's debug text: the current level's lines, when a level runs.
    void fDebugText(std::ostream& out) override;
    // The overlay's text on the status canvas; null until it was first shown.
    static Ekr::Gui::tText* fDebugOverlay() noexcept;

    // Back to one front-end player with a fresh user; the players held before go.
    void fResetPlayers();
    // The Flash UI's class of the application, its instance "gameApp" (this application, until
    // it goes) and the class of the players it hands out.
    static constexpr const char* cDataStoreName = "class Gav::tGameApp";
    static constexpr const char* cPlayerDataStoreName = "class Gav::tPlayer";
    // The level's class (its members are the level's own), and the classes of the objects it
    // hands out (the session's members come later; the graphics settings' are their own).
    static constexpr const char* cSessionDataStoreName = "class Gav::tGameAppSession";
    void fRegisterDataStore();

    // The viewport rectangles for one or two local players from the screen's full rectangle:
    // two share it at 0.5 along its second and fourth numbers, or along its first and third
    // with `Game_SplitHorizontal`.
    using tViewportSplit = tGameAppPlayers::tViewportSplit;
    static tViewportSplit fSplitViewports(const Ekr::Math::tRect& full, bool horizontal) noexcept
    {
        return tGameAppPlayers::fSplitViewports(full, horizontal);
    }
    // Gives the screen one viewport, or two for a second local player in a level, and binds the
    // front-end player's user to the first and the secondary player's to the second. Redone
    // when the screen's size changes, players join or leave, or single-screen co-op switches.
    void fLayOutViewports();
    static bool fSplitHorizontal() noexcept { return tGameAppPlayers::fSplitHorizontal(); }

    // The processors the sound engine's threads run on: the second, or the third once there are
    // two or more.
    static Ekr::u32 fSoundEngineAffinityMask(Ekr::u32 processors) noexcept;
    // The emission factor of particle systems from the live particle count.
    static Ekr::f32 fParticleEmissionScale(Ekr::s64 liveParticles) noexcept;
    // Whether some local player's camera sees the box.
    bool fLocalCameraSees(const Ekr::Math::tAabbf& worldBox) const;

    // Accessors --------------------------------------------------------------------------------
    tGameAppSessionData& fSessionData() noexcept { return *mSessionData; }
    // The lobby record the UI shows: the first in session mode 4, else the second. The first
    // is the party (offline) lobby, the second the game (online) lobby: the network manager's
    // while there is one.
    tLobbyInfo& fLobbyInfo() noexcept;
    tLobbyInfo& fFirstLobbyInfo() noexcept;
    tLobbyInfo& fSecondLobbyInfo() noexcept;
    const tOZMNetworkPtr& fNetwork() const noexcept { return mNetwork; }
    // The start-up makes the network manager; tests hand one in.
    void fSetNetwork(const tOZMNetworkPtr& network) noexcept;
    const tGamePostEffectManagerPtr& fPostEffects() const noexcept { return mPostEffects; }
    // The damage post effect of a viewport, as its player sets it: ignored while there are no
    // post effects or for a viewport without a row; handed to the row's health effect (the
    // strength as its intensity, the intensity as its period).
    struct tDamageEffect
    {
        bool mOn = false;
        Ekr::f32 mStrength = 0.0f;
        Ekr::f32 mIntensity = 0.0f;
    };
    void fSetDamageEffect(Ekr::s32 viewport, Ekr::f32 strength, Ekr::f32 intensity) noexcept;
    void fClearDamageEffect(Ekr::s32 viewport) noexcept;
    // Off for a viewport without a row.
    tDamageEffect fDamageEffect(Ekr::s32 viewport) const noexcept;
    const Ekr::tLocalizedString& fProductName() const noexcept { return mProductName; }
    const Ekr::tLocalizedString& fProductVersion() const noexcept { return mProductVersion; }
    Ekr::u32 fMaxLocalUsers() const noexcept { return mRoster.fMaxLocalUsers(); }
    Ekr::s32 fDifficultyOverride() const noexcept { return mDifficultyOverride; }
    Ekr::u32 fTimedCallbackCount() const noexcept { return mTimedCallbacks.fCount(); }
    Ekr::u32 fLocalPlayerCount() const noexcept { return mRoster.fLocalPlayerCount(); }
    // An inactive level's play has not begun (again).
    void fSetLevelActive(bool active) noexcept
    {
        mLevelActive = active ? 1 : 0;
        mPlayBegun = active ? mPlayBegun : 0;
    }
    void fSetLevelSwitchPending() noexcept { mLevelSwitchPending = 1; }
    bool fLevelSwitchPending() const noexcept { return mLevelSwitchPending != 0; }
    void fSetMoneyDisplayDirty() noexcept { mMoneyDisplayDirty = 1; }
    bool fMoneyDisplayDirty() const noexcept { return mMoneyDisplayDirty != 0; }
    bool fCheckForPlayerJoinInput() const noexcept { return mCheckForPlayerJoinInput != 0; }
    // The front end was asked for this many times; the level file a preview asked for.
    Ekr::u32 fFrontEndRequests() const noexcept { return mFrontEndRequests; }
    const Ekr::tFilePathPtr& fRequestedLevel() const noexcept { return mRequestedLevel; }
    bool fDirectStart() const noexcept { return mDirectStart != 0; }
    Ekr::u32 fInviteEventsFired() const noexcept { return mInviteEventsFired; }

    // What the services the application provides the layers below it (tGameAppServices.hpp)
    // change of it: the level's players, the cinematic flag, the kill credit of a unit (every
    // player of the team gets it) and the level's camera focus on a unit under a row of the
    // focus-item table; an unknown row does nothing. The players' focus cameras come with their
    // focus events: until then the request is logged and counted.
    void fClearLevelPlayers() noexcept { mRoster.fClearLevelPlayers(); }
    void fAddLevelPlayer(const tPlayerPtr& player) { mRoster.fAddLevelPlayer(player); }
    void fSetCinematic(bool on) noexcept { mCinematic = on ? 1 : 0; }
    void fCreditKill(Ekr::s32 team, const tHitRecord& hit, Ekr::f32 damage, tUnitLogic& unit);
    void fFocusTarget(Ekr::tEntity& unit, const Ekr::tStringPtr& item);
    Ekr::u32 fFocusRequests() const noexcept { return mFocusRequests; }

private:
    // One start-up or shutdown step, told in the "Client" log group.
    static void fLogStep(const char* phase, Ekr::u32 number, const char* what);
    void fWaitForLocalUser();
    // The content-package steps: the digest of a file of the user-data folder, and the mount
    // of a listed package.
    bool fContentFileMatches(const Ekr::tFilePathPtr& folder, const std::string& name, const Ekr::u8* digest);
    void fTickStreamingInstall();
    // Mounts a package that lies below a folder other than the game root (a content drive, the
    // user's data folder): the depot is given a provider for that folder once.
    bool fMountPackageFrom(const Ekr::tFilePathPtr& folder, const Ekr::tFilePathPtr& name);
    void fTickUserStorage();

    static tGameApp* gInstance;
    static inline char gClassIdentity = 0;

    Ekr::tLocalizedString mProductName;
    Ekr::tLocalizedString mProductVersion;
    tGamePostEffectManagerPtr mPostEffects;
    static constexpr Ekr::u32 cDamageEffectRows = 4;
    std::array<tDamageEffect, cDamageEffectRows> mDamageEffects{};
    tGameAppPlayers mRoster;
    Ekr::u32 mDismissedInLevel = 0;
    Ekr::u32 mCheckForPlayerJoinInput = 0;
    Ekr::u32 mLevelSwitchPending = 0;
    Ekr::u32 mCinematic = 0;
    tMatchEndRecord mMatchEndRecord;
    // A difficulty that replaces the level's own; -1 for none.
    Ekr::s32 mDifficultyOverride = -1;
    Ekr::u32 mBotTakesEmptySeat = 0;
    Ekr::u32 mScriptLevelLoadsHeld = 0;
    std::function<bool()> mLocalNetworkSearch;
    std::function<bool()> mLocalNetworkHost;
    std::string mStartLevel;
    tPlayerPtr mBotSeat;
    tTimedCallbacks mTimedCallbacks;
    tOZMNetworkPtr mNetwork;
    Ekr::u32 mFocusRequests = 0;
    Ekr::u8 mMoneyDisplayDirty = 0;
    Ekr::u32 mUnitFrameCounter = 0;
    Ekr::tGrowableArray<Ekr::tRefCounterPtr<Ekr::tRefCounter>> mDeferredReleases;
    tContentListPtr mPendingContentList;
    Ekr::u32 mLevelActive = 0;
    // The active level's play has begun (`fBeginSimulation`).
    Ekr::u32 mPlayBegun = 0;
    tGameAppSessionDataPtr mSessionData;
    // When the tick last looked for changed table files, and how often it looks.
    static constexpr std::chrono::milliseconds cTableCheckInterval{250};
    std::chrono::steady_clock::time_point mTablesCheckedAt{};
    // Providers of the folders packages were mounted from, besides the standard ones.
    Ekr::tGrowableArray<Ekr::tResourceProviderPtr> mPackageFolders;

    // What the level loads of later issues take over: the front end and previews asked for.
    Ekr::u32 mFrontEndRequests = 0;
    Ekr::tFilePathPtr mRequestedLevel;
    Ekr::u32 mDirectStart = 0;
    Ekr::u32 mInviteEventsFired = 0;
    Ekr::u32 mScreenSizeHandlerAdded = 0;

    Ekr::tResourcePtr mDataTables[cDataTableCount];
    tLevelLoadInfo mCurrentLevelLoadInfo;
    tLevelLoadInfo mNextLevelLoadInfo;
    bool mLevelLoadRequested = false;
    // Whether this application's start-up started the online services and its shutdown has not
    // yet ended them.
    bool mOnlineServicesStarted = false;
    Ekr::tGrowableArray<tSaveGameRewindPreviewPtr> mRewindSaves;
    tRewindSavePtr mSaveGameBeingLoaded;
    Ekr::f32 mMatchTimeAtRewind = 0.0f;
    std::vector<Ekr::u8> mLevelStartSave;
    Ekr::f32 mLevelStartMatchTime = 0.0f;
    // Per team, which of its players decides its country; chosen at each level start.
    Ekr::s32 mThemePlayerPicks[cTeamCount] = {0, 0, 0};
    tGameLevelLoadStatePtr mLevelLoadState;
    Ekr::tResourcePtr mLevelMap;
    Ekr::tRefCounterPtr<Ekr::tEntity> mLevelEntity;
    tLevelLogicPtr mCurrentLevel;
    Ekr::u32 mSpawningLevel = 0;
    Ekr::u32 mFrontEndShown = 0;
    Ekr::u32 mLevelNameReadyToRead = 0;
    Ekr::u32 mFromSaveGame = 0;
    // Kept for the front end's UI: its main menu's selection and the 3D UI's first state.
    Ekr::s32 mMainMenuIndex = 0;
    Ekr::s32 mInitial3DUIState = 0;
    Ekr::tGrowableArray<const char*> mLevelPhases;
    Ekr::tGrowableArray<tFlashRoot> mFlashRoots;
    tGameAppContent mContent;
    Ekr::tGrowableArray<tTracerRecordPtr> mTracerTable;
    // The tables last handed by fSharePlayerTables.
    const Ekr::lip::tDataTable* mSharedSessionStats = nullptr;
    const Ekr::lip::tDataTable* mSharedHeroTable = nullptr;
    // The leaderboards' tables (boards, groups) last installed.
    const Ekr::lip::tDataTable* mSharedLeaderboards[2] = {};
    const Ekr::lip::tDataTable* mSharedCombos[2] = {nullptr, nullptr};

    // The services it provides the layers below it, installed while it lives.
    std::unique_ptr<tGameAppServiceSet> mServices;
};
} // namespace Gav

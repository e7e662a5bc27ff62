#include "game/app/tGameAppServices.hpp"

#include "engine/camera/tFollowPathCameraController.hpp"
#include "engine/base/debug/Log.hpp"
#include "engine/scene/world/tPathEntity.hpp"
#include "game/app/tGameApp.hpp"
#include "game/app/tGameAppSessionData.hpp"
#include "engine/user/tUser.hpp"
#include "game/camera/tCameraPathController.hpp"
#include "game/camera/tGamePostEffectManager.hpp"
#include "game/app/tGameFuiDataStore.hpp"
#include "game/controls/tGameController.hpp"
#include "game/flags/GameFlags.hpp"
#include "game/hud/world/tWorldSpaceFloatingText.hpp"
#include "game/player/stats/tPlayerKill.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/level/presentation/tLevelPresentation.hpp"
#include "game/level/units/tLevelGoalBox.hpp"
#include "game/level/units/tLevelUnit.hpp"
#include "game/multiplayer/tOZMNetwork.hpp"
#include "game/turret/tLevelPlayerBotWorld.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"
#include "game/player/view/tPathCameraSkipListener.hpp"
#include "game/player/tPlayerStore.hpp"
#include "game/player/tGameSessionStats.hpp"
#include "game/level/tPlayerActionNode.hpp"
#include "game/unit/trees/tNetHeroSync.hpp"
#include "game/profile/tContentList.hpp"
#include "game/profile/tUserProfile.hpp"
#include "game/uidata/tHeroConfigInfo.hpp"
#include "game/uidata/tHeroRecord.hpp"
#include "game/uidata/tHeroTable.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/character/tUserControllableCharacterLogic.hpp"
#include "game/level/data/tUnitTables.hpp"
#include "game/turret/tTurretLogic.hpp"
#include "game/vehicle/tBatteryChargerLogic.hpp"
#include "game/vehicle/tVehicleLogic.hpp"
#include "game/world/tBuildSiteLogic.hpp"
#include "engine/script/tScriptFunction.hpp"
#include "game/weapon/bank/tWeaponBank.hpp"
#include "game/weapon/bank/tWeaponStation.hpp"
#include "game/weapon/tWeapon.hpp"
#include "game/weapon/desc/tWeaponDesc.hpp"

#include "engine/audio/tAudioSource.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/localisation/tLocMgr.hpp"
#include "engine/base/text/StringUtil.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/render/tViewport.hpp"
#include "engine/script/tScriptFunction.hpp"
#include "engine/user/tCameraController.hpp"
#include "engine/ui/canvas/tScriptObjectPtr.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace Gav
{
namespace
{
// Ends a player's camera flight at once when the player presses SELECT in the camera controls.
// The player owns the flight (its camera stack holds it), so it outlives this condition.
// A statistic's bonus text (a styled text without a lifetime of its own) takes its scale, its
// lifetime and its height above the point from these ranges.
Ekr::tDevVarFloat gBonusScaleMin("Player_BonusText_ScaleMin", 0.25f);
Ekr::tDevVarFloat gBonusScaleMax("Player_BonusText_ScaleMax", 0.45f);
Ekr::tDevVarFloat gBonusLifetimeMin("Player_BonusText_LifetimeMin", 1.0f);
Ekr::tDevVarFloat gBonusLifetimeMax("Player_BonusText_LifetimeMax", 1.3f);
Ekr::tDevVarFloat gBonusHeightMin("Player_BonusText_PosVarianceMin", 0.0f);
Ekr::tDevVarFloat gBonusHeightMax("Player_BonusText_PosVarianceMax", 1.5f);
Ekr::tDevVarS32 gBonusCount("Player_BonusText_CreationCount", 1);

class tGameAppPlayerHost final : public tPlayerHost
{
public:
    explicit tGameAppPlayerHost(tGameApp& app) noexcept : mApp(app) {}

    // The text floats in the world for the player's user only, in a level, in font 3, below the
    // scene's root; it lives its lifetime (none for 0 or less) and may fly off to the HUD. A
    // statistic's bonus text (styled, without a lifetime of its own) shows nothing while empty or
    // while the level hides bonus texts; otherwise Player_BonusText_CreationCount copies show in
    // the statistic's colour, each with its own scale, lifetime and height drawn from the ranges
    // and the statistic's depth bias.
    void fShowFloatingText(const tPlayer& player, const tFloatingText& text) const override
    {
        Ekr::tSceneGraph* const sceneGraph = mApp.fSceneGraph();
        if (!player.fIsLocalUser() || player.fUser() == nullptr || sceneGraph == nullptr ||
            fMode().fIsFrontEnd())
        {
            return;
        }
        if (text.mStyle.fEmpty() || text.mDuration > 0.0f)
        {
            fSpawnFloatingText(player, *sceneGraph, text, text.mColour, text.mScale, text.mDuration,
                               text.mPosition, 0.0f);
            return;
        }
        const tLevelLogicPtr& level = mApp.fCurrentLevel();
        if (text.mText.empty() || (level && level->mTutDisableBonusHoverText != 0))
        {
            return;
        }
        Ekr::Math::tVec3f colour = text.mColour;
        Ekr::f32 depthBias = -0.001f;
        if (const Ekr::lip::tDataTable* const stats = tGameSessionStats::fSessionStatsTable())
        {
            const Ekr::s32 row = stats->fRowIndex(text.mStyle);
            const Ekr::lip::tDataTableCellArray* const colours = stats->fColumn(cStatColourColumn);
            Ekr::Math::tVec4f shade(colour.x, colour.y, colour.z, 1.0f);
            if (row >= 0 && colours != nullptr && colours->fReadAs(static_cast<Ekr::u32>(row), shade))
            {
                colour = Ekr::Math::tVec3f(shade.x, shade.y, shade.z);
            }
            if (row >= 0)
            {
                depthBias =
                    static_cast<Ekr::f32>(stats->fReadInt(row, cStatPriorityColumn)) * 0.0001f - 0.001f;
            }
        }
        Ekr::tRandom& random = Ekr::tRandom::fSubjectiveRand();
        for (Ekr::s32 i = 0; i < gBonusCount.mValue; ++i)
        {
            // Three draws in this order: scale, lifetime, height.
            const Ekr::f32 scale = random.fFloat(gBonusScaleMin, gBonusScaleMax);
            const Ekr::f32 lifetime = random.fFloat(gBonusLifetimeMin, gBonusLifetimeMax);
            Ekr::Math::tVec3f position = text.mPosition;
            position.y += random.fFloat(gBonusHeightMin, gBonusHeightMax);
            fSpawnFloatingText(player, *sceneGraph, text, colour, scale, lifetime, position, depthBias);
        }
    }
    static void fSpawnFloatingText(const tPlayer& player, Ekr::tSceneGraph& sceneGraph,
                                   const tFloatingText& text, const Ekr::Math::tVec3f& colour, Ekr::f32 scale,
                                   Ekr::f32 lifetime, const Ekr::Math::tVec3f& position, Ekr::f32 depthBias)
    {
        const tWorldSpaceFloatingTextPtr floating(new tWorldSpaceFloatingText(player.fUser(), 3, text.mRise));
        floating->fMoveTo(position);
        floating->mScale = scale;
        floating->mDepthBias = depthBias;
        floating->fSetColor(colour.x, colour.y, colour.z, 1.0f);
        floating->mLifetime = lifetime;
        floating->mFadeAtEnd = lifetime > 0.0f ? 1 : 0;
        floating->fSetText(text.mText.c_str());
        if (text.mFlyOff)
        {
            floating->fFlyToHud();
        }
        floating->fReparentDeferred(&sceneGraph.fRootEntity());
        Ekr::fLogPrint(
            Ekr::LOG_GROUP_FUI,
            "HUD floating text of player %d: \"%s\" at (%.3f, %.3f, %.3f), colour (%.3f, %.3f, %.3f), "
            "scale %.3f, lifetime %.3f\n",
            std::max(player.fLocalUserIndex(), 0), text.mText.c_str(), double(position.x), double(position.y),
            double(position.z), double(colour.x), double(colour.y), double(colour.z), double(scale),
            double(lifetime));
    }
    // The session statistics table's priority and display colour columns.
    static constexpr Ekr::s32 cStatPriorityColumn = 3;
    static constexpr Ekr::s32 cStatColourColumn = 10;

    bool fIsCoOp() const override { return fMode().fIsCoOp(); }
    bool fIsFrontEnd() const override { return fMode().fIsFrontEnd(); }
    // A level of play (not the front end) is loaded while the application holds its logic.
    bool fLevelLoaded() const override { return mApp.fIsLevelRunning(); }
    // Local co-op or versus, and also a level of one player that a further local player joined
    // under way: the screen shows two local players' views.
    bool fIsLocalSplitScreen() const override
    {
        const tGameMode mode = fMode();
        return mode.fIsSplitScreen() || (!mode.fIsNetworked() && !mode.fIsFrontEnd() &&
                                         mApp.fLocalPlayerCount() >= 2 && !mApp.fSingleScreenCoop());
    }
    tGameMode fGameMode() const override { return fMode(); }
    const tPlayerBotWorld& fBotWorld() const override { return tLevelPlayerBotWorld::fInstance(); }
    // The file the UI data store lists for the player's current hero row.
    const Ekr::lip::tDataTableFile* fHeroDataFile(const tPlayer& player) const override
    {
        const tHeroRecord* record = player.fGetUserProfile()->fSelectedHeroRecord();
        return record != nullptr ? fHeroDataFileOfRow(record->fConfig().fRow()) : nullptr;
    }
    bool fLoadHeroSetupScript(const tPlayer& player) const override
    {
        const tHeroConfigInfo* const hero = const_cast<tPlayer&>(player).fProfile().fCurrentHeroConfig();
        const Ekr::tFilePathPtr path =
            hero != nullptr ? tHeroTable::fInstance().fPathCell(tHeroTable::cSetupFunctions, hero->fRow())
                            : Ekr::tFilePathPtr();
        if (path.fEmpty())
        {
            return false;
        }
        const Ekr::tResourcePtr file = mApp.fResourceDepot().fQueryLoadBlock(
            tGameApp::fCompiledResourceId(Ekr::Rtti::FixedId::tScriptFile, path), this);
        return file && file->fIsLoaded();
    }
    // The current hero's waves: its file's wave sheet; the list of a row made by the hero's
    // configuration with the running level's wave manager for the player's slot, its hero's
    // country and its team (null outside a running level); a row the hero record has unlocked.
    const Ekr::lip::tDataTable* fHeroWaveSheet(const tPlayer& player) const override
    {
        const Ekr::lip::tDataTableFile* const file = fHeroDataFile(player);
        return file != nullptr ? file->fTable(tHeroTableRef::cWaves) : nullptr;
    }
    tWaveListPtr fMakeWaveList(tPlayer& player, Ekr::s32 row) const override
    {
        const tHeroConfigInfo* const hero = player.fProfile().fCurrentHeroConfig();
        const tLevelLogicPtr& level = mApp.fCurrentLevel();
        if (hero == nullptr || row < 0 || !fLevelLoaded() || !level->mWaveManager)
        {
            return {};
        }
        return hero->fCreateWave(level->mWaveManager.fGetRawPtr(), mApp.fPlayerIndex(&player),
                                 fHeroCountry(player), player.fTeam(), static_cast<Ekr::u32>(row));
    }
    bool fWaveUnlocked(const tPlayer& player, const Ekr::tStringPtr& wave) const override
    {
        return player.fIsHeroItemUnlocked(tHeroTableRef::cWaves, wave);
    }
    const Ekr::lip::tDataTableFile* fBarrageTables() const override
    {
        return mApp.fKeptTable(tGameApp::cBarragesTable);
    }
    const Ekr::lip::tDataTableFile* fHeroDataFileOfRow(Ekr::s32 row) const override
    {
        for (const tGameFuiDataStore::tHeroEntry& entry : tGameFuiDataStore::fInstance().fHeroes())
        {
            if (entry.mRef.fRow() == row && entry.mRef.fResource())
            {
                return entry.mRef.fFile();
            }
        }
        return nullptr;
    }
    void fRefreshPlayerHero(tPlayer& player, Ekr::u32 /*value*/) const override
    {
        const Ekr::s32 index = mApp.fPlayerIndex(&player);
        if (const tLevelLogicPtr& level = mApp.fCurrentLevel(); level && index >= 0)
        {
            level->fRefreshPlayerDisplay(static_cast<Ekr::u32>(index));
        }
    }
    bool fIsFinalCampaignLevel() const override { return mApp.fIsFinalCampaignLevel(); }
    void fExtraMiniGamePoints(Ekr::f32 points) const override
    {
        if (const tLevelLogicPtr& level = mApp.fCurrentLevel())
        {
            level->fCallScriptHook("ExtraMiniGamePoints", points);
        }
    }
    // The rows of the current campaign level's table, up to the first without a name.
    std::vector<tCampaignLevel> fCampaignLevels() const override
    {
        const tLevelLoadInfo& current = mApp.fCurrentLevelLoadInfo();
        std::vector<tCampaignLevel> levels;
        if (!current.fIsCampaign())
        {
            return levels;
        }
        const Ekr::u32 count = mApp.fNumLevelsInTable(current.mMapType);
        for (Ekr::u32 row = 0; row < count; ++row)
        {
            tLevelLoadInfo record;
            mApp.fGetLevelLoadInfo(record, current.mMapType, static_cast<Ekr::s32>(row));
            if (record.mRowName.fEmpty())
            {
                break;
            }
            tCampaignLevel& level = levels.emplace_back();
            level.mTable = record.mTableName;
            level.mRow = record.mRowName;
            for (const Ekr::tStringPtr& tag : record.mTags)
            {
                level.mTags.push_back(tag);
            }
        }
        return levels;
    }
    Ekr::s32 fMapType() const override { return mApp.fCurrentLevelLoadInfo().mMapType; }
    // The level's goal scores: its second goal's is the team's completion of the level (and
    // the score the gauge shows), its first goal's the other completion measure; 0 and 1
    // without a level.
    Ekr::f32 fRationTicketScore(Ekr::s32 team) const override { return fLevelCompletion(team); }
    Ekr::f32 fLevelCompletion(Ekr::s32 team) const override
    {
        const tLevelLogicPtr& level = mApp.fCurrentLevel();
        return level ? level->fRationTicketScore(team, 1) : 0.0f;
    }
    Ekr::f32 fOtherCompletion(Ekr::s32 team) const override
    {
        const tLevelLogicPtr& level = mApp.fCurrentLevel();
        return level ? level->fRationTicketScore(team, 0) : 1.0f;
    }
    Ekr::tStringPtr fCurrentLevelText(const char* column) const override
    {
        const tLevelLoadInfo& info = mApp.fCurrentLevelLoadInfo();
        const Ekr::lip::tDataTable* const table = mApp.fLevelTables().fTable(info.mMapType);
        if (table == nullptr || info.mLevelIndex < 0 ||
            static_cast<Ekr::u32>(info.mLevelIndex) >= table->fRowCount())
        {
            return {};
        }
        return table->fReadStringByName(info.mLevelIndex, Ekr::tStringPtr(column));
    }
    Ekr::u32 fLocalPlayerCount() const override { return mApp.fLocalPlayerCount(); }
    Ekr::tResourcePtr fHudScript(Ekr::u32 slot) const override
    {
        return slot < tGameApp::cUiScriptCount ? mApp.fUiScript(slot) : Ekr::tResourcePtr();
    }
    void fAddToHudLayer(Ekr::tScriptObjectPtr& element, const std::string& layer) const override
    {
        const Ekr::tScriptObject frame = mApp.fHudLayer(Ekr::tStringPtr(layer.c_str()));
        if (auto* const canvas = static_cast<Ekr::Gui::tCanvasFrame*>(frame.fGetInstance()))
        {
            element.fAddToFrame(*canvas);
        }
    }
    bool fCurrentLevelKeys(Ekr::tStringPtr& table, Ekr::tStringPtr& row) const override
    {
        table = mApp.fCurrentLevelLoadInfo().mTableName;
        row = mApp.fCurrentLevelLoadInfo().mRowName;
        return !table.fEmpty() && !row.fEmpty();
    }
    Ekr::tStringPtr fCurrentWeeklyWarKey() const override { return mApp.fCurrentLevelLoadInfo().mMissionId; }
    // The scoring sets of "DataTables/Scoring.tab", read through views made for the call.
    tScoreTable::tOutputs fEvaluateScore(const Ekr::tStringPtr& set,
                                         const tScoreTable::tInputs& inputs) const override
    {
        const Ekr::lip::tDataTableFile* const file = mApp.fKeptTable(tGameApp::cScoringTable);
        if (file == nullptr)
        {
            return {};
        }
        tScoreCategoryTable categories;
        categories.fSetTable(file->fFindTable(Ekr::tStringPtr("Score")));
        tScoreTable sets;
        sets.fSetTable(file->fFindTable(Ekr::tStringPtr("ScoreSet")));
        return sets.fComputeByName(set, categories, inputs);
    }
    tPlayer* fOtherLocalPlayer(const tPlayer* player) const override
    {
        for (const tPlayerPtr& other : mApp.fPlayers())
        {
            if (other && other.fGetRawPtr() != player && other->fIsLocalUser())
            {
                return other.fGetRawPtr();
            }
        }
        return nullptr;
    }
    tPlayer* fPrimaryPlayer() const override { return mApp.fPlayer(0); }
    bool fIsVersus() const override { return fMode().fIsVersus(); }
    // A level of mini-game scoring counts points: its money texts are plain numbers.
    bool fPlainMoneyNumbers() const override
    {
        const tLevelLogicPtr& level = mApp.fCurrentLevel();
        return level && level->mUseMinigameScoring != 0;
    }
    bool fTurretUpgrades(const Ekr::tEntity& entity, tTurretUpgrades& upgrades) const override
    {
        const tTurretLogic* const turret = tTurretLogic::fFromEntity(&entity);
        if (turret == nullptr || turret->fUpgradeRow() < 0)
        {
            return false;
        }
        upgrades.mTurrets = turret->fTurretTable();
        upgrades.mUpgrades = turret->fStepTable();
        upgrades.mRow = turret->fUpgradeRow();
        for (Ekr::s32 track = 0; track < 3; ++track)
        {
            upgrades.mBought[static_cast<Ekr::u32>(track)] = turret->fUpgradeAppliedCount(track);
        }
        return true;
    }
    Ekr::tStringPtr fOnlyPlaceableUnit() const override
    {
        const tLevelLogicPtr& level = mApp.fCurrentLevel();
        return level ? level->mTutOnlyPlaceThisUnit : Ekr::tStringPtr();
    }
    // The level's statistics switches: mini-game scoring keeps payback and overkill statistics
    // from counting, "DisableOverkills" overkill statistics.
    bool fStatsSwitch(Ekr::u32 index) const override
    {
        const tLevelLogicPtr& level = mApp.fCurrentLevel();
        return level && (index == 0 ? level->mUseMinigameScoring : level->mDisableOverkills) != 0;
    }
    bool fInGoalBoxOfTeam(Ekr::s32 team, const Ekr::Math::tVec3f& position) const override
    {
        const tLevelLogicPtr& level = mApp.fCurrentLevel();
        for (Ekr::u32 i = 0; level && i < level->fGoalBoxCount(); ++i)
        {
            Ekr::tEntity* const entity = level->fGoalBoxEntity(i);
            const tLevelUnit* const unit = tLevelUnit::fFromEntity(entity);
            const tLevelGoalBox* const box = tLevelGoalBox::fFromEntity(entity);
            if (unit != nullptr && box != nullptr && unit->fTeam() == team && box->fZoneContains(position))
            {
                return true;
            }
        }
        return false;
    }
    // Assists need a session under way (past idle) whose game lobby seats more than one player
    // of the team: the occupied slots of that team.
    Ekr::u32 fSessionTeamMates(Ekr::s32 team) const override
    {
        const tOZMNetworkPtr& network = mApp.fNetwork();
        if (!network || network->fState() < 2)
        {
            return 0;
        }
        Ekr::u32 mates = 0;
        for (const tLobbySlot& slot : network->fGameLobby().mSlots)
        {
            mates += slot.mMachineId != -1 && slot.mTeam == team ? 1u : 0u;
        }
        return mates;
    }
    // The action bar's deliveries: a unit's scene for the country, the level's boss spawn point,
    // and the delivery box spawned under the level's entity.
    Ekr::tFilePathPtr fUnitScenePath(const Ekr::tStringPtr& unit,
                                     const Ekr::tStringPtr& country) const override
    {
        return mApp.fDataTableFilePath(unit, country);
    }
    // A vehicle's icon on the action bar is its unit's wave icon.
    Ekr::tFilePathPtr fVehicleIcon(const Ekr::tStringPtr& vehicle,
                                   const Ekr::tStringPtr& country) const override
    {
        return mApp.fUnitWaveIconPath(vehicle, country);
    }
    Ekr::tStringPtr fUnitArrivalSound(const Ekr::tStringPtr& unit,
                                      const Ekr::tStringPtr& country) const override
    {
        return mApp.fUnitString(unit, country, tUnitTables::cArrivalSoundColumn);
    }
    bool fBossSpawnPoint(const Ekr::tStringPtr& unit, Ekr::s32 team, Ekr::Math::tMat3f& at) const override
    {
        const tLevelLogicPtr& level = mApp.fCurrentLevel();
        Ekr::tEntity* const point = level ? level->fBossSpawnPoint(unit, team) : nullptr;
        if (point == nullptr)
        {
            return false;
        }
        at = point->fGetMatrix();
        return true;
    }
    // A transform other than the identity is taken as it is. For the identity the spot is the
    // "heroVehicleDropPoint" child of the goal unit of the player's team (levels register no
    // delivery spots of their own): put on the ground with its axes normalised and, when the
    // player has a camera, turned level to look where the top camera looks. The box then hears
    // its player, its contents and the start name, and is told nothing more once one of those
    // script methods is missing.
    Ekr::tEntity* fDeliverUnit(tPlayer& player, const Ekr::tFilePathPtr& boxPath,
                               const Ekr::tFilePathPtr& unit, Ekr::Math::tMat3f& at,
                               const Ekr::tStringPtr& startName) const override
    {
        const Ekr::Math::tMat3f asked = at;
        at = Ekr::Math::tMat3f::cIdentity;
        const tLevelLogicPtr& level = mApp.fCurrentLevel();
        Ekr::tEntity* const parent = level ? level->fOwnerEntity() : nullptr;
        Ekr::tEntity* const box =
            parent != nullptr && !boxPath.fEmpty() ? parent->fSpawnChildImmediate(boxPath) : nullptr;
        if (box == nullptr)
        {
            return nullptr;
        }
        Ekr::Math::tMat3f used = fIsIdentity(asked) ? fDeliverySpot(*level, player) : asked;
        box->fMoveToXForm(used);
        if (!box->fLogicHolder().fHasScriptObject())
        {
            return nullptr;
        }
        const Ekr::tScriptObject& script = box->fLogicHolder().fScriptObject();
        const Ekr::tScriptFunction setPlayer(script, "SetPlayer");
        const Ekr::tScriptFunction setContents(script, "SetContentsEkrmlPath");
        if (setPlayer.fIsNull() || setContents.fIsNull())
        {
            return nullptr;
        }
        setPlayer.fCall(&player);
        setContents.fCall(std::string(unit.fView()).c_str());
        if (!startName.fEmpty())
        {
            const Ekr::tScriptFunction setStart(script, "SetUnitPathStartName");
            if (setStart.fIsNull())
            {
                return nullptr;
            }
            setStart.fCall(startName.fCStr());
        }
        at = used;
        return box;
    }
    void fRemoveDeliveredUnit(tPlayer&, Ekr::tEntity& unit) const override
    {
        if (tVehicleLogic* const vehicle = tVehicleLogic::fFromEntity(&unit))
        {
            vehicle->fEjectPlayers();
        }
        unit.fDelete();
    }
    tPlayer* fFirstOtherPlayer(const tPlayer* player) const override
    {
        for (const tPlayerPtr& other : mApp.fPlayers())
        {
            if (other && other.fGetRawPtr() != player)
            {
                return other.fGetRawPtr();
            }
        }
        return nullptr;
    }
    bool fHasNonMatchingOrviaId() const override { return mApp.fHasNonMatchingOrviaId(); }
    // The front end's Flash roots, which show the news and the feed, are still loading.
    bool fOnlineRefreshesHeld() const override { return mApp.fFlashRootsLoading(); }
    void fReloadStoreTables(tPlayer&) const override
    {
        if (mApp.fSessionData().mRebuildStore)
        {
            mApp.fSessionData().mRebuildStore();
        }
    }
    Ekr::tFilePathPtr fContentFolder() const override { return mApp.fUserDataPath(); }
    // The game's packages follow the manifest at the next step.
    void fTakeContentManifest(const tContentManifest& manifest) const override
    {
        const tContentListPtr list(new tContentList);
        list->mClientVersion = manifest.mVersion.fText();
        for (const tContentFile& file : manifest.mFiles)
        {
            tContentEntry entry;
            entry.mName = file.mPath;
            std::copy(file.mDigest.begin(), file.mDigest.end(), entry.mDigest);
            list->mEntries.fPushBack(entry);
        }
        mApp.fSetPendingContentList(list);
    }
    void fRefreshMoneyDisplay() const override { mApp.fSetMoneyDisplayDirty(); }
    tPlayer* fPlayerByUser(const Ekr::tUser* user) const override { return mApp.fGetPlayerByUser(user); }
    void fApplyProfileSettings(Ekr::f32 music, Ekr::f32 sfx, Ekr::f32 brightness,
                               Ekr::u32 listeningMode) const override
    {
        mApp.fSetMusicVolume(music);
        mApp.fSetSfxVolume(sfx);
        mApp.fSetBrightness(brightness);
        mApp.fSetListeningMode(listeningMode);
    }
    Ekr::tSceneGraph* fSceneGraph() const override { return mApp.fSceneGraph(); }
    // The way-point camera over the level's registered camera path start of that name, flying
    // the player's viewport at the transition field of view inside a path camera (its depth of
    // field); it tells the player once when the path has ended. A skippable flight ends when the player's
    // skip listener hears the skip (never in versus play).
    Ekr::tCameraController* fMakeCameraPath(tPlayer& player, const Ekr::tStringPtr& name,
                                            bool skippable) const override
    {
        tLevelLogic* const level = mApp.fCurrentLevel().fGetRawPtr();
        Ekr::tEntity* const root = mApp.fLevelEntity();
        Ekr::tUser* const user = player.fUserPtr();
        if (level == nullptr || root == nullptr || user == nullptr)
        {
            return nullptr;
        }
        for (Ekr::u32 i = 0; i < level->fPathStartCount(tLevelLogic::cCameraPathStart); ++i)
        {
            Ekr::tPathEntity* const start = level->fPathStart(tLevelLogic::cCameraPathStart, i);
            if (start == nullptr || start->fGetNameStr() != name)
            {
                continue;
            }
            Ekr::tFollowPathCameraPath path;
            Ekr::tFollowPathCameraController::fBuildPath(path, *root, *start);
            level->fPathCameraStarted();
            auto* const camera = new Ekr::tFollowPathCameraController(
                name, *user, player.fMakeLens(tPlayer::fTransitionFovRadians()), path, &fOnPathStep, &player);
            if (skippable)
            {
                camera->fAddSkipCondition(tPathCameraSkipListener::fFindOrCreate(player).fGetRawPtr());
            }
            return new tCameraPathController(user->fViewport(), &player, name, skippable,
                                             Ekr::tCameraControllerPtr(camera));
        }
        return nullptr;
    }
    void fOnCameraPathOver(const Ekr::tStringPtr& name) const override
    {
        if (tLevelLogic* const level = mApp.fCurrentLevel().fGetRawPtr())
        {
            level->fOnPathCameraFinished(name);
        }
    }
    void fShowFlyInCaption(bool skippable) const override
    {
        if (tInGameFlyInRoot* const root = tGameFuiDataStore::fInstance().fFlyInRoot())
        {
            root->fShowFlyInText();
            if (skippable)
            {
                root->fSetIsVisibleSkipButton(true);
            }
        }
    }
    void fHideFlyInCaption() const override
    {
        if (tInGameFlyInRoot* const root = tGameFuiDataStore::fInstance().fFlyInRoot())
        {
            root->fHideFlyInText();
        }
    }
    // Only while the film-grain sequence exists: a viewport naming none of the sequences would
    // lose the game camera's effects too.
    bool fPostEffectsActive(Ekr::s32 viewport) const override
    {
        const tGamePostEffectManagerPtr& effects = mApp.fPostEffects();
        const Ekr::u32 row = static_cast<Ekr::u32>(viewport);
        return viewport >= 0 && effects && effects->fIsViewportActive(row) &&
               effects->fFindSequence(tGamePostEffectManager::fFilmGrainSequenceName(row)) != nullptr;
    }
    bool fGoalBoxHealth(Ekr::s32 team, Ekr::f32& health) const override
    {
        const tLevelLogicPtr& level = mApp.fCurrentLevel();
        const tUnitLogic* const box = level ? tUnitLogic::fFromEntity(level->fGoalBoxOfTeam(team)) : nullptr;
        if (box == nullptr)
        {
            return false;
        }
        health = box->fHealthPercent();
        return true;
    }
    void fSetDamageEffect(Ekr::s32 viewport, Ekr::f32 strength, Ekr::f32 intensity) const override
    {
        mApp.fSetDamageEffect(viewport, strength, intensity);
    }
    void fClearDamageEffect(Ekr::s32 viewport) const override { mApp.fClearDamageEffect(viewport); }
    // The units a player locks into and uses are the current level's.
    Ekr::tEntity* fFindControllableUnit(const Ekr::tStringPtr& name) const override
    {
        const tLevelLogicPtr& level = mApp.fCurrentLevel();
        return level ? level->fFindControllableUnit(name) : nullptr;
    }
    void fUseUnit(tPlayer& player, Ekr::tEntity& entity) const override
    {
        if (tUnitLogic* const unit = tUnitLogic::fFromEntity(&entity))
        {
            unit->fTryToUse(mApp.fPlayerIndex(&player));
        }
    }
    // A unit the player takes or leaves: its id, type and first weapon. Stations do not say yet
    // whether they allow the d-pad switch, and turrets keep no overcharge value: none, and 0.
    bool fUnitHealth(const Ekr::tLogic& logic, Ekr::f32& health) const override
    {
        const tUnitLogic* const unit = tUnitLogic::fFromEntity(logic.fOwnerEntity());
        if (unit == nullptr)
        {
            return false;
        }
        health = unit->fHealthPercent();
        return true;
    }
    // The hero: the current level's spawn point of the index, and the scene of the hero row's
    // unit id and country spawned at once under the level's entity (null while that scene has
    // not loaded), owned by the player (which gives it the player's team) and moved to the point.
    bool fHeroSpawnPoint(Ekr::u32 index, Ekr::Math::tMat3f& at) const override
    {
        const tLevelLogicPtr& level = mApp.fCurrentLevel();
        Ekr::tEntity* const point = level ? level->fHeroSpawner(index) : nullptr;
        if (point == nullptr)
        {
            return false;
        }
        at = point->fGetMatrix();
        return true;
    }
    Ekr::tEntity* fSpawnHeroUnit(tPlayer& player, const Ekr::Math::tMat3f& at) const override
    {
        const tLevelLogicPtr& level = mApp.fCurrentLevel();
        Ekr::tEntity* const parent = level ? level->fOwnerEntity() : nullptr;
        const tHeroConfigInfo* const hero = player.fProfile().fCurrentHeroConfig();
        if (parent == nullptr || hero == nullptr)
        {
            return nullptr;
        }
        tHeroTable& table = tHeroTable::fInstance();
        const Ekr::tFilePathPtr path =
            mApp.fDataTableFilePath(table.fUnitID(hero->fRow()), table.fCountry(hero->fRow()));
        Ekr::tEntity* const entity = path.fEmpty() ? nullptr : parent->fSpawnChildImmediate(path);
        if (entity == nullptr)
        {
            return nullptr;
        }
        fAdoptUnit(player, *entity, tAdoption::cHero, false);
        entity->fMoveToXForm(at);
        return entity;
    }
    // In a networked game every machine spawns or adopts the player's hero and vehicles in the
    // same order; their state trees join the player's root there.
    void fAddNetUnitState(tPlayer& player, Ekr::tEntity& entity, tAdoption kind) const override
    {
        tPlayerActionNode* const node = player.fActionNode();
        if (node == nullptr)
        {
            return;
        }
        if (kind == tAdoption::cHero)
        {
            tNetHeroSync::fAddHeroTree(*node, entity, player.fNetId(), mApp.fPlayerIndex(&player));
        }
        else if (kind == tAdoption::cVehicle)
        {
            tGameLevelServices::fTrackUnitOf(player, entity, false);
        }
    }
    // The hero's hit points start again from the new maximum.
    void fSetUnitMultipliers(Ekr::tEntity& entity, Ekr::f32 hitPoints, Ekr::f32 damage) const override
    {
        if (tUnitLogic* const unit = tUnitLogic::fFromEntity(&entity))
        {
            unit->fSetHitPointsModifier(hitPoints);
            unit->fSetDamageModifier(damage);
            unit->fResetHitPoints();
        }
    }
    Ekr::s32 fVersusWaveSelectCountdown(const tPlayer& player) const override
    {
        const tLevelLogicPtr& level = mApp.fCurrentLevel();
        const Ekr::s32 index = mApp.fPlayerIndex(&player);
        return level && index >= 0 ? level->fSelectionTimeLeft(static_cast<Ekr::u32>(index)) : 0;
    }
    Ekr::u32 fCurrentRound() const override
    {
        const tLevelLogicPtr& level = mApp.fCurrentLevel();
        const Ekr::s32 round = level ? level->fPresentation().mRound.fRoundsPlayed() : 0;
        return round > 0 ? static_cast<Ekr::u32>(round) : 0u;
    }
    Ekr::tEntity* fSpawnLevelChild(const Ekr::tFilePathPtr& path) const override
    {
        const tLevelLogicPtr& level = mApp.fCurrentLevel();
        Ekr::tEntity* const parent = level ? level->fOwnerEntity() : nullptr;
        return parent != nullptr ? parent->fSpawnChildImmediate(path) : nullptr;
    }
    // The player owns the unit (its team with it); a hero is marked as one, a unit the player
    // built counts as one from a build site.
    void fAdoptUnit(tPlayer& player, Ekr::tEntity& entity, tAdoption kind, bool playerBuilt) const override
    {
        tUnitLogic* const unit = tUnitLogic::fFromEntity(&entity);
        if (unit == nullptr)
        {
            return;
        }
        unit->fSetOwner(mApp.fPlayerIndex(&player), player);
        if (kind == tAdoption::cHero)
        {
            if (auto* const character = tUserControllableCharacterLogic::fFromEntity(&entity))
            {
                character->mIsHero = true;
            }
            // The hero's loadout goes onto its anchors.
            if (tHeroConfigInfo* const hero = player.fProfile().fCurrentHeroConfig())
            {
                hero->fEquipProps(unit->fEquipment());
                unit->fSpawnEquipment();
            }
        }
        else if (playerBuilt)
        {
            unit->fSetCreationType(tUnitLogic::cCreationFromBuildSite);
        }
    }
    Ekr::s32 fPurchaseVehicle(tPlayer& player, Ekr::tEntity& charger, Ekr::s32 index) const override
    {
        tBatteryChargerLogic* const logic = tBatteryChargerLogic::fFromEntity(&charger);
        return logic != nullptr && logic->fPurchaseVehicle(&player, index) ? 1 : 0;
    }
    // The hero's bank of the slot (station 0): its first weapon's rounds fill the clip and its
    // reserve is full.
    bool fHeroWeaponFull(const tPlayer& player, Ekr::u32 slot) const override
    {
        const tUnitLogic* const hero = tUnitLogic::fFromEntity(player.fHeroUnit());
        const tWeaponStation* const station = hero != nullptr ? hero->fWeaponStationPtr(0) : nullptr;
        const tWeaponBank* const bank = station != nullptr ? station->fBankPtr(slot) : nullptr;
        const tWeapon* const weapon =
            bank != nullptr && bank->fWeaponCount() != 0 ? bank->fWeaponPtr(0) : nullptr;
        return weapon != nullptr && static_cast<Ekr::s64>(weapon->fAmmoCount()) >= weapon->fClipSize(true) &&
               (weapon->fPoolCount() < 0.0f ||
                weapon->fPoolCount() >= static_cast<Ekr::f32>(weapon->fDesc().mPoolSize));
    }
    // The slot's chosen equipment replaces the item on its anchor; the bank's weapons let go of
    // their users, the unit's script arms the slot ("ApplyEquipWeapon"), the weapon enables
    // follow and, past slot 0, the reserves fill.
    void fReequipHero(tPlayer& player, Ekr::tEntity& hero, Ekr::u32 slot) const override
    {
        tUnitLogic* const unit = tUnitLogic::fFromEntity(&hero);
        if (tHeroConfigInfo* const config = player.fProfile().fCurrentHeroConfig(); config != nullptr && unit)
        {
            config->fChangeEquip(unit->fEquipment(), slot, config->fEquipment(slot));
        }
        tWeaponStation* const station = unit != nullptr ? unit->fWeaponStationPtr(0) : nullptr;
        tWeaponBank* const bank = station != nullptr ? station->fBankPtr(slot) : nullptr;
        for (Ekr::u32 i = 0; bank != nullptr && i < bank->fWeaponCount(); ++i)
        {
            if (bank->fWeaponPtr(i)->fHasPlayer())
            {
                bank->fWeaponPtr(i)->fReleasePlayer();
            }
        }
        const Ekr::tScriptFunction apply(hero.fLogicHolder().fScriptObject(), "ApplyEquipWeapon");
        if (!apply.fIsNull())
        {
            apply.fCall(static_cast<Ekr::s32>(slot));
        }
        if (auto* const character = tCharacterLogic::fFromEntity(&hero))
        {
            character->fRefreshWeaponEnables();
        }
        for (Ekr::u32 i = 0; slot != 0 && bank != nullptr && i < bank->fWeaponCount(); ++i)
        {
            tWeapon* const weapon = bank->fWeaponPtr(i);
            weapon->fSetPool(static_cast<Ekr::f32>(weapon->fDesc().mPoolSize));
        }
    }
    // The turret's scene of the player's country at the site's position below the site; the
    // unit on the site is taken off it and the site becomes the player's.
    Ekr::tEntity* fBuildTurret(tPlayer& player, Ekr::tEntity& site,
                               const Ekr::tStringPtr& turret) const override
    {
        tBuildSiteLogic* const logic = tBuildSiteLogic::fOfPlatform(&site);
        if (logic != nullptr)
        {
            logic->fSetTurret(nullptr);
            logic->fSetOwningPlayer(mApp.fPlayerIndex(&player));
        }
        const Ekr::tFilePathPtr path = mApp.fDataTableFilePath(turret, fHeroCountry(player));
        Ekr::tEntity* const entity = path.fEmpty() ? nullptr : site.fSpawnChildImmediate(path);
        if (entity == nullptr)
        {
            return nullptr;
        }
        entity->fMoveTo(site.fGetPosition());
        // Spawned before it could carry the player's flag: the level lists it among the units
        // players control here.
        entity->fAddGameTags(tUnitLogic::cTagSelectable);
        if (const tLevelLogicPtr& level = mApp.fCurrentLevel())
        {
            level->fRegisterControllableUnit(entity);
        }
        if (tTurretLogic* const built = tTurretLogic::fFromEntity(entity))
        {
            built->fReattachToBase();
            built->fSetCreationType(tUnitLogic::cCreationFromBuildSite);
            built->fSetOwnerPlayer(&player);
        }
        if (logic != nullptr)
        {
            logic->fSetTurret(entity);
        }
        return entity;
    }
    // The current hero's country, as the hero's loadout turrets take it; the player's without a
    // hero.
    static Ekr::tStringPtr fHeroCountry(tPlayer& player)
    {
        const tHeroConfigInfo* const hero = player.fProfile().fCurrentHeroConfig();
        const Ekr::tStringPtr country =
            hero != nullptr ? tHeroTable::fInstance().fCountry(hero->fRow()) : Ekr::tStringPtr();
        return country.fEmpty() ? player.fCountry() : country;
    }
    tUnitIcons fUnitIcons(const Ekr::tStringPtr& unit, const Ekr::tStringPtr& country) const override
    {
        tUnitIcons icons;
        icons.mIcon = mApp.fUnitWaveIconPath(unit, country);
        icons.mTypeIcon = mApp.fUnitPath(unit, country, tUnitTables::cUnitTypeIconColumn);
        icons.mOfferIcon = mApp.fUnitIconPath(unit, country, 4);
        return icons;
    }
    void fHeroRoundModifiers(const tPlayer& player, Ekr::f32& hitPoints, Ekr::f32& damage) const override
    {
        hitPoints = damage = 0.0f;
        if (const tHeroConfigInfo* const hero = const_cast<tPlayer&>(player).fProfile().fCurrentHeroConfig())
        {
            tHeroTable& table = tHeroTable::fInstance();
            hitPoints = table.fRoundBasedHitpointModifier(hero->fRow());
            damage = table.fRoundBasedDamageModifier(hero->fRow());
        }
    }
    std::vector<Ekr::tEntity*> fControllableUnits() const override
    {
        std::vector<Ekr::tEntity*> units;
        if (const tLevelLogicPtr& level = mApp.fCurrentLevel())
        {
            for (Ekr::u32 i = 0; i < level->fControllableUnitCount(); ++i)
            {
                units.push_back(level->fControllableUnit(i));
            }
        }
        return units;
    }
    tUnitFacts fUnitFacts(const Ekr::tLogic& logic) const override
    {
        tUnitFacts facts;
        if (const tUnitLogic* const unit = tUnitLogic::fFromEntity(logic.fOwnerEntity()))
        {
            facts.mName = unit->fUnitId();
            facts.mType = unit->fUnitType();
            facts.mQuickSwitchCamera = unit->fCameraQuickSwitch();
            if (const tWeapon* const weapon = fFirstWeapon(*unit))
            {
                facts.mFirstWeaponId = weapon->fDesc().mWeaponId;
            }
        }
        return facts;
    }
    void fListUnitWeapons(const Ekr::tLogic& logic, std::vector<tPlayerWeapon>& weapons) const override
    {
        const tUnitLogic* const unit = tUnitLogic::fFromEntity(logic.fOwnerEntity());
        if (unit == nullptr)
        {
            return;
        }
        for (Ekr::u32 s = 0; s < unit->fWeaponStationCount(); ++s)
        {
            const tWeaponStation* const station = unit->fWeaponStationPtr(s);
            for (Ekr::u32 b = 0; station != nullptr && b < station->fBankCount(); ++b)
            {
                const tWeaponBank* const bank = station->fBankPtr(b);
                for (Ekr::u32 w = 0; bank != nullptr && w < bank->fWeaponCount(); ++w)
                {
                    tWeapon* const weapon = bank->fWeaponPtr(w);
                    weapons.push_back({weapon, bank->fEnabled() && weapon != nullptr && weapon->fEnabled()});
                }
            }
        }
    }
    void fSetUnitControlled(Ekr::tLogic& logic, Ekr::f32 controlled) const override
    {
        const tUnitLogic* const unit = tUnitLogic::fFromEntity(logic.fOwnerEntity());
        if (Ekr::tAudioSource* const source = unit != nullptr ? unit->fAudioSource() : nullptr)
        {
            source->fSetAudioParamByName(cPlayerControlParam, controlled);
        }
    }
    // The selected unit shows its selection; its first weapon follows the player who selected
    // it, and lets the player go when the selection ends.
    void fOnUnitSelection(tPlayer& player, Ekr::tEntity& entity, bool selected) const override
    {
        tUnitLogic* const unit = tUnitLogic::fFromEntity(&entity);
        if (unit == nullptr)
        {
            return;
        }
        unit->fSetSelected(selected);
        // A turret's weapons go to the player who uses it, through its station: one under the
        // cursor keeps aiming at its own targets, and one in use keeps its user's aim when the
        // cursor leaves it.
        if (tTurretLogic::fFromEntity(&entity) != nullptr)
        {
            return;
        }
        tWeapon* const weapon = fFirstWeapon(*unit);
        if (weapon == nullptr)
        {
            return;
        }
        if (selected)
        {
            weapon->fTakePlayer(&player);
        }
        else if (weapon->fHasPlayer())
        {
            weapon->fReleasePlayer();
        }
    }
    const tGameApp& fApp() const noexcept { return mApp; }

    static void fOnPathStep(void* player, Ekr::tFollowPathCameraController& controller)
    {
        tPlayer& owner = *static_cast<tPlayer*>(player);
        if (controller.fIsPathFinished() && owner.fCameraPathRunning() && !owner.fCameraPathFinished())
        {
            owner.fOnCameraPathEnded(controller.fName(), controller.fSkipped());
        }
    }

    // The clan and platform-client messages are the system menu's dialogs, with no owner.
    void fShowMessageBox(const char* titleId, const char* textId) const override
    {
        if (tSystemMenu* const menu = tGameFuiDataStore::fInstance().fSystemMenu())
        {
            const Ekr::tStringPtr title(titleId);
            const Ekr::tStringPtr text(textId);
            const Ekr::tLocMgr& loc = Ekr::tLocMgr::fInstance();
            menu->fQueueDialog(nullptr, loc.fLocString(title), loc.fLocString(text), 1, 0, nullptr,
                               {title, text});
        }
    }
    Ekr::s32 fShowNotification(tPlayer&, const char* titleKey, const std::string& description,
                               Ekr::s32 value) const override
    {
        tSystemMenu* const menu = tGameFuiDataStore::fInstance().fSystemMenu();
        if (menu == nullptr)
        {
            return 0;
        }
        const Ekr::tLocalizedString title = Ekr::tLocMgr::fInstance().fLocString(Ekr::tStringPtr(titleKey));
        // The description comes from the platform's reward, as UTF-8.
        const std::u16string wide = Ekr::StringUtil::fUtf8ToWide(description);
        Ekr::tLocalizedString text;
        text.fSet(wide.c_str(), static_cast<Ekr::s32>(wide.size()));
        return menu->fShowNotification(title, text, value) ? 1 : 0;
    }

private:
    const tGameMode& fMode() const noexcept { return mApp.fCurrentLevelLoadInfo().mGameMode; }
    // Within 0.00001 of the identity in each of its twelve numbers.
    static bool fIsIdentity(const Ekr::Math::tMat3f& m) noexcept
    {
        const Ekr::Math::tMat3f& identity = Ekr::Math::tMat3f::cIdentity;
        const Ekr::Math::tVec4f* const rows[3] = {&m.mRow0, &m.mRow1, &m.mRow2};
        const Ekr::Math::tVec4f* const expected[3] = {&identity.mRow0, &identity.mRow1, &identity.mRow2};
        for (int r = 0; r < 3; ++r)
        {
            const Ekr::Math::tVec4f d = *rows[r] - *expected[r];
            if (std::fabs(d.x) > 0.00001f || std::fabs(d.y) > 0.00001f || std::fabs(d.z) > 0.00001f ||
                std::fabs(d.w) > 0.00001f)
            {
                return false;
            }
        }
        return true;
    }
    static Ekr::Math::tMat3f fDeliverySpot(const tLevelLogic& level, const tPlayer& player)
    {
        Ekr::tEntity* const goal = level.fGoalBoxOfTeam(player.fTeam());
        Ekr::tEntity* const spot =
            goal != nullptr ? goal->fFirstChildWithName(Ekr::tStringPtr("heroVehicleDropPoint"), true)
                            : nullptr;
        if (spot == nullptr)
        {
            return Ekr::Math::tMat3f::cIdentity;
        }
        Ekr::Math::tMat3f at = level.fPointAtGround(spot->fGetMatrix());
        const Ekr::tCameraController* const camera = player.fTopCameraSlot();
        if (camera != nullptr && camera->fViewport() != nullptr)
        {
            const Ekr::Gfx::tTripod& tripod = camera->fViewport()->fCamera().fTripod();
            Ekr::Math::tVec3f facing = tripod.mLookAt - tripod.mEye;
            facing.y = 0.0f;
            if (facing.fLength() > 0.000001f)
            {
                at.fSetOrientation(facing.fNormalize(), Ekr::Math::tVec3f(0.0f, 1.0f, 0.0f));
            }
        }
        return at;
    }
    // The sound parameter a unit's source hears while a player controls it.
    static constexpr const char* cPlayerControlParam = "PLAYER_CONTROL";
    // Station 0, bank 0, weapon 0; null when the unit has none.
    static tWeapon* fFirstWeapon(const tUnitLogic& unit) noexcept
    {
        const tWeaponStation* const station = unit.fWeaponStationPtr(0);
        const tWeaponBank* const bank = station != nullptr ? station->fBankPtr(0) : nullptr;
        return bank != nullptr && bank->fWeaponCount() != 0 ? bank->fWeaponPtr(0) : nullptr;
    }

    tGameApp& mApp;
};

// One application at a time is the host.
std::unique_ptr<tGameAppPlayerHost> gHost;
} // namespace

void fInstallPlayerHost(tGameApp& app)
{
    std::unique_ptr<tGameAppPlayerHost> host(new tGameAppPlayerHost(app));
    tPlayerHost::fInstall(*host);
    gHost = std::move(host);
    // The UI's per-player offer tests find the player by its place in the application's list.
    tStore::fSetPlayerLookup(
        [&app](Ekr::s32 index) -> tStoreCustomer*
        {
            tPlayer* const player = index >= 0 ? app.fPlayer(static_cast<Ekr::u32>(index)) : nullptr;
            return player != nullptr ? &player->fStoreCustomer() : nullptr;
        });
}

void fRemovePlayerHost(const tGameApp& app)
{
    if (gHost && &gHost->fApp() == &app)
    {
        tPlayerHost::fUninstall(*gHost);
        gHost.reset();
        tStore::fSetPlayerLookup({});
    }
}
} // namespace Gav

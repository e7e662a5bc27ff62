// What the application answers from its data tables: unit look-ups, the tracer and debris
// records, combo values and the store catalogue.

#include "game/app/tGameApp.hpp"
#include "game/player/tPlayerStore.hpp"
#include "game/app/tGameAppSessionData.hpp"
#include "game/level/data/tUnitTables.hpp"
#include "game/player/tPlayer.hpp"
#include "game/app/records/tTracerRecord.hpp"
#include "game/app/tGameAppServices.hpp"
#include "game/app/tGameFuiDataStore.hpp"

#include "engine/app/steam/tLeaderboard.hpp"
#include "engine/app/steam/tLeaderboardBoardTable.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/base/localisation/tLocMgr.hpp"
#include "engine/resource/depot/tFolderResourceProvider.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/rtti/FixedClassIds.hpp"
#include "game/player/tGameSessionStats.hpp"
#include "game/player/tHudLeaderboard.hpp"
#include "game/uidata/tBlindBoxRewards.hpp"
#include "game/uidata/tHeroConfigInfo.hpp"
#include "game/uidata/tWeeklyWarService.hpp"
#include "game/uidata/tHeroTable.hpp"
#include "game/uidata/tLevelProgress.hpp"
#include "game/weapon/desc/tWeaponDescTable.hpp"
#include "game/weapon/desc/tWeaponOverrides.hpp"
#include "game/unit/weapons/tNetWeaponBankSync.hpp"
#include "engine/fx/tGameEffects.hpp"
#include "engine/resource/depot/tResourceTypes.hpp"

#include <string>

namespace Gav
{
using namespace Ekr;

namespace
{
tDevVarBool gTracersApplyTable("Gameplay_Tracers_ApplyTable", false);
tDevVarBool gPermaTracers("Resources_Perma_Tracers", true);

const lip::tDataTable* fFirstTableIn(const lip::tDataTableFile* file)
{
    return file != nullptr ? file->fTable(0) : nullptr;
}

// The cell as a path, whether the column holds paths or strings; null when it holds neither.
tFilePathPtr fCellPath(const lip::tDataTable& table, u32 row, s32 column)
{
    const lip::tDataTableCellArray* cells = table.fColumn(column);
    tFilePathPtr path;
    if (cells != nullptr && !cells->fReadAs(row, path))
    {
        tStringPtr text;
        if (cells->fReadAs(row, text) && !text.fNull())
        {
            path = tFilePathPtr(text.fCStr());
        }
    }
    return path;
}

tLocalizedString fLocText(const char* id)
{
    return tLocMgr::fInstance().fLocString(tStringPtr(id));
}
} // namespace

// Units ------------------------------------------------------------------------------------------

tFilePathPtr tGameApp::fDataTableFilePath(const tStringPtr& unitId, const tStringPtr& table) const
{
    return fUnitPath(unitId, table, tUnitTables::cEntityColumn);
}

tFilePathPtr tGameApp::fUnitWaveIconPath(const tStringPtr& unitId, const tStringPtr& table) const
{
    if (unitId.fEmpty())
    {
        return tFilePathPtr("");
    }
    return fUnitPath(unitId, table, tUnitTables::cWaveIconColumn);
}

tFilePathPtr tGameApp::fUnitIconPath(const tStringPtr& unitId, const tStringPtr& table, u32 kind) const
{
    // Kinds 3 and 4 are the unit table's icon columns of those numbers.
    if (kind != 3 && kind != 4)
    {
        return tFilePathPtr();
    }
    return fUnitPath(unitId, table, static_cast<s32>(kind));
}

const lip::tDataTable* tGameApp::fSceneAssetTable() const
{
    const lip::tDataTableFile* file = fKeptTable(cGeneratorsTable);
    return file != nullptr && file->fTableCount() > 0 ? file->fTable(0) : nullptr;
}

tFilePathPtr tGameApp::fUnitPreviewPath(const tStringPtr& unitId, const tStringPtr& table) const
{
    constexpr s32 cPreviewColumn = 54;
    return fUnitPath(unitId, table, cPreviewColumn);
}

tFilePathPtr tGameApp::fUnitPreviewScene(const tStringPtr& unitId, const tStringPtr& table)
{
    const tFilePathPtr preview = fUnitPreviewPath(unitId, table);
    if (!preview.fEmpty() && fResourceDepot().fQuery(fCompiledResourceId(Rtti::FixedId::tSceneGraphFile, preview)))
    {
        return preview;
    }
    const tFilePathPtr scene = fDataTableFilePath(unitId, table);
    return scene.fEmpty() ? tFilePathPtr() : scene;
}

tFilePathPtr tGameApp::fUnitPath(const tStringPtr& unitId, const tStringPtr& table, s32 column) const
{
    return mSessionData->mUnitTables.fPath(unitId, table, column);
}

tStringPtr tGameApp::fUnitString(const tStringPtr& unitId, const tStringPtr& table, s32 column) const
{
    return mSessionData->mUnitTables.fString(unitId, table, column);
}

s32 tGameApp::fUnitInt(const tStringPtr& unitId, const tStringPtr& table, s32 column) const
{
    return mSessionData->mUnitTables.fInt(unitId, table, column);
}

Math::tVec2f tGameApp::fUnitPair(const tStringPtr& unitId, const tStringPtr& table, s32 column) const
{
    return mSessionData->mUnitTables.fPair(unitId, table, column);
}

s32 tGameApp::fUnitType(const tStringPtr& unitId, const tStringPtr& table) const
{
    return mSessionData->mUnitTables.fUnitType(unitId, table);
}

tLocalizedString tGameApp::fUnitPurchaseText(const tStringPtr& unitId, const tStringPtr& table,
                                             s32 cost) const
{
    if (mSessionData->mUnitTables.fRow(unitId, table) < 0)
    {
        return tLocalizedString::fEmptyString();
    }
    const std::string classId = std::string(unitId.fView()) + "_Class";
    tLocalizedString text = fLocText(classId.c_str());
    text.fJoinWithCString("\n");
    text.fJoinWithLocString(fLocText(unitId.fCStr()));
    text.fJoinWithCString("\n");
    text.fJoinWithLocString(fLocText("Cost_NoFormat"));
    text.fJoinWithCString((" " + std::to_string(cost)).c_str());
    return text;
}

// Tracers, debris, combos --------------------------------------------------------------------

void tGameApp::fRebuildTracerRecords()
{
    mTracerTable.fSetCount(0);
    const lip::tDataTableFile* file = tGameAppContent::fTableFileOf(mSessionData->mTracerTables);
    const lip::tDataTable* table = fFirstTableIn(file);
    if (table == nullptr)
    {
        return;
    }
    for (u32 row = 0; row < table->fRowCount(); ++row)
    {
        tTracerRecordPtr record(new tTracerRecord);
        record->fFill(*table, row);
        record->fQueryTexture(fResourceDepot());
        mTracerTable.fPushBack(record);
    }
    if (!gPermaTracers)
    {
        return;
    }
    // Every tracer texture of the set stays loaded.
    for (u32 index = 0; index < file->fTableCount(); ++index)
    {
        const lip::tDataTable& tracers = *file->fTable(static_cast<s32>(index));
        for (u32 row = 0; row < tracers.fRowCount(); ++row)
        {
            const tResourceId id =
                fCompiledResourceId(Rtti::FixedId::tTextureFile, fCellPath(tracers, row, 0));
            if (id.mClassId != 0)
            {
                tResourcePtr added;
                fAddResource(added, id, false);
            }
        }
    }
}

const tTracerRecord* tGameApp::fTracerRecord(u32 index)
{
    if (gTracersApplyTable)
    {
        fRebuildTracerRecords();
    }
    return index < mTracerTable.fCount() ? mTracerTable[index].fGetRawPtr() : nullptr;
}

void tGameApp::fSetUnitUpgradeProgressionTable(const tFilePathPtr& path)
{
    const tResourceId id = fCompiledResourceId(Rtti::FixedId::tDataTableFile, path);
    mContent.fSetKeptTable(cUpgradeProgressionTable,
                           id.mClassId != 0 ? fResourceDepot().fQuery(id) : tResourcePtr());
}

void tGameApp::fPreloadWeapons()
{
    tWeaponDescTable& weapons = tWeaponDescTable::fInstance();
    // Tracer names and textures, the descriptors' files under WeaponStation_PermaResources, the
    // game effects' scenes and the files an upgrade row or a script override names.
    mServices->fInstallWeaponServices();
    // A root without the weapons table gives no descriptors: every look-up answers null.
    weapons.fLoad(mContent.fKeptTableResource(cWeaponsTable));
}

void tGameApp::fReleaseWeapons()
{
    tWeaponDescTable& weapons = tWeaponDescTable::fInstance();
    weapons.fLoad(tResourcePtr());
    mServices->fRemoveWeaponServices();
}

// Reloads and the store ------------------------------------------------------------------------

bool tGameApp::fReloadChangedTables()
{
    bool reloaded = false;
    const auto fReload = [&](const tResourcePtr& table)
    {
        // Only a loose file can change under the game: a table read from a package is left
        // alone, as its time never matches a file on disk and it would be read every frame.
        if (table && table->fHasData() &&
            dynamic_cast<tFolderResourceProvider*>(table->fProvider()) != nullptr &&
            table->fReloadIfChanged(true))
        {
            reloaded = true;
        }
    };
    for (const tResourcePtr& table : mDataTables)
    {
        fReload(table);
    }
    for (const tResourcePtr& table : mContent.fKeptTables())
    {
        fReload(table);
    }
    fReload(mSessionData->mUnitTables.fResource());
    fReload(mSessionData->mTracerTables);
    // The descriptors follow their table: refilled in place, so weapons see the new values.
    if (tWeaponDescTable::fInstance().fReload())
    {
        reloaded = true;
    }
    if (reloaded)
    {
        fRebuildTracerRecords();
        fRebuildDebrisRecords();
        // What the UI shows from the tables follows them: the shared tables first, then the
        // weekly war and every player's UI data.
        fSharePlayerTables();
        tWeeklyWarService::fInstance().fRefresh();
        for (const tPlayerPtr& player : mRoster.fPlayers())
        {
            player->fRebuildData();
        }
    }
    return reloaded;
}

void tGameApp::fSharePlayerTables()
{
    // The statistics table loads in the background: it is left alone until it has loaded.
    const tResourcePtr& stats = mContent.fKeptTableResource(cSessionStatsTable);
    const lip::tDataTableFile* statsFile =
        stats && stats->fIsLoaded() ? stats->fFileAs<lip::tDataTableFile>(Rtti::FixedId::tDataTableFile)
                                    : nullptr;
    const lip::tDataTable* statsTable =
        statsFile != nullptr ? statsFile->fFindTable(tStringPtr("SessionStat")) : nullptr;
    if (statsTable != mSharedSessionStats)
    {
        mSharedSessionStats = statsTable;
        tGameSessionStats::fSetSessionStatsTable(statsTable != nullptr ? stats : tResourcePtr(), statsTable);
    }
    // The hero table follows its kept file: another file is read from the start, a reloaded
    // one again.
    const tResourcePtr& heroes = mContent.fKeptTableResource(cHerosTable);
    tGameFuiDataStore& store = tGameFuiDataStore::fInstance();
    const auto physics = [this](const tStringPtr& country, const tResourcePtr& table)
    { fSetPhysicsTable(country, table); };
    if (heroes != tHeroTable::fInstance().fResource())
    {
        store.fUseHeroTable(heroes, heroes ? &fResourceDepot() : nullptr, physics);
    }
    else
    {
        store.fOnHeroTableChanged(fResourceDepot(), physics);
    }
    mSharedHeroTable = heroes ? tHeroTable::fInstance().fTable() : nullptr;
    // The experience every hero levels up by.
    if (const lip::tDataTableFile* const experience = fKeptTable(cExperienceTable);
        experience != tHeroConfigInfo::fExperienceTable())
    {
        tHeroConfigInfo::fSetExperienceTable(experience);
    }
    // The boxes and reward tables blind boxes are drawn from; the weekly wars.
    BlindBox::fSetRewardFile(fKeptTable(cBlindBoxRewardTable));
    tWeeklyWarService& wars = tWeeklyWarService::fInstance();
    if (const Ekr::tResourcePtr& warFile = mContent.fKeptTableResource(cWeeklyWarTable);
        !wars.fWarTable() || wars.fWarTable()->fResource() != warFile)
    {
        wars.fLoadTable(warFile);
    }
    // The campaigns the heroes' "CampaignKey" names, which the heroes' records track, with the
    // decorations their levels name.
    tHeroTable::fSetCampaignFile(fLevelTable(cLevelResourcesTable));
    tCampaignProgress::fSetLevelTablesFile(mDataTables[cLevelResourcesTable]);
    tLevelProgress::fUseDecorationsFile(mContent.fKeptTableSlot(cDecorationsTable));
    // The leaderboards: the engine's board view over the kept file, and the leaderboard screen
    // over the same table and the groups.
    const lip::tDataTable* const boards = fFirstTableIn(fKeptTable(cLeaderboardsTable));
    const lip::tDataTable* const groups = fFirstTableIn(fKeptTable(cLeaderboardGroupsTable));
    if (boards != mSharedLeaderboards[0] || groups != mSharedLeaderboards[1])
    {
        mSharedLeaderboards[0] = boards;
        mSharedLeaderboards[1] = groups;
        const tResourcePtr& file = mContent.fKeptTableResource(cLeaderboardsTable);
        Ekr::tRefCounterPtr<Ekr::tLeaderboardBoardTable> view(
            boards != nullptr ? new Ekr::tLeaderboardBoardTable(file, tStringPtr("Leaderboards")) : nullptr);
        Ekr::tLeaderboard::fSetBoardTable(view.fGetRawPtr());
        tHudLeaderboard::fInstance().fSetTables(view ? &view->fTable() : nullptr, groups);
        // A hero level's boards are those of the level-load record of the hero's campaign
        // table (-1 for an unknown hero) and the level's row.
        tHudLeaderboard::fInstance().fSetHeroLevelBoardSource(
            [this](s32 hero, s32 level)
            {
                tLevelLoadInfo record;
                fGetLevelLoadInfo(record, tHeroTable::fInstance().fCampaignTableIndex(hero), level);
                std::vector<tStringPtr> boards;
                for (Ekr::u32 i = 0; i < record.mLeaderboards.fCount(); ++i)
                {
                    boards.push_back(record.mLeaderboards[i]);
                }
                return boards;
            });
    }
    // The combos every new statistics object builds, with the effects their counts play.
    const lip::tDataTable* const combos = fFirstTableIn(fKeptTable(cCombosTable));
    const lip::tDataTable* const comboEffects = fFirstTableIn(fKeptTable(cEffectsCombosTable));
    if (combos != mSharedCombos[0] || comboEffects != mSharedCombos[1])
    {
        mSharedCombos[0] = combos;
        mSharedCombos[1] = comboEffects;
        tGameSessionStats::fSetComboTables(combos, comboEffects);
    }
}

void tGameApp::fLoadPlayerStore(tPlayer& player) const
{
    player.fStoreCustomer().fLoadStoreTables(fKeptTableResource(cStoreTable));
}

void tGameApp::fRebuildStore()
{
    if (fResourceDepot().fIsQueryLogOpen())
    {
        return;
    }
    // The boxes the store shows: in the application's resources, not held here.
    if (const lip::tDataTable* store = fFirstTableIn(fKeptTable(cStoreTable)))
    {
        const s32 column = store->fColIndex(tStringPtr("BoxEkrmlPath"));
        for (u32 row = 0; row < store->fRowCount(); ++row)
        {
            const tResourceId id =
                fCompiledResourceId(Rtti::FixedId::tSceneGraphFile, fCellPath(*store, row, column));
            if (id.mClassId != 0)
            {
                tResourcePtr added;
                fAddResource(added, id, false);
            }
        }
    }

    // Every player's store takes the tables again (its prices come from its web server).
    for (const tPlayerPtr& player : mRoster.fPlayers())
    {
        fLoadPlayerStore(*player);
    }

    tRefCounterPtr<tResourceLoadGroup> catalogue(new tResourceLoadGroup);
    mSessionData->mStoreCatalogue = catalogue;
    if (const lip::tDataTable* heroes = fFirstTableIn(fKeptTable(cHerosTable)))
    {
        struct tHeroColumn
        {
            const char* mName;
            Rtti::tClassId mType;
        };
        const tHeroColumn columns[] = {{"PreviewIcon", Rtti::FixedId::tTextureFile},
                                       {"Ekrml", Rtti::FixedId::tSceneGraphFile},
                                       {"LockedStoreEkrml", Rtti::FixedId::tSceneGraphFile}};
        constexpr u32 cStorePriority = 4;
        for (u32 row = 0; row < heroes->fRowCount(); ++row)
        {
            for (const tHeroColumn& column : columns)
            {
                const tResourceId id = fCompiledResourceId(
                    column.mType, fCellPath(*heroes, row, heroes->fColIndex(tStringPtr(column.mName))));
                const tResourcePtr resource = id.mClassId != 0 ? fResourceDepot().fQuery(id) : tResourcePtr();
                if (resource)
                {
                    resource->fLoad(cStorePriority);
                    catalogue->fAdd(resource);
                }
            }
        }
    }
    catalogue->fLoadAll();
}
void tGameWeaponServices::fPreloadUpgradeFile(const tFilePathPtr& path)
{
    tResourcePtr unkept;
    mApp.fAddResource(unkept, mApp.fOverrideResourceId(path), false);
}

void tGameWeaponServices::fPreloadFile(const tFilePathPtr& path, bool scene)
{
    tResourcePtr unkept;
    mApp.fAddResource(
        unkept,
        mApp.fCompiledResourceId(scene ? Rtti::FixedId::tSceneGraphFile : Rtti::FixedId::tTextureFile, path),
        false);
}

s32 tGameWeaponServices::fTracerIndex(const tStringPtr& name)
{
    // Tracer names in weapon rows name rows of the session's tracer table.
    const lip::tDataTable* tracers =
        fFirstTableIn(tGameAppContent::fTableFileOf(mApp.fSessionData().mTracerTables));
    return tracers != nullptr ? tracers->fRowIndex(name) : -1;
}

tFilePathPtr tGameWeaponServices::fTracerTexture(u16 tracerType)
{
    const tTracerRecord* record = mApp.fTracerRecord(tracerType);
    return record != nullptr ? record->mTexturePath : tFilePathPtr();
}

void tGameWeaponServices::fEffectFiles(const tStringPtr& effect,
                                       const std::function<void(const tFilePathPtr&)>& visitor)
{
    Ekr::tGameEffects::fInstance().fPreloadEffect(effect, visitor);
}
void tGameWeaponServices::fOnFireRecord(tWeaponBank& bank, const tWeaponFireRecord& record)
{
    tNetWeaponBankSync::fQueueFireRecord(bank, record);
}
} // namespace Gav

// The application's preloads: what must be at hand before the front end or any level, loaded
// once at start-up and kept for the application's life.

#include "game/app/tGameApp.hpp"
#include "game/app/tGameFuiDataStore.hpp"
#include "game/app/tGameAppUnitPaths.hpp"
#include "game/uidata/tHeroTable.hpp"
#include "game/uidata/tMessageTable.hpp"
#include "game/player/tPlayer.hpp"
#include "game/app/tGameAppSessionData.hpp"
#include "game/effects/GameEffectsSetup.hpp"
#include "game/app/records/tCreditsTable.hpp"
#include "game/level/data/tTriggerVolumeTable.hpp"

#include "engine/audio/tAudioSystem.hpp"
#include "engine/audio/tSoundBankMapping.hpp"
#include "engine/base/devvars/tDevVar.hpp"
#include "engine/resource/depot/LoadFailureReport.hpp"
#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/depot/tResourceDepot.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/rtti/FixedClassIds.hpp"

#include <iterator>
#include <string>

namespace Gav
{
using namespace Ekr;

namespace
{
tDevVarBool gPermaHeroBot("Resources_Perma_HeroBot", false);
tDevVarBool gPermaCharacterProps("Resources_Perma_CharacterProps", false);

// How a preload is asked for: added to the application's resources (which keep it loaded),
// with or without waiting, or through the depot, waited for or only queried.
enum class tMode
{
    cList,
    cListWait,
    cDepotWait,
    cDepotQuery,
};

// The data tables, in the order they are asked for, with where the application keeps them.
struct tTablePreload
{
    const char* mPath;
    tMode mMode;
    bool mInDataTables;
    u32 mSlot;
};
constexpr tTablePreload cTablePreloads[] = {
    {"datatables\\levelresources.tab", tMode::cDepotWait, true, tGameApp::cLevelResourcesTable},
    {"datatables\\breakables.tab", tMode::cListWait, false, tGameApp::cBreakablesTable},
    {"datatables\\combos.tab", tMode::cList, false, tGameApp::cCombosTable},
    {"datatables\\comboenumvalues.tab", tMode::cList, false, tGameApp::cComboEnumValuesTable},
    {"datatables\\contextanims.tab", tMode::cList, true, tGameApp::cContextAnimsTable},
    {"datatables\\commonwaves.tab", tMode::cList, false, tGameApp::cCommonWavesTable},
    {"datatables\\sessionstats.tab", tMode::cDepotQuery, false, tGameApp::cSessionStatsTable},
    {"datatables\\effectscombos.tab", tMode::cList, false, tGameApp::cEffectsCombosTable},
    {"datatables\\resourceoverrides.tab", tMode::cDepotWait, true, tGameApp::cResourceOverridesTable},
    {"datatables\\experience.tab", tMode::cListWait, false, tGameApp::cExperienceTable},
    {"datatables\\upgrades.tab", tMode::cDepotWait, true, tGameApp::cUpgradesTable},
    {"datatables\\perks.tab", tMode::cDepotWait, false, tGameApp::cPerksTable},
    {"datatables\\blindboxreward.tab", tMode::cListWait, false, tGameApp::cBlindBoxRewardTable},
    {"datatables\\triggervolumes.tab", tMode::cListWait, false, tGameApp::cTriggerVolumesTable},
    {"datatables\\multiplayercustomize.tab", tMode::cListWait, false, tGameApp::cMultiplayerCustomizeTable},
    {"datatables\\barrages.tab", tMode::cDepotWait, false, tGameApp::cBarragesTable},
    {"datatables\\unitsshared.tab", tMode::cDepotWait, false, tGameApp::cUnitsSharedTable},
    {"datatables\\generators.tab", tMode::cDepotWait, false, tGameApp::cGeneratorsTable},
    {"datatables\\tracers.tab", tMode::cDepotWait, false, tGameApp::cTracersTable},
    {"datatables\\cargo.tab", tMode::cDepotWait, false, tGameApp::cCargoTable},
    {"datatables\\scoring.tab", tMode::cDepotWait, false, tGameApp::cScoringTable},
    {"datatables\\store.tab", tMode::cDepotWait, false, tGameApp::cStoreTable},
};

// The HUD, radial-menu and dialog scripts, in the order they are asked for, by their entries
// in the UI script table (the canvas and network scripts, entries 24 and 31, load first).
constexpr u32 cUiScriptLoadOrder[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 18, 11, 13, 14, 15, 16, 17,
                                      19, 20, 21, 22, 23, 25, 29, 30, 26, 27, 28, 32, 33, 34, 35, 36, 37, 38};
// Every entry but the empty one is asked for once, the canvas and network scripts among them.
static_assert(std::size(cUiScriptLoadOrder) + 2 == tGameApp::cUiScriptCount - 1);

// The single files kept; the last is the wheel dust's, named by its own operation.
struct tSingleFile
{
    const char* mPath;
    Rtti::tClassId mType;
};
constexpr tSingleFile cSingleFiles[] = {
    {"art\\_placeholder\\gameplay\\australian_debris.ekrml", Rtti::FixedId::tSceneGraphFile},
    {"effects\\textures\\particles\\arrow_head_i.png", Rtti::FixedId::tTextureFile},
    {"effects\\textures\\decals\\scar_01_512_i.png", Rtti::FixedId::tTextureFile},
    {"gui\\textures\\cursor\\arrow_g.png", Rtti::FixedId::tTextureFile},
    {"gui\\textures\\cursor\\range_i.png", Rtti::FixedId::tTextureFile},
    {"effects\\units\\trajectorytarget.ekrml", Rtti::FixedId::tSceneGraphFile},
};
static_assert(std::size(cSingleFiles) + 1 == tGameApp::cSingleFileCount);

// The map previews of the level menus, waited for but not kept.
constexpr const char* cMapPreviewIcons[] = {
    "map_icon_random_g.png", "map_icon_00_g.png", "map_icon_01_g.png", "map_icon_survival_ghost_g.png",
    "map_icon_02_g.png",     "map_icon_04_g.png", "map_icon_06_g.png", "map_icon_survival_german_g.png",
    "map_icon_08_g.png",     "map_icon_13_g.png", "map_icon_09_g.png", "map_icon_survival_starpower_g.png",
    "map_icon_12_g.png",     "map_icon_11_g.png", "map_icon_14_g.png", "map_icon_survival_blackdragon_g.png",
    "map_icon_10_g.png",
};

// A data table the start-up asked for whose file is there but does not load is named in one
// warning line once its load ends (a table that is not there is none of the tree's: no line),
// so that a damaged table does not pass unnoticed behind the empty rows it leaves.
void fOnTableLoaded(void* watcher, tResource& resource, u32 success)
{
    if (success == 0 && resource.fLoadFailure() == tResource::eLoadFailure::cNone)
    {
        // Not loaded yet: asked for, or queued behind other files.
        return;
    }
    resource.fRemoveLoadCallback(static_cast<tResource::tObserver*>(watcher));
    if (success == 0)
    {
        fWarnUnlessLoaded(&resource, resource.fId().mPath, "the game goes without its rows");
    }
}

tResource::tObserver& fTableWatcher()
{
    // Never destroyed: the tables it watches live to the end of the process.
    static tResource::tObserver* const watcher = []
    {
        auto* made = new tResource::tObserver();
        made->mObject = made;
        made->mFunction = &fOnTableLoaded;
        return made;
    }();
    return *watcher;
}

void fWatchTable(const tResourcePtr& table)
{
    if (table)
    {
        table->fCallWhenLoaded(fTableWatcher());
    }
}

// The row views: the table's name and the file it lies in.
struct tRowViewPreload
{
    const char* mTable;
    u32 mFile;
};
// The barrage views; the perk file's views come first, made by the content.
constexpr tRowViewPreload cRowViews[] = {
    {"Barrages", tGameApp::cBarragesTable},
    {"BarrageEffects", tGameApp::cBarragesTable},
};
} // namespace

void tGameApp::fPreload()
{
    tGameAppBase::fPreload();
    tResourceDepot& depot = fResourceDepot();
    // One request in its mode; a missing file leaves the reference empty.
    const auto fRequest = [&](tResourcePtr& out, const tResourceId& id, tMode mode)
    {
        if (id.mClassId == 0)
        {
            return;
        }
        switch (mode)
        {
            case tMode::cList:
            case tMode::cListWait:
                fAddResource(out, id, mode == tMode::cListWait);
                break;
            case tMode::cDepotWait:
                out = depot.fQueryLoadBlock(id, this);
                break;
            case tMode::cDepotQuery:
                out = depot.fQuery(id);
                break;
        }
        if (id.mClassId == Rtti::FixedId::tDataTableFile)
        {
            fWatchTable(out);
        }
    };
    const auto fScript = [](const char* path)
    { return fCompiledResourceId(Rtti::FixedId::tScriptFile, tFilePathPtr(path)); };
    const auto fTableId = [](const char* path)
    { return fCompiledResourceId(Rtti::FixedId::tDataTableFile, tFilePathPtr(path)); };
    tResourcePtr unkept;

    // The canvas and network UI scripts; the save indicator's is only waited for.
    fRequest(mContent.fUiScriptSlot(tGameAppContent::cAnimatingCanvasScript),
             fScript(tGameAppContent::fUiScriptPath(tGameAppContent::cAnimatingCanvasScript)), tMode::cList);
    fRequest(mContent.fUiScriptSlot(tGameAppContent::cNetUiScript),
             fScript(tGameAppContent::fUiScriptPath(tGameAppContent::cNetUiScript)), tMode::cListWait);
    fRequest(unkept, fScript("gui\\scripts\\asyncui\\saveui.nut"), tMode::cListWait);

    for (const tTablePreload& table : cTablePreloads)
    {
        tResourcePtr& slot =
            table.mInDataTables ? mDataTables[table.mSlot] : mContent.fKeptTableSlot(table.mSlot);
        fRequest(slot, fTableId(table.mPath), table.mMode);
    }
    // The session statistics load in the background.
    if (const tResourcePtr& stats = mContent.fKeptTableSlot(cSessionStatsTable))
    {
        stats->fLoadDefault(this);
    }
    fRequest(mContent.fKeptTableSlot(cCreditsTable), fTableId("datatables\\credits.tab"), tMode::cList);
    fRequest(mContent.fKeptTableSlot(cWeeklyWarTable), fTableId("datatables\\weeklywar.tab"),
             tMode::cDepotWait);

    mContent.fSetPerkTables(mContent.fKeptTableSlot(cPerksTable));
    for (u32 index = 0; index < std::size(cRowViews); ++index)
    {
        mContent.fSetRowView(cBarragesView + index,
                             new tDataTableViewBase(mContent.fKeptTableSlot(cRowViews[index].mFile),
                                                    tStringPtr(cRowViews[index].mTable)));
    }
    // The trigger volumes read their rows through the level's own view of the table.
    const tTriggerVolumeTablePtr triggerVolumes(
        new tTriggerVolumeTable(mContent.fKeptTableSlot(cTriggerVolumesTable)));
    mContent.fSetRowView(cTriggerVolumeView, triggerVolumes.fGetRawPtr());
    tTriggerVolumeTable::fSetInstance(triggerVolumes.fGetRawPtr());
    fRequest(mContent.fKeptTableSlot(cDecorationsTable), fTableId("datatables\\decorations.tab"),
             tMode::cDepotWait);
    mContent.fSetRowView(cDecorationsView,
                         new tDataTableViewBase(mContent.fKeptTableSlot(cDecorationsTable), 0));
    mContent.fSetRowView(cMultiplayerCustomizeView,
                         new tDataTableViewBase(mContent.fKeptTableSlot(cMultiplayerCustomizeTable), 0));

    // The session's table sets.
    tGameAppSessionData& session = *mSessionData;
    session.mUnitTables.fSetFile(mContent.fKeptTableSlot(cUnitsSharedTable));
    fRequest(mContent.fKeptTableSlot(cVehiclesDefaultTable), fTableId("datatables\\vehiclesdefault.tab"),
             tMode::cListWait);
    mContent.fAddVehicleTable(tStringPtr("DEFAULT"), mContent.fKeptTableSlot(cVehiclesDefaultTable));
    fRequest(mContent.fKeptTableSlot(cFocusItemsTable), fTableId("datatables\\focusitems.tab"),
             tMode::cListWait);
    session.mFocusItemTables = mContent.fKeptTableSlot(cFocusItemsTable);
    session.mGeneratorTables = mContent.fKeptTableSlot(cGeneratorsTable);
    session.mTracerTables = mContent.fKeptTableSlot(cTracersTable);
    session.mCargoTables = mContent.fKeptTableSlot(cCargoTable);
    fRebuildTracerRecords();
    fRequest(mContent.fKeptTableSlot(cCharacterPropsTable), fTableId("datatables\\characterprops.tab"),
             tMode::cListWait);
    session.mCharacterPropTables = mContent.fKeptTableSlot(cCharacterPropsTable);
    // The leaderboards and their groups, which levels choose their boards from and the
    // leaderboard screen browses.
    fRequest(mContent.fKeptTableSlot(cLeaderboardsTable), fTableId("datatables\\leaderboards.tab"),
             tMode::cListWait);
    fRequest(mContent.fKeptTableSlot(cLeaderboardGroupsTable), fTableId("datatables\\leaderboardgroups.tab"),
             tMode::cListWait);
    fRequest(unkept, fScript("dlc_imports.nut"), tMode::cList);
    fRequest(mContent.fKeptTableSlot(cEffectsMapTable), fTableId("datatables\\effectsmap.tab"),
             tMode::cDepotWait);
    fRequest(mContent.fKeptTableSlot(cEffectsTable), fTableId("datatables\\effects.tab"), tMode::cDepotWait);
    fSetupGameEffects(mContent.fKeptTableSlot(cEffectsTable), mContent.fKeptTableSlot(cEffectsMapTable));
    // The store loads the hero table, builds its hero list and registers the UI classes; the
    // file is kept with the other tables, so that a reload reaches it.
    tGameFuiDataStore::fInstance().fLoadHeroTable(depot,
                                                  [this](const tStringPtr& country, const tResourcePtr& table)
                                                  { fSetPhysicsTable(country, table); });
    mContent.fSetKeptTable(cHerosTable, tHeroTable::fInstance().fResource());
    fWatchTable(tHeroTable::fInstance().fResource());
    fSharePlayerTables();

    for (const u32 entry : cUiScriptLoadOrder)
    {
        // A script asked for again is the same resource.
        fRequest(mContent.fUiScriptSlot(entry), fScript(tGameAppContent::fUiScriptPath(entry)), tMode::cList);
    }
    fRequest(unkept, fScript("preload\\always.nut"), tMode::cList);
    if (gPermaHeroBot)
    {
        fRequest(unkept,
                 fCompiledResourceId(Rtti::FixedId::tSceneGraphFile,
                                     tFilePathPtr("gameplay\\logic_scripts\\herobot.ekrml")),
                 tMode::cList);
    }

    // Where the banks that levels and screens name are.
    Ekr::tSoundBankMapping::fInstance().fLoad(depot);
    // The start screen's bank (the menus' sounds) is found there.
    if (fAudio())
    {
        fAudio()->fLoadStartScreenBank();
    }

    fLoadPermanentFolders();

    for (u32 index = 0; index < std::size(cSingleFiles); ++index)
    {
        fRequest(mContent.fSingleFileSlot(index),
                 fCompiledResourceId(cSingleFiles[index].mType, tFilePathPtr(cSingleFiles[index].mPath)),
                 tMode::cList);
    }
    fRequest(mContent.fSingleFileSlot(cSingleFileCount - 1),
             fCompiledResourceId(Rtti::FixedId::tSceneGraphFile, fWheelDustSmallPath()), tMode::cList);

    fRebuildDebrisRecords();
    fRequest(mContent.fKeptTableSlot(cWeaponsTable), fTableId("datatables\\weapons.tab"), tMode::cDepotQuery);
    fPreloadWeapons();

    if (gPermaCharacterProps)
    {
        if (const lip::tDataTableFile* props = fKeptTable(cCharacterPropsTable))
        {
            for (u32 index = 0; index < props->fTableCount(); ++index)
            {
                const lip::tDataTable& table = *props->fTable(static_cast<s32>(index));
                for (u32 row = 0; row < table.fRowCount(); ++row)
                {
                    for (s32 column = 0; column < 3 && static_cast<u32>(column) < table.fColCount(); ++column)
                    {
                        tFilePathPtr path;
                        table.fColumn(column)->fReadAs(row, path);
                        fRequest(unkept, fCompiledResourceId(Rtti::FixedId::tSceneGraphFile, path),
                                 tMode::cList);
                    }
                }
            }
        }
    }

    // The store waits for a streaming install that has not finished.
    mSessionData->mRebuildStore = [this] { fRebuildStore(); };
    if (session.mStreamingInstall && !session.mStreamingInstall->fIsComplete())
    {
        session.mInstallCallbacks.fPushBack(
            {[](void* app) { static_cast<tGameApp*>(app)->fRebuildStore(); }, this});
    }
    else
    {
        fRebuildStore();
    }

    fRequest(mContent.fKeptTableSlot(cMessagesTable), fTableId("datatables\\messages.tab"), tMode::cListWait);
    tMessageTable::fInstance().fLoad(mContent.fKeptTableSlot(cMessagesTable));
    if (const tResourcePtr& credits = mContent.fKeptTableSlot(cCreditsTable))
    {
        // The credits screen reads the table as soon as it is loaded.
        tCreditsTable::fInstance().fPublish(credits);
    }
    for (const char* icon : cMapPreviewIcons)
    {
        const std::string path = std::string("gui\\textures\\mappreview\\icons_all\\") + icon;
        fRequest(unkept, fResourceIdFromPath(tFilePathPtr(path.c_str())), tMode::cListWait);
    }
    // A cell naming nothing comes as the null path, whose id names no file: nothing is asked.
    const auto fKeep = [&](const tFilePathPtr& path)
    { fRequest(unkept, fResourceIdFromPath(path), tMode::cList); };
    tGameFuiDataStore::fAddMedalTexturePreloads(fKeep);
    // What every hero of the store's list needs in play and in the front end, all its tables.
    const tGameAppUnitPaths units(*this);
    for (const tGameFuiDataStore::tHeroEntry& hero : tGameFuiDataStore::fInstance().fHeroes())
    {
        hero.mRef.fEnumerateGameResources(units, fKeep);
        hero.mRef.fEnumerateFrontEndResources(~0u, units, fKeep);
    }
}

void tGameApp::fLoadPermanentFolders()
{
    tPathArray folders;
    fPermanentFolders(folders);
    if (folders.fCount() == 0)
    {
        return;
    }
    fResourceDepot().fGatherResources(
        true,
        [this](const tResourceId& id)
        {
            // The application's list holds it; the reference
            // handed back is not kept.
            tResourcePtr added;
            fAddResource(added, id, false);
        },
        folders);
}
} // namespace Gav

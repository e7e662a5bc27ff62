#pragma once

// What the application keeps loaded for its whole life once the preloads ran: the data tables
// besides the level's own, the UI scripts, single files, the views over named tables, the
// vehicle tables by key and the debris records built from the breakables table. The
// application owns one and answers its content look-ups from it; the preloads fill its slots
// and the shutdown empties them.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/base/files/FileSystem.hpp"
#include "engine/base/core/tRefCounter.hpp"
#include "engine/resource/depot/tResourceTypes.hpp"
#include "engine/resource/tables/tDataTableViewBase.hpp"
#include "game/app/records/tDebrisTypeRow.hpp"
#include "game/level/data/tPerkTables.hpp"

#include <memory>

namespace Gav
{
class tGameAppContent
{
public:
    // The data tables kept besides the level's, by their place in the kept-table slots.
    enum tKeptTable : Ekr::u32
    {
        cBreakablesTable,
        cCombosTable,
        cComboEnumValuesTable,
        cCommonWavesTable,
        cSessionStatsTable,
        cEffectsCombosTable,
        cExperienceTable,
        cPerksTable,
        cBlindBoxRewardTable,
        cTriggerVolumesTable,
        cMultiplayerCustomizeTable,
        cBarragesTable,
        cUnitsSharedTable,
        cGeneratorsTable,
        cTracersTable,
        cCargoTable,
        cScoringTable,
        cStoreTable,
        cDecorationsTable,
        cHerosTable,
        cUpgradeProgressionTable,
        cCreditsTable,
        cWeeklyWarTable,
        cVehiclesDefaultTable,
        cFocusItemsTable,
        cCharacterPropsTable,
        cEffectsMapTable,
        cEffectsTable,
        cWeaponsTable,
        cMessagesTable,
        cLeaderboardsTable,
        cLeaderboardGroupsTable,
        cKeptTableCount,
    };
    // The views over one named table each.
    enum tRowView : Ekr::u32
    {
        cPerksView,
        cPerkEffectsView,
        cTriggersView,
        cModifiersView,
        cBarragesView,
        cBarrageEffectsView,
        cTriggerVolumeView,
        cDecorationsView,
        cMultiplayerCustomizeView,
        cRowViewCount,
    };
    // The UI scripts: the HUD, radial-menu and dialog scripts by their fixed entries (the HUD
    // elements read theirs by number), the canvas and network scripts among them; entry 12
    // stays empty.
    static constexpr Ekr::u32 cUiScriptCount = 39;
    static constexpr Ekr::u32 cAnimatingCanvasScript = 24;
    static constexpr Ekr::u32 cNetUiScript = 31;
    // The data-tree path of an entry's script; null for the empty entry and beyond the table.
    static const char* fUiScriptPath(Ekr::u32 index) noexcept;
    static constexpr Ekr::u32 cSingleFileCount = 7;
    static constexpr Ekr::u32 cDebrisRecordCount = 8;

    // The data-table file a resource holds, waited for while it loads; null for an empty
    // reference or another kind of file.
    static const Ekr::lip::tDataTableFile* fTableFileOf(const Ekr::tResourcePtr& resource);

    // The data-table file of kept entry `index` once it has loaded; null for an empty entry.
    const Ekr::lip::tDataTableFile* fKeptTable(Ekr::u32 index) const;
    const Ekr::tResourcePtr& fKeptTableResource(Ekr::u32 index) const { return mKeptTables[index]; }
    Ekr::tResourcePtr& fKeptTableSlot(Ekr::u32 index) { return mKeptTables[index]; }
    void fSetKeptTable(Ekr::u32 index, const Ekr::tResourcePtr& resource);
    const Ekr::tResourcePtr (&fKeptTables() const)[cKeptTableCount] { return mKeptTables; }

    const Ekr::tResourcePtr& fUiScript(Ekr::u32 index) const { return mUiScripts[index]; }
    Ekr::tResourcePtr& fUiScriptSlot(Ekr::u32 index) { return mUiScripts[index]; }
    // The preloaded UI script of that compiled path; empty when none is.
    Ekr::tResourcePtr fUiScriptOf(const Ekr::tFilePathPtr& path) const;

    const Ekr::tResourcePtr& fSingleFile(Ekr::u32 index) const { return mSingleFiles[index]; }
    Ekr::tResourcePtr& fSingleFileSlot(Ekr::u32 index) { return mSingleFiles[index]; }

    const Ekr::tRefCounterPtr<Ekr::tDataTableViewBase>& fRowView(Ekr::u32 index) const
    {
        return mRowViews[index];
    }
    void fSetRowView(Ekr::u32 index, Ekr::tDataTableViewBase* view) { mRowViews[index] = view; }
    // The perk file's four views become the perk row views and the perks' instance.
    void fSetPerkTables(const Ekr::tResourcePtr& file);

    // The key's entry (made when missing) takes the table: "DEFAULT" the shared one, a country
    // its heroes' physics table.
    void fAddVehicleTable(const Ekr::tStringPtr& key, const Ekr::tResourcePtr& table);
    // The vehicle table of a key ("DEFAULT" for the shared one); null for an unknown key.
    Ekr::tResourcePtr fVehicleTable(const Ekr::tStringPtr& key) const;

    // The debris records, rebuilt first when their dev variable asks for it; null beyond them.
    const tDebrisTypeRow* fDebrisRecord(Ekr::u32 index);
    void fRebuildDebrisRecords();
    // The number in the first column of the row of the combo values; 0 without one.
    Ekr::f32 fComboValue(Ekr::u32 index) const;

    // Lets go of everything kept; a trigger-volume view that is the level's instance stops
    // being it.
    void fRelease();

    // The id of a data-tree file in its compiled form: a script or texture path gets a "b"
    // unless it ends in one, a data-table path ending in a single "b" gets another, and a scene
    // path has its closing "ml" replaced by "b".
    static Ekr::tResourceId fCompiledResourceId(Ekr::Rtti::tClassId type, const Ekr::tFilePathPtr& path);
    // The resource a weapon override's file names: a scene or texture (by its extension) in its
    // compiled form, any other file as named.
    static Ekr::tResourceId fOverrideResourceId(const Ekr::tFilePathPtr& path);
    // The wheeled vehicles' small dust effect, one path for the preloads and the vehicles.
    static Ekr::tFilePathPtr fWheelDustSmallPath();
    // The folders whose files stay loaded for the application's life, as their dev variables
    // choose them.
    static void fPermanentFolders(Ekr::tPathArray& out);

private:
    Ekr::tResourcePtr mKeptTables[cKeptTableCount];
    Ekr::tResourcePtr mUiScripts[cUiScriptCount];
    Ekr::tResourcePtr mSingleFiles[cSingleFileCount];
    Ekr::tRefCounterPtr<Ekr::tDataTableViewBase> mRowViews[cRowViewCount];
    struct tVehicleTable
    {
        Ekr::tStringPtr mKey;
        Ekr::tResourcePtr mTable;
    };
    Ekr::tGrowableArray<tVehicleTable> mVehicleTables;
    std::unique_ptr<tPerkTables> mPerkTables;
    tDebrisTypeRow mDebrisRecords[cDebrisRecordCount];
};
} // namespace Gav

/*
 * Turns a hero's data file into typed cells, equipment placements and lists of paths to preload. A
 * read goes from a table position through the file to a table, then through one shared bounds
 * check to a column's cells, so a missing file, table, row or column ends as an empty value.
 * Columns are addressed by fixed numbers, which ties the code to the column order of the data
 * files. The hero's own values, such as costs and icons, come instead from the global hero table
 * at this object's row. Any read of the data file may block while that file is still loading.
 */
#include "game/uidata/tHeroTableRef.hpp"

#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/rtti/FixedClassIds.hpp"
#include "game/uidata/tHeroTable.hpp"

namespace Gav
{
namespace
{
// The array's index is the table position, so the order must match eTableKind. Returning a
// reference to the array keeps its length of 12 in the type, which std::size needs in fTableKind.
// The handles are made on the first call and live until the program ends.
const Ekr::tStringPtr (&fNames())[12]
{
    static const Ekr::tStringPtr cNames[12] = {
        Ekr::tStringPtr("p0"), Ekr::tStringPtr("p1"), Ekr::tStringPtr("p2"), Ekr::tStringPtr("e0"),
        Ekr::tStringPtr("e1"), Ekr::tStringPtr("e2"), Ekr::tStringPtr("t0"), Ekr::tStringPtr("tu"),
        Ekr::tStringPtr("w"),  Ekr::tStringPtr("v"),  Ekr::tStringPtr("vu"), Ekr::tStringPtr(),
    };
    return cNames;
}
} // namespace

// Searches the names in position order: "tu" matches at index 7 and gives cTurretUpgrades, while
// the null handle matches the last entry and gives 11. A name that matches no entry falls through
// to 12.
Ekr::u32 tHeroTableRef::fTableKind(const Ekr::tStringPtr& name) noexcept
{
    const auto& names = fNames();
    for (Ekr::u32 kind = 0; kind < std::size(names); ++kind)
    {
        if (names[kind] == name)
        {
            return kind;
        }
    }
    return cWaveUnits;
}

Ekr::tStringPtr tHeroTableRef::fTableName(Ekr::u32 kind) noexcept
{
    // The bound is 11, not the array's 12, so position 11 takes the second branch; its entry is
    // the null handle too, and the answer is the same. The bound also keeps larger positions from
    // reading past the array.
    return kind < cItemTableCount ? fNames()[kind] : Ekr::tStringPtr();
}

const Ekr::lip::tDataTableFile* tHeroTableRef::fFile() const
{
    if (!mFile)
    {
        return nullptr;
    }
    // The wait comes before the file is asked for, so a caller never mistakes a file that is still
    // loading for one that is absent. The calling thread stalls here until loading ends.
    if (mFile->fIsLoading())
    {
        mFile->fBlockUntilLoaded();
    }
    return mFile->fFileAs<Ekr::lip::tDataTableFile>(Ekr::Rtti::FixedId::tDataTableFile);
}

const Ekr::lip::tDataTable* tHeroTableRef::fTable(Ekr::u32 kind) const
{
    const Ekr::lip::tDataTableFile* const file = fFile();
    // The position is compared while still unsigned, before the cast, so a file with fewer tables
    // than the fixed positions gives null instead of an index out of range.
    return file != nullptr && kind < file->fTableCount() ? file->fTable(static_cast<Ekr::s32>(kind))
                                                         : nullptr;
}

const Ekr::lip::tDataTable* tHeroTableRef::fFindTable(const Ekr::tStringPtr& name) const
{
    const Ekr::lip::tDataTableFile* const file = fFile();
    return file != nullptr ? file->fFindTable(name) : nullptr;
}

// The one bounds check behind the static cell readers. The result is a whole column, not one cell,
// so the caller must read it with the same row that was checked here. Since the row is unsigned, a
// row of -1 cast to u32 is past the end and gives null.
const Ekr::lip::tDataTableCellArray* tHeroTableRef::fCells(const Ekr::lip::tDataTable* table, Ekr::u32 row,
                                                           Ekr::u32 column)
{
    if (table == nullptr || row >= table->fRowCount() || column >= table->fColCount())
    {
        return nullptr;
    }
    return table->fColumn(static_cast<Ekr::s32>(column));
}

Ekr::tStringPtr tHeroTableRef::fCellText(const Ekr::lip::tDataTable* table, Ekr::u32 row, Ekr::u32 column)
{
    const Ekr::lip::tDataTableCellArray* const cells = fCells(table, row, column);
    return cells != nullptr ? cells->fReadStringPtr(row) : Ekr::tStringPtr();
}

Ekr::tStringPtr tHeroTableRef::fCellRowKey(const Ekr::lip::tDataTable* table, Ekr::u32 row, Ekr::u32 column)
{
    const Ekr::lip::tDataTableCellArray* const cells = fCells(table, row, column);
    Ekr::tDataTableForeignKey key;
    // The cell holds a reference to a row, and its row key is taken as the name. A cell that does
    // not read as a reference gives the null handle, just as a missing one does.
    return cells != nullptr && cells->fReadAs(row, key) ? key.RowKey : Ekr::tStringPtr();
}

Ekr::tFilePathPtr tHeroTableRef::fCellPath(const Ekr::lip::tDataTable* table, Ekr::u32 row, Ekr::u32 column)
{
    const Ekr::lip::tDataTableCellArray* const cells = fCells(table, row, column);
    return cells != nullptr ? cells->fReadFilePathPtr(row) : Ekr::tFilePathPtr();
}

Ekr::u32 tHeroTableRef::fCellU32(const Ekr::lip::tDataTable* table, Ekr::u32 row, Ekr::u32 column)
{
    const Ekr::lip::tDataTableCellArray* const cells = fCells(table, row, column);
    return cells != nullptr ? cells->fReadU32(row) : 0u;
}

Ekr::f32 tHeroTableRef::fCellF32(const Ekr::lip::tDataTable* table, Ekr::u32 row, Ekr::u32 column)
{
    const Ekr::lip::tDataTableCellArray* const cells = fCells(table, row, column);
    return cells != nullptr ? cells->fReadF32(row) : 0.0f;
}

// Unpacks a list cell into string handles made from the items' ids, keeping the cell's order and
// any repeated names. A cell that does not read as a list gives an empty vector.
std::vector<Ekr::tStringPtr> tHeroTableRef::fCellList(const Ekr::lip::tDataTable* table, Ekr::u32 row,
                                                      Ekr::u32 column)
{
    const Ekr::lip::tDataTableCellArray* const cells = fCells(table, row, column);
    Ekr::tDataTableList<Ekr::lip::Str> items;
    std::vector<Ekr::tStringPtr> names;
    if (cells != nullptr && cells->fReadAs(row, items))
    {
        names.reserve(items.mCount);
        for (const Ekr::lip::Str& item : items)
        {
            names.push_back(Ekr::tStringPtr::fShareId(item.fId()));
        }
    }
    return names;
}

// This and the next four readers look the table up anew on each call, so a loop over many cells
// does better to fetch the table once and use the static readers, as the enumerations below do.
Ekr::tStringPtr tHeroTableRef::fText(Ekr::u32 kind, Ekr::u32 row, Ekr::u32 column) const
{
    return fCellText(fTable(kind), row, column);
}

Ekr::tFilePathPtr tHeroTableRef::fPath(Ekr::u32 kind, Ekr::u32 row, Ekr::u32 column) const
{
    return fCellPath(fTable(kind), row, column);
}

Ekr::u32 tHeroTableRef::fU32(Ekr::u32 kind, Ekr::u32 row, Ekr::u32 column) const
{
    return fCellU32(fTable(kind), row, column);
}

Ekr::f32 tHeroTableRef::fF32(Ekr::u32 kind, Ekr::u32 row, Ekr::u32 column) const
{
    return fCellF32(fTable(kind), row, column);
}

std::vector<Ekr::tStringPtr> tHeroTableRef::fList(Ekr::u32 kind, Ekr::u32 row, Ekr::u32 column) const
{
    return fCellList(fTable(kind), row, column);
}

// The three lists stand side by side, so the kind is an offset: kind 2 reads column 7. Without the
// check, kind 3 would read column 8 as if it were an upgrade list.
std::vector<Ekr::tStringPtr> tHeroTableRef::fTurretUpgradeList(Ekr::u32 kind, Ekr::u32 turretRow) const
{
    // "HealthUpgrades", "DamageUpgrades", "RangeUpgrades" stand at 5, 6 and 7.
    return kind < 3 ? fList(cTurrets, turretRow, 5 + kind) : std::vector<Ekr::tStringPtr>();
}

std::vector<Ekr::tStringPtr> tHeroTableRef::fUpgradeTableKeys(Ekr::u32 upgradeRow) const
{
    return fList(cTurretUpgrades, upgradeRow, 13);
}

namespace
{
// The item of an upgrade row: its scene and attach point at their columns, slot 0.
tHeroTableRef::tEquipmentPlacement fPlacement(const Ekr::lip::tDataTable* table, Ekr::s32 row,
                                              Ekr::u32 sceneColumn, Ekr::u32 attachColumn)
{
    tHeroTableRef::tEquipmentPlacement placement;
    // The row is signed because it comes from a name lookup; callers pass one already known to be
    // in the table, which makes the cast to unsigned harmless. The slot keeps its default of 0
    // here.
    placement.mAttachPoint = tHeroTableRef::fCellText(table, static_cast<Ekr::u32>(row), attachColumn);
    placement.mScene = tHeroTableRef::fCellPath(table, static_cast<Ekr::u32>(row), sceneColumn);
    placement.mRow = row;
    return placement;
}

// Appends to the given vector instead of returning a new one, so several lists can be gathered in
// order. A row that is found gives a placement even when its scene cell is empty; names that are
// empty or unknown are skipped, as are all names when the table is null.
void fPlaceNamed(const Ekr::lip::tDataTable* table, const std::vector<Ekr::tStringPtr>& names,
                 Ekr::u32 sceneColumn, Ekr::u32 attachColumn,
                 std::vector<tHeroTableRef::tEquipmentPlacement>& placements)
{
    for (const Ekr::tStringPtr& name : names)
    {
        const Ekr::s32 row = table != nullptr && !name.fEmpty() ? table->fRowIndex(name) : -1;
        if (row >= 0)
        {
            placements.push_back(fPlacement(table, row, sceneColumn, attachColumn));
        }
    }
}
} // namespace

std::vector<tHeroTableRef::tEquipmentPlacement>
tHeroTableRef::fTurretUpgradePlacements(Ekr::u32 turretRow) const
{
    std::vector<tEquipmentPlacement> placements;
    for (Ekr::u32 kind = 0; kind < 3; ++kind)
    {
        // Scenes stand in column 5 and attach points in column 10 of the turret upgrades. These
        // placements keep slot 0; fTurretUpgradePlacement is the one that reads the slot.
        fPlaceNamed(fTable(cTurretUpgrades), fTurretUpgradeList(kind, turretRow), 5, 10, placements);
    }
    return placements;
}

std::vector<tHeroTableRef::tEquipmentPlacement>
tHeroTableRef::fVehicleUpgradePlacements(Ekr::u32 vehicleRow) const
{
    std::vector<tEquipmentPlacement> placements;
    // Vehicle upgrades have their own layout: the scene in column 2 and the attach point in column
    // 5, where a turret upgrade has its scene.
    fPlaceNamed(fTable(cVehicleUpgrades), fVehicleUpgradeList(vehicleRow), 2, 5, placements);
    return placements;
}

tHeroTableRef::tEquipmentPlacement tHeroTableRef::fTurretUpgradePlacement(Ekr::u32 upgradeRow) const
{
    const Ekr::lip::tDataTable* const upgrades = fTable(cTurretUpgrades);
    // Checked here although the cell readers check too, because fPlacement stores the row it is
    // given. The default placement has row -1 and no scene, which makes fApplyTurretUpgrade return
    // without touching the manager.
    if (upgrades == nullptr || upgradeRow >= upgrades->fRowCount())
    {
        return {};
    }
    tEquipmentPlacement placement = fPlacement(upgrades, static_cast<Ekr::s32>(upgradeRow), 5, 10);
    // A non-zero slot lets fApplyTurretUpgrade find the item already in that slot and replace it,
    // where slot 0 leads to a further item being added.
    placement.mSlot = static_cast<Ekr::s32>(fCellU32(upgrades, upgradeRow, 6));
    return placement;
}

// The four cost readers go to the global hero table at mRow, not to this hero's file, so they do
// not wait for that file and they follow whichever table is set there now.
Ekr::u32 tHeroTableRef::fActionMeterVehicleCost(bool multiplayer) const
{
    return tHeroTable::fInstance().fU32(
        multiplayer ? tHeroTable::cActionMeterVehicleCostMulti : tHeroTable::cActionMeterVehicleCost, mRow);
}

Ekr::u32 tHeroTableRef::fActionMeterBarrageCost(bool multiplayer) const
{
    return tHeroTable::fInstance().fU32(
        multiplayer ? tHeroTable::cActionMeterBarrageCostMulti : tHeroTable::cActionMeterBarrageCost, mRow);
}

Ekr::u32 tHeroTableRef::fActionMeterBossCost(bool multiplayer) const
{
    return tHeroTable::fInstance().fU32(
        multiplayer ? tHeroTable::cActionMeterBossCostMulti : tHeroTable::cActionMeterBossCost, mRow);
}

Ekr::u32 tHeroTableRef::fActionMeterHeroCost(bool multiplayer) const
{
    return tHeroTable::fInstance().fU32(
        multiplayer ? tHeroTable::cActionMeterHeroCostMulti : tHeroTable::cActionMeterHeroCost, mRow);
}
namespace
{
// Counts a null table as zero rows, so the loops below need no null check of their own.
Ekr::u32 fRowsOf(const Ekr::lip::tDataTable* table) noexcept
{
    return table != nullptr ? table->fRowCount() : 0u;
}
// A name's row in a table as the cell readers take it: past every row when absent.
Ekr::u32 fRowOf(const Ekr::lip::tDataTable* table, const Ekr::tStringPtr& name) noexcept
{
    const Ekr::s32 row = table != nullptr && !name.fEmpty() ? table->fRowIndex(name) : -1;
    // The value ~0u is 4294967295, the largest u32, so no row count exceeds it and fCells turns it
    // down. A name that is not found therefore reads as empty cells.
    return row >= 0 ? static_cast<Ekr::u32>(row) : ~0u;
}
} // namespace

// Walks the hero's row and tables and passes each path on as it is found, without removing
// duplicates: a unit used by two waves is reported twice. The callback must therefore accept
// repeats as well as null paths.
void tHeroTableRef::fEnumerateGameResources(const tUnitPaths& units, const tResourceCallback& add) const
{
    tHeroTable& heroes = tHeroTable::fInstance();
    const Ekr::tStringPtr country = heroes.fText(tHeroTable::cCountry, mRow);
    add(units.fScene(heroes.fText(tHeroTable::cUnitID, mRow), country));
    add(heroes.fPathCell(tHeroTable::cSetupFunctions, mRow));
    add(heroes.fPathCell(tHeroTable::cGoalBoxIcon, mRow));

    for (Ekr::u32 kind = cEquipment0; kind <= cEquipment2; ++kind)
    {
        const Ekr::lip::tDataTable* const table = fTable(kind);
        for (Ekr::u32 row = 0; row < fRowsOf(table); ++row)
        {
            add(fCellPath(table, row, 2));
        }
    }
    for (Ekr::u32 kind = cPerks0; kind <= cPerks2; ++kind)
    {
        const Ekr::lip::tDataTable* const table = fTable(kind);
        for (Ekr::u32 row = 0; row < fRowsOf(table); ++row)
        {
            add(fCellPath(table, row, 9));
        }
    }
    add(heroes.fPathCell(tHeroTable::cVehicleDeliveryBoxPath, mRow));
    add(heroes.fPathCell(tHeroTable::cHeroDeliveryBoxPath, mRow));
    add(heroes.fPathCell(tHeroTable::cBossDeliveryBoxPath, mRow));

    const Ekr::lip::tDataTable* const turrets = fTable(cTurrets);
    const Ekr::lip::tDataTable* const turretUpgrades = fTable(cTurretUpgrades);
    const Ekr::lip::tDataTable* const upgradeRows = units.fUpgrades();
    for (Ekr::u32 row = 0; row < fRowsOf(turrets); ++row)
    {
        const Ekr::tStringPtr unit = fCellText(turrets, row, 2);
        add(units.fScene(unit, country));
        add(units.fWaveIcon(unit, country));
        // Turrets report icon kinds 3 and 4, while vehicles and wave units below report kind 3
        // alone.
        add(units.fIcon(unit, country, 3));
        add(units.fIcon(unit, country, 4));
        for (Ekr::u32 kind = 0; kind < 3; ++kind)
        {
            for (const Ekr::tStringPtr& name : fTurretUpgradeList(kind, row))
            {
                // An upgrade name without a row still reports one null path for its scene, and its
                // key list is then empty, so the inner loop does not run.
                const Ekr::u32 upgrade = fRowOf(turretUpgrades, name);
                add(fCellPath(turretUpgrades, upgrade, 5));
                for (const Ekr::tStringPtr& key : fCellList(turretUpgrades, upgrade, 13))
                {
                    // Follows a second link: the key names a row in the shared upgrades table,
                    // whose column 36 holds a further path. Empty results are dropped here, unlike
                    // the direct cells around it.
                    const Ekr::tFilePathPtr child = fCellPath(upgradeRows, fRowOf(upgradeRows, key), 36);
                    if (!child.fEmpty())
                    {
                        add(child);
                    }
                }
            }
        }
    }

    const Ekr::lip::tDataTable* const vehicles = fTable(cVehicles);
    const Ekr::lip::tDataTable* const vehicleUpgrades = fTable(cVehicleUpgrades);
    for (Ekr::u32 row = 0; row < fRowsOf(vehicles); ++row)
    {
        const Ekr::tStringPtr unit = fCellText(vehicles, row, 2);
        add(units.fScene(unit, country));
        add(units.fWaveIcon(unit, country));
        add(units.fIcon(unit, country, 3));
        for (const Ekr::tStringPtr& name : fVehicleUpgradeList(row))
        {
            add(fCellPath(vehicleUpgrades, fRowOf(vehicleUpgrades, name), 2));
        }
    }

    const Ekr::lip::tDataTable* const waves = fTable(cWaves);
    for (Ekr::u32 row = 0; row < fRowsOf(waves); ++row)
    {
        add(fCellPath(waves, row, 12));
        add(fCellPath(waves, row, 13));
        // The wave's row name is also the name of the table listing its units, so this lookup goes
        // by name, not position. A wave without such a table adds just its two own paths.
        const Ekr::lip::tDataTable* const groups = fFindTable(waves->fRowName(row));
        for (Ekr::u32 group = 0; group < fRowsOf(groups); ++group)
        {
            // The row name is itself the unit's id. An empty one skips the whole row, including
            // its captain in column 0.
            const Ekr::tStringPtr unit = groups->fRowName(group);
            if (unit.fEmpty())
            {
                continue;
            }
            add(units.fScene(unit, country));
            add(units.fWaveIcon(unit, country));
            add(units.fIcon(unit, country, 3));
            const Ekr::tStringPtr captain = fCellText(groups, group, 0);
            if (!captain.fEmpty())
            {
                add(units.fScene(captain, country));
            }
        }
    }
    add(heroes.fPathCell(tHeroTable::cBaseClockSmall, mRow));
    add(heroes.fPathCell(tHeroTable::cBaseClockLarge, mRow));

    // A barrage whose effect names no row ends the list here.
    const Ekr::lip::tDataTable* const barrages = fTable(cPerks0);
    for (Ekr::u32 row = 0; row < fRowsOf(barrages); ++row)
    {
        Ekr::tFilePathPtr effect;
        if (!units.fBarrageEffect(barrages->fRowName(row), effect))
        {
            // Leaves the whole function, not just the loop, so the later barrages and the
            // country's scene assets are not reported either. Paths passed on before this point
            // stand.
            return;
        }
        add(effect);
    }
    units.fSceneAssets(country, add);
}

// The six images from the hero's row are reported whatever the mask, so a mask of 0 gives exactly
// those six calls. The tables follow in position order, not in the order of the mask's bits.
void tHeroTableRef::fEnumerateFrontEndResources(Ekr::u32 mask, const tUnitPaths& units,
                                                const tResourceCallback& add) const
{
    tHeroTable& heroes = tHeroTable::fInstance();
    const Ekr::tStringPtr country = heroes.fText(tHeroTable::cCountry, mRow);
    for (const tHeroTable::tColumn column :
         {tHeroTable::cEkrml, tHeroTable::cPreviewIcon, tHeroTable::cMainMenuPreviewIconA,
          tHeroTable::cMainMenuPreviewIconB, tHeroTable::cTabIcon, tHeroTable::cRewardIcon})
    {
        add(heroes.fPathCell(column, mRow));
    }
    // The bit of each table 0 to 9, and the cells of a row it reports.
    constexpr Ekr::u32 cBits[] = {0, 0, 0, 1, 1, 1, 2, 3, 4, 5};
    // Stops at vehicles, position 9, the last entry of cBits; going further would need another
    // entry there. Vehicle upgrades and requirements are thus outside the mask.
    for (Ekr::u32 kind = cPerks0; kind <= cVehicles; ++kind)
    {
        // Several tables share a bit: mask 5 has bits 0 and 2 set, which lets through the three
        // perk tables and the turrets, positions 0, 1, 2 and 6.
        if ((mask & (1u << cBits[kind])) == 0)
        {
            continue;
        }
        const Ekr::lip::tDataTable* const table = fTable(kind);
        for (Ekr::u32 row = 0; row < fRowsOf(table); ++row)
        {
            switch (kind)
            {
                case cPerks0:
                case cPerks1:
                case cPerks2:
                    add(fCellPath(table, row, 3));
                    add(fCellPath(table, row, 8));
                    break;
                case cEquipment0:
                case cEquipment1:
                case cEquipment2:
                    add(fCellPath(table, row, 7));
                    add(fCellPath(table, row, 3));
                    break;
                case cTurrets:
                    add(units.fPreview(fCellText(table, row, 2), country));
                    add(units.fScene(fCellText(table, row, 2), country));
                    break;
                case cTurretUpgrades:
                    for (const Ekr::u32 column : {4u, 14u, 20u, 21u})
                    {
                        add(fCellPath(table, row, column));
                    }
                    break;
                case cWaves:
                    // Column 0 of a wave refers to a row, and that row's name is passed as the
                    // unit id. Turrets and vehicles hold their unit id as plain text in column 2.
                    add(units.fPreview(fCellRowKey(table, row, 0), country));
                    add(fCellPath(table, row, 2));
                    break;
                // Vehicles are the one kind in the loop's range without a case of its own. A table
                // added to the range would land here and be read with the vehicle columns.
                default:
                    add(fCellPath(table, row, 3));
                    add(fCellPath(table, row, 8));
                    add(units.fScene(fCellText(table, row, 2), country));
                    add(units.fPreview(fCellText(table, row, 2), country));
                    break;
            }
        }
    }
}
} // namespace Gav

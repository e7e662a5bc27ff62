#include "game/uidata/tHeroTableRef.hpp"

#include "engine/resource/depot/tResource.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"
#include "engine/rtti/FixedClassIds.hpp"
#include "game/uidata/tHeroTable.hpp"

namespace Gav
{
namespace
{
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
    return kind < cItemTableCount ? fNames()[kind] : Ekr::tStringPtr();
}

const Ekr::lip::tDataTableFile* tHeroTableRef::fFile() const
{
    if (!mFile)
    {
        return nullptr;
    }
    if (mFile->fIsLoading())
    {
        mFile->fBlockUntilLoaded();
    }
    return mFile->fFileAs<Ekr::lip::tDataTableFile>(Ekr::Rtti::FixedId::tDataTableFile);
}

const Ekr::lip::tDataTable* tHeroTableRef::fTable(Ekr::u32 kind) const
{
    const Ekr::lip::tDataTableFile* const file = fFile();
    return file != nullptr && kind < file->fTableCount() ? file->fTable(static_cast<Ekr::s32>(kind)) : nullptr;
}

const Ekr::lip::tDataTable* tHeroTableRef::fFindTable(const Ekr::tStringPtr& name) const
{
    const Ekr::lip::tDataTableFile* const file = fFile();
    return file != nullptr ? file->fFindTable(name) : nullptr;
}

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
tHeroTableRef::tEquipmentPlacement fPlacement(const Ekr::lip::tDataTable* table, Ekr::s32 row, Ekr::u32 sceneColumn,
                                              Ekr::u32 attachColumn)
{
    tHeroTableRef::tEquipmentPlacement placement;
    placement.mAttachPoint = tHeroTableRef::fCellText(table, static_cast<Ekr::u32>(row), attachColumn);
    placement.mScene = tHeroTableRef::fCellPath(table, static_cast<Ekr::u32>(row), sceneColumn);
    placement.mRow = row;
    return placement;
}

void fPlaceNamed(const Ekr::lip::tDataTable* table, const std::vector<Ekr::tStringPtr>& names, Ekr::u32 sceneColumn,
                 Ekr::u32 attachColumn, std::vector<tHeroTableRef::tEquipmentPlacement>& placements)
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

std::vector<tHeroTableRef::tEquipmentPlacement> tHeroTableRef::fTurretUpgradePlacements(Ekr::u32 turretRow) const
{
    std::vector<tEquipmentPlacement> placements;
    for (Ekr::u32 kind = 0; kind < 3; ++kind)
    {
        fPlaceNamed(fTable(cTurretUpgrades), fTurretUpgradeList(kind, turretRow), 5, 10, placements);
    }
    return placements;
}

std::vector<tHeroTableRef::tEquipmentPlacement> tHeroTableRef::fVehicleUpgradePlacements(Ekr::u32 vehicleRow) const
{
    std::vector<tEquipmentPlacement> placements;
    fPlaceNamed(fTable(cVehicleUpgrades), fVehicleUpgradeList(vehicleRow), 2, 5, placements);
    return placements;
}

tHeroTableRef::tEquipmentPlacement tHeroTableRef::fTurretUpgradePlacement(Ekr::u32 upgradeRow) const
{
    const Ekr::lip::tDataTable* const upgrades = fTable(cTurretUpgrades);
    if (upgrades == nullptr || upgradeRow >= upgrades->fRowCount())
    {
        return {};
    }
    tEquipmentPlacement placement = fPlacement(upgrades, static_cast<Ekr::s32>(upgradeRow), 5, 10);
    placement.mSlot = static_cast<Ekr::s32>(fCellU32(upgrades, upgradeRow, 6));
    return placement;
}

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
} // namespace Gav

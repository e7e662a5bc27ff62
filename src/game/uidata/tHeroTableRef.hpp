#pragma once

// A hero of the hero table with its own data file: the file (its perk, equipment, turret,
// wave and vehicle tables and one table per wave, addressed by position) and the hero's row in
// the hero table. The game's UI data store keeps one per hero under the hero's key.

#include "engine/base/core/Types.hpp"
#include "engine/base/files/tFilePathPtr.hpp"
#include "engine/base/text/tStringPtr.hpp"
#include "engine/resource/depot/tResource.hpp"

#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

namespace Ekr::lip
{
struct tDataTable;
struct tDataTableCellArray;
struct tDataTableFile;
} // namespace Ekr::lip

namespace Gav
{
class tHeroTableRef
{
public:
    // The fixed positions of the file's first twelve tables: three perk tables, three
    // equipment tables, turrets, turret upgrades, waves, vehicles, vehicle upgrades and the
    // requirements; the tables of the waves' units follow.
    enum eTableKind : Ekr::u32
    {
        cPerks0,
        cPerks1,
        cPerks2,
        cEquipment0,
        cEquipment1,
        cEquipment2,
        cTurrets,
        cTurretUpgrades,
        cWaves,
        cVehicles,
        cVehicleUpgrades,
        cRequirements,
        cWaveUnits,
    };

    tHeroTableRef() = default;
    tHeroTableRef(Ekr::tResourcePtr file, Ekr::s32 row) : mFile(std::move(file)), mRow(row) {}

    // The position of a table by its name ("p0" ... "vu", the null name for the requirements);
    // any other name is a wave's units (12).
    static Ekr::u32 fTableKind(const Ekr::tStringPtr& name) noexcept;
    // The name of the table at a position 0 to 10 ("p0" ... "vu"); the null name for another.
    static Ekr::tStringPtr fTableName(Ekr::u32 kind) noexcept;
    // The item tables: the first eleven positions.
    static constexpr Ekr::u32 cItemTableCount = 11;

    const Ekr::tResourcePtr& fResource() const noexcept { return mFile; }
    // The loaded file, waited for when it is still loading; null when it failed or is none.
    const Ekr::lip::tDataTableFile* fFile() const;
    Ekr::s32 fRow() const noexcept { return mRow; }

    // The table of the file at a fixed position (`eTableKind`), or by name; null without it.
    const Ekr::lip::tDataTable* fTable(Ekr::u32 kind) const;
    const Ekr::lip::tDataTable* fFindTable(const Ekr::tStringPtr& name) const;

    // Cells of the item tables, read by column position; a column the table lacks, or a row
    // or table that is not there, gives the empty value (null, 0, 0.0, an empty list).
    // Turret upgrades of kind 0 health, 1 damage, 2 range: row names in "tu".
    std::vector<Ekr::tStringPtr> fTurretUpgradeList(Ekr::u32 kind, Ekr::u32 turretRow) const;
    // The "UpgradeTableKey" rows of "DataTables/Upgrades.tab" a turret upgrade names.
    std::vector<Ekr::tStringPtr> fUpgradeTableKeys(Ekr::u32 upgradeRow) const;
    Ekr::tStringPtr fReadColumn2(Ekr::u32 turretRow) const { return fText(cTurrets, turretRow, 2); }
    Ekr::u32 fTurretCost(Ekr::u32 turretRow) const { return fU32(cTurrets, turretRow, 3); }
    Ekr::tStringPtr fTurretShotStat(Ekr::u32 turretRow) const { return fText(cTurrets, turretRow, 16); }
    Ekr::tStringPtr fVehicleUnitId(Ekr::u32 vehicleRow) const { return fText(cVehicles, vehicleRow, 2); }
    Ekr::u32 fVehicleCost(Ekr::u32 vehicleRow) const { return fU32(cVehicles, vehicleRow, 4); }
    std::vector<Ekr::tStringPtr> fVehicleUpgradeList(Ekr::u32 vehicleRow) const { return fList(cVehicles, vehicleRow, 6); }
    bool fWaveAutoLaunch(Ekr::u32 waveRow) const { return fU32(cWaves, waveRow, 3) != 0; }
    Ekr::u32 fWaveCost(Ekr::u32 waveRow) const { return fU32(cWaves, waveRow, 4); }
    Ekr::u32 fWaveUpgradeCost(Ekr::u32 waveRow) const { return fU32(cWaves, waveRow, 5); }
    Ekr::u32 fWaveSpawnIncrement(Ekr::u32 waveRow) const { return fU32(cWaves, waveRow, 7); }
    Ekr::f32 fWaveHealthIncrement(Ekr::u32 waveRow) const { return fF32(cWaves, waveRow, 8); }
    Ekr::f32 fWaveDamageIncrement(Ekr::u32 waveRow) const { return fF32(cWaves, waveRow, 9); }
    Ekr::f32 fWaveSpeedIncrement(Ekr::u32 waveRow) const { return fF32(cWaves, waveRow, 10); }
    Ekr::tFilePathPtr fWaveActionMenuIcon(Ekr::u32 waveRow) const { return fPath(cWaves, waveRow, 13); }
    Ekr::tStringPtr fWaveName(Ekr::u32 waveRow) const { return fText(cWaves, waveRow, 0); }

    // An equipment item as the unit's equipment manager takes it: the scene spawned on the
    // attach point, the item's row in its table and its slot (0 for none).
    struct tEquipmentPlacement
    {
        Ekr::tStringPtr mAttachPoint;
        Ekr::tFilePathPtr mScene;
        Ekr::s32 mRow = -1;
        Ekr::s32 mSlot = 0;
    };
    // A turret's upgrades, health, damage and range in list order; a vehicle's upgrades in list
    // order. A name without a row in its upgrade table places nothing.
    std::vector<tEquipmentPlacement> fTurretUpgradePlacements(Ekr::u32 turretRow) const;
    std::vector<tEquipmentPlacement> fVehicleUpgradePlacements(Ekr::u32 vehicleRow) const;
    // One turret upgrade ("tu" row) with its attachment slot.
    tEquipmentPlacement fTurretUpgradePlacement(Ekr::u32 upgradeRow) const;

    // The managers are the unit's `EquipmentManager`: anything with `fReserve`, `fAddItem`,
    // `fItem`, `fItemCount` and `fSetItem`.
    template <typename tManager>
    void fAddTurretUpgrades(tManager& manager, Ekr::u32 turretRow) const
    {
        manager.fReserve(3);
        for (const tEquipmentPlacement& placement : fTurretUpgradePlacements(turretRow))
        {
            manager.fAddItem(fItemOf<tManager>(placement));
        }
    }
    // An upgrade without scene or attach point does nothing; one whose non-zero slot an item
    // already holds replaces that item's scene and row; any other is added.
    template <typename tManager>
    void fApplyTurretUpgrade(tManager& manager, Ekr::u32 upgradeRow) const
    {
        const tEquipmentPlacement placement = fTurretUpgradePlacement(upgradeRow);
        if (placement.mScene.fEmpty() || placement.mAttachPoint.fEmpty())
        {
            return;
        }
        if (placement.mSlot != 0)
        {
            for (Ekr::u32 i = 0; i < manager.fItemCount(); ++i)
            {
                if (manager.fItem(i)->mTable == placement.mSlot)
                {
                    manager.fSetItem(i, placement.mScene, placement.mRow);
                    return;
                }
            }
        }
        manager.fAddItem(fItemOf<tManager>(placement));
    }
    template <typename tManager>
    void fAddVehicleUpgrades(tManager& manager, Ekr::u32 vehicleRow) const
    {
        const std::vector<tEquipmentPlacement> placements = fVehicleUpgradePlacements(vehicleRow);
        manager.fReserve(static_cast<Ekr::u32>(placements.size()));
        for (const tEquipmentPlacement& placement : placements)
        {
            manager.fAddItem(fItemOf<tManager>(placement));
        }
    }
    // The manager's item for a placement.
    template <typename tManager>
    static auto fItemOf(const tEquipmentPlacement& placement)
    {
        std::remove_cvref_t<decltype(*std::declval<tManager&>().fItem(0u))> item;
        item.mAnchorName = placement.mAttachPoint;
        item.mItem = placement.mScene;
        item.mRow = placement.mRow;
        item.mTable = placement.mSlot;
        return item;
    }

    // Preloading: what the game knows of the units, upgrades, barrages and scene assets a
    // hero's files name.
    class tUnitPaths
    {
    public:
        virtual ~tUnitPaths() = default;
        // A unit of a country's unit table: its scene, wave icon, icon of a kind and preview.
        virtual Ekr::tFilePathPtr fScene(const Ekr::tStringPtr& unitId, const Ekr::tStringPtr& country) const = 0;
        virtual Ekr::tFilePathPtr fWaveIcon(const Ekr::tStringPtr& unitId, const Ekr::tStringPtr& country) const = 0;
        virtual Ekr::tFilePathPtr fIcon(const Ekr::tStringPtr& unitId, const Ekr::tStringPtr& country,
                                        Ekr::u32 kind) const = 0;
        virtual Ekr::tFilePathPtr fPreview(const Ekr::tStringPtr& unitId, const Ekr::tStringPtr& country) const = 0;
        // Table 0 of "DataTables/Upgrades.tab"; null without it.
        virtual const Ekr::lip::tDataTable* fUpgrades() const = 0;
        // The barrage effect of the barrage of a perk row's name: false when the barrage's
        // effect reference names no row.
        virtual bool fBarrageEffect(const Ekr::tStringPtr& perkRow, Ekr::tFilePathPtr& path) const = 0;
        // The scene assets of a country.
        virtual void fSceneAssets(const Ekr::tStringPtr& country,
                                  const std::function<void(const Ekr::tFilePathPtr&)>& add) const = 0;
    };
    using tResourceCallback = std::function<void(const Ekr::tFilePathPtr&)>;
    // Every file the hero needs in play, in a fixed order; a cell naming nothing is reported
    // as the null path.
    void fEnumerateGameResources(const tUnitPaths& units, const tResourceCallback& add) const;
    // The files the front end shows for the hero, then for the tables whose bit of the mask is
    // set (bit 0 perks, 1 equipment, 2 turrets, 3 turret upgrades, 4 waves, 5 vehicles) theirs.
    void fEnumerateFrontEndResources(Ekr::u32 mask, const tUnitPaths& units, const tResourceCallback& add) const;

    // The hero row's action-meter costs in the hero table, the "...Multi" ones in multiplayer.
    Ekr::u32 fActionMeterVehicleCost(bool multiplayer) const;
    Ekr::u32 fActionMeterBarrageCost(bool multiplayer) const;
    Ekr::u32 fActionMeterBossCost(bool multiplayer) const;
    Ekr::u32 fActionMeterHeroCost(bool multiplayer) const;

    // One cell of a table by row and column position; the empty value without the table, row
    // or column. Row references read as the name of the row they name.
    static Ekr::tStringPtr fCellText(const Ekr::lip::tDataTable* table, Ekr::u32 row, Ekr::u32 column);
    static Ekr::tStringPtr fCellRowKey(const Ekr::lip::tDataTable* table, Ekr::u32 row, Ekr::u32 column);
    static Ekr::tFilePathPtr fCellPath(const Ekr::lip::tDataTable* table, Ekr::u32 row, Ekr::u32 column);
    static Ekr::u32 fCellU32(const Ekr::lip::tDataTable* table, Ekr::u32 row, Ekr::u32 column);
    static Ekr::f32 fCellF32(const Ekr::lip::tDataTable* table, Ekr::u32 row, Ekr::u32 column);
    static std::vector<Ekr::tStringPtr> fCellList(const Ekr::lip::tDataTable* table, Ekr::u32 row, Ekr::u32 column);

    // One cell of a table at a position, by kind.
    Ekr::tStringPtr fText(Ekr::u32 kind, Ekr::u32 row, Ekr::u32 column) const;
    Ekr::tFilePathPtr fPath(Ekr::u32 kind, Ekr::u32 row, Ekr::u32 column) const;
    Ekr::u32 fU32(Ekr::u32 kind, Ekr::u32 row, Ekr::u32 column) const;
    Ekr::f32 fF32(Ekr::u32 kind, Ekr::u32 row, Ekr::u32 column) const;
    std::vector<Ekr::tStringPtr> fList(Ekr::u32 kind, Ekr::u32 row, Ekr::u32 column) const;

private:
    // The cells of a column while the table has it and the row, else null.
    static const Ekr::lip::tDataTableCellArray* fCells(const Ekr::lip::tDataTable* table, Ekr::u32 row,
                                                       Ekr::u32 column);

    Ekr::tResourcePtr mFile;
    Ekr::s32 mRow = -1;
};
} // namespace Gav

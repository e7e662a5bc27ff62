/*
 * Turns names and row or column numbers into single table cells, checking the bounds before a
 * value is read. An item's UI value takes two steps: the fixed list gives its column number, then
 * the cell is read from whatever table the caller holds. Unit values start from the row's name
 * instead, and the integer form ends in the same checked read as the items.
 */
#include "game/uidata/PlayerTableAccessors.hpp"

#include "engine/base/text/tStringPtr.hpp"
#include "engine/resource/tables/tDataTableFile.hpp"

namespace Gav::PlayerTableAccessors
{
namespace
{
// One registered pair of list and UI name with its column; the pair together is the key, as
// "tokenCost" occurs under several lists.
struct tItemColumn
{
    std::string_view mItem;
    std::string_view mUiName;
    Ekr::s32 mColumn;
};

// The vehicle list registers its token cost as "tokenConst".
constexpr tItemColumn cItemColumns[] = {
    {"HeroEquip", "tokenCost", 5},
    {"HeroPerks", "tokenCost", 5},
    {"HeroWaves", "tokenCost", 6},
    {"Turret", "tokenCost", 4},
    {"Turret", "displayRange", 12},
    {"Turret", "displayAccuracy", 13},
    {"Turret", "displayHitpoints", 14},
    {"Turret", "displayDamage", 15},
    {"TurretUpgrades", "tokenCost", 9},
    {"TurretUpgrades", "displayRange", 16},
    {"TurretUpgrades", "displayAccuracy", 17},
    {"TurretUpgrades", "displayHitpoints", 18},
    {"TurretUpgrades", "displayDamage", 19},
    {"Vehicle", "tokenConst", 5},
    {"VehicleUpgrades", "tokenCost", 4},
};
} // namespace

// Both names must match exactly: "Turret" with "displayRange" gives 12, "Vehicle" with "tokenCost"
// gives -1.
Ekr::s32 fItemColumn(std::string_view item, std::string_view uiName) noexcept
{
    for (const tItemColumn& column : cItemColumns)
    {
        if (column.mItem == item && column.mUiName == uiName)
        {
            return column.mColumn;
        }
    }
    return -1;
}

std::optional<Ekr::s32> fReadItemValue(const Ekr::lip::tDataTable& table, Ekr::u32 row, Ekr::u32 column)
{
    // A -1 from fItemColumn cast to u32 becomes 4294967295 and fails here, so an unknown name also
    // reads as nothing.
    if (column >= table.fColCount() || row >= table.fRowCount())
    {
        return std::nullopt;
    }
    return table.fReadInt(static_cast<Ekr::s32>(row), static_cast<Ekr::s32>(column));
}

Ekr::f32 fReadUnitFloat(const Ekr::lip::tDataTable& table, const Ekr::tStringPtr& unitRow, Ekr::u32 column)
{
    const Ekr::s32 row = table.fRowIndex(unitRow);
    // The result 0 for a missing cell can't be told from a stored 0.
    if (row < 0 || column >= table.fColCount())
    {
        return 0.0f;
    }
    return table.fReadFloat(row, static_cast<Ekr::s32>(column));
}

std::optional<Ekr::s32> fReadUnitValue(const Ekr::lip::tDataTable& table, const Ekr::tStringPtr& unitRow,
                                       Ekr::u32 column)
{
    const Ekr::s32 row = table.fRowIndex(unitRow);
    // Tested before the cast below, which would turn -1 into a huge row number.
    if (row < 0)
    {
        return std::nullopt;
    }
    return fReadItemValue(table, static_cast<Ekr::u32>(row), column);
}

Ekr::s32 fBuildSiteRadialRow(const Ekr::lip::tDataTable& turrets, Ekr::s32 group)
{
    if (turrets.fColCount() <= cBuildSiteGroupColumn)
    {
        return -1;
    }
    for (Ekr::u32 row = 0; row < turrets.fRowCount(); ++row)
    {
        const Ekr::s32 at = static_cast<Ekr::s32>(row);
        // Rows are tried from the top and the first match wins, so the order of the rows in the
        // table decides between several of one group.
        if (turrets.fReadInt(at, static_cast<Ekr::s32>(cBuildSiteGroupColumn)) == group &&
            turrets.fReadString(at, static_cast<Ekr::s32>(cBuildSiteUpgradeColumn)).fEmpty())
        {
            return at;
        }
    }
    return -1;
}
} // namespace Gav::PlayerTableAccessors

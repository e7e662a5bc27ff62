#include "game/player/PlayerTableAccessors.hpp"

#include "engine/resource/tables/tDataTableFile.hpp"

namespace Gav::PlayerTableAccessors
{
namespace
{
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
    if (column >= table.fColCount() || row >= table.fRowCount())
    {
        return std::nullopt;
    }
    return table.fReadInt(static_cast<Ekr::s32>(row), static_cast<Ekr::s32>(column));
}
} // namespace Gav::PlayerTableAccessors

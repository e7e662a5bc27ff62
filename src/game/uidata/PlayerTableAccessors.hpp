#pragma once

// The single cells the player and the front end's item lists read of the game's tables: the
// token cost and the display figures of the items a player buys, by column number, the cells
// of a unit's own row and the build-site rows of a hero's turret list. A row of a table with
// too few columns yields nothing.

#include "engine/base/core/Types.hpp"

#include <optional>
#include <string_view>

namespace Ekr
{
class tStringPtr;
namespace lip
{
struct tDataTable;
}
} // namespace Ekr

namespace Gav::PlayerTableAccessors
{
// The column of an item list's UI value ("tokenCost", "displayRange", ...); -1 for a pair the
// list does not have. The lists: "HeroEquip", "HeroPerks", "HeroWaves", "Turret",
// "TurretUpgrades", "Vehicle", "VehicleUpgrades".
Ekr::s32 fItemColumn(std::string_view item, std::string_view uiName) noexcept;

// The row's cell of the column as an integer; nothing when the table has no such column or
// row.
std::optional<Ekr::s32> fReadItemValue(const Ekr::lip::tDataTable& table, Ekr::u32 row, Ekr::u32 column);

// The cells of a unit's own row (the row named after the unit) the player reads: a float when
// it takes control of the unit, a value when the unit is destroyed.
inline constexpr Ekr::u32 cUnitControlColumn = 32;
inline constexpr Ekr::u32 cUnitDestroyedColumn = 52;
// The float cell of the unit's row; 0 without the row or the column.
Ekr::f32 fReadUnitFloat(const Ekr::lip::tDataTable& table, const Ekr::tStringPtr& unitRow, Ekr::u32 column);
// The cell of the unit's row as an integer; nothing without the row or the column.
std::optional<Ekr::s32> fReadUnitValue(const Ekr::lip::tDataTable& table, const Ekr::tStringPtr& unitRow,
                                       Ekr::u32 column);

// The first row of the hero's turret list for the build-site group (column 9) that names no
// upgrade (column 10 empty); -1 when none does.
inline constexpr Ekr::u32 cBuildSiteGroupColumn = 9;
inline constexpr Ekr::u32 cBuildSiteUpgradeColumn = 10;
Ekr::s32 fBuildSiteRadialRow(const Ekr::lip::tDataTable& turrets, Ekr::s32 group);

// A weapon's reserve is full once it reaches its pool size.
constexpr bool fReserveFull(Ekr::f32 reserve, Ekr::s32 poolSize) noexcept
{
    return reserve >= static_cast<Ekr::f32>(poolSize);
}
} // namespace Gav::PlayerTableAccessors

#pragma once

// The single cells the player and the front end's item lists read of the game's tables: the
// token cost and the display figures of the items a player buys, by column number. A row of a
// table with too few columns yields nothing.

#include "engine/base/core/Types.hpp"

#include <optional>
#include <string_view>

namespace Ekr::lip
{
struct tDataTable;
}

namespace Gav::PlayerTableAccessors
{
// The column of an item list's UI value ("tokenCost", "displayRange", ...); -1 for a pair the
// list does not have. The lists: "HeroEquip", "HeroPerks", "HeroWaves", "Turret",
// "TurretUpgrades", "Vehicle", "VehicleUpgrades".
Ekr::s32 fItemColumn(std::string_view item, std::string_view uiName) noexcept;

// The row's cell of the column as an integer; nothing when the table has no such column or
// row.
std::optional<Ekr::s32> fReadItemValue(const Ekr::lip::tDataTable& table, Ekr::u32 row, Ekr::u32 column);
} // namespace Gav::PlayerTableAccessors

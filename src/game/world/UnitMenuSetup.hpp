#pragma once

// The set-up call of a unit's radial menu: the menu's "DefaultSetup" gets one table holding the
// unit ("Unit") and the player it opens for ("Player"). Main thread only.

namespace Gav
{
class tPlayer;
class tUnitLogic;
namespace Gui
{
class tRadialMenu;
}

void fUnitMenuDefaultSetup(Gui::tRadialMenu& menu, tUnitLogic& unit, tPlayer& player);
} // namespace Gav

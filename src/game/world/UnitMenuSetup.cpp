/*
 * Wraps the unit and the player as script objects by way of the script stack, then hands both to
 * the menu's script function in one table.
 */
#include "game/world/UnitMenuSetup.hpp"

#include "game/hud/tRadialMenu.hpp"
#include "game/player/tPlayer.hpp"
#include "game/unit/tUnitLogic.hpp"

#include "engine/script/tScriptTable.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Gav
{
void fUnitMenuDefaultSetup(Gui::tRadialMenu& menu, tUnitLogic& unit, tPlayer& player)
{
    HSQUIRRELVM vm = Ekr::tScriptVm::fInstance().fVm();
    unit.fPushScriptInstance(vm);
    const Ekr::tScriptObject unitInstance(vm, SQInteger{-1});
    // Popped only after the object was built from slot -1, which leaves the stack balanced for the
    // next push.
    sq_pop(vm, 1);
    player.fPushScriptInstance(vm);
    const Ekr::tScriptObject playerInstance(vm, SQInteger{-1});
    sq_pop(vm, 1);
    Ekr::tScriptTable arguments(vm);
    arguments.fBind("Unit", unitInstance).fBind("Player", playerInstance);
    menu.fCall("DefaultSetup", static_cast<const Ekr::tScriptObject&>(arguments));
}
} // namespace Gav

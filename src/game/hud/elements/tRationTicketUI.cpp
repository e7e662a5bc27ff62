/*
 * Builds the display with no user of its own, since each forwarded event names its user, and binds
 * it to script under cScriptName.
 */
#include "game/hud/elements/tRationTicketUI.hpp"

#include "game/hud/base/HudScriptClass.hpp"

namespace Gav::Gui
{
tRationTicketUI::tRationTicketUI(const Ekr::tResourcePtr& script) : tHudElement(script, nullptr)
{
    fCreateCanvas(Ekr::tStringPtr("CanvasCreateRationTicketUI"), this);
}

void tRationTicketUI::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    vm.fNamespace("Gui").fBind(cScriptName, tHudScriptClass<tRationTicketUI>(vm.fVm()));
}
} // namespace Gav::Gui

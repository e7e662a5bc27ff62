/*
 * Ties the meter to its script: construction requests the canvas by name and passes the element
 * along, and the binding exposes the class without a constructor.
 */
#include "game/hud/elements/tPowerPoolUI.hpp"

#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Gav::Gui
{
tPowerPoolUI::tPowerPoolUI(const Ekr::tResourcePtr& script, Ekr::tUser* user) : tHudElement(script, user)
{
    fCreateCanvas(Ekr::tStringPtr("CanvasCreatePowerPoolUI"), this);
}

void tPowerPoolUI::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    vm.fNamespace("Gui").fBind(
        "PowerPoolUI", Ekr::tScriptClass<tPowerPoolUI, Ekr::tScriptNoConstructor<tPowerPoolUI>>(vm.fVm()));
}
} // namespace Gav::Gui

/*
 * Creates the barrage indicator's canvas from its script and exposes the element's user to it; the
 * barrage calls themselves are forwarded from the header.
 */
#include "game/hud/elements/tBarrageUI.hpp"

#include "game/hud/base/HudScriptClass.hpp"

namespace Gav::Gui
{
tBarrageUI::tBarrageUI(const Ekr::tResourcePtr& script, Ekr::tUser* user) : tHudElement(script, user)
{
    fCreateCanvas(Ekr::tStringPtr("CanvasCreateBarrageIndicator"), this);
}

void tBarrageUI::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    vm.fNamespace("Gui").fBind(cScriptName,
                               tHudScriptClass<tBarrageUI>(vm.fVm()).fProp("User", &tHudElement::fUser));
}
} // namespace Gav::Gui

/*
 * Requests the capture display's canvas during construction, ahead of any forwarded call, and
 * binds the class to script under a literal name that repeats cScriptName.
 */
#include "game/hud/elements/tPointCaptureUI.hpp"

#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Gav::Gui
{
tPointCaptureUI::tPointCaptureUI(const Ekr::tResourcePtr& script, Ekr::tUser* user)
    : tHudElement(script, user)
{
    fCreateCanvas(Ekr::tStringPtr("CanvasCreatePointCaptureUI"), this);
}

void tPointCaptureUI::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    vm.fNamespace("Gui").fBind(
        "PointCaptureUI",
        Ekr::tScriptClass<tPointCaptureUI, Ekr::tScriptNoConstructor<tPointCaptureUI>>(vm.fVm()));
}
} // namespace Gav::Gui

/*
 * Creates the fireworks canvas at construction and passes the switch on to it; script can name the
 * class but not construct it.
 */
#include "game/hud/elements/tFireworksUI.hpp"

#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Gav::Gui
{
tFireworksUI::tFireworksUI(const Ekr::tResourcePtr& script) : Ekr::tScriptObjectPtr(script)
{
    fCreateCanvas(Ekr::tStringPtr("CanvasCreateFireworksUI"), this);
}

void tFireworksUI::fSetActive(Ekr::u32 active)
{
    // The value is kept unconverted: 7 stays 7 here while the canvas gets true.
    mActive = active;
    fCallMethod("FireworksActive", active != 0);
}

void tFireworksUI::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    vm.fNamespace("Gui").fBind(
        cScriptName, Ekr::tScriptClass<tFireworksUI, Ekr::tScriptNoConstructor<tFireworksUI>>(vm.fVm()));
}
} // namespace Gav::Gui

/*
 * Asks for the warning's canvas inside the constructor, passing the element itself, so the request
 * precedes any fShow that forwards to it, and binds the class for script.
 */
#include "game/hud/elements/tOutOfBoundsIndicator.hpp"

#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Gav::Gui
{
tOutOfBoundsIndicator::tOutOfBoundsIndicator(const Ekr::tResourcePtr& script, Ekr::tUser* user)
    : tHudElement(script, user)
{
    fCreateCanvas(Ekr::tStringPtr("CanvasCreateOutOfBoundsIndicator"), this);
}

void tOutOfBoundsIndicator::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    vm.fNamespace("Gui").fBind(
        "OutOfBoundsIndicator",
        Ekr::tScriptClass<tOutOfBoundsIndicator, Ekr::tScriptNoConstructor<tOutOfBoundsIndicator>>(vm.fVm()));
}
} // namespace Gav::Gui

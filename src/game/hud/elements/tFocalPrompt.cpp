/*
 * Builds the prompt's canvas and hands it the user within the constructor, so "Setup" precedes any
 * "Show" or "Hide" that a holder of the element can send.
 */
#include "game/hud/elements/tFocalPrompt.hpp"

#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Gav::Gui
{
tFocalPrompt::tFocalPrompt(const Ekr::tResourcePtr& script, Ekr::tUser* user) : tHudElement(script, user)
{
    fCreateCanvas(Ekr::tStringPtr("CanvasCreateFocalPrompt"), this);
    fForward("Setup", user);
}

void tFocalPrompt::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    vm.fNamespace("Gui").fBind(
        "FocalPrompt", Ekr::tScriptClass<tFocalPrompt, Ekr::tScriptNoConstructor<tFocalPrompt>>(vm.fVm()));
}
} // namespace Gav::Gui

/*
 * Sets up the cursor panel without a user, binds it to script, and turns a purchase text into a
 * show or a hide call, so callers need not test for an empty one.
 */
#include "game/hud/elements/tRtsCursorUI.hpp"

#include "game/hud/base/HudScriptClass.hpp"

namespace Gav::Gui
{
tRtsCursorUI::tRtsCursorUI(const Ekr::tResourcePtr& script) : tHudElement(script, nullptr)
{
    fCreateCanvas(Ekr::tStringPtr("CanvasCreateRtsCursorUI"), this);
}

void tRtsCursorUI::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    vm.fNamespace("Gui").fBind(cScriptName, tHudScriptClass<tRtsCursorUI>(vm.fVm()));
}

void tRtsCursorUI::fShowUnitInfoOf(const Ekr::tLocalizedString& purchaseText)
{
    if (purchaseText.fLength() == 0)
    {
        fHideUnitInfo();
    }
    else
    {
        fShowUnitInfo(purchaseText);
    }
}
} // namespace Gav::Gui

/*
 * Builds the list's canvas through the script's creation function and offers the user to script as
 * a property; the key gets no property here and reaches script as an argument of "SetCount".
 */
#include "game/hud/elements/tEnemiesAliveList.hpp"

#include "game/hud/base/HudScriptClass.hpp"

namespace Gav::Gui
{
tEnemiesAliveList::tEnemiesAliveList(const Ekr::tResourcePtr& script, Ekr::tUser* user,
                                     const Ekr::tStringPtr& key)
    : tHudElement(script, user), mKey(key)
{
    fCreateCanvas(Ekr::tStringPtr("CanvasCreateEnemiesAliveList"), this);
}

void tEnemiesAliveList::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    vm.fNamespace("Gui").fBind(
        cScriptName, tHudScriptClass<tEnemiesAliveList>(vm.fVm()).fProp("User", &tHudElement::fUser));
}
} // namespace Gav::Gui

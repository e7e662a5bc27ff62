/*
 * Gives the two wave lists their constructors and script classes. The base constructor only keeps
 * the layer; each final class then creates its canvas under the same function name, so the script
 * resource passed in decides what is built.
 */
#include "game/hud/elements/tHudWaveList.hpp"

#include "game/hud/base/HudScriptClass.hpp"

namespace Gav::Gui
{
tHudWaveList::tHudWaveList(const Ekr::tResourcePtr& script, Ekr::tUser* user, const Ekr::tStringPtr& layer)
    : tHudElement(script, user), mLayer(layer)
{
}

tSinglePlayerWaveList::tSinglePlayerWaveList(const Ekr::tResourcePtr& script, Ekr::tUser* user,
                                             const Ekr::tStringPtr& layer)
    : tHudWaveList(script, user, layer)
{
    // Not done in the base constructor, because there the object is not yet its final class and
    // `this` would have the base type.
    fCreateCanvas(Ekr::tStringPtr("CanvasCreateWaveList"), this);
}

void tSinglePlayerWaveList::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    // "Layer" has a getter and a setter here; the versus binding names neither.
    vm.fNamespace("Gui").fBind(cScriptName,
                               tHudScriptClass<tSinglePlayerWaveList>(vm.fVm())
                                   .fProp("User", &tHudElement::fUser)
                                   .fProp("Layer", &tHudWaveList::fLayer, &tHudWaveList::fSetLayer));
}

tVersusWaveList::tVersusWaveList(const Ekr::tResourcePtr& script, Ekr::tUser* user)
    : tHudWaveList(script, user, Ekr::tStringPtr())
{
    fCreateCanvas(Ekr::tStringPtr("CanvasCreateWaveList"), this);
}

void tVersusWaveList::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    vm.fNamespace("Gui").fBind(cScriptName, tHudScriptClass<tVersusWaveList>(vm.fVm()));
}
} // namespace Gav::Gui

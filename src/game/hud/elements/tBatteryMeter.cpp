/*
 * Creates the battery meter's canvas and exposes its user and vehicle to script. Vehicle is still
 * null while the creation function runs, since fSetVehicle can only follow construction.
 */
#include "game/hud/elements/tBatteryMeter.hpp"

#include "game/hud/base/HudScriptClass.hpp"

namespace Gav::Gui
{
tBatteryMeter::tBatteryMeter(const Ekr::tResourcePtr& script, Ekr::tUser* user) : tHudElement(script, user)
{
    fCreateCanvas(Ekr::tStringPtr("CanvasCreateBatteryMeter"), this);
}

void tBatteryMeter::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    vm.fNamespace("Gui").fBind(cScriptName, tHudScriptClass<tBatteryMeter>(vm.fVm())
                                                .fProp("User", &tHudElement::fUser)
                                                .fProp("Vehicle", &tBatteryMeter::fVehicle));
}
} // namespace Gav::Gui

#pragma once

// The battery meter of a user's vehicle: its charge, faded in and out. The player fades it out
// as it leaves a unit.

#include "game/hud/base/tHudElement.hpp"

#include "engine/scene/world/tLogic.hpp"

namespace Gav::Gui
{
class tBatteryMeter : public tHudElement
{
public:
    static constexpr Ekr::u32 cHudScriptSlot = 25;
    static constexpr const char* cScriptName = "BatteryMeter";

    tBatteryMeter(const Ekr::tResourcePtr& script, Ekr::tUser* user);
    static void fExportScriptInterface(Ekr::tScriptVm& vm);

    void fSet(Ekr::f32 charge) { fForward("Set", charge); }
    void fFadeIn() { fForward("FadeIn"); }
    void fFadeOut() { fForward("FadeOut"); }
    // The vehicle it shows (counted); nothing sets it yet.
    Ekr::tLogic* fVehicle() const noexcept { return mVehicle.fGetRawPtr(); }
    void fSetVehicle(Ekr::tLogic* vehicle) { mVehicle = vehicle; }

private:
    Ekr::tRefCounterPtr<Ekr::tLogic> mVehicle;
};
using tBatteryMeterPtr = Ekr::tRefCounterPtr<tBatteryMeter>;
} // namespace Gav::Gui

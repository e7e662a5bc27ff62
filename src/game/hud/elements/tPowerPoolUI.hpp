#pragma once

// The overcharge meter of a local player: the gameplay tick sets its two values each frame, and
// the player shows it, marks its overcharge and its barrage as it takes or leaves a unit.

#include "game/hud/base/tHudElement.hpp"

namespace Ekr
{
class tScriptVm;
}

namespace Gav::Gui
{
class tPowerPoolUI : public tHudElement
{
public:
    // Entry 22 of the application's HUD script table.
    static constexpr Ekr::u32 cHudScriptSlot = 22;
    static constexpr const char* cScriptName = "PowerPoolUI";

    tPowerPoolUI(const Ekr::tResourcePtr& script, Ekr::tUser* user);
    // The script class in "Gui": script cannot make one, it is handed the element.
    static void fExportScriptInterface(Ekr::tScriptVm& vm);
    // "Set"(charge, second value).
    void fSet(Ekr::f32 charge, Ekr::f32 value) { fForward("Set", charge, value); }
    void fOverChargeActive(bool active) { fForward("OverChargeActive", active ? 1 : 0); }
    // "Show"(value) on every request; the value is kept.
    void fShow(Ekr::s32 value)
    {
        mShown = value;
        fForward("Show", value);
    }
    Ekr::s32 fShown() const noexcept { return mShown; }
    void fShowBarrage(bool show) { fForward("ShowBarrage", show ? 1 : 0); }
    void fSetCombo(Ekr::s32 combo) { fForward("SetCombo", combo); }

private:
    Ekr::s32 mShown = 0;
};
using tPowerPoolUIPtr = Ekr::tRefCounterPtr<tPowerPoolUI>;
} // namespace Gav::Gui

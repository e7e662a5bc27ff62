#pragma once

// The barrage indicator of a local player: the wheel that spins while a barrage is chosen, the
// chosen barrage made available, its use with the time it has left, and its end. The player's
// barrage state drives it; the barrage travels as the script's "Barrage" value.

#include "game/hud/base/tHudElement.hpp"

namespace Gav::Gui
{
class tBarrageUI : public tHudElement
{
public:
    static constexpr Ekr::u32 cHudScriptSlot = 11;
    static constexpr const char* cScriptName = "BarrageUI";

    tBarrageUI(const Ekr::tResourcePtr& script, Ekr::tUser* user);
    static void fExportScriptInterface(Ekr::tScriptVm& vm);

    void fSetBarrageUsable(bool usable) { fForward("SetBarrageUsable", usable ? 1 : 0); }
    void fStartSpinning(const Ekr::tScriptObject& barrage, Ekr::f32 time, Ekr::s32 value)
    {
        fForward("StartSpinning", barrage, time, value);
    }
    void fSetAvailable() { fForward("SetAvailable"); }
    void fBarrageBegin() { fForward("BarrageBegin"); }
    void fBarrageEnd() { fForward("BarrageEnd"); }
    void fUpdateTimer(Ekr::f32 time) { fForward("UpdateTimer", time); }
    void fShow(bool show) { show ? fForward("FadeIn") : fForward("FadeOut"); }
};
using tBarrageUIPtr = Ekr::tRefCounterPtr<tBarrageUI>;
} // namespace Gav::Gui

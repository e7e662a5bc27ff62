#pragma once

// The capture display of a versus player: the script shows the capture points' owners and
// progress.

#include "game/hud/base/tHudElement.hpp"

namespace Ekr
{
class tScriptVm;
}

namespace Gav::Gui
{
class tPointCaptureUI : public tHudElement
{
public:
    // Entry 30 of the application's HUD script table.
    static constexpr Ekr::u32 cHudScriptSlot = 30;
    static constexpr const char* cScriptName = "PointCaptureUI";

    tPointCaptureUI(const Ekr::tResourcePtr& script, Ekr::tUser* user);
    // The script class in "Gui": script cannot make one, it is handed the element.
    static void fExportScriptInterface(Ekr::tScriptVm& vm);
    void fShow(Ekr::s32 value) { fForward("Show", value); }
    void fSetPercent(Ekr::s32 point, Ekr::f32 percent) { fForward("SetPercent", point, percent); }
    void fCapture(Ekr::s32 team) { fForward("Capture", team); }
    void fLost(Ekr::s32 team) { fForward("Lost", team); }
    void fDisputed(Ekr::s32 team) { fForward("Disputed", team); }
    // The script's answer; 0 without a canvas or a method.
    Ekr::s32 fCurrentOwner() { return fForwardInt("CurrentOwner"); }
};
using tPointCaptureUIPtr = Ekr::tRefCounterPtr<tPointCaptureUI>;
} // namespace Gav::Gui

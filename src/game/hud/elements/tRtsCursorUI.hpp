#pragma once

// The panel beside the RTS cursor: what the player cannot afford, upgrade or repair, the
// purchase text of the unit under the cursor and the capture platform's prompt. The RTS cursor
// display and the turret logic drive it.

#include "game/hud/base/tHudElement.hpp"

namespace Gav::Gui
{
class tRtsCursorUI : public tHudElement
{
public:
    static constexpr Ekr::u32 cHudScriptSlot = 19;
    static constexpr const char* cScriptName = "RtsCursorUI";

    explicit tRtsCursorUI(const Ekr::tResourcePtr& script);
    static void fExportScriptInterface(Ekr::tScriptVm& vm);

    void fSetNoMoney(Ekr::s32 a, Ekr::s32 b, Ekr::s32 c) { fForward("SetNoMoney", a, b, c); }
    void fSetNoUpgrade(Ekr::s32 a, Ekr::s32 b) { fForward("SetNoUpgrade", a, b); }
    void fSetNoRepair(Ekr::s32 a, Ekr::s32 b) { fForward("SetNoRepair", a, b); }
    void fShowCapturePlatform(bool show) { fForward("ShowCapturePlatform", show ? 1 : 0); }
    // The unit's purchase text: an empty one hides the unit info, any other shows it. A cursor
    // over no unit passes the empty text.
    void fShowUnitInfoOf(const Ekr::tLocalizedString& purchaseText);
    void fShowUnitInfo(const Ekr::tLocalizedString& text) { fForward("ShowUnitInfo", text); }
    void fHideUnitInfo() { fForward("HideUnitInfo"); }
};
using tRtsCursorUIPtr = Ekr::tRefCounterPtr<tRtsCursorUI>;
} // namespace Gav::Gui

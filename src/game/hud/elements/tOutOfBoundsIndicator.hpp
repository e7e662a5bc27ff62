#pragma once

// The out-of-bounds warning of a local player, shown and hidden by the vehicle the player drives.

#include "game/hud/base/tHudElement.hpp"

namespace Ekr
{
class tScriptVm;
}

namespace Gav::Gui
{
class tOutOfBoundsIndicator : public tHudElement
{
public:
    // Entry 29 of the application's HUD script table.
    static constexpr Ekr::u32 cHudScriptSlot = 29;
    static constexpr const char* cScriptName = "OutOfBoundsIndicator";

    tOutOfBoundsIndicator(const Ekr::tResourcePtr& script, Ekr::tUser* user);
    // The script class in "Gui": script cannot make one, it is handed the element.
    static void fExportScriptInterface(Ekr::tScriptVm& vm);
    // "Show"(value) only when the value differs from the one shown (0 at first).
    void fShow(Ekr::s32 value)
    {
        if (value != mShown)
        {
            mShown = value;
            fForward("Show", value);
        }
    }
    Ekr::s32 fShown() const noexcept { return mShown; }

private:
    Ekr::s32 mShown = 0;
};
using tOutOfBoundsIndicatorPtr = Ekr::tRefCounterPtr<tOutOfBoundsIndicator>;
} // namespace Gav::Gui

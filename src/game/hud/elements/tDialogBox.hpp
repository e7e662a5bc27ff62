#pragma once

// A dialog box for a user. A modal box opens an input filter level of its own for the user's
// whole life and closes it at its end, so that only the box reads the user's input meanwhile;
// its "Gamepad" is the user's gamepad while its level reads the input, else the neutral one.

#include "game/hud/base/tHudElement.hpp"

namespace Ekr
{
class tGamepad;
}

namespace Gav::Gui
{
class tDialogBox : public tHudElement
{
public:
    static constexpr Ekr::u32 cHudScriptSlot = 14;
    static constexpr const char* cScriptName = "DialogBox";

    tDialogBox(const Ekr::tResourcePtr& script, Ekr::tUser* user, bool modal);
    ~tDialogBox() override;
    static void fExportScriptInterface(Ekr::tScriptVm& vm);

    void fFadeIn() { fForward("FadeIn"); }
    void fFadeOut() { fForward("FadeOut"); }
    void fSetText(const Ekr::tStringPtr& text) { fForward("SetText", text); }
    Ekr::s32 fInputLevel() const noexcept { return mInputLevel; }
    // The user's gamepad while the box's level reads the user's input; the neutral gamepad
    // otherwise.
    Ekr::tGamepad* fGamepad() const;

private:
    bool mModal;
    Ekr::s32 mInputLevel = 0;
};
using tDialogBoxPtr = Ekr::tRefCounterPtr<tDialogBox>;
} // namespace Gav::Gui

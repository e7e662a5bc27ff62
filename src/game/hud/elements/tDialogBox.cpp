/*
 * Opens a dialog canvas whose script reads the user's gamepad at the dialog's input level. A modal
 * dialog raises that level for its lifetime; another shares the current one.
 */
#include "game/hud/elements/tDialogBox.hpp"

#include "game/hud/base/HudScriptClass.hpp"

namespace Gav::Gui
{
tDialogBox::tDialogBox(const Ekr::tResourcePtr& script, Ekr::tUser* user, bool modal)
    : tHudElement(script, user), mModal(modal)
{
    if (user != nullptr)
    {
        mInputLevel = mModal ? user->fIncInputFilterLevel() : user->fInputFilterLevel();
    }
    // The level is settled first, so Gamepad is already right for the creation function.
    fCreateCanvas(Ekr::tStringPtr("CanvasCreateDialogBox"), this);
}

tDialogBox::~tDialogBox()
{
    // Only a modal dialog raised the level, so only it lowers it.
    if (mModal && fUser() != nullptr)
    {
        fUser()->fDecInputFilterLevel(mInputLevel);
    }
}

void tDialogBox::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    vm.fNamespace("Gui").fBind(cScriptName,
                               tHudScriptClass<tDialogBox>(vm.fVm()).fProp("Gamepad", &tDialogBox::fGamepad));
}

Ekr::tGamepad* tDialogBox::fGamepad() const
{
    return fUser() != nullptr ? &fUser()->fFilteredGamepad(mInputLevel) : nullptr;
}
} // namespace Gav::Gui

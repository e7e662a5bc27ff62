/*
 * Keeps three on/off indicators in step with a script canvas that the constructor asks for.
 * Showing and hiding go through one helper that compares the wanted state with the stored one, so
 * a repeated request makes no script call. Lag alone is gated further, by a running sum of
 * seconds.
 */
#include "game/app/session/tNetUI.hpp"

#include "engine/base/text/tStringPtr.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Gav::Gui
{
tNetUI::tNetUI(const Ekr::tResourcePtr& script) : tScriptObjectPtr(script)
{
    fCreateCanvas(Ekr::tStringPtr(cCreateFunction), this);
    // The canvas holds what it needs of the script; the file itself is not kept.
    fReleaseResource();
}

tNetUI::~tNetUI() = default;

void tNetUI::fSet(Ekr::u32& shown, bool show, const char* function)
{
    if ((shown != 0) == show)
    {
        return;
    }
    shown = show ? 1 : 0;
    fCallMethod(function);
}

void tNetUI::fAddLag(Ekr::f32 seconds)
{
    // The sum stands still while lag is shown; fHideLag starts it again.
    if (mLagShown != 0)
    {
        return;
    }
    mLagTime += seconds;
    if (mLagTime > cLagLimit)
    {
        fSet(mLagShown, true, "ShowLagUI");
    }
}

void tNetUI::fHideLag()
{
    // Cleared even when lag is already hidden, so brief lags before this call do not count towards
    // the limit.
    mLagTime = 0.0f;
    fSet(mLagShown, false, "HideLagUI");
}

void tNetUI::fShowNetWait()
{
    fSet(mNetWaitShown, true, "ShowNetWaitUI");
}

void tNetUI::fHideNetWait()
{
    fSet(mNetWaitShown, false, "HideNetWaitUI");
}

void tNetUI::fShowDesync()
{
    fSet(mDesyncShown, true, "ShowDesyncUI");
}

void tNetUI::fHideDesync()
{
    fSet(mDesyncShown, false, "HideDesyncUI");
}

void tNetUI::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    vm.fNamespace("Gui").fBind("NetUI", Ekr::tScriptClass<tNetUI, Ekr::tScriptNoConstructor<tNetUI>>(vm.fVm()));
}
} // namespace Gav::Gui

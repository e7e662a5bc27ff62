#pragma once

// The network indicators: lag, waiting for the network and lost synchronisation. The script
// "gui/scripts/asyncui/netui.nut" builds their canvas through "CanvasCreateNetUI", handed this
// object as a "Gui.NetUI" instance; the game then tells the canvas by function name to show or
// hide each indicator. Each indicator is hidden or shown, starting hidden, and its script
// function is called only when that changes; a missing function is skipped, the state still
// changes. The lag indicator adds up lag while hidden and shows once the sum passes half a
// second. Main thread only.

#include "engine/ui/canvas/tScriptObjectPtr.hpp"

namespace Ekr
{
class tScriptVm;
}

namespace Gav::Gui
{
class tNetUI : public Ekr::tScriptObjectPtr
{
public:
    // The script file, in its source form (the depot is asked for the compiled ".nutb").
    static constexpr const char* cScriptPath = "gui\\scripts\\asyncui\\netui.nut";
    static constexpr const char* cCreateFunction = "CanvasCreateNetUI";
    // Lag shows once its sum is strictly above this many seconds.
    static constexpr Ekr::f32 cLagLimit = 0.5f;

    // Asks the preloaded script for the canvas; without the creation function there is none
    // and every call below only changes the indicators' states.
    explicit tNetUI(const Ekr::tResourcePtr& script);
    ~tNetUI() override;

    void fAddLag(Ekr::f32 seconds);
    // Starts the lag sum again and hides the lag indicator.
    void fHideLag();
    void fShowNetWait();
    void fHideNetWait();
    void fShowDesync();
    void fHideDesync();

    Ekr::f32 fLagTime() const noexcept { return mLagTime; }
    bool fLagShown() const noexcept { return mLagShown != 0; }
    bool fNetWaitShown() const noexcept { return mNetWaitShown != 0; }
    bool fDesyncShown() const noexcept { return mDesyncShown != 0; }

    // The script class "NetUI" in "Gui": no members of its own; script cannot make one.
    static void fExportScriptInterface(Ekr::tScriptVm& vm);

private:
    // Shows or hides one indicator: its script function only on a change.
    void fSet(Ekr::u32& shown, bool show, const char* function);

    Ekr::f32 mLagTime = 0.0f;
    Ekr::u32 mLagShown = 0;
    Ekr::u32 mNetWaitShown = 0;
    Ekr::u32 mDesyncShown = 0;
};
using tNetUIPtr = Ekr::tRefCounterPtr<tNetUI>;
} // namespace Gav::Gui

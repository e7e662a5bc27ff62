#pragma once

// The victory fireworks: a canvas the level's UI script builds ("CanvasCreateFireworksUI", entry
// 38 of the application's UI script table), switched on and off when the level script asks for
// its victory particles ("FireworksActive"). Without the creation function, or when it builds
// no canvas, the object holds nothing and its switch reaches nothing.

#include "engine/ui/canvas/tScriptObjectPtr.hpp"

namespace Ekr
{
class tScriptVm;
}

namespace Gav::Gui
{
class tFireworksUI : public Ekr::tScriptObjectPtr
{
public:
    static constexpr Ekr::u32 cUiScriptSlot = 38;
    static constexpr const char* cScriptName = "FireworksUI";

    explicit tFireworksUI(const Ekr::tResourcePtr& script);

    // Keeps the value and hands it to the canvas's "FireworksActive" as a bool.
    void fSetActive(Ekr::u32 active);
    Ekr::u32 fActive() const noexcept { return mActive; }

    // The script class "FireworksUI" in "Gui", with no methods of its own.
    static void fExportScriptInterface(Ekr::tScriptVm& vm);

private:
    Ekr::u32 mActive = 0;
};
using tFireworksUIPtr = Ekr::tRefCounterPtr<tFireworksUI>;
} // namespace Gav::Gui

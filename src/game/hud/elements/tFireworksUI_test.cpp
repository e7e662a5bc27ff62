// The victory fireworks: the switch reaches the canvas the UI script built, as a bool; without
// the creation function nothing is built and the switch is only kept.

#include "game/hud/elements/tFireworksUI.hpp"
#include "game/hud/base/tHudTestScripts_test.hpp"

#include <gtest/gtest.h>

namespace Gav::Gui::Testing
{
namespace
{
using tCalls = std::vector<std::string>;
using FireworksUI = tHudTestScripts;

TEST_F(FireworksUI, TheSwitchReachesTheScriptCanvas)
{
    tFireworksUI::fExportScriptInterface(Ekr::tScriptVm::fInstance());
    const Ekr::tResourcePtr script = fLoadScript("gui/scripts/hud/fireworks.nutb", R"nut(
//@export CanvasCreateFireworksUI
class Fireworks extends ::Gui.CanvasFrame
{
    function FireworksActive(on) { ::calls.append("FireworksActive(" + on + ")"); }
}
function CanvasCreateFireworksUI(ui)
{
    ::calls.append(ui instanceof ::Gui.FireworksUI ? "made(FireworksUI)" : "made(other)");
    return Fireworks();
}
)nut");
    Ekr::tRefCounterPtr<tFireworksUI> fireworks(new tFireworksUI(script));
    EXPECT_NE(fireworks->fCanvas().fNative(), nullptr);
    EXPECT_EQ(fireworks->fActive(), 0u);
    fireworks->fSetActive(1);
    fireworks->fSetActive(0);
    fireworks->fSetActive(7);
    EXPECT_EQ(fireworks->fActive(), 7u);
    EXPECT_EQ(fTakeCalls(), (tCalls{"made(FireworksUI)", "FireworksActive(true)", "FireworksActive(false)",
                                    "FireworksActive(true)"}));

    // The shared recorder script has no fireworks function.
    Ekr::tRefCounterPtr<tFireworksUI> none(new tFireworksUI(mScript));
    EXPECT_EQ(none->fCanvas().fNative(), nullptr);
    none->fSetActive(1);
    EXPECT_EQ(none->fActive(), 1u);
    EXPECT_EQ(fTakeCalls(), tCalls{});
}
} // namespace
} // namespace Gav::Gui::Testing

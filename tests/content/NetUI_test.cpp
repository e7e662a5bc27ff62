#include "ContentDepot.hpp"

#include "engine/base/debug/tLogCapture.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"
#include "game/app/session/tNetUI.hpp"
#include "scriptc/ScriptCompiler.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace Ekr::Testing
{
namespace
{
// The indicators' canvas writes every call into "calls"; "handed" is what the creation function
// was given. Without "CanvasCreateNetUI" ("bare") there is no canvas.
constexpr std::string_view cNetUIScript = R"(
//@export CanvasCreateNetUI
calls <- "";
class Indicators extends Canvas {
    function ShowLagUI() { ::calls += "ShowLag "; }
    function HideLagUI() { ::calls += "HideLag "; }
    function ShowNetWaitUI() { ::calls += "ShowNetWait "; }
    function HideNetWaitUI() { ::calls += "HideNetWait "; }
    function ShowDesyncUI() { ::calls += "ShowDesync "; }
}
function CanvasCreateNetUI(netUi) {
    ::handed <- netUi;
    return Indicators();
}
)";

class NetUIScript : public tContentDepot
{
protected:
    NetUIScript()
    {
        tScriptVm& vm = tScriptVm::fInstance();
        vm.fReset();
        vm.fRunScripts().clear();
        vm.fRootTable().fBind("Canvas", tScriptClass<Gui::tCanvas, tScriptDefaultAlloc<Gui::tCanvas>>(vm.fVm()));
        Gav::Gui::tNetUI::fExportScriptInterface(vm);
    }
    ~NetUIScript() override { tScriptVm::fInstance().fReset(); }

    // The indicators over a script compiled from the text.
    Gav::Gui::tNetUIPtr fMake(std::string_view source)
    {
        std::vector<u8> image;
        std::string error;
        EXPECT_TRUE(Tools::fCompileScriptSource(source, "netui.nut", {}, image, error)) << error;
        fWriteRaw("data/gui/scripts/asyncui/netui.nutb", std::string(image.begin(), image.end()));
        const tResourcePtr script = fQuery(Gav::Gui::tNetUI::cScriptPath);
        EXPECT_TRUE(fLoad(script)) << mLog.fText();
        return Gav::Gui::tNetUIPtr(new Gav::Gui::tNetUI(script));
    }

    std::string fTakeCalls()
    {
        std::string calls;
        tScriptObject slot = tScriptVm::fInstance().fRootTable().fGetSlot("calls");
        const SQChar* text = nullptr;
        sq_pushobject(slot.fVm(), slot.fGetObject());
        sq_getstring(slot.fVm(), -1, &text);
        calls = text != nullptr ? text : "";
        sq_pop(slot.fVm(), 1);
        EXPECT_TRUE(tScriptVm::fInstance().fCompileAndRun("calls <- \"\";", "clear.nut"));
        return calls;
    }

    tLogCapture mLog;
};

// Lag adds up while hidden and shows once its sum passes half a second; hiding starts the sum
// again and calls the script only when the indicator was shown.
TEST_F(NetUIScript, LagShowsOnceItsSumPassesHalfASecond)
{
    Gav::Gui::tNetUIPtr netUI = fMake(cNetUIScript);
    ASSERT_NE(netUI->fCanvas().fNative(), nullptr);
    EXPECT_FALSE(tScriptVm::fInstance().fRootTable().fGetSlot("handed").fIsNull());
    netUI->fAddLag(0.25f);
    netUI->fAddLag(0.25f);
    EXPECT_FALSE(netUI->fLagShown()) << "0.5 is not above the limit";
    EXPECT_EQ(fTakeCalls(), "");
    netUI->fAddLag(0.01f);
    EXPECT_TRUE(netUI->fLagShown());
    netUI->fAddLag(1.0f);
    EXPECT_FLOAT_EQ(netUI->fLagTime(), 0.51f) << "a shown indicator adds no more";
    EXPECT_EQ(fTakeCalls(), "ShowLag ");
    netUI->fHideLag();
    netUI->fHideLag();
    EXPECT_EQ(fTakeCalls(), "HideLag ");
    EXPECT_FLOAT_EQ(netUI->fLagTime(), 0.0f);

    netUI->fAddLag(0.3f);
    netUI->fHideLag();
    EXPECT_EQ(fTakeCalls(), "") << "hidden: nothing to call, but the sum starts again";
    EXPECT_FLOAT_EQ(netUI->fLagTime(), 0.0f);
}

// Each indicator calls its script only when it changes; a missing function is skipped while the
// state still changes.
TEST_F(NetUIScript, ShowsAndHidesReachTheScriptOnChangesOnly)
{
    Gav::Gui::tNetUIPtr netUI = fMake(cNetUIScript);
    netUI->fHideDesync();
    netUI->fHideNetWait();
    EXPECT_EQ(fTakeCalls(), "") << "fresh indicators are hidden";
    netUI->fShowNetWait();
    netUI->fShowNetWait();
    netUI->fHideNetWait();
    EXPECT_EQ(fTakeCalls(), "ShowNetWait HideNetWait ");
    netUI->fShowDesync();
    netUI->fHideDesync();
    EXPECT_EQ(fTakeCalls(), "ShowDesync ");
    EXPECT_FALSE(netUI->fDesyncShown()) << "the script has no HideDesyncUI";
}

// A script without the creation function gives no canvas; the states still change.
TEST_F(NetUIScript, NoCreationFunctionNoCanvas)
{
    Gav::Gui::tNetUIPtr netUI = fMake("//@export Other\nfunction Other() {}\n");
    EXPECT_EQ(netUI->fCanvas().fNative(), nullptr);
    netUI->fShowNetWait();
    netUI->fAddLag(0.6f);
    EXPECT_TRUE(netUI->fNetWaitShown());
    EXPECT_TRUE(netUI->fLagShown());
}

// The sample tree's script builds a canvas that has the six functions.
TEST_F(NetUIScript, TheSampleScriptHasTheSixFunctions)
{
    Gui::tCanvas::fExportScriptInterface(tScriptVm::fInstance());
    Gui::tCanvasFrame::fExportScriptInterface(tScriptVm::fInstance());
    std::ifstream file(std::string(GAV_SAMPLE_DATA_DIR) + "/gui/scripts/asyncui/netui.nut");
    ASSERT_TRUE(file) << "the sample script";
    std::stringstream text;
    text << file.rdbuf();
    Gav::Gui::tNetUIPtr netUI = fMake(text.str());
    ASSERT_NE(netUI->fCanvas().fNative(), nullptr) << mLog.fText();
    for (const char* name : {"ShowLagUI", "HideLagUI", "ShowNetWaitUI", "HideNetWaitUI", "ShowDesyncUI", "HideDesyncUI"})
    {
        EXPECT_FALSE(tScriptFunction(netUI->fCanvas().fScriptObject(), name).fIsNull()) << name;
    }
}
} // namespace
} // namespace Ekr::Testing

#include "game/hud/world/tWorldSpaceMeter.hpp"

#include "game/hud/base/tHudTestScripts_test.hpp"

#include "engine/script/tScriptFunction.hpp"
#include "engine/script/ScriptFiles.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Gav::Gui::Testing
{
namespace
{
// A meter control: each control made gets the next number and writes "number:method(argument)"
// into the root table's list; "TakeMeterCalls" joins them with "|".
constexpr const char* cMeterScript = R"nut(
//@export CanvasCreateControl
//@export TakeMeterCalls
::meterCalls <- [];
::meterCount <- 0;
class Meter extends ::Gui.CanvasFrame
{
    mNumber = 0;
    function Note(text) { ::meterCalls.append(mNumber + ":" + text); }
    function Show() { Note("Show()"); }
    function Hide() { Note("Hide()"); }
    function SetIcon(path) { Note("SetIcon(" + path + ")"); }
    function ShowCapText() { Note("ShowCapText()"); }
    function HideCapText() { Note("HideCapText()"); }
    function SetPercent(value) { Note("SetPercent(" + value + ")"); }
}
function CanvasCreateControl(control)
{
    ::meterCount += 1;
    local meter = Meter();
    meter.mNumber = ::meterCount;
    return meter;
}
function TakeMeterCalls()
{
    local text = "";
    foreach (i, c in ::meterCalls) text += (i > 0 ? "|" : "") + c;
    ::meterCalls = [];
    return text;
}
)nut";

// The same without its creation function: a control with no canvas.
constexpr const char* cBrokenScript = R"nut(
//@export Nothing
function Nothing() {}
)nut";

class WorldSpaceMeter : public tHudTestScripts
{
protected:
    std::string fTakeMeterCalls()
    {
        std::string joined;
        Ekr::tScriptFunction take;
        EXPECT_TRUE(Ekr::fFindScriptExport(mMeter, Ekr::tStringPtr("TakeMeterCalls"), take));
        EXPECT_TRUE(take.fEvaluate(joined));
        return joined;
    }

    Ekr::tResourcePtr mMeter = fLoadScript("gui/scripts/hud/meter.nutb", cMeterScript);
};

// Two split-screen users hear every command in the order of the list; the percent goes
// unchanged, the empty path as the empty text.
TEST_F(WorldSpaceMeter, EveryControlHearsEveryCommandInUserOrder)
{
    const Ekr::tRefCounterPtr<Ekr::tUser> first = fMakeUser(0);
    const Ekr::tRefCounterPtr<Ekr::tUser> second = fMakeUser(0);
    const tWorldSpaceMeterPtr meter(new tWorldSpaceMeter(mMeter, {first, second}));
    ASSERT_EQ(meter->fControlCount(), 2u);
    EXPECT_EQ(meter->fUser(0), first.fGetRawPtr());
    EXPECT_NE(meter->fCanvas(1), nullptr);

    meter->fSetIcon(Ekr::tFilePathPtr("gui/textures/hud/wrench_g.png"));
    meter->fSetIcon(Ekr::tFilePathPtr());
    meter->fSetPercent(1.5f);
    meter->fSetPercent(-3.0f);
    meter->fShow();
    meter->fShowCapText();
    meter->fHideCapText();
    meter->fHide();
    EXPECT_EQ(fTakeMeterCalls(),
              "1:SetIcon(gui\\textures\\hud\\wrench_g.png)|2:SetIcon(gui\\textures\\hud\\wrench_g.png)|"
              "1:SetIcon()|2:SetIcon()|1:SetPercent(1.5)|2:SetPercent(1.5)|"
              "1:SetPercent(-3)|2:SetPercent(-3)|1:Show()|2:Show()|1:ShowCapText()|2:ShowCapText()|"
              "1:HideCapText()|2:HideCapText()|1:Hide()|2:Hide()");
}

// No users, no controls: every command is nothing. A script without the creation function
// leaves empty controls that every command passes by.
TEST_F(WorldSpaceMeter, WithoutControlsCommandsDoNothing)
{
    const tWorldSpaceMeterPtr empty(new tWorldSpaceMeter(mMeter, {}));
    EXPECT_EQ(empty->fControlCount(), 0u);
    empty->fShow();
    empty->fSetPercent(0.5f);
    EXPECT_EQ(fTakeMeterCalls(), "");

    const Ekr::tResourcePtr broken = fLoadScript("gui/scripts/hud/broken.nutb", cBrokenScript);
    const Ekr::tRefCounterPtr<Ekr::tUser> user = fMakeUser(0);
    const tWorldSpaceMeterPtr meter(new tWorldSpaceMeter(broken, {user, user}));
    ASSERT_EQ(meter->fControlCount(), 2u);
    EXPECT_EQ(meter->fCanvas(0), nullptr);
    meter->fShow();
    meter->fSetIcon(Ekr::tFilePathPtr("a.png"));
    EXPECT_NE(mLog.fText().find("world-space meter"), std::string::npos);
}
} // namespace
} // namespace Gav::Gui::Testing

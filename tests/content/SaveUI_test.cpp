#include "ContentDepot.hpp"

#include "engine/base/debug/tLogCapture.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"
#include "game/app/session/tSaveUI.hpp"
#include "scriptc/ScriptCompiler.hpp"

#include <gtest/gtest.h>

namespace Ekr::Testing
{
namespace
{
// The indicator's script: it counts the requests for its canvas, keeps the element it is
// handed, and refuses to make a canvas while "refuse" is set.
constexpr std::string_view cSaveUIScript = R"(
//@export CanvasCreateSaveUI
asked <- 0;
function CanvasCreateSaveUI(saveUi) {
    asked += 1;
    held <- saveUi;
    if ("refuse" in getroottable() && refuse) return null;
    return Canvas();
}
function StillSaving() { return held.IsFinishedSaving() ? 0 : 1; }
)";

class SaveUIScript : public tContentDepot
{
protected:
    SaveUIScript()
    {
        tScriptVm& vm = tScriptVm::fInstance();
        vm.fReset();
        vm.fRunScripts().clear();
        vm.fRootTable().fBind("Canvas",
                              tScriptClass<Gui::tCanvas, tScriptDefaultAlloc<Gui::tCanvas>>(vm.fVm()));
        Gav::Gui::tSaveUI::fExportScriptInterface(vm);
        std::vector<u8> image;
        std::string error;
        EXPECT_TRUE(Tools::fCompileScriptSource(cSaveUIScript, "saveui.nut", {}, image, error)) << error;
        fWriteRaw("data/gui/scripts/asyncui/saveui.nutb", std::string(image.begin(), image.end()));
    }
    ~SaveUIScript() override { tScriptVm::fInstance().fReset(); }

    // The element, loading its script on its own behalf, over the test's frame.
    Gav::Gui::tSaveUIPtr fMake()
    {
        mScript = fQuery(Gav::Gui::tSaveUI::cScriptPath);
        return Gav::Gui::tSaveUIPtr(
            new Gav::Gui::tSaveUI(mScript, tScriptInstanceRef<Gui::tCanvasFrame>(mFrame.fGetRawPtr())));
    }

    s32 fRootInt(const char* name)
    {
        SQInteger value = -1;
        tScriptObject slot = tScriptVm::fInstance().fRootTable().fGetSlot(name);
        if (!slot.fIsNull())
        {
            sq_pushobject(slot.fVm(), slot.fGetObject());
            sq_getinteger(slot.fVm(), -1, &value);
            sq_pop(slot.fVm(), 1);
        }
        return static_cast<s32>(value);
    }

    // Runs the owner's frames until it would drop the element; the frames it took.
    static s32 fRunOut(Gav::Gui::tSaveUI& saveUI)
    {
        s32 frames = 0;
        while (saveUI.fTickForOwner(0.5f) && frames < 100)
        {
            ++frames;
        }
        return frames;
    }

    tResourcePtr mScript;
    tRefCounterPtr<Gui::tCanvasFrame> mFrame{new Gui::tCanvasFrame};
    tLogCapture mLog;
};

// While its script loads the queue stands still; once loaded the first task starts and the
// script is asked for the indicator once, which lands in the frame.
TEST_F(SaveUIScript, TheScriptIsAskedOnceWhenItHasLoaded)
{
    Gav::Gui::tSaveUIPtr saveUI = fMake();
    tSaveTaskPtr first(new tSaveTask);
    tSaveTaskPtr second(new tSaveTask);
    saveUI->fPushTask(first.fGetRawPtr());
    saveUI->fPushTask(second.fGetRawPtr());
    ASSERT_TRUE(mScript->fIsLoading());
    for (int frame = 0; frame < 3; ++frame)
    {
        EXPECT_TRUE(saveUI->fTickForOwner(0.5f));
    }
    EXPECT_FALSE(saveUI->fIsReady());
    EXPECT_FALSE(first->fIsStarted());
    EXPECT_FLOAT_EQ(saveUI->fTimeLeft(), 3.0f);

    ASSERT_TRUE(fLoad(mScript));
    EXPECT_TRUE(saveUI->fTickForOwner(0.5f));
    EXPECT_TRUE(first->fIsStarted());
    EXPECT_EQ(fRootInt("asked"), 1);
    ASSERT_EQ(mFrame->fChildCount(), 1u);
    tScriptFunction stillSaving(tScriptVm::fInstance().fRootTable(), "StillSaving");
    s32 saving = -1;
    ASSERT_TRUE(stillSaving.fEvaluate(saving));
    EXPECT_EQ(saving, 1);

    EXPECT_EQ(fRunOut(*saveUI), 6) << "two tasks, then the rest of the 3 seconds";
    EXPECT_TRUE(second->fIsStarted());
    EXPECT_EQ(fRootInt("asked"), 1) << "the second task shows the same indicator";
    ASSERT_TRUE(stillSaving.fEvaluate(saving));
    EXPECT_EQ(saving, 0);

    // Once the element is gone the script's instance no longer reaches it, and the canvas
    // leaves the frame at its next tick.
    saveUI.fRelease();
    mLog.fClear();
    EXPECT_FALSE(stillSaving.fEvaluate(saving));
    EXPECT_NE(mLog.fText().find("'this' pointer is NULL!"), std::string::npos) << mLog.fText();
    mFrame->fOnTick(0.1f);
    EXPECT_EQ(mFrame->fChildCount(), 0u);
}

// A script that makes no canvas is not asked again, and the saves run all the same.
TEST_F(SaveUIScript, ARefusedCanvasIsNotAskedForAgain)
{
    Gav::Gui::tSaveUIPtr saveUI = fMake();
    ASSERT_TRUE(fLoad(mScript));
    ASSERT_TRUE(tScriptVm::fInstance().fCompileAndRun("refuse <- true;", "refuse.nut"));
    tSaveTaskPtr first(new tSaveTask);
    tSaveTaskPtr second(new tSaveTask);
    saveUI->fPushTask(first.fGetRawPtr());
    saveUI->fPushTask(second.fGetRawPtr());
    EXPECT_EQ(fRunOut(*saveUI), 7) << "ready, two tasks, then the rest of the 3 seconds";
    EXPECT_TRUE(second->fIsStarted());
    EXPECT_EQ(fRootInt("asked"), 1);
    EXPECT_EQ(mFrame->fChildCount(), 0u);
    EXPECT_FALSE(saveUI->fResource()) << "the script file is let go";
}
} // namespace
} // namespace Ekr::Testing

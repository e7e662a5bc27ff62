// The sample tree's HUD scripts, run as the game runs them: each makes the canvas its element
// asks for and answers the calls the game makes.

#include "game/hud/world/tHoverTimer.hpp"
#include "game/hud/base/tHudTestScripts_test.hpp"
#include "game/hud/elements/tOutOfBoundsIndicator.hpp"
#include "game/hud/elements/tPointCaptureUI.hpp"
#include "game/hud/world/tUnitHealthBar.hpp"
#include "game/hud/world/tWaveLaunchArrowUI.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace Gav::Gui::Testing
{
namespace
{
class SampleHudScripts : public tHudTestScripts
{
protected:
    // The sample tree's script of that path, compiled and loaded; every entry answers with it.
    void fUseSampleScript(const char* path)
    {
        std::ifstream file(std::string(GAV_SAMPLE_DATA_DIR) + "/" + path);
        ASSERT_TRUE(file) << path;
        std::stringstream text;
        text << file.rdbuf();
        mScript = fLoadScript((std::string(path) + "b").c_str(), text.str());
    }
};

TEST_F(SampleHudScripts, IndicatorsShowAndHideTheirCanvas)
{
    fUseSampleScript("gui/scripts/hud/outofboundsindicator.nut");
    Ekr::tRefCounterPtr<tOutOfBoundsIndicator> bounds(new tOutOfBoundsIndicator(mScript, nullptr));
    ASSERT_NE(bounds->fCanvas().fNative(), nullptr);
    EXPECT_TRUE(bounds->fCanvas().fNative()->fInvisible());
    bounds->fShow(1);
    EXPECT_FALSE(bounds->fCanvas().fNative()->fInvisible());

    fUseSampleScript("gui/scripts/hud/pointcaptureui.nut");
    Ekr::tRefCounterPtr<tPointCaptureUI> capture(new tPointCaptureUI(mScript, nullptr));
    ASSERT_NE(capture->fCanvas().fNative(), nullptr);
    capture->fCapture(2);
    EXPECT_EQ(capture->fCurrentOwner(), 2);
}

TEST_F(SampleHudScripts, AHoverTimerFadesOutAndCanGo)
{
    fUseSampleScript("gui/scripts/hud/hovertimer.nut");
    const Ekr::tRefCounterPtr<Ekr::tUser> user = fMakeUser(1);
    const Ekr::tRefCounterPtr<tHoverTimer> timer(
        new tHoverTimer(Ekr::tStringPtr("Vehicle_Expires"), 1.0f, 0, 1));
    ASSERT_EQ(timer->fControlCount(), 1u);
    ASSERT_NE(timer->fCanvas(0), nullptr);
    timer->fTick(2.0f);
    EXPECT_FALSE(timer->fFadeOutAndPoll()) << "the fade starts";
    fHudLayer("ingameui")->fOnTick(0.3f);
    EXPECT_FALSE(timer->fFadeOutAndPoll());
    fHudLayer("ingameui")->fOnTick(0.3f);
    EXPECT_TRUE(timer->fFadeOutAndPoll());
}

TEST_F(SampleHudScripts, TheArrowAndTheHealthBarTakeTheirCalls)
{
    fUseSampleScript("gui/scripts/hud/wavelauncharrow.nut");
    const Ekr::tRefCounterPtr<Ekr::tUser> user = fMakeUser(0);
    const Ekr::tRefCounterPtr<tWaveLaunchArrowUI> arrow(new tWaveLaunchArrowUI(user.fGetRawPtr(), 8.0f));
    arrow->fMoveTo(Ekr::Math::tVec3f(0.0f, 0.0f, 10.0f));
    arrow->fTick(0.5f);
    const Ekr::Gui::tCanvas* const canvas = arrow->fElement().fCanvas().fNative();
    ASSERT_NE(canvas, nullptr);
    EXPECT_FLOAT_EQ(canvas->fPosition().x, 640.0f);
    EXPECT_FLOAT_EQ(canvas->fPosition().y, 335.0f) << "at the top of its bounce";
    EXPECT_FLOAT_EQ(canvas->fAlpha(), 1.0f);

    fUseSampleScript("gui/scripts/hud/enemyhealthbar.nut");
    const Ekr::tRefCounterPtr<tUnitHealthBar> bar(new tUnitHealthBar({user}));
    ASSERT_NE(bar->fCanvas(0), nullptr);
    bar->fSetBarAlphaForUser(0.0f, user.fGetRawPtr());
    EXPECT_FLOAT_EQ(bar->fCanvas(0)->fAlpha(), 0.0f);
}
} // namespace
} // namespace Gav::Gui::Testing

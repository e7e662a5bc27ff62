// The sample tree's HUD scripts, run as the game runs them: each makes the canvas its element
// asks for and answers the calls the game makes.

#include "game/hud/world/tHoverTimer.hpp"
#include "game/hud/base/tHudTestScripts_test.hpp"
#include "game/hud/elements/tFireworksUI.hpp"
#include "game/hud/elements/tFocalPrompt.hpp"
#include "game/hud/elements/tOutOfBoundsIndicator.hpp"
#include "game/hud/elements/tPointCaptureUI.hpp"
#include "game/hud/elements/tPowerPoolUI.hpp"
#include "game/hud/elements/tScreenSpaceNotification.hpp"
#include "game/hud/world/tRtsHoverText.hpp"
#include "game/hud/world/tUnitHealthBar.hpp"
#include "game/hud/world/tWaveLaunchArrowUI.hpp"
#include "game/hud/world/tWorldSpaceMeter.hpp"

#include "engine/scene/render/tViewport.hpp"
#include "engine/script/BaseScriptExports.hpp"
#include "engine/ui/canvas/tColoredQuad.hpp"
#include "engine/ui/canvas/tRenderableCanvas.hpp"
#include "engine/ui/canvas/tLineList.hpp"
#include "engine/ui/canvas/tText.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace Gav::Gui::Testing
{
namespace
{
class SampleHudScripts : public tHudTestScripts
{
protected:
    // The sample scripts draw with the canvases the application's layers offer and read texts
    // through the localisation manager.
    SampleHudScripts()
    {
        Ekr::tScriptVm& vm = Ekr::tScriptVm::fInstance();
        Ekr::Gui::tColoredQuad::fExportScriptInterface(vm);
        Ekr::Gui::tLineList::fExportScriptInterface(vm);
        Ekr::Gui::tText::fExportScriptInterface(vm);
        Ekr::fExportLocMgr(vm);
    }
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

    // The fireworks show while the level's victory particles play.
    tFireworksUI::fExportScriptInterface(Ekr::tScriptVm::fInstance());
    fUseSampleScript("gui/scripts/hud/fireworksui.nut");
    Ekr::tRefCounterPtr<tFireworksUI> fireworks(new tFireworksUI(mScript));
    ASSERT_NE(fireworks->fCanvas().fNative(), nullptr);
    EXPECT_TRUE(fireworks->fCanvas().fNative()->fInvisible());
    fireworks->fSetActive(1);
    EXPECT_FALSE(fireworks->fCanvas().fNative()->fInvisible());
    fireworks->fSetActive(0);
    EXPECT_TRUE(fireworks->fCanvas().fNative()->fInvisible());
}

// The focus prompt and the notification are laid out about the middle of the HUD's 1280 x 720
// units; placed in a view, their texts are centred on the view's middle: in split screen side
// by side (each half 640 x 720 units), on its half's, not the screen's. The prompt's text
// stands at 460, the notification's newest line's at 300 (a view's top at 0). The development
// font's glyphs are 8 wide, drawn twice as large.
TEST_F(SampleHudScripts, TheCentredElementsStandInTheMiddleOfTheirPlayersView)
{
    tFocalPrompt::fExportScriptInterface(Ekr::tScriptVm::fInstance());
    tScreenSpaceNotification::fExportScriptInterface(Ekr::tScriptVm::fInstance());
    const Ekr::Math::tRect views[] = {Ekr::Math::tRect(0.0f, 0.0f, 1280.0f, 720.0f),
                                      Ekr::Math::tRect(0.0f, 0.0f, 640.0f, 720.0f),
                                      Ekr::Math::tRect(640.0f, 0.0f, 640.0f, 720.0f)};
    const std::string prompt = "Take the jeep";
    for (const Ekr::Math::tRect& view : views)
    {
        const std::string where =
            "view from " + std::to_string(view.mLeft) + " to " + std::to_string(view.mRight);
        const float middle = 0.5f * (view.mLeft + view.mRight);

        fUseSampleScript("gui/scripts/hud/focalprompt.nut");
        const Ekr::tRefCounterPtr<tFocalPrompt> focal(new tFocalPrompt(mScript, nullptr));
        focal->fCentreCanvasInView(view);
        focal->fShow(Ekr::tStringPtr(prompt.c_str()));
        const auto* const frame = dynamic_cast<const Ekr::Gui::tCanvasFrame*>(focal->fCanvas().fNative());
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(frame->fChildCount(), 2u);
        const Ekr::Gui::tCanvas* const line = frame->fChild(1);
        EXPECT_FLOAT_EQ(line->fWorldPosition().x, middle - 8.0f * prompt.size()) << where << ": the prompt";
        EXPECT_FLOAT_EQ(line->fWorldPosition().y, 460.0f) << where << ": the prompt";

        fUseSampleScript("gui/scripts/hud/screenspacenotification.nut");
        const Ekr::tRefCounterPtr<tScreenSpaceNotification> notice(
            new tScreenSpaceNotification(mScript, nullptr));
        notice->fCentreCanvasInView(view);
        notice->fSetVisible(true);
        notice->fSpawnText("Wave 2", Ekr::Math::tVec4f(1.0f, 1.0f, 1.0f, 1.0f));
        const auto* const notices = dynamic_cast<const Ekr::Gui::tCanvasFrame*>(notice->fCanvas().fNative());
        ASSERT_NE(notices, nullptr);
        ASSERT_EQ(notices->fChildCount(), 1u);
        const auto* const text = dynamic_cast<const Ekr::Gui::tText*>(notices->fChild(0));
        ASSERT_NE(text, nullptr);
        // Its middle, half its drawn width (twice its own) to the right of its left edge.
        EXPECT_FLOAT_EQ(text->fWorldPosition().x + text->fWidth(), middle) << where << ": the notification";
        EXPECT_FLOAT_EQ(text->fWorldPosition().y, 300.0f) << where << ": the notification";
    }
    // A user without a viewport (no area) leaves the layout where the script puts it.
    fUseSampleScript("gui/scripts/hud/focalprompt.nut");
    const Ekr::tRefCounterPtr<tFocalPrompt> alone(new tFocalPrompt(mScript, nullptr));
    alone->fCentreCanvasInView(Ekr::Math::tRect());
    EXPECT_FLOAT_EQ(alone->fCanvas().fNative()->fPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(alone->fCanvas().fNative()->fPosition().y, 0.0f);
}

// A unit both players hover, 10 in front of their cameras and 5 above their axis.
class tHoveredTank final : public tHoverUnit
{
public:
    Ekr::Math::tVec3f fHoverPosition() const override { return Ekr::Math::tVec3f(0.0f, 5.0f, 10.0f); }
    Ekr::tLocalizedString fHoverText() const override { return Ekr::tLocalizedString::fFromCString("Tank"); }
    Ekr::f32 fHoverHealth() const override { return 1.0f; }
};

// In split screen each player's hover panel over the unit it hovers stands in that player's half,
// as the player sees it: on the unit's point as the player's own view projects it, 15 below,
// and clipped to the half. The fixture's cameras look from the origin down +z with a 90-degree
// vertical field, so the unit (5 above the axis at 10 ahead) projects half-way from the view's
// middle to its top: at (320, 180) of the left half of the 1280 x 720 units (640 x 720), at
// (640, 90) of the top half (1280 x 360). The first player's panel is made while it has the
// screen to itself; the second player's joining moves its view into a half under the panel.
TEST_F(SampleHudScripts, EachPlayersHoverPanelStandsInItsOwnHalf)
{
    fUseSampleScript("gui/scripts/hud/rtshovertext.nut");
    using Ekr::Math::tRect;
    struct tLayout
    {
        const char* mName;
        tRect mHalves[2]; // x, y, width, height, in fractions of the screen
        Ekr::f32 mPoints[2][2];
    };
    const tLayout layouts[] = {
        {"side by side",
         {tRect(0.0f, 0.0f, 0.5f, 1.0f), tRect(0.5f, 0.0f, 0.5f, 1.0f)},
         {{320.0f, 180.0f}, {960.0f, 180.0f}}},
        {"one above the other",
         {tRect(0.0f, 0.0f, 1.0f, 0.5f), tRect(0.0f, 0.5f, 1.0f, 0.5f)},
         {{640.0f, 90.0f}, {640.0f, 450.0f}}},
    };
    const tHoveredTank tank;
    for (const tLayout& layout : layouts)
    {
        const Ekr::tRefCounterPtr<Ekr::tUser> first = fMakeUser(0);
        const Ekr::tRefCounterPtr<tRtsHoverText> firstPanel(
            new tRtsHoverText(first.fGetRawPtr(), nullptr, {}));
        firstPanel->fSetUnit(&tank);
        firstPanel->fUpdateScreenPositions();
        ASSERT_NE(firstPanel->fCanvas(0), nullptr);
        EXPECT_EQ(firstPanel->fCanvas(0)->fPosition().x, 640.0f) << "alone on the screen";

        const Ekr::tRefCounterPtr<Ekr::tUser> second = fMakeUser(0);
        const Ekr::tRefCounterPtr<tRtsHoverText> secondPanel(
            new tRtsHoverText(second.fGetRawPtr(), nullptr, {}));
        const Ekr::tRefCounterPtr<tRtsHoverText> panels[] = {firstPanel, secondPanel};
        const Ekr::tRefCounterPtr<Ekr::tUser> users[] = {first, second};
        for (int i = 0; i < 2; ++i)
        {
            Ekr::Gfx::tViewport* const view = users[i]->fViewport();
            view->fSetRect(layout.mHalves[i]);
            view->fFitCamerasToScreen();
        }
        secondPanel->fSetUnit(&tank);
        for (int i = 0; i < 2; ++i)
        {
            const std::string where = std::string(layout.mName) + ", player " + std::to_string(i);
            panels[i]->fUpdateScreenPositions();
            const Ekr::Gui::tCanvas* const canvas = panels[i]->fCanvas(0);
            ASSERT_NE(canvas, nullptr) << where;
            EXPECT_FALSE(canvas->fInvisible()) << where;
            EXPECT_EQ(canvas->fPosition().x, layout.mPoints[i][0]) << where;
            EXPECT_EQ(canvas->fPosition().y, layout.mPoints[i][1] + 15.0f) << where;
            // What the panel draws: its dark quad, clipped to the player's half in the back
            // buffer's pixels (the fixture's screen is 1280 x 720).
            const auto* const frame = dynamic_cast<const Ekr::Gui::tCanvasFrame*>(canvas);
            ASSERT_NE(frame, nullptr) << where;
            const auto* const body = dynamic_cast<const Ekr::Gui::tCanvasFrame*>(frame->fChild(0));
            ASSERT_NE(body, nullptr) << where;
            EXPECT_FALSE(body->fInvisible()) << where;
            const auto* const quad = dynamic_cast<const Ekr::Gui::tRenderableCanvas*>(body->fChild(0));
            ASSERT_NE(quad, nullptr) << where;
            const tRect& half = layout.mHalves[i];
            const tRect& clip = quad->fScissorRect();
            EXPECT_EQ(clip.mLeft, half.mLeft * 1280.0f) << where;
            EXPECT_EQ(clip.mRight, half.mRight * 1280.0f) << where;
            EXPECT_EQ(clip.mTop, half.mTop * 720.0f) << where;
            EXPECT_EQ(clip.mBottom, half.mBottom * 720.0f) << where;
            const tRect& drawn = quad->fWorldRect();
            EXPECT_GE(drawn.mLeft, clip.mLeft) << where;
            EXPECT_LE(drawn.mRight, clip.mRight) << where;
            EXPECT_GE(drawn.mTop, clip.mTop) << where;
            EXPECT_LE(drawn.mBottom, clip.mBottom) << where;
        }
    }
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

// A wave's arrow for a point off the screen sits on the border of the screen inset by 30 (the
// 1280 x 720 screen of the test's user), turned towards the point, and bounces inwards by up to 25:
// wherever the point lies round the screen, and at any height of its bounce, the arrow's bars
// (within the reach of their farthest corner of the arrow's point, read from its canvas) keep
// clear of the power pool's panel (its bar's dark quad, read from the power pool's canvas).
TEST_F(SampleHudScripts, TheWaveArrowKeepsClearOfTheLeftPanels)
{
    const Ekr::tRefCounterPtr<Ekr::tUser> user = fMakeUser(0);
    tPowerPoolUI::fExportScriptInterface(Ekr::tScriptVm::fInstance());
    fUseSampleScript("gui/scripts/hud/powerpoolui.nut");
    const Ekr::tRefCounterPtr<tPowerPoolUI> pool(new tPowerPoolUI(mScript, user.fGetRawPtr()));
    const auto* const poolFrame = dynamic_cast<const Ekr::Gui::tCanvasFrame*>(pool->fCanvas().fNative());
    ASSERT_NE(poolFrame, nullptr);
    ASSERT_GE(poolFrame->fChildCount(), 1u);
    const Ekr::Math::tRect panel = poolFrame->fChild(0)->fWorldRect();
    ASSERT_GT(panel.mRight - panel.mLeft, 100.0f);

    fUseSampleScript("gui/scripts/hud/wavelauncharrow.nut");
    const Ekr::tRefCounterPtr<tWaveLaunchArrowUI> arrow(new tWaveLaunchArrowUI(user.fGetRawPtr(), 8.0f));
    const auto* const arrowFrame =
        dynamic_cast<const Ekr::Gui::tCanvasFrame*>(arrow->fElement().fCanvas().fNative());
    ASSERT_NE(arrowFrame, nullptr);
    float reach = 0.0f;
    for (Ekr::u32 i = 0; i < arrowFrame->fChildCount(); ++i)
    {
        const Ekr::Math::tRect& bar = arrowFrame->fChild(i)->fLocalRect();
        for (const float x : {bar.mLeft, bar.mRight})
        {
            for (const float y : {bar.mTop, bar.mBottom})
            {
                reach = std::max(reach, std::hypot(x, y));
            }
        }
    }
    ASSERT_GT(reach, 20.0f);
    // The money and goal box panels at the top left, as the in-game movie's source places them
    // ("rect moneyPanel parent=hud x=.. y=.. w=.. h=..", "clip goalBox parent=hud ...").
    std::vector<Ekr::Math::tRect> panels = {panel};
    {
        std::ifstream movie(std::string(GAV_SAMPLE_DATA_DIR) + "/gui/flash/ingameroot.swfml");
        ASSERT_TRUE(movie);
        std::string line;
        while (std::getline(movie, line))
        {
            if (!line.starts_with("rect moneyPanel parent=hud ") &&
                !line.starts_with("clip goalBox parent=hud "))
            {
                continue;
            }
            float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
            ASSERT_EQ(std::sscanf(line.c_str() + line.find(" x="), " x=%f y=%f w=%f h=%f", &x, &y, &w, &h), 4)
                << line;
            panels.push_back(Ekr::Math::tRect(x, y, w, h));
        }
        ASSERT_EQ(panels.size(), 3u);
    }
    int nearThePanel = 0;
    int nearTheTopPanels = 0;
    for (int step = 0; step < 720; ++step)
    {
        // Far out in every direction round the camera's view (down +z).
        const float turn = 6.2831853f * static_cast<float>(step) / 720.0f;
        arrow->fMoveTo(Ekr::Math::tVec3f(1000.0f * std::cos(turn), 1000.0f * std::sin(turn), 1.0f));
        arrow->fShow();
        // A second after the show: each height of the bounce (half a cycle a second) in turn.
        arrow->fTick(static_cast<float>(step % 10) / 10.0f);
        const Ekr::Math::tVec3f& at = arrowFrame->fPosition();
        for (std::size_t p = 0; p < panels.size(); ++p)
        {
            const Ekr::Math::tRect& clear = panels[p];
            const float dx = std::max({clear.mLeft - at.x, 0.0f, at.x - clear.mRight});
            const float dy = std::max({clear.mTop - at.y, 0.0f, at.y - clear.mBottom});
            EXPECT_GE(std::hypot(dx, dy), reach) << "an arrow at " << at.x << "," << at.y << ", panel " << p;
            (p == 0 ? nearThePanel : nearTheTopPanels) += std::hypot(dx, dy) < reach + 40.0f ? 1 : 0;
        }
    }
    EXPECT_GT(nearThePanel, 0) << "no arrow stood by the power pool's panel";
    EXPECT_GT(nearTheTopPanels, 0) << "no arrow stood by the top left panels";
}

// Each indicator script makes a hidden canvas for every user who sees it; the commands reach
// them all, showing and hiding them. The owner's meter floats at its offset below the owner,
// and goes with its canvases when let go. With nobody to see it, no meter is made.
TEST_F(SampleHudScripts, TheIndicatorMetersShowAndHideTheirCanvases)
{
    const Ekr::tRefCounterPtr<Ekr::tEntity> owner(new Ekr::tEntity());
    EXPECT_FALSE(tWorldSpaceMeter::fCreateOver(tWorldSpaceMeter::cTurretIndicatorScript, owner.fGetRawPtr(),
                                               Ekr::Math::tVec3f(0.0f, 0.0f, 0.0f)));
    const Ekr::tRefCounterPtr<Ekr::tUser> first = fMakeUser(0);
    const Ekr::tRefCounterPtr<Ekr::tUser> second = fMakeUser(1);
    struct tCase
    {
        const char* mPath;
        Ekr::u32 mEntry;
    };
    const tCase cases[] = {
        {"gui/scripts/hud/turretindicator.nut", tWorldSpaceMeter::cTurretIndicatorScript},
        {"gui/scripts/hud/unitpickupindicator.nut", tWorldSpaceMeter::cUnitPickupIndicatorScript},
        {"gui/scripts/hud/generatorwavelaunchindicator.nut",
         tWorldSpaceMeter::cGeneratorWaveLaunchIndicatorScript},
    };
    for (const tCase& c : cases)
    {
        fUseSampleScript(c.mPath);
        mLog.fClear();
        const tWorldSpaceMeterPtr meter =
            tWorldSpaceMeter::fCreateOver(c.mEntry, owner.fGetRawPtr(), Ekr::Math::tVec3f(0.0f, 3.0f, 0.0f));
        ASSERT_TRUE(meter) << c.mPath;
        EXPECT_EQ(meter->fParent(), owner.fGetRawPtr()) << c.mPath;
        EXPECT_EQ(meter->fWorldOffset().y, 3.0f) << c.mPath;
        ASSERT_EQ(meter->fControlCount(), 2u) << c.mPath;
        EXPECT_EQ(meter->fUser(0), first.fGetRawPtr());
        const auto invisible = [&](Ekr::u32 i) { return meter->fCanvas(i)->fInvisible(); };
        ASSERT_TRUE(meter->fCanvas(0) != nullptr && meter->fCanvas(1) != nullptr) << c.mPath;
        EXPECT_TRUE(invisible(0) && invisible(1)) << c.mPath;
        meter->fSetIcon(Ekr::tFilePathPtr("gui/textures/cursor/repair_wrench_indicator_g.png"));
        meter->fSetIcon(Ekr::tFilePathPtr());
        meter->fSetPercent(1.5f);
        meter->fShowCapText();
        meter->fHideCapText();
        meter->fShow();
        EXPECT_FALSE(invisible(0) || invisible(1)) << c.mPath;
        meter->fHide();
        EXPECT_TRUE(invisible(0) && invisible(1)) << c.mPath;
        EXPECT_EQ(mLog.fText(), "") << c.mPath;
        tWorldSpaceMeter::fRemove(meter);
        EXPECT_EQ(meter->fControlCount(), 0u) << c.mPath;
    }
}
} // namespace
} // namespace Gav::Gui::Testing

#include "game/hud/tRadialMenu.hpp"

#include "game/hud/base/HudPlacement.hpp"
#include "game/hud/base/tHudTestScripts_test.hpp"

#include "game/controls/tGameController.hpp"

#include "engine/script/tScriptVm.hpp"
#include "engine/user/tUser.hpp"

#include <gtest/gtest.h>

namespace Gav::Gui
{
namespace
{
// Opening holds one input level of the user's however often it is asked, closing gives it back
// and so does destroying an open menu; the user's own level is as before each time.
TEST(RadialMenu, TheOpenMenuHoldsOneInputLevelOfItsUser)
{
    const Ekr::tRefCounterPtr<Ekr::tUser> user(new Ekr::tUser(false));
    const Ekr::s32 before = user->fInputFilterLevel();
    {
        const tRadialMenuPtr menu(new tRadialMenu({}, user.fGetRawPtr(), nullptr));
        EXPECT_EQ(menu->fInputLevel(), -1);
        menu->fFadeIn();
        const Ekr::s32 open = menu->fInputLevel();
        EXPECT_NE(open, -1);
        EXPECT_EQ(user->fInputFilterLevel(), open);
        menu->fFadeIn();
        EXPECT_EQ(menu->fInputLevel(), open);
        menu->fFadeOut();
        EXPECT_FALSE(menu->fIsOpen());
        EXPECT_EQ(user->fInputFilterLevel(), before);
        menu->fFadeOut();
        EXPECT_EQ(menu->fCallText(), "FadeIn() FadeOut()");
        menu->fFadeIn();
    }
    EXPECT_EQ(user->fInputFilterLevel(), before) << "destroyed while open";
}

// A stick pointing down (-pi/2) is passed as 3 pi/2; a script without the function answers no;
// only a money change of the menu's own user reaches the script.
TEST(RadialMenu, TheAngleIsWrappedAndOnlyTheOwnUsersCashIsTold)
{
    const Ekr::tRefCounterPtr<Ekr::tUser> user(new Ekr::tUser(false));
    const Ekr::tRefCounterPtr<Ekr::tUser> other(new Ekr::tUser(false));
    const tRadialMenuPtr menu(new tRadialMenu({}, user.fGetRawPtr(), nullptr));
    EXPECT_FALSE(menu->fHighlightByAngle(-1.5707964f, 0.5f));
    EXPECT_FALSE(menu->fSelectActiveIcon());
    menu->fOnCashChange(other.fGetRawPtr(), 50);
    menu->fOnCashChange(user.fGetRawPtr(), 75);
    EXPECT_EQ(menu->fCallText(), "HighlightByAngle(4.712389,0.500000) SelectActiveIcon() OnCashChange(75)");
}
// With its script the menu is a canvas ("CanvasCreateRadialMenu") whose methods it calls: the
// canvas's answers come back as truth values, a method the canvas lacks ("TryHotKeys") answers
// no. Opened, it sits in the in-game layer at the centre of its user's viewport (the fixture's
// 1280 x 720 screen).
class RadialMenuCanvas : public Testing::tHudTestScripts
{
};

TEST_F(RadialMenuCanvas, TheMenusCanvasAnswersAndSitsAtTheViewportCentre)
{
    const Ekr::tRefCounterPtr<Ekr::tUser> user = fMakeUser(0);
    const tRadialMenuPtr menu(new tRadialMenu(mScript, user.fGetRawPtr(), nullptr));
    ASSERT_NE(menu->fCanvas().fNative(), nullptr);
    fAddToInGameLayerAtViewportCentre(*menu, user.fGetRawPtr());
    menu->fFadeIn();
    EXPECT_TRUE(menu->fHighlightByAngle(-1.5707964f, 0.5f));
    EXPECT_TRUE(menu->fSelectActiveIcon());
    EXPECT_FALSE(menu->fTryHotKeys(nullptr));
    menu->fFadeOut();
    EXPECT_EQ(fTakeCalls(), (std::vector<std::string>{"FadeIn()", "HighlightByAngle(4.71,0.50)",
                                                      "SelectActiveIcon()", "FadeOut()"}));
    EXPECT_EQ(menu->fCanvas().fNative()->fParent(), fHudLayer("ingameui"));
    EXPECT_EQ(menu->fCanvas().fNative()->fPosition().x, 640.0f);
    EXPECT_EQ(menu->fCanvas().fNative()->fPosition().y, 360.0f);
}
// Script reaches the controller that drives a menu through "GameController": here one in
// keyboard-and-mouse mode.
TEST_F(RadialMenuCanvas, ScriptReachesTheMenusGameController)
{
    Ekr::tScriptVm& vm = Ekr::tScriptVm::fInstance();
    tRadialMenu::fExportScriptInterface(vm);
    tGameController::fExportScriptInterface(vm);
    const Ekr::tResourcePtr probe = fLoadScript("gui/scripts/hud/probe.nutb", R"nut(
//@export Probe
function Probe(menu) { return menu.GameController.GetMode(); }
)nut");
    const Ekr::tRefCounterPtr<Ekr::tUser> none;
    tGameController controller(&none, tGameController::cModeKeyboardMouse);
    const tRadialMenuPtr menu(new tRadialMenu(mScript, nullptr, &controller));
    Ekr::tScriptFunction function;
    ASSERT_TRUE(Ekr::fFindScriptExport(probe, Ekr::tStringPtr("Probe"), function));
    Ekr::s32 mode = -1;
    ASSERT_TRUE(function.fEvaluate(mode, menu.fGetRawPtr()));
    EXPECT_EQ(mode, tGameController::cModeKeyboardMouse);
}
} // namespace
} // namespace Gav::Gui

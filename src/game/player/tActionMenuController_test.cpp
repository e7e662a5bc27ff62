// The radial action menu opens and closes on the menu key, unless it is locked open.

#include "game/player/tActionMenuController.hpp"

#include "game/hud/base/tHudTestScripts_test.hpp"
#include "game/level/tTutorialEvent.hpp"
#include "game/player/tPlayer.hpp"
#include "game/player/tPlayerHost.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Gav
{
namespace
{
class tMenuHost final : public tPlayerHost
{
public:
    void fFireTutorialEvent(const tTutorialEvent& event) const override { mTutorial.push_back(event.mEventId); }
    bool fActionMenuBlocked() const override { return mBlocked; }
    Ekr::tResourcePtr fHudScript(Ekr::u32 slot) const override
    {
        return slot == tActionMenuController::cMenuScriptSlot ? mMenuScript : Ekr::tResourcePtr();
    }
    mutable std::vector<Ekr::s32> mTutorial;
    bool mBlocked = false;
    Ekr::tResourcePtr mMenuScript;
};

TEST(ActionMenuController, TheMenuKeyOpensAndClosesTheMenuUnlessItIsLockedOpen)
{
    tMenuHost host;
    const tPlayerHost::tScoped scope(host);
    const tPlayerPtr player(new tPlayer);
    tActionMenuController menu;
    tActionMenuController::tInput press;
    press.mActionMenu = true;
    const tActionMenuController::tInput idle;

    menu.fUpdate(*player, idle);
    EXPECT_EQ(menu.fMenu(), nullptr) << "made on the first press";
    menu.fUpdate(*player, press);
    ASSERT_NE(menu.fMenu(), nullptr);
    EXPECT_TRUE(menu.fIsOpen());
    EXPECT_TRUE(menu.fMenu()->fIsOpen());
    EXPECT_EQ(host.mTutorial, (std::vector<Ekr::s32>{11}));
    const std::string setup = menu.fMenu()->fCallText();
    EXPECT_EQ(setup.rfind("DefaultSetup(", 0), 0u) << setup;
    EXPECT_NE(setup.find("FinalizeIconSetup() SetVirtualViewport(false)"), std::string::npos) << setup;

    menu.fUpdate(*player, idle);
    EXPECT_TRUE(menu.fIsOpen()) << "stays open without a press";
    menu.fUpdate(*player, press);
    EXPECT_FALSE(menu.fIsOpen());
    EXPECT_FALSE(menu.fMenu()->fIsOpen());

    // Locked open, neither the key, a cancel nor a blocking level closes it.
    menu.fUpdate(*player, press);
    menu.fSetLockedOpen(true);
    tActionMenuController::tInput cancel;
    cancel.mCancel = true;
    host.mBlocked = true;
    for (const tActionMenuController::tInput& input : {press, cancel, idle})
    {
        menu.fUpdate(*player, input);
        EXPECT_TRUE(menu.fIsOpen());
    }
    menu.fSetLockedOpen(false);
    menu.fUpdate(*player, idle);
    EXPECT_FALSE(menu.fIsOpen()) << "the level blocks the menu";
    host.mBlocked = false;
    menu.fUpdate(*player, press);
    menu.fUpdate(*player, cancel);
    EXPECT_FALSE(menu.fIsOpen());
}

// An open menu follows the cursor (or the stick on a gamepad); a select that picks nothing
// (this menu's script exports no choice) leaves it open.
TEST(ActionMenuController, AnOpenMenuFollowsThePointer)
{
    tMenuHost host;
    const tPlayerHost::tScoped scope(host);
    const tPlayerPtr player(new tPlayer);
    tActionMenuController menu;
    tActionMenuController::tInput input;
    input.mActionMenu = true;
    menu.fUpdate(*player, input);
    input = {};
    input.mSelect = true;
    input.mCursor = {640.0f, 360.0f};
    menu.fUpdate(*player, input);
    input.mGamepad = true;
    input.mStick = {0.0f, -1.0f};
    menu.fUpdate(*player, input);
    const std::string calls = menu.fMenu()->fCallText();
    EXPECT_NE(calls.find("HighlightByPosition("), std::string::npos) << calls;
    EXPECT_NE(calls.find("HighlightByAngle("), std::string::npos) << calls;
    EXPECT_NE(calls.find("SelectActiveIcon()"), std::string::npos) << calls;
    EXPECT_TRUE(menu.fIsOpen());
}

// The menu made from the HUD's menu script is a canvas in the in-game layer, at the centre of
// the player's viewport (the fixture's 1280 x 720 screen).
class ActionMenuCanvas : public Gui::Testing::tHudTestScripts
{
};

TEST_F(ActionMenuCanvas, TheMenuSitsInTheInGameLayerAtTheViewportCentre)
{
    tMenuHost host;
    host.mMenuScript = mScript;
    const tPlayerHost::tScoped scope(host);
    const tPlayerPtr player(new tPlayer(fMakeUser(0)));
    tActionMenuController menu;
    tActionMenuController::tInput press;
    press.mActionMenu = true;
    menu.fUpdate(*player, press);
    ASSERT_NE(menu.fMenu(), nullptr);
    const Ekr::Gui::tCanvas* const canvas = menu.fMenu()->fCanvas().fNative();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->fParent(), fHudLayer("ingameui"));
    EXPECT_EQ(canvas->fPosition().x, 640.0f);
    EXPECT_EQ(canvas->fPosition().y, 360.0f);
}
} // namespace
} // namespace Gav

#include "game/app/menus/tPauseMenu.hpp"

#include "engine/ui/tFuiCanvas.hpp"
#include "game/controls/tMenuPlayer_test.hpp"

#include <gtest/gtest.h>

#include <string>

namespace Gav
{
namespace PauseMenuTest
{
// The game as the pause screen sees it: online or not, and its pause switch with the calls
// made to it.
class tGameForPause final : public tMenuServices
{
public:
    bool fMatchIsOnline() const override { return mOnline; }
    void fPause(bool paused) override
    {
        mPaused = paused;
        mCalls += paused ? "pause " : "resume ";
    }
    bool fIsPaused() const override { return mPaused; }
    bool fTiltShiftDisabled(Ekr::tThreadSafeRefCounter&) const override { return mTiltShiftOff; }

    bool mOnline = false;
    bool mTiltShiftOff = false;
    bool mPaused = false;
    std::string mCalls;
};

TEST(tPauseMenuTest, ShowingTwiceOrHidingWhileHiddenTouchesNothing)
{
    tGameForPause game;
    tMenuServices::tScoped scope(game);
    const tPauseMenuPtr menu(new tPauseMenu);
    EXPECT_FALSE(menu->fShown());

    menu->fSetShown(true);
    menu->fSetShown(true);
    EXPECT_TRUE(menu->fShown());
    EXPECT_EQ(game.mCalls, "pause ");
    menu->fSetShown(false);
    EXPECT_EQ(game.mCalls, "pause resume ");

    // Paused by other means, the hidden screen's close does not resume the game.
    game.mPaused = true;
    game.mCalls.clear();
    menu->fSetShown(false);
    EXPECT_TRUE(game.mPaused);
    EXPECT_EQ(game.mCalls, "");
}

TEST(tPauseMenuTest, OnlineTheScreenNeverPausesTheGame)
{
    tGameForPause game;
    game.mOnline = true;
    tMenuServices::tScoped scope(game);
    const tPauseMenuPtr menu(new tPauseMenu);
    menu->fSetShown(true);
    EXPECT_TRUE(menu->fShown());
    menu->fSetShown(false);
    EXPECT_FALSE(menu->fShown());
    EXPECT_EQ(game.mCalls, "");
}

// A listed player's pause press opens the screen, but not while a player's tilt-shift view is
// turned off.
TEST(tPauseMenuTest, PauseInputIsIgnoredWhileAPlayersTiltShiftIsOff)
{
    tGameForPause game;
    tMenuServices::tScoped scope(game);
    const tPauseMenuPtr menu(new tPauseMenu);
    const Ekr::tRefCounterPtr<tMenuPlayer> player(new tMenuPlayer);
    player->mController.fSetMode(tGameController::cModeKeyboardMouse);
    ASSERT_TRUE(player->mController.fSetKeyboardBinding(tPauseMenu::cPauseProfile, tPauseMenu::cPauseAction, 'P'));
    Ekr::tKeyStates keys = {};
    keys.mDown[int('P')] = 1;
    player->mKeyboard->fSetState(keys);
    menu->fRelay().fAddPlayer(*player, player->mController);
    ASSERT_TRUE(menu->fRelay().fAnyPlayerButtonDown(tPauseMenu::cPauseProfile, tPauseMenu::cPauseAction));

    game.mTiltShiftOff = true;
    menu->fTick(1.0f / 60.0f);
    EXPECT_FALSE(menu->fShown());
    EXPECT_EQ(game.mCalls, "");

    game.mTiltShiftOff = false;
    menu->fTick(1.0f / 60.0f);
    EXPECT_TRUE(menu->fShown());
    EXPECT_EQ(game.mCalls, "pause ");
    menu->fClearPlayers();
}

TEST(tPauseMenuTest, TheCanvasLiesAtTheDepthOfLayerFour)
{
    const tPauseMenuPtr menu(new tPauseMenu);
    // (6 - 4) x 0.00011
    EXPECT_FLOAT_EQ(menu->fCanvas().fZPos(), 0.00022f);
}
} // namespace PauseMenuTest
} // namespace Gav

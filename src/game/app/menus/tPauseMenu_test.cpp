#include "game/app/menus/tPauseMenu.hpp"

#include "engine/ui/tFuiCanvas.hpp"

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

    bool mOnline = false;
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

TEST(tPauseMenuTest, TheCanvasLiesAtTheDepthOfLayerFour)
{
    const tPauseMenuPtr menu(new tPauseMenu);
    // (6 - 4) x 0.00011
    EXPECT_FLOAT_EQ(menu->fCanvas().fZPos(), 0.00022f);
}
} // namespace PauseMenuTest
} // namespace Gav

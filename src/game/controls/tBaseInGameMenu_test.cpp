/*
 * Runs the menu base against a small scripted movie whose functions report back to a native
 * recorder. The movie calls tMenuTest.fSeen, fRecord turns each call into one line of text, and
 * the tests compare the collected lines with what they expect. The list is shared by the tests, so
 * SetUp clears it.
 */
#include "game/controls/tBaseInGameMenu.hpp"

#include "game/controls/tMenuPlayer_test.hpp"

#include "engine/input/tKeyboard.hpp"
#include "engine/input/tMouse.hpp"
#include "engine/ui/canvas/tCanvas.hpp"
#include "engine/ui/tFuiCanvas.hpp"
#include "engine/ui/tFuiNativeFunctions.hpp"
#include "engine/ui/tFuiTest_test.hpp"
#include "engine/user/tUser.hpp"
#include "game/controls/tGameController.hpp"
#include "game/profile/tUserProfile.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Gav
{
namespace BaseInGameMenuTest
{
// A menu movie that reports its two set-up calls to a native recorder.
constexpr const char* cMenuMovie = R"(
movie tMenuRoot
rate 30
frames 2 loop
function fCreate
  call tMenuTest.fSeen "create"
end
function fSetPlayerAndViewport
  call tMenuTest.fSeen "viewport" $*
end
)";

std::vector<std::string>& fSeen()
{
    static std::vector<std::string> seen;
    return seen;
}

// Expects a string first and then whole numbers, which it joins with spaces. The arguments
// "viewport", 1 and 2 become "viewport 1 2".
void fRecord(Ekr::Fui::tFuiFuncParams& params)
{
    std::string line = params.fNextString();
    while (params.fHasNext())
    {
        Ekr::u32 value = 0;
        params.fNextInt(value);
        line += " " + std::to_string(value);
    }
    fSeen().push_back(line);
}

class tBaseInGameMenuTest : public Ekr::tFuiTest
{
protected:
    void SetUp() override
    {
        tFuiTest::SetUp();
        // A fatal assertion only leaves the function it fails in, so a failed base set-up has to
        // be checked for here before going on.
        if (HasFatalFailure())
        {
            return;
        }
        Ekr::tFuiNativeFunctions::fInstance().fInsert("tMenuTest.fSeen", &fRecord);
        fSeen().clear();
        fWriteMovie("gui/flash/menu.swf", cMenuMovie);
    }
    void TearDown() override
    {
        // The recorder is removed before the base fixture is torn down, the reverse of the order
        // in SetUp.
        Ekr::tFuiNativeFunctions::fInstance().fRemove("tMenuTest.fSeen");
        tFuiTest::TearDown();
    }
};

TEST_F(tBaseInGameMenuTest, CreatePlaysTheMovieAtItsLayerAndCallsCreateOnce)
{
    Ekr::Gui::tCanvasFrame parent;
    tBaseInGameMenu menu(4);
    // Layer 4 gives 6 - 4 = 2 depth steps.
    EXPECT_FLOAT_EQ(menu.fCanvas().fZPos(), 2 * 0.00011f);
    EXPECT_EQ(menu.fMovie(), nullptr);
    menu.fCreate(Ekr::tFilePathPtr("gui/flash/menu.swf"), &parent);
    ASSERT_NE(menu.fMovie(), nullptr);
    EXPECT_EQ(fSeen(), std::vector<std::string>{"create"});
    EXPECT_EQ(menu.fCanvas().fParent(), &parent);
    menu.fReleaseMovie();
    EXPECT_EQ(menu.fMovie(), nullptr);
    menu.fDetachCanvas();
    EXPECT_EQ(menu.fCanvas().fParent(), nullptr);
}

TEST_F(tBaseInGameMenuTest, APlayerIsListedOnceAndOnlyAFitReachesTheMovie)
{
    tBaseInGameMenu menu(3);
    menu.fCreate(Ekr::tFilePathPtr("gui/flash/menu.swf"), nullptr);
    // Drops the "create" line, so what follows shows only calls made by fSetPlayerAndViewport.
    fSeen().clear();
    // The relay holds its players counted.
    const Ekr::tRefCounterPtr<tMenuPlayer> held(new tMenuPlayer);
    tMenuPlayer& player = *held;
    menu.fSetPlayerAndViewport(player, player.mController, nullptr);
    menu.fSetPlayerAndViewport(player, player.mController, nullptr);
    EXPECT_EQ(menu.fRelay().fPlayerCount(), 1u);
    EXPECT_TRUE(fSeen().empty());

    // Each edge rounds to the nearest pixel: (0, 1) to (641, 360).
    tBaseInGameMenu::tViewportFit fit;
    fit.mPlayerIndex = 1;
    fit.mLocalPlayers = 2;
    fit.mLeft = 0.4f;
    fit.mTop = 0.6f;
    fit.mRight = 640.5f;
    fit.mBottom = 360.2f;
    menu.fSetPlayerAndViewport(player, player.mController, &fit);
    EXPECT_EQ(menu.fRelay().fPlayerCount(), 1u);
    // The player index 1 and the player count 2 come first, followed by the four fixed zeros.
    EXPECT_EQ(fSeen(), std::vector<std::string>{"viewport 1 2 0 0 0 0"});
    const Ekr::Math::tRect& rect = menu.fMovie()->fRect();
    EXPECT_FLOAT_EQ(rect.mLeft, 0.0f);
    EXPECT_FLOAT_EQ(rect.mTop, 1.0f);
    Ekr::s32 width = 0;
    Ekr::s32 height = 0;
    ASSERT_TRUE(Platform::Flash::Test::fDisplaySize(menu.fMovie()->fHandle(), width, height));
    // The edges are rounded before they are subtracted: 641 - 0 = 641 and 360 - 1 = 359. Rounding
    // the raw sizes, 640.1 and 359.6, would give 640 and 360 instead, so these values tell the two
    // methods apart.
    EXPECT_EQ(width, 641);
    EXPECT_EQ(height, 359);
    menu.fClearPlayers();
    EXPECT_EQ(menu.fRelay().fPlayerCount(), 0u);
}
} // namespace BaseInGameMenuTest
} // namespace Gav

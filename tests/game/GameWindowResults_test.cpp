// The results screen of the dev level in the game's window on an X display of its own (Xvfb; the
// test is skipped when it cannot start), with input only from the display's xdotool: its "Next
// level" starts the level after the dev level in the levels table.

#include "GameHud.hpp"
#include "GameWindow.hpp"
#include "StageFit.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace GameWindowResultsTests
{
using namespace GameTests;

using GameWindowResults = tWindowTest;

// A person who joined and builds nothing loses the dev level once its waves reach the goal box;
// the results screen then shows "Next level" (gui/flash/endgameroot.swfml's button "next"), and
// a click on it starts the next row of the levels table's "Dev" table
// (datatables/levelresources.tab): after "dev_level" comes "skirmish_level", row 1, a level a
// single player plays.
TEST_F(GameWindowResults, NextLevelOnTheResultsScreenStartsTheNextLevelOfTheTable)
{
    const tGameTree tree;
    tree.fCopySampleTreeStayingInTheFrontEnd();
    tree.fWrite("join.ini", "Debug_Players_JoinWithoutInput = 1\n" + cWithoutPostEffects);
    const std::map<std::string, tMovieObject> results = fMovieObjects("endgameroot");
    ASSERT_EQ(results.count("next"), 1u);
    const tMovieObject& next = results.at("next");
    constexpr int cWidth = 320;
    constexpr int cHeight = 180;
    const tStageFit fit(cWidth, cHeight);
    bool shown = false;
    bool clicked = false;
    const tWindowedDevLevel match = fPlayTheDevLevelInAWindow(
        fXvfb(), tree, cWidth, cHeight, 10,
        [&](const tAtTheWindow& person)
        {
            // The match lasts its waves' game time, a little over a minute at most.
            shown = fWithinFrames(
                person, 9000,
                [&] { return fShowsButtonIn(fNewestFrame(person.fFolder()), fit, next, next.mUp); });
            if (!shown)
            {
                return;
            }
            clicked = fClickOnceLit(person, fit, next);
            person.fMoveTo(cWidth / 8, cHeight / 9);
            // The next level's load and start: a few seconds of frames.
            person.fWaitFrames(900);
        });
    fExpectACleanRun(match);
    const std::string& log = match.mResult.mErrors;
    ASSERT_TRUE(shown) << "no results screen with its \"Next level\"\n" << log;
    ASSERT_TRUE(clicked) << "\"Next level\" never lit under the pointer\n" << log;
    EXPECT_EQ(fLinesWith(log, {"Level levels\\dev\\dev.ekrml (map type 5, row 0) running"}), 1) << log;
    EXPECT_EQ(fLinesWith(log, {"Level levels\\skirmish\\skirmish.ekrml (map type 5, row 1) running"}), 1)
        << log;
}
} // namespace GameWindowResultsTests

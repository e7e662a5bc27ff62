// The log of a person's match in a window on an X display of its own (Xvfb): what the program
// tells on standard error as the player meets it.

#include "GameWindow.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace GameTests;

class GameWindowLog : public tWindowTest
{
};

// The sample tree as shipped, with the wave lines' group on (Debug_Log_Flags_WaveList), in a
// 320 x 180 window drawn without the view's post effects (they tell nothing on the log, and they
// are most of a software-drawn frame's processor time): a person joins, clicks "Play" and leaves
// the dev level to itself. Nothing stops the waves: the soldiers walk into the goal box, ten of
// them take its 100 hit points (10 each) and it falls, which ends the match (the results screen's
// "Play again" shows); the level plays on behind it while 600 frames more are saved, and the
// soldiers still coming walk into the fallen box. The log tells each line once (the person's input
// and the wave lines, which the run asks for, and the online-services library's banner box left
// out): the box's hits down to the one that felled it, each once, and none after it fell.
TEST_F(GameWindowLog, APlainWindowMatchTellsEachLineOnce)
{
    const tXvfb& xvfb = fXvfb();
    const tGameTree tree;
    fs::copy(GAV_SAMPLE_DATA_ROOT, tree.fRoot(), fs::copy_options::recursive);
    tree.fWrite("waves.ini", "Debug_Log_Flags_WaveList = 1\n" + cWithoutPostEffects);
    const std::map<std::string, tMovieObject> end = fMovieObjects("endgameroot");
    ASSERT_EQ(end.count("retry"), 1u);
    const tMovieObject& retry = end.at("retry");
    bool results = false;
    const tWindowedDevLevel match = fPlayTheDevLevelInAWindow(
        xvfb, tree, 320, 180, 5,
        [&](const tAtTheWindow& person)
        {
            const tStageFit fit(320, 180);
            results = fFrameWhere(person, 7200,
                                  [&](const fs::path& frame)
                                  { return fShowsButtonIn(frame, fit, retry, retry.mUp); })
                          .has_value();
            person.fWaitFrames(600);
        });
    fExpectACleanRun(match);
    ASSERT_TRUE(results) << "the match never ended\n" << match.mResult.mErrors;

    std::map<std::string, int> seen;
    std::vector<std::string> hits;
    bool fallen = false;
    int hitsAfterTheFall = 0;
    std::istringstream lines(match.mResult.mErrors);
    for (std::string line; std::getline(lines, line);)
    {
        if (line.starts_with("Input: ") || line.starts_with("!!"))
        {
            continue;
        }
        // The wave lines' own (one for each unit's step, as they ask) apart.
        if (!line.starts_with("Wave ") && !line.starts_with("Goal box "))
        {
            ++seen[line];
        }
        if (line.starts_with("Goal box dev_goalbox hit by "))
        {
            hits.push_back(line);
            hitsAfterTheFall += fallen ? 1 : 0;
        }
        // The line of the hit that fell it follows the box's fall.
        fallen = fallen || line == "Goal box dev_goalbox destroyed: the match ends";
    }
    int told = 0;
    for (const auto& [line, count] : seen)
    {
        EXPECT_EQ(count, 1) << line;
        told += count;
    }
    std::printf("The plain lines of the window match: %d\n", told);
    EXPECT_TRUE(fallen) << match.mResult.mErrors;
    ASSERT_EQ(hits.size(), 10u) << match.mResult.mErrors;
    for (int hit = 1; hit <= 10; ++hit)
    {
        const std::string left = " for 10: " + std::to_string(100 - 10 * hit) + " of 100 hit points left";
        EXPECT_TRUE(hits[static_cast<std::size_t>(hit - 1)].ends_with(left))
            << hits[static_cast<std::size_t>(hit - 1)];
    }
    EXPECT_EQ(hitsAfterTheFall, 1) << "the box's hits told after it fell\n" << match.mResult.mErrors;
}
} // namespace

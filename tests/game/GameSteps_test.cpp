// Every sample level played to its end by the program itself, headless, with nobody playing (the
// player bot takes the empty seat), at fixed frame steps of 1/20, 1/30 and 1/120 s (--step-rate)
// and in a plain fast run (--fast, 1/60 s a frame): each run ends with the fast run's outcome,
// score, medal, kills and goal box, at a time within what the frame steps make of it. Where the
// level's script or a timer ends the match, that is the longer of the two runs' steps (the end
// comes at the first frame that reaches it) and the result line's rounding to hundredths. Where a
// fight ends it, each kill that decides the end's time (the last of a wave, whose death ends the
// next wave's readying, and the match's last) comes in the frame that found it, a step late at
// most, and after three frames of its own: a unit that comes out in a frame is in that frame's
// target search and becomes the turret's target in the next frame's weapon update; the turret's
// goal sees its weapon ready in the frame after that, and the fire goal it asks for fires as it
// starts, in the next frame (the level's clock, which the level moves on after its waves put
// their units out, reads those three frames as four). So each such kill moves by up to the
// longer step and three times the difference of the two steps. The dev level's end is decided by
// three (its waves' last soldiers and the truck, whose arrival ends it): at 1/20 s against 1/60 s
// that is 0.05 + 3 x 0.0333 = 0.15 s a kill. The boss field and the rewind field end as a script
// does: the enemy's generator puts the man out in the frame his wave launches, the artillery zone
// tells the script in the frame it finds him there, and the script counts its ticks from that
// frame; the artillery it gives him kills him (the raider's death ends the next wave's readying),
// with no turret's frames. The same holds at uneven steps (--uneven-steps), below. And a recorded
// run (Game_Record, whose frames are 1/30 s) prints the result line of the unrecorded run at
// 1/30 s.
// The world is not drawn: what is checked is the match, not its pictures.

#include "GameTree.hpp"

#include "support/ChildProcess.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace GameFrameSteps
{
namespace fs = std::filesystem;
using GameTests::tGameTree;

struct tResult
{
    int mExitCode = -1;
    std::string mLine;
    std::string mErrors;
    std::string mOutcome;
    std::string mMedal;
    long mScore = -1;
    double mTime = -1.0;
    long mKills = -1;
    long mGoalBox = -1;
};

// One headless run of the level in the tree with the frame-step arguments, read into its result
// line. The frame limit is far beyond any level's match: the end comes from the match.
tResult fPlay(const tGameTree& tree, const std::string& level, const std::vector<std::string>& step)
{
    std::vector<std::string> arguments = {"--headless", "--level", level};
    arguments.insert(arguments.end(), step.begin(), step.end());
    const TestSupport::tChildResult result =
        tree.fRunWith(arguments, {"GAVROLT_HEADLESS_CLOSE_FRAMES=100000"});
    tResult run;
    run.mExitCode = result.fExitCode();
    run.mLine = result.mOutput;
    run.mErrors = result.mErrors;
    static const std::regex cResult(
        "(won|lost) score ([0-9]+) medal (none|bronze|silver|gold|platinum) time ([0-9]+\\.[0-9]{2}) "
        "kills ([0-9]+) goalbox ([0-9]+)\n");
    std::smatch parts;
    if (std::regex_match(result.mOutput, parts, cResult))
    {
        run.mOutcome = parts[1];
        run.mScore = std::stol(parts[2]);
        run.mMedal = parts[3];
        run.mTime = std::stod(parts[4]);
        run.mKills = std::stol(parts[5]);
        run.mGoalBox = std::stol(parts[6]);
    }
    return run;
}

struct tLevel
{
    const char* mName;
    // The turret's kills that decide the end's time where a fight ends the match (0: a script or
    // timer).
    int mDecidingKills;
    // Played by a joined person who touches nothing too: the frames of its script's chain from the
    // fly-in's end to the match's that each land where a frame finds them (0: not played so).
    int mJoinedFrames = 0;
};

// The run ended as the fast run did: its outcome, score, medal, kills and goal box.
void fExpectSameResult(const tResult& run, const tResult& fast)
{
    EXPECT_EQ(run.mOutcome, fast.mOutcome) << run.mLine;
    EXPECT_EQ(run.mScore, fast.mScore) << run.mLine;
    EXPECT_EQ(run.mMedal, fast.mMedal) << run.mLine;
    EXPECT_EQ(run.mKills, fast.mKills) << run.mLine;
    EXPECT_EQ(run.mGoalBox, fast.mGoalBox) << run.mLine;
}

// How far a run's end may lie from the fast run's: see the head of the file.
double fAllowance(const tLevel& level, double step, double fastStep)
{
    const double longer = std::max(step, fastStep);
    const double perKill = longer + 3.0 * std::fabs(step - fastStep);
    return (level.mDecidingKills == 0 ? longer : level.mDecidingKills * perKill) + 0.005;
}

class GameSteps : public ::testing::TestWithParam<tLevel>
{
};

TEST_P(GameSteps, ALevelEndsAlikeAtEveryFrameStep)
{
    const std::string level = GetParam().mName;
    const tGameTree tree;
    fs::copy(GAV_SAMPLE_DATA_ROOT, tree.fRoot(), fs::copy_options::recursive);
    tree.fWrite("spawnchecks.ini", "Resources_Errors_SpawnWhileStillLoading = \"None\"\n");
    tree.fWrite("nodraw.ini", GameTests::cNoDrawing);

    const tResult fast = fPlay(tree, level, {"--fast"});
    ASSERT_EQ(fast.mExitCode, 0) << fast.mErrors;
    ASSERT_FALSE(fast.mOutcome.empty()) << "no result line: " << fast.mLine << fast.mErrors;
    const struct
    {
        const char* mRate;
        double mStep;
    } cSteps[] = {{"20", 1.0 / 20.0}, {"30", 1.0 / 30.0}, {"120", 1.0 / 120.0}};
    std::string at30;
    for (const auto& step : cSteps)
    {
        SCOPED_TRACE(std::string("1/") + step.mRate + " s a frame against --fast: " + fast.mLine);
        const tResult run = fPlay(tree, level, {"--step-rate", step.mRate});
        ASSERT_EQ(run.mExitCode, 0) << run.mErrors;
        fExpectSameResult(run, fast);
        EXPECT_NEAR(run.mTime, fast.mTime, fAllowance(GetParam(), step.mStep, 1.0 / 60.0)) << run.mLine;
        if (step.mStep == 1.0 / 30.0)
        {
            at30 = run.mLine;
        }
    }

    // Uneven steps, as a loaded machine's frames come (mostly 1/60 s, from 1/120 s to a frame's
    // longest, 1/15 s, one in about thirty): a level that a script or a timer ends ends alike,
    // within the longest step. Where a fight ends it, each kill carries the turret's frames of
    // reaction at the steps it came in, so which comes first at the road's end, the truck's last
    // hit or its arrival, may change with them; such a level still ends with the same outcome.
    {
        SCOPED_TRACE("--uneven-steps 1 against --fast: " + fast.mLine);
        const tResult run = fPlay(tree, level, {"--uneven-steps", "1"});
        ASSERT_EQ(run.mExitCode, 0) << run.mErrors;
        EXPECT_EQ(run.mOutcome, fast.mOutcome) << run.mLine;
        if (GetParam().mDecidingKills == 0)
        {
            fExpectSameResult(run, fast);
            EXPECT_NEAR(run.mTime, fast.mTime, fAllowance(GetParam(), 1.0 / 15.0, 1.0 / 60.0)) << run.mLine;
        }
    }

    // A joined person who touches nothing (the development guests join without input) sees the
    // air field's fly-in first, and the field counts its ticks from the flight's end, which comes
    // after the same game time at every step. From there each link of the script's chain comes in
    // the frame that reaches it: the flight's end, the player's taking the jet at tick 30, the
    // turn as the jet would leave the air space, the roll 120 ticks after the turn began and the
    // win 90 after the roll: five frames, each up to the longer of the two runs' steps.
    if (GetParam().mJoinedFrames != 0)
    {
        tree.fWrite("person.ini", "Debug_Players_JoinWithoutInput = 1\n");
        const tResult joinedFast = fPlay(tree, level, {"--fast"});
        ASSERT_EQ(joinedFast.mExitCode, 0) << joinedFast.mErrors;
        ASSERT_FALSE(joinedFast.mOutcome.empty()) << joinedFast.mLine << joinedFast.mErrors;
        const struct
        {
            std::vector<std::string> mArguments;
            double mStep;
        } cJoinedSteps[] = {{{"--step-rate", "20"}, 1.0 / 20.0},
                            {{"--step-rate", "120"}, 1.0 / 120.0},
                            {{"--uneven-steps", "1"}, 1.0 / 15.0},
                            {{"--uneven-steps", "6"}, 1.0 / 15.0}};
        for (const auto& step : cJoinedSteps)
        {
            SCOPED_TRACE("a joined person, " + step.mArguments[0] + " " + step.mArguments[1] +
                         " against --fast: " + joinedFast.mLine);
            const tResult run = fPlay(tree, level, step.mArguments);
            ASSERT_EQ(run.mExitCode, 0) << run.mErrors;
            fExpectSameResult(run, joinedFast);
            EXPECT_NEAR(run.mTime, joinedFast.mTime,
                        GetParam().mJoinedFrames * std::max(step.mStep, 1.0 / 60.0) + 0.005)
                << run.mLine;
        }
        fs::remove(tree.fRoot() / "person.ini");
    }

    // Recorded (with its sync file), the level plays its frames of 1/30 s as the unrecorded run.
    tree.fWrite("record.ini", "Game_Record = 1\nGame_Record_Sync = 1\n");
    const tResult recorded = fPlay(tree, level, {"--fast"});
    ASSERT_EQ(recorded.mExitCode, 0) << recorded.mErrors;
    EXPECT_EQ(recorded.mLine, at30);
    EXPECT_TRUE(fs::exists(tree.fRoot() / ("r_" + level + "_0.rply")));
}

INSTANTIATE_TEST_SUITE_P(
    SampleLevels, GameSteps,
    ::testing::Values(tLevel{"dev_level", 3}, tLevel{"skirmish_level", 0}, tLevel{"proving_level", 0},
                      tLevel{"proving_flight", 0, 5}, tLevel{"proving_rewind", 0},
                      tLevel{"proving_versus", 0}, tLevel{"proving_launch", 0}, tLevel{"range_level", 0},
                      tLevel{"proving_gate", 0}, tLevel{"proving_gunner", 0}, tLevel{"proving_boss", 0}),
    [](const ::testing::TestParamInfo<tLevel>& info) { return std::string(info.param.mName); });
} // namespace GameFrameSteps

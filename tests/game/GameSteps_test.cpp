// Every sample level the front end lists played to its end by the program itself, headless, from
// both seats: the player bot's (nobody plays; the bot takes the empty seat) and a joined person's
// who touches nothing (the development guests join without input). Each seat plays at fixed frame
// steps of 1/20, 1/30 and 1/120 s (--step-rate; 1/60 s is the fast run's), at uneven steps
// (--uneven-steps: mostly 1/60 s, from 1/120 s to a frame's longest, 1/15 s, as a loaded machine's
// frames come) of three seeds (the bot's seat 1, 5 and 9, the person's 2, 6 and 10: six of the ten
// a person's machine is checked at), and in a plain fast run (--fast, 1/60 s a frame), against
// which each run is held.
// Where the level's script or a timer ends the match, each run ends with the fast run's outcome,
// score, medal, kills and goal box, within one step of its time (the longer of the two runs': the
// end comes at the first frame that reaches it) and the result line's rounding to hundredths. The
// script's clock keeps game time (levels/levelclock.nut), and so, where nobody fights, do most of
// the shared random stream's draws: the player sensors' scans, the most frequent of the timers that
// run out in whichever frame reaches them, draw from streams of their own, so that the soldiers'
// lanes and their paths' seeds come from the same places in the shared stream at 1/60 and 1/120 s
// (at longer steps a unit's random targeting and idle animations can still fall among them in frame
// order). Where the end waits on a chain of links each found by the frame that reaches it (a unit's
// arrival, the round machine's phases, the air field's turn), the allowance is a step a link,
// counted below from the level.
// Where a fight decides the end or the score (a turret's or a hero's kills), a kill comes three
// frames after its target came within reach (the search at that frame's end, the target taken in
// the next frame's weapon update, the fire goal asked for in the frame after), and each shot draws
// its spread from the shared stream in the frame it is fired: which shot kills, and whether the dev
// level's truck takes its last hit before the goal box, follows the frames. Such a run keeps the
// fast run's outcome and medal, and its kills differ by the one that the frames decide at most.
// And a recorded run (Game_Record, whose frames are 1/30 s) prints the result line of the
// unrecorded run at 1/30 s.
// The world is not drawn: what is checked is the match, not its pictures.

#include "GameTree.hpp"

#include "support/ChildProcess.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <tuple>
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

// What ends a seat's match, and how many links of it each land on the frame that finds them.
struct tEnd
{
    // A fight's kills decide the end (false: a script or timer ends it).
    bool mByFight = false;
    // A fight decides the score and medal, at an end a timer gives.
    bool mScoredByFight = false;
    // The links of the chain that ends it that each come a step late at most.
    int mLinks = 1;
};

struct tLevel
{
    const char* mName;
    tEnd mBot;
    tEnd mPerson;
};

// The dev level, fought by the bot's turrets: its waves' last soldiers and the truck, whose
// arrival or fall ends it.
constexpr tEnd cTurretFight{true, false, 1};
// The skirmish ends 20 s in; the bot's hero shoots the rifleman, or not yet, by then.
constexpr tEnd cTimerWithAFight{false, true, 1};
// Nobody shoots on the dev level: the last soldier whose arrival brings the goal box down is found
// in the frame that reaches the box, and the match ends at that frame's end. A soldier's walk keeps
// game time (its run cycle's pace, its turns toward its path's points, which a frame takes as the
// 1/60 s frames it stands for would, and its start: it comes out at the end of the frame its time
// falls in and walks that lateness in its first frame).
constexpr tEnd cArrivals{false, false, 1};
// The proving level as a person's: won once its jeeps are gone (found in a frame), which the
// script's next tick reads; the two came within one step together at every step and seed (0.9 of
// one at 1/20 s).
constexpr tEnd cJeepsGone{false, false, 1};
// The air field's chain from the fly-in's start (with the level's play, which begins at one level
// time at every step; the fly-in itself lasts 8.25 s of game time at every step), and from its
// end: the flight's end (its ticks counted from the frame whose moves reached it), the player's
// taking the jet at tick 30, the turn as the jet would leave the air space, the roll 120 ticks
// after the turn began and the win 90 after the roll. The jet's speed and its look-ahead at the
// air space's edge follow game time, so the turn comes at one time at every step.
constexpr tEnd cFlight{false, false, 1};
// The versus field's round machine goes a phase an update, and each phase counts from when it
// was due: its timed phases, the attacker's purchases (counted from when the selection was due),
// the phases passed through in one update, its attack's first launch (counted from when the attack
// was due) and the first announcement (from the step in which the level was already running); each
// next launch counts from when the last unit of the one before was due. The level's play, whose
// first script tick ends the empty fly-in, begins at one level time at every step. The script's
// tick that finds the match won dates its end (the bot's seat: tick 5400, 90 s at every step).
// What lands on frames is the person's last arrival, which brings the box to 20 hit points: a
// soldier's path finds its end in the frame whose moves reach it, and the script's first tick
// after that frame reads it; at 1/20 s the person's match ends 0.7 steps after the fast run's.
constexpr tEnd cRounds{false, false, 1};
// The rewind field's second launch writes the point the script rewinds to as soon as a tick of
// its sees it; the tick dates the rewind, so the match's time before the reload is the tick's
// whatever frame ran it. The level loads again from the point, its play beginning at one level
// time at every step, and its last 90 ticks count from there, its end found in a frame.
constexpr tEnd cRewind{false, false, 1};

// The run ended as the fast run did: its outcome, score, medal, kills and goal box; where a fight
// decides, its outcome and (unless it decides the score) medal, and kills within the one the
// frames decide.
void fExpectSameResult(const tResult& run, const tResult& fast, const tEnd& end)
{
    EXPECT_EQ(run.mOutcome, fast.mOutcome) << run.mLine;
    if (end.mByFight || end.mScoredByFight)
    {
        if (!end.mScoredByFight)
        {
            EXPECT_EQ(run.mMedal, fast.mMedal) << run.mLine;
        }
        EXPECT_LE(std::abs(run.mKills - fast.mKills), 1) << run.mLine;
        return;
    }
    EXPECT_EQ(run.mScore, fast.mScore) << run.mLine;
    EXPECT_EQ(run.mMedal, fast.mMedal) << run.mLine;
    EXPECT_EQ(run.mKills, fast.mKills) << run.mLine;
    EXPECT_EQ(run.mGoalBox, fast.mGoalBox) << run.mLine;
}

// How far a run's end may lie from the fast run's: a step a link, and the result line's rounding.
double fAllowance(const tEnd& end, double step, double fastStep)
{
    return end.mLinks * std::max(step, fastStep) + 0.005;
}

struct tSeat
{
    const char* mName;
    bool mPerson;
};

class GameSteps : public ::testing::TestWithParam<std::tuple<tLevel, tSeat>>
{
};

TEST_P(GameSteps, ALevelEndsAlikeAtEveryFrameStep)
{
    const tLevel& param = std::get<0>(GetParam());
    const tSeat& seat = std::get<1>(GetParam());
    const std::string level = param.mName;
    const tEnd& end = seat.mPerson ? param.mPerson : param.mBot;
    const tGameTree tree;
    fs::copy(GAV_SAMPLE_DATA_ROOT, tree.fRoot(), fs::copy_options::recursive);
    tree.fWrite("spawnchecks.ini", "Resources_Errors_SpawnWhileStillLoading = \"None\"\n");
    tree.fWrite("nodraw.ini", GameTests::cNoDrawing);
    if (seat.mPerson)
    {
        tree.fWrite("person.ini", "Debug_Players_JoinWithoutInput = 1\n");
    }

    const tResult fast = fPlay(tree, level, {"--fast"});
    ASSERT_EQ(fast.mExitCode, 0) << fast.mErrors;
    ASSERT_FALSE(fast.mOutcome.empty()) << "no result line: " << fast.mLine << fast.mErrors;
    const double cLongest = 1.0 / 15.0;
    const struct
    {
        std::vector<std::string> mArguments;
        double mStep;
    } cSteps[] = {{{"--step-rate", "20"}, 1.0 / 20.0},   {{"--step-rate", "30"}, 1.0 / 30.0},
                  {{"--step-rate", "120"}, 1.0 / 120.0}, {{"--uneven-steps", "1"}, cLongest},
                  {{"--uneven-steps", "5"}, cLongest},   {{"--uneven-steps", "9"}, cLongest},
                  {{"--uneven-steps", "2"}, cLongest},   {{"--uneven-steps", "6"}, cLongest},
                  {{"--uneven-steps", "10"}, cLongest}};
    std::string at30;
    for (const auto& step : cSteps)
    {
        const bool uneven = step.mArguments[0] == "--uneven-steps";
        const int seed = uneven ? std::stoi(step.mArguments[1]) : 0;
        // The bot's seat plays the odd seeds, the person's the even ones.
        if (uneven && (seed % 2 == 0) != seat.mPerson)
        {
            continue;
        }
        SCOPED_TRACE(std::string(seat.mName) + ", " + step.mArguments[0] + " " + step.mArguments[1] +
                     " against --fast: " + fast.mLine);
        const tResult run = fPlay(tree, level, step.mArguments);
        ASSERT_EQ(run.mExitCode, 0) << run.mErrors;
        fExpectSameResult(run, fast, end);
        if (!end.mByFight)
        {
            EXPECT_NEAR(run.mTime, fast.mTime, fAllowance(end, step.mStep, 1.0 / 60.0)) << run.mLine;
        }
        if (step.mArguments[1] == "30")
        {
            at30 = run.mLine;
        }
    }

    // Recorded (with its sync file), the level plays its frames of 1/30 s as the unrecorded run.
    if (!seat.mPerson)
    {
        tree.fWrite("record.ini", "Game_Record = 1\nGame_Record_Sync = 1\n");
        const tResult recorded = fPlay(tree, level, {"--fast"});
        ASSERT_EQ(recorded.mExitCode, 0) << recorded.mErrors;
        EXPECT_EQ(recorded.mLine, at30);
        EXPECT_TRUE(fs::exists(tree.fRoot() / ("r_" + level + "_0.rply")));
    }
}

constexpr tEnd cScript{};
INSTANTIATE_TEST_SUITE_P(
    SampleLevels, GameSteps,
    ::testing::Combine(
        ::testing::Values(
            tLevel{"dev_level", cTurretFight, cArrivals}, tLevel{"skirmish_level", cTimerWithAFight, cScript},
            tLevel{"proving_level", cScript, cJeepsGone}, tLevel{"proving_flight", cScript, cFlight},
            tLevel{"proving_rewind", cRewind, cRewind}, tLevel{"proving_versus", cScript, cRounds},
            tLevel{"proving_launch", cScript, cScript}, tLevel{"range_level", cScript, cScript},
            tLevel{"proving_gate", cScript, cScript}, tLevel{"proving_gunner", cScript, cScript},
            tLevel{"proving_boss", cScript, cScript}),
        ::testing::Values(tSeat{"bot", false}, tSeat{"person", true})),
    [](const ::testing::TestParamInfo<std::tuple<tLevel, tSeat>>& info)
    { return std::string(std::get<0>(info.param).mName) + "_" + std::get<1>(info.param).mName; });
} // namespace GameFrameSteps

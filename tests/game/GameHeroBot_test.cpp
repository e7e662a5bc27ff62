// The sample tree's skirmish level played by the program itself, headless, with nobody playing:
// the player bot takes the empty seat, the level gives the seat's player the sample hero, and
// the hero bot walks it toward the rifleman who killed the players' sentry, stopping short of
// him, within the riflemen's reach, where their hits take the hero's hit points. What is read
// is the hero bot's own log lines (the player bot's log group) and the level script's; two runs
// of the same tree log the same lines.

#include "GameTree.hpp"

#include "support/ChildProcess.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using GameTests::tGameTree;

struct tPoint
{
    double mX = 0.0;
    double mY = 0.0;
    double mZ = 0.0;
};

double fDistance(const tPoint& a, const tPoint& b)
{
    return std::sqrt((a.mX - b.mX) * (a.mX - b.mX) + (a.mY - b.mY) * (a.mY - b.mY) +
                     (a.mZ - b.mZ) * (a.mZ - b.mZ));
}

// Where the level file places them (data/levels/skirmish/skirmish.ekrml): the hero's spawn
// point, the sentry and the first rifleman. The skirmish rifle reaches 12 (its weapons row):
// the sentry stands 10 from the first rifleman and sqrt(5^2 + 13^2) = 13.9 from the other two,
// so the first rifleman is the only one who can kill it, and the hero's spawn point is out of
// every rifleman's reach (22 from the first).
constexpr tPoint cHeroSpawn{0.0, 0.0, -16.0};
constexpr tPoint cRifleman{0.0, 0.0, 6.0};
// The hero bot's stand-off distance and position tolerance (its dev variables' defaults): the
// hero walks to the point 7 short of its target on the line from the hero, and stops once
// within 1.5 of it. From the spawn point that point is (0, 0, -1).
constexpr double cStandOff = 7.0;
constexpr double cTolerance = 1.5;
constexpr tPoint cGoal{0.0, 0.0, cRifleman.mZ - cStandOff};
// The soldier's run carries it 3 m a second (units/soldier/soldier.anipk): at 60 frames a
// second the hero comes at most 0.05 nearer a frame, so it stops no more than that inside the
// tolerance.
constexpr double cStep = 3.0 / 60.0;

struct tRun
{
    int mExitCode = -1;
    std::string mOutput;
    std::string mErrors;
    // The level's and the hero bot's lines, in order.
    std::vector<std::string> mLines;
};

tRun fPlay()
{
    const tGameTree tree;
    fs::copy(GAV_SAMPLE_DATA_ROOT, tree.fRoot(), fs::copy_options::recursive);
    tree.fWrite("nodraw.ini", GameTests::cNoDrawing);
    // The frame limit is far beyond the match: its end comes from the level's script.
    const TestSupport::tChildResult result =
        tree.fRunWith({"--headless", "--fast", "--level", "skirmish_level", "--log", "PlayerBot"},
                      {"GAVROLT_HEADLESS_CLOSE_FRAMES=30000"});
    tRun run;
    run.mExitCode = result.fExitCode();
    run.mOutput = result.mOutput;
    run.mErrors = result.mErrors;
    std::istringstream lines(result.mErrors);
    for (std::string line; std::getline(lines, line);)
    {
        if (line.starts_with("Hero bot: ") || line.starts_with("Skirmish: "))
        {
            run.mLines.push_back(line);
        }
    }
    return run;
}

// The index of the first line that starts with the text; -1 for none.
int fFind(const std::vector<std::string>& lines, const std::string& start)
{
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        if (lines[i].starts_with(start))
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

TEST(GameHeroBot, TheHeroWalksTowardTheRiflemanWhoKilledItsSentryAndStopsShortAlikeInTwoRuns)
{
    std::vector<tRun> runs;
    for (int i = 0; i < 2; ++i)
    {
        tRun run = fPlay();
        EXPECT_EQ(run.mExitCode, 0) << run.mErrors;
        EXPECT_TRUE(run.mOutput.starts_with("won ")) << run.mOutput << run.mErrors;
        const std::vector<std::string>& lines = run.mLines;

        // The hero comes at its spawn point; the sentry falls; only then has the bot a target,
        // the first rifleman, whom it goes after from where the hero came in.
        const int came = fFind(lines, "Skirmish: hero 0 at 0 -16");
        const int fell = fFind(lines, "Skirmish: skirmish_sentry destroyed");
        const int after = fFind(lines, "Hero bot: goes after ");
        const int arrived = fFind(lines, "Hero bot: arrived at ");
        ASSERT_GE(came, 0) << run.mErrors;
        ASSERT_GE(fell, 0) << run.mErrors;
        ASSERT_GE(after, 0) << run.mErrors;
        ASSERT_GE(arrived, 0) << run.mErrors;
        EXPECT_LT(came, fell);
        EXPECT_LT(fell, after);
        EXPECT_LT(after, arrived);

        char name[64] = {};
        tPoint target;
        tPoint from;
        ASSERT_EQ(std::sscanf(lines[after].c_str(),
                              "Hero bot: goes after %63s at %lf %lf %lf from %lf %lf %lf", name, &target.mX,
                              &target.mY, &target.mZ, &from.mX, &from.mY, &from.mZ),
                  7)
            << lines[after];
        EXPECT_STREQ(name, "skirmish_rifleman_0");
        EXPECT_NEAR(fDistance(target, cRifleman), 0.0, 0.01) << lines[after];
        EXPECT_NEAR(fDistance(from, cHeroSpawn), 0.0, 0.01)
            << "the hero waited at its spawn point: " << lines[after];

        // It stops within the tolerance of the point short of the rifleman, at most a frame's
        // step inside it, on the line from its spawn point.
        tPoint at;
        double reported = 0.0;
        ASSERT_EQ(std::sscanf(lines[arrived].c_str(), "Hero bot: arrived at %lf %lf %lf, %lf from %63s",
                              &at.mX, &at.mY, &at.mZ, &reported, name),
                  5)
            << lines[arrived];
        EXPECT_STREQ(name, "skirmish_rifleman_0");
        const double short_of_goal = fDistance(at, cGoal);
        EXPECT_LE(short_of_goal, cTolerance + 0.01) << lines[arrived];
        EXPECT_GE(short_of_goal, cTolerance - cStep - 0.01) << lines[arrived];
        EXPECT_LT(at.mZ, cGoal.mZ) << "it stops before the point, on the spawn point's side";
        EXPECT_NEAR(std::hypot(at.mX, at.mY), 0.0, 0.05) << "on the line from the spawn point north";
        EXPECT_NEAR(reported, fDistance(at, cRifleman), 0.01) << lines[arrived];
        // Standing within the riflemen's reach it is shot at: each hit takes the rifle's 50
        // (its weapons row) off the hero's 5000 (its units row, all of a hit while a player
        // controls it), and the hero outlives the match.
        const int end = fFind(lines, "Skirmish: hero 0 has ");
        ASSERT_GT(end, arrived) << run.mErrors;
        int hitPoints = -1;
        int maximum = -1;
        ASSERT_EQ(
            std::sscanf(lines[end].c_str(), "Skirmish: hero 0 has %d of %d hit points", &hitPoints, &maximum),
            2)
            << lines[end];
        EXPECT_EQ(maximum, 5000);
        EXPECT_GT(hitPoints, 0) << lines[end];
        EXPECT_LT(hitPoints, 5000) << lines[end];
        EXPECT_EQ(hitPoints % 50, 0) << lines[end];
        // It arrives once and keeps its target.
        EXPECT_EQ(GameTests::fLinesWith(run.mErrors, {"Hero bot: arrived at "}), 1) << run.mErrors;
        EXPECT_EQ(GameTests::fLinesWith(run.mErrors, {"Hero bot: goes after "}), 1) << run.mErrors;
        runs.push_back(std::move(run));
    }
    EXPECT_EQ(runs[0].mLines, runs[1].mLines);
    EXPECT_EQ(runs[0].mOutput, runs[1].mOutput);
}

// A level the table does not have: one line names it, no level starts and the game ends with
// status 2.
TEST(GameHeroBot, ALevelNameTheTableLacksEndsTheGameWithStatusTwo)
{
    const tGameTree tree;
    fs::copy(GAV_SAMPLE_DATA_ROOT, tree.fRoot(), fs::copy_options::recursive);
    const TestSupport::tChildResult result = tree.fRunWith(
        {"--headless", "--fast", "--level", "no_such_level"}, {"GAVROLT_HEADLESS_CLOSE_FRAMES=3000"});
    EXPECT_EQ(result.fExitCode(), 2) << result.mErrors;
    EXPECT_EQ(GameTests::fLinesWith(result.mErrors,
                                    {"--level names \"no_such_level\", which is no level of the table Dev"}),
              1)
        << result.mErrors;
    EXPECT_EQ(GameTests::fLinesWith(result.mErrors, {"map type 5"}), 0)
        << "no level started: " << result.mErrors;
}
} // namespace

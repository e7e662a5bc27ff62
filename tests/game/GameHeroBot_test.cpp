// The sample tree's skirmish level played by the program itself, headless, with nobody playing:
// the player bot takes the empty seat, the level gives the seat's player the sample hero, and
// the hero bot walks it toward the rifleman who killed the players' sentry. The hero's rifle
// fires once he is within its reach and kills him; the kill is the player's. What is read is
// the hero bot's own log lines (the player bot's log group, one a step while it steers the hero),
// the level script's and the result line; two runs of the same tree log the same lines and the
// same state hashes.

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

double fGroundDistance(const tPoint& a, const tPoint& b)
{
    return std::hypot(a.mX - b.mX, a.mZ - b.mZ);
}

// Where the level file places them (data/levels/skirmish/skirmish.ekrml): the hero's spawn
// point, the sentry and the first rifleman. The skirmish rifle reaches 12 (its weapons row):
// the sentry stands 10 from the first rifleman and sqrt(5^2 + 13^2) = 13.9 from the other two,
// so the first rifleman is the only one who can kill it, and the hero's spawn point is out of
// every rifleman's reach (22 from the first).
constexpr tPoint cHeroSpawn{0.0, 0.0, -16.0};
constexpr tPoint cRifleman{0.0, 0.0, 6.0};
// The hero bot's stand-off distance (its dev variable's default): the hero walks toward the
// point 7 short of its target on the line from the hero, from the spawn point (0, 0, -1).
constexpr tPoint cGoal{0.0, 0.0, cRifleman.mZ - 7.0};
// The hero's rifle (HERO_RIFLE) reaches 12 from its muzzle, which the hero holds 0.6 ahead of
// and 0.3 to the right of its feet (units/hero/hero.ekrml): it can reach the rifleman once the
// hero stands within 12 + 0.68 of him, and surely does within 12 - 0.68.
constexpr double cReach = 12.0;
constexpr double cMuzzle = 0.68;
// The steps from the moment the rifleman is surely within reach to his fall: the rifle takes
// him as its target at its next search (a step or two), its shot leaves once the hero has
// raised it, the aim blend at 0.25 of the way a thirtieth of a second (0.125 a step) past 0.9
// after 18 steps (1 - 0.875^18 = 0.91), and flies at 100 a second (its weapons row), 12 in at
// most 8 steps. From the earliest moment he is within reach the shot needs at least the flight
// of 11.3 or more, 6 steps.
constexpr int cLatestSteps = 2 + 18 + 8;
constexpr int cEarliestSteps = 6;

struct tRun
{
    int mExitCode = -1;
    std::string mOutput;
    std::string mErrors;
    // The level's and the hero bot's lines (but its steps), in order.
    std::vector<std::string> mLines;
    // Where the hero stood at each step the bot steered it, and where it steered it to.
    std::vector<tPoint> mHero;
    std::vector<tPoint> mToward;
    // How many steps came before each of the lines above.
    std::vector<std::size_t> mStepsBefore;
    std::vector<std::string> mHashes;
};

tRun fPlay()
{
    const tGameTree tree;
    fs::copy(GAV_SAMPLE_DATA_ROOT, tree.fRoot(), fs::copy_options::recursive);
    tree.fWrite("nodraw.ini", GameTests::cNoDrawing);
    // The frame limit is far beyond the match: its end comes from the level's script.
    const TestSupport::tChildResult result = tree.fRunWith(
        {"--headless", "--fast", "--level", "skirmish_level", "--log", "PlayerBot", "--state-hash"},
        {"GAVROLT_HEADLESS_CLOSE_FRAMES=30000"});
    tRun run;
    run.mExitCode = result.fExitCode();
    run.mOutput = result.mOutput;
    run.mErrors = result.mErrors;
    std::istringstream lines(result.mErrors);
    for (std::string line; std::getline(lines, line);)
    {
        tPoint at;
        tPoint toward;
        if (std::sscanf(line.c_str(), "Hero bot: steers the hero at %lf %lf %lf toward %lf %lf %lf", &at.mX,
                        &at.mY, &at.mZ, &toward.mX, &toward.mY, &toward.mZ) == 6)
        {
            run.mHero.push_back(at);
            run.mToward.push_back(toward);
        }
        else if (line.starts_with("Hero bot: ") || line.starts_with("Skirmish: "))
        {
            run.mLines.push_back(line);
            run.mStepsBefore.push_back(run.mHero.size());
        }
        else if (line.starts_with("State hash at "))
        {
            run.mHashes.push_back(line);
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

// The first step at which the hero stood within the distance of the rifleman; -1 for none.
int fFirstStepWithin(const std::vector<tPoint>& hero, double distance)
{
    for (std::size_t i = 0; i < hero.size(); ++i)
    {
        if (fGroundDistance(hero[i], cRifleman) <= distance)
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

TEST(GameHeroBot, TheHeroShootsTheRiflemanWhoKilledItsSentryOnceInReachAlikeInTwoRuns)
{
    std::vector<tRun> runs;
    for (int i = 0; i < 2; ++i)
    {
        tRun run = fPlay();
        EXPECT_EQ(run.mExitCode, 0) << run.mErrors;
        const std::vector<std::string>& lines = run.mLines;

        // The hero comes at its spawn point; the sentry falls; only then has the bot a target,
        // the first rifleman, whom it goes after from where the hero came in.
        const int came = fFind(lines, "Skirmish: hero 0 at 0 -16");
        const int fell = fFind(lines, "Skirmish: skirmish_sentry destroyed");
        const int after = fFind(lines, "Hero bot: goes after ");
        const int killed = fFind(lines, "Skirmish: skirmish_rifleman_0 destroyed");
        ASSERT_GE(came, 0) << run.mErrors;
        ASSERT_GE(fell, 0) << run.mErrors;
        ASSERT_GE(after, 0) << run.mErrors;
        ASSERT_GE(killed, 0) << "the hero's rifle never killed him\n" << run.mErrors;
        EXPECT_LT(came, fell);
        EXPECT_LT(fell, after);
        EXPECT_LT(after, killed);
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

        // Steered north from its spawn point toward the point short of the rifleman, the hero
        // comes within its rifle's reach of him, and he falls to its shot within the steps the
        // shot takes: not before the rifle can reach him, not long after it surely can.
        ASSERT_FALSE(run.mHero.empty()) << run.mErrors;
        EXPECT_NEAR(fDistance(run.mHero.front(), cHeroSpawn), 0.0, 0.01);
        EXPECT_NEAR(fDistance(run.mToward[run.mStepsBefore[static_cast<std::size_t>(after)]], cGoal), 0.0,
                    0.01);
        const int earliest = fFirstStepWithin(run.mHero, cReach + cMuzzle);
        const int surely = fFirstStepWithin(run.mHero, cReach - cMuzzle);
        ASSERT_GE(earliest, 0) << run.mErrors;
        ASSERT_GE(surely, earliest);
        const int step = static_cast<int>(run.mStepsBefore[static_cast<std::size_t>(killed)]);
        EXPECT_GE(step, earliest + cEarliestSteps) << lines[killed];
        EXPECT_LE(step, surely + cLatestSteps) << lines[killed];
        // The hero bot arrives nowhere: its target fell on the way, and with no target left it
        // holds the hero where it stands.
        EXPECT_EQ(fFind(lines, "Hero bot: arrived at "), -1) << run.mErrors;
        ASSERT_GT(run.mHero.size(), static_cast<std::size_t>(step) + 1);
        EXPECT_NEAR(fDistance(run.mToward.back(), run.mHero.back()), 0.0, 0.01) << "held where it stands";
        // The others stood out of both rifles' reach and stand still.
        EXPECT_EQ(fFind(lines, "Skirmish: skirmish_rifleman_1"), -1);
        EXPECT_EQ(fFind(lines, "Skirmish: skirmish_rifleman_2"), -1);

        // The kill is the player's: one, as the result line counts it. Each rifleman's hit took
        // its 50 (its weapons row) off the hero's 5000 (its units row, all of a hit while a
        // player controls it), and the hero outlives the match.
        EXPECT_TRUE(run.mOutput.starts_with("won ")) << run.mOutput << run.mErrors;
        EXPECT_NE(run.mOutput.find(" kills 1 "), std::string::npos) << run.mOutput;
        const int end = fFind(lines, "Skirmish: hero 0 has ");
        ASSERT_GT(end, killed) << run.mErrors;
        int hitPoints = -1;
        int maximum = -1;
        ASSERT_EQ(
            std::sscanf(lines[end].c_str(), "Skirmish: hero 0 has %d of %d hit points", &hitPoints, &maximum),
            2)
            << lines[end];
        EXPECT_EQ(maximum, 5000);
        EXPECT_GT(hitPoints, 0) << lines[end];
        EXPECT_LE(hitPoints, 5000) << lines[end];
        EXPECT_EQ(hitPoints % 50, 0) << lines[end];
        EXPECT_EQ(GameTests::fLinesWith(run.mErrors, {"Hero bot: goes after "}), 1) << run.mErrors;
        EXPECT_GE(run.mHashes.size(), 19u) << "a hash each second of the 20 s match";
        runs.push_back(std::move(run));
    }
    EXPECT_EQ(runs[0].mLines, runs[1].mLines);
    EXPECT_EQ(runs[0].mHero.size(), runs[1].mHero.size());
    EXPECT_EQ(runs[0].mHashes, runs[1].mHashes);
    EXPECT_EQ(runs[0].mOutput, runs[1].mOutput);
}

// A person who joins and does nothing: no bot takes the hero, no rifleman falls (the sentry
// does, to the first), and the level's script ends the match 20 s in as lost, with no kill, no
// score (no goal box, nothing earned) and no medal.
TEST(GameHeroBot, APersonWhoDoesNothingLosesTheSkirmish)
{
    const tGameTree tree;
    fs::copy(GAV_SAMPLE_DATA_ROOT, tree.fRoot(), fs::copy_options::recursive);
    tree.fWrite("nodraw.ini", GameTests::cNoDrawing);
    tree.fWrite("join.ini", "Debug_Players_JoinWithoutInput = 1\n");
    // 30 s of game time: beyond the match's end at 20 s.
    const TestSupport::tChildResult result = tree.fRunWith(
        {"--headless", "--fast", "--level", "skirmish_level", "--log", "PlayerBot", "--frames", "1800"});
    ASSERT_EQ(result.fExitCode(), 0) << result.mErrors;
    EXPECT_TRUE(result.mOutput.starts_with("lost score 0 medal none time 20.")) << result.mOutput;
    EXPECT_TRUE(result.mOutput.ends_with(" kills 0 goalbox 0\n")) << result.mOutput;
    EXPECT_EQ(GameTests::fLinesWith(result.mErrors, {"Skirmish: skirmish_sentry destroyed"}), 1)
        << result.mErrors;
    EXPECT_EQ(GameTests::fLinesWith(result.mErrors, {"Skirmish: skirmish_rifleman_"}), 0) << result.mErrors;
    EXPECT_EQ(GameTests::fLinesWith(result.mErrors, {"Hero bot: "}), 0) << result.mErrors;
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

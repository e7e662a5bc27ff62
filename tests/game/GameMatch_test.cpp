// The sample tree's dev level played to its end by the program itself, headless, with nobody
// playing: the player bot takes the empty seat and builds on the level's sites, the match ends
// by its outcome alone, and the program prints one result line and stops with status 0. With
// --state-hash it logs a hash of the simulation once a second of game time; a second run of the
// same tree logs the same hashes.

#include "GameTree.hpp"

#include "support/ChildProcess.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using GameTests::tGameTree;

struct tMatch
{
    int mExitCode = -1;
    std::string mOutput;
    std::string mErrors;
    std::string mOutcome;
    std::string mMedal;
    long mScore = -1;
    double mTime = -1.0;
    long mKills = -1;
    long mGoalBox = -1;
    std::vector<std::string> mHashes;
    // How many hash lines came before the first soldier reached the goal box.
    std::size_t mHashesBeforeArrival = 0;
};

// One headless run of the sample tree with the files added, read into its result line and its
// hash lines. The world, its shadows and post effects are not drawn: what is checked is the
// match, not its pictures.
tMatch fPlay(const std::vector<std::pair<std::string, std::string>>& files)
{
    const tGameTree tree;
    fs::copy(GAV_SAMPLE_DATA_ROOT, tree.fRoot(), fs::copy_options::recursive);
    tree.fWrite("spawnchecks.ini", "Resources_Errors_SpawnWhileStillLoading = \"None\"\n");
    tree.fWrite("nodraw.ini", GameTests::cNoDrawing);
    for (const auto& [name, bytes] : files)
    {
        tree.fWrite(name, bytes);
    }
    // The frame limit is far beyond a match: the end comes from the match.
    const TestSupport::tChildResult result =
        tree.fRunWith({"--headless", "--fast", "--state-hash"}, {"GAVROLT_HEADLESS_CLOSE_FRAMES=30000"});
    tMatch match;
    match.mExitCode = result.fExitCode();
    match.mOutput = result.mOutput;
    match.mErrors = result.mErrors;
    static const std::regex cResult(
        "(won|lost) score ([0-9]+) medal (none|bronze|silver|gold|platinum) time ([0-9]+\\.[0-9]{2}) "
        "kills ([0-9]+) goalbox ([0-9]+)\n");
    std::smatch parts;
    if (std::regex_match(result.mOutput, parts, cResult))
    {
        match.mOutcome = parts[1];
        match.mScore = std::stol(parts[2]);
        match.mMedal = parts[3];
        match.mTime = std::stod(parts[4]);
        match.mKills = std::stol(parts[5]);
        match.mGoalBox = std::stol(parts[6]);
    }
    std::istringstream lines(result.mErrors);
    bool arrived = false;
    for (std::string line; std::getline(lines, line);)
    {
        arrived = arrived || line.starts_with("Goal box dev_goalbox hit by ");
        if (line.starts_with("State hash at "))
        {
            match.mHashes.push_back(line);
            match.mHashesBeforeArrival += arrived ? 0 : 1;
        }
    }
    return match;
}

// The result line the README shows under its headless `--fast` command: the line after that
// command in its code block, empty when the README shows none.
std::string fReadmeResultLine()
{
    std::ifstream readme(fs::path(GAV_SAMPLE_DATA_SOURCE).parent_path() / "README.md");
    bool after = false;
    for (std::string line; std::getline(readme, line);)
    {
        if (after)
        {
            return line + "\n";
        }
        after = line == "build/default/src/game/gavrolt --headless --fast";
    }
    return {};
}

// The hash lines name every whole second of the level's time once, in order, up to the match's
// end, each with sixteen hex digits.
void fExpectASecondlyHash(const tMatch& match)
{
    ASSERT_GT(match.mTime, 1.0) << match.mErrors;
    const auto seconds = static_cast<std::size_t>(match.mTime);
    EXPECT_GE(match.mHashes.size() + 1, seconds) << match.mErrors;
    EXPECT_LE(match.mHashes.size(), seconds) << match.mErrors;
    for (std::size_t i = 0; i < match.mHashes.size(); ++i)
    {
        EXPECT_TRUE(std::regex_match(
            match.mHashes[i], std::regex("State hash at " + std::to_string(i + 1) + " s: [0-9a-f]{16}")))
            << match.mHashes[i];
    }
}

// The three waves bring 3, 5 and 8 soldiers, the third also the truck. The bot's turrets on the
// road's sites destroy them: the match is won once the last wave is out and none is left. Each
// of the 17 units is either a kill of the bot's turrets or took its 10 off the goal box's 100
// (soldier and truck alike); the turrets' rifle plays "DevImpact" where its bullets hit, at
// least once for each kill. The README shows this match's result line as the program prints it.
TEST(GameMatch, ThePlayerBotWinsTheDevLevelAlikeInTwoRuns)
{
    std::vector<tMatch> runs;
    for (int run = 0; run < 2; ++run)
    {
        tMatch match = fPlay({{"fx.ini", "Debug_Effects_PrintNamesWhenPlayed = 1\n"}});
        EXPECT_EQ(match.mExitCode, 0) << match.mErrors;
        ASSERT_EQ(match.mOutcome, "won") << match.mOutput << match.mErrors;
        EXPECT_GT(match.mGoalBox, 0);
        EXPECT_EQ(match.mKills + (100 - match.mGoalBox) / 10, 3 + 5 + 8 + 1) << match.mOutput;
        EXPECT_NE(match.mMedal, "none") << "a won match earns a medal";
        EXPECT_GE(
            GameTests::fLinesWith(match.mErrors, {"Game effect 'DevImpact' played on 'dev_level': effects"}),
            match.mKills)
            << match.mErrors;
        EXPECT_EQ(GameTests::fLinesWith(match.mErrors, {"rror"}), 0) << match.mErrors;
        fExpectASecondlyHash(match);
        runs.push_back(std::move(match));
    }
    EXPECT_EQ(runs[0].mOutput, runs[1].mOutput);
    EXPECT_EQ(runs[0].mHashes, runs[1].mHashes);
    // The README shows this match's result line: it must be the one the program prints now.
    EXPECT_EQ(fReadmeResultLine(), runs[0].mOutput) << "README.md shows another result line";
}

// The bot's first turret on the dev level (DEV_SITE_TURRET, levels/dev/dev_site_turret.ekrml)
// fires its first shot from its barrel's muzzle: the barrel is placed a metre up in the turret's
// frame and reaches 1 along its z (levels/dev/dev_turret_barrel.obj), so the muzzle stands at
// (0, 1, 1) in the turret's frame: a metre above the turret's place and a metre along its facing
// (it turns about the vertical alone). The shots' starts are told on the Damage log group.
TEST(GameMatch, TheDevTurretsFirstShotLeavesItsBarrelsMuzzle)
{
    const tGameTree tree;
    fs::copy(GAV_SAMPLE_DATA_ROOT, tree.fRoot(), fs::copy_options::recursive);
    tree.fWrite("spawnchecks.ini", "Resources_Errors_SpawnWhileStillLoading = \"None\"\n");
    tree.fWrite("nodraw.ini", GameTests::cNoDrawing);
    // The dev level's first wave comes after 15 s of readying and its first turret fires within
    // five seconds of it: the match ends by itself before the 50 s of game time the run allows.
    const TestSupport::tChildResult result =
        tree.fRunWith({"--headless", "--fast", "--log", "Damage"}, {"GAVROLT_HEADLESS_CLOSE_FRAMES=3000"});
    ASSERT_EQ(result.fExitCode(), 0) << result.mErrors;
    const std::string number = "(-?[0-9]+\\.[0-9]+)";
    const std::string vector = "\\(" + number + ", " + number + ", " + number + "\\)";
    const std::regex cShot("Shot of DEV_SITE_TURRET with DEV_RIFLE from muzzle 0 at " + vector +
                           "; the unit at " + vector + " facing " + vector);
    std::smatch parts;
    ASSERT_TRUE(std::regex_search(result.mErrors, parts, cShot)) << result.mErrors;
    double v[9];
    for (int i = 0; i < 9; ++i)
    {
        v[i] = std::stod(parts[i + 1]);
    }
    EXPECT_NEAR(v[7], 0.0, 1e-3) << "the turret stands upright";
    const double muzzle[3] = {v[3] + v[6], v[4] + 1.0, v[5] + v[8]};
    const double distance = std::sqrt(std::pow(v[0] - muzzle[0], 2) + std::pow(v[1] - muzzle[1], 2) +
                                      std::pow(v[2] - muzzle[2], 2));
    EXPECT_LE(distance, 0.2) << parts[0];
}

// A bot that upgrades the turrets it placed and takes one over (the development switches): its
// first turret's one upgrade (the sample hero's range track, its first track with a step: reach,
// 60 of the 100 left after the buy) runs for the step's build time of 1 s, its turret sunk, then
// the turret takes the step (its hit points stay the units-table row's 200) and rises. The
// upgrade's 1 s spans one whole second of the level's time, or two where it began just before
// one. Each later turret, the rifle's or the long gun's, is upgraded too once the kills have paid
// for it (each upgrade its range track's one step, taken in the same way; one begun as the match
// ends does not finish). The bot takes over one turret, the first that stands when it looks. The
// match is still won.
TEST(GameMatch, ABotsTurretUpgradeEndsAfterItsBuildTimeWithTheStepsHitPointsAndItRises)
{
    const tMatch match =
        fPlay({{"bot.ini", "Debug_PlayerBot_UpgradeTurrets = 1\nDebug_PlayerBot_TakeOverTurrets = 1\n"}});
    EXPECT_EQ(match.mExitCode, 0) << match.mErrors;
    EXPECT_EQ(match.mOutcome, "won") << match.mOutput << match.mErrors;
    const int upgrades = GameTests::fLinesWith(match.mErrors, {"bot upgrades turret"});
    EXPECT_GE(upgrades, 1) << match.mErrors;
    EXPECT_EQ(
        GameTests::fLinesWith(match.mErrors, {"bot upgrades turret ", ": track 2 at step 1; his money "}),
        upgrades)
        << match.mErrors;
    EXPECT_EQ(match.mErrors.find("bot upgrades turret -1: track 2 at step 1; his money 40."),
              match.mErrors.find("bot upgrades turret"))
        << "the first, with the 100 the first turret left\n"
        << match.mErrors;
    const int finished = GameTests::fLinesWith(match.mErrors, {"upgraded; its hit points"});
    EXPECT_GE(finished, 1) << match.mErrors;
    EXPECT_LE(finished, upgrades) << match.mErrors;
    EXPECT_EQ(GameTests::fLinesWith(match.mErrors, {"upgraded; its hit points: 200 of 200"}), finished)
        << match.mErrors;
    EXPECT_EQ(GameTests::fLinesWith(match.mErrors, {"bot takes over turret"}), 1) << match.mErrors;
    const std::size_t begun = match.mErrors.find("bot upgrades turret");
    const std::size_t ended = match.mErrors.find("Turret DEV_SITE_TURRET upgraded;");
    ASSERT_TRUE(begun < ended && ended != std::string::npos) << match.mErrors;
    const std::string during = match.mErrors.substr(begun, ended - begun);
    const int seconds = GameTests::fLinesWith(during, {"State hash at "});
    EXPECT_GE(seconds, 1) << during;
    EXPECT_LE(seconds, 2) << during;
    EXPECT_EQ(GameTests::fLinesWith(match.mErrors, {"rror"}), 0) << match.mErrors;
}

// A bot that buys nothing (the dev variable): the soldiers walk the road unopposed, and the
// truck, which leaves the generator after the third wave's last soldier, overtakes the last of
// them on the road; the tenth unit to arrive takes the goal box's last 10: the match is lost,
// with no kill, no medal and the box at 0. The two runs agree on the result and on every hash,
// also once the soldiers crowd on the road's last stretch (nothing they do draws from the
// unsynchronised generator, whose seed is the clock's).
TEST(GameMatch, ABotThatBuildsNothingLosesItsGoalBoxAlikeInTwoRuns)
{
    std::vector<tMatch> runs;
    for (int run = 0; run < 2; ++run)
    {
        tMatch match = fPlay({{"nobuild.ini", "Gameplay_PlayerBot_DontBuildTurrets = 1\n"},
                              {"waves.ini", "Debug_Log_Flags_WaveList = 1\n"}});
        EXPECT_GE(match.mHashesBeforeArrival, 5u) << match.mErrors;
        EXPECT_EQ(match.mExitCode, 0) << match.mErrors;
        ASSERT_EQ(match.mOutcome, "lost") << match.mOutput << match.mErrors;
        EXPECT_EQ(match.mGoalBox, 0);
        EXPECT_EQ(match.mKills, 0);
        EXPECT_EQ(match.mMedal, "none");
        EXPECT_EQ(GameTests::fLinesWith(match.mErrors, {"Goal box dev_goalbox hit by SOLDIER for 10"}) +
                      GameTests::fLinesWith(match.mErrors, {"Goal box dev_goalbox hit by DEV_TRUCK for 10"}),
                  10)
            << match.mErrors;
        EXPECT_EQ(GameTests::fLinesWith(match.mErrors, {"rror"}), 0) << match.mErrors;
        fExpectASecondlyHash(match);
        runs.push_back(std::move(match));
    }
    EXPECT_EQ(runs[0].mOutput, runs[1].mOutput);
    EXPECT_EQ(runs[0].mHashes, runs[1].mHashes);
}
} // namespace

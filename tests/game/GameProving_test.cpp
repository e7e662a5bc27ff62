// The sample tree's proving level played by the program itself, headless, with a local player
// who never touches a key (the dev variable that joins one without input): the level's script
// gives the player the sample hero and takes it through the level's gameplay objects, and its
// lines ("Proving: tick N ...") tell what each object did on which frame of the level's clock
// (one frame a tick, 1/60 s in a fast run). What the player's barrage indicator is told comes
// in the log's "Fui" group. The values checked come from the sample tree's tables and the
// level's files (data/levels/proving) and from the rules of the objects: the pickups', zones'
// and build sites' scans every 0.25 s give or take 0.1, the capture time of 5 s, the power-up's
// fall under 9.81 and its hover, the shells' damage and delay, the jeeps' battery and expiry.
// With two local players the proving level, its launch field and the range give the second his
// hero at their second spawn point.

#include "GameTree.hpp"

#include "support/ChildProcess.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

// Named apart from the other tests of the program, which the build compiles together.
namespace GameProving
{
namespace
{
namespace fs = std::filesystem;
using GameTests::tGameTree;

// The level's clock: a tick a frame, 60 a second.
constexpr double cTicksPerSecond = 60.0;
// A scan of a pickup's or a zone's players: every 0.25 s, give or take 0.1.
constexpr int cLongestScanTicks = 21;
constexpr int cShortestScanTicks = 9;

struct tLine
{
    int mTick = 0;
    std::string mText;
};

struct tRun
{
    int mExitCode = -1;
    std::string mOutput;
    std::string mErrors;
    // The level script's lines.
    std::vector<tLine> mLines;
    // The barrage indicator's calls, each at the tick of the script's line before it.
    std::vector<tLine> mHud;
    // The build sites' lines ("Build site ..."), at the tick of the script's line before each.
    std::vector<tLine> mSites;
    std::vector<std::string> mHashes;

    // The tick of the first line (from the index on) that starts with the text; -1 for none.
    int fTick(const std::string& start, std::size_t from = 0) const
    {
        const std::optional<std::size_t> at = fIndex(start, from);
        return at ? mLines[*at].mTick : -1;
    }
    // The tick of the line that is the text; -1 for none.
    int fTickOfLine(const std::string& text) const
    {
        for (const tLine& line : mLines)
        {
            if (line.mText == text)
            {
                return line.mTick;
            }
        }
        return -1;
    }
    std::optional<std::size_t> fIndex(const std::string& start, std::size_t from = 0) const
    {
        for (std::size_t i = from; i < mLines.size(); ++i)
        {
            if (mLines[i].mText.starts_with(start))
            {
                return i;
            }
        }
        return std::nullopt;
    }
    // Every line that starts with the text.
    std::vector<tLine> fAll(const std::string& start) const
    {
        std::vector<tLine> found;
        for (const tLine& line : mLines)
        {
            if (line.mText.starts_with(start))
            {
                found.push_back(line);
            }
        }
        return found;
    }
    int fHudTick(const std::string& call, int from = 0) const
    {
        for (const tLine& line : mHud)
        {
            if (line.mTick >= from && line.mText == call)
            {
                return line.mTick;
            }
        }
        return -1;
    }
};

// The level played once, with the option files given; the abandoned jeep's countdown is 2 s
// unless a file says otherwise.
tRun fPlay(const std::vector<std::pair<std::string, std::string>>& files = {}, bool hashes = false,
           const std::string& logGroups = "Fui")
{
    const tGameTree tree;
    fs::copy(GAV_SAMPLE_DATA_ROOT, tree.fRoot(), fs::copy_options::recursive);
    tree.fWrite("nodraw.ini", GameTests::cNoDrawing);
    tree.fWrite("join.ini", "Debug_Players_JoinWithoutInput = 1\nGameplay_Vehicle_ExpireTime = 2\n");
    for (const auto& [name, text] : files)
    {
        tree.fWrite(name, text);
    }
    // The level's lines of what moves every frame come on the Simulation group.
    std::vector<std::string> arguments = {"--headless",    "--fast", "--level",
                                          "proving_level", "--log",  "Simulation," + logGroups};
    if (hashes)
    {
        arguments.emplace_back("--state-hash");
    }
    // The frame limit is far beyond the level: its script ends the match.
    const TestSupport::tChildResult result =
        tree.fRunWith(arguments, {"GAVROLT_HEADLESS_CLOSE_FRAMES=30000"});
    tRun run;
    run.mExitCode = result.fExitCode();
    run.mOutput = result.mOutput;
    run.mErrors = result.mErrors;
    std::istringstream lines(result.mErrors);
    const std::string hud = "HUD barrage indicator of player 0: ";
    for (std::string line; std::getline(lines, line);)
    {
        int tick = 0;
        int used = 0;
        if (std::sscanf(line.c_str(), "Proving: tick %d %n", &tick, &used) == 1 && used > 0)
        {
            run.mLines.push_back({tick, line.substr(static_cast<std::size_t>(used))});
        }
        else if (line.starts_with(hud))
        {
            run.mHud.push_back({run.mLines.empty() ? 0 : run.mLines.back().mTick, line.substr(hud.size())});
        }
        else if (line.starts_with("Build site "))
        {
            run.mSites.push_back({run.mLines.empty() ? 0 : run.mLines.back().mTick, line});
        }
        else if (line.starts_with("State hash at "))
        {
            run.mHashes.push_back(line);
        }
    }
    return run;
}

double fNumberAfter(const std::string& text, const std::string& before)
{
    const std::size_t at = text.find(before);
    return at == std::string::npos ? std::nan("") : std::atof(text.c_str() + at + before.size());
}

// Two runs of the tree play the level alike, to the frame: the script's lines, the barrage
// indicator's calls and the simulation's state hashes every second; the match is won.
TEST(GameProving, TwoRunsPlayTheLevelAlike)
{
    std::vector<tRun> runs;
    for (int i = 0; i < 2; ++i)
    {
        tRun run = fPlay({}, true);
        EXPECT_EQ(run.mExitCode, 0) << run.mErrors;
        EXPECT_TRUE(run.mOutput.starts_with("won ")) << run.mOutput << run.mErrors;
        ASSERT_GE(run.fTick("the match is won"), 0) << run.mErrors;
        EXPECT_GE(run.mHashes.size(), 8u) << run.mErrors;
        EXPECT_EQ(GameTests::fLinesWith(run.mErrors, {"Squirrel Error"}), 0) << run.mErrors;
        runs.push_back(std::move(run));
    }
    ASSERT_EQ(runs[0].mLines.size(), runs[1].mLines.size());
    for (std::size_t i = 0; i < runs[0].mLines.size(); ++i)
    {
        EXPECT_EQ(runs[0].mLines[i].mTick, runs[1].mLines[i].mTick) << runs[0].mLines[i].mText;
        EXPECT_EQ(runs[0].mLines[i].mText, runs[1].mLines[i].mText);
    }
    EXPECT_EQ(runs[0].mHashes, runs[1].mHashes);
    ASSERT_EQ(runs[0].mHud.size(), runs[1].mHud.size());
    for (std::size_t i = 0; i < runs[0].mHud.size(); ++i)
    {
        EXPECT_EQ(runs[0].mHud[i].mTick, runs[1].mHud[i].mTick);
        EXPECT_EQ(runs[0].mHud[i].mText, runs[1].mHud[i].mText);
    }
}

// The wounded hero (a fifth of its 5000 hit points, the units row of SAMPLE_HERO) put within
// the health pickup's reach is healed to its 5000 at the pickup's next scan, at most 0.35 s
// later, and the pickup goes in that frame or the next.
TEST(GameProving, TheHealthPickupHealsTheHeroThatReachesIt)
{
    const tRun run = fPlay();
    ASSERT_EQ(run.mExitCode, 0) << run.mErrors;
    EXPECT_GE(run.fTick("player's unit proving_hero"), 0) << "the hero is the player's unit";
    const int wounded = run.fTick("hero hp 1000");
    const int onto = run.fTick("hero onto the health pickup");
    ASSERT_GE(wounded, 0) << run.mErrors;
    ASSERT_GT(onto, wounded);
    const std::optional<std::size_t> after = run.fIndex("hero onto the health pickup");
    const int healed = run.fTick("hero hp 5000", *after);
    ASSERT_GE(healed, onto) << run.mErrors;
    EXPECT_LE(healed, onto + cLongestScanTicks);
    const int gone = run.fTick("health pickup gone");
    EXPECT_GE(gone, healed);
    EXPECT_LE(gone, healed + 1);
    EXPECT_EQ(run.fAll("hero hp ").back().mText, "hero hp 5000");
}

// The artillery barrage, given by its name: its launch fires the first of its five shells at
// once (the barrage-used tutorial event, 14), each a PROVING_SHELL of 100 damage falling from
// the gun on the enemy's soldier of 1000 hit points in the only occupied zone of the player's
// team; the shells come 0.49 s apart (29.4 frames: 29 or 30, the frame that finds a delay over
// late starting the next from when it was over), and the
// barrage ends (tutorial event 15 with its name) on the frame its last shell leaves, which
// switches its zones off (their count reported empty once). The soldier is left with 500.
// Then the plain barrage runs its 1.5 s. The local player's indicator is told each step.
TEST(GameProving, TheBarragesFireTheirShellsAndRunTheirTime)
{
    const tRun run = fPlay();
    ASSERT_EQ(run.mExitCode, 0) << run.mErrors;
    const int used = run.fTick("tutorial event 14 ");
    ASSERT_GE(used, 0) << run.mErrors;
    EXPECT_EQ(run.fTick("the player is given PROVING_ARTILLERY"), used) << "used as it is given";
    std::vector<int> hits;
    int hp = 1000;
    for (const tLine& line : run.fAll("target hp "))
    {
        const int now = std::atoi(line.mText.c_str() + 10);
        if (now == 1000)
        {
            continue;
        }
        EXPECT_EQ(hp - now, 100) << "one shell's damage at tick " << line.mTick;
        hp = now;
        hits.push_back(line.mTick);
    }
    ASSERT_EQ(hits.size(), 5u) << run.mErrors;
    EXPECT_EQ(hp, 500);
    EXPECT_GT(hits[0], used);
    // The rounds leave 0.49 s (29.4 ticks) apart, each delay counted from when the last was over:
    // each shell lands within a tick of its time after the first.
    for (std::size_t i = 1; i < hits.size(); ++i)
    {
        EXPECT_NEAR(hits[i] - hits[0], 29.4 * static_cast<double>(i), 1.0) << i;
    }
    // The shells fly alike: the last leaves as many frames before it lands as the first did.
    const int ended = run.fTick("tutorial event 15 PROVING_ARTILLERY");
    EXPECT_EQ(ended, used + (hits[4] - hits[0]));
    EXPECT_EQ(run.fTick("artillery zone holds 0"), ended);

    EXPECT_EQ(run.fHudTick("StartSpinning(object,1.000000,1)"), used);
    EXPECT_EQ(run.fHudTick("SetAvailable()"), used);
    EXPECT_EQ(run.fHudTick("BarrageBegin()"), used);
    EXPECT_EQ(run.fHudTick("BarrageEnd()"), ended);

    // The plain barrage: 1.5 s of frames in single precision (the sum of 90 frame times may fall
    // short of 1.5 by a rounding, which takes a frame more), the first in the frame it is given.
    int frames = 0;
    for (float elapsed = 0.0f; elapsed / 1.5f < 1.0f; elapsed += 1.0f / 60.0f)
    {
        ++frames;
    }
    const int begun = run.fHudTick("BarrageBegin()", ended + 1);
    EXPECT_EQ(run.fTick("the player is given PROVING_EFFECT"), begun);
    const int plainEnded = run.fTick("tutorial event 15 PROVING_EFFECT");
    ASSERT_GT(begun, ended) << run.mErrors;
    EXPECT_TRUE(plainEnded - begun == frames || plainEnded - begun == frames - 1)
        << plainEnded - begun << " frames for " << frames;
    EXPECT_EQ(run.fHudTick("BarrageEnd()", begun), plainEnded);
    // The plain barrage is usable from its first frame; its timer counts the remaining share.
    const int usable = run.fHudTick("SetBarrageUsable(1)", begun);
    EXPECT_TRUE(usable == begun || usable == begun + 1) << usable;
    std::vector<double> timers;
    for (const tLine& line : run.mHud)
    {
        if (line.mTick >= begun && line.mText.starts_with("UpdateTimer("))
        {
            timers.push_back(std::atof(line.mText.c_str() + 12));
        }
    }
    ASSERT_GE(timers.size(), 2u);
    EXPECT_NEAR(timers[0], 1.0 - 1.0 / 90.0, 1e-4);
    EXPECT_NEAR(timers[1] - timers[0], -1.0 / 90.0, 1e-4);
    EXPECT_EQ(timers.back(), 0.0);
}

// The hero put on the capture zone: the zone's next scan counts the hero for its team (0), which
// leads from then on; twenty scans of 0.25 s (5 s, the capture time) after it came, at the
// twentieth, team 0 has taken the zone. The hero stands on it until it takes the first jeep,
// later than the twentieth scan can come at the scans' longest spacing. A proximity trigger on
// the hero's way names it when it comes in and counts it out as it leaves.
TEST(GameProving, TheHeroTakesTheCaptureZoneForItsTeam)
{
    const tRun run = fPlay();
    ASSERT_EQ(run.mExitCode, 0) << run.mErrors;
    EXPECT_EQ(run.fTick("capture zone leading -1 captured -1"), 1);
    const int onto = run.fTick("hero onto the capture zone");
    const int leading = run.fTick("capture zone leading 0 captured -1");
    const int captured = run.fTick("capture zone leading 0 captured 0");
    ASSERT_GT(onto, 0) << run.mErrors;
    ASSERT_GE(leading, onto) << run.mErrors;
    EXPECT_LE(leading, onto + cLongestScanTicks);
    ASSERT_GT(captured, leading) << run.mErrors;
    EXPECT_GE(captured - leading, 19 * cShortestScanTicks);
    EXPECT_LE(captured - leading, 19 * cLongestScanTicks);
    EXPECT_GT(run.fTick("the hero takes proving_jeep_left"), onto + 20 * cLongestScanTicks);
    EXPECT_EQ(run.fAll("capture zone ").size(), 3u) << "captured for good";

    const int into = run.fTick("hero into the trigger");
    const int entered = run.fTick("trigger entered by proving_hero");
    ASSERT_GE(into, 0) << run.mErrors;
    EXPECT_GE(entered, into);
    EXPECT_LT(entered, onto);
    const std::vector<tLine> counts = run.fAll("trigger holds ");
    ASSERT_EQ(counts.size(), 3u) << run.mErrors;
    const int before = std::atoi(counts[0].mText.c_str() + 14);
    EXPECT_EQ(counts[1].mText, "trigger holds " + std::to_string(before + 1));
    EXPECT_EQ(counts[1].mTick, entered);
    EXPECT_EQ(counts[2].mText, "trigger holds " + std::to_string(before));
    EXPECT_GE(counts[2].mTick, onto);
}

// Where the hero stands by the capture zone it is also within the reach of the neutral build
// site that came in south of it (gameplay/capture/capture_site.ekrml: TEAM_NONE, a "capture"
// box, the sample capture zone as its zone's scene), which offers itself at its next scan: the
// player uses it (the use button's action) and, his team unable to build there, starts its
// capture: the site's capture zone comes at the site. Its twentieth scan counting the hero (5 s
// of occupation) takes it for team 0, and the site's next scan after that makes team 0 the site's
// owner, removes the zone and shows the player that his team captured it. All of it before the
// hero leaves for the first jeep. The site spawns one zone only.
TEST(GameProving, TheHeroCapturesTheNeutralBuildSiteThroughTheZoneItSpawns)
{
    const tRun run = fPlay();
    ASSERT_EQ(run.mExitCode, 0) << run.mErrors;
    const int onto = run.fTick("hero onto the capture zone");
    const int used = run.fTickOfLine("the player uses proving_site: true");
    ASSERT_GT(onto, 0) << run.mErrors;
    ASSERT_GT(used, onto) << run.mErrors;
    EXPECT_LE(used, onto + cLongestScanTicks + 1);
    const std::string site = "Build site proving_site at (-8.0, -20.5): ";
    ASSERT_EQ(run.mSites.size(), 2u) << run.mErrors;
    EXPECT_EQ(run.mSites[0].mText,
              site + "player 0 of team 0 starts its capture; its capture zone is spawned.");
    EXPECT_EQ(run.mSites[1].mText, site + "captured by team 0.");
    // The site is neutral until then, and owned by team 0 for good.
    const std::vector<tLine> owners = run.fAll("proving_site owner ");
    ASSERT_EQ(owners.size(), 2u) << run.mErrors;
    EXPECT_EQ(owners[0].mText, "proving_site owner -1");
    EXPECT_LE(owners[0].mTick, used);
    EXPECT_EQ(owners[1].mText, "proving_site owner 0");
    // The zone joins the level a frame after the use and scans at once; its twentieth scan is
    // 19 spacings later, and the site sees the capture at its own next scan.
    const int captured = owners[1].mTick;
    EXPECT_GE(captured, used + 1 + 19 * cShortestScanTicks);
    EXPECT_LE(captured, used + 1 + 19 * cLongestScanTicks + cLongestScanTicks);
    EXPECT_GT(run.fTick("the hero takes proving_jeep_left"), captured);
    // The player's HUD shows the captured message (its text from the sample's messages table),
    // once, after the capture.
    const std::string shown = "HUD gui/flash/ingameroot.swf of player 0: message BUILD_SITE_CAPTURED "
                              "\"Build site captured\" \"\"\n";
    const std::size_t at = run.mErrors.find(shown);
    ASSERT_NE(at, std::string::npos) << run.mErrors;
    EXPECT_GT(at, run.mErrors.find(site + "captured by team 0."));
    EXPECT_EQ(run.mErrors.find(shown, at + 1), std::string::npos);
}

// The power-up comes in 5 above the ground: it falls under 9.81 a second squared in frames of
// 1/60 s (its speed, then its height, stepped each frame), stops where its fall meets the ground
// (height 0) and hovers there: half a unit up and down about half a unit, sin(4 b) with b from
// 3 pi / 2 on, turning slowly; using it leaves it where it hovers. The teleporter's fall closes
// the road through it and opens the bypass in that frame.
TEST(GameProving, ThePowerUpFallsLandsAndHoversAndTheTeleporterSwitchesTheRoads)
{
    const tRun run = fPlay();
    ASSERT_EQ(run.mExitCode, 0) << run.mErrors;
    const std::vector<tLine> heights = run.fAll("power-up at ");
    ASSERT_GT(heights.size(), 80u) << run.mErrors;
    EXPECT_EQ(heights[0].mText, "power-up at 5");
    const double dt = 1.0 / cTicksPerSecond;
    const int start = heights[1].mTick - 1;
    double y = 5.0;
    double v = 0.0;
    std::size_t i = 1;
    for (int n = 1;; ++n, ++i)
    {
        v -= 9.81 * dt;
        const double next = y + v * dt;
        if (next <= 0.0)
        {
            break;
        }
        y = next;
        ASSERT_LT(i, heights.size());
        EXPECT_EQ(heights[i].mTick, start + n);
        EXPECT_NEAR(fNumberAfter(heights[i].mText, "at "), y, 1e-4) << heights[i].mTick;
    }
    // Landed: the hover from b = 3 pi / 2, one frame's time further each frame.
    const int landed = heights[i].mTick;
    for (std::size_t k = 0; i + k < heights.size() && k < 120; ++k)
    {
        const double b = 1.5 * std::numbers::pi + static_cast<double>(k) * dt;
        EXPECT_EQ(heights[i + k].mTick, landed + static_cast<int>(k));
        EXPECT_NEAR(fNumberAfter(heights[i + k].mText, "at "), 0.5 * (std::sin(4.0 * b) + 1.0), 1e-3)
            << heights[i + k].mTick;
    }
    const int usedAt = run.fTick("power-up used true");
    ASSERT_GT(usedAt, landed) << run.mErrors;
    EXPECT_GT(run.fAll("power-up at ").back().mTick, usedAt + 60) << "it hovers on";

    EXPECT_EQ(run.fTick("road 1 bypass 0"), 1);
    const int destroyed = run.fTick("teleporter destroyed");
    ASSERT_GT(destroyed, 1) << run.mErrors;
    EXPECT_EQ(run.fTick("road 0 bypass 1"), destroyed);
    EXPECT_EQ(run.fAll("road ").size(), 2u);
}

// The jeeps (PROVING_JEEP: a battery of 3 s under a driver, column 33): the hero takes the first
// and leaves it, and it expires after the 2 s the test's option file gives; the hero drives the
// second for 1 s, leaves, takes it again and drives it until its battery is spent, 3 s of
// driving in all: the frame it runs out it says "Vehicle_Drained", the unit-destroyed tutorial
// event (2) names it and it is destroyed, with the player on foot.
TEST(GameProving, JeepsAreTakenLeftAndExpireOrRunOutOfBattery)
{
    const tRun run = fPlay();
    ASSERT_EQ(run.mExitCode, 0) << run.mErrors;
    const int tookLeft = run.fTick("the hero takes proving_jeep_left: true");
    const int leftIt = run.fTick("the hero leaves proving_jeep_left");
    ASSERT_GT(tookLeft, 0) << run.mErrors;
    EXPECT_EQ(run.fTick("player's unit proving_jeep_left"), tookLeft);
    const std::optional<std::size_t> afterLeaving = run.fIndex("the hero leaves proving_jeep_left");
    ASSERT_TRUE(afterLeaving);
    EXPECT_EQ(run.fTick("player's unit none", *afterLeaving), leftIt);
    const int expired = run.fTick("proving_jeep_left destroyed");
    EXPECT_GE(expired - leftIt, 120) << run.mErrors;
    EXPECT_LE(expired - leftIt, 122);

    const int took = run.fTick("the hero takes proving_jeep: true");
    const int left = run.fTickOfLine("the hero leaves proving_jeep");
    const int again = run.fTick("the hero takes proving_jeep again: true");
    const int drained = run.fTick("impact text Vehicle_Drained");
    ASSERT_GT(took, 0) << run.mErrors;
    ASSERT_GT(left, took);
    ASSERT_GT(again, left) << run.mErrors;
    ASSERT_GT(drained, again) << run.mErrors;
    const int driven = (left - took) + (drained - again);
    EXPECT_GE(driven, 179) << run.mErrors;
    EXPECT_LE(driven, 181);
    EXPECT_EQ(run.fTick("tutorial event 2  PROVING_JEEP"), drained);
    const int destroyed = run.fTick("proving_jeep destroyed");
    EXPECT_GE(destroyed, drained);
    EXPECT_LE(destroyed, drained + 1);
    EXPECT_EQ(run.fAll("impact text ").size(), 1u) << "the left jeep expired, it did not run dry";
    EXPECT_EQ(run.mLines.back().mText, "the match is won");
}
// The level's completion measures come from its two goals, which its script reports as the
// match is won: the second goal is the two jeeps spent (both are, or the match would not be won
// before the level's limit of 1800 frames), the first the frames taken of that limit. At the
// match's end the player's scores read 2 of 2 as its completion and the won frame over 1800 as
// the other measure; the sample's scoring table gives 1000 defence points for each whole
// completion.
TEST(GameProving, TheMatchEndsWithTheCompletionMeasuresItsGoalsReport)
{
    const tRun run = fPlay();
    ASSERT_EQ(run.mExitCode, 0) << run.mErrors;
    const int won = run.fTickOfLine("the match is won");
    ASSERT_GT(won, 560) << run.mErrors;
    ASSERT_LT(won, 1800) << run.mErrors;
    const std::regex cLine(
        "Match end: team 0's completion ([0-9.]+), other completion ([0-9.]+), defence score ([0-9.]+)\n");
    std::smatch found;
    ASSERT_TRUE(std::regex_search(run.mErrors, found, cLine)) << run.mErrors;
    const double completion = 2.0 / 2.0;
    EXPECT_NEAR(std::stod(found[1]), completion, 0.00005);
    EXPECT_NEAR(std::stod(found[2]), won / 1800.0, 0.00005);
    EXPECT_NEAR(std::stod(found[3]), 1000.0 * completion, 0.005);
}

// The depth of field a player's view takes as a camera blends in. The level's script gives the
// cameras of units a player uses (12, 6, 3, 200). As the player takes the hero over, its use
// camera starts from the value in force (the top-down camera's, the last one told before) and
// moves the viewport row's record toward its own by the blend's progress p each frame: p starts
// at 0 and, with the blend's approach rates of 0.02 at its start and 0.35 at its end per 1/30 s,
// a 1/60 s frame makes it 1 - (1 - p)(1 - (0.02 + 0.33 p) / 2), whatever the blend's length; once
// the blend has come to its end the record is the camera's own. The values are those the
// "Graphics" log group tells, in the order the cameras wrote them, up to the jeep taken.
TEST(GameProving, TheHerosCameraBlendsTheViewsDepthOfFieldIntoItsOwn)
{
    const tRun run = fPlay({}, false, "Fui,Graphics");
    ASSERT_EQ(run.mExitCode, 0) << run.mErrors;
    using tDof = std::array<double, 4>;
    std::optional<tDof> told;
    std::optional<tDof> start;
    std::vector<tDof> blend;
    std::istringstream lines(run.mErrors);
    for (std::string line; std::getline(lines, line);)
    {
        tDof dof{};
        if (std::sscanf(line.c_str(), "Camera: viewport 0's depth of field is %lf %lf %lf %lf", &dof[0],
                        &dof[1], &dof[2], &dof[3]) == 4)
        {
            if (start)
            {
                blend.push_back(dof);
            }
            told = dof;
        }
        else if (line.starts_with("Hero SAMPLE_HERO taken over by a player"))
        {
            ASSERT_TRUE(told) << run.mErrors;
            start = told;
        }
        else if (start && line.find(" the hero takes proving_jeep_left") != std::string::npos)
        {
            break;
        }
    }
    ASSERT_TRUE(start) << run.mErrors;
    ASSERT_GE(blend.size(), 3u) << run.mErrors;
    const tDof own{12.0, 6.0, 3.0, 200.0};
    const auto near = [](const tDof& a, const tDof& b)
    {
        for (std::size_t i = 0; i < 4; ++i)
        {
            if (std::fabs(a[i] - b[i]) > 0.0005)
            {
                return false;
            }
        }
        return true;
    };
    double p = 0.0;
    std::size_t frame = 0;
    for (; frame < blend.size() && !near(blend[frame], own); ++frame)
    {
        tDof expected{};
        for (std::size_t i = 0; i < 4; ++i)
        {
            expected[i] = (*start)[i] + (own[i] - (*start)[i]) * p;
        }
        EXPECT_TRUE(near(blend[frame], expected))
            << "frame " << frame << " of the blend, p " << p << ": " << blend[frame][0] << " "
            << blend[frame][1] << " " << blend[frame][2] << " " << blend[frame][3];
        p = 1.0 - (1.0 - p) * (1.0 - (0.02 + 0.33 * p) * 0.5);
    }
    EXPECT_GE(frame, 2u) << "the camera blends in";
    ASSERT_LT(frame, blend.size()) << "the blend ends in the camera's own depth of field";
    EXPECT_EQ(frame + 1, blend.size()) << "and keeps it";
}

// The drained jeep's impact text: the level's script shows "Vehicle_Drained" ("Drained" in the
// English texts) as the first player's floating text at the jeep (parked at x 8, z -8, on the
// ground), raised by Player_SpawnText_Raise (2), in the script's colour and scale, living the 1 s
// of a localised floating text; once, on the frame the battery ran out.
TEST(GameProving, TheDrainedJeepsImpactTextFloatsUpFromIt)
{
    const tRun run = fPlay();
    ASSERT_EQ(run.mExitCode, 0) << run.mErrors;
    const std::size_t said = run.mErrors.find("impact text Vehicle_Drained\n");
    ASSERT_NE(said, std::string::npos) << run.mErrors;
    const std::string start = "HUD floating text of player 0: ";
    ASSERT_EQ(run.mErrors.find(start), run.mErrors.find(start, said)) << "no floating text before it";
    const std::size_t at = run.mErrors.find(start, said);
    ASSERT_NE(at, std::string::npos) << run.mErrors;
    EXPECT_EQ(run.mErrors.find(start, at + 1), std::string::npos) << "one text";
    char text[32] = {};
    double x = 0.0, y = 0.0, z = 0.0, r = 0.0, g = 0.0, b = 0.0, scale = 0.0, lifetime = 0.0;
    ASSERT_EQ(std::sscanf(run.mErrors.c_str() + at + start.size(),
                          "\"%31[^\"]\" at (%lf, %lf, %lf), colour (%lf, %lf, %lf), scale %lf, lifetime %lf",
                          text, &x, &y, &z, &r, &g, &b, &scale, &lifetime),
              9)
        << run.mErrors.substr(at, 200);
    EXPECT_STREQ(text, "Drained");
    EXPECT_NEAR(x, 8.0, 0.05);
    EXPECT_NEAR(z, -8.0, 0.05);
    EXPECT_GE(y, 2.0);
    EXPECT_LE(y, 3.0);
    EXPECT_EQ(std::make_tuple(r, g, b, scale, lifetime), std::make_tuple(1.0, 0.3, 0.1, 0.5, 1.0));
}

// The jeep with riders, shot at by the enemy's rifleman (the dev rifle, 50 a hit against its
// 300): the first hit throws both riders off on that frame, each at the jeep's velocity plus a
// spread of at most 4 a second sideways and 4 upwards; they fly under the riders' gravity of
// 11.8 a second squared (their height's change shrinks by 11.8 / 3600 a frame), land on the
// ground (height 0), or on the other rider where the spread threw both one way (no higher than
// a lying rider's body, 0.6 across), and stay there while the jeep lives. Six hits destroy the
// jeep. When the rifleman's first hit comes follows the game's random sequence, which the level
// takes over from the front end, whose hero display spawns a model of each turret of the hero's
// loadout: the run keeps the loadout to its first turret, for which the figures here were worked
// (with a second one the hit came as the riders were still settling into their seats).
TEST(GameProving, ARiddenJeepThatIsHitThrowsItsRidersOffAndTheyLand)
{
    const std::string loadout = GameTests::fCompiledTableWithoutRow("dev_hero.tab", "devLongGun");
    ASSERT_FALSE(loadout.empty());
    const tRun run = fPlay({{"datatables/dev_hero.tabb", loadout}});
    ASSERT_EQ(run.mExitCode, 0) << run.mErrors;
    const std::vector<tLine> hits = run.fAll("proving_rider_jeep hp ");
    ASSERT_GE(hits.size(), 2u) << run.mErrors;
    EXPECT_EQ(hits[0].mText, "proving_rider_jeep hp 300");
    EXPECT_EQ(hits[1].mText, "proving_rider_jeep hp 250");
    EXPECT_EQ(hits.back().mText, "proving_rider_jeep hp 0");
    EXPECT_EQ(hits.size(), 7u) << "six hits of 50";
    const int hit = hits[1].mTick;
    const int gone = run.fTick("proving_rider_jeep gone");
    ASSERT_GT(gone, hit) << run.mErrors;
    for (const char* name : {"jeep_rider_0", "jeep_rider_1"})
    {
        struct tAt
        {
            int mTick;
            double mX, mY, mZ;
        };
        std::vector<tAt> flight;
        for (const tLine& line : run.fAll(std::string(name) + " at "))
        {
            tAt at{line.mTick, 0.0, 0.0, 0.0};
            ASSERT_EQ(std::sscanf(line.mText.c_str() + std::string(name).size(), " at %lf %lf %lf", &at.mX,
                                  &at.mY, &at.mZ),
                      3)
                << line.mText;
            if (line.mTick >= hit && line.mTick < gone)
            {
                flight.push_back(at);
            }
        }
        ASSERT_GE(flight.size(), 4u) << name << run.mErrors;
        EXPECT_EQ(flight[0].mTick, hit) << name << " is thrown off as the jeep is hit";
        // Every frame of the flight moves it until it lands; then it stays (its line is the last).
        std::size_t landed = 0;
        while (landed + 1 < flight.size() && std::fabs(flight[landed].mY) > 1e-4)
        {
            ++landed;
        }
        EXPECT_LE(flight[landed].mY, 0.6 + 1e-4) << name << " lands on the ground or the other rider";
        ASSERT_LT(landed, flight.size()) << name << " never lands";
        EXPECT_EQ(landed + 1, flight.size()) << name << " moves after it landed";
        for (std::size_t i = 1; i < landed; ++i)
        {
            EXPECT_EQ(flight[i].mTick, flight[i - 1].mTick + 1) << name;
            EXPECT_LE(std::fabs(flight[i].mX - flight[i - 1].mX), 4.0 / cTicksPerSecond + 1e-4) << name;
            EXPECT_LE(std::fabs(flight[i].mZ - flight[i - 1].mZ), 4.0 / cTicksPerSecond + 1e-4) << name;
        }
        for (std::size_t i = 2; i < landed; ++i)
        {
            const double fall = (flight[i].mY - flight[i - 1].mY) - (flight[i - 1].mY - flight[i - 2].mY);
            EXPECT_NEAR(fall, -11.8 / (cTicksPerSecond * cTicksPerSecond), 1e-4)
                << name << " " << flight[i].mTick;
        }
        EXPECT_GE(flight[landed].mY, -1e-4) << name << " lands on the ground's top";
    }
}

// Two local players of one machine (a split screen's; the development guest joins as the second,
// both without input): on the proving level, its launch field and the range the second gets the
// hero of his seat at the level's second spawn point (the levels' files: 4 south of the first's,
// 4 south, 3 east), the first his at the first, each once; each is put into his own and leads it,
// as the hero's line of its taking over says for both.
TEST(GameProving, OnTheFieldsAndTheRangeASecondLocalPlayerHasHisHeroAtTheSecondSpawnPoint)
{
    struct tCase
    {
        const char* mLevel;
        const char* mFirst;
        const char* mSecond;
    };
    const tCase cCases[] = {{"proving_level", "0 -16", "0 -20"},
                            {"proving_launch", "-16 16", "-16 12"},
                            {"range_level", "14 -16", "17 -16"}};
    for (const tCase& level : cCases)
    {
        SCOPED_TRACE(level.mLevel);
        const tGameTree tree;
        fs::copy(GAV_SAMPLE_DATA_ROOT, tree.fRoot(), fs::copy_options::recursive);
        tree.fWrite("nodraw.ini", GameTests::cNoDrawing);
        tree.fWrite("join.ini", "Debug_Players_JoinWithoutInput = 1\nDebug_Users_LocalGuests = 1\n");
        const TestSupport::tChildResult run =
            tree.fRunWith({"--headless", "--fast", "--level", level.mLevel});
        ASSERT_EQ(run.fExitCode(), 0) << run.mErrors;
        EXPECT_EQ(GameTests::fLinesWith(run.mErrors, {"Player 1 joined: local user 1"}), 1) << run.mErrors;
        const std::string first = std::string("Seat hero: player 0 at ") + level.mFirst;
        const std::string second = std::string("Seat hero: player 1 at ") + level.mSecond;
        EXPECT_EQ(GameTests::fLinesWith(run.mErrors, {first.c_str()}), 1) << run.mErrors;
        EXPECT_EQ(GameTests::fLinesWith(run.mErrors, {second.c_str()}), 1) << run.mErrors;
        EXPECT_EQ(GameTests::fLinesWith(run.mErrors, {"Seat hero: ", " at "}), 2) << run.mErrors;
        EXPECT_EQ(GameTests::fLinesWith(run.mErrors, {"Seat hero: player 0 leads his hero"}), 1)
            << run.mErrors;
        EXPECT_EQ(GameTests::fLinesWith(run.mErrors, {"Seat hero: player 1 leads his hero"}), 1)
            << run.mErrors;
        // Both heroes take their players' control: the second's too, not only the first's.
        EXPECT_GE(GameTests::fLinesWith(run.mErrors, {"Hero SAMPLE_HERO taken over by a player"}), 2)
            << run.mErrors;
    }
}
} // namespace
} // namespace GameProving

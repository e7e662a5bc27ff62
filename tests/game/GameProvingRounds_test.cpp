// The sample tree's proving levels beside the first, played by the program itself, headless,
// with a local player who never touches a key (the dev variable that joins one without input):
// the air field, where the player's jet turns round at the end of its team's air space and rolls
// with its riders on its wings; the versus field, whose round-based versus rounds buy the
// player's hero waves, send them at the other team's toy box and pay the round bonus; the rewind
// field, whose rewind point keeps the player's money and three per-level lists and gives them
// back when the player rewinds to it; the launch field, whose wave-launch barrage puts its own
// gate down and sends the hero's wave out of it, and whose aimed barrage nobody aims; the gate
// field (the versus field in plain versus play), whose player's generator the RTS cursor hovers,
// giving the generator's wave menu with the hero's wave. Their scripts count the
// frames from the level's creation (one a tick, 1/60 s in a fast run) and say what they see at the end of
// each frame's timed callbacks. The values checked come from the sample tree's tables and the levels' files
// (the jet's "AIRBORNE" row, its animations in units/jet/jet.anipk, the air space in
// levels/proving/proving_flight.ekrml; the hero's wave sheet in datatables/dev_hero.tab, the level row's
// money; PROVING_RAIDER's row, the rewind field's waves) and from the rules of the objects.

#include "GameTree.hpp"
#include "HeroSheet.hpp"

#include "support/ChildProcess.hpp"
#include "tablec/TableCompiler.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// Named apart from the other tests of the program, which the build compiles together.
namespace GameProvingRounds
{
namespace
{
namespace fs = std::filesystem;
using GameTests::tGameTree;

constexpr double cTicksPerSecond = 60.0;
constexpr double cDegrees = 180.0 / std::numbers::pi;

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
    std::vector<tLine> mLines;
    std::vector<std::string> mHashes;

    int fTick(const std::string& start) const
    {
        for (const tLine& line : mLines)
        {
            if (line.mText.starts_with(start))
            {
                return line.mTick;
            }
        }
        return -1;
    }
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
};

// One run of the level with the option files given; `prefix` starts the level script's lines
// (those of every frame on the "Simulation" group too).
tRun fPlay(const std::string& level, const std::string& prefix,
           const std::vector<std::pair<std::string, std::string>>& files = {}, bool hashes = false,
           const std::vector<std::string>& logs = {})
{
    const tGameTree tree;
    fs::copy(GAV_SAMPLE_DATA_ROOT, tree.fRoot(), fs::copy_options::recursive);
    tree.fWrite("nodraw.ini", GameTests::cNoDrawing);
    tree.fWrite("join.ini", "Debug_Players_JoinWithoutInput = 1\n");
    for (const auto& [name, text] : files)
    {
        tree.fWrite(name, text);
    }
    // The program takes each option once: the log groups go as one list.
    std::string groups = "Simulation";
    for (const std::string& group : logs)
    {
        groups += "," + group;
    }
    std::vector<std::string> arguments = {"--headless", "--fast", "--level", level, "--log", groups};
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
    const std::string start = prefix + ": tick %d %n";
    for (std::string line; std::getline(lines, line);)
    {
        int tick = 0;
        int used = 0;
        if (std::sscanf(line.c_str(), start.c_str(), &tick, &used) == 1 && used > 0)
        {
            run.mLines.push_back({tick, line.substr(static_cast<std::size_t>(used))});
        }
        else if (line.starts_with("State hash at "))
        {
            run.mHashes.push_back(line);
        }
    }
    return run;
}

// Two runs give the same lines of the level's script and the same state hashes.
void fExpectAlike(const tRun& first, const tRun& second)
{
    ASSERT_EQ(first.mLines.size(), second.mLines.size());
    for (std::size_t i = 0; i < first.mLines.size(); ++i)
    {
        EXPECT_EQ(first.mLines[i].mTick, second.mLines[i].mTick) << first.mLines[i].mText;
        EXPECT_EQ(first.mLines[i].mText, second.mLines[i].mText);
    }
    EXPECT_FALSE(first.mHashes.empty());
    EXPECT_EQ(first.mHashes, second.mHashes);
}

// ---- The air field ----

struct tVec
{
    double x = 0.0, y = 0.0, z = 0.0;
    double fDot(const tVec& o) const { return x * o.x + y * o.y + z * o.z; }
};

// The jet at the end of a frame: where it is, and its nose, right and top axes (where the marks
// a unit from its centre stand).
struct tJet
{
    tVec mAt, mNose, mRight, mTop;
    // Heading about the vertical from the north (+z) toward the east (+x), pitch (nose down
    // positive) and bank (the right axis up positive), in degrees.
    double fHeading() const { return std::atan2(mNose.x, mNose.z) * cDegrees; }
    double fPitch() const { return std::asin(std::clamp(-mNose.y, -1.0, 1.0)) * cDegrees; }
    double fBank() const { return std::atan2(mRight.y, mTop.y) * cDegrees; }
    // A world offset in the jet's axes.
    tVec fLocal(const tVec& offset) const
    {
        return {offset.fDot(mRight), offset.fDot(mTop), offset.fDot(mNose)};
    }
};

std::map<int, tJet> fJets(const tRun& run)
{
    std::map<int, tJet> jets;
    for (const tLine& line : run.fAll("jet at "))
    {
        tJet jet;
        EXPECT_EQ(std::sscanf(line.mText.c_str(),
                              "jet at %lf %lf %lf nose %lf %lf %lf right %lf %lf %lf top %lf %lf %lf",
                              &jet.mAt.x, &jet.mAt.y, &jet.mAt.z, &jet.mNose.x, &jet.mNose.y, &jet.mNose.z,
                              &jet.mRight.x, &jet.mRight.y, &jet.mRight.z, &jet.mTop.x, &jet.mTop.y,
                              &jet.mTop.z),
                  12)
            << line.mText;
        jets[line.mTick] = jet;
    }
    return jets;
}

// An angle's difference from another, within -180 .. 180.
double fAngleFrom(double angle, double from)
{
    return std::remainder(angle - from, 360.0);
}

tRun fFly(bool hashes = false)
{
    return fPlay("proving_flight", "Proving flight", {}, hashes);
}

TEST(GameProvingRounds, TwoFlightsAreAlike)
{
    const tRun first = fFly(true);
    const tRun second = fFly(true);
    ASSERT_EQ(first.mExitCode, 0) << first.mErrors;
    EXPECT_TRUE(first.mOutput.starts_with("won ")) << first.mOutput;
    EXPECT_EQ(GameTests::fLinesWith(first.mErrors, {"Squirrel Error"}), 0) << first.mErrors;
    fExpectAlike(first, second);
}

// The pilot takes the jet and, without a key pressed, flies at its cruise throttle: level, nose
// north, at its cruise speed of 8 m/s (DEV_JET's "AIRBORNE" row). The air space of the players'
// team ends 10 north of the centre; the frame after the jet's look-ahead point (its position plus
// its velocity times Gameplay_Airborne_FlightBoxDamper, 1.95, times the frame's 1/60 s) first
// lies beyond it, the pilot's flight asks for the 180 turn (the special-move tutorial event, 26,
// with the jet's unit id and SPECIAL_ANIM_180, 2), which its animation flies: 60 degrees each
// quarter of its 1.5 s, 2 degrees a frame, to the right, level, for 90 frames, ending on the
// reverse heading. The nose stays level all the while.
TEST(GameProvingRounds, TheJetTurnsRoundAtTheEndOfItsAirSpace)
{
    const tRun run = fFly();
    ASSERT_EQ(run.mExitCode, 0) << run.mErrors;
    EXPECT_EQ(run.fTick("the player takes proving_jet: true"), 30) << run.mErrors;
    const std::map<int, tJet> jets = fJets(run);
    const int asked = run.fTick("tutorial event 26 DEV_JET 2");
    ASSERT_GT(asked, 60) << run.mErrors;
    ASSERT_TRUE(jets.count(asked) && jets.count(asked - 1) && jets.count(asked + 90));

    // Before the turn: north, level, at cruise speed.
    for (int tick = 31; tick <= asked; ++tick)
    {
        const tJet& jet = jets.at(tick);
        EXPECT_NEAR(jet.fHeading(), 0.0, 1e-3) << tick;
        EXPECT_NEAR(jet.fBank(), 0.0, 1e-3) << tick;
        EXPECT_NEAR(jet.fPitch(), 0.0, 1e-3) << tick;
    }
    const auto fSpeed = [&](int tick)
    { return (jets.at(tick).mAt.z - jets.at(tick - 1).mAt.z) * cTicksPerSecond; };
    EXPECT_NEAR(fSpeed(asked), 8.0, 1e-2);
    const auto fAhead = [&](int tick) { return jets.at(tick).mAt.z + fSpeed(tick) * 1.95 / cTicksPerSecond; };
    EXPECT_GT(fAhead(asked), 10.0);
    EXPECT_LE(fAhead(asked - 1), 10.0);

    // The turn, from the frame after it was asked for.
    for (int k = 1; k <= 90; ++k)
    {
        const tJet& jet = jets.at(asked + k);
        EXPECT_NEAR(fAngleFrom(jet.fHeading(), 2.0 * k), 0.0, 0.01) << k;
        EXPECT_NEAR(jet.fBank(), 0.0, 0.01) << k;
        EXPECT_NEAR(jet.fPitch(), 0.0, 0.01) << k;
    }
    EXPECT_NEAR(fAngleFrom(jets.at(asked + 100).fHeading(), 180.0), 0.0, 0.01);
    EXPECT_EQ(run.fAll("tutorial event 26 ").size(), 1u) << "turned back into its air space";
}

// 120 frames after the turn was asked for, the jet rolls to the left (its roll-left move,
// SPECIAL_ANIM_ROLL_LEFT, 0): its animation turns it once round its nose in a second, 120
// degrees each third, 6 degrees a frame, right wing up. The flight body rebuilds the aircraft
// from its angles each step, and its bank chases the roll input (none): the roll must hold
// from frame to frame. The heading and the pitch stay; after 60 frames the jet is level again.
// Its riders stay on their points across and along the jet (the "bouncy" points of
// units/jet/jet_riders.ekrml, at 1 and -1 across, 0.3 behind its centre), swaying only along
// its top axis, so that upside down they hang below it.
TEST(GameProvingRounds, TheJetRollsOnceRoundItsNoseWithItsRiders)
{
    const tRun run = fFly();
    ASSERT_EQ(run.mExitCode, 0) << run.mErrors;
    const std::map<int, tJet> jets = fJets(run);
    const int asked = run.fTick("tutorial event 26 DEV_JET 2");
    const int rolled = run.fTick("special move 0");
    ASSERT_GT(asked, 0) << run.mErrors;
    ASSERT_EQ(rolled, asked + 120) << run.mErrors;
    ASSERT_TRUE(jets.count(rolled + 80)) << run.mErrors;
    for (int k = 0; k <= 70; ++k)
    {
        const tJet& jet = jets.at(rolled + k);
        const double bank = k <= 60 ? 6.0 * k : 0.0;
        EXPECT_NEAR(fAngleFrom(jet.fBank(), bank), 0.0, 0.01) << k;
        EXPECT_NEAR(fAngleFrom(jet.fHeading(), 180.0), 0.0, 0.05) << k;
        EXPECT_NEAR(jet.fPitch(), 0.0, 0.05) << k;
    }

    for (const char* name : {"jet_rider_0", "jet_rider_1"})
    {
        const double across = std::string(name) == "jet_rider_0" ? 1.0 : -1.0;
        int seen = 0;
        for (const tLine& line : run.fAll(std::string(name) + " at "))
        {
            tVec offset;
            ASSERT_EQ(std::sscanf(line.mText.c_str() + std::string(name).size(), " at %lf %lf %lf", &offset.x,
                                  &offset.y, &offset.z),
                      3)
                << line.mText;
            ASSERT_TRUE(jets.count(line.mTick));
            const tJet& jet = jets.at(line.mTick);
            const tVec local = jet.fLocal(offset);
            EXPECT_NEAR(local.x, across, 1e-3) << name << " " << line.mTick;
            EXPECT_NEAR(local.z, -0.3, 1e-3) << name << " " << line.mTick;
            EXPECT_GE(local.y, 0.0) << name << " " << line.mTick;
            if (line.mTick == rolled + 30)
            {
                EXPECT_LT(offset.y, -0.2) << name << " hangs below the jet upside down";
            }
            ++seen;
        }
        EXPECT_GE(seen, rolled + 60) << name << " rides every frame";
    }
    EXPECT_EQ(run.mLines.back().mText, "the match is won");
}

// ---- The versus field ----

// The round machine's settings for the test, shorter than the defaults: an announcement and a
// summary of a second, two waves a turn, a second of selection time for each and a second's
// countdown before each bought wave goes out.
const std::pair<std::string, std::string> cRounds = {
    "rounds.ini", "Gameplay_RoundBased_RoundAnnounceTimeS = 1\nGameplay_RoundBased_SummaryTimeS = 1\n"
                  "Gameplay_RoundBased_MaxPurchasedWaves = 2\nGameplay_RoundBased_WaveSelectionUnitTime = 2\n"
                  "Gameplay_Waves_VersusLaunchCountdownS = 1\n"};

// A line of the round machine or of the waves, in the frame after the script's last tick line
// (those come in the frame's think step, after the update that said it).
struct tStep
{
    int mFrame = 0;
    std::string mText;
};

struct tVersusRun
{
    tRun mRun;
    std::vector<tStep> mSteps;

    std::vector<tStep> fAll(const std::string& start) const
    {
        std::vector<tStep> found;
        for (const tStep& step : mSteps)
        {
            if (step.mText.starts_with(start))
            {
                found.push_back(step);
            }
        }
        return found;
    }
};

using GameTests::fHeroWithWaves;

tVersusRun fVersus(bool hashes = false)
{
    tVersusRun versus;
    versus.mRun = fPlay("proving_versus", "Proving versus", {cRounds}, hashes, {"WaveList"});
    // The level's own lines carry the tick; the engine's lines in between get the next frame.
    std::istringstream lines(versus.mRun.mErrors);
    int tick = 0;
    for (std::string line; std::getline(lines, line);)
    {
        int at = 0;
        if (std::sscanf(line.c_str(), "Proving versus: tick %d", &at) == 1)
        {
            tick = at;
        }
        else if (line.starts_with("Versus round: ") || line.starts_with("Wave "))
        {
            versus.mSteps.push_back({tick + 1, line});
        }
    }
    return versus;
}

// The updates a round state's timer takes to run out: it starts at the seconds and loses a
// frame's time (1/60 s, in single precision) at every update.
int fUpdatesToRunOut(float seconds)
{
    const float dt = 1.0f / 60.0f;
    int updates = 0;
    float timer = seconds;
    do
    {
        timer -= dt;
        ++updates;
    } while (timer > 0.0f);
    return updates;
}

TEST(GameProvingRounds, TwoVersusMatchesAreAlike)
{
    const tVersusRun first = fVersus(true);
    const tVersusRun second = fVersus(true);
    ASSERT_EQ(first.mRun.mExitCode, 0) << first.mRun.mErrors;
    EXPECT_TRUE(first.mRun.mOutput.starts_with("won ")) << first.mRun.mOutput;
    EXPECT_EQ(GameTests::fLinesWith(first.mRun.mErrors, {"Squirrel Error"}), 0) << first.mRun.mErrors;
    fExpectAlike(first.mRun, second.mRun);
    ASSERT_EQ(first.mSteps.size(), second.mSteps.size());
    for (std::size_t i = 0; i < first.mSteps.size(); ++i)
    {
        EXPECT_EQ(first.mSteps[i].mFrame, second.mSteps[i].mFrame) << first.mSteps[i].mText;
        EXPECT_EQ(first.mSteps[i].mText, second.mSteps[i].mText);
    }
}

// The rounds: the first attacking side is drawn when play begins; each turn is announced for
// Gameplay_RoundBased_RoundAnnounceTimeS, its wave selection follows on the next update (a
// timer of Gameplay_RoundBased_WaveSelectionTotalTime, 30 s), then the attack and, once the
// attackers' generators have put their units out and their list is done, the summary of
// Gameplay_RoundBased_SummaryTimeS with the round bonus, (round + 1) x 1000; then the sides
// swap, and the round number (its index + 1) grows when the first side attacks again. Each
// local player is given the bonus when a wave selection begins. Team 1 has no player: its turns
// buy nothing, and its selection ends on the update after it began.
TEST(GameProvingRounds, VersusTurnsSwapSidesAndPayTheRoundBonus)
{
    const tVersusRun versus = fVersus();
    ASSERT_EQ(versus.mRun.mExitCode, 0) << versus.mRun.mErrors;
    const std::vector<tStep> starts = versus.fAll("Versus round: rounds start, team ");
    ASSERT_EQ(starts.size(), 1u) << versus.mRun.mErrors;
    int firstSide = -1;
    ASSERT_EQ(
        std::sscanf(starts[0].mText.c_str(), "Versus round: rounds start, team %d attacks first", &firstSide),
        1);
    ASSERT_TRUE(firstSide == 0 || firstSide == 1) << starts[0].mText;

    const std::vector<tStep> announced = versus.fAll("Versus round: announced; ");
    ASSERT_GE(announced.size(), 4u) << versus.mRun.mErrors;
    const int announceUpdates = fUpdatesToRunOut(1.0f);
    int side = firstSide;
    int round = 1;
    for (std::size_t turn = 0; turn + 1 < announced.size(); ++turn)
    {
        const std::string who = "team " + std::to_string(side) + " attacks (team " +
                                std::to_string(firstSide) + " first), round " + std::to_string(round) + ", ";
        // Each timed phase counts from when the move into it was due: a timer that reaches 0 a
        // little after a frame's end in single precision runs out in the next update, and the
        // next phase is that much shorter. Its frames are therefore counted within one update.
        EXPECT_TRUE(announced[turn].mText.starts_with("Versus round: announced; phase 2, " + who)) << turn;
        // Every step of the turn, in order, from its announcement to the next one.
        std::vector<tStep> steps;
        for (const tStep& step : versus.mSteps)
        {
            if (step.mFrame >= announced[turn].mFrame && step.mFrame <= announced[turn + 1].mFrame &&
                step.mText.starts_with("Versus round: ") && step.mText != announced[turn + 1].mText)
            {
                steps.push_back(step);
            }
        }
        const auto fFind = [&](const std::string& start) -> const tStep*
        {
            for (const tStep& step : steps)
            {
                if (step.mText.starts_with(start))
                {
                    return &step;
                }
            }
            return nullptr;
        };
        const tStep* over = fFind("Versus round: announcement over; phase 3, " + who);
        // The selection's 30 s count from the announcement's end, which the machine passed
        // through in one update: less than 30 s are left as it begins.
        const tStep* selection = fFind("Versus round: wave selection; phase 4, " + who + "29.9");
        const tStep* selected = fFind("Versus round: selection over; phase 5, " + who);
        const tStep* attack = fFind("Versus round: attack; phase 6, " + who);
        const tStep* bonus = fFind("Versus round: turn over, round bonus money ");
        const tStep* summary = fFind("Versus round: summary; phase 7, " + who);
        ASSERT_TRUE(over && selection && selected && attack && bonus && summary) << "turn " << turn;
        EXPECT_NEAR(over->mFrame - announced[turn].mFrame, announceUpdates, 1) << turn;
        EXPECT_EQ(selection->mFrame, over->mFrame + 1) << turn;
        EXPECT_EQ(attack->mFrame, selected->mFrame + 1) << turn;
        EXPECT_EQ(bonus->mText, "Versus round: turn over, round bonus money " + std::to_string(round * 1000))
            << turn;
        EXPECT_EQ(summary->mFrame, bonus->mFrame);
        if (side == 1)
        {
            EXPECT_EQ(selected->mFrame, selection->mFrame + 1) << "nobody buys for team 1";
            EXPECT_EQ(bonus->mFrame, attack->mFrame + 1) << "team 1 sends nothing";
            // The selection, the round's start and the attack, each passed through in one update,
            // take no game time: the summary of 1 s ends 1 s after the announcement's end (four
            // updates more without the carry).
            EXPECT_NEAR(announced[turn + 1].mFrame - over->mFrame, announceUpdates, 1) << turn;
        }
        else
        {
            // An attack that sent waves ends in the frame that finds them done; the summary counts
            // from there.
            EXPECT_EQ(summary->mText, "Versus round: summary; phase 7, " + who + "1.00 s");
            EXPECT_NEAR(announced[turn + 1].mFrame - summary->mFrame, announceUpdates, 1)
                << "the summary of 1 s";
        }
        // The sides swap; the round grows when the first side's turn comes again.
        side = 1 - side;
        round += side == firstSide ? 1 : 0;
    }
}

// Team 0's build site on the round-based field carries a text for each local player (the one
// player here) from its spawn, before the level's first tick: the free site's
// "Versus_Message_Build" (gui/scripts/hud/worldspaceflyingtext.nut says each text it is given).
// Nobody builds on it, so it never turns to the text of a site with a turret.
TEST(GameProvingRounds, TheVersusFieldsBuildSiteCarriesTheBuildTextForItsPlayer)
{
    const tVersusRun versus = fVersus();
    const std::string& log = versus.mRun.mErrors;
    ASSERT_EQ(versus.mRun.mExitCode, 0) << log;
    const std::string build = "World text: Versus_Message_Build \"Build a turret here\"";
    EXPECT_EQ(GameTests::fLinesWith(log, {build.c_str()}), 1) << log;
    EXPECT_LT(log.find(build), log.find("Proving versus: tick 1 ")) << log;
    EXPECT_EQ(GameTests::fLinesWith(log, {"World text: Versus_Message_Service"}), 0) << log;
    EXPECT_EQ(GameTests::fLinesWith(log, {"Squirrel Error"}), 0) << log;
}

// The build site's text as the player meets it, in the frames of a drawn run (640 x 360, every
// 30th saved) of a hero who has no wave to buy (so that the player's strategy camera settles
// before his first attack's overview). The site's strategy marker
// (strategycamicon.nut: a frame of 24 x 24 HUD units in (255, 214, 89) round the site's point)
// tells where the site is on the screen; the HUD's 1280 x 720 units are half a pixel each. The
// text, drawn in the development font (8 units a character), is centred over the site's point 75
// units above it: "Build a turret here", 19 characters, spans 76 pixels centred on the marker's
// middle, its top 37.5 pixels above it. While the player looks through the strategy camera it
// stands still at its starting placement, and the text shows; once a turn is over the player
// looks from its team's overview camera (the site, and its marker, low in the view), and the
// text is gone.
TEST(GameProvingRounds, TheBuildSitesTextShowsOverItInTheStrategyViewOnly)
{
    const tGameTree tree;
    fs::copy(GAV_SAMPLE_DATA_ROOT, tree.fRoot(), fs::copy_options::recursive);
    tree.fWrite("join.ini", "Debug_Players_JoinWithoutInput = 1\n");
    tree.fWrite(cRounds.first, cRounds.second);
    tree.fWrite("datatables/dev_hero.tabb", fHeroWithWaves({}));
    tree.fWrite("look.ini", "Renderer_Settings_RenderShadowmaps = 0\n" + GameTests::cWithoutPostEffects);
    const fs::path folder = tree.fTree() / "frames";
    const TestSupport::tChildResult result =
        tree.fRunWith({"--headless", "--fast", "--size", "640x360", "--level", "proving_versus",
                       "--save-frames", folder.string(), "--save-every", "30"},
                      {"GAVROLT_HEADLESS_CLOSE_FRAMES=30000"});
    ASSERT_EQ(result.fExitCode(), 0) << result.mErrors;

    const GameTests::tRgb marker{255, 214, 89};
    struct tSeen
    {
        std::string mName;
        double mX = 0.0;
        double mY = 0.0;
        int mTextPixels = 0;
        int mLeft = 0;
        int mRight = 0;
    };
    std::vector<tSeen> seen;
    std::vector<fs::path> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    {
        names.push_back(entry.path());
    }
    std::sort(names.begin(), names.end());
    for (const fs::path& name : names)
    {
        GameTests::tFrame frame;
        std::string error;
        ASSERT_TRUE(GameTests::fReadPngFrame(name, frame, error)) << name << ": " << error;
        ASSERT_EQ(frame.mWidth, 640u);
        // The marker: its pixels below the HUD's top panels.
        int left = 640;
        int right = -1;
        int top = 360;
        int bottom = -1;
        for (int y = 90; y < 360; ++y)
        {
            for (int x = 0; x < 640; ++x)
            {
                if (GameTests::fNear(frame.fAt(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)),
                                     marker, 8))
                {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        // A whole marker only (the view's edge cuts it off in the overview).
        if (right - left < 9 || right - left > 14 || bottom - top < 9 || bottom - top > 14)
        {
            continue;
        }
        tSeen look{name.filename().string(), (left + right + 1) * 0.5, (top + bottom + 1) * 0.5};
        // The ground between the text and the marker is what the text is drawn on.
        const GameTests::tRgb ground =
            frame.fAt(static_cast<std::uint32_t>(look.mX), static_cast<std::uint32_t>(look.mY - 20.0));
        const double textTop = look.mY - 37.5;
        for (int y = static_cast<int>(textTop) - 2; y < static_cast<int>(textTop) + 7; ++y)
        {
            for (int x = static_cast<int>(look.mX) - 40; x < static_cast<int>(look.mX) + 40; ++x)
            {
                if (x < 0 || y < 0 || x >= 640 || y >= 360)
                {
                    continue;
                }
                if (!GameTests::fNear(frame.fAt(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)),
                                      ground, 15))
                {
                    ++look.mTextPixels;
                    look.mLeft += x < look.mX - 30.0 ? 1 : 0;
                    look.mRight += x >= look.mX + 30.0 ? 1 : 0;
                }
            }
        }
        seen.push_back(look);
    }
    ASSERT_FALSE(seen.empty()) << "no frame shows the site's marker\n" << result.mErrors;
    // The level's first frames are the strategy view's: its placement is where the marker first
    // stays put from one saved frame to the next (the camera settles in its first second).
    std::size_t settled = 0;
    while (settled + 1 < seen.size() &&
           std::hypot(seen[settled + 1].mX - seen[settled].mX, seen[settled + 1].mY - seen[settled].mY) > 0.5)
    {
        ++settled;
    }
    const double startX = seen[settled].mX;
    const double startY = seen[settled].mY;
    int strategy = 0;
    int elsewhere = 0;
    // Frames before it settled are the strategy view's too, on its way to its placement.
    for (std::size_t i = settled; i < seen.size(); ++i)
    {
        const tSeen& look = seen[i];
        const double moved = std::hypot(look.mX - startX, look.mY - startY);
        if (moved <= 2.0)
        {
            ++strategy;
            // Most of the band holds the text's strokes, out to both its ends.
            EXPECT_GE(look.mTextPixels, 100) << look.mName << " marker at " << look.mX << "," << look.mY;
            EXPECT_GE(look.mLeft, 5) << look.mName << ": the text's start, 38 pixels left of the site";
            EXPECT_GE(look.mRight, 5) << look.mName << ": the text's end, 38 pixels right of the site";
        }
        else if (moved >= 20.0)
        {
            ++elsewhere;
            EXPECT_LE(look.mTextPixels, 3) << look.mName << " marker at " << look.mX << "," << look.mY;
        }
    }
    std::ostringstream looks;
    for (const tSeen& look : seen)
    {
        looks << look.mName << ": marker at " << look.mX << "," << look.mY << ", " << look.mTextPixels
              << " pixels off the ground over it\n";
    }
    EXPECT_GE(strategy, 5) << looks.str();
    EXPECT_GE(elsewhere, 5) << "no frame from the overview camera\n" << looks.str();
}

// Team 0's turns: the player (the first local player of a versus level no lobby set up takes
// team 0) buys nothing, so a wave of its hero's sheet (the sample hero's devVersusSquad: two
// soldiers, 100 a wave; its other wave, devDriveSquad, is locked for a new profile) is bought for
// it each time its selection time runs out, until its two are bought; its
// selection then ends at once. Its money is the level's 200 plus the bonus given at each of its
// team's selections, less 100 a wave. When the attack begins, the waves go out of team 0's
// generator one after the other, two soldiers each, and walk to team 1's toy box, whose 100 hit
// points each soldier that reaches it takes 10 of (SOLDIER's goal damage); team 0's box is
// never hit. The match is won when team 1's box is down to 20.
TEST(GameProvingRounds, TheVersusPlayersWavesAreBoughtAndSentAtTheOtherToyBox)
{
    const tVersusRun versus = fVersus();
    ASSERT_EQ(versus.mRun.mExitCode, 0) << versus.mRun.mErrors;
    const std::vector<tStep> selections = versus.fAll("Versus round: wave selection; phase 4, team 0 ");
    const std::vector<tStep> purchases =
        versus.fAll("Versus round: player 0 bought a wave of devVersusSquad");
    ASSERT_GE(selections.size(), 2u) << versus.mRun.mErrors;
    ASSERT_GE(purchases.size(), 4u) << versus.mRun.mErrors;
    const std::vector<tStep> selected = versus.fAll("Versus round: selection over; phase 5, team 0 ");
    ASSERT_GE(selected.size(), 2u);
    for (std::size_t turn = 0; turn < 2; ++turn)
    {
        const tStep& firstBuy = purchases[2 * turn];
        const tStep& secondBuy = purchases[2 * turn + 1];
        // The wave's selection time (2 s) less the time since the selection was due, truncated,
        // reaches 0 at 1 s: 60 updates from the announcement's end, where the selection was due,
        // an update before it began. At 1 s exactly the round timer's rounding decides the update.
        const int updates = firstBuy.mFrame - selections[turn].mFrame;
        EXPECT_GE(updates, 59) << turn;
        EXPECT_LE(updates, 60) << turn;
        float at = 0.0f;
        ASSERT_EQ(std::sscanf(firstBuy.mText.c_str(),
                              "Versus round: player 0 bought a wave of devVersusSquad for 100 (1 of 2) at %f",
                              &at),
                  1)
            << firstBuy.mText;
        // The next countdown counts from when the first ran out (less than an update before the
        // first purchase), so the second wave is bought 1 s of updates later: the 60th update.
        EXPECT_EQ(secondBuy.mFrame - firstBuy.mFrame, 60) << turn;
        EXPECT_NE(secondBuy.mText.find(" for 100 (2 of 2) at "), std::string::npos) << secondBuy.mText;
        EXPECT_EQ(selected[turn].mFrame, secondBuy.mFrame) << "the second wave ends the selection";
    }

    // The money: 200, the bonus at each selection of team 0 (none at the first side's first
    // selection, 1000 after each turn of round 1), 100 a wave.
    int money = 200;
    std::vector<int> expected = {money};
    int roundBonus = 0;
    int bought = 0;
    for (const tStep& step : versus.mSteps)
    {
        int bonus = 0;
        if (std::sscanf(step.mText.c_str(), "Versus round: turn over, round bonus money %d", &bonus) == 1)
        {
            roundBonus = bonus;
        }
        else if (step.mText.starts_with("Versus round: wave selection; ") && roundBonus != 0)
        {
            money += roundBonus;
            expected.push_back(money);
        }
        else if (step.mText.starts_with("Versus round: player 0 bought ") && bought < 4)
        {
            money -= 100;
            expected.push_back(money);
            ++bought;
        }
        if (bought == 4)
        {
            break;
        }
    }
    std::vector<int> said;
    for (const tLine& line : versus.mRun.fAll("money "))
    {
        said.push_back(std::atoi(line.mText.c_str() + 6));
    }
    ASSERT_GE(said.size(), expected.size()) << versus.mRun.mErrors;
    said.resize(expected.size());
    EXPECT_EQ(said, expected);

    // The waves of the first attack: two, out of team 0's generator, two soldiers each.
    const std::vector<tStep> attacks = versus.fAll("Versus round: attack; phase 6, team 0 ");
    ASSERT_GE(attacks.size(), 1u);
    std::vector<tStep> launched;
    for (const tStep& step : versus.fAll("Wave "))
    {
        if (step.mFrame > attacks[0].mFrame && (attacks.size() < 2 || step.mFrame < attacks[1].mFrame))
        {
            launched.push_back(step);
        }
    }
    int waves = 0;
    int units = 0;
    for (const tStep& step : launched)
    {
        waves += step.mText == "Wave launched from versus_gen_0 with 0 of 2 units out" ? 1 : 0;
        units +=
            step.mText.starts_with("Wave unit SOLDIER ") && step.mText.ends_with(" of 2 out of versus_gen_0")
                ? 1
                : 0;
        EXPECT_EQ(step.mText.find("versus_gen_1"), std::string::npos) << step.mText;
    }
    EXPECT_EQ(waves, 2);
    EXPECT_EQ(units, 4);

    // The boxes: team 1's loses 10 a soldier, team 0's none.
    const std::vector<tLine> box0 = versus.mRun.fAll("box 0 hp ");
    ASSERT_EQ(box0.size(), 1u);
    EXPECT_EQ(box0[0].mText, "box 0 hp 100");
    const std::vector<tLine> box1 = versus.mRun.fAll("box 1 hp ");
    ASSERT_EQ(box1.size(), 9u) << versus.mRun.mErrors;
    for (std::size_t i = 0; i < box1.size(); ++i)
    {
        EXPECT_EQ(box1[i].mText, "box 1 hp " + std::to_string(100 - 10 * static_cast<int>(i)));
    }
    EXPECT_GT(box1[1].mTick, attacks[0].mFrame) << "hit by the waves sent";
    EXPECT_EQ(versus.mRun.mLines.back().mText, "the match is won");
    EXPECT_EQ(versus.mRun.mLines.back().mTick, box1.back().mTick);
}

// ---- The gate field ----

// The versus field played as plain versus play (the level row "proving_gate"): no rounds run,
// and the player's strategy camera looks at team 0's generator, which a generator's selection
// then lets the RTS cursor hover (its wave manager holds no wave and it serves a unit type). The
// hover gives the player the generator's wave menu (gui/scripts/radialmenus/headtohead_wavelaunch.nut),
// which the generator sets up with the launchable waves of the player's wave lists of a type it
// serves: the sample hero's devVersusSquad (soldiers: infantry, which the dev gate serves), once,
// launchable while the player holds it unlocked (a new profile holds the hero's items of level 0
// unlocked, not its devDriveSquad, which opens at the hero's tenth level). The menu is made once for the
// hover, before the level's first tick; nothing launches a wave before a person picks it (the window test
// picks it), so the doors stay shut.
tRun fGate(bool hashes = false)
{
    return fPlay("proving_gate", "Proving versus", {}, hashes, {"WaveList"});
}

TEST(GameProvingRounds, ThePlayersGeneratorUnderTheCursorGivesItsWaveMenuWithTheHerosWave)
{
    const tRun gate = fGate(true);
    ASSERT_EQ(gate.mExitCode, 0) << gate.mErrors;
    EXPECT_TRUE(gate.mOutput.starts_with("won ")) << gate.mOutput;
    EXPECT_EQ(GameTests::fLinesWith(gate.mErrors, {"Wave menu: launchable wave of SOLDIER"}), 1)
        << gate.mErrors;
    EXPECT_EQ(GameTests::fLinesWith(gate.mErrors, {"Wave menu: 1 waves"}), 1) << gate.mErrors;
    EXPECT_EQ(GameTests::fLinesWith(gate.mErrors, {"Wave menu: purchasable"}), 0) << "no rounds";
    EXPECT_LT(gate.mErrors.find("Wave menu: 1 waves"), gate.mErrors.find("Proving versus: tick 1 "));
    EXPECT_EQ(GameTests::fLinesWith(gate.mErrors, {"Versus round: "}), 0) << gate.mErrors;
    EXPECT_EQ(GameTests::fLinesWith(gate.mErrors, {"World text: "}), 0) << "a build text only in rounds";
    EXPECT_EQ(GameTests::fLinesWith(gate.mErrors, {"Wave launched from "}), 0) << gate.mErrors;
    EXPECT_EQ(gate.fTick("gate doors 1"), -1) << gate.mErrors;
    EXPECT_EQ(GameTests::fLinesWith(gate.mErrors, {"Squirrel Error"}), 0) << gate.mErrors;
    const tRun again = fGate(true);
    fExpectAlike(gate, again);
}

// ---- The rewind field ----

struct tRewindRun
{
    tRun mRun;
    std::vector<tStep> mSteps;
    // The rewind point's file in the run's user folder, as the run left it.
    std::string mSave;
};

tRewindRun fRewind(bool hashes = false)
{
    tRewindRun rewind;
    const tGameTree tree;
    fs::copy(GAV_SAMPLE_DATA_ROOT, tree.fRoot(), fs::copy_options::recursive);
    tree.fWrite("nodraw.ini", GameTests::cNoDrawing);
    tree.fWrite("join.ini", "Debug_Players_JoinWithoutInput = 1\n");
    std::vector<std::string> arguments = {"--headless",     "--fast", "--level",
                                          "proving_rewind", "--log",  "Rewind,WaveList,Simulation"};
    if (hashes)
    {
        arguments.emplace_back("--state-hash");
    }
    const TestSupport::tChildResult result =
        tree.fRunWith(arguments, {"GAVROLT_HEADLESS_CLOSE_FRAMES=30000"});
    tRun& run = rewind.mRun;
    run.mExitCode = result.fExitCode();
    run.mOutput = result.mOutput;
    run.mErrors = result.mErrors;
    std::istringstream lines(result.mErrors);
    // The level runs twice: the ticks of its second run come after the first's.
    int tick = 0;
    int offset = 0;
    for (std::string line; std::getline(lines, line);)
    {
        int at = 0;
        int used = 0;
        if (std::sscanf(line.c_str(), "Proving rewind: tick %d %n", &at, &used) == 1)
        {
            if (at < tick - offset)
            {
                offset = tick;
            }
            tick = offset + at;
            const std::string text = used > 0 ? line.substr(static_cast<std::size_t>(used)) : "";
            if (!text.empty())
            {
                run.mLines.push_back({tick, text});
            }
        }
        else if (line.starts_with("Rewind point ") || line.starts_with("Wave ") || line.starts_with("Level "))
        {
            rewind.mSteps.push_back({tick + 1, line});
        }
        else if (line.starts_with("State hash at "))
        {
            run.mHashes.push_back(line);
        }
    }
    for (const auto& entry : fs::recursive_directory_iterator(tree.fTree() / "user"))
    {
        if (entry.path().filename() == "temp_save__1.bin")
        {
            std::ifstream in(entry.path(), std::ios::binary);
            rewind.mSave.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    return rewind;
}

TEST(GameProvingRounds, TwoRewindsAreAlike)
{
    const tRewindRun first = fRewind(true);
    const tRewindRun second = fRewind(true);
    ASSERT_EQ(first.mRun.mExitCode, 0) << first.mRun.mErrors;
    EXPECT_TRUE(first.mRun.mOutput.starts_with("won ")) << first.mRun.mOutput;
    EXPECT_EQ(GameTests::fLinesWith(first.mRun.mErrors, {"Squirrel Error"}), 0) << first.mRun.mErrors;
    fExpectAlike(first.mRun, second.mRun);
    EXPECT_EQ(first.mSave, second.mSave);
}

// The raider (PROVING_RAIDER: destroyed, he pays 25) stands in the artillery zone; the first
// player's bombing run (the barrage "BARRAGE_B52") kills him: his wave of one, wiped out by the
// player alone, pays a wave bonus of its units' destroy value, 25, with a chain of 1, and the
// run, once Gameplay_BombingRunTimer (4 s) is over, joins the player's runs with its one kill.
// No kill the Parts make carries a kill count, so the player has no speed bonus. The first
// wave's launch asks for a rewind point only if the level has none: the level's save flags do
// not allow it yet, so it is only previewed (money 200). Once the level's script lets it
// ("TutSaveFirstWave"), the second wave's launch writes the point of wave 1, in that frame: the
// player's money (the level's 200 and the kill's 25), tickets, and its three lists; the file
// "temp_save__1.bin" starts with the platform (9), a header byte of 0, the version 5 and the
// wave, 1. The preview shows the money, -1 for a second player, and the tickets.
TEST(GameProvingRounds, ARewindPointKeepsThePlayersMoneyAndThreeLists)
{
    const tRewindRun rewind = fRewind();
    ASSERT_EQ(rewind.mRun.mExitCode, 0) << rewind.mRun.mErrors;
    const std::string kept =
        "player 0 money 225, tickets 0, wave bonuses [25x1], speed bonuses [], bombing runs [1]";
    std::vector<tStep> written;
    std::vector<tStep> launches;
    for (const tStep& step : rewind.mSteps)
    {
        if (step.mText.starts_with("Rewind point of wave ") &&
            step.mText.find(" written to ") != std::string::npos)
        {
            written.push_back(step);
        }
        if (step.mText.starts_with("Wave launched from proving_rewind_gen"))
        {
            launches.push_back(step);
        }
    }
    ASSERT_EQ(written.size(), 1u) << rewind.mRun.mErrors;
    EXPECT_EQ(written[0].mText, "Rewind point of wave 1 written to temp_save__1.bin: " + kept);
    ASSERT_GE(launches.size(), 2u);
    EXPECT_EQ(written[0].mFrame, launches[1].mFrame) << "written as the second wave goes out";
    const int allowed = rewind.mRun.fTick("the level lets its first point be written");
    ASSERT_GT(allowed, 0);
    EXPECT_GT(launches[1].mFrame, allowed);
    EXPECT_LT(launches[0].mFrame, allowed) << "the first wave's point came before it was allowed";
    EXPECT_EQ(rewind.mRun.fTick("highest rewindable wave 1"), written[0].mFrame);

    EXPECT_EQ(rewind.mRun.fTick("money 225"), rewind.mRun.fTick("money 225"));
    EXPECT_GE(rewind.mRun.fTick("money 225"), rewind.mRun.fTick("the player is given BARRAGE_B52"));
    EXPECT_GE(rewind.mRun.fTick("rewind preview of wave 0: money 200 money of player 2 -1 tickets 0"), 0)
        << rewind.mRun.mErrors;
    EXPECT_GE(rewind.mRun.fTick("rewind preview of wave 1: money 225 money of player 2 -1 tickets 0"), 0);

    ASSERT_GE(rewind.mSave.size(), 10u);
    EXPECT_EQ(rewind.mSave[0], 9);
    EXPECT_EQ(rewind.mSave[1], 0);
    EXPECT_EQ(rewind.mSave.substr(2, 8), std::string("\x05\0\0\0\x01\0\0\0", 8)) << "version 5, wave 1";
}

// Rewinding to wave 1 loads the level again from the point's save; once the level has spawned
// the player gets back what the point kept: the money (the level's own starting money set, the
// saved money put back over it), and the three lists, assigned whole. The level knows the point
// it came from (its highest rewindable wave is 1) and plays on.
TEST(GameProvingRounds, RewindingToThePointGivesThePlayerItsMoneyAndListsBack)
{
    const tRewindRun rewind = fRewind();
    ASSERT_EQ(rewind.mRun.mExitCode, 0) << rewind.mRun.mErrors;
    const int asked = rewind.mRun.fTick("the player rewinds to wave 1");
    ASSERT_GT(asked, 0) << rewind.mRun.mErrors;
    std::vector<tStep> levels;
    std::vector<tStep> back;
    for (const tStep& step : rewind.mSteps)
    {
        if (step.mText.starts_with("Level levels\\proving\\proving_rewind.ekrml "))
        {
            levels.push_back(step);
        }
        if (step.mText.starts_with("Rewind point of wave 1 put back: "))
        {
            back.push_back(step);
        }
    }
    ASSERT_EQ(levels.size(), 2u) << "loaded again" << rewind.mRun.mErrors;
    ASSERT_EQ(back.size(), 1u) << rewind.mRun.mErrors;
    EXPECT_EQ(back[0].mText, "Rewind point of wave 1 put back: player 0 money 225, tickets 0, wave bonuses "
                             "[25x1], speed bonuses [], "
                             "bombing runs [1]");
    EXPECT_GT(back[0].mFrame, asked);
    // The level's second run says the money and the point first.
    const std::vector<tLine> money = rewind.mRun.fAll("money ");
    ASSERT_GE(money.size(), 3u);
    EXPECT_EQ(money[0].mText, "money 200");
    EXPECT_EQ(money[1].mText, "money 225");
    EXPECT_EQ(money.back().mText, "money 225");
    EXPECT_GT(money.back().mTick, asked) << "said by the level loaded again";
    const std::vector<tLine> points = rewind.mRun.fAll("highest rewindable wave ");
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[2].mText, "highest rewindable wave 1");
    EXPECT_GT(points[2].mTick, asked);
    EXPECT_EQ(rewind.mRun.mLines.back().mText, "the match is won");
}

// ---- The launch field ----

// The launch field's run: with the sample tree's hero, whose sheet holds the waves the level's
// barrages name (devVersusSquad, two soldiers, for its wave-launch barrage; devDriveSquad, a hero
// whom the player takes, for its usable one), or with a hero whose sheet lists no wave.
tRun fLaunch(bool withWave, bool hashes = false)
{
    std::vector<std::pair<std::string, std::string>> files;
    if (!withWave)
    {
        files.emplace_back("datatables/dev_hero.tabb", fHeroWithWaves({}));
    }
    return fPlay("proving_launch", "Proving launch", files, hashes, {"WaveList"});
}

// The updates a barrage of that duration runs (the first in the frame it is given): its elapsed
// time, a frame's time (1/60 s, in single precision) more at every update, has passed the
// duration.
int fUpdatesToPass(float seconds)
{
    const float dt = 1.0f / 60.0f;
    float elapsed = 0.0f;
    int updates = 0;
    do
    {
        elapsed += dt;
        ++updates;
    } while (!(elapsed > seconds));
    return updates;
}

TEST(GameProvingRounds, TwoLaunchesAreAlike)
{
    const tRun first = fLaunch(true, true);
    const tRun second = fLaunch(true, true);
    ASSERT_EQ(first.mExitCode, 0) << first.mErrors;
    EXPECT_TRUE(first.mOutput.starts_with("won ")) << first.mOutput;
    EXPECT_EQ(GameTests::fLinesWith(first.mErrors, {"Squirrel Error"}), 0) << first.mErrors;
    fExpectAlike(first, second);
}

// The wave-launch barrage (4 s, its own gate scene, the hero's wave devVersusSquad: two soldiers
// paced 0.6 s): given at tick 60 it begins at once, putting its gate down and handing it to the
// player (the gate's owner enumeration is the player's number, 0), and its wave goes out of the
// gate, the units of the player's team and his. Its elapsed time passes the 4 s on its 241st
// update (in single precision, from the frame it is given); then the barrage ends (tutorial event 15), its
// wave stops, the gate goes, and the wave's units fade out in a second and go.
TEST(GameProvingRounds, TheLaunchBarragesWaveComesOutOfItsGateAndGoesWithIt)
{
    const tRun run = fLaunch(true);
    ASSERT_EQ(run.mExitCode, 0) << run.mErrors;
    const int given = run.fTick("the player is given PROVING_LAUNCH");
    ASSERT_EQ(given, 60) << run.mErrors;
    EXPECT_EQ(run.fTick("gate stands, player 0"), given);
    const int ended = run.fTick("tutorial event 15");
    EXPECT_EQ(ended, given + fUpdatesToPass(4.0f) - 1) << run.mErrors;
    // A deleted entity leaves the level at the end of its frame (the usable barrage's gate, later,
    // goes too).
    const std::vector<tLine> gates = run.fAll("no gate");
    ASSERT_EQ(gates.size(), 3u) << run.mErrors;
    EXPECT_EQ(gates[1].mTick, ended + 1);

    const std::vector<tLine> units = run.fAll("units out ");
    ASSERT_EQ(units.size(), 4u) << run.mErrors;
    EXPECT_EQ(units[0].mText, "units out 0");
    EXPECT_EQ(units[1].mText, "units out 1, team 0 player 0 at 0 3");
    EXPECT_GT(units[1].mTick, given);
    EXPECT_EQ(units[2].mText, "units out 2, team 0 player 0 at 0 3, team 0 player 0 at 0 3");
    // The wave's pace counts from its launch: its list launches in the level's next act step, and
    // the gate opens and the first unit comes out in that frame, so the second comes the wave's
    // interval after the first.
    EXPECT_EQ(units[2].mTick - units[1].mTick, fUpdatesToRunOut(0.6f)) << "the wave's interval";
    EXPECT_EQ(units[3].mText, "units out 0");
    EXPECT_GE(units[3].mTick, ended + fUpdatesToRunOut(1.0f)) << "their fade of a second";
    EXPECT_LE(units[3].mTick, ended + fUpdatesToRunOut(1.0f) + 2);
    EXPECT_EQ(GameTests::fLinesWith(run.mErrors, {"Wave unit SOLDIER ", " out of proving_launch_gen"}), 2)
        << run.mErrors;
    EXPECT_EQ(run.mLines.back().mText, "the match is won");
}

// The barrage indicator of the player's HUD follows the wave-launch barrage: it spins, is made
// available and begins as the barrage is given; after each update its timer shows the share of
// the 4 s left (1 - elapsed / 4, the elapsed time summed in single precision), 0 on the last
// update, whose end of the barrage (tutorial event 15) the indicator's end follows.
TEST(GameProvingRounds, TheHudsBarrageIndicatorFollowsTheLaunch)
{
    const tRun run = fPlay("proving_launch", "Proving launch", {}, false, {"Fui"});
    ASSERT_EQ(run.mExitCode, 0) << run.mErrors;
    const std::string hud = "HUD barrage indicator of player 0: ";
    std::vector<std::string> calls;
    bool given = false;
    std::istringstream lines(run.mErrors);
    for (std::string line; std::getline(lines, line);)
    {
        if (line == "Proving launch: tick 60 the player is given PROVING_LAUNCH")
        {
            given = true;
        }
        else if (line.find("the player is given PROVING_AIM") != std::string::npos)
        {
            break;
        }
        else if (given && line.starts_with(hud))
        {
            calls.push_back(line.substr(hud.size()));
        }
        else if (given && line.starts_with("Proving launch: tick ") && line.ends_with(" tutorial event 15"))
        {
            calls.emplace_back("(the barrage ends)");
        }
    }
    const int updates = fUpdatesToPass(4.0f);
    ASSERT_EQ(calls.size(), static_cast<std::size_t>(3 + updates + 2)) << run.mErrors;
    EXPECT_TRUE(calls[0].starts_with("StartSpinning(")) << calls[0];
    EXPECT_EQ(calls[1], "SetAvailable()");
    EXPECT_EQ(calls[2], "BarrageBegin()");
    float elapsed = 0.0f;
    for (int k = 1; k <= updates; ++k)
    {
        elapsed += 1.0f / 60.0f;
        const double left = k == updates ? 0.0 : 1.0 - static_cast<double>(elapsed / 4.0f);
        double shown = -1.0;
        const std::string& call = calls[static_cast<std::size_t>(2 + k)];
        ASSERT_EQ(std::sscanf(call.c_str(), "UpdateTimer(%lf)", &shown), 1) << call;
        EXPECT_NEAR(shown, left, 1e-5) << "update " << k;
    }
    EXPECT_EQ(calls[static_cast<std::size_t>(3 + updates)], "(the barrage ends)");
    EXPECT_EQ(calls.back(), "BarrageEnd()");
}

// A hero without a wave on its sheet: the barrage still puts its gate down and ends after its
// time, but no list is made and no unit comes out.
TEST(GameProvingRounds, WithoutTheHerosWaveTheLaunchSendsNobody)
{
    const tRun run = fLaunch(false);
    ASSERT_EQ(run.mExitCode, 0) << run.mErrors;
    const int given = run.fTick("the player is given PROVING_LAUNCH");
    ASSERT_EQ(given, 60) << run.mErrors;
    EXPECT_EQ(run.fTick("gate stands, player 0"), given);
    const int ended = run.fTick("tutorial event 15");
    EXPECT_EQ(ended, given + fUpdatesToPass(4.0f) - 1);
    const std::vector<tLine> gates = run.fAll("no gate");
    ASSERT_EQ(gates.size(), 3u) << run.mErrors;
    EXPECT_EQ(gates[1].mTick, ended + 1);
    const std::vector<tLine> units = run.fAll("units out ");
    ASSERT_EQ(units.size(), 1u) << run.mErrors;
    EXPECT_EQ(units[0].mText, "units out 0");
    EXPECT_EQ(GameTests::fLinesWith(run.mErrors, {"Wave unit "}), 0);
}

// The aimed artillery barrage (aiming for 1 s, which nobody does), given at tick 420 while the
// player is in the hero (until the next barrage, at 540): the player leaves the hero for the aiming camera
// and the level's tutorial is suspended (tutorial event 24). The aiming runs out once its time over the
// second reaches 1 (in single precision, from the frame it is given): the tutorial goes on (24 again), the
// barrage ends without a shell (15), and the player is taken back into the hero, which the script sees two
// frames later (the lock is applied at the player's next tick, after the script's). A hero left and taken
// again gets a fresh control goal: the old one would end the new control.
TEST(GameProvingRounds, AnAimNobodyConfirmsRunsOutAndThePlayerGoesBackToTheHero)
{
    const tRun run = fLaunch(true);
    ASSERT_EQ(run.mExitCode, 0) << run.mErrors;
    EXPECT_EQ(run.fTick("player's unit proving_hero"), 36) << "locked in at tick 35";
    const int given = run.fTick("the player is given PROVING_AIM");
    ASSERT_EQ(given, 420) << run.mErrors;
    int updates = 0;
    for (float elapsed = 0.0f; elapsed / 1.0f < 1.0f; elapsed += 1.0f / 60.0f)
    {
        ++updates;
    }
    const int ranOut = given + updates - 1;
    std::vector<std::pair<int, std::string>> seen;
    for (const tLine& line : run.mLines)
    {
        if (line.mTick >= given && line.mTick < 540 &&
            (line.mText.starts_with("tutorial event ") || line.mText.starts_with("player's unit ") ||
             line.mText.starts_with("aiming ")))
        {
            seen.emplace_back(line.mTick, line.mText);
        }
    }
    const std::vector<std::pair<int, std::string>> expected = {{given, "tutorial event 24"},
                                                               {given, "player's unit none"},
                                                               {given, "aiming true"},
                                                               {ranOut, "tutorial event 24"},
                                                               {ranOut, "tutorial event 15"},
                                                               {ranOut + 1, "aiming false"},
                                                               {ranOut + 2, "player's unit proving_hero"}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(GameTests::fLinesWith(run.mErrors, {"Squirrel Error"}), 0) << run.mErrors;
}

// The usable wave-launch barrage (3 s; its wave devDriveSquad, one hero), given at tick 540
// while the player is in the sample hero: its gate is the player's, and once the wave's hero is
// out (a controllable unit under the list's name) and the player is in no unit of the wave, the
// player is put into it: out of his own hero, the barrage mode set (tutorial event 24), and in
// the wave's hero on the next frame. When its elapsed time passes the 3 s (its 181st update) the
// barrage ends (24, 15): the player is taken out, and the gate and the wave's hero go.
TEST(GameProvingRounds, TheUsableLaunchPutsThePlayerIntoItsWavesHero)
{
    const tRun run = fLaunch(true);
    ASSERT_EQ(run.mExitCode, 0) << run.mErrors;
    const int given = run.fTick("the player is given PROVING_DRIVE");
    ASSERT_EQ(given, 540) << run.mErrors;
    const int ended = given + fUpdatesToPass(3.0f) - 1;
    std::vector<std::pair<int, std::string>> seen;
    for (const tLine& line : run.mLines)
    {
        if (line.mTick >= given &&
            (line.mText.starts_with("tutorial event ") || line.mText.starts_with("player's unit ") ||
             line.mText.starts_with("wave hero ") || line.mText.starts_with("gate ") ||
             line.mText == "no gate"))
        {
            seen.emplace_back(line.mTick, line.mText);
        }
    }
    ASSERT_GE(seen.size(), 4u) << run.mErrors;
    EXPECT_EQ(seen[0], std::make_pair(given, std::string("gate stands, player 0")));
    const int out = seen[1].first;
    EXPECT_EQ(seen[1].second, "wave hero there");
    EXPECT_GT(out, given);
    const int entered = seen.size() > 2 ? seen[2].first : -1;
    EXPECT_GE(entered, out);
    const std::vector<std::pair<int, std::string>> expected = {{given, "gate stands, player 0"},
                                                               {out, "wave hero there"},
                                                               {entered, "player's unit none"},
                                                               {entered, "tutorial event 24"},
                                                               {entered + 1, "player's unit devDriveSquad"},
                                                               {ended, "tutorial event 24"},
                                                               {ended, "tutorial event 15"},
                                                               {ended + 1, "player's unit none"},
                                                               {ended + 1, "wave hero gone"},
                                                               {ended + 1, "no gate"}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(GameTests::fLinesWith(run.mErrors, {"Squirrel Error"}), 0) << run.mErrors;

    // The barrage's "UsingStatToIncrement" statistic grows by the frame time on each update
    // while the player is in the wave's hero, and only then: by 1/60 a tick from about the tick
    // the player is in it (the barrage sees his unit a frame apart from the script) to about
    // the barrage's end, and not after.
    std::vector<tLine> times = run.fAll("drive time ");
    ASSERT_GE(times.size(), 3u) << run.mErrors;
    EXPECT_EQ(times.front().mText, "drive time 0");
    times.erase(times.begin());
    const int first = times.front().mTick;
    EXPECT_GE(first, entered) << "not before the player is in the wave's hero";
    EXPECT_LE(first, entered + 2);
    for (std::size_t i = 0; i < times.size(); ++i)
    {
        EXPECT_EQ(times[i].mTick, first + static_cast<int>(i)) << "a step each tick";
        EXPECT_NEAR(std::atof(times[i].mText.c_str() + std::string("drive time ").size()),
                    static_cast<double>(i + 1) / 60.0, 1e-4)
            << times[i].mText;
    }
    EXPECT_GE(times.back().mTick, ended - 1);
    EXPECT_LE(times.back().mTick, ended + 1) << "none once he is out";
}
} // namespace
} // namespace GameProvingRounds

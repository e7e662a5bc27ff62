// The sample tree's proving levels beside the first, played by the program itself, headless,
// with a local player who never touches a key (the dev variable that joins one without input):
// the air field, where the player's jet turns round at the end of its team's air space and rolls
// with its riders on its wings. Their scripts count the frames from the level's creation (one a
// tick, 1/60 s in a fast run) and say what they see at the end of each frame's timed callbacks.
// The values checked come from the sample tree's tables and the levels' files (the jet's
// "AIRBORNE" row, its animations in units/jet/jet.anipk, the air space in
// levels/proving/proving_flight.ekrml) and from the rules of the objects.

#include "GameTree.hpp"

#include "support/ChildProcess.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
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

// One run of the level with the option files given; `prefix` starts the level script's lines.
tRun fPlay(const std::string& level, const std::string& prefix,
           const std::vector<std::pair<std::string, std::string>>& files = {}, bool hashes = false)
{
    const tGameTree tree;
    fs::copy(GAV_SAMPLE_DATA_ROOT, tree.fRoot(), fs::copy_options::recursive);
    tree.fWrite("nodraw.ini", GameTests::cNoDrawing);
    tree.fWrite("join.ini", "Debug_Players_JoinWithoutInput = 1\n");
    for (const auto& [name, text] : files)
    {
        tree.fWrite(name, text);
    }
    std::vector<std::string> arguments = {"--headless", "--fast", "--level", level};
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
} // namespace
} // namespace GameProvingRounds

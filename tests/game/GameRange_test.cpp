// The sample tree's range level played by the program itself, headless: two soldiers of the
// players' team fire the range's beam weapon (RANGE_BEAM) at the enemy's soldiers before them,
// and the level's script says each frame (a tick, 1/60 s in a fast run) where each gunner's beam
// runs and how many hit points each target has left, whenever that changes. The values checked
// come from the level's files (data/levels/range), the weapon's row (a hit of 2 on infantry,
// factors 1, beam 0.2 wide) and the beam's rules: it reaches 5 beyond its aim point, a wall in
// its way ends it, and every frame its box is placed and searched it deals one hit to each unit
// inside it. In the far west a jeep under AI control shoots the dev rifle at a soldier, and the
// door of a jeep on a slope swings under gravity; a bullet holds its tracer paused until fired.
// A third gunner's beam breaks a breakable crate, which plays its piece and grid effects; the
// sample squad stands where its placement puts it, with the team and props it gives.

#include "GameTree.hpp"

#include "support/ChildProcess.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// Named apart from the other tests of the program, which the build compiles together.
namespace GameRange
{
namespace
{
namespace fs = std::filesystem;
using GameTests::tGameTree;

constexpr int cLastTick = 600;
constexpr double cHitOnInfantry = 2.0;
constexpr double cFullHitPoints = 1000.0;
// A gunner stands at z -10, his muzzle 0.6 before him; the nearest target at z -7 is his aim.
constexpr double cMuzzleZ = -9.4;
constexpr double cAimZ = -7.0;
constexpr double cExtraLength = 5.0;
// The wall's face: the crate's unit box at z -5.5, 0.2 deep, in the east lane at x 6.3.
constexpr double cWallFaceZ = -5.6;
constexpr double cWallX = 6.3;

// What the script said of one name on one tick: a beam (or the impact mark) and where it runs
// (stands, x and z), or a target's hit points.
struct tSaid
{
    bool mBeam = false;
    double mFrom = 0.0;
    double mTo = 0.0;
    double mHitPoints = cFullHitPoints;
    // The beam scene's meshes in the gunner's tree: the beam is drawn by one.
    int mMeshes = 0;
};

struct tRun
{
    int mExitCode = -1;
    std::string mOutput;
    std::string mErrors;
    // Per name, per tick from 1 to the last: the latest thing said at or before that tick.
    std::map<std::string, std::vector<tSaid>> mStates;
    bool mWon = false;
};

tRun fPlay()
{
    const tGameTree tree;
    fs::copy(GAV_SAMPLE_DATA_ROOT, tree.fRoot(), fs::copy_options::recursive);
    tree.fWrite("nodraw.ini", GameTests::cNoDrawing);
    // The level takes the game's random sequence over from the front end, whose hero display
    // spawns a model of each turret of the hero's loadout: the runs keep the loadout to its first
    // turret, for which the figures here were worked.
    tree.fWrite("datatables/dev_hero.tabb",
                GameTests::fCompiledTableWithoutRow("dev_hero.tab", "devLongGun"));
    // The frame limit is far beyond the level: its script ends the match.
    const TestSupport::tChildResult result = tree.fRunWith({"--headless", "--fast", "--level", "range_level"},
                                                           {"GAVROLT_HEADLESS_CLOSE_FRAMES=30000"});
    tRun run;
    run.mExitCode = result.fExitCode();
    run.mOutput = result.mOutput;
    run.mErrors = result.mErrors;
    std::map<std::string, std::map<int, tSaid>> said;
    std::istringstream lines(result.mErrors);
    for (std::string line; std::getline(lines, line);)
    {
        int tick = 0;
        int used = 0;
        if (std::sscanf(line.c_str(), "Range: tick %d %n", &tick, &used) != 1 || used <= 0)
        {
            continue;
        }
        const std::string text = line.substr(static_cast<std::size_t>(used));
        if (text == "the match is won")
        {
            run.mWon = tick == cLastTick;
            continue;
        }
        char name[64] = {};
        tSaid what;
        double y = 0.0;
        if (std::sscanf(text.c_str(), "%63s hp %lf", name, &what.mHitPoints) == 2)
        {
            said[name][tick] = what;
        }
        else if (std::sscanf(text.c_str(), "%63s beam z %lf to %lf y %lf meshes %d", name, &what.mFrom,
                             &what.mTo, &y, &what.mMeshes) == 5)
        {
            what.mBeam = true;
            said[name][tick] = what;
        }
        else if (std::sscanf(text.c_str(), "impact x %lf z %lf", &what.mFrom, &what.mTo) == 2)
        {
            what.mBeam = true;
            said["impact"][tick] = what;
        }
        else if (text.ends_with(" none") && std::sscanf(text.c_str(), "%63s", name) == 1)
        {
            said[name][tick] = what;
        }
    }
    for (const auto& [name, ticks] : said)
    {
        std::vector<tSaid>& states = run.mStates[name];
        states.resize(cLastTick + 1);
        tSaid latest;
        for (int tick = 1; tick <= cLastTick; ++tick)
        {
            if (const auto at = ticks.find(tick); at != ticks.end())
            {
                latest = at->second;
            }
            states[static_cast<std::size_t>(tick)] = latest;
        }
    }
    return run;
}

// A beam that ran on a tick and the one before it dealt its hit in between to a unit still alive:
// the hit of a frame comes from the search of the frame before, and a beam whose fire ended is
// gone before it hits.
void fExpectHitsWhileTheBeamRuns(const tRun& run, const std::string& gunner, const std::string& target,
                                 bool inside)
{
    const std::vector<tSaid>& beam = run.mStates.at(gunner);
    const std::vector<tSaid>& unit = run.mStates.at(target);
    int hits = 0;
    for (std::size_t tick = 2; tick <= cLastTick; ++tick)
    {
        const bool hit =
            inside && beam[tick - 1].mBeam && beam[tick].mBeam && unit[tick - 1].mHitPoints > 0.0;
        EXPECT_EQ(unit[tick - 1].mHitPoints - unit[tick].mHitPoints, hit ? cHitOnInfantry : 0.0)
            << target << " at tick " << tick;
        hits += hit ? 1 : 0;
    }
    if (inside)
    {
        EXPECT_GE(hits, 60) << target << ": the beam ran for a second at least";
    }
}

// The west gunner's beam runs from his muzzle 5 beyond the near soldier, its aim: the near and
// the far soldier inside it take a hit a frame while it runs, the soldier past its end none.
// The east gunner's beam ends at the wall's face, where its impact effect plays: the soldier
// before the wall is hit, the one behind it never, not even on the first frame of fire, before
// the wall was found.
TEST(GameRange, TheBeamHurtsWhatStandsAlongItsLengthUpToAWall)
{
    const tRun run = fPlay();
    ASSERT_EQ(run.mExitCode, 0) << run.mErrors;
    EXPECT_TRUE(run.mOutput.starts_with("won ")) << run.mOutput << run.mErrors;
    EXPECT_TRUE(run.mWon) << run.mErrors;
    EXPECT_EQ(GameTests::fLinesWith(run.mErrors, {"Squirrel Error"}), 0) << run.mErrors;
    for (const char* name : {"range_gunner", "range_wall_gunner", "range_near", "range_far", "range_past",
                             "range_wall_near", "range_wall_far"})
    {
        ASSERT_EQ(run.mStates.count(name), 1u) << name << "\n" << run.mErrors;
    }

    fExpectHitsWhileTheBeamRuns(run, "range_gunner", "range_near", true);
    fExpectHitsWhileTheBeamRuns(run, "range_gunner", "range_far", true);
    fExpectHitsWhileTheBeamRuns(run, "range_gunner", "range_past", false);
    fExpectHitsWhileTheBeamRuns(run, "range_wall_gunner", "range_wall_near", true);
    fExpectHitsWhileTheBeamRuns(run, "range_wall_gunner", "range_wall_far", false);

    // Where each beam is drawn once its first frame has placed it (the script's line of that
    // frame comes before): along z, with half the beam's width of 0.2 for its slant, up to the
    // wall from the first frame on, by the beam scene alone (no second copy of it).
    const auto fExpectDrawn = [&](const std::string& gunner, double to)
    {
        const std::vector<tSaid>& beam = run.mStates.at(gunner);
        int placed = 0;
        for (std::size_t tick = 3; tick <= cLastTick; ++tick)
        {
            if (beam[tick].mBeam && beam[tick - 1].mBeam)
            {
                EXPECT_NEAR(beam[tick].mFrom, cMuzzleZ, 0.1) << gunner << " at tick " << tick;
                EXPECT_NEAR(beam[tick].mTo, to, 0.1) << gunner << " at tick " << tick;
                EXPECT_EQ(beam[tick].mMeshes, 1) << gunner << " at tick " << tick;
                ++placed;
            }
        }
        EXPECT_GE(placed, 60) << gunner;
    };
    fExpectDrawn("range_gunner", cAimZ + cExtraLength);
    fExpectDrawn("range_wall_gunner", cWallFaceZ);

    // The impact mark (the weapon's impact effect, RangeImpact) stands where the east beam meets
    // the wall from its first frame while the beam runs, and goes with the beam; the west beam,
    // which meets nothing, makes none.
    ASSERT_EQ(run.mStates.count("impact"), 1u) << run.mErrors;
    const std::vector<tSaid>& impact = run.mStates.at("impact");
    const std::vector<tSaid>& wallBeam = run.mStates.at("range_wall_gunner");
    int shown = 0;
    for (std::size_t tick = 3; tick <= cLastTick; ++tick)
    {
        if (impact[tick].mBeam)
        {
            EXPECT_TRUE(wallBeam[tick].mBeam) << "at tick " << tick;
            EXPECT_NEAR(impact[tick].mFrom, cWallX, 0.05) << "at tick " << tick;
            EXPECT_NEAR(impact[tick].mTo, cWallFaceZ, 0.05) << "at tick " << tick;
            ++shown;
        }
        else
        {
            EXPECT_FALSE(wallBeam[tick].mBeam && wallBeam[tick - 1].mBeam) << "at tick " << tick;
        }
    }
    EXPECT_GE(shown, 60);
}

// The jeep in the far west carries the range rifle (the dev rifle: 50 a hit, a shot every 0.5 s,
// reach 8) 5 south of an enemy soldier of 1000 hit points, and holds no goal until the level's
// script makes "VehicleUnderAiControlGoal" the master goal of its goal-driven AI at tick 120:
// only then does its AI fire. The first hit comes within the shot delay of 30 frames, the bullet's flight (5
// at 100 a second, 3 frames) and a few frames of aiming; then a hit of 50 every 30 frames until the level
// ends.
TEST(GameRange, AJeepGivenTheAIControlGoalShootsTheEnemyBeforeIt)
{
    constexpr int cAiControlTick = 120;
    constexpr int cShotTicks = 30;
    const tRun run = fPlay();
    ASSERT_EQ(run.mExitCode, 0) << run.mErrors;
    ASSERT_EQ(run.mStates.count("range_ai_target"), 1u) << run.mErrors;
    const std::vector<tSaid>& target = run.mStates.at("range_ai_target");
    std::vector<int> hits;
    for (std::size_t tick = 2; tick <= cLastTick; ++tick)
    {
        const double lost = target[tick - 1].mHitPoints - target[tick].mHitPoints;
        if (lost != 0.0)
        {
            EXPECT_EQ(lost, 50.0) << "at tick " << tick;
            hits.push_back(static_cast<int>(tick));
        }
    }
    ASSERT_FALSE(hits.empty()) << run.mErrors;
    EXPECT_GT(hits[0], cAiControlTick) << "no fire before the goal";
    EXPECT_LE(hits[0], cAiControlTick + cShotTicks + 15);
    for (std::size_t i = 1; i < hits.size(); ++i)
    {
        EXPECT_EQ(hits[i] - hits[i - 1], cShotTicks) << i;
    }
    EXPECT_GT(hits.back() + cShotTicks, cLastTick) << "it fires until the level ends";
}

// A door swings on its hinge under gravity (0, -10, 0) taken in its vehicle's axes. The range's
// jeep on the slope is rolled by phi (its front wheels, 2 apart, stand (L - R) apart in height);
// the driver's door, hinged about the jeep's up axis 0.5 before the door's middle, swings with
// the angular acceleration 0.5 x 10 x sin(phi) x cos(angle) toward the low side, less the
// hinge's damping of 0.1. It is checked on the frames the jeep falls freely onto the slope (both
// wheels drop alike, faster each frame by its body's gravity of 11.8): the door's angle changes by
// that acceleration / 60^2 more each frame. The level jeep's door never moves.
TEST(GameRange, ADoorSwingsUnderGravityTowardTheLowSideOfATiltedJeep)
{
    const tRun run = fPlay();
    ASSERT_EQ(run.mExitCode, 0) << run.mErrors;
    struct tDoor
    {
        int mTick;
        double mAngle, mLeft, mRight;
    };
    std::vector<tDoor> doors;
    std::istringstream lines(run.mErrors);
    for (std::string line; std::getline(lines, line);)
    {
        tDoor door{};
        double level = 0.0;
        if (std::sscanf(line.c_str(), "Range: tick %d range_tilted_jeep door %lf wheels %lf %lf", &door.mTick,
                        &door.mAngle, &door.mLeft, &door.mRight) == 4)
        {
            doors.push_back(door);
        }
        else if (std::sscanf(line.c_str(), "Range: tick %d range_ai_jeep door %lf", &door.mTick, &level) == 2)
        {
            EXPECT_EQ(level, 0.0) << line;
        }
    }
    ASSERT_GE(doors.size(), 10u) << run.mErrors;
    int checked = 0;
    for (std::size_t i = 2; i < doors.size(); ++i)
    {
        const tDoor& a = doors[i - 2];
        const tDoor& b = doors[i - 1];
        const tDoor& c = doors[i];
        if (b.mTick != a.mTick + 1 || c.mTick != b.mTick + 1)
        {
            continue;
        }
        const double leftDrops[] = {a.mLeft - b.mLeft, b.mLeft - c.mLeft};
        const double rightDrops[] = {a.mRight - b.mRight, b.mRight - c.mRight};
        const bool falling = std::fabs(leftDrops[0] - rightDrops[0]) < 1e-4 &&
                             std::fabs(leftDrops[1] - rightDrops[1]) < 1e-4 &&
                             std::fabs(leftDrops[1] - leftDrops[0] - 11.8 / 3600.0) < 1e-4;
        if (!falling)
        {
            continue;
        }
        const double sinPhi = (b.mLeft - b.mRight) / 2.0;
        const double speed = (c.mAngle - b.mAngle) * 60.0;
        ASSERT_GT(speed, 0.0) << "toward the low side at tick " << c.mTick;
        const double expected = (0.5 * 10.0 * sinPhi * std::cos(b.mAngle) - 0.1) / 3600.0;
        const double change = (c.mAngle - b.mAngle) - (b.mAngle - a.mAngle);
        EXPECT_NEAR(change, expected, 0.02 * expected) << "at tick " << c.mTick;
        ++checked;
    }
    EXPECT_GE(checked, 3) << run.mErrors;
    // It keeps swinging down the slope once the jeep stands on it.
    EXPECT_GT(doors.back().mAngle, 1.0) << run.mErrors;
}

// The range bullet carries a tracer effect of its own (played once), which its projectile logic
// collects and holds paused until a weapon launches the bullet. A stand plays the same effect
// from the level's start: its puffs are out on the first frame (the tracer's box has a size),
// and it runs out and goes with the stand (half a second of emission, then the puffs' lives of
// 2 to 3 s) long before the level ends. The bullet standing in the range that no weapon fired
// keeps its tracer, paused and without a puff, to the end. The AI jeep's rifle fires range
// bullets from tick 120 on: each bullet's tracer puffs while it flies, on the frames just before
// its hit, and none flies before the jeep's goal.
TEST(GameRange, ABulletHoldsItsTracerPausedUntilAWeaponFiresIt)
{
    const tRun run = fPlay();
    ASSERT_EQ(run.mExitCode, 0) << run.mErrors;
    using tStates = std::vector<std::pair<int, std::string>>;
    std::map<std::string, tStates> states;
    std::vector<std::pair<int, int>> fired;
    std::istringstream lines(run.mErrors);
    for (std::string line; std::getline(lines, line);)
    {
        int tick = 0;
        int count = 0;
        char name[64] = {};
        char state[16] = {};
        if (std::sscanf(line.c_str(), "Range: tick %d fired tracers puffing %d", &tick, &count) == 2)
        {
            fired.emplace_back(tick, count);
        }
        else if (std::sscanf(line.c_str(), "Range: tick %d %63s tracer %15s", &tick, name, state) == 3)
        {
            states[name].emplace_back(tick, state);
        }
    }
    EXPECT_EQ(states["range_idle_bullet"], (tStates{{1, "still"}})) << run.mErrors;
    const tStates& stand = states["range_tracer_stand"];
    ASSERT_EQ(stand.size(), 2u) << run.mErrors;
    EXPECT_EQ(stand[0], std::make_pair(1, std::string("puffs")));
    EXPECT_EQ(stand[1].second, "gone");
    EXPECT_GT(stand[1].first, 30) << "it plays its half second at least";
    EXPECT_LE(stand[1].first, 30 + 180) << "and its puffs' lives";

    ASSERT_FALSE(fired.empty()) << run.mErrors;
    EXPECT_EQ(fired[0], std::make_pair(1, 0));
    std::vector<int> hits;
    const std::vector<tSaid>& target = run.mStates.at("range_ai_target");
    for (std::size_t tick = 2; tick <= cLastTick; ++tick)
    {
        if (target[tick - 1].mHitPoints != target[tick].mHitPoints)
        {
            hits.push_back(static_cast<int>(tick));
        }
    }
    ASSERT_GE(hits.size(), 5u) << run.mErrors;
    for (const int hit : hits)
    {
        // The puffing tracer of the bullet that hits, within its flight of a few frames.
        bool puffed = false;
        for (const auto& [tick, count] : fired)
        {
            puffed = puffed || (count > 0 && tick < hit && tick >= hit - 6);
        }
        EXPECT_TRUE(puffed) << "the bullet hitting at tick " << hit;
    }
    for (const auto& [tick, count] : fired)
    {
        EXPECT_TRUE(count == 0 || tick > 120) << "no bullet before the jeep's goal, tick " << tick;
    }
}

// The third lane: a gunner at x -7 whose muzzle (0.3 east, 0.6 north of him) aims at the enemy's
// soldier at (-6.7, 0, -7), and between them the range's breakable crate placed at (-6.7, 0,
// -8.5): its grid volume, the cube from -1 to 1 scaled 0.5 and raised 0.5, cut into a south and a
// north cell, each a piece holding the crate's half that lies in it. Every piece carries the
// game's piece tags (0x408 and 0x100000). The beam meets the south half first and breaks its
// piece: that piece plays RangeCratePiece at its box's centre (-6.7, 0.5, -8.75), and the grid,
// on that first break only, RangeCrateGrid at its centre (-6.7, 0.5, -8.5); the piece whose
// fragment flew off leaves the crate. A piece that breaks later plays its effect at its own
// centre, the north one's (-6.7, 0.5, -8.25).
TEST(GameRange, TheBeamBreaksTheCratesPieceWhichPlaysItsEffectsWhereTheCrateSays)
{
    const tRun run = fPlay();
    ASSERT_EQ(run.mExitCode, 0) << run.mErrors;
    ASSERT_TRUE(run.mWon) << run.mErrors;
    const double cCrateX = -6.7;
    const double cCentreY = 0.5;
    const double cSouthZ = -8.75;
    const double cGridZ = -8.5;
    const double cNorthZ = -8.25;

    struct tEffect
    {
        int mTick = 0;
        double mAt[3] = {};
    };
    std::vector<tEffect> pieceEffects;
    std::vector<tEffect> gridEffects;
    std::vector<std::pair<int, std::pair<int, int>>> pieces;
    int firstBeam = 0;
    std::istringstream lines(run.mErrors);
    for (std::string line; std::getline(lines, line);)
    {
        int tick = 0;
        int index = 0;
        int count = 0;
        int tagged = 0;
        char kind[16] = {};
        double from = 0.0;
        tEffect effect;
        if (std::sscanf(line.c_str(), "Range: tick %d crate %15s effect %d at %lf %lf %lf", &effect.mTick,
                        kind, &index, &effect.mAt[0], &effect.mAt[1], &effect.mAt[2]) == 6)
        {
            (std::string(kind) == "piece" ? pieceEffects : gridEffects).push_back(effect);
        }
        else if (std::sscanf(line.c_str(), "Range: tick %d range_crate pieces %d tagged %d", &tick, &count,
                             &tagged) == 3)
        {
            pieces.push_back({tick, {count, tagged}});
        }
        else if (firstBeam == 0 &&
                 std::sscanf(line.c_str(), "Range: tick %d range_crate_gunner beam z %lf", &tick, &from) == 2)
        {
            firstBeam = tick;
        }
    }
    ASSERT_FALSE(pieces.empty()) << run.mErrors;
    EXPECT_EQ(pieces[0].first, 1) << run.mErrors;
    ASSERT_GT(firstBeam, 0) << run.mErrors;

    ASSERT_EQ(gridEffects.size(), 1u) << "the grid plays once\n" << run.mErrors;
    ASSERT_FALSE(pieceEffects.empty()) << run.mErrors;
    EXPECT_GE(pieceEffects[0].mTick, firstBeam) << "nothing breaks before the beam";
    EXPECT_EQ(gridEffects[0].mTick, pieceEffects[0].mTick) << "the grid plays on its first break";
    const double first[3] = {cCrateX, cCentreY, cSouthZ};
    const double grid[3] = {cCrateX, cCentreY, cGridZ};
    for (int axis = 0; axis < 3; ++axis)
    {
        EXPECT_NEAR(pieceEffects[0].mAt[axis], first[axis], 1e-3) << "the south piece, axis " << axis;
        EXPECT_NEAR(gridEffects[0].mAt[axis], grid[axis], 1e-3) << "the grid's centre, axis " << axis;
    }
    for (std::size_t i = 1; i < pieceEffects.size(); ++i)
    {
        EXPECT_NEAR(pieceEffects[i].mAt[0], cCrateX, 1e-3);
        EXPECT_NEAR(pieceEffects[i].mAt[1], cCentreY, 1e-3);
        EXPECT_NEAR(pieceEffects[i].mAt[2], cNorthZ, 1e-3) << "a second effect is the north piece's";
    }
    ASSERT_LE(pieceEffects.size(), 2u);
    // Each line's count: the two pieces less those whose effect has played (a broken piece leaves
    // in the frame its effect plays), every one of them with the piece tags.
    for (const auto& [tick, counts] : pieces)
    {
        int broken = 0;
        for (const tEffect& effect : pieceEffects)
        {
            broken += effect.mTick <= tick ? 1 : 0;
        }
        EXPECT_EQ(counts.first, 2 - broken) << "pieces at tick " << tick;
        EXPECT_EQ(counts.second, counts.first) << "tagged pieces at tick " << tick;
    }
}

// The sample squad (levels/dev/dev_squad.ekrml) placed in the range at (-8, 0, 32): its rifleman
// (-12, 0, -12 in the squad) and its private (-10, 0, -12) stand at (-20, 20) and (-18, 20)
// from the first tick to the last, soldiers of the enemy's team (their placement's TEAM value 1)
// with the SOLDIER row's 50 hit points; the rifleman's CHARACTER_PROPS value RIFLE puts the
// rifle's scene in his right hand and, as the country's row (datatables/characterprops.tab)
// leaves the left hand and the helmet empty, takes those anchors away; the private, with no
// value, keeps his three anchors.
TEST(GameRange, TheSquadPlacedByHandStandsWithTheTeamAndPropsItsPlacementGives)
{
    const tRun run = fPlay();
    ASSERT_EQ(run.mExitCode, 0) << run.mErrors;
    ASSERT_TRUE(run.mWon) << run.mErrors;
    const std::map<std::string, std::string> expected = {
        {"squad_rifleman", "team 1 hp 50 at -20 20 l_prop - r_prop rifle attach_helm0 -"},
        {"squad_private", "team 1 hp 50 at -18 20 l_prop anchor r_prop anchor attach_helm0 anchor"}};
    std::map<std::string, std::vector<std::pair<int, std::string>>> said;
    std::istringstream lines(run.mErrors);
    for (std::string line; std::getline(lines, line);)
    {
        int tick = 0;
        int used = 0;
        char name[32] = {};
        if (std::sscanf(line.c_str(), "Range: tick %d %31s %n", &tick, name, &used) == 2 && used > 0 &&
            expected.count(name) != 0)
        {
            said[name].emplace_back(tick, line.substr(static_cast<std::size_t>(used)));
        }
    }
    for (const auto& [name, text] : expected)
    {
        ASSERT_EQ(said[name].size(), 1u) << name << " changed, or was never there\n" << run.mErrors;
        EXPECT_EQ(said[name][0], std::make_pair(1, text)) << name;
    }
}
} // namespace
} // namespace GameRange

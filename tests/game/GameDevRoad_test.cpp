// The sample tree's dev level played by the program itself, headless, with nobody playing, its
// units' steps read from the unit paths' log group (--log UnitPath: every step a soldier walking
// its path and the truck driving its path say where they are, at what level time). The truck
// drives the main road round its bend within the road and without backing up; the player bot
// buys a turret for a build site in the step the first enemy comes within the turret's reach of
// it. Two runs of the same tree log the same steps and the same state hashes.

#include "GameTree.hpp"

#include "tablec/TableCompiler.hpp"
#include "support/ChildProcess.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace GameDevRoad
{
namespace fs = std::filesystem;
using GameTests::tGameTree;

struct tFlat
{
    double mX = 0.0;
    double mZ = 0.0;
};

// The main road's points as the level file lays them (data/levels/dev/dev.ekrml): the road's
// start by the generator's exit, up its first leg to the bend at (15, 0, -4), round the bend's
// quarter circle of radius 10 about (5, 0, -4), a point every 30 degrees, to its end in the goal
// box's zone at (5, 0, 6).
const std::vector<tFlat> cRoad = {{15.0, -12.0}, {15.0, -4.0}, {13.66, 1.0}, {10.0, 4.66}, {5.0, 6.0}};
// A unit keeps a lane within a metre of the road's middle (the points' scale), and the truck's
// body reaches a metre either side of its middle (units/truck): a truck that keeps its middle
// within 1.5 of the road's stays on a road 5 m wide, half a metre to spare for its steering.
constexpr double cTruckOffTheMiddle = 1.5;
// The truck's fastest trip from the gate, where it stands at (15, 0, -13), to within a metre of
// the road's end, where it arrives: 1 to the road's start, 8 up the first leg and the bend's
// three chords of 5.18 but that metre, 23.5 in all; at its acceleration of 5 m/s^2 to its top
// speed of 8 m/s (its VEHICLE row) it covers the first 6.4 in 1.6 s and the rest in 2.14 s. It
// slows where its aim round the bend calls for a circle tighter than it turns at speed, and
// nearing the road's end: a second and a half more is allowed. Backing up from the old corner
// cost it 3.5 s.
constexpr double cFastestTrip = 1.6 + (23.5 - 6.4) / 8.0;
constexpr double cSlowestTrip = cFastestTrip + 1.5;

// The road's build sites, where the level file puts them, and the turrets the bot may buy for
// them (the sample hero's loadout): their reach (their guns' weapons rows, columns 27 to 29) and
// price: the turret's rifle 8 for 100, the long gun 12 for 150.
const std::map<std::string, tFlat> cSites = {{"dev_site_south", {12.0, -6.0}},
                                             {"dev_site_bend", {10.0, 1.0}},
                                             {"dev_site_west", {4.0, 11.0}},
                                             {"dev_site", {5.0, -6.0}}};
struct tKind
{
    double mReach;
    int mPrice;
};
const std::map<std::string, tKind> cKinds = {{"DEV_SITE_TURRET", {8.0, 100}},
                                             {"DEV_LONG_TURRET", {12.0, 150}}};
constexpr double cStep = 1.0 / 60.0;

double fOffTheRoad(const tFlat& at)
{
    double nearest = std::numeric_limits<double>::max();
    for (std::size_t i = 0; i + 1 < cRoad.size(); ++i)
    {
        const tFlat& a = cRoad[i];
        const tFlat& b = cRoad[i + 1];
        const double dx = b.mX - a.mX;
        const double dz = b.mZ - a.mZ;
        const double t =
            std::clamp(((at.mX - a.mX) * dx + (at.mZ - a.mZ) * dz) / (dx * dx + dz * dz), 0.0, 1.0);
        nearest = std::min(nearest, std::hypot(at.mX - a.mX - t * dx, at.mZ - a.mZ - t * dz));
    }
    return nearest;
}

// One step of a unit on its path.
struct tStep
{
    std::string mUnit;
    double mTime = 0.0;
    tFlat mAt;
    // The truck's forward speed; 0 for a soldier.
    double mSpeed = 0.0;
    bool mTruck = false;
};

struct tRun
{
    int mExitCode = -1;
    std::string mOutput;
    std::string mErrors;
    std::vector<tStep> mSteps;
    // Each turret built on a site, with the level time of the last step logged before it.
    struct tBuilt
    {
        std::string mSite;
        std::string mUnit;
        double mTime = 0.0;
        bool operator==(const tBuilt&) const = default;
    };
    std::vector<tBuilt> mBuilt;
    std::vector<std::string> mHashes;
    // The step lines as logged, for the comparison of two runs.
    std::vector<std::string> mLines;
};

tRun fPlay(const std::vector<std::pair<std::string, std::string>>& files)
{
    const tGameTree tree;
    fs::copy(GAV_SAMPLE_DATA_ROOT, tree.fRoot(), fs::copy_options::recursive);
    tree.fWrite("nodraw.ini", GameTests::cNoDrawing);
    for (const auto& [name, bytes] : files)
    {
        tree.fWrite(name, bytes);
    }
    // The frame limit is far beyond a match: the end comes from the match.
    const TestSupport::tChildResult result =
        tree.fRunWith({"--headless", "--fast", "--state-hash", "--log", "UnitPath,WaveList"},
                      {"GAVROLT_HEADLESS_CLOSE_FRAMES=30000"});
    tRun run;
    run.mExitCode = result.fExitCode();
    run.mOutput = result.mOutput;
    run.mErrors = result.mErrors;
    std::istringstream lines(result.mErrors);
    double last = -1.0;
    for (std::string line; std::getline(lines, line);)
    {
        char unit[64] = {};
        char site[64] = {};
        tStep step;
        double y = 0.0;
        if (std::sscanf(line.c_str(), "Vehicle %63s drives its path at %lf s: %lf %lf %lf, %lf m/s", unit,
                        &step.mTime, &step.mAt.mX, &y, &step.mAt.mZ, &step.mSpeed) == 6)
        {
            step.mTruck = true;
        }
        else if (std::sscanf(line.c_str(), "Soldier %63s walks its path at %lf s: %lf %lf %lf", unit,
                             &step.mTime, &step.mAt.mX, &y, &step.mAt.mZ) != 5)
        {
            if (std::sscanf(line.c_str(), "Turret %63s built on %63[^;];", unit, site) == 2)
            {
                run.mBuilt.push_back({site, unit, last});
            }
            else if (line.starts_with("State hash at "))
            {
                run.mHashes.push_back(line);
            }
            continue;
        }
        step.mUnit = unit;
        last = step.mTime;
        run.mSteps.push_back(step);
        run.mLines.push_back(line);
    }
    return run;
}

// The truck drives the road from the gate to the goal box with no turret to stop it (the bot
// builds none, and the goal box, of 1000 hit points here, outlasts every unit's arrival): through
// the bend it keeps within the road, once it is under way it never backs up, and it reaches the
// goal box within a second and a half of its fastest trip. The second run drives it the same way.
TEST(GameDevRoad, TheTruckRoundsTheBendWithinTheRoadWithoutBackingUpAlikeInTwoRuns)
{
    std::vector<Ekr::u8> units;
    std::string error;
    ASSERT_TRUE(Ekr::Tools::fCompileTableSource(
        GameTests::fTableWithCells("unitsshared.tab", "DEV_GOALBOX",
                                   {{18, "1000"}, {19, "1000"}, {20, "1000"}, {21, "1000"}, {22, "1000"}}),
        units, error))
        << error;
    std::vector<tRun> runs;
    for (int i = 0; i < 2; ++i)
    {
        tRun run = fPlay({{"nobuild.ini", "Gameplay_PlayerBot_DontBuildTurrets = 1\n"},
                          {"datatables/unitsshared.tabb", std::string(units.begin(), units.end())}});
        EXPECT_EQ(run.mExitCode, 0) << run.mErrors;
        std::vector<tStep> truck;
        std::copy_if(run.mSteps.begin(), run.mSteps.end(), std::back_inserter(truck),
                     [](const tStep& step) { return step.mTruck; });
        ASSERT_GT(truck.size(), 60u) << run.mErrors;
        for (const tStep& step : truck)
        {
            EXPECT_EQ(step.mUnit, "DEV_TRUCK");
        }
        bool underWay = false;
        const tStep* farthest = nullptr;
        double off = 0.0;
        const tStep* backing = nullptr;
        int backingSteps = 0;
        for (const tStep& step : truck)
        {
            // Off the generator's exit, on the road.
            if (step.mAt.mZ > cRoad.front().mZ && fOffTheRoad(step.mAt) > off)
            {
                off = fOffTheRoad(step.mAt);
                farthest = &step;
            }
            underWay = underWay || step.mSpeed > 1.0;
            if (underWay && step.mSpeed < 0.0)
            {
                backing = backing != nullptr ? backing : &step;
                ++backingSteps;
            }
        }
        ASSERT_NE(farthest, nullptr);
        EXPECT_LE(off, cTruckOffTheMiddle)
            << "at " << farthest->mTime << " s at " << farthest->mAt.mX << " " << farthest->mAt.mZ;
        EXPECT_EQ(backingSteps, 0) << "from " << (backing != nullptr ? backing->mTime : 0.0) << " s";
        // It went round: its last step lies at the road's end, in the goal box's zone.
        const tStep& end = truck.back();
        EXPECT_LT(std::hypot(end.mAt.mX - cRoad.back().mX, end.mAt.mZ - cRoad.back().mZ), 1.5)
            << end.mAt.mX << " " << end.mAt.mZ;
        EXPECT_EQ(GameTests::fLinesWith(run.mErrors, {"Goal box dev_goalbox hit by DEV_TRUCK for 10"}), 1)
            << run.mErrors;
        const double trip = end.mTime - truck.front().mTime;
        EXPECT_GE(trip, cFastestTrip - 2.0 * cStep);
        EXPECT_LE(trip, cSlowestTrip);
        runs.push_back(std::move(run));
    }
    EXPECT_EQ(runs[0].mLines, runs[1].mLines);
    EXPECT_EQ(runs[0].mHashes, runs[1].mHashes);
    EXPECT_FALSE(runs[0].mHashes.empty());
}

// The bot buys for a site in the step that an enemy (a soldier or the truck) first comes within
// the reach of the turret it buys (at most a step apart: the step logs where a unit stands as
// it moves, the bot sees it where it stands after), and never for a site no enemy has come
// near: it waits for an enemy, not for its money. In the sample match the first turret goes up
// as the first soldier leaves the generator, the others as enemies near the other sites; the
// site before the crate lies beyond the rifle's reach of the road, within the long gun's. Each
// purchase leaves the level's 200 less the turret's price, and more the kills before it paid (10
// a soldier, 50 the truck: the log's "Wave unit ... destroyed"). The second run buys alike.
TEST(GameDevRoad, TheBotBuysForASiteInTheStepTheFirstEnemyComesWithinReachAlikeInTwoRuns)
{
    std::vector<tRun> runs;
    for (int i = 0; i < 2; ++i)
    {
        tRun run = fPlay({});
        EXPECT_EQ(run.mExitCode, 0) << run.mErrors;
        EXPECT_TRUE(run.mOutput.starts_with("won ")) << run.mOutput;
        // When an enemy first came within each kind's reach of each site.
        std::map<std::pair<std::string, std::string>, double> reached;
        for (const tStep& step : run.mSteps)
        {
            for (const auto& [name, site] : cSites)
            {
                for (const auto& [unit, kind] : cKinds)
                {
                    if (std::hypot(step.mAt.mX - site.mX, step.mAt.mZ - site.mZ) < kind.mReach &&
                        reached.count({name, unit}) == 0)
                    {
                        reached[{name, unit}] = step.mTime;
                    }
                }
            }
        }
        ASSERT_FALSE(run.mBuilt.empty()) << run.mErrors;
        EXPECT_GE(run.mBuilt.size(), 2u) << run.mErrors;
        for (const tRun::tBuilt& built : run.mBuilt)
        {
            ASSERT_EQ(cKinds.count(built.mUnit), 1u) << built.mUnit;
            ASSERT_EQ(reached.count({built.mSite, built.mUnit}), 1u)
                << built.mUnit << " built on " << built.mSite << " at " << built.mTime
                << " s with no enemy near";
            EXPECT_NEAR(built.mTime, (reached[{built.mSite, built.mUnit}]), cStep + 1e-3) << built.mSite;
        }
        // Every site an enemy came within the rifle's reach of, the shorter, is built once.
        for (const auto& [siteName, site] : cSites)
        {
            const std::string name = siteName;
            const auto count = std::count_if(run.mBuilt.begin(), run.mBuilt.end(),
                                             [&](const tRun::tBuilt& built) { return built.mSite == name; });
            EXPECT_LE(count, 1) << name;
            if (reached.count({name, "DEV_SITE_TURRET"}) != 0)
            {
                EXPECT_EQ(count, 1) << name << " reached at " << reached[{name, "DEV_SITE_TURRET"}] << " s";
            }
        }
        EXPECT_EQ(run.mBuilt.front().mSite, "dev_site_south");
        EXPECT_EQ(reached.count({"dev_site", "DEV_SITE_TURRET"}), 0u)
            << "the site before the crate lies beyond the rifle's reach of the road";
        EXPECT_EQ(reached.count({"dev_site", "DEV_LONG_TURRET"}), 1u) << "and within the long gun's";
        EXPECT_EQ(std::count_if(run.mBuilt.begin(), run.mBuilt.end(),
                                [](const tRun::tBuilt& built)
                                { return built.mSite == "dev_site" && built.mUnit == "DEV_LONG_TURRET"; }),
                  1)
            << "the bot's long gun there";
        EXPECT_EQ(GameTests::fLinesWith(run.mErrors, {"built on dev_site_south; the players' money: 100"}),
                  1);
        int money = 200;
        int purchases = 0;
        std::istringstream lines(run.mErrors);
        for (std::string line; std::getline(lines, line);)
        {
            money += line.starts_with("Wave unit SOLDIER destroyed")     ? 10
                     : line.starts_with("Wave unit DEV_TRUCK destroyed") ? 50
                                                                         : 0;
            char unit[64] = {};
            int said = -1;
            if (std::sscanf(line.c_str(), "Turret %63s built on %*[^;]; the players' money: %d", unit,
                            &said) == 2)
            {
                ASSERT_EQ(cKinds.count(unit), 1u) << line;
                money -= cKinds.at(unit).mPrice;
                ++purchases;
                // The bot's purchase is forced: the money may go below 0, the line says 0.
                EXPECT_EQ(said, std::max(money, 0)) << line;
                money = std::max(money, 0);
            }
        }
        EXPECT_EQ(purchases, static_cast<int>(run.mBuilt.size()));
        runs.push_back(std::move(run));
    }
    EXPECT_EQ(runs[0].mBuilt, runs[1].mBuilt);
    EXPECT_EQ(runs[0].mHashes, runs[1].mHashes);
}
} // namespace GameDevRoad

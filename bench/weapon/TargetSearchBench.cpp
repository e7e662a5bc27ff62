// One frame's AI target search: 200 weapons (range 100, pitch -90..90, hunting unit types 3
// then 7) each pick their best target among 1,000 enemy units of a level, scattered over a
// 400 x 400 square, through the level's alive lists by team and unit type (what the run-list
// workers do, here on one thread), against a brute-force scan of the same units held as plain
// structs: every unit tested for team, hit points, reach ring and pitch, and compared by
// priority, whole radians off the heading and distance. The program ends with the ratio
// search / scan (below 1.00: the search is cheaper).

#include "engine/base/workers/tLogicThreadPool.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "game/level/tLevelLogic.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/weapon/bank/tWeaponBank.hpp"
#include "game/weapon/bank/tWeaponStation.hpp"

#include "support/RatioMain.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using namespace Ekr;
using namespace Gav;
using Math::tVec3f;

// Two benchmarks answer the same question, which target each shooter would pick, over one shared
// set of positions. fSearch builds a real level with units and weapons and asks the weapon bank,
// while fScan copies the enemy positions into plain structs and tests them one by one. Both build
// their data before the timed loop and report how many shooters found a target in the counter
// "found", so the two sides can be compared. The team, types, hit points and range must be kept
// the same on both sides, or the ratio compares different work.
constexpr u32 cWeapons = 200;
constexpr u32 cEnemies = 1000;
constexpr f32 cSide = 400.0f;
constexpr f32 cRange = 100.0f;

// Where the units stand: the same positions for both sides.
struct tPlacement
{
    tPlacement()
    {
        // The seed fixes the layout from run to run. Shooters are drawn before enemies from one
        // generator, so changing cWeapons also moves the enemies.
        tRandom random(7);
        for (u32 i = 0; i < cWeapons; ++i)
        {
            mShooters.emplace_back(random.fFloatZeroToOne() * cSide, 0.0f, random.fFloatZeroToOne() * cSide);
        }
        for (u32 i = 0; i < cEnemies; ++i)
        {
            mEnemies.emplace_back(random.fFloatZeroToOne() * cSide, random.fFloatZeroToOne() * 5.0f,
                                  random.fFloatZeroToOne() * cSide);
        }
    }
    std::vector<tVec3f> mShooters;
    std::vector<tVec3f> mEnemies;
};

const tPlacement& fPlacement()
{
    static const tPlacement placement;
    return placement;
}

// The engine's side of the comparison: a scene holding the level entity, the enemies as team 1 and
// the shooters as team 0, each shooter with one weapon sharing mDesc.
struct tLevel
{
    tLevel()
    {
        mLevel = tRefCounterPtr<tEntity>(new tEntity());
        mLevel->fAcquireLogic(new tLevelLogic());
        mLevel->fAttachAndSpawn(&mScene->fRootEntity());
        mDesc->mClipSize = 10;
        mDesc->mAIClipSize = 10;
        mDesc->mPoolSize = -1;
        mDesc->mMaxRange = cRange;
        mDesc->mMinPitch = -90.0f;
        mDesc->mMaxPitch = 90.0f;
        // The order is the priority: type 3 goes before type 7, as in fScan's 0 and 1.
        mDesc->mTargetUnitTypes = {3, 7};
        const tPlacement& placement = fPlacement();
        for (u32 i = 0; i < cEnemies; ++i)
        {
            // Even indices get type 3 and odd ones type 7, 500 of each; fScan repeats this rule.
            fUnit(placement.mEnemies[i], 1, i % 2 == 0 ? 3 : 7);
        }
        for (const tVec3f& at : placement.mShooters)
        {
            tUnitLogic* shooter = fUnit(at, 0, 3);
            mWeapons.push_back(shooter->fWeaponStation(0)->fEnsureBank(0)->fAddWeapon(*mDesc, tStringPtr(), false));
        }
    }
    ~tLevel()
    {
        // The scene is emptied while mUnits and mLevel still hold their references, and those are
        // dropped afterwards.
        mScene->fClear();
        mUnits.clear();
        mLevel.fRelease();
    }
    // Builds and spawns one unit at the given place. The entity is kept in mUnits, and the
    // returned pointer is for use while the level lives.
    tUnitLogic* fUnit(const tVec3f& at, s32 team, s32 type)
    {
        tRefCounterPtr<tEntity> entity(new tEntity());
        tUnitLogic* unit = new tUnitLogic();
        unit->fSetTeam(team);
        unit->fSetUnitType(type);
        unit->fSetCreationType(tUnitLogic::cCreationFromGenerator);
        entity->fAcquireLogic(unit);
        entity->fMoveTo(at);
        entity->fAttachAndSpawn(&mScene->fRootEntity());
        unit->fSetHitPoints(100.0f);
        mUnits.push_back(entity);
        return unit;
    }

    tRefCounterPtr<tSceneGraph> mScene{new tSceneGraph(new tLogicThreadPool(0))};
    tRefCounterPtr<tEntity> mLevel;
    tWeaponDescPtr mDesc = tWeaponDesc::fCreate();
    std::vector<tRefCounterPtr<tEntity>> mUnits;
    std::vector<tWeapon*> mWeapons;
};

void fSearch(benchmark::State& state)
{
    tLevel level;
    u32 found = 0;
    for (auto _ : state)
    {
        // Reset in every iteration, so the counter shows one frame's hits, at most 200, and not a
        // running total.
        found = 0;
        for (tWeapon* weapon : level.mWeapons)
        {
            found += tWeaponBank::fSearchTargets(*weapon, 0, nullptr) != nullptr ? 1u : 0u;
        }
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = static_cast<f64>(found);
}
BENCHMARK(fSearch)->Unit(benchmark::kMicrosecond);

// The defaults for team and hit points match what tLevel gives its enemies.
struct tPlainUnit
{
    tVec3f mPosition;
    s32 mTeam = 1;
    s32 mType = 3;
    f32 mHitPoints = 100.0f;
};

void fScan(benchmark::State& state)
{
    const tPlacement& placement = fPlacement();
    std::vector<tPlainUnit> units(cEnemies);
    for (u32 i = 0; i < cEnemies; ++i)
    {
        units[i].mPosition = placement.mEnemies[i];
        units[i].mType = i % 2 == 0 ? 3 : 7;
    }
    const tVec3f axis(0.0f, 0.0f, 1.0f);
    u32 found = 0;
    for (auto _ : state)
    {
        found = 0;
        for (const tVec3f& from : placement.mShooters)
        {
            const tPlainUnit* best = nullptr;
            // One worse than the lowest real priority, so the first unit that passes the tests is
            // taken without comparing its angle or distance with the placeholders below.
            s32 bestPriority = 2;
            f32 bestAngle = 1e10f;
            f32 bestDistance = 1e10f;
            for (const tPlainUnit& unit : units)
            {
                const s32 priority = unit.mType == 3 ? 0 : unit.mType == 7 ? 1 : -1;
                if (unit.mTeam == 0 || unit.mHitPoints <= 0.0f || priority < 0 || priority > bestPriority)
                {
                    continue;
                }
                const tVec3f d = unit.mPosition - from;
                // The reach ignores height: an offset of (60, 5, 80) gives exactly 10,000 and
                // stays in, though its full length is about 100.12.
                const f32 horizontal = d.x * d.x + d.z * d.z;
                if (horizontal > cRange * cRange)
                {
                    continue;
                }
                const f32 length = d.fLength();
                // The length test avoids a division by zero, and the clamp keeps rounding from
                // pushing asin outside its domain. The limit below is 90 degrees in radians.
                const f32 pitch = std::asin(std::clamp(length > 1e-6f ? d.y / length : 0.0f, -1.0f, 1.0f));
                if (length < 0.01f || std::fabs(pitch) > 1.5707964f)
                {
                    continue;
                }
                // The horizontal offset is divided by the full length, so an offset of (3, 0, 4)
                // gives 0.8 and about 0.64 radians. Every shooter faces along +z.
                const f32 angle = std::acos(std::clamp(axis.fDot(tVec3f(d.x, 0.0f, d.z) / length), -1.0f, 1.0f));
                const f32 distance = length * length;
                // A better priority wins outright. Within one priority, whole radians decide first
                // and squared distance second: 0.2 and 0.9 both floor to 0, so the nearer wins,
                // while 1.1 loses to 0.9 even when nearer. On a full tie the later unit replaces
                // the earlier.
                if (priority == bestPriority && (std::floor(angle) > std::floor(bestAngle) ||
                                                 (std::floor(angle) == std::floor(bestAngle) && distance > bestDistance)))
                {
                    continue;
                }
                best = &unit;
                bestPriority = priority;
                bestAngle = angle;
                bestDistance = distance;
            }
            found += best != nullptr ? 1u : 0u;
        }
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = static_cast<f64>(found);
}
BENCHMARK(fScan)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    // Neither benchmark asks for real time, so the ratio is taken from processor times. The
    // microsecond unit affects only the printed table.
    return GavBench::fRunWithRatios(argc, argv, "target search / brute-force scan, 200 weapons over 1,000 units",
                                    {{"one frame's search", "fSearch", "fScan"}});
}

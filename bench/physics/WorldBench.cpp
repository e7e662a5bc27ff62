// The physics world stepping four piles of 250 boxes on a ground box, 300 steps, with sleeping
// off: time per step serially and with the narrow phase and the solver on 1, 2 and 4 run-list
// workers. Then the broad phase's update of those boxes (their boxes as the pile run recorded
// them, step by step) against a loop that tests every two boxes. The program ends with the
// speed-up of each worker count over the serial step, and the broad phase's time over the
// all-pairs loop's (below 1.00: the broad phase is cheaper).

#include "engine/base/devvars/tDevMenu.hpp"
#include "engine/base/devvars/tDevVarBase.hpp"
#include "engine/math/tQuaternion.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/physics/bodies/tRigidBody.hpp"
#include "engine/physics/shapes/tBoxShape.hpp"
#include "engine/physics/tPhysicsWorld.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <utility>
#include <vector>

namespace
{
using namespace Ekr;
using Math::tAabbf;
using Math::tMat3f;
using Math::tVec3f;

constexpr u32 cPiles = 4;
constexpr u32 cBoxesPerPile = 250;
constexpr u32 cSteps = 300;
// Steps of recorded boxes the broad-phase comparison replays.
constexpr u32 cRecordedSteps = 60;

using tClock = std::chrono::steady_clock;

void fSetVariable(const char* name, const char* value)
{
    if (tDevVarBase* variable = tDevMenu::fInstance().fFindVariable(name))
    {
        variable->fSetItemFromText(0, value);
    }
}

tBoxShape* fBox(const tVec3f& half)
{
    return new tBoxShape(Math::tObbf(tVec3f(0.f), tVec3f::cXAxis, tVec3f::cYAxis, tVec3f::cZAxis, half));
}

struct tPiles
{
    tRefCounterPtr<tPhysicsWorld> mWorld;
    std::vector<tRigidBody*> mBodies;

    explicit tPiles(tLogicThreadPool* workers) : mWorld(new tPhysicsWorld(workers))
    {
        tBoxShape* ground = fBox(tVec3f(60.f, 1.f, 20.f));
        tMat3f below = tMat3f::cIdentity;
        below.fSetTranslation(tVec3f(0.f, -1.f, 0.f));
        ground->fTransform(below);
        mWorld->fWorldBody()->fAddShape(ground);
        tRandom random(250);
        for (u32 pile = 0; pile < cPiles; ++pile)
        {
            for (u32 i = 0; i < cBoxesPerPile; ++i)
            {
                tRefCounterPtr<tRigidBody> body(new tRigidBody());
                body->fAddShape(fBox(tVec3f(0.4f, 0.3f, 0.35f)));
                body->fSetMassFromShapes(1.f, 1.f);
                // Five columns a pile, fifty boxes high.
                const f32 x = -36.f + 24.f * static_cast<f32>(pile) + 1.2f * static_cast<f32>(i % 5) +
                              random.fFloat(-0.1f, 0.1f);
                const f32 y = 0.5f + 0.7f * static_cast<f32>(i / 5);
                const f32 z = random.fFloat(-0.1f, 0.1f);
                const tVec3f axis =
                    tVec3f(random.fFloat(-1.f, 1.f), 1.f, random.fFloat(-1.f, 1.f)).fNormalizeSafe();
                body->fTeleport(
                    tMat3f(Math::tQuatf(Math::tAxisAnglef(axis, random.fFloat(0.f, 0.3f))), tVec3f(x, y, z)));
                mWorld->fAdd(body.fGetRawPtr());
                mBodies.push_back(body.fGetRawPtr());
            }
        }
    }
};

// Seconds per step of each worker count (-1: serial).
std::vector<std::pair<s32, f64>> gStepSeconds;
// The boxes of every body at each recorded step.
std::vector<std::vector<tAabbf>> gRecordedBoxes;
f64 gBroadPhaseSeconds = 0.0;
f64 gAllPairsSeconds = 0.0;

// The boxes of the last steps of a serial pile run, recorded on first use: the broad-phase
// benchmarks may run before any world step (with repetitions interleaved) and every
// repetition of theirs must run as many iterations.
const std::vector<std::vector<tAabbf>>& fRecordedBoxes()
{
    if (gRecordedBoxes.empty())
    {
        tPiles piles(nullptr);
        for (u32 step = 0; step < cSteps; ++step)
        {
            piles.mWorld->fUpdate(tPhysicsWorld::cStep);
            if (step >= cSteps - cRecordedSteps)
            {
                std::vector<tAabbf>& boxes = gRecordedBoxes.emplace_back();
                for (tRigidBody* body : piles.mBodies)
                {
                    boxes.push_back(body->fShapes()[0]->fWorldBox());
                }
            }
        }
    }
    return gRecordedBoxes;
}

void fWorld_Step(benchmark::State& state)
{
    const s32 workerCount = static_cast<s32>(state.range(0));
    tRefCounterPtr<tLogicThreadPool> workers(workerCount < 0 ? nullptr : new tLogicThreadPool(workerCount));
    for (auto _ : state)
    {
        tPiles piles(workers.fGetRawPtr());
        const tClock::time_point start = tClock::now();
        for (u32 step = 0; step < cSteps; ++step)
        {
            piles.mWorld->fUpdate(tPhysicsWorld::cStep);
        }
        const f64 seconds = std::chrono::duration<f64>(tClock::now() - start).count();
        state.SetIterationTime(seconds / cSteps);
        gStepSeconds.emplace_back(workerCount, seconds / cSteps);
    }
}

void fBroadPhase_Update(benchmark::State& state)
{
    fRecordedBoxes();
    char bodies[cPiles * cBoxesPerPile];
    for (auto _ : state)
    {
        tSweepAndPrune broadPhase;
        std::vector<tRefCounterPtr<tSweepProxy>> proxies;
        tSweepAndPrune::tBatch batch;
        for (u32 i = 0; i < gRecordedBoxes[0].size(); ++i)
        {
            proxies.emplace_back(new tSweepProxy(nullptr, reinterpret_cast<tBody*>(&bodies[i])));
            broadPhase.fAddToBatch(batch, proxies.back().fGetRawPtr(), false, gRecordedBoxes[0][i]);
        }
        broadPhase.fInsertBatch(batch);
        const tClock::time_point start = tClock::now();
        for (const std::vector<tAabbf>& boxes : gRecordedBoxes)
        {
            for (u32 i = 0; i < boxes.size(); ++i)
            {
                broadPhase.fUpdateBox(proxies[i].fGetRawPtr(), boxes[i]);
            }
            broadPhase.fUpdatePairs();
            benchmark::DoNotOptimize(broadPhase.fActivePairs().fCount());
        }
        const f64 seconds = std::chrono::duration<f64>(tClock::now() - start).count();
        gBroadPhaseSeconds += seconds;
        state.SetIterationTime(seconds / static_cast<f64>(gRecordedBoxes.size()));
    }
}

void fAllPairs_Loop(benchmark::State& state)
{
    fRecordedBoxes();
    std::vector<std::pair<u32, u32>> pairs;
    for (auto _ : state)
    {
        const tClock::time_point start = tClock::now();
        for (const std::vector<tAabbf>& boxes : gRecordedBoxes)
        {
            pairs.clear();
            for (u32 i = 0; i < boxes.size(); ++i)
            {
                for (u32 j = i + 1; j < boxes.size(); ++j)
                {
                    if (tCollisionPairList::fOverlap(boxes[i], boxes[j]))
                    {
                        pairs.emplace_back(i, j);
                    }
                }
            }
            benchmark::DoNotOptimize(pairs.size());
        }
        const f64 seconds = std::chrono::duration<f64>(tClock::now() - start).count();
        gAllPairsSeconds += seconds;
        state.SetIterationTime(seconds / static_cast<f64>(gRecordedBoxes.size()));
    }
}

BENCHMARK(fWorld_Step)
    ->Arg(-1)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(fBroadPhase_Update)->Iterations(5)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(fAllPairs_Loop)->Iterations(5)->UseManualTime()->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    fSetVariable("Physics_RigidBody_Sleeping_Enable", "false");
    fSetVariable("Physics_Collision_DoMT", "true");
    fSetVariable("Physics_Sequential_DoMT", "true");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    f64 serial = 0.0;
    for (const auto& [workers, seconds] : gStepSeconds)
    {
        if (workers < 0 && (serial == 0.0 || seconds < serial))
        {
            serial = seconds;
        }
    }
    if (serial > 0.0)
    {
        std::printf("\nworld step, speed-up over serial (%.2f ms a step):\n", serial * 1000.0);
        for (s32 count : {1, 2, 4})
        {
            f64 best = 0.0;
            for (const auto& [workers, seconds] : gStepSeconds)
            {
                if (workers == count && (best == 0.0 || seconds < best))
                {
                    best = seconds;
                }
            }
            if (best > 0.0)
            {
                std::printf("  %d worker%s %.2f\n", count, count == 1 ? " " : "s", serial / best);
            }
        }
    }
    if (gAllPairsSeconds > 0.0)
    {
        std::printf("broad-phase update / all-pairs loop (below 1.00: cheaper): %.3f\n",
                    gBroadPhaseSeconds / gAllPairsSeconds);
    }
    benchmark::Shutdown();
    return 0;
}

// What one frame of 10, 100, 1,000 and 4,000 spawned units (each with its audio source) costs
// through the scene graph (ActST on the main thread, AnimateMT and CoRenderMT on the workers),
// without workers and on 4, against the same timer arithmetic over plain structs in a loop on
// the calling thread: time scale, target cooldown, regeneration, random-targeting draws, timed
// removal, the fade-in and the throttle. The frame pays for the virtual calls, the run lists and
// the hand-over to the workers and back. Times are wall-clock; the program ends with the ratios
// frame / plain loop and, per unit count, frame on 4 workers / frame without (below 1.00: the
// first is cheaper).

#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "game/unit/tUnitLogic.hpp"
#include "game/unit/tUnitServices.hpp"

#include "support/RatioMain.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace Ekr;
using Gav::tUnitLogic;

constexpr s64 cUnitCounts[] = {10, 100, 1000, 4000};
constexpr f32 cFrame = 1.0f / 60.0f;

tRandom gRandom(1);

// The units draw from the bench's generator.
class tBenchUnitServices final : public Gav::tUnitServices
{
public:
    tRandom& fRandom() override { return gRandom; }
};
tBenchUnitServices gServices;

struct tScene
{
    tScene(u32 units, s32 workers) : mSceneGraph(new tSceneGraph(new tLogicThreadPool(workers)))
    {
        Gav::tUnitServices::fInstall(gServices);
        for (u32 i = 0; i < units; ++i)
        {
            tRefCounterPtr<tEntity> entity(new tEntity());
            tUnitLogic* unit = new tUnitLogic();
            entity->fAcquireLogic(unit);
            entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
            unit->fSetHitPoints(50.0f);
            unit->fSetRegeneration(0.0f, 1.0f);
            unit->fSetRandomTargetingTime(0.5f, 2.0f);
            unit->fSetTargetCooldown(1e9f);
            unit->fStartFadeIn(1e9f);
            unit->fSetThrottleOverride(0.5f);
            mEntities.push_back(entity);
        }
    }
    ~tScene()
    {
        mSceneGraph->fJoinCoRender();
        mSceneGraph->fClear();
    }

    tRefCounterPtr<tSceneGraph> mSceneGraph;
    std::vector<tRefCounterPtr<tEntity>> mEntities;
};

// The same state and arithmetic, one plain struct per unit.
struct tTimers
{
    f32 mTimeScale = 1.0f;
    f32 mLevelTimeScale = 1.0f;
    f32 mCooldown = 1e9f;
    f32 mRegenTimer = 0.0f;
    f32 mRegenRate = 1.0f;
    f32 mHitPoints = 50.0f;
    f32 mMaxHitPoints = 1e9f;
    f32 mRandomMin = 0.5f;
    f32 mRandomMax = 2.0f;
    f32 mRandomTimer = 0.0f;
    f32 mChance = 0.5f;
    s32 mTargeting = 1;
    f32 mFadeIn = 1e9f;
    f32 mFadeInLeft = 1e9f;
    f32 mThrottle = 1.0f;
    f32 mThrottleOverride = 0.5f;
    f32 mThrottleBlend = 0.2f;
};

void fStep(tTimers& u, f32 dt)
{
    const f32 t = u.mTimeScale * u.mLevelTimeScale * dt;
    u.mCooldown = std::max(0.0f, u.mCooldown - t);
    u.mRegenTimer = std::max(0.0f, u.mRegenTimer - t);
    if (u.mRegenTimer == 0.0f)
    {
        u.mHitPoints = std::min(u.mMaxHitPoints, u.mHitPoints + u.mRegenRate * t);
    }
    if (u.mRandomTimer > 0.0f)
    {
        u.mRandomTimer -= t;
    }
    else
    {
        const f32 r = gRandom.fFloatZeroToOne();
        const f32 r2 = gRandom.fFloatZeroToOne();
        u.mRandomTimer = u.mRandomMin + r * (u.mRandomMax - u.mRandomMin);
        u.mTargeting = u.mChance != 0.0f && u.mChance >= r2 ? 1 : 0;
    }
    if (u.mFadeIn > 0.0f)
    {
        u.mFadeInLeft = std::max(-1.0f, u.mFadeInLeft - dt);
    }
    u.mThrottle += (u.mThrottleOverride - u.mThrottle) * std::clamp(u.mThrottleBlend, 0.0f, 1.0f);
}

void fFrame_Units(benchmark::State& state)
{
    tScene scene(static_cast<u32>(state.range(0)), static_cast<s32>(state.range(1)));
    for (auto _ : state)
    {
        scene.mSceneGraph->fTick(cFrame);
        scene.mSceneGraph->fStartCoRender();
        scene.mSceneGraph->fJoinCoRender();
    }
    state.counters["workers"] = static_cast<f64>(scene.mSceneGraph->fWorkers().fThreadCount());
    // What the scene graph found the co-render list to cost: per unit in place, and the
    // hand-over to the workers (below 0: never measured).
    const tRunListCosts& coRender = scene.mSceneGraph->fRunListCosts(cRunListCoRenderMT);
    state.counters["coRenderNsPerUnit"] = coRender.fInPlaceNsPerItem();
    state.counters["handOverUs"] = coRender.fOverheadNs() / 1000.0;
}

void fFrame_PlainLoop(benchmark::State& state)
{
    std::vector<tTimers> units(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
    {
        for (tTimers& unit : units)
        {
            fStep(unit, cFrame);
        }
        benchmark::DoNotOptimize(units.data());
        benchmark::ClobberMemory();
    }
}

void fUnitArguments(benchmark::internal::Benchmark* bench)
{
    for (const s64 units : cUnitCounts)
    {
        bench->Args({units, 0})->Args({units, 4});
    }
}

BENCHMARK(fFrame_Units)->UseRealTime()->Apply(fUnitArguments);
BENCHMARK(fFrame_PlainLoop)->UseRealTime()->Arg(10)->Arg(100)->Arg(1000)->Arg(4000);
} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> labels;
    std::vector<GavBench::tRatio> ratios;
    labels.reserve(3 * std::size(cUnitCounts));
    for (const s64 units : cUnitCounts)
    {
        const std::string n = std::to_string(units);
        const std::string none = "fFrame_Units/" + n + "/0/real_time";
        const std::string four = "fFrame_Units/" + n + "/4/real_time";
        const std::string plain = "fFrame_PlainLoop/" + n + "/real_time";
        labels.push_back(n + " units, no workers / plain");
        ratios.push_back({labels.back().c_str(), none, plain});
        labels.push_back(n + " units, 4 workers / plain");
        ratios.push_back({labels.back().c_str(), four, plain});
        labels.push_back(n + " units, 4 workers / no workers");
        ratios.push_back({labels.back().c_str(), four, none});
    }
    return GavBench::fRunWithRatios(argc, argv, "unit frame", ratios);
}

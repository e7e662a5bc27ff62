// What one scene-graph tick costs over 10,000 logics that sit in the five worker lists,
// against the same virtual calls made in a plain loop on the calling thread. Each call does a
// little arithmetic on the logic's own state, as a light logic would. The tick pays for the
// deferred queues, the serial lists and the hand-over to the workers and back, and gains the
// workers' parallelism. Times are wall-clock (the workers' time is not the main thread's
// CPU time); the program ends with the ratio tick / plain loop (below 1.00: the workers win;
// the aim is at most 0.60 with 4 workers). The repetitions of all runs are interleaved and the
// medians compared. The workers are pinned to processors 0 ... n - 1: on a shared machine
// other work on those processors shows in the figures, so note the load beside them.

#include "engine/math/tVector.hpp"
#include "engine/scene/world/tLogic.hpp"
#include "engine/scene/world/tSceneGraph.hpp"

#include "support/RatioMain.hpp"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace Ekr;

constexpr u32 cLogicCount = 10000;
constexpr u32 cWorkerLists[] = {cRunListAnimateMT, cRunListCollideMT, cRunListPhysicsMT, cRunListEffectsMT,
                                cRunListPreRenderMT};

class tMovingLogic : public tLogic
{
public:
    void fAnimateMT(f32 dt) override { fStep(dt); }
    void fCollideMT(f32 dt) override { fStep(dt); }
    void fPhysicsMT(f32 dt) override { fStep(dt); }
    void fEffectsMT(f32 dt) override { fStep(dt); }
    void fPreRenderMT(f32 dt) override { fStep(dt); }

    Math::tVec3f mPosition{0.0f, 10.0f, 0.0f};
    Math::tVec3f mVelocity{1.0f, 0.0f, 0.5f};

private:
    void fStep(f32 dt)
    {
        for (u32 i = 0; i < 8; ++i)
        {
            mVelocity = mVelocity * 0.999f + Math::tVec3f(0.0f, -9.8f * dt, 0.0f);
            mPosition = mPosition + mVelocity * dt;
            if (mPosition.y < 0.0f)
            {
                mPosition.y = -mPosition.y;
                mVelocity.y = -mVelocity.y;
            }
        }
    }
};

struct tScene
{
    // A worker count of -1 makes one worker per processor.
    explicit tScene(s32 workers) : mSceneGraph(new tSceneGraph(new tLogicThreadPool(workers)))
    {
        for (u32 i = 0; i < cLogicCount; ++i)
        {
            tRefCounterPtr<tMovingLogic> logic(new tMovingLogic());
            logic->fSpawn(*mSceneGraph);
            for (const u32 list : cWorkerLists)
            {
                logic->fRunListInsert(list);
            }
            mLogics.push_back(logic);
        }
    }
    ~tScene() { mSceneGraph->fClear(); }

    tRefCounterPtr<tSceneGraph> mSceneGraph;
    std::vector<tRefCounterPtr<tMovingLogic>> mLogics;
};

tScene& fScene(s32 workers)
{
    static std::map<s32, std::unique_ptr<tScene>> scenes;
    std::unique_ptr<tScene>& scene = scenes[workers];
    if (!scene)
    {
        scene = std::make_unique<tScene>(workers);
    }
    return *scene;
}

// The argument is the worker count; -1 is one per processor.
void fTick_SceneGraph(benchmark::State& state)
{
    tScene& scene = fScene(static_cast<s32>(state.range(0)));
    for (auto _ : state)
    {
        scene.mSceneGraph->fJoinCoRender();
        scene.mSceneGraph->fTick(1.0f / 60.0f);
    }
    state.counters["workers"] = static_cast<f64>(scene.mSceneGraph->fWorkers().fThreadCount());
}

void fTick_PlainLoop(benchmark::State& state)
{
    tScene& scene = fScene(0);
    for (auto _ : state)
    {
        for (const u32 list : cWorkerLists)
        {
            for (const tRefCounterPtr<tMovingLogic>& logic : scene.mLogics)
            {
                logic->fRunListCall(list, 1.0f / 60.0f);
            }
        }
        benchmark::ClobberMemory();
    }
}

BENCHMARK(fTick_SceneGraph)->UseRealTime()->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(-1);
BENCHMARK(fTick_PlainLoop)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    const std::string heading = "tick / plain loop over " + std::to_string(cLogicCount) + " logics";
    return GavBench::fRunWithRatios(
        argc, argv, heading.c_str(),
        {{"workers 1", "fTick_SceneGraph/1/real_time", "fTick_PlainLoop/real_time"},
         {"workers 2", "fTick_SceneGraph/2/real_time", "fTick_PlainLoop/real_time"},
         {"workers 4", "fTick_SceneGraph/4/real_time", "fTick_PlainLoop/real_time"},
         {"workers 8", "fTick_SceneGraph/8/real_time", "fTick_PlainLoop/real_time"},
         {"one per processor", "fTick_SceneGraph/-1/real_time", "fTick_PlainLoop/real_time"}});
}

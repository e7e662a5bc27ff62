// 1,000 ticks of the strategy camera panning and turning over a ground of 16,384 tiles (a 512
// unit square of 4 unit tiles at varied heights, in the scene graph's spatial set), with its ten
// ground rays a tick cast on the main thread, against the same ticks with the rays as a job of
// five items on the run-list workers (Cameras_RTSCam_UseDistributedFor). Each ray is a real
// search of the spatial set. The program ends with the ratio job / main thread (below 1.00: the
// job wins). The workers are pinned to processors: note the machine's load beside the figures.

#include "game/camera/tRTSCamera.hpp"

#include "engine/base/devvars/tDevMenu.hpp"
#include "engine/base/devvars/tDevVarBase.hpp"
#include "engine/base/workers/tLogicThreadPool.hpp"
#include "engine/scene/world/tRayHitQuery.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/scene/world/tSpatialEntity.hpp"
#include "engine/scene/world/tSpatialQueries.hpp"

#include "support/RatioMain.hpp"

#include <benchmark/benchmark.h>

#include <random>

namespace
{
using namespace Ekr;

constexpr u32 cTicks = 1000;
constexpr s32 cTilesPerSide = 128;
constexpr f32 cTile = 4.0f;

// A ground tile: a ray meets its box.
class tTile : public tSpatialEntity
{
public:
    explicit tTile(f32 height)
        : tSpatialEntity(Math::tAabbf(Math::tVec3f(-0.5f * cTile, height - 1.0f, -0.5f * cTile),
                                      Math::tVec3f(0.5f * cTile, height, 0.5f * cTile)),
                         0xFFFF)
    {
    }
    void fRayCast(const Math::tRayf& ray, tRayCastHit& hit) override
    {
        f32 s = 0.0f;
        if (fWorldSpaceBox().fIntersectRay(ray, s))
        {
            hit.mFraction = s;
        }
    }
};

struct tWorld
{
    explicit tWorld(s32 workers) : mSceneGraph(new tSceneGraph(new tLogicThreadPool(workers)))
    {
        mSceneGraph->fSetSpatialCube(512.0f, 0.0f, 0.0f, 0.0f, 6);
        std::mt19937 random(1234);
        std::uniform_real_distribution<f32> height(0.0f, 3.0f);
        for (s32 x = 0; x < cTilesPerSide; ++x)
        {
            for (s32 z = 0; z < cTilesPerSide; ++z)
            {
                tRefCounterPtr<tTile> tile(new tTile(height(random)));
                tile->fMoveTo(Math::tVec3f((static_cast<f32>(x) - 64.0f) * cTile, 0.0f,
                                           (static_cast<f32>(z) - 64.0f) * cTile));
                tile->fAttachAndSpawn(&mSceneGraph->fRootEntity());
            }
        }
    }
    tRefCounterPtr<tSceneGraph> mSceneGraph;
};

// The camera's input (a steady pan and turn) and its ground, from the bench's world.
class tBenchServices final : public Gav::tCameraServices
{
public:
    explicit tBenchServices(tSceneGraph& scene) : mScene(scene) {}
    bool fReadInput(Gav::tPlayer*, Gav::tRTSCameraInput& input) override
    {
        input.mFirst = Math::tVec2f(0.3f, 0.0f);
        input.mSecond = Math::tVec2f(0.6f, 0.8f);
        return true;
    }
    bool fGroundHeight(const Math::tVec3f& point, bool, f32& height) override
    {
        Math::tRayf ray;
        ray.mOrigin = point + Math::tVec3f(0.0f, 50.0f, 0.0f);
        ray.mExtent = Math::tVec3f(0.0f, -1000.0f, 0.0f);
        tRayHitQuery query;
        for (u32 i = 0; i < mScene.fSpatialSetCount(); ++i)
        {
            fRaySearchSet(mScene, ray, query, i);
        }
        if (query.mHitEntity == nullptr || query.mHitFraction > 1.0f)
        {
            return false;
        }
        height = ray.mOrigin.y + ray.mExtent.y * query.mHitFraction;
        return true;
    }
    void fRunParallel(void* data, u32 (*fn)(void*, u32), u32 count) override
    {
        mScene.fWorkers().fRunCallback(tLogicThreadCallback{data, fn}, count, false);
    }

private:
    tSceneGraph& mScene;
};

void fSetDistributed(bool on)
{
    tDevVarBase* const variable = tDevMenu::fInstance().fFindVariable("Cameras_RTSCam_UseDistributedFor");
    if (variable != nullptr)
    {
        variable->fSetItemFromText(0, on ? "true" : "false");
    }
}

void fTicks(benchmark::State& state, bool distributed)
{
    static tWorld* world = new tWorld(4);
    tBenchServices services(*world->mSceneGraph);
    const Gav::tCameraServices::tScoped scope(services);
    fSetDistributed(distributed);
    const tRefCounterPtr<Gfx::tViewport> viewport(new Gfx::tViewport(0, nullptr));
    for (auto _ : state)
    {
        const tRefCounterPtr<Gav::tRTSCamera> camera(
            new Gav::tRTSCamera(viewport.fGetRawPtr(), nullptr, false));
        camera->mBlendRateStart = -1.0f;
        camera->fSetActive(true);
        for (u32 i = 0; i < cTicks; ++i)
        {
            camera->fOnTick(1.0f / 60.0f);
        }
        benchmark::DoNotOptimize(camera->fTripod().mEye.y);
    }
    fSetDistributed(false);
}

void fTicks_MainThread(benchmark::State& state)
{
    fTicks(state, false);
}
void fTicks_WorkerJob(benchmark::State& state)
{
    fTicks(state, true);
}

BENCHMARK(fTicks_MainThread)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(fTicks_WorkerJob)->UseRealTime()->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    return GavBench::fRunWithRatios(
        argc, argv, "ground rays as a worker job / on the main thread",
        {{"1,000 ticks", "fTicks_WorkerJob/real_time", "fTicks_MainThread/real_time"}});
}

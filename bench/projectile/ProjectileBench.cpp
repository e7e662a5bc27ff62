// What one frame of 2,000 flying projectiles costs through the scene graph: the co-render step
// (flight, proximity and swept ray, on the workers) and the act and move steps on the main
// thread, with four workers against none. Nothing is hit: the flights keep going through empty
// space (a few static boxes for the rays to test). The program ends with the ratio four
// workers / one thread (below 1.00: the workers are faster).

#include "engine/base/workers/tLogicThreadPool.hpp"
#include "engine/scene/shapes/tBoxEntity.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "game/projectile/kinds/tBulletLogic.hpp"
#include "game/projectile/kinds/tRocketLogic.hpp"
#include "game/projectile/kinds/tShellLogic.hpp"

#include "support/RatioMain.hpp"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
using namespace Ekr;
using Gav::tBulletLogic;
using Gav::tProjectileLogic;
using Gav::tRocketLogic;
using Gav::tShellLogic;
using Gav::tShotData;

constexpr u32 cProjectileCount = 2000;
constexpr f32 cFrame = 1.0f / 60.0f;

struct tScene
{
    explicit tScene(s32 workers) : mSceneGraph(new tSceneGraph(new tLogicThreadPool(workers)))
    {
        for (s32 i = 0; i < 16; ++i)
        {
            const f32 x = static_cast<f32>(i) * 50.0f;
            tBoxEntity* box = new tBoxEntity(Math::tAabbf(Math::tVec3f(x, -5.0f, -5.0f), Math::tVec3f(x + 2.0f, -4.0f, 5.0f)),
                                             false);
            box->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        }
        for (u32 i = 0; i < cProjectileCount; ++i)
        {
            tProjectileLogic* projectile = nullptr;
            switch (i % 3)
            {
                case 0:
                    projectile = new tBulletLogic();
                    break;
                case 1:
                    projectile = new tShellLogic();
                    break;
                default:
                    projectile = new tRocketLogic();
                    break;
            }
            const f32 f = static_cast<f32>(i);
            tRefCounterPtr<tEntity> entity(new tEntity());
            entity->fMoveTo(Math::tVec3f(f * 0.4f, 10.0f + static_cast<f32>(i % 7), 0.0f));
            projectile->fSetForceFired(true);
            projectile->fSetShotData(tShotData(0));
            projectile->fSetLaunchVelocity(Math::tVec3f(0.0f, 0.01f, 0.5f));
            projectile->fSetVelocity(Math::tVec3f(0.0f, 0.01f, 0.5f));
            projectile->fSetProximityRadius(0.5f);
            entity->fAcquireLogic(projectile);
            entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
            projectile->fInitPhysics();
            if (tShellLogic* shell = fLogicCast<tShellLogic>(projectile))
            {
                shell->fPhysics().mGravity = Math::tVec3f(0.0f, 0.0f, 0.0f);
            }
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

void fFrame_Projectiles(benchmark::State& state)
{
    tScene scene(static_cast<s32>(state.range(0)));
    for (auto _ : state)
    {
        scene.mSceneGraph->fTick(cFrame);
        scene.mSceneGraph->fStartCoRender();
        scene.mSceneGraph->fJoinCoRender();
    }
    state.counters["workers"] = static_cast<f64>(scene.mSceneGraph->fWorkers().fThreadCount());
}

BENCHMARK(fFrame_Projectiles)->UseRealTime()->Arg(0)->Arg(4);
} // namespace

int main(int argc, char** argv)
{
    const std::string heading =
        "projectile frame, 4 workers / one thread, " + std::to_string(cProjectileCount) + " projectiles";
    return GavBench::fRunWithRatios(argc, argv, heading.c_str(),
                                    {{"workers 4", "fFrame_Projectiles/4/real_time", "fFrame_Projectiles/0/real_time"}});
}

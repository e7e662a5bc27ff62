// 500 walking characters among 2,000 box and sphere shape entities on a floor: time per
// scene-graph frame with the characters' ground queries against their query caches and against
// a walk of the spatial sets, their physics run on 1 and on 4 run-list workers. Half the units
// step-sweep (as player-controlled units do), half probe with one ray. The program ends with
// the cached frame's time over the walking frame's for each worker count (below 1.00: the cache
// is cheaper).

#include "engine/base/devvars/tDevMenu.hpp"
#include "engine/base/devvars/tDevVarBase.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/scene/shapes/tBoxEntity.hpp"
#include "engine/scene/shapes/tCharacter.hpp"
#include "engine/scene/shapes/tSphereEntity.hpp"
#include "engine/scene/world/tEntityQueryFilter.hpp"
#include "engine/scene/world/tSceneGraph.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

namespace
{
using namespace Ekr;
using Math::tVec3f;

// Every fourth shape is a sphere, giving 500 spheres and 1500 boxes. A timed batch of 60 frames at
// 1/30 second covers 2 simulated seconds, in which a walker covers about 6 units.
constexpr u32 cShapes = 2000;
constexpr u32 cCharacters = 500;
constexpr u32 cFrames = 60;
constexpr f32 cDt = 1.f / 30.f;
constexpr u32 cGround = 1;

using tClock = std::chrono::steady_clock;
// (cached, workers) -> best seconds a frame.
std::map<std::pair<bool, s32>, f64> gFrameSeconds;

// The text is written to the variable's item 0. A name the menu doesn't find changes nothing.
void fSetVariable(const char* name, const char* value)
{
    if (tDevVarBase* variable = tDevMenu::fInstance().fFindVariable(name))
    {
        variable->fSetItemFromText(0, value);
    }
}

// A unit walking along its heading at 3 units a second, its character grounding it.
class tWalker : public tLogic
{
public:
    // The character first takes over the entity's matrix, which fThinkST last moved, so the ground
    // query starts from where the walker now stands.
    void fPhysicsMT(f32 dt) override
    {
        mCharacter.fSetTransform(fOwnerEntity()->fGetMatrix());
        mCharacter.fUpdate(*this, dt, mSweep);
    }
    void fThinkST(f32 dt) override
    {
        mCharacter.fPurgeCache(*this, dt);
        // The step starts from the character's position rather than the entity's, so the height
        // found by the physics update carries over. At 1/30 second a step is 0.1 units.
        tVec3f next = mCharacter.fPosition() + mHeading * (3.f * dt);
        if (next.x < -95.f || next.x > 95.f || next.z < -95.f || next.z > 95.f)
        {
            // The heading turns but the step already computed is still taken: a walker going from
            // 94.95 to 95.05 stands at 95.05 and returns next frame. The floor reaches 100, so
            // there is still ground below.
            mHeading = -mHeading;
        }
        fOwnerEntity()->fMoveTo(next);
        // Set after the turn, so the velocity agrees with the new heading.
        mCharacter.mVelocity = mHeading * 3.f;
    }
    void fCoRenderMT(f32 dt) override { mCharacter.fLookAhead(*this, dt); }

    Physics::tCharacter mCharacter;
    tVec3f mHeading{1.f, 0.f, 0.f};
    bool mSweep = false;
};

struct tLevel
{
    tRefCounterPtr<tSceneGraph> mSceneGraph;
    std::vector<tWalker*> mWalkers;

    explicit tLevel(s32 workers) : mSceneGraph(new tSceneGraph(new tLogicThreadPool(workers)))
    {
        tEntity& root = mSceneGraph->fRootEntity();
        // The floor's top face lies at y = 0. It carries the same tag that the characters are set
        // up with, as do the shapes below.
        auto* floor =
            new tBoxEntity(Math::tAabbf(tVec3f(-100.f, -1.f, -100.f), tVec3f(100.f, 0.f, 100.f)), false);
        floor->fAddGameTags(cGround);
        floor->fAttachAndSpawn(&root);
        // The fixed seed gives every level the same shapes and walkers, so cached and walking runs
        // compare like with like.
        tRandom random(57u);
        const auto fIn = [&](f32 lo, f32 hi) { return lo + (hi - lo) * random.fFloatZeroToOne(); };
        for (u32 i = 0; i < cShapes; ++i)
        {
            // Centres lie between y = -0.5 and 1, so some shapes are partly sunk in the floor and
            // others rise from it, which gives the ground queries uneven heights.
            const tVec3f at(fIn(-95.f, 95.f), fIn(-0.5f, 1.f), fIn(-95.f, 95.f));
            tShapeEntity* shape;
            if (i % 4 == 0)
            {
                shape = new tSphereEntity(Math::tSpheref(at, fIn(0.3f, 1.f)), false);
            }
            else
            {
                const tVec3f half(fIn(0.3f, 1.5f), fIn(0.1f, 0.4f), fIn(0.3f, 1.5f));
                shape = new tBoxEntity(Math::tAabbf(at - half, at + half), false);
            }
            shape->fAddGameTags(cGround);
            shape->fAttachAndSpawn(&root);
        }
        // One list for each of the three methods tWalker overrides. The count passed to
        // fRunListsInsert must match this array.
        const u32 lists[] = {cRunListPhysicsMT, cRunListThinkST, cRunListCoRenderMT};
        for (u32 i = 0; i < cCharacters; ++i)
        {
            auto* entity = new tEntity();
            // Starting within 90 keeps new walkers inside the turning border at 95.
            entity->fMoveTo(tVec3f(fIn(-90.f, 90.f), 0.f, fIn(-90.f, 90.f)));
            entity->fAttachAndSpawn(&root);
            auto* walker = new tWalker();
            // Odd walkers sweep and even ones probe, 250 of each.
            walker->mSweep = (i & 1) != 0;
            const f32 angle = fIn(0.f, 6.2831853f);
            // Cosine and sine give a heading of length 1, so the factor 3 in fThinkST is the true
            // speed.
            walker->mHeading = tVec3f(std::cos(angle), 0.f, std::sin(angle));
            // The logic gets its entity before it joins the run lists, because the list methods
            // call fOwnerEntity.
            entity->fAcquireLogic(walker);
            walker->mCharacter.fSetup(cGround, 8, 2.f, 101, 7);
            walker->fRunListsInsert(lists, 3);
            mWalkers.push_back(walker);
        }
    }
    ~tLevel() { mSceneGraph->fClear(); }
};

void fCharacters_Frame(benchmark::State& state)
{
    const bool cached = state.range(0) != 0;
    const s32 workers = static_cast<s32>(state.range(1));
    // Set before the level is built, so the warm-up frames already run in the chosen mode.
    fSetVariable("Physics_Character_UseCachedQuery", cached ? "true" : "false");
    tLevel level(workers);
    // The caches gather around their units first.
    for (u32 i = 0; i < 5; ++i)
    {
        level.mSceneGraph->fTick(cDt);
    }
    for (auto _ : state)
    {
        const tClock::time_point start = tClock::now();
        for (u32 frame = 0; frame < cFrames; ++frame)
        {
            level.mSceneGraph->fTick(cDt);
        }
        // The batch time is divided by its 60 frames, so the reported iteration is one frame: a
        // batch of 120 ms is reported as 2 ms.
        const f64 seconds = std::chrono::duration<f64>(tClock::now() - start).count() / cFrames;
        state.SetIterationTime(seconds);
        u32 falling = 0;
        u32 gathered = 0;
        // The clock has already been read, so this count costs no measured time. The counters are
        // overwritten by each iteration and show the last one.
        for (const tWalker* walker : level.mWalkers)
        {
            falling += walker->mCharacter.fTestFlag(Physics::tStandard::STANDARD_PHYSICS_FALLING) ? 1 : 0;
            gathered += walker->mCharacter.fQueryCache().mProximity.fEntityCount();
        }
        // Units in the air, and entities a cache holds on average: both show the queries work.
        state.counters["falling"] = falling;
        state.counters["cached"] = static_cast<f64>(gathered) / cCharacters;
        // A missing key is created as 0.0, which therefore means no time yet. Times of 2.1, 1.9
        // and 2.0 ms leave 1.9.
        f64& best = gFrameSeconds[{cached, workers}];
        if (best == 0.0 || seconds < best)
        {
            best = seconds;
        }
    }
}

// Manual time is needed because the iteration time is set per frame. The worker counts here must
// match those main looks up.
BENCHMARK(fCharacters_Frame)
    ->ArgNames({"cached", "workers"})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Args({1, 4})
    ->Args({0, 4})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    tEntityQueryFilter::fSetRaySets(tShapeEntity::fShapeSpatialSetIndex(), -1, -1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\ncached frame / spatial-set frame (below 1.00: the cache is cheaper):\n");
    for (s32 workers : {1, 4})
    {
        const f64 cached = gFrameSeconds[{true, workers}];
        const f64 walked = gFrameSeconds[{false, workers}];
        // A combination that was filtered out reads as 0.0 and its row is skipped, which also
        // avoids a division by zero. Frames of 1.5 ms cached and 3 ms walked print 0.500.
        if (cached > 0.0 && walked > 0.0)
        {
            std::printf("  %d worker%s %.3f (%.2f ms against %.2f ms)\n", workers, workers == 1 ? " " : "s",
                        cached / walked, cached * 1000.0, walked * 1000.0);
        }
    }
    benchmark::Shutdown();
    return 0;
}

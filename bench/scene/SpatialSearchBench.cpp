// Box and sphere searches over the spatial set of 10,000 objects scattered over a 1 km square,
// against a linear scan of the same objects with the same coarse test.

#include "engine/base/workers/tLogicThreadPool.hpp"
#include "engine/base/workers/tLogicThreadPool.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/scene/world/tSpatialEntity.hpp"
#include "engine/scene/world/tSpatialQueries.hpp"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
using namespace Ekr;

constexpr int cObjects = 10000;
// The centres are drawn once and reused, so the timed loop does no random number work.
constexpr int cQueries = 256;

// The scene all four benchmarks share. mObjects holds raw pointers into the entities, so they are
// good only while the scene keeps those entities alive; nothing is detached after construction.
struct tWorld
{
    tWorld() : mSceneGraph(new tSceneGraph(new tLogicThreadPool(0)))
    {
        // Set before the first object is attached. Positions stay within 500 of the origin and
        // half sizes within 4, so no box reaches past 504 in x or z, inside the 512 given here.
        mSceneGraph->fSetSpatialCube(512.0f, 0.0f, 0.0f, 0.0f, 6);
        // A fixed seed gives every run of the program the same objects and centres, so timings of
        // separate runs compare.
        std::mt19937 random(1234);
        std::uniform_real_distribution<f32> position(-500.0f, 500.0f);
        std::uniform_real_distribution<f32> size(0.5f, 4.0f);
        for (int i = 0; i < cObjects; ++i)
        {
            const f32 half = size(random);
            // The box stands on the ground plane, as tall as it is wide: half = 2 gives (-2, 0,
            // -2) to (2, 4, 2).
            tRefCounterPtr<tSpatialEntity> entity(new tSpatialEntity(
                Math::tAabbf(Math::tVec3f(-half, 0, -half), Math::tVec3f(half, 2 * half, half)), 0xFFFF));
            entity->fMoveTo(Math::tVec3f(position(random), 0.0f, position(random)));
            entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
            mObjects.push_back(&entity->fSpatialObject());
        }
        for (int i = 0; i < cQueries; ++i)
        {
            mCentres.push_back(Math::tVec3f(position(random), 1.0f, position(random)));
        }
    }
    tRefCounterPtr<tSceneGraph> mSceneGraph;
    std::vector<tSpatialObject*> mObjects;
    std::vector<Math::tVec3f> mCentres;
};

// Built on the first call and never deleted, so no scene teardown runs at exit.
tWorld& fWorld()
{
    static tWorld* world = new tWorld();
    return *world;
}

// Has no general body: a new query shape needs its own specialisation.
template <class tShape>
tShape fShape(const Math::tVec3f& centre);
template <>
Math::tAabbf fShape<Math::tAabbf>(const Math::tVec3f& centre)
{
    // With centres at y = 1 the box spans y from -19 to 21, while objects reach from 0 to at most
    // 8, so height rules nothing out and x and z decide.
    return Math::tAabbf(centre - Math::tVec3f(20, 20, 20), centre + Math::tVec3f(20, 20, 20));
}
template <>
Math::tSpheref fShape<Math::tSpheref>(const Math::tVec3f& centre)
{
    return Math::tSpheref(centre, 20.0f);
}

// Runs one query per iteration, cycling through the query centres.
template <class tShape, class tCount>
void fRunQueries(benchmark::State& state, tCount&& count)
{
    // Fetched before the loop, which keeps building the scene out of the measured time.
    tWorld& world = fWorld();
    size_t query = 0;
    for (auto _ : state)
    {
        // The index wraps after the last centre (256 % 256 is 0). Handing the count to
        // DoNotOptimize keeps the search from being dropped as unused.
        benchmark::DoNotOptimize(
            count(world, fShape<tShape>(world.mCentres[query++ % world.mCentres.size()])));
    }
}

template <class tShape>
void fTreeSearch(benchmark::State& state)
{
    fRunQueries<tShape>(state,
                        [](tWorld& world, const tShape& shape)
                        {
                            int found = 0;
                            // The callback only counts, so the time is that of the search and not
                            // of work on what it finds.
                            fSearchSet(
                                *world.mSceneGraph, shape, [&](const tShape&, tSpatialObject&) { ++found; },
                                0);
                            return found;
                        });
}

template <class tShape>
void fLinearScan(benchmark::State& state)
{
    fRunQueries<tShape>(state,
                        [](tWorld& world, const tShape& shape)
                        {
                            int found = 0;
                            for (const tSpatialObject* object : world.mObjects)
                            {
                                // Every object is tested for every query, 10,000 tests whatever
                                // the shape finds.
                                found += fOverlaps(object->mWorldBox, shape) ? 1 : 0;
                            }
                            return found;
                        });
}

BENCHMARK_TEMPLATE(fTreeSearch, Math::tAabbf);
BENCHMARK_TEMPLATE(fLinearScan, Math::tAabbf);
BENCHMARK_TEMPLATE(fTreeSearch, Math::tSpheref);
BENCHMARK_TEMPLATE(fLinearScan, Math::tSpheref);
} // namespace

BENCHMARK_MAIN();

// The convex distance query on 10,000 pairs of oriented boxes, cold (each query started afresh)
// and warm (each pair's query kept and refreshed after its boxes moved), against the
// separating-axis test on the same pairs (each box as its corners, face normals and edge
// directions). Half the pairs overlap. The program ends with the time per pair of each query
// over that of the separating-axis test (below 1.00: the distance query is cheaper).

#include "engine/math/tConvexSeparation.hpp"
#include "engine/math/tQuaternion.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/physics/queries/tGjkQuery.hpp"
#include "engine/physics/support/tObbSupportMapping.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{
using namespace Ekr;
using Math::tMat3f;
using Math::tVec3f;

// Pairs in one pass over the list. fAdd and the item counts rely on a pass visiting all of them.
constexpr u32 cPairCount = 10000;

// One box as the separating-axis test reads it.
struct tBoxFeatures
{
    tVec3f mCorners[8];
    tVec3f mAxes[3];

    // A box has three distinct face normals, and its edges run along the same three directions, so
    // mAxes serves for both. The data refers to this object's arrays, so the features must outlive
    // its use.
    tConvexHullData fData() const { return {3, mAxes, 3, mAxes, 8, mCorners}; }
};

// Holds the same two boxes in two forms: support mappings for the distance query, features for the
// separating-axis test. The query is built on raw pointers to the mappings. The pair's references
// keep those alive, and the query, declared after them, is destroyed first.
struct tPair
{
    Math::tObbf mBoxA;
    Math::tObbf mBoxB;
    tRefCounterPtr<tObbSupportMapping> mA;
    tRefCounterPtr<tObbSupportMapping> mB;
    std::unique_ptr<tGjkQuery> mQuery;
    tBoxFeatures mFeaturesA;
    tBoxFeatures mFeaturesB;
};

tBoxFeatures fFeatures(const Math::tObbf& box)
{
    tBoxFeatures features;
    for (int i = 0; i < 8; ++i)
        features.mCorners[i] = box.fCorner(i);
    for (int i = 0; i < 3; ++i)
        features.mAxes[i] = box.mAxes[i];
    return features;
}

Math::tObbf fRandomBox(tRandom& random, const tVec3f& near)
{
    // The draws are separate statements because C++ leaves the evaluation order of call arguments
    // open. Drawn inside the calls, the same seed could give other boxes with another compiler.
    const f32 ax = random.fFloat(-1.f, 1.f);
    const f32 ay = random.fFloat(-1.f, 1.f);
    const f32 az = random.fFloat(-1.f, 1.f);
    const f32 angle = random.fFloat(0.f, Math::c2Pi);
    const f32 hx = random.fFloat(0.2f, 1.5f);
    const f32 hy = random.fFloat(0.2f, 1.5f);
    const f32 hz = random.fFloat(0.2f, 1.5f);
    // A random axis too short to normalise falls back to the Y axis. The box is centred on its own
    // origin, then rotated and moved to the given point.
    const tMat3f frame(
        Math::tQuatf(Math::tAxisAnglef(tVec3f(ax, ay, az).fNormalizeSafe(tVec3f::cYAxis), angle)), near);
    return Math::tObbf(Math::tAabbf(tVec3f(-hx, -hy, -hz), tVec3f(hx, hy, hz)), frame);
}

// The pairs are built once, on the first call, and shared by the three benchmarks. All of them
// call this before their loop, so the building isn't timed.
std::vector<tPair>& fPairs()
{
    static std::vector<tPair> pairs = []
    {
        std::vector<tPair> made(cPairCount);
        tRandom random(10000);
        for (u32 i = 0; i < cPairCount; ++i)
        {
            tPair& pair = made[i];
            pair.mBoxA = fRandomBox(random, tVec3f(0.f));
            // Every second pair overlaps, the others lie apart.
            const f32 reach = i % 2 == 0 ? random.fFloat(0.f, 1.f) : random.fFloat(4.5f, 8.f);
            const f32 dx = random.fFloat(-1.f, 1.f);
            const f32 dy = random.fFloat(-1.f, 1.f);
            const f32 dz = random.fFloat(-1.f, 1.f);
            // The direction has length 1, so the second box's centre lies reach away from the
            // first one's at the origin: 0 to 1 for even pairs, 4.5 to 8 for odd ones.
            pair.mBoxB = fRandomBox(random, tVec3f(dx, dy, dz).fNormalizeSafe(tVec3f::cXAxis) * reach);
            pair.mA = tObbSupportMapping::fCreate(pair.mBoxA, 0.05f);
            pair.mB = tObbSupportMapping::fCreate(pair.mBoxB, 0.05f);
            pair.mQuery = std::make_unique<tGjkQuery>(pair.mA.fGetRawPtr(), pair.mB.fGetRawPtr());
            pair.mFeaturesA = fFeatures(pair.mBoxA);
            pair.mFeaturesB = fFeatures(pair.mBoxB);
        }
        return made;
    }();
    return pairs;
}

// Seconds and pairs measured by each kind, for the closing ratios.
struct tTotal
{
    f64 mSeconds = 0.0;
    u64 mPairs = 0;

    // A kind that never ran gives 0 instead of dividing by zero. Half a second over 100 passes, a
    // million pairs, gives 500 nanoseconds.
    f64 fPerPair() const { return mPairs != 0 ? mSeconds / static_cast<f64>(mPairs) : 0.0; }
};
// The totals add up over all calls of a benchmark, including the library's trial runs to find an
// iteration count, so the ratios are averages over all passes.
tTotal gCold;
tTotal gWarm;
tTotal gSeparation;

using tClock = std::chrono::steady_clock;

// Call once per full pass, right after its loop, as it reads the clock first and then credits all
// 10,000 pairs.
void fAdd(tTotal& total, tClock::time_point start)
{
    total.mSeconds += std::chrono::duration<f64>(tClock::now() - start).count();
    total.mPairs += cPairCount;
}

void fDistance_Cold(benchmark::State& state)
{
    std::vector<tPair>& pairs = fPairs();
    for (auto _ : state)
    {
        const tClock::time_point start = tClock::now();
        for (tPair& pair : pairs)
        {
            // The reset drops what the last pass left in the query, so fCompute starts afresh.
            pair.mQuery->fReset();
            pair.mQuery->fCompute();
            benchmark::DoNotOptimize(pair.mQuery->fGetContact());
        }
        fAdd(gCold, start);
    }
    state.SetItemsProcessed(state.iterations() * cPairCount);
}

void fDistance_Warm(benchmark::State& state)
{
    std::vector<tPair>& pairs = fPairs();
    // Each step the B boxes move a little, back and forth.
    tMat3f steps[2] = {tMat3f(1.f), tMat3f(1.f)};
    // The second step stays the identity, so the B boxes alternate between a shift of 0.01 in x
    // and -0.01 in z and none, and never drift away.
    steps[0].fSetTranslation(tVec3f(0.01f, 0.f, -0.01f));
    u32 step = 0;
    for (tPair& pair : pairs)
    {
        // Each query gets a first result before the clock starts, so even the first timed pass is
        // a warm one.
        pair.mQuery->fReset();
        pair.mQuery->fCompute();
    }
    for (auto _ : state)
    {
        // Even counts take the shift and odd ones the identity. The alternation survives a wrap of
        // the counter, as its range is even.
        const tMat3f& parent = steps[step++ % 2];
        const tClock::time_point start = tClock::now();
        for (tPair& pair : pairs)
        {
            // The box moves first, then the kept query is refreshed to take in the new place, then
            // computed. All three are part of the warm cost.
            pair.mB->fSetTransform(parent);
            pair.mQuery->fRefresh();
            pair.mQuery->fCompute();
            benchmark::DoNotOptimize(pair.mQuery->fGetContact());
        }
        fAdd(gWarm, start);
    }
    state.SetItemsProcessed(state.iterations() * cPairCount);
}

void fSeparatingAxes(benchmark::State& state)
{
    std::vector<tPair>& pairs = fPairs();
    for (auto _ : state)
    {
        const tClock::time_point start = tClock::now();
        for (tPair& pair : pairs)
        {
            // A new object for each pair carries nothing over, so filling in the two shapes counts
            // towards the baseline.
            tConvexSeparation separation;
            separation.mShapeA = pair.mFeaturesA.fData();
            separation.mShapeB = pair.mFeaturesB.fData();
            separation.fCompute(true);
            benchmark::DoNotOptimize(separation.mDepth);
        }
        fAdd(gSeparation, start);
    }
    state.SetItemsProcessed(state.iterations() * cPairCount);
}

// The time shown is for a whole pass: 1 ms over 10,000 pairs is 100 ns a pair.
BENCHMARK(fDistance_Cold)->Unit(benchmark::kMillisecond);
BENCHMARK(fDistance_Warm)->Unit(benchmark::kMillisecond);
BENCHMARK(fSeparatingAxes)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const f64 separation = gSeparation.fPerPair();
    // Without a measured baseline there is nothing to divide by and no ratios are printed. If just
    // a distance query was filtered out, its line shows 0.00.
    if (separation > 0.0)
    {
        std::printf("\ndistance query / separating-axis test, per pair (below 1.00: cheaper):\n");
        std::printf("  cold %.2f\n", gCold.fPerPair() / separation);
        std::printf("  warm %.2f\n", gWarm.fPerPair() / separation);
    }
    benchmark::Shutdown();
    return 0;
}

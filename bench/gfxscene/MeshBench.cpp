// 1,000 segment queries against 20,000 small triangles in a 200-unit cube: through the
// polygon-soup kd-tree, and by testing every triangle.

#include "engine/gfxscene/tPolySoupKdTree.hpp"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
using namespace Ekr;
using namespace Ekr::Gfx;

// Times the same segment queries two ways over one random triangle soup, so the two rates can be
// compared. The fixture generates the triangles and segments and builds the tree once; both
// benchmarks reach it through one function-local static, created by whichever runs first and
// before its timed loop. The tree query and the exhaustive loop each add one for a segment that
// hits something, however many triangles it crosses.
struct tSoupFixture
{
    tSoupFixture()
    {
        std::mt19937 random(20126);
        std::uniform_real_distribution<f32> position(-100.f, 100.f);
        std::uniform_real_distribution<f32> offset(-2.f, 2.f);
        for (u32 i = 0; i < 20000; ++i)
        {
            const Math::tVec3f a(position(random), position(random), position(random));
            const u32 base = static_cast<u32>(mVertices.size());
            // Triangles share no vertices: triangle 2 has base 6 and uses 6, 7 and 8. The other
            // two corners lie within 2 units of the first on each axis.
            mVertices.push_back(a);
            mVertices.push_back(a + Math::tVec3f(offset(random), offset(random), offset(random)));
            mVertices.push_back(a + Math::tVec3f(offset(random), offset(random), offset(random)));
            mTriangles.push_back({{base, base + 1, base + 2}, 0});
        }
        for (u32 i = 0; i < 1000; ++i)
        {
            const Math::tVec3f from(position(random), position(random), position(random));
            const Math::tVec3f to(position(random), position(random), position(random));
            mSegments.emplace_back(from, to);
        }
        // Built last, since the soup passes raw pointers into the vectors, and a push_back after
        // this could move their storage.
        mTree.fBuild(fSoup());
    }
    tPolySoup fSoup() const
    {
        return {mVertices.data(), static_cast<u32>(mVertices.size()), mTriangles.data(),
                static_cast<u32>(mTriangles.size())};
    }

    std::vector<Math::tVec3f> mVertices;
    std::vector<lip::tPolySoupTriangle> mTriangles;
    std::vector<Math::tRayf> mSegments;
    tPolySoupKdTree mTree;
};

tSoupFixture& fFixture()
{
    static tSoupFixture fixture;
    return fixture;
}

void fKdTreeSegments(benchmark::State& state)
{
    tSoupFixture& fixture = fFixture();
    for (auto _ : state)
    {
        u32 hits = 0;
        for (const Math::tRayf& segment : fixture.mSegments)
        {
            tSegmentHit hit;
            hits += fixture.mTree.fRayCast(segment, hit) ? 1u : 0u;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * fixture.mSegments.size()));
}
BENCHMARK(fKdTreeSegments)->Unit(benchmark::kMillisecond);

void fBruteForceSegments(benchmark::State& state)
{
    tSoupFixture& fixture = fFixture();
    const tPolySoup soup = fixture.fSoup();
    for (auto _ : state)
    {
        u32 hits = 0;
        for (const Math::tRayf& segment : fixture.mSegments)
        {
            // Starts past the segment's end, which is at 1, so a segment without a hit stays at 2
            // and is not counted. With hits at 0.7, 0.4 and 0.6 it goes to 0.7, then 0.4, and
            // stays there.
            f32 best = 2.0f;
            for (u32 i = 0; i < soup.mTriangleCount; ++i)
            {
                Math::tVec3f normal;
                f32 t;
                if (fSegmentHitsTriangle(soup.fTriangle(i), segment, normal, t) && t < best)
                {
                    best = t;
                }
            }
            hits += best <= 1.0f ? 1u : 0u;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * fixture.mSegments.size()));
}
BENCHMARK(fBruteForceSegments)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();

// Navigation benchmarks. The kd-tree answers box queries over 10,000 boxes against a scan of
// every box; an agent plans across a level with pillars against the library's nearest-polygon,
// findPath and findStraightPath calls made directly with the same filter and buffers.
#include "engine/math/tTriangle.hpp"
#include "engine/nav/graph/tKdTree.hpp"
#include "engine/nav/mesh/tNavMeshAgent.hpp"
#include "engine/nav/mesh/tNavMeshBuilder.hpp"
#include "engine/nav/mesh/tNavMeshManager.hpp"
#include "support/RatioMain.hpp"

#include <recastnavigation/DetourNavMeshQuery.h>

#include <random>
#include <vector>

using namespace Ekr;
using namespace Ekr::Pathfinding;

namespace
{
// Boxes and queries shared by the tree and the linear scan, drawn from a fixed seed so that both
// answer the same questions.
struct tBoxes
{
    std::vector<Math::tAabbf> mBoxes;
    std::vector<Math::tAabbf> mQueries;
    tKdTree mTree;

    tBoxes()
    {
        std::mt19937 random(10000);
        std::uniform_real_distribution<f32> where(0.f, 1000.f);
        std::uniform_real_distribution<f32> size(0.1f, 10.f);
        for (int i = 0; i < 10000; ++i)
        {
            // Scaling y by 0.05 keeps the low corners between 0 and 50 in height, against 1000
            // along x and z, so the boxes form a wide, shallow layer.
            const Math::tVec3f min(where(random), where(random) * 0.05f, where(random));
            mBoxes.push_back(Math::tAabbf(min, min + Math::tVec3f(size(random), size(random), size(random))));
        }
        for (int i = 0; i < 256; ++i)
        {
            // Queries start at height 0 and are 60 tall, which spans the whole layer of boxes (at
            // most 50 + 10). Height thus rejects nothing, and x and z decide the result.
            const Math::tVec3f min(where(random), 0.f, where(random));
            mQueries.push_back(
                Math::tAabbf(min, min + Math::tVec3f(2.f * size(random), 60.f, 2.f * size(random))));
        }
        // Comes after the last push_back, since a growing vector may move its elements and leave
        // the passed pointer dangling.
        mTree.fBuild(mBoxes.data(), static_cast<u32>(mBoxes.size()));
    }
};

tBoxes& fBoxes()
{
    static tBoxes boxes;
    return boxes;
}

void KdTreeQuery_Tree(benchmark::State& state)
{
    tBoxes& boxes = fBoxes();
    tGrowableArray<u32> found;
    size_t next = 0;
    for (auto _ : state)
    {
        found.fSetCount(0);
        boxes.mTree.fQuery(found, boxes.mQueries[next++ % boxes.mQueries.size()]);
        benchmark::DoNotOptimize(found.fCount());
    }
}

void KdTreeQuery_Linear(benchmark::State& state)
{
    tBoxes& boxes = fBoxes();
    tGrowableArray<u32> found;
    size_t next = 0;
    for (auto _ : state)
    {
        // Emptied on each round; otherwise the indices of earlier queries would pile up in the
        // array.
        found.fSetCount(0);
        const Math::tAabbf& query = boxes.mQueries[next++ % boxes.mQueries.size()];
        for (u32 i = 0; i < boxes.mBoxes.size(); ++i)
        {
            const Math::tAabbf& box = boxes.mBoxes[i];
            // Two boxes overlap when their ranges meet on all three axes. The bounds are
            // inclusive, so a box from 10 to 15 meets a query from 15 to 20.
            if (box.mMin.x <= query.mMax.x && query.mMin.x <= box.mMax.x && box.mMin.y <= query.mMax.y &&
                query.mMin.y <= box.mMax.y && box.mMin.z <= query.mMax.z && query.mMin.z <= box.mMax.z)
            {
                found.fPushBack(i);
            }
        }
        benchmark::DoNotOptimize(found.fCount());
    }
}

// A 96 x 96 plane with a grid of carved pillars, built once into the manager.
class tLevel final : public tNavMeshInputSource
{
public:
    // The order matters: settings are registered before the build, and the mesh is built before
    // the agent looks for paths on it.
    tLevel()
    {
        mSettings.CellSize = 0.3f;
        mSettings.CellHeight = 0.2f;
        mSettings.TileSize = 48;
        for (tNavMeshTier& tier : mSettings.Tiers)
        {
            tier = {0.4f, 2.f, 0.6f, 45.f};
        }
        // Hands out the address of a member, so the level has to stay where it is; fLevel keeps it
        // as a single static object.
        fSetProjectNavMeshSettings(&mSettings);
        std::vector<Math::tTrianglef> extra;
        std::vector<tNavMeshVolume> carve;
        std::vector<tNavMeshVolume> slow;
        for (int x = 0; x < 8; ++x)
        {
            for (int z = 0; z < 8; ++z)
            {
                // Pillars are 4 wide and 11 apart, which leaves lanes of 7. Odd columns are
                // shifted by 4 in z, so lanes along x are staggered. The furthest pillar ends at
                // 89 in x and 93 in z, within the 96 of the ground.
                const f32 x0 = 8.f + 11.f * static_cast<f32>(x);
                const f32 z0 = 8.f + 11.f * static_cast<f32>(z) + (x % 2 == 0 ? 0.f : 4.f);
                tNavMeshVolume volume;
                volume.mBottom = -1.f;
                volume.mTop = 3.f;
                fQuad(volume.mTriangles, x0, z0, x0 + 4.f, z0 + 4.f, 3.f);
                carve.push_back(volume);
            }
        }
        // The level passes itself as the input source, so the ground comes from its fGather, while
        // the pillars go in as volumes to carve.
        mBuilder.fBuild(Math::tVec3f(0.f, -1.f, 0.f), Math::tVec3f(96.f, 4.f, 96.f), this, extra, carve,
                        slow);
        mAgent.fSetSize(0.4f, 2.f, 3.f);
        std::mt19937 random(61);
        std::uniform_real_distribution<f32> where(1.f, 95.f);
        // Random points may fall where no path can start or end, so pairs are drawn until 64 have
        // a ready path. Neither benchmark then spends its time on failed searches.
        while (mPairs.size() < 64)
        {
            const Math::tVec3f start(where(random), 0.f, where(random));
            const Math::tVec3f goal(where(random), 0.f, where(random));
            if (mAgent.fFindPath(start, goal, false) == tNavMeshAgent::cPathReady)
            {
                mPairs.push_back({start, goal});
            }
        }
    }

    bool fGather(tNavMeshInput& out) override
    {
        fQuad(out.mTriangles, 0.f, 0.f, 96.f, 96.f, 0.f);
        return true;
    }

    // Splits a level rectangle along the diagonal from a to c. With x0 below x1 and z0 below z1,
    // the corner order turns both normals upward. It serves for the ground as well as for the
    // pillar footprints.
    static void fQuad(std::vector<Math::tTrianglef>& out, f32 x0, f32 z0, f32 x1, f32 z1, f32 y)
    {
        const Math::tVec3f a(x0, y, z0), b(x0, y, z1), c(x1, y, z1), d(x1, y, z0);
        out.push_back(Math::tTrianglef(a, b, c));
        out.push_back(Math::tTrianglef(a, c, d));
    }

    tNavMeshSettings mSettings;
    tNavMeshBuilder mBuilder;
    tNavMeshAgent mAgent;
    std::vector<std::pair<Math::tVec3f, Math::tVec3f>> mPairs;
};

tLevel& fLevel()
{
    static tLevel level;
    return level;
}

void AgentPlan_Agent(benchmark::State& state)
{
    tLevel& level = fLevel();
    size_t next = 0;
    for (auto _ : state)
    {
        const auto& pair = level.mPairs[next++ % level.mPairs.size()];
        benchmark::DoNotOptimize(level.mAgent.fFindPath(pair.first, pair.second, false));
    }
}

void AgentPlan_Library(benchmark::State& state)
{
    // Fetched before the query, because constructing the level is what fills the manager that the
    // query is taken from.
    tLevel& level = fLevel();
    dtNavMeshQuery* query = tNavMeshManager::fInstance().fQuery(0);
    dtQueryFilter filter;
    fSetStandardQueryFilter(filter);
    const f32 extents[3] = {0.8f, 3.f, 0.8f};
    dtPolyRef polys[256];
    // Three floats for each of up to 256 corners, matching the limit passed to findStraightPath.
    f32 straight[256 * 3];
    unsigned char flags[256];
    dtPolyRef refs[256];
    size_t next = 0;
    for (auto _ : state)
    {
        const auto& pair = level.mPairs[next++ % level.mPairs.size()];
        const f32 start[3] = {pair.first.x, pair.first.y, pair.first.z};
        const f32 goal[3] = {pair.second.x, pair.second.y, pair.second.z};
        dtPolyRef startRef = 0;
        dtPolyRef goalRef = 0;
        f32 nearest[3];
        // Snaps each end to a polygon within the extents. The nearest point itself is overwritten
        // by the second call and not used; the path calls take the original positions with the
        // polygon references.
        query->findNearestPoly(start, extents, &filter, &startRef, nearest);
        query->findNearestPoly(goal, extents, &filter, &goalRef, nearest);
        int count = 0;
        query->findPath(startRef, goalRef, start, goal, &filter, polys, &count, 256);
        int corners = 0;
        // Pulls the corridor of count polygons from findPath into a line of corner points, so it
        // depends on that call's output.
        query->findStraightPath(start, goal, polys, count, straight, flags, refs, &corners, 256, 0);
        benchmark::DoNotOptimize(corners);
    }
}
} // namespace

BENCHMARK(KdTreeQuery_Tree);
BENCHMARK(KdTreeQuery_Linear);
BENCHMARK(AgentPlan_Agent);
BENCHMARK(AgentPlan_Library);

int main(int argc, char** argv)
{
    // Each entry holds a label, then the benchmark above the division line and the one below it.
    // The names are plain strings and must match the registered functions.
    return GavBench::fRunWithRatios(
        argc, argv, "Navigation",
        {{"kd-tree query / linear scan", "KdTreeQuery_Tree", "KdTreeQuery_Linear"},
         {"agent plan / library calls alone", "AgentPlan_Agent", "AgentPlan_Library"}});
}

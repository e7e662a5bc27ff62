// A 256 x 256 terrain of gentle hills: 1,000 slanted rays through its quad tree against testing
// both triangles of every cell; and a 64 x 64 ground-cover cloud of four instances a cell whose
// camera circles over it, switching cells and refilling the instance buffer every frame.

#include "engine/gfxscene/tGroundCoverCloud.hpp"
#include "engine/gfxscene/tHeightField.hpp"
#include "engine/resource/lip/tLoadInPlaceFileBase.hpp"
#include "engine/resource/lip/tPinList.hpp"
#include "engine/scene/files/tSceneGraphFile.hpp"
#include "scenec/HeightFieldWriter.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
using namespace Ekr;
using namespace Ekr::Gfx;

// A loaded scene image of one terrain definition.
struct tTerrainImage
{
    // Writes the source as a scene image, loads it in place and takes the scene's first object as
    // the terrain. mDef points into mImage, so it is valid just as long as the image is.
    explicit tTerrainImage(const Tools::tHeightFieldSource& source)
    {
        mImage = lip::OwnedImage(Tools::fHeightFieldSceneImage(source));
        fLoadInPlaceFile(mImage.fData(), mImage.fSize(), lip::cSceneGraphFileType, mPins);
        const auto& scene = *reinterpret_cast<const lip::tSceneGraphFile*>(mImage.fData());
        mDef = reinterpret_cast<const lip::tHeightFieldMeshEntityDef*>(scene.mObjects[0].get());
    }
    ~tTerrainImage()
    {
        fUnloadInPlaceFile(*reinterpret_cast<lip::tLoadInPlaceFileBase*>(mImage.fData()), mPins);
    }
    lip::OwnedImage mImage;
    tPinList mPins;
    const lip::tHeightFieldMeshEntityDef* mDef = nullptr;
};

Tools::tHeightFieldSource fHills(u32 resolution)
{
    Tools::tHeightFieldSource source;
    source.mResX = source.mResZ = resolution;
    // The number of heights comes from the computed logical resolution, not from the resolution
    // asked for, and they are stored row by row with x running fastest.
    const tHeightField::tRez rez = tHeightField::fComputeRez(256.f, 256.f, resolution, resolution, 64, 64);
    for (u32 j = 0; j < rez.mLogicalResZ; ++j)
    {
        for (u32 i = 0; i < rez.mLogicalResX; ++i)
        {
            // Heights stay between -4 and 4; at i = 14, j = 0 the sine of 1.56 gives almost 4.
            source.mHeights.push_back(4.f * std::sin(static_cast<f32>(i) / 9.f) *
                                      std::cos(static_cast<f32>(j) / 7.f));
        }
    }
    return source;
}

struct tRayFixture
{
    // mField is made from the definition inside mTerrain, so mTerrain has to be declared before
    // it: members are constructed in declaration order, whatever the initialiser list says.
    tRayFixture() : mTerrain(fHills(256)), mField(mTerrain.mDef->base)
    {
        std::mt19937 random(20123);
        std::uniform_real_distribution<f32> position(-120.f, 120.f);
        for (u32 i = 0; i < 1000; ++i)
        {
            const Math::tVec3f from(position(random), 20.f, position(random));
            const Math::tVec3f to(position(random), -20.f, position(random));
            // Stored as start and unnormalised direction, so parameters 0 to 1 cover the ray. It
            // drops 40 units from y = 20, clear of hills no higher than 4, and passes y = 0 at
            // 0.5.
            mRays.emplace_back(from, to - from);
        }
    }
    tTerrainImage mTerrain;
    tHeightField mField;
    std::vector<std::pair<Math::tVec3f, Math::tVec3f>> mRays;
};

tRayFixture& fRays()
{
    static tRayFixture fixture;
    return fixture;
}

void BM_TerrainRaysThroughTheQuadTree(benchmark::State& state)
{
    tRayFixture& fixture = fRays();
    for (auto _ : state)
    {
        u32 hits = 0;
        for (const auto& ray : fixture.mRays)
        {
            tHeightField::tRayHit hit;
            hits += fixture.mField.fRayCast(ray.first, ray.second, hit) ? 1u : 0u;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<s64>(fixture.mRays.size()));
}
BENCHMARK(BM_TerrainRaysThroughTheQuadTree);

void BM_TerrainRaysAgainstEveryTriangle(benchmark::State& state)
{
    tRayFixture& fixture = fRays();
    tGrowableArray<Math::tTrianglef> triangles;
    fixture.mField.fAllTriangles(triangles);
    for (auto _ : state)
    {
        u32 hits = 0;
        for (const auto& ray : fixture.mRays)
        {
            for (u32 t = 0; t < triangles.fCount(); ++t)
            {
                const Math::tTrianglef& tri = triangles[t];
                const Math::tVec3f n = (tri.mB - tri.mA).fCross(tri.mC - tri.mA);
                const f32 det = ray.second.fDot(n);
                // det is negative where the ray runs against the triangle's normal. Triangles
                // facing the other way and nearly parallel ones are skipped, which also keeps the
                // division below from a zero divisor.
                if (det < -1e-6f)
                {
                    // The parameter at which the ray meets the triangle's plane; the length of n
                    // cancels out. From y = 20 with a drop of 40 and n = (0, 2, 0) on the plane y
                    // = 0, this is -40 / -80 = 0.5.
                    const f32 along = (tri.mA - ray.first).fDot(n) / det;
                    hits += along >= 0.f && along <= 1.f ? 1u : 0u;
                }
            }
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<s64>(fixture.mRays.size()));
}
BENCHMARK(BM_TerrainRaysAgainstEveryTriangle)->Unit(benchmark::kMillisecond);

void BM_GroundCoverCellsWithAMovingCamera(benchmark::State& state)
{
    Tools::tHeightFieldSource source = fHills(16);
    Tools::tGroundCoverSource cover;
    // 64 cells of 4 units make a side of 256, the extent that fHills passes to fComputeRez.
    cover.mUnitSize = 4.f;
    cover.mDimX = cover.mDimZ = 64;
    cover.mFadeDist = 40.f;
    cover.mElements = {"levels\\props\\grass.ekrb"};
    for (u32 cell = 0; cell < 64 * 64; ++cell)
    {
        std::vector<Math::tMat3f> matrices(4, Math::tMat3f::cIdentity);
        cover.mInstances.push_back(matrices);
    }
    source.mGroundCover.push_back(cover);
    tTerrainImage terrain(source);
    // Declared after terrain, so the cloud's reference is dropped first, while the definition it
    // was made from is still loaded.
    tRefCounterPtr<tGroundCoverCloud> cloud(new tGroundCoverCloud(terrain.mDef->mGroundCoverDefs[0]));
    cloud->fOnSpawn();
    f32 angle = 0.f;
    for (auto _ : state)
    {
        // At radius 80 a step of 0.05 radians moves the eye about 4 units, one cell's width, and a
        // full circle takes about 126 frames.
        angle += 0.05f;
        tTripod tripod;
        tripod.mEye = Math::tVec3f(80.f * std::cos(angle), 10.f, 80.f * std::sin(angle));
        tripod.mLookAt = Math::tVec3f(0.f, 0.f, 0.f);
        cloud->fPrepareForCamera(tCamera(tLens(), tripod));
        benchmark::DoNotOptimize(cloud->fLayerTotal(0));
    }
}
BENCHMARK(BM_GroundCoverCellsWithAMovingCamera);
} // namespace

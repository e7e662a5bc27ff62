// 10,000 lit renderables spread over a 1,000-unit square filed into a view's lists with 16
// lights (four directional, twelve point lights of reach 150 placed over the square): each
// instance takes the combination of the lights that light it, shared with every instance lit
// by the same ones.

#include "engine/gfx/drawing/tLightCombos.hpp"
#include "engine/scene/render/tMaterial.hpp"
#include "engine/scene/render/tPassContext.hpp"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace
{
using namespace Ekr;
using namespace Ekr::Gfx;

// Filing cost grows with the product of these two counts where every light is tested against every
// object.
constexpr u32 cRenderables = 10000;
constexpr u32 cLights = 16;

// The light writes no shading values; only its flag and its box carry information.
class tBenchLight final : public tSceneLight
{
public:
    tBenchLight(bool directional, const Math::tAabbf& reach) : mDirectional(directional), mReach(reach) {}
    void fWriteLight(tLightParams&, const Math::tVec3f&) const override {}
    bool fIsDirectional() const override { return mDirectional; }
    // A plain overlap of two boxes that does not look at mDirectional, so a directional light also
    // answers by its box alone.
    bool fTouchesBox(const Math::tAabbf& box) const override { return mReach.fIntersects(box); }

    bool mDirectional;
    Math::tAabbf mReach;
};

class tLitMaterial final : public tMaterial
{
public:
    tLitMaterial() { mRenderState = tRenderState(); }
    bool fIsLit() const noexcept override { return true; }
};

class tBoxed final : public tRenderInstance
{
public:
    bool fLightingBox(Math::tAabbf& box) const override
    {
        box = mBox;
        return true;
    }
    Math::tAabbf mBox;
};

void fGatherWithLights(benchmark::State& state)
{
    // The fixed seed repeats the same layout on each run. Lights draw from the sequence first, so
    // changing cLights also moves every object.
    std::mt19937 random(1234);
    std::uniform_real_distribution<f32> place(0.0f, 1000.0f);
    // Each light has its own heap block, so the raw pointers in lights stay valid while this
    // vector grows. It must outlive the collector's use of them.
    std::vector<std::unique_ptr<tBenchLight>> owned;
    std::vector<tSceneLight*> lights;
    for (u32 i = 0; i < cLights; ++i)
    {
        const Math::tVec3f c(place(random), 0.0f, place(random));
        owned.push_back(
            std::make_unique<tBenchLight>(i < 4, Math::tAabbf(c - Math::tVec3f(150.0f, 150.0f, 150.0f),
                                                              c + Math::tVec3f(150.0f, 150.0f, 150.0f))));
        lights.push_back(owned.back().get());
    }
    tRefCounterPtr<tLitMaterial> material(new tLitMaterial());
    tRenderBatchDesc desc;
    desc.mState = &material->mRenderState;
    desc.mMaterial = material.fGetRawPtr();
    desc.fSetPrimitives(2, 0);
    const tRefCounterPtr<tRenderBatch> batch = tRenderBatch::fFindOrCreate(desc);
    // Sized once and never grown, because the records keep the addresses of its elements.
    std::vector<tBoxed> objects(cRenderables);
    std::vector<tRenderRecord> records(cRenderables);
    for (u32 i = 0; i < cRenderables; ++i)
    {
        const Math::tVec3f c(place(random), 0.0f, place(random));
        // Everything is centred on y = 0, so only x and z decide an overlap: a light at x = 500
        // spans 350 to 650 and meets objects centred between 349 and 651.
        objects[i].mBox =
            Math::tAabbf(c - Math::tVec3f(1.0f, 1.0f, 1.0f), c + Math::tVec3f(1.0f, 1.0f, 1.0f));
        records[i].mInstance = &objects[i];
        records[i].mBatch = batch;
    }
    tRenderableLists lists;
    tViewLightCombos combos;
    for (auto _ : state)
    {
        // Lists and combinations are emptied before each pass, so every pass files the same
        // records from the same start.
        lists.fClear();
        combos.fReset();
        tLitInstanceCollector collector(lists, combos, lights.data(), cLights, false);
        for (const tRenderRecord& record : records)
        {
            collector.fAddInstance(record);
        }
        benchmark::DoNotOptimize(combos.fCount());
    }
    // The reset comes at the start of a pass, so this is the count left by the last pass, not a
    // sum.
    state.counters["combos"] = static_cast<f64>(combos.fCount());
}
} // namespace

BENCHMARK(fGatherWithLights)->Unit(benchmark::kMillisecond);

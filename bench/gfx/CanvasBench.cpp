// 2,000 drawable canvases under one frame, ticked, turned a little (which rebuilds each one's
// matrix through the change notices) and listed into a screen-space list, against the same
// matrices computed and the same records filed in a plain loop. The counter "tree_over_plain"
// is the ratio of the two times, measured in the same iterations. With argument 0 the frame
// keeps its bounds, so every child's turn walks all 2,000 children again (quadratic); with 1 the
// frame ignores bounds changes ("IgnoreBoundsChange"), as a frame of many moving quads should.

#include "engine/ui/canvas/tRenderableCanvas.hpp"
#include "engine/scene/render/tRenderBatch.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace
{
using namespace Ekr;

constexpr u32 cQuads = 2000;

class tList final : public Gui::tCanvasDrawTarget
{
public:
    void fAddScreenSpaceItem(const Gfx::tRenderRecord& item) override { mItems.push_back(item); }
    std::vector<Gfx::tRenderRecord> mItems;
};

void fCanvasTreeAgainstPlainLoop(benchmark::State& state)
{
    const tRefCounterPtr<Gfx::tRenderBatch> batch(new Gfx::tRenderBatch());
    Gui::tCanvasFrame root;
    root.fSetIgnoreBoundsChange(static_cast<s32>(state.range(0)));
    std::vector<Gui::tRenderableCanvas*> quads;
    for (u32 i = 0; i < cQuads; ++i)
    {
        auto* quad = new Gui::tRenderableCanvas;
        quad->fSetPosition(Math::tVec3f(static_cast<f32>(i % 64) * 20.0f, static_cast<f32>(i / 64) * 20.0f, 0.0f));
        quad->fAssignRenderBatch(batch.fGetRawPtr());
        root.fAddChild(quad);
        quads.push_back(quad);
    }
    // The plain loop's state: positions and angles, and a matrix per quad.
    struct tPlain
    {
        Math::tVec3f mPosition;
        f32 mAngle = 0.0f;
        Math::tMat3f mMatrix = Math::tMat3f::cIdentity;
        Gfx::tRenderInstance mInstance;
    };
    std::vector<tPlain> plain(cQuads);
    for (u32 i = 0; i < cQuads; ++i)
    {
        plain[i].mPosition = quads[i]->fPosition();
    }
    tList treeList;
    tList plainList;
    treeList.mItems.reserve(cQuads);
    plainList.mItems.reserve(cQuads);
    using tClock = std::chrono::steady_clock;
    tClock::duration treeTime{};
    tClock::duration plainTime{};
    for (auto _ : state)
    {
        const tClock::time_point start = tClock::now();
        root.fOnTick(1.0f / 60.0f);
        for (Gui::tRenderableCanvas* quad : quads)
        {
            quad->fRotate(0.001f);
        }
        treeList.mItems.clear();
        root.fAddToRenderList(treeList);
        const tClock::time_point middle = tClock::now();
        plainList.mItems.clear();
        for (tPlain& p : plain)
        {
            p.mAngle += 0.001f;
            const f32 s = std::sin(p.mAngle);
            const f32 c = std::cos(p.mAngle);
            p.mMatrix(0, 0) = c;
            p.mMatrix(0, 1) = -s;
            p.mMatrix(0, 3) = p.mPosition.x;
            p.mMatrix(1, 0) = s;
            p.mMatrix(1, 1) = c;
            p.mMatrix(1, 3) = p.mPosition.y;
            p.mMatrix(2, 3) = p.mPosition.z;
            Gfx::tRenderRecord record;
            record.mInstance = &p.mInstance;
            record.mBatch = batch;
            record.mSortDistance = p.mPosition.z;
            plainList.mItems.push_back(record);
        }
        const tClock::time_point end = tClock::now();
        treeTime += middle - start;
        plainTime += end - middle;
        benchmark::DoNotOptimize(treeList.mItems.data());
        benchmark::DoNotOptimize(plainList.mItems.data());
    }
    state.counters["tree_over_plain"] =
        plainTime.count() > 0 ? static_cast<double>(treeTime.count()) / static_cast<double>(plainTime.count()) : 0.0;
    state.SetItemsProcessed(state.iterations() * cQuads);
}
BENCHMARK(fCanvasTreeAgainstPlainLoop)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
} // namespace

#include "engine/fx/tKeyframeGraph.hpp"

#include "engine/fx/tBinaryGraph.hpp"
#include "engine/math/tRandom.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace Ekr::Effects
{
namespace
{
tKeyframeGraph fGraph(std::initializer_list<tKeyframeGraph::tKey> keys, bool holdLast = false)
{
    tKeyframeGraph graph(tGraphValueType::cF32);
    graph.fSetHoldLast(holdLast);
    for (const tKeyframeGraph::tKey& key : keys)
    {
        graph.fAddKey(key);
    }
    return graph;
}

tKeyframeGraph::tKey fKey(f32 time, f32 value)
{
    return {time, Math::tVec4f(value, 0.0f, 0.0f, 0.0f)};
}

// The baked table stored as a binary graph, the way the effect compiler stores it.
std::unique_ptr<tBinaryGraph> fStored(tKeyframeGraph& graph)
{
    graph.fAddRef();
    graph.fAddRef();
    std::unique_ptr<tBinaryGraph> stored = tBinaryGraph::fCreateForSource(&graph);
    stored->fBuildFrom(graph);
    return stored;
}

TEST(KeyframeGraph, TwoKeysBakeARampOf128Samples)
{
    tKeyframeGraph graph = fGraph({fKey(1.0f, 1.0f), fKey(0.0f, 0.0f)});
    ASSERT_EQ(graph.fValues().size(), 128u);
    EXPECT_EQ(graph.fValues()[0].x, 0.0f);
    // Sample 64 stands at 64 / 127.
    EXPECT_NEAR(graph.fValues()[64].x, 0.503937f, 1e-6f);
    EXPECT_FLOAT_EQ(graph.fValues()[127].x, 1.0f);
    EXPECT_FLOAT_EQ(graph.fSample(nullptr, 0.5f).x, 0.5f);
    // Stored, the ramp reads the same within the 16-bit steps.
    tRandom random(1);
    const std::unique_ptr<tBinaryGraph> stored = fStored(graph);
    EXPECT_NEAR(stored->fSampleF32(random, 0.5f), 0.5f, 1.0f / 65535.0f);
    EXPECT_FLOAT_EQ(stored->fSampleF32(random, 1.0f), 1.0f);
}

TEST(KeyframeGraph, OneKeyIsAStepAtItsTime)
{
    tKeyframeGraph graph = fGraph({fKey(0.25f, 3.0f)});
    ASSERT_EQ(graph.fValues().size(), 2u);
    EXPECT_EQ(graph.fRandomTable()[1].x, 0.25f);
    tRandom random(1);
    const std::unique_ptr<tBinaryGraph> stored = fStored(graph);
    for (const f32 t : {0.0f, 0.2499f})
    {
        EXPECT_EQ(graph.fSample(nullptr, t).x, 0.0f) << t;
        EXPECT_EQ(stored->fSampleF32(random, t), 0.0f) << t;
    }
    for (const f32 t : {0.25f, 0.6f, 1.0f})
    {
        EXPECT_EQ(graph.fSample(nullptr, t).x, 3.0f) << t;
        EXPECT_EQ(stored->fSampleF32(random, t), 3.0f) << t;
    }
}

TEST(KeyframeGraph, AfterTheLastKeyTheValueFallsToZeroUnlessHeld)
{
    for (const bool hold : {false, true})
    {
        tKeyframeGraph graph = fGraph({fKey(0.0f, 1.0f), fKey(0.5f, 2.0f)}, hold);
        EXPECT_FLOAT_EQ(graph.fSample(nullptr, 0.25f).x, 1.5f);
        // Sample i stands at i / 127; from 0.5 + 1 / 128 on the last key is behind.
        for (const f32 t : {0.52f, 0.75f, 1.0f})
        {
            EXPECT_EQ(graph.fSample(nullptr, t).x, hold ? 2.0f : 0.0f) << t << " hold " << hold;
        }
    }
}

TEST(KeyframeGraph, RandomOffsetsDrawOncePerChannelAndEqualBoundsDrawNothing)
{
    tKeyframeGraph flat(tGraphValueType::cVec3);
    flat.fSetRandomRange(0.5f, 0.5f);
    flat.fAddKey({0.0f, Math::tVec4f(1.0f, 1.0f, 1.0f, 0.0f)});
    flat.fAddKey({1.0f, Math::tVec4f(1.0f, 1.0f, 1.0f, 0.0f)});
    tRandomTable random(77);
    flat.fSample(&random, 0.3f);
    EXPECT_EQ(random.fCursor(), 77u) << "equal bounds: no random number";

    tKeyframeGraph spread(tGraphValueType::cVec3);
    spread.fSetRandomRange(0.0f, 0.5f);
    spread.fAddKey({0.0f, Math::tVec4f(1.0f, 2.0f, 3.0f, 0.0f)});
    spread.fAddKey({1.0f, Math::tVec4f(1.0f, 2.0f, 3.0f, 0.0f)});
    const Math::tVec4f value = spread.fSample(&random, 0.3f);
    EXPECT_EQ(random.fCursor(), 80u) << "one draw for each of three channels";
    // The same three words, by hand.
    const u32* words = tRandomTable::fTable() + 77;
    const f32 base[3] = {1.0f, 2.0f, 3.0f};
    for (u32 c = 0; c < 3; ++c)
    {
        const f32 offset = static_cast<f32>(words[c]) / 4294967296.0f * 0.5f;
        EXPECT_FLOAT_EQ((&value.x)[c], base[c] + offset) << c;
    }
    EXPECT_EQ(value.w, 0.0f);
}

TEST(KeyframeGraph, TheCameraDistanceRampEvaluatesAndInverts)
{
    // The strategy camera's distance over its zoom: 32 near, 80 far.
    tKeyframeGraph graph = fGraph({fKey(0.0f, 32.0f), fKey(1.0f, 80.0f)});
    const struct
    {
        f32 mT;
        f32 mValue;
    } points[] = {{0.0f, 32.0f}, {0.5f, 56.0f}, {1.0f, 80.0f}, {0.25f, 44.0f}};
    for (const auto& point : points)
    {
        EXPECT_NEAR(graph.fSample(nullptr, point.mT).x, point.mValue, 1e-4f) << point.mT;
    }
    // Bisection answers the lower end of its last interval (below 1e-5 wide): at or just below
    // the exact t of the line 32 + 48 t, never above it; a target at the start gives 0.
    const struct
    {
        f32 mTarget;
        f32 mExactT;
    } targets[] = {{56.0f, 0.5f}, {44.0f, 0.25f}, {80.0f, 1.0f}, {33.2f, 0.025f}};
    for (const auto& target : targets)
    {
        const f32 t = graph.fInvert(target.mTarget);
        EXPECT_LE(t, target.mExactT) << target.mTarget;
        EXPECT_GT(t, target.mExactT - 2e-5f) << target.mTarget;
    }
    EXPECT_EQ(graph.fInvert(32.0f), 0.0f);
    EXPECT_EQ(graph.fInvert(10.0f), 0.0f) << "below the graph";
}

TEST(KeyframeGraph, AKeyAddedTwiceIsHeldOnce)
{
    tKeyframeGraph graph = fGraph({fKey(0.0f, 32.0f), fKey(1.0f, 80.0f), fKey(0.0f, 32.0f)});
    EXPECT_EQ(graph.fKeys().size(), 2u);
    // A key of the same time and another value is a key of its own.
    graph.fAddKey(fKey(0.0f, 40.0f));
    EXPECT_EQ(graph.fKeys().size(), 3u);
    graph.fClear();
    graph.fBake();
    EXPECT_EQ(graph.fSample(nullptr, 0.5f).x, 0.0f);
}

TEST(KeyframeGraph, NoKeysBakeZeros)
{
    tKeyframeGraph graph(tGraphValueType::cVec2);
    graph.fBake();
    ASSERT_EQ(graph.fValues().size(), 128u);
    for (const f32 t : {0.0f, 0.5f, 1.0f})
    {
        EXPECT_EQ(graph.fSample(nullptr, t), Math::tVec4f(0.0f, 0.0f, 0.0f, 0.0f));
    }
}
} // namespace
} // namespace Ekr::Effects

#pragma once

// The stored form of an effect's curves: a curve of one to four channels sampled at evenly
// spaced keys over a normalised time from 0 to 1, each channel quantised to 16 bits between a
// stored minimum and maximum, with an optional per-key random range. Graphs lie inside effect
// images and are read where they lie; a stored graph's first word is its class id, by which the
// relocation finds the class behind a pointer to the base.
//
// tBinaryGraph is the abstract base; tBinaryVectorTemplateGraph<N> adds the keys and the value
// range of N channels, and the four concrete classes (one per value type) add nothing.
//
// Effects::tBinaryGraph and its four classes are the same curves built at run time from an
// editable source graph; stored and built graphs sample through one view (tBinaryGraphView).

#include "engine/base/core/Types.hpp"
#include "engine/fx/tSourceGraph.hpp"
#include "engine/math/MathDescriptors.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/math/tVector.hpp"
#include "engine/resource/lip/lip.hpp"
#include "engine/rtti/FixedClassIds.hpp"

#include <cstddef>
#include <memory>
#include <vector>

namespace Ekr::Effects
{
template <u32 N>
struct tGraphValue;
template <>
struct tGraphValue<1>
{
    using tType = Math::tVec1f;
};
template <>
struct tGraphValue<2>
{
    using tType = Math::tVec2f;
};
template <>
struct tGraphValue<3>
{
    using tType = Math::tVec3f;
};
template <>
struct tGraphValue<4>
{
    using tType = Math::tVec4f;
};

// A graph of N channels wherever it lies: N 16-bit values per key, two per random key (low,
// high), the channel limits and the flags. The counts are those of the arrays, which a stored
// graph need not keep equal.
template <u32 N>
struct tBinaryGraphView
{
    const u16* mKeys = nullptr;
    u32 mKeyCount = 0;
    const u16* mRandomKeys = nullptr;
    u32 mRandomKeyCount = 0;
    const f32* mMin = nullptr;
    const f32* mMax = nullptr;
    Math::tVec2f mRandomMin{0.0f, 0.0f};
    Math::tVec2f mRandomMax{0.0f, 0.0f};
    bool mUseLerp = false;
    bool mUseRandom = false;
};

// v between lo and hi as 16 bits: floor((v - lo) / (hi - lo) x 65535 + 0.5). An empty or
// reversed range (a flat channel) gives 0, which reads back as lo.
u16 fQuantize(f32 value, f32 minimum, f32 maximum) noexcept;
// q / 65535 x (hi - lo) + lo.
inline f32 fDequantize(u16 key, f32 minimum, f32 maximum) noexcept
{
    return minimum + (static_cast<f32>(key) / 65535.0f) * (maximum - minimum);
}

// The graph's value at normalised time t, clamped to 0 .. 1. An interpolated graph blends the
// two keys around t; a step graph is 0 before the time its second random key holds and key 1
// from then on (0 with fewer than two keys). With the random flag set one value is drawn from
// `random` and the key's random range, scaled by it, is added to every channel.
// `random` is any source of 32-bit words (the engine generator, a cursor into the random table).
template <u32 N, typename tRandomSource>
typename tGraphValue<N>::tType fSampleGraph(const tBinaryGraphView<N>& graph, tRandomSource& random,
                                            f32 t) noexcept
{
    using tValue = typename tGraphValue<N>::tType;
    tValue value;
    f32* out = &value.x;
    for (u32 c = 0; c < N; ++c)
    {
        out[c] = 0.0f;
    }
    const u32 count = graph.mKeyCount;
    if (count == 0)
    {
        return value;
    }
    t = t >= 0.0f ? (t > 1.0f ? 1.0f : t) : 0.0f;
    const auto point = [&graph](u32 index, u32 channel)
    { return fDequantize(graph.mKeys[index * N + channel], graph.mMin[channel], graph.mMax[channel]); };
    u32 randomKey = 0;
    if (graph.mUseLerp)
    {
        const f32 position = static_cast<f32>(count - 1) * t;
        u32 e = static_cast<u32>(position);
        e = e < count - 1 ? e : count - 1;
        const u32 e1 = e == count - 1 ? e : e + 1;
        const f32 f = position - static_cast<f32>(e);
        for (u32 c = 0; c < N; ++c)
        {
            const f32 from = point(e, c);
            out[c] = from + (point(e1, c) - from) * f;
        }
        randomKey = e;
    }
    else
    {
        if (count < 2 || graph.mRandomKeyCount < 2)
        {
            return value;
        }
        const f32 threshold = fDequantize(graph.mRandomKeys[2], graph.mRandomMin.x, graph.mRandomMax.x);
        if (t < threshold)
        {
            return value;
        }
        for (u32 c = 0; c < N; ++c)
        {
            out[c] = point(1, c);
        }
    }
    if (graph.mUseRandom)
    {
        const f32 r = static_cast<f32>(random.fNext()) / 4294967296.0f;
        if (randomKey < graph.mRandomKeyCount)
        {
            const f32 low =
                fDequantize(graph.mRandomKeys[2 * randomKey], graph.mRandomMin.x, graph.mRandomMax.x);
            const f32 high =
                fDequantize(graph.mRandomKeys[2 * randomKey + 1], graph.mRandomMin.y, graph.mRandomMax.y);
            const f32 offset = low + (high - low) * r;
            for (u32 c = 0; c < N; ++c)
            {
                out[c] += offset;
            }
        }
    }
    return value;
}
} // namespace Ekr::Effects

namespace Ekr::lip
{
// The random range of one key, quantised: x between the x components of the graph's random
// minimum and maximum (the low value), y between their y components (the high value).
struct tRandomKey
{
    u16 x;
    u16 y;
};

struct tBinaryGraph
{
    Rtti::tClassId mClassId;
    Array<tRandomKey> mRandomKeys;
    Math::tVec2f mRandomMin;
    Math::tVec2f mRandomMax;
    // 16-bit booleans: interpolate between keys; add the random range.
    u16 mUseLerp;
    u16 mUseRandom;
};

using Effects::fDequantize;

template <u32 N>
struct tBinaryVectorTemplateGraph
{
    using tKey = QuantizedVector<N>;
    using tVectorType = typename Effects::tGraphValue<N>::tType;

    tBinaryGraph base;
    // The keys in order of time: key i of n stands at i / (n - 1).
    Array<tKey> mKeyArray;
    tVectorType mMin;
    tVectorType mMax;

    // Key `index` dequantised, channel by channel; the caller keeps the index below the count.
    tVectorType fKeyValue(u32 index) const noexcept
    {
        const tKey& key = mKeyArray[index];
        tVectorType value;
        const f32* minimum = &mMin.x;
        const f32* maximum = &mMax.x;
        f32* out = &value.x;
        for (u32 i = 0; i < N; ++i)
        {
            out[i] = fDequantize(key.mValues[i], minimum[i], maximum[i]);
        }
        return value;
    }

    Effects::tBinaryGraphView<N> fView() const noexcept
    {
        // The view reads the keys as one run of 16-bit values.
        static_assert(sizeof(tKey) == 2 * N && alignof(tKey) == 2);
        Effects::tBinaryGraphView<N> view;
        view.mKeys = mKeyArray.fCount() != 0 ? &mKeyArray[0].mValues[0] : nullptr;
        view.mKeyCount = mKeyArray.fCount();
        const Array<tRandomKey>& random = base.mRandomKeys;
        view.mRandomKeys = random.fCount() != 0 ? &random[0].x : nullptr;
        view.mRandomKeyCount = random.fCount();
        view.mMin = &mMin.x;
        view.mMax = &mMax.x;
        view.mRandomMin = base.mRandomMin;
        view.mRandomMax = base.mRandomMax;
        view.mUseLerp = base.mUseLerp != 0;
        view.mUseRandom = base.mUseRandom != 0;
        return view;
    }

    template <typename tRandomSource>
    tVectorType fSample(tRandomSource& random, f32 t) const noexcept
    {
        return Effects::fSampleGraph(fView(), random, t);
    }
};

struct tBinaryF32Graph
{
    tBinaryVectorTemplateGraph<1> base;
};
struct tBinaryV2Graph
{
    tBinaryVectorTemplateGraph<2> base;
};
struct tBinaryV3Graph
{
    tBinaryVectorTemplateGraph<3> base;
};
struct tBinaryV4Graph
{
    tBinaryVectorTemplateGraph<4> base;
};

static_assert(sizeof(tRandomKey) == 4 && alignof(tRandomKey) == 2 && offsetof(tRandomKey, y) == 2);
static_assert(sizeof(tBinaryGraph) == Rtti::FixedSize::tBinaryGraph && alignof(tBinaryGraph) == 4);
static_assert(offsetof(tBinaryGraph, mRandomKeys) == 4 && offsetof(tBinaryGraph, mRandomMin) == 12 &&
              offsetof(tBinaryGraph, mRandomMax) == 20 && offsetof(tBinaryGraph, mUseLerp) == 28 &&
              offsetof(tBinaryGraph, mUseRandom) == 30);
template <u32 N>
constexpr bool fGraphLayoutHolds()
{
    using T = tBinaryVectorTemplateGraph<N>;
    return sizeof(T) == 40 + 8 * N && alignof(T) == 4 && offsetof(T, base) == 0 &&
           offsetof(T, mKeyArray) == 32 && offsetof(T, mMin) == 40 && offsetof(T, mMax) == 40 + 4 * N;
}
static_assert(fGraphLayoutHolds<1>() && fGraphLayoutHolds<2>() && fGraphLayoutHolds<3>() &&
              fGraphLayoutHolds<4>());
static_assert(sizeof(tBinaryF32Graph) == Rtti::FixedSize::tBinaryF32Graph && sizeof(tBinaryF32Graph) == 48);
static_assert(sizeof(tBinaryV2Graph) == Rtti::FixedSize::tBinaryV2Graph && sizeof(tBinaryV2Graph) == 56);
static_assert(sizeof(tBinaryV3Graph) == Rtti::FixedSize::tBinaryV3Graph && sizeof(tBinaryV3Graph) == 64);
static_assert(sizeof(tBinaryV4Graph) == Rtti::FixedSize::tBinaryV4Graph && sizeof(tBinaryV4Graph) == 72);
} // namespace Ekr::lip

namespace Ekr
{
// Adds the four stored graph classes to the class table (start-up; again does nothing).
void fRegisterBinaryGraphs() noexcept;
} // namespace Ekr

EKR_RTTI_DECLARE(Ekr::lip::tRandomKey)
EKR_RTTI_DECLARE(Ekr::lip::tBinaryGraph)
EKR_RTTI_DECLARE(Ekr::lip::tBinaryVectorTemplateGraph<1>)
EKR_RTTI_DECLARE(Ekr::lip::tBinaryVectorTemplateGraph<2>)
EKR_RTTI_DECLARE(Ekr::lip::tBinaryVectorTemplateGraph<3>)
EKR_RTTI_DECLARE(Ekr::lip::tBinaryVectorTemplateGraph<4>)
EKR_RTTI_DECLARE(Ekr::lip::tBinaryF32Graph)
EKR_RTTI_DECLARE(Ekr::lip::tBinaryV2Graph)
EKR_RTTI_DECLARE(Ekr::lip::tBinaryV3Graph)
EKR_RTTI_DECLARE(Ekr::lip::tBinaryV4Graph)

namespace Ekr::Effects
{
// A graph built at run time from a source graph; owned by what built it.
class tBinaryGraph
{
public:
    virtual ~tBinaryGraph() = default;

    // The stored class of graphs of this kind and its stored size.
    virtual Rtti::tClassId fClassId() const noexcept = 0;
    virtual u32 fClassSize() const noexcept = 0;
    virtual tGraphValueType fValueType() const noexcept = 0;
    // Rebuilds the graph from the source: one point per source key, key i taken at
    // t = i / (keys - 1) (t = 0 for a single key), quantised between the channel limits.
    virtual void fBuildFrom(const tSourceGraph& source) = 0;
    // Each class samples its own value type; the others give 0.
    virtual Math::tVec4f fSampleVec4(tRandom&, f32) const noexcept { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    virtual Math::tVec3f fSampleVec3(tRandom&, f32) const noexcept { return {0.0f, 0.0f, 0.0f}; }
    virtual Math::tVec2f fSampleVec2(tRandom&, f32) const noexcept { return {0.0f, 0.0f}; }
    virtual f32 fSampleF32(tRandom&, f32) const noexcept { return 0.0f; }

    // An empty graph of the class for the source's value type, or null for a type without one.
    // Takes over the caller's reference to the source and releases it either way.
    static std::unique_ptr<tBinaryGraph> fCreateForSource(tSourceGraph* source);

    // Two values per key: the low end of its random range, then the high end.
    std::vector<u16> mRandomKeys;
    Math::tVec2f mRandomMin{0.0f, 0.0f};
    Math::tVec2f mRandomMax{0.0f, 0.0f};
    u16 mUseLerp = 0;
    u16 mUseRandom = 0;
};

template <u32 N>
class tBinaryVectorGraph : public tBinaryGraph
{
public:
    using tValue = typename tGraphValue<N>::tType;

    void fBuildFrom(const tSourceGraph& source) override;
    tValue fSample(tRandom& random, f32 t) const noexcept { return fSampleGraph(fView(), random, t); }
    u32 fKeyCount() const noexcept { return static_cast<u32>(mKeys.size() / N); }
    tBinaryGraphView<N> fView() const noexcept;

    // N values per key.
    std::vector<u16> mKeys;
    f32 mMin[N] = {};
    f32 mMax[N] = {};
};

class tBinaryF32Graph final : public tBinaryVectorGraph<1>
{
public:
    Rtti::tClassId fClassId() const noexcept override { return Rtti::FixedId::tBinaryF32Graph; }
    u32 fClassSize() const noexcept override { return Rtti::FixedSize::tBinaryF32Graph; }
    tGraphValueType fValueType() const noexcept override { return tGraphValueType::cF32; }
    f32 fSampleF32(tRandom& random, f32 t) const noexcept override { return fSample(random, t).x; }
};

class tBinaryV2Graph final : public tBinaryVectorGraph<2>
{
public:
    Rtti::tClassId fClassId() const noexcept override { return Rtti::FixedId::tBinaryV2Graph; }
    u32 fClassSize() const noexcept override { return Rtti::FixedSize::tBinaryV2Graph; }
    tGraphValueType fValueType() const noexcept override { return tGraphValueType::cVec2; }
    Math::tVec2f fSampleVec2(tRandom& random, f32 t) const noexcept override { return fSample(random, t); }
};

class tBinaryV3Graph final : public tBinaryVectorGraph<3>
{
public:
    Rtti::tClassId fClassId() const noexcept override { return Rtti::FixedId::tBinaryV3Graph; }
    u32 fClassSize() const noexcept override { return Rtti::FixedSize::tBinaryV3Graph; }
    tGraphValueType fValueType() const noexcept override { return tGraphValueType::cVec3; }
    Math::tVec3f fSampleVec3(tRandom& random, f32 t) const noexcept override { return fSample(random, t); }
};

class tBinaryV4Graph final : public tBinaryVectorGraph<4>
{
public:
    Rtti::tClassId fClassId() const noexcept override { return Rtti::FixedId::tBinaryV4Graph; }
    u32 fClassSize() const noexcept override { return Rtti::FixedSize::tBinaryV4Graph; }
    tGraphValueType fValueType() const noexcept override { return tGraphValueType::cVec4; }
    Math::tVec4f fSampleVec4(tRandom& random, f32 t) const noexcept override { return fSample(random, t); }
};

extern template class tBinaryVectorGraph<1>;
extern template class tBinaryVectorGraph<2>;
extern template class tBinaryVectorGraph<3>;
extern template class tBinaryVectorGraph<4>;
} // namespace Ekr::Effects

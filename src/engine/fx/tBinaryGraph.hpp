#pragma once

// The stored form of an effect's curves: a curve of one to four channels sampled at evenly
// spaced keys over a normalised time from 0 to 1, each channel quantised to 16 bits between a
// stored minimum and maximum, with an optional per-key random range. Graphs lie inside effect
// images and are read where they lie; a stored graph's first word is its class id, by which the
// relocation finds the class behind a pointer to the base.
//
// tBinaryGraph is the abstract base; tBinaryVectorTemplateGraph<N> adds the keys and the value
// range of N channels, and the four concrete classes (one per value type) add nothing.

#include "engine/base/core/Types.hpp"
#include "engine/math/MathDescriptors.hpp"
#include "engine/math/tVector.hpp"
#include "engine/resource/lip/lip.hpp"
#include "engine/rtti/FixedClassIds.hpp"

#include <cstddef>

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

// The value of a stored 16-bit key between the channel's minimum and maximum: 0 gives the
// minimum, 65535 the maximum (up to rounding). A minimum above the maximum makes values fall.
inline f32 fDequantize(u16 key, f32 minimum, f32 maximum) noexcept
{
    return minimum + (static_cast<f32>(key) / 65535.0f) * (maximum - minimum);
}

template <u32 N>
struct tGraphValueType;
template <>
struct tGraphValueType<1>
{
    using tType = Math::tVec1f;
};
template <>
struct tGraphValueType<2>
{
    using tType = Math::tVec2f;
};
template <>
struct tGraphValueType<3>
{
    using tType = Math::tVec3f;
};
template <>
struct tGraphValueType<4>
{
    using tType = Math::tVec4f;
};

template <u32 N>
struct tBinaryVectorTemplateGraph
{
    using tKey = QuantizedVector<N>;
    using tVectorType = typename tGraphValueType<N>::tType;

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

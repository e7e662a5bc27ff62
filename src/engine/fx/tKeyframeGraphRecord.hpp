#pragma once

// The stored form of the editable key-frame graph's four kinds (one per value width): the
// serialisable base's class id, the reference counter, the keys, one random spread per sample,
// the interpolate and random switches, the default spread, the hold-last and baked switches and
// the baked samples. Nothing the effects unit writes holds one today; the layout and the
// factories let a file that names one of the four class ids load and construct it where it
// lies. The key references are kept as the words they are and never followed.

#include "engine/base/core/Types.hpp"
#include "engine/fx/tKeyframeGraph.hpp"
#include "engine/math/MathDescriptors.hpp"
#include "engine/math/tVector.hpp"
#include "engine/resource/lip/lip.hpp"

#include <cstddef>

namespace Ekr::lip
{
// A dynamic array that also keeps the number of elements its block has room for.
template <typename T>
struct GrowableArray
{
    Array<T> base;
    u32 mCapacity;
};

template <typename tValue>
struct tKeyframeGraphRecord
{
    Rtti::tClassId mClassId;
    tRefCounter mRefCounter;
    GrowableArray<u32> mKeys;
    GrowableArray<Math::tVec2f> mRandomSpreads;
    u16 mInterpolate;
    u16 mRandom;
    Math::tVec2f mDefaultSpread;
    s32 mHoldLast;
    s32 mBaked;
    GrowableArray<tValue> mValues;
};

using tKeyframeGraphF32 = tKeyframeGraphRecord<f32>;
using tKeyframeGraphV2 = tKeyframeGraphRecord<Math::tVec2f>;
using tKeyframeGraphV3 = tKeyframeGraphRecord<Math::tVec3f>;
using tKeyframeGraphV4 = tKeyframeGraphRecord<Math::tVec4f>;

static_assert(sizeof(GrowableArray<u32>) == 12 && alignof(GrowableArray<u32>) == 4);
template <typename tValue>
constexpr bool fKeyframeGraphLayoutHolds()
{
    using T = tKeyframeGraphRecord<tValue>;
    return sizeof(T) == Effects::tKeyframeGraph::cStoredSize && alignof(T) == 4 &&
           offsetof(T, mRefCounter) == 4 && offsetof(T, mKeys) == 12 && offsetof(T, mRandomSpreads) == 24 &&
           offsetof(T, mInterpolate) == 36 && offsetof(T, mRandom) == 38 &&
           offsetof(T, mDefaultSpread) == 40 && offsetof(T, mHoldLast) == 48 && offsetof(T, mBaked) == 52 &&
           offsetof(T, mValues) == 56;
}
static_assert(fKeyframeGraphLayoutHolds<f32>() && fKeyframeGraphLayoutHolds<Math::tVec2f>() &&
              fKeyframeGraphLayoutHolds<Math::tVec3f>() && fKeyframeGraphLayoutHolds<Math::tVec4f>());
} // namespace Ekr::lip

namespace Ekr::Rtti
{
template <typename T>
struct tDescribe<lip::GrowableArray<T>>
{
    static const tClassDescriptor& fDescriptor()
    {
        using tArray = lip::GrowableArray<T>;
        static constexpr tBaseDescriptor cBases[] = {EKR_RTTI_BASE(tArray, "tDynamicArray<t>"), {}};
        static constexpr tMemberDescriptor cMembers[] = {EKR_RTTI_MEMBER(tArray, mCapacity, "u32"), {}};
        return fBuildClassDescriptor<tArray>("tGrowableArray", tClassIdSource::fRunTime(), 0, cBases,
                                             cMembers);
    }
};
} // namespace Ekr::Rtti

namespace Ekr
{
// Adds the four stored key-frame graph kinds to the class table and the load-in-place table
// (start-up; again does nothing).
void fRegisterKeyframeGraphs() noexcept;
} // namespace Ekr

EKR_RTTI_DECLARE(Ekr::lip::tKeyframeGraphF32)
EKR_RTTI_DECLARE(Ekr::lip::tKeyframeGraphV2)
EKR_RTTI_DECLARE(Ekr::lip::tKeyframeGraphV3)
EKR_RTTI_DECLARE(Ekr::lip::tKeyframeGraphV4)

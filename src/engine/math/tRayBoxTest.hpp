#pragma once

// A segment made ready to be tested against many boxes, as a tree walk or a ray query tests
// one segment against every node and object on its way: its end, its bounds and the
// reciprocal of its extent are taken once, so that a box costs no division, and a box that
// lies clear of the segment's bounds (by more than rounding in the slab test could reach:
// 1e-5 of the coordinates' size) is passed by after six comparisons. Each test answers what
// `tAabb::fTestRay` answers for the same segment and box.

#include "engine/math/tAabb.hpp"
#include "engine/math/tRay.hpp"

namespace Ekr::Math
{
template <class t>
class tRayBoxTest
{
public:
    explicit constexpr tRayBoxTest(const tRay<t>& ray) noexcept
        : mOrigin(ray.mOrigin), mEnd(ray.fEnd()), mInverse(ray.mExtent.fReciprocal())
    {
        for (int i = 0; i < 3; ++i)
        {
            const t size = fMax(fAbs(mOrigin[i]), fAbs(mEnd[i])) + t(1);
            mLow[i] = fMin(mOrigin[i], mEnd[i]) - size * t(1e-5);
            mHigh[i] = fMax(mOrigin[i], mEnd[i]) + size * t(1e-5);
        }
    }

    // The box lies clear of the segment's bounds: the segment misses it.
    EKR_MATH_INLINE constexpr bool fClearOf(const tAabb<t>& box) const noexcept
    {
        return box.mMax.x < mLow.x || box.mMin.x > mHigh.x || box.mMax.y < mLow.y || box.mMin.y > mHigh.y ||
               box.mMax.z < mLow.z || box.mMin.z > mHigh.z;
    }

    // The segment starts or ends in the box, or crosses it within [0, 1].
    constexpr bool fTest(const tAabb<t>& box) const noexcept
    {
        if (fClearOf(box))
        {
            return false;
        }
        if (box.fContains(mOrigin) || box.fContains(mEnd))
        {
            return true;
        }
        t nearAxis[3], farAxis[3];
        for (int i = 0; i < 3; ++i)
        {
            const bool backwards = mInverse[i] < t(0);
            nearAxis[i] = ((backwards ? box.mMax[i] : box.mMin[i]) - mOrigin[i]) * mInverse[i];
            farAxis[i] = ((backwards ? box.mMin[i] : box.mMax[i]) - mOrigin[i]) * mInverse[i];
        }
        if (nearAxis[0] > farAxis[1] || nearAxis[1] > farAxis[0])
        {
            return false;
        }
        const t nearest = fMax(nearAxis[0], nearAxis[1]);
        const t farthest = fMin(farAxis[0], farAxis[1]);
        if (nearest > farAxis[2] || nearAxis[2] > farthest)
        {
            return false;
        }
        return fInBounds(fMax(nearest, nearAxis[2]), t(0), t(1)) ||
               fInBounds(fMin(farthest, farAxis[2]), t(0), t(1));
    }

private:
    tVector3<t> mOrigin;
    tVector3<t> mEnd;
    tVector3<t> mInverse;
    tVector3<t> mLow;
    tVector3<t> mHigh;
};

using tRayBoxTestf = tRayBoxTest<f32>;
} // namespace Ekr::Math

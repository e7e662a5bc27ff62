#pragma once

// A capsule: the points within a radius of the segment from centre − axis × half length to
// centre + axis × half length. The axis is trusted to be unit length.

#include "engine/math/tMatrix3.hpp"

namespace Ekr::Math
{
template <class t>
struct tCapsule
{
    tVector3<t> mCenter;
    tVector3<t> mAxis;
    t mHalfLength;
    t mRadius;

    tCapsule() = default;
    constexpr tCapsule(const tVector3<t>& center, const tVector3<t>& axis, t halfLength, t radius) noexcept
        : mCenter(center), mAxis(axis), mHalfLength(halfLength), mRadius(radius)
    {
    }

    // The centre as a point, the axis as a direction (not normalised again); half length and
    // radius are kept.
    constexpr tCapsule fTransform(const tMatrix3<t>& m) const noexcept
    {
        return tCapsule(m.fXformPoint(mCenter), m.fXformVector(mAxis), mHalfLength, mRadius);
    }
};

using tCapsulef = tCapsule<f32>;
} // namespace Ekr::Math

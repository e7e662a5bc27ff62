#pragma once

// A solid cylinder: a disc of the radius swept from centre − axis × half height to
// centre + axis × half height. The axis is trusted to be unit length.

#include "engine/math/tMatrix3.hpp"

namespace Ekr::Math
{
template <class t>
struct tCylinder
{
    tVector3<t> mCenter;
    tVector3<t> mAxis;
    t mHalfHeight;
    t mRadius;

    tCylinder() = default;
    constexpr tCylinder(const tVector3<t>& center, const tVector3<t>& axis, t halfHeight, t radius) noexcept
        : mCenter(center), mAxis(axis), mHalfHeight(halfHeight), mRadius(radius)
    {
    }

    // The centre as a point, the axis as a direction (not normalised again); half height and
    // radius are kept.
    constexpr tCylinder fTransform(const tMatrix3<t>& m) const noexcept
    {
        return tCylinder(m.fXformPoint(mCenter), m.fXformVector(mAxis), mHalfHeight, mRadius);
    }
};

using tCylinderf = tCylinder<f32>;
} // namespace Ekr::Math

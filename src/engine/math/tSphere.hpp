#pragma once

// A centre and a non-negative radius.

#include "engine/math/tMatrix3.hpp"

namespace Ekr::Math
{
template <class t>
struct tAabb;
template <class t>
struct tObb;

template <class t>
struct tSphere
{
    tVector3<t> mCenter;
    t mRadius;

    tSphere() = default;
    constexpr tSphere(const tVector3<t>& center, t radius) noexcept : mCenter(center), mRadius(radius) {}
    // Centred at the origin.
    constexpr explicit tSphere(t radius) noexcept : mCenter(tVector3<t>::cZeroVector), mRadius(radius) {}
    // Centred on the box; the radius is half its smallest side when `inscribed`, else half its
    // diagonal.
    tSphere(const tAabb<t>& box, bool inscribed) noexcept;
    // Centred on the box; the radius is its smallest half extent when `inscribed`, else the
    // length of the half-extent vector.
    tSphere(const tObb<t>& box, bool inscribed) noexcept;

    constexpr bool fContains(const tVector3<t>& p) const noexcept
    {
        return (p - mCenter).fLengthSquared() <= mRadius * mRadius;
    }
    constexpr bool fContainsXZ(const tVector3<t>& p) const noexcept
    {
        return (p - mCenter).fXZLengthSquared() <= mRadius * mRadius;
    }
    constexpr tVector3<t> fMaxCorner() const noexcept { return mCenter + mRadius; }
    constexpr tVector3<t> fMinCorner() const noexcept { return mCenter - mRadius; }
    constexpr tSphere fTranslate(const tVector3<t>& offset) const noexcept
    {
        return tSphere(mCenter + offset, mRadius);
    }
    // The centre moves; the radius is kept (no scale is applied).
    constexpr tSphere fTransform(const tMatrix3<t>& m) const noexcept
    {
        return tSphere(m.fXformPoint(mCenter), mRadius);
    }
    // Touching spheres intersect.
    constexpr bool fIntersects(const tSphere& other) const noexcept
    {
        return fSquare(mRadius + other.mRadius) >= (mCenter - other.mCenter).fLengthSquared();
    }

    // Grows to enclose the other sphere: when its centre lies inside, the centre stays and the
    // radius covers it; otherwise the centre moves halfway (an enclosing, not the smallest, sphere).
    tSphere& fGrow(const tSphere& other) noexcept
    {
        const t distanceSquared = (other.mCenter - mCenter).fLengthSquared();
        const t distance = fSqrtSingle(distanceSquared);
        if (mRadius * mRadius >= distanceSquared)
        {
            mRadius = fMax(mRadius, distance + other.mRadius);
        }
        else
        {
            mCenter = (mCenter + other.mCenter) / t(2);
            mRadius = distance / t(2) + mRadius + other.mRadius;
        }
        return *this;
    }
    tSphere fGrown(const tSphere& other) const noexcept { return tSphere(*this).fGrow(other); }

    // The matrix m × P, where P places the cube [-1, 1]³ on this sphere inflated by `inflation`
    // along the cube's diagonal: a uniform scale of r + inflation / √3.
    tMatrix3<t> fUnitCubeMatrix(const tMatrix3<t>& m, t inflation) const noexcept
    {
        const t twoR = t(2) * mRadius;
        const t length = tVector3<t>(twoR).fLength();
        const t unit = fIsNearZero(length) ? twoR : twoR / length;
        tMatrix3<t> place(tVector3<t>((length / t(2) + inflation) * unit));
        place.fSetTranslation(mCenter);
        return m * place;
    }
};

using tSpheref = tSphere<f32>;
using tSphered = tSphere<f64>;

static_assert(std::is_standard_layout_v<tSpheref> && std::is_trivially_copyable_v<tSpheref>);
static_assert(sizeof(tSpheref) == 16 && alignof(tSpheref) == 4 && offsetof(tSpheref, mRadius) == 12);
static_assert(sizeof(tSphered) == 32 && offsetof(tSphered, mRadius) == 24);
} // namespace Ekr::Math

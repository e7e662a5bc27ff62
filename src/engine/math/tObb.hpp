#pragma once

// The oriented box: a centre, three unit axes (the box's local X, Y and Z) and the half sizes
// along them. The axes are trusted to be unit length and perpendicular, the extents not negative.

#include "engine/math/tAabb.hpp"

namespace Ekr::Math
{
template <class t>
struct tSphere;

template <class t>
struct tObb
{
    tVector3<t> mCenter;
    tVector3<t> mAxes[3];
    tVector3<t> mExtents;

    tObb() = default;
    constexpr tObb(const tVector3<t>& center, const tVector3<t> (&axes)[3],
                   const tVector3<t>& extents) noexcept
        : mCenter(center), mAxes{axes[0], axes[1], axes[2]}, mExtents(extents)
    {
    }
    constexpr tObb(const tVector3<t>& center, const tVector3<t>& xAxis, const tVector3<t>& yAxis,
                   const tVector3<t>& zAxis, const tVector3<t>& extents) noexcept
        : mCenter(center), mAxes{xAxis, yAxis, zAxis}, mExtents(extents)
    {
    }
    // Each axis vector divided by its length (kept when near zero); the lengths are the extents.
    tObb(const tVector3<t>& center, const tVector3<t>& xAxis, const tVector3<t>& yAxis,
         const tVector3<t>& zAxis) noexcept;
    // The box with world axes.
    constexpr explicit tObb(const tAabb<t>& box) noexcept
        : tObb(box.fComputeCenter(), tVector3<t>::cXAxis, tVector3<t>::cYAxis, tVector3<t>::cZAxis,
               box.fComputeDiagonal() * t(0.5))
    {
    }
    // The box carried by an affine matrix: a scaled matrix gives unit axes and scaled extents.
    tObb(const tAabb<t>& box, const tMatrix3<t>& m) noexcept;
    // World axes, all half extents the radius.
    explicit tObb(const tSphere<t>& sphere) noexcept;

    // Axis 0, 1 or 2; any other index gives a shared zero vector.
    constexpr const tVector3<t>& fAxis(int index) const noexcept
    {
        return index >= 0 && index < 3 ? mAxes[index] : tVector3<t>::cZeroVector;
    }
    // Overwrites axis 0, 1 or 2 without normalising; the index must be one of those.
    constexpr void fSetAxis(int index, const tVector3<t>& axis) noexcept { mAxes[index] = axis; }

    // Corners: Σ axis_i · e_i with e_i the extent, negated when bit i of the index is set
    // (corner 0 is the +,+,+ corner).
    constexpr tVector3<t> fSignedExtents(int index) const noexcept
    {
        return tVector3<t>((index & 1) ? -mExtents.x : mExtents.x, (index & 2) ? -mExtents.y : mExtents.y,
                           (index & 4) ? -mExtents.z : mExtents.z);
    }
    constexpr tVector3<t> fCornerOffset(int index) const noexcept
    {
        return fLocalToWorldDirection(fSignedExtents(index));
    }
    constexpr tVector3<t> fCorner(int index) const noexcept { return mCenter + fCornerOffset(index); }
    constexpr tVector3<t> fMaxCorner() const noexcept { return mCenter + fLocalToWorldDirection(mExtents); }
    constexpr tVector3<t> fMinCorner() const noexcept { return mCenter - fLocalToWorldDirection(mExtents); }

    // Projections (the building blocks of separating-axis tests) -------------------------------

    // Half the length of the box's shadow on the direction, scaled by the direction's length.
    constexpr t fProjectedRadius(const tVector3<t>& direction) const noexcept
    {
        return mExtents.x * fAbs(mAxes[0].fDot(direction)) + mExtents.y * fAbs(mAxes[1].fDot(direction)) +
               mExtents.z * fAbs(mAxes[2].fDot(direction));
    }
    constexpr tVector3<t> fProjectedRadiusVector(const tVector3<t>& direction) const noexcept
    {
        return direction * fProjectedRadius(direction);
    }
    // (lowest, highest) of the box projected on the direction.
    constexpr tVector2<t> fProjectedInterval(const tVector3<t>& direction) const noexcept
    {
        const t center = mCenter.fDot(direction);
        const t radius = fProjectedRadius(direction);
        return tVector2<t>(center - radius, center + radius);
    }
    // The gap between the two boxes' shadows on the axis; positive when they are apart.
    constexpr t fSeparationOnAxis(const tObb& other, const tVector3<t>& axis) const noexcept
    {
        return fAbs(axis.fDot(mCenter - other.mCenter)) -
               (fProjectedRadius(axis) + other.fProjectedRadius(axis));
    }
    // Touching boxes are not separated.
    constexpr bool fSeparatedOnAxis(const tObb& other, const tVector3<t>& axis) const noexcept
    {
        return fSeparationOnAxis(other, axis) > t(0);
    }
    // The corner furthest along the direction; ties keep the lower index.
    constexpr int fSupportCornerIndex(const tVector3<t>& direction) const noexcept
    {
        int best = 0;
        t bestDot = fCornerOffset(0).fDot(direction);
        for (int i = 1; i < 8; ++i)
        {
            const t dot = fCornerOffset(i).fDot(direction);
            if (dot > bestDot)
            {
                bestDot = dot;
                best = i;
            }
        }
        return best;
    }
    constexpr tVector3<t> fSupportCorner(const tVector3<t>& direction) const noexcept
    {
        return fCorner(fSupportCornerIndex(direction));
    }
    // The point least far along the direction; axes within 1e-5 of perpendicular to it stay at
    // the centre.
    constexpr tVector3<t> fSupportOppositePoint(const tVector3<t>& direction) const noexcept
    {
        const t tolerance = static_cast<t>(cEqualityTolerance);
        tVector3<t> p = mCenter;
        for (int i = 0; i < 3; ++i)
        {
            const t s = mAxes[i].fDot(direction);
            const bool along = i == 0 ? s >= tolerance : s > tolerance;
            if (along)
                p -= mAxes[i] * mExtents[i];
            else if (s < -tolerance)
                p += mAxes[i] * mExtents[i];
        }
        return p;
    }

    // Points --------------------------------------------------------------------------------------

    constexpr tVector3<t> fClosestPoint(const tVector3<t>& point) const noexcept
    {
        const tVector3<t> local = fWorldToLocal(point);
        return fLocalToWorld(tVector3<t>(fClamp(local.x, -mExtents.x, mExtents.x),
                                         fClamp(local.y, -mExtents.y, mExtents.y),
                                         fClamp(local.z, -mExtents.z, mExtents.z)));
    }
    constexpr bool fContains(const tVector3<t>& point) const noexcept
    {
        const tVector3<t> local = fWorldToLocal(point);
        return fAbs(local.x) <= mExtents.x && fAbs(local.y) <= mExtents.y && fAbs(local.z) <= mExtents.z;
    }
    // Axes 0 and 2 only.
    constexpr bool fContainsXZ(const tVector3<t>& point) const noexcept
    {
        const tVector3<t> d = point - mCenter;
        return fAbs(mAxes[0].fDot(d)) <= mExtents.x && fAbs(mAxes[2].fDot(d)) <= mExtents.z;
    }
    constexpr tVector3<t> fWorldToLocalDirection(const tVector3<t>& v) const noexcept
    {
        return tVector3<t>(mAxes[0].fDot(v), mAxes[1].fDot(v), mAxes[2].fDot(v));
    }
    constexpr tVector3<t> fLocalToWorldDirection(const tVector3<t>& v) const noexcept
    {
        return mAxes[0] * v.x + mAxes[1] * v.y + mAxes[2] * v.z;
    }
    constexpr tVector3<t> fWorldToLocal(const tVector3<t>& point) const noexcept
    {
        return fWorldToLocalDirection(point - mCenter);
    }
    constexpr tVector3<t> fLocalToWorld(const tVector3<t>& point) const noexcept
    {
        return mCenter + fLocalToWorldDirection(point);
    }
    // The ray in box-local coordinates, with the local box (−extents, +extents) written to
    // outBox, so that a ray test against this box becomes an axis-aligned one.
    constexpr tRay<t> fToLocalRay(const tRay<t>& ray, tAabb<t>& outBox) const noexcept
    {
        outBox = tAabb<t>(-mExtents, mExtents);
        tRay<t> local;
        local.mOrigin = fWorldToLocal(ray.mOrigin);
        local.mExtent = fWorldToLocalDirection(ray.mExtent);
        return local;
    }

    // Conversions and changed copies --------------------------------------------------------------

    // Columns are the axes, the translation the centre.
    constexpr tMatrix3<t> fToMatrix() const noexcept
    {
        return tMatrix3<t>(mAxes[0], mAxes[1], mAxes[2], mCenter);
    }
    // The invalid box grown by the eight corners.
    constexpr tAabb<t> fToAabb() const noexcept
    {
        tAabb<t> box;
        box.fInvalidate();
        for (int i = 0; i < 8; ++i)
            box.fGrow(fCorner(i));
        return box;
    }
    constexpr tObb fInflate(t amount) const noexcept { return tObb(mCenter, mAxes, mExtents + amount); }
    // Scale in the matrix moves into the extents; the axes stay unit length.
    tObb fTransform(const tMatrix3<t>& m) const noexcept;
    // The box between this one (fraction 0) and the other (fraction 1): centre and extents
    // linearly, the orientation spherically.
    tObb fLerp(const tObb& other, t fraction) const noexcept;
    // The matrix m × P, where P places the cube [-1, 1]³ on this box inflated by `inflation`.
    tMatrix3<t> fUnitCubeMatrix(const tMatrix3<t>& m, t inflation) const noexcept;
};

using tObbf = tObb<f32>;
using tObbd = tObb<f64>;

static_assert(std::is_standard_layout_v<tObbf> && std::is_trivially_copyable_v<tObbf>);
static_assert(sizeof(tObbf) == 60 && alignof(tObbf) == 4 && offsetof(tObbf, mCenter) == 0 &&
              offsetof(tObbf, mAxes) == 12 && offsetof(tObbf, mExtents) == 48);
static_assert(sizeof(tObbd) == 120 && offsetof(tObbd, mAxes) == 24 && offsetof(tObbd, mExtents) == 96);
} // namespace Ekr::Math

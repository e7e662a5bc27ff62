#pragma once

// Three corners in order; the order fixes the side the normal points to.

#include "engine/math/tMatrix3.hpp"
#include "engine/math/tPlane.hpp"

namespace Ekr::Math
{
template <class t>
struct tTriangle
{
    tVector3<t> mA, mB, mC;

    tTriangle() = default;
    constexpr tTriangle(const tVector3<t>& a, const tVector3<t>& b, const tVector3<t>& c) noexcept
        : mA(a), mB(b), mC(c)
    {
    }

    // Corner 0, 1 or 2; any other index gives a shared zero vector.
    constexpr const tVector3<t>& fVertex(int index) const noexcept
    {
        return index == 0 ? mA : index == 1 ? mB : index == 2 ? mC : tVector3<t>::cZeroVector;
    }

    constexpr tVector3<t> fCentroid() const noexcept { return (mA + mB + mC) / t(3); }
    // (mB − mA) × (mC − mB), not normalised.
    constexpr tVector3<t> fNormal() const noexcept { return (mB - mA).fCross(mC - mB); }
    // The normal divided by its length, or the Y axis when every component lies within 1e-5.
    tVector3<t> fUnitNormal() const noexcept
    {
        const tVector3<t> n = fNormal();
        return n.fIsZero(cEqualityTolerance) ? tVector3<t>::cYAxis : n / n.fLength();
    }
    tPlane<t> fPlane() const noexcept { return tPlane<t>(*this); }

    // (smallest, largest) of the corners' dot products with the direction.
    constexpr tVector2<t> fProjectedInterval(const tVector3<t>& direction) const noexcept
    {
        const t a = mA.fDot(direction), b = mB.fDot(direction), c = mC.fDot(direction);
        return tVector2<t>(fMin(a, b, c), fMax(a, b, c));
    }
    // The corner furthest along the direction; ties go to the later corner.
    constexpr int fSupportVertexIndex(const tVector3<t>& direction) const noexcept
    {
        int index = 0;
        t best = mA.fDot(direction);
        const t b = mB.fDot(direction);
        if (b >= best)
        {
            index = 1;
            best = b;
        }
        if (mC.fDot(direction) >= best)
            index = 2;
        return index;
    }
    constexpr const tVector3<t>& fSupportVertex(const tVector3<t>& direction) const noexcept
    {
        return fVertex(fSupportVertexIndex(direction));
    }

    constexpr tTriangle fTransform(const tMatrix3<t>& m) const noexcept
    {
        return tTriangle(m.fXformPoint(mA), m.fXformPoint(mB), m.fXformPoint(mC));
    }

    // The point of the triangle nearest to the query point.
    tVector3<t> fClosestPoint(const tVector3<t>& query) const noexcept;

    // Tolerant (1e-5) over the nine coordinates.
    friend constexpr bool operator==(const tTriangle& l, const tTriangle& r) noexcept
    {
        return l.mA == r.mA && l.mB == r.mB && l.mC == r.mC;
    }
    friend constexpr bool operator!=(const tTriangle& l, const tTriangle& r) noexcept { return !(l == r); }
};

using tTrianglef = tTriangle<f32>;
using tTriangled = tTriangle<f64>;

static_assert(std::is_standard_layout_v<tTrianglef> && sizeof(tTrianglef) == 36);
} // namespace Ekr::Math

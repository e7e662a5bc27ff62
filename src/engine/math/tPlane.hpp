#pragma once

// The points with a·x + b·y + c·z + d = 0; (a, b, c) is the normal.

#include "engine/math/tVector.hpp"

namespace Ekr::Math
{
template <class t>
struct tTriangle;

template <class t>
struct tPlane
{
    t a, b, c, d;

    tPlane() = default;
    constexpr tPlane(t a_, t b_, t c_, t d_) noexcept : a(a_), b(b_), c(c_), d(d_) {}
    constexpr tPlane(const tVector3<t>& normal, t d_) noexcept : a(normal.x), b(normal.y), c(normal.z), d(d_)
    {
    }
    // The normal unchanged, through the point.
    constexpr tPlane(const tVector3<t>& normal, const tVector3<t>& point) noexcept
        : tPlane(normal, -normal.fDot(point))
    {
    }
    // Through three points: the normal (p2 − p1) × (p3 − p1) divided by its length, without a
    // fallback for collinear points.
    tPlane(const tVector3<t>& p1, const tVector3<t>& p2, const tVector3<t>& p3) noexcept
        : tPlane(fUnit((p2 - p1).fCross(p3 - p1)), p1)
    {
    }
    // The triangle's unit normal (the Y axis for a degenerate triangle) through its first corner.
    explicit tPlane(const tTriangle<t>& triangle) noexcept;

    constexpr tVector3<t> fNormal() const noexcept { return tVector3<t>(a, b, c); }
    // A true distance only for a unit normal.
    constexpr t fSignedDistance(const tVector3<t>& p) const noexcept
    {
        return a * p.x + b * p.y + c * p.z + d;
    }
    constexpr tVector3<t> fProjectPoint(const tVector3<t>& p) const noexcept
    {
        return p - fNormal() * fSignedDistance(p);
    }
    constexpr tPlane fOffset(t amount) const noexcept { return tPlane(a, b, c, d - amount); }

    // Divides all four values by the normal's length, without a test.
    tPlane& fNormalize() noexcept
    {
        const t length = fNormal().fLength();
        a /= length;
        b /= length;
        c /= length;
        d /= length;
        return *this;
    }
    // Leaves the plane unchanged when every normal component lies within 1e-5 of zero.
    tPlane& fNormalizeSafe() noexcept
    {
        if (!fNormal().fIsZero(cEqualityTolerance))
            fNormalize();
        return *this;
    }

private:
    static tVector3<t> fUnit(const tVector3<t>& v) noexcept { return v / v.fLength(); }
};

using tPlanef = tPlane<f32>;
using tPlaned = tPlane<f64>;

static_assert(std::is_standard_layout_v<tPlanef> && std::is_trivially_copyable_v<tPlanef>);
static_assert(sizeof(tPlanef) == 16 && alignof(tPlanef) == 4 && sizeof(tPlaned) == 32);
static_assert(offsetof(tPlanef, a) == 0 && offsetof(tPlanef, b) == 4 && offsetof(tPlanef, c) == 8 &&
              offsetof(tPlanef, d) == 12);
} // namespace Ekr::Math

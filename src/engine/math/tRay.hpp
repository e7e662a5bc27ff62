#pragma once

// A finite segment given by a start and a displacement: the points mOrigin + mExtent · s for s in
// [0, 1]. Ray casts, line-of-sight tests and picking use it.

#include "engine/math/tMatrix3.hpp"

namespace Ekr::Math
{
template <class t>
struct tRay
{
    tVector3<t> mOrigin;
    tVector3<t> mExtent;

    tRay() = default;
    // From p0 to p1.
    constexpr tRay(const tVector3<t>& p0, const tVector3<t>& p1) noexcept : mOrigin(p0), mExtent(p1 - p0) {}

    constexpr tVector3<t> fPointAt(t s) const noexcept { return mOrigin + mExtent * s; }
    constexpr tVector3<t> fEnd() const noexcept { return mOrigin + mExtent; }
    // The parameter of the point's projection onto the line, unlimited.
    constexpr t fProjectParameter(const tVector3<t>& point) const noexcept
    {
        return mExtent.fDot(point - mOrigin) / mExtent.fDot(mExtent);
    }
    // The nearest point of the segment (a zero extent gives the origin).
    constexpr tVector3<t> fClosestPoint(const tVector3<t>& point) const noexcept
    {
        return fClosestPoint(point, t(0), t(1));
    }
    // The parameter is limited to at most `high`, then to at least `low`.
    constexpr tVector3<t> fClosestPoint(const tVector3<t>& point, t low, t high) const noexcept
    {
        return fPointAt(fClamp(fProjectParameter(point), low, high));
    }
    constexpr tVector3<t> fClosestPointOnLine(const tVector3<t>& point) const noexcept
    {
        return fPointAt(fProjectParameter(point));
    }
    constexpr tRay fTransform(const tMatrix3<t>& m) const noexcept
    {
        tRay r;
        r.mOrigin = m.fXformPoint(mOrigin);
        r.mExtent = m.fXformVector(mExtent);
        return r;
    }
};

using tRayf = tRay<f32>;
using tRayd = tRay<f64>;

static_assert(std::is_standard_layout_v<tRayf> && sizeof(tRayf) == 24 && offsetof(tRayf, mExtent) == 12);
} // namespace Ekr::Math

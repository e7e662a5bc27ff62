#pragma once

// A rotation as a unit axis and an angle in [0, π], and the rotation that turns one direction
// into another (used to turn frames toward targets).

#include "engine/math/tVector.hpp"

namespace Ekr::Math
{
template <class t>
struct tAxisAngle
{
    tVector3<t> mAxis;
    t mAngle;

    tAxisAngle() = default;
    constexpr tAxisAngle(const tVector3<t>& axis, t angle) noexcept : mAxis(axis), mAngle(angle) {}

    // The rotation turning the unit direction `from` into the unit direction `to`; parallel and
    // opposite directions (no usable cross product) turn about the fallback axis.
    tAxisAngle(const tVector3<t>& from, const tVector3<t>& to, const tVector3<t>& fallbackAxis) noexcept
        : mAxis(from.fCross(to)), mAngle(fAcosClamped(from.fDot(to)))
    {
        mAxis.fNormalizeSafe(fallbackAxis);
    }

    // As above with a fallback perpendicular to `from`: from × the world axis of its
    // smallest-magnitude component (earliest on ties), normalised. `from` must not be zero.
    tAxisAngle(const tVector3<t>& from, const tVector3<t>& to) noexcept
        : tAxisAngle(from, to, from.fPerpendicular())
    {
    }
};

using tAxisAnglef = tAxisAngle<f32>;
using tAxisAngled = tAxisAngle<f64>;
} // namespace Ekr::Math

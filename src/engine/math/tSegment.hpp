#pragma once

// A segment given by its two end points.

#include "engine/math/tVector.hpp"

namespace Ekr::Math
{
template <class t>
struct tSegment
{
    tVector3<t> mA;
    tVector3<t> mB;

    tSegment() = default;
    constexpr tSegment(const tVector3<t>& a, const tVector3<t>& b) noexcept : mA(a), mB(b) {}

    // (smaller, larger) of the two end points' dot products with the direction.
    constexpr tVector2<t> fProjectedInterval(const tVector3<t>& direction) const noexcept
    {
        const t a = mA.fDot(direction);
        const t b = mB.fDot(direction);
        return a <= b ? tVector2<t>(a, b) : tVector2<t>(b, a);
    }
};

using tSegmentf = tSegment<f32>;
using tSegmentd = tSegment<f64>;
} // namespace Ekr::Math

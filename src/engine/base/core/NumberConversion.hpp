#pragma once

// Numbers from outside (files, peers) as whole numbers: a plain conversion of a floating-point
// value beyond the integer's range, or of NaN, has no defined result, so every conversion of a
// value the program did not compute itself goes through these.

#include "engine/base/core/Types.hpp"

#include <cmath>
#include <limits>

namespace Ekr
{
// A number as a whole number of the integer type: truncated toward zero and saturated at the
// type's limits; NaN gives 0.
template <typename tInt>
tInt fTruncateSaturated(f64 value) noexcept
{
    using tLimits = std::numeric_limits<tInt>;
    // 2^31, 2^32, 2^63 or 2^64: the first value above the range, exact as a double.
    const f64 above = std::ldexp(1.0, tLimits::digits);
    // Everything at or below this truncates below the range (for 64 bits the double rounds
    // to the minimum itself, which converts exactly).
    const f64 below = tLimits::is_signed ? -above - 1.0 : -1.0;
    if (std::isnan(value))
    {
        return 0;
    }
    if (value >= above)
    {
        return tLimits::max();
    }
    if (value <= below)
    {
        return tLimits::min();
    }
    return static_cast<tInt>(value);
}

// Whether the number truncates toward zero to a value of the integer type: false for NaN, the
// infinities and numbers beyond the range, which `fTruncateSaturated` can only clamp.
template <typename tInt>
bool fTruncatesInRange(f64 value) noexcept
{
    using tLimits = std::numeric_limits<tInt>;
    const f64 above = std::ldexp(1.0, tLimits::digits);
    const f64 below = tLimits::is_signed ? -above - 1.0 : -1.0;
    return value > below && value < above;
}
} // namespace Ekr

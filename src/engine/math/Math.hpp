#pragma once

// The math library's numeric rules and scalar helpers.
//
// Every length in the library is a single-precision square root, also for double-precision
// types: thresholds such as the near-zero test are applied to that single-precision value, so
// results must not change with the element type. Tolerances are single-precision constants,
// widened where doubles are compared.

#include "engine/base/core/Types.hpp"

#include <cmath>
#include <type_traits>

// The library's small functions (the scalar helpers here, the vectors' per-component operations)
// are inlined at every optimisation level. GCC's -Og and -O0, which the sanitizer builds and the
// test sources use, inline nothing else: a vector sum would be several calls, each with a frame of
// the address sanitizer's own.
#define EKR_MATH_INLINE __attribute__((always_inline)) inline
// The same for a lambda: written after its parameters.
#define EKR_MATH_INLINE_LAMBDA __attribute__((always_inline))

namespace Ekr::Math
{
// Lengths within this of zero count as zero.
inline constexpr f32 cNearZero = 1e-6f;
// Tolerance of the comparison operators and of the shapes' degenerate-normal tests.
inline constexpr f32 cEqualityTolerance = 1e-5f;
// The library's "infinity": a large finite value (also the script constant MATH_INFINITY).
inline constexpr f32 cInfinity = 1e10f;

inline constexpr f32 cPi = 3.14159274f;
inline constexpr f32 c2Pi = 6.28318548f;
inline constexpr f32 cPiOver2 = 1.57079637f;
// Degrees to radians: cPi / 180.
inline constexpr f32 cDegToRad = 0.017453292f;
// Radians to degrees: 180 / cPi.
inline constexpr f32 cRadToDeg = 57.29578f;

template <class t>
inline constexpr bool cIsFloat = std::is_floating_point_v<t>;

// The square root every length uses: argument and result rounded to single precision, then
// converted to the element type (truncated toward zero for integers).
template <class t>
EKR_MATH_INLINE t fSqrtSingle(t squared) noexcept
{
    const f32 root = std::sqrt(static_cast<f32>(squared));
    if constexpr (cIsFloat<t>)
        return static_cast<t>(root);
    else
        return root >= 0.f ? static_cast<t>(root) : t(0); // a wrapped (negative) square gives NaN
}

// value <= reference + tolerance and value >= reference - tolerance: a NaN never passes.
template <class t>
EKR_MATH_INLINE constexpr bool fWithin(t value, t reference, f32 tolerance) noexcept
{
    const t tol = static_cast<t>(tolerance);
    return value <= reference + tol && value >= reference - tol;
}

// The library's near-zero test of a length: within [-1e-6, 1e-6] for floats, exactly 0 for integers.
template <class t>
EKR_MATH_INLINE constexpr bool fIsNearZero(t length) noexcept
{
    if constexpr (cIsFloat<t>)
        return length >= static_cast<t>(-cNearZero) && length <= static_cast<t>(cNearZero);
    else
        return length == t(0);
}

// |value|; unsigned values are their own magnitude.
template <class t>
EKR_MATH_INLINE constexpr t fAbs(t value) noexcept
{
    if constexpr (std::is_unsigned_v<t>)
        return value;
    else
        return value < t(0) ? -value : value;
}

template <class t>
EKR_MATH_INLINE constexpr t fMin(t a, t b) noexcept
{
    return a < b ? a : b;
}
template <class t>
EKR_MATH_INLINE constexpr t fMax(t a, t b) noexcept
{
    return a > b ? a : b;
}
template <class t>
EKR_MATH_INLINE constexpr t fMin(t a, t b, t c) noexcept
{
    return fMin(fMin(a, b), c);
}
template <class t>
EKR_MATH_INLINE constexpr t fMax(t a, t b, t c) noexcept
{
    return fMax(fMax(a, b), c);
}

// The upper bound is applied first, so with lo > hi the lower bound wins.
template <class t>
EKR_MATH_INLINE constexpr t fClamp(t value, t lo, t hi) noexcept
{
    return fMax(fMin(value, hi), lo);
}

// -1, 0 or +1 by the sign of the value (0 for 0).
template <class t>
EKR_MATH_INLINE constexpr t fSign(t value) noexcept
{
    return value > t(0) ? t(1) : (value < t(0) ? t(-1) : t(0));
}

template <class t>
EKR_MATH_INLINE constexpr t fLerp(t a, t b, t fraction) noexcept
{
    return (b - a) * fraction + a;
}

// lo <= value <= hi, bounds included.
template <class t>
EKR_MATH_INLINE constexpr bool fInBounds(t value, t lo, t hi) noexcept
{
    return value >= lo && value <= hi;
}

// Tolerant equality with a caller-given tolerance, bounds included.
template <class t>
EKR_MATH_INLINE constexpr bool fEqual(t a, t b, t tolerance) noexcept
{
    return a <= b + tolerance && a >= b - tolerance;
}

template <class t>
EKR_MATH_INLINE constexpr t fSquare(t value) noexcept
{
    return value * value;
}

template <class t>
EKR_MATH_INLINE constexpr void fSwap(t& a, t& b) noexcept
{
    t held = a;
    a = b;
    b = held;
}

template <class t>
EKR_MATH_INLINE t fSqrt(t value) noexcept
{
    return std::sqrt(value);
}
template <class t>
EKR_MATH_INLINE t fSin(t angle) noexcept
{
    return std::sin(angle);
}
template <class t>
EKR_MATH_INLINE t fCos(t angle) noexcept
{
    return std::cos(angle);
}
template <class t>
EKR_MATH_INLINE t fAtan2(t y, t x) noexcept
{
    return std::atan2(y, x);
}

// Arc cosine of the argument limited to [-1, 1], so rounding never yields NaN.
template <class t>
EKR_MATH_INLINE t fAcosClamped(t cosine) noexcept
{
    return std::acos(fClamp(cosine, t(-1), t(1)));
}

// Number of elements between two addresses of one array.
template <class t>
EKR_MATH_INLINE constexpr s64 fElementCount(const t* first, const t* last) noexcept
{
    return last - first;
}

// The smallest integral value not below x, through the double-precision ceiling.
EKR_MATH_INLINE f32 fCeil(f32 x) noexcept
{
    return static_cast<f32>(std::ceil(static_cast<f64>(x)));
}

// Binomial coefficient C(n, k) with 64-bit intermediates; C(0, k) is 0 and k > n gives 0.
u32 fBinomial(u32 n, u32 k) noexcept;
} // namespace Ekr::Math

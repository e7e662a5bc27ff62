#pragma once

// Vectors of one to four components over s32, u32, f32 and f64 (and, for stored layouts, u16 and
// u8): positions, directions, colours, extents and screen coordinates everywhere in the engine.
//
// The components are the members x, y, z, w in that order with nothing between or after them, so
// a vector is stored and serialised as its components. The operations are written once in
// tVectorOps and shared by the four templates; each template adds the operations of its size.

#include "engine/math/Math.hpp"
#include "engine/math/MathForward.hpp"

#include <cmath>
#include <cstddef>
#include <limits>
#include <type_traits>
#include <utility>

namespace Ekr
{
class tObjectPool;
}

namespace Ekr::Math
{
namespace Detail
{
// Calls f(std::integral_constant<int, I>) for I = 0 .. N-1, unrolled at compile time.
template <int N, class F>
EKR_MATH_INLINE constexpr void fUnroll(F&& f)
{
    [&]<int... I>(std::integer_sequence<int, I...>) EKR_MATH_INLINE_LAMBDA
    {
        (f(std::integral_constant<int, I>{}), ...);
    }
    (std::make_integer_sequence<int, N>{});
}
} // namespace Detail

// The operations every vector size shares. tDerived holds the components; this base holds no data.
template <class tDerived, class t, int N>
struct tVectorOps
{
    using tElement = t;
    static constexpr int cCount = N;

    EKR_MATH_INLINE constexpr tDerived& fSelf() noexcept { return static_cast<tDerived&>(*this); }
    EKR_MATH_INLINE constexpr const tDerived& fSelf() const noexcept
    {
        return static_cast<const tDerived&>(*this);
    }

    template <int I>
    EKR_MATH_INLINE constexpr t& fAt() noexcept
    {
        tDerived& v = fSelf();
        if constexpr (I == 0)
            return v.x;
        else if constexpr (I == 1)
            return v.y;
        else if constexpr (I == 2)
            return v.z;
        else
            return v.w;
    }
    template <int I>
    EKR_MATH_INLINE constexpr const t& fAt() const noexcept
    {
        return const_cast<tVectorOps*>(this)->template fAt<I>();
    }

    template <class F>
    EKR_MATH_INLINE static constexpr void fEach(F&& f)
    {
        Detail::fUnroll<N>(static_cast<F&&>(f));
    }

    // Component by index; any index outside the vector gives x (there is no assertion).
    EKR_MATH_INLINE constexpr t& operator[](int index) noexcept
    {
        tDerived& v = fSelf();
        if constexpr (N > 1)
            if (index == 1)
                return v.y;
        if constexpr (N > 2)
            if (index == 2)
                return v.z;
        if constexpr (N > 3)
            if (index == 3)
                return v.w;
        return v.x;
    }
    EKR_MATH_INLINE constexpr const t& operator[](int index) const noexcept
    {
        return (*const_cast<tVectorOps*>(this))[index];
    }

    // Arithmetic ------------------------------------------------------------------------------

    EKR_MATH_INLINE constexpr tDerived& operator+=(const tDerived& u) noexcept
    {
        fEach([&](auto i) EKR_MATH_INLINE_LAMBDA { fAt<i>() += u.template fAt<i>(); });
        return fSelf();
    }
    EKR_MATH_INLINE constexpr tDerived& operator-=(const tDerived& u) noexcept
    {
        fEach([&](auto i) EKR_MATH_INLINE_LAMBDA { fAt<i>() -= u.template fAt<i>(); });
        return fSelf();
    }
    EKR_MATH_INLINE constexpr tDerived& operator*=(t s) noexcept
    {
        fEach([&](auto i) EKR_MATH_INLINE_LAMBDA { fAt<i>() *= s; });
        return fSelf();
    }
    // Integer division truncates; a zero integer divisor is the caller's error.
    EKR_MATH_INLINE constexpr tDerived& operator/=(t s) noexcept
    {
        fEach([&](auto i) EKR_MATH_INLINE_LAMBDA { fAt<i>() /= s; });
        return fSelf();
    }

    friend EKR_MATH_INLINE constexpr tDerived operator+(tDerived v, const tDerived& u) noexcept
    {
        return v += u;
    }
    friend EKR_MATH_INLINE constexpr tDerived operator-(tDerived v, const tDerived& u) noexcept
    {
        return v -= u;
    }
    friend EKR_MATH_INLINE constexpr tDerived operator*(tDerived v, t s) noexcept { return v *= s; }
    friend EKR_MATH_INLINE constexpr tDerived operator*(t s, tDerived v) noexcept { return v *= s; }
    friend EKR_MATH_INLINE constexpr tDerived operator/(tDerived v, t s) noexcept { return v /= s; }
    // The scalar added to or taken from every component.
    friend EKR_MATH_INLINE constexpr tDerived operator+(tDerived v, t s) noexcept
    {
        tDerived::fEach([&](auto i) EKR_MATH_INLINE_LAMBDA { v.template fAt<i>() += s; });
        return v;
    }
    friend EKR_MATH_INLINE constexpr tDerived operator-(tDerived v, t s) noexcept
    {
        tDerived::fEach([&](auto i) EKR_MATH_INLINE_LAMBDA { v.template fAt<i>() -= s; });
        return v;
    }
    // Floats flip the sign bit (0 becomes -0); unsigned components wrap.
    friend EKR_MATH_INLINE constexpr tDerived operator-(tDerived v) noexcept
    {
        tDerived::fEach([&](auto i) EKR_MATH_INLINE_LAMBDA { v.template fAt<i>() = -v.template fAt<i>(); });
        return v;
    }

    // (x·x', y·y', ...)
    EKR_MATH_INLINE constexpr tDerived fComponentProduct(const tDerived& u) const noexcept
    {
        tDerived r = fSelf();
        fEach([&](auto i) EKR_MATH_INLINE_LAMBDA { r.template fAt<i>() *= u.template fAt<i>(); });
        return r;
    }

    // Sum of the component products, left to right, in the element type.
    EKR_MATH_INLINE constexpr t fDot(const tDerived& u) const noexcept
    {
        t sum = fAt<0>() * u.template fAt<0>();
        Detail::fUnroll<N - 1>([&](auto i) EKR_MATH_INLINE_LAMBDA
                               { sum += fAt<i + 1>() * u.template fAt<i + 1>(); });
        return sum;
    }

    // Integers: exactly equal. Floats: a <= b + tolerance and a >= b - tolerance per component.
    EKR_MATH_INLINE constexpr bool fEqual(const tDerived& u, f32 tolerance) const noexcept
    {
        bool equal = true;
        fEach(
            [&](auto i) EKR_MATH_INLINE_LAMBDA
            {
                if constexpr (cIsFloat<t>)
                    equal = equal && fWithin(fAt<i>(), u.template fAt<i>(), tolerance);
                else
                    equal = equal && fAt<i>() == u.template fAt<i>();
            });
        return equal;
    }

    // Tolerant comparison (1e-5) for floats: u lies in [v - 1e-5, v + 1e-5]; exact for integers.
    friend EKR_MATH_INLINE constexpr bool operator==(const tDerived& v, const tDerived& u) noexcept
    {
        return u.fEqual(v, cEqualityTolerance);
    }
    friend EKR_MATH_INLINE constexpr bool operator!=(const tDerived& v, const tDerived& u) noexcept
    {
        return !(v == u);
    }

    // Lengths ---------------------------------------------------------------------------------

    EKR_MATH_INLINE constexpr t fLengthSquared() const noexcept { return fDot(fSelf()); }
    EKR_MATH_INLINE t fLength() const noexcept { return fSqrtSingle(fLengthSquared()); }
    EKR_MATH_INLINE constexpr t fDistanceSquared(const tDerived& u) const noexcept
    {
        return (fSelf() - u).fLengthSquared();
    }
    EKR_MATH_INLINE t fDistance(const tDerived& u) const noexcept { return (fSelf() - u).fLength(); }

    // Divides by the length without a test: a zero float vector becomes NaN, a zero integer
    // vector must not be passed. Integer vectors divide by the truncated length.
    EKR_MATH_INLINE tDerived& fNormalize() noexcept { return *this /= fLength(); }
    EKR_MATH_INLINE tDerived& fNormalize(t& outLength) noexcept
    {
        outLength = fLength();
        return *this /= outLength;
    }
    // A near-zero vector is left unchanged (or replaced by the fallback).
    EKR_MATH_INLINE tDerived& fNormalizeSafe() noexcept
    {
        t length;
        return fNormalizeSafe(length);
    }
    EKR_MATH_INLINE tDerived& fNormalizeSafe(t& outLength) noexcept
    {
        outLength = fLength();
        if (!fIsNearZero(outLength))
            *this /= outLength;
        return fSelf();
    }
    EKR_MATH_INLINE tDerived& fNormalizeSafe(const tDerived& fallback) noexcept
    {
        t length;
        return fNormalizeSafe(fallback, length);
    }
    EKR_MATH_INLINE tDerived& fNormalizeSafe(const tDerived& fallback, t& outLength) noexcept
    {
        outLength = fLength();
        if (fIsNearZero(outLength))
            fSelf() = fallback;
        else
            *this /= outLength;
        return fSelf();
    }
    // A near-zero vector is only multiplied, not resized.
    EKR_MATH_INLINE tDerived& fSetLength(t length) noexcept
    {
        fNormalizeSafe();
        return *this *= length;
    }

    // Scales the vector down to length `maximum` when it is longer; a near-zero maximum changes
    // nothing. Integer vectors scale exactly (c · maximum / length, truncated toward zero).
    EKR_MATH_INLINE tDerived& fClampLength(t maximum) noexcept
    {
        if (fIsNearZero(maximum))
            return fSelf();
        const t length = fLength();
        if (!(maximum < length))
            return fSelf();
        if constexpr (cIsFloat<t>)
        {
            return *this *= maximum / length;
        }
        else
        {
            using tWide = std::conditional_t<std::is_signed_v<t>, s64, u64>;
            fEach(
                [&](auto i) EKR_MATH_INLINE_LAMBDA
                {
                    fAt<i>() = static_cast<t>(static_cast<tWide>(fAt<i>()) * static_cast<tWide>(maximum) /
                                              static_cast<tWide>(length));
                });
            return fSelf();
        }
    }

    // Tests -----------------------------------------------------------------------------------

    // Every component within [-epsilon, +epsilon]; integers: every component 0.
    EKR_MATH_INLINE constexpr bool fIsZero(f32 epsilon) const noexcept
    {
        bool zero = true;
        fEach([&](auto i) EKR_MATH_INLINE_LAMBDA { zero = zero && fIsComponentZero(fAt<i>(), epsilon); });
        return zero;
    }
    EKR_MATH_INLINE constexpr bool fHasZeroComponent(f32 epsilon) const noexcept
    {
        bool zero = false;
        fEach([&](auto i) EKR_MATH_INLINE_LAMBDA { zero = zero || fIsComponentZero(fAt<i>(), epsilon); });
        return zero;
    }
    EKR_MATH_INLINE bool fIsNan() const noexcept
    {
        bool nan = false;
        if constexpr (cIsFloat<t>)
            fEach([&](auto i) EKR_MATH_INLINE_LAMBDA { nan = nan || std::isnan(fAt<i>()); });
        return nan;
    }

    // Component extremes: the scan starts at x and a later component replaces the choice only
    // when strictly greater (smaller), so the lowest index wins ties.
    EKR_MATH_INLINE constexpr int fMaxComponentIndex() const noexcept
    {
        return fExtremeIndex([](t c) EKR_MATH_INLINE_LAMBDA { return c; },
                             [](t a, t b) EKR_MATH_INLINE_LAMBDA { return a > b; });
    }
    EKR_MATH_INLINE constexpr int fMinComponentIndex() const noexcept
    {
        return fExtremeIndex([](t c) EKR_MATH_INLINE_LAMBDA { return c; },
                             [](t a, t b) EKR_MATH_INLINE_LAMBDA { return a < b; });
    }
    EKR_MATH_INLINE constexpr int fMaxAbsComponentIndex() const noexcept
    {
        return fExtremeIndex([](t c) EKR_MATH_INLINE_LAMBDA { return fAbs(c); },
                             [](t a, t b) EKR_MATH_INLINE_LAMBDA { return a > b; });
    }
    EKR_MATH_INLINE constexpr int fMinAbsComponentIndex() const noexcept
    {
        return fExtremeIndex([](t c) EKR_MATH_INLINE_LAMBDA { return fAbs(c); },
                             [](t a, t b) EKR_MATH_INLINE_LAMBDA { return a < b; });
    }
    EKR_MATH_INLINE constexpr int fMaxAbsComponentIndex(t& outValue) const noexcept
    {
        const int index = fMaxAbsComponentIndex();
        outValue = fAbs((*this)[index]);
        return index;
    }
    EKR_MATH_INLINE constexpr int fMinAbsComponentIndex(t& outValue) const noexcept
    {
        const int index = fMinAbsComponentIndex();
        outValue = fAbs((*this)[index]);
        return index;
    }
    EKR_MATH_INLINE constexpr t fMaxComponent() const noexcept { return (*this)[fMaxComponentIndex()]; }
    EKR_MATH_INLINE constexpr t fMinComponent() const noexcept { return (*this)[fMinComponentIndex()]; }
    EKR_MATH_INLINE constexpr t fMaxAbsComponent() const noexcept
    {
        return fAbs((*this)[fMaxAbsComponentIndex()]);
    }
    EKR_MATH_INLINE constexpr t fMinAbsComponent() const noexcept
    {
        return fAbs((*this)[fMinAbsComponentIndex()]);
    }

    // 1 / c per component; a zero component gives the library's infinity 1e10 (the largest value
    // of the type for integers, where 1 / c is taken in single precision and truncated).
    EKR_MATH_INLINE constexpr tDerived fReciprocal() const noexcept
    {
        tDerived r = fSelf();
        fEach(
            [&](auto i) EKR_MATH_INLINE_LAMBDA
            {
                t& c = r.template fAt<i>();
                if constexpr (cIsFloat<t>)
                    c = c != t(0) ? t(1) / c : static_cast<t>(cInfinity);
                else
                    c = c != t(0) ? static_cast<t>(1.f / static_cast<f32>(c)) : std::numeric_limits<t>::max();
            });
        return r;
    }

private:
    static constexpr bool fIsComponentZero(t c, f32 epsilon) noexcept
    {
        if constexpr (cIsFloat<t>)
            return fWithin(c, t(0), epsilon);
        else
            return c == t(0);
    }

    template <class tKey, class tBetter>
    EKR_MATH_INLINE constexpr int fExtremeIndex(tKey key, tBetter better) const noexcept
    {
        int index = 0;
        t best = key(fAt<0>());
        Detail::fUnroll<N - 1>(
            [&](auto i) EKR_MATH_INLINE_LAMBDA
            {
                const t value = key(fAt<i + 1>());
                if (better(value, best))
                {
                    best = value;
                    index = i + 1;
                }
            });
        return index;
    }
};

template <class t>
struct tVector1 : tVectorOps<tVector1<t>, t, 1>
{
    t x;

    tVector1() = default;
    EKR_MATH_INLINE constexpr explicit tVector1(t x_) noexcept : x(x_) {}
};

template <class t>
struct tVector2 : tVectorOps<tVector2<t>, t, 2>
{
    t x, y;

    tVector2() = default;
    EKR_MATH_INLINE constexpr tVector2(t x_, t y_) noexcept : x(x_), y(y_) {}
    EKR_MATH_INLINE constexpr explicit tVector2(t value) noexcept : x(value), y(value) {}

    // atan2(y, x) in single precision, moved into [0, 2π).
    EKR_MATH_INLINE f32 fAngle() const noexcept
    {
        f32 angle = std::atan2(static_cast<f32>(y), static_cast<f32>(x));
        if (angle < 0.f)
            angle += c2Pi;
        return angle;
    }
};

template <class t>
struct tVector3 : tVectorOps<tVector3<t>, t, 3>
{
    t x, y, z;

    static const tVector3 cZeroVector;
    static const tVector3 cOnesVector;
    static const tVector3 cXAxis;
    static const tVector3 cYAxis;
    static const tVector3 cZAxis;

    tVector3() = default;
    EKR_MATH_INLINE constexpr tVector3(t x_, t y_, t z_) noexcept : x(x_), y(y_), z(z_) {}
    EKR_MATH_INLINE constexpr explicit tVector3(t value) noexcept : x(value), y(value), z(value) {}
    EKR_MATH_INLINE constexpr tVector3(const tVector2<t>& xy, t z_) noexcept : x(xy.x), y(xy.y), z(z_) {}

    // A vector made on its own comes from the pool "FAST_VEC_TYPE" of its type, made with one
    // page of 256 vectors on first use; the pool takes no lock. Defined for f32, f64, s32, u32.
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t, void* where) noexcept { return where; }
    static void operator delete(void* vector, std::size_t size) noexcept;
    static tObjectPool& fPool() noexcept;

    EKR_MATH_INLINE constexpr tVector3 fCross(const tVector3& u) const noexcept
    {
        return tVector3(y * u.z - z * u.y, z * u.x - x * u.z, x * u.y - y * u.x);
    }

    // The unit axis of the smallest-magnitude component crossed with this vector and divided by
    // the length: a vector perpendicular to this one. A zero vector is not guarded.
    EKR_MATH_INLINE tVector3 fPerpendicular() const noexcept
    {
        tVector3 axis = cZeroVector;
        axis[this->fMinAbsComponentIndex()] = t(1);
        const tVector3 r = fCross(axis);
        return r / r.fLength();
    }

    // Projection of this vector onto `onto`: onto · f with f = (onto · this) / (onto · onto).
    EKR_MATH_INLINE constexpr t fProjectionFactor(const tVector3& onto) const noexcept
    {
        return onto.fDot(*this) / onto.fDot(onto);
    }
    EKR_MATH_INLINE constexpr tVector3 fProjectOnto(const tVector3& onto) const noexcept
    {
        return onto * fProjectionFactor(onto);
    }
    EKR_MATH_INLINE constexpr tVector3 fProjectOntoClamped(const tVector3& onto, t lo, t hi) const noexcept
    {
        return onto * fClamp(fProjectionFactor(onto), lo, hi);
    }

    EKR_MATH_INLINE constexpr tVector2<t> fXZ() const noexcept { return tVector2<t>(x, z); }
    EKR_MATH_INLINE constexpr tVector2<t> fYZ() const noexcept { return tVector2<t>(y, z); }
    EKR_MATH_INLINE constexpr t fXZLengthSquared() const noexcept { return x * x + z * z; }
    EKR_MATH_INLINE t fXZLength() const noexcept { return fSqrtSingle(fXZLengthSquared()); }
    EKR_MATH_INLINE constexpr t fXZDistanceSquared(const tVector3& u) const noexcept
    {
        return (*this - u).fXZLengthSquared();
    }
    EKR_MATH_INLINE t fXZDistance(const tVector3& u) const noexcept { return (*this - u).fXZLength(); }

    // atan2(x, z) in single precision: (0, 0, 1) is heading 0, (1, 0, 0) is π/2.
    EKR_MATH_INLINE f32 fXZHeading() const noexcept
    {
        return std::atan2(static_cast<f32>(x), static_cast<f32>(z));
    }
    EKR_MATH_INLINE tVector3& fFromXZHeading(f32 angle) noexcept
    {
        x = static_cast<t>(std::sin(angle));
        y = t(0);
        z = static_cast<t>(std::cos(angle));
        return *this;
    }
    EKR_MATH_INLINE constexpr tVector3& fProjectXZ() noexcept
    {
        y = t(0);
        return *this;
    }
    // The horizontal direction; a vector with no horizontal length becomes the Z axis.
    EKR_MATH_INLINE tVector3& fXZNormalize() noexcept
    {
        y = t(0);
        return this->fNormalizeSafe(cZAxis);
    }
};

template <class t>
constexpr tVector3<t> tVector3<t>::cZeroVector{t(0), t(0), t(0)};
template <class t>
constexpr tVector3<t> tVector3<t>::cOnesVector{t(1), t(1), t(1)};
template <class t>
constexpr tVector3<t> tVector3<t>::cXAxis{t(1), t(0), t(0)};
template <class t>
constexpr tVector3<t> tVector3<t>::cYAxis{t(0), t(1), t(0)};
template <class t>
constexpr tVector3<t> tVector3<t>::cZAxis{t(0), t(0), t(1)};

template <class t>
struct tVector4 : tVectorOps<tVector4<t>, t, 4>
{
    t x, y, z, w;

    tVector4() = default;
    EKR_MATH_INLINE constexpr tVector4(t x_, t y_, t z_, t w_) noexcept : x(x_), y(y_), z(z_), w(w_) {}
    EKR_MATH_INLINE constexpr explicit tVector4(t value) noexcept : x(value), y(value), z(value), w(value) {}
    EKR_MATH_INLINE constexpr tVector4(const tVector3<t>& xyz, t w_) noexcept
        : x(xyz.x), y(xyz.y), z(xyz.z), w(w_)
    {
    }

    // (x / w, y / w, z / w, 1) without a test for w = 0.
    EKR_MATH_INLINE constexpr tVector4 fDivideByW() const noexcept
    {
        return tVector4(x / w, y / w, z / w, t(1));
    }
};

// a + (b - a) · fraction per component; the fraction is not limited.
template <class tVec>
requires requires
{
    tVec::cCount;
}
EKR_MATH_INLINE constexpr tVec fLerp(const tVec& a, const tVec& b, typename tVec::tElement fraction) noexcept
{
    return a + (b - a) * fraction;
}

using tVec1f = tVector1<f32>;
using tVec2f = tVector2<f32>;
using tVec3f = tVector3<f32>;
using tVec4f = tVector4<f32>;
using tVec1u = tVector1<u32>;
using tVec2u = tVector2<u32>;
using tVec3u = tVector3<u32>;
using tVec4u = tVector4<u32>;
using tVec1i = tVector1<s32>;
using tVec2i = tVector2<s32>;
using tVec3i = tVector3<s32>;
using tVec4i = tVector4<s32>;
using tVec1d = tVector1<f64>;
using tVec2d = tVector2<f64>;
using tVec3d = tVector3<f64>;
using tVec4d = tVector4<f64>;

// Stored layouts: the components in order, no padding, no alignment beyond the element's.
namespace Detail
{
template <template <class> class tVec, class t, int N>
constexpr bool fIsStoredVector()
{
    using V = tVec<t>;
    return std::is_standard_layout_v<V> && std::is_trivially_copyable_v<V> && sizeof(V) == N * sizeof(t) &&
           alignof(V) == alignof(t);
}
} // namespace Detail
static_assert(Detail::fIsStoredVector<tVector1, f32, 1>() && Detail::fIsStoredVector<tVector1, f64, 1>());
static_assert(Detail::fIsStoredVector<tVector1, s32, 1>() && Detail::fIsStoredVector<tVector1, u32, 1>());
static_assert(Detail::fIsStoredVector<tVector2, f32, 2>() && Detail::fIsStoredVector<tVector2, f64, 2>());
static_assert(Detail::fIsStoredVector<tVector2, s32, 2>() && Detail::fIsStoredVector<tVector2, u32, 2>());
static_assert(Detail::fIsStoredVector<tVector2, u16, 2>() && Detail::fIsStoredVector<tVector2, u8, 2>());
static_assert(Detail::fIsStoredVector<tVector3, f32, 3>() && Detail::fIsStoredVector<tVector3, f64, 3>());
static_assert(Detail::fIsStoredVector<tVector3, s32, 3>() && Detail::fIsStoredVector<tVector3, u32, 3>());
static_assert(Detail::fIsStoredVector<tVector3, u16, 3>() && Detail::fIsStoredVector<tVector3, u8, 3>());
static_assert(Detail::fIsStoredVector<tVector4, f32, 4>() && Detail::fIsStoredVector<tVector4, f64, 4>());
static_assert(Detail::fIsStoredVector<tVector4, s32, 4>() && Detail::fIsStoredVector<tVector4, u32, 4>());
static_assert(Detail::fIsStoredVector<tVector4, u16, 4>());
static_assert(offsetof(tVec4f, x) == 0 && offsetof(tVec4f, y) == 4 && offsetof(tVec4f, z) == 8 &&
              offsetof(tVec4f, w) == 12);
static_assert(offsetof(tVec3f, x) == 0 && offsetof(tVec3f, y) == 4 && offsetof(tVec3f, z) == 8);
static_assert(offsetof(tVec2f, x) == 0 && offsetof(tVec2f, y) == 4);
static_assert(offsetof(tVec4d, x) == 0 && offsetof(tVec4d, y) == 8 && offsetof(tVec4d, z) == 16 &&
              offsetof(tVec4d, w) == 24);
static_assert(offsetof(tVec3d, x) == 0 && offsetof(tVec3d, y) == 8 && offsetof(tVec3d, z) == 16);
} // namespace Ekr::Math

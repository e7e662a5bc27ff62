#pragma once

// Rotations that are interpolated, stored in animation data or composed. The scalar part is last:
// the rotation by θ about the unit axis a is (a · sin(θ/2), cos(θ/2)). Unlike vector lengths, the
// quaternion length is taken in the element type's own precision.

#include "engine/math/tAxisAngle.hpp"
#include "engine/math/tMatrix3.hpp"

namespace Ekr::Math
{
template <class t>
struct tQuaternion
{
    t x, y, z, w;

    static const tQuaternion cIdentity;

    tQuaternion() = default;
    constexpr tQuaternion(t x_, t y_, t z_, t w_) noexcept : x(x_), y(y_), z(z_), w(w_) {}
    // The axis is not normalised.
    explicit tQuaternion(const tAxisAngle<t>& axisAngle) noexcept
    {
        fFromAxisAngle(axisAngle.mAxis, axisAngle.mAngle);
    }
    // From the 3x3 part of a rotation matrix.
    explicit tQuaternion(const tMatrix3<t>& m) noexcept { fFromMatrix(m); }

    constexpr tVector3<t> fVector() const noexcept { return tVector3<t>(x, y, z); }

    // Conversions --------------------------------------------------------------------------------

    // Writes the rotation of a unit quaternion into the 3x3 part (the translation is untouched).
    void fToMatrix(tMatrix3<t>& m) const noexcept;
    // The trace method; the result is a unit quaternion only for a pure rotation and is not
    // normalised. Square roots are taken in the element type's precision.
    tQuaternion& fFromMatrix(const tMatrix3<t>& m) noexcept;
    tQuaternion& fFromAxisAngle(const tVector3<t>& axis, t angle) noexcept;
    // Rotation from Euler angles (x, y, z).
    tQuaternion& fFromEuler(t ax, t ay, t az) noexcept;
    // The axis is the vector part normalised (kept as it is when its length is near zero); the
    // angle is 2 atan2(length, w).
    tAxisAngle<t> fToAxisAngle() const noexcept;

    // Algebra ----------------------------------------------------------------------------------

    // 2(q · v) q + (w² − q · q) v + 2w (q × v): v rotated for a unit quaternion (a non-unit one
    // also scales by its squared length).
    constexpr tVector3<t> fRotate(const tVector3<t>& v) const noexcept
    {
        const tVector3<t> q = fVector();
        return q * (t(2) * q.fDot(v)) + v * (w * w - q.fDot(q)) + q.fCross(v) * (t(2) * w);
    }
    constexpr tQuaternion fConjugate() const noexcept { return tQuaternion(-x, -y, -z, w); }
    // The conjugate over the squared length; no test for zero.
    constexpr tQuaternion fInverse() const noexcept { return fConjugate() / fDot(*this); }
    constexpr t fDot(const tQuaternion& q) const noexcept { return x * q.x + y * q.y + z * q.z + w * q.w; }
    t fLength() const noexcept { return std::sqrt(fDot(*this)); }
    tQuaternion& fNormalize() noexcept { return *this = *this / fLength(); }
    // A length within 1e-6 of zero leaves the quaternion unchanged (or makes it the fallback).
    tQuaternion& fNormalizeSafe() noexcept { return fNormalizeSafe(*this); }
    tQuaternion& fNormalizeSafe(const tQuaternion& fallback) noexcept
    {
        const t length = fLength();
        return *this = fIsNearZero(length) ? fallback : *this / length;
    }
    // True when the other rotation lies in the opposite hemisphere (negative 4D dot product).
    constexpr bool fIsOppositeHemisphere(const tQuaternion& q) const noexcept { return fDot(q) < t(0); }

    friend constexpr tQuaternion operator+(const tQuaternion& a, const tQuaternion& b) noexcept
    {
        return tQuaternion(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
    }
    friend constexpr tQuaternion operator-(const tQuaternion& a, const tQuaternion& b) noexcept
    {
        return tQuaternion(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
    }
    friend constexpr tQuaternion operator*(const tQuaternion& q, t s) noexcept
    {
        return tQuaternion(q.x * s, q.y * s, q.z * s, q.w * s);
    }
    // The Hamilton product: the rotation b followed by the rotation a (a on the left).
    friend constexpr tQuaternion operator*(const tQuaternion& a, const tQuaternion& b) noexcept
    {
        return tQuaternion(
            a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
    }
    friend constexpr tQuaternion operator/(const tQuaternion& q, t s) noexcept
    {
        return tQuaternion(q.x / s, q.y / s, q.z / s, q.w / s);
    }
    // All four sign bits flipped.
    friend constexpr tQuaternion operator-(const tQuaternion& q) noexcept
    {
        return tQuaternion(-q.x, -q.y, -q.z, -q.w);
    }
    // Tolerant (1e-5) per component, as for vectors.
    friend constexpr bool operator==(const tQuaternion& a, const tQuaternion& b) noexcept
    {
        return fWithin(b.x, a.x, cEqualityTolerance) && fWithin(b.y, a.y, cEqualityTolerance) &&
               fWithin(b.z, a.z, cEqualityTolerance) && fWithin(b.w, a.w, cEqualityTolerance);
    }
    friend constexpr bool operator!=(const tQuaternion& a, const tQuaternion& b) noexcept
    {
        return !(a == b);
    }

    // Interpolation ----------------------------------------------------------------------------

    // Along the shorter arc between two unit quaternions; nearly equal rotations (cosine of the
    // half angle ≥ 0.99) are blended linearly and renormalised. The single-precision instance
    // takes its arc cosine, sines and square root in double precision, rounding each result.
    static tQuaternion fSlerp(const tQuaternion& q0, const tQuaternion& q1, t fraction) noexcept;
    // a + fraction · (b − a) normalised; a near-zero result gives the fallback.
    static tQuaternion fNLerp(const tQuaternion& a, const tQuaternion& b, t fraction,
                              const tQuaternion& fallback) noexcept;
};

template <class t>
constexpr tQuaternion<t> tQuaternion<t>::cIdentity{t(0), t(0), t(0), t(1)};

// a + (b − a) · fraction per component, not renormalised.
template <class t>
constexpr tQuaternion<t> fLerp(const tQuaternion<t>& a, const tQuaternion<t>& b, t fraction) noexcept
{
    return a + (b - a) * fraction;
}

using tQuatf = tQuaternion<f32>;
using tQuatd = tQuaternion<f64>;

static_assert(std::is_standard_layout_v<tQuatf> && std::is_trivially_copyable_v<tQuatf>);
static_assert(sizeof(tQuatf) == 16 && alignof(tQuatf) == 4 && sizeof(tQuatd) == 32);
static_assert(offsetof(tQuatf, x) == 0 && offsetof(tQuatf, y) == 4 && offsetof(tQuatf, z) == 8 &&
              offsetof(tQuatf, w) == 12);
static_assert(offsetof(tQuatd, y) == 8 && offsetof(tQuatd, z) == 16 && offsetof(tQuatd, w) == 24);
} // namespace Ekr::Math

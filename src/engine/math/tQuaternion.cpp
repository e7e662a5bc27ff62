/*
 * Converts quaternions to and from matrices, axis and angle, and Euler angles, and interpolates
 * between two of them. The fFrom functions overwrite all four components and return the object
 * itself. fFromMatrix undoes fToMatrix up to sign, since q and -q give the same matrix.
 */
#include "engine/math/tQuaternion.hpp"

namespace Ekr::Math
{
// The matrix acts on column vectors: (0, 0, 0.7071, 0.7071), a quarter turn about Z, gives the
// rows (0, -1, 0) and (1, 0, 0), which take X to Y.
template <class t>
void tQuaternion<t>::fToMatrix(tMatrix3<t>& m) const noexcept
{
    m.mRow0.x = t(1) - t(2) * y * y - t(2) * z * z;
    m.mRow0.y = t(2) * x * y - t(2) * w * z;
    m.mRow0.z = t(2) * x * z + t(2) * w * y;
    m.mRow1.x = t(2) * x * y + t(2) * w * z;
    m.mRow1.y = t(1) - t(2) * x * x - t(2) * z * z;
    m.mRow1.z = t(2) * y * z - t(2) * w * x;
    m.mRow2.x = t(2) * x * z - t(2) * w * y;
    m.mRow2.y = t(2) * y * z + t(2) * w * x;
    m.mRow2.z = t(1) - t(2) * x * x - t(2) * y * y;
}

template <class t>
tQuaternion<t>& tQuaternion<t>::fFromMatrix(const tMatrix3<t>& m) noexcept
{
    const t m00 = m.mRow0.x, m01 = m.mRow0.y, m02 = m.mRow0.z;
    const t m10 = m.mRow1.x, m11 = m.mRow1.y, m12 = m.mRow1.z;
    const t m20 = m.mRow2.x, m21 = m.mRow2.y, m22 = m.mRow2.z;

    const t trace = m00 + m11 + m22;
    // For a rotation, trace + 1 is 4w², so s is 2w and at least 1 here; m21 - m12 is 4wx, which f
    // = 1 / (4w) turns into x.
    if (trace >= t(0))
    {
        const t s = std::sqrt(trace + t(1));
        const t f = t(0.5) / s;
        w = s / t(2);
        x = (m21 - m12) * f;
        y = (m02 - m20) * f;
        z = (m10 - m01) * f;
        return *this;
    }

    // The largest diagonal element picks the branch; ties keep the lower index.
    int i = m11 > m00 ? 1 : 0;
    if (m22 > (i == 1 ? m11 : m00))
        i = 2;

    // With a negative trace w is below 0.5, so the largest of x, y and z becomes the divisor
    // instead. For a rotation it exceeds 0.5, which keeps s above 1; w may come out negative.
    if (i == 0)
    {
        const t s = std::sqrt(m00 - m11 - m22 + t(1));
        const t f = t(0.5) / s;
        x = s / t(2);
        y = (m01 + m10) * f;
        z = (m20 + m02) * f;
        w = (m21 - m12) * f;
    }
    else if (i == 1)
    {
        const t s = std::sqrt(m11 - m22 - m00 + t(1));
        const t f = t(0.5) / s;
        y = s / t(2);
        x = (m01 + m10) * f;
        z = (m21 + m12) * f;
        w = (m02 - m20) * f;
    }
    else
    {
        const t s = std::sqrt(m22 - m00 - m11 + t(1));
        const t f = t(0.5) / s;
        z = s / t(2);
        x = (m20 + m02) * f;
        y = (m21 + m12) * f;
        w = (m10 - m01) * f;
    }
    return *this;
}

template <class t>
tQuaternion<t>& tQuaternion<t>::fFromAxisAngle(const tVector3<t>& axis, t angle) noexcept
{
    const t half = angle / t(2);
    const t s = std::sin(half);
    x = axis.x * s;
    y = axis.y * s;
    z = axis.z * s;
    w = std::cos(half);
    return *this;
}

// The result is the product qY * qZ * qX: the turn about X comes first, then Z, then Y. Angles of
// 90°, 90° and 0 give (0.5, 0.5, -0.5, 0.5).
template <class t>
tQuaternion<t>& tQuaternion<t>::fFromEuler(t ax, t ay, t az) noexcept
{
    const t cx = std::cos(ax / t(2)), sx = std::sin(ax / t(2));
    const t cy = std::cos(ay / t(2)), sy = std::sin(ay / t(2));
    const t cz = std::cos(az / t(2)), sz = std::sin(az / t(2));
    x = sx * cy * cz + cx * sy * sz;
    y = cx * sy * cz + sx * cy * sz;
    z = cx * cy * sz - sx * sy * cz;
    w = cx * cy * cz - sx * sy * sz;
    return *this;
}

template <class t>
tAxisAngle<t> tQuaternion<t>::fToAxisAngle() const noexcept
{
    tAxisAngle<t> result;
    result.mAxis = fVector();
    t length;
    result.mAxis.fNormalizeSafe(length);
    // The length is not negative, so the angle lies between 0 and 2π.
    result.mAngle = t(2) * std::atan2(length, w);
    return result;
}

template <class t>
tQuaternion<t> tQuaternion<t>::fSlerp(const tQuaternion& q0, const tQuaternion& q1, t fraction) noexcept
{
    tQuaternion end = q1;
    t cosine = q0.fDot(q1);
    if (cosine < t(0))
    {
        end = -end;
        cosine = -cosine;
    }

    if (cosine < static_cast<t>(0.99f))
    {
        cosine = fClamp(cosine, t(-1), t(1));
        const t theta = static_cast<t>(std::acos(static_cast<f64>(cosine)));
        const t sine = static_cast<t>(std::sin(static_cast<f64>(theta)));
        const t wa = static_cast<t>(std::sin(static_cast<f64>((t(1) - fraction) * theta)));
        const t wb = static_cast<t>(std::sin(static_cast<f64>(theta * fraction)));
        // The cosine is below 0.99 here, so the divisor stays above 0.14.
        return (q0 * wa + end * wb) / sine;
    }

    // The chord runs inside the unit sphere: at a cosine of 0.99 its midpoint has length 0.9975,
    // hence the rescale.
    const tQuaternion blend = q0 + (end - q0) * fraction;
    const t length = static_cast<t>(std::sqrt(static_cast<f64>(blend.fDot(blend))));
    return fIsNearZero(length) ? cIdentity : blend / length;
}

// Unlike fSlerp, b is not negated when it lies in the opposite hemisphere, so a caller who wants
// the shorter arc has to do that first.
template <class t>
tQuaternion<t> tQuaternion<t>::fNLerp(const tQuaternion& a, const tQuaternion& b, t fraction,
                                      const tQuaternion& fallback) noexcept
{
    tQuaternion blend = a + (b - a) * fraction;
    return blend.fNormalizeSafe(fallback);
}

// The members above are defined in a source file, so other units can link them just for these two
// element types.
template struct tQuaternion<f32>;
template struct tQuaternion<f64>;
} // namespace Ekr::Math

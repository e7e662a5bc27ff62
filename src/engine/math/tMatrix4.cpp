#include "engine/math/tMatrix4.hpp"

namespace Ekr::Math
{
template <class t>
t tMatrix4<t>::fDeterminant() const noexcept
{
    const tVector4<t>& a = mRow0;
    const tVector4<t>& b = mRow1;
    const tVector4<t>& c = mRow2;
    const tVector4<t>& d = mRow3;
    // 2x2 minors of rows 2 and 3, shared by the four 3x3 minors of row 0.
    const t zw = c.z * d.w - c.w * d.z;
    const t yw = c.y * d.w - c.w * d.y;
    const t yz = c.y * d.z - c.z * d.y;
    const t xw = c.x * d.w - c.w * d.x;
    const t xz = c.x * d.z - c.z * d.x;
    const t xy = c.x * d.y - c.y * d.x;
    return a.x * (b.y * zw - b.z * yw + b.w * yz) - a.y * (b.x * zw - b.z * xw + b.w * xz) +
           a.z * (b.x * yw - b.y * xw + b.w * xy) - a.w * (b.x * yz - b.y * xz + b.z * xy);
}

template <class t>
tMatrix4<t> tMatrix4<t>::fInverse() const noexcept
{
    const tVector4<t>& a = mRow0;
    const tVector4<t>& b = mRow1;
    const tVector4<t>& c = mRow2;
    const tVector4<t>& d = mRow3;
    // The six 2x2 minors of rows 0 and 1 and their complements in rows 2 and 3.
    const t s0 = a.x * b.y - b.x * a.y;
    const t s1 = a.x * b.z - b.x * a.z;
    const t s2 = a.x * b.w - b.x * a.w;
    const t s3 = a.y * b.z - b.y * a.z;
    const t s4 = a.y * b.w - b.y * a.w;
    const t s5 = a.z * b.w - b.z * a.w;
    const t c5 = c.z * d.w - d.z * c.w;
    const t c4 = c.y * d.w - d.y * c.w;
    const t c3 = c.y * d.z - d.y * c.z;
    const t c2 = c.x * d.w - d.x * c.w;
    const t c1 = c.x * d.z - d.x * c.z;
    const t c0 = c.x * d.y - d.x * c.y;

    const t det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    if (fAbs(det) <= static_cast<t>(1e-4f))
    {
        tMatrix4 zero(t(0));
        zero.mRow3.w = t(1);
        return zero;
    }

    const t inv = t(1) / det;
    return tMatrix4((b.y * c5 - b.z * c4 + b.w * c3) * inv, (-a.y * c5 + a.z * c4 - a.w * c3) * inv,
                    (d.y * s5 - d.z * s4 + d.w * s3) * inv, (-c.y * s5 + c.z * s4 - c.w * s3) * inv,
                    (-b.x * c5 + b.z * c2 - b.w * c1) * inv, (a.x * c5 - a.z * c2 + a.w * c1) * inv,
                    (-d.x * s5 + d.z * s2 - d.w * s1) * inv, (c.x * s5 - c.z * s2 + c.w * s1) * inv,
                    (b.x * c4 - b.y * c2 + b.w * c0) * inv, (-a.x * c4 + a.y * c2 - a.w * c0) * inv,
                    (d.x * s4 - d.y * s2 + d.w * s0) * inv, (-c.x * s4 + c.y * s2 - c.w * s0) * inv,
                    (-b.x * c3 + b.y * c1 - b.z * c0) * inv, (a.x * c3 - a.y * c1 + a.z * c0) * inv,
                    (-d.x * s3 + d.y * s1 - d.z * s0) * inv, (c.x * s3 - c.y * s1 + c.z * s0) * inv);
}

template struct tMatrix4<f32>;
template struct tMatrix4<f64>;
} // namespace Ekr::Math

/*
 * Converts between rotations and Euler angles with two sets of formulas, one for orders that
 * repeat the first axis and one for the others. tEulerOrder turns the order code into axis
 * indices, through which the formulas address the matrix. Quaternions take the way through the
 * matrix in both directions, and clamping is a round trip through the angles.
 */
#include "engine/math/EulerAngles.hpp"

#include <algorithm>
#include <cmath>

namespace Ekr::Math
{
namespace
{
struct tEulerOrder
{
    int i, j, k;
    bool repeated;
    bool odd;

    explicit tEulerOrder(u32 code) noexcept
        : i(static_cast<int>((code >> 2) & 3u) % 3), repeated((code & 1u) != 0), odd((code & 2u) != 0)
    {
        // Even orders continue cyclically from i, odd ones swap the other two axes. Code 6 gives i
        // = 1 and odd, so j = 0 and k = 2: YXZ. In a repeating order k is the axis left out of the
        // name.
        j = (i + 1 + (odd ? 1 : 0)) % 3;
        k = (i + 2 - (odd ? 1 : 0)) % 3;
    }
};

f32 fSign(f32 x) noexcept
{
    return x > 0.f ? 1.f : (x < 0.f ? -1.f : 0.f);
}
} // namespace

// The published scheme works on a matrix M for column vectors; the engine's rotation part R is
// its transpose, R[r][c] = M[c][r].
tMat3f fMatrixFromEuler(const tVec3f& angles, u32 order) noexcept
{
    const tEulerOrder o(order);
    const f32 sign = o.odd ? -1.f : 1.f;
    // Swapping two axes reverses the sense of rotation, so odd orders negate the angles;
    // fEulerFromMatrix negates its result to match.
    const f32 a = angles.x * sign, b = angles.y * sign, c = angles.z * sign;
    const f32 ci = std::cos(a), si = std::sin(a);
    const f32 cj = std::cos(b), sj = std::sin(b);
    const f32 ch = std::cos(c), sh = std::sin(c);
    const f32 cc = ci * ch, cs = ci * sh, sc = si * ch, ss = si * sh;

    tMat3f r(0.f);
    auto M = [&r](int row, int column) -> f32& { return r(column, row); };
    const int i = o.i, j = o.j, k = o.k;
    if (o.repeated)
    {
        M(i, i) = cj;
        M(i, j) = sj * si;
        M(i, k) = sj * ci;
        M(j, i) = sj * sh;
        M(j, j) = cc - cj * ss;
        M(j, k) = -cj * cs - sc;
        M(k, i) = -sj * ch;
        M(k, j) = cj * sc + cs;
        M(k, k) = cj * cc - ss;
    }
    else
    {
        M(i, i) = cj * ch;
        M(i, j) = sj * sc - cs;
        M(i, k) = sj * cc + ss;
        M(j, i) = cj * sh;
        M(j, j) = sj * ss + cc;
        M(j, k) = sj * cs - sc;
        M(k, i) = -sj;
        M(k, j) = cj * si;
        M(k, k) = cj * ci;
    }
    return r;
}

tVec3f fEulerFromMatrix(const tMat3f& rotation, u32 order, f32 threshold) noexcept
{
    const tEulerOrder o(order);
    auto M = [&rotation](int row, int column) { return rotation(column, row); };
    const int i = o.i, j = o.j, k = o.k;
    tVec3f angles;
    if (o.repeated)
    {
        // The squares sum to sin² of the middle angle, so sy is never negative and the angle falls
        // in [0, π] before the sign for odd orders. Near sy = 0 the first and third rotations
        // share an axis and cannot be told apart.
        const f32 sy = std::sqrt(M(i, j) * M(i, j) + M(i, k) * M(i, k));
        angles.y = std::atan2(sy, M(i, i));
        if (sy > threshold)
        {
            angles.x = std::atan2(M(i, j), M(i, k));
            angles.z = std::atan2(M(j, i), -M(k, i));
        }
        else
        {
            angles.x = 0.f;
            // The sign is the middle angle's cosine, ±1 at the lock. For order 1, the angles (0.7,
            // 0, 0.2) come back as (0, 0, 0.9).
            angles.z = fSign(M(i, i)) * std::atan2(-M(j, k), M(j, j));
        }
    }
    else
    {
        // The absolute cosine of the middle angle, which limits that angle to [-π/2, π/2].
        const f32 cy = std::sqrt(M(i, i) * M(i, i) + M(j, i) * M(j, i));
        angles.y = std::atan2(-M(k, i), cy);
        if (cy > threshold)
        {
            angles.x = std::atan2(M(k, j), M(k, k));
            angles.z = std::atan2(M(j, i), M(i, i));
        }
        else
        {
            angles.x = 0.f;
            // For order 0, the angles (0.7, π/2, 0.2) come back with 0.2 - 0.7 = -0.5 as the
            // third.
            angles.z = fSign(M(k, i)) * std::atan2(-M(j, k), M(j, j));
        }
    }
    return o.odd ? -angles : angles;
}

tVec3f fEulerFromQuat(const tQuatf& rotation, u32 order) noexcept
{
    tMat3f m(0.f);
    rotation.fToMatrix(m);
    return fEulerFromMatrix(m, order, 1e-4f);
}

tQuatf fQuatFromEuler(const tVec3f& angles, u32 order) noexcept
{
    return tQuatf(fMatrixFromEuler(angles, order));
}

tQuatf fClampEuler(const tQuatf& rotation, u32 order, const tVec3f& minimum, const tVec3f& maximum) noexcept
{
    tVec3f angles = fEulerFromQuat(rotation, order);
    // The limits apply to the ranges the conversion returns: order 3, odd and repeating, has its
    // middle angle in [-π, 0], so limits of [0, 1] would force it to 0.
    for (int k = 0; k < 3; ++k)
    {
        angles[k] = std::max(std::min(angles[k], maximum[k]), minimum[k]);
    }
    return fQuatFromEuler(angles, order);
}
} // namespace Ekr::Math

#pragma once

// The full 4x4 matrix: projections and shader constants. Same conventions as tMatrix3.

#include "engine/math/tMatrix3.hpp"

namespace Ekr::Math
{
template <class t>
struct tMatrix4 : tMatrixBase<tMatrix4<t>, t, 4>
{
    tVector4<t> mRow0, mRow1, mRow2, mRow3;

    static const tMatrix4 cIdentity;

    tMatrix4() = default;
    // m00 = m11 = m22 = value, m33 = 1, all else zero.
    constexpr explicit tMatrix4(t diagonal) noexcept
        : mRow0(diagonal, 0, 0, 0), mRow1(0, diagonal, 0, 0), mRow2(0, 0, diagonal, 0), mRow3(0, 0, 0, 1)
    {
    }
    // Row by row.
    constexpr tMatrix4(t m00, t m01, t m02, t m03, t m10, t m11, t m12, t m13, t m20, t m21, t m22, t m23,
                       t m30, t m31, t m32, t m33) noexcept
        : mRow0(m00, m01, m02, m03), mRow1(m10, m11, m12, m13), mRow2(m20, m21, m22, m23),
          mRow3(m30, m31, m32, m33)
    {
    }
    // The three rows, then (0, 0, 0, 1).
    constexpr explicit tMatrix4(const tMatrix3<t>& m) noexcept
        : mRow0(m.mRow0), mRow1(m.mRow1), mRow2(m.mRow2), mRow3(0, 0, 0, 1)
    {
    }

    void fFill(u8 value) noexcept { std::memset(static_cast<void*>(this), value, sizeof(*this)); }

    friend constexpr tVector4<t> operator*(const tMatrix4& m, const tVector4<t>& v) noexcept
    {
        return tVector4<t>(m.mRow0.fDot(v), m.mRow1.fDot(v), m.mRow2.fDot(v), m.mRow3.fDot(v));
    }
    friend tMatrix4 operator*(const tMatrix4& a, const tMatrix4& b) noexcept
    {
        tMatrix4 r;
        r.mRow0 = fRowTimes(a.mRow0, b);
        r.mRow1 = fRowTimes(a.mRow1, b);
        r.mRow2 = fRowTimes(a.mRow2, b);
        r.mRow3 = fRowTimes(a.mRow3, b);
        return r;
    }
    tMatrix4& operator*=(const tMatrix4& b) noexcept { return *this = *this * b; }

    constexpr tMatrix4 fTranspose() const noexcept
    {
        return tMatrix4(mRow0.x, mRow1.x, mRow2.x, mRow3.x, mRow0.y, mRow1.y, mRow2.y, mRow3.y, mRow0.z,
                        mRow1.z, mRow2.z, mRow3.z, mRow0.w, mRow1.w, mRow2.w, mRow3.w);
    }
    // The 3x3 part transposed and the translation replaced by -(Rᵀ t); the fourth row is kept.
    constexpr tMatrix4 fInverseRigid() const noexcept
    {
        const tMatrix3<t> rigid = tMatrix3<t>(mRow0.x, mRow0.y, mRow0.z, mRow0.w, mRow1.x, mRow1.y, mRow1.z,
                                              mRow1.w, mRow2.x, mRow2.y, mRow2.z, mRow2.w)
                                      .fInverseRigid();
        tMatrix4 r(rigid);
        r.mRow3 = mRow3;
        return r;
    }
    // General inverse; a determinant within 1e-4 of zero gives the zero matrix with m33 = 1.
    tMatrix4 fInverse() const noexcept;
    // Cofactor expansion along row 0.
    t fDeterminant() const noexcept;
    constexpr t fTrace() const noexcept { return mRow0.x + mRow1.y + mRow2.z + mRow3.w; }

private:
    // Row a of a product a × b.
    static tVector4<t> fRowTimes(const tVector4<t>& a, const tMatrix4& b) noexcept
    {
        return Detail::fRowTimes4x4(a, b.mRow0, b.mRow1, b.mRow2, b.mRow3);
    }
};

template <class t>
constexpr tMatrix4<t> tMatrix4<t>::cIdentity{t(1)};

using tMat4f = tMatrix4<f32>;
using tMat4d = tMatrix4<f64>;

static_assert(std::is_standard_layout_v<tMat4f> && std::is_trivially_copyable_v<tMat4f>);
static_assert(sizeof(tMat4f) == 64 && alignof(tMat4f) == 4);
static_assert(offsetof(tMat4f, mRow0) == 0 && offsetof(tMat4f, mRow1) == 16 &&
              offsetof(tMat4f, mRow2) == 32 && offsetof(tMat4f, mRow3) == 48);
static_assert(std::is_standard_layout_v<tMat4d> && sizeof(tMat4d) == 128);
static_assert(offsetof(tMat4d, mRow1) == 32 && offsetof(tMat4d, mRow2) == 64 &&
              offsetof(tMat4d, mRow3) == 96);
} // namespace Ekr::Math

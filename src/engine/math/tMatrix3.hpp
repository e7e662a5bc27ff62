#pragma once

// The affine 3x4 transform: object-to-world and parent-relative matrices, bone poses, cameras and
// oriented boxes. It behaves as a 4x4 matrix whose fourth row is (0, 0, 0, 1); A × B applies B
// first, so an entity's world matrix is its parent's world matrix × its parent-relative matrix.

#include "engine/math/tMatrixBase.hpp"

#include <cstring>

namespace Ekr
{
class tObjectPool;
}

namespace Ekr::Math
{
template <class t>
struct tQuaternion;
template <class t>
struct tPRSXform;

template <class t>
struct tMatrix3 : tMatrixBase<tMatrix3<t>, t, 3>
{
    tVector4<t> mRow0, mRow1, mRow2;

    static const tMatrix3 cIdentity;

    tMatrix3() = default;

    // A matrix made on its own comes from the pool "tMatrix3" of its type, made with one page
    // of 256 matrices on first use; the pool takes no lock. Defined for f32 and f64.
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t, void* where) noexcept { return where; }
    static void operator delete(void* matrix, std::size_t size) noexcept;
    static tObjectPool& fPool() noexcept;
    // All zero with the diagonal set to the value.
    constexpr explicit tMatrix3(t diagonal) noexcept
        : mRow0(diagonal, 0, 0, 0), mRow1(0, diagonal, 0, 0), mRow2(0, 0, diagonal, 0)
    {
    }
    // All zero with the diagonal (sx, sy, sz).
    constexpr explicit tMatrix3(const tVector3<t>& scale) noexcept
        : mRow0(scale.x, 0, 0, 0), mRow1(0, scale.y, 0, 0), mRow2(0, 0, scale.z, 0)
    {
    }
    // Row by row.
    constexpr tMatrix3(t m00, t m01, t m02, t m03, t m10, t m11, t m12, t m13, t m20, t m21, t m22,
                       t m23) noexcept
        : mRow0(m00, m01, m02, m03), mRow1(m10, m11, m12, m13), mRow2(m20, m21, m22, m23)
    {
    }
    // The axes become columns 0, 1, 2 and the position column 3.
    constexpr tMatrix3(const tVector3<t>& xAxis, const tVector3<t>& yAxis, const tVector3<t>& zAxis,
                       const tVector3<t>& position) noexcept
        : mRow0(xAxis.x, yAxis.x, zAxis.x, position.x), mRow1(xAxis.y, yAxis.y, zAxis.y, position.y),
          mRow2(xAxis.z, yAxis.z, zAxis.z, position.z)
    {
    }
    // The rotation of a unit quaternion and a translation.
    tMatrix3(const tQuaternion<t>& rotation, const tVector3<t>& position) noexcept;
    // Scale, then rotation, then translation.
    explicit tMatrix3(const tPRSXform<t>& xform) noexcept;

    // Every byte set to the value.
    void fFill(u8 value) noexcept { std::memset(static_cast<void*>(this), value, sizeof(*this)); }

    // Transforms --------------------------------------------------------------------------------

    constexpr tVector3<t> fXformVector(const tVector3<t>& v) const noexcept
    {
        return tVector3<t>(mRow0.x * v.x + mRow0.y * v.y + mRow0.z * v.z,
                           mRow1.x * v.x + mRow1.y * v.y + mRow1.z * v.z,
                           mRow2.x * v.x + mRow2.y * v.y + mRow2.z * v.z);
    }
    constexpr tVector3<t> fXformPoint(const tVector3<t>& p) const noexcept
    {
        return fXformVector(p) + this->fTranslation();
    }
    // Rᵀ v: undoes fXformVector for a rotation.
    constexpr tVector3<t> fInverseXformVector(const tVector3<t>& v) const noexcept
    {
        return tVector3<t>(this->fXAxis().fDot(v), this->fYAxis().fDot(v), this->fZAxis().fDot(v));
    }
    // The fourth component passes through.
    friend constexpr tVector4<t> operator*(const tMatrix3& m, const tVector4<t>& v) noexcept
    {
        return tVector4<t>(m.mRow0.fDot(v), m.mRow1.fDot(v), m.mRow2.fDot(v), v.w);
    }
    friend tMatrix3 operator*(const tMatrix3& a, const tMatrix3& b) noexcept
    {
        tMatrix3 r;
        r.mRow0 = fRowTimes(a.mRow0, b);
        r.mRow1 = fRowTimes(a.mRow1, b);
        r.mRow2 = fRowTimes(a.mRow2, b);
        return r;
    }
    tMatrix3& operator*=(const tMatrix3& b) noexcept { return *this = *this * b; }

    // Algebra -----------------------------------------------------------------------------------

    // The 3x3 part transposed, the translation kept.
    constexpr tMatrix3 fTranspose3x3() const noexcept
    {
        return tMatrix3(mRow0.x, mRow1.x, mRow2.x, mRow0.w, mRow0.y, mRow1.y, mRow2.y, mRow1.w, mRow0.z,
                        mRow1.z, mRow2.z, mRow2.w);
    }
    // Inverse of a rotation and translation (the 3x3 part is trusted to be orthonormal).
    constexpr tMatrix3 fInverseRigid() const noexcept
    {
        tMatrix3 r = fTranspose3x3();
        r.fSetTranslation(-r.fXformVector(this->fTranslation()));
        return r;
    }
    // General inverse of the affine transform; a 3x3 determinant within 1e-4 of zero gives the
    // zero matrix (no error is reported).
    tMatrix3 fInverse() const noexcept;
    constexpr t fDeterminant() const noexcept
    {
        return mRow0.x * (mRow1.y * mRow2.z - mRow1.z * mRow2.y) -
               mRow0.y * (mRow1.x * mRow2.z - mRow1.z * mRow2.x) +
               mRow0.z * (mRow1.x * mRow2.y - mRow1.y * mRow2.x);
    }
    // Includes the implied fourth diagonal element 1.
    constexpr t fTrace() const noexcept { return mRow0.x + mRow1.y + mRow2.z + t(1); }

    // Building and editing (the translation is untouched unless stated) --------------------------

    // Z = direction, X = normalise(hint × Z) (or the X axis), Y = Z × X.
    void fSetOrientation(const tVector3<t>& direction, const tVector3<t>& hint) noexcept;
    // Z = direction, Y = normalise(Z × hint) (or the Y axis), X = Y × Z.
    void fSetOrientationZX(const tVector3<t>& direction, const tVector3<t>& hint) noexcept;
    // X = direction, Z = normalise(X × hint) (or the Z axis), Y = Z × X.
    void fSetOrientationXY(const tVector3<t>& direction, const tVector3<t>& hint) noexcept;
    // X = direction, Y = normalise(hint × X) (or the Y axis), Z = X × Y.
    void fSetOrientationXZ(const tVector3<t>& direction, const tVector3<t>& hint) noexcept;
    // Y = direction, Z = normalise(hint × Y) (or the Z axis), X = Y × Z.
    void fSetOrientationYX(const tVector3<t>& direction, const tVector3<t>& hint) noexcept;
    // Y = direction, X = normalise(Y × hint) (or the X axis), Z = X × Y.
    void fSetOrientationYZ(const tVector3<t>& direction, const tVector3<t>& hint) noexcept;

    // Each axis column times 1 / its length, without a test for zero.
    void fNormalizeBasis() noexcept;
    // Makes the 3x3 part orthonormal; axes whose length lies within epsilon of zero are rebuilt
    // from the others.
    void fOrthonormalize(f32 epsilon) noexcept;

    // Column i times component i (this matrix times a diagonal scale).
    constexpr void fScaleLocal(const tVector3<t>& s) noexcept
    {
        this->fSetXAxis(this->fXAxis() * s.x);
        this->fSetYAxis(this->fYAxis() * s.y);
        this->fSetZAxis(this->fZAxis() * s.z);
    }
    constexpr void fScaleDiagonal(const tVector3<t>& s) noexcept
    {
        mRow0.x *= s.x;
        mRow1.y *= s.y;
        mRow2.z *= s.z;
    }
    constexpr void fSetDiagonal(const tVector3<t>& s) noexcept
    {
        mRow0.x = s.x;
        mRow1.y = s.y;
        mRow2.z = s.z;
    }
    constexpr void fTranslateGlobal(const tVector3<t>& p) noexcept
    {
        this->fSetTranslation(this->fTranslation() + p);
    }
    constexpr void fTranslateLocal(const tVector3<t>& p) noexcept
    {
        this->fSetTranslation(this->fTranslation() + fXformVector(p));
    }

    // Turns the Z axis toward the unit direction by a rate-limited step (rate × 60 × scale of
    // the remaining angle, at most all of it) and rebuilds the frame with the Y axis as up hint.
    // Returns false, changing nothing, when the step is within 0.001 radians.
    bool fTurnTowards(const tVector3<t>& target, t scale, t rate) noexcept;

private:
    // Row a of a product a × b.
    static tVector4<t> fRowTimes(const tVector4<t>& a, const tMatrix3& b) noexcept
    {
        return Detail::fRowTimes3x4(a, b.mRow0, b.mRow1, b.mRow2);
    }
};

template <class t>
constexpr tMatrix3<t> tMatrix3<t>::cIdentity{t(1)};

using tMat3f = tMatrix3<f32>;
using tMat3d = tMatrix3<f64>;

static_assert(std::is_standard_layout_v<tMat3f> && std::is_trivially_copyable_v<tMat3f>);
static_assert(sizeof(tMat3f) == 48 && alignof(tMat3f) == 4);
static_assert(offsetof(tMat3f, mRow0) == 0 && offsetof(tMat3f, mRow1) == 16 && offsetof(tMat3f, mRow2) == 32);
static_assert(std::is_standard_layout_v<tMat3d> && sizeof(tMat3d) == 96);
static_assert(offsetof(tMat3d, mRow0) == 0 && offsetof(tMat3d, mRow1) == 32 && offsetof(tMat3d, mRow2) == 64);
} // namespace Ekr::Math

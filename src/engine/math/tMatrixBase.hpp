#pragma once

// What the 3x4 and the 4x4 matrix share: rows of tVector4, element access, the axis columns and
// the translation column. Columns 0, 1 and 2 are the X, Y and Z axes of the frame the matrix
// describes, column 3 its translation; vectors are columns (a point p maps to R p + t).

#include "engine/math/tVector.hpp"

#include <bit>
#include <type_traits>

namespace Ekr::Math
{
namespace Detail
{
// Rows of matrix products. Single-precision rows are combined as one SIMD value (the compiler's
// vector type): lane arithmetic is the same IEEE arithmetic in the same order, so the results do
// not change, but whole rows stay in registers where the compiler would otherwise shuffle
// components one by one.
typedef f32 tLanes4f __attribute__((vector_size(16)));

inline tLanes4f fLanes(const tVector4<f32>& v) noexcept
{
    return std::bit_cast<tLanes4f>(v);
}

// Row a of a × b for a 3x4 matrix b with rows b0, b1, b2 and the implied row (0, 0, 0, 1).
template <class t>
inline tVector4<t> fRowTimes3x4(const tVector4<t>& a, const tVector4<t>& b0, const tVector4<t>& b1,
                                const tVector4<t>& b2) noexcept
{
    if constexpr (std::is_same_v<t, f32>)
    {
        const tLanes4f translation = {-0.f, -0.f, -0.f, a.w}; // adding -0 keeps x, y and z exactly
        return std::bit_cast<tVector4<f32>>(fLanes(b0) * a.x + fLanes(b1) * a.y + fLanes(b2) * a.z +
                                            translation);
    }
    else
    {
        tVector4<t> r = b0 * a.x + b1 * a.y + b2 * a.z;
        r.w += a.w;
        return r;
    }
}

// Row a of a × b for a 4x4 matrix b with rows b0 to b3.
template <class t>
inline tVector4<t> fRowTimes4x4(const tVector4<t>& a, const tVector4<t>& b0, const tVector4<t>& b1,
                                const tVector4<t>& b2, const tVector4<t>& b3) noexcept
{
    if constexpr (std::is_same_v<t, f32>)
        return std::bit_cast<tVector4<f32>>(fLanes(b0) * a.x + fLanes(b1) * a.y + fLanes(b2) * a.z +
                                            fLanes(b3) * a.w);
    else
        return b0 * a.x + b1 * a.y + b2 * a.z + b3 * a.w;
}
} // namespace Detail

template <class tDerived, class t, int cRows>
struct tMatrixBase
{
    using tElement = t;
    static constexpr int cRowCount = cRows;

    constexpr tDerived& fSelf() noexcept { return static_cast<tDerived&>(*this); }
    constexpr const tDerived& fSelf() const noexcept { return static_cast<const tDerived&>(*this); }

    // Row r; the row index must be a row of the matrix.
    constexpr tVector4<t>& operator[](int row) noexcept
    {
        tDerived& m = fSelf();
        if (row == 1)
            return m.mRow1;
        if (row == 2)
            return m.mRow2;
        if constexpr (cRows == 4)
            if (row == 3)
                return m.mRow3;
        return m.mRow0;
    }
    constexpr const tVector4<t>& operator[](int row) const noexcept
    {
        return (*const_cast<tMatrixBase*>(this))[row];
    }
    // Element (row, column); a column outside 0 to 3 selects column 0.
    constexpr t& operator()(int row, int column) noexcept { return (*this)[row][column]; }
    constexpr t operator()(int row, int column) const noexcept { return (*this)[row][column]; }

    // Component i of the first three rows.
    constexpr tVector3<t> fColumn(int i) const noexcept
    {
        const tDerived& m = fSelf();
        return tVector3<t>(m.mRow0[i], m.mRow1[i], m.mRow2[i]);
    }
    constexpr void fSetColumn(int i, const tVector3<t>& v) noexcept
    {
        tDerived& m = fSelf();
        m.mRow0[i] = v.x;
        m.mRow1[i] = v.y;
        m.mRow2[i] = v.z;
    }
    constexpr tVector3<t> fXAxis() const noexcept { return fColumn(0); }
    constexpr tVector3<t> fYAxis() const noexcept { return fColumn(1); }
    constexpr tVector3<t> fZAxis() const noexcept { return fColumn(2); }
    constexpr tVector3<t> fTranslation() const noexcept { return fColumn(3); }
    constexpr void fSetXAxis(const tVector3<t>& v) noexcept { fSetColumn(0, v); }
    constexpr void fSetYAxis(const tVector3<t>& v) noexcept { fSetColumn(1, v); }
    constexpr void fSetZAxis(const tVector3<t>& v) noexcept { fSetColumn(2, v); }
    constexpr void fSetTranslation(const tVector3<t>& v) noexcept { fSetColumn(3, v); }

    // The lengths of the three axis columns (single-precision roots).
    tVector3<t> fScale() const noexcept
    {
        return tVector3<t>(fXAxis().fLength(), fYAxis().fLength(), fZAxis().fLength());
    }

    // Every element within the tolerance: a <= b + tolerance and a >= b - tolerance.
    constexpr bool fEqual(const tDerived& other, f32 tolerance) const noexcept
    {
        bool equal = true;
        for (int r = 0; r < cRows; ++r)
            equal = equal && (*this)[r].fEqual(other[r], tolerance);
        return equal;
    }
    bool fIsNan() const noexcept
    {
        bool nan = false;
        for (int r = 0; r < cRows; ++r)
            nan = nan || (*this)[r].fIsNan();
        return nan;
    }
};
} // namespace Ekr::Math

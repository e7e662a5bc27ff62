/*
 * Builds boxes from tObb and tSphere, which the header only forward-declares, and computes the
 * unit cube matrix; the explicit instantiations provide these for f32 and f64 only.
 */
#include "engine/math/tAabb.hpp"

#include "engine/math/tObb.hpp"
#include "engine/math/tSphere.hpp"

namespace Ekr::Math
{
template <class t>
tAabb<t>::tAabb(const tObb<t>& box) noexcept : tAabb(box.fToAabb())
{
}

template <class t>
tAabb<t>::tAabb(const tSphere<t>& sphere) noexcept : mMin(sphere.fMinCorner()), mMax(sphere.fMaxCorner())
{
}

template <class t>
tAabb<t>& tAabb<t>::fGrow(const tObb<t>& box) noexcept
{
    return fGrow(box.fToAabb());
}

template <class t>
tMatrix3<t> tAabb<t>::fUnitCubeMatrix(const tMatrix3<t>& m, t inflation) const noexcept
{
    tVector3<t> direction = fComputeDiagonal();
    t length;
    direction.fNormalizeSafe(length);
    // The unit diagonal times half its length gives the half extents, so inflation 0 maps (1, 1,
    // 1) to mMax.
    tMatrix3<t> place(direction * (length / t(2) + inflation));
    place.fSetTranslation(fComputeCenter());
    return m * place;
}

template struct tAabb<f32>;
template struct tAabb<f64>;
} // namespace Ekr::Math

/*
 * Builds oriented boxes from raw axes, transformed aligned boxes and spheres, and derives moved,
 * blended and cube-placing results from them. Wherever a vector carries both direction and scale,
 * fAxisAndLength splits it, so that mAxes gets the direction and mExtents the length.
 */
#include "engine/math/tObb.hpp"

#include "engine/math/tQuaternion.hpp"
#include "engine/math/tSphere.hpp"

namespace Ekr::Math
{
namespace
{
// v as a unit axis and its length; a near-zero v is kept as it is.
template <class t>
tVector3<t> fAxisAndLength(const tVector3<t>& v, t& outLength) noexcept
{
    tVector3<t> axis = v;
    axis.fNormalizeSafe(outLength);
    return axis;
}
} // namespace

template <class t>
tObb<t>::tObb(const tVector3<t>& center, const tVector3<t>& xAxis, const tVector3<t>& yAxis,
              const tVector3<t>& zAxis) noexcept
    : mCenter(center)
{
    const tVector3<t> axes[3] = {xAxis, yAxis, zAxis};
    for (int i = 0; i < 3; ++i)
        mAxes[i] = fAxisAndLength(axes[i], mExtents[i]);
}

template <class t>
tObb<t>::tObb(const tAabb<t>& box, const tMatrix3<t>& m) noexcept
    : mCenter(m.fXformPoint(box.fComputeCenter()))
{
    const tVector3<t> size = box.fComputeDiagonal();
    for (int i = 0; i < 3; ++i)
    {
        t length;
        mAxes[i] = fAxisAndLength(m.fColumn(i), length);
        // Half the side times the column's length: a side of 2 under a column of length 2 gives 2
        // × 0.5 × 2 = 2.
        mExtents[i] = size[i] * t(0.5) * length;
    }
}

template <class t>
tObb<t>::tObb(const tSphere<t>& sphere) noexcept
    : tObb(sphere.mCenter, tVector3<t>::cXAxis, tVector3<t>::cYAxis, tVector3<t>::cZAxis,
           tVector3<t>(sphere.mRadius))
{
}

template <class t>
tObb<t> tObb<t>::fTransform(const tMatrix3<t>& m) const noexcept
{
    tObb r;
    r.mCenter = m.fXformPoint(mCenter);
    // Each axis is scaled by its extent first, so the length that comes back is already the new
    // half extent.
    for (int i = 0; i < 3; ++i)
        r.mAxes[i] = fAxisAndLength(m.fXformVector(mAxes[i] * mExtents[i]), r.mExtents[i]);
    return r;
}

template <class t>
tObb<t> tObb<t>::fLerp(const tObb& other, t fraction) const noexcept
{
    const tMatrix3<t> from(mAxes[0], mAxes[1], mAxes[2], tVector3<t>::cZeroVector);
    const tMatrix3<t> to(other.mAxes[0], other.mAxes[1], other.mAxes[2], tVector3<t>::cZeroVector);
    // A quaternion holds no mirroring, so both boxes need right-handed axes.
    const tQuaternion<t> rotation =
        tQuaternion<t>::fSlerp(tQuaternion<t>(from), tQuaternion<t>(to), fraction);
    const tMatrix3<t> blended(rotation, tVector3<t>::cZeroVector);
    return tObb(Math::fLerp(mCenter, other.mCenter, fraction), blended.fXAxis(), blended.fYAxis(),
                blended.fZAxis(), Math::fLerp(mExtents, other.mExtents, fraction));
}

template <class t>
tMatrix3<t> tObb<t>::fUnitCubeMatrix(const tMatrix3<t>& m, t inflation) const noexcept
{
    t length;
    const tVector3<t> unitExtents = fAxisAndLength(mExtents, length);
    // The inflation lengthens the whole half-extent vector and keeps its proportions: (1, 2, 3)
    // has length √14 ≈ 3.742, so an inflation of 1 multiplies each extent by about 1.267.
    const t scale = length + inflation;
    const tMatrix3<t> place(mAxes[0] * (scale * unitExtents.x), mAxes[1] * (scale * unitExtents.y),
                            mAxes[2] * (scale * unitExtents.z), mCenter);
    return m * place;
}

// The template bodies above are outside the header, so other sources link only against these two
// instantiations.
template struct tObb<f32>;
template struct tObb<f64>;
} // namespace Ekr::Math

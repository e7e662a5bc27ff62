/*
 * Defines the sphere constructors that read a box's members, which the sphere's header only
 * forward-declares.
 */
#include "engine/math/tSphere.hpp"

#include "engine/math/tObb.hpp"

namespace Ekr::Math
{
template <class t>
tSphere<t>::tSphere(const tAabb<t>& box, bool inscribed) noexcept
    : mCenter((box.mMin + box.mMax) / t(2)),
      mRadius((inscribed ? box.fMinSideLength() : box.fComputeDiagonal().fLength()) / t(2))
{
}

template <class t>
tSphere<t>::tSphere(const tObb<t>& box, bool inscribed) noexcept
    : mCenter(box.mCenter), mRadius(inscribed ? box.mExtents.fMinAbsComponent() : box.mExtents.fLength())
{
}

// The constructor templates are defined only here, so other element types would not link.
template struct tSphere<f32>;
template struct tSphere<f64>;
} // namespace Ekr::Math

#include "engine/physics/shapes/tSphereShape.hpp"

namespace Ekr
{
tSphereShape::tSphereShape(const Math::tVec3f& center, f32 radius) noexcept
    : tCollisionShape(cShapeSphere, radius), mCenter(center)
{
}

void tSphereShape::fTransform(const Math::tMat3f& matrix) noexcept
{
    mCenter = matrix.fXformPoint(mCenter);
}

Math::tAabbf tSphereShape::fLocalBox() const noexcept
{
    const f32 reach = mMargin + mExtraRadius;
    return Math::tAabbf(mCenter - reach, mCenter + reach);
}
} // namespace Ekr

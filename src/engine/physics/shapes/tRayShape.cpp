#include "engine/physics/shapes/tRayShape.hpp"

namespace Ekr
{
tRayShape::tRayShape(const Math::tRayf& ray, f32 pad) noexcept
    : tCollisionShape(cShapeRay, 0.f), mRay(ray), mBox(Math::tAabbf(ray).fInflate(pad))
{
    mFlags = cShapeFlagNoResponse;
}

void tRayShape::fTransform(const Math::tMat3f& matrix) noexcept
{
    mRay.mOrigin = matrix.fXformPoint(mRay.mOrigin);
    mRay.mExtent = matrix.fXformVector(mRay.mExtent);
}
} // namespace Ekr

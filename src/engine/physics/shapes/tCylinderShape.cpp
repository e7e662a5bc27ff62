#include "engine/physics/shapes/tCylinderShape.hpp"

#include "engine/math/tAxisAngle.hpp"
#include "engine/math/tQuaternion.hpp"

namespace Ekr
{
tCylinderShape::tCylinderShape(const Math::tCylinderf& cylinder) noexcept
    : tCollisionShape(cShapeCylinder, *fGlobalMargin()), mCylinder(cylinder)
{
    mCylinder.mRadius = Math::fMax(mCylinder.mRadius - mMargin, cMinSize);
    mCylinder.mHalfHeight = Math::fMax(mCylinder.mHalfHeight - mMargin, cMinSize);
    fRefreshBounds();
}

void tCylinderShape::fTransform(const Math::tMat3f& matrix) noexcept
{
    mCylinder = mCylinder.fTransform(matrix);
    fRefreshBounds();
}

void tCylinderShape::fRefreshBounds() noexcept
{
    const f32 r = mCylinder.mRadius;
    const f32 h = mCylinder.mHalfHeight;
    mBox =
        Math::tAabbf(Math::tVec3f(-r, -h, -r), Math::tVec3f(r, h, r)).fTransform(fFrame()).fInflate(mMargin);
}

Math::tMat3f tCylinderShape::fFrame(const Math::tVec3f& center, const Math::tVec3f& axis) noexcept
{
    // The fallback axis is +y crossed with the world axis of +y's smallest component.
    const Math::tAxisAnglef turn(Math::tVec3f::cYAxis, axis, Math::tVec3f::cYAxis.fPerpendicular());
    return Math::tMat3f(Math::tQuatf(turn), center);
}
} // namespace Ekr

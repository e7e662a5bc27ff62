/*
 * Answers support queries in a frame whose y axis is the cylinder's, so the shape reduces to a
 * half axis and a radius. fRebuild derives the shape and its frame, fSetTransform places that
 * frame under the owner's transform, and the base class's world queries go through the result.
 * Creation stops after fRebuild, so a new mapping keeps the identity transform until its first
 * fSetTransform.
 */
#include "engine/physics/support/tCylinderSupportMapping.hpp"

#include "engine/physics/shapes/tCylinderShape.hpp"

namespace Ekr
{
const tSupportMappingClassToken tCylinderSupportMapping::cClassToken{"tCylinderSupportMapping"};

tSupportMapping* tCylinderSupportMapping::fQueryClass(const tSupportMappingClassToken& token) noexcept
{
    return &token == &cClassToken ? this : tSupportMapping::fQueryClass(token);
}

tRefCounterPtr<tCylinderSupportMapping> tCylinderSupportMapping::fCreate(const Math::tCylinderf& cylinder,
                                                                         f32 margin) noexcept
{
    return tRefCounterPtr<tCylinderSupportMapping>(new tCylinderSupportMapping(cylinder, margin));
}

void tCylinderSupportMapping::fSetTransform(const Math::tMat3f& parent) noexcept
{
    mTransform = parent * mLocalTransform;
}

bool tCylinderSupportMapping::fHasVertices() const noexcept
{
    return false;
}

tSupportPoint tCylinderSupportMapping::fLocalSupport(const Math::tVec3f& direction) const noexcept
{
    // The double cross product leaves the direction's part across the axis. With half axis (0, 1,
    // 0), direction (0, 3, 2) gives (0, 0, 2), which normalises to (0, 0, 1).
    Math::tVec3f radial = mHalfAxis.fCross(direction.fCross(mHalfAxis));
    radial.fNormalizeSafe(Math::tVec3f::cXAxis);
    const Math::tVec3f end = mHalfAxis.fDot(direction) > 0.f ? mHalfAxis : -mHalfAxis;
    return {end + radial * mRadius, -1};
}

void tCylinderSupportMapping::fRebuild(const Math::tCylinderf& cylinder) noexcept
{
    mRadius = cylinder.mRadius;
    mLocalTransform = tCylinderShape::fFrame(cylinder.mCenter, cylinder.mAxis);
    mHalfAxis = Math::tVec3f(0.f, cylinder.mHalfHeight, 0.f);
}
} // namespace Ekr

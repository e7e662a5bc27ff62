/*
 * Carries a segment through transforms while its padded box, built once from the starting ray,
 * serves the broad queries unchanged.
 */
#include "engine/physics/shapes/tRayShape.hpp"

#include "engine/scene/render/tDebugDraw.hpp"

namespace Ekr
{
tRayShape::tRayShape(const Math::tRayf& ray, f32 pad) noexcept
    : tCollisionShape(cShapeRay, 0.f), mRay(ray), mBox(Math::tAabbf(ray).fInflate(pad))
{
    // Assigned rather than or-ed in, so it replaces whatever flags the base constructor left.
    mFlags = cShapeFlagNoResponse;
}

void tRayShape::fTransform(const Math::tMat3f& matrix) noexcept
{
    mRay.mOrigin = matrix.fXformPoint(mRay.mOrigin);
    mRay.mExtent = matrix.fXformVector(mRay.mExtent);
}

void tRayShape::fDebugDraw() const
{
    if (tDebugDraw* geometry = tDebugDraw::fInstance())
    {
        const Math::tMat3f& world = fOwnerWorldMatrix();
        const Math::tVec3f start = world.fXformPoint(mRay.mOrigin);
        geometry->fAddLine(start, start + world.fXformVector(mRay.mExtent), cDebugColour);
    }
}
} // namespace Ekr

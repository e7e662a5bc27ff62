/*
 * Stores just a centre and works out its boxes on demand from the margin and extra radius, so
 * moving it leaves no cached box to refresh.
 */
#include "engine/physics/shapes/tSphereShape.hpp"

#include "engine/scene/render/tDebugDraw.hpp"

namespace Ekr
{
tSphereShape::tSphereShape(const Math::tVec3f& center, f32 radius) noexcept
    : tCollisionShape(cShapeSphere, radius), mCenter(center)
{
}

void tSphereShape::fTransform(const Math::tMat3f& matrix) noexcept
{
    // A scale in the matrix moves the centre but leaves the radius alone.
    mCenter = matrix.fXformPoint(mCenter);
}

Math::tAabbf tSphereShape::fLocalBox() const noexcept
{
    const f32 reach = mMargin + mExtraRadius;
    return Math::tAabbf(mCenter - reach, mCenter + reach);
}

Math::tAabbf tSphereShape::fWorldBox() const noexcept
{
    const Math::tVec3f center = fOwnerWorldMatrix().fXformPoint(mCenter);
    const f32 reach = mMargin + mExtraRadius;
    return Math::tAabbf(center - reach, center + reach);
}

void tSphereShape::fDebugDraw() const
{
    if (tDebugDraw* geometry = tDebugDraw::fInstance())
    {
        // Drawn without the extra radius that the boxes include.
        geometry->fAddSphere(Math::tSpheref(fOwnerWorldMatrix().fXformPoint(mCenter), mMargin + 0.0001f),
                             cDebugColour);
    }
}
} // namespace Ekr

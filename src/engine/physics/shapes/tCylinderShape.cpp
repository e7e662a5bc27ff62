/*
 * Keeps a cylinder as a core shrunk by the margin, so that the core plus the margin gives back the
 * size asked for. Setting or transforming the cylinder ends in a refresh of the cached box, which
 * must follow each change because queries only read it. Box and drawing both work in a frame whose
 * y runs along the axis.
 */
#include "engine/physics/shapes/tCylinderShape.hpp"

#include "engine/math/Math.hpp"
#include "engine/math/tAxisAngle.hpp"
#include "engine/math/tQuaternion.hpp"
#include "engine/scene/render/tDebugDraw.hpp"

#include <cmath>

namespace Ekr
{
tCylinderShape::tCylinderShape(const Math::tCylinderf& cylinder) noexcept
    : tCollisionShape(cShapeCylinder, *fGlobalMargin())
{
    fSetCylinder(cylinder);
}

void tCylinderShape::fSetCylinder(const Math::tCylinderf& cylinder) noexcept
{
    mCylinder = cylinder;
    // With a margin of 0.04, a radius of 0.5 is stored as 0.46; a radius of 0.05 would leave 0.01,
    // is raised to 0.04, and so collides as 0.08.
    mCylinder.mRadius = Math::fMax(mCylinder.mRadius - mMargin, cMinSize);
    mCylinder.mHalfHeight = Math::fMax(mCylinder.mHalfHeight - mMargin, cMinSize);
    fRefreshBounds();
}

void tCylinderShape::fTransform(const Math::tMat3f& matrix) noexcept
{
    // The stored sizes are already shrunk, so this bypasses fSetCylinder, which would take the
    // margin off again.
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

void tCylinderShape::fDebugDraw() const
{
    tDebugDraw* geometry = tDebugDraw::fInstance();
    if (geometry == nullptr)
    {
        return;
    }
    const Math::tCylinderf world = mCylinder.fTransform(fOwnerWorldMatrix());
    const f32 radius = world.mRadius + mMargin + 0.0001f;
    const f32 halfHeight = world.mHalfHeight + mMargin + 0.0001f;
    const Math::tMat3f frame = fFrame(world.mCenter, world.mAxis);
    constexpr u32 cSegments = 16;
    Math::tVec3f previous[2];
    // Runs to 16 inclusive: the last point, at a full turn, closes both rims.
    for (u32 i = 0; i <= cSegments; ++i)
    {
        const f32 angle = Math::c2Pi * static_cast<f32>(i) / static_cast<f32>(cSegments);
        const f32 x = std::cos(angle) * radius;
        const f32 z = std::sin(angle) * radius;
        const Math::tVec3f rim[2] = {frame.fXformPoint(Math::tVec3f(x, halfHeight, z)),
                                     frame.fXformPoint(Math::tVec3f(x, -halfHeight, z))};
        if (i > 0)
        {
            geometry->fAddLine(previous[0], rim[0], cDebugColour);
            geometry->fAddLine(previous[1], rim[1], cDebugColour);
        }
        // Sides at 0, 4, 8 and 12; 16 would repeat the first.
        if (i % (cSegments / 4) == 0 && i < cSegments)
        {
            geometry->fAddLine(rim[0], rim[1], cDebugColour);
        }
        previous[0] = rim[0];
        previous[1] = rim[1];
    }
}

Math::tMat3f tCylinderShape::fFrame(const Math::tVec3f& center, const Math::tVec3f& axis) noexcept
{
    // The fallback axis is +y crossed with the world axis of +y's smallest component.
    const Math::tAxisAnglef turn(Math::tVec3f::cYAxis, axis, Math::tVec3f::cYAxis.fPerpendicular());
    return Math::tMat3f(Math::tQuatf(turn), center);
}
} // namespace Ekr

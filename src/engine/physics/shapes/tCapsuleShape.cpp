/*
 * Keeps a capsule as it is given, without shrinking it, since its radius is already the margin.
 * Bounds are worked out at each call from the capsule's own radius, so they follow fSetCapsule at
 * once although the margin does not.
 */
#include "engine/physics/shapes/tCapsuleShape.hpp"

#include "engine/physics/shapes/tCylinderShape.hpp"
#include "engine/scene/render/tDebugDraw.hpp"

namespace Ekr
{
tCapsuleShape::tCapsuleShape(const Math::tCapsulef& capsule) noexcept
    : tCollisionShape(cShapeCapsule, capsule.mRadius), mCapsule(capsule)
{
}

void tCapsuleShape::fTransform(const Math::tMat3f& matrix) noexcept
{
    mCapsule = mCapsule.fTransform(matrix);
}

Math::tAabbf tCapsuleShape::fLocalBox() const noexcept
{
    const Math::tVec3f offset = mCapsule.mAxis * mCapsule.mHalfLength;
    const Math::tVec3f ends[2] = {mCapsule.mCenter - offset, mCapsule.mCenter + offset};
    Math::tAabbf box;
    box.fInvalidate();
    for (const Math::tVec3f& end : ends)
    {
        // The radius is taken from and added to every component, which gives the two corners of
        // the cube around this end's sphere.
        box.fGrow(end - mCapsule.mRadius);
        box.fGrow(end + mCapsule.mRadius);
    }
    return box;
}

void tCapsuleShape::fDebugDraw() const
{
    tDebugDraw* geometry = tDebugDraw::fInstance();
    if (geometry == nullptr)
    {
        return;
    }
    const Math::tCapsulef world = mCapsule.fTransform(fOwnerWorldMatrix());
    const f32 radius = world.mRadius + 0.0001f;
    // The frame's y axis lies along the capsule, so both ends sit at plus and minus the half
    // length on y, and x and z point out to the sides.
    const Math::tMat3f frame = tCylinderShape::fFrame(world.mCenter, world.mAxis);
    const Math::tVec3f ends[2] = {frame.fXformPoint(Math::tVec3f(0.f, world.mHalfLength, 0.f)),
                                  frame.fXformPoint(Math::tVec3f(0.f, -world.mHalfLength, 0.f))};
    geometry->fAddSphere(Math::tSpheref(ends[0], radius), cDebugColour);
    geometry->fAddSphere(Math::tSpheref(ends[1], radius), cDebugColour);
    const Math::tVec3f sides[4] = {frame.fXAxis(), frame.fZAxis(), -frame.fXAxis(), -frame.fZAxis()};
    for (const Math::tVec3f& side : sides)
    {
        geometry->fAddLine(ends[0] + side * radius, ends[1] + side * radius, cDebugColour);
    }
}
} // namespace Ekr

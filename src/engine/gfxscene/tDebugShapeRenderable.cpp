/*
 * Turns debug shapes into renderables by computing, for each one, an object-to-world matrix and a
 * world-space box for culling. Boxes, spheres and cylinders borrow a shared unit mesh's batch and
 * put their dimensions into the matrix. A capsule owns a mesh built at its true size, so its
 * matrix only turns and places it. The derived constructors do this work through the helpers at
 * the top and pass the results to tDebugShapeRenderable, which stores them with the tint.
 */
#include "engine/gfxscene/tDebugShapeRenderable.hpp"

#include "engine/math/Math.hpp"

#include <algorithm>
#include <cmath>

namespace Ekr::Gfx
{
namespace
{
// Vectors too short to give a reliable direction yield the fallback, so callers always have a
// usable axis to build a matrix from.
Math::tVec3f fUnitOr(const Math::tVec3f& v, const Math::tVec3f& fallback) noexcept
{
    const f32 length = v.fLength();
    return length <= 0.000001f ? fallback : v / length;
}

// The box around the unit cube [-1, 1]^3 carried by the matrix.
Math::tAabbf fCarriedUnitBox(const Math::tMat3f& m) noexcept
{
    // A corner's reach along a world axis is greatest when all three terms of that row add up,
    // hence the absolute values. A cube turned 45 degrees about y has a first row of about (0.707,
    // 0, 0.707), so it reaches 1.414 along x.
    const Math::tVec3f half(Math::fAbs(m.mRow0.x) + Math::fAbs(m.mRow0.y) + Math::fAbs(m.mRow0.z),
                            Math::fAbs(m.mRow1.x) + Math::fAbs(m.mRow1.y) + Math::fAbs(m.mRow1.z),
                            Math::fAbs(m.mRow2.x) + Math::fAbs(m.mRow2.y) + Math::fAbs(m.mRow2.z));
    const Math::tVec3f centre = m.fTranslation();
    return Math::tAabbf(centre - half, centre + half);
}

// An orientation whose y axis is the direction, placed at the position, with the axes scaled.
Math::tMat3f fAlongY(const Math::tVec3f& direction, const Math::tVec3f& position, f32 sideScale,
                     f32 axisScale) noexcept
{
    const Math::tVec3f y = fUnitOr(direction, Math::tVec3f(0.0f, 1.0f, 0.0f));
    // The helper must not be nearly parallel to y, or the cross product would shrink towards zero.
    // Below 0.9 the x axis is far enough away; otherwise y is mostly x and the z axis is.
    const Math::tVec3f helper =
        Math::fAbs(y.x) < 0.9f ? Math::tVec3f(1.0f, 0.0f, 0.0f) : Math::tVec3f(0.0f, 0.0f, 1.0f);
    const Math::tVec3f z = fUnitOr(helper.fCross(y), Math::tVec3f(0.0f, 0.0f, 1.0f));
    // Already of unit length, as y and z are perpendicular unit vectors. For direction (0, 1, 0)
    // this yields x = (1, 0, 0) and z = (0, 0, 1), so the orientation is the identity.
    const Math::tVec3f x = y.fCross(z);
    return Math::tMat3f(x * sideScale, y * axisScale, z * sideScale, position);
}

Math::tMat3f fBoxMatrix(const Math::tAabbf& box) noexcept
{
    // Half-sizes are right because the unit cube spans -1 to 1. A box from (9, -1, 9) to (12, 1,
    // 10) gets scales (1.5, 1, 0.5) and centre (10.5, 0, 9.5).
    const Math::tVec3f half = (box.mMax - box.mMin) * 0.5f;
    return Math::tMat3f(Math::tVec3f(half.x, 0.0f, 0.0f), Math::tVec3f(0.0f, half.y, 0.0f),
                        Math::tVec3f(0.0f, 0.0f, half.z), (box.mMin + box.mMax) * 0.5f);
}

Math::tMat3f fObbMatrix(const Math::tObbf& box) noexcept
{
    // The axes are normalised first so that the extents alone set the size.
    return Math::tMat3f(fUnitOr(box.mAxes[0], Math::tVec3f(1.0f, 0.0f, 0.0f)) * box.mExtents.x,
                        fUnitOr(box.mAxes[1], Math::tVec3f(0.0f, 1.0f, 0.0f)) * box.mExtents.y,
                        fUnitOr(box.mAxes[2], Math::tVec3f(0.0f, 0.0f, 1.0f)) * box.mExtents.z, box.mCenter);
}

Math::tMat3f fSphereMatrix(const Math::tSpheref& sphere, const Math::tMat3f& orientation) noexcept
{
    Math::tMat3f m = orientation;
    m.mRow0 = m.mRow0 * sphere.mRadius;
    m.mRow1 = m.mRow1 * sphere.mRadius;
    m.mRow2 = m.mRow2 * sphere.mRadius;
    // Set after the rows are scaled, and computed from the unscaled orientation, so the
    // orientation moves the centre but the radius does not stretch its position.
    m.fSetTranslation(orientation.fXformPoint(sphere.mCenter));
    return m;
}

// A cube around the centre whose half-size is the largest row sum of the scaled orientation.
Math::tAabbf fSphereBox(const Math::tMat3f& m) noexcept
{
    const Math::tAabbf carried = fCarriedUnitBox(m);
    const Math::tVec3f half = (carried.mMax - carried.mMin) * 0.5f;
    // For a pure rotation each row sum is at least the radius, so the cube encloses the sphere. It
    // can be larger than needed, which costs at most an unnecessary draw.
    const f32 size = std::max(half.x, std::max(half.y, half.z));
    const Math::tVec3f centre = m.fTranslation();
    return Math::tAabbf(centre - Math::tVec3f(size, size, size), centre + Math::tVec3f(size, size, size));
}

Math::tAabbf fCapsuleBox(const Math::tCapsulef& capsule) noexcept
{
    const Math::tVec3f reach = fUnitOr(capsule.mAxis, Math::tVec3f(0.0f, 1.0f, 0.0f)) * capsule.mHalfLength;
    const Math::tVec3f a = capsule.mCenter + reach;
    const Math::tVec3f b = capsule.mCenter - reach;
    const Math::tVec3f r(capsule.mRadius, capsule.mRadius, capsule.mRadius);
    // The box spans both ends of the core segment, widened by the radius. Centre (0, 0, 30), axis
    // x, half-length 2 and radius 1 give (-3, -1, 29) to (3, 1, 31).
    return Math::tAabbf(Math::tVec3f(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)) - r,
                        Math::tVec3f(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)) + r);
}
} // namespace

const tLogicClassToken tDebugShapeRenderable::cClassToken{"tDebugShapeRenderable"};
const tLogicClassToken tDebugBoxRenderable::cClassToken{"tDebugBoxRenderable"};
const tLogicClassToken tDebugSphereRenderable::cClassToken{"tDebugSphereRenderable"};
const tLogicClassToken tDebugCapsuleRenderable::cClassToken{"tDebugCapsuleRenderable"};
const tLogicClassToken tDebugCylinderRenderable::cClassToken{"tDebugCylinderRenderable"};

tDebugShapeRenderable::tDebugShapeRenderable(tRenderBatch* batch, const Math::tMat3f& objectToWorld,
                                             const Math::tAabbf& worldBox, const Math::tVec4f& colour)
    : tRenderableEntity(batch), mCullBox(worldBox)
{
    fMoveToXForm(objectToWorld);
    mTint = colour;
}

tLogic* tDebugShapeRenderable::fQueryDerived(const tLogicClassToken& token)
{
    // Tokens are matched by address, not by name, so each class needs its own static token. Any
    // other token is passed up to the base class.
    return &token == &cClassToken ? this : tRenderableEntity::fQueryDerived(token);
}

tDebugBoxRenderable::tDebugBoxRenderable(tRenderBatch* batch, const Math::tAabbf& box,
                                         const Math::tVec4f& colour)
    : tDebugShapeRenderable(batch, fBoxMatrix(box), box, colour)
{
}

tDebugBoxRenderable::tDebugBoxRenderable(tRenderBatch* batch, const Math::tObbf& box,
                                         const Math::tVec4f& colour)
    : tDebugShapeRenderable(batch, fObbMatrix(box), fCarriedUnitBox(fObbMatrix(box)), colour)
{
}

tLogic* tDebugBoxRenderable::fQueryDerived(const tLogicClassToken& token)
{
    return &token == &cClassToken ? this : tDebugShapeRenderable::fQueryDerived(token);
}

tDebugSphereRenderable::tDebugSphereRenderable(tRenderBatch* batch, const Math::tSpheref& sphere,
                                               const Math::tMat3f& orientation, const Math::tVec4f& colour)
    : tDebugShapeRenderable(batch, fSphereMatrix(sphere, orientation),
                            fSphereBox(fSphereMatrix(sphere, orientation)), colour)
{
}

tLogic* tDebugSphereRenderable::fQueryDerived(const tLogicClassToken& token)
{
    return &token == &cClassToken ? this : tDebugShapeRenderable::fQueryDerived(token);
}

tDebugCapsuleRenderable::tDebugCapsuleRenderable(const tDeviceGeometry& setup, const tRenderState* state,
                                                 const Math::tCapsulef& capsule, const Math::tVec4f& colour)
    : tDebugShapeRenderable(nullptr, fAlongY(capsule.mAxis, capsule.mCenter, 1.0f, 1.0f),
                            fCapsuleBox(capsule), colour)
{
    // The setup supplies what the mesh is built with, so it has to come before fBuild, and the
    // batch is fetched only once the mesh is built.
    mMesh.fResetFrom(setup);
    mMesh.fSetRenderStateOverride(state);
    mMesh.fBuild(capsule.mRadius, capsule.mHalfLength);
    fSetRenderBatch(mMesh.fBatch());
}

tLogic* tDebugCapsuleRenderable::fQueryDerived(const tLogicClassToken& token)
{
    return &token == &cClassToken ? this : tDebugShapeRenderable::fQueryDerived(token);
}

tDebugCylinderRenderable::tDebugCylinderRenderable(tRenderBatch* batch, const Math::tCylinderf& cylinder,
                                                   const Math::tVec4f& colour)
    : tDebugShapeRenderable(
          batch, fAlongY(cylinder.mAxis, cylinder.mCenter, cylinder.mRadius, cylinder.mHalfHeight),
          fCarriedUnitBox(fAlongY(cylinder.mAxis, cylinder.mCenter, cylinder.mRadius, cylinder.mHalfHeight)),
          colour)
{
}

tLogic* tDebugCylinderRenderable::fQueryDerived(const tLogicClassToken& token)
{
    return &token == &cClassToken ? this : tDebugShapeRenderable::fQueryDerived(token);
}
} // namespace Ekr::Gfx

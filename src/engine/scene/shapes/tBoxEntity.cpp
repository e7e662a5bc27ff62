/*
 * Gives a shape entity the geometry of an oriented box and answers ray, overlap, containment and
 * closest point queries on it. The box, with its centre, unit axes and half sizes, is derived from
 * the entity's matrix at construction and again after each move, and the queries read that cached
 * copy. Most of them first carry the point or ray into the box's frame, where the box is a range
 * around zero on each axis. Overlaps with other boxes are decided by looking for a separating
 * axis.
 */
#include "engine/scene/shapes/tBoxEntity.hpp"

#include "engine/math/ShapeTriangles.hpp"
#include "engine/physics/support/tObbSupportMapping.hpp"
#include "engine/scene/render/tDebugDraw.hpp"
#include "engine/scene/shapes/ShapeDebugDraw.hpp"

#include <cmath>

namespace Ekr
{
namespace
{
// Zero stays zero, so an axis lying parallel to a frustum plane does not shift the corner tested
// against it.
f32 fSign(f32 value)
{
    return value > 0.f ? 1.f : (value < 0.f ? -1.f : 0.f);
}

// The axes are of unit length, so the result is in world units and can be compared with the
// extents directly.
Math::tVec3f fToBoxFrame(const Math::tObbf& box, const Math::tVec3f& point)
{
    const Math::tVec3f offset = point - box.mCenter;
    return Math::tVec3f(offset.fDot(box.mAxes[0]), offset.fDot(box.mAxes[1]), offset.fDot(box.mAxes[2]));
}
} // namespace

const tLogicClassToken tBoxEntity::cClassToken{"tBoxEntity"};

tBoxEntity::tBoxEntity(const lip::tShapeEntityDef& def, const Math::tAabbf& objectBox,
                       const Math::tMat3f& matrix, bool makePhysicsShape, tResource* image)
    : tShapeEntity(def, objectBox, matrix, makePhysicsShape, image)
{
    fComputeGeometry();
}

tBoxEntity::tBoxEntity(const Math::tAabbf& box, bool makePhysicsShape)
    : tShapeEntity(box, SHAPE_ENTITY_BOX, makePhysicsShape)
{
    fComputeGeometry();
}

tLogic* tBoxEntity::fQueryDerived(const tLogicClassToken& token)
{
    return &token == &cClassToken ? this : tShapeEntity::fQueryDerived(token);
}

void tBoxEntity::fComputeGeometry()
{
    const Math::tMat3f& w = fGetMatrix();
    mBox.mCenter = w.fTranslation();
    for (int i = 0; i < 3; ++i)
    {
        // The length of a matrix column is the half size along that axis: a column (0, 3, 0) gives
        // the axis (0, 1, 0) and the extent 3. A column of almost no length is kept undivided,
        // which avoids a division by zero.
        const Math::tVec3f column = w.fColumn(i);
        const f32 length = column.fLength();
        mBox.mAxes[i] = length > 0.000001f ? column / length : column;
        mBox.mExtents[i] = length;
    }
    // The support mapping is built once, in object space, so later moves need only hand it the new
    // matrix.
    if (!mSupport)
    {
        mSupport = tSupportMappingPtr(
            tObbSupportMapping::fCreate(mBox.fTransform(fWorldToObject()), 0.f).fGetRawPtr());
    }
    if (mSupport)
    {
        mSupport->fSetTransform(w);
    }
}

void tBoxEntity::fOnMoved(bool recomputeRelative)
{
    // The base class handles the move first; the box is then derived from the matrix again before
    // the physics shape is updated.
    tShapeEntity::fOnMoved(recomputeRelative);
    fComputeGeometry();
    fUpdatePhysicsShape();
}

void tBoxEntity::fCollectTriangles(tGrowableArray<Math::tTrianglef>& out)
{
    if (mEnabled)
    {
        Math::fBoxTriangles(fGetMatrix(), out);
    }
}

void tBoxEntity::fRayCast(const Math::tRayf& ray, tRayCastHit& hit)
{
    if (!mEnabled)
    {
        return;
    }
    // The ray is cut against the three pairs of faces in turn, keeping the latest entry and the
    // earliest exit. Parameters are fractions of the ray's extent: from -3 along an extent of 4, a
    // box of half size 1 is entered at 0.5 and left at 1.
    const Math::tVec3f start = fToBoxFrame(mBox, ray.mOrigin);
    f32 enter = -std::numeric_limits<f32>::max();
    f32 leave = std::numeric_limits<f32>::max();
    for (int i = 0; i < 3; ++i)
    {
        const f32 direction = ray.mExtent.fDot(mBox.mAxes[i]);
        // A ray parallel to the faces gets a huge factor in place of a division by zero. With half
        // size 2, a start at 1 gives about -3e10 to 1e10, which limits nothing; a start at 5 gives
        // two large negative values, which end as a miss.
        const f32 inverse = direction == 0.f ? 1e10f : 1.f / direction;
        f32 near = (-mBox.mExtents[i] - start[i]) * inverse;
        f32 far = (mBox.mExtents[i] - start[i]) * inverse;
        if (near > far)
        {
            std::swap(near, far);
        }
        enter = Math::fMax(enter, near);
        leave = Math::fMin(leave, far);
        if (enter > leave)
        {
            return;
        }
    }
    f32 t;
    // The entry counts when it lies on the ray. A ray that starts inside has a negative entry and
    // hits the far side instead: from the centre along an extent of 4 with half size 1, the result
    // is 0.25. A ray wholly inside hits nothing.
    if (enter >= 0.f && enter <= 1.f)
    {
        t = enter;
    }
    else if (leave >= 0.f && leave <= 1.f)
    {
        t = leave;
    }
    else
    {
        return;
    }
    const Math::tVec3f point = ray.fPointAt(t);
    Math::tVec3f normal(0.f, 1.f, 0.f);
    for (int i = 0; i < 3; ++i)
    {
        const Math::tVec3f& axis = mBox.mAxes[i];
        // The normal is that of the first face whose plane lies within 0.1 of the point, so near
        // an edge the lower axis wins, and the positive face before the negative one. If none
        // matches, the normal stays straight up.
        if (Math::fAbs(axis.fDot(point) - axis.fDot(mBox.mCenter + axis * mBox.mExtents[i])) < 0.1f)
        {
            normal = axis;
            break;
        }
        const Math::tVec3f back = -axis;
        if (Math::fAbs(back.fDot(point) - back.fDot(mBox.mCenter - axis * mBox.mExtents[i])) < 0.1f)
        {
            normal = back;
            break;
        }
    }
    // Written only on a hit; each miss returns earlier and leaves the caller's values as they
    // were.
    hit.mFraction = t;
    hit.mNormal = normal;
}

bool tBoxEntity::fSphereOverlapsObb(const Math::tSpheref& sphere, const Math::tObbf& box) noexcept
{
    const Math::tVec3f centre = fToBoxFrame(box, sphere.mCenter);
    const f32 r2 = sphere.mRadius * sphere.mRadius;
    // Two opposite corners inside the sphere settle it without the distance sum.
    if (r2 >= (centre - box.mExtents).fLengthSquared() && r2 >= (centre + box.mExtents).fLengthSquared())
    {
        return true;
    }
    // Adds up the squared distance from the sphere's centre to the box; an axis on which the
    // centre lies within the box adds nothing. With half sizes of 1 and a centre at (2, 0.5, 3)
    // the sum is 1 + 4 = 5, so a radius of 2 misses and a radius of 3 overlaps.
    f32 excess = 0.f;
    for (int i = 0; i < 3; ++i)
    {
        if (centre[i] < -box.mExtents[i])
        {
            excess += (centre[i] + box.mExtents[i]) * (centre[i] + box.mExtents[i]);
        }
        else if (centre[i] > box.mExtents[i])
        {
            excess += (centre[i] - box.mExtents[i]) * (centre[i] - box.mExtents[i]);
        }
    }
    return excess <= r2;
}

bool tBoxEntity::fObbsOverlap(const Math::tObbf& a, f32 radiusA, const Math::tObbf& b, f32 radiusB) noexcept
{
    const Math::tVec3f t = b.mCenter - a.mCenter;
    // The radii must enclose their boxes, as the half diagonals passed by the callers do; a
    // smaller one would reject boxes that overlap.
    if (t.fLengthSquared() > (radiusA + radiusB) * (radiusA + radiusB))
    {
        return false;
    }
    // A gap must be greater than zero, so boxes that just touch count as overlapping.
    const auto separated = [&](const Math::tVec3f& axis)
    { return Math::fAbs(t.fDot(axis)) - (a.fProjectedRadius(axis) + b.fProjectedRadius(axis)) > 0.f; };
    for (int i = 0; i < 3; ++i)
    {
        if (separated(a.mAxes[i]))
        {
            return false;
        }
    }
    for (int i = 0; i < 3; ++i)
    {
        if (separated(b.mAxes[i]))
        {
            return false;
        }
    }
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
        {
            Math::tVec3f axis = a.mAxes[i].fCross(b.mAxes[j]);
            const f32 length = axis.fLength();
            // Parallel edges have no usable cross product. The up axis takes its place, which
            // cannot cause a wrong rejection, since a gap along any axis proves the boxes apart.
            axis = length > 0.000001f ? axis / length : Math::tVec3f(0.f, 1.f, 0.f);
            if (separated(axis))
            {
                return false;
            }
        }
    }
    return true;
}

bool tBoxEntity::fIntersectsSphere(const Math::tSpheref& sphere) const
{
    return mEnabled && fSphereOverlapsObb(sphere, mBox);
}

bool tBoxEntity::fIntersectsObb(const Math::tObbf& box) const
{
    return mEnabled && fObbsOverlap(mBox, mBox.mExtents.fLength(), box, box.mExtents.fLength());
}

bool tBoxEntity::fIntersectsBox(const Math::tAabbf& box) const
{
    if (!mEnabled)
    {
        return false;
    }
    // The axis-aligned box becomes an oriented one with the world axes, so the same test serves
    // both.
    const Math::tVec3f half = box.fComputeDiagonal() * 0.5f;
    const Math::tObbf other(box.fComputeCenter(), Math::tVec3f(1.f, 0.f, 0.f), Math::tVec3f(0.f, 1.f, 0.f),
                            Math::tVec3f(0.f, 0.f, 1.f), half);
    return fObbsOverlap(mBox, mBox.mExtents.fLength(), other, half.fLength());
}

bool tBoxEntity::fIntersectsFrustum(const tFrustumPlanes& planes) const
{
    if (!mEnabled)
    {
        return false;
    }
    for (const Math::tPlanef& plane : planes)
    {
        const Math::tVec3f normal(plane.a, plane.b, plane.c);
        Math::tVec3f corner = mBox.mCenter;
        for (int i = 0; i < 3; ++i)
        {
            // Picks the corner lying farthest against the plane's normal. Points inside have a
            // value of zero or less, so if even this corner is positive the whole box is outside.
            // With the normal (1, 0, 0), d = -10 and half size 1, a centre at x 12 gives 11 - 10 =
            // 1 and is rejected, while 10.5 gives -0.5 and passes.
            corner -= mBox.mAxes[i] * (mBox.mExtents[i] * fSign(normal.fDot(mBox.mAxes[i])));
        }
        if (normal.fDot(corner) + plane.d > 0.f)
        {
            return false;
        }
    }
    return true;
}

void tBoxEntity::fSetEnabled(bool on)
{
    tShapeEntity::fSetEnabled(on);
    fUpdateObstacle(nullptr, &mBox);
}

bool tBoxEntity::fTestEntity(tSpatialEntity& other) const
{
    // The other entity decides, by testing its own shape against this box.
    return mEnabled && other.fIntersectsObb(mBox);
}

bool tBoxEntity::fShapeContainsPoint(const Math::tVec3f& point) const
{
    // Points on a face count as inside. The enabled flag is not looked at here, unlike in the 2D
    // test.
    const Math::tVec3f local = fToBoxFrame(mBox, point);
    for (int i = 0; i < 3; ++i)
    {
        if (local[i] < -mBox.mExtents[i] || local[i] > mBox.mExtents[i])
        {
            return false;
        }
    }
    return true;
}

bool tBoxEntity::fContainsPoint2D(const Math::tVec3f& point) const
{
    if (!mEnabled)
    {
        return false;
    }
    const Math::tVec3f local = fToBoxFrame(mBox, point);
    // Height is ignored along the box's own y axis, not the world's, which matters once the box is
    // tilted.
    return local.x >= -mBox.mExtents.x && local.x <= mBox.mExtents.x && local.z >= -mBox.mExtents.z &&
           local.z <= mBox.mExtents.z;
}

Math::tVec3f tBoxEntity::fClosestPoint(const Math::tVec3f& point) const
{
    const Math::tVec3f local = fToBoxFrame(mBox, point);
    Math::tVec3f result = mBox.mCenter;
    for (int i = 0; i < 3; ++i)
    {
        // Clamping each coordinate moves an outside point onto the surface and leaves an inside
        // point where it is: with half sizes of 1 at the origin, (3, 0.5, 0) becomes (1, 0.5, 0).
        result += mBox.mAxes[i] * Math::fClamp(local[i], -mBox.mExtents[i], mBox.mExtents[i]);
    }
    return result;
}

Math::tVec3f tBoxEntity::fPointInDirection(const Math::tVec3f& direction) const
{
    Math::tVec3f result = mBox.mCenter;
    for (int i = 0; i < 3; ++i)
    {
        // Each half size is scaled by the direction's share along that axis, so the result is in
        // general not a corner: half sizes (2, 1, 1) and the direction (0.6, 0.8, 0) give (1.2,
        // 0.8, 0) from the centre. The direction is not normalised here, so its length scales the
        // result.
        result += mBox.mAxes[i] * (mBox.mExtents[i] * mBox.mAxes[i].fDot(direction));
    }
    return result;
}

void tBoxEntity::fDebugDraw(const Math::tVec4f& colour, bool withAxes) const
{
    // Without a debug draw instance the box is skipped, but the axes are still asked for.
    if (tDebugDraw* geometry = tDebugDraw::fInstance())
    {
        geometry->fAddShapeRenderable(mBox, colour);
    }
    if (withAxes)
    {
        ShapeDebugDraw::fAddAxes(fGetMatrix(), 1.f);
    }
}
} // namespace Ekr

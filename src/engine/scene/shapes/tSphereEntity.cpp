/*
 * Keeps a world-space sphere, mSphere, in step with the entity's matrix and answers ray, overlap,
 * containment and closest-point questions from it. fComputeGeometry derives the sphere and its
 * support mapping; the constructors and fOnMoved call it, so the queries need no matrix work.
 * Overlap tests count touching as overlap. The ray, overlap and 2D tests find nothing while
 * mEnabled is false, whereas fShapeContainsPoint, fClosestPoint and fPointInDirection do not look
 * at it.
 */
#include "engine/scene/shapes/tSphereEntity.hpp"

#include "engine/math/ShapeTriangles.hpp"
#include "engine/physics/support/tSphereSupportMapping.hpp"
#include "engine/scene/render/tDebugDraw.hpp"
#include "engine/scene/shapes/ShapeDebugDraw.hpp"

#include <cmath>

namespace Ekr
{
namespace
{
Math::tAabbf fBoxOf(const Math::tSpheref& sphere)
{
    return Math::tAabbf(sphere.mCenter - sphere.mRadius, sphere.mCenter + sphere.mRadius);
}

// Within the radius of both of the box's extreme corners, or of the box itself.
bool fSphereOverlapsAabb(const Math::tSpheref& sphere, const Math::tAabbf& box)
{
    const f32 r2 = sphere.mRadius * sphere.mRadius;
    if (r2 >= (sphere.mCenter - box.mMax).fLengthSquared() &&
        r2 >= (sphere.mCenter - box.mMin).fLengthSquared())
    {
        return true;
    }
    // Squared distance from the centre to the nearest point of the box; an axis on which the
    // centre lies within the box adds nothing. Centre (3, 0, 0) and a box from -1 to 1 give (3 -
    // 1)^2 = 4, so a radius of 2 just touches.
    f32 excess = 0.f;
    for (int i = 0; i < 3; ++i)
    {
        const f32 c = sphere.mCenter[i];
        if (c < box.mMin[i])
        {
            excess += (c - box.mMin[i]) * (c - box.mMin[i]);
        }
        else if (c > box.mMax[i])
        {
            excess += (c - box.mMax[i]) * (c - box.mMax[i]);
        }
    }
    return excess <= r2;
}
} // namespace

const tLogicClassToken tSphereEntity::cClassToken{"tSphereEntity"};

tSphereEntity::tSphereEntity(const lip::tShapeEntityDef& def, const Math::tAabbf& objectBox,
                             const Math::tMat3f& matrix, bool makePhysicsShape, tResource* image)
    : tShapeEntity(def, objectBox, matrix, makePhysicsShape, image)
{
    fComputeGeometry();
}

// The base gets the sphere's box; mSphere is then read back from the entity's matrix, not copied
// from the argument.
tSphereEntity::tSphereEntity(const Math::tSpheref& sphere, bool makePhysicsShape)
    : tShapeEntity(fBoxOf(sphere), SHAPE_ENTITY_SPHERE, makePhysicsShape)
{
    fComputeGeometry();
}

tLogic* tSphereEntity::fQueryDerived(const tLogicClassToken& token)
{
    return &token == &cClassToken ? this : tShapeEntity::fQueryDerived(token);
}

void tSphereEntity::fComputeGeometry()
{
    const Math::tMat3f& w = fGetMatrix();
    mSphere.mCenter = w.fTranslation();
    // Columns of lengths 1, 3 and 2 give radius 3: an uneven scale yields the sphere of the
    // longest axis, not an ellipsoid.
    mSphere.mRadius =
        Math::fMax(Math::fMax(w.fColumn(0).fLength(), w.fColumn(1).fLength()), w.fColumn(2).fLength());
    // The radius already carries the matrix's scale: the mapping is only moved onto the centre.
    if (!mSupport || mSphere.mRadius != static_cast<tSphereSupportMapping*>(mSupport.fGetRawPtr())->fRadius())
    {
        // A mapping is made for one radius, so a changed radius needs a new one; a plain move
        // keeps it and only changes its transform.
        mSupport = tSupportMappingPtr(tSphereSupportMapping::fCreate(mSphere.mRadius).fGetRawPtr());
    }
    if (mSupport)
    {
        Math::tMat3f place = Math::tMat3f::cIdentity;
        place.fSetTranslation(mSphere.mCenter);
        mSupport->fSetTransform(place);
    }
}

void tSphereEntity::fOnMoved(bool recomputeRelative)
{
    tShapeEntity::fOnMoved(recomputeRelative);
    fComputeGeometry();
    fUpdatePhysicsShape();
}

void tSphereEntity::fCollectTriangles(tGrowableArray<Math::tTrianglef>& out)
{
    if (mEnabled)
    {
        Math::tMat3f matrix(Math::tVec3f(mSphere.mRadius, mSphere.mRadius, mSphere.mRadius));
        matrix.fSetTranslation(mSphere.mCenter);
        Math::fSphereTriangles(matrix, out);
    }
}

// Solves |offset + t * d|^2 = r^2 for t, which runs from 0 at the ray's origin to 1 at its end. A
// ray from (-3, 0, 0) with extent (4, 0, 0) at a unit sphere on the origin has a = 16, b = -24, k
// = 8 and q = 64, so near is 0.5 and far is 1: the hit is at (-1, 0, 0). A miss leaves hit
// untouched.
void tSphereEntity::fRayCast(const Math::tRayf& ray, tRayCastHit& hit)
{
    if (!mEnabled)
    {
        return;
    }
    const Math::tVec3f& d = ray.mExtent;
    const Math::tVec3f offset = ray.mOrigin - mSphere.mCenter;
    const f32 a = d.fDot(d);
    const f32 b = 2.f * d.fDot(offset);
    const f32 k = offset.fLengthSquared() - mSphere.mRadius * mSphere.mRadius;
    const f32 q = b * b - 4.f * a * k;
    if (q < 0.f)
    {
        return;
    }
    const f32 root = std::sqrt(q);
    const f32 far = (root - b) / (2.f * a);
    if (far < 0.f)
    {
        return;
    }
    const f32 near = (-b - root) / (2.f * a);
    if (near > 1.f)
    {
        return;
    }
    // A ray that starts inside has near below 0 and takes the exit point; the normal still points
    // outward.
    const f32 t = near >= 0.f ? near : far;
    const Math::tVec3f radial = ray.fPointAt(t) - mSphere.mCenter;
    const f32 length = radial.fLength();
    hit.mFraction = t;
    hit.mNormal = length > 0.000001f ? radial / length : Math::tVec3f(0.f, 1.f, 0.f);
}

bool tSphereEntity::fIntersectsSphere(const Math::tSpheref& sphere) const
{
    const f32 reach = mSphere.mRadius + sphere.mRadius;
    return mEnabled && reach * reach >= (mSphere.mCenter - sphere.mCenter).fLengthSquared();
}

bool tSphereEntity::fIntersectsObb(const Math::tObbf& box) const
{
    const Math::tVec3f offset = mSphere.mCenter - box.mCenter;
    const f32 r2 = mSphere.mRadius * mSphere.mRadius;
    if (!mEnabled)
    {
        return false;
    }
    const Math::tVec3f centre(offset.fDot(box.mAxes[0]), offset.fDot(box.mAxes[1]),
                              offset.fDot(box.mAxes[2]));
    if (r2 >= (centre - box.mExtents).fLengthSquared() && r2 >= (centre + box.mExtents).fLengthSquared())
    {
        return true;
    }
    f32 excess = 0.f;
    for (int i = 0; i < 3; ++i)
    {
        // In its own axes the box is centred on zero, so the absolute coordinate is enough: 3
        // against an extent of 1 lies 2 beyond the face.
        const f32 beyond = Math::fAbs(centre[i]) - box.mExtents[i];
        if (beyond > 0.f)
        {
            excess += beyond * beyond;
        }
    }
    return excess <= r2;
}

bool tSphereEntity::fIntersectsBox(const Math::tAabbf& box) const
{
    return mEnabled && fSphereOverlapsAabb(mSphere, box);
}

bool tSphereEntity::fIntersectsFrustum(const tFrustumPlanes& planes) const
{
    if (!mEnabled)
    {
        return false;
    }
    // The plane normals point out of the frustum: a sphere is rejected once it lies wholly beyond
    // one plane.
    for (const Math::tPlanef& plane : planes)
    {
        if (Math::tVec3f(plane.a, plane.b, plane.c).fDot(mSphere.mCenter) + plane.d > mSphere.mRadius)
        {
            return false;
        }
    }
    return true;
}

void tSphereEntity::fSetEnabled(bool on)
{
    tShapeEntity::fSetEnabled(on);
    const tNavObstacleSphere obstacle{mSphere.mCenter, Math::tVec3f(0.f, 1.f, 0.f), mSphere.mRadius,
                                      mSphere.mRadius};
    fUpdateObstacle(&obstacle, nullptr);
}

bool tSphereEntity::fTestEntity(tSpatialEntity& other) const
{
    return mEnabled && other.fIntersectsSphere(mSphere);
}

bool tSphereEntity::fShapeContainsPoint(const Math::tVec3f& point) const
{
    return (point - mSphere.mCenter).fLengthSquared() <= mSphere.mRadius * mSphere.mRadius;
}

bool tSphereEntity::fContainsPoint2D(const Math::tVec3f& point) const
{
    // Height is left out, so the test is against the sphere's widest circle seen from above.
    const f32 dx = point.x - mSphere.mCenter.x;
    const f32 dz = point.z - mSphere.mCenter.z;
    return mEnabled && dx * dx + dz * dz <= mSphere.mRadius * mSphere.mRadius;
}

Math::tVec3f tSphereEntity::fClosestPoint(const Math::tVec3f& point) const
{
    const Math::tVec3f offset = point - mSphere.mCenter;
    const f32 length = offset.fLength();
    if (length <= 0.000001f)
    {
        return mSphere.mCenter;
    }
    // A point inside is its own closest point: with radius 2, a point 1 away comes back as it is
    // and one 5 away is pulled in to 2.
    return mSphere.mCenter + offset / length * Math::fMin(length, mSphere.mRadius);
}

Math::tVec3f tSphereEntity::fPointInDirection(const Math::tVec3f& direction) const
{
    // The direction is not normalised here: a unit vector gives a surface point, one of length 2 a
    // point two radii out.
    return mSphere.mCenter + direction * mSphere.mRadius;
}

void tSphereEntity::fDebugDraw(const Math::tVec4f& colour, bool withAxes) const
{
    if (tDebugDraw* geometry = tDebugDraw::fInstance())
    {
        const Math::tMat3f& w = fGetMatrix();
        const f32 radius =
            Math::fMax(Math::fMax(w.fColumn(0).fLength(), w.fColumn(1).fLength()), w.fColumn(2).fLength());
        geometry->fAddSphere(Math::tSpheref(w.fTranslation(), radius), colour);
    }
    if (withAxes)
    {
        ShapeDebugDraw::fAddAxes(fGetMatrix(), 1.f);
    }
}
} // namespace Ekr

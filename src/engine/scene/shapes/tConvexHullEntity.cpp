/*
 * Answers spatial queries against a convex hull by wrapping its corners in one support mapping,
 * mSupport, and testing that against a mapping built on the stack for the other shape. The
 * constructor creates mSupport once and fOnMoved hands it the entity's matrix again, so the hull's
 * corners are never rewritten when the entity moves. The sphere and box tests pass a base-class
 * check before they reach fOverlaps. The frustum test looks at the world box alone, while triangle
 * collection and debug drawing read the definition's hull directly.
 */
#include "engine/scene/shapes/tConvexHullEntity.hpp"

#include "engine/physics/hull/tHullVertices.hpp"
#include "engine/physics/queries/tGjkQuery.hpp"
#include "engine/physics/queries/tGjkRaycast.hpp"
#include "engine/physics/support/tAabbSupportMapping.hpp"
#include "engine/physics/support/tObbSupportMapping.hpp"
#include "engine/physics/support/tPointCloudSupportMapping.hpp"
#include "engine/physics/support/tPointSupportMapping.hpp"
#include "engine/physics/support/tSphereSupportMapping.hpp"
#include "engine/physics/support/tStackSupportMapping.hpp"
#include "engine/scene/render/tDebugDraw.hpp"
#include "engine/scene/shapes/ShapeDebugDraw.hpp"
#include "engine/scene/shapes/tShapeEntityDef.hpp"

namespace Ekr
{
namespace
{
Math::tMat3f fPlacedAt(const Math::tVec3f& point)
{
    Math::tMat3f place = Math::tMat3f::cIdentity;
    place.fSetTranslation(point);
    return place;
}
} // namespace

const tLogicClassToken tConvexHullEntity::cClassToken{"tConvexHullEntity"};

tConvexHullEntity::tConvexHullEntity(const lip::tShapeEntityDef& def, const Math::tAabbf& objectBox,
                                     const Math::tMat3f& matrix, bool makePhysicsShape, tResource* image)
    : tShapeEntity(def, objectBox, matrix, makePhysicsShape, image)
{
    if (fHasHull())
    {
        mSupport = tSupportMappingPtr(
            tPointCloudSupportMapping::fCreate(tHullVertices(*def.mHull.get()), Math::tMat3f::cIdentity, 0.f)
                .fGetRawPtr());
        // mSupport stays null without a hull, so the queries test it before use. The corners went
        // in under the identity because they are in object space; the entity's matrix is applied
        // here.
        if (mSupport)
        {
            mSupport->fSetTransform(fGetMatrix());
        }
    }
}

bool tConvexHullEntity::fHasHull() const noexcept
{
    const lip::tConvexHull* hull = mDef != nullptr ? mDef->mHull.get() : nullptr;
    return hull != nullptr && hull->mVerts.fCount() != 0;
}

tLogic* tConvexHullEntity::fQueryDerived(const tLogicClassToken& token)
{
    // Tokens are matched by address, not by their text; any other token is passed up to the base
    // class.
    return &token == &cClassToken ? this : tShapeEntity::fQueryDerived(token);
}

void tConvexHullEntity::fOnMoved(bool recomputeRelative)
{
    tShapeEntity::fOnMoved(recomputeRelative);
    if (mSupport)
    {
        // Without this the queries would go on testing the hull where it stood before the move.
        mSupport->fSetTransform(fGetMatrix());
    }
    fUpdatePhysicsShape();
}

void tConvexHullEntity::fCollectTriangles(tGrowableArray<Math::tTrianglef>& out)
{
    if (!mEnabled || !fHasHull())
    {
        return;
    }
    const lip::tConvexHull& hull = *mDef->mHull.get();
    const Math::tMat3f& w = fGetMatrix();
    for (u32 i = 0; i < hull.mFaces.fCount(); ++i)
    {
        const lip::tConvexHull::tFace& face = hull.mFaces[i];
        // Each face keeps its corner order mA, mB, mC, and its triangle is appended to whatever
        // the caller's array already holds.
        out.fPushBack(Math::tTrianglef(w.fXformPoint(hull.mVerts[face.mA]),
                                       w.fXformPoint(hull.mVerts[face.mB]),
                                       w.fXformPoint(hull.mVerts[face.mC])));
    }
}

void tConvexHullEntity::fRayCast(const Math::tRayf& ray, tRayCastHit& hit)
{
    if (!mEnabled || !mSupport)
    {
        return;
    }
    tGjkRaycast cast(mSupport.fGetRawPtr(), ray);
    cast.fCast();
    // On a miss the caller's hit is left as it was passed in.
    if (cast.fHit())
    {
        hit.mNormal = cast.fHitNormal();
        hit.mFraction = cast.fHitFraction();
    }
}

// Needs a non-null mSupport, which every caller checks first.
bool tConvexHullEntity::fOverlaps(tSupportMapping& mapping) const
{
    tGjkQuery query(mSupport.fGetRawPtr(), &mapping);
    query.fCompute();
    return query.fOverlap();
}

bool tConvexHullEntity::fIntersectsSphere(const Math::tSpheref& sphere) const
{
    // The base-class test comes first, so a sphere it rejects never costs an iterative distance
    // query.
    if (!mSupport || !fBaseIntersectsSphere(sphere))
    {
        return false;
    }
    tStackSupportMapping<tSphereSupportMapping> mapping(sphere.mRadius);
    mapping.fSetTransform(fPlacedAt(sphere.mCenter));
    return fOverlaps(mapping);
}

bool tConvexHullEntity::fIntersectsObb(const Math::tObbf& box) const
{
    if (!mSupport || !fBaseIntersectsObb(box))
    {
        return false;
    }
    tStackSupportMapping<tObbSupportMapping> mapping(box, 0.f);
    return fOverlaps(mapping);
}

bool tConvexHullEntity::fIntersectsBox(const Math::tAabbf& box) const
{
    if (!mSupport || !fBaseIntersectsBox(box))
    {
        return false;
    }
    // The mapping takes half extents about its own origin, and the translation then puts it in
    // place: a box from (2, 0, 0) to (4, 2, 2) becomes half extents (1, 1, 1) placed at (3, 1, 1).
    tStackSupportMapping<tAabbSupportMapping> mapping(box.fComputeDiagonal() * 0.5f, 0.f);
    mapping.fSetTransform(fPlacedAt(box.fComputeCenter()));
    return fOverlaps(mapping);
}

bool tConvexHullEntity::fIntersectsFrustum(const tFrustumPlanes& planes) const
{
    if (!mEnabled || !mSupport)
    {
        return false;
    }
    const Math::tAabbf& box = fWorldSpaceBox();
    for (const Math::tPlanef& plane : planes)
    {
        // Picks the box corner with the lowest signed value against this plane; if even that one
        // is above zero, the whole box is on the outer side. For plane (1, 0, 0, -5) and a box
        // spanning x from 6 to 8, the corner has x = 6, and 6 - 5 = 1 rejects it.
        const Math::tVec3f corner(plane.a > 0.f ? box.mMin.x : box.mMax.x,
                                  plane.b > 0.f ? box.mMin.y : box.mMax.y,
                                  plane.c > 0.f ? box.mMin.z : box.mMax.z);
        if (Math::tVec3f(plane.a, plane.b, plane.c).fDot(corner) + plane.d > 0.f)
        {
            return false;
        }
    }
    // No single plane excluded the box. This is a conservative yes, since the hull may fill only
    // part of that box.
    return true;
}

bool tConvexHullEntity::fTestEntity(tSpatialEntity& other) const
{
    if (!mEnabled || !mSupport)
    {
        return false;
    }
    // Hulls must be handled before the general shape case: a hull is a tShapeEntity too, and two
    // hulls would otherwise hand the test back and forth without end.
    if (tConvexHullEntity* hull = fLogicCast<tConvexHullEntity>(&other))
    {
        return hull->fEnabled() && hull->mSupport && fOverlaps(*hull->mSupport);
    }
    if (tShapeEntity* shape = fLogicCast<tShapeEntity>(&other))
    {
        return shape->fTestEntity(*const_cast<tConvexHullEntity*>(this));
    }
    return false;
}

bool tConvexHullEntity::fShapeContainsPoint(const Math::tVec3f& point) const
{
    if (!mSupport)
    {
        return false;
    }
    // Containment is an overlap test against a shape made of this one point.
    tStackSupportMapping<tPointSupportMapping> mapping(point, 0.f);
    return fOverlaps(mapping);
}

bool tConvexHullEntity::fContainsPoint2D(const Math::tVec3f&) const
{
    return false;
}

Math::tVec3f tConvexHullEntity::fClosestPoint(const Math::tVec3f&) const
{
    return Math::tVec3f(0.f, 0.f, 0.f);
}

Math::tVec3f tConvexHullEntity::fPointInDirection(const Math::tVec3f&) const
{
    return Math::tVec3f(0.f, 0.f, 0.f);
}

void tConvexHullEntity::fDebugDraw(const Math::tVec4f& colour, bool withAxes) const
{
    tDebugDraw* geometry = tDebugDraw::fInstance();
    if (geometry != nullptr && fHasHull())
    {
        geometry->fAddConvexHull(*mDef->mHull.get(), fGetMatrix(), colour);
    }
    if (withAxes)
    {
        ShapeDebugDraw::fAddAxes(fGetMatrix(), 1.f);
    }
}
} // namespace Ekr

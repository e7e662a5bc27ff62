/*
 * Collides a convex shape or a ray with a triangle shape, one cached triangle at a time. Each
 * step, fCollide moves shape A into world space, refreshes the cache from shape A's proxy box,
 * then writes each triangle's corners into one shared mapping that the query or ray cast reads.
 * The results wait in the agent until fAddContacts passes them to the manifold, so fCollide has to
 * run first. The convex agent keeps a contact for every triangle, the ray agent just its nearest
 * hit.
 */
#include "engine/physics/agents/tMeshAgent.hpp"

#include "engine/physics/agents/MeshAgentDevVars.hpp"
#include "engine/physics/agents/ShapeMappings.hpp"
#include "engine/physics/shapes/tRayShape.hpp"
#include "engine/physics/support/tTriangleSupportMapping.hpp"
#include "engine/scene/render/tDebugDraw.hpp"

#include <cmath>

namespace Ekr
{
namespace
{
const Math::tVec4f cTriangleColour(1.f, 0.f, 0.f, 1.f);

// The unchecked cast holds because the tMeshAgent constructor puts a tTriangleSupportMapping in
// this pointer; storing another kind of mapping there would break both fCollide loops.
tTriangleSupportMapping& fTriangleMappingOf(const tSupportMappingPtr& mapping)
{
    return *static_cast<tTriangleSupportMapping*>(mapping.fGetRawPtr());
}

bool fWithin(f32 value, f32 lo, f32 hi)
{
    return value >= lo && value <= hi;
}
} // namespace

// The zero corners are placeholders that fCollide overwrites before each query. The mapping is
// made here, in the base, because the derived constructors pass its pointer to mQuery and mCast in
// their initialiser lists.
tMeshAgent::tMeshAgent(tCollisionShape* shapeA, tCollisionShape* shapeB, tTriangleSource* source)
    : tManifoldAgent(shapeA, shapeB),
      mTriangleMapping(tTriangleSupportMapping::fCreate(Math::tVec3f(0.f), Math::tVec3f(0.f),
                                                        Math::tVec3f(0.f), shapeB->fMargin())
                           .fGetRawPtr()),
      mSource(source)
{
}

tMeshAgent::~tMeshAgent() = default;

void tMeshAgent::fUpdateTriangleCache(const Math::tAabbf& queryBox)
{
    bool inside = true;
    for (int axis = 0; axis < 3 && inside; ++axis)
    {
        // Both ends of the query box are tested on each axis with the bounds included, so a box
        // equal to the cached one causes no refill.
        inside = fWithin(queryBox.mMin[axis], mCachedBox.mMin[axis], mCachedBox.mMax[axis]) &&
                 fWithin(queryBox.mMax[axis], mCachedBox.mMin[axis], mCachedBox.mMax[axis]);
    }
    if (!inside)
    {
        mCachedBox = queryBox.fInflate(MeshAgentDevVars::gTriCacheSize);
        // Emptied before the source is asked, so an agent without a source ends up with no
        // triangles and its fCollide loop does nothing.
        mTriangles.fSetCount(0);
        if (mSource != nullptr)
        {
            mSource->fTrianglesInBox(mCachedBox, mTriangles);
        }
    }
    if (MeshAgentDevVars::gRenderTris)
    {
        if (tDebugDraw* geometry = tDebugDraw::fInstance())
        {
            for (const Math::tTrianglef& triangle : mTriangles)
            {
                geometry->fAddLine(triangle.mA, triangle.mB, cTriangleColour);
                geometry->fAddLine(triangle.mB, triangle.mC, cTriangleColour);
                geometry->fAddLine(triangle.mC, triangle.mA, cTriangleColour);
            }
        }
    }
}

tConvexMeshAgent::tConvexMeshAgent(tCollisionShape* shapeA, tCollisionShape* shapeB,
                                   tSupportMapping* mappingA, tTriangleSource* source)
    : tMeshAgent(shapeA, shapeB, source), mQuery(mappingA, mTriangleMapping.fGetRawPtr()), mMappingA(mappingA)
{
}

// The winding decides the side: (0,0,0), (0,0,1), (1,0,0) has edges (0,0,1) and (1,0,-1), whose
// cross product is (0,1,0); swapping the last two corners gives (0,-1,0).
Math::tVec3f tConvexMeshAgent::fFaceNormal(const Math::tTrianglef& triangle) noexcept
{
    const Math::tVec3f n = (triangle.mB - triangle.mA).fCross(triangle.mC - triangle.mB);
    // The limit applies to the cross product, which shrinks with the area: two perpendicular sides
    // of 0.001 give 1e-6 and so count as degenerate. It also keeps the division below away from a
    // zero length.
    if (Math::fAbs(n.x) <= 1e-5f && Math::fAbs(n.y) <= 1e-5f && Math::fAbs(n.z) <= 1e-5f)
    {
        return Math::tVec3f(0.f, 1.f, 0.f);
    }
    return n / fLengthInDouble(n);
}

void tConvexMeshAgent::fCollide(f32)
{
    if (!mManifold || !mTriangleMapping)
    {
        return;
    }
    // The cached triangles are in world coordinates, so mapping A needs the current world matrix
    // before the first query.
    mMappingA->fSetTransform(mShapeA->fOwnerWorldMatrix());
    if (mShapeA->fProxy() != nullptr)
    {
        fUpdateTriangleCache(mShapeA->fProxy()->fBox());
    }
    mContacts.fSetCount(0);
    tTriangleSupportMapping& triangleMapping = fTriangleMappingOf(mTriangleMapping);
    for (const Math::tTrianglef& triangle : mTriangles)
    {
        triangleMapping.fSetVertices(triangle.mA, triangle.mB, triangle.mC);
        // The corners have just changed under the query, so it starts afresh for each triangle.
        mQuery.fReset();
        mQuery.fCompute();
        const Math::tVec3f normal = fFaceNormal(triangle);
        mContacts.fPushBack(mQuery.fGetContact(&normal));
    }
}

void tConvexMeshAgent::fAddContacts(f32)
{
    if (!mManifold)
    {
        return;
    }
    for (const tNewContact& contact : mContacts)
    {
        mManifold->fAddContact(contact);
    }
}

void tConvexMeshAgent::fRefreshShapes()
{
    ShapeMappings::fRebuild(*mMappingA, *mShapeA);
}

tRayMeshAgent::tRayMeshAgent(tCollisionShape* ray, tCollisionShape* shapeB, tTriangleSource* source)
    : tMeshAgent(ray, shapeB, source),
      mCast(mTriangleMapping.fGetRawPtr(), static_cast<const tRayShape*>(ray)->fRay()),
      mLocalRay(static_cast<const tRayShape*>(ray)->fRay())
{
    // Gives fBestHit defined values before the first hit; mHit alone tells whether they count.
    mBestHit.mPoint = Math::tVec3f(0.f);
    mBestHit.mNormal = Math::tVec3f(1.f, 0.f, 0.f);
    mBestHit.mDepth = 0.f;
    mCast.fSetDrawEnabled(false);
}

void tRayMeshAgent::fCollide(f32)
{
    if (!mManifold || !mTriangleMapping)
    {
        return;
    }
    const Math::tMat3f& world = mShapeA->fOwnerWorldMatrix();
    Math::tRayf segment;
    segment.mOrigin = world.fXformPoint(mLocalRay.mOrigin);
    // The extent is a displacement, so it is transformed as a vector and the body's position does
    // not shift it.
    segment.mExtent = world.fXformVector(mLocalRay.mExtent);
    mCast.fSetSegment(segment);
    if (mShapeA->fProxy() != nullptr)
    {
        fUpdateTriangleCache(mShapeA->fProxy()->fBox());
    }
    // Cleared every step, while mBestHit keeps its old values after a miss; fAddContacts therefore
    // tests mHit.
    mHit = 0;
    f32 best = 1e10f;
    tTriangleSupportMapping& triangleMapping = fTriangleMappingOf(mTriangleMapping);
    for (const Math::tTrianglef& triangle : mTriangles)
    {
        triangleMapping.fSetVertices(triangle.mA, triangle.mB, triangle.mC);
        mCast.fCast();
        // Fractions run along the one segment, so they compare directly between triangles: hits at
        // 4/6 and then 2/6 leave 2/6 as the best.
        if (mCast.fHit() && mCast.fHitFraction() < best)
        {
            mBestHit.mPoint = mCast.fHitPoint();
            mBestHit.mNormal = mCast.fHitNormal();
            mBestHit.mDepth = mCast.fHitFraction();
            best = mCast.fHitFraction();
            mHit = 1;
        }
    }
}

void tRayMeshAgent::fAddContacts(f32)
{
    if (mManifold && mHit != 0)
    {
        mManifold->fAddContact(mBestHit);
    }
}
} // namespace Ekr

/*
 * Casts a ray shape against a convex shape each step and keeps the result until fAddContacts
 * passes a hit to the manifold. fCollide brings the ray and the mapping of shape B into world
 * space, then uses the box routine or the general cast.
 */
#include "engine/physics/agents/tRayConvexAgent.hpp"

#include "engine/physics/agents/ShapeMappings.hpp"
#include "engine/physics/shapes/tRayShape.hpp"
#include "engine/physics/support/tObbSupportMapping.hpp"

namespace Ekr
{
// mBox points to the same object as mMappingB, which holds the reference; fRefreshShapes rebuilds
// that object in place, so both pointers stay valid.
tRayConvexAgent::tRayConvexAgent(tCollisionShape* ray, tCollisionShape* shapeB, tSupportMapping* mappingB)
    : tManifoldAgent(ray, shapeB), mCast(mappingB, static_cast<const tRayShape*>(ray)->fRay()),
      mLocalRay(static_cast<const tRayShape*>(ray)->fRay()), mMappingB(mappingB),
      mBox(fMappingCast<tObbSupportMapping>(mappingB))
{
    mCast.fSetMarginCounted(true);
}

void tRayConvexAgent::fCollide(f32)
{
    if (!mManifold)
    {
        return;
    }
    const Math::tMat3f& world = mShapeA->fOwnerWorldMatrix();
    Math::tRayf segment;
    segment.mOrigin = world.fXformPoint(mLocalRay.mOrigin);
    segment.mExtent = world.fXformVector(mLocalRay.mExtent);
    mCast.fSetSegment(segment);
    mMappingB->fSetTransform(mShapeB->fOwnerWorldMatrix());
    if (mBox != nullptr)
    {
        mHit = BoxContacts::fCastRay(*mBox, segment, mHitContact);
        // For a box the general cast never runs, so fCast holds no result for it.
        return;
    }
    mCast.fCast();
    mHit = mCast.fHit();
    mHitContact.mPoint = mCast.fHitPoint();
    mHitContact.mNormal = mCast.fHitNormal();
    mHitContact.mDepth = mCast.fHitFraction();
}

void tRayConvexAgent::fAddContacts(f32)
{
    if (mManifold && mHit)
    {
        mManifold->fAddContact(mHitContact);
    }
}

void tRayConvexAgent::fRefreshShapes()
{
    ShapeMappings::fRebuild(*mMappingB, *mShapeB);
}
} // namespace Ekr

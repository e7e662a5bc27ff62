#include "engine/physics/agents/tRayConvexAgent.hpp"

#include "engine/physics/agents/ShapeMappings.hpp"
#include "engine/physics/shapes/tRayShape.hpp"

namespace Ekr
{
tRayConvexAgent::tRayConvexAgent(tCollisionShape* ray, tCollisionShape* shapeB, tSupportMapping* mappingB)
    : tManifoldAgent(ray, shapeB), mCast(mappingB, static_cast<const tRayShape*>(ray)->fRay()),
      mLocalRay(static_cast<const tRayShape*>(ray)->fRay()), mMappingB(mappingB)
{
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
    mCast.fCast();
}

void tRayConvexAgent::fAddContacts(f32)
{
    if (mManifold && mCast.fHit())
    {
        tNewContact contact;
        contact.mPoint = mCast.fHitPoint();
        contact.mNormal = mCast.fHitNormal();
        contact.mDepth = mCast.fHitFraction();
        mManifold->fAddContact(contact);
    }
}

void tRayConvexAgent::fRefreshShapes()
{
    ShapeMappings::fRebuild(*mMappingB, *mShapeB);
}
} // namespace Ekr

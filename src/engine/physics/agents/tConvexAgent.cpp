#include "engine/physics/agents/tConvexAgent.hpp"

#include "engine/physics/agents/ShapeMappings.hpp"

namespace Ekr
{
tConvexAgent::tConvexAgent(tSupportMapping* mappingA, tSupportMapping* mappingB, tCollisionShape* shapeA,
                           tCollisionShape* shapeB)
    : tManifoldAgent(shapeA, shapeB), mQuery(mappingA, mappingB), mMappingA(mappingA), mMappingB(mappingB)
{
    mContact.mPoint = Math::tVec3f(0.f);
    mContact.mNormal = Math::tVec3f(1.f, 0.f, 0.f);
    mContact.mDepth = 0.f;
    mQuery.fReset();
}

void tConvexAgent::fCollide(f32)
{
    if (!mManifold)
    {
        return;
    }
    mMappingA->fSetTransform(mShapeA->fOwnerWorldMatrix());
    mMappingB->fSetTransform(mShapeB->fOwnerWorldMatrix());
    mQuery.fRefresh();
    mQuery.fCompute();
    mContact = mQuery.fGetContact();
    mFaceContactCount = FaceContacts::fFind(*mMappingA, *mMappingB, mContact.mNormal, mFaceContacts);
}

void tConvexAgent::fAddContacts(f32)
{
    if (!mManifold)
    {
        return;
    }
    if (mFaceContactCount != 0)
    {
        mManifold->fReplaceContacts(mFaceContacts, mFaceContactCount);
    }
    else
    {
        mManifold->fAddContact(mContact);
    }
}

void tConvexAgent::fRefreshShapes()
{
    ShapeMappings::fRebuild(*mMappingA, *mShapeA);
    ShapeMappings::fRebuild(*mMappingB, *mShapeB);
}
} // namespace Ekr

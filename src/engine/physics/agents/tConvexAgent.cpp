#include "engine/physics/agents/tConvexAgent.hpp"

#include "engine/physics/agents/ShapeMappings.hpp"
#include "engine/physics/support/tObbSupportMapping.hpp"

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
    mBoxA = fMappingCast<tObbSupportMapping>(mappingA);
    mBoxB = fMappingCast<tObbSupportMapping>(mappingB);
    if (mBoxA == nullptr || mBoxB == nullptr)
    {
        mBoxA = nullptr;
        mBoxB = nullptr;
    }
}

void tConvexAgent::fCollide(f32)
{
    if (!mManifold)
    {
        return;
    }
    mMappingA->fSetTransform(mShapeA->fOwnerWorldMatrix());
    mMappingB->fSetTransform(mShapeB->fOwnerWorldMatrix());
    if (mBoxA != nullptr)
    {
        mBoxContactCount = BoxContacts::fFind(*mBoxA, *mBoxB, mBoxContacts);
        if (mBoxContactCount != 0)
        {
            mContact = mBoxContacts[0];
        }
        return;
    }
    mQuery.fRefresh();
    mQuery.fCompute();
    mContact = mQuery.fGetContact();
}

void tConvexAgent::fAddContacts(f32)
{
    if (!mManifold)
    {
        return;
    }
    if (mBoxA != nullptr)
    {
        mManifold->fReplaceContacts(mBoxContacts, mBoxContactCount);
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

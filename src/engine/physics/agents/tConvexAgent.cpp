#include "engine/physics/agents/tConvexAgent.hpp"

#include "engine/physics/agents/ShapeMappings.hpp"
#include "engine/physics/support/tObbSupportMapping.hpp"
#include "engine/physics/support/tPointCapsuleSupportMapping.hpp"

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
    mCapsuleIsA = fMappingCast<tPointCapsuleSupportMapping>(mappingA) != nullptr;
    mCapsule = fMappingCast<tPointCapsuleSupportMapping>(mCapsuleIsA ? mappingA : mappingB);
    mCapsuleBox = fMappingCast<tObbSupportMapping>(mCapsuleIsA ? mappingB : mappingA);
    if (mCapsule == nullptr || mCapsuleBox == nullptr)
    {
        mCapsule = nullptr;
        mCapsuleBox = nullptr;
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
    if (mCapsule != nullptr)
    {
        tNewContact found;
        if (BoxContacts::fFindCapsule(*mCapsuleBox, mCapsule->fPlusEnd(), mCapsule->fMinusEnd(),
                                      mCapsule->fMargin(), found))
        {
            // Found with the box as B: turned round when the box is A.
            mContact = found;
            if (!mCapsuleIsA)
            {
                mContact.mPoint = found.mPoint - found.mNormal * found.mDepth;
                mContact.mNormal = -found.mNormal;
            }
            return;
        }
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

#include "engine/physics/agents/tConvexAgent.hpp"

#include "engine/physics/agents/ShapeMappings.hpp"
#include "engine/physics/support/tObbSupportMapping.hpp"
#include "engine/physics/support/tPointCapsuleSupportMapping.hpp"

#include <cmath>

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
        const Math::tMat3f& frameB = mBoxB->fTransform();
        const Math::tMat3f relative = mBoxA->fTransform().fInverseRigid() * frameB;
        if (mCacheValid && fSamePose(relative, mCachedRelative))
        {
            for (u32 i = 0; i < mBoxContactCount; ++i)
            {
                mBoxContacts[i].mPoint = frameB.fXformPoint(mCachedPoints[i]);
                mBoxContacts[i].mNormal = frameB.fXformVector(mCachedNormals[i]);
            }
        }
        else
        {
            mBoxContactCount = BoxContacts::fFind(*mBoxA, *mBoxB, mBoxContacts);
            const Math::tMat3f toB = frameB.fInverseRigid();
            for (u32 i = 0; i < mBoxContactCount; ++i)
            {
                mCachedPoints[i] = toB.fXformPoint(mBoxContacts[i].mPoint);
                mCachedNormals[i] = toB.fXformVector(mBoxContacts[i].mNormal);
            }
            mCachedRelative = relative;
            mCacheValid = true;
        }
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

bool tConvexAgent::fSamePose(const Math::tMat3f& a, const Math::tMat3f& b) noexcept
{
    const Math::tVec4f* rowsA[3] = {&a.mRow0, &a.mRow1, &a.mRow2};
    const Math::tVec4f* rowsB[3] = {&b.mRow0, &b.mRow1, &b.mRow2};
    for (u32 i = 0; i < 3; ++i)
    {
        if (std::fabs(rowsA[i]->x - rowsB[i]->x) > cSamePose ||
            std::fabs(rowsA[i]->y - rowsB[i]->y) > cSamePose ||
            std::fabs(rowsA[i]->z - rowsB[i]->z) > cSamePose ||
            std::fabs(rowsA[i]->w - rowsB[i]->w) > cSamePose)
        {
            return false;
        }
    }
    return true;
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
    mCacheValid = false;
    ShapeMappings::fRebuild(*mMappingA, *mShapeA);
    ShapeMappings::fRebuild(*mMappingB, *mShapeB);
}
} // namespace Ekr

/*
 * Turns reported contacts into three sums, mVelocityChange, mSpinChange and mCorrection, which
 * fApplyContacts adds to the body in one go. mResolveOnAdd picks when a contact is resolved: as it
 * is added, or later inside fApplyContacts. Applying leaves the list and the sums in place, so
 * fClearContacts has to run before the next round or the same changes count again.
 */
#include "engine/scene/vehicles/tCollidingRigidBody.hpp"

#include "engine/scene/vehicles/VehicleDevVars.hpp"

namespace Ekr::Physics
{
using Math::tVec3f;

const tPhysicalClassToken tCollidingRigidBody::cClassToken{"CollidingRigidBody"};

void tCollidingRigidBody::fAddContact(const tContact& contact)
{
    // The stored copy is what gets resolved; a null result from the push skips the resolve.
    const tContact* added = mContacts.fPushBack(contact);
    if (added != nullptr && mResolveOnAdd != 0)
    {
        fResolve(*added);
    }
}

void tCollidingRigidBody::fResolve(const tContact& contact) noexcept
{
    if (contact.mBody != nullptr)
    {
        fResolveBodyContact(contact);
    }
    else
    {
        fResolveContact(contact);
    }
}

void tCollidingRigidBody::fApplyContacts() noexcept
{
    if (mResolveOnAdd == 0)
    {
        for (u32 i = 0; i < mContacts.fCount(); ++i)
        {
            fResolve(mContacts[i]);
        }
    }
    mVelocity += mVelocityChange;
    mAngularVelocity += mSpinChange;
    mTransform.fSetTranslation(fPosition() + mCorrection);
}

void tCollidingRigidBody::fClearContacts()
{
    // Copied before the count drops to 0, or the previous list would come out empty.
    mPreviousContacts = mContacts;
    mContacts.fSetCount(0);
    mTouching = mBlockedAhead = mBlockedBehind = mTouchingRight = mTouchingLeft = 0;
    mVelocityChange = tVec3f(0.f, 0.f, 0.f);
    mSpinChange = tVec3f(0.f, 0.f, 0.f);
    mCorrection = tVec3f(0.f, 0.f, 0.f);
}

void tCollidingRigidBody::fResolveContact(const tContact& contact) noexcept
{
    mCorrection += contact.mNormal * (VehicleDevVars::gPenetrationLerp.mValue * contact.mDepth);
    const f32 closing = contact.mNormal.fDot(fVelocityAt(contact.mPoint));
    if (closing < 0.f)
    {
        // With closing -2 and restitution 0.5 the wanted change is 3: 2 stops the approach and 1
        // sends the point back out.
        const tVec3f impulse =
            fImpulseAlong(contact.mPoint, contact.mNormal, -(1.f + mRestitution) * closing);
        fAccumulateImpulse(impulse, contact.mPoint, mVelocityChange, mSpinChange);
    }
}

void tCollidingRigidBody::fResolveBodyContact(const tContact& contact) noexcept
{
    mCorrection += contact.mNormal * (0.5f * VehicleDevVars::gPenetrationLerp.mValue * contact.mDepth);
    // The speed is relative, so a body at rest still gets an impulse when the other one drives
    // into it.
    const f32 closing =
        contact.mNormal.fDot(fVelocityAt(contact.mPoint) - contact.mBody->fVelocityAt(contact.mPoint));
    if (closing < 0.f)
    {
        const tVec3f impulse = fImpulseAlongPair(contact.mPoint, contact.mNormal,
                                                 -(1.f + mRestitution) * closing, *contact.mBody);
        fAccumulateImpulse(impulse, contact.mPoint, mVelocityChange, mSpinChange);
    }
}
} // namespace Ekr::Physics

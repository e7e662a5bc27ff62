#pragma once

// A simple rigid body with the contacts its owner reports each frame. Each contact moves the body
// out along its normal (the normal points from the obstacle toward the body) and, while the
// point closes in, gives a frictionless impulse along it; the sums are applied together. The
// vehicle derives from it.

#include "engine/scene/vehicles/tContact.hpp"
#include "engine/scene/vehicles/tSimpleRigidBody.hpp"

namespace Ekr::Physics
{
class tCollidingRigidBody : public tSimpleRigidBody
{
public:
    static const tPhysicalClassToken cClassToken;

    tPhysical* fQueryDerived(const tPhysicalClassToken& token) noexcept override
    {
        return &token == &cClassToken ? this : tSimpleRigidBody::fQueryDerived(token);
    }

    // Keeps a copy (with its own reference); resolves it at once with `mResolveOnAdd` set.
    void fAddContact(const tContact& contact);
    // Resolves the contacts not yet resolved, then applies the gathered velocity, spin and
    // position changes.
    void fApplyContacts() noexcept;
    // The current contacts become the previous ones; flags and sums start again.
    void fClearContacts();
    void fResolveContact(const tContact& contact) noexcept;
    // Against another simple rigid body, which keeps its own motion; half the correction.
    void fResolveBodyContact(const tContact& contact) noexcept;

    const tGrowableArray<tContact>& fContacts() const noexcept { return mContacts; }
    const tGrowableArray<tContact>& fPreviousContacts() const noexcept { return mPreviousContacts; }

    f32 mRestitution = 0.5f;
    // The push the vehicle gives what it drives into, used up by its next kinematic move.
    Math::tVec3f mPushAccumulator{0.f, 0.f, 0.f};
    // Set by the vehicle's kinematic move from the contacts.
    u32 mTouching = 0;
    u32 mBlockedAhead = 0;
    u32 mBlockedBehind = 0;
    u32 mTouchingRight = 0;
    u32 mTouchingLeft = 0;
    Math::tVec3f mVelocityChange{0.f, 0.f, 0.f};
    Math::tVec3f mSpinChange{0.f, 0.f, 0.f};
    Math::tVec3f mCorrection{0.f, 0.f, 0.f};
    u32 mResolveOnAdd = 0;

protected:
    void fResolve(const tContact& contact) noexcept;

    tGrowableArray<tContact> mContacts;
    tGrowableArray<tContact> mPreviousContacts;
};
} // namespace Ekr::Physics

#pragma once

// A dynamic body: mass, inertia, velocities, damping, friction and sleep thresholds, with the
// per-step work the world calls: the pre-step (forces, gravity and damping applied to the
// velocities, broad-phase boxes swept by the coming motion) and the integration after the
// solver (moving and turning by the velocities, then the sleep timer). The body origin is its
// centre of mass: every lever arm is a point minus the translation of the transform.
//
// Each rigid body has a creation serial from a process-wide counter: two bodies are put in a
// fixed order by it (never by address), so that results repeat from run to run.

#include "engine/math/tVector.hpp"
#include "engine/physics/bodies/tBody.hpp"

namespace Ekr
{
class tConstraint;
struct tNewContact;

class tRigidBody : public tBody
{
public:
    static const tPhysicsObjectClassToken cClassToken;

    // What the last pre-step cleared: a word and three vectors for readers outside the step.
    struct tStepRecord
    {
        s32 mFlags = 0;
        Math::tVec3f mVectors[3] = {Math::tVec3f(0.f), Math::tVec3f(0.f), Math::tVec3f(0.f)};
    };

    // Where the contact solver files the body while it splits the islands over its workers.
    struct tSolveTag
    {
        u32 mStamp = 0;
        u32 mUnit = 0;
        // The body's place in the list of the solve that moves it.
        u32 mSlot = 0;
    };

    // Damping, friction, restitution and sleep thresholds from the dev variables; at rest at
    // the identity transform.
    tRigidBody();
    ~tRigidBody() override;

    tPhysicsObject* fQueryClass(const tPhysicsObjectClassToken& token) override;
    // The body's, then, in a world without an island, an island of its own.
    void fSetWorld(tPhysicsSpace* world) override;
    virtual Math::tVec3f fVelocityAtPoint(const Math::tVec3f& point) const noexcept;
    // The axes of the transform, then the shapes.
    void fDebugDraw() const override;

    // Puts the body at rest at the transform: velocities and forces 0, its island woken, every
    // manifold that involves it emptied.
    void fTeleport(const Math::tMat3f& transform);
    // Keeps velocities and contacts.
    void fSetTransform(const Math::tMat3f& transform);
    // Half extents and mass: the inertia diagonal is (ey² + ez², ex² + ez², ex² + ey²) times
    // (2k / 12) times the mass, for full extents e (k = 1 gives twice a solid box's).
    void fSetMassBox(f32 halfX, f32 halfY, f32 halfZ, f32 mass, f32 k);
    // fSetMassBox with half the size of the shapes' local bounds.
    void fSetMassFromShapes(f32 mass, f32 k);
    void fUpdateWorldInertia();

    Math::tVec3f fVelocityAtOffset(const Math::tVec3f& offset) const noexcept
    {
        return mLinearVelocity + mAngularVelocity.fCross(offset);
    }
    // The inverse mass felt along the direction at the lever arm.
    f32 fInverseMassAlong(const Math::tVec3f& offset, const Math::tVec3f& direction) const noexcept;
    // The impulse that changes the point's speed along the direction by the speed.
    f32 fImpulseForSpeed(const Math::tVec3f& point, const Math::tVec3f& direction, f32 speed) const noexcept;
    f32 fPairImpulseForSpeed(const Math::tVec3f& pointOnThis, const Math::tVec3f& pointOnOther,
                             const Math::tVec3f& direction, f32 speed,
                             const tRigidBody& other) const noexcept;
    // The impulse at the point that changes its velocity by the change (relative to the other
    // body's point, for the pair).
    Math::tVec3f fImpulseForVelocity(const Math::tVec3f& point, const Math::tVec3f& change) const noexcept;
    Math::tVec3f fPairImpulseForVelocity(const Math::tVec3f& pointOnThis, const Math::tVec3f& pointOnOther,
                                         const Math::tVec3f& change, const tRigidBody& other) const noexcept;
    // The normal impulse for the speed change along the normal, plus the friction impulse that
    // works against the sliding velocity, at most this body's friction times the normal part.
    Math::tVec3f fContactImpulse(f32 speed, const Math::tVec3f& normal, const Math::tVec3f& point,
                                 const Math::tVec3f& sliding) const noexcept;
    Math::tVec3f fPairContactImpulse(f32 speed, const Math::tVec3f& normal, const Math::tVec3f& pointOnThis,
                                     const Math::tVec3f& pointOnOther, const tRigidBody& other,
                                     const Math::tVec3f& sliding) const noexcept;
    // Direct response to one contact whose normal points towards this body: moves out of (a
    // weighted share of) the depth or biases the target speed, and answers the impulse for this
    // body at the contact point, without applying it.
    Math::tVec3f fRespondToContact(const tNewContact& contact, f32 weight) noexcept;
    // The same against another body, which takes the opposite impulse at point - normal * depth;
    // each body is moved out by half the weighted share of the depth.
    Math::tVec3f fRespondToPairContact(const tNewContact& contact, tRigidBody& other, f32 weight) noexcept;
    void fApplyImpulseAtPoint(const Math::tVec3f& impulse, const Math::tVec3f& point) noexcept;
    // The same, written to the given velocities instead of the body's.
    void fApplyImpulseAtPoint(const Math::tVec3f& impulse, const Math::tVec3f& point, Math::tVec3f& linear,
                              Math::tVec3f& angular) const noexcept;
    // Forces and torques act at the next pre-step.
    void fAddForceAtPoint(const Math::tVec3f& force, const Math::tVec3f& point) noexcept;
    void fAddTorque(const Math::tVec3f& torque) noexcept;
    void fAddImpulseAsForce(const Math::tVec3f& impulse, const Math::tVec3f& point, f32 time) noexcept;
    void fApplyAngularImpulse(const Math::tVec3f& impulse) noexcept;
    void fSetLinearDamping(f32 factor) noexcept { mLinearDamping = factor; }
    void fSetAngularDamping(const Math::tVec3f& factors) noexcept { mAngularDamping = factors; }
    // Counts as slow for long enough: the next integration wakes the island only when the body
    // is no longer slow.
    void fMarkRested() noexcept { mLink.mSlowTime = mSleepThresholds[2]; }
    // How long the body must be slow before it stops waking its island; below 0 it never wakes
    // it by itself.
    f32 fRestTime() const noexcept { return mSleepThresholds[2]; }
    void fSetRestTime(f32 time) noexcept { mSleepThresholds[2] = time; }

    void fAddConstraint(tConstraint* constraint);
    void fRemoveConstraint(tConstraint* constraint);
    // One of the body's constraints has the other body as its other body.
    bool fIsJointedTo(const tRigidBody* body) const noexcept;

    // The world's step: before collision, and after the solver.
    void fPreStep(f32 step);
    void fIntegrate(f32 step);
    // Linear and angular speed both under their thresholds (strictly).
    bool fIsSlow() noexcept;

    u64 fSerial() const noexcept { return mSerial; }
    const Math::tVec3f& fLinearVelocity() const noexcept { return mLinearVelocity; }
    void fSetLinearVelocity(const Math::tVec3f& velocity) noexcept { mLinearVelocity = velocity; }
    const Math::tVec3f& fAngularVelocity() const noexcept { return mAngularVelocity; }
    void fSetAngularVelocity(const Math::tVec3f& velocity) noexcept { mAngularVelocity = velocity; }
    Math::tVec3f& fLinearVelocityRef() noexcept { return mLinearVelocity; }
    Math::tVec3f& fAngularVelocityRef() noexcept { return mAngularVelocity; }
    // Moves the body in the next integration only, on top of its velocity.
    const Math::tVec3f& fPushVelocity() const noexcept { return mPushVelocity; }
    void fSetPushVelocity(const Math::tVec3f& velocity) noexcept { mPushVelocity = velocity; }
    // The contact solver moves a body through its substeps by other than its final velocity
    // times the step (it parts overlaps, and gravity comes in shares): it adds the difference
    // here, and the same for the turn below.
    Math::tVec3f& fPushVelocityRef() noexcept { return mPushVelocity; }
    // Turns the body in the next integration only, on top of its angular velocity.
    const Math::tVec3f& fPushAngularVelocity() const noexcept { return mPushAngularVelocity; }
    Math::tVec3f& fPushAngularVelocityRef() noexcept { return mPushAngularVelocity; }
    f32 fGravity() const noexcept { return mGravity; }
    void fSetGravity(f32 gravity) noexcept { mGravity = gravity; }
    f32 fInverseMass() const noexcept { return mInvMass; }
    const Math::tVec3f& fInverseInertiaLocal() const noexcept { return mInvInertiaLocal; }
    // Takes the world inverse inertia from it at once.
    void fSetInverseInertiaLocal(const Math::tVec3f& inverse);
    const Math::tMat3f& fInverseInertiaWorld() const noexcept { return mInvInertiaWorld; }
    f32 fFriction() const noexcept { return mFriction; }
    void fSetFriction(f32 friction) noexcept { mFriction = friction; }
    f32 fRestitution() const noexcept { return mRestitution; }
    void fSetRestitution(f32 restitution) noexcept { mRestitution = restitution; }
    f32 fLinearDamping() const noexcept { return mLinearDamping; }
    const Math::tVec3f& fAngularDamping() const noexcept { return mAngularDamping; }
    const tStepRecord& fStepRecord() const noexcept { return mStepRecord; }
    tStepRecord& fStepRecord() noexcept { return mStepRecord; }
    const tGrowableArray<tRefCounterPtr<tConstraint>>& fConstraints() const noexcept { return mConstraints; }
    tSolveTag& fSolveTag() noexcept { return mSolveTag; }

    // The world inverse inertia times a vector (its rotation part).
    Math::tVec3f fInvInertiaTimes(const Math::tVec3f& v) const noexcept
    {
        return mInvInertiaWorld.fXformVector(v);
    }

private:
    void fTakeSleepThresholds() noexcept;

    Math::tVec3f mForce{0.f};
    Math::tVec3f mLinearVelocity{0.f};
    Math::tVec3f mPushVelocity{0.f};
    Math::tVec3f mPushAngularVelocity{0.f};
    Math::tVec3f mAngularAcceleration{0.f};
    Math::tVec3f mAngularVelocity{0.f};
    f32 mGravity = -11.8f;
    Math::tVec3f mInvInertiaLocal{1.f};
    Math::tMat3f mInvInertiaWorld{0.f};
    f32 mInvMass = 1.f;
    f32 mRestitution;
    f32 mFriction;
    f32 mLinearDamping;
    Math::tVec3f mAngularDamping;
    // Angular speed squared, linear speed squared, time.
    f32 mSleepThresholds[3];
    tStepRecord mStepRecord;
    tGrowableArray<tRefCounterPtr<tConstraint>> mConstraints;
    u64 mSerial;
    tSolveTag mSolveTag;
};
} // namespace Ekr

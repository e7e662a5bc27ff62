/*
 * Moves a rigid body through a step and works out the impulses that contacts, forces and
 * constraints give it. fPreStep prunes contacts and turns gathered forces into velocity, impulses
 * then change that velocity, and fIntegrate turns the result into a new pose and judges whether
 * the body is slow enough to rest. The impulse helpers share one measure, the inverse mass felt at
 * a point along a direction, which depends on the world inverse inertia. That inertia must
 * therefore be renewed whenever the rotation changes. A sleeping body skips both halves of the
 * step.
 */
#include "engine/physics/bodies/tRigidBody.hpp"

#include "engine/math/tQuaternion.hpp"
#include "engine/physics/bodies/BodyDevVars.hpp"
#include "engine/physics/bodies/tConstraint.hpp"
#include "engine/physics/bodies/tIsland.hpp"
#include "engine/physics/bodies/tPersistentContactManifold.hpp"
#include "engine/physics/bodies/tRigidState.hpp"
#include "engine/physics/queries/tNewContact.hpp"
#include "engine/scene/render/tDebugDraw.hpp"

#include <atomic>
#include <cmath>

namespace Ekr
{
namespace
{
std::atomic<u64> gRigidBodySerial{0};

// What is left of a velocity once its part along the unit normal is taken out: the friction
// works against it.
Math::tVec3f fSlidingPart(const Math::tVec3f& velocity, const Math::tVec3f& normal) noexcept
{
    // For velocity (3, -2, 0) and normal (0, 1, 0) the dot is -2 and (3, 0, 0) is left. A normal
    // that is not of unit length would leave a wrong remainder.
    return velocity - normal * velocity.fDot(normal);
}

// The friction impulse is the one that stops the sliding, cut down to the friction times the
// normal impulse; it joins the answer only while friction is switched on.
template <class tImpulseForSpeed>
Math::tVec3f fWithFriction(const Math::tVec3f& normalImpulse, const Math::tVec3f& sliding, f32 friction,
                           tImpulseForSpeed&& impulseForSpeed) noexcept
{
    // The callback gives the impulse for a wanted speed change, so one body and a pair share this
    // code. With a normal impulse of 10, friction 0.5 and a stopping impulse of 8, the limit is 5
    // and the stop is scaled by 5/8.
    Math::tVec3f answer = normalImpulse;
    const f32 slidingSquared = sliding.fLengthSquared();
    // The bound is on the squared speed, so sliding below about 0.032 gets no friction; it also
    // keeps the division by the speed away from 0.
    if (slidingSquared > 0.001f && friction > 0.f)
    {
        const f32 slidingSpeed = std::sqrt(slidingSquared);
        const Math::tVec3f direction = sliding / slidingSpeed;
        // The speed goes in negative, so the impulse points against the sliding.
        Math::tVec3f stop = direction * impulseForSpeed(direction, -slidingSpeed);
        const f32 limit = normalImpulse.fLength() * friction;
        const f32 stopLength = stop.fLength();
        if (!Math::fIsNearZero(limit) && stopLength > limit)
        {
            stop *= limit / stopLength;
        }
        if (BodyDevVars::gApplyFriction)
        {
            answer += stop;
        }
    }
    return answer;
}
} // namespace

const tPhysicsObjectClassToken tRigidBody::cClassToken{"tRigidBody"};

tRigidBody::tRigidBody()
    : tBody(cKindRigidBody), mRestitution(BodyDevVars::gRestitution.fValue()),
      mFriction(BodyDevVars::gFriction.fValue()), mLinearDamping(BodyDevVars::gLinDamp.fValue()),
      mAngularDamping(BodyDevVars::gAngDamp.fValue()),
      mSerial(gRigidBodySerial.fetch_add(1, std::memory_order_relaxed))
{
    // Both calls complete the state the initialisers leave open: squared sleep limits, then a pose
    // with matching world inertia and zero motion. The body has no island yet, so the wake inside
    // fTeleport finds nothing to wake.
    fTakeSleepThresholds();
    fTeleport(Math::tMat3f::cIdentity);
}

tRigidBody::~tRigidBody() = default;

tPhysicsObject* tRigidBody::fQueryClass(const tPhysicsObjectClassToken& token)
{
    return &token == &cClassToken ? this : tBody::fQueryClass(token);
}

void tRigidBody::fSetWorld(tPhysicsSpace* world)
{
    // The base goes first: it leaves the old island or group and records the new world. The test
    // after it then sees the body's present membership, and a body that joins a world without an
    // island gets one of its own.
    tBody::fSetWorld(world);
    if (world != nullptr && fEffectiveIsland() == nullptr)
    {
        tIsland::fNewIsland(this);
    }
}

Math::tVec3f tRigidBody::fVelocityAtPoint(const Math::tVec3f& point) const noexcept
{
    return fVelocityAtOffset(point - mTransform.fTranslation());
}

void tRigidBody::fDebugDraw() const
{
    if (tDebugDraw* geometry = tDebugDraw::fInstance())
    {
        const Math::tVec3f origin = mTransform.fTranslation();
        geometry->fAddLine(origin, origin + mTransform.fXAxis() * 1.5f, Math::tVec4f(1.f, 0.f, 0.f, 1.f));
        geometry->fAddLine(origin, origin + mTransform.fYAxis() * 1.5f, Math::tVec4f(0.f, 1.f, 0.f, 1.f));
        geometry->fAddLine(origin, origin + mTransform.fZAxis() * 1.5f, Math::tVec4f(0.f, 0.f, 1.f, 1.f));
    }
    tBody::fDebugDraw();
}

// Puts the body at rest in a new place. Gathered force and angular acceleration go along with the
// velocities, so nothing from the old place acts in the next step, and the contacts go because
// their points were found at the old pose.
void tRigidBody::fTeleport(const Math::tMat3f& transform)
{
    fSetTransformOnly(transform);
    fUpdateWorldInertia();
    mForce = Math::tVec3f(0.f);
    mLinearVelocity = Math::tVec3f(0.f);
    mPushVelocity = Math::tVec3f(0.f);
    mPushAngularVelocity = Math::tVec3f(0.f);
    mAngularAcceleration = Math::tVec3f(0.f);
    mAngularVelocity = Math::tVec3f(0.f);
    fWake();
    fClearContacts();
}

// Unlike fTeleport this keeps velocities, gathered forces and contacts, and does not wake the
// body.
void tRigidBody::fSetTransform(const Math::tMat3f& transform)
{
    fSetTransformOnly(transform);
    fUpdateWorldInertia();
}

// With k = 0.5 this is the inertia of a solid box, and k scales it linearly. Half extents of 1,
// mass 6 and k = 0.5 give a factor of 1/12 and (4 + 4) / 12 * 6 = 4 on each axis, so an inverse of
// 0.25. The mass must not be 0, nor may two half extents be 0 together, as both are divided by.
void tRigidBody::fSetMassBox(f32 halfX, f32 halfY, f32 halfZ, f32 mass, f32 k)
{
    mInvMass = 1.f / mass;
    const f32 ex = 2.f * halfX;
    const f32 ey = 2.f * halfY;
    const f32 ez = 2.f * halfZ;
    const f32 factor = 2.f * k / 12.f;
    const Math::tVec3f inertia((ey * ey + ez * ez) * factor * mass, (ex * ex + ez * ez) * factor * mass,
                               (ex * ex + ey * ey) * factor * mass);
    mInvInertiaLocal = Math::tVec3f(1.f / inertia.x, 1.f / inertia.y, 1.f / inertia.z);
    fUpdateWorldInertia();
}

void tRigidBody::fSetInverseInertiaLocal(const Math::tVec3f& inverse)
{
    mInvInertiaLocal = inverse;
    fUpdateWorldInertia();
}

void tRigidBody::fSetMassFromShapes(f32 mass, f32 k)
{
    // The size of the bounds counts, not their place relative to the body's origin. The shapes
    // must be attached before the call, and a later change of shapes needs another one.
    const Math::tVec3f half = fLocalBounds().fComputeDiagonal() * 0.5f;
    fSetMassBox(half.x, half.y, half.z, mass, k);
}

void tRigidBody::fUpdateWorldInertia()
{
    // The right-hand factor brings a vector into the body's frame, where the inverse inertia is
    // one number per axis; the scaled axes then apply it and turn the result back to world space.
    Math::tMat3f scaled = mTransform;
    scaled.fScaleLocal(mInvInertiaLocal);
    mInvInertiaWorld = scaled * fInverseTransform();
}

// The speed gained along the direction at the offset for a unit impulse there. The direction must
// have unit length. When the offset is 0 or parallel to the direction, the cross product vanishes
// and the inverse mass alone remains; otherwise the turning adds to it.
f32 tRigidBody::fInverseMassAlong(const Math::tVec3f& offset, const Math::tVec3f& direction) const noexcept
{
    return mInvMass + direction.fDot(fInvInertiaTimes(offset.fCross(direction)).fCross(offset));
}

f32 tRigidBody::fImpulseForSpeed(const Math::tVec3f& point, const Math::tVec3f& direction,
                                 f32 speed) const noexcept
{
    // A body of mass 2 pushed through its centre has inverse mass 0.5, so a speed of 3 needs an
    // impulse of 6.
    return speed / fInverseMassAlong(point - mTransform.fTranslation(), direction);
}

f32 tRigidBody::fPairImpulseForSpeed(const Math::tVec3f& pointOnThis, const Math::tVec3f& pointOnOther,
                                     const Math::tVec3f& direction, f32 speed,
                                     const tRigidBody& other) const noexcept
{
    // The two bodies take equal and opposite impulses, so both responses add to the change of
    // their relative speed and the terms are summed.
    const f32 otherTerm = other.fInverseMassAlong(pointOnOther - other.mTransform.fTranslation(), direction);
    const f32 thisTerm = fInverseMassAlong(pointOnThis - mTransform.fTranslation(), direction);
    return speed / (otherTerm + thisTerm);
}

Math::tVec3f tRigidBody::fImpulseForVelocity(const Math::tVec3f& point,
                                             const Math::tVec3f& change) const noexcept
{
    const f32 length = change.fLength();
    // A change too short to normalise serves as its own direction, which avoids dividing by a
    // length near 0.
    const Math::tVec3f direction = Math::fIsNearZero(length) ? change : change / length;
    return direction * fImpulseForSpeed(point, direction, length);
}

Math::tVec3f tRigidBody::fPairImpulseForVelocity(const Math::tVec3f& pointOnThis,
                                                 const Math::tVec3f& pointOnOther, const Math::tVec3f& change,
                                                 const tRigidBody& other) const noexcept
{
    const f32 length = change.fLength();
    const Math::tVec3f direction = Math::fIsNearZero(length) ? change : change / length;
    return direction * fPairImpulseForSpeed(pointOnThis, pointOnOther, direction, length, other);
}

Math::tVec3f tRigidBody::fContactImpulse(f32 speed, const Math::tVec3f& normal, const Math::tVec3f& point,
                                         const Math::tVec3f& sliding) const noexcept
{
    // The normal impulse comes first because its length sets the limit for the friction.
    const Math::tVec3f normalImpulse = normal * fImpulseForSpeed(point, normal, speed);
    return fWithFriction(normalImpulse, sliding, mFriction,
                         [&](const Math::tVec3f& direction, f32 amount)
                         { return fImpulseForSpeed(point, direction, amount); });
}

Math::tVec3f tRigidBody::fPairContactImpulse(f32 speed, const Math::tVec3f& normal,
                                             const Math::tVec3f& pointOnThis,
                                             const Math::tVec3f& pointOnOther, const tRigidBody& other,
                                             const Math::tVec3f& sliding) const noexcept
{
    const Math::tVec3f normalImpulse =
        normal * fPairImpulseForSpeed(pointOnThis, pointOnOther, normal, speed, other);
    // The friction is this body's own; the other body's value is not consulted.
    return fWithFriction(normalImpulse, sliding, mFriction,
                         [&](const Math::tVec3f& direction, f32 amount) {
                             return fPairImpulseForSpeed(pointOnThis, pointOnOther, direction, amount, other);
                         });
}

// Moves the body out of the contact but only returns the impulse, which the caller has to apply.
// With restitution 0.5 and an approach of -2 the wanted speed is 1.5 * 2 = 3.
Math::tVec3f tRigidBody::fRespondToContact(const tNewContact& contact, f32 weight) noexcept
{
    if (!BodyDevVars::gStepBodies)
    {
        return Math::tVec3f(0.f);
    }
    // The velocity is read before the body moves out.
    const Math::tVec3f velocity = fVelocityAtPoint(contact.mPoint);
    const f32 approach = contact.mNormal.fDot(velocity);
    f32 speed = -(1.f + mRestitution) * approach;
    if (BodyDevVars::gTranslate)
    {
        fTranslate(contact.mNormal * (contact.mDepth * BodyDevVars::gPenetrationLerp.fValue() * weight));
    }
    else
    {
        // Here the body stays in place and the depth changes the wanted speed instead; the weight
        // has no effect on this path.
        speed += (BodyDevVars::gTranslateA.fValue() - contact.mDepth) * BodyDevVars::gTranslateM.fValue();
    }
    // A body that is separating, or nearly at rest along the normal, gets no impulse.
    if (speed > 0.01f)
    {
        return fContactImpulse(speed, contact.mNormal, contact.mPoint,
                               fSlidingPart(velocity, contact.mNormal));
    }
    return Math::tVec3f(0.f);
}

// The normal points from the other body towards this one, so each moves half the correction its
// own way. The returned impulse is meant for this body and its opposite for the other; neither is
// applied here.
Math::tVec3f tRigidBody::fRespondToPairContact(const tNewContact& contact, tRigidBody& other,
                                               f32 weight) noexcept
{
    if (!BodyDevVars::gStepBodies)
    {
        return Math::tVec3f(0.f);
    }
    // The contact's point lies on this body, and the other surface is the depth behind it: point
    // (0, 1, 0), normal (0, 1, 0) and depth 0.25 give (0, 0.75, 0).
    const Math::tVec3f pointOnOther = contact.mPoint - contact.mNormal * contact.mDepth;
    const Math::tVec3f half =
        contact.mNormal * (contact.mDepth * BodyDevVars::gPenetrationLerp.fValue() * 0.5f * weight);
    fTranslate(half);
    other.fTranslate(-half);
    // The velocities are read after both moves here, so the offsets are taken from the corrected
    // positions.
    const Math::tVec3f relative = fVelocityAtPoint(contact.mPoint) - other.fVelocityAtPoint(pointOnOther);
    const f32 approach = contact.mNormal.fDot(relative);
    if (approach < 0.f)
    {
        const f32 speed = -(1.f + mRestitution) * approach;
        return fPairContactImpulse(speed, contact.mNormal, contact.mPoint, pointOnOther, other,
                                   fSlidingPart(relative, contact.mNormal));
    }
    return Math::tVec3f(0.f);
}

void tRigidBody::fApplyImpulseAtPoint(const Math::tVec3f& impulse, const Math::tVec3f& point) noexcept
{
    fApplyImpulseAtPoint(impulse, point, mLinearVelocity, mAngularVelocity);
}

// Works on velocities the caller supplies and leaves the body's own alone, while mass, inertia and
// position still come from the body.
void tRigidBody::fApplyImpulseAtPoint(const Math::tVec3f& impulse, const Math::tVec3f& point,
                                      Math::tVec3f& linear, Math::tVec3f& angular) const noexcept
{
    linear += impulse * mInvMass;
    angular += fInvInertiaTimes((point - mTransform.fTranslation()).fCross(impulse));
}

// Gathers until the next fPreStep the body is awake for, which uses the sum once and clears it.
void tRigidBody::fAddForceAtPoint(const Math::tVec3f& force, const Math::tVec3f& point) noexcept
{
    mForce += force;
    fAddTorque((point - mTransform.fTranslation()).fCross(force));
}

void tRigidBody::fAddTorque(const Math::tVec3f& torque) noexcept
{
    // Stored as acceleration already, so the inertia of this moment counts, not that of the step
    // that uses it.
    mAngularAcceleration += fInvInertiaTimes(torque);
}

void tRigidBody::fAddImpulseAsForce(const Math::tVec3f& impulse, const Math::tVec3f& point, f32 time) noexcept
{
    // The force that delivers the impulse within the given time, before damping: an impulse of 6
    // over 0.5 becomes a force of 12. The time must not be 0.
    fAddForceAtPoint(Math::tVec3f(impulse.x / time, impulse.y / time, impulse.z / time), point);
}

void tRigidBody::fApplyAngularImpulse(const Math::tVec3f& impulse) noexcept
{
    mAngularVelocity += fInvInertiaTimes(impulse);
}

void tRigidBody::fAddConstraint(tConstraint* constraint)
{
    mConstraints.fPushBack(tRefCounterPtr<tConstraint>(constraint));
}

void tRigidBody::fRemoveConstraint(tConstraint* constraint)
{
    fEraseReference(mConstraints, constraint);
}

bool tRigidBody::fIsJointedTo(const tRigidBody* body) const noexcept
{
    for (const tRefCounterPtr<tConstraint>& constraint : mConstraints)
    {
        if (constraint->fOtherBody(this) == body)
        {
            return true;
        }
    }
    return false;
}

void tRigidBody::fTakeSleepThresholds() noexcept
{
    const f32 angular = BodyDevVars::gSleepingWThresh.fValue();
    const f32 linear = BodyDevVars::gSleepingVThresh.fValue();
    // Speeds are kept squared so that fIsSlow needs no square root; the third entry is a time and
    // stays as it is.
    mSleepThresholds[0] = angular * angular;
    mSleepThresholds[1] = linear * linear;
    mSleepThresholds[2] = BodyDevVars::gSleepingTimeThresh.fValue();
}

bool tRigidBody::fIsSlow() noexcept
{
    if (BodyDevVars::gSleepingOverride)
    {
        fTakeSleepThresholds();
    }
    // Both speeds must be under their limits. The comparison is strict, so a limit of 0 means the
    // body never counts as slow.
    return mLinearVelocity.fLengthSquared() < mSleepThresholds[1] &&
           mAngularVelocity.fLengthSquared() < mSleepThresholds[0];
}

void tRigidBody::fPreStep(f32 step)
{
    // Comes before the sleep test so that sleeping bodies have their tag refreshed too.
    fRefreshSleepTag();
    if (fIsAsleep())
    {
        return;
    }
    // Walked from the back, so the remaining indices stay valid should the current manifold leave
    // the list.
    for (u32 i = mManifolds.fCount(); i-- > 0;)
    {
        mManifolds[i]->fUpdate();
    }
    if (BodyDevVars::gOverride)
    {
        mAngularDamping = Math::tVec3f(BodyDevVars::gAngDamp.fValue());
        mLinearDamping = BodyDevVars::gLinDamp.fValue();
        mFriction = BodyDevVars::gFriction.fValue();
        mRestitution = BodyDevVars::gRestitution.fValue();
    }
    // Gravity comes after damping, so a body at rest gains exactly gravity times the step.
    mLinearVelocity += mForce * mInvMass * step;
    // The damping is a factor per step and is not scaled by the step's length: 0.99 over 60 steps
    // leaves about 0.55 of the velocity.
    mLinearVelocity *= mLinearDamping;
    mLinearVelocity.y += mGravity * step;
    mForce = Math::tVec3f(0.f);
    // The angular damping is the dev variable's value at each step, for every body alike.
    mAngularVelocity += mAngularAcceleration * step;
    mAngularAcceleration = Math::tVec3f(0.f);
    mAngularVelocity *= BodyDevVars::gAngDamp.fValue();
    mStepRecord = tStepRecord();
    // Hands over the distance the body is about to cover at its new velocity, so this has to
    // follow the velocity changes above.
    fRefreshBroadPhase(mLinearVelocity * step);
}

void tRigidBody::fIntegrate(f32 step)
{
    if (fIsAsleep())
    {
        return;
    }
    if (BodyDevVars::gStepBodies)
    {
        // The push velocities shift the pose in this step only. They are zeroed below and never
        // join the real velocities, so a correction of position leaves no lasting motion.
        const Math::tVec3f translation = mTransform.fTranslation() + (mLinearVelocity + mPushVelocity) * step;
        Math::tQuatf q(mTransform);
        q.fNormalizeSafe(Math::tQuatf::cIdentity);
        const Math::tVec3f half = (mAngularVelocity + mPushAngularVelocity) * 0.5f;
        // One step of dq/dt = ½ωq. The sum is slightly too long, which is why it is normalised
        // again: a turn rate of 2 and a step of 0.1 add 0.1 at right angles, for a length of about
        // 1.005.
        q = q + fQuatProduct(Math::tQuatf(half.x, half.y, half.z, 0.f), q) * step;
        q.fNormalizeSafe(Math::tQuatf::cIdentity);
        Math::tMat3f moved;
        q.fToMatrix(moved);
        moved.fSetTranslation(translation);
        fSetTransformOnly(moved);
        mPushVelocity = Math::tVec3f(0.f);
        mPushAngularVelocity = Math::tVec3f(0.f);
        // The rotation has changed, so the world inertia must follow before the next impulse is
        // worked out.
        fUpdateWorldInertia();
    }
    if (fIsSlow())
    {
        mLink.mSlowTime += step;
    }
    else
    {
        // A single fast step starts the count again, so the slow time has to be unbroken.
        mLink.mSlowTime = 0.f;
    }
    // Until it has been slow for long enough, the body wakes its top island at each step, so one
    // restless member holds up the rest. With a limit of 0.5 and steps of 0.125, the fourth slow
    // step in a row is the first without a wake.
    if (mLink.mSlowTime < mSleepThresholds[2])
    {
        fWake();
    }
}
} // namespace Ekr

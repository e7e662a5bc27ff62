/*
 * Holds a joint's two bodies and frames, and keeps the island graph and the bodies' constraint
 * lists in step with the world it is in. That work sits in fSetWorld, which undoes the links while
 * the old world is still set and makes new ones once the new world is. Solving and drawing are
 * empty hooks here, and fSolveIfAwake skips the solve during sleep.
 */
#include "engine/physics/bodies/tConstraint.hpp"

#include "engine/physics/bodies/tIsland.hpp"
#include "engine/physics/bodies/tRigidBody.hpp"

namespace Ekr
{
const tPhysicsObjectClassToken tConstraint::cClassToken{"tConstraint"};

tConstraint::tConstraint() noexcept : tPhysicsObject(cKindConstraint) {}

tConstraint::tConstraint(tRigidBody* bodyA, tRigidBody* bodyB, const Math::tMat3f& frameA)
    : tPhysicsObject(cKindConstraint), mBodyA(bodyA), mBodyB(bodyB), mFrameA(frameA)
{
    // Body A must not be null. Without rotations, A at x = 5 and a frame at x = 1 put the joint at
    // world x = 6, which a B at x = 10 keeps as x = -4.
    const Math::tMat3f world = bodyA->fTransform() * frameA;
    mFrameB = bodyB != nullptr ? bodyB->fInverseTransform() * world : world;
}

// Body B goes before body A (the members in reverse order).
tConstraint::~tConstraint() = default;

tPhysicsObject* tConstraint::fQueryClass(const tPhysicsObjectClassToken& token)
{
    return &token == &cClassToken ? this : tPhysicsObject::fQueryClass(token);
}

void tConstraint::fSetWorld(tPhysicsSpace* world)
{
    tRigidBody* const bodies[2] = {mBodyA.fGetRawPtr(), mBodyB.fGetRawPtr()};
    if (mWorld != nullptr)
    {
        for (tRigidBody* body : bodies)
        {
            if (body != nullptr)
            {
                body->fRemoveConstraint(this);
                tIsland::fUnlinkConstraint(body, this);
                body->fResetAgents();
            }
        }
    }
    // The world changes between the two halves because linking makes groups only for objects that
    // have a world.
    tPhysicsObject::fSetWorld(world);
    if (mWorld != nullptr)
    {
        for (tRigidBody* body : bodies)
        {
            if (body != nullptr)
            {
                body->fAddConstraint(this);
                tIsland::fLinkConstraint(body, this);
                body->fResetAgents();
            }
        }
    }
}

void tConstraint::fDebugDraw(const tPhysicsSpace&) const {}

void tConstraint::fSolve(f32, f32) {}

void tConstraint::fSolveIfAwake(f32 step, f32 weight)
{
    if (!fIsAsleep())
    {
        fSolve(step, weight);
    }
}

tRigidBody* tConstraint::fOtherBody(const tRigidBody* body) const noexcept
{
    return body == mBodyA.fGetRawPtr() ? mBodyB.fGetRawPtr() : mBodyA.fGetRawPtr();
}

tRigidBody* tConstraint::fBodyA() const noexcept
{
    return mBodyA.fGetRawPtr();
}

tRigidBody* tConstraint::fBodyB() const noexcept
{
    return mBodyB.fGetRawPtr();
}
} // namespace Ekr

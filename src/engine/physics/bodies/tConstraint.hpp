#pragma once

// A constraint joins body A to body B, or to the world when B is null, at a joint frame kept in
// each body's space (in world space for the world side). While it is in a world it is a node of
// the island graph between its bodies (so they share a group and an island) and is listed by
// both bodies, which then never collide with each other. The world solves it once per step
// after the contact solver, unless its island sleeps; the kinds override the solve.

#include "engine/math/tMatrix3.hpp"
#include "engine/physics/bodies/tPhysicsObject.hpp"

namespace Ekr
{
class tRigidBody;

class tConstraint : public tPhysicsObject
{
public:
    static const tPhysicsObjectClassToken cClassToken;

    // No bodies, identity frames: it links nothing.
    tConstraint() noexcept;
    // Satisfied in the bodies' current poses: the frame is given in A's space and the same
    // world frame is kept in B's space (or in world space without B).
    tConstraint(tRigidBody* bodyA, tRigidBody* bodyB, const Math::tMat3f& frameA);
    ~tConstraint() override;

    tPhysicsObject* fQueryClass(const tPhysicsObjectClassToken& token) override;
    // Leaves the bodies' lists and the island graph of the old world, joins those of the new
    // one; either way the bodies' pairs get fresh agents, so that joining stops their contacts
    // (and leaving lets them collide again) from the next step on.
    void fSetWorld(tPhysicsSpace* world) override;
    // Draws nothing here.
    virtual void fDebugDraw(const tPhysicsSpace& world) const;
    // Does nothing here; the world passes weight 1.
    virtual void fSolve(f32 step, f32 weight);

    // Solves unless the constraint's island is asleep.
    void fSolveIfAwake(f32 step, f32 weight);
    // B for A, otherwise A.
    tRigidBody* fOtherBody(const tRigidBody* body) const noexcept;

    tRigidBody* fBodyA() const noexcept;
    tRigidBody* fBodyB() const noexcept;
    const Math::tMat3f& fFrameA() const noexcept { return mFrameA; }
    const Math::tMat3f& fFrameB() const noexcept { return mFrameB; }

protected:
    tRefCounterPtr<tRigidBody> mBodyA;
    tRefCounterPtr<tRigidBody> mBodyB;
    Math::tMat3f mFrameA = Math::tMat3f::cIdentity;
    Math::tMat3f mFrameB = Math::tMat3f::cIdentity;
};
} // namespace Ekr

#pragma once

// The base of every agent that makes contacts: it decides once, when it is made, whether its
// pair gets a contact manifold, and for which body. A static shape against a rigid body's gets
// one for the rigid body alone; two rigid bodies get one for both, in the order of their
// creation serials; bodies joined by a constraint, and two static shapes, get none.

#include "engine/physics/bodies/tPersistentContactManifold.hpp"
#include "engine/physics/broadphase/tCollisionAgent.hpp"

namespace Ekr
{
class tBody;
class tCollisionShape;

class tManifoldAgent : public tCollisionAgent
{
public:
    // The owner body drops the manifold from its list.
    ~tManifoldAgent() override;

    tPersistentContactManifold* fManifold() const noexcept { return mManifold.fGetRawPtr(); }
    tPersistentContactManifold* fContactManifold() const noexcept override { return mManifold.fGetRawPtr(); }
    tCollisionShape* fShapeA() const noexcept { return mShapeA; }
    tCollisionShape* fShapeB() const noexcept { return mShapeB; }
    tBody* fOwnerBody() const noexcept { return mOwner; }

protected:
    // The shapes in the order the creator received them; both are owned by bodies in a world.
    tManifoldAgent(tCollisionShape* shapeA, tCollisionShape* shapeB);

    tRefCounterPtr<tPersistentContactManifold> mManifold;
    tCollisionShape* mShapeA;
    tCollisionShape* mShapeB;
    // The body whose manifold list holds the manifold, or null.
    tBody* mOwner = nullptr;
};
} // namespace Ekr

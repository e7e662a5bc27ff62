#include "engine/physics/agents/tManifoldAgent.hpp"

#include "engine/physics/bodies/tRigidBody.hpp"
#include "engine/physics/shapes/tCollisionShape.hpp"

namespace Ekr
{
namespace
{
bool fEitherHasFlag(const tCollisionShape& shapeA, const tCollisionShape& shapeB, u8 flag) noexcept
{
    return shapeA.fTestFlags(flag) || shapeB.fTestFlags(flag);
}
} // namespace

tManifoldAgent::tManifoldAgent(tCollisionShape* shapeA, tCollisionShape* shapeB)
    : tCollisionAgent(fEitherHasFlag(*shapeA, *shapeB, tCollisionShape::cShapeFlagMoving)), mShapeA(shapeA),
      mShapeB(shapeB)
{
    tBody* ownerA = shapeA->fOwner();
    tBody* ownerB = shapeB->fOwner();
    tRigidBody* rigidA = fPhysicsCast<tRigidBody>(ownerA);
    tRigidBody* rigidB = fPhysicsCast<tRigidBody>(ownerB);
    tRigidBody* first = nullptr;
    tRigidBody* second = nullptr;
    tCollisionShape* firstShape = shapeA;
    tCollisionShape* secondShape = shapeB;
    bool flip = false;
    if (ownerA != nullptr && ownerA->fKind() == tPhysicsObject::cKindStaticBody)
    {
        // (Constraints join rigid bodies only, so no rigid body is joined to a static one.)
        if (rigidB != nullptr)
        {
            first = rigidB;
            firstShape = shapeB;
            secondShape = shapeA;
            flip = true;
        }
    }
    else if (ownerB != nullptr && ownerB->fKind() == tPhysicsObject::cKindStaticBody)
    {
        first = rigidA;
    }
    else if (rigidA != nullptr && rigidB != nullptr && !rigidA->fIsJointedTo(rigidB))
    {
        // The order follows the bodies' creation serials, so that it repeats from run to run.
        if (rigidB->fSerial() < rigidA->fSerial())
        {
            first = rigidB;
            second = rigidA;
            firstShape = shapeB;
            secondShape = shapeA;
            flip = true;
        }
        else
        {
            first = rigidA;
            second = rigidB;
        }
    }
    const bool bothStatic = ownerA != nullptr && ownerA->fKind() == tPhysicsObject::cKindStaticBody &&
                            ownerB != nullptr && ownerB->fKind() == tPhysicsObject::cKindStaticBody;
    if (first == nullptr && bothStatic && ownerA != ownerB &&
        fEitherHasFlag(*shapeA, *shapeB, tCollisionShape::cShapeFlagNoResponse))
    {
        // A sensor on a static body against static geometry: contacts in world space that no
        // body keeps or solves; the world tells them to the bodies' listeners and clears them.
        mManifold = new tPersistentContactManifold(nullptr, nullptr, shapeA, shapeB, false,
                                                   tCollisionShape::fPairKey(*shapeA, *shapeB));
        mManifold->fSetTransient(true);
        return;
    }
    if (first == nullptr)
    {
        return;
    }
    mManifold = new tPersistentContactManifold(first, second, firstShape, secondShape, flip,
                                               tCollisionShape::fPairKey(*shapeA, *shapeB));
    if (!mManifold)
    {
        return;
    }
    mManifold->fSetTransient(fEitherHasFlag(*shapeA, *shapeB, tCollisionShape::cShapeFlagNoResponse));
    mOwner = first;
    first->fAddManifold(mManifold.fGetRawPtr());
}

tManifoldAgent::~tManifoldAgent()
{
    if (mManifold && mOwner != nullptr)
    {
        mOwner->fRemoveManifold(mManifold.fGetRawPtr());
    }
}
} // namespace Ekr

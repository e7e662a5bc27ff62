/*
 * Keeps a body's shapes, transform and contact manifolds in step with the world it is in. Shapes
 * are merely listed while the body has no world; fSetWorld gives them an owner and proxies on
 * joining and detaches them on leaving. Moving the body only sets flags, and fRefreshBroadPhase
 * and fInverseTransform do the work later. Manifolds are listed by their body A alone, so finding
 * all of a body's contacts also means searching the bodies it is linked with.
 */
#include "engine/physics/bodies/tBody.hpp"

#include "engine/physics/bodies/tIsland.hpp"
#include "engine/physics/bodies/tPersistentContactManifold.hpp"
#include "engine/physics/bodies/tPhysicsSpace.hpp"
#include "engine/physics/bodies/tRigidBody.hpp"
#include "engine/physics/shapes/tCollisionShape.hpp"

namespace Ekr
{
namespace
{
// Searches one body's own list for manifolds shared with the other body.
void fCollectManifoldsWith(const tBody& owner, const tBody* body,
                           tGrowableArray<tPersistentContactManifold*>& manifolds)
{
    for (const tRefCounterPtr<tPersistentContactManifold>& manifold : owner.fManifolds())
    {
        if (manifold->fBodyA() == body || manifold->fBodyB() == body)
        {
            manifolds.fPushBack(manifold.fGetRawPtr());
        }
    }
}
} // namespace

const tPhysicsObjectClassToken tBody::cClassToken{"tBody"};
const tPhysicsObjectClassToken tStaticBody::cClassToken{"tStaticBody"};

tBody::tBody(s32 kind) noexcept : tPhysicsObject(kind) {}

tBody::~tBody()
{
    // A shape that outlives its body must not keep pointing at it.
    for (const tRefCounterPtr<tCollisionShape>& shape : mShapes)
    {
        // The shape may have been given to another body since, whose ownership must stay.
        if (shape->fOwner() == this)
        {
            shape->fSetOwner(nullptr, nullptr, false);
        }
    }
}

tPhysicsObject* tBody::fQueryClass(const tPhysicsObjectClassToken& token)
{
    // Tokens are compared by address, not by text. An unmatched token goes on to the base class,
    // so a static body answers to its own token and to tBody's.
    return &token == &cClassToken ? this : tPhysicsObject::fQueryClass(token);
}

tPhysicsObject* tStaticBody::fQueryClass(const tPhysicsObjectClassToken& token)
{
    return &token == &cClassToken ? this : tBody::fQueryClass(token);
}

void tBody::fSetWorld(tPhysicsSpace* world)
{
    // Detaching needs the old world's broad phase, so it comes before the base call replaces
    // mWorld.
    if (mWorld != nullptr)
    {
        for (const tRefCounterPtr<tCollisionShape>& shape : mShapes)
        {
            shape->fDetach(mWorld->fBroadPhase());
        }
    }
    tPhysicsObject::fSetWorld(world);
    if (world != nullptr)
    {
        mLink.mSlowTime = 0.f;
        // The new proxies start with the tag at awake, so an island already asleep is pushed to
        // them by the next fRefreshSleepTag.
        mSleepTag = 0;
        tSweepAndPrune& broadPhase = world->fBroadPhase();
        tSweepAndPrune::tBatch batch;
        for (const tRefCounterPtr<tCollisionShape>& shape : mShapes)
        {
            // The owner and the pointer to the body's transform are set before the shape joins the
            // batch, so that its proxy can be made from the body's placement.
            shape->fSetOwner(this, &mTransform, mKind == cKindStaticBody);
            shape->fAttachToBatch(broadPhase, batch);
        }
        broadPhase.fInsertBatch(batch);
    }
}

void tBody::fAddShape(tCollisionShape* shape)
{
    mShapes.fPushBack(tRefCounterPtr<tCollisionShape>(shape));
    if (mWorld != nullptr)
    {
        shape->fSetOwner(this, &mTransform, mKind == cKindStaticBody);
        shape->fAttach(mWorld->fBroadPhase());
    }
}

bool tBody::fRemoveShape(tCollisionShape* shape)
{
    // Checked before detaching, so that a shape of another body is left alone.
    if (fFindReference(mShapes, shape) < 0)
    {
        return false;
    }
    if (mWorld != nullptr)
    {
        shape->fDetach(mWorld->fBroadPhase());
    }
    // Comes last because dropping the list's reference may free the shape.
    return fEraseReference(mShapes, shape);
}

void tBody::fRemoveAllShapes()
{
    if (mWorld != nullptr)
    {
        for (const tRefCounterPtr<tCollisionShape>& shape : mShapes)
        {
            shape->fDetach(mWorld->fBroadPhase());
        }
    }
    mShapes.fSetCount(0);
}

bool tBody::fRemoveFromOwner(tCollisionShape* shape)
{
    tBody* owner = shape->fOwner();
    return owner != nullptr && owner->fRemoveShape(shape);
}

// Leaves the broad phase alone: several moves in a row cost one box refresh and at most one
// inversion, made when next asked for.
void tBody::fSetTransformOnly(const Math::tMat3f& transform) noexcept
{
    mTransform = transform;
    mMoved = 1;
    mInverseDirty = 1;
}

void tBody::fTranslate(const Math::tVec3f& offset) noexcept
{
    mTransform.fTranslateGlobal(offset);
    mMoved = 1;
    mInverseDirty = 1;
}

const Math::tMat3f& tBody::fInverseTransform() noexcept
{
    if (mInverseDirty != 0)
    {
        mInverse = mTransform.fInverse();
        mInverseDirty = 0;
    }
    return mInverse;
}

Math::tAabbf tBody::fLocalBounds() const
{
    // The box starts inside out, so the first shape replaces both corners: a box from -1 to 1
    // turns 1e10 into -1 and -1e10 into 1.
    Math::tAabbf bounds(Math::tVec3f(1e10f), Math::tVec3f(-1e10f));
    for (const tRefCounterPtr<tCollisionShape>& shape : mShapes)
    {
        bounds.fGrow(shape->fLocalBox());
    }
    return bounds;
}

void tBody::fSetCollisionFilter(s32 group, s32 mask)
{
    for (const tRefCounterPtr<tCollisionShape>& shape : mShapes)
    {
        shape->fSetGroup(group);
        shape->fSetMask(mask);
    }
    // Existing pairs were judged by the old group and mask, so their agents have to go.
    fResetAgents();
}

void tBody::fResetAgents()
{
    if (mWorld == nullptr)
    {
        return;
    }
    for (const tRefCounterPtr<tCollisionShape>& shape : mShapes)
    {
        if (tSweepProxy* proxy = shape->fProxy())
        {
            mWorld->fBroadPhase().fResetAgents(proxy);
        }
    }
}

void tBody::fRefreshBroadPhase(const Math::tVec3f& motion)
{
    if (mMoved == 0 || mWorld == nullptr)
    {
        return;
    }
    // Cleared here, so further calls return early until the body moves again.
    mMoved = 0;
    tSweepAndPrune& broadPhase = mWorld->fBroadPhase();
    for (const tRefCounterPtr<tCollisionShape>& shape : mShapes)
    {
        if (tSweepProxy* proxy = shape->fProxy())
        {
            const Math::tAabbf box = shape->fWorldBox();
            Math::tAabbf swept = box;
            // The proxy covers the whole path of the step: a box from 0 to 1 on x with a motion of
            // 3 is also taken at 3 to 4, giving 0 to 4, so that shapes in between are paired too.
            swept.fGrow(box.fTranslate(motion));
            broadPhase.fUpdateBox(proxy, swept);
        }
    }
}

void tBody::fRefreshSleepTag()
{
    const s32 asleep = fIsAsleep() ? 1 : 0;
    // The proxies are touched only when the state changes, so this is cheap to call every step.
    if (asleep == mSleepTag)
    {
        return;
    }
    if (mWorld != nullptr)
    {
        for (const tRefCounterPtr<tCollisionShape>& shape : mShapes)
        {
            if (tSweepProxy* proxy = shape->fProxy())
            {
                mWorld->fBroadPhase().fSetSleeping(proxy, asleep != 0);
            }
        }
    }
    // Recorded even without a world; fSetWorld sets it back to 0 on joining.
    mSleepTag = asleep;
}

void tBody::fCollectManifolds(tGrowableArray<tPersistentContactManifold*>& manifolds)
{
    for (const tRefCounterPtr<tPersistentContactManifold>& manifold : mManifolds)
    {
        manifolds.fPushBack(manifold.fGetRawPtr());
    }
    // Manifolds in which this body is body B sit in the other body's list, so the linked rigid
    // bodies are searched as well.
    for (const tIslandNeighbour& neighbour : fEffectiveLink().mNeighbours)
    {
        if (const tRigidBody* body = fPhysicsCast<tRigidBody>(neighbour.mObject))
        {
            fCollectManifoldsWith(*body, this, manifolds);
        }
        else if (const tIsland* group = fPhysicsCast<tIsland>(neighbour.mObject))
        {
            // A linked group has no manifolds of its own to search here, so each rigid body among
            // its members is searched instead.
            for (tPhysicsObject* member : group->fMembers())
            {
                if (const tRigidBody* body = fPhysicsCast<tRigidBody>(member))
                {
                    fCollectManifoldsWith(*body, this, manifolds);
                }
            }
        }
    }
}

void tBody::fClearContacts()
{
    tGrowableArray<tPersistentContactManifold*> manifolds;
    fCollectManifolds(manifolds);
    // The raw pointers stay valid because the bodies' lists hold the references, and clearing a
    // manifold here does not delist it.
    for (tPersistentContactManifold* manifold : manifolds)
    {
        manifold->fClear();
    }
}

void tBody::fAddManifold(tPersistentContactManifold* manifold)
{
    mManifolds.fPushBack(tRefCounterPtr<tPersistentContactManifold>(manifold));
}

void tBody::fRemoveManifold(tPersistentContactManifold* manifold)
{
    fEraseReference(mManifolds, manifold);
}

void tBody::fDebugDraw() const
{
    for (const tRefCounterPtr<tCollisionShape>& shape : mShapes)
    {
        shape->fDebugDraw();
    }
}
} // namespace Ekr

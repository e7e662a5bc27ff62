#pragma once

// A physics object with a world transform and collision shapes, and the base of static and
// rigid bodies. While a body is in a world it owns its shapes there: each shape has a proxy in
// the world's broad phase, whose box follows the body. A body also lists the contact manifolds
// in which it is body A.
//
// `tStaticBody` never moves by itself; a world makes one for the static geometry of its scene.

#include "engine/math/tAabb.hpp"
#include "engine/math/tMatrix3.hpp"
#include "engine/physics/bodies/tPhysicsObject.hpp"

namespace Ekr
{
class tCollisionShape;
class tPersistentContactManifold;

class tBody : public tPhysicsObject
{
public:
    static const tPhysicsObjectClassToken cClassToken;

    ~tBody() override;

    tPhysicsObject* fQueryClass(const tPhysicsObjectClassToken& token) override;
    // Leaving, the shapes leave the old world's broad phase; joining, the slow time starts at 0
    // and all shapes enter the new one as one batch.
    void fSetWorld(tPhysicsSpace* world) override;

    // Lists the shape (counted); in a world it is owned and attached at once.
    void fAddShape(tCollisionShape* shape);
    // Detaches the shape (in a world) and delists it; false when the body has no such shape.
    bool fRemoveShape(tCollisionShape* shape);
    void fRemoveAllShapes();
    // The body whose shape it is asked to leave it; 0 when the shape has no owner. A shape's
    // owner is set only while both are in a world.
    static bool fRemoveFromOwner(tCollisionShape* shape);

    const Math::tMat3f& fTransform() const noexcept { return mTransform; }
    // Marks the broad-phase boxes for a refresh and the inverse for recomputing.
    void fSetTransformOnly(const Math::tMat3f& transform) noexcept;
    void fTranslate(const Math::tVec3f& offset) noexcept;
    // The inverse, recomputed when the transform changed since.
    const Math::tMat3f& fInverseTransform() noexcept;
    // The union of the shapes' local boxes; the empty box (1e10 to -1e10) without shapes.
    Math::tAabbf fLocalBounds() const;

    // Sets every shape's group and mask; in a world, the pairs of the shapes are judged afresh
    // at the next step.
    void fSetCollisionFilter(s32 group, s32 mask);
    // Releases the agents of the pairs of every shape, so that the world makes them afresh.
    void fResetAgents();
    // After a move, each shape's proxy takes the shape's world box united with that box moved
    // by the motion.
    void fRefreshBroadPhase(const Math::tVec3f& motion);
    // Pushes the island's sleep to the shapes' proxies when it changed.
    void fRefreshSleepTag();
    // Appends every manifold that involves the body: its own, then those of the rigid bodies it
    // is linked with (directly, or as members of linked groups).
    void fCollectManifolds(tGrowableArray<tPersistentContactManifold*>& manifolds);
    // Empties every manifold that fCollectManifolds finds.
    void fClearContacts();

    void fAddManifold(tPersistentContactManifold* manifold);
    void fRemoveManifold(tPersistentContactManifold* manifold);

    // The shapes into the installed debug geometry.
    virtual void fDebugDraw() const;

    const tGrowableArray<tRefCounterPtr<tCollisionShape>>& fShapes() const noexcept { return mShapes; }
    const tGrowableArray<tRefCounterPtr<tPersistentContactManifold>>& fManifolds() const noexcept
    {
        return mManifolds;
    }
    bool fMoved() const noexcept { return mMoved != 0; }

    // Told during each step of its world, once the step's contacts are in, of every manifold
    // with contacts of a pair the body takes part in; the contacts of a pair without response
    // are gone by the next step, so this is where they are read. Null tells nothing.
    using tContactListener = void (*)(void* context, const tPersistentContactManifold& manifold);
    void fSetContactListener(tContactListener listener, void* context) noexcept
    {
        mContactListener = listener;
        mContactContext = context;
    }
    bool fHasContactListener() const noexcept { return mContactListener != nullptr; }
    void fTellContacts(const tPersistentContactManifold& manifold) const
    {
        if (mContactListener != nullptr)
        {
            mContactListener(mContactContext, manifold);
        }
    }

protected:
    // The identity transform, no shapes.
    explicit tBody(s32 kind) noexcept;

    tGrowableArray<tRefCounterPtr<tCollisionShape>> mShapes;
    tGrowableArray<tRefCounterPtr<tPersistentContactManifold>> mManifolds;
    Math::tMat3f mTransform = Math::tMat3f::cIdentity;
    Math::tMat3f mInverse = Math::tMat3f::cIdentity;
    s32 mMoved = 0;
    s32 mInverseDirty = 0;
    // The island sleep last pushed to the proxies.
    s32 mSleepTag = 0;
    tContactListener mContactListener = nullptr;
    void* mContactContext = nullptr;
};

class tStaticBody : public tBody
{
public:
    static const tPhysicsObjectClassToken cClassToken;

    tStaticBody() noexcept : tBody(cKindStaticBody) {}

    tPhysicsObject* fQueryClass(const tPhysicsObjectClassToken& token) override;
};
} // namespace Ekr

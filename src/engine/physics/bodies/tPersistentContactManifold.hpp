#pragma once

// Up to four contact points between a rigid body (A) and another rigid body or static geometry
// (B), kept from step to step so that the solver can warm-start from last step's impulses and a
// resting body keeps a steady set of supports. A pair's collision agent makes the manifold,
// feeds it the contacts it finds and releases it; body A lists it and prunes stale points at
// the start of each step; the solver refreshes the points' world data before it uses them.
//
// Manifolds come from a pool of their own and are made, fed and released on the thread that
// steps the world; the solver writes a manifold's points from the one worker that solves its
// island.

#include "engine/base/core/tRefCounter.hpp"
#include "engine/base/memory/tPooledObject.hpp"
#include "engine/math/tVector.hpp"
#include "engine/physics/queries/tNewContact.hpp"

namespace Ekr
{
class tCollisionShape;
class tRigidBody;

struct tContactPoint
{
    // The geometric part, which a matching new contact refreshes.
    // P − N·d in A's frame.
    Math::tVec3f mLocalA{0.f};
    // P in B's frame, or in world space without B.
    Math::tVec3f mLocalB{0.f};
    // N in B's frame (rotation only), or in world space without B.
    Math::tVec3f mLocalNormalB{0.f};
    Math::tVec3f mNormal{0.f};
    // n · (pB − pA): positive overlapping, negative apart.
    f32 mDepth = 0.f;
    // Further stale updates the point survives.
    s32 mLife = 0;
    // Squared distance of the two points across the normal.
    f32 mDrift = 0.f;

    // Solver state and identity, kept when a new contact matches the point.
    f32 mNormalImpulse = 0.f;
    f32 mFrictionImpulse[2] = {0.f, 0.f};
    Math::tVec3f mFrictionVector{0.f};
    u32 mSerial = 0;

    // The world data again from the local data and the bodies' poses.
    void fRefresh(const tRigidBody& bodyA, const tRigidBody* bodyB) noexcept;
    // The same, handing out the two world points it takes the depth from.
    void fRefresh(const tRigidBody& bodyA, const tRigidBody* bodyB, Math::tVec3f& pointA,
                  Math::tVec3f& pointB) noexcept;
    Math::tVec3f fWorldPointA(const tRigidBody& bodyA) const noexcept;
    Math::tVec3f fWorldPointB(const tRigidBody* bodyB) const noexcept;
    // (pB, normal, depth).
    tNewContact fAsNewContact(const tRigidBody* bodyB) const noexcept;
    // Copies the geometric part only.
    void fTakeGeometry(const tContactPoint& other) noexcept;
};

class tPersistentContactManifold : public tRefCounter,
                                   public tPooledObject<tPersistentContactManifold, 128, 1>
{
public:
    static constexpr const char* cPoolName = "tPersistentContactManifold";
    static constexpr u32 cMaxPoints = 4;

    // With body B, links the two bodies in the island graph. Flip: the agent's shape order was
    // swapped, so each contact is turned round before use.
    tPersistentContactManifold(tRigidBody* bodyA, tRigidBody* bodyB, tCollisionShape* shapeA,
                               tCollisionShape* shapeB, bool flip, u64 pairKey);
    // With body B, unlinks the two bodies.
    ~tPersistentContactManifold() override;
    tPersistentContactManifold(const tPersistentContactManifold&) = delete;
    tPersistentContactManifold& operator=(const tPersistentContactManifold&) = delete;

    // Stores the contact: it refreshes a stored point it matches, else takes a free slot, else
    // replaces the point the area rule picks. Without speculation a contact of negative depth is
    // dropped.
    void fAddContact(const tNewContact& contact);
    // Takes the contacts as the whole new set of points (at most four), for agents that find a
    // full set each step: each takes over the solver state of the stored point it matches (the
    // nearest), and stored points that no contact matches go.
    void fReplaceContacts(const tNewContact* contacts, u32 count);
    // Drawing, then pruning: a transient manifold drops every point, others their stale ones.
    void fUpdate();
    void fClear() noexcept;

    // Same normal (dot at least 0.75) and both points within the keep distance.
    static bool fMatches(const tContactPoint& stored, const tContactPoint& made) noexcept;
    // Which stored point a new one replaces: the largest area measure, never the deepest point
    // while any other measure is above 0.
    u32 fReplacementIndex(const tContactPoint& made) const noexcept;
    bool fIsStale(tContactPoint& point) const noexcept;

    tRigidBody* fBodyA() const noexcept { return mBodyA; }
    tRigidBody* fBodyB() const noexcept { return mBodyB; }
    tCollisionShape* fShapeA() const noexcept { return mShapeA; }
    tCollisionShape* fShapeB() const noexcept { return mShapeB; }
    bool fFlip() const noexcept { return mFlip != 0; }
    u64 fPairKey() const noexcept { return mPairKey; }
    bool fTransient() const noexcept { return mTransient != 0; }
    void fSetTransient(bool transient) noexcept { mTransient = transient ? 1 : 0; }
    u32 fCount() const noexcept { return mCount; }
    tContactPoint& fPoint(u32 index) noexcept { return mPoints[index]; }
    const tContactPoint& fPoint(u32 index) const noexcept { return mPoints[index]; }

    // The serial the next point takes.
    static u32 fNextSerial() noexcept;
    // Draws a contact: a line through the depth and two spheres, the far one in the opposite
    // colour.
    static void fDrawContact(const tNewContact& contact, const Math::tVec4f& colour);

private:
    tContactPoint fMakePoint(const tNewContact& contact) const;
    // The contact turned round when the agent's shape order was swapped.
    tNewContact fOriented(const tNewContact& contact) const noexcept;

    tRigidBody* mBodyA;
    tRigidBody* mBodyB;
    tCollisionShape* mShapeA;
    tCollisionShape* mShapeB;
    s32 mFlip;
    u64 mPairKey;
    s32 mTransient = 0;
    tContactPoint mPoints[cMaxPoints];
    u32 mCount = 0;
};
} // namespace Ekr

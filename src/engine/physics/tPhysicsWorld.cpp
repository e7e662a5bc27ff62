/*
 * Steps the physics world by a fixed time, casts rays into it and reports its state as drawings
 * and text. A step finds the pairs of shapes that may touch, lets each pair's agent collide, hands
 * the contacts on, then solves and integrates. Only the colliding and the solving are given the
 * workers; the other phases run on the calling thread. Ray casts use the same broad phase but do
 * their own narrow tests, by kind of shape.
 */
#include "engine/physics/tPhysicsWorld.hpp"

#include "engine/physics/PhysicsDevVars.hpp"
#include "engine/physics/agents/BoxContacts.hpp"
#include "engine/physics/agents/ShapeMappings.hpp"
#include "engine/physics/agents/tCollisionAgentTable.hpp"
#include "engine/physics/bodies/tConstraint.hpp"
#include "engine/physics/bodies/tIsland.hpp"
#include "engine/physics/bodies/tPersistentContactManifold.hpp"
#include "engine/physics/bodies/tRigidBody.hpp"
#include "engine/physics/queries/tGjkRaycast.hpp"
#include "engine/physics/shapes/tBoxShape.hpp"
#include "engine/physics/shapes/tCollisionShape.hpp"
#include "engine/physics/shapes/tTriangleSourceShape.hpp"
#include "engine/physics/support/tTriangleSupportMapping.hpp"

namespace Ekr
{
// The margin is refreshed here too, so that it is set before the first update.
tPhysicsWorld::tPhysicsWorld(tLogicThreadPool* workers) : mWorkers(workers)
{
    tCollisionShape::fRefreshGlobalMargin();
}

tPhysicsWorld::~tPhysicsWorld() = default;

// The time passed in is ignored: each call advances by `cStep` at most once. The update is counted
// and the debug drawing runs even when stepping is switched off.
void tPhysicsWorld::fUpdate(f32)
{
    ++mUpdateCount;
    tCollisionShape::fRefreshGlobalMargin();
    fStep(cStep);
    fDebugDraw();
}

// Collides one active pair. It may run on a worker, so it gets the world as a plain pointer and
// the step's length from `mCollideStep`. A pair without an agent is passed over.
u32 tPhysicsWorld::fCollideItem(void* world, u32 index)
{
    tPhysicsWorld& self = *static_cast<tPhysicsWorld*>(world);
    if (tCollisionAgent* agent = self.fBroadPhase().fActivePairs()[index]->mAgent.fGetRawPtr())
    {
        agent->fCollide(self.mCollideStep);
    }
    return 1;
}

void tPhysicsWorld::fStep(f32 step)
{
    if (!PhysicsDevVars::gStep)
    {
        return;
    }
    fCountStep();
    const tObjectList& islands = fIslands();
    const tObjectList& bodies = fBodies();
    for (const tRefCounterPtr<tPhysicsObject>& island : islands)
    {
        // Islands begin their step before any body does its own preparation, and end it after the
        // last body has integrated.
        static_cast<tIsland*>(island.fGetRawPtr())->fBeginStep();
    }
    for (const tRefCounterPtr<tPhysicsObject>& body : bodies)
    {
        static_cast<tRigidBody*>(body.fGetRawPtr())->fPreStep(step);
    }

    tSweepAndPrune& broadPhase = fBroadPhase();
    broadPhase.fUpdatePairs();
    const tGrowableArray<tCollisionPair*>& active = broadPhase.fActivePairs();
    const tCollisionAgentTable& table = tCollisionAgentTable::fInstance();
    for (tCollisionPair* pair : active)
    {
        // An agent is made once and kept with its pair. The table may give none for two shapes,
        // which is why later loops test for it. Making agents here, before the jobs start, keeps
        // the workers from changing the pairs' handles.
        if (!pair->mAgent)
        {
            pair->mAgent = table.fCreate(pair->mProxyA->fShape(), pair->mProxyB->fShape());
        }
        else if (pair->mAgent->fIsMoving())
        {
            pair->mAgent->fRefreshShapes();
        }
    }

    // Must be set before the first job runs, as `fCollideItem` reads it.
    mCollideStep = step;
    if (PhysicsDevVars::gCollisionDoMT && mWorkers)
    {
        const tLogicThreadCallback job{this, &fCollideItem};
        mWorkers->fRunCallback(job, active.fCount(), false);
    }
    else
    {
        for (u32 i = 0; i < active.fCount(); ++i)
        {
            fCollideItem(this, i);
        }
    }
    // Contacts are added one pair after another in list order, so their order does not depend on
    // which worker finished first. Every collide has to be done by this point.
    for (tCollisionPair* pair : active)
    {
        if (pair->mAgent)
        {
            pair->mAgent->fAddContacts(step);
        }
    }
    // Listeners are told before the solve, so impulses from this step are not yet in the manifolds
    // they see.
    fTellContacts(active);

    mSolver.fSolve(islands, mWorkers.fGetRawPtr(), step);
    // Constraints are solved after the islands' solve and before the bodies integrate.
    for (const tRefCounterPtr<tPhysicsObject>& constraint : fConstraints())
    {
        static_cast<tConstraint*>(constraint.fGetRawPtr())->fSolveIfAwake(step, 1.f);
    }
    for (const tRefCounterPtr<tPhysicsObject>& body : bodies)
    {
        static_cast<tRigidBody*>(body.fGetRawPtr())->fIntegrate(step);
    }
    for (const tRefCounterPtr<tPhysicsObject>& island : islands)
    {
        static_cast<tIsland*>(island.fGetRawPtr())->fEndStep();
    }
}

// Passes each manifold that has points to those of its two bodies that listen. Both bodies get the
// same manifold, so a listener has to work out which side it is on.
void tPhysicsWorld::fTellContacts(const tGrowableArray<tCollisionPair*>& active)
{
    for (tCollisionPair* pair : active)
    {
        tBody* const bodyA = pair->mProxyA->fBody();
        tBody* const bodyB = pair->mProxyB->fBody();
        const bool listenerA = bodyA != nullptr && bodyA->fHasContactListener();
        const bool listenerB = bodyB != nullptr && bodyB->fHasContactListener();
        if (!pair->mAgent || (!listenerA && !listenerB))
        {
            continue;
        }
        tPersistentContactManifold* const manifold = pair->mAgent->fContactManifold();
        if (manifold == nullptr || manifold->fCount() == 0)
        {
            continue;
        }
        if (listenerA)
        {
            bodyA->fTellContacts(*manifold);
        }
        // A body that owns both shapes of the pair is told once, not twice.
        if (listenerB && bodyB != bodyA)
        {
            bodyB->fTellContacts(*manifold);
        }
        // Clearing waits until both listeners have had the points.
        if (manifold->fBodyA() == nullptr)
        {
            // No body's step clears a manifold between two static shapes.
            manifold->fClear();
        }
    }
}

// Finds the nearest hit along the segment, leaving out ray shapes and the shapes of `ignore`.
// `hit` is written only when the result is true. The candidate and triangle lists are members
// reused by each cast, so two casts on one world must not overlap.
bool tPhysicsWorld::fCastRay(const Math::tRayf& segment, tPhysicsRayHit& hit, const tBody* ignore)
{
    mRayCandidates.fSetCount(0);
    fBroadPhase().fQueryRay(segment, mRayCandidates);
    bool found = false;
    tRefCounterPtr<tTriangleSupportMapping> triangleMapping;
    // Keeps the smallest fraction; on a tie the earlier one stays. Hits at 0.6, 0.3 and 0.3 leave
    // the second.
    const auto take =
        [&](tCollisionShape* shape, const Math::tVec3f& point, const Math::tVec3f& normal, f32 fraction)
    {
        if (!found || fraction < hit.mFraction)
        {
            found = true;
            hit.mShape = shape;
            hit.mPoint = point;
            hit.mNormal = normal;
            hit.mFraction = fraction;
        }
    };
    for (tSweepProxy* proxy : mRayCandidates)
    {
        tCollisionShape* shape = proxy->fShape();
        if (shape == nullptr || proxy->fBody() == ignore || shape->fKind() == tCollisionShape::cShapeRay)
        {
            continue;
        }
        if (shape->fKind() == tCollisionShape::cShapeBox)
        {
            const Math::tObbf& box = static_cast<const tBoxShape*>(shape)->fBox();
            tNewContact contact;
            // The box grows by its margin on every side: an extent of 0.5 with a margin of 0.04 is
            // tested as 0.54. The contact's depth field carries the fraction along the segment
            // here.
            if (BoxContacts::fCastRay(shape->fOwnerWorldMatrix() * box.fToMatrix(),
                                      box.mExtents + Math::tVec3f(shape->fMargin()), segment, contact))
            {
                take(shape, contact.mPoint, contact.mNormal, contact.mDepth);
            }
            continue;
        }
        if (const auto* mesh = dynamic_cast<const tTriangleSourceShape*>(shape))
        {
            tTriangleSource* source = mesh->fSource();
            if (source == nullptr)
            {
                continue;
            }
            mRayTriangles.fSetCount(0);
            // The segment's bounding box is only a coarse filter, and a long diagonal segment can
            // bring in many triangles it never touches; the cast below decides.
            source->fTrianglesInBox(Math::tAabbf(segment), mRayTriangles);
            if (!triangleMapping)
            {
                // One mapping serves all triangles of all meshes in this call, made when the first
                // mesh turns up. If none can be made, this mesh is skipped and the other
                // candidates are still tested.
                triangleMapping = tTriangleSupportMapping::fCreate(Math::tVec3f(0.f), Math::tVec3f(0.f),
                                                                   Math::tVec3f(0.f), 0.f);
                if (!triangleMapping)
                {
                    continue;
                }
            }
            tGjkRaycast cast(triangleMapping.fGetRawPtr(), segment);
            cast.fSetDrawEnabled(false);
            for (const Math::tTrianglef& triangle : mRayTriangles)
            {
                // The cast holds the mapping, so the corners must be written before each `fCast`.
                // No transform is set: the triangles are taken to be in the segment's space
                // already.
                triangleMapping->fSetVertices(triangle.mA, triangle.mB, triangle.mC);
                cast.fCast();
                if (cast.fHit())
                {
                    take(shape, cast.fHitPoint(), cast.fHitNormal(), cast.fHitFraction());
                }
            }
            continue;
        }
        const tSupportMappingPtr mapping = ShapeMappings::fCreate(*shape);
        // A shape with no support mapping cannot be hit by a ray.
        if (!mapping)
        {
            continue;
        }
        mapping->fSetTransform(shape->fOwnerWorldMatrix());
        tGjkRaycast cast(mapping.fGetRawPtr(), segment);
        cast.fSetDrawEnabled(false);
        // Counts the margin as part of the shape, as the box branch does by growing its extents.
        cast.fSetMarginCounted(true);
        cast.fCast();
        if (cast.fHit())
        {
            take(shape, cast.fHitPoint(), cast.fHitNormal(), cast.fHitFraction());
        }
    }
    return found;
}

// Each setting draws its own layer, independently of the others. The casts rely on each list
// holding only its own kind of object.
void tPhysicsWorld::fDebugDraw() const
{
    if (PhysicsDevVars::gRenderSOT)
    {
        fBroadPhase().fDebugDraw();
    }
    if (PhysicsDevVars::gRenderBodies)
    {
        for (const tRefCounterPtr<tPhysicsObject>& body : fBodies())
        {
            static_cast<const tRigidBody*>(body.fGetRawPtr())->fDebugDraw();
        }
    }
    if (PhysicsDevVars::gRenderStatic)
    {
        for (const tRefCounterPtr<tPhysicsObject>& body : fStaticBodies())
        {
            static_cast<const tBody*>(body.fGetRawPtr())->fDebugDraw();
        }
    }
    if (PhysicsDevVars::gRenderConstraints)
    {
        for (const tRefCounterPtr<tPhysicsObject>& constraint : fConstraints())
        {
            static_cast<const tConstraint*>(constraint.fGetRawPtr())->fDebugDraw(*this);
        }
    }
    if (PhysicsDevVars::gRenderIslands)
    {
        for (const tRefCounterPtr<tPhysicsObject>& island : fIslands())
        {
            static_cast<const tIsland*>(island.fGetRawPtr())->fDebugDraw();
        }
    }
}

void tPhysicsWorld::fAppendStats(std::string& out) const
{
    if (PhysicsDevVars::gStatsRenderPhysicsWorld)
    {
        fStatsText(out);
    }
}

// The left number counts this world's lists, the right one all live objects of that kind. A right
// number that stays higher means objects exist outside this world's lists, for example in another
// world.
void tPhysicsWorld::fStatsText(std::string& out) const
{
    const auto count = [](s32 kind) { return std::to_string(tPhysicsObject::fLiveCount(kind)); };
    out += "Physics:\n";
    out += " Bodies: " + std::to_string(fBodies().fCount() + fStaticBodies().fCount()) + " / " +
           std::to_string(tPhysicsObject::fLiveCount(tPhysicsObject::cKindRigidBody) +
                          tPhysicsObject::fLiveCount(tPhysicsObject::cKindStaticBody)) +
           "\n";
    out += " SOT: " + std::to_string(fBroadPhase().fProxyCount()) + "\n";
    out += " Constraints: " + std::to_string(fConstraints().fCount()) + " / " +
           count(tPhysicsObject::cKindConstraint) + "\n";
    out += " Islands: " + std::to_string(fIslands().fCount()) + " / " + count(tPhysicsObject::cKindIsland) +
           "\n";
}

// Starts from the makers already set and replaces just the physics one, so the others are kept. It
// has to run before a scene graph asks for its physics world through this maker.
void tPhysicsWorld::fRegisterWithSceneGraphs() noexcept
{
    tSceneGraphSystemMakers makers = fSceneGraphSystemMakers();
    makers.mPhysicsWorld = [](tLogicThreadPool* workers) -> tScenePhysicsWorld*
    { return new tPhysicsWorld(workers); };
    fSetSceneGraphSystemMakers(makers);
}
} // namespace Ekr

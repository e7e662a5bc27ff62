#pragma once

// The contact solver of a physics world: once per step, island by island, every contact point
// of an awake island becomes a row (a normal and two friction directions), the normal impulses
// kept from the last step are applied again (warm start), and a fixed number of sequential-
// impulse passes change the rigid bodies' velocities directly: in each pass the friction rows
// first, then the normal rows, so that a pass ends with the contacts' approach stopped. Touching
// points stop approaching; separated points may close only their gap within the step.
//
// Overlap is worked off apart from the velocities (split impulses): as many passes again drive
// the bodies' push velocities, which move them in the coming integration only, so that each step
// cPenetrationFactor of the overlap beyond cPenetrationSlop goes, without a speed, and so energy,
// that would throw the bodies apart and set stacks rocking. The push moves bodies along the
// normals without turning them.
//
// With `Physics_Sequential_DoMT` and a worker pool, islands are solved on the workers. Islands
// that write a common body (a body's island can lag its contacts, since islands split only
// partially) are solved as one job item, in island order, so that no body is written by two
// workers and the results equal those of solving the islands one after another. Each worker
// keeps its row and manifold lists between solves.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/math/tVector.hpp"
#include "engine/physics/bodies/tPhysicsSpace.hpp"

namespace Ekr
{
class tLogicThreadPool;
class tPersistentContactManifold;
class tRigidBody;
struct tContactPoint;

// One contact point as the solver works it: lever arms, the bodies' angular responses to unit
// impulses along the normal and the two friction directions, and the effective masses.
struct tContactRow
{
    tRigidBody* mBodyA = nullptr;
    Math::tVec3f mPointA{0.f};
    Math::tVec3f mArmA{0.f};
    Math::tVec3f mAngularA[3]{};
    f32 mNormalMass = 0.f;
    // Null against static geometry.
    tRigidBody* mBodyB = nullptr;
    Math::tVec3f mPointB{0.f};
    Math::tVec3f mArmB{0.f};
    Math::tVec3f mAngularB[3]{};
    Math::tVec3f mRelativeVelocity{0.f};
    // Unit, or zero where the fallback direction is degenerate.
    Math::tVec3f mTangent1{0.f};
    Math::tVec3f mTangent2{0.f};
    f32 mTangentMass1 = 0.f;
    f32 mTangentMass2 = 0.f;
    // The push impulse accumulated in this step's push passes.
    f32 mPushImpulse = 0.f;
};

class tSequentialSolver
{
public:
    // The overlap a resting contact keeps, so that it stays a contact from step to step and the
    // push does not hop bodies on every tremor of their contacts; a stack of n boxes sinks by
    // n times it.
    static constexpr f32 cPenetrationSlop = 0.002f;
    // The share of the overlap beyond the slop that goes in one step.
    static constexpr f32 cPenetrationFactor = 0.4f;

    // Solves every island of the list (serially, or on the workers; see above).
    void fSolve(const tPhysicsSpace::tObjectList& islands, tLogicThreadPool* workers, f32 step);
    // One island of the stored list: nothing when it is asleep or is a group (its island solves
    // it). Returns 1.
    u32 fSolveIsland(u32 index);

    // The row operations on one point.
    static void fPrepareContact(tContactRow& row, tContactPoint& point, tRigidBody& bodyA, tRigidBody* bodyB);
    static void fSolveNormal(tContactRow& row, tContactPoint& point, f32 inverseStep);
    static void fSolveFriction(tContactRow& row, tContactPoint& point);
    static void fStoreFriction(const tContactRow& row, tContactPoint& point);
    // One push pass step: the push impulse that moves the point out of the factor of its overlap
    // beyond the slop, as the coming integration would leave it.
    static void fSolvePush(tContactRow& row, const tContactPoint& point, f32 inverseStep);
    static void fApplyNormalImpulse(f32 impulse, const Math::tVec3f& normal, const tContactRow& row);
    static void fApplyFrictionImpulse(f32 impulse1, f32 impulse2, const tContactRow& row);
    // The manifolds an island solves, in member order (groups walked at their place), leaving
    // out transient ones.
    static void fCollectManifolds(const tIsland& island, tGrowableArray<tPersistentContactManifold*>& out);

private:
    // Groups the awake islands that write a common body into units, each listing its islands in
    // increasing order; units are numbered by their first island.
    void fBuildUnits();
    u32 fFindRoot(u32 index) noexcept;
    static u32 fSolveUnitItem(void* solver, u32 unit);
    bool fSolvesIsland(u32 index) const;

    const tPhysicsSpace::tObjectList* mIslands = nullptr;
    f32 mInverseStep = 0.f;
    // The parallel split, kept between steps.
    u32 mStamp = 0;
    tGrowableArray<u32> mParent;
    tGrowableArray<u32> mUnitOfRoot;
    tGrowableArray<u32> mUnitStart;
    tGrowableArray<u32> mUnitIslands;
    tGrowableArray<u32> mUnitCursor;
    tGrowableArray<tPersistentContactManifold*> mWalk;
};
} // namespace Ekr

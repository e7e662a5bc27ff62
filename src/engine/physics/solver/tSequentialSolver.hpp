#pragma once

// The contact solver of a physics world: once per step, every contact point of an awake island
// becomes a row (a normal and two friction directions), and the step is cut into substeps
// (`Physics_Sequential_Iterations` of them). Each substep gives the bodies their share of
// gravity, applies the points' impulses kept so far again (warm start: the impulses are those
// of one substep, kept from substep to substep and from step to step), works every point once
// (normal, then friction), moves the bodies by their velocities and works every point once more
// without working off overlap (relax). A point's overlap is measured again in each substep from
// how far the substeps have moved its bodies, without a new collision test.
//
// Overlap is worked off softly, as by a stiff spring damped well past critical: a resting
// contact under load keeps a fraction of a millimetre of overlap and stacks hold still, where a
// hard push of the whole overlap rings through a stack and sets it rocking. The relax pass takes
// back the speed that working off the overlap cost, so that parting bodies gains them no
// energy. Points apart (speculation) may close only their gap within the substep.
//
// The bodies' transforms move only in the integration after the solver: each body the rows move
// is given the push (velocity and turn) that takes it from its final velocity to where its
// substeps took it.
//
// Islands that write a common body (a body's island can lag its contacts, since islands split
// only partially) are solved together as one unit, in island order, so that each body moves
// once per substep. With `Physics_Sequential_DoMT` and a worker pool, units are solved on the
// workers; no body is written by two of them, and the results equal those of solving the units
// one after another. Each thread keeps its row and body lists between solves.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/math/tVector.hpp"
#include "engine/physics/bodies/tPhysicsSpace.hpp"

namespace Ekr
{
class tLogicThreadPool;
class tPersistentContactManifold;
class tRigidBody;
struct tContactPoint;

// One contact point as the solver prepares it, whole for the step so that no pass goes back to
// the point or its bodies: the bodies' places in the solve's body list, the normal, lever arms,
// the bodies' angular responses to unit impulses along the normal and the two friction
// directions, the effective masses, body A's friction and the impulses so far (written back to
// the point when the solve ends). The passes work a copy packed in four-float lanes.
struct tContactRow
{
    // The places of the two bodies in the solve's body list (cNoSlot without B).
    u32 mSlotA = 0;
    u32 mSlotB = 0;
    Math::tVec3f mNormal{0.f};
    // The overlap at the start of the step.
    f32 mBaseDepth = 0.f;
    Math::tVec3f mArmA{0.f};
    f32 mNormalMass = 0.f;
    Math::tVec3f mArmB{0.f};
    f32 mFriction = 0.f;
    Math::tVec3f mAngularA[3]{};
    Math::tVec3f mAngularB[3]{};
    // From the normal alone; unit, or zero where that direction is degenerate.
    Math::tVec3f mTangent1{0.f};
    Math::tVec3f mTangent2{0.f};
    f32 mTangentMass1 = 0.f;
    f32 mTangentMass2 = 0.f;
    f32 mNormalImpulse = 0.f;
    f32 mFrictionImpulse[2] = {0.f, 0.f};
    // 0 for a separated point while speculation is off: it takes no impulse.
    u32 mActive = 1;
};

class tSequentialSolver
{
public:
    static constexpr u32 cNoSlot = 0xFFFFFFFFu;
    // How stiff and how damped a contact works off its overlap: a spring of at most this
    // frequency, damped well past critical.
    static constexpr f32 cContactHertz = 45.f;
    static constexpr f32 cContactDampingRatio = 10.f;
    // The fastest that an overlap is worked off.
    static constexpr f32 cMaxPushSpeed = 3.f;

    // A soft contact for one substep: the speed at which it works off each metre of overlap,
    // and how much of its mass and of its impulse so far the solve takes.
    struct tSoftness
    {
        f32 mBiasRate;
        f32 mMassScale;
        f32 mImpulseScale;
    };

    // Solves every island of the list (serially, or on the workers; see above).
    void fSolve(const tPhysicsSpace::tObjectList& islands, tLogicThreadPool* workers, f32 step);

    // The row of one point as a solve of its two bodies alone prepares it (A at place 0, B at
    // place 1): the row filled from the point and its bodies, the point's friction impulse of
    // the last step turned into the row's directions; nothing is applied.
    static void fPrepareContact(tContactRow& row, tContactPoint& point, tRigidBody& bodyA, tRigidBody* bodyB);
    static tSoftness fContactSoftness(f32 substep) noexcept;
    // Scales the two friction impulses down onto the circle of the limit when they reach past it.
    static void fClampFriction(f32& impulse1, f32& impulse2, f32 limit) noexcept;
    // The two bodies' places of a row (slot B cNoSlot against static geometry).
    struct tRowPair
    {
        u32 mSlotA;
        u32 mSlotB;
    };
    // How many rows ahead the order looks.
    static constexpr u32 cRowWindow = 8;
    // The order in which the passes take the rows (`order`, count places, each a row's index).
    // A row waits for the velocities the last row of either of its bodies wrote, so the points
    // of one manifold, taken one after another, make one long chain of waits; two rows that
    // share no body give the same bits in either order. So every body meets its rows in the
    // given order, and the passes give the bits of that order, while the processor works several
    // chains at once: each place takes, of the next `cRowWindow` rows, the first that shares no
    // body with an earlier one of them nor with the row placed before, else the first of them.
    // `marks` is scratch.
    static void fScheduleRows(const tRowPair* pairs, u32 count, u32 bodyCount, u32* order,
                              tGrowableArray<u32>& marks);
    // The manifolds an island solves, in member order (groups walked at their place), leaving
    // out transient ones.
    static void fCollectManifolds(const tIsland& island, tGrowableArray<tPersistentContactManifold*>& out);

private:
    // Groups the awake islands that write a common body into units, each listing its islands in
    // increasing order; units are numbered by their first island.
    void fBuildUnits();
    u32 fFindRoot(u32 index) noexcept;
    static u32 fSolveUnitItem(void* solver, u32 unit);
    // Solves the islands of one unit together.
    void fSolveUnit(u32 unit);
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

#include "engine/physics/solver/tSequentialSolver.hpp"

#include "engine/base/workers/tLogicThreadPool.hpp"
#include "engine/math/Math.hpp"
#include "engine/physics/bodies/tIsland.hpp"
#include "engine/physics/bodies/tPersistentContactManifold.hpp"
#include "engine/physics/bodies/tRigidBody.hpp"
#include "engine/physics/solver/SolverDevVars.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

namespace Ekr
{
namespace
{
constexpr u32 cNoSlot = tSequentialSolver::cNoSlot;
using tRowPair = tSequentialSolver::tRowPair;
constexpr u32 cNoUnit = 0xFFFFFFFFu;

// Four floats that the passes work at once: x, y, z and a lane that stays 0. Each lane is
// worked as the same sum or product of single floats would be, and a dot product adds its
// lanes left to right, so that the passes give the bits that vector-by-vector code gives.
typedef f32 tLanes __attribute__((vector_size(16)));

// Lanes as rows and bodies keep them: four floats that need no alignment of their own (the
// lists that hold them give none), read and written whole.
struct tStoredLanes
{
    f32 mValue[4];

    tLanes fGet() const noexcept
    {
        tLanes lanes;
        std::memcpy(&lanes, mValue, sizeof(lanes));
        return lanes;
    }
    void fSet(const tLanes& lanes) noexcept { std::memcpy(mValue, &lanes, sizeof(lanes)); }
};

inline tLanes fLanes(const Math::tVec3f& v) noexcept
{
    return tLanes{v.x, v.y, v.z, 0.f};
}

inline tStoredLanes fStored(const tLanes& lanes) noexcept
{
    tStoredLanes stored;
    stored.fSet(lanes);
    return stored;
}

inline Math::tVec3f fVector(const tLanes& v) noexcept
{
    return Math::tVec3f(v[0], v[1], v[2]);
}

inline f32 fDot(const tLanes& a, const tLanes& b) noexcept
{
    const tLanes product = a * b;
    return product[0] + product[1] + product[2];
}

inline tLanes fCross(const tLanes& a, const tLanes& b) noexcept
{
    const tLanes a1 = __builtin_shufflevector(a, a, 1, 2, 0, 3);
    const tLanes b1 = __builtin_shufflevector(b, b, 2, 0, 1, 3);
    const tLanes a2 = __builtin_shufflevector(a, a, 2, 0, 1, 3);
    const tLanes b2 = __builtin_shufflevector(b, b, 1, 2, 0, 3);
    return a1 * b1 - a2 * b2;
}

// A body the rows of one solve work: its velocities (written back when the solve ends) and how
// far the substeps have moved and turned it so far. A body asleep in another island (one whose
// island lags its contacts) only takes impulses, as it would not move in the integration.
struct tLaneBody
{
    tStoredLanes mLinear;
    tStoredLanes mAngular;
    tStoredLanes mMoved;
    tStoredLanes mTurned;
    tRigidBody* mBody;
    f32 mInverseMass;
    u32 mMoves;
    // The body's gravity, kept here so that the substeps need not reach the body for it.
    f32 mGravity;
};

// A row as the passes work it.
struct tLaneRow
{
    tStoredLanes mNormal;
    tStoredLanes mArmA;
    tStoredLanes mArmB;
    // The lever arms crossed with the normal: what a body's turn adds to the points' speed
    // along the normal, per unit of turn.
    tStoredLanes mTurnA;
    tStoredLanes mTurnB;
    tStoredLanes mAngularA[3];
    tStoredLanes mAngularB[3];
    tStoredLanes mTangent1;
    tStoredLanes mTangent2;
    u32 mSlotA;
    u32 mSlotB;
    f32 mBaseDepth;
    // The overlap where the substeps' moves so far leave it: measured by each relax pass, after
    // its substep's move, for the next substep's pass.
    f32 mDepth;
    f32 mNormalMass;
    f32 mTangentMass1;
    f32 mTangentMass2;
    f32 mFriction;
    f32 mNormalImpulse;
    f32 mFrictionImpulse[2];
    u32 mActive;
};

// A body's world inverse inertia by columns, so that the inertia times a vector is three lane
// products summed in the order the matrix's rows sum theirs; and its inverse mass.
struct tLaneInertia
{
    tStoredLanes mColumns[3];
    f32 mInverseMass;

    tLaneInertia() noexcept = default;
    explicit tLaneInertia(const tRigidBody& body) noexcept : mInverseMass(body.fInverseMass())
    {
        const Math::tMat3f& m = body.fInverseInertiaWorld();
        mColumns[0].fSet(tLanes{m.mRow0.x, m.mRow1.x, m.mRow2.x, 0.f});
        mColumns[1].fSet(tLanes{m.mRow0.y, m.mRow1.y, m.mRow2.y, 0.f});
        mColumns[2].fSet(tLanes{m.mRow0.z, m.mRow1.z, m.mRow2.z, 0.f});
    }
    tLanes fTimes(const tLanes& v) const noexcept
    {
        return mColumns[0].fGet() * v[0] + mColumns[1].fGet() * v[1] + mColumns[2].fGet() * v[2];
    }
    // The inverse mass felt along the direction at the arm, from the angular response to a unit
    // impulse along it.
    f32 fAlong(const tLanes& angular, const tLanes& arm, const tLanes& direction) const noexcept
    {
        return mInverseMass + fDot(direction, fCross(angular, arm));
    }
};

// Where a row comes from: its manifold, the point's index there and its bodies' places.
struct tRowSource
{
    tPersistentContactManifold* mManifold;
    u32 mPoint;
};

// What one island solve builds, kept per thread so that the next solve on that thread reuses
// the storage.
struct tSolverScratch
{
    tGrowableArray<tPersistentContactManifold*> mManifolds;
    tGrowableArray<tLaneRow> mRows;
    tGrowableArray<tContactPoint*> mPoints;
    tGrowableArray<tLaneBody> mBodies;
    tGrowableArray<tLaneInertia> mInertias;
    tGrowableArray<tRowSource> mSources;
    tGrowableArray<tRowPair> mPairs;
    tGrowableArray<u32> mOrder;
    tGrowableArray<u32> mBodyMarks;
};

thread_local tSolverScratch tlSolverScratch;

// Fills the row from the point and its bodies (B's inertia null against static geometry) and
// turns the point's friction impulse of the last step into the row's directions; nothing is
// applied.
void fPrepareLanes(tLaneRow& lanes, tContactPoint& point, const tRigidBody& bodyA, const tRigidBody* bodyB,
                   const tLaneInertia& inertiaA, const tLaneInertia* inertiaB) noexcept
{
    Math::tVec3f pointA;
    Math::tVec3f pointB;
    point.fRefresh(bodyA, bodyB, pointA, pointB);
    const Math::tVec3f& normal3 = point.mNormal;
    const tLanes normal = fLanes(normal3);
    const tLanes armA = fLanes(pointA - bodyA.fTransform().fTranslation());
    const tLanes armB = bodyB != nullptr ? fLanes(pointB - bodyB->fTransform().fTranslation()) : tLanes{};
    lanes.mNormal.fSet(normal);
    lanes.mArmA.fSet(armA);
    lanes.mArmB.fSet(armB);
    lanes.mTurnA.fSet(fCross(armA, normal));
    lanes.mTurnB.fSet(fCross(armB, normal));

    // The friction directions follow from the normal alone, so that a resting contact keeps
    // them from step to step; directions along each step's sliding, which at rest is noise,
    // turned the friction a little every step and let stacks creep. The normal crossed with its
    // own components rotated: degenerate for a normal along (1, 1, 1), which then has no
    // friction.
    const Math::tVec3f fallback = normal3.fCross(Math::tVec3f(normal3.y, normal3.z, normal3.x));
    const f32 length = fallback.fLength();
    // Divided lane by lane, as the vector's own division divides each component.
    const Math::tVec3f tangent1 = length >= -1e-6f && length <= 1e-6f
                                      ? Math::tVec3f(0.f)
                                      : fVector(fLanes(fallback) / tLanes{length, length, length, 1.f});
    const Math::tVec3f tangent2 = normal3.fCross(tangent1);
    const tLanes directions[3] = {normal, fLanes(tangent1), fLanes(tangent2)};
    f32 sums[3];
    for (u32 i = 0; i < 3; ++i)
    {
        const tLanes angularA = inertiaA.fTimes(fCross(armA, directions[i]));
        lanes.mAngularA[i].fSet(angularA);
        sums[i] = inertiaA.fAlong(angularA, armA, directions[i]);
        tLanes angularB = tLanes{};
        if (inertiaB != nullptr)
        {
            angularB = inertiaB->fTimes(fCross(armB, directions[i]));
            sums[i] += inertiaB->fAlong(angularB, armB, directions[i]);
        }
        lanes.mAngularB[i].fSet(angularB);
    }
    lanes.mTangent1.fSet(directions[1]);
    lanes.mTangent2.fSet(directions[2]);
    const tLanes masses = tLanes{1.f, 1.f, 1.f, 1.f} / tLanes{sums[0], sums[1], sums[2], 1.f};
    lanes.mNormalMass = masses[0];
    lanes.mTangentMass1 = masses[1];
    lanes.mTangentMass2 = masses[2];
    lanes.mFriction = bodyA.fFriction();

    lanes.mBaseDepth = point.mDepth;
    lanes.mDepth = point.mDepth;
    // Separated points without speculation neither keep nor take an impulse.
    lanes.mActive = point.mDepth >= 0.f || SolverDevVars::gSpeculate ? 1 : 0;
    if (lanes.mActive == 0)
    {
        point.mNormalImpulse = 0.f;
        point.mFrictionVector = Math::tVec3f(0.f);
    }
    // Last step's friction, in this step's directions.
    lanes.mNormalImpulse = point.mNormalImpulse;
    lanes.mFrictionImpulse[0] = point.mFrictionVector.fDot(tangent1);
    lanes.mFrictionImpulse[1] = point.mFrictionVector.fDot(tangent2);
    tSequentialSolver::fClampFriction(lanes.mFrictionImpulse[0], lanes.mFrictionImpulse[1],
                                      lanes.mFriction * lanes.mNormalImpulse);
}

// The velocities of a row's two bodies, taken into registers for the row's work and put back
// once when it is done (B's are zero and stay so against static geometry).
struct tRowVelocities
{
    tLanes mLinearA;
    tLanes mAngularA;
    tLanes mLinearB;
    tLanes mAngularB;

    tRowVelocities(const tLaneRow& row, const tLaneBody* bodies, bool withB) noexcept
        : mLinearA(bodies[row.mSlotA].mLinear.fGet()), mAngularA(bodies[row.mSlotA].mAngular.fGet()),
          mLinearB(tLanes{0.f, 0.f, 0.f, 0.f}), mAngularB(tLanes{0.f, 0.f, 0.f, 0.f})
    {
        if (withB)
        {
            mLinearB = bodies[row.mSlotB].mLinear.fGet();
            mAngularB = bodies[row.mSlotB].mAngular.fGet();
        }
    }
    void fPut(const tLaneRow& row, tLaneBody* bodies, bool withB) const noexcept
    {
        bodies[row.mSlotA].mLinear.fSet(mLinearA);
        bodies[row.mSlotA].mAngular.fSet(mAngularA);
        if (withB)
        {
            bodies[row.mSlotB].mLinear.fSet(mLinearB);
            bodies[row.mSlotB].mAngular.fSet(mAngularB);
        }
    }
};

[[gnu::always_inline]] inline void fApplyNormalImpulse(f32 impulse, const tLaneRow& row,
                                                       const tLaneBody* bodies, tRowVelocities& v,
                                                       bool withB) noexcept
{
    const tLanes normal = row.mNormal.fGet();
    v.mLinearA += normal * impulse * bodies[row.mSlotA].mInverseMass;
    v.mAngularA += row.mAngularA[0].fGet() * impulse;
    if (withB)
    {
        v.mLinearB -= normal * impulse * bodies[row.mSlotB].mInverseMass;
        v.mAngularB -= row.mAngularB[0].fGet() * impulse;
    }
}

[[gnu::always_inline]] inline void fApplyFrictionImpulse(f32 impulse1, f32 impulse2, const tLaneRow& row,
                                                         const tLaneBody* bodies, tRowVelocities& v,
                                                         bool withB) noexcept
{
    const tLanes linear = row.mTangent1.fGet() * impulse1 + row.mTangent2.fGet() * impulse2;
    v.mLinearA += linear * bodies[row.mSlotA].mInverseMass;
    v.mAngularA += row.mAngularA[1].fGet() * impulse1 + row.mAngularA[2].fGet() * impulse2;
    if (withB)
    {
        v.mLinearB -= linear * bodies[row.mSlotB].mInverseMass;
        v.mAngularB -= row.mAngularB[1].fGet() * impulse1 + row.mAngularB[2].fGet() * impulse2;
    }
}

// Applies the row's impulses as they are (none for a row without impulses, as a point apart
// mostly is).
template <bool tWithB>
[[gnu::always_inline]] inline void fWarmStartRow(const tLaneRow& row, tLaneBody* bodies) noexcept
{
    tRowVelocities v(row, bodies, tWithB);
    fApplyNormalImpulse(row.mNormalImpulse, row, bodies, v, tWithB);
    fApplyFrictionImpulse(row.mFrictionImpulse[0], row.mFrictionImpulse[1], row, bodies, v, tWithB);
    v.fPut(row, bodies, tWithB);
}

[[gnu::always_inline]] inline void fWarmStart(const tLaneRow& row, tLaneBody* bodies) noexcept
{
    if (row.mNormalImpulse == 0.f && row.mFrictionImpulse[0] == 0.f && row.mFrictionImpulse[1] == 0.f)
    {
        return;
    }
    if (row.mSlotB != cNoSlot)
    {
        fWarmStartRow<true>(row, bodies);
    }
    else
    {
        fWarmStartRow<false>(row, bodies);
    }
}

// One substep's pass on the row: normal, then friction. With the bias an overlap is worked off;
// without it (relaxing) the point only stops approaching.
template <bool tBias, bool tWithB>
[[gnu::always_inline]] inline void fSolveRow(tLaneRow& row, tLaneBody* bodies,
                                             const tSequentialSolver::tSoftness& soft, f32 substep) noexcept
{
    constexpr bool withB = tWithB;
    const tLaneBody& bodyA = bodies[row.mSlotA];
    tRowVelocities v(row, bodies, withB);
    const tLanes normal = row.mNormal.fGet();
    const tLanes armA = row.mArmA.fGet();
    const tLanes armB = row.mArmB.fGet();
    // The overlap now: the overlap at the start of the step less how far the substeps have
    // moved the two points apart since (nothing for a body that does not move). Worked from
    // the points' motion itself: the same sum through the arms crossed with the normal rounds
    // differently, by little, but always the same way, and lets a stack that does not sleep
    // creep by most of a millimetre in 10 s. The bodies move only between a substep's pass and
    // its relax pass, so the relax pass measures it and the next substep's pass reuses it.
    f32 depth = row.mDepth;
    if (!tBias)
    {
        tLanes moved = tLanes{0.f, 0.f, 0.f, 0.f};
        moved += bodyA.mMoved.fGet() + fCross(bodyA.mTurned.fGet(), armA);
        if (withB)
        {
            const tLaneBody& bodyB = bodies[row.mSlotB];
            moved -= bodyB.mMoved.fGet() + fCross(bodyB.mTurned.fGet(), armB);
        }
        depth = row.mBaseDepth - fDot(normal, moved);
        row.mDepth = depth;
    }
    // The approach along the normal: n . (linear + angular x arm) for each body, the turn's part
    // as angular . (arm x n).
    tLanes approach = normal * v.mLinearA + row.mTurnA.fGet() * v.mAngularA;
    if (withB)
    {
        approach -= normal * v.mLinearB + row.mTurnB.fGet() * v.mAngularB;
    }

    // A point apart may close its gap within the substep (speculation); an overlap is worked
    // off softly, and the relax pass (no bias) takes back the speed that cost.
    const f32 normalSpeed = approach[0] + approach[1] + approach[2];
    // Only a worked-off overlap scales the mass and takes part of the impulse so far back.
    f32 lambda;
    if (depth < 0.f)
    {
        lambda = row.mNormalMass * (depth / substep - normalSpeed);
    }
    else if (tBias)
    {
        const f32 target = std::min(depth * soft.mBiasRate, tSequentialSolver::cMaxPushSpeed);
        lambda = row.mNormalMass * soft.mMassScale * (target - normalSpeed) -
                 soft.mImpulseScale * row.mNormalImpulse;
    }
    else
    {
        lambda = row.mNormalMass * (0.f - normalSpeed);
    }
    const f32 oldNormal = row.mNormalImpulse;
    row.mNormalImpulse = std::max(0.f, oldNormal + lambda);
    // A point apart that stays apart, with no friction to take back, changes nothing.
    if (row.mNormalImpulse == 0.f && oldNormal == 0.f && row.mFrictionImpulse[0] == 0.f &&
        row.mFrictionImpulse[1] == 0.f)
    {
        return;
    }
    fApplyNormalImpulse(row.mNormalImpulse - oldNormal, row, bodies, v, withB);

    // Friction within body A's friction times the normal impulse, the two directions together
    // (a circle, so that the fixed directions pull no harder across them than along them).
    tLanes sliding = v.mLinearA + fCross(v.mAngularA, armA);
    if (withB)
    {
        sliding -= v.mLinearB + fCross(v.mAngularB, armB);
    }
    const f32 limit = row.mFriction * row.mNormalImpulse;
    const f32 old1 = row.mFrictionImpulse[0];
    const f32 old2 = row.mFrictionImpulse[1];
    f32 new1 = old1 - row.mTangentMass1 * fDot(sliding, row.mTangent1.fGet());
    f32 new2 = old2 - row.mTangentMass2 * fDot(sliding, row.mTangent2.fGet());
    tSequentialSolver::fClampFriction(new1, new2, limit);
    row.mFrictionImpulse[0] = new1;
    row.mFrictionImpulse[1] = new2;
    fApplyFrictionImpulse(new1 - old1, new2 - old2, row, bodies, v, withB);
    v.fPut(row, bodies, withB);
}

// The row's work built apart for rows against static geometry, which take no B.
template <bool tBias>
[[gnu::always_inline]] inline void fSolveContact(tLaneRow& row, tLaneBody* bodies,
                                                 const tSequentialSolver::tSoftness& soft,
                                                 f32 substep) noexcept
{
    if (row.mActive == 0)
    {
        return;
    }
    if (row.mSlotB != cNoSlot)
    {
        fSolveRow<tBias, true>(row, bodies, soft, substep);
    }
    else
    {
        fSolveRow<tBias, false>(row, bodies, soft, substep);
    }
}

// The substeps of one solve (see the class). Built for any x86-64 processor and again for those
// with AVX2, whose three-operand instructions need none of the register copies that the
// two-operand ones make between the lanes' sums and products; the build contracts no
// multiply-add, so both compute the same bits.
#if defined(__x86_64__)
__attribute__((target_clones("avx2", "default")))
#endif
void fRunSubsteps(tLaneRow* rows, u32 points, tLaneBody* bodies, u32 bodyCount, u32 substeps, f32 step) noexcept
{
    const f32 substep = step / static_cast<f32>(substeps);
    const tSequentialSolver::tSoftness soft = tSequentialSolver::fContactSoftness(substep);
    // The pre-step gave each body the whole step's gravity at once; the substeps take it in
    // their shares instead, so that each share meets the support that carries it.
    for (u32 b = 0; b < bodyCount; ++b)
    {
        if (bodies[b].mMoves != 0)
        {
            bodies[b].mLinear.mValue[1] -= bodies[b].mGravity * step;
        }
    }
    for (u32 pass = 0; pass < substeps; ++pass)
    {
        for (u32 b = 0; b < bodyCount; ++b)
        {
            if (bodies[b].mMoves != 0)
            {
                bodies[b].mLinear.mValue[1] += bodies[b].mGravity * substep;
            }
        }
        for (u32 i = 0; i < points; ++i)
        {
            fWarmStart(rows[i], bodies);
        }
        for (u32 i = 0; i < points; ++i)
        {
            fSolveContact<true>(rows[i], bodies, soft, substep);
        }
        for (u32 b = 0; b < bodyCount; ++b)
        {
            tLaneBody& body = bodies[b];
            if (body.mMoves != 0)
            {
                body.mMoved.fSet(body.mMoved.fGet() + body.mLinear.fGet() * substep);
                body.mTurned.fSet(body.mTurned.fGet() + body.mAngular.fGet() * substep);
            }
        }
        for (u32 i = 0; i < points; ++i)
        {
            fSolveContact<false>(rows[i], bodies, soft, substep);
        }
    }
}

// Writes the row's impulses back to its point, the friction as the point's friction vector.
void fStoreContact(const tLaneRow& row, tContactPoint& point) noexcept
{
    point.mNormalImpulse = row.mNormalImpulse;
    point.mFrictionImpulse[0] = row.mFrictionImpulse[0];
    point.mFrictionImpulse[1] = row.mFrictionImpulse[1];
    point.mFrictionVector = fVector(row.mTangent1.fGet() * row.mFrictionImpulse[0] +
                                    row.mTangent2.fGet() * row.mFrictionImpulse[1]);
}
} // namespace

void tSequentialSolver::fCollectManifolds(const tIsland& island,
                                          tGrowableArray<tPersistentContactManifold*>& out)
{
    for (tPhysicsObject* member : island.fMembers())
    {
        if (const tRigidBody* body = fPhysicsCast<tRigidBody>(member))
        {
            out.fReserve(out.fCount() + body->fManifolds().fCount());
            for (const tRefCounterPtr<tPersistentContactManifold>& manifold : body->fManifolds())
            {
                if (!manifold->fTransient())
                {
                    out.fPushBack(manifold.fGetRawPtr());
                }
            }
        }
        else if (const tIsland* group = fPhysicsCast<tIsland>(member))
        {
            fCollectManifolds(*group, out);
        }
    }
}

bool tSequentialSolver::fSolvesIsland(u32 index) const
{
    const tIsland* island = static_cast<const tIsland*>((*mIslands)[index].fGetRawPtr());
    // A group is a member of its island and is solved there.
    return !island->fAsleep() && island->fLink().mIsland == nullptr;
}

void tSequentialSolver::fSolve(const tPhysicsSpace::tObjectList& islands, tLogicThreadPool* workers, f32 step)
{
    mIslands = &islands;
    mInverseStep = 1.f / step;
    fBuildUnits();
    const u32 units = mUnitStart.fCount() - 1;
    if (SolverDevVars::gDoMT && workers != nullptr && units > 1)
    {
        const tLogicThreadCallback job{this, &fSolveUnitItem};
        workers->fRunCallback(job, units, false);
        return;
    }
    for (u32 unit = 0; unit < units; ++unit)
    {
        fSolveUnit(unit);
    }
}

u32 tSequentialSolver::fFindRoot(u32 index) noexcept
{
    while (mParent[index] != index)
    {
        mParent[index] = mParent[mParent[index]];
        index = mParent[index];
    }
    return index;
}

void tSequentialSolver::fBuildUnits()
{
    const u32 count = mIslands->fCount();
    if (++mStamp == 0)
    {
        // A tag left from 2^32 steps ago would read as this step's.
        mStamp = 1;
        for (const tRefCounterPtr<tPhysicsObject>& island : *mIslands)
        {
            for (tPhysicsObject* member : static_cast<tIsland*>(island.fGetRawPtr())->fMembers())
            {
                if (tRigidBody* body = fPhysicsCast<tRigidBody>(member))
                {
                    body->fSolveTag().mStamp = 0;
                }
            }
        }
    }
    mParent.fSetCount(count);
    for (u32 i = 0; i < count; ++i)
    {
        mParent[i] = i;
    }
    for (u32 i = 0; i < count; ++i)
    {
        if (!fSolvesIsland(i))
        {
            continue;
        }
        mWalk.fSetCount(0);
        fCollectManifolds(*static_cast<const tIsland*>((*mIslands)[i].fGetRawPtr()), mWalk);
        for (tPersistentContactManifold* manifold : mWalk)
        {
            for (tRigidBody* body : {manifold->fBodyA(), manifold->fBodyB()})
            {
                if (body == nullptr)
                {
                    continue;
                }
                tRigidBody::tSolveTag& tag = body->fSolveTag();
                if (tag.mStamp != mStamp)
                {
                    tag.mStamp = mStamp;
                    tag.mUnit = i;
                    continue;
                }
                const u32 mine = fFindRoot(i);
                const u32 theirs = fFindRoot(tag.mUnit);
                if (mine != theirs)
                {
                    // The lower island stays the root, so a unit is named by its first island.
                    mParent[std::max(mine, theirs)] = std::min(mine, theirs);
                }
            }
        }
    }
    // Number the units by their first island and list each unit's islands in order.
    mUnitOfRoot.fSetCount(0);
    mUnitOfRoot.fSetCount(count, cNoUnit);
    u32 units = 0;
    for (u32 i = 0; i < count; ++i)
    {
        if (fSolvesIsland(i) && mUnitOfRoot[fFindRoot(i)] == cNoUnit)
        {
            mUnitOfRoot[fFindRoot(i)] = units++;
        }
    }
    mUnitStart.fSetCount(0);
    mUnitStart.fSetCount(units + 1, 0);
    for (u32 i = 0; i < count; ++i)
    {
        if (fSolvesIsland(i))
        {
            ++mUnitStart[mUnitOfRoot[fFindRoot(i)] + 1];
        }
    }
    for (u32 unit = 0; unit < units; ++unit)
    {
        mUnitStart[unit + 1] += mUnitStart[unit];
    }
    mUnitIslands.fSetCount(mUnitStart[units]);
    // Fill each unit from its start, in island order.
    mUnitCursor = mUnitStart;
    for (u32 i = 0; i < count; ++i)
    {
        if (fSolvesIsland(i))
        {
            const u32 unit = mUnitOfRoot[fFindRoot(i)];
            mUnitIslands[mUnitCursor[unit]++] = i;
        }
    }
}

u32 tSequentialSolver::fSolveUnitItem(void* solver, u32 unit)
{
    static_cast<tSequentialSolver*>(solver)->fSolveUnit(unit);
    return 1;
}

void tSequentialSolver::fSolveUnit(u32 unit)
{
    tSolverScratch& scratch = tlSolverScratch;
    scratch.mManifolds.fSetCount(0);
    for (u32 i = mUnitStart[unit]; i < mUnitStart[unit + 1]; ++i)
    {
        fCollectManifolds(*static_cast<const tIsland*>((*mIslands)[mUnitIslands[i]].fGetRawPtr()),
                          scratch.mManifolds);
    }
    u32 points = 0;
    for (tPersistentContactManifold* manifold : scratch.mManifolds)
    {
        points += manifold->fCount();
        // Not yet given a slot.
        manifold->fBodyA()->fSolveTag().mSlot = cNoSlot;
        if (tRigidBody* bodyB = manifold->fBodyB())
        {
            bodyB->fSolveTag().mSlot = cNoSlot;
        }
    }
    if (points == 0)
    {
        return;
    }
    scratch.mRows.fSetCount(0);
    scratch.mRows.fSetCount(points);
    scratch.mPoints.fSetCount(points);
    scratch.mBodies.fSetCount(0);
    scratch.mInertias.fSetCount(0);
    // The bodies the rows work, each once, in the order the rows meet them.
    const auto slotOf = [&scratch](tRigidBody* body) -> u32
    {
        if (body == nullptr)
        {
            return cNoSlot;
        }
        u32& slot = body->fSolveTag().mSlot;
        if (slot == cNoSlot)
        {
            slot = scratch.mBodies.fCount();
            scratch.mInertias.fPushBack(tLaneInertia(*body));
            scratch.mBodies.fPushBack(
                tLaneBody{fStored(fLanes(body->fLinearVelocity())), fStored(fLanes(body->fAngularVelocity())),
                          fStored(tLanes{0.f, 0.f, 0.f, 0.f}), fStored(tLanes{0.f, 0.f, 0.f, 0.f}), body,
                          body->fInverseMass(), body->fIsAsleep() ? 0u : 1u, body->fGravity()});
        }
        return slot;
    };

    // The bodies take their places in the order of the manifolds; the rows keep that order for
    // each body (see fScheduleRows), so that they give the bits of the manifold order.
    scratch.mSources.fSetCount(0);
    scratch.mPairs.fSetCount(0);
    for (tPersistentContactManifold* manifold : scratch.mManifolds)
    {
        const u32 slotA = slotOf(manifold->fBodyA());
        const u32 slotB = slotOf(manifold->fBodyB());
        for (u32 p = 0; p < manifold->fCount(); ++p)
        {
            scratch.mSources.fPushBack(tRowSource{manifold, p});
            scratch.mPairs.fPushBack(tRowPair{slotA, slotB});
        }
    }
    scratch.mOrder.fSetCount(points);
    fScheduleRows(scratch.mPairs.fBegin(), points, scratch.mBodies.fCount(), scratch.mOrder.fBegin(),
                  scratch.mBodyMarks);
    for (u32 row = 0; row < points; ++row)
    {
        const u32 from = scratch.mOrder[row];
        const tRowSource& source = scratch.mSources[from];
        const tRowPair& pair = scratch.mPairs[from];
        tPersistentContactManifold* manifold = source.mManifold;
        tContactPoint& point = manifold->fPoint(source.mPoint);
        tLaneRow& lanes = scratch.mRows[row];
        lanes.mSlotA = pair.mSlotA;
        lanes.mSlotB = pair.mSlotB;
        fPrepareLanes(lanes, point, *manifold->fBodyA(), manifold->fBodyB(), scratch.mInertias[pair.mSlotA],
                      pair.mSlotB != cNoSlot ? &scratch.mInertias[pair.mSlotB] : nullptr);
        scratch.mPoints[row] = &point;
    }

    tLaneBody* const bodies = scratch.mBodies.fBegin();
    tLaneRow* const rows = scratch.mRows.fBegin();
    const u32 substeps = SolverDevVars::gIterations.fValue();
    if (substeps == 0)
    {
        for (u32 i = 0; i < points; ++i)
        {
            fWarmStart(rows[i], bodies);
        }
    }
    else
    {
        fRunSubsteps(rows, points, bodies, scratch.mBodies.fCount(), substeps, 1.f / mInverseStep);
    }
    for (u32 i = 0; i < points; ++i)
    {
        fStoreContact(rows[i], *scratch.mPoints[i]);
    }
    // The integration after the solver moves each body by its velocity and its push: the push
    // makes up the difference to where the substeps took it.
    for (const tLaneBody& body : scratch.mBodies)
    {
        tRigidBody& rigid = *body.mBody;
        const Math::tVec3f linear = fVector(body.mLinear.fGet());
        const Math::tVec3f angular = fVector(body.mAngular.fGet());
        rigid.fSetLinearVelocity(linear);
        rigid.fSetAngularVelocity(angular);
        if (body.mMoves != 0 && substeps != 0)
        {
            rigid.fPushVelocityRef() += fVector(body.mMoved.fGet()) * mInverseStep - linear;
            rigid.fPushAngularVelocityRef() += fVector(body.mTurned.fGet()) * mInverseStep - angular;
        }
    }
}

tSequentialSolver::tSoftness tSequentialSolver::fContactSoftness(f32 substep) noexcept
{
    // A contact is a stiff, heavily damped spring whose frequency is at most a quarter of the
    // substeps' rate, so that the substeps resolve it.
    const f32 hertz = std::min(cContactHertz, 0.25f / substep);
    const f32 omega = 2.f * Math::cPi * hertz;
    const f32 a1 = 2.f * cContactDampingRatio + substep * omega;
    const f32 a2 = substep * omega * a1;
    const f32 a3 = 1.f / (1.f + a2);
    return tSoftness{omega / a1, a2 * a3, a3};
}

void tSequentialSolver::fPrepareContact(tContactRow& row, tContactPoint& point, tRigidBody& bodyA,
                                        tRigidBody* bodyB)
{
    const tLaneInertia inertiaA(bodyA);
    const tLaneInertia inertiaB = bodyB != nullptr ? tLaneInertia(*bodyB) : inertiaA;
    tLaneRow lanes;
    lanes.mSlotA = 0;
    lanes.mSlotB = bodyB != nullptr ? 1 : cNoSlot;
    fPrepareLanes(lanes, point, bodyA, bodyB, inertiaA, bodyB != nullptr ? &inertiaB : nullptr);
    row.mSlotA = lanes.mSlotA;
    row.mSlotB = lanes.mSlotB;
    row.mNormal = fVector(lanes.mNormal.fGet());
    row.mBaseDepth = lanes.mBaseDepth;
    row.mArmA = fVector(lanes.mArmA.fGet());
    row.mNormalMass = lanes.mNormalMass;
    row.mArmB = fVector(lanes.mArmB.fGet());
    row.mFriction = lanes.mFriction;
    for (u32 i = 0; i < 3; ++i)
    {
        row.mAngularA[i] = fVector(lanes.mAngularA[i].fGet());
        row.mAngularB[i] = fVector(lanes.mAngularB[i].fGet());
    }
    row.mTangent1 = fVector(lanes.mTangent1.fGet());
    row.mTangent2 = fVector(lanes.mTangent2.fGet());
    row.mTangentMass1 = lanes.mTangentMass1;
    row.mTangentMass2 = lanes.mTangentMass2;
    row.mNormalImpulse = lanes.mNormalImpulse;
    row.mFrictionImpulse[0] = lanes.mFrictionImpulse[0];
    row.mFrictionImpulse[1] = lanes.mFrictionImpulse[1];
    row.mActive = lanes.mActive;
}

void tSequentialSolver::fScheduleRows(const tRowPair* pairs, u32 count, u32 bodyCount, u32* order,
                                      tGrowableArray<u32>& marks)
{
    // Per body, the place (one past it) at which a row of the window that was passed by holds
    // it back.
    marks.fSetCount(0);
    marks.fSetCount(bodyCount, 0);
    u32* const heldAt = marks.fBegin();
    struct tWaiting
    {
        tRowPair mPair;
        u32 mRow;
    };
    tWaiting window[cRowWindow];
    u32 held = 0;
    u32 next = 0;
    // The bodies of the row placed last (cNoSlot for none).
    u32 lastA = cNoSlot;
    u32 lastB = cNoSlot;
    for (u32 place = 0; place < count; ++place)
    {
        while (held < cRowWindow && next < count)
        {
            window[held++] = tWaiting{pairs[next], next};
            ++next;
        }
        const u32 stamp = place + 1;
        const auto free = [&](u32 slot) noexcept
        { return slot == cNoSlot || (slot != lastA && slot != lastB && heldAt[slot] != stamp); };
        // The first row of the window always may go: no earlier row is left.
        u32 pick = 0;
        for (u32 k = 0; k < held; ++k)
        {
            const tRowPair& pair = window[k].mPair;
            if (k != 0 && pair.mSlotA == window[k - 1].mPair.mSlotA &&
                pair.mSlotB == window[k - 1].mPair.mSlotB)
            {
                // Another point of the manifold passed by: held back alike.
                continue;
            }
            if (free(pair.mSlotA) && free(pair.mSlotB))
            {
                pick = k;
                break;
            }
            heldAt[pair.mSlotA] = stamp;
            if (pair.mSlotB != cNoSlot)
            {
                heldAt[pair.mSlotB] = stamp;
            }
        }
        order[place] = window[pick].mRow;
        lastA = window[pick].mPair.mSlotA;
        lastB = window[pick].mPair.mSlotB;
        for (u32 k = pick + 1; k < held; ++k)
        {
            window[k - 1] = window[k];
        }
        --held;
    }
}

void tSequentialSolver::fClampFriction(f32& impulse1, f32& impulse2, f32 limit) noexcept
{
    const f32 squared = impulse1 * impulse1 + impulse2 * impulse2;
    if (squared > limit * limit)
    {
        const f32 scale = limit / std::sqrt(squared);
        impulse1 *= scale;
        impulse2 *= scale;
    }
}

} // namespace Ekr

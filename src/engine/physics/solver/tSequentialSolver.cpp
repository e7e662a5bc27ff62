#include "engine/physics/solver/tSequentialSolver.hpp"

#include "engine/base/workers/tLogicThreadPool.hpp"
#include "engine/math/Math.hpp"
#include "engine/physics/bodies/tIsland.hpp"
#include "engine/physics/bodies/tPersistentContactManifold.hpp"
#include "engine/physics/bodies/tRigidBody.hpp"
#include "engine/physics/solver/SolverDevVars.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace Ekr
{
namespace
{
// What one island solve builds, kept per thread so that the next solve on that thread reuses
// the storage.
struct tSolverScratch
{
    tGrowableArray<tPersistentContactManifold*> mManifolds;
    tGrowableArray<tContactRow> mRows;
    tGrowableArray<tContactPoint*> mPoints;
    tGrowableArray<tSequentialSolver::tSolverBody> mBodies;
};

thread_local tSolverScratch tlSolverScratch;

constexpr u32 cNoUnit = 0xFFFFFFFFu;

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
            scratch.mBodies.fPushBack(tSolverBody{body->fLinearVelocity(), body->fInverseMass(),
                                                  body->fAngularVelocity(), body->fIsAsleep() ? 0u : 1u,
                                                  Math::tVec3f(0.f), Math::tVec3f(0.f), body});
        }
        return slot;
    };

    // Rows are met in the same order in every pass: manifolds in order, points in order.
    u32 row = 0;
    for (tPersistentContactManifold* manifold : scratch.mManifolds)
    {
        tRigidBody& bodyA = *manifold->fBodyA();
        const u32 slotA = slotOf(&bodyA);
        const u32 slotB = slotOf(manifold->fBodyB());
        for (u32 p = 0; p < manifold->fCount(); ++p)
        {
            tContactPoint& point = manifold->fPoint(p);
            tContactRow& contact = scratch.mRows[row];
            fPrepareContact(contact, point, bodyA, manifold->fBodyB());
            contact.mSlotA = slotA;
            contact.mSlotB = slotB;
            scratch.mPoints[row++] = &point;
        }
    }

    tSolverBody* const bodies = scratch.mBodies.fBegin();
    tContactRow* const rows = scratch.mRows.fBegin();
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
        const f32 step = 1.f / mInverseStep;
        const f32 substep = step / static_cast<f32>(substeps);
        const tSoftness soft = fContactSoftness(substep);
        // The pre-step gave each body the whole step's gravity at once; the substeps take it in
        // their shares instead, so that each share meets the support that carries it.
        for (tSolverBody& body : scratch.mBodies)
        {
            if (body.mMoves != 0)
            {
                body.mLinear.y -= body.mBody->fGravity() * step;
            }
        }
        for (u32 pass = 0; pass < substeps; ++pass)
        {
            for (tSolverBody& body : scratch.mBodies)
            {
                if (body.mMoves != 0)
                {
                    body.mLinear.y += body.mBody->fGravity() * substep;
                }
            }
            for (u32 i = 0; i < points; ++i)
            {
                fWarmStart(rows[i], bodies);
            }
            for (u32 i = 0; i < points; ++i)
            {
                fSolveContact(rows[i], bodies, soft, substep, true);
            }
            for (tSolverBody& body : scratch.mBodies)
            {
                if (body.mMoves != 0)
                {
                    body.mMoved += body.mLinear * substep;
                    body.mTurned += body.mAngular * substep;
                }
            }
            for (u32 i = 0; i < points; ++i)
            {
                fSolveContact(rows[i], bodies, soft, substep, false);
            }
        }
    }
    for (u32 i = 0; i < points; ++i)
    {
        fStoreContact(rows[i], *scratch.mPoints[i]);
    }
    // The integration after the solver moves each body by its velocity and its push: the push
    // makes up the difference to where the substeps took it.
    for (const tSolverBody& body : scratch.mBodies)
    {
        tRigidBody& rigid = *body.mBody;
        rigid.fSetLinearVelocity(body.mLinear);
        rigid.fSetAngularVelocity(body.mAngular);
        if (body.mMoves != 0 && substeps != 0)
        {
            rigid.fPushVelocityRef() += body.mMoved * mInverseStep - body.mLinear;
            rigid.fPushAngularVelocityRef() += body.mTurned * mInverseStep - body.mAngular;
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
    point.fRefresh(bodyA, bodyB);
    const Math::tVec3f& normal = point.mNormal;
    row.mNormal = normal;
    row.mArmA = point.fWorldPointA(bodyA) - bodyA.fTransform().fTranslation();
    row.mAngularA[0] = bodyA.fInvInertiaTimes(row.mArmA.fCross(normal));
    f32 normalSum = bodyA.fInverseMassAlong(row.mArmA, normal);
    if (bodyB != nullptr)
    {
        row.mArmB = point.fWorldPointB(bodyB) - bodyB->fTransform().fTranslation();
        row.mAngularB[0] = bodyB->fInvInertiaTimes(row.mArmB.fCross(normal));
        normalSum += bodyB->fInverseMassAlong(row.mArmB, normal);
    }

    // The friction directions follow from the normal alone, so that a resting contact keeps
    // them from step to step; directions along each step's sliding, which at rest is noise,
    // turned the friction a little every step and let stacks creep. The normal crossed with its
    // own components rotated: degenerate for a normal along (1, 1, 1), which then has no
    // friction.
    const Math::tVec3f fallback = normal.fCross(Math::tVec3f(normal.y, normal.z, normal.x));
    const f32 length = fallback.fLength();
    row.mTangent1 = length >= -1e-6f && length <= 1e-6f ? Math::tVec3f(0.f) : fallback / length;
    row.mTangent2 = normal.fCross(row.mTangent1);

    row.mAngularA[1] = bodyA.fInvInertiaTimes(row.mArmA.fCross(row.mTangent1));
    row.mAngularA[2] = bodyA.fInvInertiaTimes(row.mArmA.fCross(row.mTangent2));
    f32 tangentSum1 = bodyA.fInverseMassAlong(row.mArmA, row.mTangent1);
    f32 tangentSum2 = bodyA.fInverseMassAlong(row.mArmA, row.mTangent2);
    if (bodyB != nullptr)
    {
        row.mAngularB[1] = bodyB->fInvInertiaTimes(row.mArmB.fCross(row.mTangent1));
        row.mAngularB[2] = bodyB->fInvInertiaTimes(row.mArmB.fCross(row.mTangent2));
        tangentSum1 += bodyB->fInverseMassAlong(row.mArmB, row.mTangent1);
        tangentSum2 += bodyB->fInverseMassAlong(row.mArmB, row.mTangent2);
    }
    row.mNormalMass = 1.f / normalSum;
    row.mTangentMass1 = 1.f / tangentSum1;
    row.mTangentMass2 = 1.f / tangentSum2;
    row.mFriction = bodyA.fFriction();

    row.mBaseDepth = point.mDepth;
    // Separated points without speculation neither keep nor take an impulse.
    row.mActive = point.mDepth >= 0.f || SolverDevVars::gSpeculate ? 1 : 0;
    if (row.mActive == 0)
    {
        point.mNormalImpulse = 0.f;
        point.mFrictionVector = Math::tVec3f(0.f);
    }
    // Last step's friction, in this step's directions.
    row.mNormalImpulse = point.mNormalImpulse;
    row.mFrictionImpulse[0] = point.mFrictionVector.fDot(row.mTangent1);
    row.mFrictionImpulse[1] = point.mFrictionVector.fDot(row.mTangent2);
    fClampFriction(row.mFrictionImpulse[0], row.mFrictionImpulse[1], row.mFriction * row.mNormalImpulse);
}

void tSequentialSolver::fApplyNormalImpulse(f32 impulse, const tContactRow& row, tSolverBody* bodies) noexcept
{
    tSolverBody& bodyA = bodies[row.mSlotA];
    bodyA.mLinear += row.mNormal * impulse * bodyA.mInverseMass;
    bodyA.mAngular += row.mAngularA[0] * impulse;
    if (row.mSlotB != cNoSlot)
    {
        tSolverBody& bodyB = bodies[row.mSlotB];
        bodyB.mLinear -= row.mNormal * impulse * bodyB.mInverseMass;
        bodyB.mAngular -= row.mAngularB[0] * impulse;
    }
}

void tSequentialSolver::fApplyFrictionImpulse(f32 impulse1, f32 impulse2, const tContactRow& row,
                                              tSolverBody* bodies) noexcept
{
    const Math::tVec3f linear = row.mTangent1 * impulse1 + row.mTangent2 * impulse2;
    tSolverBody& bodyA = bodies[row.mSlotA];
    bodyA.mLinear += linear * bodyA.mInverseMass;
    bodyA.mAngular += row.mAngularA[1] * impulse1 + row.mAngularA[2] * impulse2;
    if (row.mSlotB != cNoSlot)
    {
        tSolverBody& bodyB = bodies[row.mSlotB];
        bodyB.mLinear -= linear * bodyB.mInverseMass;
        bodyB.mAngular -= row.mAngularB[1] * impulse1 + row.mAngularB[2] * impulse2;
    }
}

void tSequentialSolver::fWarmStart(const tContactRow& row, tSolverBody* bodies) noexcept
{
    fApplyNormalImpulse(row.mNormalImpulse, row, bodies);
    fApplyFrictionImpulse(row.mFrictionImpulse[0], row.mFrictionImpulse[1], row, bodies);
}

void tSequentialSolver::fSolveContact(tContactRow& row, tSolverBody* bodies, const tSoftness& soft,
                                      f32 substep, bool bias) noexcept
{
    if (row.mActive == 0)
    {
        return;
    }
    const Math::tVec3f& normal = row.mNormal;
    const tSolverBody& bodyA = bodies[row.mSlotA];
    const tSolverBody* bodyB = row.mSlotB != cNoSlot ? &bodies[row.mSlotB] : nullptr;
    // The overlap now: the overlap at the start of the step less how far the substeps have
    // moved the two points apart since (nothing for a body that does not move).
    Math::tVec3f moved(0.f);
    moved += bodyA.mMoved + bodyA.mTurned.fCross(row.mArmA);
    if (bodyB != nullptr)
    {
        moved -= bodyB->mMoved + bodyB->mTurned.fCross(row.mArmB);
    }
    const f32 depth = row.mBaseDepth - normal.fDot(moved);
    const auto relativeVelocity = [&]() noexcept
    {
        Math::tVec3f velocity = bodyA.mLinear + bodyA.mAngular.fCross(row.mArmA);
        if (bodyB != nullptr)
        {
            velocity -= bodyB->mLinear + bodyB->mAngular.fCross(row.mArmB);
        }
        return velocity;
    };

    // A point apart may close its gap within the substep (speculation); an overlap is worked
    // off softly, and the relax pass (no bias) takes back the speed that cost.
    const f32 normalSpeed = relativeVelocity().fDot(normal);
    f32 target = 0.f;
    f32 massScale = 1.f;
    f32 impulseScale = 0.f;
    if (depth < 0.f)
    {
        target = depth / substep;
    }
    else if (bias)
    {
        target = std::min(depth * soft.mBiasRate, cMaxPushSpeed);
        massScale = soft.mMassScale;
        impulseScale = soft.mImpulseScale;
    }
    const f32 lambda =
        row.mNormalMass * massScale * (target - normalSpeed) - impulseScale * row.mNormalImpulse;
    const f32 oldNormal = row.mNormalImpulse;
    row.mNormalImpulse = std::max(0.f, oldNormal + lambda);
    fApplyNormalImpulse(row.mNormalImpulse - oldNormal, row, bodies);

    // Friction within body A's friction times the normal impulse, the two directions together
    // (a circle, so that the fixed directions pull no harder across them than along them).
    const Math::tVec3f sliding = relativeVelocity();
    const f32 limit = row.mFriction * row.mNormalImpulse;
    const f32 old1 = row.mFrictionImpulse[0];
    const f32 old2 = row.mFrictionImpulse[1];
    f32 new1 = old1 - row.mTangentMass1 * sliding.fDot(row.mTangent1);
    f32 new2 = old2 - row.mTangentMass2 * sliding.fDot(row.mTangent2);
    fClampFriction(new1, new2, limit);
    row.mFrictionImpulse[0] = new1;
    row.mFrictionImpulse[1] = new2;
    fApplyFrictionImpulse(new1 - old1, new2 - old2, row, bodies);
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

void tSequentialSolver::fStoreContact(const tContactRow& row, tContactPoint& point) noexcept
{
    point.mNormalImpulse = row.mNormalImpulse;
    point.mFrictionImpulse[0] = row.mFrictionImpulse[0];
    point.mFrictionImpulse[1] = row.mFrictionImpulse[1];
    point.mFrictionVector = row.mTangent1 * row.mFrictionImpulse[0] + row.mTangent2 * row.mFrictionImpulse[1];
}
} // namespace Ekr

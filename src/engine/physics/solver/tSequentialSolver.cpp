#include "engine/physics/solver/tSequentialSolver.hpp"

#include "engine/base/workers/tLogicThreadPool.hpp"
#include "engine/physics/bodies/tIsland.hpp"
#include "engine/physics/bodies/tPersistentContactManifold.hpp"
#include "engine/physics/bodies/tRigidBody.hpp"
#include "engine/physics/solver/SolverDevVars.hpp"

#include <algorithm>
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
};

thread_local tSolverScratch tlSolverScratch;

constexpr u32 cNoUnit = 0xFFFFFFFFu;

Math::tVec3f fRelativePushVelocity(const tContactRow& row) noexcept
{
    Math::tVec3f velocity = row.mBodyA->fPushVelocity();
    if (row.mBodyB != nullptr)
    {
        velocity -= row.mBodyB->fPushVelocity();
    }
    return velocity;
}

Math::tVec3f fRelativeVelocity(const tContactRow& row) noexcept
{
    Math::tVec3f velocity = row.mBodyA->fVelocityAtOffset(row.mArmA);
    if (row.mBodyB != nullptr)
    {
        velocity -= row.mBodyB->fVelocityAtOffset(row.mArmB);
    }
    return velocity;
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
    if (SolverDevVars::gDoMT && workers != nullptr && islands.fCount() > 1)
    {
        fBuildUnits();
        const tLogicThreadCallback job{this, &fSolveUnitItem};
        workers->fRunCallback(job, mUnitStart.fCount() - 1, false);
        return;
    }
    for (u32 i = 0; i < islands.fCount(); ++i)
    {
        fSolveIsland(i);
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
    tSequentialSolver& self = *static_cast<tSequentialSolver*>(solver);
    for (u32 i = self.mUnitStart[unit]; i < self.mUnitStart[unit + 1]; ++i)
    {
        self.fSolveIsland(self.mUnitIslands[i]);
    }
    return 1;
}

u32 tSequentialSolver::fSolveIsland(u32 index)
{
    if (!fSolvesIsland(index))
    {
        return 1;
    }
    const tIsland& island = *static_cast<const tIsland*>((*mIslands)[index].fGetRawPtr());
    tSolverScratch& scratch = tlSolverScratch;
    scratch.mManifolds.fSetCount(0);
    fCollectManifolds(island, scratch.mManifolds);

    u32 points = 0;
    for (tPersistentContactManifold* manifold : scratch.mManifolds)
    {
        points += manifold->fCount();
    }
    scratch.mRows.fSetCount(0);
    scratch.mRows.fSetCount(points);

    // Rows are met in the same order in every pass: manifolds in order, points in order.
    u32 row = 0;
    for (tPersistentContactManifold* manifold : scratch.mManifolds)
    {
        for (u32 p = 0; p < manifold->fCount(); ++p)
        {
            fPrepareContact(scratch.mRows[row++], manifold->fPoint(p), *manifold->fBodyA(),
                            manifold->fBodyB());
        }
    }
    const u32 iterations = SolverDevVars::gIterations.fValue();
    for (u32 pass = 0; pass < iterations; ++pass)
    {
        row = 0;
        for (tPersistentContactManifold* manifold : scratch.mManifolds)
        {
            for (u32 p = 0; p < manifold->fCount(); ++p)
            {
                fSolveFriction(scratch.mRows[row++], manifold->fPoint(p));
            }
        }
        row = 0;
        for (tPersistentContactManifold* manifold : scratch.mManifolds)
        {
            for (u32 p = 0; p < manifold->fCount(); ++p)
            {
                fSolveNormal(scratch.mRows[row++], manifold->fPoint(p), mInverseStep);
            }
        }
    }
    for (u32 pass = 0; pass < iterations; ++pass)
    {
        row = 0;
        for (tPersistentContactManifold* manifold : scratch.mManifolds)
        {
            for (u32 p = 0; p < manifold->fCount(); ++p)
            {
                fSolvePush(scratch.mRows[row++], manifold->fPoint(p), mInverseStep);
            }
        }
    }
    row = 0;
    for (tPersistentContactManifold* manifold : scratch.mManifolds)
    {
        for (u32 p = 0; p < manifold->fCount(); ++p)
        {
            fStoreFriction(scratch.mRows[row++], manifold->fPoint(p));
        }
    }
    return 1;
}

void tSequentialSolver::fPrepareContact(tContactRow& row, tContactPoint& point, tRigidBody& bodyA,
                                        tRigidBody* bodyB)
{
    point.fRefresh(bodyA, bodyB);
    const Math::tVec3f& normal = point.mNormal;
    row.mBodyA = &bodyA;
    row.mPointA = point.fWorldPointA(bodyA);
    row.mArmA = row.mPointA - bodyA.fTransform().fTranslation();
    row.mAngularA[0] = bodyA.fInvInertiaTimes(row.mArmA.fCross(normal));
    f32 normalSum = bodyA.fInverseMassAlong(row.mArmA, normal);
    row.mBodyB = bodyB;
    if (bodyB != nullptr)
    {
        row.mPointB = point.fWorldPointB(bodyB);
        row.mArmB = row.mPointB - bodyB->fTransform().fTranslation();
        row.mAngularB[0] = bodyB->fInvInertiaTimes(row.mArmB.fCross(normal));
        normalSum += bodyB->fInverseMassAlong(row.mArmB, normal);
    }

    row.mRelativeVelocity = fRelativeVelocity(row);
    const Math::tVec3f across = row.mRelativeVelocity - normal * row.mRelativeVelocity.fDot(normal);
    const f32 acrossSquared = across.fLengthSquared();
    if (acrossSquared < -1e-12f || acrossSquared > 1e-12f)
    {
        row.mTangent1 = across / across.fLength();
    }
    else
    {
        // The normal crossed with its own components rotated: degenerate for a normal along
        // (1, 1, 1), which then has no friction.
        Math::tVec3f fallback = normal.fCross(Math::tVec3f(normal.y, normal.z, normal.x));
        const f32 length = fallback.fLength();
        row.mTangent1 = length >= -1e-6f && length <= 1e-6f ? Math::tVec3f(0.f) : fallback / length;
    }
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

    row.mPushImpulse = 0.f;
    point.mFrictionImpulse[0] = 0.f;
    point.mFrictionImpulse[1] = 0.f;
    point.mFrictionVector = Math::tVec3f(0.f);
    // A point that opened a little keeps its impulse too while separated points take part
    // (speculation): the passes take back what it no longer needs, where dropping it would
    // leave a resting body to build its support again from nothing whenever a contact wavers.
    if (point.mDepth >= 0.f || SolverDevVars::gSpeculate)
    {
        fApplyNormalImpulse(point.mNormalImpulse, normal, row);
    }
    else
    {
        point.mNormalImpulse = 0.f;
    }
}

void tSequentialSolver::fApplyNormalImpulse(f32 impulse, const Math::tVec3f& normal, const tContactRow& row)
{
    tRigidBody& bodyA = *row.mBodyA;
    bodyA.fLinearVelocityRef() += normal * impulse * bodyA.fInverseMass();
    bodyA.fAngularVelocityRef() += row.mAngularA[0] * impulse;
    if (tRigidBody* bodyB = row.mBodyB)
    {
        bodyB->fLinearVelocityRef() -= normal * impulse * bodyB->fInverseMass();
        bodyB->fAngularVelocityRef() -= row.mAngularB[0] * impulse;
    }
}

void tSequentialSolver::fApplyFrictionImpulse(f32 impulse1, f32 impulse2, const tContactRow& row)
{
    const Math::tVec3f linear = row.mTangent1 * impulse1 + row.mTangent2 * impulse2;
    tRigidBody& bodyA = *row.mBodyA;
    bodyA.fLinearVelocityRef() += linear * bodyA.fInverseMass();
    bodyA.fAngularVelocityRef() += row.mAngularA[1] * impulse1 + row.mAngularA[2] * impulse2;
    if (tRigidBody* bodyB = row.mBodyB)
    {
        bodyB->fLinearVelocityRef() -= linear * bodyB->fInverseMass();
        bodyB->fAngularVelocityRef() -= row.mAngularB[1] * impulse1 + row.mAngularB[2] * impulse2;
    }
}

void tSequentialSolver::fSolveNormal(tContactRow& row, tContactPoint& point, f32 inverseStep)
{
    row.mRelativeVelocity = fRelativeVelocity(row);
    const f32 normalSpeed = row.mRelativeVelocity.fDot(point.mNormal);
    f32 lambda = 0.f;
    if (point.mDepth >= 0.f)
    {
        // Touching points stop approaching; their overlap is the push passes' business.
        lambda = -row.mNormalMass * normalSpeed;
    }
    else if (SolverDevVars::gSpeculate)
    {
        // Only the approach that would close the gap within this step is stopped. The term may
        // be negative, so that an impulse that an earlier pass made too large is taken back.
        lambda = row.mNormalMass * (point.mDepth * inverseStep - normalSpeed);
    }
    const f32 old = point.mNormalImpulse;
    const f32 accumulated = std::max(0.f, old + lambda);
    point.mNormalImpulse = accumulated;
    fApplyNormalImpulse(accumulated - old, point.mNormal, row);
}

void tSequentialSolver::fSolveFriction(tContactRow& row, tContactPoint& point)
{
    f32 lambda1 = 0.f;
    f32 lambda2 = 0.f;
    if (point.mNormalImpulse > 0.f)
    {
        row.mRelativeVelocity = fRelativeVelocity(row);
        lambda1 = -row.mTangentMass1 * row.mRelativeVelocity.fDot(row.mTangent1);
        lambda2 = -row.mTangentMass2 * row.mRelativeVelocity.fDot(row.mTangent2);
    }
    // Body A's friction only; each direction is limited on its own (a box, not a circle).
    const f32 limit = row.mBodyA->fFriction() * point.mNormalImpulse;
    const f32 old1 = point.mFrictionImpulse[0];
    const f32 old2 = point.mFrictionImpulse[1];
    const f32 new1 = std::clamp(old1 + lambda1, -limit, limit);
    const f32 new2 = std::clamp(old2 + lambda2, -limit, limit);
    point.mFrictionImpulse[0] = new1;
    point.mFrictionImpulse[1] = new2;
    fApplyFrictionImpulse(new1 - old1, new2 - old2, row);
}

void tSequentialSolver::fSolvePush(tContactRow& row, const tContactPoint& point, f32 inverseStep)
{
    // The overlap that the coming integration leaves at the velocities the passes came to: a
    // point already moving apart needs less push.
    const f32 depth = point.mDepth - fRelativeVelocity(row).fDot(point.mNormal) / inverseStep;
    // Points within the slop take part too, with a target of 0, so that pushing one body out
    // never drives another one in; a point left apart may close its gap.
    f32 target = 0.f;
    if (depth > cPenetrationSlop)
    {
        target = (depth - cPenetrationSlop) * cPenetrationFactor * inverseStep;
    }
    else if (depth < 0.f)
    {
        target = depth * inverseStep;
    }
    const f32 lambda = row.mNormalMass * (target - fRelativePushVelocity(row).fDot(point.mNormal));
    const f32 old = row.mPushImpulse;
    row.mPushImpulse = std::max(0.f, old + lambda);
    const f32 impulse = row.mPushImpulse - old;
    tRigidBody& bodyA = *row.mBodyA;
    bodyA.fPushVelocityRef() += point.mNormal * (impulse * bodyA.fInverseMass());
    if (tRigidBody* bodyB = row.mBodyB)
    {
        bodyB->fPushVelocityRef() -= point.mNormal * (impulse * bodyB->fInverseMass());
    }
}

void tSequentialSolver::fStoreFriction(const tContactRow& row, tContactPoint& point)
{
    point.mFrictionVector =
        row.mTangent1 * point.mFrictionImpulse[0] + row.mTangent2 * point.mFrictionImpulse[1];
}
} // namespace Ekr

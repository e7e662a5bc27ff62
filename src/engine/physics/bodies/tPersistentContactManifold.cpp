/*
 * Stores a few contact points between two shapes and carries them from step to step, so that a
 * point found again keeps its serial. New contacts are turned by fOriented and converted to body
 * space by fMakePoint, then matched against the stored points by fAddContact or fReplaceContacts.
 * fRefresh brings normal, depth and drift up to the bodies' current poses, and fUpdate drops
 * points by the last two. The manifold's lifetime is also that of the link between its bodies in
 * the island graph.
 */
#include "engine/physics/bodies/tPersistentContactManifold.hpp"

#include "engine/math/tSphere.hpp"
#include "engine/physics/bodies/BodyDevVars.hpp"
#include "engine/physics/bodies/tIsland.hpp"
#include "engine/physics/bodies/tRigidBody.hpp"
#include "engine/scene/render/tDebugDraw.hpp"

#include <atomic>

namespace Ekr
{
namespace
{
// Shared by all manifolds. The atomic keeps serials distinct across threads until the 32 bits
// wrap, and relaxed order is enough because no other data is published through it.
std::atomic<u32> gContactSerial{0};
} // namespace

void tContactPoint::fRefresh(const tRigidBody& bodyA, const tRigidBody* bodyB) noexcept
{
    Math::tVec3f pointA;
    Math::tVec3f pointB;
    fRefresh(bodyA, bodyB, pointA, pointB);
}

void tContactPoint::fRefresh(const tRigidBody& bodyA, const tRigidBody* bodyB, Math::tVec3f& pointA,
                             Math::tVec3f& pointB) noexcept
{
    pointA = fWorldPointA(bodyA);
    pointB = fWorldPointB(bodyB);
    mNormal = bodyB != nullptr ? bodyB->fTransform().fXformVector(mLocalNormalB) : mLocalNormalB;
    const Math::tVec3f gap = pointB - pointA;
    // The gap splits into a part along the normal and a sideways rest. With normal (0, 1, 0) and
    // gap (0.3, 0.1, 0), depth is 0.1 and drift is 0.3 squared, 0.09. A negative depth means the
    // surfaces are apart.
    mDepth = mNormal.fDot(gap);
    mDrift = (gap - mNormal * mDepth).fLengthSquared();
}

Math::tVec3f tContactPoint::fWorldPointA(const tRigidBody& bodyA) const noexcept
{
    return bodyA.fTransform().fXformPoint(mLocalA);
}

Math::tVec3f tContactPoint::fWorldPointB(const tRigidBody* bodyB) const noexcept
{
    return bodyB != nullptr ? bodyB->fTransform().fXformPoint(mLocalB) : mLocalB;
}

tNewContact tContactPoint::fAsNewContact(const tRigidBody* bodyB) const noexcept
{
    tNewContact contact;
    contact.mPoint = fWorldPointB(bodyB);
    contact.mNormal = mNormal;
    contact.mDepth = mDepth;
    return contact;
}

void tContactPoint::fTakeGeometry(const tContactPoint& other) noexcept
{
    // The serial is not copied: the stored point remains the same point with new geometry, and its
    // life starts again.
    mLocalA = other.mLocalA;
    mLocalB = other.mLocalB;
    mLocalNormalB = other.mLocalNormalB;
    mNormal = other.mNormal;
    mDepth = other.mDepth;
    mLife = other.mLife;
    mDrift = other.mDrift;
}

tPersistentContactManifold::tPersistentContactManifold(tRigidBody* bodyA, tRigidBody* bodyB,
                                                       tCollisionShape* shapeA, tCollisionShape* shapeB,
                                                       bool flip, u64 pairKey)
    : mBodyA(bodyA), mBodyB(bodyB), mShapeA(shapeA), mShapeB(shapeB), mFlip(flip ? 1 : 0), mPairKey(pairKey)
{
    if (mBodyB != nullptr)
    {
        tIsland::fLinkBodies(mBodyA, mBodyB);
    }
}

tPersistentContactManifold::~tPersistentContactManifold()
{
    if (mBodyB != nullptr)
    {
        tIsland::fUnlinkBodies(mBodyA, mBodyB);
    }
}

u32 tPersistentContactManifold::fNextSerial() noexcept
{
    return gContactSerial.load(std::memory_order_relaxed);
}

void tPersistentContactManifold::fDrawContact(const tNewContact& contact, const Math::tVec4f& colour)
{
    tDebugDraw* geometry = tDebugDraw::fInstance();
    if (geometry == nullptr)
    {
        return;
    }
    const Math::tVec3f far = contact.mPoint - contact.mNormal * contact.mDepth;
    geometry->fAddLine(contact.mPoint, far, colour);
    geometry->fAddSphere(Math::tSpheref(contact.mPoint, 0.125f), colour);
    geometry->fAddSphere(Math::tSpheref(far, 0.125f),
                         Math::tVec4f(1.f - colour.x, 1.f - colour.y, 1.f - colour.z, colour.w));
}

tContactPoint tPersistentContactManifold::fMakePoint(const tNewContact& contact) const
{
    tContactPoint point;
    point.mLife = static_cast<s32>(BodyDevVars::gStaticLife.fValue());
    point.mSerial = gContactSerial.fetch_add(1, std::memory_order_relaxed);
    if (BodyDevVars::gRenderNewContacts)
    {
        fDrawContact(contact, Math::tVec4f(0.f, 0.f, 1.f, 1.f));
    }
    // Without a body A (two static shapes) the point stays in world space.
    const Math::tVec3f pointA = contact.mPoint - contact.mNormal * contact.mDepth;
    point.mLocalA = mBodyA != nullptr ? mBodyA->fInverseTransform().fXformPoint(pointA) : pointA;
    point.mLocalB = contact.mPoint;
    point.mLocalNormalB = contact.mNormal;
    point.mNormal = contact.mNormal;
    point.mDepth = contact.mDepth;
    point.mDrift = 0.f;
    if (mBodyB != nullptr)
    {
        // Points without a body B get the static life as a grace period; with one, a stale point
        // goes at once.
        point.mLife = 0;
        const Math::tMat3f& inverseB = mBodyB->fInverseTransform();
        point.mLocalB = inverseB.fXformPoint(contact.mPoint);
        point.mLocalNormalB = inverseB.fXformVector(contact.mNormal);
    }
    return point;
}

tNewContact tPersistentContactManifold::fOriented(const tNewContact& given) const noexcept
{
    tNewContact contact = given;
    if (mFlip != 0)
    {
        // This swaps the two surface points. Point (0, 1, 0), normal (0, 1, 0) and depth 0.2
        // become point (0, 0.8, 0) and normal (0, -1, 0); going back along the new normal by 0.2
        // gives (0, 1, 0) again, so the depth stays as it is.
        contact.mPoint = given.mPoint - given.mNormal * given.mDepth;
        contact.mNormal = -given.mNormal;
    }
    return contact;
}

void tPersistentContactManifold::fAddContact(const tNewContact& given)
{
    if (!BodyDevVars::gSpeculate && given.mDepth < 0.f)
    {
        return;
    }
    const tContactPoint made = fMakePoint(fOriented(given));
    for (u32 i = 0; i < mCount; ++i)
    {
        if (fMatches(mPoints[i], made))
        {
            mPoints[i].fTakeGeometry(made);
            return;
        }
    }
    if (mCount < cMaxPoints)
    {
        mPoints[mCount++] = made;
        return;
    }
    mPoints[fReplacementIndex(made)] = made;
}

void tPersistentContactManifold::fReplaceContacts(const tNewContact* contacts, u32 count)
{
    tContactPoint points[cMaxPoints];
    bool taken[cMaxPoints] = {};
    u32 kept = 0;
    // Once the array is full the remaining contacts are ignored, and a count of 0 empties the
    // manifold.
    for (u32 c = 0; c < count && kept < cMaxPoints; ++c)
    {
        if (!BodyDevVars::gSpeculate && contacts[c].mDepth < 0.f)
        {
            continue;
        }
        const tContactPoint made = fMakePoint(fOriented(contacts[c]));
        u32 match = cMaxPoints;
        f32 nearest = 0.f;
        for (u32 i = 0; i < mCount; ++i)
        {
            const f32 distance = mPoints[i].mLocalB.fDistanceSquared(made.mLocalB);
            // A stored point can be claimed once, so two new contacts close together do not end up
            // with the same serial.
            if (!taken[i] && fMatches(mPoints[i], made) && (match == cMaxPoints || distance < nearest))
            {
                match = i;
                nearest = distance;
            }
        }
        if (match == cMaxPoints)
        {
            points[kept++] = made;
            continue;
        }
        taken[match] = true;
        points[kept] = mPoints[match];
        points[kept++].fTakeGeometry(made);
    }
    for (u32 i = 0; i < cMaxPoints; ++i)
    {
        mPoints[i] = i < kept ? points[i] : tContactPoint();
    }
    mCount = kept;
}

bool tPersistentContactManifold::fMatches(const tContactPoint& stored, const tContactPoint& made) noexcept
{
    // For unit normals, 0.75 allows a turn of about 41 degrees. The points must then lie close
    // together on both bodies, so sliding along either one breaks the match.
    if (stored.mLocalNormalB.fDot(made.mLocalNormalB) < 0.75f)
    {
        return false;
    }
    const f32 keep = BodyDevVars::gKeepHorizSep.fValue();
    const f32 keepSquared = keep * keep;
    if (stored.mLocalA.fDistanceSquared(made.mLocalA) > keepSquared)
    {
        return false;
    }
    return stored.mLocalB.fDistanceSquared(made.mLocalB) <= keepSquared;
}

u32 tPersistentContactManifold::fReplacementIndex(const tContactPoint& made) const noexcept
{
    f32 deepest = made.mDepth;
    // An index of -1 means no stored point is deeper than the new one, and every slot is a
    // candidate. Otherwise the deepest stored point keeps measure 0 and yields to any slot with a
    // larger one.
    s32 deepestIndex = -1;
    for (u32 i = 0; i < cMaxPoints; ++i)
    {
        if (mPoints[i].mDepth > deepest)
        {
            deepest = mPoints[i].mDepth;
            deepestIndex = static_cast<s32>(i);
        }
    }
    static constexpr u32 cOthers[cMaxPoints][3] = {{1, 2, 3}, {0, 2, 3}, {3, 0, 1}, {2, 0, 1}};
    const Math::tVec3f& p = made.mLocalB;
    f32 measures[cMaxPoints] = {};
    for (u32 i = 0; i < cMaxPoints; ++i)
    {
        if (static_cast<s32>(i) == deepestIndex)
        {
            continue;
        }
        const Math::tVec3f& q = mPoints[cOthers[i][0]].mLocalB;
        const Math::tVec3f& r = mPoints[cOthers[i][1]].mLocalB;
        const Math::tVec3f& s = mPoints[cOthers[i][2]].mLocalB;
        // Twice the area, squared, of the quad with diagonals p-q and r-s, which is what remains
        // with the new point in slot i. With p (0, 0, 0), q (1, 1, 0), r (1, 0, 0) and s (0, 1, 0)
        // the cross product is (0, 0, -2) and the measure 4, for an area of 1.
        measures[i] = (q - p).fCross(r - s).fLengthSquared();
    }
    u32 chosen = 0;
    for (u32 i = 1; i < cMaxPoints; ++i)
    {
        if (measures[i] > measures[chosen])
        {
            chosen = i;
        }
    }
    return chosen;
}

bool tPersistentContactManifold::fIsStale(tContactPoint& point) const noexcept
{
    const f32 keep = BodyDevVars::gKeepHorizSep.fValue();
    // Judges by the drift and depth last stored, so fRefresh has to run first for the result to
    // fit the current poses.
    if (point.mDrift <= keep * keep && point.mDepth >= -BodyDevVars::gKeepNormalSep.fValue())
    {
        return false;
    }
    if (point.mLife == 0)
    {
        return true;
    }
    // With life 2, a point outside the limits survives two updates and goes on the third; coming
    // back within them does not restore the life.
    --point.mLife;
    return false;
}

void tPersistentContactManifold::fUpdate()
{
    if (BodyDevVars::gRenderContacts)
    {
        for (u32 i = 0; i < mCount; ++i)
        {
            fDrawContact(mPoints[i].fAsNewContact(mBodyB), Math::tVec4f(1.f, 0.f, 0.f, 1.f));
        }
    }
    if (mTransient != 0)
    {
        fClear();
        return;
    }
    // Runs backwards because the last point fills the hole: with 4 points and slot 1 stale, the
    // point from slot 3 moves to slot 1, and it has already been tested.
    for (u32 i = mCount; i-- > 0;)
    {
        if (fIsStale(mPoints[i]))
        {
            mPoints[i] = mPoints[mCount - 1];
            mPoints[mCount - 1] = tContactPoint();
            --mCount;
        }
    }
}

void tPersistentContactManifold::fClear() noexcept
{
    for (tContactPoint& point : mPoints)
    {
        point = tContactPoint();
    }
    mCount = 0;
}
} // namespace Ekr

/*
 * Moves debris pieces with a small ballistic body of their own and casts rays to make them bounce.
 * On spawn the body is placed at the centre of the entity's box, and the launch then gives it
 * velocity and spin. After that each co-render step tests for contact and advances the body, and
 * the move step copies it back to the entity or deletes the piece. The two steps share mActive,
 * mSinkHeight, mMaxRise and mContactHeight, which decide when a piece rests and when it has sunk
 * far enough to go.
 */
#include "game/unit/damage/tDebrisLogic.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/math/tRay.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tRayHitQuery.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/scene/world/tSpatialEntity.hpp"
#include "engine/scene/world/tSpatialQueries.hpp"
#include "game/unit/tUnitLogic.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Gav
{
using Ekr::f32;
using Ekr::u32;
using Ekr::Math::tQuatf;
using Ekr::Math::tVec3f;

namespace
{
constexpr u32 cDebrisRunLists[] = {Ekr::cRunListCoRenderMT, Ekr::cRunListMoveST};
constexpr f32 cDebrisDegenerate = 1e-6f;

Ekr::tDevVarS32 gMaxDebris("Perf_Debris_MaxDebris", 120);
Ekr::tDevVarBool gDebrisSlowMo("Gameplay_Debris_SlowMo", false);

tVec3f fDebrisDirection(const tVec3f& v)
{
    const f32 length = v.fLength();
    return length <= cDebrisDegenerate ? tVec3f(0.0f, 0.0f, 0.0f) : v / length;
}

// The scene's nearest hit, skipping debris pieces.
struct tDebrisRayQuery
{
    void fVisit(const Ekr::Math::tRayf& segment, Ekr::tSpatialObject& object)
    {
        if (object.mOwner != nullptr && object.mOwner->fHasAnyGameTag(tDebrisLogic::cTagDebris))
        {
            return;
        }
        mHit.fVisit(segment, object);
    }
    Ekr::tRayHitQuery mHit;
};
} // namespace

std::atomic<Ekr::s32> tDebrisLogic::sCount{0};
const Ekr::tLogicClassToken tDebrisLogic::cClassToken{"tDebrisLogic"};

// Velocity changes before position, so the new speed already counts in this step: 10 up under
// gravity -30 for 0.1 s becomes 7 and lifts the body by 0.7.
void tDebrisBody::fStep(f32 dt) noexcept
{
    mVelocity.y += mGravity * dt;
    mPosition = mPosition + mVelocity * dt;
    // The spin acts as a rate: a unit axis with w = 0 turns the body by about 2 radians per
    // second, while the identity spin only lengthens the quaternion, which the normalisation below
    // undoes, so nothing turns.
    const tQuatf turn = mSpin * mOrientation;
    tQuatf next(mOrientation.x + turn.x * dt, mOrientation.y + turn.y * dt, mOrientation.z + turn.z * dt,
                mOrientation.w + turn.w * dt);
    const f32 length = std::sqrt(next.x * next.x + next.y * next.y + next.z * next.z + next.w * next.w);
    mOrientation = length <= cDebrisDegenerate
                       ? tQuatf(0.0f, 0.0f, 0.0f, 1.0f)
                       : tQuatf(next.x / length, next.y / length, next.z / length, next.w / length);
}

Ekr::Math::tMat3f tDebrisBody::fMatrix() const noexcept
{
    Ekr::Math::tMat3f matrix = Ekr::Math::tMat3f::cIdentity;
    mOrientation.fToMatrix(matrix);
    matrix.fSetTranslation(mPosition);
    return matrix;
}

tDebrisLogic::tDebrisLogic(const tDebrisSettings& settings)
    : mRandom(tUnitLogic::fDrawSeed()), mCollisionDelayLeft(settings.mCollisionDelay), mType(settings)
{
}

tDebrisLogic* tDebrisLogic::fSpawnOn(Ekr::tEntity& piece, Ekr::tEntity* parent, const tVec3f& baseVelocity,
                                     const tVec3f& push, f32 advance, const tDebrisSettings& settings)
{
    if (parent != nullptr && piece.fParent() != parent)
    {
        piece.fReparent(parent);
    }
    tDebrisLogic* logic = new tDebrisLogic(settings);
    piece.fAcquireLogic(logic);
    logic->fLaunch(baseVelocity, push, advance);
    return logic;
}

void tDebrisLogic::fSpawnOnList(const Ekr::tGrowableArray<Ekr::tEntity*>& pieces, Ekr::tEntity* parent,
                                const tVec3f& baseVelocity, const tVec3f& push, f32 advance,
                                const tDebrisSettings& settings)
{
    for (u32 i = 0; i < pieces.fCount(); ++i)
    {
        fSpawnOn(*pieces[i], parent, baseVelocity, push, advance, settings);
    }
}

void tDebrisLogic::fOnSpawn()
{
    // mCounted ties each increment to one decrement in fOnDelete, so a repeated spawn or a delete
    // without a spawn cannot shift the budget.
    if (!mCounted)
    {
        mCounted = true;
        sCount.fetch_add(1, std::memory_order_acq_rel);
    }
    fOnPause(0);
    Ekr::tEntity* owner = fOwnerEntity();
    if (owner == nullptr)
    {
        return;
    }
    owner->fAddGameTagsRecursive(cTagDebris);
    const Ekr::Math::tAabbf box = owner->fCombinedObjectSpaceBox();
    mLocalBox = box.fIsValid() ? box : Ekr::Math::tAabbf(tVec3f(0.0f, 0.0f, 0.0f), tVec3f(0.0f, 0.0f, 0.0f));
    // The body sits at the box's centre without the entity's scale.
    const Ekr::Math::tMat3f& e = owner->fGetMatrix();
    const tVec3f s(e.fXAxis().fLength(), e.fYAxis().fLength(), e.fZAxis().fLength());
    const tVec3f c = mLocalBox.fComputeCenter();
    // Takes a local point p to (p - c) * s, so the box's centre is the body's origin and the piece
    // spins about its middle, not its pivot. With scale 2 and centre (0, 1, 0) the translation is
    // (0, -2, 0).
    mBodyToEntity = Ekr::Math::tMat3f::cIdentity;
    mBodyToEntity.fSetXAxis(tVec3f(s.x, 0.0f, 0.0f));
    mBodyToEntity.fSetYAxis(tVec3f(0.0f, s.y, 0.0f));
    mBodyToEntity.fSetZAxis(tVec3f(0.0f, 0.0f, s.z));
    mBodyToEntity.fSetTranslation(tVec3f(-c.x * s.x, -c.y * s.y, -c.z * s.z));
    Ekr::Math::tMat3f rotation = e;
    for (int axis = 0; axis < 3; ++axis)
    {
        const f32 length = axis == 0 ? s.x : (axis == 1 ? s.y : s.z);
        if (length > cDebrisDegenerate)
        {
            if (axis == 0)
                rotation.fSetXAxis(e.fXAxis() / length);
            else if (axis == 1)
                rotation.fSetYAxis(e.fYAxis() / length);
            else
                rotation.fSetZAxis(e.fZAxis() / length);
        }
    }
    tQuatf orientation;
    orientation.fFromMatrix(rotation);
    mBody.mOrientation = orientation.fNormalizeSafe(tQuatf(0.0f, 0.0f, 0.0f, 1.0f));
    mBody.mPosition = e.fXformPoint(c);
    // The first rise is measured from here: a piece that only falls has risen 0 and, with a
    // positive mRestRise, rests at its first bounce.
    mContactHeight = mBody.mPosition.y;
}

void tDebrisLogic::fOnDelete()
{
    if (mCounted)
    {
        mCounted = false;
        if (sCount.load(std::memory_order_acquire) > 0)
        {
            sCount.fetch_sub(1, std::memory_order_acq_rel);
        }
    }
    fRunListRemoveAll();
    tLogic::fOnDelete();
}

void tDebrisLogic::fOnPause(u32 pauseMask)
{
    fRunListsInsertOrRemove(cDebrisRunLists, static_cast<u32>(std::size(cDebrisRunLists)), pauseMask != 0);
}

void tDebrisLogic::fLaunch(const tVec3f& baseVelocity, const tVec3f& push, f32 advance)
{
    const f32 r1 = mRandom.fFloatMinusOneToOne();
    const f32 r2 = mRandom.fFloatMinusOneToOne();
    const tVec3f scatter = fDebrisDirection(tVec3f(r1, 0.0f, r2)) * mType.mScatterSpeed;
    const f32 up = mType.mUpSpeedMin + mRandom.fFloatZeroToOne() * (mType.mUpSpeedMax - mType.mUpSpeedMin);
    const f32 pushFactor =
        mType.mPushVariance > 0.0f ? mRandom.fFloatZeroToOne() - mType.mPushVariance : 1.0f;
    tVec3f v = baseVelocity + push * (mType.mPushSpeed * pushFactor) + tVec3f(scatter.x, up, scatter.z);
    // Pieces launched together start spread along their paths.
    const tVec3f ahead = v * (mRandom.fFloatZeroToOne() * advance);
    // Entity and body move by the same amount, or the piece would jump at its first move step.
    if (Ekr::tEntity* owner = fOwnerEntity())
    {
        Ekr::Math::tMat3f moved = owner->fGetMatrix();
        moved.fSetTranslation(moved.fTranslation() + ahead);
        owner->fMoveToXForm(moved);
    }
    mBody.mPosition = mBody.mPosition + ahead;
    mBounceScale = 0.4f + 0.6f * mRandom.fFloatZeroToOne();
    const f32 s1 = mRandom.fFloatMinusOneToOne() * mType.mSpinRange;
    const f32 s2 = mRandom.fFloatMinusOneToOne() * mType.mSpinRange;
    f32 gravity = mType.mGravity;
    if (gDebrisSlowMo)
    {
        gravity = -2.0f;
        v = v * 0.2f;
    }
    // The spin axis is at right angles to the flight, so the piece tumbles; no spin range or no
    // speed leaves the identity.
    const tVec3f axis = v.fCross(tVec3f(s1, 0.0f, s2));
    const f32 length = axis.fLength();
    mBody.mSpin = length <= cDebrisDegenerate
                      ? tQuatf(0.0f, 0.0f, 0.0f, 1.0f)
                      : tQuatf(axis.x / length, axis.y / length, axis.z / length, 0.0f);
    mBody.mVelocity = v;
    mBody.mGravity = gravity;
}

void tDebrisLogic::fCoRenderMT(f32 dt)
{
    if (fCount() < gMaxDebris.mValue)
    {
        // Only pieces stopped by the budget wake up again. One that came to rest in fBounce has
        // mSuspended at 0 and keeps sinking.
        if (mSuspended != 0)
        {
            mSuspended = 0;
            mActive = 1;
        }
        fContactTest(dt);
    }
    else if (mActive != 0)
    {
        // Over budget: it falls without contacts until it has sunk below where it stopped.
        mSuspended = 1;
        // Clearing mActive also keeps this branch from running again, so the sink height stays the
        // one at the moment of suspension.
        mActive = 0;
        mSinkHeight = fOwnerEntity() != nullptr ? fOwnerEntity()->fGetPosition().y : mBody.mPosition.y;
    }
    // Runs for resting pieces too; without it they would never sink.
    mBody.fStep(dt);
}

f32 tDebrisLogic::fLargestHalfExtent() const
{
    const Ekr::tEntity* owner = fOwnerEntity();
    if (owner == nullptr)
    {
        return 0.0f;
    }
    const Ekr::Math::tMat3f& e = owner->fGetMatrix();
    const tVec3f half = mLocalBox.fComputeDiagonal() * 0.5f;
    return std::max(
        {half.x * e.fXAxis().fLength(), half.y * e.fYAxis().fLength(), half.z * e.fZAxis().fLength()});
}

void tDebrisLogic::fContactTest(f32 dt)
{
    if (mActive == 0)
    {
        return;
    }
    mCollisionDelayLeft -= dt;
    Ekr::tEntity* owner = fOwnerEntity();
    const Ekr::tSceneGraph* scene = fSceneGraph();
    if (mCollisionDelayLeft > 0.0f || owner == nullptr || scene == nullptr)
    {
        return;
    }
    const tVec3f v = mBody.mVelocity;
    const tVec3f n = fDebrisDirection(v);
    // The radius of the piece's box along its direction of flight.
    const Ekr::Math::tMat3f& e = owner->fGetMatrix();
    const tVec3f half = mLocalBox.fComputeDiagonal() * 0.5f;
    // The scaled axes add up how far the box reaches along the flight: a level box 1 unit high
    // falling straight down gives 0.5.
    const f32 r = std::fabs(e.fXAxis().fDot(n)) * half.x + std::fabs(e.fYAxis().fDot(n)) * half.y +
                  std::fabs(e.fZAxis().fDot(n)) * half.z;
    Ekr::Math::tRayf segment;
    segment.mOrigin = mBody.mPosition;
    // Looks two steps ahead plus part of the radius, so the bounce comes before the box sinks
    // deep. A piece with an empty box at height 0.5, falling at 5 with dt 0.1, casts 1 unit down
    // and meets ground at height 0 at fraction 0.5.
    segment.mExtent = v * (2.0f * dt) + n * (0.75f * r);
    tDebrisRayQuery query;
    query.mHit.mIgnore.fPushBack(owner);
    for (u32 i = 0; i < scene->fSpatialSetCount(); ++i)
    {
        Ekr::fRaySearchSet(*scene, segment, query, i);
    }
    const Ekr::tRayHitQuery& hit = query.mHit;
    if (hit.mHitEntity == nullptr || hit.mHitFraction < 0.0f || hit.mHitFraction > 1.0f)
    {
        return;
    }
    const tVec3f point = segment.mOrigin + segment.mExtent * hit.mHitFraction;
    fBounce(hit.mHitNormal, point.y);
}

void tDebrisLogic::fBounce(const tVec3f& normal, f32 hitHeight)
{
    const f32 length = normal.fLength();
    const tVec3f m = length <= cDebrisDegenerate ? tVec3f(0.0f, 1.0f, 0.0f) : normal / length;
    tVec3f v = mBody.mVelocity;
    const f32 vn = v.fDot(m);
    // Already moving away from the surface: a piece that has just bounced is still near it and
    // must not be turned back into it.
    if (vn >= 0.0f)
    {
        return;
    }
    const f32 k = mBounceScale;
    // Friction scales the part along the surface and restitution the reversed part across it. With
    // (3, -4, 0), normal up, both at 0.5 and k = 1, vn is -4 and the result is (1.5, 2, 0).
    v = (v - m * vn) * (mType.mFriction * k) - m * (vn * mType.mRestitution * k);
    const f32 speed = v.fLength();
    if (speed > mType.mMaxBounceSpeed)
    {
        v = speed <= cDebrisDegenerate ? tVec3f(0.0f, 0.0f, 0.0f) : v * (mType.mMaxBounceSpeed / speed);
    }
    mBody.mVelocity = v;
    tVec3f q;
    // Redrawn until one component is clearly not 0, because q is divided by its length below.
    do
    {
        q = tVec3f(mRandom.fFloatMinusOneToOne(), mRandom.fFloatMinusOneToOne(),
                   mRandom.fFloatMinusOneToOne());
    } while (std::fabs(q.x) <= 1e-5f && std::fabs(q.y) <= 1e-5f && std::fabs(q.z) <= 1e-5f);
    const f32 f = 2.0f * mRandom.fFloatZeroToOne();
    const tVec3f axis =
        fDebrisDirection(tVec3f(mBody.mSpin.x, mBody.mSpin.y, mBody.mSpin.z) + q * (f / q.fLength()));
    const f32 keep = mType.mFriction * k;
    mBody.mSpin = tQuatf(axis.x * keep, axis.y * keep, axis.z * keep, mBody.mSpin.w * keep);
    // Must run before mMaxRise is cleared: it still holds the rise since the previous contact.
    if (mMaxRise < mType.mRestRise)
    {
        mActive = 0;
        // Half a box's diagonal is at most about 1.73 times its largest half extent, so twice that
        // extent puts the whole piece under the hit height.
        mSinkHeight = hitHeight - 2.0f * fLargestHalfExtent();
    }
    mMaxRise = 0.0f;
    mContactHeight = fOwnerEntity() != nullptr
                         ? fOwnerEntity()->fGetMatrix().fXformPoint(mLocalBox.fComputeCenter()).y
                         : mBody.mPosition.y;
}

void tDebrisLogic::fMoveST(f32 dt)
{
    Ekr::tEntity* owner = fOwnerEntity();
    if (owner == nullptr)
    {
        return;
    }
    mAge += dt;
    // Only a piece that no longer collides can go by height; the lifetime ends any piece, active
    // or not.
    if ((mActive == 0 && mSinkHeight > mBody.mPosition.y) || mAge > mType.mLifetime)
    {
        owner->fDelete();
        return;
    }
    const Ekr::Math::tMat3f body = mBody.fMatrix();
    mMaxRise = std::max(mMaxRise, body.fTranslation().y - mContactHeight);
    owner->fMoveToXForm(body * mBodyToEntity);
    mTintPending = 0;
}
} // namespace Gav

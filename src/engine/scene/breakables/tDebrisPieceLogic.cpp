/*
 * Flies broken-off fragments as debris: they are thrown, spin, fall, bounce a limited number of
 * times and are deleted. fLaunchDebris moves the fragment to its new parent, gives it this logic
 * and sets up the motion. Each step, fCoRenderMT integrates the logic's own frame and collides it
 * against the scene, while fMoveST copies that frame to the entity and decides on deletion. The
 * frame sits at the centre of the fragment's box, not at the entity's origin, so the two are
 * converted on the way in and out. A shared count of live pieces switches collision off when there
 * are too many.
 */
#include "engine/scene/breakables/tDebrisPieceLogic.hpp"

#include "engine/base/devvars/tDevVar.hpp"
#include "engine/math/tObb.hpp"
#include "engine/math/tRay.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/scene/world/tSpatialEntity.hpp"
#include "engine/sync/tSync.hpp"

#include <algorithm>
#include <cmath>

namespace Ekr
{
namespace
{
tDevVarU32 gDebrisMaxDebrisUber("Perf_Debris_MaxDebrisUber", 250, 0, 4294967295u, 0);

// Stands for infinity in the slab test, both as the starting bounds and as the inverse of a zero
// delta.
constexpr f32 cNoHit = 1e10f;

bool fWithin(f32 value, f32 epsilon) noexcept
{
    return value >= -epsilon && value <= epsilon;
}

bool fInside(const Math::tAabbf& box, const Math::tVec3f& p) noexcept
{
    return p.x >= box.mMin.x && p.x <= box.mMax.x && p.y >= box.mMin.y && p.y <= box.mMax.y &&
           p.z >= box.mMin.z && p.z <= box.mMax.z;
}

// Looks for the nearest hit below a node. The hit is both input and output: an entity replaces it
// only with a smaller fraction within 0..1, so the same hit can be carried through several nodes
// and sets.
void fWalkNode(const tDynamicQuadtreeNode& node, bool root, const Math::tVec3f& start, const Math::tVec3f& delta,
               u32 mask, tRayCastHit& hit)
{
    const bool meets = tDebrisPieceLogic::fSegmentMeetsBox(start, delta, node.mBox);
    if (!root && !meets)
    {
        return;
    }
    Math::tRayf segment;
    segment.mOrigin = start;
    segment.mExtent = delta;
    for (const tSpatialObject* object : node.mObjects)
    {
        tSpatialEntity* const entity = object->mOwner;
        if (entity == nullptr || !entity->fHasAnyGameTag(mask) ||
            !tDebrisPieceLogic::fSegmentMeetsBox(start, delta, object->mWorldBox))
        {
            continue;
        }
        tRayCastHit own;
        entity->fRayCast(segment, own);
        if (own.mFraction >= 0.f && own.mFraction <= 1.f && own.mFraction < hit.mFraction)
        {
            hit = own;
        }
    }
    // The root's own entities are tested whatever its box; its children only when it is met.
    if (!meets)
    {
        return;
    }
    for (const tDynamicQuadtreeNode* child : node.mChildren)
    {
        if (child != nullptr)
        {
            fWalkNode(*child, false, start, delta, mask, hit);
        }
    }
}
} // namespace

const tLogicClassToken tDebrisPieceLogic::cClassToken{"tDebrisPieceLogic"};
std::atomic<u32> tDebrisPieceLogic::sLiveCount{0};

tDebrisSettings& tDebrisPieceLogic::fSettings() noexcept
{
    static tDebrisSettings settings;
    return settings;
}

// The asking piece is counted too: with a cap of 250, the limit is reached as soon as 250 pieces
// live, and a cap of 0 is always reached.
bool tDebrisPieceLogic::fDebrisLimitReached() noexcept
{
    return fLiveCount() >= gDebrisMaxDebrisUber;
}

tDebrisPieceLogic::tDebrisPieceLogic() noexcept
{
    // One draw from the shared generator seeds the piece's own; its scatter and spins then come
    // from that one and leave the shared sequence alone.
    const f32 r = tRandom::fObjectiveRand().fFloatZeroToOne();
    tSync::fInstance();
    mSeed = tRandom::fSeedFromDraw(r);
    mRandom.fSetState(mSeed);
}

tLogic* tDebrisPieceLogic::fQueryDerived(const tLogicClassToken& token)
{
    return &token == &cClassToken ? this : tLogic::fQueryDerived(token);
}

void tDebrisPieceLogic::fOnSpawn()
{
    sLiveCount.fetch_add(1, std::memory_order_acq_rel);
    fOnPause(0);
    if (tEntity* entity = fOwnerEntity())
    {
        // Collision looks for entities by tag, so whether pieces can hit each other depends on
        // these tags sharing a bit with mCollisionMask.
        entity->fSetGameTags(fSettings().mPieceTags);
    }
}

void tDebrisPieceLogic::fOnDelete()
{
    // Decrements only while the count is above zero. A plain subtraction at zero would wrap to the
    // largest value and leave the debris limit reached. A failed exchange reloads the count and
    // tries again.
    u32 count = sLiveCount.load(std::memory_order_acquire);
    while (count != 0 && !sLiveCount.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel))
    {
    }
    tLogic::fOnDelete();
}

void tDebrisPieceLogic::fOnPause(u32 pauseMask)
{
    fRunListInsertOrRemove(cRunListCoRenderMT, pauseMask != 0);
    fRunListInsertOrRemove(cRunListMoveST, pauseMask != 0);
}

// Draws four components and scales them to the length cSpinSpeed. A draw with all four near zero
// is repeated, since it has no usable direction to normalise.
void tDebrisPieceLogic::fNewSpin()
{
    Math::tVec4f spin;
    do
    {
        spin.x = mRandom.fFloatMinusOneToOne();
        spin.y = mRandom.fFloatMinusOneToOne();
        spin.z = mRandom.fFloatMinusOneToOne();
        spin.w = mRandom.fFloatMinusOneToOne();
    } while (fWithin(spin.x, 1e-5f) && fWithin(spin.y, 1e-5f) && fWithin(spin.z, 1e-5f) && fWithin(spin.w, 1e-5f));
    mSpin = spin / spin.fLength() * cSpinSpeed;
}

// Needs the owner entity, so the logic must be attached before this is called; without an owner
// nothing is set.
void tDebrisPieceLogic::fSetUp(const Math::tVec3f& impulse)
{
    const tEntity* const entity = fOwnerEntity();
    if (entity == nullptr)
    {
        return;
    }
    if (const tSpatialEntity* spatial = dynamic_cast<const tSpatialEntity*>(entity))
    {
        mLocalBounds = spatial->fObjectSpaceBox();
    }
    mCentreOffset = -(mLocalBounds.mMin + mLocalBounds.mMax) / 2.f;
    mFrame = entity->fGetMatrix();
    // Moves the frame from the entity's origin to the centre of its box, so that the piece turns
    // about its middle. A box from 0 to 2 along x has the offset -1, so the frame moves by one x
    // column. This has to happen while the columns still carry the scale.
    mFrame.fSetTranslation(mFrame.fTranslation() + mFrame.fXformVector(-mCentreOffset));
    for (int i = 0; i < 3; ++i)
    {
        const Math::tVec3f column = mFrame.fColumn(i);
        // The scale is split off so that the orientation comes from unit columns, and is kept
        // because every later step rebuilds the columns from the orientation. A zero column stays
        // as it is.
        mScale[i] = column.fLength();
        mFrame.fSetColumn(i, mScale[i] != 0.f ? column / mScale[i] : column);
    }
    mOrientation.fFromMatrix(mFrame);
    mOrientation.fNormalizeSafe(Math::tQuatf::cIdentity);
    for (int i = 0; i < 3; ++i)
    {
        mFrame.fSetColumn(i, mFrame.fColumn(i) * mScale[i]);
    }

    mImpulse = impulse;
    mVelocity = impulse * cThrowScale;
    const f32 speed = mVelocity.fLength();
    if (speed > 0.002f)
    {
        // Two directions across the velocity, for the sideways scatter. Against the x axis the
        // product vanishes when the piece flies along x, so y is used then.
        Math::tVec3f a = mVelocity.fCross(Math::tVec3f(1.f, 0.f, 0.f));
        if (fWithin(a.x, 1e-5f) && fWithin(a.y, 1e-5f) && fWithin(a.z, 1e-5f))
        {
            a = mVelocity.fCross(Math::tVec3f(0.f, 1.f, 0.f));
        }
        const Math::tVec3f b = a.fCross(mVelocity);
        const f32 u1 = mRandom.fFloatZeroToOne();
        const f32 u2 = mRandom.fFloatZeroToOne();
        // Each push lies within cScatter times the original speed to either side: a draw of 0.75
        // gives half of that, a draw of 0.5 none. Both use the speed and directions taken before
        // the first push.
        mVelocity += a / a.fLength() * (cScatter * (2.f * u1 - 1.f) * speed);
        mVelocity += b / b.fLength() * (cScatter * (2.f * u2 - 1.f) * speed);
    }
    fNewSpin();
    mPrevious = mFrame.fTranslation();
}

f32 tDebrisPieceLogic::fRadiusFactor() const noexcept
{
    // Shrinks the collision radius with each bounce, from full size at none to zero at cMaxBounces
    // - 1, so that a piece comes to rest ever closer to the surface.
    return 1.f - f32(mBounceCount) / f32(cMaxBounces - 1);
}

void tDebrisPieceLogic::fCoRenderMT(f32 step)
{
    mPrevious = mFrame.fTranslation();
    // The velocity is updated before the position, so the move already includes this step's
    // gravity.
    mVelocity.y += cGravity * step;
    mFrame.fSetTranslation(mPrevious + mVelocity * step);

    mOrientation = mOrientation + Math::tQuatf(mSpin.x, mSpin.y, mSpin.z, mSpin.w) * step;
    mOrientation.fNormalizeSafe(Math::tQuatf::cIdentity);
    mOrientation.fToMatrix(mFrame);
    for (int i = 0; i < 3; ++i)
    {
        mFrame.fSetColumn(i, mFrame.fColumn(i) * mScale[i]);
    }

    if (!fDebrisLimitReached())
    {
        // Only pieces the limit switched off are switched on again. One that used up its bounces
        // was inactive before, so it was never marked suspended.
        if (mSuspended != 0)
        {
            mSuspended = 0;
            mActive = 1;
        }
        fCollide();
    }
    else if (mActive != 0)
    {
        mSuspended = 1;
        mActive = 0;
    }
}

void tDebrisPieceLogic::fCollide()
{
    if (mActive == 0)
    {
        return;
    }
    if (mBounceCount >= cMaxBounces)
    {
        // From here on the piece falls through the scene until fMoveST finds it below its floor
        // height.
        mActive = 0;
        return;
    }
    const Math::tVec3f position = mFrame.fTranslation();
    const Math::tVec3f d = position - mPrevious;
    // A step this short has no reliable direction, and normalising a zero step would divide by
    // zero.
    if (fWithin(d.fLengthSquared(), 1e-5f))
    {
        return;
    }
    const Math::tVec3f dir = d / d.fLength();
    const Math::tObbf box(mLocalBounds, mFrame);
    const f32 radius = box.fProjectedRadius(dir) * fRadiusFactor();
    // The segment starts at the leading side of the box instead of its centre. Moving from x = 0
    // to 1 with a radius of 0.5, it runs from 0.5 to 1.5; a wall at 1.2 is hit at 0.7, and the
    // centre is put back to 0.7.
    const Math::tVec3f start = mPrevious + dir * radius;

    tRayCastHit hit;
    const tEntity* const entity = fOwnerEntity();
    const tSceneGraph* const sceneGraph = entity != nullptr ? entity->fSceneGraph() : nullptr;
    if (sceneGraph == nullptr)
    {
        return;
    }
    const tDebrisSettings& settings = fSettings();
    if (settings.mTestExtraSet)
    {
        fDebrisSegmentWalk(*sceneGraph, settings.mExtraSet, start, d, settings.mCollisionMask, hit);
    }
    for (const s32 set : tSceneGraph::fEngineSpatialSets().mRendered)
    {
        fDebrisSegmentWalk(*sceneGraph, set, start, d, settings.mCollisionMask, hit);
    }
    if (!(hit.mFraction >= 0.f && hit.mFraction <= 1.f))
    {
        return;
    }
    const Math::tVec3f h = start + d * hit.mFraction;
    const Math::tVec3f& n = hit.mNormal;
    // Mirrors the velocity at the surface, then damps its two parts separately. With a normal of
    // (0, 1, 0), a velocity of (3, -4, 0) becomes (3, 4, 0) and ends as 3 * cFriction along the
    // surface and 4 * cRestitution away from it. The normal must have unit length.
    const Math::tVec3f reflected = mVelocity - n * (2.f * n.fDot(mVelocity));
    const Math::tVec3f normalPart = n * n.fDot(reflected);
    const Math::tVec3f tangentPart = reflected - normalPart;
    mVelocity = tangentPart * cFriction + normalPart * cRestitution;
    const f32 speed = mVelocity.fLength();
    // A limit of zero means no limit.
    if (settings.mSpeedLimit != 0.f && speed > settings.mSpeedLimit)
    {
        mVelocity *= settings.mSpeedLimit / speed;
    }
    mFrame.fSetTranslation(h - dir * radius);
    fNewSpin();
    ++mBounceCount;
    mBounced = 1;
    // Twice the largest half extent below the hit: a hit at y = 3 with a largest half extent of
    // 0.5 gives 2. An inactive piece is deleted once its centre sinks below this.
    mFloorHeight = h.y - 2.f * std::max({box.mExtents.x, box.mExtents.y, box.mExtents.z});
}

void tDebrisPieceLogic::fMoveST(f32 step)
{
    tEntity* const entity = fOwnerEntity();
    if (entity == nullptr)
    {
        return;
    }
    mBounced = 0;
    if (mActive != 0)
    {
        // Only active time counts towards the lifetime, so a suspended piece does not age.
        mActiveTime += step;
    }
    else if (mFloorHeight > mFrame.fTranslation().y)
    {
        entity->fDelete();
        return;
    }
    if (mActiveTime > cLifetime)
    {
        entity->fDelete();
        return;
    }
    Math::tMat3f placement = mFrame;
    // Undoes the shift made in fSetUp, turning the centre back into the entity's origin under the
    // current rotation.
    placement.fSetTranslation(mFrame.fTranslation() + mFrame.fXformVector(mCentreOffset));
    entity->fMoveToXForm(placement);
}

bool tDebrisPieceLogic::fSegmentMeetsBox(const Math::tVec3f& start, const Math::tVec3f& delta,
                                         const Math::tAabbf& box) noexcept
{
    if (fInside(box, start) || fInside(box, start + delta))
    {
        return true;
    }
    f32 enter = -cNoHit;
    f32 exit = cNoHit;
    for (int i = 0; i < 3; ++i)
    {
        // Along an axis without movement, a start between the two faces leaves the range open,
        // while a start outside pushes the entry far beyond 1, so the box is missed.
        const f32 inverse = delta[i] == 0.f ? cNoHit : 1.f / delta[i];
        const f32 t1 = (box.mMin[i] - start[i]) * inverse;
        const f32 t2 = (box.mMax[i] - start[i]) * inverse;
        enter = std::max(enter, std::min(t1, t2));
        exit = std::min(exit, std::max(t1, t2));
    }
    if (enter > exit)
    {
        return false;
    }
    // The crossing must lie on the segment itself and not on the line beyond it. From x = 0 with a
    // delta of 10, a box from 2 to 4 gives 0.2 and 0.4 and is met; one from 12 to 14 gives 1.2 and
    // 1.4 and is not.
    return (enter >= 0.f && enter <= 1.f) || (exit >= 0.f && exit <= 1.f);
}

void tDebrisPieceLogic::fDebrisSegmentWalk(const tSceneGraph& sceneGraph, s32 set, const Math::tVec3f& start,
                                           const Math::tVec3f& delta, u32 mask, tRayCastHit& hit)
{
    // A set the scene graph does not have is skipped and leaves the hit unchanged.
    if (set < 0 || static_cast<u32>(set) >= sceneGraph.fSpatialSetCount())
    {
        return;
    }
    fWalkNode(sceneGraph.fSpatialSet(static_cast<u32>(set)).fRoot(), true, start, delta, mask, hit);
}

tDebrisPieceLogic* fLaunchDebris(tEntity& fragment, tEntity& newParent, const Math::tVec3f& impulse)
{
    // Holds the fragment while it changes parents, in case the old parent had the last reference.
    const tRefCounterPtr<tEntity> keep(&fragment);
    fragment.fReparent(&newParent);
    auto* logic = new tDebrisPieceLogic;
    fragment.fAcquireLogic(logic);
    // Comes last because it reads the matrix of the entity that now owns the logic, already below
    // its new parent.
    logic->fSetUp(impulse);
    return logic;
}
} // namespace Ekr

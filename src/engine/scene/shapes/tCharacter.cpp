/*
 * Turns a transform moved by the owner into a grounded or a falling one, and corrects moves that
 * ran into shapes. The update takes the handed-over position, asks fFindGround for a surface, then
 * either snaps to it or integrates mVelocity under gravity; flags carry the state between updates.
 * With the cached query switched on, the ground search reads mQueryCache, whose sets and box come
 * from fSetHeight and whose filter is filled by fLookAhead.
 */
#include "engine/scene/shapes/tCharacter.hpp"

#include "engine/scene/render/tDebugDraw.hpp"
#include "engine/scene/shapes/CharacterDevVars.hpp"
#include "engine/scene/shapes/tCharacterStepQuery.hpp"
#include "engine/scene/shapes/tShapeEntity.hpp"
#include "engine/scene/world/tEntityQueryFilter.hpp"
#include "engine/scene/world/tSceneGraph.hpp"

#include <cmath>

namespace Ekr::Physics
{
namespace
{
const Math::tVec3f cUp(0.f, 1.f, 0.f);
const Math::tVec4f cWhite(1.f, 1.f, 1.f, 1.f);
const Math::tVec4f cHalfRed(1.f, 0.f, 0.f, 0.5f);
const Math::tVec4f cHalfGreen(0.f, 1.f, 0.f, 0.5f);

void fSetPosition(Math::tMat3f& transform, const Math::tVec3f& position)
{
    transform.fSetTranslation(position);
}
} // namespace

const tPhysicalClassToken tCharacter::cClassToken{"Character"};

tCharacter::tCharacter()
    : mGravity(-static_cast<f32>(CharacterDevVars::gOldCharacterGravity)),
      mSkipCounter(CharacterDevVars::gSkipFrames), mQueryCache(CharacterDevVars::fQueryCacheName(), 1)
{
}

tCharacter::~tCharacter()
{
    mQueryCache.fClear();
    mGroundEntity.fDetach();
}

void tCharacter::fSetup(u32 requiredTags, u32 cacheTags, f32 height, s32 enumType, s32 enumValue)
{
    mEnumType = enumType;
    mEnumValue = enumValue;
    mQueryTags = requiredTags;
    mCacheTags = cacheTags;
    fSetHeight(height);
}

// The probe starts 0.75 of the height above the feet and its plain length ends exactly at them;
// mRayExtra is the further reach below. Height 2 with a percentage of 0.1 gives 1.5, -1.5 and
// -0.2.
void tCharacter::fSetHeight(f32 height)
{
    mRayExtra = -(CharacterDevVars::gExtrRayPercentage * height);
    mRayTop = 0.75f * height;
    mRayDown = -0.75f * height;

    std::vector<u32>& sets = mQueryCache.mProximity.mSpatialSetIndices;
    sets.clear();
    for (u32 which = 0; which < 3; ++which)
    {
        const s32 set = tEntityQueryFilter::fRaySet(which);
        if (set >= 0 && (which < 2 || tEntityQueryFilter::fSearchesExtraSet()))
        {
            sets.push_back(static_cast<u32>(set));
        }
    }
    const f32 radius = CharacterDevVars::gCacheRadius;
    // The box spans twice the probe's reach up and down and lies mostly towards +z: a radius of 10
    // gives z from -2 to 8, and the height 2 above gives y from -3.4 to 3.
    mQueryCache.fSetLocalBox(Math::tAabbf(Math::tVec3f(-1.f, 2.f * (mRayDown + mRayExtra), -0.2f * radius),
                                          Math::tVec3f(1.f, 2.f * mRayTop, 0.8f * radius)));
    mQueryCache.mCheckPoints.fPushBack(Math::tVec3f(0.f, mRayTop, 0.f));
    mQueryCache.mCheckPoints.fPushBack(Math::tVec3f(0.f, mRayTop + mRayDown + mRayExtra, 0.f));
}

bool tCharacter::fFindGround(tLogic& owner, const Math::tVec3f& feet, bool sweep, Math::tVec3f& ground,
                             Math::tVec3f& normal, tEntity*& entity)
{
    const tEntity* self = owner.fOwnerEntity();
    const tSceneGraph* sceneGraph = owner.fSceneGraph();
    const bool cached = CharacterDevVars::gUseCachedQuery;
    const bool falling = fTestFlag(STANDARD_PHYSICS_FALLING);
    if (!sweep)
    {
        Math::tRayf probe;
        probe.mOrigin = feet + cUp * mRayTop;
        // While falling the probe stops at the feet, so the unit lands once the ground is level
        // with them or above. On the ground it reaches further, which keeps the unit attached when
        // it walks down a slope.
        probe.mExtent = cUp * (mRayDown + (falling ? 0.f : mRayExtra));
        if (CharacterDevVars::gRenderRay)
        {
            if (tDebugDraw* geometry = tDebugDraw::fInstance())
            {
                geometry->fAddLine(probe.mOrigin, probe.fEnd(), cWhite);
            }
        }
        tEntityQueryFilter filter(self, mQueryTags, 0,
                                  mEnumType == -1 ? 0xFFFFFFFFu : static_cast<u32>(mEnumType), mEnumValue);
        if (cached)
        {
            mQueryCache.fCachedRayCast(probe, filter);
        }
        else if (sceneGraph != nullptr)
        {
            filter.fQueryRay(*sceneGraph, probe);
        }
        // mBestT is a fraction of the probe. With an origin 1.5 above the feet and an extent of
        // -1.7, 0.9 is a point 1.53 down, 0.03 below the feet; outside 0 to 1 there is no ground.
        if (filter.mBestT < 0.f || filter.mBestT > 1.f)
        {
            return false;
        }
        ground = probe.fPointAt(filter.mBestT);
        normal = filter.mBestNormal;
        entity = filter.mBestEntity;
        return true;
    }
    const f32 step =
        falling ? CharacterDevVars::gCriticalStepHeightFalling : CharacterDevVars::gCriticalStepHeight;
    tCharacterStepQuery query(self, feet, step, mQueryTags, mRayExtra, mEnumType, mEnumValue);
    if (cached)
    {
        query.fCachedStepSweep(mQueryCache);
    }
    else if (sceneGraph != nullptr)
    {
        query.fSweepSpatialSets(*sceneGraph);
    }
    const tCharacterHit* hit = query.fPickStepHit();
    if (hit == nullptr)
    {
        return false;
    }
    ground = query.fRay().fPointAt(hit->mFraction);
    normal = hit->mNormal;
    entity = hit->mEntity;
    return true;
}

void tCharacter::fUpdate(tLogic& owner, f32 dt, bool sweep)
{
    // When this returns, the timers below do not run, and the started and landed flags keep their
    // values until the next update that gets past it.
    if (!fTestFlag(STANDARD_PHYSICS_TRANSFORM_SET) || fTestFlag(STANDARD_PHYSICS_DISABLE))
    {
        return;
    }
    fClearFlag(STANDARD_PHYSICS_TRANSFORM_SET | STANDARD_PHYSICS_STARTED_FALLING | STANDARD_PHYSICS_LANDED);
    const Math::tVec3f start = fPosition();

    if (CharacterDevVars::gUseCachedQuery)
    {
        // A frozen cache may put its refresh off; otherwise it is checked around the unit now.
        mQueryCache.mProximity.mAllowDeferral = mCacheFreeze > 0.f ? 1 : 0;
        mQueryCache.fCheckCritical(owner, mVelocity);
        mCacheFreeze -= dt;
    }

    bool grounded = false;
    Math::tVec3f ground = start;
    Math::tVec3f normal = cUp;
    tEntity* groundEntity = nullptr;
    // The first case that applies wins. A pending velocity replaces the current one and skips the
    // probe, since ground still within reach would snap the unit back and zero the velocity.
    if (fTestFlag(STANDARD_PHYSICS_PENDING_VELOCITY))
    {
        mVelocity = mPendingVelocity;
        fClearFlag(STANDARD_PHYSICS_PENDING_VELOCITY);
        mPendingVelocity = Math::tVec3f(0.f, 0.f, 0.f);
    }
    else if (mGroundCheckDelay > 0.f)
    {
        mGroundCheckDelay -= dt;
    }
    else if (mSkipCounter != 0 && !fTestFlag(STANDARD_PHYSICS_FALLING))
    {
        --mSkipCounter;
        // A skipped update keeps the handed-over position with an upright normal and no ground
        // entity. A gSkipFrames of 2 makes one probe in three updates; a falling unit ignores the
        // counter.
        grounded = true;
    }
    else
    {
        mSkipCounter = CharacterDevVars::gSkipFrames;
        grounded = fFindGround(owner, start, sweep, ground, normal, groundEntity);
    }

    if (grounded)
    {
        if (fTestFlag(STANDARD_PHYSICS_FALLING))
        {
            fClearFlag(STANDARD_PHYSICS_FALLING);
            fSetFlag(STANDARD_PHYSICS_LANDED);
        }
        fSetPosition(mTransform, ground);
        mVelocity = Math::tVec3f(0.f, 0.f, 0.f);
        mGroundNormal = normal;
        mGroundEntity.fReset(groundEntity);
        return;
    }
    if (!fTestFlag(STANDARD_PHYSICS_FALLING))
    {
        // The first falling update counts as time 0 and records where the fall began; dt is added
        // from the second on.
        mFallTime = 0.f;
        mFallStart = start;
        fSetFlag(STANDARD_PHYSICS_STARTED_FALLING);
    }
    else
    {
        mFallTime += dt;
    }
    fSetFlag(STANDARD_PHYSICS_FALLING);
    // Velocity changes before position: gravity -10 and dt 0.1 give -1 and a drop of 0.1, then -2
    // and a drop of 0.2.
    mVelocity += Math::tVec3f(0.f, mGravity, 0.f) * dt;
    fSetPosition(mTransform, start + mVelocity * dt);
    mGroundEntity.fReset(nullptr);
    mGroundNormal = Math::tVec3f(0.f, 0.f, 0.f);
}

// Walks a sphere along the move and corrects the position at the first sample that touches a
// shape; later samples, which the unit no longer reaches, are not tested.
void tCharacter::fResolveCollisions(tLogic&, f32, const Math::tSpheref& to, const Math::tSpheref& from,
                                    const tGrowableArray<tEntity*>& candidates)
{
    if (fTestFlag(STANDARD_PHYSICS_DISABLE))
    {
        return;
    }
    const Math::tVec3f travel = to.mCenter - from.mCenter;
    // Steps no longer than the smaller radius keep neighbouring samples overlapping: a travel of 2
    // with radius 0.5 wants 4 steps.
    const f32 smaller = Math::fMin(from.mRadius, to.mRadius);
    const u32 least = CharacterDevVars::gCollisionSteps;
    // Spheres without size, or a move no step count can cover, take the least count.
    const f32 wanted = smaller > 0.f ? std::ceil(travel.fLength() / smaller) : 0.f;
    const u32 steps = std::isfinite(wanted) && wanted > static_cast<f32>(least) && wanted < 65536.f
                          ? static_cast<u32>(wanted)
                          : least;
    for (u32 i = 0; i < steps; ++i)
    {
        const f32 t = static_cast<f32>(i + 1) / static_cast<f32>(steps);
        const Math::tSpheref sphere(from.mCenter + travel * t,
                                    from.mRadius + (to.mRadius - from.mRadius) * t);
        Math::tVec3f push(0.f, 0.f, 0.f);
        u32 hits = 0;
        for (tEntity* candidate : candidates)
        {
            const tShapeEntity* shape = fLogicCast<tShapeEntity>(candidate);
            if (shape == nullptr)
            {
                continue;
            }
            tNewContact contact;
            contact.mNormal = Math::tVec3f(1.f, 0.f, 0.f);
            if (!shape->fContactWithSphere(sphere, contact))
            {
                continue;
            }
            if (CharacterDevVars::gRenderCollision)
            {
                shape->fDebugDraw(cHalfRed, false);
                if (tDebugDraw* geometry = tDebugDraw::fInstance())
                {
                    geometry->fAddLine(fPosition(), contact.mPoint, cHalfGreen);
                }
            }
            push -= contact.mNormal * contact.mDepth;
            ++hits;
        }
        if (hits != 0)
        {
            // The transform must already hold the whole move, because the correction is relative
            // to its end. A move of 2 along x that hits half way with a push of -0.2 shifts x by 1
            // - 2 - 0.2 = -1.2.
            Math::tVec3f position = fPosition();
            position.x += (sphere.mCenter.x - to.mCenter.x) + push.x;
            position.y += Math::fMax(0.f, (sphere.mCenter.y - to.mCenter.y) + push.y);
            position.z += (sphere.mCenter.z - to.mCenter.z) + push.z;
            fSetPosition(mTransform, position);
            return;
        }
    }
}

void tCharacter::fLookAhead(tLogic& owner, f32 dt)
{
    if (!CharacterDevVars::gUseCachedQuery || fTestFlag(STANDARD_PHYSICS_DISABLE))
    {
        return;
    }
    tProximityPropertyGroup& filter = mQueryCache.mProximity.fFilter();
    // The tag masks are read anew on each call, so a change to mExtraCacheTags reaches the filter
    // here.
    filter.fAddTag(mExtraCacheTags | mQueryTags | mCacheTags);
    filter.fAddProperty(static_cast<u32>(mEnumType), mEnumValue);
    const f32 ahead = CharacterDevVars::gTwoTimesAhead ? 2.f * dt : dt;
    mQueryCache.fCheck(owner, mVelocity, mVelocity * ahead);
}

void tCharacter::fPurgeCache(tLogic&, f32)
{
    mQueryCache.fPrune();
}
} // namespace Ekr::Physics

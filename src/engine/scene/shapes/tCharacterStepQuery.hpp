#pragma once

// The step sweep of a walking character: every entity hit by a long vertical ray through the
// feet, sorted, and one picked by step-height rules, so that the unit climbs onto a surface up
// to the step height above its feet, steps down onto one up to its reach below, ignores what is
// higher than a step in favour of what lies lower, and stands on top of what is above it when
// nothing lies below within reach. Hits are collected from the character's query cache or from
// a walk of the spatial sets that ray queries search; each sweep writes only its own record.

#include "engine/base/containers/tGrowableArray.hpp"
#include "engine/math/tRay.hpp"

namespace Ekr
{
class tCachedProximity;
class tEntity;
class tSceneGraph;
class tSpatialEntity;

struct tCharacterHit
{
    f32 mFraction;
    Math::tVec3f mNormal;
    tSpatialEntity* mEntity;
};

class tCharacterStepQuery
{
public:
    // The ray runs from `CriticalRayLen` + reach above the feet to twice that length down.
    // `reach` is the character's extra reach (0 or below).
    tCharacterStepQuery(const tEntity* ignore, const Math::tVec3f& feet, f32 stepHeight, u32 requiredTags,
                        f32 reach, s32 enumType, s32 enumValue) noexcept;

    // Whether the entity may be hit: not the ignored entity or below it, and carrying one of the
    // required tags or the enum value (an entity without a value of the type counts as -1).
    bool fIsCandidate(const tEntity& entity) const noexcept;
    // Appends the entity's hit when it is a candidate, its box touches the ray and it reports a
    // hit within the ray.
    void fVisit(tSpatialEntity& entity);
    // The hits of the cache's live entities.
    void fCachedStepSweep(const tCachedProximity& cache);
    // The hits of the spatial sets that ray queries search (the first two), each walked as its
    // quadtree; sets the scene graph lacks are skipped.
    void fSweepSpatialSets(const tSceneGraph& sceneGraph);
    // Sorts the hits by fraction (ties by the entity's logic id, so that a pick repeats) and
    // picks one; null when none is within reach.
    const tCharacterHit* fPickStepHit();

    const Math::tRayf& fRay() const noexcept { return mRay; }
    f32 fStepFraction() const noexcept { return mStepFraction; }
    f32 fReachFraction() const noexcept { return mReachFraction; }
    const tGrowableArray<tCharacterHit>& fHits() const noexcept { return mHits; }

private:
    tGrowableArray<tCharacterHit> mHits;
    const tEntity* mIgnore;
    u32 mRequiredTags;
    f32 mStepFraction;
    f32 mReachFraction = 0.5f;
    Math::tRayf mRay;
    s32 mPicked = -1;
    s32 mEnumType;
    s32 mEnumValue;
};
} // namespace Ekr

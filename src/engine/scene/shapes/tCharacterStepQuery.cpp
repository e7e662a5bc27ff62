/*
 * Casts a long vertical ray through a character's feet, records the entities it hits and picks the
 * surface to stand on. The constructor fixes the ray and the step limit; a sweep over either the
 * proximity cache or the spatial sets then feeds entities to one shared filter and ray cast.
 * Neither sweep clears the hits, so a second one on the same query adds to the first. Picking
 * sorts the hits and comes last.
 */
#include "engine/scene/shapes/tCharacterStepQuery.hpp"

#include "engine/scene/proximity/tCachedProximity.hpp"
#include "engine/scene/shapes/CharacterDevVars.hpp"
#include "engine/scene/world/tEntityQueryFilter.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/scene/world/tSpatialQueries.hpp"

#include <algorithm>

namespace Ekr
{
namespace
{
// The walk's visitor: every object of a touched node is offered.
struct tSweepVisitor
{
    tCharacterStepQuery& mQuery;
    void fVisit(const Math::tRayf&, tSpatialObject& object)
    {
        if (object.mOwner != nullptr)
        {
            mQuery.fVisit(*object.mOwner);
        }
    }
};
} // namespace

tCharacterStepQuery::tCharacterStepQuery(const tEntity* ignore, const Math::tVec3f& feet, f32 stepHeight,
                                         u32 requiredTags, f32 reach, s32 enumType, s32 enumValue) noexcept
    : mIgnore(ignore), mRequiredTags(requiredTags), mEnumType(enumType), mEnumValue(enumValue)
{
    // A surface at height h above the feet has the fraction (length + reach - h) / (2 · length).
    // With a length of 20, a reach of -0.5 and a step of 0.5, the ray starts at 19.5, the step
    // limit is 19 / 40 = 0.475, and the reach fraction 0.5 lies at 19.5 - 20 = -0.5.
    const f32 length = CharacterDevVars::gCriticalRayLen;
    mRay.mOrigin = feet + Math::tVec3f(0.f, length + reach, 0.f);
    mRay.mExtent = Math::tVec3f(0.f, -2.f * length, 0.f);
    mStepFraction = ((length + reach) - stepHeight) / length * 0.5f;
}

bool tCharacterStepQuery::fIsCandidate(const tEntity& entity) const noexcept
{
    if (mIgnore != nullptr && (&entity == mIgnore || entity.fHasAncestor(mIgnore)))
    {
        return false;
    }
    return (entity.fGameTags() & mRequiredTags) != 0 || entity.fQueryEnumValue(mEnumType, -1) == mEnumValue;
}

void tCharacterStepQuery::fVisit(tSpatialEntity& entity)
{
    if (!fIsCandidate(entity) || !entity.fSpatialObject().mWorldBox.fTestRay(mRay))
    {
        return;
    }
    tRayCastHit hit;
    entity.fRayCast(mRay, hit);
    if (hit.mFraction >= 0.f && hit.mFraction <= 1.f)
    {
        mHits.fPushBack(tCharacterHit{hit.mFraction, hit.mNormal, &entity});
    }
}

void tCharacterStepQuery::fCachedStepSweep(const tCachedProximity& cache)
{
    cache.mProximity.fTestEachEntity(
        [this](tEntity* entity)
        {
            if (tSpatialEntity* spatial = fLogicCast<tSpatialEntity>(entity))
            {
                fVisit(*spatial);
            }
            return true;
        });
}

void tCharacterStepQuery::fSweepSpatialSets(const tSceneGraph& sceneGraph)
{
    tSweepVisitor visitor{*this};
    for (u32 which = 0; which < 2; ++which)
    {
        const s32 set = tEntityQueryFilter::fRaySet(which);
        if (set >= 0)
        {
            fRaySearchSet(sceneGraph, mRay, visitor, static_cast<u32>(set));
        }
    }
}

const tCharacterHit* tCharacterStepQuery::fPickStepHit()
{
    std::stable_sort(mHits.begin(), mHits.end(),
                     [](const tCharacterHit& a, const tCharacterHit& b)
                     {
                         if (a.mFraction != b.mFraction)
                         {
                             return a.mFraction < b.mFraction;
                         }
                         return a.mEntity->fLogicId() < b.mEntity->fLogicId();
                     });
    mPicked = -1;
    const s32 count = static_cast<s32>(mHits.fCount());
    // Runs from the top down. Hits at or above the step height are passed over and the first one
    // below it is picked, but a hit beyond the reach gives null even when higher ones were passed.
    for (s32 i = 0; i < count; ++i)
    {
        const f32 fraction = mHits[static_cast<u32>(i)].mFraction;
        if (fraction > mReachFraction)
        {
            return nullptr;
        }
        if (fraction > mStepFraction)
        {
            mPicked = i;
            return &mHits[static_cast<u32>(i)];
        }
    }
    // All hits were at or above the step height, so the lowest of them is taken.
    if (count != 0)
    {
        mPicked = count - 1;
        return &mHits[static_cast<u32>(mPicked)];
    }
    return nullptr;
}
} // namespace Ekr

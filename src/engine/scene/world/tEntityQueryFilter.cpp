/*
 * Narrows a ray query down to one best hit. fQueryRay searches the process-wide sets with the
 * filter itself as visitor; an object must pass fTestBox before fTestRay asks its entity for a
 * hit, and both return true to reject. Nothing here resets the best hit, so a filter used again
 * still competes with its earlier result.
 */
#include "engine/scene/world/tEntityQueryFilter.hpp"

#include "engine/scene/world/tSpatialQueries.hpp"

#include <atomic>

namespace Ekr
{
namespace
{
std::atomic<s32> gRaySets[3] = {-1, -1, -1};
std::atomic<bool> gSearchExtraSet{false};
} // namespace

void tEntityQueryFilter::fSetRaySets(s32 first, s32 second, s32 extra) noexcept
{
    gRaySets[0] = first;
    gRaySets[1] = second;
    gRaySets[2] = extra;
}

void tEntityQueryFilter::fSetSearchExtraSet(bool on) noexcept
{
    gSearchExtraSet = on;
}

s32 tEntityQueryFilter::fRaySet(u32 which) noexcept
{
    // An index past the last slot reads as unset: 3 gives -1.
    return which < 3 ? gRaySets[which].load() : -1;
}

bool tEntityQueryFilter::fSearchesExtraSet() noexcept
{
    return gSearchExtraSet;
}

bool tEntityQueryFilter::fTestBox(const Math::tRayf& segment, const tSpatialObject& object) const
{
    return fTestBox(Math::tRayBoxTestf(segment), object);
}

bool tEntityQueryFilter::fTestBox(const Math::tRayBoxTestf& test, const tSpatialObject& object) const
{
    const tSpatialEntity* entity = object.mOwner;
    // The box first: most objects a walk meets lie off the segment, and their entities need
    // not be read.
    if (entity == nullptr || !test.fTest(object.mWorldBox))
    {
        return true;
    }
    const u32 tags = entity->fGameTags();
    if ((tags & mRejectTags) != 0)
    {
        return true;
    }
    // Tags and enum are alternatives: one shared tag bit is enough, else the enum value must
    // match. With no accepted tags and enum type 0xFFFFFFFF, everything is rejected.
    if ((tags & mAcceptTags) == 0 &&
        (mEnumType == 0xFFFFFFFFu || entity->fQueryEnumValue(static_cast<s32>(mEnumType), -1) != mEnumValue))
    {
        return true;
    }
    return mIgnoredEntity != nullptr && (entity == mIgnoredEntity || entity->fHasAncestor(mIgnoredEntity));
}

bool tEntityQueryFilter::fTestRay(const Math::tRayf& segment, const tSpatialObject& object,
                                  tRayCastHit& hit) const
{
    // The owner is not checked for null here, so fTestBox must have let the object through first.
    object.mOwner->fRayCast(segment, hit);
    // With a best of 0.5, a hit at 0.5 is refused and one at 0.4 passes.
    return hit.mFraction < 0.0f || hit.mFraction > 1.0f || hit.mFraction >= mBestT;
}

void tEntityQueryFilter::fVisit(const Math::tRayf& segment, tSpatialObject& object)
{
    fVisit(segment, Math::tRayBoxTestf(segment), object);
}

void tEntityQueryFilter::fVisitNear(const Math::tRayf& segment, const Math::tRayBoxTestf& test,
                                    tSpatialObject& object)
{
    if (fTestBox(test, object))
    {
        return;
    }
    tRayCastHit hit;
    if (fTestRay(segment, object, hit))
    {
        return;
    }
    mBestNormal = hit.mNormal;
    mBestT = hit.mFraction;
    mBestEntity = object.mOwner;
}

void tEntityQueryFilter::fQueryRay(const tSceneGraph& sceneGraph, const Math::tRayf& segment)
{
    for (s32 i = 0; i < 3; ++i)
    {
        // Read once, so the value checked is the value searched even if fSetRaySets runs
        // meanwhile.
        const s32 set = gRaySets[i];
        if (set >= 0 && (i < 2 || gSearchExtraSet))
        {
            fRaySearchSet(sceneGraph, segment, *this, static_cast<u32>(set));
        }
    }
}
} // namespace Ekr

/*
 * Finds what a segment hits by walking the spatial sets and filtering each entity before its
 * costly ray test. fCast starts a walk per distinct set, and the entities offered go through the
 * tag, special-set and team filters, then either straight to fTestEntity or through their group.
 * fTestEntity alone records hits, in mClosest and, when collecting, in mHits. Results and visited
 * groups build up in the query and are not reset by fCast.
 */
#include "game/projectile/tRayCastQuery.hpp"

#include "engine/scene/world/tEntityQueryFilter.hpp"
#include "engine/scene/world/tSpatialEntity.hpp"
#include "engine/scene/world/tSpatialQueries.hpp"
#include "game/projectile/tSegmentBox.hpp"

#include <atomic>

namespace Gav
{
using namespace Ekr;

namespace
{
// Atomic because casts on other workers may read it while it is being set.
std::atomic<s32> gSpecialSet{-1};
constexpr s32 cRayEnumTeam = 1;
} // namespace

void tRayCastQuery::fSetSpecialSet(s32 set) noexcept
{
    gSpecialSet = set;
}

void tRayCastQuery::fVisit(const Math::tRayf& segment, tSpatialObject& object)
{
    if (object.mOwner != nullptr)
    {
        fVisitEntity(segment, *object.mOwner);
    }
}

void tRayCastQuery::fVisitEntity(const Math::tRayf& segment, tSpatialEntity& entity)
{
    const u32 tags = entity.fGameTags();
    if ((tags & cTagExcluded) != 0)
    {
        return;
    }
    // The query's own set wins when it is 0 or more. With special set 5, an entity in set 5
    // without the admitting tag stops here, while one in set 4 goes on.
    const s32 special = mSpecialSet >= 0 ? mSpecialSet : gSpecialSet.load();
    if (special >= 0 && entity.fSpatialSetIndex() == special && (tags & cTagSpecialSetAdmitted) == 0)
    {
        return;
    }
    if (tEntity* logicEntity = entity.fFirstAncestorWithLogic())
    {
        // An entity without a team answers -1, which equals none of the ignorable values 0 to 2.
        if (mIgnoredValue < 3 &&
            logicEntity->fQueryEnumValue(cRayEnumTeam, -1) == static_cast<s32>(mIgnoredValue))
        {
            return;
        }
        if ((logicEntity->fGameTags() & cTagGroup) != 0)
        {
            fVisitGroup(segment, *logicEntity);
            return;
        }
    }
    fTestEntity(segment, entity);
}

void tRayCastQuery::fVisitGroup(const Math::tRayf& segment, tEntity& group)
{
    for (const tEntity* visited : mVisitedGroups)
    {
        if (visited == &group)
        {
            return;
        }
    }
    // Recorded before the children are walked, so later offers of any member find the group
    // already done.
    mVisitedGroups.fPushBack(&group);
    for (u32 i = 0; i < group.fChildCount(); ++i)
    {
        tEntity* child = group.fChild(i);
        if (child == nullptr)
        {
            continue;
        }
        if ((child->fGameTags() & cTagGroup) != 0)
        {
            fVisitGroup(segment, *child);
        }
        // Not an else: a child with both tags (0x600) is walked as a group and then tested itself.
        if ((child->fGameTags() & cTagGroupChild) != 0)
        {
            fTestEntity(segment, *child);
        }
    }
}

void tRayCastQuery::fTestEntity(const Math::tRayf& segment, tEntity& entity)
{
    tSpatialEntity* spatial = fLogicCast<tSpatialEntity>(&entity);
    if (spatial == nullptr || !tSegmentBox::fMeets(spatial->fWorldSpaceBox(), segment))
    {
        return;
    }
    tRayCastHit hit;
    hit.mNormal = Math::tVec3f(0.0f, 0.0f, 0.0f);
    // Starts beyond the valid range, so a ray test that writes nothing is rejected below as a
    // miss.
    hit.mFraction = cNoHit;
    spatial->fRayCast(segment, hit);
    if (hit.mFraction < 0.0f || hit.mFraction > 1.0f)
    {
        return;
    }
    // Strictly less, so of two hits at the same fraction the first visited stays the closest.
    if (hit.mFraction < mClosest.mT)
    {
        mClosest = tHit{&entity, hit.mNormal, hit.mFraction};
    }
    if (mCollectAll)
    {
        mHits.fPushBack(tHit{&entity, hit.mNormal, hit.mFraction});
    }
}

void tRayCastQuery::fCast(const tSceneGraph& sceneGraph, const Math::tRayf& segment, s32 extraSet)
{
    // Room for the two ray sets and the extra one. Skipping repeats keeps a collecting query from
    // listing an entity twice: ray sets 2 and 2 with extra set 2 make a single walk.
    s32 walked[3] = {-1, -1, -1};
    u32 count = 0;
    const auto fWalk = [&](s32 set)
    {
        for (u32 i = 0; i < count; ++i)
        {
            if (walked[i] == set)
            {
                return;
            }
        }
        walked[count++] = set;
        fRaySearchSet(sceneGraph, segment, *this, static_cast<u32>(set));
    };
    for (u32 which = 0; which < 2; ++which)
    {
        const s32 set = tEntityQueryFilter::fRaySet(which);
        if (set >= 0)
        {
            fWalk(set);
        }
    }
    if (count == 0)
    {
        fWalk(0);
    }
    if (extraSet >= 0)
    {
        fWalk(extraSet);
    }
}

u32 tRayCastQuery::fHitCount() const noexcept
{
    if (mCollectAll)
    {
        return mHits.fCount();
    }
    return mClosest.mT >= 0.0f && mClosest.mT <= 1.0f ? 1 : 0;
}

const tRayCastQuery::tHit* tRayCastQuery::fHits() const noexcept
{
    if (mCollectAll)
    {
        return mHits.fCount() != 0 ? mHits.begin() : nullptr;
    }
    return fHitCount() != 0 ? &mClosest : nullptr;
}
} // namespace Gav

/*
 * Checks the segment-box test on its edge cases, then the query's choice and filtering of hits.
 * The query tests need no scene graph: they call fVisitEntity directly, so the visiting order is
 * fixed by the test. Targets report a preset fraction and count their ray tests, which tells an
 * entity filtered out early from one tested and rejected.
 */
#include "game/projectile/tRayCastQuery.hpp"

#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/world/tSpatialEntity.hpp"
#include "game/projectile/tSegmentBox.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::Math::tAabbf;
using Ekr::Math::tRayf;
using Ekr::Math::tVec3f;

// The segment from the origin along the delta.
tRayf fSegment(const tVec3f& origin, const tVec3f& delta)
{
    tRayf segment;
    segment.mOrigin = origin;
    segment.mExtent = delta;
    return segment;
}

// A unit box at x..x+1 whose own ray test hits at a fixed t with a fixed normal.
class tRayTarget : public Ekr::tSpatialEntity
{
public:
    tRayTarget(f32 x, f32 t) : mT(t)
    {
        // The box decides whether the ray test is reached, while t is reported whatever the
        // segment, so a test can set the two at odds.
        fSetWorldSpaceBox(tAabbf(tVec3f(x, 0.0f, 0.0f), tVec3f(x + 1.0f, 1.0f, 1.0f)));
    }
    void fRayCast(const tRayf&, Ekr::tRayCastHit& hit) override
    {
        ++mTests;
        hit.mFraction = mT;
        hit.mNormal = tVec3f(-1.0f, 0.0f, 0.0f);
    }
    f32 mT;
    int mTests = 0;
};

TEST(SegmentBox, InsideEndsParallelSegmentsAndTheInclusiveEnd)
{
    const tSegmentBox box{tVec3f(0.0f, 0.0f, 0.0f), tVec3f(1.0f, 1.0f, 1.0f)};
    struct tCase
    {
        tRayf mSegment;
        bool mMisses;
        const char* mLabel;
    };
    // Worked by hand: the segment that stops short runs from x = -2 to -1, one unit before the
    // face. The diagonal through the box enters at t = 1/3 and leaves at 2/3. The one past the
    // corner reaches x = 0 at t = 1/3, where y is already about 1.83, above the box.
    const tCase cases[] = {
        {fSegment(tVec3f(0.5f, 0.5f, 0.5f), tVec3f(10.0f, 0.0f, 0.0f)), false, "starts inside, ends outside"},
        {fSegment(tVec3f(-5.0f, 0.5f, 0.5f), tVec3f(10.0f, 0.0f, 0.0f)), false, "crosses along x, y and z deltas 0"},
        {fSegment(tVec3f(-5.0f, 0.0f, 0.0f), tVec3f(10.0f, 0.0f, 0.0f)), false, "parallel on the box's lower faces"},
        {fSegment(tVec3f(-5.0f, 2.0f, 0.5f), tVec3f(10.0f, 0.0f, 0.0f)), true, "parallel above the box"},
        {fSegment(tVec3f(-1.0f, 0.5f, 0.5f), tVec3f(1.0f, 0.0f, 0.0f)), false, "reaches the face at t = 1"},
        {fSegment(tVec3f(-2.0f, 0.5f, 0.5f), tVec3f(1.0f, 0.0f, 0.0f)), true, "stops short"},
        {fSegment(tVec3f(2.0f, 0.5f, 0.5f), tVec3f(1.0f, 0.0f, 0.0f)), true, "behind the start"},
        {fSegment(tVec3f(-1.0f, -1.0f, 0.5f), tVec3f(3.0f, 3.0f, 0.0f)), false, "diagonal through"},
        {fSegment(tVec3f(-1.0f, 1.5f, 0.5f), tVec3f(3.0f, 1.0f, 0.0f)), true, "diagonal past a corner"},
    };
    for (const tCase& c : cases)
    {
        EXPECT_EQ(box.fMisses(c.mSegment), c.mMisses) << c.mLabel;
    }
}

TEST(RayCastQuery, ClosestAndAllHitsInVisitingOrder)
{
    // The fractions match the boxes: along a segment of length 10 the faces at x = 7 and x = 3 lie
    // at 0.7 and 0.3.
    Ekr::tRefCounterPtr<tRayTarget> far(new tRayTarget(7.0f, 0.7f));
    Ekr::tRefCounterPtr<tRayTarget> near(new tRayTarget(3.0f, 0.3f));
    const tRayf segment = fSegment(tVec3f(0.0f, 0.5f, 0.5f), tVec3f(10.0f, 0.0f, 0.0f));
    for (const bool all : {false, true})
    {
        tRayCastQuery query(3, all);
        // The far target goes first, so the closest hit has to replace an earlier one.
        query.fVisitEntity(segment, *far);
        query.fVisitEntity(segment, *near);
        EXPECT_EQ(query.fClosestEntity(), near.fGetRawPtr());
        EXPECT_FLOAT_EQ(query.fClosestT(), 0.3f);
        ASSERT_EQ(query.fHitCount(), all ? 2u : 1u);
        // Collected hits are not sorted by distance: the far one, visited first, stays at index 0.
        EXPECT_EQ(query.fHits()[0].mEntity, all ? far.fGetRawPtr() : near.fGetRawPtr());
        if (all)
        {
            EXPECT_EQ(query.fHits()[1].mEntity, near.fGetRawPtr());
        }
    }
    // A miss of the box never reaches the entity's own test; t outside [0, 1] is no hit.
    tRayCastQuery query(3, false);
    // Its preset 0.5 would count as a hit if asked, but the box starts at x = 20 and the segment
    // ends at x = 10.
    Ekr::tRefCounterPtr<tRayTarget> beyond(new tRayTarget(20.0f, 0.5f));
    // The segment crosses this box, so the ray test runs once and its 1.5 is then rejected as past
    // the end.
    Ekr::tRefCounterPtr<tRayTarget> late(new tRayTarget(3.0f, 1.5f));
    query.fVisitEntity(segment, *beyond);
    query.fVisitEntity(segment, *late);
    EXPECT_EQ(beyond->mTests, 0);
    EXPECT_EQ(late->mTests, 1);
    EXPECT_EQ(query.fHitCount(), 0u);
    EXPECT_EQ(query.fHits(), nullptr);
}

TEST(RayCastQuery, ExcludedTagsIgnoredTeamsAndGroupsTestedOnce)
{
    const tRayf segment = fSegment(tVec3f(0.0f, 0.5f, 0.5f), tVec3f(10.0f, 0.0f, 0.0f));
    // The two bits of cTagExcluded (0x1004), one at a time: either alone must exclude, and before
    // any ray test.
    for (const Ekr::u32 tag : {0x1000u, 0x4u})
    {
        Ekr::tRefCounterPtr<tRayTarget> target(new tRayTarget(3.0f, 0.3f));
        target->fAddGameTags(tag);
        tRayCastQuery query(3, true);
        query.fVisitEntity(segment, *target);
        EXPECT_EQ(query.fHitCount(), 0u) << tag;
        EXPECT_EQ(target->mTests, 0) << tag;
    }

    // A team-1 entity carrying its own logic is skipped when team 1 is ignored.
    Ekr::tRefCounterPtr<tRayTarget> teamed(new tRayTarget(3.0f, 0.3f));
    // The team is read from the nearest entity with logic, so without its own logic this target
    // would not be filtered.
    teamed->fAcquireLogic(new Ekr::tLogic());
    teamed->fSetEnumValue(1, 1);
    tRayCastQuery ignoring(1, true);
    ignoring.fVisitEntity(segment, *teamed);
    EXPECT_EQ(ignoring.fHitCount(), 0u);
    // The same entity with team 0 ignored is hit, which shows that the value is compared and not
    // just its presence.
    tRayCastQuery other(0, true);
    other.fVisitEntity(segment, *teamed);
    EXPECT_EQ(other.fHitCount(), 1u);

    // A group: its tagged children are tested once, however often the walk offers them.
    Ekr::tRefCounterPtr<Ekr::tEntity> group(new Ekr::tEntity());
    // The logic makes the group the entity found from its children; the group tag is looked for
    // only there.
    group->fAcquireLogic(new Ekr::tLogic());
    group->fAddGameTags(tRayCastQuery::cTagGroup);
    tRayTarget* member = new tRayTarget(3.0f, 0.3f);
    member->fAddGameTags(tRayCastQuery::cTagGroupChild);
    // Its box at x = 5 lies on the segment, so only the lack of the group-child tag keeps it from
    // being tested.
    tRayTarget* untagged = new tRayTarget(5.0f, 0.5f);
    group->fAddChild(member);
    group->fAddChild(untagged);
    tRayCastQuery query(3, true);
    // The first visit tests the whole group; the next two find it already visited and add nothing.
    query.fVisitEntity(segment, *member);
    query.fVisitEntity(segment, *untagged);
    query.fVisitEntity(segment, *member);
    EXPECT_EQ(member->mTests, 1);
    EXPECT_EQ(untagged->mTests, 0);
    ASSERT_EQ(query.fHitCount(), 1u);
    EXPECT_EQ(query.fHits()[0].mEntity, member);
    group->fClearChildren();
}
} // namespace
} // namespace Gav

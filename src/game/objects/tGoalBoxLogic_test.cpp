/*
 * Tests the goal box against a real level and scene graph: finding the zone, receiving path ends,
 * opening and closing them, and sharing hit points in a team. The fixture spawns a level, and its
 * helpers build goal boxes and waypoints and hold references to them until the test ends. Tests
 * that need the level's part register their boxes first, and path ends are handed out only once
 * fBeginPlay has run.
 */
#include "game/objects/tGoalBoxLogic.hpp"
#include "game/objects/tWaypointLogic.hpp"

#include "game/level/tLevelLogicTestVm_test.hpp"

#include "engine/scene/shapes/tBoxEntity.hpp"
#include "engine/ui/tFuiDataStore.hpp"
#include "engine/scene/world/tPathEntity.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
using Ekr::Math::tVec3f;

// Goal boxes hold their path ends weakly, so mPoints must own the waypoints; without it they could
// be gone before a test reads them. mKept does the same for the goal box entities.
class GoalBox : public tLevelLogicTestVm
{
protected:
    void SetUp() override
    {
        tLevelLogicTestVm::SetUp();
        mLevel = fSpawnLevel("level", "DevLevel()");
        ASSERT_NE(mLevel, nullptr);
    }

    // A goal box of the team at the origin with a zone child over the box.
    tGoalBoxLogic* fMakeGoalBox(const char* name, Ekr::s32 team, const tVec3f& zoneMin, const tVec3f& zoneMax)
    {
        Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
        entity->fSetName(Ekr::tStringPtr(name));
        // A minimum above the maximum in x asks for a box without a zone: 1 and 0 add no child, -1
        // and 1 add one.
        if (zoneMin.x <= zoneMax.x)
        {
            // The zone has to be a child before fAttachAndSpawn below, because the goal box looks
            // for it once, in fOnSpawn.
            fAddChild(*entity, new Ekr::tBoxEntity(Ekr::Math::tAabbf(zoneMin, zoneMax), false), "zone");
        }
        tGoalBoxLogic* goalBox = new tGoalBoxLogic();
        goalBox->fSetTeam(team);
        goalBox->fSetUnitType(UNIT_TYPE_TOY_BOX);
        entity->fAcquireLogic(goalBox);
        entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        mKept.push_back(entity);
        return goalBox;
    }

    static Ekr::tEntity* fAddChild(Ekr::tEntity& parent, Ekr::tEntity* child, const char* name)
    {
        // Holds the new child until the parent has taken it; the raw pointer returned is then good
        // for as long as the parent keeps the child.
        Ekr::tRefCounterPtr<Ekr::tEntity> kept(child);
        child->fSetName(Ekr::tStringPtr(name));
        child->fReparent(&parent);
        return child;
    }

    Ekr::tPathEntity* fWaypoint(const char* name, const tVec3f& position, Ekr::u32 tags = 0)
    {
        auto point = fMakeEntity<Ekr::tPathEntity>(name, {}, position);
        point->fAddGameTags(tags);
        mPoints.push_back(point);
        return point.fGetRawPtr();
    }

    tLevelLogic* mLevel = nullptr;
    std::vector<Ekr::tRefCounterPtr<Ekr::tEntity>> mKept;
    std::vector<Ekr::tRefCounterPtr<Ekr::tPathEntity>> mPoints;
};

// A start with this tag is valid only if its path reaches a goal box; in the path test s1 carries
// it and fails, while s2 ends at the same place without it and passes.
constexpr Ekr::u32 cGoalPath = 0x20000;
// Marks a branch whose use the level reports through fPathStartFlagged.
constexpr Ekr::u32 cFlagged = 0x80;

TEST_F(GoalBox, TheLaterZoneChildWinsAndItsFacesCountAsInside)
{
    Ekr::tRefCounterPtr<Ekr::tEntity> entity(new Ekr::tEntity());
    fAddChild(*entity, new Ekr::tBoxEntity(Ekr::Math::tAabbf(tVec3f(-1.0f), tVec3f(1.0f)), false), "zone");
    Ekr::tEntity* later = fAddChild(
        *entity,
        new Ekr::tBoxEntity(Ekr::Math::tAabbf(tVec3f(4.0f, 0.0f, -1.0f), tVec3f(6.0f, 2.0f, 1.0f)), false),
        "zone");
    // Comes last and spans -9 to 9, so it would win and hold every point tested below if the name
    // were matched loosely.
    fAddChild(*entity, new Ekr::tBoxEntity(Ekr::Math::tAabbf(tVec3f(-9.0f), tVec3f(9.0f)), false), "notzone");
    tGoalBoxLogic* goalBox = new tGoalBoxLogic();
    entity->fAcquireLogic(goalBox);
    entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());

    EXPECT_EQ(goalBox->fZone(), later);
    EXPECT_TRUE(goalBox->fZoneContains(tVec3f(6.0f, 2.0f, 1.0f)));  // a corner
    EXPECT_TRUE(goalBox->fZoneContains(tVec3f(4.0f, 1.0f, 0.0f)));  // a face
    EXPECT_FALSE(goalBox->fZoneContains(tVec3f(0.0f, 0.0f, 0.0f))); // only in the earlier zone
    // Just 0.01 beyond the face at x = 6, which shows that the zone has no margin.
    EXPECT_FALSE(goalBox->fZoneContains(tVec3f(6.01f, 1.0f, 0.0f)));
    EXPECT_EQ(goalBox->fHealthUIRefreshes(), 1u);

    // Without a zone nothing is inside.
    tGoalBoxLogic* bare = fMakeGoalBox("bare", TEAM_0, tVec3f(1.0f), tVec3f(0.0f));
    // The helper got 1 as minimum and 0 as maximum, so there was no child to find and mZone kept
    // its null.
    EXPECT_EQ(bare->fZone(), nullptr);
    EXPECT_FALSE(bare->fZoneContains(tVec3f(0.0f)));
}

// The zones span 4 to 6 and 5.5 to 11 in x, so an end at 5.8 lies in both, 4.5 only in the first
// and 10 only in the second. Registration order settles the overlap.
TEST_F(GoalBox, PathsEndingInAZoneAreHandedToTheFirstGoalBoxThatHoldsThem)
{
    tGoalBoxLogic* first =
        fMakeGoalBox("first", TEAM_0, tVec3f(4.0f, -1.0f, -1.0f), tVec3f(6.0f, 1.0f, 1.0f));
    tGoalBoxLogic* second =
        fMakeGoalBox("second", TEAM_0, tVec3f(5.5f, -1.0f, -1.0f), tVec3f(11.0f, 1.0f, 1.0f));
    ASSERT_TRUE(mLevel->fRegisterGoalBox(first->fOwnerEntity()));
    ASSERT_TRUE(mLevel->fRegisterGoalBox(second->fOwnerEntity()));
    EXPECT_EQ(first->fHealthUIRefreshes(), 2u); // spawn, then registration

    // 0: ends where both zones overlap; 1: ends nowhere; 2: ends nowhere but needs no goal;
    // 3: its first branch reaches the second box, so the flagged second branch is never walked;
    // 4: the flagged branch comes first and ends nowhere, the second reaches the first box.
    Ekr::tPathEntity* starts[5];
    starts[0] = fWaypoint("s0", tVec3f(0.0f), cGoalPath);
    Ekr::tPathEntity* middle = fWaypoint("s0a", tVec3f(2.0f, 0.0f, 0.0f));
    starts[0]->fLinkNext(*middle);
    Ekr::tPathEntity* overlapEnd = fWaypoint("s0end", tVec3f(5.8f, 0.0f, 0.0f));
    middle->fLinkNext(*overlapEnd);
    starts[1] = fWaypoint("s1", tVec3f(0.0f), cGoalPath);
    starts[1]->fLinkNext(*fWaypoint("s1end", tVec3f(20.0f, 0.0f, 0.0f)));
    starts[2] = fWaypoint("s2", tVec3f(0.0f));
    starts[2]->fLinkNext(*fWaypoint("s2end", tVec3f(20.0f, 0.0f, 0.0f)));
    starts[3] = fWaypoint("s3", tVec3f(0.0f), cGoalPath);
    Ekr::tPathEntity* secondEnd = fWaypoint("s3end", tVec3f(10.0f, 0.0f, 0.0f));
    starts[3]->fLinkNext(*secondEnd);
    // Link order matters: this branch is second here and first for s4, and only s4 is expected to
    // come out flagged.
    starts[3]->fLinkNext(*fWaypoint("s3flagged", tVec3f(30.0f, 0.0f, 0.0f), cFlagged));
    starts[4] = fWaypoint("s4", tVec3f(0.0f), cGoalPath);
    starts[4]->fLinkNext(*fWaypoint("s4flagged", tVec3f(30.0f, 0.0f, 0.0f), cFlagged));
    Ekr::tPathEntity* firstEnd = fWaypoint("s4end", tVec3f(4.5f, 0.0f, 0.0f));
    starts[4]->fLinkNext(*firstEnd);
    for (Ekr::tPathEntity* start : starts)
    {
        ASSERT_TRUE(mLevel->fRegisterPathStart(start, tLevelLogic::cPathStart));
    }

    // The paths are walked here, so goal boxes, starts and links must all be in place before this
    // call.
    mLevel->fBeginPlay();
    const bool valid[] = {true, false, true, true, true};
    const bool flagged[] = {false, false, false, false, true};
    for (Ekr::u32 i = 0; i < 5; ++i)
    {
        EXPECT_EQ(mLevel->fPathStartValid(i), valid[i]) << i;
        EXPECT_EQ(mLevel->fPathStartFlagged(i), flagged[i]) << i;
    }
    // Ends arrive in the order of the starts: 5.8 from s0, then 4.5 from s4. The end of s3 at 10
    // goes to the second box.
    ASSERT_EQ(first->fPathPointCount(), 2u);
    EXPECT_EQ(first->fPathPoint(0), overlapEnd);
    EXPECT_EQ(first->fPathPoint(1), firstEnd);
    ASSERT_EQ(second->fPathPointCount(), 1u);
    EXPECT_EQ(second->fPathPoint(0), secondEnd);
}

// The first half uses waypoints without waypoint logic, where only the goal box's own record
// changes; the second half adds the logic and checks that the change reaches it.
TEST_F(GoalBox, DeactivatingClosesThePathEndsAndActivatingOpensThem)
{
    tGoalBoxLogic* goalBox = fMakeGoalBox("box", TEAM_0, tVec3f(-1.0f), tVec3f(1.0f));
    goalBox->fAddPathPoint(fWaypoint("a", tVec3f(0.0f)));
    goalBox->fAddPathPoint(goalBox->fOwnerEntity()); // no waypoint: ignored
    EXPECT_EQ(goalBox->fPathPointCount(), 1u);
    // The box starts active, so this is the same value and the loop over the path ends is not
    // entered.
    goalBox->fSetActive(1);
    EXPECT_TRUE(goalBox->fPathPointOpen(0));

    goalBox->fSetActive(0);
    // Added while the box is inactive, so its record starts closed without another fSetActive
    // call.
    goalBox->fAddPathPoint(fWaypoint("b", tVec3f(0.0f)));
    EXPECT_FALSE(goalBox->fPathPointOpen(0));
    EXPECT_FALSE(goalBox->fPathPointOpen(1)); // closed as it came
    goalBox->fSetActive(1);
    EXPECT_TRUE(goalBox->fPathPointOpen(0));
    EXPECT_TRUE(goalBox->fPathPointOpen(1));
    EXPECT_EQ(goalBox->fIsActive(), 1);

    // A path end with a waypoint closes for the units, with the single track leading to it.
    Ekr::tPathEntity* before = fWaypoint("before", tVec3f(0.0f, 0.0f, -5.0f));
    Ekr::tPathEntity* end = fWaypoint("end", tVec3f(0.0f));
    before->fAcquireLogic(new tWaypointLogic());
    end->fAcquireLogic(new tWaypointLogic());
    before->fLinkNext(*end);
    goalBox->fAddPathPoint(end);
    goalBox->fSetActive(0);
    EXPECT_EQ(tWaypointLogic::fFromEntity(end)->fAccessible(), 0);
    // The goal box knows only the end; the closing reaches this one through the link from it to
    // the end.
    EXPECT_EQ(tWaypointLogic::fFromEntity(before)->fAccessible(), 0);
    goalBox->fSetActive(1);
    EXPECT_EQ(tWaypointLogic::fFromEntity(before)->fAccessible(), 1);
}

// Hit points are set directly, which shares nothing by itself, so the test calls the level's
// sharing step where a real hit would come through fApplyDamage.
TEST_F(GoalBox, ATeamsGoalBoxesShareHitPointsAndTheQueriesReadThem)
{
    tGoalBoxLogic* hurt = fMakeGoalBox("hurt", TEAM_0, tVec3f(-1.0f), tVec3f(1.0f));
    tGoalBoxLogic* mate = fMakeGoalBox("mate", TEAM_0, tVec3f(-1.0f), tVec3f(1.0f));
    tGoalBoxLogic* enemy = fMakeGoalBox("enemy", TEAM_1, tVec3f(-1.0f), tVec3f(1.0f));
    for (tGoalBoxLogic* box : {hurt, mate, enemy})
    {
        box->fSetHitPoints(100.0f);
        ASSERT_TRUE(mLevel->fRegisterGoalBox(box->fOwnerEntity()));
    }
    // Without a goal box the maximum falls back to 100, while the current hit points and the
    // health fraction are 0.
    EXPECT_EQ(mLevel->fMaxToyBoxHitPoints(TEAM_NONE), 100.0f); // no goal box of that team
    EXPECT_EQ(mLevel->fToyBoxHitPoints(TEAM_NONE), 0.0f);
    EXPECT_EQ(mLevel->fToyBoxHealthPercent(TEAM_NONE), 0.0f);

    hurt->fSetHitPoints(61.2f);
    mLevel->fShareGoalBoxHitPoints(hurt->fOwnerEntity());
    EXPECT_EQ(mate->fHitPoints(), 61.2f);
    // The full default duration, as no tick has run since the mate took the hit points.
    EXPECT_EQ(mate->fEnteredTintLeft(), 3.0f);
    EXPECT_EQ(hurt->fEnteredTintLeft(), 0.0f); // the hurt one does not flash here
    EXPECT_EQ(enemy->fHitPoints(), 100.0f);
    EXPECT_EQ(enemy->fEnteredTintLeft(), 0.0f);

    // Sets the mates apart again, 61.2 against 40.5, so the query has to choose: it takes 61.2 and
    // rounds up to 62.
    mate->fSetHitPoints(40.5f);
    EXPECT_EQ(mLevel->fToyBoxHitPoints(TEAM_0), 62.0f); // the largest, rounded up
    EXPECT_EQ(mLevel->fToyBoxHitPoints(TEAM_1), 100.0f);

    // The UI asks the same through the level's data-store class.
    const Ekr::tDataStoreObject level{
        mLevel, Ekr::tFuiDataStore::fInstance().fFindClass(tLevelLogic::cDataStoreName)};
    Ekr::tDataStoreResult result;
    ASSERT_TRUE(Ekr::tFuiDataStore::fExecute(level, "GetToyBoxHitPoints", {TEAM_0}, result));
    // The data store hands the rounded value over as an integer.
    EXPECT_EQ(result.mInt, 62);
    ASSERT_TRUE(Ekr::tFuiDataStore::fExecute(level, "GetMaxToyBoxHitPoints", {TEAM_NONE}, result));
    EXPECT_EQ(result.mInt, 100);
}
} // namespace
} // namespace Gav

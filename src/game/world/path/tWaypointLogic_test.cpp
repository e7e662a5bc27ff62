/*
 * Checks waypoints on small path graphs built in a test level. One test sets accessibility, from
 * script and from C++, and reads back which linked points took the value. The other follows points
 * through spawn and deletion and compares what the level still knows of them.
 */
#include "game/world/path/tWaypointLogic.hpp"

#include "game/world/path/tRoadTestLevel_test.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
using Ekr::Math::tVec3f;
using Waypoints = tRoadTestLevel;

TEST_F(Waypoints, ClosingAPointClosesItsSingleTrackRunBackToTheFork)
{
    // A forks to B and X; B -> C -> D is single track.
    Ekr::tPathEntity* a = fPoint("a", {0, 0, 0});
    Ekr::tPathEntity* b = fPoint("b", {0, 0, 10});
    Ekr::tPathEntity* c = fPoint("c", {0, 0, 20});
    Ekr::tPathEntity* d = fPoint("d", {0, 0, 30});
    Ekr::tPathEntity* x = fPoint("x", {10, 0, 10});
    a->fLinkNext(*b);
    a->fLinkNext(*x);
    b->fLinkNext(*c);
    c->fLinkNext(*d);
    // The root table slot lets the script assign to the bound property, so the run below is closed
    // through fSetAccessible and not by a direct field write.
    fVm().fRootTable().fSetInstance("d", &fWaypoint(d));
    ASSERT_TRUE(fRun("d.Accessible = 0;"));
    for (Ekr::tPathEntity* closed : {b, c, d})
    {
        EXPECT_EQ(fWaypoint(closed).fAccessible(), 0) << closed->fGetName();
    }
    EXPECT_EQ(fWaypoint(a).fAccessible(), 1) << "the fork stays open";
    EXPECT_EQ(fWaypoint(x).fAccessible(), 1);
    // The same walk carries 1 back, so b, two links behind d, is open again.
    ASSERT_TRUE(fRun("d.Accessible = 1;"));
    EXPECT_EQ(fWaypoint(b).fAccessible(), 1);

    // E -> F (no waypoint logic) -> G -> H: the walk stops at F.
    Ekr::tPathEntity* e = fPoint("e", {20, 0, 0});
    // f has a single next point, so it passes the fork test; it ends the walk only because it
    // carries no waypoint logic. That is why e, also single track, keeps its 1.
    Ekr::tPathEntity* f = fPoint("f", {20, 0, 10}, false);
    Ekr::tPathEntity* g = fPoint("g", {20, 0, 20});
    Ekr::tPathEntity* h = fPoint("h", {20, 0, 30});
    e->fLinkNext(*f);
    f->fLinkNext(*g);
    g->fLinkNext(*h);
    fWaypoint(h).fSetAccessible(0);
    EXPECT_EQ(fWaypoint(g).fAccessible(), 0);
    EXPECT_EQ(fWaypoint(e).fAccessible(), 1);

    // A closed ring of single-successor points ends, every point closed.
    Ekr::tPathEntity* r1 = fPoint("r1", {40, 0, 0});
    Ekr::tPathEntity* r2 = fPoint("r2", {40, 0, 10});
    Ekr::tPathEntity* r3 = fPoint("r3", {50, 0, 10});
    r1->fLinkNext(*r2);
    r2->fLinkNext(*r3);
    r3->fLinkNext(*r1);
    // From r2 the walk writes r1, then r3; the point before r3 is r2, already visited, so nothing
    // is left pending and the loop ends.
    fWaypoint(r2).fSetAccessible(0);
    for (Ekr::tPathEntity* point : {r1, r2, r3})
    {
        EXPECT_EQ(fWaypoint(point).fAccessible(), 0) << point->fGetName();
    }
}

TEST_F(Waypoints, NamedPointsRegisterWithTheLevelAndGoalStartsLeaveItsStarts)
{
    Ekr::tPathEntity* named = fPoint("gate", {0, 0, 0});
    // A null name and an empty one both count as unnamed.
    fPoint(nullptr, {1, 0, 0});
    fPoint("", {2, 0, 0});
    EXPECT_EQ(mLevel->fNamedPathPoint(Ekr::tStringPtr("gate")), named);
    EXPECT_EQ(mLevel->fNamedPathPoint(Ekr::tStringPtr("")), nullptr)
        << "an unnamed waypoint registers nothing";
    // A waypoint logic on an entity that is no path point registers nothing.
    auto plain = fMakeEntity("plain");
    // The entity has a name, so it is the cast to a path entity that keeps it out of the level's
    // points.
    plain->fAcquireLogic(new tWaypointLogic());
    EXPECT_EQ(mLevel->fNamedPathPoint(Ekr::tStringPtr("plain")), nullptr);

    // Script reads and writes the path type; the constants are the level data's.
    fVm().fRootTable().fSetInstance("gate", &fWaypoint(named));
    // Compared with the number because scripts have no constant for PATH_TYPE_NONE.
    EXPECT_EQ(fEval<Ekr::s32>("gate.PathType"), 6) << "no type after construction";
    EXPECT_TRUE(fEval<bool>("PATH_TYPE_GOAL == 0 && PATH_TYPE_TRENCH_PATH == 1 && "
                            "PATH_TYPE_CAPTAIN_TRENCH_PATH == 2 && PATH_TYPE_EXIT_GENERATOR_PATH == 3 && "
                            "PATH_TYPE_FLYING_PATH == 4 && PATH_TYPE_CONTEXT_PATH == 5"));
    // Overwrites the slot, so the root table no longer refers to the waypoint.
    fRun("gate <- null;");

    Ekr::tPathEntity* trench = fPoint("trench", {0, 0, 5});
    Ekr::tPathEntity* goal = fPoint("goal", {0, 0, 6});
    fWaypoint(trench).fSetPathType(tWaypointLogic::PATH_TYPE_TRENCH_PATH);
    fWaypoint(goal).fSetPathType(tWaypointLogic::PATH_TYPE_GOAL);
    ASSERT_TRUE(mLevel->fRegisterPathStart(trench, tLevelLogic::cPathStart));
    ASSERT_TRUE(mLevel->fRegisterPathStart(goal, tLevelLogic::cPathStart));
    // The count stays at 2 because only PATH_TYPE_GOAL makes fOnDelete unregister the start.
    trench->fDeleteImmediate();
    EXPECT_EQ(mLevel->fPathStartCount(tLevelLogic::cPathStart), 2u) << "a trench point leaves the starts";
    goal->fDeleteImmediate();
    // Asserted, so that index 0 is known to exist before it is read.
    ASSERT_EQ(mLevel->fPathStartCount(tLevelLogic::cPathStart), 1u);
    EXPECT_EQ(mLevel->fPathStart(tLevelLogic::cPathStart, 0), trench);
}
} // namespace
} // namespace Gav

#include "game/world/path/tUnitPath.hpp"

#include "game/world/path/tRoadTestLevel_test.hpp"

#include <gtest/gtest.h>

#include <array>

namespace Gav
{
namespace
{
using Ekr::f32;
using Ekr::s32;
using Ekr::tPathEntity;
using Ekr::u32;
using Ekr::Math::tVec3f;
using UnitPath = tRoadTestLevel;

constexpr u32 cFollow = tUnitPath::GAME_EVENT_FOLLOW_PATH;
constexpr u32 cEnd = tUnitPath::GAME_EVENT_REACHED_END_OF_PATH;
constexpr u32 cWait = tUnitPath::GAME_EVENT_PATH_WAIT;

TEST_F(UnitPath, ThreeOpenBranchesAreChosenAlikeAndEqualSeedsChooseAlike)
{
    tPathEntity* fork = fPoint("fork", {0, 0, 0});
    std::array<tPathEntity*, 3> branches{fPoint("b0", {-5, 0, 10}), fPoint("b1", {0, 0, 10}),
                                         fPoint("b2", {5, 0, 10})};
    for (tPathEntity* branch : branches)
    {
        fork->fLinkNext(*branch);
    }
    Ekr::tRandom::fSeedObjectiveRand(2024);
    std::array<u32, 3> counts{};
    for (u32 i = 0; i < 3000; ++i)
    {
        tUnitPath path;
        path.fAddPath(fork);
        path.fStartPathSequence();
        ASSERT_EQ(path.fEnqueueWaypoint(), 1);
        const auto chosen = std::find(branches.begin(), branches.end(), path.fRingAt(1));
        ASSERT_NE(chosen, branches.end());
        ++counts[static_cast<u32>(chosen - branches.begin())];
    }
    for (u32 count : counts)
    {
        // A third is 1000; the binomial deviation is 26, so 900..1100 is four of them.
        EXPECT_GT(count, 900u);
        EXPECT_LT(count, 1100u);
    }

    // Two paths whose generators hold one state choose alike, fork after fork.
    tUnitPath a;
    tUnitPath b;
    a.fRandom().fSetState(77);
    b.fRandom().fSetState(77);
    for (u32 i = 0; i < 20; ++i)
    {
        for (tUnitPath* path : {&a, &b})
        {
            path->fClearPathSequence();
            path->fAddPath(fork);
            path->fStartPathSequence();
            path->fEnqueueWaypoint();
        }
        EXPECT_EQ(a.fRingAt(1), b.fRingAt(1)) << i;
    }
}

TEST_F(UnitPath, ClosedNextPointsLeadToTheParentPointAndNoNextPointEndsThePath)
{
    tPathEntity* parent = fPoint("parent", {0, 0, 0});
    tPathEntity* child = fPoint("child", {0, 0, 5}, true, parent);
    tPathEntity* closed = fPoint("closed", {0, 0, 10});
    child->fLinkNext(*closed);
    fWaypoint(closed).fSetAccessible(0);
    tUnitPath path;
    path.fAppendSegment(fEntry(child));
    path.fStartPathSequence();
    ASSERT_EQ(path.fEnqueueWaypoint(), 1);
    EXPECT_EQ(path.fRingAt(1), parent);
    // A parent that is no path point: nothing is queued.
    Ekr::tRefCounterPtr<Ekr::tEntity> holder = fMakeEntity("holder");
    tPathEntity* orphan = fPoint("orphan", {0, 0, 5}, true, holder.fGetRawPtr());
    orphan->fLinkNext(*closed);
    path.fRestartFromWaypoint(orphan);
    EXPECT_EQ(path.fEnqueueWaypoint(), 0);

    // s -> e: reaching e ends the path once, with the level event and the end event.
    tPathEntity* s = fPoint("s", {0, 0, 0});
    tPathEntity* e = fPoint("e", {10, 0, 0});
    s->fLinkNext(*e);
    tRoadWalker* walker = fWalker({0, 0, -5});
    walker->mPath.fAppendSegment(fEntry(s));
    walker->mPath.fStartPathSequence();
    EXPECT_EQ(walker->fEventCount(cFollow), 1u);
    fWalk(*walker, 100);
    EXPECT_EQ(walker->mPath.fPathMode(), tUnitPath::PATH_MODE_STOP);
    EXPECT_EQ(walker->mPath.fSequenceIndex(), -1);
    EXPECT_EQ(walker->fEventCount(cEnd), 1u);
    EXPECT_EQ((std::vector<tPathEntity*>{s, s, e}), walker->mReached) << "started at s, reached s and e";
    EXPECT_TRUE(walker->mContextPointOk);
    walker->fStep(10.0f, 0.1f);
    EXPECT_EQ(walker->fEventCount(cEnd), 1u) << "a stopped path ends once";

    // The same with FLAG_LOOP on s: after e the unit starts again from s.
    s->fAddGameTags(tUnitPath::cTagLoop);
    tRoadWalker* looper = fWalker({0, 0, -5});
    looper->mPath.fAppendSegment(fEntry(s));
    looper->mPath.fStartPathSequence();
    fWalk(*looper, 30);
    EXPECT_EQ(looper->mPath.fPathMode(), tUnitPath::PATH_MODE_FOLLOW);
    EXPECT_EQ(looper->fEventCount(cEnd), 0u);
    EXPECT_GE(looper->fEventCount(cFollow), 2u);
    EXPECT_EQ(looper->mPath.fLoopWaypoint(), s);
}

TEST_F(UnitPath, ArrivalToleranceBudgetsAndDegenerateSegments)
{
    // Tolerance 1.0: 0.99 away on the plane and 5 above is reached (vertical tolerance 1e10).
    tPathEntity* p0 = fPoint("p0", {0, 0, 0});
    tPathEntity* p1 = fPoint("p1", {10, 0, 0});
    tPathEntity* p2 = fPoint("p2", {20, 0, 0});
    tPathEntity* p3 = fPoint("p3", {30, 0, 0});
    tPathEntity* p4 = fPoint("p4", {40, 0, 0});
    p0->fLinkNext(*p1);
    p1->fLinkNext(*p2);
    p2->fLinkNext(*p3);
    p3->fLinkNext(*p4);
    tRoadWalker* walker = fWalker({0.99f, 5.0f, 0.0f});
    walker->mPath.fAppendSegment(fEntry(p0, 25.0f));
    walker->mPath.fStartPathSequence();
    walker->mPath.fUpdate(0.1f);
    ASSERT_EQ(walker->mReached.size(), 2u) << "started at p0 and reached it";
    EXPECT_EQ(walker->mPath.fWaypoint(), p1);

    // The 25-unit budget counts from p0: p0-p1 leaves 15, p1-p2 leaves 5, and the third segment
    // is cut 5 past p2, at x = 25, which becomes the point target.
    for (tPathEntity* next : {p1, p2})
    {
        walker->fOwnerEntity()->fMoveTo(next->fGetPosition());
        walker->mPath.fUpdate(0.1f);
    }
    EXPECT_TRUE(walker->mPath.fBudgetExhausted());
    EXPECT_TRUE(walker->mPath.fUsesPointTarget());
    EXPECT_FLOAT_EQ(walker->mPath.fSegmentLength(), 5.0f);
    EXPECT_FLOAT_EQ(walker->mPath.fTargetPosition().x, 25.0f);
    EXPECT_FLOAT_EQ(walker->mPath.fPointTarget().x, 25.0f);
    // A position 0.99 short of the cut end is not there yet on the far side of the tolerance.
    walker->fOwnerEntity()->fMoveTo({23.9f, 0.0f, 0.0f});
    const size_t reached = walker->mReached.size();
    walker->mPath.fUpdate(0.1f);
    EXPECT_EQ(walker->mReached.size(), reached);

    // Three points in one place, a ring of three: the current segment's direction is (0, 1, 0),
    // the next one's (0, 0, 1).
    tPathEntity* d0 = fPoint("d0", {5, 0, 5});
    tPathEntity* d1 = fPoint("d1", {5, 0, 5});
    tPathEntity* d2 = fPoint("d2", {5, 0, 5});
    d0->fLinkNext(*d1);
    d1->fLinkNext(*d2);
    tRoadWalker* still = fWalker({5, 0, 5});
    still->mPath.fSetLookAhead(2);
    still->mPath.fAppendSegment(fEntry(d0));
    still->mPath.fStartPathSequence();
    still->mPath.fUpdate(0.1f);
    ASSERT_EQ(still->mPath.fPreviousWaypoint(), d0);
    EXPECT_EQ(still->mPath.fSegmentDirection(), tVec3f(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(still->mPath.fNextSegmentDirection(), tVec3f(0.0f, 0.0f, 1.0f));
}

TEST_F(UnitPath, SequencesLoopWaitAndResume)
{
    tPathEntity* s1 = fPoint("s1", {0, 0, 0});
    tPathEntity* e1 = fPoint("e1", {5, 0, 0});
    tPathEntity* s2 = fPoint("s2", {5, 0, 5});
    tPathEntity* e2 = fPoint("e2", {0, 0, 5});
    s1->fLinkNext(*e1);
    s2->fLinkNext(*e2);
    tRoadWalker* walker = fWalker({0, 0, 0});
    walker->mPath.fAppendSegment(fEntry(s1));
    walker->mPath.fAppendSegment(fEntry(s2));
    walker->mPath.fSetLoopPaths(true);
    walker->mPath.fStartPathSequence();
    bool second = false;
    bool back = false;
    for (u32 i = 0; i < 200 && !back; ++i)
    {
        walker->fStep(10.0f, 0.1f);
        second = second || walker->mPath.fSequenceIndex() == 1;
        back = second && walker->mPath.fSequenceIndex() == 0;
    }
    EXPECT_TRUE(back) << "after the second path's last point the first starts again";
    EXPECT_EQ(walker->mPath.fPathStart(), s1);
    EXPECT_EQ(walker->fEventCount(cEnd), 0u);

    // "Wait" twice: one wait event. "Resume" follows again.
    fVm().fRootTable().fSetInstance("path", &walker->mPath);
    ASSERT_TRUE(fRun("path.Wait(); path.Wait();"));
    EXPECT_EQ(walker->fEventCount(cWait), 1u);
    EXPECT_EQ(fEval<s32>("path.PathMode"), tUnitPath::PATH_MODE_STOP);
    const u32 follows = walker->fEventCount(cFollow);
    ASSERT_TRUE(fRun("path.Resume();"));
    EXPECT_EQ(walker->fEventCount(cFollow), follows + 1);
    EXPECT_EQ(fEval<s32>("path.PathMode"), tUnitPath::PATH_MODE_FOLLOW);
    fRun("path <- null;");

    // "Resume" with no running entry sends nothing.
    tRoadWalker* idle = fWalker({0, 0, 0});
    idle->mPath.fResume();
    idle->mPath.fWait();
    EXPECT_TRUE(idle->mEvents.empty());
}

// Every unit's "UnitPath" gives its path's "UnitPath" instance; a unit without a path gives null.
TEST_F(UnitPath, EveryUnitShowsItsPathToScript)
{
    tRoadWalker* walker = fWalker({0, 0, 0});
    fVm().fRootTable().fSetInstance("walker", static_cast<tUnitLogic*>(walker));
    ASSERT_TRUE(fRun("walkerPath <- walker.UnitPath;"));
    EXPECT_EQ(fEval<bool>("walkerPath != null && walkerPath instanceof ::UnitPath"), true);
    ASSERT_TRUE(fRun("walkerPath.Wait();"));
    EXPECT_EQ(walker->mPath.fPathMode(), tUnitPath::PATH_MODE_STOP);

    Ekr::tRefCounterPtr<Ekr::tEntity> plain(new Ekr::tEntity());
    tUnitLogic* unit = new tUnitLogic();
    plain->fAcquireLogic(unit);
    fVm().fRootTable().fSetInstance("plain", unit);
    EXPECT_EQ(fEval<bool>("plain.UnitPath == null"), true);
    fRun("walkerPath <- null; walker <- null; plain <- null;");
}

TEST_F(UnitPath, ANewPathFromTheEndOfPathHandlerSendsNoEndEvent)
{
    tPathEntity* start = fPoint("start", {0, 0, 0});
    tPathEntity* end = fPoint("end", {4, 0, 0});
    start->fLinkNext(*end);
    ASSERT_TRUE(mLevel->fRegisterPathStart(start, tLevelLogic::cPathStart));
    tRoadWalker* walker = fWalker({0, 0, 0});
    fVm().fRootTable().fSetInstance("path", &walker->mPath);
    ASSERT_TRUE(fRun("path.StartNewPath(\"start\");"));
    EXPECT_EQ(walker->mPath.fPathStart(), start);
    EXPECT_TRUE(fEval<bool>("path.LastStartedPathName == \"start\""));
    EXPECT_EQ(walker->fPathStartFlag(), 1) << "the start's path holds no drop point";

    HSQUIRRELVM vm = fSq();
    sq_pushobject(vm, fVm().fRootTable().fGetObject());
    sq_pushstring(vm, "unit", -1);
    Ekr::tScriptStack<tUnitLogic*>::fPush(vm, walker);
    sq_newslot(vm, -3, SQFalse);
    sq_pop(vm, 1);
    ASSERT_TRUE(fRun("restarts <- 0;"
                     "unit.RegisterForLevelEvent(2, function(logic) {"
                     "  if (::restarts < 2) { ::restarts += 1; ::path.StartNewPath(\"start\"); } });"));
    fWalk(*walker, 200);
    EXPECT_EQ(fEval<s32>("restarts"), 2);
    EXPECT_EQ(walker->fEventCount(cEnd), 1u) << "only the third end, which started nothing, is sent";
    fRun("restarts <- null;");
}

// A navigator that answers every path request with the status it is given.
class tRefusingNavigator : public tNavPathFollower
{
public:
    explicit tRefusingNavigator(u32 status) : mStatus(status) {}
    u32 fRequestPath(const tVec3f&, const tVec3f&) override { return mStatus; }
    u32 mStatus;
};

TEST_F(UnitPath, NavigatorFailuresCallThePathFailureHandlerWithOne)
{
    tPathEntity* s = fPoint("s", {0, 0, 0});
    tPathEntity* e = fPoint("e", {10, 0, 0});
    s->fLinkNext(*e);
    for (u32 status : {0u, 1u, 2u, 3u})
    {
        tRoadWalker* walker = fWalker({0, 0, -5});
        walker->mPath.fSetNavigator(std::make_unique<tRefusingNavigator>(status));
        walker->mPath.fAppendSegment(fEntry(s));
        walker->mPath.fStartPathSequence();
        walker->mPath.fUpdate(0.1f);
        const bool fails = status == 2 || status == 3;
        EXPECT_EQ(walker->fPathFailureCount(), fails ? 2u : 0u)
            << "at the start and in the update, " << status;
        EXPECT_EQ(walker->fLastPathFailure(), fails ? 1 : 0);
        EXPECT_EQ(walker->mPath.fPathMode(), tUnitPath::PATH_MODE_FOLLOW) << "the path goes on";
    }
}

TEST_F(UnitPath, PathStartsAreFoundByNameFiltersAndDistance)
{
    tPathEntity* near = fPoint("north", {1, 0, 1}, false);
    tPathEntity* far = fPoint("north", {50, 0, 0});
    tPathEntity* typed = fPoint("typed", {0, 0, 0});
    typed->fSetEnumValue(tUnitPath::cEnumPathNames, 3);
    typed->fSetEnumValue(tUnitPath::cEnumTeam, 1);
    fWaypoint(typed).fSetPathType(tWaypointLogic::PATH_TYPE_FLYING_PATH);
    Ekr::tGrowableArray<tPathEntity*> starts;
    for (tPathEntity* start : {far, near, typed})
    {
        starts.fPushBack(start);
    }
    const auto find = [&](const char* name, s32 team, s32 type)
    {
        return tUnitPath::fFindPathStart({0, 0, 0}, starts, Ekr::tStringPtr(name), tUnitPath::cNoFilter,
                                         tUnitPath::cNoFilter, team, type);
    };
    EXPECT_EQ(find("north", tUnitPath::cNoFilter, -1), 1) << "the nearer of the two";
    EXPECT_EQ(find("", tUnitPath::cNoFilter, -1), 2);
    EXPECT_EQ(find("ARMOR_0", tUnitPath::cNoFilter, -1), 2) << "by its PATH_NAMES value";
    EXPECT_EQ(find("ARMOR_0", 0, -1), -1) << "of another team";
    EXPECT_EQ(find("", 0, -1), 1) << "a start without a team passes";
    EXPECT_EQ(find("", tUnitPath::cNoFilter, tWaypointLogic::PATH_TYPE_GOAL), 1)
        << "no waypoint logic passes";
    EXPECT_EQ(find("nowhere", tUnitPath::cNoFilter, -1), -1);
    // The unit-type filter -1 passes only starts without a UNIT_TYPE value.
    near->fSetEnumValue(tUnitPath::cEnumUnitType, 3);
    EXPECT_EQ(tUnitPath::fFindPathStart({0, 0, 0}, starts, Ekr::tStringPtr("north"), -1, tUnitPath::cNoFilter,
                                        tUnitPath::cNoFilter, -1),
              0);
}

// A copy's unit is steered on its replicated segment: the lead beyond the progress heard, never
// past the segment's end (the next one comes with the owner's record of the waypoint), and never
// behind the progress heard (a unit already past the end is steered where it was heard).
TEST(UnitPathNet, TheSteerPointLeadsTheReplicatedProgressWithinItsSegment)
{
    struct tCase
    {
        f32 mProgress;
        f32 mLead;
        f32 mExpectedZ;
    };
    // A segment of 10 from (0, 0, 0) towards +z.
    const tCase cases[] = {{3.0f, 0.0f, 3.0f},
                           {3.0f, 2.0f, 5.0f},
                           {9.0f, 2.0f, 10.0f},
                           {12.0f, 2.0f, 12.0f},
                           {0.0f, 2.0f, 2.0f}};
    for (const tCase& c : cases)
    {
        tUnitPath path;
        path.fResetNetTarget(1, true);
        path.fSetNetSegment(tVec3f(0.0f, 0.0f, 10.0f), tVec3f(0.0f, 0.0f, 0.0f));
        path.fSetNetLead(c.mLead);
        path.fSetNetProgress(c.mProgress);
        const tVec3f steer = path.fNetTargetPosition();
        EXPECT_FLOAT_EQ(steer.z, c.mExpectedZ) << c.mProgress << " + " << c.mLead;
        EXPECT_FLOAT_EQ(steer.x, 0.0f);
        // Where the owner's unit is heard to be: the progress, without the lead.
        EXPECT_FLOAT_EQ(path.fNetOwnerAlong(), c.mProgress) << c.mProgress << " + " << c.mLead;
    }
}

// The segments a copy's path is handed in turn make the trail its unit walks: A (0, 0, 0), B (0,
// 0, 10), C (10, 0, 10), D (10, 0, 20). With the replicated progress 2 along C-D (22 along the
// trail), a unit still on A-B is steered 6 beyond its place along the trail, round the corner
// at B and not across to C-D; once it is past B the waypoint A goes. A progress below 0 (its
// owner's unit short of the segment's start) lies on the leg before it. A segment that does not
// start where the last ended starts the trail again; it keeps the newest eight points.
TEST_F(UnitPath, ACopysUnitIsSteeredAlongTheTrailOfItsOwnersWaypoints)
{
    tRoadWalker* walker = fWalker({0.0f, 0.0f, 3.0f});
    tUnitPath& path = walker->mPath;
    path.fResetNetTarget(1, true);
    const tVec3f a(0.0f, 0.0f, 0.0f);
    const tVec3f b(0.0f, 0.0f, 10.0f);
    const tVec3f c(10.0f, 0.0f, 10.0f);
    const tVec3f d(10.0f, 0.0f, 20.0f);
    path.fSetNetSegment(a, a);
    path.fSetNetSegment(b, a);
    path.fSetNetSegment(c, b);
    path.fSetNetSegment(d, c);
    ASSERT_EQ(path.fNetTrail().size(), 4u);
    path.fSetNetProgress(2.0f);
    EXPECT_FLOAT_EQ(path.fNetTargetAlong(), 22.0f);
    const struct
    {
        tVec3f mAt;
        tVec3f mSteer;
    } cases[] = {{{0.0f, 0.0f, 3.0f}, {0.0f, 0.0f, 9.0f}},
                 {{0.2f, 0.0f, 9.5f}, {5.5f, 0.0f, 10.0f}},
                 {{0.0f, 0.0f, -2.0f}, {0.0f, 0.0f, 4.0f}},
                 {{10.0f, 0.0f, 11.0f}, {10.0f, 0.0f, 12.0f}}};
    for (const auto& step : cases)
    {
        walker->fOwnerEntity()->fMoveTo(step.mAt);
        const tVec3f steer = path.fNetTargetPosition();
        EXPECT_NEAR((steer - step.mSteer).fLength(), 0.0f, 1e-4f) << step.mAt.x << " " << step.mAt.z;
    }
    // Past B on B-C: A goes at the path's step, B, C and D stay.
    walker->fOwnerEntity()->fMoveTo({2.0f, 0.0f, 10.0f});
    path.fUpdate(0.1f);
    ASSERT_EQ(path.fNetTrail().size(), 3u);
    EXPECT_EQ(path.fNetTrail().front().z, 10.0f);
    path.fSetNetProgress(-3.0f);
    EXPECT_NEAR((path.fNetTargetPosition() - tVec3f(7.0f, 0.0f, 10.0f)).fLength(), 0.0f, 1e-4f);
    // On C-D the replicated segment's start and end stay, whatever the unit passed.
    walker->fOwnerEntity()->fMoveTo({10.0f, 0.0f, 30.0f});
    path.fUpdate(0.1f);
    EXPECT_EQ(path.fNetTrail().size(), 2u);

    path.fSetNetSegment(tVec3f(50.0f, 0.0f, 0.0f), tVec3f(40.0f, 0.0f, 0.0f));
    EXPECT_EQ(path.fNetTrail().size(), 2u) << "started again";
    for (int i = 1; i <= 10; ++i)
    {
        path.fSetNetSegment(tVec3f(50.0f + 10.0f * static_cast<f32>(i), 0.0f, 0.0f),
                            tVec3f(40.0f + 10.0f * static_cast<f32>(i), 0.0f, 0.0f));
    }
    ASSERT_EQ(path.fNetTrail().size(), tUnitPath::cNetTrailPoints);
    EXPECT_EQ(path.fNetTrail().back().x, 150.0f);
}

// Before its owner's first record a copy's unit walks its own path's points: from each on along
// its one open way, from a path's end on to the start of the sequence's next path unless the
// unit waits at that end or the next entry walks to a point of its own, six points at most. A
// point is passed within the distance tolerance (1 m, across the ground) or once the unit is
// beyond it on the way on (a positive dot product with the way); the target is the first point
// not passed, and the unit walks on from it unless it is the last.
TEST_F(UnitPath, ACopysUnitWalksItsOwnPointsOnToTheNextPathBeforeItsFirstRecord)
{
    // A: a0 (0, 0, 0), a1 (0, 0, 2); B: b0 (0, 0, 4), b1 (0, 0, 6); C: c0 (0, 0, 8), c1 (0, 0, 10),
    // c2 (0, 0, 12), the seventh point.
    std::array<tPathEntity*, 7> p{};
    for (u32 i = 0; i < p.size(); ++i)
    {
        p[i] = fPoint(nullptr, {0.0f, 0.0f, 2.0f * static_cast<f32>(i)});
    }
    p[0]->fLinkNext(*p[1]);
    p[2]->fLinkNext(*p[3]);
    p[4]->fLinkNext(*p[5]);
    p[5]->fLinkNext(*p[6]);
    // A closed way: x leads to a point no unit may enter.
    tPathEntity* x = fPoint("x", {0, 0, 0});
    tPathEntity* shut = fPoint("shut", {0, 0, 2});
    x->fLinkNext(*shut);
    fWaypoint(shut).fSetAccessible(0);
    enum tSequence
    {
        cThree,          // A, B, C
        cWaitAtAsEnd,    // A (the unit waits at its end), B
        cTwo,            // A, B
        cToAPointAfterA, // A, then C walked to a point of its own
        cClosedWay,      // x (its one way closed), B
    };
    const auto fPathOf = [&](tSequence sequence, tUnitPath& path)
    {
        tPathSequenceEntry first = fEntry(sequence == cClosedWay ? x : p[0]);
        first.mWaitAtEnd = sequence == cWaitAtAsEnd ? 1 : 0;
        path.fAppendSegment(first);
        tPathSequenceEntry second = fEntry(sequence == cToAPointAfterA ? p[4] : p[2]);
        second.mUsePoint = sequence == cToAPointAfterA ? 1 : 0;
        second.mPoint = tVec3f(20.0f, 0.0f, 20.0f);
        path.fAppendSegment(second);
        if (sequence == cThree)
        {
            path.fAppendSegment(fEntry(p[4]));
        }
        path.fStartPathSequence();
        // As the path's network state puts a copy's path before a record: both ends of its
        // segment at the point it came in at.
        path.fResetNetTarget(1, true);
        path.fSetNetSegment(p[0]->fGetPosition(), p[0]->fGetPosition());
    };
    const struct
    {
        tSequence mSequence;
        tVec3f mAt;
        tVec3f mTarget;
        bool mWalksOn;
    } cases[] = {
        {cThree, {0.0f, 0.0f, -3.0f}, {0, 0, 0}, true},       // short of a0
        {cThree, {1.0f, 0.0f, 0.0f}, {0, 0, 0}, true},        // 1 m aside, square to the way on
        {cThree, {1.0f, 0.0f, 0.25f}, {0, 0, 2}, true},       // a quarter beyond a0
        {cThree, {0.6f, 0.0f, -0.6f}, {0, 0, 2}, true},       // within 0.85 m, though short of it
        {cThree, {0.0f, 3.0f, -0.5f}, {0, 0, 2}, true},       // 3 m above a0: the height is no distance
        {cThree, {0.0f, 0.0f, 3.0f}, {0, 0, 4}, true},        // on from A's end to B's start
        {cThree, {0.0f, 0.0f, 7.0f}, {0, 0, 8}, true},        // on to C's start
        {cThree, {0.0f, 0.0f, 9.0f}, {0, 0, 10}, false},      // c1, the sixth point, is the last
        {cThree, {0.0f, 0.0f, 11.5f}, {0, 0, 10}, false},     // c2 is not walked to
        {cWaitAtAsEnd, {0.0f, 0.0f, 3.5f}, {0, 0, 2}, false}, // waits at a1, though past it
        {cTwo, {0.0f, 0.0f, 7.0f}, {0, 0, 6}, false},         // the sequence's last point
        {cToAPointAfterA, {0.0f, 0.0f, 3.0f}, {0, 0, 2}, false},
        {cClosedWay, {0.0f, 0.0f, -1.0f}, {0, 0, 0}, false}, // waits at x
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "sequence " << c.mSequence << " at z " << c.mAt.z);
        tUnitPath path;
        fPathOf(c.mSequence, path);
        tVec3f target(-1.0f, -1.0f, -1.0f);
        bool walksOn = !c.mWalksOn;
        ASSERT_TRUE(path.fNetUnrecordedTarget(c.mAt, target, &walksOn));
        EXPECT_EQ(target.x, c.mTarget.x);
        EXPECT_EQ(target.z, c.mTarget.z);
        EXPECT_EQ(walksOn, c.mWalksOn);
        // Without the question the target is the same.
        tVec3f alone;
        ASSERT_TRUE(path.fNetUnrecordedTarget(c.mAt, alone));
        EXPECT_EQ(alone.z, c.mTarget.z);
        // Once a record came, the record steers.
        path.fSetNetProgress(0.0f);
        walksOn = true;
        EXPECT_FALSE(path.fNetUnrecordedTarget(c.mAt, target, &walksOn));
        EXPECT_FALSE(walksOn);
    }
}
// The pace of the owner's unit as a copy's records tell it. A held stream lets its records go a
// lot after a pause and another lot a moment later: 1.5 along after 0.5 s is 3 a second, and the
// metre more 0.06 s later tells no pace of its own (it is measured over 0.3 s at least); the
// pace is never above the limit its unit's top speed sets.
TEST_F(UnitPath, ACopysPaceIsMeasuredOverAWhileAndBoundedByItsLimit)
{
    tRoadWalker* walker = fWalker({0.0f, 0.0f, 0.0f});
    tUnitPath& path = walker->mPath;
    path.fResetNetTarget(1, true);
    path.fSetNetSegment(tVec3f(0.0f, 0.0f, 100.0f), tVec3f(0.0f, 0.0f, 0.0f));
    path.fSetNetProgress(0.0f);
    path.fUpdate(0.5f);
    path.fSetNetProgress(1.5f);
    EXPECT_FLOAT_EQ(path.fNetPace(), 3.0f);
    path.fUpdate(0.06f);
    path.fSetNetProgress(2.5f);
    EXPECT_FLOAT_EQ(path.fNetPace(), 3.0f) << "a lot a moment after the last";
    path.fUpdate(0.3f);
    path.fSetNetProgress(3.5f);
    EXPECT_FLOAT_EQ(path.fNetPace(), 2.0f / 0.36f) << "over the 0.36 s since the last measure";
    path.fSetNetPaceLimit(2.0f);
    path.fUpdate(0.5f);
    path.fSetNetProgress(6.5f);
    EXPECT_FLOAT_EQ(path.fNetPace(), 2.0f) << "6 a second, above the limit";
}
// Records that come together tell no pace. A copy whose unit's own pace is known (3 a second)
// reckons its owner's on at it from the last record of a lot (1 and 2 along at once), for 2 s
// at most; a pace measured later takes over (1.5 along over the 2.5 s since the lot's newest
// record is 0.6 a second), and a measured pace is at most the known one (3 along in 0.5 s is 6
// a second).
// Unknown, the owner's unit stays at the lot's last record until a pace is measured.
TEST_F(UnitPath, ACopysOwnerIsReckonedOnAtItsKnownPaceUntilAPaceIsMeasured)
{
    struct tStep
    {
        f32 mTime;
        bool mRecord;
        f32 mProgress;
        f32 mKnownAlong;
        f32 mUnknownAlong;
    };
    const tStep steps[] = {{0.0f, true, 1.0f, 1.0f, 1.0f},  {0.0f, true, 2.0f, 2.0f, 2.0f},
                           {0.2f, false, 0.0f, 2.6f, 2.0f}, {2.3f, false, 0.0f, 8.0f, 2.0f},
                           {0.0f, true, 3.5f, 3.5f, 3.5f},  {0.5f, false, 0.0f, 3.8f, 3.8f},
                           {0.0f, true, 6.5f, 6.5f, 6.5f},  {0.25f, false, 0.0f, 7.25f, 8.0f}};
    tRoadWalker* walker = fWalker({0.0f, 0.0f, 0.0f});
    tUnitPath& path = walker->mPath;
    for (const f32 known : {3.0f, 0.0f})
    {
        path.fResetNetTarget(1, true);
        path.fSetNetSegment(tVec3f(0.0f, 0.0f, 100.0f), tVec3f(0.0f, 0.0f, 0.0f));
        path.fSetNetKnownPace(known);
        f32 time = 0.0f;
        for (const tStep& step : steps)
        {
            time += step.mTime;
            SCOPED_TRACE(testing::Message() << "known pace " << known << ", " << time << " s after the lot");
            path.fUpdate(step.mTime);
            if (step.mRecord)
            {
                path.fSetNetProgress(step.mProgress);
            }
            EXPECT_NEAR(path.fNetOwnerAlong(), known > 0.0f ? step.mKnownAlong : step.mUnknownAlong, 1e-4f);
        }
    }
}
// A record of an owner's unit short of its segment's start, round a bend of 45 degrees: A (0, 0,
// 0), B (0, 0, 10), the segment B-C with C (10, 0, 20). The unit at (0, 0, 4) projects to
// -6 / sqrt 2 = -4.243 on B-C's direction, at (0, 0, 7) to -2.121: it is 4 and 7 along the
// trail, and the 3 m between the records 0.4 s apart are 7.5 a second (the projections alone
// would tell 7.879 along and 5.3 a second). A trail that turns across the direction keeps the
// progress as a distance (ACopysUnitIsSteeredAlongTheTrailOfItsOwnersWaypoints).
TEST_F(UnitPath, ACopysRecordShortOfItsSegmentLiesOnTheLegsBeforeIt)
{
    tRoadWalker* walker = fWalker({0.0f, 0.0f, 0.0f});
    tUnitPath& path = walker->mPath;
    path.fResetNetTarget(1, true);
    path.fSetNetSegment(tVec3f(0.0f, 0.0f, 10.0f), tVec3f(0.0f, 0.0f, 0.0f));
    path.fSetNetSegment(tVec3f(10.0f, 0.0f, 20.0f), tVec3f(0.0f, 0.0f, 10.0f));
    const f32 half = std::sqrt(0.5f);
    path.fSetNetProgress(-6.0f * half);
    EXPECT_NEAR(path.fNetRecordedAlong(), 4.0f, 1e-4f);
    path.fUpdate(0.4f);
    path.fSetNetProgress(-3.0f * half);
    EXPECT_NEAR(path.fNetRecordedAlong(), 7.0f, 1e-4f);
    EXPECT_NEAR(path.fNetPace(), 7.5f, 1e-3f);
    // Beyond the trail's first point, on the line of its first leg.
    path.fSetNetProgress(-12.0f * half);
    EXPECT_NEAR(path.fNetRecordedAlong(), -2.0f, 1e-4f);
}
// An owner's unit at 8 a second round the bend of 45 degrees at B (A (0, 0, 0), B (0, 0, 10), C
// (10, 0, 20)): heard 6 along A-B, then held 0.5 s and let go as a lot, 7 along A-B and, with the
// segment B-C, 8 and 9 (progress -2 and -1 times sqrt 1/2 on B-C's direction) and 10 (at B). The
// lot's newest was sent last: 4 m in the 0.5 s is 8 a second (its first, 7, would tell 2). The
// next record, 0.3 s later at 2.4 along B-C, measures from the lot's newest: 2.4 / 0.3 = 8 (from
// its first, 5.4 / 0.3 = 18, beyond the limit of 10).
TEST_F(UnitPath, ACopysPaceRoundABendEndsAtTheNewestRecordOfALot)
{
    tRoadWalker* walker = fWalker({0.0f, 0.0f, 0.0f});
    tUnitPath& path = walker->mPath;
    path.fResetNetTarget(1, true);
    path.fSetNetPaceLimit(10.0f);
    path.fSetNetSegment(tVec3f(0.0f, 0.0f, 10.0f), tVec3f(0.0f, 0.0f, 0.0f));
    path.fSetNetProgress(6.0f);
    path.fUpdate(0.5f);
    path.fSetNetProgress(7.0f);
    path.fSetNetSegment(tVec3f(10.0f, 0.0f, 20.0f), tVec3f(0.0f, 0.0f, 10.0f));
    const f32 half = std::sqrt(0.5f);
    for (const f32 progress : {-2.0f * half, -half, 0.0f})
    {
        path.fSetNetProgress(progress);
    }
    ASSERT_NEAR(path.fNetRecordedAlong(), 10.0f, 1e-4f);
    EXPECT_NEAR(path.fNetPace(), 8.0f, 1e-3f) << "over the lot's 0.5 s";
    EXPECT_NEAR(path.fNetOwnerSpeed(), 8.0f, 1e-3f);
    path.fUpdate(0.3f);
    path.fSetNetProgress(2.4f);
    EXPECT_NEAR(path.fNetPace(), 8.0f, 1e-3f) << "from the lot's newest record";
}

// How far the owner's unit may have gone since its last record. Paces of 8 and then 6 a second,
// each over 0.5 s, fell by 4 a second a second: the unit is taken to go 6 at the middle of the
// last span and to slow on at that rate (5 at its end, stopped 1.25 s after it). A record
// between measures restarts what the unit may have gone from there; a pace that did not fall
// runs on for 2 s at most.
TEST_F(UnitPath, ACopysOwnerMayHaveGoneWhatItsPaceFallingAsItFellAllows)
{
    tRoadWalker* walker = fWalker({0.0f, 0.0f, 0.0f});
    tUnitPath& path = walker->mPath;
    path.fResetNetTarget(1, true);
    path.fSetNetSegment(tVec3f(0.0f, 0.0f, 100.0f), tVec3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(path.fNetAllowance(), 0.0f) << "no record yet";
    path.fSetNetProgress(0.0f);
    path.fUpdate(0.5f);
    path.fSetNetProgress(4.0f);
    path.fUpdate(0.5f);
    path.fSetNetProgress(7.0f);
    ASSERT_FLOAT_EQ(path.fNetPace(), 6.0f);
    EXPECT_FLOAT_EQ(path.fNetAllowance(), 0.0f) << "at the record";
    EXPECT_FLOAT_EQ(path.fNetOwnerSpeed(), 5.0f);
    path.fUpdate(0.25f);
    // From 5 at 4 a second a second for 0.25 s: 5 * 0.25 - 2 * 0.25^2.
    EXPECT_FLOAT_EQ(path.fNetAllowance(), 1.125f);
    EXPECT_FLOAT_EQ(path.fNetOwnerSpeed(), 4.0f);
    path.fSetNetProgress(8.1f);
    EXPECT_FLOAT_EQ(path.fNetAllowance(), 0.0f) << "a record 0.25 s after the measure";
    EXPECT_FLOAT_EQ(path.fNetReachAlong(), 8.1f);
    path.fUpdate(0.5f);
    // From 4 for 0.5 s: 4 * 0.5 - 2 * 0.5^2.
    EXPECT_FLOAT_EQ(path.fNetAllowance(), 1.5f);
    EXPECT_FLOAT_EQ(path.fNetOwnerSpeed(), 2.0f);
    path.fUpdate(1.0f);
    // Stopped 1 s after the record: 4^2 / (2 * 4).
    EXPECT_FLOAT_EQ(path.fNetAllowance(), 2.0f);
    EXPECT_FLOAT_EQ(path.fNetOwnerSpeed(), 0.0f);
    EXPECT_FLOAT_EQ(path.fNetReachAlong(), 10.1f);

    // A pace that rose tells no slowing: 1.1 over the 1.75 s since the last measure, then 3 in
    // 0.5 s is 6 a second for 2 s after the record, however long.
    path.fSetNetProgress(8.1f);
    ASSERT_FLOAT_EQ(path.fNetPace(), 1.1f / 1.75f);
    path.fUpdate(0.5f);
    path.fSetNetProgress(11.1f);
    ASSERT_FLOAT_EQ(path.fNetPace(), 6.0f);
    path.fUpdate(3.0f);
    EXPECT_FLOAT_EQ(path.fNetAllowance(), 12.0f);
    EXPECT_FLOAT_EQ(path.fNetOwnerSpeed(), 0.0f) << "past the reckoning";
}

// How far an owner's unit gathering speed may have gone. Its own pace known (20 a second), the
// first pace, 1 in 0.5 s, tells no rate: the unit may be gathering speed from its start and is
// taken to go its own pace. Then 3 in 0.5 s, 6 a second, rose by 8 a second a second: 8 at the end
// of the span and rising on, up to 10 (it may rise by the 4 it rose by again), which it reaches
// 0.25 s after the record: 8 * 0.25 + 4 * 0.25^2 + 10 * 0.25 in 0.5 s. Not known, the unit rises
// to no more than the pace itself.
TEST_F(UnitPath, ACopysOwnerMayHaveGoneWhatItsPaceRisingAsItRoseAllows)
{
    struct tStep
    {
        f32 mTime;
        bool mRecord;
        f32 mProgress;
        f32 mKnownSpeed;
        f32 mKnownAllowance;
        f32 mUnknownSpeed;
        f32 mUnknownAllowance;
    };
    const tStep steps[] = {
        {0.0f, true, 0.0f, 20.0f, 0.0f, 0.0f, 0.0f},    {0.5f, false, 0.0f, 20.0f, 10.0f, 0.0f, 0.0f},
        {0.0f, true, 1.0f, 20.0f, 0.0f, 2.0f, 0.0f},    {0.25f, false, 0.0f, 20.0f, 5.0f, 2.0f, 0.5f},
        {0.25f, true, 4.0f, 8.0f, 0.0f, 6.0f, 0.0f},    {0.125f, false, 0.0f, 9.0f, 1.0625f, 6.0f, 0.75f},
        {0.375f, false, 0.0f, 10.0f, 4.75f, 6.0f, 3.0f}};
    tRoadWalker* walker = fWalker({0.0f, 0.0f, 0.0f});
    tUnitPath& path = walker->mPath;
    for (const f32 known : {20.0f, 0.0f})
    {
        path.fResetNetTarget(1, true);
        path.fSetNetSegment(tVec3f(0.0f, 0.0f, 100.0f), tVec3f(0.0f, 0.0f, 0.0f));
        path.fSetNetKnownPace(known);
        f32 time = 0.0f;
        for (const tStep& step : steps)
        {
            time += step.mTime;
            SCOPED_TRACE(testing::Message() << "known pace " << known << ", at " << time << " s");
            path.fUpdate(step.mTime);
            if (step.mRecord)
            {
                path.fSetNetProgress(step.mProgress);
            }
            EXPECT_NEAR(path.fNetOwnerSpeed(), known > 0.0f ? step.mKnownSpeed : step.mUnknownSpeed, 1e-4f);
            EXPECT_NEAR(path.fNetAllowance(), known > 0.0f ? step.mKnownAllowance : step.mUnknownAllowance,
                        1e-4f);
        }
    }
}
} // namespace
} // namespace Gav

/*
 * Checks an agent's planning and movement on a small built level where a carved strip blocks the
 * direct way, so every route between the two usual points must bend. The mesh, the crowd and the
 * tile caches belong to the manager's single instance, which the fixture fills before a test body
 * runs; the agent reaches them through its own calls. Most cases ask for a move, feed made-up unit
 * positions to the update and read back the corner index, the start or the crowd index. Expected
 * distances follow from the radius of 0.3 and the speed of 3 set in the fixture.
 */
#include "engine/nav/mesh/tNavMeshAgent.hpp"

#include "engine/nav/mesh/tNavMeshTestLevel_test.hpp"

#include <cmath>

namespace Ekr::Pathfinding
{
namespace
{
// A wall of carved ground across the middle of the plane, open at both ends.
class NavMeshAgent : public NavTestLevel
{
protected:
    void SetUp() override
    {
        NavTestLevel::SetUp();
        // The strip covers x 11 to 13 and z 4 to 20, so the line from (6, 12) to (18, 12) crosses
        // it and a route has to pass below z 4 or above z 20.
        mExtraCarve.push_back(fBoxVolume(11.f, 4.f, 13.f, 20.f, -1.f, 2.f));
        ASSERT_TRUE(fBuild());
        // The crowd is set up after the mesh has been built, and before a test can ask the agent
        // to join it.
        ASSERT_TRUE(tNavMeshManager::fInstance().fInitCrowd());
        mAgent.fSetSize(0.3f, 2.f, 3.f);
        mAgent.fSetEnabled(true);
    }

    tNavMeshAgent mAgent;
};
} // namespace

TEST_F(NavMeshAgent, PlansRoundTheWallOrSaysWhyNot)
{
    const Math::tVec3f start(6.f, 0.f, 12.f);
    const Math::tVec3f goal(18.f, 0.f, 12.f);
    ASSERT_EQ(mAgent.fFindPath(start, goal, false), tNavMeshAgent::cPathReady);
    // An unbroken straight line would need no more than its two ends, so a third corner shows a
    // bend.
    ASSERT_GE(mAgent.fCorners().size(), 3u);
    EXPECT_EQ(mAgent.fCurrentCornerIndex(), 0);
    const Math::tVec3f last = mAgent.fCorners().back().mPosition;
    EXPECT_NEAR(last.x, 18.f, 1e-3f);
    EXPECT_NEAR(last.z, 12.f, 1e-3f);
    // Round one end of the wall: some corner lies beyond it.
    bool round = false;
    for (const tNavMeshAgent::tCorner& corner : mAgent.fCorners())
    {
        round = round || corner.mPosition.z < 4.f || corner.mPosition.z > 20.f;
    }
    EXPECT_TRUE(round);

    struct tCase
    {
        Math::tVec3f mStart;
        Math::tVec3f mGoal;
        u32 mStatus;
    };
    const tCase cases[] = {
        {Math::tVec3f(-20.f, 0.f, 12.f), goal, tNavMeshAgent::cNoStartPolygon},
        {start, Math::tVec3f(12.f, 30.f, 12.f), tNavMeshAgent::cNoGoalPolygon},
    };
    for (const tCase& c : cases)
    {
        EXPECT_EQ(mAgent.fFindPath(c.mStart, c.mGoal, false), c.mStatus);
        // A path was planned above, so this also proves that a failed search drops the old path.
        EXPECT_FALSE(mAgent.fHasPath());
    }
    // The level is loaded, yet an agent that was never given a size has no tier to plan on and
    // reports the same status as a missing mesh.
    tNavMeshAgent sizeless;
    EXPECT_EQ(sizeless.fFindPath(start, goal, false), tNavMeshAgent::cNoMesh);
}

TEST_F(NavMeshAgent, MiddleCornersCountWithinTenRadiiTheLastWithinOne)
{
    const Math::tVec3f start(6.f, 0.f, 12.f);
    ASSERT_EQ(mAgent.fMoveTo(Math::tVec3f(18.f, 0.f, 12.f), start), 0u);
    ASSERT_GE(mAgent.fCorners().size(), 3u);
    const Math::tVec3f first = mAgent.fCorners()[0].mPosition;
    bool finished = false;
    // 2.5 units (8.3 radii) from the first corner: reached.
    mAgent.fUpdate(1.f / 30.f, first + Math::tVec3f(2.5f, 0.f, 0.f), finished);
    EXPECT_EQ(mAgent.fCurrentCornerIndex(), 1);
    EXPECT_FALSE(finished);
    // 3.2 units (10.7 radii) from the next one: not yet.
    const Math::tVec3f second = mAgent.fCorners()[1].mPosition;
    mAgent.fUpdate(1.f / 30.f, second + Math::tVec3f(0.f, 0.f, 3.2f), finished);
    EXPECT_EQ(mAgent.fCurrentCornerIndex(), 1);
    // Walk to the last corner: 0.5 units (1.7 radii) short is not there, 0.25 is.
    while (mAgent.fCurrentCornerIndex() < static_cast<s32>(mAgent.fCorners().size()) - 1)
    {
        // Standing exactly on the current corner moves the index on, which is what ends this loop;
        // it stops with the last corner current but not yet reached.
        Math::tVec3f corner;
        ASSERT_TRUE(mAgent.fCurrentCorner(corner));
        mAgent.fUpdate(1.f / 30.f, corner, finished);
    }
    const Math::tVec3f last = mAgent.fCorners().back().mPosition;
    mAgent.fUpdate(1.f / 30.f, last - Math::tVec3f(0.5f, 0.f, 0.f), finished);
    EXPECT_FALSE(finished);
    mAgent.fUpdate(1.f / 30.f, last - Math::tVec3f(0.25f, 0.f, 0.f), finished);
    EXPECT_TRUE(finished);
    EXPECT_TRUE(mAgent.fFinished());
    // Starts at 1 so that the 0 checked below must have been written by the call.
    f32 factor = 1.f;
    ASSERT_TRUE(mAgent.fSpeedFactor(last, factor));
    EXPECT_EQ(factor, 0.f);
}

TEST_F(NavMeshAgent, ATargetMovedUnderHalfARadiusKeepsThePath)
{
    const Math::tVec3f unit(6.f, 0.f, 12.f);
    const Math::tVec3f target(18.f, 0.f, 12.f);
    ASSERT_EQ(mAgent.fMoveTo(target, unit), 0u);
    // Each axis moves by 0.14, under the 0.15 limit, although the distance is about 0.198: the
    // comparison goes axis by axis.
    EXPECT_EQ(mAgent.fMoveTo(target + Math::tVec3f(0.14f, 0.f, -0.14f), unit), 0u);
    EXPECT_EQ(mAgent.fGoal().x, 18.f);
    EXPECT_EQ(mAgent.fMoveTo(target + Math::tVec3f(0.16f, 0.f, 0.f), unit), 0u);
    EXPECT_EQ(mAgent.fGoal().x, 18.16f);
    // Already there: nothing to plan.
    EXPECT_EQ(mAgent.fMoveTo(unit + Math::tVec3f(0.2f, 0.f, 0.f), unit), 0u);
}

TEST_F(NavMeshAgent, AUnitOffTheMeshPlansFromTheFallback)
{
    const Math::tVec3f onMesh(6.f, 0.f, 12.f);
    const Math::tVec3f target(18.f, 0.f, 12.f);
    ASSERT_EQ(mAgent.fMoveTo(target, onMesh), 0u);
    bool finished = false;
    // An update with the unit on the mesh is what records the fallback point.
    mAgent.fUpdate(1.f / 30.f, onMesh, finished);
    ASSERT_TRUE(mAgent.fFallbackKnown());
    // Far off the plane, where no polygon lies within the agent's reach.
    const Math::tVec3f offMesh(-6.f, 0.f, 12.f);
    // The goal shifts by 2 units to force a new plan; with the old goal the existing path would
    // simply be kept.
    ASSERT_EQ(mAgent.fMoveTo(target + Math::tVec3f(0.f, 0.f, 2.f), offMesh), 0u);
    EXPECT_EQ(mAgent.fStart().x, onMesh.x);
    EXPECT_EQ(mAgent.fStart().z, onMesh.z);

    tNavMeshAgent fresh;
    fresh.fSetSize(0.3f, 2.f, 3.f);
    fresh.fSetEnabled(true);
    // This agent has never been updated on the mesh, so it has no fallback to start from.
    EXPECT_EQ(fresh.fMoveTo(target, offMesh), 3u);
}

TEST_F(NavMeshAgent, APurgedCrowdIsLeftThenJoinedAgain)
{
    const Math::tVec3f unit(6.f, 0.f, 12.f);
    ASSERT_EQ(mAgent.fMoveTo(Math::tVec3f(18.f, 0.f, 12.f), unit), 0u);
    ASSERT_NE(mAgent.fCrowdIndex(), -1);
    tNavMeshCrowd& crowd = tNavMeshManager::fInstance().fCrowd();
    // The agent still holds its old index here, while the crowd set up next has no proxy for it.
    crowd.fPurge();
    ASSERT_TRUE(tNavMeshManager::fInstance().fInitCrowd());
    // The first request notices the lost proxy and leaves, giving 1; the second joins afresh and
    // gives 0.
    EXPECT_EQ(mAgent.fMoveTo(Math::tVec3f(18.f, 0.f, 6.f), unit), 1u);
    EXPECT_EQ(mAgent.fCrowdIndex(), -1);
    EXPECT_EQ(mAgent.fMoveTo(Math::tVec3f(18.f, 0.f, 6.f), unit), 0u);
    EXPECT_NE(mAgent.fCrowdIndex(), -1);
    mAgent.fSetEnabled(false);
    EXPECT_EQ(mAgent.fCrowdIndex(), -1);
    EXPECT_EQ(mAgent.fMoveTo(Math::tVec3f(18.f, 0.f, 6.f), unit), 1u);
}

TEST_F(NavMeshAgent, TheProxySlowsWhenItRunsAhead)
{
    const Math::tVec3f unit(6.f, 0.f, 12.f);
    ASSERT_EQ(mAgent.fMoveTo(Math::tVec3f(18.f, 0.f, 12.f), unit), 0u);
    dtCrowd* crowd = tNavMeshManager::fInstance().fCrowd().fTierCrowd(0);
    dtCrowdAgent* proxy = crowd->getEditableAgent(mAgent.fCrowdIndex());
    // 0.25 x speed ahead of the unit, heading on.
    proxy->npos[0] = unit.x + 0.75f;
    proxy->npos[2] = unit.z;
    // The velocity points the same way as the offset, so the proxy counts as running away from the
    // unit.
    proxy->vel[0] = 2.f;
    proxy->vel[2] = 0.f;
    proxy->desiredSpeed = 3.f;
    bool finished = false;
    // With d = 0.75 and a quotient of 2.5, D is 0.3; 2.5 x 3 / 30 takes 0.25 off the desired 3.
    mAgent.fUpdate(1.f / 30.f, unit, finished);
    // desired - (d / D) x speed x dt = 3 - 2.5 x 3 / 30.
    EXPECT_NEAR(proxy->params.maxSpeed, 2.75f, 1e-5f);
}
} // namespace Ekr::Pathfinding

#include "engine/scene/render/tDebugDraw.hpp"

namespace Ekr::Pathfinding
{
namespace
{
class tLineCount final : public tDebugDraw
{
public:
    void fAddSphere(const Math::tSpheref&, const Math::tVec4f&) override { ++mSpheres; }
    void fAddLine(const Math::tVec3f&, const Math::tVec3f&, const Math::tVec4f&) override { ++mLines; }
    u32 mSpheres = 0;
    u32 mLines = 0;
};
} // namespace

TEST_F(NavMeshAgent, DrawsItsPathOnlyFromTheCrowd)
{
    tLineCount outside;
    ASSERT_EQ(mAgent.fFindPath(Math::tVec3f(6.f, 0.f, 12.f), Math::tVec3f(18.f, 0.f, 12.f), false), 0u);
    mAgent.fDebugRender(outside);
    EXPECT_EQ(outside.mLines, 0u);
    // A path to the same target would be kept without joining the crowd.
    mAgent.fClearPath();
    ASSERT_EQ(mAgent.fMoveTo(Math::tVec3f(18.f, 0.f, 12.f), Math::tVec3f(6.f, 0.f, 12.f)), 0u);
    tLineCount inside;
    mAgent.fDebugRender(inside);
    // The corners alone give one line fewer than their count, so anything above that comes from
    // the polygons.
    EXPECT_GT(inside.mLines, mAgent.fCorners().size() - 1);
    EXPECT_EQ(inside.mSpheres, mAgent.fCorners().size());
}

TEST_F(NavMeshAgent, TheBuilderPlansItsTestPath)
{
    mBuilder.fSetTestStart(1, Math::tVec3f(6.f, 0.f, 12.f));
    // A start without a goal plans nothing; the second setter triggers the search.
    EXPECT_FALSE(mBuilder.fTestAgent().fHasPath());
    mBuilder.fSetTestGoal(1, Math::tVec3f(18.f, 0.f, 12.f));
    EXPECT_TRUE(mBuilder.fTestAgent().fHasPath());
    // Not in the crowd: the bounds alone are drawn (twelve edges).
    tLineCount bounds;
    mBuilder.fDebugRenderBounds(1, bounds);
    EXPECT_EQ(bounds.mLines, 12u);
}
} // namespace Ekr::Pathfinding

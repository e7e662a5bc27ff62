#include "engine/scene/proximity/tProximity.hpp"

#include "engine/base/devvars/tScopedDevVar_test.hpp"
#include "engine/math/tRandom.hpp"
#include "engine/scene/render/tDebugDraw.hpp"
#include "engine/scene/world/tSpatialTestEntity_test.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace Ekr
{
using SceneTest::fBox;
using SceneTest::tTestSpatialEntity;

namespace
{
class Proximity : public SceneTest::tSpatialSceneTest
{
protected:
    tTestSpatialEntity* fSpawnUnder(tEntity* parent, const Math::tAabbf& box)
    {
        tRefCounterPtr<tTestSpatialEntity> entity(new tTestSpatialEntity(box));
        entity->fAttachAndSpawn(parent);
        return entity.fGetRawPtr();
    }
    // A unit cube centred on x along the x axis.
    tTestSpatialEntity* fCubeAt(f32 x, tEntity* parent = nullptr)
    {
        return fSpawnUnder(parent != nullptr ? parent : &mSceneGraph->fRootEntity(),
                           fBox(x - 0.5f, -0.5f, -0.5f, x + 0.5f, 0.5f, 0.5f));
    }
    static std::set<const tEntity*> fKeys(const tProximity::tEntitySet& set)
    {
        std::set<const tEntity*> keys;
        for (const auto& entry : set.fMap())
        {
            if (!entry.second.fIsNull())
            {
                keys.insert(entry.first);
            }
        }
        return keys;
    }
    tEntity& fRoot() { return mSceneGraph->fRootEntity(); }
};

constexpr u32 cColour = 2;

class tRecordingDebugGeometry final : public tDebugDraw
{
public:
    void fAddBox(const Math::tAabbf&, const Math::tVec4f& colour) override { fAdd('b', colour); }
    void fAddShapeRenderable(const Math::tObbf&, const Math::tVec4f& colour) override { fAdd('o', colour); }
    void fAddSphere(const Math::tSpheref&, const Math::tVec4f& colour) override { fAdd('s', colour); }
    void fAdd(char kind, const Math::tVec4f& colour)
    {
        mKinds += kind;
        mColour = colour;
    }
    std::string mKinds;
    Math::tVec4f mColour;
};
} // namespace

TEST_F(Proximity, ScheduleFollowsPeriodPhaseAndPause)
{
    tTestSpatialEntity* owner = fCubeAt(0);
    tProximity proximity;
    // Period 0: every update refreshes.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(proximity.fUpdate(0.016f, owner, nullptr));
    }
    proximity.fSetRefreshFrequency(-3.0f);
    EXPECT_EQ(proximity.fRefreshPeriod(), 0.0f);

    // 5 s from period 0: countdown 0, then a random fraction of 5 s, then 5 s.
    tRandom::fSeedObjectiveRand(1234);
    tRandom expected(1234);
    const f32 fraction = expected.fFloatZeroToOne() * 5.0f;
    proximity.fSetRefreshFrequency(5.0f);
    EXPECT_EQ(proximity.fRefreshCountdown(), 0.0f);
    EXPECT_TRUE(proximity.fUpdate(0.0f, owner, nullptr));
    EXPECT_FLOAT_EQ(proximity.fRefreshCountdown(), fraction);
    EXPECT_FALSE(proximity.fUpdate(fraction * 0.5f, owner, nullptr));
    EXPECT_TRUE(proximity.fUpdate(fraction, owner, nullptr));
    // The countdown ran out half of that step before its end: that half counts towards the
    // next 5 s.
    EXPECT_FLOAT_EQ(proximity.fRefreshCountdown(), 5.0f - fraction * 0.5f);

    // 10 s with 2 s of a 4 s period left: half the period is left, so 5 s.
    tProximity phased;
    phased.fSetRefreshFrequency(4.0f);
    phased.fRefresh(owner, nullptr);
    phased.fRefresh(owner, nullptr);
    ASSERT_EQ(phased.fRefreshCountdown(), 4.0f);
    EXPECT_FALSE(phased.fUpdate(2.0f, owner, nullptr));
    phased.fSetRefreshFrequency(10.0f);
    EXPECT_FLOAT_EQ(phased.fRefreshCountdown(), 5.0f);

    // Unpausing makes the next update refresh; unpausing an unpaused one changes nothing.
    phased.fPause(false);
    EXPECT_FLOAT_EQ(phased.fRefreshCountdown(), 5.0f);
    phased.fPause(true);
    EXPECT_FALSE(phased.fUpdate(100.0f, owner, nullptr));
    phased.fPause(false);
    EXPECT_TRUE(phased.fUpdate(0.0f, owner, nullptr));

    // Outside a scene graph nothing happens and the countdown stays due.
    tRefCounterPtr<tTestSpatialEntity> loose(new tTestSpatialEntity(fBox(0, 0, 0, 1, 1, 1)));
    tProximity outside;
    outside.fSetRefreshFrequency(5.0f);
    outside.fUpdate(1.0f, loose.fGetRawPtr(), nullptr);
    EXPECT_EQ(outside.fLastRefreshStamp(), 0u);
    EXPECT_EQ(outside.fRefreshCountdown(), -1.0f);
}

// Refreshes keep to game time at any frame step: after its random first interval a (under
// 0.5 s) a 0.5 s period refreshes at a, a + 0.5, ... up to 12 s, 24 times, give or take the one
// a step's rounding moves past the end; a step that does not divide the period (0.3 s, 0.07 s)
// does not stretch it. A step longer than the period refreshes once a frame (15 of 0.8 s).
TEST_F(Proximity, RefreshesKeepToGameTimeAtEveryStep)
{
    tTestSpatialEntity* owner = fCubeAt(0);
    const struct
    {
        f32 mStep;
        int mLeast;
        int mMost;
    } cases[] = {
        {1.0f / 20.0f, 23, 25}, {1.0f / 30.0f, 23, 25}, {1.0f / 120.0f, 23, 25},
        {0.3f, 23, 25},         {0.07f, 23, 25},        {0.8f, 15, 15},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.mStep);
        tRandom::fSeedObjectiveRand(99);
        tProximity proximity;
        proximity.fSetRefreshFrequency(0.5f);
        // The random first interval: from 0 on, every period after it.
        proximity.fRefresh(owner, nullptr);
        int refreshes = 0;
        const int frames = static_cast<int>(std::lround(12.0f / each.mStep));
        for (int frame = 0; frame < frames; ++frame)
        {
            refreshes += proximity.fUpdate(each.mStep, owner, nullptr) ? 1 : 0;
        }
        EXPECT_GE(refreshes, each.mLeast);
        EXPECT_LE(refreshes, each.mMost);
    }
}

TEST_F(Proximity, SharedBudgetGrantsOneRefreshPerCountingPeriod)
{
    tTestSpatialEntity* owner = fCubeAt(0);
    const tStringPtr name("ProximityTest_SharedBudget");
    std::vector<std::unique_ptr<tProximity>> proximities;
    for (int i = 0; i < 3; ++i)
    {
        // The second and third keep the first maximum.
        proximities.push_back(std::make_unique<tProximity>(name, i == 0 ? 1u : 5u));
        proximities.back()->mAllowDeferral = 1;
    }
    std::vector<int> refreshedInFrame(3, -1);
    for (int frame = 0; frame < 3; ++frame)
    {
        // Every owner cleans up at the start of its frame, then updates.
        for (int i = 0; i < 3; ++i)
        {
            proximities[i]->fPrune();
        }
        int refreshed = 0;
        for (int i = 0; i < 3; ++i)
        {
            if (refreshedInFrame[i] < 0 && proximities[i]->fUpdate(0.016f, owner, nullptr))
            {
                refreshedInFrame[i] = frame;
                ++refreshed;
            }
        }
        EXPECT_EQ(refreshed, 1) << "frame " << frame;
    }
    EXPECT_EQ(refreshedInFrame, (std::vector<int>{0, 1, 2}));

    // Without deferral the budget is not consulted.
    tProximity free(name, 1);
    EXPECT_TRUE(free.fUpdate(0.0f, owner, nullptr));
    EXPECT_TRUE(free.fUpdate(0.0f, owner, nullptr));
}

TEST_F(Proximity, OwnerAndItsDescendantsAreIgnoredUnlessItIsTheRoot)
{
    tTestSpatialEntity* owner = fCubeAt(0);
    tTestSpatialEntity* child = fCubeAt(0.5f, owner);
    tTestSpatialEntity* grandchild = fCubeAt(1.0f, child);
    tTestSpatialEntity* other = fCubeAt(2.0f);
    tTestSpatialEntity* far = fCubeAt(20.0f);

    tProximity proximity;
    proximity.fAddSphere(Math::tSpheref(Math::tVec3f(0, 0, 0), 3.0f));
    proximity.fRefresh(owner, nullptr);
    EXPECT_EQ(fKeys(proximity.fEntities()), (std::set<const tEntity*>{other}));

    // From the root (at the origin) everything in range is found, at most once each.
    proximity.fAddAabb(fBox(-3, -1, -1, 3, 1, 1));
    proximity.fRefresh(&fRoot(), nullptr);
    EXPECT_EQ(fKeys(proximity.fEntities()), (std::set<const tEntity*>{owner, child, grandchild, other}));
    EXPECT_EQ(proximity.fEntityCount(), 4u);
    (void)far;
}

TEST_F(Proximity, SetListSearchesOnlyListedSets)
{
    tTestSpatialEntity* inZero = fCubeAt(1.0f);
    tTestSpatialEntity* inTwo = fSpawnUnder(&fRoot(), fBox(0, 0, 0, 1, 1, 1));
    inTwo->fRemoveFromSpatialSets();
    inTwo->mSet = 2;
    inTwo->fAddToSpatialSets();

    tProximity proximity;
    proximity.fAddSphere(Math::tSpheref(Math::tVec3f(0, 0, 0), 4.0f));
    proximity.fRefresh(&fRoot(), nullptr);
    EXPECT_EQ(fKeys(proximity.fEntities()), (std::set<const tEntity*>{inZero, inTwo}));
    proximity.mSpatialSetIndices = {2, 2, 9};
    proximity.fRefresh(&fRoot(), nullptr);
    EXPECT_EQ(fKeys(proximity.fEntities()), (std::set<const tEntity*>{inTwo}));
}

TEST_F(Proximity, FiltersAndLogicEntities)
{
    // A unit with a logic and three child parts, a red and a blue loose part.
    tTestSpatialEntity* unit = fSpawnUnder(&fRoot(), fBox(40, 40, 40, 41, 41, 41));
    unit->fAcquireLogic(new tLogic());
    tTestSpatialEntity* parts[3] = {fCubeAt(1, unit), fCubeAt(2, unit), fCubeAt(3, unit)};
    tTestSpatialEntity* red = fCubeAt(-2);
    red->fSetEnumValue(cColour, 1);
    tTestSpatialEntity* blue = fCubeAt(-3);
    blue->fSetEnumValue(cColour, 2);

    tProximity proximity;
    proximity.fAddAabb(fBox(-4, -1, -1, 4, 1, 1));
    // A new group filters nothing.
    proximity.fRefresh(&fRoot(), nullptr);
    EXPECT_EQ(fKeys(proximity.fEntities()),
              (std::set<const tEntity*>{parts[0], parts[1], parts[2], red, blue}));

    // The filter's must-have list is not consulted.
    proximity.fFilter().fAddProperty(cColour, 1);
    proximity.fFilter().fAddMustHaveProperty(cColour, 2);
    proximity.fRefresh(&fRoot(), nullptr);
    EXPECT_EQ(fKeys(proximity.fEntities()), (std::set<const tEntity*>{red}));

    // A unit found through its three parts is entered once, as the entity with the logic;
    // parts without a logic on their chain are dropped.
    tProximity units;
    units.mFilterByLogicEnts = true;
    units.mTrackSightings = true;
    units.fAddAabb(fBox(-4, -1, -1, 4, 1, 1));
    units.fRefresh(&fRoot(), nullptr);
    EXPECT_EQ(fKeys(units.fEntities()), (std::set<const tEntity*>{unit}));
    EXPECT_EQ(units.fSightings().fCount(), 1u);

    // The logic filter's must-have list applies.
    units.fLogicFilter().fAddMustHaveProperty(cColour, 1);
    units.fRefresh(&fRoot(), nullptr);
    EXPECT_EQ(units.fEntityCount(), 0u);
    unit->fSetEnumValue(cColour, 1);
    units.fLogicFilter().fAddProperty(cColour, 1);
    units.fRefresh(&fRoot(), nullptr);
    EXPECT_EQ(fKeys(units.fEntities()), (std::set<const tEntity*>{unit}));
}

TEST_F(Proximity, TrackedSetsHoldOnlyTheLatestRefresh)
{
    tTestSpatialEntity* a = fCubeAt(1);
    tTestSpatialEntity* b = fCubeAt(2);
    tTestSpatialEntity* c = fCubeAt(3);
    tProximity proximity;
    proximity.mTrackNewEnts = true;
    proximity.fAddAabb(fBox(0, -1, -1, 2.2f, 1, 1));
    proximity.fRefresh(&fRoot(), nullptr);
    EXPECT_EQ(fKeys(proximity.fNewEntities()), (std::set<const tEntity*>{a, b}));

    // a leaves, c arrives; no clean-up between the two refreshes.
    proximity.fClearShapes();
    proximity.fAddAabb(fBox(1.8f, -1, -1, 4, 1, 1));
    proximity.fRefresh(&fRoot(), nullptr);
    EXPECT_EQ(fKeys(proximity.fEntities()), (std::set<const tEntity*>{b, c}));
    EXPECT_EQ(fKeys(proximity.fNewEntities()), (std::set<const tEntity*>{c}));
    EXPECT_EQ(fKeys(proximity.fPrevEntities()), (std::set<const tEntity*>{a, b}));

    // Again without a clean-up: still only what this refresh found.
    proximity.fRefresh(&fRoot(), nullptr);
    EXPECT_EQ(fKeys(proximity.fEntities()), (std::set<const tEntity*>{b, c}));
    EXPECT_TRUE(fKeys(proximity.fNewEntities()).empty());

    // The clean-up forgets who left; found twice in a row is never new.
    proximity.fPrune();
    EXPECT_TRUE(fKeys(proximity.fPrevEntities()).empty());
    proximity.fRefresh(&fRoot(), nullptr);
    EXPECT_TRUE(fKeys(proximity.fNewEntities()).empty());
    EXPECT_EQ(fKeys(proximity.fPrevEntities()), (std::set<const tEntity*>{b, c}));
}

TEST_F(Proximity, DeadEntitiesLeaveCountsIterationAndSightings)
{
    tTestSpatialEntity* a = fCubeAt(1);
    tRefCounterPtr<tTestSpatialEntity> b(fCubeAt(2));
    tProximity proximity;
    proximity.mTrackSightings = true;
    EXPECT_EQ(proximity.fTestEachEntity([](tEntity*) { return true; }), -1);

    proximity.fAddAabb(fBox(0, -1, -1, 3, 1, 1));
    proximity.fRefresh(&fRoot(), nullptr);
    const Time::tStamp first = proximity.fLastRefreshStamp();
    ASSERT_EQ(proximity.fEntityCount(), 2u);
    EXPECT_EQ(proximity.fTestEachEntity([](tEntity*) { return true; }), 0);
    EXPECT_EQ(proximity.fTestEachEntity([&](tEntity* e) { return e != a; }), 1);

    // The second refresh sees both; the third only a (b moved away).
    proximity.fRefresh(&fRoot(), nullptr);
    const Time::tStamp second = proximity.fLastRefreshStamp();
    b->fMoveTo(Math::tVec3f(30, 0, 0));
    mSceneGraph->fRefreshSpatialSets();
    proximity.fRefresh(&fRoot(), nullptr);
    const tProximitySighting* seen = proximity.fSightings().fFind(b.fGetRawPtr());
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->mFirstSeen, first);
    EXPECT_EQ(seen->mLastSeen, second);

    // a dies: the current set no longer counts it, iteration skips it, the clean-up drops
    // its sighting.
    a->fDeleteImmediate();
    EXPECT_EQ(proximity.fEntityCount(), 0u);
    EXPECT_EQ(proximity.fTestEachEntity([](tEntity*) { return false; }), -1);
    proximity.fPrune();
    EXPECT_EQ(proximity.fSightings().fCount(), 1u);
    proximity.fExpireSightings(0.0f, 1000.0f);
    EXPECT_EQ(proximity.fSightings().fCount(), 0u);
}

TEST_F(Proximity, DebugDrawingOfSearchedShapes)
{
    tRecordingDebugGeometry geometry;
    tDebugDraw::fSetInstance(&geometry);
    tProximity proximity;
    proximity.fAddAabb(fBox(0, 0, 0, 1, 1, 1));
    proximity.fAddSphere(Math::tSpheref(Math::tVec3f(0, 0, 0), 0.0f));
    proximity.fAddObb(Math::tObbf(Math::tVec3f(0, 0, 0), Math::tVec3f::cXAxis, Math::tVec3f::cYAxis,
                                  Math::tVec3f::cZAxis, Math::tVec3f(1, 1, 1)));
    proximity.fRefresh(&fRoot(), nullptr);
    EXPECT_EQ(geometry.mKinds, "");
    {
        const tScopedDevVar render("Debug_Proximity_Render", "true");
        proximity.fRefresh(&fRoot(), nullptr);
    }
    // The empty sphere is neither searched nor drawn by the refresh, but drawn on request.
    EXPECT_EQ(geometry.mKinds, "bo");
    proximity.fDebugRenderShapes(*mSceneGraph, Math::tMat3f::cIdentity);
    EXPECT_EQ(geometry.mKinds, "bobso");
    EXPECT_EQ(geometry.mColour, proximity.fDebugColor());
    EXPECT_EQ(geometry.mColour.w, 0.25f);
    tDebugDraw::fSetInstance(nullptr);
}

// Proximities refreshed on four threads, budgeted and unbudgeted, while the main thread keeps
// pruning and resetting the budgets: run under the thread sanitizer.
TEST_F(Proximity, RefreshesOnWorkersWhileMainThreadPrunes)
{
    std::vector<tTestSpatialEntity*> targets;
    for (int i = 0; i < 16; ++i)
    {
        targets.push_back(fCubeAt(static_cast<f32>(i) * 2.0f - 16.0f));
    }
    const tStringPtr name("ProximityTest_Workers");
    std::vector<std::unique_ptr<tProximity>> proximities;
    for (int i = 0; i < 8; ++i)
    {
        proximities.push_back(i % 2 == 0 ? std::make_unique<tProximity>(name, 3u)
                                         : std::make_unique<tProximity>());
        proximities.back()->mAllowDeferral = 1;
        proximities.back()->mTrackNewEnts = true;
        proximities.back()->mTrackSightings = true;
        proximities.back()->fAddSphere(Math::tSpheref(Math::tVec3f(0, 0, 0), 10.0f));
    }
    tProximity mainThread(name, 3u);
    mainThread.mAllowDeferral = 1;
    mainThread.fAddAabb(fBox(-20, -1, -1, 20, 1, 1));

    // Each worker updates its two proximities until both refreshed 20 times; the budgeted one
    // gets its turns only as the main thread's clean-ups start new counting periods.
    std::atomic<int> finished{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
    {
        workers.emplace_back(
            [&, w]
            {
                int counts[2] = {0, 0};
                while (counts[0] < 20 || counts[1] < 20)
                {
                    for (int k = 0; k < 2; ++k)
                    {
                        counts[k] += proximities[w * 2 + k]->fUpdate(0.016f, &fRoot(), nullptr) ? 1 : 0;
                    }
                    std::this_thread::yield();
                }
                ++finished;
            });
    }
    while (finished.load() < 4)
    {
        mainThread.fUpdate(0.016f, &fRoot(), nullptr);
        mainThread.fPrune();
        std::this_thread::yield();
    }
    for (std::thread& worker : workers)
    {
        worker.join();
    }
    // The cubes at -10, -8, ..., 10 lie within 10.5 of the centre.
    for (const auto& proximity : proximities)
    {
        EXPECT_EQ(proximity->fEntityCount(), 11u);
    }
}
} // namespace Ekr

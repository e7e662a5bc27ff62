/*
 * Tests a character that a unit's logic steps over boxes and spheres: standing, falling,
 * launching, skipped probes, step climbing and collision push-out. The fixture's tests drive the
 * character by hand and read its flags, position and velocity after each call, once with the query
 * cache and once without; the threaded test lets the scene graph's tick call the logic instead.
 * The ray sets and dev variables are global, so they are reset at the end of the tests that change
 * them.
 */
#include "engine/scene/shapes/tCharacter.hpp"

#include "engine/math/tRandom.hpp"
#include "engine/scene/shapes/CharacterDevVars.hpp"
#include "engine/scene/shapes/tBoxEntity.hpp"
#include "engine/scene/shapes/tCharacterStepQuery.hpp"
#include "engine/scene/shapes/tSphereEntity.hpp"
#include "engine/scene/world/tEntityQueryFilter.hpp"
#include "engine/scene/world/tSceneGraph.hpp"

#include <gtest/gtest.h>

#include <atomic>

namespace Ekr
{
namespace
{
using Math::tVec3f;
using Physics::tCharacter;
using Physics::tStandard;

constexpr u32 cGround = 1;
constexpr f32 cDt = 1.f / 30.f;

Math::tAabbf fBox(f32 x0, f32 y0, f32 z0, f32 x1, f32 y1, f32 z1)
{
    return Math::tAabbf(tVec3f(x0, y0, z0), tVec3f(x1, y1, z1));
}

Math::tMat3f fAt(const tVec3f& position)
{
    Math::tMat3f matrix = Math::tMat3f::cIdentity;
    matrix.fSetTranslation(position);
    return matrix;
}

// A unit's logic: the entity it rides on and the character it steps.
class tWalker : public tLogic
{
public:
    // Half of a frame's circle: the entity's matrix goes into the character here, and fThinkST
    // writes the character's position back to the entity. Setting the transform is also what makes
    // the update run at all.
    void fPhysicsMT(f32 dt) override
    {
        tEntity* entity = fOwnerEntity();
        mCharacter.fSetTransform(entity->fGetMatrix());
        mCharacter.fUpdate(*this, dt, mSweep);
        mUpdates.fetch_add(1, std::memory_order_relaxed);
    }
    void fCoRenderMT(f32 dt) override { mCharacter.fLookAhead(*this, dt); }
    void fThinkST(f32 dt) override
    {
        mCharacter.fPurgeCache(*this, dt);
        fOwnerEntity()->fMoveTo(mCharacter.fPosition() + tVec3f(0.f, 0.f, 0.02f));
    }

    tCharacter mCharacter;
    bool mSweep = false;
    std::atomic<u32> mUpdates{0};
};

class Characters : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        mCached = CharacterDevVars::gUseCachedQuery.mValue;
        CharacterDevVars::gUseCachedQuery.mValue = GetParam();
        // Ray queries get the shapes' set alone; the walk of the spatial sets skips a negative
        // index.
        tEntityQueryFilter::fSetRaySets(tShapeEntity::fShapeSpatialSetIndex(), -1, -1);
        mSceneGraph = tRefCounterPtr<tSceneGraph>(new tSceneGraph());
    }
    void TearDown() override
    {
        mSceneGraph->fClear();
        tEntityQueryFilter::fSetRaySets(-1, -1, -1);
        CharacterDevVars::gUseCachedQuery.mValue = mCached;
    }

    tBoxEntity* fGround(const Math::tAabbf& box, u32 tags = cGround)
    {
        auto* entity = new tBoxEntity(box, false);
        entity->fAddGameTags(tags);
        entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        return entity;
    }

    // A unit of height 2 whose feet are at the position; its entity carries no ground tag.
    tWalker* fUnit(const tVec3f& feet, tEntity* body = nullptr)
    {
        tEntity* entity = body != nullptr ? body : new tEntity();
        entity->fMoveTo(feet);
        if (body == nullptr)
        {
            entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        }
        auto* walker = new tWalker();
        entity->fAcquireLogic(walker);
        walker->mCharacter.fSetup(cGround, 8, 2.f, 101, 7);
        return walker;
    }

    // Hands the unit its moved feet and runs one update.
    void fStep(tWalker& unit, const tVec3f& feet, bool sweep = false, f32 dt = cDt)
    {
        // Both are moved so that entity and character start the update at the same feet. Without
        // fSetTransform the update would leave the character as it is.
        unit.fOwnerEntity()->fMoveTo(feet);
        unit.mCharacter.fSetTransform(fAt(feet));
        unit.mCharacter.fUpdate(unit, dt, sweep);
    }

    bool mCached = true;
    tRefCounterPtr<tSceneGraph> mSceneGraph;
};

TEST_P(Characters, StandOnFlatGroundAndIgnoreUpdatesWithoutATransform)
{
    tBoxEntity* floor = fGround(fBox(-50, -1, -50, 50, 0, 50));
    tWalker& unit = *fUnit(tVec3f(0.f));
    tCharacter& c = unit.mCharacter;
    EXPECT_EQ(c.mRayTop, 1.5f);
    EXPECT_EQ(c.mRayDown, -1.5f);
    EXPECT_EQ(c.mRayExtra, -0.5f);
    for (int i = 0; i < 3; ++i)
    {
        fStep(unit, tVec3f(1.f, 0.f, 2.f));
        EXPECT_EQ(c.fPosition(), tVec3f(1.f, 0.f, 2.f));
        EXPECT_EQ(c.mVelocity, tVec3f(0.f));
        EXPECT_EQ(c.mFlags, 0u);
        EXPECT_EQ(c.fGroundEntity(), floor);
        EXPECT_EQ(c.mGroundNormal, tVec3f(0, 1, 0));
    }
    // Within reach below the feet the unit steps down onto the ground.
    fStep(unit, tVec3f(1.f, 0.4f, 2.f));
    EXPECT_NEAR(c.fPosition().y, 0.f, 1e-5f);
    // Without a new transform nothing changes.
    c.mTransform.fSetTranslation(tVec3f(5.f, 9.f, 5.f));
    // Writing mTransform directly does not mark it as new, so the update neither probes for ground
    // nor lets the unit fall from 9.
    c.fUpdate(unit, cDt, false);
    EXPECT_EQ(c.fPosition(), tVec3f(5.f, 9.f, 5.f));
    EXPECT_EQ(c.mFlags, 0u);
    // A disabled character stays where its owner puts it.
    c.fSetFlag(tStandard::STANDARD_PHYSICS_DISABLE);
    fStep(unit, tVec3f(0.f, 3.f, 0.f));
    EXPECT_EQ(c.fPosition(), tVec3f(0.f, 3.f, 0.f));
    // An update that runs clears this flag, as the zero flags above show; a disabled character
    // keeps it set.
    EXPECT_TRUE(c.fTestFlag(tStandard::STANDARD_PHYSICS_TRANSFORM_SET));
}

TEST_P(Characters, WalkingOffALedgeFallsAndLands)
{
    fGround(fBox(-50, -1, -50, 0, 0, 50));
    fGround(fBox(-50, -6, -50, 50, -5, 50));
    tWalker& unit = *fUnit(tVec3f(-1.f, 0.f, 0.f));
    tCharacter& c = unit.mCharacter;
    fStep(unit, tVec3f(-1.f, 0.f, 0.f));
    EXPECT_EQ(c.mFlags, 0u);

    // At x = 1 the upper floor has ended and the next surface is 5 below, past the reach of 0.5.
    // The unit already moves in the update that starts the fall: the velocity becomes -10.5 / 30 =
    // -0.35 first, and the position then uses it, -0.35 / 30 ≈ -0.0117.
    fStep(unit, tVec3f(1.f, 0.f, 0.f));
    EXPECT_TRUE(c.fTestFlag(tStandard::STANDARD_PHYSICS_STARTED_FALLING));
    EXPECT_TRUE(c.fTestFlag(tStandard::STANDARD_PHYSICS_FALLING));
    EXPECT_EQ(c.mFallTime, 0.f);
    EXPECT_EQ(c.mFallStart, tVec3f(1.f, 0.f, 0.f));
    EXPECT_FLOAT_EQ(c.mVelocity.y, -10.5f * cDt);
    EXPECT_FLOAT_EQ(c.fPosition().y, -10.5f * cDt * cDt);
    EXPECT_EQ(c.fGroundEntity(), nullptr);
    EXPECT_EQ(c.mGroundNormal, tVec3f(0.f));

    u32 falls = 0;
    // Each update goes on from where the last one left the unit. At this acceleration the drop
    // after n updates is about 0.0117 · n(n + 1) / 2, which passes 5 at n = 29, so the limit of
    // 100 only ends a fall that never lands.
    while (c.fTestFlag(tStandard::STANDARD_PHYSICS_FALLING) && falls < 100)
    {
        fStep(unit, c.fPosition());
        EXPECT_FALSE(c.fTestFlag(tStandard::STANDARD_PHYSICS_STARTED_FALLING));
        ++falls;
    }
    EXPECT_TRUE(c.fTestFlag(tStandard::STANDARD_PHYSICS_LANDED));
    EXPECT_NEAR(c.fPosition().y, -5.f, 1e-5f);
    // The update that started the fall left the time at 0 and the landing one adds none, so falls
    // - 1 updates count.
    EXPECT_NEAR(c.mFallTime, (falls - 1) * cDt, 1e-5f);
    fStep(unit, c.fPosition());
    EXPECT_EQ(c.mFlags, 0u);
}

TEST_P(Characters, ALaunchFliesUntilTheGroundCheckDelayRunsOut)
{
    fGround(fBox(-50, -1, -50, 50, 0, 50));
    tWalker& unit = *fUnit(tVec3f(0.f));
    tCharacter& c = unit.mCharacter;
    fStep(unit, tVec3f(0.f));
    c.mPendingVelocity = tVec3f(1.f, 0.f, 0.f);
    c.fSetFlag(tStandard::STANDARD_PHYSICS_PENDING_VELOCITY);
    c.mGroundCheckDelay = 0.1f;
    fStep(unit, tVec3f(0.f));
    EXPECT_TRUE(c.fTestFlag(tStandard::STANDARD_PHYSICS_STARTED_FALLING));
    EXPECT_FALSE(c.fTestFlag(tStandard::STANDARD_PHYSICS_PENDING_VELOCITY));
    // The launching update uses up none of the delay; it gives the unit the pending velocity plus
    // one step of gravity.
    EXPECT_EQ(c.mGroundCheckDelay, 0.1f);
    EXPECT_EQ(c.mVelocity, tVec3f(1.f, -10.5f * cDt, 0.f));
    u32 delayed = 0;
    while (c.mGroundCheckDelay > 0.f)
    {
        fStep(unit, c.fPosition());
        EXPECT_TRUE(c.fTestFlag(tStandard::STANDARD_PHYSICS_FALLING));
        ++delayed;
    }
    // 0.1 is three steps of 1 / 30, but rounding may leave a tiny rest that takes a fourth, hence
    // only a lower bound.
    EXPECT_GE(delayed, 3u);
    // The unit sank below the ground top while it could not land; the next probe catches it.
    fStep(unit, c.fPosition());
    // After the launch and three delayed updates the feet are at about -0.0117 · 10 = -0.117;
    // landing lifts them back to 0.
    EXPECT_TRUE(c.fTestFlag(tStandard::STANDARD_PHYSICS_LANDED));
    EXPECT_NEAR(c.fPosition().y, 0.f, 1e-5f);
}

TEST_P(Characters, SkippedFramesKeepTheOwnersPosition)
{
    fGround(fBox(-50, -1, -50, 50, 0, 50));
    CharacterDevVars::gSkipFrames.mValue = 2;
    tWalker& unit = *fUnit(tVec3f(0.f));
    tCharacter& c = unit.mCharacter;
    // The counter starts full: the first two updates skip as well. After each probe, two
    // grounded updates keep the height the owner gave and report up and no ground entity.
    struct tFrame
    {
        f32 mGiven;
        f32 mKept;
    };
    // The given heights are all within reach of the ground and none is 0, so a kept height of 0
    // marks an update that probed: the third and the sixth.
    const tFrame frames[] = {{0.3f, 0.3f}, {0.3f, 0.3f}, {0.2f, 0.f},
                             {0.2f, 0.2f}, {0.1f, 0.1f}, {0.1f, 0.f}};
    for (const tFrame& frame : frames)
    {
        fStep(unit, tVec3f(0.f, frame.mGiven, 0.f));
        EXPECT_NEAR(c.fPosition().y, frame.mKept, 1e-5f) << frame.mGiven;
        EXPECT_EQ(c.mGroundNormal, tVec3f(0, 1, 0));
        EXPECT_EQ(c.fGroundEntity() == nullptr, frame.mKept != 0.f);
    }
    // TearDown restores only the cache switch, so this variable is reset here.
    CharacterDevVars::gSkipFrames.mValue = 0;
}

TEST_P(Characters, TheStepSweepClimbsStepsAndIgnoresLedges)
{
    struct tCase
    {
        const char* mWhat;
        Math::tAabbf mBlock;
        bool mFloor;
        bool mGrounded;
        f32 mHeight;
    };
    // The limits up and down lie between 0.4 and 0.6. The ledge is passed over because the floor
    // follows below it, while the ceiling is the only hit, so its top at 11 is taken although it
    // is far above a step. mHeight is not compared where mGrounded is false.
    const tCase cases[] = {
        {"a step of 0.4 is climbed", fBox(-1, -1, -1, 1, 0.4f, 1), true, true, 0.4f},
        {"a ledge of 0.6 is ignored for the floor", fBox(-1, 0.5f, -1, 1, 0.6f, 1), true, true, 0.f},
        {"a floor 0.6 below is out of reach", fBox(-50, -1, -50, 50, -0.6f, 50), false, false, 0.f},
        {"a floor 0.4 below is stepped down onto", fBox(-50, -1, -50, 50, -0.4f, 50), false, true, -0.4f},
        {"a ceiling 10 above is stood on", fBox(-1, 10, -1, 1, 11, 1), false, true, 11.f},
    };
    for (const tCase& c : cases)
    {
        // The cache gathers only what lies within 3 above the feet.
        if (GetParam() && c.mBlock.mMin.y > 3.f)
        {
            continue;
        }
        mSceneGraph->fClear();
        if (c.mFloor)
        {
            fGround(fBox(-50, -1, -50, 50, 0, 50));
        }
        fGround(c.mBlock);
        tWalker& unit = *fUnit(tVec3f(0.f));
        fStep(unit, tVec3f(0.f), true);
        EXPECT_EQ(!unit.mCharacter.fTestFlag(tStandard::STANDARD_PHYSICS_FALLING), c.mGrounded) << c.mWhat;
        if (c.mGrounded)
        {
            EXPECT_NEAR(unit.mCharacter.fPosition().y, c.mHeight, 1e-5f) << c.mWhat;
        }
    }
}

TEST_P(Characters, TheUnitsOwnEntityIsNeverGround)
{
    for (bool sweep : {false, true})
    {
        mSceneGraph->fClear();
        // Both boxes carry the ground tag and have their tops within reach, at 0 and -0.2. The
        // unit rides on the first and the second is its child, so a fall shows that the entity and
        // what hangs below it are both left out.
        tBoxEntity* body = fGround(fBox(-1, -1, -1, 1, 0, 1));
        auto* child = new tBoxEntity(fBox(-1, -2, -1, 1, -0.2f, 1), false);
        child->fAddGameTags(cGround);
        child->fAttachAndSpawn(body);
        tWalker& unit = *fUnit(tVec3f(0.f), body);
        fStep(unit, tVec3f(0.f), sweep);
        EXPECT_TRUE(unit.mCharacter.fTestFlag(tStandard::STANDARD_PHYSICS_FALLING)) << sweep;
    }
}

TEST_P(Characters, CollisionStepsPushOutButNeverDown)
{
    tBoxEntity* roof = fGround(fBox(-2, 1.5f, -2, 2, 3, 2), 0);
    tBoxEntity* wall = fGround(fBox(0.8f, -1, -2, 3, 3, 2), 0);
    tWalker& unit = *fUnit(tVec3f(0.f));
    tCharacter& c = unit.mCharacter;
    tGrowableArray<tEntity*> candidates;
    candidates.fPushBack(roof);
    // The sphere spans y from 0 to 2 and so reaches 0.5 into the roof, whose underside would push
    // it down; that push is dropped and the unit stays.
    const Math::tSpheref at(tVec3f(0, 1, 0), 1.f);
    c.mTransform = fAt(tVec3f(0.f));
    c.fResolveCollisions(unit, cDt, at, at, candidates);
    EXPECT_EQ(c.fPosition(), tVec3f(0.f));

    candidates.fPushBack(wall);
    c.fResolveCollisions(unit, cDt, at, at, candidates);
    // The sphere reaches x = 1 and the wall begins at 0.8, so the unit is pushed back by 0.2.
    EXPECT_NEAR(c.fPosition().x, -0.2f, 1e-4f);
    EXPECT_EQ(c.fPosition().y, 0.f);

    // A move into the wall goes back to the first step that touches it.
    c.mTransform = fAt(tVec3f(0.f));
    candidates.fSetCount(0);
    candidates.fPushBack(wall);
    // The centre travels from x = -3 to 0. Wherever the sphere first enters the wall, the push
    // ends with its centre at 0.8 - 1 = -0.2.
    const Math::tSpheref from(tVec3f(-3, 1, 0), 1.f);
    c.fResolveCollisions(unit, cDt, at, from, candidates);
    EXPECT_NEAR(c.fPosition().x, -0.2f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(CachedAndSpatialSets, Characters, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info)
                         { return info.param ? "Cached" : "SpatialSets"; });

// Among random boxes and spheres in the band the cache's box covers, the cache and the walk of
// the spatial sets pick the same hit for every feet position.
TEST(CharacterStepSweep, CacheAndSpatialSetsPickTheSame)
{
    tEntityQueryFilter::fSetRaySets(tShapeEntity::fShapeSpatialSetIndex(), -1, -1);
    tRefCounterPtr<tSceneGraph> sceneGraph(new tSceneGraph());
    tRandom random(20261218u);
    const auto fIn = [&](f32 lo, f32 hi) { return lo + (hi - lo) * random.fFloatZeroToOne(); };
    for (u32 i = 0; i < 300; ++i)
    {
        // Centres up to 2.5 with half heights up to 0.5 keep the shapes within 3 above the feet,
        // which is as high as the cache gathers.
        const tVec3f at(fIn(-10, 10), fIn(-3, 2.5f), fIn(-10, 10));
        tShapeEntity* shape;
        if (i % 3 == 0)
        {
            shape = new tSphereEntity(Math::tSpheref(at, fIn(0.1f, 0.5f)), false);
        }
        else
        {
            const tVec3f half(fIn(0.1f, 0.5f), fIn(0.05f, 0.5f), fIn(0.1f, 0.5f));
            shape = new tBoxEntity(Math::tAabbf(at - half, at + half), false);
        }
        shape->fAddGameTags(cGround);
        shape->fAttachAndSpawn(&sceneGraph->fRootEntity());
    }
    tEntity* feet = new tEntity();
    feet->fAttachAndSpawn(&sceneGraph->fRootEntity());
    auto* walker = new tWalker();
    feet->fAcquireLogic(walker);
    walker->mCharacter.fSetup(cGround, 0, 2.f, 101, 7);
    u32 picked = 0;
    for (u32 round = 0; round < 200; ++round)
    {
        const tVec3f position(fIn(-10, 10), 0.f, fIn(-10, 10));
        feet->fMoveTo(position);
        // This scene graph never ticks, so the spatial sets and the cache are brought up to date
        // by hand before either is queried.
        sceneGraph->fRefreshSpatialSets();
        tCachedProximity& cache = const_cast<tCachedProximity&>(walker->mCharacter.fQueryCache());
        cache.fRequery(*walker, tCachedProximity::fHeadingFrame(feet->fGetMatrix(), tVec3f(0.f)));
        for (bool falling : {false, true})
        {
            const f32 step = falling ? 1.75f : 0.5f;
            tCharacterStepQuery cached(feet, position, step, cGround, -0.5f, 101, 7);
            cached.fCachedStepSweep(cache);
            tCharacterStepQuery walked(feet, position, step, cGround, -0.5f, 101, 7);
            walked.fSweepSpatialSets(*sceneGraph);
            const tCharacterHit* a = cached.fPickStepHit();
            const tCharacterHit* b = walked.fPickStepHit();
            // An assertion that leaves the test, because b is read below whenever a is not null.
            ASSERT_EQ(a == nullptr, b == nullptr) << round;
            if (a != nullptr)
            {
                EXPECT_EQ(a->mEntity, b->mEntity) << round;
                // Exact equality is fair: both queries cast the same ray at the same entity, and
                // sorting removes the difference in collecting order.
                EXPECT_EQ(a->mFraction, b->mFraction) << round;
                ++picked;
            }
        }
    }
    // Without this the test would also pass if both paths found nothing in all 400 comparisons.
    EXPECT_GT(picked, 20u);
    sceneGraph->fClear();
    tEntityQueryFilter::fSetRaySets(-1, -1, -1);
}

// Many characters update at once on the run-list workers, each with its own cache.
TEST(CharacterThreads, SixtyFourCharactersUpdateOnFourWorkers)
{
    tEntityQueryFilter::fSetRaySets(tShapeEntity::fShapeSpatialSetIndex(), -1, -1);
    tRefCounterPtr<tSceneGraph> sceneGraph(new tSceneGraph(new tLogicThreadPool(4)));
    auto* floor = new tBoxEntity(fBox(-100, -1, -100, 100, 0, 100), false);
    floor->fAddGameTags(cGround);
    floor->fAttachAndSpawn(&sceneGraph->fRootEntity());
    for (u32 i = 0; i < 16; ++i)
    {
        // Each step is 2 wide and 0.3 high, with a gap of 3 to the next. The units stand 1.25
        // apart, so of four in a row one is on a step's edge, one on the step and two on the floor
        // beside it.
        auto* step = new tBoxEntity(fBox(-40.f + 5.f * i, -1, -40, -38.f + 5.f * i, 0.3f, 40), false);
        step->fAddGameTags(cGround);
        step->fAttachAndSpawn(&sceneGraph->fRootEntity());
    }
    std::vector<tWalker*> walkers;
    for (u32 i = 0; i < 64; ++i)
    {
        auto* entity = new tEntity();
        entity->fMoveTo(tVec3f(-40.f + 1.25f * i, 0.f, -5.f + 0.1f * i));
        entity->fAttachAndSpawn(&sceneGraph->fRootEntity());
        auto* walker = new tWalker();
        walker->mSweep = (i & 1) != 0;
        entity->fAcquireLogic(walker);
        walker->mCharacter.fSetup(cGround, 8, 2.f, 101, 7);
        const u32 lists[] = {cRunListPhysicsMT, cRunListThinkST, cRunListCoRenderMT};
        walker->fRunListsInsert(lists, 3);
        walkers.push_back(walker);
    }
    for (u32 frame = 0; frame < 20; ++frame)
    {
        sceneGraph->fTick(cDt);
    }
    for (tWalker* walker : walkers)
    {
        // Of the 20 ticks, one may pass without an update.
        EXPECT_GE(walker->mUpdates.load(), 19u);
        // A unit walks 0.02 along z per tick, so it ends at about 1.7 at most, while floor and
        // steps reach at least to 40: it has ground under it all the way.
        EXPECT_FALSE(walker->mCharacter.fTestFlag(tStandard::STANDARD_PHYSICS_FALLING));
        EXPECT_GE(walker->mCharacter.fPosition().y, 0.f);
    }
    sceneGraph->fClear();
    tEntityQueryFilter::fSetRaySets(-1, -1, -1);
}
} // namespace
} // namespace Ekr

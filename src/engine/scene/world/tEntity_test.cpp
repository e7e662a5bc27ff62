/*
 * Exercises entities through small trees built by hand: child and logic handling, skeleton passes,
 * names, tags and enum values, placement and combined boxes, and state masks on stateable
 * entities. Helper logics and entities record the calls they get, so a test can compare the order
 * or number of calls as well as the final state. Many tests run in stages on one tree, so a later
 * expectation relies on the moves and removals before it. One placement test also reads a matrix
 * from four threads at once.
 */
#include "engine/scene/world/tEntity.hpp"

#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/scene/world/tAnimatable.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/scene/world/tSceneTestLogics_test.hpp"
#include "engine/scene/world/tSpatialTestEntity_test.hpp"
#include "engine/scene/world/tStateableEntity.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace Ekr
{
namespace
{
using Math::tMat3f;
using Math::tVec3f;
using SceneTest::tCallLog;
using SceneTest::tCountingEntity;
using SceneTest::tRecordingLogic;
using SceneTest::tStubSkeleton;

tRefCounterPtr<tEntity> fNamed(const char* name)
{
    tRefCounterPtr<tEntity> entity(new tEntity());
    entity->fSetName(tStringPtr(name));
    return entity;
}

// ---- Tree and logics ----

TEST(EntityTree, OnlyTheLastChildLeavingCallsOnEmptyNest)
{
    tRefCounterPtr<tCountingEntity> parent(new tCountingEntity());
    tRefCounterPtr<tCountingEntity> other(new tCountingEntity());
    tRefCounterPtr<tEntity> a = fNamed("a"), b = fNamed("b"), c = fNamed("c");
    for (tEntity* child : {a.fGetRawPtr(), b.fGetRawPtr(), c.fGetRawPtr()})
    {
        parent->fAddChild(child);
    }
    const tRefCounterPtr<tEntity> grandchild = fNamed("d");
    a->fAddChild(grandchild.fGetRawPtr());
    EXPECT_EQ(parent->fDescendantCount(), 4u);
    EXPECT_EQ(a->fDescendantCount(), 1u);
    EXPECT_EQ(grandchild->fDescendantCount(), 0u);
    // Takes grandchild d along with a, so the count drops from 4 to 2, leaving b and c.
    parent->fRemoveChild(a.fGetRawPtr());
    EXPECT_EQ(parent->fDescendantCount(), 2u);
    // The former third child takes the first place.
    EXPECT_EQ(parent->fChild(0), c.fGetRawPtr());
    EXPECT_EQ(a->fParent(), nullptr);
    // Adding b to another parent also takes it from its present one. Parent still has c, so no
    // empty nest is reported yet.
    other->fAddChild(b.fGetRawPtr());
    EXPECT_EQ(b->fParent(), other.fGetRawPtr());
    EXPECT_EQ(parent->mEmptyNests, 0u);
    parent->fRemoveChild(c.fGetRawPtr());
    EXPECT_EQ(parent->mEmptyNests, 1u);
    EXPECT_TRUE(b->fHasAncestor(other.fGetRawPtr()));
    EXPECT_TRUE(other->fHasDescendant(b.fGetRawPtr()));
    EXPECT_FALSE(parent->fHasDescendant(b.fGetRawPtr()));
}

// Gives a fixed answer and counts the events offered to it, which shows where an event stopped.
class tEventLogic : public tLogic
{
public:
    explicit tEventLogic(bool answer) : mAnswer(answer) {}
    bool fHandleLogicEvent(const tLogicEvent&) override
    {
        ++mOffered;
        return mAnswer;
    }
    bool mAnswer;
    u32 mOffered = 0;
};

TEST(EntityTree, EventsGoToTheLogicThenTheExtraLogicsUntilOneHandlesThem)
{
    tRefCounterPtr<tEntity> entity(new tEntity());
    const tLogicEvent event{7};
    // With no logic attached there is nobody to handle the event, so the answer is false.
    EXPECT_FALSE(entity->fHandleLogicEvent(event));
    tRefCounterPtr<tEventLogic> no(new tEventLogic(false)), yes(new tEventLogic(true)),
        late(new tEventLogic(true));
    entity->fAcquireLogic(no.fGetRawPtr());
    entity->fAddExtraLogic(yes.fGetRawPtr());
    entity->fAddExtraLogic(late.fGetRawPtr());
    // The main logic declines, the first extra logic accepts, and the second extra logic is never
    // asked.
    EXPECT_TRUE(entity->fHandleLogicEvent(event));
    EXPECT_EQ(no->mOffered, 1u);
    EXPECT_EQ(late->mOffered, 0u);
    EXPECT_EQ(entity->fFirstAncestorWithLogic(), entity.fGetRawPtr());
    EXPECT_EQ(no->fOwnerEntity(), entity.fGetRawPtr());
}

TEST(EntityTree, ReplacingALogicInASceneGraphDeletesTheOldBeforeTheNewSpawns)
{
    tRefCounterPtr<tSceneGraph> sceneGraph(new tSceneGraph(new tLogicThreadPool(0)));
    tCallLog log;
    tRefCounterPtr<tEntity> entity(new tEntity());
    // The entity joins the scene graph before it gets a logic, so each logic spawns as soon as it
    // is acquired.
    sceneGraph->fRootEntity().fAddChild(entity.fGetRawPtr());
    tRefCounterPtr<tRecordingLogic> first(new tRecordingLogic("first", &log));
    tRefCounterPtr<tRecordingLogic> second(new tRecordingLogic("second", &log));
    entity->fAcquireLogic(first.fGetRawPtr());
    const s32 firstId = first->fLogicId();
    entity->fAcquireLogic(second.fGetRawPtr());
    EXPECT_EQ(log.fTake(), (std::vector<std::string>{"first.spawn", "first.delete", "second.spawn"}));
    // The id is taken from the scene graph at spawn, so the logic that spawned later has the
    // greater one.
    EXPECT_GT(second->fLogicId(), firstId);
    EXPECT_EQ(first->fOwnerEntity(), nullptr);
    EXPECT_EQ(second->fSceneGraph(), sceneGraph.fGetRawPtr());
    // Detached, the subtree and its logics leave the scene graph.
    sceneGraph->fRootEntity().fRemoveChild(entity.fGetRawPtr());
    entity->fRemoveFromSceneGraph();
    EXPECT_EQ(entity->fSceneGraph(), nullptr);
    EXPECT_EQ(second->fLogicId(), -1);
}

// ---- Names, tags, enum values ----

TEST(EntityTree, ASkeletonPassStopsAtASubtreeBoundToAnotherSkeleton)
{
    // Records each skeleton that the parent's pass hands down; a skeleton missing from the record
    // means the pass stopped above this child.
    struct tRecordingChild : tEntity
    {
        tAnimatable* fBindToSkeleton(tSceneSkeleton* skeleton) override
        {
            mSeen.push_back(skeleton);
            return nullptr;
        }
        std::vector<tSceneSkeleton*> mSeen;
    };
    // Gives its entity an animatable, whose skeleton decides whether a pass may go on below it.
    struct tAnimatedLogic : tLogic
    {
        tAnimatable* fAnimatable() override { return &mAnimatable; }
        tAnimatable mAnimatable;
    };
    const tRefCounterPtr<tStubSkeleton> xSkeleton(new tStubSkeleton()), ySkeleton(new tStubSkeleton());
    tSceneSkeleton* const x = xSkeleton.fGetRawPtr();
    tSceneSkeleton* const y = ySkeleton.fGetRawPtr();

    tRefCounterPtr<tEntity> parent(new tEntity());
    tRefCounterPtr<tRecordingChild> child(new tRecordingChild());
    parent->fAddChild(child.fGetRawPtr());
    // The parent has no animatable yet, so nothing can stop the pass and the child records x.
    parent->fBindToSkeleton(x);
    tRefCounterPtr<tAnimatedLogic> logic(new tAnimatedLogic());
    parent->fAcquireLogic(logic.fGetRawPtr());
    parent->fBindToSkeleton(y) /* animatable, bound to none */;
    // From here the parent is bound to x. The next pass, for x, matches and reaches the child; the
    // one for y does not. With the two earlier passes the child has seen x, y, x.
    logic->mAnimatable.fSetSkeleton(x);
    parent->fBindToSkeleton(x);
    parent->fBindToSkeleton(y);
    EXPECT_EQ(child->mSeen, (std::vector<tSceneSkeleton*>{x, y, x})) << "y stops at a subtree bound to x";
}

TEST(EntityNames, SubNamesAndSearchesByName)
{
    struct tCase
    {
        const char* mName;
        const char* mSubName;
    };
    // The sub-name is the text after the colon. It is empty when there is no colon, and an empty
    // part before the colon does not matter.
    for (const tCase& c :
         {tCase{"tower:top", "top"}, tCase{"tower", ""}, tCase{":top", "top"}, tCase{"", ""}})
    {
        EXPECT_EQ(fNamed(c.mName)->fGetSubName(), c.mSubName) << c.mName;
    }
    EXPECT_EQ(tEntity().fGetSubName(), "");

    tRefCounterPtr<tEntity> root = fNamed("root"), a = fNamed("x"), b = fNamed("b"), deep = fNamed("x");
    // The tree becomes root with children b and then a, and deep below b. Both a and deep are
    // named x, which lets the searches below show their order.
    root->fAddChild(b.fGetRawPtr());
    b->fAddChild(deep.fGetRawPtr());
    const tStringPtr x("x");
    // Without recursion only direct children are looked at, and b does not match.
    EXPECT_EQ(root->fFirstChildWithName(x, false), nullptr);
    EXPECT_EQ(root->fFirstChildWithName(x, true), deep.fGetRawPtr());
    root->fAddChild(a.fGetRawPtr());
    // The direct child a wins over deep, although deep sits below the earlier sibling b: a level
    // is searched before the search goes deeper.
    EXPECT_EQ(root->fFirstChildWithName(x, true), a.fGetRawPtr());
    tGrowableArray<tEntity*> found;
    found.fPushBack(root.fGetRawPtr()); // the result only grows
    root->fAllChildrenWithName(x, found, true);
    ASSERT_EQ(found.fCount(), 3u);
    EXPECT_EQ(found[1], a.fGetRawPtr());
    EXPECT_EQ(found[2], deep.fGetRawPtr());
    std::vector<tEntity*> visited;
    // This walk is depth first, unlike the searches above: b's subtree is finished before its
    // sibling a, so deep comes first.
    root->fForEachChildWithNameRecursive([&](tEntity& e) { visited.push_back(&e); }, x);
    EXPECT_EQ(visited, (std::vector<tEntity*>{deep.fGetRawPtr(), a.fGetRawPtr()}));
}

TEST(EntityNames, GameTagsAloneAndThroughTheHierarchy)
{
    tRefCounterPtr<tEntity> parent(new tEntity()), child(new tEntity());
    parent->fAddChild(child.fGetRawPtr());
    parent->fAddGameTags(1);
    child->fAddGameTags(2);
    // An empty mask asks for nothing: the test for all tags holds and the test for any tag fails.
    EXPECT_TRUE(child->fHasAllGameTags(0));
    EXPECT_FALSE(child->fHasAnyGameTag(0));
    // Parent has tag 1 and child has tag 2, yet the mask 3 fails: the tags of different levels are
    // not added together.
    EXPECT_FALSE(child->fHasAllGameTagsInHierarchy(3));
    EXPECT_TRUE(child->fHasAnyGameTagInHierarchy(2));
    EXPECT_TRUE(child->fHasAnyGameTagInHierarchy(1));
    parent->fAddGameTagsRecursive(8);
    // The child's own 2 joined with the recursive 8 gives 10.
    EXPECT_EQ(child->fGameTags(), 10u);
    // The mask 9 is 8 and 1 together. Parent held both and ends at 0; child held only the 8 of
    // them and goes from 10 back to 2.
    parent->fRemoveGameTagsRecursive(9);
    EXPECT_EQ(parent->fGameTags(), 0u);
    EXPECT_EQ(child->fGameTags(), 2u);
    tGrowableArray<tEntity*> found;
    parent->fAllChildrenWithAnyGameTag(2, found, false);
    EXPECT_EQ(found.fCount(), 1u);
}

TEST(EntityNames, EnumValuesQueriedPlainAndInherited)
{
    tRefCounterPtr<tEntity> parent(new tEntity()), child(new tEntity());
    parent->fAddChild(child.fGetRawPtr());
    parent->fSetEnumValue(4, 9);
    child->fSetEnumValue(4, -1);
    // A plain query returns a stored -1 as it is. The inherited query takes -1 as not set and goes
    // on to the parent, which has 9. When no level has the type, the caller's default comes back,
    // here 33.
    EXPECT_EQ(child->fQueryEnumValue(4, 0), -1);
    EXPECT_EQ(child->fQueryEnumValueInherited(4, 0), 9);
    EXPECT_EQ(child->fQueryEnumValueInherited(5, 33), 33);

    tEntity entity;
    entity.fSetEnumValue(1, 10);
    entity.fSetEnumValue(2, 20);
    entity.fSetEnumValue(3, 30);
    // Replaces the value 10 instead of adding a second pair, so one removal is enough to leave two
    // pairs.
    entity.fSetEnumValue(1, 11);
    entity.fRemoveEnumValue(1);
    ASSERT_EQ(entity.fEnumValues().fCount(), 2u);
    // Removal moves the last pair into the gap: types 1, 2, 3 become 3, 2. Callers cannot rely on
    // the order of the pairs.
    EXPECT_EQ(entity.fEnumValues()[0].mType, 3);

    // The first pair of a type counts; taking identification appends only new pairs.
    tEntity mine, other;
    mine.fSetEnumValue(5, 1);
    other.fSetEnumValue(5, 2);
    other.fSetEnumValue(6, 3);
    other.fAddGameTags(4);
    // The pair (5, 2) differs from (5, 1), so it is appended too, giving (5, 1), (5, 2), (6, 3). A
    // query for type 5 finds the 1 first.
    mine.fTakeIdentificationFrom(other);
    EXPECT_EQ(mine.fQueryEnumValue(5, -1), 1);
    EXPECT_EQ(mine.fQueryEnumValue(6, -1), 3);
    EXPECT_EQ(mine.fGameTags(), 4u);
    // Only the first pair of the type goes, which uncovers the value 2 taken from the other
    // entity.
    mine.fRemoveEnumValue(5);
    EXPECT_EQ(mine.fQueryEnumValue(5, -1), 2);
    // Neither entity has type 7. The copy stores -1 for it, so the query below answers -1 and not
    // its default 0.
    mine.fCopyEnumValue(7, other);
    EXPECT_EQ(mine.fQueryEnumValue(7, 0), -1);
}

// ---- Placement ----

TEST(EntityPlacement, MovesWithinToleranceChangeNothing)
{
    tRefCounterPtr<tCountingEntity> parent(new tCountingEntity());
    tRefCounterPtr<tCountingEntity> locked(new tCountingEntity()), loose(new tCountingEntity());
    parent->fAddChild(locked.fGetRawPtr());
    parent->fAddChild(loose.fGetRawPtr());
    locked->fSetParentRelativeXForm(
        tMat3f(tVec3f(1, 0, 0), tVec3f(0, 1, 0), tVec3f(0, 0, 1), tVec3f(0, 2, 0)));
    loose->fMoveTo(tVec3f(5, 0, 0));
    loose->fSetLockedToParent(false);
    // Starts the count afresh, so that moves made while setting up are left out.
    parent->mMoves = 0;

    // Too small a step to count as a move: the position stays exactly 0 and no move is reported.
    // The step of 0.00002 below is large enough, so the tolerance lies between the two.
    parent->fMoveTo(tVec3f(0.000005f, 0, 0));
    EXPECT_EQ(parent->mMoves, 0u);
    EXPECT_EQ(parent->fGetPosition().x, 0.0f);

    parent->fMoveTo(tVec3f(0.00002f, 0, 0));
    EXPECT_EQ(parent->mMoves, 1u);
    EXPECT_FLOAT_EQ(locked->fGetPosition().x, 0.00002f);
    EXPECT_FLOAT_EQ(locked->fGetPosition().y, 2.0f);

    parent->fMoveTo(tVec3f(10, 0, 0));
    EXPECT_FLOAT_EQ(locked->fGetPosition().x, 10.0f);
    // The unlocked child stays where it is; its parent-relative placement follows.
    EXPECT_FLOAT_EQ(loose->fGetPosition().x, 5.0f);
    // The child stays at x = 5 while its parent is at 10, hence 5 - 10 = -5.
    EXPECT_FLOAT_EQ(loose->fParentRelativeXForm().fTranslation().x, -5.0f);

    const u32 moves = parent->mMoves;
    // Multiplying by the identity leaves the matrix as it was, so it must not be reported as a
    // move.
    parent->fTransformWorld(tMat3f::cIdentity);
    EXPECT_EQ(parent->mMoves, moves);
    parent->fTransformWorld(tMat3f(tVec3f(1, 0, 0), tVec3f(0, 1, 0), tVec3f(0, 0, 1), tVec3f(0, 0, 3)));
    EXPECT_FLOAT_EQ(parent->fGetPosition().z, 3.0f);
    EXPECT_FLOAT_EQ(parent->fGetPosition().x, 10.0f);
}

TEST(EntityPlacement, ParentRelativeWithoutAParentIsTheWorldMatrix)
{
    tEntity entity;
    // A quarter turn about z with a translation. No parent matrix is multiplied in, so the result
    // must match exactly, with tolerance 0.
    const tMat3f m(tVec3f(0, 1, 0), tVec3f(-1, 0, 0), tVec3f(0, 0, 1), tVec3f(1, 2, 3));
    entity.fSetParentRelativeXForm(m);
    EXPECT_TRUE(entity.fGetMatrix().fEqual(m, 0.0f));
    // Its inverse maps the position back to the origin.
    const tVec3f back = entity.fWorldToObject().fXformPoint(tVec3f(1, 2, 3));
    EXPECT_NEAR(back.fLength(), 0.0f, 1e-6f);
}

TEST(EntityPlacement, ASingularPlacementInvertsToZero)
{
    tEntity entity;
    // The third axis has no length, so the determinant is 0 and no inverse exists. The answer is a
    // zero matrix, which keeps infinities out of later calculations.
    entity.fMoveToXForm(tMat3f(tVec3f(1, 0, 0), tVec3f(0, 1, 0), tVec3f(0, 0, 0), tVec3f(4, 5, 6)));
    EXPECT_TRUE(entity.fWorldToObject().fEqual(tMat3f(0.0f), 0.0f));
}

TEST(EntityPlacement, CombinedBoxesOfPointEntities)
{
    tRefCounterPtr<tCountingEntity> root(new tCountingEntity());
    // With nothing to enclose, the box is inside out: its minimum is huge and its maximum hugely
    // negative, so the first thing added sets both.
    const Math::tAabbf empty = root->fCombinedObjectSpaceBox();
    EXPECT_EQ(empty.mMin.x, 1e10f);
    EXPECT_EQ(empty.mMax.y, -1e10f);

    root->fMoveTo(tVec3f(100, 0, 0));
    tRefCounterPtr<tCountingEntity> point(new tCountingEntity());
    point->mPoint = true;
    root->fAddChild(point.fGetRawPtr());
    // Relative to the root at x = 100 the point is (1, 2, 3). A point counts as a box reaching
    // 0.01 to each side, so x runs from 0.99 to 1.01 and z ends at 3.01.
    point->fMoveTo(tVec3f(101, 2, 3));
    const Math::tAabbf box = root->fCombinedObjectSpaceBox();
    EXPECT_NEAR(box.mMin.x, 0.99f, 1e-5f);
    EXPECT_NEAR(box.mMax.x, 1.01f, 1e-5f);
    EXPECT_NEAR(box.mMax.z, 3.01f, 1e-5f);
    const Math::tAabbf world = root->fCombinedWorldSpaceBox();
    EXPECT_NEAR(world.mMin.x, 100.99f, 1e-4f);
    EXPECT_NEAR(root->fCombinedWorldSpaceCenter().y, 2.0f, 1e-5f);
}

// A spatial entity adds its own box, carried into the root's space; point entities still add
// their positions. Expected boxes are worked out by hand from the placements.
TEST(EntityPlacement, CombinedBoxesTakeSpatialEntitiesBoxes)
{
    const Math::tAabbf objectBox(tVec3f(-1, -2, -0.5f), tVec3f(1, 2, 0.5f));
    // Turned a quarter about y: its x axis points along -z, its z axis along +x.
    const tMat3f turned(tVec3f(0, 0, -1), tVec3f(0, 1, 0), tVec3f(1, 0, 0), tVec3f(12, 0, 0));

    // Alone, a spatial entity's combined box is its own box, in its space and in the world.
    tRefCounterPtr<SceneTest::tTestSpatialEntity> probe(new SceneTest::tTestSpatialEntity(objectBox));
    probe->fMoveToXForm(turned);
    const Math::tAabbf own = probe->fCombinedObjectSpaceBox();
    SceneTest::fExpectNear(own.mMin, objectBox.mMin);
    SceneTest::fExpectNear(own.mMax, objectBox.mMax);
    const Math::tAabbf ownWorld = probe->fCombinedWorldSpaceBox();
    // The turn swaps the x and z extents: world x is 12 plus or minus the box's z half-size 0.5,
    // and world z is plus or minus its x half-size 1. The y extent stays 2.
    SceneTest::fExpectNear(ownWorld.mMin, tVec3f(11.5f, -2, -1));
    SceneTest::fExpectNear(ownWorld.mMax, tVec3f(12.5f, 2, 1));

    // Below a plain root at x = 10, with a point entity below the probe at (10, 5, 0).
    tRefCounterPtr<tEntity> root(new tEntity());
    root->fMoveTo(tVec3f(10, 0, 0));
    root->fAddChild(probe.fGetRawPtr());
    // Placed again in world space after joining the root, so the expected numbers do not depend on
    // what attaching does to a placement.
    probe->fMoveToXForm(turned);
    tRefCounterPtr<tCountingEntity> point(new tCountingEntity());
    point->mPoint = true;
    probe->fAddChild(point.fGetRawPtr());
    point->fMoveTo(tVec3f(10, 5, 0));
    const Math::tAabbf box = root->fCombinedObjectSpaceBox();
    // In the root's space the probe covers x from 1.5 to 2.5, and the point, at (0, 5, 0), covers
    // 0.01 around itself. Together they span x from -0.01 to 2.5 and y from -2 to 5.01.
    SceneTest::fExpectNear(box.mMin, tVec3f(-0.01f, -2, -1));
    SceneTest::fExpectNear(box.mMax, tVec3f(2.5f, 5.01f, 1));
    const Math::tAabbf world = root->fCombinedWorldSpaceBox();
    SceneTest::fExpectNear(world.mMin, tVec3f(9.99f, -2, -1));
    SceneTest::fExpectNear(world.mMax, tVec3f(12.5f, 5.01f, 1));
    // The middle of the world box: (9.99 + 12.5) / 2 = 11.245 and (-2 + 5.01) / 2 = 1.505.
    SceneTest::fExpectNear(root->fCombinedWorldSpaceCenter(), tVec3f(11.245f, 1.505f, 0));
}

TEST(EntityPlacement, WorkersAskingForAStaleInverseTogetherGetOneMatrix)
{
    tEntity entity;
    for (u32 round = 0; round < 200; ++round)
    {
        const f32 x = static_cast<f32>(round + 1);
        // A new translation each round makes the cached inverse stale again, so the four threads
        // meet at its recalculation every time. A matrix left from the round before would show the
        // wrong x.
        entity.fMoveToXForm(tMat3f(tVec3f(2, 0, 0), tVec3f(0, 2, 0), tVec3f(0, 0, 2), tVec3f(x, 0, 0)));
        tMat3f seen[4];
        std::thread workers[4];
        for (u32 i = 0; i < 4; ++i)
        {
            // The index is captured by value because the loop goes on changing it; each thread
            // writes only its own element.
            workers[i] = std::thread([&, i] { seen[i] = entity.fWorldToObject(); });
        }
        for (std::thread& worker : workers)
        {
            worker.join();
        }
        // The inverse of scale 2 and translation (x, 0, 0): scale 0.5, translation (-x/2, 0, 0).
        const tMat3f expected(tVec3f(0.5f, 0, 0), tVec3f(0, 0.5f, 0), tVec3f(0, 0, 0.5f),
                              tVec3f(-x / 2, 0, 0));
        for (const tMat3f& m : seen)
        {
            ASSERT_TRUE(m.fEqual(expected, 1e-6f)) << round;
        }
    }
}

// ---- Stateable entities ----

class tStateLogic : public tLogic
{
public:
    // Keeps each state and mask pair in call order, so the test sees exactly what the entity
    // passed on.
    void fSetState(s32 state, s32 mask) override { mStates.push_back({state, mask}); }
    std::vector<std::pair<s32, s32>> mStates;
};

TEST(StateableEntity, RecursiveWalksReachStateableEntitiesBelowOthers)
{
    tRefCounterPtr<tEntity> plain(new tEntity());
    tRefCounterPtr<tStateableEntity> stateable(new tStateableEntity(0x00F0)), bare(new tStateableEntity());
    tRefCounterPtr<tStateLogic> logic(new tStateLogic());
    stateable->fAcquireLogic(logic.fGetRawPtr());
    plain->fAddChild(stateable.fGetRawPtr());
    plain->fAddChild(bare.fGetRawPtr());

    // The walk passes through the plain entity, which has no state of its own, to the stateable
    // children. It cuts the state to its low 16 bits, so 0x12345 arrives as 0x2345; the direct
    // call below passes the whole value. Both send the entity's own mask 0x00F0.
    tStateableEntity::fStateMaskEnableRecursive(*plain, 0x12345);
    stateable->fStateMaskEnable(0x12345);
    bare->fStateMaskEnable(3); // no logic: ignored
    EXPECT_EQ(logic->mStates, (std::vector<std::pair<s32, s32>>{{0x2345, 0x00F0}, {0x12345, 0x00F0}}));

    // The mask is cut to 16 bits as well: 0x10007 becomes 7, and it replaces the 0x00F0 given at
    // construction. An entity without a logic stores it too.
    tStateableEntity::fSetStateMaskRecursive(*plain, 0x10007);
    EXPECT_EQ(stateable->fStateMask(), 7);
    EXPECT_EQ(bare->fStateMask(), 7);
}
} // namespace
} // namespace Ekr

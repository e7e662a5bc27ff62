/*
 * Checks how renderables enter and leave spatial sets and visibility groups, how they fade and
 * sort, and what a view receives from the scene. The fixture names two rendered sets before
 * anything spawns and restores them afterwards. Small recording doubles stand in for the
 * visibility groups, the render lists, the screen and the debug drawing, and the tests compare
 * their logs with the expected calls. Expected distances follow from a box reaching 1 unit either
 * side of the origin and, in most view tests, an eye 10 units away.
 */
#include "engine/scene/world/tRenderableEntity.hpp"

#include "engine/scene/render/tDebugDraw.hpp"
#include "engine/scene/render/tViewport.hpp"
#include "engine/scene/world/tRenderableGroup.hpp"
#include "engine/scene/world/tSpatialTestEntity_test.hpp"
#include "engine/scene/world/tSpawnContext.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Ekr::Gfx
{
using SceneTest::fBox;

namespace
{
// Renderables go to set 0 and, with the alternate flag, set 1.
class RenderableEntity : public SceneTest::tSpatialSceneTest
{
protected:
    // The set indices are static to tSceneGraph, so they are chosen before a test spawns anything
    // and fSpatialSetIndex can name a real set.
    RenderableEntity() { tSceneGraph::fSetRenderedSets(0, 1); }
    // The scene graph goes first: its entities leave the sets their set indices name.
    ~RenderableEntity() override
    {
        mSceneGraph.fRelease();
        // Being static, the indices would otherwise carry over into whichever test runs next.
        tSceneGraph::fSetRenderedSets(-1, -1);
    }

    // Without a parent the entity goes under the scene's root. The returned pointer holds no
    // reference: the parent keeps the entity alive, so it must not be used once the entity is
    // removed.
    tRenderableEntity* fSpawnRenderable(tEntity* parent = nullptr, tRenderBatch* batch = nullptr)
    {
        tRefCounterPtr<tRenderableEntity> entity(new tRenderableEntity(batch, fBox(-1, -1, -1, 1, 1, 1)));
        entity->fAttachAndSpawn(parent != nullptr ? parent : &mSceneGraph->fRootEntity());
        return entity.fGetRawPtr();
    }
    u32 fCountInSet(u32 set) const
    {
        u32 count = 0;
        // Much larger than the positions used in these tests, so it covers every spawned entity.
        const Math::tAabbf everything = fBox(-1000, -1000, -1000, 1000, 1000, 1000);
        fSearchAll(mSceneGraph->fSpatialSet(set).fRoot(), everything, count);
        return count;
    }
    // Adds up the objects of this node and of all nodes below it; child slots may be null.
    static void fSearchAll(const tDynamicQuadtreeNode& node, const Math::tAabbf& box, u32& count)
    {
        count += node.mObjects.fCount();
        for (const tDynamicQuadtreeNode* child : node.mChildren)
        {
            if (child != nullptr)
            {
                fSearchAll(*child, box, count);
            }
        }
    }
};

// The scene graph's visibility groups as renderables use them: every join and leave recorded,
// and a join answered with the group's state when the test hides the groups.
class tRecordingGroups final : public tSceneVisibilitySets
{
public:
    // One join or leave. Equality compares addresses, so a call matches only for the same member
    // and the same set object, not for another set with equal names.
    struct tCall
    {
        const tVisibilityGroupMember* mMember;
        const tVisibilitySetRef* mGroups;
        bool operator==(const tCall&) const = default;
    };
    void fAddCondition(tEntity&, tThreadSafeRefCounter&, const tStringPtr&, bool) override {}
    void fAddObject(tVisibilityGroupMember& member, const tVisibilitySetRef& groups) override
    {
        mJoined.push_back({&member, &groups});
        // Answers from inside the join, so the entity's flags and spatial set change while
        // fJoinVisibilityGroups is still running.
        member.fSetGroupHidden(mHidden);
    }
    void fRemoveObject(tVisibilityGroupMember& member, const tVisibilitySetRef& groups) override
    {
        mLeft.push_back({&member, &groups});
    }
    void fSetGroupVisible(const tStringPtr&, bool) override {}
    void fClear() override {}
    void fUpdate(const Math::tVec3f&, tContainsViewer) override {}

    std::vector<tCall> mJoined;
    std::vector<tCall> mLeft;
    bool mHidden = false;
};

// An empty list is allowed and gives the set without names that joins nothing.
tVisibilitySetRef* fGroups(std::initializer_list<const char*> names)
{
    tGrowableArray<tStringPtr> list;
    for (const char* name : names)
    {
        list.fPushBack(tStringPtr(name));
    }
    return fFindOrCreateVisibilitySet(list);
}

// Keeps a copy of each record in filing order, so a test can still read the batch and distance as
// they were after it changes the entity.
class tRecordingLists final : public tRenderableLists
{
public:
    void fAddInstance(const tRenderRecord& record) override { mRecords.push_back(record); }
    std::vector<tRenderRecord> mRecords;
};

// A screen of fixed size whose viewports are those a test puts in mViewports, none by default. The
// index is not checked, so it must be below fViewportCount.
class tNoScreen final : public tViewportScreen
{
public:
    u32 fBackBufferWidth() const override { return 1280; }
    u32 fBackBufferHeight() const override { return 720; }
    u32 fViewportCount() const override { return static_cast<u32>(mViewports.size()); }
    const tViewport* fViewport(u32 index) const override { return mViewports[index]; }
    std::vector<const tViewport*> mViewports;
};
} // namespace

TEST_F(RenderableEntity, HiddenFlagsTakeItOutOfItsSet)
{
    // Each of the flags in cHiddenFlags must hide the entity by itself.
    const u32 hiddenFlags[] = {tRenderableEntity::cFlagInvisible, tRenderableEntity::cFlagHidden,
                               tRenderableEntity::cFlagGroupHidden};
    tRenderableEntity* renderable = fSpawnRenderable();
    ASSERT_TRUE(renderable->fSpatialObject().fIsRegistered());
    for (const u32 flag : hiddenFlags)
    {
        SCOPED_TRACE(flag);
        renderable->fSetFlags(flag, true);
        EXPECT_FALSE(renderable->fSpatialObject().fIsRegistered());
        // Still hidden by a second flag: clearing the first keeps it out.
        renderable->fSetFlags(tRenderableEntity::cFlagHidden | flag, true);
        renderable->fSetFlags(flag, false);
        // For 0x1 the flags go from 0x11 to 0x10 and the entity stays hidden. For cFlagHidden both
        // names are the same bit, so clearing it leaves nothing set and the entity returns.
        EXPECT_EQ(renderable->fSpatialObject().fIsRegistered(), flag == tRenderableEntity::cFlagHidden);
        // Clearing the whole mask also drops the extra cFlagHidden, so the next round starts from
        // a visible entity.
        renderable->fSetFlags(tRenderableEntity::cHiddenFlags, false);
        EXPECT_TRUE(renderable->fSpatialObject().fIsRegistered());
    }
    // The same rule reached the way a visibility group reaches it, through the member interface.
    renderable->fSetGroupHidden(true);
    EXPECT_TRUE(renderable->fIsGroupHidden());
    EXPECT_FALSE(renderable->fSpatialObject().fIsRegistered());
    // Shown again first, as a hidden entity would be in neither set and the counts below would be
    // 0.
    renderable->fSetGroupHidden(false);

    // The alternate flag moves it to the other rendered set.
    renderable->fSetFlags(tRenderableEntity::cFlagAlternateSet, true);
    // Both sets are counted, so an entity left behind in the old set shows up as well as one
    // missing from the new.
    EXPECT_EQ(fCountInSet(0), 0u);
    EXPECT_EQ(fCountInSet(1), 1u);
    renderable->fSetFlags(tRenderableEntity::cFlagAlternateSet, false);
    EXPECT_EQ(fCountInSet(0), 1u);
    EXPECT_EQ(fCountInSet(1), 0u);
}

TEST_F(RenderableEntity, ASpawnedRenderableIsInTheGroupsOfItsVisibilitySetUntilDeleted)
{
    tSceneGraphSystemMakers makers;
    // The makers are global and are used when a scene graph is built, so they are installed just
    // before the new graph and reset right after. The graph built at the end of this test
    // therefore has no groups.
    makers.mVisibilitySets = []() -> tSceneVisibilitySets* { return new tRecordingGroups(); };
    fSetSceneGraphSystemMakers(makers);
    mSceneGraph = new tSceneGraph(new tLogicThreadPool(0));
    fSetSceneGraphSystemMakers(tSceneGraphSystemMakers());
    // The cast holds because the maker above built this object.
    auto& groups = *static_cast<tRecordingGroups*>(mSceneGraph->fVisibilitySets());
    tVisibilitySetRef* ab = fGroups({"a", "b"});
    tVisibilitySetRef* cd = fGroups({"c", "d"});
    // Later counts are compared with this one, so holds that already exist elsewhere do not
    // matter.
    const s32 abHeld = ab->fRefCount();

    // The spawn's set becomes the entity's own when the creation flags are applied; it joins
    // the groups when it spawns, not before.
    tRefCounterPtr<tRenderableEntity> joined(new tRenderableEntity(nullptr, fBox(-1, -1, -1, 1, 1, 1)));
    tSpawnContext context;
    // Bit 0x1 becomes cFlagInvisible, which shows that the flags and the visibility set are both
    // taken from one context.
    context.mRenderFlags = 0x1;
    context.mVisibilitySet.fSetVisibilitySet(ab);
    joined->fApplyCreationFlags(context);
    EXPECT_EQ(joined->fVisibilityGroups(), ab);
    EXPECT_EQ(ab->fRefCount(), abHeld + 2) << "the context's hold and the entity's";
    EXPECT_TRUE(joined->fFlags() & tRenderableEntity::cFlagInvisible);
    // The entity is not yet in a scene graph, so setting the groups stores the set and joins
    // nothing.
    EXPECT_TRUE(groups.mJoined.empty());
    joined->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    ASSERT_EQ(groups.mJoined.size(), 1u);
    EXPECT_EQ(groups.mJoined[0], (tRecordingGroups::tCall{joined.fGetRawPtr(), ab}));
    EXPECT_TRUE(joined->fIsInVisibilityGroups());

    // Spawned into hidden groups it is hidden at once and stays out of its spatial set.
    groups.mHidden = true;
    // Spawned with no set, the entity is not asked to join, so the hidden groups have no say over
    // it yet.
    tRenderableEntity* hidden = fSpawnRenderable();
    EXPECT_TRUE(hidden->fSpatialObject().fIsRegistered()) << "no set: no groups";
    // The entity is in the graph, so this joins at once. The groups answer with
    // fSetGroupHidden(true), which takes the entity out of its spatial set.
    hidden->fSetVisibilityGroups(cd);
    EXPECT_TRUE(hidden->fIsGroupHidden()) << "a spawned entity joins at once";
    EXPECT_FALSE(hidden->fSpatialObject().fIsRegistered());
    // Reset so that the joins below leave their entities visible.
    groups.mHidden = false;

    // A set of no names joins nothing.
    tRefCounterPtr<tRenderableEntity> unnamed(new tRenderableEntity(nullptr, fBox(-1, -1, -1, 1, 1, 1)));
    unnamed->fSetVisibilityGroups(fGroups({}));
    unnamed->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    EXPECT_FALSE(unnamed->fIsInVisibilityGroups());
    // The two joins so far are those of the first entity and the hidden one.
    EXPECT_EQ(groups.mJoined.size(), 2u);

    // A new set moves a spawned entity from the old groups to the new ones.
    joined->fSetVisibilityGroups(cd);
    // Exactly one leave is recorded, and it must name the old set: the entity has to leave before
    // it replaces its set.
    ASSERT_EQ(groups.mLeft.size(), 1u);
    EXPECT_EQ(groups.mLeft[0], (tRecordingGroups::tCall{joined.fGetRawPtr(), ab}));
    EXPECT_EQ(groups.mJoined.back(), (tRecordingGroups::tCall{joined.fGetRawPtr(), cd}));
    // The entity has already let go of this set, so clearing the context drops the last hold added
    // by the test.
    context.mVisibilitySet.fClear();
    EXPECT_EQ(ab->fRefCount(), abHeld);

    // Deleted, it leaves and lets its set go.
    joined->fDeleteImmediate();
    EXPECT_EQ(groups.mLeft.back(), (tRecordingGroups::tCall{joined.fGetRawPtr(), cd}));
    EXPECT_EQ(joined->fVisibilityGroups(), nullptr);
    EXPECT_FALSE(joined->fIsInVisibilityGroups());
    const size_t leftAfterDelete = groups.mLeft.size();
    // Runs the destructor, which tries to leave again and finds no membership.
    joined.fRelease();
    EXPECT_EQ(groups.mLeft.size(), leftAfterDelete) << "left once";

    // Destroyed without a delete pass (taken from its parent and released), it leaves too, so
    // the groups never keep a destroyed member.
    const tVisibilityGroupMember* member = hidden;
    // The parent had the last reference, so removal destroys the entity and the destructor does
    // the leaving.
    mSceneGraph->fRootEntity().fRemoveChild(hidden);
    EXPECT_EQ(groups.mLeft.back(), (tRecordingGroups::tCall{member, cd}));

    // A scene graph without visibility groups files nothing.
    tRefCounterPtr<tSceneGraph> bare(new tSceneGraph(new tLogicThreadPool(0)));
    // This entity has a set with names, so the missing groups are the one reason it does not join.
    tRefCounterPtr<tRenderableEntity> alone(new tRenderableEntity(nullptr, fBox(-1, -1, -1, 1, 1, 1)));
    alone->fSetVisibilityGroups(ab);
    alone->fAttachAndSpawn(&bare->fRootEntity());
    EXPECT_FALSE(alone->fIsInVisibilityGroups());
    bare->fClear();
}

TEST_F(RenderableEntity, RecursiveSettersWalkThroughOtherEntities)
{
    // The tree is a plain entity, a renderable below it and a locked renderable below that. The
    // plain root shows that the walk goes through entities that are not renderable.
    tRefCounterPtr<tEntity> plain(new tEntity());
    plain->fAttachAndSpawn(&mSceneGraph->fRootEntity());
    tRenderableEntity* child = fSpawnRenderable(plain.fGetRawPtr());
    tRenderableEntity* locked = fSpawnRenderable(child);
    locked->fSetFlags(tRenderableEntity::cFlagTintLocked, true);

    const Math::tVec4f red(1, 0, 0, 1);
    tRenderableEntity::fSetUnlockedTintRecursive(*plain, red);
    EXPECT_EQ(child->mTint, red);
    // The lock keeps the default white tint.
    EXPECT_EQ(locked->mTint, Math::tVec4f(1, 1, 1, 1));
    // The plain setter takes no notice of the lock.
    tRenderableEntity::fSetTintRecursive(*plain, red);
    EXPECT_EQ(locked->mTint, red);

    // Both renderables must leave their set, so the flag has to pass through fSetFlags for each
    // one.
    tRenderableEntity::fSetInvisibleRecursive(*plain, true);
    EXPECT_FALSE(child->fSpatialObject().fIsRegistered());
    EXPECT_FALSE(locked->fSpatialObject().fIsRegistered());

    // Category 1 from the table, category 0 leaves no fade, explicit distances win.
    tRenderableEntity::fSetFadeRecursive(*plain, plain.fGetRawPtr(), 1, 1, 0.0f, 0.0f);
    EXPECT_EQ(child->fFarFadeOutDistance(), 125.0f);
    EXPECT_EQ(child->fNearFadeOut(), 65.0f);
    tRenderableEntity::fSetFadeRecursive(*plain, plain.fGetRawPtr(), 0, 0, 0.0f, 0.0f);
    EXPECT_EQ(child->fFarFadeOutDistance(), 0.0f);
    // With both distances 0 an eye 1000 units away still sees the entity at full strength.
    EXPECT_EQ(child->fDistanceFade(Math::tVec3f(1000, 0, 0)), 1.0f);
    // The far distance 40 wins over category 1, which would give 125. Near category 9 is outside
    // the table and its distance is 0, so the near fade keeps its earlier 0.
    tRenderableEntity::fSetFadeRecursive(*plain, plain.fGetRawPtr(), 1, 9, 40.0f, 0.0f);
    EXPECT_EQ(child->fFarFadeOutDistance(), 40.0f);

    // A box entity that is not spatial changes nothing; a spatial one is carried into the
    // entity's space (here moved by 5 along x).
    tRenderableEntity::fSetObjectSpaceBoxOverride(*plain, plain.fGetRawPtr());
    EXPECT_EQ(child->fObjectSpaceBox().mMax, Math::tVec3f(1, 1, 1));
    tRefCounterPtr<tSpatialEntity> boxEntity(new tSpatialEntity(fBox(0, 0, 0, 2, 3, 4), 0xFFFF));
    boxEntity->fMoveTo(Math::tVec3f(5, 0, 0));
    tRenderableEntity::fSetObjectSpaceBoxOverride(*plain, boxEntity.fGetRawPtr());
    // The plain entity stands at the origin, so only the move counts: 0 to 2 along x becomes 5 to
    // 7, while y and z keep their ranges up to 3 and 4.
    EXPECT_EQ(child->fObjectSpaceBox().mMin, Math::tVec3f(5, 0, 0));
    // The grandchild is checked too, since the same box goes to every depth.
    EXPECT_EQ(locked->fObjectSpaceBox().mMax, Math::tVec3f(7, 3, 4));
}

TEST_F(RenderableEntity, DistanceFadeTable)
{
    tRenderableEntity* renderable = fSpawnRenderable();
    struct tCase
    {
        // Read in this order in the table: far distance, near distance, distance of the eye,
        // expected factor.
        f32 mFar, mNear, mDistance, mFactor;
    };
    // The edges matter most: 115 still gives 1 and 125 already gives 0, while on the near side 65
    // gives 0 and 75 gives 1. In the rows with both distances, 70 lies in the near band and 120 in
    // the far band, each halfway.
    const tCase cases[] = {
        {125, 0, 0, 1},      {125, 0, 115, 1},     {125, 0, 120, 0.5f}, {125, 0, 125, 0}, {125, 0, 300, 0},
        {0, 65, 10, 0},      {0, 65, 65, 0},       {0, 65, 70, 0.5f},   {0, 65, 75, 1},   {0, 65, 500, 1},
        {125, 65, 70, 0.5f}, {125, 65, 120, 0.5f}, {0, 0, 10, 1},
    };
    for (const tCase& c : cases)
    {
        // The root stands at the origin, so an eye at (0, d, 0) is exactly d away.
        renderable->fSetFade(&mSceneGraph->fRootEntity(), c.mFar, c.mNear);
        EXPECT_NEAR(renderable->fDistanceFade(Math::tVec3f(0, c.mDistance, 0)), c.mFactor, 1e-5f)
            << c.mFar << " " << c.mNear << " " << c.mDistance;
    }

    // Over a screen's viewports the furthest render camera decides.
    renderable->fSetFade(&mSceneGraph->fRootEntity(), 125.0f, 0.0f);
    tNoScreen screen;
    tViewport nearView(0, &screen);
    tViewport farView(1, &screen);
    tTripod tripod;
    // At 50 this view alone would give 1, so the result below has to come from the other one.
    tripod.mEye = Math::tVec3f(0, 0, 50);
    nearView.fSetCamera(tCamera(tLens(), tripod));
    tripod.mEye = Math::tVec3f(0, 0, 122.5f);
    tripod.mLookAt = Math::tVec3f(0, 0, 200);
    farView.fSetCamera(tCamera(tLens(), tripod));
    screen.mViewports = {&nearView, &farView};
    // The far band starts at 115, so 122.5 gives 1 - 7.5 / 10 = 0.25.
    EXPECT_NEAR(renderable->fViewsFade(screen), 0.25f, 1e-5f);
}

TEST_F(RenderableEntity, SortDistanceAndTransparentVariant)
{
    const tRefCounterPtr<tMaterial> material(new tMaterial());
    material->mRenderState = tRenderState{tRenderState::cDepthWrites, 0, 0, 0, 0};
    tRenderBatchDesc desc;
    desc.mState = &material->mRenderState;
    desc.mMaterial = material.fGetRawPtr();
    const tRefCounterPtr<tRenderBatch> batch = tRenderBatch::fCreate(desc);
    tRenderableEntity* renderable = fSpawnRenderable(nullptr, batch.fGetRawPtr());
    // Not zero, so the checks can tell whether the offset was added.
    renderable->mCameraDepthOffset = 0.5f;

    tTripod tripod;
    tripod.mEye = Math::tVec3f(0, 0, -10);
    tripod.mLookAt = Math::tVec3f(0, 0, 0);
    const tCamera camera(tLens(), tripod);
    // Exactly 0 although the offset is 0.5: opaque instances do not take it.
    EXPECT_EQ(renderable->fSortDistance(camera, 1.0f), 0.0f);
    // The threshold itself still counts as opaque.
    EXPECT_EQ(renderable->fSortDistance(camera, 254.0f / 255.0f), 0.0f);
    // Nearest point 9 away, centre 10: 9 * 0.99 + 10 * 0.01 + 0.5.
    EXPECT_NEAR(renderable->fSortDistance(camera, 0.9f), 9.51f, 1e-4f);

    const tNoScreen screen;
    tViewport viewport(0, &screen);
    viewport.fSetCamera(camera);
    tRecordingLists lists;
    // Four filings follow, with a change before each later one: opaque at full alpha, opaque at
    // half alpha, special kind at half alpha, then transparent at full alpha. They become records
    // 0 to 3.
    renderable->fAddToRenderLists(viewport, lists);
    renderable->mTint.w = 0.5f;
    renderable->fAddToRenderLists(viewport, lists);
    // The batch shares its material, so changing the pass flags here changes what the next filing
    // sees without a new batch.
    batch->mMaterial->mPassFlags = tMaterial::cPassSpecialA;
    renderable->fAddToRenderLists(viewport, lists);
    batch->mMaterial->mPassFlags = tMaterial::cPassTransparent;
    renderable->mTint.w = 1.0f;
    renderable->fAddToRenderLists(viewport, lists);
    ASSERT_EQ(lists.mRecords.size(), 4u);
    EXPECT_EQ(lists.mRecords[0].mBatch.fGetRawPtr(), batch.fGetRawPtr());
    EXPECT_EQ(lists.mRecords[0].mSortDistance, 0.0f);
    // Asking for the variant again has to return the same object, so this also relies on the batch
    // reusing it.
    EXPECT_EQ(lists.mRecords[1].mBatch.fGetRawPtr(), batch->fMakeBlendedVariant());
    EXPECT_NEAR(lists.mRecords[1].mSortDistance, 9.51f, 1e-4f);
    // The tint is still 0.5 here, so the special kind alone keeps the batch from being swapped.
    EXPECT_EQ(lists.mRecords[2].mBatch.fGetRawPtr(), batch.fGetRawPtr());
    // A transparent material sorts even at full alpha and keeps its own batch.
    EXPECT_EQ(lists.mRecords[3].mBatch.fGetRawPtr(), batch.fGetRawPtr());
    EXPECT_NEAR(lists.mRecords[3].mSortDistance, 9.51f, 1e-4f);

    // The view mask picks the viewports by their bits: viewport 1 only, then none.
    tViewport second(1, &screen);
    second.fSetCamera(camera);
    // The mask is now 2: bit 0 is clear, so viewport 0 is turned away, and bit 1 lets viewport 1
    // through.
    renderable->mViewMask = 1u << 1;
    tRecordingLists masked;
    renderable->fAddToRenderLists(viewport, masked);
    EXPECT_TRUE(masked.mRecords.empty()) << "viewport 0 is not in the mask";
    renderable->fAddToRenderLists(second, masked);
    EXPECT_EQ(masked.mRecords.size(), 1u);
    renderable->mViewMask = 0;
    renderable->fAddToRenderLists(second, masked);
    EXPECT_EQ(masked.mRecords.size(), 1u) << "a mask of 0 is drawn nowhere";
}

TEST_F(RenderableEntity, TheSceneHandsOutTheRenderablesInAViewportsFrustum)
{
    // The eye 10 behind the origin looking along +z, 90 degrees wide.
    tTripod tripod;
    tripod.mEye = Math::tVec3f(0, 0, -10);
    tripod.mLookAt = Math::tVec3f(0, 0, 0);
    const tNoScreen screen;
    tViewport viewport(0, &screen);
    viewport.fSetCamera(tCamera(tLens(), tripod));

    tRenderableEntity* ahead = fSpawnRenderable();
    tRenderableEntity* alternate = fSpawnRenderable();
    alternate->fMoveTo(Math::tVec3f(0, 0, 5));
    // Moves it to the other rendered set, so the view must search both sets to find it.
    alternate->fSetFlags(tRenderableEntity::cFlagAlternateSet, true);
    // Behind the eye, which stands at z = -10 and looks the other way.
    fSpawnRenderable()->fMoveTo(Math::tVec3f(0, 0, -50));
    // Far to the side: 10 units ahead of the eye, a view 90 degrees wide reaches about 10 units
    // either way.
    fSpawnRenderable()->fMoveTo(Math::tVec3f(500, 0, 0));
    // Stands in full view at the origin, so only its flag keeps it out.
    fSpawnRenderable()->fSetFlags(tRenderableEntity::cFlagInvisible, true);

    tRecordingLists lists;
    mSceneGraph->fAddVisibleRenderables(viewport, lists);
    ASSERT_EQ(lists.mRecords.size(), 2u);
    // The first rendered set is handed out before the alternate one. The casts are needed because
    // the record holds the tRenderInstance part of the entity.
    EXPECT_EQ(lists.mRecords[0].mInstance, static_cast<tRenderInstance*>(ahead));
    EXPECT_EQ(lists.mRecords[1].mInstance, static_cast<tRenderInstance*>(alternate));
}

// Renderable groups (ground cover) hand the view their instances after the sets' renderables,
// wherever the instances stand and whether or not they are in a set; hidden ones stay out, and
// the groups are asked outside shadow passes.
TEST_F(RenderableEntity, TheSceneHandsOutTheRenderableGroupsInstancesAfterTheSets)
{
    class tTwoInstanceGroup final : public tRenderableGroup
    {
    public:
        // Hands over its instances in two calls of one each, so the receiver must cope with being
        // called more than once. Each call is logged with its pass.
        void fCollectRenderables(tCollector collector, void* user, bool shadowPass) override
        {
            mShadowPasses.push_back(shadowPass);
            tRenderableEntity* both[2] = {mShown.fGetRawPtr(), mHidden.fGetRawPtr()};
            collector(user, &both[0], 1);
            collector(user, &both[1], 1);
        }
        // Neither instance is ever spawned, so they are in no spatial set and can reach the view
        // through the group alone.
        tRefCounterPtr<tRenderableEntity> mShown{new tRenderableEntity(nullptr, fBox(-1, -1, -1, 1, 1, 1))};
        tRefCounterPtr<tRenderableEntity> mHidden{new tRenderableEntity(nullptr, fBox(-1, -1, -1, 1, 1, 1))};
        std::vector<bool> mShadowPasses;
    };
    tTripod tripod;
    tripod.mEye = Math::tVec3f(0, 0, -10);
    tripod.mLookAt = Math::tVec3f(0, 0, 0);
    const tNoScreen screen;
    tViewport viewport(0, &screen);
    viewport.fSetCamera(tCamera(tLens(), tripod));
    tRenderableEntity* ahead = fSpawnRenderable();
    const tRefCounterPtr<tTwoInstanceGroup> group(new tTwoInstanceGroup());
    // Hidden by its flag; with no set to be taken out of, the check has to happen as the instance
    // is collected.
    group->mHidden->fSetFlags(tRenderableEntity::cFlagInvisible, true);
    group->fAttachAndSpawn(&mSceneGraph->fRootEntity());

    tRecordingLists lists;
    mSceneGraph->fAddVisibleRenderables(viewport, lists);
    // Three renderables are offered, one from the sets and two from the group, and the hidden one
    // is dropped.
    ASSERT_EQ(lists.mRecords.size(), 2u);
    EXPECT_EQ(lists.mRecords[0].mInstance, static_cast<tRenderInstance*>(ahead));
    EXPECT_EQ(lists.mRecords[1].mInstance, static_cast<tRenderInstance*>(group->mShown.fGetRawPtr()));
    // One entry means the group was asked once, and false means outside a shadow pass.
    EXPECT_EQ(group->mShadowPasses, std::vector<bool>{false});
    group->fDelete();
}

// A renderable marked to choose its level of detail refreshes its batch for each view's eye as
// the view gathers it, before the batch is filed; an unmarked one keeps its batch. Every gathered
// renderable then updates its CPU skinning.
TEST_F(RenderableEntity, AMarkedRenderableChoosesItsDetailAsTheViewGathersIt)
{
    class tLodRenderable final : public tRenderableEntity
    {
    public:
        using tRenderableEntity::tRenderableEntity;
        // Logs the eye and an 'l', then swaps the batch in the middle of the gathering, as a real
        // choice of detail would.
        void fUpdateLod(const Math::tVec3f& eye) override
        {
            mEyes.push_back(eye);
            mCalls += 'l';
            fSetRenderBatch(mNext.fGetRawPtr());
        }
        // Logs an 's', so mCalls shows the order of the two updates.
        void fUpdateSoftwareSkin() override { mCalls += 's'; }
        std::vector<Math::tVec3f> mEyes;
        std::string mCalls;
        tRefCounterPtr<tRenderBatch> mNext;
    };
    const tRefCounterPtr<tRenderBatch> batch = tRenderBatch::fCreate(tRenderBatchDesc());
    // Starts without a batch, so a batch in a record can have come only from fUpdateLod.
    tRefCounterPtr<tLodRenderable> entity(new tLodRenderable(nullptr, fBox(-1, -1, -1, 1, 1, 1)));
    entity->mNext = batch;
    entity->fAttachAndSpawn(&mSceneGraph->fRootEntity());

    tTripod tripod;
    tripod.mEye = Math::tVec3f(0, 0, -10);
    tripod.mLookAt = Math::tVec3f(0, 0, 0);
    const tNoScreen screen;
    tViewport viewport(0, &screen);
    viewport.fSetCamera(tCamera(tLens(), tripod));
    tRecordingLists lists;
    mSceneGraph->fAddVisibleRenderables(viewport, lists);
    EXPECT_TRUE(entity->mEyes.empty());
    ASSERT_EQ(lists.mRecords.size(), 1u);
    // The unmarked entity is still filed, with the null batch it had.
    EXPECT_EQ(lists.mRecords[0].mBatch.fGetRawPtr(), nullptr);

    entity->fSetFlags(tRenderableEntity::cFlagPartition40, true);
    mSceneGraph->fAddVisibleRenderables(viewport, lists);
    ASSERT_EQ(entity->mEyes.size(), 1u);
    EXPECT_EQ(entity->mEyes[0], Math::tVec3f(0, 0, -10));
    // The lists are not emptied between the two gatherings, so record 1 belongs to the second.
    ASSERT_EQ(lists.mRecords.size(), 2u);
    // The new batch is already in this record, so the detail was chosen before the batch was read.
    EXPECT_EQ(lists.mRecords[1].mBatch.fGetRawPtr(), batch.fGetRawPtr());
    // The first 's' is from the unmarked gathering; the marked one adds 'l' and then 's'.
    EXPECT_EQ(entity->mCalls, "sls");
}

// The screen asks the scene for its group renderables once per drawn viewport; the debug lines and
// shapes gathered since the last tick go into that viewport's lists.
TEST_F(RenderableEntity, TheSceneHandsTheDebugDrawingEachViewportsLists)
{
    struct tRecordingDebugDraw final : tDebugDraw
    {
        // Stores the two addresses without reading them, enough to tell which viewport was paired
        // with which lists.
        void fRender(const tViewport& viewport, tRenderableLists& lists) override
        {
            mCalls.emplace_back(&viewport, &lists);
        }
        std::vector<std::pair<const tViewport*, const tRenderableLists*>> mCalls;
    };
    const tNoScreen screen;
    tViewport first(0, &screen);
    tViewport second(1, &screen);
    tRecordingLists lists;

    mSceneGraph->fAddGroupRenderables(first, lists); // nothing installed: nothing to do
    tRecordingDebugDraw debug;
    // The instance is global and this one lives on the stack, so the earlier one is kept and put
    // back before the test ends.
    tDebugDraw* const previous = tDebugDraw::fInstance();
    tDebugDraw::fSetInstance(&debug);
    mSceneGraph->fAddGroupRenderables(first, lists);
    mSceneGraph->fAddGroupRenderables(second, lists);
    tDebugDraw::fSetInstance(previous);
    // Two calls, one for each viewport; the call made before anything was installed left no trace.
    ASSERT_EQ(debug.mCalls.size(), 2u);
    EXPECT_EQ(debug.mCalls[0].first, &first);
    EXPECT_EQ(debug.mCalls[1].first, &second);
    EXPECT_EQ(debug.mCalls[1].second, &lists);
}
} // namespace Ekr::Gfx

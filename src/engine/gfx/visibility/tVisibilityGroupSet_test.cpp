/*
 * Tests the visibility groups alone, with members that record what they are told, and inside a
 * scene graph that builds the set through its registered maker. The scene graph tests register the
 * maker, build the graph and then put default makers back, so that later graphs do not inherit the
 * registration. They cover joining and leaving, the lifetime of held conditions, and visibility
 * that follows the eye. One of them also exercises the sphere list, which is registered the same
 * way.
 */
#include "engine/gfx/visibility/tVisibilityGroupSet.hpp"

#include "engine/gfx/visibility/tVisibilityList.hpp"
#include "engine/math/tSphere.hpp"
#include "engine/scene/world/tRenderableEntity.hpp"
#include "engine/scene/world/tSceneGraph.hpp"
#include "engine/scene/world/tSpatialEntity.hpp"
#include "engine/scene/world/tSpawnContext.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace Ekr::Gfx
{
namespace
{
// Every hidden state a group gives it, in order.
class tRecordingMember final : public tVisibilityGroupMember
{
public:
    // Repeated states are kept too, so a test can tell a redundant call from none.
    void fSetGroupHidden(bool hidden) override { mStates.push_back(hidden); }
    std::vector<bool> mStates;
};

tVisibilitySetRef* fGroups(std::initializer_list<const char*> names)
{
    tGrowableArray<tStringPtr> list;
    for (const char* name : names)
    {
        list.fPushBack(tStringPtr(name));
    }
    return fFindOrCreateVisibilitySet(list);
}

TEST(VisibilityGroupSet, GroupsShowAndHideTheirMembers)
{
    tRefCounterPtr<tVisibilityGroupSet> registry(new tVisibilityGroupSet());
    tRecordingMember one;
    tRecordingMember two;
    // A group hidden before its members arrive hides each as it joins; a member of several
    // groups takes each group's state in turn.
    registry->fSetGroupVisible(tStringPtr("b"), false);
    // Group "a" does not exist yet; joining makes it, visible, so the member hears hidden = false.
    registry->fAddObject(one, *fGroups({"a"}));
    registry->fAddObject(two, *fGroups({"a", "b"}));
    EXPECT_EQ(one.mStates, (std::vector<bool>{false}));
    // The states follow the order of the names: "a" is visible and gives false, "b" was hidden
    // beforehand and gives true.
    EXPECT_EQ(two.mStates, (std::vector<bool>{false, true}));
    // Joining again reports the state again but adds no second entry, so the count below stays at
    // 2 for the two members. The extra report is why the records are cleared before the next step.
    registry->fAddObject(one, *fGroups({"a"}));
    EXPECT_EQ(registry->fFindGroup(tStringPtr("a"))->mMembers.fCount(), 2u)
        << "a member is in a group once";

    // Only a change reaches the members.
    one.mStates.clear();
    two.mStates.clear();
    registry->fSetGroupVisible(tStringPtr("a"), false);
    // The second call finds the group already hidden and returns early, so each member records a
    // single true.
    registry->fSetGroupVisible(tStringPtr("a"), false);
    EXPECT_EQ(one.mStates, (std::vector<bool>{true}));
    EXPECT_EQ(two.mStates, (std::vector<bool>{true}));

    // A member that left hears nothing more; names without a group are passed over.
    registry->fRemoveObject(two, *fGroups({"a", "b", "none"}));
    // Removal looks groups up without creating them, so "none" must still be absent.
    EXPECT_EQ(registry->fFindGroup(tStringPtr("none")), nullptr);
    registry->fSetGroupVisible(tStringPtr("a"), true);
    registry->fSetGroupVisible(tStringPtr("b"), true);
    // Only "a" reaches this member, adding false to the earlier true. The other member has left
    // both groups, so its record stays as it was although both groups change.
    EXPECT_EQ(one.mStates, (std::vector<bool>{true, false}));
    EXPECT_EQ(two.mStates, (std::vector<bool>{true}));
    registry->fClear();
    EXPECT_EQ(registry->fGroupCount(), 0u);
}

TEST(VisibilityGroupSet, RenderablesSpawnedWithASetAreHiddenWithTheirGroup)
{
    tVisibilityGroupSet::fRegisterWithSceneGraphs();
    tRefCounterPtr<tSceneGraph> sceneGraph(new tSceneGraph(new tLogicThreadPool(0)));
    // The graph already has its set by now, so resetting the makers affects only graphs built
    // later.
    fSetSceneGraphSystemMakers(tSceneGraphSystemMakers());
    // The downcast relies on the maker registered above, which creates exactly this class.
    auto* registry = static_cast<tVisibilityGroupSet*>(sceneGraph->fVisibilitySets());
    ASSERT_NE(registry, nullptr);

    tRefCounterPtr<tRenderableEntity> renderable(new tRenderableEntity());
    tSpawnContext context;
    // The set has to be in the context before fApplyCreationFlags reads it; the renderable is then
    // expected in the group once it is attached.
    context.mVisibilitySet.fSetVisibilitySet(fGroups({"interior"}));
    renderable->fApplyCreationFlags(context);
    renderable->fAttachAndSpawn(&sceneGraph->fRootEntity());
    const tVisibilityGroup* interior = registry->fFindGroup(tStringPtr("interior"));
    ASSERT_NE(interior, nullptr);
    ASSERT_EQ(interior->mMembers.fCount(), 1u);
    // The group stores pointers to the member base, whose address can differ from that of the
    // whole object, so the cast comes before the comparison.
    EXPECT_EQ(interior->mMembers[0], static_cast<tVisibilityGroupMember*>(renderable.fGetRawPtr()));

    registry->fSetGroupVisible(tStringPtr("interior"), false);
    EXPECT_TRUE(renderable->fIsGroupHidden());
    registry->fSetGroupVisible(tStringPtr("interior"), true);
    EXPECT_FALSE(renderable->fIsGroupHidden());

    renderable->fDeleteImmediate();
    // Members are held as raw pointers, so a deleted renderable must have left. The group itself
    // remains, only empty.
    EXPECT_EQ(registry->fFindGroup(tStringPtr("interior"))->mMembers.fCount(), 0u);
    sceneGraph->fClear();
}

TEST(VisibilityGroupSet, ASceneGraphOwnsOneAndALevelClearDropsItsSets)
{
    tVisibilityGroupSet::fRegisterWithSceneGraphs();
    // Each registration changes just its own maker, so the graph built next gets both the group
    // set and the sphere list.
    tVisibilityList::fRegisterWithSceneGraphs();
    tRefCounterPtr<tSceneGraph> sceneGraph(new tSceneGraph(new tLogicThreadPool(0)));
    fSetSceneGraphSystemMakers(tSceneGraphSystemMakers());

    auto* sets = static_cast<tVisibilityGroupSet*>(sceneGraph->fVisibilitySets());
    ASSERT_NE(sets, nullptr);
    tEntity& root = sceneGraph->fRootEntity();
    const tStringPtr name("interior");
    // Taken before any condition is added, as the baseline for the references the groups take.
    const s32 rootCount = root.fRefCount();
    sets->fAddCondition(root, root, name, false);
    // Same object and same group as the line before, so it is dropped: one condition remains, with
    // mNegate still false.
    sets->fAddCondition(root, root, name, true);
    sets->fAddCondition(root, root, tStringPtr("exterior"), true);
    EXPECT_EQ(sets->fGroupCount(), 2u);
    ASSERT_NE(sets->fFindGroup(name), nullptr);
    ASSERT_EQ(sets->fFindGroup(name)->mConditions.fCount(), 1u);
    EXPECT_FALSE(sets->fFindGroup(name)->mConditions[0].mNegate);
    // One reference from "interior" and one from "exterior"; the dropped duplicate takes none.
    EXPECT_EQ(root.fRefCount(), rootCount + 2) << "each group holds its conditions";
    sceneGraph->fClearLevel();
    EXPECT_EQ(sets->fGroupCount(), 0u);
    // Dropping the groups destroys their conditions, and with them the two references.
    EXPECT_EQ(root.fRefCount(), rootCount);

    auto* spheres = static_cast<tVisibilityList*>(sceneGraph->fSphereList());
    ASSERT_NE(spheres, nullptr);
    spheres->fAdd(Math::tSphere<f32>(Math::tVec3f(0, 0, 0), 1.0f), 7, &root, 1);
    spheres->fUpdate(7, Math::tSphere<f32>(Math::tVec3f(0, 0, 0), 2.0f));
    // fIndexOf gives -1 for an unknown handle, which the cast would turn into a huge index; handle
    // 7 was added just above. The radius shows that the update replaced 1 with 2.
    EXPECT_EQ(spheres->fSphere(static_cast<u32>(spheres->fIndexOf(7))).mRadius, 2.0f);
    spheres->fRemove(7);
    EXPECT_EQ(spheres->fCount(), 0u);
}

TEST(VisibilityGroupSet, VolumeSetsFollowTheEyeOfTheScene)
{
    tVisibilityGroupSet::fRegisterWithSceneGraphs();
    tRefCounterPtr<tSceneGraph> sceneGraph(new tSceneGraph(new tLogicThreadPool(0)));
    fSetSceneGraphSystemMakers(tSceneGraphSystemMakers());
    auto* sets = static_cast<tVisibilityGroupSet*>(sceneGraph->fVisibilitySets());
    ASSERT_NE(sets, nullptr);

    // A room from -1 to 1 on every axis: "inside" shows while the eye is in it, "outside"
    // (negated) while it is not; "either" while the eye is in the room or in a second room
    // from 4 to 6 in y. "scripted", without conditions, is
    // shown by script and hidden by the next update, with the member it holds.
    tRefCounterPtr<tSpatialEntity> room(new tSpatialEntity());
    room->fSetWorldSpaceBox(Math::tAabbf(Math::tVec3f(-1, -1, -1), Math::tVec3f(1, 1, 1)));
    sets->fAddCondition(*room, *room, tStringPtr("inside"), false);
    sets->fAddCondition(*room, *room, tStringPtr("outside"), true);
    tRefCounterPtr<tSpatialEntity> upstairs(new tSpatialEntity());
    upstairs->fSetWorldSpaceBox(Math::tAabbf(Math::tVec3f(-1, 4, -1), Math::tVec3f(1, 6, 1)));
    sets->fAddCondition(*room, *room, tStringPtr("either"), false);
    // Two different objects in one group: either one holding is enough to show it.
    sets->fAddCondition(*upstairs, *upstairs, tStringPtr("either"), false);
    tRecordingMember member;
    sets->fAddObject(member, *fGroups({"scripted"}));
    struct tCase
    {
        Math::tVec3f mEye;
        bool mInside;
        bool mEither;
    };
    // In order, the eye is in the middle of the room, in the upper room, on a corner of the first
    // room, and above both. The corner case expects a box to count its boundary as inside.
    for (const tCase& c : {tCase{Math::tVec3f(0, 0, 0), true, true}, tCase{Math::tVec3f(0, 5, 0), false, true},
                           tCase{Math::tVec3f(1, 1, 1), true, true}, tCase{Math::tVec3f(0, 9, 0), false, false}})
    {
        // Drops the report made on joining or by the previous round, so each round is compared on
        // its own.
        member.mStates.clear();
        sets->fSetGroupVisible(tStringPtr("scripted"), true);
        sceneGraph->fUpdateEyeGroups(c.mEye);
        EXPECT_EQ(sets->fFindGroup(tStringPtr("inside"))->mVisible, c.mInside) << c.mEye.y;
        EXPECT_EQ(sets->fFindGroup(tStringPtr("outside"))->mVisible, !c.mInside) << c.mEye.y;
        EXPECT_EQ(sets->fFindGroup(tStringPtr("either"))->mVisible, c.mEither) << c.mEye.y;
        // With no conditions the count of holding ones is 0, so the update hides the group right
        // after the script showed it.
        EXPECT_FALSE(sets->fFindGroup(tStringPtr("scripted"))->mVisible) << c.mEye.y;
        // Shown by script (hidden false), hidden by the update (true); the first time the
        // group, new and visible, has no change to make when shown.
        const std::vector<bool> expected =
            c.mEye.y == 0 ? std::vector<bool>{true} : std::vector<bool>{false, true};
        EXPECT_EQ(member.mStates, expected) << c.mEye.y;
    }
    // The group holds a raw pointer to this local, which is destroyed before the graph because it
    // was declared later, so it has to leave first.
    sets->fRemoveObject(member, *fGroups({"scripted"}));
    sceneGraph->fClear();
}
} // namespace
} // namespace Ekr::Gfx

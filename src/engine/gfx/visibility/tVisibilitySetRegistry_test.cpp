/*
 * Tests the registry first by itself, with members that record what they are told, and then inside
 * real scene graphs. The scene graph tests register the makers, build a graph, and then put
 * default makers back, so the registration does not carry over to graphs built later. From there
 * they cover spawning and deleting a renderable, clearing a level, and sets that follow the eye
 * position.
 */
#include "engine/gfx/visibility/tVisibilitySetRegistry.hpp"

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
    void fSetGroupHidden(bool hidden) override { mStates.push_back(hidden); }
    std::vector<bool> mStates;
};

tVisibilitySetRef* fGroups(std::initializer_list<const char*> names)
{
    // Goes through the same find-or-create call for each list of names, giving the reference type
    // that the registry's group methods and the spawn context take.
    tGrowableArray<tStringPtr> list;
    for (const char* name : names)
    {
        list.fPushBack(tStringPtr(name));
    }
    return fFindOrCreateVisibilitySet(list);
}

TEST(VisibilitySetRegistry, GroupsShowAndHideTheirMembers)
{
    tRefCounterPtr<tVisibilitySetRegistry> registry(new tVisibilitySetRegistry());
    tRecordingMember one;
    tRecordingMember two;
    // A group hidden before its members arrive hides each as it joins; a member of several
    // groups takes each group's state in turn.
    registry->fSetGroupVisible(tStringPtr("b"), false);
    // No set is called "a" yet, so joining makes it. New sets are visible, which is why the first
    // recorded hidden state is false.
    registry->fAddGroupMember(one, *fGroups({"a"}));
    registry->fAddGroupMember(two, *fGroups({"a", "b"}));
    EXPECT_EQ(one.mStates, (std::vector<bool>{false}));
    // One entry per group in the order of the names: "a" is visible and gives false, "b" was
    // hidden beforehand and gives true.
    EXPECT_EQ(two.mStates, (std::vector<bool>{false, true}));
    // Joining again adds no second entry but does send the state once more, so the recordings are
    // cleared before the next step.
    registry->fAddGroupMember(one, *fGroups({"a"}));
    EXPECT_EQ(registry->fFindSet(tStringPtr("a"))->mGroupMembers.fCount(), 2u)
        << "a member is in a group once";

    // Only a change reaches the members.
    one.mStates.clear();
    two.mStates.clear();
    registry->fSetGroupVisible(tStringPtr("a"), false);
    // The second call finds the state unchanged and returns before reaching the members, which
    // leaves one entry in each recording.
    registry->fSetGroupVisible(tStringPtr("a"), false);
    EXPECT_EQ(one.mStates, (std::vector<bool>{true}));
    EXPECT_EQ(two.mStates, (std::vector<bool>{true}));

    // A member that left hears nothing more; names without a group are passed over.
    registry->fRemoveGroupMember(two, *fGroups({"a", "b", "none"}));
    // Removal looked the name up without adding it, so "none" must still be unknown.
    EXPECT_EQ(registry->fFindSet(tStringPtr("none")), nullptr);
    registry->fSetGroupVisible(tStringPtr("a"), true);
    // The group "b" does change here, from hidden to visible, but its one member has left, so
    // nothing is recorded for it.
    registry->fSetGroupVisible(tStringPtr("b"), true);
    EXPECT_EQ(one.mStates, (std::vector<bool>{true, false}));
    EXPECT_EQ(two.mStates, (std::vector<bool>{true}));
    registry->fClearSets();
    EXPECT_EQ(registry->fSetCount(), 0u);
}

TEST(VisibilitySetRegistry, RenderablesSpawnedWithASetAreHiddenWithTheirGroup)
{
    // Registration has to come before the graph is built, because the graph takes its registry
    // from the makers. The defaults are put back straight after.
    tVisibilitySetRegistry::fRegisterWithSceneGraphs();
    tRefCounterPtr<tSceneGraph> sceneGraph(new tSceneGraph(new tLogicThreadPool(0)));
    fSetSceneGraphSystemMakers(tSceneGraphSystemMakers());
    // The graph hands out the base interface; the downcast holds because the registered maker
    // creates this class.
    auto* registry = static_cast<tVisibilitySetRegistry*>(sceneGraph->fVisibilitySets());
    ASSERT_NE(registry, nullptr);

    tRefCounterPtr<tRenderableEntity> renderable(new tRenderableEntity());
    tSpawnContext context;
    // The set is put into the context before the creation flags are applied, and the entity joins
    // the graph after that, so the group is known by the time it spawns.
    context.mVisibilitySet.fSetVisibilitySet(fGroups({"interior"}));
    renderable->fApplyCreationFlags(context);
    renderable->fAttachAndSpawn(&sceneGraph->fRootEntity());
    const tVisibilitySetRegistry::tSet* interior = registry->fFindSet(tStringPtr("interior"));
    ASSERT_NE(interior, nullptr);
    ASSERT_EQ(interior->mGroupMembers.fCount(), 1u);
    // The registry stores pointers to the member base class, so the entity is converted to that
    // type before the comparison.
    EXPECT_EQ(interior->mGroupMembers[0], static_cast<tVisibilityGroupMember*>(renderable.fGetRawPtr()));

    registry->fSetGroupVisible(tStringPtr("interior"), false);
    EXPECT_TRUE(renderable->fIsGroupHidden());
    registry->fSetGroupVisible(tStringPtr("interior"), true);
    EXPECT_FALSE(renderable->fIsGroupHidden());

    // Groups hold raw pointers, so deleting the entity has to take it out of its group. The set
    // itself remains, now with no members.
    renderable->fDeleteImmediate();
    EXPECT_EQ(registry->fFindSet(tStringPtr("interior"))->mGroupMembers.fCount(), 0u);
    sceneGraph->fClear();
}

TEST(VisibilitySetRegistry, ASceneGraphOwnsOneAndALevelClearDropsItsSets)
{
    // Both registrations must hold at once: each adds its own maker, and the graph built below is
    // asked for both systems.
    tVisibilitySetRegistry::fRegisterWithSceneGraphs();
    tVisibilityList::fRegisterWithSceneGraphs();
    tRefCounterPtr<tSceneGraph> sceneGraph(new tSceneGraph(new tLogicThreadPool(0)));
    fSetSceneGraphSystemMakers(tSceneGraphSystemMakers());

    auto* sets = static_cast<tVisibilitySetRegistry*>(sceneGraph->fVisibilitySets());
    ASSERT_NE(sets, nullptr);
    tEntity& root = sceneGraph->fRootEntity();
    const tStringPtr name("interior");
    sets->fAddEntity(name, &root, false);
    // The same entity again with the opposite flag: the set keeps one member with invert false, as
    // the checks below confirm.
    sets->fAddEntity(name, &root, true);
    sets->fAddEntity(tStringPtr("exterior"), &root, true);
    EXPECT_EQ(sets->fSetCount(), 2u);
    ASSERT_NE(sets->fFindSet(name), nullptr);
    EXPECT_EQ(sets->fFindSet(name)->mMembers.fCount(), 1u);
    EXPECT_FALSE(sets->fFindSet(name)->mMembers[0].mInvert);
    // Clearing the level empties the registry but does not replace it, so the pointer taken
    // earlier is still used afterwards.
    sceneGraph->fClearLevel();
    EXPECT_EQ(sets->fSetCount(), 0u);

    auto* spheres = static_cast<tVisibilityList*>(sceneGraph->fSphereList());
    ASSERT_NE(spheres, nullptr);
    // The sphere is stored under key 7. The update changes its radius from 1 to 2, and the index
    // is looked up by key because positions in the list can move.
    spheres->fAdd(Math::tSphere<f32>(Math::tVec3f(0, 0, 0), 1.0f), 7, &root, 1);
    spheres->fUpdate(7, Math::tSphere<f32>(Math::tVec3f(0, 0, 0), 2.0f));
    EXPECT_EQ(spheres->fSphere(static_cast<u32>(spheres->fIndexOf(7))).mRadius, 2.0f);
    spheres->fRemove(7);
    EXPECT_EQ(spheres->fCount(), 0u);
}

TEST(VisibilitySetRegistry, VolumeSetsFollowTheEyeOfTheScene)
{
    tVisibilitySetRegistry::fRegisterWithSceneGraphs();
    tRefCounterPtr<tSceneGraph> sceneGraph(new tSceneGraph(new tLogicThreadPool(0)));
    fSetSceneGraphSystemMakers(tSceneGraphSystemMakers());
    auto* sets = static_cast<tVisibilitySetRegistry*>(sceneGraph->fVisibilitySets());
    ASSERT_NE(sets, nullptr);

    // A room from -1 to 1 on every axis: "inside" shows while the eye is in it, "outside"
    // (inverted) while it is not, and "scripted", without volumes, stays as a script left it.
    tRefCounterPtr<tSpatialEntity> room(new tSpatialEntity());
    // The box is set directly in world space, so the containment test has bounds without the room
    // being attached to the graph.
    room->fSetWorldSpaceBox(Math::tAabbf(Math::tVec3f(-1, -1, -1), Math::tVec3f(1, 1, 1)));
    sets->fAddEntity(tStringPtr("inside"), room.fGetRawPtr(), false);
    sets->fAddEntity(tStringPtr("outside"), room.fGetRawPtr(), true);
    // This set gets no entities, so the eye update must skip it and its hidden state must last
    // through every case.
    sets->fSetGroupVisible(tStringPtr("scripted"), false);
    struct tCase
    {
        Math::tVec3f mEye;
        bool mInside;
    };
    // The centre is inside, y = 5 is outside, and the corner (1, 1, 1) checks that the boundary
    // counts as inside. The order makes both sets switch over and back again.
    for (const tCase& c : {tCase{Math::tVec3f(0, 0, 0), true}, tCase{Math::tVec3f(0, 5, 0), false},
                           tCase{Math::tVec3f(1, 1, 1), true}})
    {
        sceneGraph->fUpdateEyeGroups(c.mEye);
        // Both sets share the room but differ in the invert flag, so exactly one of them is
        // visible for any eye position.
        EXPECT_EQ(sets->fFindSet(tStringPtr("inside"))->mVisible, c.mInside) << c.mEye.y;
        EXPECT_EQ(sets->fFindSet(tStringPtr("outside"))->mVisible, !c.mInside) << c.mEye.y;
        EXPECT_FALSE(sets->fFindSet(tStringPtr("scripted"))->mVisible);
    }
    sceneGraph->fClear();
}
} // namespace
} // namespace Ekr::Gfx

/*
 * Checks a paused effect group against small entity trees under a real scene graph, first from C++
 * and then through script. The fixture builds a tree with three systems and one plain entity, and
 * the tests hang a group on its owner, tick the graph and read back the flags of the systems.
 * Assigning the logic to an owner that is already in the scene is what fills the group, so the
 * tree has to be complete before that point. Assigning a null logic is how the tests delete a
 * group.
 */
#include "engine/fx/tPausedFx.hpp"

#include "engine/scene/world/tEntityScriptTestVm_test.hpp"
#include "engine/scene/world/tSceneGraph.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace Ekr::Effects
{
namespace
{
class PausedFx : public tEntityScriptTestVm
{
protected:
    PausedFx() : mSceneGraph(new tSceneGraph(new tLogicThreadPool(0))) {}

    void SetUp() override
    {
        tEntityScriptTestVm::SetUp();
        tFxSystem::fExportScriptInterface(fVm());
    }

    // A named system (or plain entity) below the parent.
    template <typename T>
    T* fAdd(tEntity& parent, const char* name)
    {
        T* entity = new T();
        entity->fSetName(tStringPtr(name));
        parent.fAddChild(entity);
        return entity;
    }

    // owner (a plain entity, or a system when asked) with systems a and e below it, d below a,
    // and a plain entity p holding nothing: the group walks a, e, then d.
    tEntity* fBuildTree(bool ownerIsSystem = false)
    {
        // The owner can itself be a system so that a test can check that the walk starts at the
        // owner and not at its children.
        tEntity* owner = ownerIsSystem ? new tFxSystem() : new tEntity();
        owner->fSetName(tStringPtr("owner"));
        mA = fAdd<tFxSystem>(*owner, "a");
        mD = fAdd<tFxSystem>(*mA, "d");
        fAdd<tEntity>(*owner, "p");
        mE = fAdd<tFxSystem>(*owner, "e");
        // The tree is joined to the scene last, with its four descendants already in place, so one
        // call attaches and spawns the whole of it.
        owner->fAttachAndSpawn(&mSceneGraph->fRootEntity());
        return owner;
    }

    std::vector<std::string> fGroupNames(const tPausedFx& group)
    {
        std::vector<std::string> names;
        for (u32 i = 0; i < group.fSystems().fCount(); ++i)
        {
            names.push_back(group.fSystems()[i]->fGetName());
        }
        return names;
    }

    tRefCounterPtr<tSceneGraph> mSceneGraph;
    tFxSystem* mA = nullptr;
    tFxSystem* mD = nullptr;
    tFxSystem* mE = nullptr;
};

TEST_F(PausedFx, SpawningGathersEverySystemBelowTheOwnerPausedAndCollected)
{
    tEntity* owner = fBuildTree();
    tPausedFx* group = new tPausedFx();
    owner->fAcquireLogic(group);
    // The walk goes level by level: a, p and e are visited before d, and p is no system, so it
    // leaves no gap in the list.
    EXPECT_EQ(fGroupNames(*group), (std::vector<std::string>{"a", "e", "d"}))
        << "the owner's children first, then inside each";
    for (tFxSystem* system : {mA, mD, mE})
    {
        EXPECT_TRUE(system->fPaused());
        EXPECT_TRUE(system->fCollected());
        EXPECT_EQ(system->fGameTags(), 0u) << "a group adds no tags";
    }

    // Resumed, the systems stay collected: none is deleted while the group lives, however
    // removable.
    group->fPause(false);
    for (tFxSystem* system : {mA, mD, mE})
    {
        EXPECT_FALSE(system->fPaused());
        // Removable is set on systems that are running again, which leaves the collected mark as
        // the one thing that keeps them in the tree through the ticks below.
        system->fSetRemoveable(true);
    }
    mSceneGraph->fTick(0.1f);
    mSceneGraph->fTick(0.1f);
    // The four are a, d, e and the plain p.
    EXPECT_EQ(owner->fDescendantCount(), 4u);

    // Deleting the group resumes and finishes every system and lets go of them: the removable
    // ones go at their next update.
    group->fPause(true);
    // This reference keeps e readable after the tree has dropped it. It is also one of the two
    // counted below; a count of three would mean that the group's list still held the system.
    const tRefCounterPtr<tFxSystem> held(mE);
    // The test has no counted reference to the group, so the raw pointer is not used after this
    // line.
    owner->fAcquireLogic(static_cast<tLogic*>(nullptr));
    EXPECT_FALSE(mE->fPaused());
    EXPECT_FALSE(mE->fAlive());
    EXPECT_TRUE(mE->fFinishing());
    EXPECT_FALSE(mE->fCollected());
    EXPECT_EQ(mE->fRefCount(), 2) << "the tree's and this test's";
    mSceneGraph->fTick(0.1f);
    mSceneGraph->fTick(0.1f);
    EXPECT_EQ(owner->fDescendantCount(), 1u) << "only the plain entity is left";
}

TEST_F(PausedFx, ResetAndFinishReachTheSystemsBelowASystem)
{
    tEntity* owner = fBuildTree();
    mA->fFinishUp();
    EXPECT_FALSE(mD->fAlive());
    EXPECT_TRUE(mD->fFinishing());
    // The loop flag is set after the first finish because finishing clears it, as the second
    // finish below shows. Set any earlier, it would be lost before the reset that is meant to keep
    // it.
    mA->fSetLoop(true);
    mA->fReset();
    EXPECT_TRUE(mD->fAlive());
    EXPECT_FALSE(mD->fFinishing());
    EXPECT_TRUE(mA->fLoop()) << "a reset keeps the loop flag";
    mA->fFinishUp();
    EXPECT_FALSE(mA->fLoop());
    EXPECT_TRUE(mE->fAlive()) << "a sibling is not below";
    owner->fDelete();
}

TEST_F(PausedFx, AListSetsTheEmissionOfEveryMember)
{
    tEntity* owner = fBuildTree();
    tFxSystemList list;
    list.fAppend(mA);
    list.fAppend(mE);
    // A quarter has an exact binary form, so the plain float comparisons below need no tolerance.
    list.fSetEmissionPercentAll(0.25f);
    EXPECT_EQ(mA->fEmissionPercent(), 0.25f);
    EXPECT_EQ(mE->fEmissionPercent(), 0.25f) << "the last member too";
    // This list is a local without a logic to stop it, so the test lets go of the systems by hand
    // before it deletes their tree.
    list.fReleaseAll();
    owner->fDelete();
}

TEST_F(PausedFx, TheOwnerItselfComesFirstAndATreeWithoutSystemsChangesNothing)
{
    tEntity* owner = fBuildTree(true);
    tPausedFx* group = new tPausedFx();
    owner->fAcquireLogic(group);
    EXPECT_EQ(fGroupNames(*group), (std::vector<std::string>{"owner", "a", "e", "d"}));

    // This second tree stands beside the first one under the root, so work on its empty group must
    // not reach the systems of the other.
    tEntity* bare = fAdd<tEntity>(mSceneGraph->fRootEntity(), "bare");
    fAdd<tEntity>(*bare, "child");
    tPausedFx* empty = new tPausedFx();
    bare->fAcquireLogic(empty);
    EXPECT_EQ(empty->fSystems().fCount(), 0u);
    // Pausing, resetting and deleting a group of zero systems must all pass without effect.
    empty->fPause(true);
    empty->fReset();
    bare->fAcquireLogic(static_cast<tLogic*>(nullptr));
    EXPECT_TRUE(mA->fPaused()) << "the other group still holds its systems";
}

TEST_F(PausedFx, ScriptsMakeGroupsAndDriveSystems)
{
    tEntity* owner = fBuildTree();
    fVm().fRootTable().fSetInstance("owner", owner);
    fVm().fRootTable().fSetInstance("fx", static_cast<tFxSystem*>(mE));
    // The order in the script matters: assigning the logic pauses the systems, so the resume has
    // to follow it for e to be running below.
    ASSERT_TRUE(
        fRun("group <- Effects.PausedFx(); owner.Logic = group; group.Pause(false); fx.SetLoop(true);"));
    EXPECT_FALSE(mE->fPaused());
    EXPECT_TRUE(mE->fCollected());
    EXPECT_TRUE(mE->fLoop());
    EXPECT_FALSE(fEval<bool>("fx.Removeable()"));
    mE->fSetRemoveable(true);
    EXPECT_TRUE(fEval<bool>("fx.Removeable()"));
    // The finish stops e and the group's reset revives it, but the reset does not resume it, so e
    // ends up both alive and paused.
    ASSERT_TRUE(fRun("group.Pause(true); fx.FinishUp(); group.Reset();"));
    EXPECT_TRUE(mE->fPaused());
    EXPECT_TRUE(mE->fAlive()) << "the group's reset";
    EXPECT_TRUE(fEval<bool>("fx.Alive()"));
    // The owner's logic and the script's variable both refer to the group, so both are cleared
    // before the mark is checked.
    ASSERT_TRUE(fRun("owner.Logic = null; group = null;"));
    EXPECT_FALSE(mE->fCollected());
}
} // namespace
} // namespace Ekr::Effects

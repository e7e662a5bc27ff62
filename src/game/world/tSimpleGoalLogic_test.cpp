// The simple goal logic made by script: its goal-driven logic becomes one of its entity's extra
// logics when the entity spawns, runs the goals script gives it, and goes with the entity.

#include "game/world/tSimpleGoalLogic.hpp"

#include "engine/scene/goals/GoalScriptExports.hpp"
#include "engine/scene/goals/tGoalScriptTestVm_test.hpp"
#include "engine/scene/world/tSceneGraph.hpp"

#include <gtest/gtest.h>

namespace Gav
{
namespace
{
class SimpleGoalLogic : public Ekr::tGoalScriptTestVm
{
protected:
    void SetUp() override
    {
        Ekr::tGoalScriptTestVm::SetUp();
        Ekr::fExportMotionGoals(fVm());
        tSimpleGoalLogic::fExportScriptInterface(fVm());
        ASSERT_TRUE(fRun("class Counter extends AI.ScriptableGoal { function Process(dt) { ::ticks += 1; } }\n"
                         "ticks <- 0; simple <- SimpleGoalLogic();"));
        mSimple = Ekr::fScriptInstancePointer<tSimpleGoalLogic>(fVm().fRootTable().fGetSlot("simple"));
        ASSERT_NE(mSimple, nullptr);
    }
    void TearDown() override
    {
        mOwner.fRelease();
        Ekr::tGoalScriptTestVm::TearDown();
    }

    const Ekr::tRefCounterPtr<Ekr::tSceneGraph> mScene{new Ekr::tSceneGraph(new Ekr::tLogicThreadPool(0))};
    Ekr::tRefCounterPtr<Ekr::tEntity> mOwner{new Ekr::tEntity()};
    tSimpleGoalLogic* mSimple = nullptr;
};

TEST_F(SimpleGoalLogic, ItsEntitySpawnsRunsAndDeletesTheGoalDrivenLogic)
{
    Ekr::tGoalDrivenLogic* const goalDriven = mSimple->fGoalDriven();
    ASSERT_NE(goalDriven, nullptr);
    EXPECT_TRUE(fEval<bool>("simple.GoalDriven instanceof GoalDriven"));
    mOwner->fAcquireLogic(Ekr::tLogicHolder(fVm().fRootTable().fGetSlot("simple")));
    mOwner->fAttachAndSpawn(&mScene->fRootEntity());
    ASSERT_EQ(mOwner->fExtraLogicCount(), 1u);
    EXPECT_EQ(mOwner->fExtraLogic(0), goalDriven);
    EXPECT_EQ(goalDriven->fOwnerEntity(), mOwner.fGetRawPtr());
    EXPECT_NE(goalDriven->fRunListSlot(Ekr::cRunListActST), Ekr::tLogic::cNotInList);
    EXPECT_EQ(mSimple->fRunListSlot(Ekr::cRunListActST), Ekr::tLogic::cNotInList) << "the logic itself joins none";

    // A goal added through the property is ticked at once and on each act step.
    ASSERT_TRUE(fRun("simple.GoalDriven.AddGoal(Counter());"));
    EXPECT_EQ(fEval<Ekr::s32>("ticks"), 1);
    goalDriven->fActST(0.1f);
    EXPECT_EQ(fEval<Ekr::s32>("ticks"), 2);
    mOwner->fOnPause(1);
    EXPECT_EQ(goalDriven->fRunListSlot(Ekr::cRunListActST), Ekr::tLogic::cNotInList) << "the pause reaches it";
    mOwner->fOnPause(0);

    // The entity's deletion deletes it; the simple goal logic still holds its one reference.
    mOwner->fDeleteImmediate();
    EXPECT_EQ(mOwner->fExtraLogicCount(), 0u);
    EXPECT_TRUE(goalDriven->fGoals().empty());
    EXPECT_EQ(goalDriven->fRefCount(), 1);
    EXPECT_EQ(mSimple->fOwnGoalDriven(), goalDriven);
}

// Writing the property changes what it answers, not the logic the entity runs.
TEST_F(SimpleGoalLogic, WritingGoalDrivenOnlyChangesTheAnswer)
{
    Ekr::tGoalDrivenLogic* const own = mSimple->fGoalDriven();
    mOwner->fAcquireLogic(Ekr::tLogicHolder(fVm().fRootTable().fGetSlot("simple")));
    mOwner->fAttachAndSpawn(&mScene->fRootEntity());
    ASSERT_TRUE(fRun("simple.GoalDriven = logic;"));
    EXPECT_EQ(mSimple->fGoalDriven(), static_cast<Ekr::tGoalDrivenLogic*>(mLogic.fGetRawPtr()));
    EXPECT_EQ(mOwner->fExtraLogic(0), own);
    ASSERT_TRUE(fRun("simple.GoalDriven.AddGoal(Counter());"));
    EXPECT_EQ(mLogic->fGoals().size(), 1u);
    EXPECT_TRUE(own->fGoals().empty());
    mOwner->fDeleteImmediate();
}
} // namespace
} // namespace Gav

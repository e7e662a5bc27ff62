/*
 * Checks the logic that owns goals: when they are ticked, who is offered events, and what script
 * sees of it. The first two tests build native goals by hand and need no script; the others use
 * the script fixture, whose VM exposes the logic as "logic". Native goals are created with new and
 * handed to counted references, so the logic deletes them and the raw pointers serve only while it
 * holds them.
 */
#include "engine/scene/goals/tGoalDrivenLogic.hpp"

#include "engine/scene/goals/tGoalScriptTestVm_test.hpp"
#include "engine/scene/events/tLogicEvent.hpp"
#include "engine/scene/world/tSceneGraph.hpp"

#include <gtest/gtest.h>

namespace Ekr
{
namespace
{
// A native goal that counts its processing and handles one event id.
class tGoalDrivenTestGoal : public AI::tGoal
{
public:
    explicit tGoalDrivenTestGoal(u32 handles) : mHandles(handles) {}
    void fOnProcess(const AI::tGoalRef&, f32 dt) override
    {
        ++mProcessed;
        mLastDt = dt;
    }
    bool fHandleLogicEvent(const tLogicEvent& event) override
    {
        // Counts each offer, handled or not, so a test can tell that an event never arrived.
        ++mOffered;
        return event.mId == mHandles;
    }
    u32 mHandles;
    u32 mProcessed = 0;
    u32 mOffered = 0;
    f32 mLastDt = 0.f;
};

// Gives the script tests a suite name of their own, since one suite cannot mix TEST and TEST_F.
class GoalDrivenScript : public tGoalScriptTestVm
{
};
} // namespace

TEST(GoalDrivenLogic, GoalsTickOnInsertionAndOnTheActListOnlyWhileEnabled)
{
    tRefCounterPtr<tSceneGraph> sceneGraph(new tSceneGraph(new tLogicThreadPool(0)));
    tRefCounterPtr<tEntity> entity(new tEntity());
    tRefCounterPtr<tGoalDrivenLogic> logic(new tGoalDrivenLogic());
    entity->fAcquireLogic(logic.fGetRawPtr());
    // Attaching spawns the entity, and the logic's fOnSpawn puts it on the act list.
    entity->fAttachAndSpawn(&sceneGraph->fRootEntity());
    EXPECT_NE(logic->fRunListSlot(cRunListActST), tLogic::cNotInList);
    logic->fOnPause(1);
    EXPECT_EQ(logic->fRunListSlot(cRunListActST), tLogic::cNotInList);
    logic->fOnPause(0);

    auto* master = new tGoalDrivenTestGoal(1);
    auto* other = new tGoalDrivenTestGoal(2);
    // The temporary reference counts the goal and the logic's copy counts it again; when the
    // temporary goes, the logic is the only holder.
    logic->fSetMasterGoal(AI::tGoalRef(master));
    EXPECT_EQ(master->mProcessed, 1u);
    EXPECT_EQ(master->mLastDt, 0.001f);
    EXPECT_TRUE(master->fIsActive());
    EXPECT_EQ(master->fOwner(), logic.fGetRawPtr());
    logic->fAddGoal(AI::tGoalRef(other));
    // Adding the second goal ticks the whole logic, so the master goal is at two and the new one
    // at one.
    EXPECT_EQ(master->mProcessed, 2u);
    EXPECT_EQ(other->mProcessed, 1u);

    logic->fActST(0.5f);
    EXPECT_EQ(other->mLastDt, 0.5f);
    logic->fSetGoalsEnabled(0);
    logic->fActST(0.5f);
    // Still two, from the insertion and the one enabled step; the disabled step added nothing.
    EXPECT_EQ(other->mProcessed, 2u);

    // An event the master goal handles never reaches the others.
    EXPECT_TRUE(entity->fHandleLogicEvent(tLogicEvent(1)));
    EXPECT_EQ(other->mOffered, 0u);
    EXPECT_TRUE(entity->fHandleLogicEvent(tLogicEvent(2)));
    EXPECT_FALSE(entity->fHandleLogicEvent(tLogicEvent(3)));
    // The master goal saw events 1, 2 and 3. The other goal saw only 2 and 3, because 1 was
    // handled before its turn.
    EXPECT_EQ(master->mOffered, 3u);
    EXPECT_EQ(other->mOffered, 2u);

    entity->fDeleteImmediate();
    // The counted pointer keeps the logic alive after its entity is deleted. The native goals are
    // gone by now, so only the logic is asked.
    EXPECT_TRUE(logic->fGoals().empty());
    EXPECT_TRUE(logic->fMasterGoalRef().fIsEmpty());
}

TEST(GoalDrivenLogic, MovementTypeComesFromTheRunningLeafUpwards)
{
    tRefCounterPtr<tGoalDrivenLogic> logic(new tGoalDrivenLogic());
    EXPECT_EQ(logic->fCurrentMovementGoalType(), 0);
    auto* master = new AI::tEkrAIGoal();
    // Without this the goal would complete on the insertion tick, having no sub-goals.
    master->fPersist();
    master->fSetPathfindingMovementGoalType(3);
    logic->fSetMasterGoal(AI::tGoalRef(master));
    EXPECT_EQ(logic->fCurrentMovementGoalType(), 3);
    auto* child = new AI::tEkrAIGoal();
    child->fPersist();
    master->fPushGoal(AI::tGoalRef(child));
    // The child has type 0, which means none, so the search goes up to its parent's 3.
    EXPECT_EQ(logic->fCurrentMovementGoalType(), 3);
    child->fSetPathfindingMovementGoalType(5);
    EXPECT_EQ(logic->fCurrentMovementGoalType(), 5);
    // A composite that is not script-driven answers none.
    logic->fSetMasterGoal(AI::tGoalRef(new AI::tCompositeGoal()));
    EXPECT_EQ(logic->fCurrentMovementGoalType(), 0);
}

TEST_F(GoalDrivenScript, ScriptGoalsMotionStatesAndAIData)
{
    // A goal written purely in script is stored, skipped by the tick, and offered events.
    ASSERT_TRUE(
        fRun("class Listener { heard = 0; function HandleLogicEvent(e) { heard = e.Id; return true; } }\n"
             "listener <- Listener(); logic.AddGoal(listener);"));
    // The listener has no native goal behind it, so only its script object is stored, and neither
    // the insertion tick nor the next one processes it.
    EXPECT_EQ(mLogic->fGoals().size(), 1u);
    mLogic->fTickGoals(0.1f);
    EXPECT_TRUE(mEntity->fHandleLogicEvent(tLogicEvent(12)));
    // The event passes the empty master goal and reaches the script function with its id intact.
    EXPECT_EQ(fEval<s32>("listener.heard"), 12);
    EXPECT_TRUE(fEval<bool>("logic.MasterGoal == null"));

    EXPECT_EQ(fEval<std::string>("logic.MapMotionState(\"A\")"), "A");
    ASSERT_TRUE(fRun("logic.SetMapMotionState(\"A\", \"B\");"));
    EXPECT_EQ(fEval<std::string>("logic.MapMotionState(\"A\")"), "B");
    // The mapping works one way: B has no entry and answers itself.
    EXPECT_EQ(fEval<std::string>("logic.MapMotionState(\"B\")"), "B");
    ASSERT_TRUE(fRun("logic.ClearMapMotionStates();"));
    EXPECT_EQ(fEval<std::string>("logic.MapMotionState(\"A\")"), "A");

    // Makes room for four flags, so that index 2 exists.
    mLogic->fAIData().fSetFlagCount(4);
    ASSERT_TRUE(fRun("local data = logic.AIData; data.SetValue(2, 1);"));
    // Reading logic.AIData gives script a copy, and a change to it stays there until the copy is
    // assigned back.
    EXPECT_EQ(mLogic->fAIData().fValue(2), 0u);
    ASSERT_TRUE(fRun("local data = logic.AIData; data.SetValue(2, 1); logic.AIData = data;"));
    EXPECT_EQ(mLogic->fAIData().fValue(2), 1u);
    // The owner travels with the copy both ways, so assigning it back leaves the data tied to the
    // same logic.
    EXPECT_EQ(mLogic->fAIData().fOwner(), mLogic.fGetRawPtr());
}

// Handing a goal-driven logic to a script: one new "GoalDriven" instance on the stack, whose
// native pointer is the logic (not owned); a null logic gives an instance without one.
TEST_F(GoalDrivenScript, PushingALogicLeavesOneInstanceMore)
{
    HSQUIRRELVM vm = fVm().fVm();
    const SQInteger top = sq_gettop(vm);
    fPushScriptInstance<tGoalDrivenLogic>(vm, mLogic.fGetRawPtr());
    ASSERT_EQ(sq_gettop(vm), top + 1);
    EXPECT_EQ(sq_gettype(vm, -1), OT_INSTANCE);
    EXPECT_EQ(fScriptInstancePointer<tGoalDrivenLogic>(vm, -1), mLogic.fGetRawPtr());
    fPushScriptInstance<tGoalDrivenLogic>(vm, static_cast<tGoalDrivenLogic*>(nullptr));
    // A null pointer still pushes an instance, so a caller can count on one more stack entry in
    // either case.
    ASSERT_EQ(sq_gettop(vm), top + 2);
    EXPECT_EQ(sq_gettype(vm, -1), OT_INSTANCE);
    EXPECT_EQ(fScriptInstancePointer<tGoalDrivenLogic>(vm, -1), nullptr);
    // Takes off both pushed instances, which brings the stack back to its height at the start.
    sq_pop(vm, 2);
    const auto references = mLogic->fRefCount();
    sq_collectgarbage(vm);
    EXPECT_EQ(mLogic->fRefCount(), references) << "the instance holds no count";
}
} // namespace Ekr

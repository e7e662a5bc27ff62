/*
 * Drives goals written in script through a real goal-driven logic and checks both sides of them.
 * Each test runs script source that builds goals with Make and mostly starts them by assigning
 * logic.MasterGoal, which inserts the goal and ticks it at once. Time then advances through
 * fTickGoals, and results are read back either by evaluating script expressions or through the
 * native goal pointer. Persist is called on goals that must outlive their first tick, since a goal
 * with nothing to do completes there.
 */
#include "engine/scene/goals/tEkrAIGoal.hpp"

#include "engine/scene/goals/tGoalScriptTestVm_test.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace Ekr
{
namespace
{
// Goals that count the calls to their hooks and stack levels; "Make" builds and sets one up.
const char* const cEkrAIGoalClasses = R"(
class Counted extends AI.EkrAIGoal
{
    potentials = 0
    ticks = 0
    function PotentialEkrAI() { ++potentials; }
    function OnTick() { ++ticks; }
    function DebugTypeName() { return "Counted"; }
}
function Make(level, name)
{
    local g = Counted();
    g.Setup(level, name, g);
    return g;
}
)";

class EkrAIGoal : public tGoalScriptTestVm
{
protected:
    void SetUp() override
    {
        // The base builds the VM and the logic, so it has to run before any script can. A failed
        // assertion in SetUp makes the test framework skip the test body.
        tGoalScriptTestVm::SetUp();
        ASSERT_TRUE(fRun(cEkrAIGoalClasses));
    }
};
} // namespace

TEST_F(EkrAIGoal, ABareGoalCompletesOnItsFirstProcessAfterAskingForSubGoals)
{
    ASSERT_TRUE(fRun("root <- Make(0, \"root\"); logic.MasterGoal = root;"));
    AI::tEkrAIGoal* root = fGoal("root");
    ASSERT_NE(root, nullptr);
    // Asked on activation and again on the empty stack of the first process.
    EXPECT_EQ(fEval<s32>("root.potentials"), 2);
    // One tick has run although the test has not called fTickGoals: assigning MasterGoal did it.
    EXPECT_EQ(fEval<s32>("root.ticks"), 1);
    EXPECT_TRUE(root->fIsCompleted());
    EXPECT_FLOAT_EQ(fEval<f32>("root.ElapsedTime"), 0.001f);
    // "Persist" keeps it going after the next activation.
    ASSERT_TRUE(fRun("root.Persist();"));
    // Activation overwrites the flags with just "active", so the completion from the insertion
    // tick is wiped at the start of this one. Without Persist the empty stack would complete the
    // goal again.
    mLogic->fTickGoals(0.1f);
    EXPECT_FALSE(root->fIsCompleted());
}

TEST_F(EkrAIGoal, StackLevelsDecideWherePushesGo)
{
    ASSERT_TRUE(fRun("root <- Make(0, \"root\"); root.Persist(); logic.MasterGoal = root;"
                     "a <- Make(5, \"a\"); b <- Make(5, \"b\"); c <- Make(9, \"c\"); low <- Make(1, \"low\");"
                     "root.PushGoal(a);"));
    EXPECT_EQ(fEval<s32>("root.ChildPriority()"), 5);
    // A level below the running child's is refused (4 against 5), while an equal one is accepted
    // and clears the stack first. That is why only b is left below, and a is gone.
    EXPECT_EQ(fEval<s32>("root.ClearAndPushGoal(4, b)"), 0);
    EXPECT_EQ(fEval<s32>("root.ClearAndPushGoal(5, b)"), 1);
    AI::tEkrAIGoal* root = fGoal("root");
    ASSERT_EQ(root->fStack().size(), 1u);
    EXPECT_EQ(root->fStack()[0].fGoal(), fGoal("b"));
    EXPECT_EQ(fGoal("b")->fParent(), root);

    // Above every level: on top; level 0: at the bottom.
    ASSERT_TRUE(fRun("root.PushBelow(7, c); root.PushBelow(0, low);"));
    // The back of the stack is the top. 7 beats b's level 5, so c goes behind b, and 0 puts low in
    // front of it.
    ASSERT_EQ(root->fStack().size(), 3u);
    EXPECT_EQ(root->fStack()[0].fGoal(), fGoal("low"));
    EXPECT_EQ(root->fStack()[1].fGoal(), fGoal("b"));
    EXPECT_EQ(root->fStack()[2].fGoal(), fGoal("c"));
    // c was pushed with 7 but made with level 9, and 9 is the answer: the priority comes from the
    // top goal's own level, not from the argument of PushBelow.
    EXPECT_EQ(fEval<s32>("root.ChildPriority()"), 9);

    // A root goal has no parent to switch in: nothing happens.
    ASSERT_TRUE(fRun("root.SwitchToGoal(a);"));
    EXPECT_EQ(root->fStack().size(), 3u);
    EXPECT_EQ(fEval<s32>("root.ExitMode"), 1);
}

TEST_F(EkrAIGoal, ChildrenLeaveWithTheirExitMode)
{
    ASSERT_TRUE(
        fRun("root <- Make(0, \"root\"); root.Persist(); logic.MasterGoal = root;"
             "done <- Make(1, \"done\"); done.Persist(); stopped <- Make(1, \"stopped\"); stopped.Persist();"
             "root.PushGoal(done); root.PushGoal(stopped);"));
    mLogic->fTickGoals(0.1f);
    ASSERT_TRUE(fRun("done.MarkAsComplete(); stopped.Terminate();"));
    mLogic->fTickGoals(0.1f);
    // One tick after the marks takes both goals off the stack. ExitMode stays readable afterwards
    // and tells completion (2) from termination (1).
    EXPECT_EQ(fEval<s32>("done.ExitMode"), 2);
    EXPECT_EQ(fEval<s32>("stopped.ExitMode"), 1);
    EXPECT_TRUE(fGoal("root")->fStack().empty());
    EXPECT_EQ(fEval<s32>("done.Active"), 0);

    // Switching hands the parent's stack place to another goal and completes the switcher.
    ASSERT_TRUE(
        fRun("next <- Make(2, \"next\"); next.Persist(); root.PushGoal(done); done.SwitchToGoal(next);"));
    EXPECT_EQ(fEval<s32>("done.ExitMode"), 2);
    // No tick runs between the switch and these checks, so the exchange happens inside
    // SwitchToGoal itself.
    ASSERT_EQ(fGoal("root")->fStack().size(), 1u);
    EXPECT_EQ(fGoal("root")->fStack()[0].fGoal(), fGoal("next"));
}

TEST_F(EkrAIGoal, TimersAndMotionStates)
{
    ASSERT_TRUE(
        fRun("motionMap <- { Walk = function(context) { return 0.0 / 0.0; }, "
             "Run = function(context) { return 0.5; }, Idle = function(context) { context.seen <- 1; } }"));
    // The number a map function returns is used as the state's duration: NaN for Walk and half a
    // second for Run. Idle returns nothing but writes into its context, which proves that it was
    // called.
    mLogic->mAnimatable.fSetMotionMap(fVm().fRootTable().fGetSlot("motionMap"));
    // A timed motion state answering NaN completes at the next process.
    ASSERT_TRUE(fRun(
        "root <- Make(0, \"root\"); root.SetMotionState(\"Walk\", null, true); logic.MasterGoal = root;"));
    EXPECT_TRUE(fGoal("root")->fIsCompleted());
    // NaN is turned into 0, which the insertion tick of 0.001 already passes. A NaN kept as the
    // total would compare false with every elapsed time.
    EXPECT_EQ(fEval<f32>("root.TotalTime"), 0.f);
    EXPECT_EQ(mLogic->mAnimatable.fMotionState(), tStringPtr("Walk"));

    ASSERT_TRUE(
        fRun("run <- Make(0, \"run\"); run.SetMotionState(\"Run\", null, true); logic.MasterGoal = run;"));
    EXPECT_EQ(fEval<f32>("run.TotalTime"), 0.5f);
    // The insertion tick counts too: 0.001 + 0.25 = 0.251 is short of 0.5, and the second step
    // reaches 0.501.
    mLogic->fTickGoals(0.25f);
    EXPECT_FALSE(fGoal("run")->fIsCompleted());
    mLogic->fTickGoals(0.25f);
    EXPECT_TRUE(fGoal("run")->fIsCompleted());

    // Untimed: called with the context, and the goal stays while it drives the motion state.
    ASSERT_TRUE(
        fRun("context <- {}\nidle <- Make(0, \"idle\"); idle.SetMotionState(\"Idle\", context, false);"
             "logic.MasterGoal = idle;"));
    EXPECT_EQ(fEval<s32>("context.seen"), 1);
    EXPECT_FALSE(fGoal("idle")->fIsCompleted());

    // The timer is set after the insertion tick, and the next activation clears the completion
    // that a bare goal gets there. The times add up to 0.2 + 0.1 = 0.3, so the 0.2 tick is not
    // enough and the 0.1 tick is.
    ASSERT_TRUE(fRun("timer <- Make(0, \"timer\"); logic.MasterGoal = timer; timer.SetOneShotTimer(0.2);"
                     "timer.AddOneShotTime(0.1);"));
    mLogic->fTickGoals(0.2f);
    EXPECT_FALSE(fGoal("timer")->fIsCompleted());
    mLogic->fTickGoals(0.1f);
    EXPECT_TRUE(fGoal("timer")->fIsCompleted());
}

TEST_F(EkrAIGoal, MotionStateReferencesListenToTheMotionMap)
{
    // The counted pointer keeps the instance until the test ends, because its blend input is used
    // down to the last check.
    tRefCounterPtr<Anim::tMotionMapInstance> instance(new Anim::tMotionMapInstance());
    Anim::tBlendInput& shoot = instance->fAddBlendInput(tStringPtr("Shoot"), true);
    mLogic->mAnimatable.fSetMotionMapInstance(instance.fGetRawPtr());
    // References need the owner: the goal is inserted first, then activated again.
    ASSERT_TRUE(fRun(
        "root <- Make(0, \"root\"); root.Persist(); logic.MasterGoal = root;"
        "root.AddMoStateRefEx(\"Shoot\", 1); root.AddMoStateRef(\"Shoot\"); root.AddMoStateRef(\"Nope\");"));
    // Three calls leave one reference: the second "Shoot" repeats the first, and "Nope" names no
    // input of the instance.
    EXPECT_EQ(fGoal("root")->fMotionStateRefCount(), 1u);
    EXPECT_EQ(fGoal("root")->fMovementGoalType(), 2);
    // The stack is empty, so the logic finds the type on the master goal itself.
    EXPECT_EQ(mLogic->fCurrentMovementGoalType(), 2);
    // An active goal does not get OnActivate again. Suspending it first makes the next tick
    // activate it anew, now with the references in place, and only then does it listen.
    mLogic->fMasterGoalRef().fSuspend();
    mLogic->fTickGoals(0.1f);
    EXPECT_EQ(shoot.fListenerCount(), 1u);
    EXPECT_EQ(shoot.fRestartCount(), 1u);
    EXPECT_FALSE(fGoal("root")->fIsCompleted());
    shoot.fNotifyIfOneShot();
    // The notification completes the goal directly, without a tick and in spite of Persist.
    EXPECT_TRUE(fGoal("root")->fIsCompleted());
    mLogic->fMasterGoalRef().fSuspend();
    // Suspending takes the listener away again, so the input no longer refers to the goal.
    EXPECT_EQ(shoot.fListenerCount(), 0u);
}

TEST_F(EkrAIGoal, GoalsByNameAreReachedAtAnyDepthButNeverTheRoot)
{
    // root and deep share the name "x", so the search must match deep while passing over the root.
    ASSERT_TRUE(fRun("root <- Make(0, \"x\"); root.Persist(); logic.MasterGoal = root;"
                     "mid <- Make(1, \"mid\"); mid.Persist(); deep <- Make(2, \"x\"); deep.Persist();"
                     "root.PushGoal(mid); mid.PushGoal(deep); deep.TerminateGoalsNamed(\"x\");"));
    EXPECT_TRUE(fGoal("deep")->fIsTerminated());
    EXPECT_FALSE(fGoal("mid")->fIsTerminated());
    EXPECT_FALSE(fGoal("root")->fIsTerminated());
    // deep reaches its own parent here, so the search does not start at the goal on which it is
    // called.
    ASSERT_TRUE(fRun("deep.CompleteGoalsNamed(\"mid\");"));
    EXPECT_TRUE(fGoal("mid")->fIsCompleted());

    std::ostringstream dump;
    mLogic->fDebugText(dump);
    // Marked goals stay on the stack until a tick removes them, so all three levels are still
    // printed, indented by three spaces each.
    EXPECT_EQ(dump.str(), "Goal: Counted\n   Goal: Counted\n      Goal: Counted\n");
}
} // namespace Ekr

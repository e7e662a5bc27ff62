#include "engine/scene/goals/tMotionGoals.hpp"

#include "engine/scene/goals/tGoalScriptTestVm_test.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace Ekr::AI
{
namespace
{
// The motion states of the goal-driven logic's animatable: "Wave" keeps its argument, "Jump"
// plays 2.5 s, "Sit" returns no length.
constexpr const char* cScript = R"(
class Moves {
    function Wave(p) { ::waved <- p; }
    function Jump(p) { return 2.5; }
    function Sit(p) { ::sat <- true; }
}
class Counter extends AI.ScriptableGoal {
    function Process(dt) { ::calls.append(::tick); ::steps.append(dt); }
}
moves <- Moves();
waved <- null; sat <- false; calls <- []; steps <- []; tick <- 0;
)";

class MotionGoals : public tGoalScriptTestVm
{
protected:
    void SetUp() override
    {
        tGoalScriptTestVm::SetUp();
        fExportMotionGoals(fVm());
        ASSERT_TRUE(fRun(cScript));
        mLogic->mAnimatable.fSetMotionMap(fVm().fRootTable().fGetSlot("moves"));
    }

    tGoalRef fRef(const char* global) { return tGoalRef(fVm().fRootTable().fGetSlot(global)); }

    // Processes the goal once a tick until it completes; the tick it completed on (1 for the
    // first), or 0 when it has not within the limit.
    static u32 fTicksToComplete(const tGoalRef& goal, f32 dt, u32 limit = 100)
    {
        for (u32 tick = 1; tick <= limit; ++tick)
        {
            goal.fGoal()->fOnProcess(goal, dt);
            if (goal.fGoal()->fIsCompleted())
            {
                return tick;
            }
        }
        return 0;
    }
};

TEST_F(MotionGoals, ScriptableGoalsProcessAtTheirFrequencyWithTheTicksStep)
{
    ASSERT_TRUE(
        fRun("g <- Counter(); g.ProcessFrequency = 0.5; every <- Counter(); plain <- AI.ScriptableGoal();"));
    const tGoalRef goal = fRef("g");
    for (s32 tick = 1; tick <= 13; ++tick)
    {
        ASSERT_TRUE(fRun("tick <- " + std::to_string(tick) + ";"));
        goal.fGoal()->fOnProcess(goal, 0.1f);
    }
    EXPECT_EQ(fEval<s32>("calls.len()"), 2);
    EXPECT_EQ(fEval<s32>("calls[0]"), 6);
    EXPECT_EQ(fEval<s32>("calls[1]"), 12);
    EXPECT_EQ(fEval<f32>("steps[0]"), 0.1f) << "the tick's step, not the accumulated time";

    // At 0 every tick processes; a goal without "Process" processes nothing and fails nothing.
    ASSERT_TRUE(fRun("calls.clear();"));
    const tGoalRef every = fRef("every");
    const tGoalRef plain = fRef("plain");
    for (u32 tick = 0; tick < 3; ++tick)
    {
        every.fGoal()->fOnProcess(every, 0.1f);
        plain.fGoal()->fOnProcess(plain, 0.1f);
    }
    EXPECT_EQ(fEval<s32>("calls.len()"), 3);
    ASSERT_TRUE(fRun("plain.SetCompleted();"));
    EXPECT_TRUE(plain.fGoal()->fIsCompleted());
}

TEST_F(MotionGoals, TimedGoalsCompleteTheTickAfterTheirTimeHasPassed)
{
    struct tCase
    {
        f32 mTimeToLive;
        f32 mStep;
        u32 mTick;
    };
    for (const tCase& c : std::vector<tCase>{{1.0f, 0.25f, 5}, {0.0f, 0.1f, 1}, {0.5f, 0.5f, 2}})
    {
        ASSERT_TRUE(fRun("t <- AI.TimedMotionGoal(); t.TimeToLive = " + std::to_string(c.mTimeToLive) + ";"));
        const tGoalRef goal = fRef("t");
        goal.fOnInsertion(mLogic.fGetRawPtr());
        goal.fActivate();
        EXPECT_EQ(fTicksToComplete(goal, c.mStep), c.mTick) << c.mTimeToLive << " s at " << c.mStep;
    }

    ASSERT_TRUE(fRun("t <- AI.TimedMotionGoal();"));
    const tGoalRef goal = fRef("t");
    EXPECT_EQ(fEval<f32>("t.TimeToLive"), 1.0f);
    goal.fGoal()->fOnProcess(goal, 0.25f);
    goal.fGoal()->fOnProcess(goal, 0.25f);
    EXPECT_EQ(goal.fExtraWorldDebugText(), "TimedMotionGoal: (time = 0.500) (ttl = 1.000)");
    // Activation restarts the count.
    goal.fActivate();
    EXPECT_EQ(static_cast<tTimedMotionGoal*>(goal.fGoal())->fElapsed(), 0.0f);
}

TEST_F(MotionGoals, MotionGoalsRunTheirStateWhenTheyBecomeActive)
{
    ASSERT_TRUE(fRun("m <- AI.MotionGoal(); table <- {};"));
    const tGoalRef goal = fRef("m");
    goal.fOnInsertion(mLogic.fGetRawPtr());
    ASSERT_TRUE(fRun("m.SetMotionState(\"Wave\", null);"));
    EXPECT_TRUE(fEval<bool>("waved == null")) << "setting the state runs nothing yet";
    goal.fActivate();
    EXPECT_TRUE(fEval<bool>("waved == getroottable()")) << "null parameters become the root table";
    EXPECT_EQ(mLogic->mAnimatable.fMotionState(), tStringPtr("Wave"));
    ASSERT_TRUE(fRun("m.SetMotionState(\"Wave\", table);"));
    goal.fSuspend();
    goal.fActivate();
    EXPECT_TRUE(fEval<bool>("waved == table"));
    EXPECT_EQ(fTicksToComplete(goal, 1.0f, 20), 0u) << "a plain motion goal never ends by itself";

    // A state the map lacks runs nothing, but is recorded as the state run last.
    ASSERT_TRUE(fRun("m.SetMotionState(\"Fly\", null);"));
    goal.fSuspend();
    goal.fActivate();
    EXPECT_EQ(mLogic->mAnimatable.fMotionState(), tStringPtr("Fly"));
}

TEST_F(MotionGoals, OneShotGoalsLiveAsLongAsTheirStateSays)
{
    ASSERT_TRUE(fRun(
        "jump <- AI.OneShotMotionGoal(); sit <- AI.OneShotMotionGoal(); lost <- AI.OneShotMotionGoal();"));
    const tGoalRef jump = fRef("jump");
    jump.fOnInsertion(mLogic.fGetRawPtr());
    ASSERT_TRUE(fRun("jump.SetMotionState(\"Jump\", null);"));
    jump.fActivate();
    EXPECT_EQ(fEval<f32>("jump.TimeToLive"), 2.5f);
    // 2.5 s of 0.5 s ticks: the sixth tick finds the time passed.
    EXPECT_EQ(fTicksToComplete(jump, 0.5f), 6u);

    // A state that returns no length gives a time to live of 0.
    const tGoalRef sit = fRef("sit");
    sit.fOnInsertion(mLogic.fGetRawPtr());
    ASSERT_TRUE(fRun("sit.SetMotionState(\"Sit\", null);"));
    sit.fActivate();
    EXPECT_TRUE(fEval<bool>("sat"));
    EXPECT_EQ(fEval<f32>("sit.TimeToLive"), 0.0f);
    EXPECT_EQ(fTicksToComplete(sit, 0.1f), 1u);

    // Without an owner there is no motion map: nothing is kept or run, and the goal ends at once.
    ASSERT_TRUE(fRun("lost.SetMotionState(\"Jump\", null);"));
    const tGoalRef lost = fRef("lost");
    mLogic->mAnimatable.fSetMotionState(tStringPtr("Before"));
    lost.fActivate();
    EXPECT_EQ(static_cast<tMotionGoal*>(lost.fGoal())->fStateName(), tStringPtr());
    EXPECT_EQ(mLogic->mAnimatable.fMotionState(), tStringPtr("Before"));
    EXPECT_EQ(fTicksToComplete(lost, 0.1f), 1u);
}
} // namespace
} // namespace Ekr::AI

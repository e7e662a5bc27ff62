#pragma once

// The script classes of AI goals: "GoalDriven" in the root table;
// "Goal", "CompositeGoal", "EkrAIGoal" and "EkrAIOnProcess" in the namespace "AI" with the
// EKRAIGOAL_ constants. Goals made by script belong to their instances; goal-driven logics are
// only ever handed to script by the engine.

namespace Ekr
{
class tScriptVm;

// "GoalDriven", derived from "Logic"; "AI.AIData" is bound first.
void fExportGoalDriven(tScriptVm& vm);
void fExportGoals(tScriptVm& vm);
// "ScriptableGoal", "MotionGoal", "TimedMotionGoal" and "OneShotMotionGoal" in the namespace
// "AI"; "Goal" is bound first.
void fExportMotionGoals(tScriptVm& vm);
} // namespace Ekr

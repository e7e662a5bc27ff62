/*
 * Runs a master goal and a list of further goals for one logic. Setting or adding a goal stores
 * it, tells it its owner and ticks all goals once with a tiny step; after that the act run list
 * drives them through fTickGoals. Goals may change the master goal or the list while they run, so
 * loops that call into goals work on copies, which also keep native goals alive until the loop
 * ends. Events and ticks go to the master goal first.
 */
#include "engine/scene/goals/tGoalDrivenLogic.hpp"

#include "engine/scene/goals/tEkrAIGoal.hpp"

#include <ostream>

namespace Ekr
{
const tLogicClassToken tGoalDrivenLogic::cClassToken{"tGoalDrivenLogic"};

tGoalDrivenLogic::tGoalDrivenLogic() : mMotionStateMap(8), mAIData(this) {}

tGoalDrivenLogic::~tGoalDrivenLogic()
{
    // After fOnDelete this finds nothing left; it matters for a logic that is destroyed without
    // having been deleted through its entity.
    fClearGoals();
}

tLogic* tGoalDrivenLogic::fQueryDerived(const tLogicClassToken& token)
{
    return &token == &cClassToken ? this : tLogic::fQueryDerived(token);
}

void tGoalDrivenLogic::fOnSpawn()
{
    // A pause mask of 0 puts the logic on the act list.
    fOnPause(0);
    if (mMasterGoal.fGoal() != nullptr)
    {
        mMasterGoal.fActivate();
    }
    const std::vector<AI::tGoalRef> goals = mGoals;
    for (const AI::tGoalRef& goal : goals)
    {
        goal.fActivate();
    }
}

void tGoalDrivenLogic::fOnDelete()
{
    // The goals are released before the base class does its part of the deletion.
    fClearGoals();
    tLogic::fOnDelete();
}

void tGoalDrivenLogic::fOnPause(u32 pauseMask)
{
    // Any nonzero mask takes the logic off the list, whichever bit is set.
    fRunListInsertOrRemove(cRunListActST, pauseMask != 0);
}

bool tGoalDrivenLogic::fHandleLogicEvent(const tLogicEvent& event)
{
    if (mMasterGoal.fHandleLogicEvent(event))
    {
        return true;
    }
    const std::vector<AI::tGoalRef> goals = mGoals;
    for (const AI::tGoalRef& goal : goals)
    {
        if (goal.fHandleLogicEvent(event))
        {
            return true;
        }
    }
    return false;
}

void tGoalDrivenLogic::fDebugText(std::ostream& out)
{
    AI::fDumpGoalTree(out, mMasterGoal, 0);
    for (const AI::tGoalRef& goal : mGoals)
    {
        AI::fDumpGoalTree(out, goal, 0);
    }
}

void tGoalDrivenLogic::fTickGoal(const AI::tGoalRef& goal, f32 dt)
{
    if (AI::tGoal* native = goal.fGoal())
    {
        // Activated before every step, not just the first: OnActivate runs only when the goal was
        // inactive, but completed and terminated flags from the last tick are cleared each time.
        goal.fActivate();
        native->fOnProcess(goal, dt);
    }
}

void tGoalDrivenLogic::fTickGoals(f32 dt)
{
    if (mGoalsEnabled == 0)
    {
        return;
    }
    // Copies: goals may replace the master goal or add goals while they run.
    const AI::tGoalRef master = mMasterGoal;
    fTickGoal(master, dt);
    // Copied after the master goal has run, so goals it has just added are part of this pass.
    const std::vector<AI::tGoalRef> goals = mGoals;
    for (const AI::tGoalRef& goal : goals)
    {
        fTickGoal(goal, dt);
    }
}

void tGoalDrivenLogic::fInsert(const AI::tGoalRef& goal)
{
    goal.fOnInsertion(this);
    // Ticks every goal and not just the new one: adding a second goal processes the master goal
    // again. Called from a running goal, this nests inside the current tick. While goals are
    // disabled it does nothing, and the goal waits for the first enabled tick.
    fTickGoals(cInsertionTick);
}

void tGoalDrivenLogic::fSetMasterGoal(const AI::tGoalRef& goal)
{
    // Must come before the assignment, which may drop the last count of the old goal and delete
    // it.
    mMasterGoal.fRelease();
    mMasterGoal = goal;
    fInsert(mMasterGoal);
}

void tGoalDrivenLogic::fSetMasterGoal(const tScriptObject& goal)
{
    fSetMasterGoal(AI::tGoalRef(goal, 1.f));
}

void tGoalDrivenLogic::fAddGoal(const AI::tGoalRef& goal)
{
    mGoals.push_back(goal);
    fInsert(goal);
}

void tGoalDrivenLogic::fAddGoal(const tScriptObject& goal)
{
    fAddGoal(AI::tGoalRef(goal, 1.f));
}

void tGoalDrivenLogic::fClearGoals()
{
    mMasterGoal.fRelease();
    // Every goal is released before any reference is dropped, so goals can still reach each other
    // while they let go.
    for (const AI::tGoalRef& goal : std::vector<AI::tGoalRef>(mGoals))
    {
        goal.fRelease();
    }
    mMasterGoal.fReset();
    mGoals.clear();
}

tStringPtr tGoalDrivenLogic::fMapMotionState(const tStringPtr& name) const
{
    const auto found = mMotionStateMap.find(name);
    // One lookup without following chains: with A to B and B to C, A gives B. An unmapped name
    // comes back unchanged.
    return found != mMotionStateMap.end() ? found->second : name;
}

void tGoalDrivenLogic::fSetMapMotionState(const tStringPtr& from, const tStringPtr& to)
{
    mMotionStateMap[from] = to;
}

void tGoalDrivenLogic::fClearMapMotionStates()
{
    mMotionStateMap.clear();
    // Asks for the constructor's bucket count again, as clear alone need not shrink the table.
    mMotionStateMap.rehash(8);
}

void tGoalDrivenLogic::fForEachScriptDrivenGoal(void (AI::tEkrAIGoal::*operation)(const tStringPtr&),
                                                const tStringPtr& name)
{
    // The cast gives null for an empty reference, a purely scripted object or another goal class,
    // and such goals are skipped.
    if (AI::tEkrAIGoal* goal = AI::fGoalCast<AI::tEkrAIGoal>(mMasterGoal.fGoal()))
    {
        (goal->*operation)(name);
    }
    for (const AI::tGoalRef& entry : std::vector<AI::tGoalRef>(mGoals))
    {
        if (AI::tEkrAIGoal* goal = AI::fGoalCast<AI::tEkrAIGoal>(entry.fGoal()))
        {
            (goal->*operation)(name);
        }
    }
}

void tGoalDrivenLogic::fTerminateGoalsNamed(const tStringPtr& name)
{
    // Only goals below the roots are matched; a master goal of that name is left alone.
    fForEachScriptDrivenGoal(&AI::tEkrAIGoal::fTerminateNamedBelow, name);
}

void tGoalDrivenLogic::fCompleteGoalsNamed(const tStringPtr& name)
{
    fForEachScriptDrivenGoal(&AI::tEkrAIGoal::fCompleteNamedBelow, name);
}

s32 tGoalDrivenLogic::fCurrentMovementGoalType() const
{
    // Only the master goal's tree is looked at; the further goals have no say in movement.
    AI::tEkrAIGoal* goal = AI::fGoalCast<AI::tEkrAIGoal>(mMasterGoal.fGoal());
    if (goal == nullptr)
    {
        return 0;
    }
    // Down to the running leaf, then up through the parents to the first type set.
    std::vector<AI::tGoal*> path{goal};
    for (AI::tCompositeGoal* composite = goal; composite != nullptr;)
    {
        const auto& stack = composite->fStack();
        // The back of the stack is the running child. The walk ends at an empty stack, at a child
        // without a native goal, or after a child that is no composite.
        if (stack.empty() || stack.back().fGoal() == nullptr)
        {
            break;
        }
        path.push_back(stack.back().fGoal());
        composite = AI::fGoalCast<AI::tCompositeGoal>(stack.back().fGoal());
    }
    // The deepest nonzero type wins: with 3 on the master goal and 0 on its child the answer is 3,
    // and with 5 on the child it is 5.
    for (auto step = path.rbegin(); step != path.rend(); ++step)
    {
        if ((*step)->fMovementGoalType() != 0)
        {
            return (*step)->fMovementGoalType();
        }
    }
    return 0;
}
} // namespace Ekr

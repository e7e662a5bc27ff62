/*
 * Runs sub-goals from a stack whose top is the one being worked on, beside concurrent goals that
 * run whatever the stack holds. Each fOnProcess pops completed goals, lets a triggered goal push
 * itself on top, suspends what lies below and then processes the top. Potential goals are
 * consulted only once the stack is empty, and with none willing the composite completes. Goals may
 * run script that changes these lists, so loops work on copies and the top is held by value during
 * calls.
 */
#include "engine/scene/goals/tCompositeGoal.hpp"

namespace Ekr::AI
{
const tGoalClassToken tCompositeGoal::cClassToken{"AI::tCompositeGoal"};

// Tokens are compared by address, not by their text.
tGoal* tCompositeGoal::fQueryDerived(const tGoalClassToken& token)
{
    return &token == &cClassToken ? this : tGoal::fQueryDerived(token);
}

// Triggered or concurrent goals alone do not make the composite worth running.
f32 tCompositeGoal::fComputePriority()
{
    return !mStack.empty() || !mPotentialGoals.empty() ? 1.f : 0.f;
}

void tCompositeGoal::fPushGoal(const tGoalRef& goal)
{
    mStack.push_back(goal);
    goal.fOnInsertion(fOwner());
}

void tCompositeGoal::fInsertGoal(const tGoalRef& goal, u32 index)
{
    // Index 0 is the bottom; an index past the end lands on top.
    const std::size_t at = index < mStack.size() ? index : mStack.size();
    mStack.insert(mStack.begin() + static_cast<std::ptrdiff_t>(at), goal);
    goal.fOnInsertion(fOwner());
}

void tCompositeGoal::fPushGoals(const tGoalList& goals)
{
    // Backwards, so that the first goal of the list ends on top and runs first.
    for (auto goal = goals.rbegin(); goal != goals.rend(); ++goal)
    {
        fPushGoal(*goal);
    }
}

tGoalRef tCompositeGoal::fPopGoal()
{
    // The stack must not be empty; the caller checks.
    tGoalRef top = mStack.back();
    mStack.pop_back();
    return top;
}

void tCompositeGoal::fClearExistingGoals()
{
    // A copy: suspension may run script that changes the stack.
    const tGoalList stack = mStack;
    for (const tGoalRef& goal : stack)
    {
        goal.fSuspend();
    }
    mStack.clear();
}

bool tCompositeGoal::fIsOnStack(const tGoal* goal) const noexcept
{
    for (const tGoalRef& entry : mStack)
    {
        if (entry.fGoal() == goal)
        {
            return true;
        }
    }
    return false;
}

void tCompositeGoal::fSuspendBelowTop()
{
    // With three entries this suspends index 1, then 0, and leaves the top at 2. The size is
    // checked again each time because a suspension may shrink the stack.
    for (std::size_t i = mStack.size(); i-- > 1;)
    {
        if (i - 1 < mStack.size())
        {
            const tGoalRef goal = mStack[i - 1];
            goal.fSuspend();
        }
    }
}

void tCompositeGoal::fCheckTriggeredGoals(f32 dt, bool force)
{
    // On an empty stack any positive priority will do; otherwise a goal has to reach that of the
    // current top.
    f32 threshold = mStack.empty() ? 0.f : mCurrentPriority;
    // Copies: priorities may run script that changes the lists.
    const tGoalList triggered = mTriggeredGoals;
    const tGoalRef* best = nullptr;
    for (const tGoalRef& goal : triggered)
    {
        tGoal* native = goal.fGoal();
        if (native == nullptr)
        {
            continue;
        }
        if (native->fIsActive())
        {
            native->fTriggerTimer() = 0.f;
            continue;
        }
        // The timer is tested before dt is added: from 0, with an interval of 1 and steps of 0.5,
        // the check falls on the third pass.
        if (native->fTriggerTimer() >= native->fTriggerCheckInterval() || force)
        {
            native->fTriggerTimer() = 0.f;
            const f32 priority = goal.fPriority();
            // Ties go to the later goal in the list, and a goal equal to the current priority
            // takes over.
            if (priority > 0.f && priority >= threshold && !fIsOnStack(native))
            {
                best = &goal;
                threshold = priority;
            }
        }
        else
        {
            native->fTriggerTimer() += dt;
        }
    }
    if (best != nullptr)
    {
        fPushGoal(tGoalRef(*best));
    }
}

void tCompositeGoal::fPickPotentialGoal()
{
    const tGoalRef* best = nullptr;
    f32 bestPriority = 0.f;
    const tGoalList potential = mPotentialGoals;
    for (const tGoalRef& goal : potential)
    {
        const f32 priority = goal.fPriority();
        if (priority > 0.f && priority >= bestPriority)
        {
            best = &goal;
            bestPriority = priority;
        }
    }
    if (best != nullptr)
    {
        fPushGoal(tGoalRef(*best));
    }
}

void tCompositeGoal::fOnActivate()
{
    if (mStack.empty())
    {
        // Forced, so goals need not wait for their timers on activation.
        fCheckTriggeredGoals(0.f, true);
        if (mStack.empty())
        {
            fPickPotentialGoal();
        }
    }
    if (!mStack.empty())
    {
        const tGoalRef top = mStack.back();
        if (top.fActivate())
        {
            mCurrentPriority = top.fPriority();
        }
    }
    const tGoalList concurrent = mConcurrentGoals;
    for (const tGoalRef& goal : concurrent)
    {
        goal.fActivate();
    }
}

// The stack is kept, so a later activation resumes with the same top.
void tCompositeGoal::fOnSuspend()
{
    if (!mStack.empty())
    {
        const tGoalRef top = mStack.back();
        top.fSuspend();
    }
    const tGoalList concurrent = mConcurrentGoals;
    for (const tGoalRef& goal : concurrent)
    {
        goal.fSuspend();
    }
}

void tCompositeGoal::fOnProcess(const tGoalRef& self, f32 dt)
{
    while (!mStack.empty() && mStack.back().fGoal() != nullptr && mStack.back().fGoal()->fIsCompleted())
    {
        const tGoalRef done = fPopGoal();
        done.fSuspend();
    }
    // Tested before new goals are sought, which would refill the stack.
    if (mSuspendAfterSubGoals != 0 && mStack.empty())
    {
        fMarkAsComplete();
        mSuspendAfterSubGoals = 0;
        return;
    }
    fCheckTriggeredGoals(dt, false);
    // After the trigger check, so that a goal just covered by a new top is suspended before that
    // one is activated.
    fSuspendBelowTop();
    if (!mStack.empty())
    {
        const tGoalRef top = mStack.back();
        if (top.fActivate())
        {
            mCurrentPriority = top.fPriority();
        }
        if (tGoal* native = top.fGoal())
        {
            native->fOnProcess(top, dt);
            if (native->fIsCompleted() && mStack.size() > 1)
            {
                fSetFlags(cFlagActive);
            }
        }
    }
    if (mStack.empty())
    {
        // A goal picked here is activated in the next fOnProcess.
        fPickPotentialGoal();
        if (mStack.empty())
        {
            fMarkAsComplete();
        }
    }
    const tGoalList concurrent = mConcurrentGoals;
    for (const tGoalRef& goal : concurrent)
    {
        if (tGoal* native = goal.fGoal())
        {
            // Concurrent goals receive the composite's own reference, unlike the top, which
            // receives its own.
            native->fOnProcess(self, dt);
        }
    }
}

bool tCompositeGoal::fHandleLogicEvent(const tLogicEvent& event)
{
    // Concurrent goals are asked first, and the first to handle the event ends the search. Of the
    // stack only the top is asked.
    const tGoalList concurrent = mConcurrentGoals;
    for (const tGoalRef& goal : concurrent)
    {
        if (goal.fHandleLogicEvent(event))
        {
            return true;
        }
    }
    if (!mStack.empty())
    {
        const tGoalRef top = mStack.back();
        return top.fHandleLogicEvent(event);
    }
    return false;
}

void tCompositeGoal::fReleaseList(tGoalList& list)
{
    const tGoalList goals = list;
    for (const tGoalRef& goal : goals)
    {
        if (goal.fGoal() != nullptr)
        {
            goal.fGoal()->fRelease();
        }
    }
    list.clear();
}

void tCompositeGoal::fRelease()
{
    fReleaseList(mConcurrentGoals);
    fReleaseList(mStack);
    fReleaseList(mPotentialGoals);
    fReleaseList(mTriggeredGoals);
}
} // namespace Ekr::AI

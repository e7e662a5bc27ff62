#pragma once

// A goal that runs a stack of sub-goals (only the top runs), chooses what to push from a list
// of potential goals when the stack runs empty, lets triggered goals interrupt the running one
// when their priority is at least as high, and runs concurrent goals beside the stack.

#include "engine/scene/goals/tGoal.hpp"

#include <vector>

namespace Ekr::AI
{
class tCompositeGoal : public tGoal
{
public:
    static const tGoalClassToken cClassToken;
    using tGoalList = std::vector<tGoalRef>;

    tCompositeGoal() noexcept = default;

    tGoal* fQueryDerived(const tGoalClassToken& token) override;
    // 1 while there is a sub-goal or a potential goal, else 0.
    f32 fComputePriority() override;
    void fOnActivate() override;
    void fOnSuspend() override;
    void fOnProcess(const tGoalRef& self, f32 dt) override;
    // Concurrent goals first, then the top of the stack.
    bool fHandleLogicEvent(const tLogicEvent& event) override;
    void fRelease() override;

    // Stack operations; each inserted goal gets OnInsertion with this goal's owner.
    void fPushGoal(const tGoalRef& goal);
    void fInsertGoal(const tGoalRef& goal, u32 index);
    // The list's first goal ends on top.
    void fPushGoals(const tGoalList& goals);
    tGoalRef fPopGoal();
    void fAddPotentialGoal(const tGoalRef& goal) { mPotentialGoals.push_back(goal); }
    void fAddTriggeredGoal(const tGoalRef& goal) { mTriggeredGoals.push_back(goal); }
    void fAddConcurrentGoal(const tGoalRef& goal) { mConcurrentGoals.push_back(goal); }
    // Suspends the stack, bottom first, then empties it.
    void fClearExistingGoals();
    void fClearPotentialGoals() { mPotentialGoals.clear(); }
    void fClearTriggeredGoals() { mTriggeredGoals.clear(); }
    void fClearConcurrentGoals() { mConcurrentGoals.clear(); }
    void fSuspendAfterSubGoals(s32 value = 1) noexcept { mSuspendAfterSubGoals = value; }

    // Pushes the best triggered goal whose check is due (or every one when forced) and whose
    // priority is above 0 and at least the running goal's.
    void fCheckTriggeredGoals(f32 dt, bool force);
    // Pushes the potential goal of highest priority above 0 (the later one on ties).
    void fPickPotentialGoal();

    const tGoalList& fStack() const noexcept { return mStack; }
    tGoalList& fStack() noexcept { return mStack; }
    const tGoalList& fPotentialGoals() const noexcept { return mPotentialGoals; }
    const tGoalList& fTriggeredGoals() const noexcept { return mTriggeredGoals; }
    const tGoalList& fConcurrentGoals() const noexcept { return mConcurrentGoals; }
    f32 fCurrentPriority() const noexcept { return mCurrentPriority; }
    s32 fSuspendAfterSubGoalsValue() const noexcept { return mSuspendAfterSubGoals; }

protected:
    bool fIsOnStack(const tGoal* goal) const noexcept;
    // Suspends every goal below the top, from the second from the top down.
    void fSuspendBelowTop();
    static void fReleaseList(tGoalList& list);

    tGoalList mPotentialGoals;
    tGoalList mTriggeredGoals;
    tGoalList mStack;
    tGoalList mConcurrentGoals;
    f32 mCurrentPriority = 0.f;
    s32 mSuspendAfterSubGoals = 0;
};
} // namespace Ekr::AI

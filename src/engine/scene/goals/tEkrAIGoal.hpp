#pragma once

// The composite goal driven by a script instance: a per-tick "OnTick", a "PotentialEkrAI" hook
// that pushes sub-goals whenever the stack runs empty, a sub-goal stack ordered by priority
// levels, the owner's motion states, a one-shot timer, and an exit mode that tells the parent
// how a child ended. It does not choose from the potential and triggered lists; script and the
// game's goal classes push its sub-goals.

#include "engine/scene/goals/tCompositeGoal.hpp"
#include "engine/scene/world/tMotionMapInstance.hpp"
#include "engine/script/tScriptFunction.hpp"

#include <iosfwd>

namespace Ekr
{
class tScriptVm;

namespace AI
{
// A value scripts hand a goal for its own processing; the goal only stores it.
struct tEkrAIOnProcess
{
    u32 mFirst = 0;
    u32 mSecond = 0;
};

class tEkrAIGoal : public tCompositeGoal, public Anim::tMotionStateListener
{
public:
    static const tGoalClassToken cClassToken;
    static constexpr s32 cExitHandled = 0;
    static constexpr s32 cExitSuspended = 1;
    static constexpr s32 cExitCompleted = 2;
    // The movement goal type of a goal that drives a motion state.
    static constexpr s32 cMotionStateMovementType = 2;

    tEkrAIGoal() noexcept;
    ~tEkrAIGoal() override;
    // Script-driven goals alive now.
    static s32 fLiveCount() noexcept;

    tGoal* fQueryDerived(const tGoalClassToken& token) override;
    void fOnActivate() override;
    void fOnSuspend() override;
    void fOnProcess(const tGoalRef& self, f32 dt) override;
    // The stack from the top down; concurrent goals are not asked.
    bool fHandleLogicEvent(const tLogicEvent& event) override;
    void fRelease() override;
    // Asked when the stack runs empty and the goal has no script instance; the logic is the
    // one attached to the owner's entity.
    virtual void fPotentialEkrAI(tLogic*) {}
    // A referenced motion state ended its one-shot animation.
    void fOnOneShotEnd() override { fMarkAsComplete(); }

    // Stack operations of script and of the game's goals; the goals are script-driven.
    // Replaces the stack when it is empty or its top's level is at most `level`; 1 then, else 0.
    s32 fClearAndPushGoal(u32 level, const tGoalRef& goal);
    void fPushGoal(const tGoalRef& goal) { fInsertChild(goal, static_cast<u32>(mStack.size())); }
    // Hands this goal's place in its parent's stack to the goal; nothing for a goal without
    // parent.
    void fSwitchToGoal(const tGoalRef& goal);
    // Below the lowest stacked goal whose level is at least `level`, or on top.
    void fPushBelow(u32 level, const tGoalRef& goal);

    void fSetup(u32 level, const tStringPtr& name, const tScriptObject& instance);
    void fSetMotionState(const tStringPtr& name, const tScriptObject& context, bool timed);
    void fSetOneShotTimer(f32 seconds) noexcept;
    void fAddOneShotTime(f32 seconds) noexcept { mTotalTime += seconds; }
    // The goal no longer ends on its one-shot timer.
    void fClearOneShotTimer() noexcept { mTimed = false; }
    void fPersist() noexcept { mPersistent = true; }
    void fSetOnProcess(const tEkrAIOnProcess& value) noexcept { mOnProcess = value; }
    // References a motion state of the owner's motion map; nothing when it is unknown or
    // referenced already.
    void fAddMoStateRef(const tStringPtr& name, u32 restart);
    // Asks the owner to terminate (complete) the goals of that name in its goal trees.
    void fTerminateGoalsNamed(const tStringPtr& name);
    void fCompleteGoalsNamed(const tStringPtr& name);
    // The owner's side: the goals of that name below this one, children before parents.
    void fTerminateNamedBelow(const tStringPtr& name) { fMarkNamedBelow(name, cFlagTerminated); }
    void fCompleteNamedBelow(const tStringPtr& name) { fMarkNamedBelow(name, cFlagCompleted); }
    // Lets script push sub-goals: slot `fPotentialEkrAI` for a native reference, else the
    // instance's "PotentialEkrAI".
    void fAskForSubGoals(const tGoalRef& through);

    tEkrAIGoal* fParent() const noexcept { return mParent; }
    u32 fLevel() const noexcept { return mLevel; }
    u32 fChildPriority() const noexcept { return mChildLevel; }
    s32 fExitMode() const noexcept { return mExitMode; }
    const tStringPtr& fName() const noexcept { return mName; }
    // The motion state the goal's script data names; empty without one.
    const tStringPtr& fMotionStateName() const noexcept { return mMotionState; }
    f32 fElapsedTime() const noexcept { return mElapsedTime; }
    f32 fTotalTime() const noexcept { return mTotalTime; }
    bool fIsTimed() const noexcept { return mTimed; }
    const tEkrAIOnProcess& fOnProcessValue() const noexcept { return mOnProcess; }
    const tScriptObject& fScriptInstance() const noexcept { return mScriptInstance; }
    u32 fMotionStateRefCount() const noexcept { return static_cast<u32>(mMotionStateRefs.size()); }

private:
    struct tMotionStateRef
    {
        u32 mRestart;
        Anim::tBlendInput* mInput;
    };

    void fInsertChild(const tGoalRef& goal, u32 index);
    void fMarkNamedBelow(const tStringPtr& name, u32 flag);
    // The motion-state function of the owner's animation, null when there is none.
    tScriptFunction fMotionStateFunction();
    static u32 fLevelOf(const tGoalRef& goal) noexcept;

    tEkrAIGoal* mParent = nullptr;
    u32 mLevel = 0;
    u32 mChildLevel = 0;
    s32 mExitMode = cExitSuspended;
    tStringPtr mName;
    tEkrAIOnProcess mOnProcess;
    tStringPtr mMotionState;
    tScriptFunction mTickFunction;
    tScriptObject mMotionStateContext;
    tScriptObject mScriptInstance;
    bool mTimed = false;
    bool mHasMotionState = false;
    bool mPersistent = false;
    f32 mTotalTime = 0.f;
    f32 mElapsedTime = 0.f;
    std::vector<tMotionStateRef> mMotionStateRefs;
};

// Writes the goal tree below the reference, one line per goal, three spaces per depth; true
// for a goal that is not a composite.
bool fDumpGoalTree(std::ostream& out, const tGoalRef& goal, u32 depth);
} // namespace AI
} // namespace Ekr

/*
 * Runs a goal whose behaviour comes from a script instance and a stack of sub-goals. Activation
 * looks up the tick function, starts the motion state and asks for sub-goals; each process pass
 * then advances the timer, removes finished children, refills an empty stack, runs the top child
 * and finally calls the tick. Children end by flags that the parent's next pass acts on, and they
 * leave an exit mode behind. Script can change the stack during nearly every call, so the code
 * works on copied references and looks entries up again afterwards.
 */
#include "engine/scene/goals/tEkrAIGoal.hpp"

#include "engine/scene/world/tAnimatable.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/goals/tGoalDrivenLogic.hpp"
#include "engine/script/tScriptVm.hpp"

#include <atomic>
#include <cmath>
#include <ostream>

namespace Ekr::AI
{
namespace
{
// Relaxed ordering is enough because the number stands alone: no other data is published through
// it.
std::atomic<s32> gLiveEkrAIGoals{0};
} // namespace

const tGoalClassToken tEkrAIGoal::cClassToken{"AI::tEkrAIGoal"};

tEkrAIGoal::tEkrAIGoal() noexcept
{
    gLiveEkrAIGoals.fetch_add(1, std::memory_order_relaxed);
}

tEkrAIGoal::~tEkrAIGoal()
{
    gLiveEkrAIGoals.fetch_sub(1, std::memory_order_relaxed);
}

s32 tEkrAIGoal::fLiveCount() noexcept
{
    return gLiveEkrAIGoals.load(std::memory_order_relaxed);
}

// Tokens are compared by address, not by their text, so each class needs its one static token.
// Passing unknown tokens on lets a cast to the composite base succeed too.
tGoal* tEkrAIGoal::fQueryDerived(const tGoalClassToken& token)
{
    return &token == &cClassToken ? this : tCompositeGoal::fQueryDerived(token);
}

// A goal of another class counts as level 0, so it gives way to a goal of any level in
// fClearAndPushGoal.
u32 tEkrAIGoal::fLevelOf(const tGoalRef& goal) noexcept
{
    const tEkrAIGoal* child = fGoalCast<tEkrAIGoal>(goal.fGoal());
    return child != nullptr ? child->mLevel : 0u;
}

// Has a side effect: the animatable is told the new motion state before the function is looked up,
// so call this once per activation and not as a mere query.
tScriptFunction tEkrAIGoal::fMotionStateFunction()
{
    tLogic* logic = fOwnerEntityLogic();
    tAnimatable* animatable = logic != nullptr ? logic->fAnimatable() : nullptr;
    // Motion states are methods of the motion-map script object while no motion-map instance
    // drives the animation.
    if (animatable == nullptr || animatable->fMotionMapInstance() != nullptr || mMotionState.fEmpty())
    {
        return {};
    }
    animatable->fSetMotionState(mMotionState);
    return tScriptFunction(animatable->fMotionMap(), mMotionState.fCStr());
}

void tEkrAIGoal::fInsertChild(const tGoalRef& goal, u32 index)
{
    if (tEkrAIGoal* child = fGoalCast<tEkrAIGoal>(goal.fGoal()))
    {
        // Set before the insertion, which notifies the goal, so that the parent is already known
        // at that point. The pointer does not own the parent.
        child->mParent = this;
    }
    fInsertGoal(goal, index);
    // Read from the top again because the goal may have gone in further down, leaving the top as
    // it was.
    mChildLevel = mStack.empty() ? 0u : fLevelOf(mStack.back());
}

s32 tEkrAIGoal::fClearAndPushGoal(u32 level, const tGoalRef& goal)
{
    // Equal levels replace: with a top of level 3, a call with 3 clears the stack, while a call
    // with 2 returns 0 and changes nothing.
    if (!mStack.empty() && fLevelOf(mStack.back()) > level)
    {
        return 0;
    }
    fClearExistingGoals();
    fPushGoal(goal);
    return 1;
}

void tEkrAIGoal::fSwitchToGoal(const tGoalRef& goal)
{
    // Kept in a local because the push at the end happens after this goal's stack entry is gone,
    // when its members should no longer be needed.
    tEkrAIGoal* parent = mParent;
    if (parent == nullptr)
    {
        return;
    }
    // Set before the suspension, so that code run by it already sees how the goal ended.
    mExitMode = cExitCompleted;
    tGoalList& stack = parent->mStack;
    for (std::size_t i = 0; i < stack.size(); ++i)
    {
        if (stack[i].fGoal() == this)
        {
            // A copy, since the entry in the vector may move or vanish while the suspension runs.
            const tGoalRef self = stack[i];
            self.fSuspend();
            // Suspension may have run script: find the entry again before removing it.
            for (std::size_t j = 0; j < stack.size(); ++j)
            {
                if (stack[j].fGoal() == this)
                {
                    stack.erase(stack.begin() + static_cast<std::ptrdiff_t>(j));
                    break;
                }
            }
            break;
        }
    }
    // The new goal goes on top of the parent's stack, whatever position this goal had.
    parent->fPushGoal(goal);
}

// Scans from the bottom. With stacked levels 1, 3, 5 and level 3 the goal lands at index 1, giving
// 1, new, 3, 5; with level 6 nothing matches and it goes on top. The goal's own level is not
// consulted.
void tEkrAIGoal::fPushBelow(u32 level, const tGoalRef& goal)
{
    u32 index = static_cast<u32>(mStack.size());
    for (u32 i = 0; i < mStack.size(); ++i)
    {
        if (fLevelOf(mStack[i]) >= level)
        {
            index = i;
            break;
        }
    }
    fInsertChild(goal, index);
}

// Call before activation, which is when the instance's "OnTick" is looked up.
void tEkrAIGoal::fSetup(u32 level, const tStringPtr& name, const tScriptObject& instance)
{
    mLevel = level;
    mName = name;
    mScriptInstance = instance;
}

void tEkrAIGoal::fSetMotionState(const tStringPtr& name, const tScriptObject& context, bool timed)
{
    mMotionState = name;
    // A null context falls back to the VM's default table, so the motion-state function has an
    // environment to run in.
    mMotionStateContext = context.fIsNull() ? tScriptObject(tScriptVm::fInstance().fDefaultTable()) : context;
    mTimed = timed;
    mHasMotionState = true;
}

// Time counts from this call, or from the next activation, which sets the elapsed time to 0 again.
// A timed motion state overwrites the total on activation.
void tEkrAIGoal::fSetOneShotTimer(f32 seconds) noexcept
{
    mElapsedTime = 0.f;
    mTimed = true;
    mTotalTime = seconds;
}

void tEkrAIGoal::fAddMoStateRef(const tStringPtr& name, u32 restart)
{
    tLogic* logic = fOwnerEntityLogic();
    tAnimatable* animatable = logic != nullptr ? logic->fAnimatable() : nullptr;
    Anim::tMotionMapInstance* instance = animatable != nullptr ? animatable->fMotionMapInstance() : nullptr;
    Anim::tBlendInput* input = instance != nullptr ? instance->fFindBlendInput(name) : nullptr;
    if (input == nullptr)
    {
        return;
    }
    // Duplicates are found by the resolved input, not by name, so two names that lead to the same
    // input give one entry.
    for (const tMotionStateRef& ref : mMotionStateRefs)
    {
        if (ref.mInput == input)
        {
            return;
        }
    }
    // Only recorded here; listening and the optional restart happen in fOnActivate.
    mMotionStateRefs.push_back({restart, input});
    fSetPathfindingMovementGoalType(cMotionStateMovementType);
}

void tEkrAIGoal::fTerminateGoalsNamed(const tStringPtr& name)
{
    if (tGoalDrivenLogic* owner = fLogicCast<tGoalDrivenLogic>(fOwner()))
    {
        owner->fTerminateGoalsNamed(name);
    }
}

void tEkrAIGoal::fCompleteGoalsNamed(const tStringPtr& name)
{
    if (tGoalDrivenLogic* owner = fLogicCast<tGoalDrivenLogic>(fOwner()))
    {
        owner->fCompleteGoalsNamed(name);
    }
}

void tEkrAIGoal::fMarkNamedBelow(const tStringPtr& name, u32 flag)
{
    // A copy, so the walk does not depend on the live stack. Flags are only set here; the entries
    // leave in the next fOnProcess of the goal that holds them. Goals of other classes are skipped
    // together with whatever they stack.
    const tGoalList stack = mStack;
    for (const tGoalRef& goal : stack)
    {
        tEkrAIGoal* child = fGoalCast<tEkrAIGoal>(goal.fGoal());
        if (child == nullptr)
        {
            continue;
        }
        child->fMarkNamedBelow(name, flag);
        if (child->mName == name)
        {
            child->fSetFlags(child->fFlags() | flag);
        }
    }
}

void tEkrAIGoal::fAskForSubGoals(const tGoalRef& through)
{
    if (through.fScriptObject().fIsNull())
    {
        fPotentialEkrAI(fOwnerEntityLogic());
        return;
    }
    const tScriptFunction potential(through.fScriptObject(), "PotentialEkrAI");
    if (!potential.fIsNull())
    {
        potential.fCall();
    }
}

void tEkrAIGoal::fOnActivate()
{
    // Looked up once per activation, so a function assigned to the slot later is not picked up
    // until the goal is activated again.
    mTickFunction =
        mScriptInstance.fIsNull() ? tScriptFunction() : tScriptFunction(mScriptInstance, "OnTick");
    mElapsedTime = 0.f;
    // Referenced motion states take precedence: when there are any, the state set by
    // fSetMotionState is not started.
    if (!mMotionStateRefs.empty())
    {
        for (const tMotionStateRef& ref : mMotionStateRefs)
        {
            ref.mInput->fAddListener(this);
            if (ref.mRestart != 0)
            {
                ref.mInput->fRestart();
            }
        }
        // Keeps the goal alive with an empty stack, since its end is reported through
        // fOnOneShotEnd.
        mPersistent = true;
    }
    else if (mHasMotionState)
    {
        const tScriptFunction function = fMotionStateFunction();
        if (mTimed)
        {
            // Zero is also the result when there is no function, the call fails or it returns
            // something other than a number; the goal then completes on its first process pass. An
            // integer 2 becomes 2.0 seconds.
            mTotalTime = 0.f;
            tScriptObject result;
            if (!function.fIsNull() && function.fEvaluate(result, mMotionStateContext))
            {
                const HSQOBJECT value = result.fGetObjectCopy();
                const f32 seconds = value._type == OT_FLOAT     ? value._unVal.fFloat
                                    : value._type == OT_INTEGER ? static_cast<f32>(value._unVal.nInteger)
                                                                : 0.f;
                // A time that is not a number would never be reached: treated as none.
                mTotalTime = std::isnan(seconds) ? 0.f : seconds;
            }
        }
        else if (!function.fIsNull())
        {
            function.fCall(mMotionStateContext);
        }
    }
    // Sub-goals pushed before activation are kept; script is asked only when there are none.
    if (mStack.empty() && !mScriptInstance.fIsNull())
    {
        fAskForSubGoals(tGoalRef(mScriptInstance, 1.f));
    }
    if (!mStack.empty())
    {
        // Copied because activating the goal may run script that reallocates or changes the stack.
        const tGoalRef top = mStack.back();
        if (top.fActivate())
        {
            mChildLevel = fLevelOf(top);
        }
    }
}

// The motion-state references themselves stay, so the next activation listens to them again.
void tEkrAIGoal::fOnSuspend()
{
    mTickFunction = tScriptFunction();
    for (const tMotionStateRef& ref : mMotionStateRefs)
    {
        ref.mInput->fRemoveListener(this);
    }
    tCompositeGoal::fOnSuspend();
}

void tEkrAIGoal::fOnProcess(const tGoalRef& self, f32 dt)
{
    mElapsedTime += dt;
    // With a total of 1.0 and steps of 0.4 this holds on the third pass, at 1.2. Marking does not
    // end the pass: children and tick still run.
    if (mTimed && mElapsedTime >= mTotalTime)
    {
        fMarkAsComplete();
    }
    // The index moves on only past entries that stay, because an erase shifts the next entry into
    // the same slot.
    for (std::size_t i = 0; i < mStack.size();)
    {
        const tGoalRef goal = mStack[i];
        tGoal* native = goal.fGoal();
        if (native == nullptr || (!native->fIsCompleted() && !native->fIsTerminated()))
        {
            ++i;
            continue;
        }
        // Termination outranks completion: a child with both flags keeps the exit mode it had. The
        // mode is set before the suspension so that it can be read there.
        if (!native->fIsTerminated())
        {
            if (tEkrAIGoal* child = fGoalCast<tEkrAIGoal>(native))
            {
                child->mExitMode = cExitCompleted;
            }
        }
        goal.fSuspend();
        // Suspension may have run script that changed the stack.
        if (i < mStack.size() && mStack[i].fGoal() == native)
        {
            mStack.erase(mStack.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    mChildLevel = mStack.empty() ? 0u : fLevelOf(mStack.back());
    // Works once: the request is reset when used, and no new sub-goals are asked for in this pass.
    if (mStack.empty() && mSuspendAfterSubGoals != 0)
    {
        fMarkAsComplete();
        mSuspendAfterSubGoals = 0;
    }
    else
    {
        if (mStack.empty())
        {
            fAskForSubGoals(self);
        }
        // Goals covered since the last pass are suspended before the new top starts, so two
        // stacked goals do not run side by side.
        fSuspendBelowTop();
        if (!mStack.empty())
        {
            const tGoalRef top = mStack.back();
            mChildLevel = fLevelOf(top);
            // Requested on every pass, so that a goal pushed since the last one is activated
            // before its first fOnProcess.
            top.fActivate();
            if (tGoal* native = top.fGoal())
            {
                native->fOnProcess(top, dt);
            }
        }
        else if (!mHasMotionState && !mTimed && !mPersistent)
        {
            // Nothing is left that could end the goal later: no child, motion state, timer or
            // request to persist.
            fMarkAsComplete();
        }
    }
    if (!mTickFunction.fIsNull())
    {
        // A copy keeps the function alive during the call, as the tick may suspend this goal and
        // so clear the member.
        const tScriptFunction tick = mTickFunction;
        tick.fCall();
    }
}

bool tEkrAIGoal::fHandleLogicEvent(const tLogicEvent& event)
{
    // A handler may push or remove goals, so the copy keeps the iterators valid. The first goal to
    // return true ends the search.
    const tGoalList stack = mStack;
    for (auto goal = stack.rbegin(); goal != stack.rend(); ++goal)
    {
        if (goal->fHandleLogicEvent(event))
        {
            return true;
        }
    }
    return false;
}

void tEkrAIGoal::fRelease()
{
    fReleaseList(mStack);
    mTickFunction = tScriptFunction();
    mMotionStateContext = tScriptObject();
    mScriptInstance = tScriptObject();
    tCompositeGoal::fRelease();
}

// Returns false for an empty reference as well as for a composite; the recursive calls ignore the
// result.
bool fDumpGoalTree(std::ostream& out, const tGoalRef& goal, u32 depth)
{
    tGoal* native = goal.fGoal();
    if (goal.fIsEmpty())
    {
        return false;
    }
    const std::string indent(3 * depth, ' ');
    const tEkrAIGoal* scripted = fGoalCast<tEkrAIGoal>(native);
    tCompositeGoal* composite = fGoalCast<tCompositeGoal>(native);
    out << indent;
    if (scripted != nullptr)
    {
        out << "Goal: " << goal.fDebugTypeName();
        if (scripted->fIsTimed())
        {
            // Time left, not time run: a total of 2 with 0.5 elapsed prints 1.5.
            out << " (" << scripted->fTotalTime() - scripted->fElapsedTime() << ")";
        }
    }
    else
    {
        out << (composite != nullptr ? "Composite Goal: " : "Goal: ") << goal.fDebugTypeName() << " ("
            << goal.fMultiplier() << ")";
    }
    out << "\n";
    const std::string extra = goal.fExtraWorldDebugText();
    if (!extra.empty())
    {
        out << std::string(3 * (depth + 1), ' ') << extra << "\n";
    }
    if (composite == nullptr)
    {
        return true;
    }
    // Printed from the top down, so the running child comes first.
    const tCompositeGoal::tGoalList stack = composite->fStack();
    for (auto child = stack.rbegin(); child != stack.rend(); ++child)
    {
        fDumpGoalTree(out, *child, depth + 1);
    }
    // Entries of these lists are named with their multipliers but not descended into, unlike
    // stacked goals.
    const auto dumpList = [&](const char* title, const tCompositeGoal::tGoalList& list)
    {
        if (list.empty())
        {
            return;
        }
        out << indent << title << "\n";
        for (const tGoalRef& entry : list)
        {
            out << std::string(3 * (depth + 1), ' ') << entry.fDebugTypeName() << " (" << entry.fMultiplier()
                << ")\n";
        }
    };
    dumpList("Potential Goals:", composite->fPotentialGoals());
    dumpList("Triggerable Goals:", composite->fTriggeredGoals());
    return false;
}
} // namespace Ekr::AI

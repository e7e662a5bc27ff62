/*
 * Drives script-defined behaviour from goals. Setting a motion state only resolves the script
 * function and stores it with its parameters; activation calls it, and the timed goals then add up
 * tick steps until they mark themselves complete. Timed and one-shot goals share one counter and
 * one time to live, and differ in whether activation writes that time. A class query compares
 * token addresses and passes an unmatched token on to the base class.
 */
#include "engine/scene/goals/tMotionGoals.hpp"

#include "engine/base/debug/ScriptCallStack.hpp"
#include "engine/scene/world/tAnimatable.hpp"
#include "engine/scene/world/tLogic.hpp"
#include "engine/script/tScriptVm.hpp"

#include <cstdio>

namespace Ekr::AI
{
namespace
{
tAnimatable* fAnimatableOf(const tGoal& goal)
{
    tLogic* logic = goal.fOwnerEntityLogic();
    return logic != nullptr ? logic->fAnimatable() : nullptr;
}
} // namespace

const tGoalClassToken tScriptableGoal::cClassToken{"AI::tScriptableGoal"};
const tGoalClassToken tMotionGoal::cClassToken{"AI::tMotionGoal"};
const tGoalClassToken tTimedMotionGoal::cClassToken{"AI::tTimedMotionGoal"};
const tGoalClassToken tOneShotMotionGoal::cClassToken{"AI::tOneShotMotionGoal"};

tGoal* tScriptableGoal::fQueryDerived(const tGoalClassToken& token)
{
    return &token == &cClassToken ? this : tGoal::fQueryDerived(token);
}

void tScriptableGoal::fOnProcess(const tGoalRef& entry, f32 dt)
{
    // The check comes before the addition, so a tick either accumulates or calls. At a frequency
    // of 0.5 with 0.1 steps, ticks 1 to 5 accumulate and tick 6 calls; its own step is not
    // counted, so the next call is on tick 12.
    if (mElapsed < mProcessFrequency)
    {
        mElapsed += dt;
        return;
    }
    mElapsed = 0.f;
    if (entry.fScriptObject().fIsNull())
    {
        return;
    }
    const tScriptFunction process(entry.fScriptObject(), "Process");
    if (!process.fIsNull())
    {
        process.fCall(dt);
    }
}

tGoal* tMotionGoal::fQueryDerived(const tGoalClassToken& token)
{
    return &token == &cClassToken ? this : tGoal::fQueryDerived(token);
}

void tMotionGoal::fSetMotionState(const tStringPtr& name, const tScriptObject& parameters)
{
    tAnimatable* animatable = fAnimatableOf(*this);
    if (animatable == nullptr)
    {
        return;
    }
    // The name is stored below even when this lookup finds nothing, so a later activation still
    // records the state on the animatable.
    mStateMethod = tScriptFunction(animatable->fMotionMap(), name.fCStr());
    if (mStateMethod.fIsNull())
    {
        fDumpScriptCallStack();
    }
    mParameters = parameters.fIsNull() ? tScriptObject(tScriptVm::fInstance().fRootTable()) : parameters;
    mStateName = name;
}

void tMotionGoal::fRunState(f32* seconds)
{
    // Zeroed first, so each early return below leaves a defined length of 0.
    if (seconds != nullptr)
    {
        *seconds = 0.f;
    }
    tAnimatable* animatable = fAnimatableOf(*this);
    if (animatable == nullptr || mStateName.fNull())
    {
        return;
    }
    animatable->fSetMotionState(mStateName);
    if (mStateMethod.fIsNull())
    {
        return;
    }
    if (seconds == nullptr)
    {
        mStateMethod.fCall(mParameters);
    }
    else if (!mStateMethod.fEvaluate(*seconds, mParameters))
    {
        *seconds = 0.f;
    }
}

void tMotionGoal::fOnActivate()
{
    fRunState(nullptr);
}

// Drops the script references. With the name null again, fRunState returns before it touches the
// animatable.
void tMotionGoal::fRelease()
{
    mStateName = tStringPtr();
    mParameters = tScriptObject();
    mStateMethod.fRelease();
}

tGoal* tTimedMotionGoal::fQueryDerived(const tGoalClassToken& token)
{
    return &token == &cClassToken ? this : tMotionGoal::fQueryDerived(token);
}

void tTimedMotionGoal::fOnActivate()
{
    fRunState(nullptr);
    mElapsed = 0.f;
}

void tTimedMotionGoal::fOnProcess(const tGoalRef&, f32 dt)
{
    // The tick that completes adds no step: with 1 s to live and 0.25 s steps, four ticks reach
    // 1.0 and the fifth completes.
    if (mElapsed >= mTimeToLive)
    {
        fMarkAsComplete();
    }
    else
    {
        mElapsed += dt;
    }
}

std::string tTimedMotionGoal::fExtraWorldDebugText()
{
    char text[96];
    std::snprintf(text, sizeof text, "TimedMotionGoal: (time = %.3f) (ttl = %.3f)",
                  static_cast<double>(mElapsed), static_cast<double>(mTimeToLive));
    return text;
}

tGoal* tOneShotMotionGoal::fQueryDerived(const tGoalClassToken& token)
{
    return &token == &cClassToken ? this : tTimedMotionGoal::fQueryDerived(token);
}

void tOneShotMotionGoal::fOnActivate()
{
    // Each activation overwrites the time to live, so a value set beforehand does not last.
    fRunState(&mTimeToLive);
    mElapsed = 0.f;
}
} // namespace Ekr::AI

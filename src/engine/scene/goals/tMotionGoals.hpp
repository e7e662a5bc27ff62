#pragma once

// Small goals for scripts: a goal whose processing is its script's "Process" method, called at
// most once per chosen interval, and goals that run a motion state of the owner's motion map
// when they become active, ending never (a plain motion goal), after a set time (timed) or
// after the time the motion state itself returns (one-shot).
//
// A motion goal finds the motion map through its owner's entity logic and that logic's
// animatable. Without an owner, a logic or an animatable it has nowhere to look the state up:
// it keeps nothing, and its activation runs nothing (a one-shot goal then lives 0 s).

#include "engine/base/text/tStringPtr.hpp"
#include "engine/scene/goals/tGoal.hpp"
#include "engine/script/tScriptFunction.hpp"
#include "engine/script/tScriptObject.hpp"

#include <string>

namespace Ekr::AI
{
class tScriptableGoal : public tGoal
{
public:
    static const tGoalClassToken cClassToken;

    tGoal* fQueryDerived(const tGoalClassToken& token) override;
    // Calls the script's "Process" with this tick's step once the steps since the last call
    // have reached the frequency (every tick at 0); a goal without "Process" does nothing.
    void fOnProcess(const tGoalRef& entry, f32 dt) override;

    f32 fProcessFrequency() const noexcept { return mProcessFrequency; }
    void fSetProcessFrequency(f32 seconds) noexcept { mProcessFrequency = seconds; }

private:
    f32 mElapsed = 0.f;
    f32 mProcessFrequency = 0.f;
};

class tMotionGoal : public tGoal
{
public:
    static const tGoalClassToken cClassToken;

    tGoal* fQueryDerived(const tGoalClassToken& token) override;
    // Runs the state.
    void fOnActivate() override;
    void fRelease() override;

    // Looks the state up on the owner's motion map now (a missing one dumps the script call
    // stack) and keeps it with its parameters: null parameters become the root table.
    void fSetMotionState(const tStringPtr& name, const tScriptObject& parameters);
    const tStringPtr& fStateName() const noexcept { return mStateName; }

protected:
    // Records the state as the animatable's last one and calls it; with a result, the state's
    // return value as seconds (0 when it returns no number, or nothing ran).
    void fRunState(f32* seconds);

private:
    tScriptFunction mStateMethod;
    tScriptObject mParameters;
    tStringPtr mStateName;
};

class tTimedMotionGoal : public tMotionGoal
{
public:
    static const tGoalClassToken cClassToken;

    tGoal* fQueryDerived(const tGoalClassToken& token) override;
    // Runs the state and starts counting from 0.
    void fOnActivate() override;
    // Completes on the first tick after the steps since activation reach the time to live.
    void fOnProcess(const tGoalRef& entry, f32 dt) override;
    // "TimedMotionGoal: (time = 0.500) (ttl = 1.000)".
    std::string fExtraWorldDebugText() override;

    f32 fElapsed() const noexcept { return mElapsed; }
    f32 fTimeToLive() const noexcept { return mTimeToLive; }
    void fSetTimeToLive(f32 seconds) noexcept { mTimeToLive = seconds; }

protected:
    f32 mElapsed = 0.f;
    f32 mTimeToLive = 1.f;
};

class tOneShotMotionGoal : public tTimedMotionGoal
{
public:
    static const tGoalClassToken cClassToken;

    tGoal* fQueryDerived(const tGoalClassToken& token) override;
    // Runs the state; what it returns, in seconds, becomes the time to live.
    void fOnActivate() override;
};
} // namespace Ekr::AI

#pragma once

// The logic of everything that behaves through AI goals (units, the level controller): a master
// goal and further goals ticked on the act run list, logic events offered to them in turn, a
// table that renames motion states, and the logic's AI data flags.

#include "engine/scene/goals/tAIData.hpp"
#include "engine/scene/goals/tGoal.hpp"
#include "engine/scene/world/tLogic.hpp"

#include <unordered_map>
#include <vector>

namespace Ekr
{
namespace AI
{
class tEkrAIGoal;
} // namespace AI

class tGoalDrivenLogic : public tLogic
{
public:
    static const tLogicClassToken cClassToken;
    // The step with which a goal set from script is ticked at once.
    static constexpr f32 cInsertionTick = 0.001f;

    tGoalDrivenLogic();
    ~tGoalDrivenLogic() override;

    tLogic* fQueryDerived(const tLogicClassToken& token) override;
    // Joins the act list and activates the goals.
    void fOnSpawn() override;
    void fOnDelete() override;
    void fOnPause(u32 pauseMask) override;
    // The master goal, then each goal in order, until one handles the event.
    bool fHandleLogicEvent(const tLogicEvent& event) override;
    void fDebugText(std::ostream& out) override;
    void fActST(f32 dt) override { fTickGoals(dt); }

    void fSetGoalsEnabled(u32 enabled) noexcept { mGoalsEnabled = enabled; }
    void fTickGoals(f32 dt);
    // Releases the current master goal, inserts the new one and ticks it at once.
    void fSetMasterGoal(const tScriptObject& goal);
    tScriptObject fMasterGoal() const { return mMasterGoal.fScriptObject(); }
    void fAddGoal(const tScriptObject& goal);
    // The native forms of the same, for goals held natively.
    void fSetMasterGoal(const AI::tGoalRef& goal);
    void fAddGoal(const AI::tGoalRef& goal);
    void fClearGoals();
    const AI::tGoalRef& fMasterGoalRef() const noexcept { return mMasterGoal; }
    const std::vector<AI::tGoalRef>& fGoals() const noexcept { return mGoals; }

    tStringPtr fMapMotionState(const tStringPtr& name) const;
    void fSetMapMotionState(const tStringPtr& from, const tStringPtr& to);
    void fClearMapMotionStates();

    AI::tAIData& fAIData() noexcept { return mAIData; }
    // Script's "AIData": a copy out, and a copy of owner and flags back in.
    AI::tAIData fAIDataCopy() const { return mAIData; }
    void fSetAIData(const AI::tAIData& data) { mAIData = data; }

    // Terminates (completes) the goals of that name below the master goal and the goals.
    void fTerminateGoalsNamed(const tStringPtr& name);
    void fCompleteGoalsNamed(const tStringPtr& name);
    // The movement goal type of the goal that drives movement now; 0 when none.
    s32 fCurrentMovementGoalType() const;

private:
    struct tNameHash
    {
        std::size_t operator()(const tStringPtr& name) const noexcept { return name.fKeyHash(); }
    };

    void fInsert(const AI::tGoalRef& goal);
    // Applies the by-name operation below the master goal and each goal that is script-driven.
    void fForEachScriptDrivenGoal(void (AI::tEkrAIGoal::*operation)(const tStringPtr&),
                                  const tStringPtr& name);
    static void fTickGoal(const AI::tGoalRef& goal, f32 dt);

    u32 mGoalsEnabled = 1;
    AI::tGoalRef mMasterGoal;
    std::vector<AI::tGoalRef> mGoals;
    std::unordered_map<tStringPtr, tStringPtr, tNameHash> mMotionStateMap;
    AI::tAIData mAIData;
};
} // namespace Ekr

#pragma once

// The smallest logic that gives its entity goal-driven AI: it makes one goal-driven logic, keeps
// it alive and, when its entity spawns it, makes it one of the entity's extra logics, so that the
// entity spawns it, deletes it, passes its pause on to it and offers it every logic event. What
// the AI does is the goals scripts add through "GoalDriven". The logic itself joins no run list.
// Script class "SimpleGoalLogic".

#include "engine/scene/goals/tGoalDrivenLogic.hpp"
#include "engine/scene/world/tLogic.hpp"
#include "engine/script/tScriptInstanceRef.hpp"
#include "game/level/units/tDerivedLogic.hpp"

namespace Ekr
{
class tScriptVm;
}

namespace Gav
{
class tSimpleGoalLogic : public tDerivedLogic<tSimpleGoalLogic, Ekr::tLogic>
{
public:
    static const Ekr::tLogicClassToken cClassToken;

    tSimpleGoalLogic();
    ~tSimpleGoalLogic() override;

    // Adds the goal-driven logic to the owner's extra logics (the entity then holds it too and
    // spawns it with itself; a second spawn of the goal-driven logic in the same pass changes
    // nothing).
    void fOnSpawn() override { fRegisterOnEntity(); }
    void fRegisterOnEntity();

    // What "GoalDriven" answers: the logic made at construction until script writes another.
    Ekr::tGoalDrivenLogic* fGoalDriven() const noexcept { return mGoalDriven; }
    // Changes only the answer: the logic registered with the entity stays the one it has.
    void fSetGoalDriven(Ekr::tGoalDrivenLogic* logic) noexcept;
    // The logic made at construction, which this one owns.
    Ekr::tGoalDrivenLogic* fOwnGoalDriven() const noexcept { return mGoalDrivenRef.fNative(); }

    static void fExportScriptInterface(Ekr::tScriptVm& vm);

private:
    Ekr::tGoalDrivenLogic* mGoalDriven = nullptr;
    Ekr::tScriptInstanceRef<Ekr::tGoalDrivenLogic> mGoalDrivenRef;
    // One that script wrote, kept so that the answer never outlives it.
    Ekr::tRefCounterPtr<Ekr::tGoalDrivenLogic> mWritten;
};
} // namespace Gav

#pragma once

// A script VM with the logic, event and goal classes bound, a goal-driven logic attached to an
// entity under the global "logic", and the goal-driven logic's script-visible animation.

#include "engine/scene/world/EntityScriptExports.hpp"
#include "engine/scene/goals/GoalScriptExports.hpp"
#include "engine/scene/events/LogicEventScriptExports.hpp"
#include "engine/scene/world/tAnimatable.hpp"
#include "engine/scene/goals/tEkrAIGoal.hpp"
#include "engine/scene/world/tEntity.hpp"
#include "engine/scene/goals/tGoalDrivenLogic.hpp"
#include "engine/script/tScriptTestVm_test.hpp"

namespace Ekr
{
class tGoalTestLogic : public tGoalDrivenLogic
{
public:
    tAnimatable* fAnimatable() override { return &mAnimatable; }
    tAnimatable mAnimatable;
};

class tGoalScriptTestVm : public tScriptTestVm
{
protected:
    void SetUp() override
    {
        tScriptTestVm::SetUp();
        fExportLogic(fVm());
        fExportLogicEvents(fVm());
        AI::fExportAIData(fVm());
        fExportGoalDriven(fVm());
        fExportGoals(fVm());
        mEntity->fAcquireLogic(mLogic.fGetRawPtr());
        fVm().fRootTable().fSetInstance("logic", static_cast<tGoalDrivenLogic*>(mLogic.fGetRawPtr()));
    }
    void TearDown() override
    {
        mLogic->fClearGoals();
        tScriptTestVm::TearDown();
    }

    // The native goal of a script global.
    AI::tEkrAIGoal* fGoal(const char* global)
    {
        return fScriptInstancePointer<AI::tEkrAIGoal>(fVm().fRootTable().fGetSlot(global));
    }

    tRefCounterPtr<tEntity> mEntity{new tEntity()};
    tRefCounterPtr<tGoalTestLogic> mLogic{new tGoalTestLogic()};
};
} // namespace Ekr

/*
 * Makes a goal-driven logic, adds it to the owner's extra logics at spawn and gives script a
 * pointer to read or replace. The logic it made and the one it answers with are kept apart, so a
 * write from script leaves the registration alone.
 */
#include "game/world/tSimpleGoalLogic.hpp"

#include "engine/scene/world/tEntity.hpp"
#include "engine/script/tScriptClass.hpp"
#include "engine/script/tScriptVm.hpp"

namespace Gav
{
const Ekr::tLogicClassToken tSimpleGoalLogic::cClassToken{"tSimpleGoalLogic"};

tSimpleGoalLogic::tSimpleGoalLogic()
    : mGoalDriven(new Ekr::tGoalDrivenLogic()), mGoalDrivenRef(mGoalDriven)
{
}

tSimpleGoalLogic::~tSimpleGoalLogic()
{
    mGoalDrivenRef.fRelease();
}

void tSimpleGoalLogic::fRegisterOnEntity()
{
    Ekr::tEntity* const owner = fOwnerEntity();
    // A goal-driven logic that has an owner is already registered, so calling this again adds
    // nothing.
    if (Ekr::tGoalDrivenLogic* const own = mGoalDrivenRef.fNative();
        owner != nullptr && own != nullptr && own->fOwnerEntity() == nullptr)
    {
        owner->fAddExtraLogic(own);
    }
}

void tSimpleGoalLogic::fSetGoalDriven(Ekr::tGoalDrivenLogic* logic) noexcept
{
    mGoalDriven = logic;
    // The logic made at construction is already held by its own reference; writing it back, or
    // writing null, just drops the one script wrote before.
    mWritten = logic != mGoalDrivenRef.fNative() ? logic : nullptr;
}

namespace
{
Ekr::tGoalDrivenLogic* fSimpleGoalDriven(tSimpleGoalLogic& logic)
{
    return logic.fGoalDriven();
}
void fSimpleSetGoalDriven(tSimpleGoalLogic& logic, Ekr::tGoalDrivenLogic* goalDriven)
{
    logic.fSetGoalDriven(goalDriven);
}
} // namespace

void tSimpleGoalLogic::fExportScriptInterface(Ekr::tScriptVm& vm)
{
    vm.fRootTable().fBind(
        "SimpleGoalLogic",
        Ekr::tScriptDerivedClass<tSimpleGoalLogic, Ekr::tLogic, Ekr::tScriptCountedAlloc<tSimpleGoalLogic>>(
            vm.fVm())
            .fProp("GoalDriven", &fSimpleGoalDriven, &fSimpleSetGoalDriven));
}
} // namespace Gav
